// Which hive files are believed: each case built as files, owners and modes in a fresh folder, the verdict worked
// out by hand from the rule (owned by root or the user, written by no one else, up every folder to /, a sticky
// folder excepted, and every folder that holds a name of the path as given, a link's own folder included, as a link
// is followed one at a time). Giving files to other users needs root.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/hive_registry.h"
#include "platform/posix/hive_trust.h"
#include "tests/posix/posix_support.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::open_trusted_hive;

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

// The verdict for `user` on the file at `path`; "" when believed.
std::string verdict(const fs::path& path, uid_t for_user)
{
    const auto file = open_trusted_hive(path.string(), for_user);
    EXPECT_EQ(file.believed(), file.distrust().empty()) << path;
    return file.believed() ? "" : file.distrust();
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
        // Anyone may re-point a link in a folder others may write, wherever it leads now.
        {"a link in a folder others may write, to root's hive in safe folders",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return link(folder(t / "open", 0777) / "hklm.reg", t / "etc" / "hklm.reg");
         },
         false},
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

fs::path owned_link(const fs::path& path, const fs::path& target, uid_t owner)
{
    link(path, target);
    own(path, owner);
    return path;
}

// A chain of `count` links in `where`, the first named "l1", the last leading to `target`.
fs::path links_in_a_row(const fs::path& where, int count, const fs::path& target)
{
    for (int i = 1; i <= count; ++i)
        link(where / ("l" + std::to_string(i)), i == count ? target : fs::path("l" + std::to_string(i + 1)));
    return where / "l1";
}

