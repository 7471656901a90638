// Form2::GetKeyValue over a registry value of any type, content and size,
// and StartSysInfo over the same value as the tool's path.
//
// Input: four bytes of value type (little-endian), then the value's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "tests/forms/fakes.h"

namespace {

const std::string tool_key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The decimal text of the little-endian number, by long division of the
// bytes by 10^9, nine digits at a time: another way than the reader's.
std::string expected_number(std::vector<std::uint8_t> digits)
{
    std::string text;  // lowest digit first
    for (;;) {
        while (!digits.empty() && digits.back() == 0)
            digits.pop_back();
        if (digits.empty())
            break;
        std::uint64_t remainder = 0;
        for (std::size_t i = digits.size(); i-- > 0;) {
            const std::uint64_t part = remainder << 8 | digits[i];
            digits[i] = static_cast<std::uint8_t>(part / 1000000000);
            remainder = part % 1000000000;
        }
        for (int i = 0; i < 9; ++i, remainder /= 10)
            text += static_cast<char>('0' + remainder % 10);
    }
    while (text.size() > 1 && text.back() == '0')
        text.pop_back();
    return text.empty() ? "0" : std::string(text.rbegin(), text.rend());
}

void read_value(std::uint32_t type, const std::vector<std::uint8_t>& bytes)
{
    fakes::FakePlatform platform;
    platform.registry.put(tool_key, "PATH", {type, bytes});
    Project1 app(platform.services);
    app.show<Form2>();

    const std::string before = "before";
    std::string value = before;
    bool found = false;
    bool thrown = false;
    try {
        found = app.loaded<Form2>()->GetKeyValue(platform::hkey_local_machine, tool_key, "PATH", value);
    }
    catch (const std::invalid_argument&) {
        thrown = true;
    }
    check(platform.registry.open_keys == 0);

    std::vector<std::uint8_t> kept = bytes;
    if (!kept.empty() && kept.back() == 0)
        kept.pop_back();
    if (bytes.size() > 1024) {
        check(!thrown && !found && value.empty());
    }
    else if (bytes.empty()) {
        check(thrown);
    }
    else if (type == platform::reg_sz) {
        check(!thrown && found && value == std::string(kept.begin(), kept.end()));
    }
    else if (type == platform::reg_dword) {
        check(!thrown && found && value == expected_number(kept));
    }
    else {
        check(!thrown && found && value == before);
    }
}

// Whatever the value, the button either starts exactly that text or shows its one message.
void start_tool(std::uint32_t type, const std::vector<std::uint8_t>& bytes)
{
    fakes::FakePlatform platform;
    platform.registry.put(tool_key, "PATH", {type, bytes});
    std::string path;
    if (!bytes.empty() && bytes.size() <= 1024 && (type == platform::reg_sz || type == platform::reg_dword)) {
        std::vector<std::uint8_t> kept = bytes;
        if (kept.back() == 0)
            kept.pop_back();
        path = type == platform::reg_sz ? std::string(kept.begin(), kept.end()) : expected_number(kept);
        platform.processes.startable.push_back(path);
    }
    Project1 app(platform.services);
    app.show<Form2>();

    app.loaded<Form2>()->StartSysInfo();

    const bool started = platform.processes.started.size() == 1;
    check(started != (platform.windows.messages.size() == 1));
    check(platform.processes.started.size() + platform.windows.messages.size() == 1);
    if (started)
        check(platform.processes.started.front() == path);
    check(platform.registry.open_keys == 0);
    check(app.loaded<Form2>() != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    std::uint32_t type = 0;
    for (int i = 3; i >= 0; --i)
        type = type << 8 | data[i];
    const std::vector<std::uint8_t> bytes(data + 4, data + size);
    read_value(type, bytes);
    start_tool(type, bytes);
    return 0;
}
