// The built talvane.exe in a process of its own, read from this one as a
// screen reader reads it (oleacc's client objects: names and states), and
// worked from the keyboard: after a message box the window and the control
// that had the keyboard have it again.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/win32/msaa_reader.h"
#include "tests/win32/win32_test_files.h"

namespace {

constexpr long unavailable = STATE_SYSTEM_UNAVAILABLE;
constexpr long focused = STATE_SYSTEM_FOCUSED;
constexpr long focusable = STATE_SYSTEM_FOCUSABLE;
constexpr long default_button = STATE_SYSTEM_DEFAULT;

const std::wstring main_window = L"Talvane 5.01";
const std::wstring about_box = L"About Talvane 5.01";

// Waits for what another process does; false when it did not happen in time.
// Meanwhile this thread's messages are taken, which bring the events of a
// FocusLog.
bool eventually(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (condition())
            return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return false;
}

// Every control of a process that takes the keyboard focus, in order, as a
// screen reader hears of it: the caption of its window and its name. Only
// for as long as this lives, on this one thread.
class FocusLog {
public:
    struct Entry {
        std::wstring window, control;
        bool operator==(const Entry&) const = default;
    };

    explicit FocusLog(DWORD process)
    {
        log_ = &entries_;
        hook_ =
            SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, heard, process, 0, WINEVENT_OUTOFCONTEXT);
        if (!hook_)
            throw std::runtime_error("cannot hear focus events");
    }
    ~FocusLog()
    {
        UnhookWinEvent(hook_);
        log_ = nullptr;
    }
    FocusLog(const FocusLog&) = delete;
    FocusLog& operator=(const FocusLog&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    static void CALLBACK heard(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG, DWORD, DWORD)
    {
        if (!log_ || !hwnd || object != OBJID_CLIENT)
            return;
        const auto seen = msaa::read(hwnd);
        log_->push_back({msaa::text_of(GetAncestor(hwnd, GA_ROOT)), seen ? seen->name : L""});
    }

    static inline std::vector<Entry>* log_ = nullptr;
    std::vector<Entry> entries_;
    HWINEVENTHOOK hook_ = nullptr;
};

void PrintTo(const FocusLog::Entry& entry, std::ostream* os)
{
    *os << testing::PrintToString(entry.control) << " in " << testing::PrintToString(entry.window);
}

void send_keys(std::initializer_list<WORD> keys, bool with_alt = false)
{
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (with_alt)
        add(VK_MENU, false);
    for (WORD key : keys) {
        add(key, false);
        add(key, true);
    }
    if (with_alt)
        add(VK_MENU, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The program, started as a user starts it, ended when the test ends.
class Program {
public:
    explicit Program(const std::wstring& path = (test_files::own_folder() / L"talvane.exe").wstring())
    {
        std::wstring command = L"\"" + path + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_))
            throw std::runtime_error("cannot start talvane.exe");
        WaitForInputIdle(process_.hProcess, 10000);
        if (!eventually([&] { return window(main_window) && active() == main_window; }))
            throw std::runtime_error("the main window did not become active");
    }

    ~Program()
    {
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, 10000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    HWND window(const std::wstring& caption) const
    {
        HWND found = msaa::find_window(caption);
        DWORD owner = 0;
        if (found)
            GetWindowThreadProcessId(found, &owner);
        return owner == process_.dwProcessId ? found : nullptr;
    }

    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD id() const { return process_.dwProcessId; }

    GUITHREADINFO keyboard() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info;
    }

    // The caption of the program's active window.
    std::wstring active() const
    {
        const HWND hwnd = keyboard().hwndActive;
        return hwnd ? msaa::text_of(hwnd) : L"";
    }

    // What a screen reader calls the control with the keyboard focus.
    std::wstring focus() const
    {
        const HWND hwnd = keyboard().hwndFocus;
        const auto seen = hwnd ? msaa::read(hwnd) : std::nullopt;
        return seen ? seen->name : L"";
    }

private:
    PROCESS_INFORMATION process_{};
};

class Accessibility : public testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }

    void open_about()
    {
        send_keys({'H'}, true);
        send_keys({'B'});
        // Keys typed before the box has put the focus on OK would go to the
        // main window.
        ASSERT_TRUE(eventually([&] { return program.active() == about_box && program.focus() == L"OK"; }))
            << "active: " << testing::PrintToString(program.active())
            << ", focus: " << testing::PrintToString(program.focus());
    }

    void tab_to(const std::wstring& name, int tabs)
    {
        for (int i = 0; i < tabs; ++i)
            send_keys({VK_TAB});
        ASSERT_TRUE(eventually([&] { return program.focus() == name; }))
            << "focus: " << testing::PrintToString(program.focus());
    }

    Program program;
};

