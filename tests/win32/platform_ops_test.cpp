// The Windows file test, process starter and registry calls at their edges.
#include <gtest/gtest.h>
#include <string>

#include "platform/win32/win32_backend.h"
#include "tests/win32/win32_test_files.h"

namespace {

using namespace std::string_literals;

// Checks the Win32 backend against real files, processes and registry keys, mostly with input that
// a plain C-string call would misread. The fixture gives each file and starter test its own
// temporary folder, where marker programs show afterwards whether and how they ran. The registry
// tests need no fixture and only read, from keys that Windows itself provides.
class PlatformOpsTest : public testing::Test {
protected:
    test_files::TempDir dir;
    platform::win32::FileTest files;
    platform::win32::ProcessStarter starter;
};

TEST_F(PlatformOpsTest, FileTestFindsOnlyTheExactOrdinaryFile)
{
    const std::string file = dir.add_file("tools\\MSINFO32.EXE");
    const std::string folder = dir.add_folder("tools\\folder.exe");
    const std::string hidden = dir.add_file("tools\\hidden.exe", FILE_ATTRIBUTE_HIDDEN);
    const std::string tools = dir.path().string() + "\\tools";

    struct Case {
        const char* what;
        std::string path;
        bool exists;
    };
    // The wildcard rows would match MSINFO32.EXE if the path were used as a search pattern. In the
    // NUL rows the s suffix keeps what follows the NUL: "\0.txt"s adds 5 characters, while a plain
    // literal would add none and leave the path of the existing file.
    const Case cases[] = {
        {"the file", file, true},
        {"the file, any case", tools + "\\msinfo32.exe", true},
        {"a doubled backslash before the name", tools + "\\\\MSINFO32.EXE", true},
        {"a folder", folder, false},
        {"a hidden file", hidden, false},
        {"a missing file", tools + "\\missing.exe", false},
        {"a star matching the file", tools + "\\*.EXE", false},
        {"a question mark matching the file", tools + "\\MSINFO3?.EXE", false},
        {"a NUL cutting the path to the file", file + "\0.txt"s, false},
        {"a NUL cutting the path to its folder", tools + "\0\\MSINFO32.EXE"s, false},
        {"the empty path", "", false},
        {"a name under the file", file + "\\inner", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.file_exists(c.path), c.exists) << c.what << ": " << c.path;
}

TEST_F(PlatformOpsTest, StarterFailsWhenThePathNamesNoProgram)
{
    // A program that can run, so that cutting the path at the NUL below would start it and leave a
    // marker.
    const std::string program = dir.add_marker("tool.exe");
    const std::string text = dir.add_file("notes.txt");
    const std::string folder = dir.add_folder("folder");

    struct Case {
        const char* what;
        std::string path;
    };
    // A quote inside the path would close early the quotes that the starter puts around it.
    const Case cases[] = {
        {"the empty path", ""},
        {"a missing program", dir.path().string() + "\\missing.exe"},
        {"a folder", folder},
        {"a text file", text},
        {"a NUL after the program", program + "\0 extra"s},
        {"a quote in the path", dir.path().string() + "\\\"tool.exe\""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(starter.start_program(c.path)) << c.what;
    EXPECT_FALSE(test_files::marker_of(program)) << "no case may have started the program";
}

TEST_F(PlatformOpsTest, StarterRunsTheProgramWithItsQuotedPathAsCommandLine)
{
    const std::string program = dir.add_marker("with space\\tool one.exe");

    // Stops here on a failed start, which would otherwise cost the full wait for a marker that
    // cannot come.
    ASSERT_TRUE(starter.start_program(program));

    EXPECT_TRUE(test_files::ran_quoted_and_shown(program));
}

TEST(RegistryOpsTest, RootIsTheSignExtendedPredefinedHandle)
{
    platform::win32::Registry registry;
    platform::RegistryKey key = nullptr;
    ASSERT_EQ(registry.open_key(platform::hkey_local_machine, "SOFTWARE", 0, platform::key_query_value, key),
              platform::error_success);
    EXPECT_EQ(registry.close_key(key), platform::error_success);

    // The same bits without the sign extension are no predefined key.
    const auto unextended = static_cast<std::int32_t>(0x00000002);
    // HKEY_LOCAL_MACHINE is 0x80000002, negative as a 32-bit integer, so it widens to
    // 0xFFFFFFFF80000002 in a 64-bit handle. The value 2 lacks the top bit and widens to plain 2.
    EXPECT_NE(registry.open_key(unextended, "SOFTWARE", 0, platform::key_query_value, key), platform::error_success);
}

TEST(RegistryOpsTest, NamesWithANulAreNotFoundRatherThanCut)
{
    platform::win32::Registry registry;
    platform::RegistryKey key = nullptr;
    // SOFTWARE exists, so a name cut at the NUL would open it and return success.
    EXPECT_EQ(registry.open_key(platform::hkey_local_machine, "SOFTWARE\0ignored"s, 0, platform::key_query_value, key),
              platform::error_file_not_found);

    ASSERT_EQ(registry.open_key(platform::hkey_local_machine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                                platform::key_query_value, key),
              platform::error_success);
    std::uint8_t data[1024] = {};
    std::uint32_t type = 0, size = sizeof data;
    EXPECT_EQ(registry.query_value(key, "CurrentVersion", type, data, size), platform::error_success);
    // Gives the next query the full 1024 bytes again, so that it can fail only for its name and
    // not for a short buffer.
    size = sizeof data;
    EXPECT_EQ(registry.query_value(key, "CurrentVersion\0x"s, type, data, size), platform::error_file_not_found);
    EXPECT_EQ(registry.close_key(key), platform::error_success);
}

}  // namespace