// The path as named counts, not only where it leads: each folder holding a name of it, a link's among them, is judged
// as the file's own are, and each link is followed from the folder it lies in, as the kernel follows it.
TEST_F(HiveTrustTest, EveryFolderOnThePathAsNamedCounts)
{
    const Case cases[] = {
        // PREFIX/etc/talvane a link to where the hive's folder really is.
        {"a linked folder in a folder others may write",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return link(folder(t / "etc", 0777) / "talvane", t / "share" / "talvane") / "hklm.reg";
         },
         false},
        {"a linked folder in a folder the group may write",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return link(folder(t / "etc", 0775) / "talvane", t / "share" / "talvane") / "hklm.reg";
         },
         false},
        {"a linked folder in a folder no one else may write",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return link(folder(t / "etc", 0755) / "talvane", t / "share" / "talvane") / "hklm.reg";
         },
         true},
        {"a linked folder in a folder the user owns",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return link(folder(t / "etc", 0755, user) / "talvane", t / "share" / "talvane") / "hklm.reg";
         },
         true},
        {"a link in a sticky folder others may write, the link another user's",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "etc", 01777) / "talvane", t / "share" / "talvane", other) / "hklm.reg";
         },
         false},
        {"a link in a sticky folder others may write, the link the user's",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "etc", 01777) / "talvane", t / "share" / "talvane", user) / "hklm.reg";
         },
         true},
        {"a link in a sticky folder others may write, the link root's",
         [](auto& t) {
             hive(folder(t / "share" / "talvane", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "etc", 01777) / "talvane", t / "share" / "talvane", 0) / "hklm.reg";
         },
         true},
        {"the hive itself a link of another user's in a sticky folder",
         [](auto& t) {
             hive(folder(t / "share", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "tmp", 01777) / "hklm.reg", t / "share" / "hklm.reg", other);
         },
         false},
        {"a link of another user's in a folder only root may write",
         [](auto& t) {
             hive(folder(t / "share", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "etc", 0755) / "hklm.reg", t / "share" / "hklm.reg", other);
         },
         true},
        {"a link in a sticky folder that another user owns",
         [](auto& t) {
             hive(folder(t / "share", 0755) / "hklm.reg", 0644);
             return owned_link(folder(t / "tmp", 01777, other) / "hklm.reg", t / "share" / "hklm.reg", user);
         },
         false},
        // Chains: each link judged in its own folder.
        {"a chain of links, each in a safe folder, relative and absolute",
         [](auto& t) {
             hive(folder(t / "c", 0755) / "hklm.reg", 0644);
             link(folder(t / "b", 0755) / "l2", t / "c" / "hklm.reg");
             return link(folder(t / "a", 0755) / "l1", "../b/l2");
         },
         true},
        {"a chain of links, the second in a folder others may write",
         [](auto& t) {
             hive(folder(t / "c", 0755) / "hklm.reg", 0644);
             link(folder(t / "open", 0777) / "l2", t / "c" / "hklm.reg");
             return link(folder(t / "a", 0755) / "l1", t / "open" / "l2");
         },
         false},
        {"a chain of links, the second another user's in a sticky folder",
         [](auto& t) {
             hive(folder(t / "c", 0755) / "hklm.reg", 0644);
             owned_link(folder(t / "tmp", 01777) / "l2", t / "c" / "hklm.reg", other);
             return link(folder(t / "a", 0755) / "l1", "../tmp/l2");
         },
         false},
        {"a chain of links, the second in a safe folder below one others may write",
         [](auto& t) {
             hive(folder(t / "c", 0755) / "hklm.reg", 0644);
             folder(t / "open", 0777);
             link(folder(t / "open" / "safe", 0755) / "l2", t / "c" / "hklm.reg");
             return link(folder(t / "a", 0755) / "l1", t / "open" / "safe" / "l2");
         },
         false},
        {"40 links in a row, as many as one lookup follows",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return links_in_a_row(t / "etc", 40, "hklm.reg");
         },
         true},
        {"41 links in a row",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return links_in_a_row(t / "etc", 41, "hklm.reg");
         },
         false},
        {"a loop of two links",
         [](auto& t) {
             link(folder(t / "etc", 0755) / "b", "a");
             return link(t / "etc" / "a", "b");
         },
         false},
        {"a link to itself", [](auto& t) { return link(folder(t / "etc", 0755) / "hklm.reg", "hklm.reg"); }, false},
        {"a loop of links through a folder's name",
         [](auto& t) {
             link(folder(t / "etc", 0755) / "b", "a");
             return link(t / "etc" / "a", "b/hklm.reg");
         },
         false},
        {"a dangling link", [](auto& t) { return link(folder(t / "etc", 0755) / "hklm.reg", t / "gone.reg"); }, false},
        // ".." goes up from where the walk is, which after a link is where the link led.
        {"'..' after a linked folder, to a safe hive where the link leads",
         [](auto& t) {
             hive(folder(t / "deep" / "a" / "b", 0755).parent_path() / "hklm.reg", 0644);
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644, other);
             return link(t / "etc" / "lnk", t / "deep" / "a" / "b") / ".." / "hklm.reg";
         },
         true},
        {"'..' after a linked folder, to another user's hive where the link leads",
         [](auto& t) {
             hive(folder(t / "deep" / "a" / "b", 0755).parent_path() / "hklm.reg", 0644, other);
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return link(t / "etc" / "lnk", t / "deep" / "a" / "b") / ".." / "hklm.reg";
         },
         false},
        {"'..' after a linked folder below a folder others may write",
         [](auto& t) {
             folder(t / "open", 0777);
             hive(folder(t / "open" / "a" / "b", 0755).parent_path() / "hklm.reg", 0644);
             return link(folder(t / "etc", 0755) / "lnk", t / "open" / "a" / "b") / ".." / "hklm.reg";
         },
         false},
        {"'..' in a link's text, from the link's own folder",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return link(folder(t / "etc" / "sub", 0755) / "hklm.reg", "../hklm.reg");
         },
         true},
        {"'..' after a folder that is not there",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             return t / "etc" / "." / "sub" / ".." / "hklm.reg";
         },
         false},
        {"'..' in the name, through a folder that exists",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             folder(t / "etc" / "sub", 0755);
             return t / "etc" / "." / "sub" / ".." / "hklm.reg";
         },
         true},
        {"a link to the hive's folder as the hive",
         [](auto& t) { return link(t / "hklm.reg", folder(t / "etc", 0755)); }, false},
        {"a slash after the file's name",
         [](auto& t) { return fs::path(hive(folder(t / "etc", 0755) / "hklm.reg", 0644).string() + "/"); }, false},
        {"a link whose text ends in a slash, to the file",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "real.reg", 0644);
             return link(t / "etc" / "hklm.reg", "real.reg/");
         },
         false},
        {"a link to /dev/zero", [](auto& t) { return link(folder(t / "etc", 0755) / "hklm.reg", "/dev/zero"); }, false},
        {"a FIFO",
         [](auto& t) {
             const fs::path fifo = folder(t / "etc", 0755) / "hklm.reg";
             if (::mkfifo(fifo.c_str(), 0644) != 0)
                 throw std::runtime_error("mkfifo");
             return fifo;
         },
         false},
    };
    for (const auto& c : cases) {
        const posix_test::TempDir top;
        const fs::path path = c.build(top.path());
        const std::string why = verdict(path, user);
        EXPECT_EQ(why.empty(), c.believed) << c.name << (why.empty() ? "" : ": " + why);
    }
}