// The states that a control's use makes: labels are left out of the
// focusable state, which Windows and Wine give them differently.
constexpr long control_states = unavailable | focused | focusable | default_button;
constexpr long label_states = unavailable | focused | default_button;

struct Expected {
    const wchar_t* window_class;
    const wchar_t* name;
    long state;
    long states_read = control_states;
};

// Every control of the window, in the order the keyboard visits them, then
// the rest, as a screen reader reads each.
void expect_controls(HWND window, const std::vector<Expected>& expected)
{
    const std::vector<HWND> controls = msaa::controls_of(window);
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i);
        EXPECT_EQ(msaa::class_of(controls[i]), expected[i].window_class);
        const auto seen = msaa::read(controls[i]);
        ASSERT_TRUE(seen.has_value()) << "no accessible object";
        EXPECT_EQ(seen->name, expected[i].name);
        EXPECT_EQ(seen->state & expected[i].states_read, expected[i].state) << std::hex << seen->state;
    }
}

TEST_F(Accessibility, EveryControlOfTheMainWindowIsNamedWithItsState)
{
    // The list has the focus when the window opens; the disabled buttons are
    // unavailable and cannot take it.
    expect_controls(program.window(main_window), {
                                                     {L"ListBox", L"Contacts", focusable | focused},
                                                     {L"Button", L"Dial", focusable},
                                                     {L"Button", L"Hang Up", unavailable},
                                                     {L"Button", L"Add To Friends", focusable},
                                                     {L"TalvanePicture", L"Video", focusable},
                                                     {L"Button", L"Connect", focusable},
                                                     {L"Button", L"Disconnect", unavailable},
                                                     {L"Button", L"Listen", focusable},
                                                     {L"Button", L"Speak", focusable},
                                                     {L"Button", L"Ignore", focusable},
                                                     {L"Button", L"UnIgnore", focusable},
                                                     {L"ComboBox", L"Conference server", focusable},
                                                     {L"Edit", L"Conference server", focusable},
                                                     {L"Button", L"Connect", focusable},
                                                     {L"Button", L"Disconnect", unavailable},
                                                 });
}

TEST_F(Accessibility, TheFocusedStateFollowsTheKeyboard)
{
    tab_to(L"Video", 3);
    HWND window = program.window(main_window);
    const std::vector<HWND> controls = msaa::controls_of(window);
    ASSERT_EQ(controls.size(), 15u);
    EXPECT_EQ(msaa::read(controls[0]).value().state, focusable) << "the list no longer has the focus";
    EXPECT_EQ(msaa::read(controls[4]).value().state, focusable | focused) << "the picture has it";

    // In the combo box the focus lands in its edit field, named as the box.
    tab_to(L"Conference server", 6);
    EXPECT_EQ(msaa::class_of(program.keyboard().hwndFocus), L"Edit");
    EXPECT_EQ(msaa::read(controls[12]).value().state, focusable | focused);
}

TEST_F(Accessibility, EveryControlOfTheAboutBoxIsNamedWithItsState)
{
    open_about();
    // OK is the default button and has the focus; the labels are read by
    // their text.
    expect_controls(program.window(about_box),
                    {
                        {L"Button", L"OK", focusable | focused | default_button},
                        {L"TalvanePicture", L"Talvane", focusable},
                        {L"Button", L"System Info...", focusable},
                        {L"Static", L"Talvane ", 0, label_states},
                        {L"Static", L"Version 5.01", 0, label_states},
                        {L"Static",
                         L"Finally it's here, now you can dial up distant countries for the price of a local phone "
                         L"call to your isp. In version 5, we have included our new feature, Video Conferencing, "
                         L"and all you need is a webcam. We hope you enjoy.",
                         0, label_states},
                    });
}

// As in a dialog, the focused button is the one Enter presses, and the
// default button is again when the focus is on no button.
TEST_F(Accessibility, TheDefaultButtonFollowsTheFocusInTheAboutBox)
{
    open_about();
    const std::vector<HWND> controls = msaa::controls_of(program.window(about_box));
    ASSERT_EQ(controls.size(), 6u);
    struct Step {
        int tabs;
        const wchar_t* focus;
        long ok, picture, system_info;
    };
    const Step steps[] = {
        {0, L"OK", focusable | focused | default_button, focusable, focusable},
        {1, L"Talvane", focusable | default_button, focusable | focused, focusable},
        {1, L"System Info...", focusable, focusable, focusable | focused | default_button},
        {1, L"OK", focusable | focused | default_button, focusable, focusable},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(step.focus)));
        tab_to(step.focus, step.tabs);
        EXPECT_EQ(msaa::read(controls[0]).value().state & control_states, step.ok);
        EXPECT_EQ(msaa::read(controls[1]).value().state & control_states, step.picture);
        EXPECT_EQ(msaa::read(controls[2]).value().state & control_states, step.system_info);
    }
}

