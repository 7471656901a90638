// The hive file changing under the running program: between two clicks of
// "&System Info..." it is edited, emptied, made unreadable, replaced by a
// directory or a pipe, swapped for another file or removed. Each click must
// answer for the file as it is at that moment, and nothing may pile up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "tests/forms/fakes.h"
#include "tests/soak/soak_support.h"

namespace {

namespace fs = std::filesystem;

const std::string unavailable = "System Information Is Unavailable At This Time";

class HiveFaultsTest : public ::testing::Test {
protected:
    // The start of a program is faked and only looks a name up in `startable`, but the file test
    // is the real one. The tool of the second registry place therefore has to exist on disk, and
    // an empty file is enough for that.
    HiveFaultsTest()
    {
        fs::create_directory(dir / "folder");
        soak::write_file(dir / "folder" / "MSINFO32.EXE", "");
        processes.startable = {first_tool, second_tool, folder_tool()};
        app.show<Form2>();
    }

    // The file was created with a slash, yet its start is expected under a name joined with a
    // backslash, as in "/tmp/x/folder\MSINFO32.EXE". This has to be the exact text that reaches
    // `processes`.
    std::string folder_tool() const { return (dir / "folder").string() + "\\MSINFO32.EXE"; }

    // What one click did: the program started, or "message".
    std::string click()
    {
        const auto started = processes.started.size();
        const auto messages = windows.messages.size();
        windows.find("About Talvane 5.01")->click("cmdSysInfo");
        // Both counts are compared, so a click that starts the tool and also shows a message fits
        // neither branch and ends as "no clear outcome", which no step expects.
        if (processes.started.size() == started + 1 && windows.messages.size() == messages)
            return processes.started.back();
        // The size is tested before `back()` is called, which needs a vector that is not empty.
        if (processes.started.size() == started && windows.messages.size() == messages + 1 &&
            windows.messages.back() == fakes::FakeWindowSystem::Message{"Talvane", unavailable})
            return "message";
        return "no clear outcome";
    }

    void put_hive(const std::string& text) { soak::write_file(hive, text); }

    void make_hive_directory()
    {
        // A directory cannot be created where a file stands, so whatever has the name goes first.
        // `remove_all` also accepts a missing path.
        fs::remove_all(hive);
        fs::create_directory(hive);
    }

    soak::TempDir dir;
    const fs::path hive = dir / "hklm.reg";
    const std::string first_tool = "/opt/first/sysinfo";
    const std::string second_tool = "/opt/second/sysinfo";

    fakes::FakeWindowSystem windows;
    platform::posix::HiveRegistry registry{hive.string()};
    fakes::FakeProcesses processes;
    platform::posix::PosixFileTest files;
    platform::Services services{windows, registry, processes, files};
    Project1 app{services};
};

TEST_F(HiveFaultsTest, EachClickAnswersForTheFileAsItIsThen)
{
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string outcome;
    };
    // The order matters, because each change works on what the step before left. "readable again"
    // alters the mode alone and gets its first_tool from the text written while "made unreadable".
    // The malformed step adds a path whose backslash is not doubled, and the good entry before it
    // must not be used either.
    const std::vector<Step> steps = {
        {"written", [&] { put_hive(soak::hive_text(first_tool)); }, first_tool},
        {"edited to another tool", [&] { put_hive(soak::hive_text(second_tool)); }, second_tool},
        {"emptied", [&] { fs::resize_file(hive, 0); }, "message"},
        {"edited to the second place only", [&] { put_hive(soak::hive_text("", (dir / "folder").string())); },
         folder_tool()},
        {"made unreadable",
         [&] {
             // The text names a tool that could be started, so a reader that got past the mode
             // bits would answer first_tool and fail the step.
             put_hive(soak::hive_text(first_tool));
             fs::permissions(hive, fs::perms::none);
         },
         "message"},
        {"readable again", [&] { fs::permissions(hive, fs::perms::owner_read); }, first_tool},
        {"replaced by a directory", [&] { make_hive_directory(); }, "message"},
        {"a file again",
         [&] {
             // The name still belongs to the directory of the last step and cannot be opened for
             // writing until that is gone.
             fs::remove_all(hive);
             put_hive(soak::hive_text(second_tool));
         },
         second_tool},
        {"swapped for another file",
         [&] {
             // The rename puts a different file under the same name in one step. A reader holding
             // on to the old file would still answer second_tool.
             soak::write_file(dir / "other.reg", soak::hive_text(first_tool));
             fs::rename(dir / "other.reg", hive);
         },
         first_tool},
        {"malformed by an edit", [&] { put_hive(soak::hive_text(second_tool) + "\"PATH\"=\"C:\\Windows\"\r\n"); },
         "message"},
        {"replaced by a named pipe",
         [&] {
             // `mkfifo` fails on a name that exists. The pipe has no writer, so a plain blocking
             // open for reading would hang the click instead of ending in the message.
             fs::remove(hive);
             ASSERT_EQ(::mkfifo(hive.c_str(), 0600), 0);
         },
         "message"},
        {"a link to a good file",
         [&] {
             // The pipe has to go first: opening it for writing would wait for a reader, and a
             // link cannot be made over an existing name.
             fs::remove(hive);
             soak::write_file(dir / "target.reg", soak::hive_text(second_tool));
             fs::create_symlink(dir / "target.reg", hive);
         },
         second_tool},
        {"grown past the size limit",
         [&] {
             // Without this the text would be written through the link into target.reg.
             fs::remove(hive);
             // The start is a valid hive and the rest is one long comment line, so the size alone
             // is the reason for the message.
             put_hive(soak::hive_text(first_tool) + std::string(platform::posix::max_hive_bytes, ';'));
         },
         "message"},
        {"removed", [&] { fs::remove(hive); }, "message"},
        {"written again", [&] { put_hive(soak::hive_text(first_tool)); }, first_tool},
    };

    // Root would read the file of "made unreadable" in spite of its mode.
    soak::WithoutFileOverride as_anyone;
    const int descriptors = soak::open_descriptors();
    // Several rounds, so that what one fault leaves behind would show at the next.
    for (int round = 0; round < 20; ++round) {
        for (const auto& step : steps) {
            step.change();
            ASSERT_EQ(click(), step.outcome) << "round " << round << ", hive " << step.what;
            // Nothing changed since the first click, so an answer that holds only once shows here.
            ASSERT_EQ(click(), step.outcome) << "round " << round << ", hive " << step.what << ", second click";
        }
        // Every round begins with no hive, as the first one did.
        fs::remove_all(hive);
    }
    // 20 rounds of 15 steps with two clicks each make 600 clicks, so even a rare leftover
    // descriptor shows in the count.
    EXPECT_EQ(soak::open_descriptors(), descriptors);
}

}  // namespace