// A relative name is looked up from the current folder, whose own folders up to / count as a named path's do.
TEST_F(HiveTrustTest, ARelativePathCountsFromTheCurrentFolder)
{
    struct RelativeCase {
        const char* name;
        std::function<void(const fs::path& top)> build;
        const char* from;  // the current folder, below the top
        const char* path;
        bool believed;
    };
    const RelativeCase cases[] = {
        {"the hive in the current folder", [](auto& t) { hive(folder(t / "etc", 0755) / "hklm.reg", 0644); }, "etc",
         "hklm.reg", true},
        {"the hive below the current folder",
         [](auto& t) { hive(folder(t / "etc" / "talvane", 0755) / "hklm.reg", 0644); }, "etc", "talvane/hklm.reg",
         true},
        {"up from the current folder and down again",
         [](auto& t) {
             hive(folder(t / "etc", 0755) / "hklm.reg", 0644);
             folder(t / "run", 0755);
         },
         "run", "../etc/hklm.reg", true},
        {"the current folder below one others may write",
         [](auto& t) {
             folder(t / "open", 0777);
             hive(folder(t / "open" / "etc", 0755) / "hklm.reg", 0644);
         },
         "open/etc", "hklm.reg", false},
        {"the current folder another user's", [](auto& t) { hive(folder(t / "etc", 0755, other) / "hklm.reg", 0644); },
         "etc", "hklm.reg", false},
        {"a link in the current folder, which others may write",
         [](auto& t) {
             hive(folder(t / "share", 0755) / "hklm.reg", 0644);
             link(folder(t / "open", 0777) / "hklm.reg", t / "share" / "hklm.reg");
         },
         "open", "hklm.reg", false},
        {"up from the current folder into one others may write",
         [](auto& t) {
             hive(folder(t / "open", 0777) / "hklm.reg", 0644);
             folder(t / "run", 0755);
         },
         "run", "../open/hklm.reg", false},
    };
    // The tests after this one run where this one began, whatever happens in it.
    struct BackToStart {
        const int start = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ~BackToStart()
        {
            if (start < 0)
                return;
            [[maybe_unused]] const int ignored = ::fchdir(start);
            ::close(start);
        }
    } back;
    ASSERT_GE(back.start, 0);
    for (const auto& c : cases) {
        const posix_test::TempDir top;
        c.build(top.path());
        ASSERT_EQ(::chdir((top.path() / c.from).c_str()), 0) << c.name;
        const std::string why = verdict(c.path, user);
        EXPECT_EQ(why.empty(), c.believed) << c.name << (why.empty() ? "" : ": " + why);
        ASSERT_EQ(::fchdir(back.start), 0);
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

// What the reader meets in the hive's place that is no hive, or one that changes as it is read: each open answers at
// once, and only a file that may be believed is read. These need no other user.
class HiveReaderTest : public ::testing::Test {
protected:
    // The text of PATH as a click reads it, or "not found".
    std::string read_path()
    {
        platform::RegistryKey handle = nullptr;
        if (registry.open_key(platform::hkey_local_machine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", 0,
                              platform::key_query_value, handle) != platform::error_success)
            return "not found";
        std::array<std::uint8_t, 64> data{};
        std::uint32_t type = 0, size = data.size();
        const long status = registry.query_value(handle, "PATH", type, data.data(), size);
        registry.close_key(handle);
        if (status != platform::error_success || size == 0)
            return "no PATH";
        return std::string(reinterpret_cast<const char*>(data.data()), size - 1);
    }

    static std::string hive_naming(const std::string& tool)
    {
        return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n\"PATH\"=\"" + tool +
               "\"\r\n";
    }

    posix_test::TempDir dir;
    const fs::path path = dir / "hklm.reg";
    platform::posix::HiveRegistry registry{path.string()};
};

// A FIFO with a writer that has put a whole hive in it: not read, not a byte taken from it.
TEST_F(HiveReaderTest, AFifoWithAWriterIsNotRead)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Both ends held here, so that the FIFO has a writer whatever the reader does.
    const int fifo = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const std::string text = hive_naming("/usr/bin/tool");
    ASSERT_EQ(::write(fifo, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(read_path(), "not found");
    std::string left(text.size() + 1, '\0');
    EXPECT_EQ(::read(fifo, left.data(), left.size()), static_cast<ssize_t>(text.size()));
    ::close(fifo);
}

// A FIFO no one writes to, and a device that never ends, by their own names and through a link.
TEST_F(HiveReaderTest, AFifoOrADeviceIsNotWaitedFor)
{
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const fs::path& target : {fifo, fs::path("/dev/zero"), fs::path("/dev/null")}) {
        fs::remove(path);
        if (target == fifo)
            fs::rename(fifo, path);
        else
            fs::create_symlink(target, path);
        EXPECT_EQ(read_path(), "not found") << target;
        platform::posix::HiveRegistry named{target.string()};
        platform::RegistryKey handle = nullptr;
        EXPECT_EQ(named.open_key(platform::hkey_local_machine, "", 0, platform::key_query_value, handle),
                  platform::error_file_not_found)
            << target;
        if (target == fifo)
            fs::rename(path, fifo);
    }
}

// A hive that grows as it is read, across the limit: each read answers the hive's tool while the file is within the
// limit, and not found once it is past it; no part of a larger file is read as if it were the whole, and no read
// waits for the writer. It grows by comment lines, so that any part of them read keeps the hive whole.
TEST_F(HiveReaderTest, AGrowingHiveIsReadWholeOrNotAtAll)
{
    const std::string comment = std::string(4094, ';') + "\r\n";
    std::map<std::string, int> seen;
    // Several rounds, since where a read falls in the growth is up to the scheduler.
    for (int round = 0; round < 20; ++round) {
        // Begun a little below the limit, so that the reads fall where the file crosses it.
        std::string start = hive_naming("/usr/bin/tool");
        while (start.size() + comment.size() < platform::posix::max_hive_bytes - 64 * 1024)
            start += comment;
        posix_test::write_file(path, start);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::atomic<bool> stop{false}, done{false};
        std::thread writer([&] {
            std::uintmax_t size = fs::file_size(path);
            while (!stop && size < 4 * platform::posix::max_hive_bytes) {
                if (::write(fd, comment.data(), comment.size()) <= 0)
                    break;
                size += comment.size();
            }
            done = true;
        });
        // Until a read finds the file past the limit, or the writer is through.
        std::string outcome;
        while (!done && (outcome = read_path()) == "/usr/bin/tool")
            ++seen[outcome];
        if (!outcome.empty())
            ++seen[outcome];
        stop = true;
        writer.join();
        ::close(fd);
        ASSERT_GT(fs::file_size(path), platform::posix::max_hive_bytes) << "round " << round;
        EXPECT_EQ(read_path(), "not found") << "round " << round;
    }
    std::string answers;
    for (const auto& [answer, count] : seen)
        answers += answer + ": " + std::to_string(count) + "; ";
    for (const auto& [answer, count] : seen)
        EXPECT_TRUE(answer == "/usr/bin/tool" || answer == "not found") << answers;
}

// The hive's name swapped, as fast as it goes, between a good hive and things not to be believed: a hive that others
// may write, one in a folder others may write reached by a link, a FIFO, a device. Each read answers the good hive's
// tool or not found, never another tool, and never waits.
TEST_F(HiveReaderTest, ASwapRaceNeverReadsWhatIsNotBelieved)
{
    const fs::path good = dir / "good.reg";
    posix_test::write_file(good, hive_naming("/usr/bin/good"));
    const fs::path writable = dir / "writable.reg";
    posix_test::write_file(writable, hive_naming("/usr/bin/writable"));
    fs::permissions(writable, fs::perms::others_write, fs::perm_options::add);
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all);
    posix_test::write_file(dir / "open" / "hklm.reg", hive_naming("/usr/bin/open"));
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_hard_link(good, path);

    const fs::path staged = dir / "staged";
    const std::vector<std::function<void()>> stage = {
        [&] { fs::create_hard_link(good, staged); }, [&] { fs::create_hard_link(writable, staged); },
        [&] { fs::create_hard_link(good, staged); }, [&] { fs::create_symlink(dir / "open" / "hklm.reg", staged); },
        [&] { fs::create_hard_link(good, staged); }, [&] { fs::create_hard_link(fifo, staged); },
        [&] { fs::create_hard_link(good, staged); }, [&] { fs::create_symlink("/dev/zero", staged); },
    };
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (std::size_t i = 0; !stop; ++i) {
            stage[i % stage.size()]();
            fs::rename(staged, path);
            std::error_code same_file;  // a rename onto a link to the same file leaves both names
            fs::remove(staged, same_file);
        }
    });
    std::map<std::string, int> seen;
    // Until both answers have come many times over, so that reads fell between the swaps.
    for (int reads = 0; reads < 1000000 && (seen["/usr/bin/good"] < 1000 || seen["not found"] < 1000); ++reads)
        ++seen[read_path()];
    stop = true;
    swapper.join();
    std::string answers;
    for (const auto& [answer, count] : seen)
        answers += answer + ": " + std::to_string(count) + "; ";
    EXPECT_EQ(seen.size(), 2u) << answers;
    EXPECT_GE(seen["/usr/bin/good"], 1000) << answers;
    EXPECT_GE(seen["not found"], 1000) << answers;
}

}  // namespace
