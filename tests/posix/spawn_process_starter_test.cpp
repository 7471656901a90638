// Starting a program by its exact path: what the program sees of how it was
// started, what never starts, and that nothing is left behind.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/posix/spawn_process_starter.h"
#include "tests/posix/posix_support.h"

namespace {

namespace fs = std::filesystem;
using posix_test::children_of;
using posix_test::place_marker_tool;
using posix_test::release;
using posix_test::TempDir;
using posix_test::wait_for_report;

// Turns every "/" into "\", the leading one included, so no separator is left that a POSIX call
// would understand unconverted.
std::string backslashed(const fs::path& path)
{
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class SpawnTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the directory still exists to take the ".done"
    // files. Without them a started copy would wait on until its own file is removed or its time
    // is up.
    void TearDown() override
    {
        for (const auto& tool : placed)
            release(tool);
    }

    fs::path place(const std::string& relative, fs::perms mode = fs::perms::owner_all)
    {
        const fs::path tool = dir / relative;
        place_marker_tool(tool, mode);
        // Noted whether or not the test goes on to start it, so TearDown also covers a test that
        // stops at a failed assertion.
        placed.push_back(tool);
        return tool;
    }

    TempDir dir;
    std::vector<fs::path> placed;
    platform::posix::SpawnProcessStarter starter;
};

struct PathCase {
    const char* what;
    std::string relative;                        // where the program is placed
    // A function, because the temporary directory's name is known only when the test runs. The
    // lambdas in the table capture nothing and so convert to this plain pointer.
    std::string (*spell)(const fs::path& tool);  // how the registry names it
};

class SpawnPathTest : public SpawnTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SpawnPathTest, StartsTheProgramAtThatPathAsItsOnlyArgument)
{
    // The tool reports to argv[0] plus ".ran", while the test waits beside the placed file. The
    // report therefore turns up only if argv[0] names that same file.
    const fs::path tool = place(GetParam().relative);
    const std::string spelled = GetParam().spell(tool);
    ASSERT_TRUE(starter.start_program(spelled));
    const auto report = wait_for_report(tool);
    ASSERT_TRUE(report) << "the program did not run";
    // argv[0] counts as one, so "1" means that a path with spaces was not split into further
    // arguments.
    EXPECT_EQ(report->at("argc"), "1");
    // Only the direction of the separators may change. A doubled backslash must arrive as "//", as
    // in "tools//MSINFO32.EXE", not folded into one.
    std::string unchanged = spelled;
    std::replace(unchanged.begin(), unchanged.end(), '\\', '/');
    EXPECT_EQ(report->at("argv0"), unchanged);
}

// A shell would split, expand or unquote several of these names, so they start only when the path
// reaches the system as it stands.
const PathCase path_cases[] = {
    {"plain", "tool", [](const fs::path& t) { return t.string(); }},
    {"spaces", "Program Files/Common Files/sys info.exe", [](const fs::path& t) { return t.string(); }},
    {"backslashes", "Shared Tools/MSINFO32.EXE", backslashed},
    {"backslash_after_a_folder_ending_in_one", "tools/MSINFO32.EXE",
     [](const fs::path& t) { return backslashed(t.parent_path()) + "\\\\MSINFO32.EXE"; }},
    {"wildcard_characters_are_literal", "a*b?/[x]", [](const fs::path& t) { return t.string(); }},
    {"quotes_and_dollars_are_literal", "it's \"$HOME\" `x`", [](const fs::path& t) { return t.string(); }},
};