// A screen reader may hold an object after its window is gone: the About
// box closed from its own button while its picture's object is held.
TEST_F(Accessibility, AnObjectHeldPastItsWindowLeavesTheProgramWorking)
{
    open_about();
    const std::vector<HWND> controls = msaa::controls_of(program.window(about_box));
    ASSERT_EQ(controls.size(), 6u);
    IAccessible* held = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(controls[1], static_cast<DWORD>(OBJID_CLIENT), msaa::accessible_iid,
                                         reinterpret_cast<void**>(&held)),
              S_OK);
    ASSERT_NE(held, nullptr);

    send_keys({VK_ESCAPE});
    ASSERT_TRUE(eventually([&] { return program.window(about_box) == nullptr; }));
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT state;
    VariantInit(&state);
    held->get_accState(self, &state);
    VariantClear(&state);
    BSTR name = nullptr;
    held->get_accName(self, &name);
    SysFreeString(name);
    held->Release();

    EXPECT_TRUE(program.running());
    const auto list = msaa::read(msaa::controls_of(program.window(main_window)).at(0));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->name, L"Contacts");
    open_about();
    const auto picture = msaa::read(msaa::controls_of(program.window(about_box)).at(1));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->name, L"Talvane");
}

// --- Libraries from System32 alone ---------------------------------------------------

