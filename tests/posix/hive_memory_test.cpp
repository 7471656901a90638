// However a hive file of the largest size accepted is shaped, reading it holds less than ten times its size.
// A binary of its own: it replaces operator new to count.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/posix/hive.h"
#include "platform/posix/hive_registry.h"
#include "tests/posix/posix_support.h"
#include "tests/posix/heap_meter.h"
#include "tests/posix/hive_shapes.h"

namespace {

TEST(HiveMemoryTest, LargestFileOfEveryShapeTakesUnderTenTimesItsSize)
{
    for (const auto& shape : hive_shapes::all(platform::posix::max_hive_bytes)) {
        SCOPED_TRACE(shape.name);
        // Within a line of the limit, so that the bound is tested where it is tightest.
        ASSERT_GT(shape.file.size(), platform::posix::max_hive_bytes - 64);
        ASSERT_LE(shape.file.size(), platform::posix::max_hive_bytes);

        heap_meter::reset_peak();
        {
            const auto parsed = platform::posix::parse_hive(shape.file);
            ASSERT_TRUE(parsed.hive) << "line " << parsed.error.line << ": " << parsed.error.message;
            const auto key = parsed.hive->find(shape.key);
            ASSERT_TRUE(key);
            if (!shape.value.empty()) {
                EXPECT_TRUE(parsed.hive->find(*key, shape.value));
            }
        }
        const std::size_t peak = heap_meter::peak();
        EXPECT_LT(peak, 10 * shape.file.size()) << "peak " << peak << " bytes for a file of " << shape.file.size();
        std::printf("%-26s %8zu bytes read holding at most %9zu bytes\n", shape.name, shape.file.size(), peak);
    }
}

// As the About box reads it: from the file, the key held open while its value is asked for.
TEST(HiveMemoryTest, RegistryHoldsUnderTenTimesTheFileWithAKeyOpen)
{
    const posix_test::TempDir dir;
    for (const auto& shape : hive_shapes::all(platform::posix::max_hive_bytes)) {
        SCOPED_TRACE(shape.name);
        posix_test::write_file(dir / "hklm.reg", std::string(shape.file.begin(), shape.file.end()));
        platform::posix::HiveRegistry registry((dir / "hklm.reg").string());

        heap_meter::reset_peak();
        platform::RegistryKey key{};
        ASSERT_EQ(registry.open_key(platform::hkey_local_machine, shape.key, 0, 0x20019 /* read */, key),
                  platform::error_success);
        if (!shape.value.empty()) {
            std::uint32_t type = 0, size = 0;
            EXPECT_EQ(registry.query_value(key, shape.value, type, nullptr, size), platform::error_success);
        }
        EXPECT_EQ(registry.close_key(key), platform::error_success);
        EXPECT_LT(heap_meter::peak(), 10 * shape.file.size());
    }
}

// The meter itself: a block held is counted, one let go is not.
TEST(HiveMemoryTest, MeterSeesWhatIsHeld)
{
    heap_meter::reset_peak();
    // Called as functions: a new-expression whose block is never used may be left out by the compiler.
    void* block = ::operator new(1 << 20);
    ::operator delete(block);
    EXPECT_GE(heap_meter::peak(), std::size_t{1} << 20);
    heap_meter::reset_peak();
    EXPECT_EQ(heap_meter::peak(), 0u);
}

}  // namespace
