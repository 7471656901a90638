// "&System Info..." from end to end on Windows: the registry places are the
// real ones, the programs are real programs started through CreateProcessW,
// and each leaves a marker beside itself that says how it was started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The tool help header needs the Windows types before it.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "about/form2.h"
#include "app/project1.h"
#include "platform/win32/win32_backend.h"
#include "tests/forms/fakes.h"
#include "tests/win32/win32_test_files.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Sets up the two registry places where the About box looks for the system information tool,
// presses the button through the application object, and checks what was started and what the user
// was told. The window system is a fake that collects the messages; registry, file test and
// process starter act on the machine. The first place holds a program's full path, the second a
// folder. The values lie under HKEY_LOCAL_MACHINE, so the tests need write access there and must
// not run beside others that use them.
const std::string tool_key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string folder_key = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string unavailable = "System Information Is Unavailable At This Time";

// One registry value, as it was before the test, put back afterwards.
class SavedValue {
public:
    // Asks twice: the first query, with no buffer, gives only the size, and the second fills a
    // buffer of that size. When the key or the value is absent, saved_ stays empty, which tells
    // the destructor to delete whatever the test set.
    SavedValue(std::string key, std::string name) : key_(std::move(key)), name_(std::move(name))
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
            return;
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(opened, name_.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> data(size);
            if (RegQueryValueExA(opened, name_.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
                saved_ = Saved{type, data};
        }
        RegCloseKey(opened);
    }

    ~SavedValue()
    {
        if (saved_)
            write(saved_->type, saved_->data);
        else
            remove();
    }

    SavedValue(const SavedValue&) = delete;
    SavedValue& operator=(const SavedValue&) = delete;

    void set(const std::string& text)
    {
        // A REG_SZ value is stored with its closing NUL counted in the size: "C:\a" is 4
        // characters and 5 bytes.
        std::vector<BYTE> data(text.begin(), text.end());
        data.push_back(0);
        write(REG_SZ, data);
    }

    void remove()
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS)
            return;
        RegDeleteValueA(opened, name_.c_str());
        RegCloseKey(opened);
    }

private:
    struct Saved {
        DWORD type;
        std::vector<BYTE> data;
    };

    void write(DWORD type, const std::vector<BYTE>& data)
    {
        HKEY opened = nullptr;
        // Opens the key, or creates it when absent; a key made here stays after the test.
        // ASSERT_EQ leaves only this method, so the caller goes on after the recorded failure.
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(opened, name_.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(opened);
    }

    std::string key_, name_;
    std::optional<Saved> saved_;
};

// The real starter, with a record of what it was asked to start.
class RecordingStarter : public platform::ProcessStarter {
public:
    bool start_program(const std::string& path) override
    {
        // Recorded before the start, so a path whose start fails is in the list too; the missing
        // program test counts on that.
        asked.push_back(path);
        return real.start_program(path);
    }
    std::vector<std::string> asked;
    platform::win32::ProcessStarter real;
};

// Ends the running copies of a program by its file name; false when none ran.
bool end_processes_named(const wchar_t* name)
{
    bool found = false;
    // Looks up to 200 times, 50 ms apart, about 10 seconds in all, because the program may not be
    // in the process list yet. The first snapshot with a match is the last one taken, but it is
    // walked to its end, so several copies are handled.
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the size is filled in first.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (_wcsicmp(entry.szExeFile, name) != 0)
                continue;
            found = true;
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
                TerminateProcess(process, 0);
                CloseHandle(process);
            }
        }
        CloseHandle(snapshot);
        if (!found)
            Sleep(50);
    }
    return found;
}

class LauncherTest : public testing::Test {
protected:
    void click_system_info()
    {
        app.show<Form2>();
        ASSERT_NE(app.loaded<Form2>(), nullptr);
        app.loaded<Form2>()->cmdSysInfo_Click();
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& message : windows.messages)
            texts.push_back(message.text);
        return texts;
    }

    // Members are built in this order and destroyed in reverse: services is made from the four
    // before it and app from services, so app goes first. The saved values stand at the top so
    // that the registry is put back last.
    SavedValue tool_path{tool_key, "PATH"};
    SavedValue tool_folder{folder_key, "MSINFO"};
    test_files::TempDir dir;
    fakes::FakeWindowSystem windows;
    platform::win32::Registry registry;
    RecordingStarter starter;
    platform::win32::FileTest files;
    platform::Services services{windows, registry, starter, files};
    Project1 app{services};
};

TEST_F(LauncherTest, FirstPlaceStartsExactlyItsProgramShownNormal)
{
    const std::string tool = dir.add_marker("tool.exe");
    dir.add_marker("other\\MSINFO32.EXE");
    tool_path.set(tool);
    tool_folder.set(dir.path().string() + "\\other");

    click_system_info();

    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_THAT(starter.asked, ElementsAre(tool));
    EXPECT_TRUE(test_files::ran_quoted_and_shown(tool));
}