// Run a program with `arguments` and wait until it ends.
void run_to_end(const std::wstring& path, const std::wstring& arguments)
{
    std::wstring command = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(
        CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Wine's choice of a native library before its own for the programs of
// those file names, for as long as this lives; nothing to Windows.
class PreferNativeLibraries {
public:
    PreferNativeLibraries(std::initializer_list<const wchar_t*> programs, const wchar_t* library)
    {
        for (const wchar_t* program : programs) {
            keys_.push_back(std::wstring(L"Software\\Wine\\AppDefaults\\") + program);
            HKEY key = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, (keys_.back() + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
                throw std::runtime_error("cannot write Wine's library overrides");
            constexpr wchar_t order[] = L"native,builtin";
            RegSetValueExW(key, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
            RegCloseKey(key);
        }
    }
    ~PreferNativeLibraries()
    {
        for (const auto& key : keys_)
            RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    }
    PreferNativeLibraries(const PreferNativeLibraries&) = delete;
    PreferNativeLibraries& operator=(const PreferNativeLibraries&) = delete;

private:
    std::vector<std::wstring> keys_;
};

// A copy of the program in a folder where someone has put a library under
// the name of oleacc, which it loads when a screen reader first asks; the
// planted library leaves a marker when it is loaded. (ole32 and oleaut32,
// which it loads too, are known to Windows, which takes them from System32
// whatever the search.)
TEST(Libraries, OnesPlantedBesideTheProgramAreNeverLoaded)
{
    namespace fs = std::filesystem;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const test_files::TempDir folder;
    const fs::path here(folder.path());
    fs::copy_file(test_files::own_folder() / L"talvane.exe", here / L"talvane-copy.exe");
    fs::copy_file(test_files::own_folder() / L"test_planted.dll", here / L"oleacc.dll");
    const auto loaded = [&] { return fs::exists(here / L"oleacc.dll.loaded"); };
    // Wine prefers its own builtin library to one of that name that a search
    // finds, which Windows does not; told to prefer native ones for the two
    // programs started from here, it searches as Windows does.
    const PreferNativeLibraries native({L"talvane-copy.exe", L"test_marker.exe"}, L"oleacc");

    // Only where a program that loads oleacc by its bare name gets the
    // planted one does this show anything.
    const std::string marker = folder.add_marker("test_marker.exe");
    run_to_end(fs::path(marker).wstring(), L"--load oleacc.dll");
    ASSERT_TRUE(loaded()) << "a bare name does not find the library beside the program here";
    fs::remove(here / L"oleacc.dll.loaded");

    {
        Program program((here / L"talvane-copy.exe").wstring());
        const auto list = msaa::read(msaa::controls_of(program.window(main_window)).at(0));
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(list->name, L"Contacts") << "not the system's oleacc";
    }
    EXPECT_FALSE(loaded()) << "the planted oleacc was loaded";
    CoUninitialize();
}

// --- The keyboard after a message box -------------------------------------------------

struct MessageCase {
    const char* name;
    bool about;             // opened from the About box, else from the main window
    int tabs;               // from the control focused when the window opens
    const wchar_t* button;  // the control that opens the message
    const wchar_t* next;    // where Tab goes from there
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class AfterAMessage : public Accessibility, public testing::WithParamInterface<MessageCase> {};

TEST_P(AfterAMessage, TheWindowAndTheControlThatHadTheKeyboardHaveItAgain)
{
    const MessageCase& c = GetParam();
    if (c.about)
        open_about();
    const std::wstring window = c.about ? about_box : main_window;
    tab_to(c.button, c.tabs);

    send_keys({VK_RETURN});
    ASSERT_TRUE(eventually([&] { return program.active() == L"Talvane"; })) << "no message box";
    EXPECT_EQ(msaa::class_of(program.keyboard().hwndActive), L"#32770");
    // Modal to the whole program, whichever window opened it.
    HWND main = program.window(main_window);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main));
    if (HWND about = program.window(about_box)) {
        EXPECT_FALSE(IsWindowEnabled(about));
    }

    // From the box's OK straight back to the button, through no control of
    // the program's other window.
    FocusLog log(program.id());
    send_keys({VK_RETURN});
    ASSERT_TRUE(eventually([&] { return program.active() != L"Talvane"; })) << "the message box stayed";
    EXPECT_TRUE(eventually([&] { return program.active() == window && program.focus() == c.button; }))
        << "active: " << testing::PrintToString(program.active())
        << ", focus: " << testing::PrintToString(program.focus());
    EXPECT_TRUE(IsWindowEnabled(main));
    const FocusLog::Entry back{window, c.button};
    ASSERT_TRUE(eventually([&] { return std::ranges::find(log.entries(), back) != log.entries().end(); }))
        << "the focus events: " << testing::PrintToString(log.entries());
    const std::wstring other = c.about ? main_window : about_box;
    for (const auto& entry : log.entries())
        EXPECT_NE(entry.window, other) << "the focus passed through " << testing::PrintToString(entry)
                                       << " on its way back; all: " << testing::PrintToString(log.entries());

    send_keys({VK_TAB});
    EXPECT_TRUE(eventually([&] { return program.focus() == c.next; }))
        << "focus: " << testing::PrintToString(program.focus());
    EXPECT_EQ(program.active(), window);
}

// After a message box in the main window the About box is brought forward,
// as a window manager does for a title-bar click or Alt+Tab, which give
// the program no input of its own: it stays active, and Esc closes it.
// Another program's SetForegroundWindow stands for the window manager here;
// Wine's X11 driver leaves that to the window manager, so this runs with
// the null driver alone.
class Activation : public Accessibility {};

TEST_F(Activation, AfterAMessageTheOtherWindowKeepsTheActivationItIsGiven)
{
    open_about();
    HWND main = program.window(main_window), about = program.window(about_box);
    // Asked again until it holds: the About box may still be coming forward.
    // The main window's list takes the focus back once the window is active:
    // a Tab before that would go to the About box.
    ASSERT_TRUE(eventually([&] {
        SetForegroundWindow(main);
        return program.active() == main_window && program.focus() == L"Contacts";
    })) << "active: "
        << testing::PrintToString(program.active()) << ", focus: " << testing::PrintToString(program.focus());
    tab_to(L"Dial", 1);
    send_keys({VK_RETURN});
    ASSERT_TRUE(eventually([&] { return program.active() == L"Talvane"; })) << "no message box";
    send_keys({VK_RETURN});
    ASSERT_TRUE(eventually([&] { return program.active() == main_window && program.focus() == L"Dial"; }));

    SetForegroundWindow(about);
    ASSERT_TRUE(eventually([&] { return program.active() == about_box && program.focus() == L"OK"; }));
    send_keys({VK_ESCAPE});
    EXPECT_TRUE(eventually([&] { return program.window(about_box) == nullptr; }))
        << "active: " << testing::PrintToString(program.active());
}

INSTANTIATE_TEST_SUITE_P(Messages, AfterAMessage,
                         testing::Values(MessageCase{"Dial", false, 1, L"Dial", L"Add To Friends"},
                                         MessageCase{"ConferenceConnect", false, 4, L"Connect", L"Listen"},
                                         // Past the disabled "Disconnect", back to the list.
                                         MessageCase{"ServerConnect", false, 10, L"Connect", L"Contacts"},
                                         MessageCase{"SystemInfo", true, 2, L"System Info...", L"OK"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
