// The hive reader's time and memory at 64 KiB, 256 KiB and 1 MiB for each shape of file that strains it, so that
// the growth with the size shows: both should grow in proportion to the file.
#include <benchmark/benchmark.h>

#include "platform/posix/hive.h"
#include "tests/posix/heap_meter.h"
#include "tests/posix/hive_shapes.h"

namespace {

void read_shape(benchmark::State& state, hive_shapes::Shape shape)
{
    std::size_t peak = 0;
    for (auto _ : state) {
        heap_meter::reset_peak();
        auto parsed = platform::posix::parse_hive(shape.file);
        benchmark::DoNotOptimize(parsed);
        if (!parsed.hive) {
            state.SkipWithError(("not read: " + parsed.error.message).c_str());
            return;
        }
        peak = heap_meter::peak();
    }
    state.counters["file_bytes"] = static_cast<double>(shape.file.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(shape.file.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape.file.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    for (const std::size_t size : {64u << 10, 256u << 10, 1u << 20}) {
        for (auto& shape : hive_shapes::all(size)) {
            const std::string name = std::string(shape.name) + "/" + std::to_string(size >> 10) + "KiB";
            benchmark::RegisterBenchmark(name.c_str(), read_shape, std::move(shape))->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