TEST_F(LauncherTest, PathWithSpacesStartsItsOwnProgramNotAShorterPrefix)
{
    // Unquoted, "...\Shared Tools\sys info.exe" would run "...\Shared.exe".
    const std::string tool = dir.add_marker("Shared Tools\\sys info.exe");
    const std::string prefix = dir.add_marker("Shared.exe");
    const std::string inner_prefix = dir.add_marker("Shared Tools\\sys.exe");
    tool_path.set(tool);
    tool_folder.remove();

    click_system_info();

    EXPECT_THAT(messages(), IsEmpty());
    // Waiting for the right marker first gives the program up to 30 seconds (600 looks, 50 ms
    // apart) before the two absences are checked.
    ASSERT_TRUE(test_files::wait_for_marker(tool)) << "the program did not run";
    EXPECT_FALSE(test_files::marker_of(prefix));
    EXPECT_FALSE(test_files::marker_of(inner_prefix));
}

TEST_F(LauncherTest, StartsTheSystemInformationToolOfThePrefix)
{
    const std::string system_tool = "C:\\windows\\system32\\msinfo32.exe";
    ASSERT_TRUE(files.file_exists(system_tool)) << "this Wine prefix has no " << system_tool;
    tool_path.set(system_tool);
    tool_folder.remove();

    click_system_info();

    EXPECT_THAT(messages(), IsEmpty());
    EXPECT_THAT(starter.asked, ElementsAre(system_tool));
    // The real tool writes no marker, so its process is the evidence; ending it also keeps it from
    // outliving the test.
    EXPECT_TRUE(end_processes_named(L"msinfo32.exe")) << "no msinfo32.exe process ran";
}

TEST_F(LauncherTest, FirstPlaceNamingAMissingProgramFailsWithoutTryingTheSecond)
{
    // A working tool in the second place makes a fallback visible: it would add a second path to
    // the starter's record.
    dir.add_marker("folder\\MSINFO32.EXE");
    const std::string missing = dir.path().string() + "\\missing.exe";
    tool_path.set(missing);
    tool_folder.set(dir.path().string() + "\\folder");

    click_system_info();

    EXPECT_THAT(messages(), ElementsAre(unavailable));
    // The first place's value reaches the starter even though no such file exists.
    EXPECT_THAT(starter.asked, ElementsAre(missing));
}

// marker has no leading backslash, while folder and started do, since they are appended directly
// to the temporary folder's path. A row with started needs marker too, because the test builds the
// marker's path from it.
struct SecondPlaceCase {
    const char* what;
    const char* marker;   // program placed below the temporary folder, or none
    const char* folder;   // the second place's value, below the temporary folder
    const char* started;  // what is started, below the temporary folder, or none
};

void PrintTo(const SecondPlaceCase& c, std::ostream* os)
{
    *os << c.what;
}

class SecondPlaceTest : public LauncherTest, public testing::WithParamInterface<SecondPlaceCase> {};

TEST_P(SecondPlaceTest, StartsTheToolInTheFolderOrSaysItIsUnavailable)
{
    const SecondPlaceCase& c = GetParam();
    if (c.marker)
        dir.add_marker(c.marker);
    tool_path.remove();
    tool_folder.set(dir.path().string() + c.folder);

    click_system_info();

    if (c.started) {
        const std::string started = dir.path().string() + c.started;
        EXPECT_THAT(messages(), IsEmpty());
        EXPECT_THAT(starter.asked, ElementsAre(started));
        // Looked up under the path the program was copied to, not the started one, which has a
        // doubled backslash when the folder value ends in one.
        EXPECT_TRUE(test_files::wait_for_marker(dir.path().string() + "\\" + c.marker)) << "the tool did not run";
    }
    else {
        EXPECT_THAT(messages(), ElementsAre(unavailable));
        EXPECT_THAT(starter.asked, IsEmpty());
    }
}

// The expected path is the folder, a backslash and MSINFO32.EXE, with no tidying: "\tools\" gives
// "\tools\\MSINFO32.EXE". Placing inner.exe below tools\MSINFO32.EXE makes that name a folder,
// which must not pass for the tool. The what text becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, SecondPlaceTest,
    testing::Values(SecondPlaceCase{"tool_in_folder", "tools\\MSINFO32.EXE", "\\tools", "\\tools\\MSINFO32.EXE"},
                    SecondPlaceCase{"trailing_backslash_doubles_it", "tools\\MSINFO32.EXE", "\\tools\\",
                                    "\\tools\\\\MSINFO32.EXE"},
                    SecondPlaceCase{"folder_without_the_tool", "tools\\OTHER.EXE", "\\tools", nullptr},
                    SecondPlaceCase{"tool_is_a_folder", "tools\\MSINFO32.EXE\\inner.exe", "\\tools", nullptr},
                    SecondPlaceCase{"missing_folder", nullptr, "\\nowhere", nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LauncherTest, BothPlacesAbsentSayItIsUnavailable)
{
    tool_path.remove();
    tool_folder.remove();

    click_system_info();

    EXPECT_THAT(messages(), ElementsAre(unavailable));
    EXPECT_THAT(starter.asked, IsEmpty());
}

}  // namespace
