// The test for an ordinary file at exactly a path.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/posix/posix_file_test.h"
#include "tests/posix/posix_support.h"

namespace {

namespace fs = std::filesystem;

struct FileCase {
    const char* what;
    std::string path;  // below the test directory, "/" or "\" as the registry may spell it
    bool exists;
};

// Parameterised fixture: the tree built in SetUp is made anew for each case, in a directory of its
// own.
class PosixFileTestTest : public ::testing::TestWithParam<FileCase> {
protected:
    void SetUp() override
    {
        // The names the wildcard cases would match, were they expanded.
        for (const char* name : {"tools/MSINFO32.EXE", "tools/MSINFO32.EXX", "tools/a", "Program Files/x.exe"})
            make(name);
        // A folder with a program's name, so an answer based on the extension instead of the file
        // type would be wrong.
        fs::create_directories(dir / "tools/folder.exe");
        fs::create_symlink(dir / "tools/a", dir / "tools/link to a");
        // The target is never created, which leaves the link dangling.
        fs::create_symlink(dir / "tools/gone", dir / "tools/dangling");
        fs::create_symlink(dir / "tools/folder.exe", dir / "tools/link to folder");
    }

    void make(const std::string& name)
    {
        // Opening an output stream doesn't create folders, so the parents have to exist before
        // write_file runs.
        fs::create_directories((dir / name).parent_path());
        posix_test::write_file(dir / name, "x");
    }

    posix_test::TempDir dir;
    platform::posix::PosixFileTest files;
};

TEST_P(PosixFileTestTest, FindsOnlyAnOrdinaryFileAtExactlyThatPath)
{
    // Joined as text because the case's path starts with a separator: the path operator would take
    // "/tools/a" as absolute and drop the test directory. Text also keeps a doubled or trailing
    // separator as written.
    std::string path = dir.path().string() + GetParam().path;
    // A case with backslashes gets them in the directory part too, so "/tmp/d" and
    // "\tools\MSINFO32.EXE" become "\tmp\d\tools\MSINFO32.EXE", with no "/" left.
    if (GetParam().path.find('\\') != std::string::npos)
        std::replace(path.begin(), path.end(), '/', '\\');
    EXPECT_EQ(files.file_exists(path), GetParam().exists) << path;
}

// Expanded as patterns, "MSINFO32.*", "MSINFO32.EX?" and "MSINFO32.EX[EX]" would each match both
// MSINFO32.EXE and MSINFO32.EXX, so false shows that the characters are taken literally.
const FileCase file_cases[] = {
    {"regular_file", "/tools/MSINFO32.EXE", true},
    {"backslashes", "\\tools\\MSINFO32.EXE", true},
    {"doubled_backslash", "\\tools\\\\MSINFO32.EXE", true},
    {"spaces", "/Program Files/x.exe", true},
    {"link_to_a_file", "/tools/link to a", true},
    {"missing", "/tools/MSINFO64.EXE", false},
    {"case_differs", "/tools/msinfo32.exe", false},
    {"folder", "/tools", false},
    {"folder_named_like_a_file", "/tools/folder.exe", false},
    {"link_to_a_folder", "/tools/link to folder", false},
    {"dangling_link", "/tools/dangling", false},
    {"file_as_a_folder", "/tools/a/", false},
    {"star", "/tools/*", false},
    {"star_in_a_name", "/tools/MSINFO32.*", false},
    {"question_mark", "/tools/MSINFO32.EX?", false},
    {"bracket", "/tools/MSINFO32.EX[EX]", false},
    {"folder_wildcard", "/*/MSINFO32.EXE", false},
};

INSTANTIATE_TEST_SUITE_P(Paths, PosixFileTestTest, ::testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Here the wildcard characters belong to a real name. As a pattern "a**" would match the file
// "a*?", but as a plain name it matches nothing.
TEST(PosixFileTest, LiteralWildcardNameIsFound)
{
    posix_test::TempDir dir;
    posix_test::write_file(dir / "a*?", "x");
    platform::posix::PosixFileTest files;
    EXPECT_TRUE(files.file_exists((dir / "a*?").string()));
    EXPECT_FALSE(files.file_exists((dir / "a**").string()));
}

TEST(PosixFileTest, EmptyPathAndEmbeddedNulAreNoFile)
{
    posix_test::TempDir dir;
    posix_test::write_file(dir / "f", "x");
    platform::posix::PosixFileTest files;
    const std::string file = (dir / "f").string();
    // Shows that the plain path is found, so the false below comes from the NUL and what follows
    // it.
    ASSERT_TRUE(files.file_exists(file));
    // The NUL is added as a one-character string because a C string literal would end there. Cut
    // at the NUL, this path would be the existing file.
    EXPECT_FALSE(files.file_exists(file + std::string(1, '\0') + "ignored"));
    EXPECT_FALSE(files.file_exists(""));
}

}  // namespace
