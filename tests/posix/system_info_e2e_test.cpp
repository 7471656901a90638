// "&System Info..." clicked in the real About box, with the hive file, the
// program start and the file test of the Linux build.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "tests/posix/posix_support.h"
#include "tests/ui/driver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* main_window = "Talvane 5.01";
constexpr const char* about_box = "About Talvane 5.01";

// As the registry holds it: backslashes, each written twice in quoted text.
std::string reg_text(const fs::path& path)
{
    std::string out;
    for (const char c : path.string())
        out += c == '/' ? "\\\\" : std::string(1, c);
    return out;
}

// A file as the registry editor writes it: UTF-16LE with its mark, CRLF.
std::string utf16_file(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        if (c == '\n')
            out += std::string("\r\0", 2);
        out += c;
        out += '\0';
    }
    return out;
}

std::string first_place(const fs::path& tool)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
           "\"PATH\"=\"" +
           reg_text(tool) + "\"\n";
}

std::string second_place(const fs::path& folder)
{
    return "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\n"
           "\"MSINFO\"=\"" +
           reg_text(folder) + "\"\n";
}

std::string hive_of(const std::string& places)
{
    return "Windows Registry Editor Version 5.00\n\n" + places;
}

// Makes `link` lead to `target` as another user, in a child that has become that user, so that the kernel grants no
// more than that user's rights; whether it could.
bool re_point_as_another_user(const fs::path& link, const fs::path& target)
{
    constexpr uid_t other = 23456;
    const std::string link_name = link.string(), target_name = target.string();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setresgid(other, other, other) == 0 &&
                          ::setresuid(other, other, other) == 0 && ::unlink(link_name.c_str()) == 0 &&
                          ::symlink(target_name.c_str(), link_name.c_str()) == 0;
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class SystemInfoEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        driver = ui::make_driver(registry, processes, files);
        driver->start();
        driver->alt('H');
        driver->type('b');
        ASSERT_THAT(driver->windows(), ElementsAre(about_box, main_window));
    }

    void TearDown() override
    {
        for (const auto& tool : tools)
            posix_test::release(tool);
    }

    fs::path tool(const std::string& relative)
    {
        tools.push_back(dir / relative);
        posix_test::place_marker_tool(tools.back());
        return tools.back();
    }

    // How long a start takes here, from the click to the tool's report: a
    // click that does start, through the same hive, launcher and start.
    milliseconds time_a_start()
    {
        const fs::path control = tool("control/sysinfo");
        posix_test::write_file(hive, hive_of(first_place(control)));
        const auto clicked = steady_clock::now();
        EXPECT_THAT(click_system_info(), IsEmpty());
        EXPECT_TRUE(posix_test::wait_for_report(control)) << "the control tool did not start";
        return std::chrono::duration_cast<milliseconds>(steady_clock::now() - clicked);
    }

    // A tool that should not have started is given ten times as long as a
    // start took to show itself, at least a fifth of a second and at most five.
    static void expect_not_started(const fs::path& tool, milliseconds start)
    {
        const auto grace = std::clamp<milliseconds>(start * 10, 200ms, 5000ms);
        const auto give_up = steady_clock::now() + grace;
        while (steady_clock::now() < give_up) {
            if (fs::exists(tool.string() + ".ran")) {
                ADD_FAILURE() << tool << " started";
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_FALSE(fs::exists(tool.string() + ".ran")) << tool << " started";
    }

    // The messages a click on "&System Info..." brings up, as "caption: text".
    std::vector<std::string> click_system_info()
    {
        std::vector<std::string> shown;
        for (const auto& message : driver->answering_messages([&] { driver->click(about_box, "cmdSysInfo"); }))
            shown.push_back(message.caption + ": " + message.text);
        return shown;
    }

    posix_test::TempDir dir;
    fs::path hive = dir / "hklm.reg";
    platform::posix::HiveRegistry registry{hive.string()};
    platform::posix::SpawnProcessStarter processes;
    platform::posix::PosixFileTest files;
    std::vector<fs::path> tools;
    std::unique_ptr<ui::Driver> driver;
};

TEST_F(SystemInfoEndToEnd, FirstPlaceStartsTheToolAndTheBoxStaysOpen)
{
    const fs::path msinfo = tool("Program Files/Common Files/sys info");
    posix_test::write_file(hive, utf16_file(hive_of(first_place(msinfo))));

    EXPECT_THAT(click_system_info(), IsEmpty());
    const auto report = posix_test::wait_for_report(msinfo);
    ASSERT_TRUE(report) << "the tool did not start";
    EXPECT_EQ(report->at("argv0"), msinfo.string());
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
    EXPECT_TRUE(driver->running());
}

TEST_F(SystemInfoEndToEnd, SecondPlaceStartsTheToolInThatFolder)
{
    const fs::path msinfo = tool("tools/MSINFO32.EXE");
    posix_test::write_file(hive, hive_of(second_place(msinfo.parent_path())));

    EXPECT_THAT(click_system_info(), IsEmpty());
    ASSERT_TRUE(posix_test::wait_for_report(msinfo)) << "the tool did not start";
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

TEST_F(SystemInfoEndToEnd, SecondPlaceWithoutTheToolSaysItIsUnavailable)
{
    const milliseconds start = time_a_start();
    fs::create_directories(dir / "tools");
    const fs::path elsewhere = tool("elsewhere/MSINFO32.EXE");
    posix_test::write_file(hive, hive_of(second_place(dir / "tools")));

    EXPECT_THAT(click_system_info(), ElementsAre("Talvane: System Information Is Unavailable At This Time"));
    expect_not_started(elsewhere, start);
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

// The first place decides once it is there, even when its program is missing.
TEST_F(SystemInfoEndToEnd, FirstPlaceNamingNoProgramSaysItIsUnavailable)
{
    const milliseconds start = time_a_start();
    const fs::path msinfo = tool("tools/MSINFO32.EXE");
    posix_test::write_file(hive, hive_of(first_place(dir / "gone") + second_place(msinfo.parent_path())));

    EXPECT_THAT(click_system_info(), ElementsAre("Talvane: System Information Is Unavailable At This Time"));
    expect_not_started(msinfo, start);
}

// The hive is read at each click: one that appears between two clicks counts at the second.
TEST_F(SystemInfoEndToEnd, HiveWrittenBetweenClicksCountsAtTheNext)
{
    const fs::path msinfo = tool("sysinfo");
    EXPECT_THAT(click_system_info(), ElementsAre("Talvane: System Information Is Unavailable At This Time"));
    posix_test::write_file(hive, hive_of(first_place(msinfo)));
    EXPECT_THAT(click_system_info(), IsEmpty());
    EXPECT_TRUE(posix_test::wait_for_report(msinfo));
}

// PREFIX/etc/talvane a link: where no one else may write PREFIX/etc it leads to the installed hive; where everyone
// may, another user re-points it to another hive of the user's, which is then not believed, nor its tool started.
TEST_F(SystemInfoEndToEnd, AHiveThroughALinkAnotherUserRePointedIsNotBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const milliseconds start = time_a_start();
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path installed = tool("installed/sysinfo");
    const fs::path others = tool("others/sysinfo");
    fs::create_directories(dir / "share" / "talvane");
    posix_test::write_file(dir / "share" / "talvane" / "hklm.reg", hive_of(first_place(installed)));
    fs::create_directories(dir / "mine");
    posix_test::write_file(dir / "mine" / "hklm.reg", hive_of(first_place(others)));
    fs::create_directories(dir / "prefix" / "etc");
    fs::create_symlink(dir / "share" / "talvane", dir / "prefix" / "etc" / "talvane");
    fs::remove(hive);
    fs::create_symlink(dir / "prefix" / "etc" / "talvane" / "hklm.reg", hive);

    EXPECT_THAT(click_system_info(), IsEmpty());
    EXPECT_TRUE(posix_test::wait_for_report(installed)) << "the installed hive's tool did not start";

    fs::permissions(dir / "prefix" / "etc", fs::perms::all);
    ASSERT_TRUE(re_point_as_another_user(dir / "prefix" / "etc" / "talvane", dir / "mine"));
    EXPECT_THAT(click_system_info(), ElementsAre("Talvane: System Information Is Unavailable At This Time"));
    expect_not_started(others, start);
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

}  // namespace
