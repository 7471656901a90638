// The hive parser over arbitrary bytes. Beyond what the sanitizers catch, a
// rejected file must say why, and lookups of an accepted hive must not
// depend on the case of the path.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/posix/hive.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const paths[][2] = {
    {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "software\\microsoft\\shared tools\\msinfo"},
    {"SOFTWARE\\Microsoft\\Shared Tools Location", "SOFTWARE\\MICROSOFT\\SHARED TOOLS LOCATION"},
    {"SOFTWARE\\Test", "software\\test"},
    {"", ""},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = platform::posix::parse_hive(std::span<const std::uint8_t>(data, size));
    if (!parsed.hive) {
        check(!parsed.error.message.empty());
        return 0;
    }
    const auto& hive = *parsed.hive;
    for (const auto& [path, other_case] : paths) {
        const auto key = hive.find(path);
        check(key == hive.find(other_case));
        if (!key)
            continue;
        for (const auto& name : hive.value_names(*key)) {
            check(name == platform::posix::fold_case(name));
            const auto value = hive.find(*key, name);
            check(value && value == hive.find(other_case, name));
        }
    }
    return 0;
}
