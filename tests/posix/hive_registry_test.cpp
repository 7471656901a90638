// The hive file answering as the registry would: roots, keys, access,
// buffer sizes, and a file that is missing, unfit or changed between clicks.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "platform/posix/hive.h"
#include "platform/posix/hive_registry.h"
#include "tests/posix/posix_support.h"

namespace {

namespace fs = std::filesystem;
using platform::posix::HiveRegistry;

// Has the set-value bit 0x0002, which key_read below lacks; WriteAccessIsRefused turns on that
// difference.
constexpr std::uint32_t key_all_access = 0x2003F;
constexpr std::uint32_t key_read = 0x20019;

// One key with two values: a string of 13 characters, which is answered as 14 bytes with its
// terminating NUL, and a binary value of no bytes.
const std::string hive = "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                         "\"PATH\"=\"/usr/bin/tool\"\r\n"
                         "\"empty\"=hex:\r\n";

// Gives each test a folder of its own with a good hive in it. The registry is constructed before
// SetUp() writes the file, so its constructor sees only a path with nothing there yet.
class HiveRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { posix_test::write_file(path, hive); }

    long open(const std::string& key, std::uint32_t access = platform::key_query_value,
              std::int32_t root = platform::hkey_local_machine)
    {
        // Cleared so that a failed open cannot leave the handle of an earlier one to be used by
        // mistake.
        handle = nullptr;
        return registry.open_key(root, key, 0, access, handle);
    }

    // The text of PATH as a click would read it, or the status that stopped it.
    std::string read_path()
    {
        if (const long status = open("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"); status != platform::error_success)
            return "open " + std::to_string(status);
        std::array<std::uint8_t, 64> data{};
        std::uint32_t type = 0, size = data.size();
        const long status = registry.query_value(handle, "PATH", type, data.data(), size);
        // Closed before the status is looked at, so that a failed query leaves no key open.
        registry.close_key(handle);
        if (status != platform::error_success)
            return "query " + std::to_string(status);
        // The size is the one the query wrote back, so the string keeps its terminating NUL, and
        // callers compare with it included.
        return std::string(reinterpret_cast<const char*>(data.data()), size);
    }

    // The order matters: path is built from dir, and registry from path.
    posix_test::TempDir dir;
    fs::path path = dir / "hklm.reg";
    HiveRegistry registry{path.string()};
    platform::RegistryKey handle = nullptr;
};

TEST_F(HiveRegistryTest, QueryAnswersTypeSizeAndData)
{
    // Key and value names are asked for in another case than the file's, so this also holds
    // lookups to ignoring case.
    ASSERT_EQ(open("software\\MICROSOFT\\shared tools\\msinfo"), platform::error_success);
    std::array<std::uint8_t, 1024> data{};
    std::uint32_t type = 0, size = data.size();
    ASSERT_EQ(registry.query_value(handle, "path", type, data.data(), size), platform::error_success);
    EXPECT_EQ(type, platform::reg_sz);
    EXPECT_EQ(size, 14u);
    // The length is given because a string made from the literal alone would stop at the NUL and
    // have 13 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), size), std::string("/usr/bin/tool\0", 14));

    // The size goes in as the room in the buffer and comes back as the size of the data. Without
    // this reset the next query would offer only the 14 bytes left by the last one.
    size = data.size();
    EXPECT_EQ(registry.query_value(handle, "empty", type, data.data(), size), platform::error_success);
    EXPECT_EQ(type, platform::reg_binary);
    EXPECT_EQ(size, 0u);

    size = data.size();
    EXPECT_EQ(registry.query_value(handle, "missing", type, data.data(), size), platform::error_file_not_found);
    EXPECT_EQ(registry.close_key(handle), platform::error_success);
}

