/*
 * Checks how the About form finds a program through two registry places and either starts it or
 * shows one message. Each table row fills the fake registry, file system and process starter,
 * calls `StartSysInfo` and compares what the fakes recorded. A value in the first place is started
 * as it stands; the second names a folder, to which the tool's file name is added and tested for
 * existence before the start. An absent value or refused key in the first place leads on to the
 * second, while a value that was read but starts nothing ends in the message.
 */
#include <gtest/gtest.h>

#include <optional>

#include "about/form2.h"
#include "app/project1.h"
#include "tests/forms/fakes.h"

namespace {

const std::string tool_key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string folder_key = "SOFTWARE\\Microsoft\\Shared Tools Location";
// Copies made for the expected lists. They may rely on the keys above because namespace-scope
// objects in one file are initialized in order of definition.
const std::string first_place = tool_key;
const std::string second_place = folder_key;
const std::string unavailable = "System Information Is Unavailable At This Time";

using Value = std::optional<fakes::FakeRegistry::Value>;

// Stores the terminating zero as part of the data, so `text("")` is a value of one byte and
// differs from `no_bytes`, which has none.
Value text(const std::string& s)
{
    std::vector<std::uint8_t> bytes(s.begin(), s.end());
    bytes.push_back(0);
    return fakes::FakeRegistry::Value{platform::reg_sz, bytes};
}

// Takes any number of bytes under the dword type; the cases use 1, 8 and 1024 instead of the usual
// four.
Value number(const std::vector<std::uint8_t>& bytes)
{
    return fakes::FakeRegistry::Value{platform::reg_dword, bytes};
}

// Puts nothing in the registry, so the search moves on. `no_bytes` is a value that is present but
// empty, and in the first place it stops the search.
const Value absent = std::nullopt;
const Value no_bytes = fakes::FakeRegistry::Value{platform::reg_sz, {}};

struct Case {
    const char* name;
    Value first;
    Value second;
    // Kept apart from `existing` so that a file can be present and still fail to start, as in
    // SecondPlaceToolThatFailsToStart.
    std::vector<std::string> startable;
    std::vector<std::string> existing;
    bool refuse_first_key;
    // What should happen:
    std::vector<std::string> keys_opened;
    // Stays empty when the first place yields a value, since that one is started without an
    // existence test.
    std::vector<std::string> tested;
    // Holds successful starts, not attempts: the rows whose program cannot start expect an empty
    // list.
    std::vector<std::string> started;
    bool message;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class StartSysInfoTest : public ::testing::TestWithParam<Case> {};

TEST_P(StartSysInfoTest, FollowsTheRegistryToTheTool)
{
    const auto& c = GetParam();
    fakes::FakePlatform platform;
    if (c.first)
        platform.registry.put(tool_key, "PATH", *c.first);
    if (c.second)
        platform.registry.put(folder_key, "MSINFO", *c.second);
    // Comes on top of the stored value, so the row shows that a readable-looking first place is
    // passed over when its key will not open.
    if (c.refuse_first_key)
        platform.registry.refuse(tool_key);
    platform.processes.startable = c.startable;
    platform.files.existing = c.existing;
    Project1 app(platform.services);
    // The form has to be loaded before the next step, which dereferences what `loaded` returns.
    app.show<Form2>();

    app.loaded<Form2>()->StartSysInfo();

    // Counts attempts to open: absent and refused keys are expected here too, in the order tried.
    EXPECT_EQ(platform.registry.opened, c.keys_opened);
    EXPECT_EQ(platform.files.tested, c.tested);
    EXPECT_EQ(platform.processes.started, c.started);
    if (c.message)
        EXPECT_EQ(platform.windows.messages, (std::vector<fakes::FakeWindowSystem::Message>{{"Talvane", unavailable}}));
    else
        EXPECT_TRUE(platform.windows.messages.empty());
    // Holds for every row, so keys must be closed on the failing paths as well.
    EXPECT_EQ(platform.registry.open_keys, 0);
    EXPECT_NE(app.loaded<Form2>(), nullptr);
}

const std::string tool = "C:\\Windows\\msinfo32.exe";
const std::string folder = "C:\\Tools";
const std::string folder_tool = "C:\\Tools\\MSINFO32.EXE";
// This is 2^64 - 1 in decimal, so all eight bytes count; the first four alone would give
// 4294967295.
const std::string eight_ones = "18446744073709551615";  // eight bytes of 0xFF

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, StartSysInfoTest, ::testing::Values(
    Case{"FirstPlaceStartsAndSecondIsNeverRead",
         text(tool), text(folder), {tool, folder_tool}, {folder_tool}, false,
         {first_place}, {}, {tool}, false},
    Case{"FirstPlaceNamingAMissingProgramEndsInTheMessage",
         text(tool), text(folder), {folder_tool}, {folder_tool}, false,
         {first_place}, {}, {}, true},
    Case{"EmptyFirstValueEndsInTheMessage",
         text(""), text(folder), {folder_tool}, {folder_tool}, false,
         {first_place}, {}, {}, true},
    Case{"SecondPlaceFolderHoldingTheTool",
         absent, text(folder), {folder_tool}, {folder_tool}, false,
         {first_place, second_place}, {folder_tool}, {folder_tool}, false},
    Case{"SecondPlaceFolderWithoutTheTool",
         absent, text(folder), {folder_tool}, {}, false,
         {first_place, second_place}, {folder_tool}, {}, true},
    Case{"SecondPlaceToolThatFailsToStart",
         absent, text(folder), {}, {folder_tool}, false,
         {first_place, second_place}, {folder_tool}, {}, true},
    Case{"BothPlacesAbsent",
         absent, absent, {}, {}, false,
         {first_place, second_place}, {}, {}, true},
    Case{"RefusedFirstKeyFallsBackToTheSecond",
         text(tool), text(folder), {tool, folder_tool}, {folder_tool}, true,
         {first_place, second_place}, {folder_tool}, {folder_tool}, false},
    Case{"TrailingBackslashIsKeptAsItIs",
         absent, text("C:\\Tools\\"), {"C:\\Tools\\\\MSINFO32.EXE"}, {"C:\\Tools\\\\MSINFO32.EXE"}, false,
         {first_place, second_place}, {"C:\\Tools\\\\MSINFO32.EXE"}, {"C:\\Tools\\\\MSINFO32.EXE"}, false},
    Case{"NumberInTheFirstPlaceIsStartedAsItsText",
         number(std::vector<std::uint8_t>(8, 0xFF)), text(folder), {eight_ones, folder_tool}, {folder_tool}, false,
         {first_place}, {}, {eight_ones}, false},
    Case{"NumberOfOneZeroByteIsStartedAsZero",
         number({0}), text(folder), {"0", folder_tool}, {folder_tool}, false,
         {first_place}, {}, {"0"}, false},
    Case{"WideNumberNamingNoProgramEndsInTheMessage",
         number(std::vector<std::uint8_t>(1024, 0xFF)), text(folder), {folder_tool}, {folder_tool}, false,
         {first_place}, {}, {}, true},
    Case{"ZeroByteFirstValueEndsInTheMessage",
         no_bytes, text(folder), {folder_tool}, {folder_tool}, false,
         {first_place}, {}, {}, true},
    Case{"ZeroByteSecondValueEndsInTheMessage",
         absent, no_bytes, {folder_tool}, {folder_tool}, false,
         {first_place, second_place}, {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(StartSysInfo, EveryClickStartsTheToolAgain)
{
    fakes::FakePlatform platform;
    platform.registry.put(tool_key, "PATH", *text(tool));
    platform.processes.startable = {tool};
    Project1 app(platform.services);
    app.show<Form2>();
    // One pointer serves both clicks, which relies on the button leaving the form loaded.
    auto* about = platform.windows.find("About Talvane 5.01");

    about->click("cmdSysInfo");
    about->click("cmdSysInfo");

    EXPECT_EQ(platform.processes.started, (std::vector<std::string>{tool, tool}));
}

TEST(StartSysInfo, OneMessagePerFailedClick)
{
    // The registry stays empty, so each click tries both places and finds nothing.
    fakes::FakePlatform platform;
    Project1 app(platform.services);
    app.show<Form2>();
    auto* about = platform.windows.find("About Talvane 5.01");

    about->click("cmdSysInfo");
    about->click("cmdSysInfo");

    // Two clicks give 2 messages, not 4: one for each click, not for each place that failed.
    EXPECT_EQ(platform.windows.messages.size(), 2u);
}

}  // namespace
