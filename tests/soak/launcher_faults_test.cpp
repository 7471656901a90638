// "&System Info..." with the real hive reader, file test and program start,
// pointed at programs that are awkward to start. Every click must end with
// the program started or the one message, at once, and leave no child of
// this process behind, zombie or not.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "tests/forms/fakes.h"
#include "tests/soak/soak_support.h"

namespace {

namespace fs = std::filesystem;

const std::string unavailable = "System Information Is Unavailable At This Time";
constexpr auto executable = fs::perms::owner_all;
// Not even root can execute a file that has no execute bit at all, so this start fails for every
// user.
constexpr auto not_executable = fs::perms::owner_read | fs::perms::owner_write;

// A script that notes each start of itself in "<its path>.log".
std::string noting_script(const std::string& then)
{
    // The note is written before `then` runs, so a script that kills itself is still counted. `$0`
    // is the path it was started by, which puts the log beside the program, and `>>` keeps the
    // lines of earlier starts.
    return "#!/bin/sh\necho started >> \"$0.log\"\n" + then + "\n";
}

int starts_noted(const fs::path& program)
{
    // A program that never ran has no log. The stream then fails to open, the loop ends at once
    // and the answer is 0.
    std::ifstream log(program.string() + ".log");
    int lines = 0;
    for (std::string line; std::getline(log, line);)
        ++lines;
    return lines;
}

// The started programs run on their own; give them up to a minute to be seen.
bool wait_for_starts(const fs::path& program, int count)
{
    // 6000 waits of 10 ms make the minute. The loop ends as soon as the count is reached or
    // passed, so a caller that needs the exact number has to compare it afterwards.
    for (int i = 0; i < 6000; ++i) {
        if (starts_noted(program) >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class LauncherFaultsTest : public ::testing::Test {
protected:
    LauncherFaultsTest() { app.show<Form2>(); }

    // True when the click showed the message, false when it showed nothing.
    bool click_shows_message()
    {
        const auto before = windows.messages.size();
        windows.find("About Talvane 5.01")->click("cmdSysInfo");
        EXPECT_LE(windows.messages.size(), before + 1);
        if (windows.messages.size() == before)
            return false;
        // The inner parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(windows.messages.back(), (fakes::FakeWindowSystem::Message{"Talvane", unavailable}));
        return true;
    }

    soak::TempDir dir;
    const fs::path hive = dir / "hklm.reg";
    fakes::FakeWindowSystem windows;
    platform::posix::HiveRegistry registry{hive.string()};
    // The real starter keeps no list of starts, so these tests judge by the message, the children
    // of this process and the scripts' logs.
    platform::posix::SpawnProcessStarter processes;
    platform::posix::PosixFileTest files;
    platform::Services services{windows, registry, processes, files};
    Project1 app{services};
};

struct ProgramCase {
    const char* what;
    std::string content;  // of the program file; empty for a directory
    bool directory;
    // Used for files only; a directory is created with the default mode.
    fs::perms mode;
    // Whether the start itself succeeds. A program that then exits with 7 or kills itself has
    // still been started.
    bool starts;
};

// The literal of "not_a_program" is split because the E after \x7f would be read as another hex
// digit; its length is 1 + 19 + 2 = 22. That file and the empty one have no format the kernel can
// execute. A shell or `execvp` would try them as scripts, but here they must count as failed
// starts.
const ProgramCase program_cases[] = {
    {"exits_at_once", noting_script("exit 0"), false, executable, true},
    {"exits_at_once_with_failure", noting_script("exit 7"), false, executable, true},
    {"kills_itself_at_once", noting_script("kill -9 $$"), false, executable, true},
    {"not_executable", noting_script("exit 0"), false, not_executable, false},
    {"a_directory", "", true, executable, false},
    {"interpreter_missing", "#!/nonexistent/interpreter\n", false, executable, false},
    {"not_a_program",
     std::string("\x7f"
                 "ELF but not really\n\x01\x02",
                 22),
     false, executable, false},
    {"empty_file", "", false, executable, false},
};

class LauncherProgramTest : public LauncherFaultsTest, public ::testing::WithParamInterface<ProgramCase> {};

// Without this GoogleTest would print the bytes of the struct. It is found through the namespace
// of ProgramCase and has to stay in it.
void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.what;
}

TEST_P(LauncherProgramTest, StartsItOrSaysSoAndLeavesNoChild)
{
    const auto& c = GetParam();
    // Both places of the registry, so that the folder's MSINFO32.EXE is reached too.
    for (const bool first_place : {true, false}) {
        SCOPED_TRACE(first_place ? "first place" : "second place");
        // Each place has its own folder, so the log of the first pass cannot count for the second.
        const fs::path folder = dir / (first_place ? "first" : "second");
        fs::create_directories(folder);
        const fs::path program = first_place ? folder / "sysinfo" : folder / "MSINFO32.EXE";
        if (c.directory)
            fs::create_directory(program);
        else
            soak::write_file(program, c.content, c.mode);
        // The second pass leaves the first place out of the hive, so the tool can be found only
        // through its folder.
        soak::write_file(hive, first_place ? soak::hive_text(program.string()) : soak::hive_text("", folder.string()));

        // The result is read as soon as the click returns, so a failed start has to be known by
        // then.
        EXPECT_EQ(click_shows_message(), !c.starts);
        // The script may still be running at this moment. Even so it must not be a child of this
        // process.
        EXPECT_TRUE(soak::no_children());
        if (c.starts) {
            // The click does not wait for the program, so its note may come later.
            EXPECT_TRUE(wait_for_starts(program, 1));
        }
        else if (!c.directory) {
            EXPECT_EQ(starts_noted(program), 0);
        }
        // The About box stays loaded whether the start worked or not.
        EXPECT_NE(app.loaded<Form2>(), nullptr);
    }
}

// The cases become part of the test names, so `what` has to be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Programs, LauncherProgramTest, ::testing::ValuesIn(program_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LauncherFaultsTest, AThousandStartsLeaveNoChildAndNoDescriptor)
{
    constexpr int clicks = 1'000;
    const fs::path program = dir / "sysinfo";
    soak::write_file(program, noting_script("exit 0"), executable);
    soak::write_file(hive, soak::hive_text(program.string()));
    // Counted after the window is shown and the files are written, so only the clicks can change
    // the number.
    const int descriptors = soak::open_descriptors();

    for (int i = 0; i < clicks; ++i) {
        ASSERT_FALSE(click_shows_message()) << "click " << i;
        // Checked after every click, since a zombie collected by a later start would not show at
        // the end.
        ASSERT_TRUE(soak::no_children()) << "click " << i;
    }

    EXPECT_TRUE(wait_for_starts(program, clicks));
    // The wait above is content with more than `clicks` notes; this catches a click that started
    // the program twice.
    EXPECT_EQ(starts_noted(program), clicks);
    EXPECT_EQ(soak::open_descriptors(), descriptors);
}

TEST_F(LauncherFaultsTest, AThousandFailedStartsLeaveNoChildAndNoDescriptor)
{
    constexpr int clicks = 1'000;
    const fs::path program = dir / "sysinfo";
    soak::write_file(program, noting_script("exit 0"), not_executable);
    soak::write_file(hive, soak::hive_text(program.string()));
    const int descriptors = soak::open_descriptors();

    for (int i = 0; i < clicks; ++i) {
        ASSERT_TRUE(click_shows_message()) << "click " << i;
        ASSERT_TRUE(soak::no_children()) << "click " << i;
    }

    // There is nothing to wait for, as every click has already reported its failure.
    EXPECT_EQ(starts_noted(program), 0);
    EXPECT_EQ(soak::open_descriptors(), descriptors);
}

}  // namespace