TEST_F(HiveRegistryTest, TooSmallBufferGetsTheSizeNeededAndNoData)
{
    ASSERT_EQ(open("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), platform::error_success);
    // One byte larger than the size passed below, so the registry must go by the size it is told,
    // here one short of the 14 needed.
    std::array<std::uint8_t, 14> data;
    // A pattern that is not in the value, so that even a partial copy would show.
    data.fill(0xAA);
    std::uint32_t type = 0, size = 13;
    EXPECT_EQ(registry.query_value(handle, "PATH", type, data.data(), size), platform::error_more_data);
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(type, platform::reg_sz);
    for (const auto byte : data)
        EXPECT_EQ(byte, 0xAA);

    // Exactly the size needed fits.
    size = 14;
    EXPECT_EQ(registry.query_value(handle, "PATH", type, data.data(), size), platform::error_success);
    EXPECT_EQ(data[0], '/');

    // Without a buffer the size alone comes back.
    size = 0;
    // With no buffer a size of 0 is a question, not a buffer too small, so the answer is success
    // and not error_more_data.
    EXPECT_EQ(registry.query_value(handle, "PATH", type, nullptr, size), platform::error_success);
    EXPECT_EQ(size, 14u);
    registry.close_key(handle);
}

TEST_F(HiveRegistryTest, KeysAndTheirParentsOpenOthersDoNot)
{
    // Only the last of these has a section in the file. The two parents exist because a key lies
    // below them, and the empty name opens the root itself.
    for (const char* key : {"", "SOFTWARE", "software\\microsoft", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"}) {
        ASSERT_EQ(open(key), platform::error_success) << key;
        EXPECT_EQ(registry.close_key(handle), platform::error_success);
    }
    // A key the file does not have, a child of the last key, the beginning of a name, and a
    // backslash with no name before or after it: none may match a key that is there.
    for (const char* key :
         {"SOFTWARE\\Microsoft\\Shared Tools Location", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO\\x",
          "SOFTWARE\\Micro", "\\SOFTWARE", "SOFTWARE\\"})
        EXPECT_EQ(open(key), platform::error_file_not_found) << key;
}

TEST_F(HiveRegistryTest, OnlyHkeyLocalMachineIsThere)
{
    // Root handles are signed 32-bit numbers here, so these values, too large for a positive one,
    // are cast and come out negative.
    const std::int32_t classes_root = static_cast<std::int32_t>(0x80000000u);
    const std::int32_t current_user = static_cast<std::int32_t>(0x80000001u);
    const std::int32_t users = static_cast<std::int32_t>(0x80000003u);
    for (const std::int32_t root : {classes_root, current_user, users, 0, 1})
        EXPECT_EQ(open("SOFTWARE", platform::key_query_value, root), platform::error_file_not_found) << root;
}

// The hive is read-only: asking to write is refused, as a standard user is
// refused below HKEY_LOCAL_MACHINE; asking to read is not.
TEST_F(HiveRegistryTest, WriteAccessIsRefused)
{
    EXPECT_EQ(open("SOFTWARE", key_all_access), platform::error_access_denied);
    EXPECT_EQ(open("SOFTWARE", 0x0002 /* set value */), platform::error_access_denied);
    // A key that is not there is reported as such even when write access is asked for, so the
    // lookup is decided ahead of the access.
    EXPECT_EQ(open("SOFTWARE\\Nothing", key_all_access), platform::error_file_not_found);
    ASSERT_EQ(open("SOFTWARE", key_read), platform::error_success);
    registry.close_key(handle);
}

TEST_F(HiveRegistryTest, EditTakesEffectAtTheNextOpen)
{
    // One registry object serves the whole test, so each answer below shows the file as it stood
    // at that open, with nothing kept from the one before.
    EXPECT_EQ(read_path(), std::string("/usr/bin/tool\0", 14));
    // Also changes the header to REGEDIT4 and the line ends to a bare LF, and both must be
    // accepted.
    posix_test::write_file(path, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n"
                                 "\"PATH\"=\"/opt/other\"\n");
    EXPECT_EQ(read_path(), std::string("/opt/other\0", 11));
    posix_test::write_file(path, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n");
    // Status 2 is error_file_not_found. The key is still in the file, so the open succeeds and it
    // is the query that fails.
    EXPECT_EQ(read_path(), "query 2");
    posix_test::write_file(path,
                           "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\n\"PATH\"=\"x");
    // The string is never closed, which makes the whole file unfit: now the open itself fails,
    // although the key's line is well formed.
    EXPECT_EQ(read_path(), "open 2");
    fs::remove(path);
    EXPECT_EQ(read_path(), "open 2");
    posix_test::write_file(path, hive);
    // A good file is read again after the failures, so a failed open must not be remembered.
    EXPECT_EQ(read_path(), std::string("/usr/bin/tool\0", 14));
}

struct UnfitCase {
    // Also becomes the test's name, so it may hold only letters, digits and underscores, and no
    // two cases may share one.
    const char* what;
    // Puts the unfit thing at path, where nothing exists when it is called.
    void (*make)(const fs::path& path);
};

class UnfitHiveTest : public HiveRegistryTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitHiveTest, EveryOpenAnswersNotFound)
{
    // SetUp() has already written a good hive here; left in place, it would make mkfifo and the
    // symlink calls fail, and the missing case would find it.
    fs::remove(path);
    GetParam().make(path);
    // The empty name opens on any good hive, so its failure shows that the file as a whole was
    // refused and not just one key.
    for (const char* key : {"", "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"})
        EXPECT_EQ(open(key), platform::error_file_not_found) << key;
}

const UnfitCase unfit_cases[] = {
    {"missing", [](const fs::path&) {}},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    {"folder_holding_a_hive",
     [](const fs::path& p) {
         // The file inside has the name of the hive itself, so a registry that looked into the
         // folder would find a good one.
         fs::create_directory(p);
         posix_test::write_file(p / "hklm.reg", hive);
     }},
    // Opening a FIFO blocks until a writer comes; the open must not wait for one.
    {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"link_to_nothing", [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
    // A regular file by its mode whose read fails (at address 0), whoever reads it.
    {"read_error", [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }},
    {"malformed", [](const fs::path& p) { posix_test::write_file(p, hive + "\"PATH\"=\"unterminated\r\n"); }},
    {"empty", [](const fs::path& p) { posix_test::write_file(p, ""); }},
    {"binary",
     [](const fs::path& p) {
         // The length is given because the bytes include NULs. The literal is split after \x7F
         // because the E that follows is a hex digit and would be read as part of the escape.
         posix_test::write_file(p, std::string("\x7F"
                                               "ELF\2\1\1\0\0\0",
                                               10));
     }},
    {"over_the_size_limit",
     [](const fs::path& p) { posix_test::write_file(p, hive + std::string(platform::posix::max_hive_bytes, ';')); }},
};

INSTANTIATE_TEST_SUITE_P(Hives, UnfitHiveTest, ::testing::ValuesIn(unfit_cases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(HiveRegistryTest, UnreadableHiveAnswersNotFound)
{
    fs::permissions(path, fs::perms::none);
    // Root can read a file with no permissions at all, so the test tries it first and skips where
    // the mode stops nobody.
    if (std::ifstream(path).good())
        GTEST_SKIP() << "this user reads files whatever their mode";
    EXPECT_EQ(open("SOFTWARE"), platform::error_file_not_found);
}

TEST_F(HiveRegistryTest, LinkToAHiveIsFollowed)
{
    const fs::path link = dir / "link.reg";
    fs::create_symlink(path, link);
    HiveRegistry linked(link.string());
    EXPECT_EQ(linked.open_key(platform::hkey_local_machine, "SOFTWARE", 0, platform::key_query_value, handle),
              platform::error_success);
    // Closed through the registry that opened it, not the fixture's own.
    linked.close_key(handle);
}

TEST_F(HiveRegistryTest, ClosedHandleIsGone)
{
    ASSERT_EQ(open("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), platform::error_success);
    ASSERT_EQ(registry.close_key(handle), platform::error_success);
    std::array<std::uint8_t, 64> data{};
    std::uint32_t type = 0, size = data.size();
    // Any error will do here and below: the test fixes that a closed handle is refused, not with
    // which status.
    EXPECT_NE(registry.query_value(handle, "PATH", type, data.data(), size), platform::error_success);
    EXPECT_NE(registry.close_key(handle), platform::error_success);
    // An address the registry never handed out must be answered with an error too, not taken for a
    // key.
    int not_a_key = 0;
    EXPECT_NE(registry.close_key(&not_a_key), platform::error_success);
}

// Each open is a handle of its own, and the hive can change under an open one.
TEST_F(HiveRegistryTest, HandlesAreIndependent)
{
    ASSERT_EQ(open("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), platform::error_success);
    // Copied because the next open() overwrites handle. Both keys are open at once, so the two
    // handles have to differ.
    const auto first = handle;
    ASSERT_EQ(open("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), platform::error_success);
    const auto second = handle;
    ASSERT_NE(first, second);
    ASSERT_EQ(registry.close_key(first), platform::error_success);

    std::array<std::uint8_t, 64> data{};
    std::uint32_t type = 0, size = data.size();
    // Closing the first handle must leave the second usable, though both were opened on the same
    // key.
    EXPECT_EQ(registry.query_value(second, "PATH", type, data.data(), size), platform::error_success);
    EXPECT_EQ(registry.close_key(second), platform::error_success);
}

// The hive the build ships names the tool it was configured with.
TEST(ShippedHiveTest, FirstPlaceNamesTheConfiguredTool)
{
    // Binary, so that the parser gets the file's line ends just as they are stored.
    std::ifstream in(SHIPPED_HIVE, std::ios::binary);
    ASSERT_TRUE(in) << SHIPPED_HIVE;
    // The parentheses round the first argument keep this from being read as the declaration of a
    // function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto parsed =
        platform::posix::parse_hive({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(parsed.hive) << "line " << parsed.error.line << ": " << parsed.error.message;
    const auto path = parsed.hive->find("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type, platform::reg_sz);
    const std::string tool = SYSINFO_TOOL;
    std::vector<std::uint8_t> expected(tool.begin(), tool.end());
    // The parsed value holds its terminating NUL, so the expected bytes need one as well.
    expected.push_back(0);
    EXPECT_EQ(path->data, expected);
    // The shipped file must not have this key, so that MSINFO's PATH is the only one of the two
    // places it fills.
    EXPECT_FALSE(parsed.hive->find("SOFTWARE\\Microsoft\\Shared Tools Location"));
}

}  // namespace
