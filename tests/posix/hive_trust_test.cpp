// Which hive files are believed: each case built as files, owners and modes in a fresh folder, the verdict worked
// out by hand from the rule (owned by root or the user, written by no one else, up every folder to /, a sticky
// folder excepted, links followed to the real file). Giving files to other users needs root.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/posix/hive_registry.h"
#include "platform/posix/hive_trust.h"
#include "tests/posix/posix_support.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::distrust_of_hive;

constexpr uid_t user = 12345;   // the user the verdict is for
constexpr uid_t other = 23456;  // anyone else

const std::string hive_text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                              "\"PATH\"=\"/usr/bin/tool\"\r\n";

void own(const fs::path& path, uid_t owner)
{
    if (::lchown(path.c_str(), owner, static_cast<gid_t>(-1)) != 0)
        throw std::runtime_error("chown " + path.string());
}

fs::path folder(const fs::path& path, mode_t mode, uid_t owner = 0)
{
    fs::create_directories(path);
    own(path, owner);
    if (::chmod(path.c_str(), mode) != 0)  // chmod, not the umask's mode: the sticky bit included
        throw std::runtime_error("chmod " + path.string());
    return path;
}

fs::path hive(const fs::path& path, mode_t mode, uid_t owner = 0)
{
    posix_test::write_file(path, hive_text);
    own(path, owner);
    ::chmod(path.c_str(), mode);
    return path;
}

fs::path link(const fs::path& path, const fs::path& target)
{
    fs::create_symlink(target, path);
    return path;
}

// The verdict for `user` on the file at `path`, opened as the reader opens it; "" when believed.
std::string verdict(const fs::path& path, uid_t for_user)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "cannot open";
    std::string why = distrust_of_hive(fd, path.string(), for_user);
    ::close(fd);
    return why;
}

struct Case {
    const char* name;
    std::function<fs::path(const fs::path& top)> build;  // returns the path the hive is read by
    bool believed;
};

class HiveTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the cases give files to other users, which only root can";
    }
    posix_test::TempDir dir;
};

TEST_F(HiveTrustTest, OwnerModesAndFoldersDecide)
{
    const Case cases[] = {
        {"root's hive", [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0644); }, true},
        {"the user's own hive", [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0644, user); }, true},
        {"the user's own, readable by the user only",
         [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0600, user); }, true},
        {"another user's hive", [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0644, other); }, false},
        {"root's, writable by the group", [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0664); },
         false},
        {"root's, writable by others", [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0646); }, false},
        {"the user's own, writable by everyone",
         [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 0666, user); }, false},
        {"a sticky bit on the file itself does not help",
         [](auto& t) { return hive(folder(t / "etc", 0755) / "hklm.reg", 01666); }, false},
        {"its folder writable by the group", [](auto& t) { return hive(folder(t / "etc", 0775) / "hklm.reg", 0644); },
         false},
        {"a folder two above it writable by others",
         [](auto& t) {
             folder(t / "prefix", 0757);
             return hive(folder(t / "prefix" / "etc" / "talvane", 0755) / "hklm.reg", 0644);
         },
         false},
        {"its folder another user's", [](auto& t) { return hive(folder(t / "etc", 0755, other) / "hklm.reg", 0644); },
         false},
        {"its folder the user's", [](auto& t) { return hive(folder(t / "etc", 0755, user) / "hklm.reg", 0644); }, true},
        {"a sticky folder writable by all, as /tmp",
         [](auto& t) { return hive(folder(t / "tmp", 01777) / "hklm.reg", 0644, user); }, true},
        {"a sticky folder that another user owns",
         [](auto& t) { return hive(folder(t / "tmp", 01777, other) / "hklm.reg", 0644, user); }, false},
        {"a folder writable by all without the sticky bit",
         [](auto& t) { return hive(folder(t / "tmp", 0777) / "hklm.reg", 0644, user); }, false},
        {"a link to another user's hive",
         [](auto& t) {
             hive(folder(t / "theirs", 0755) / "hklm.reg", 0644, other);
             return link(folder(t / "etc", 0755) / "hklm.reg", t / "theirs" / "hklm.reg");
         },
         false},
        {"a link to a hive in a folder others may write",
         [](auto& t) {
             hive(folder(t / "open", 0777) / "hklm.reg", 0644);
             return link(folder(t / "etc", 0755) / "hklm.reg", t / "open" / "hklm.reg");
         },
         false},
        // What counts is the file read and the folders that hold it: a link elsewhere changes neither.
        {"a link in a folder others may write, to root's hive in safe folders",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return link(folder(t / "open", 0777) / "hklm.reg", t / "etc" / "hklm.reg");
         },
         true},
        {"a relative link to root's hive",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "real.reg", 0644);
             return link(t / "etc" / "hklm.reg", "real.reg");
         },
         true},
        {"a path through a linked folder that others may write",
         [](auto& t) {
             hive(folder(t / "open", 0777) / "hklm.reg", 0644);
             return link(t / "prefix", t / "open") / "hklm.reg";
         },
         false},
        {"a folder, not a file", [](auto& t) { return folder(t / "etc" / "hklm.reg", 0755); }, false},
    };
    for (const auto& c : cases) {
        const posix_test::TempDir top;
        const fs::path path = c.build(top.path());
        const std::string why = verdict(path, user);
        EXPECT_EQ(why.empty(), c.believed) << c.name << (why.empty() ? "" : ": " + why);
    }
}

// Root's files are believed by everyone; a user's own by that user alone.
TEST_F(HiveTrustTest, TheUserIsTheOneThatCounts)
{
    const fs::path own_hive = hive(folder(dir / "etc", 0755) / "hklm.reg", 0644, user);
    const fs::path roots = hive(dir / "etc" / "root.reg", 0644);
    EXPECT_EQ(verdict(own_hive, user), "");
    EXPECT_NE(verdict(own_hive, other), "");
    EXPECT_NE(verdict(own_hive, 0), "");
    EXPECT_EQ(verdict(roots, other), "");
    EXPECT_EQ(verdict(roots, 0), "");
}

// The reader's verdict is for the user running it: a forked child taking another user's identity reads a hive that
// its parent, root, does not believe.
TEST_F(HiveTrustTest, TheReaderJudgesForTheUserRunningIt)
{
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path path = hive(folder(dir / "etc", 0755) / "hklm.reg", 0644, user);
    const std::string key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
    auto opens_as = [&](uid_t euid) {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::seteuid(euid) != 0)
                ::_exit(2);
            platform::posix::HiveRegistry registry{path.string()};
            platform::RegistryKey handle = nullptr;
            const long status =
                registry.open_key(platform::hkey_local_machine, key, 0, platform::key_query_value, handle);
            ::_exit(status == platform::error_success ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(opens_as(user), 0) << "the user's own hive";
    EXPECT_EQ(opens_as(other), 1) << "someone else's hive";
    EXPECT_EQ(opens_as(0), 1) << "root, reading a user's hive";
}

}  // namespace