INSTANTIATE_TEST_SUITE_P(Paths, SpawnPathTest, ::testing::ValuesIn(path_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// The unquoted path of the registry would start "C:\Program.exe" if split at its first space.
TEST_F(SpawnTest, NeverStartsThePartBeforeASpace)
{
    // An executable named "Program" beside the folder "Program Files": what a path cut at its
    // first space would start.
    const fs::path decoy = place("Program");
    const fs::path tool = place("Program Files/tool");
    ASSERT_TRUE(starter.start_program(backslashed(tool)));
    // Waiting for the right tool also gives a wrongly started decoy time to show itself before the
    // check below.
    ASSERT_TRUE(wait_for_report(tool));
    EXPECT_FALSE(fs::exists(decoy.string() + ".ran"));
}

TEST_F(SpawnTest, ProgramIsNoChildAndLeavesNoZombie)
{
    // The tool is not released until TearDown, so it is still waiting while its parent and session
    // are compared.
    const fs::path tool = place("tool");
    ASSERT_TRUE(starter.start_program(tool.string()));
    const auto report = wait_for_report(tool);
    ASSERT_TRUE(report);

    // Still running, yet neither it nor the process that forked it is ours.
    EXPECT_NE(report->at("ppid"), std::to_string(getpid()));
    // A session of its own keeps the program apart from the terminal and job control of the
    // process that started it.
    EXPECT_NE(report->at("sid"), std::to_string(getsid(0)));
    // children_of lists zombies too, so an empty list also shows that any process forked in
    // between has been waited for.
    EXPECT_EQ(children_of(getpid()), std::vector<std::string>{});
}

TEST_F(SpawnTest, ProgramInheritsNothingSurprising)
{
    const fs::path tool = place("tool");
    // An inheritable descriptor, a blocked and an ignored signal: all this process's own business.
    const int stray = ::open(dir.path().c_str(), O_RDONLY);
    ASSERT_GE(stray, 0);
    // The old mask is kept in `before` so that the whole of it can be put back, not just SIGUSR1
    // unblocked.
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &usr1, &before), 0);
    // A blocked mask and an ignored signal both survive exec, unlike a handler, so the starter has
    // to reset them for the new program.
    const auto old_pipe = signal(SIGPIPE, SIG_IGN);

    // Kept in a variable and asserted later: a failed ASSERT returns at once and would leave this
    // process with its signals changed and the descriptor open.
    const bool started = starter.start_program(tool.string());

    signal(SIGPIPE, old_pipe);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(stray);
    ASSERT_TRUE(started);
    const auto report = wait_for_report(tool);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->at("stdin"), "/dev/null");
    // The tool leaves out the descriptor it lists the folder with, so the stray one would show up
    // here as an extra number.
    EXPECT_EQ(report->at("fds"), "0,1,2");
    // The masks are hexadecimal with bit n-1 for signal n. An inherited ignored SIGPIPE, number
    // 13, would give 0000000000001000.
    EXPECT_EQ(report->at("ignored"), "0000000000000000");
    EXPECT_EQ(report->at("blocked"), "0000000000000000");
}

struct FailCase {
    const char* what;
    // Gets both the directory and the working tool, as some cases name another entry and others
    // spoil the tool's own path.
    std::string (*path)(const TempDir& dir, const fs::path& tool);
};

class SpawnFailTest : public SpawnTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(SpawnFailTest, AnswersFalseAndLeavesNothingBehind)
{
    // A program that would start is present in every case, so a path wrongly trimmed or cut short
    // would find something to run.
    const fs::path tool = place("tool");
    posix_test::write_file(dir / "plain.txt", "no program\n");
    // write_file leaves the mode at 644. With the execute bit set, the refusal must come from the
    // content, which is neither a binary nor a script with a "#!" line; a shell fallback would run
    // it as a script.
    fs::permissions(dir / "plain.txt", fs::perms::owner_all);
    // The reverse case: a proper program whose mode lacks the execute bit.
    place("not executable", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(dir / "folder");

    EXPECT_FALSE(starter.start_program(GetParam().path(dir, tool)));
    // A failed start may have forked before it failed, and that process must have been waited for
    // as well.
    EXPECT_EQ(children_of(getpid()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(tool.string() + ".ran"));
}

const FailCase fail_cases[] = {
    {"empty", [](const TempDir&, const fs::path&) { return std::string(); }},
    {"missing", [](const TempDir& d, const fs::path&) { return (d / "missing").string(); }},
    {"folder", [](const TempDir& d, const fs::path&) { return (d / "folder").string(); }},
    {"folder_with_a_trailing_separator", [](const TempDir& d, const fs::path&) { return (d / "folder\\").string(); }},
    {"not_executable", [](const TempDir& d, const fs::path&) { return (d / "not executable").string(); }},
    {"executable_text_without_interpreter",
     [](const TempDir& d, const fs::path&) { return (d / "plain.txt").string(); }},
    {"program_path_as_a_folder", [](const TempDir&, const fs::path& t) { return t.string() + "/"; }},
    // Cut at the NUL, the path would name the program.
    {"embedded_nul", [](const TempDir&, const fs::path& t) { return t.string() + std::string(1, '\0') + "x"; }},
};

INSTANTIATE_TEST_SUITE_P(Failures, SpawnFailTest, ::testing::ValuesIn(fail_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// "true" would be found by a PATH search, which is never made.
TEST_F(SpawnTest, BareNameIsNotLookedUpInPath)
{
    // Without a PATH search a bare name is looked up in the working directory, where a file called
    // "true" would spoil the test.
    ASSERT_NE(access("true", F_OK), 0) << "the working directory holds a \"true\"";
    ASSERT_EQ(access("/bin/true", X_OK), 0);
    // The same program starts by its full path, so the false below is due to the bare name alone.
    EXPECT_TRUE(starter.start_program("/bin/true"));
    EXPECT_FALSE(starter.start_program("true"));
}

}  // namespace
