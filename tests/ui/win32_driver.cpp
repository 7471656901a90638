// The test driver for the Win32 backend. The program runs on a thread of its
// own, exactly as it runs alone: the shell's run() loop, IsDialogMessage,
// menus and message boxes with their own modal loops. The test thread gives
// input with SendInput, as a user would, and reads the windows through the
// Win32 API; whatever needs the program's thread (focus, menus) runs there.
//
// "Until idle" is a fence: a marker key after the input, seen by a message
// hook when the program's thread takes it from its queue (so all earlier
// input has been handled, even inside a modal loop), then a posted message,
// handled once everything that the input posted has been handled.
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/project1.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/win32_backend.h"
#include "tests/ui/driver.h"

namespace ui {

namespace {

// Private message numbers for the helper window alone: a fence to be answered, a call to be run,
// and a request to quit. They lie in the WM_APP range, which the system's own messages leave free.
constexpr UINT fence_message = WM_APP + 1;
constexpr UINT call_message = WM_APP + 2;
constexpr UINT stop_message = WM_APP + 3;
// A key that press() does not use. The message hook swallows it, so the program's windows do not
// see it.
constexpr WORD marker_key = VK_F24;
// Limit for each single wait, not for a whole test: start(), each fence and marker, and the wait
// in the destructor.
constexpr DWORD fence_timeout_ms = 10000;

// Tells the driver when the shell ends the run.
class DriverWindowSystem : public platform::win32::WindowSystem {
public:
    // The flag belongs to the driver, so the test thread can still read it after this object has
    // gone with the program's run.
    explicit DriverWindowSystem(std::atomic<bool>& quit_called) : quit_called_(quit_called) {}
    void quit() override
    {
        // Set before the loop is told to end, so running() turns false even while the thread is
        // still winding down.
        quit_called_ = true;
        platform::win32::WindowSystem::quit();
    }

private:
    std::atomic<bool>& quit_called_;
};

// Reads a window of the program from either thread. From the test thread the text is fetched by a
// message to the window, so the program's thread must be taking messages.
std::string text_of(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The size passed counts the terminating null. For "Quit" the length is 4, the buffer 5
    // characters and the copied count 4, which becomes the final size; a failed read gives an
    // empty string.
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return platform::win32::narrow(text);
}

std::wstring class_of(HWND hwnd)
{
    // Zeroed, so that a failed call yields an empty name that matches no class.
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return name;
}

// List boxes and combo boxes use different messages of the same shape, so the caller passes the
// pair. Both report a bad index as -1, which the length check turns into an empty string.
std::string list_text(HWND hwnd, UINT length_message, UINT text_message, WPARAM index)
{
    const LRESULT length = SendMessageW(hwnd, length_message, index, 0);
    if (length < 0)
        return {};
    // The text message takes no buffer size and writes the terminating null as well, so the buffer
    // must hold the whole length plus one before it is sent.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd, text_message, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return platform::win32::narrow(text);
}

class Win32Driver;
// A hook procedure is given no pointer of its own, so it finds the driver here. This allows for
// one driver at a time.
Win32Driver* active_driver = nullptr;

// Public methods run on the test thread; run_program(), helper_proc() and message_hook() run on
// the program's thread. The two meet through the events, the helper window and the atomic members.
class Win32Driver : public Driver {
public:
    Win32Driver(platform::Registry& registry, platform::ProcessStarter& processes, platform::FileTest& files)
        : registry_(registry), processes_(processes), files_(files)
    {
        // Auto-reset events, unsignalled at first: a wait that succeeds also clears the signal,
        // ready for the next round.
        ready_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        fenced_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        marker_seen_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        active_driver = this;
    }

    // The order matters: boxes are closed first so their modal loops can return, then the shell is
    // asked to quit, and the events are closed only after the wait, because the program's thread
    // signals them. Without a start() there is no thread and only the events are closed.
    ~Win32Driver() override
    {
        if (thread_) {
            // A test that failed half way may leave a message box up.
            for (HWND box : message_boxes())
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Null once the program has ended by itself; then there is nobody left to ask.
            if (helper_)
                PostMessageW(helper_, stop_message, 0, 0);
            WaitForSingleObject(thread_, fence_timeout_ms);
            CloseHandle(thread_);
        }
        CloseHandle(ready_);
        CloseHandle(fenced_);
        CloseHandle(marker_seen_);
        active_driver = nullptr;
    }

    void start() override
    {
        thread_ = CreateThread(nullptr, 0, &Win32Driver::program_thread, this, 0, &thread_id_);
        if (!thread_)
            throw std::runtime_error("cannot start the program's thread");
        // The thread is waited on too, so a program that ends before it is ready fails at once
        // instead of using up the timeout. If both are signalled, the lower index wins and the
        // start counts as good.
        HANDLE handles[] = {ready_, thread_};
        if (WaitForMultipleObjects(2, handles, FALSE, fence_timeout_ms) != WAIT_OBJECT_0)
            throw std::runtime_error("the program did not start");
        // The ready event comes before the run loop begins, so this fence is what shows that the
        // loop is taking messages.
        post_fence();
    }

    bool running() override
    {
        // Earlier input may still be about to end the program, so it is allowed to finish before
        // the answer is read.
        post_fence();
        return !ended() && !quit_called_;
    }

    std::vector<std::string> windows() override
    {
        std::vector<std::string> captions;
        for (HWND hwnd : top_level_windows())
            captions.push_back(text_of(hwnd));
        return captions;
    }

    Rect client_area(std::string_view window) override
    {
        HWND hwnd = find_window(window);
        RECT client;
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // Windows reports physical pixels, while the tests count in units of 1/96 inch. At 144 dpi
        // a client width of 300 pixels is returned as 200.
        const int dpi = dpi_of(hwnd);
        return {dips(origin.x, dpi), dips(origin.y, dpi), dips(client.right, dpi), dips(client.bottom, dpi)};
    }

    std::optional<ControlView> control(std::string_view window, std::string_view name) override
    {
        HWND top = find_window(window);
        std::optional<ControlView> view;
        // The lambda may write to locals by reference because the call returns only after it has
        // run. A control that is not found leaves the view empty.
        on_program_thread([&] {
            HWND hwnd = platform::win32::find_control(top, name);
            if (!hwnd)
                return;
            view = view_of(top, hwnd);
        });
        return view;
    }

    std::vector<MenuView> menu_bar(std::string_view window) override
    {
        HWND top = find_window(window);
        std::vector<MenuView> menus;
        on_program_thread([&] {
            HMENU bar = GetMenu(top);
            if (!bar)
                return;
            for (int i = 0; i < GetMenuItemCount(bar); ++i) {
                MenuView menu{menu_text(bar, i), {}};
                // An entry without a popup has no submenu and keeps an empty item list.
                if (HMENU popup = GetSubMenu(bar, i))
                    for (int j = 0; j < GetMenuItemCount(popup); ++j)
                        menu.items.push_back(menu_text(popup, j));
                menus.push_back(menu);
            }
        });
        return menus;
    }

    std::string focus(std::string_view window) override
    {
        HWND top = find_window(window);
        std::string name;
        // Keyboard focus belongs to a thread's input queue, so the question is put on the
        // program's thread.
        on_program_thread([&] { name = platform::win32::focus_name(top); });
        return name;
    }

    void click(std::string_view window, std::string_view name) override
    {
        HWND top = find_window(window);
        HWND target = nullptr;
        on_program_thread([&] { target = platform::win32::find_control(top, name); });
        if (!target)
            throw std::runtime_error("no control \"" + std::string(name) + "\"");
        RECT rect;
        GetWindowRect(target, &rect);
        // Screen coordinates in physical pixels, as the mouse input needs them; edges at 100 and
        // 180 give 140.
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        click_at(top, target, centre);
    }

    void press(Key key) override
    {
        std::vector<INPUT> inputs;
        switch (key) {
        case Key::tab:
            add_key(inputs, VK_TAB);
            break;
        case Key::shift_tab:
            // Shift stays down around the whole Tab stroke, so the program sees it held when Tab
            // arrives.
            add_key_down(inputs, VK_SHIFT);
            add_key(inputs, VK_TAB);
            add_key_up(inputs, VK_SHIFT);
            break;
        case Key::enter:
            add_key(inputs, VK_RETURN);
            break;
        case Key::escape:
            add_key(inputs, VK_ESCAPE);
            break;
        case Key::space:
            add_key(inputs, VK_SPACE);
            break;
        case Key::down:
            add_key(inputs, VK_DOWN);
            break;
        }
        send(inputs);
    }

    void alt(char letter) override
    {
        std::vector<INPUT> inputs;
        // For 'f' the order is Alt down, F down, F up, Alt up. Alt is released before send() adds
        // the marker, because with Alt held the marker would come as a WM_SYSKEYDOWN, which the
        // hook does not look for.
        add_key_down(inputs, VK_MENU);
        add_key(inputs, letter_key(letter));
        add_key_up(inputs, VK_MENU);
        send(inputs);
    }

    void type(char letter) override
    {
        std::vector<INPUT> inputs;
        add_key(inputs, letter_key(letter));
        send(inputs);
    }

    void close(std::string_view window) override
    {
        HWND top = find_window(window);
        RECT frame;
        GetWindowRect(top, &frame);
        // The close box is where the frame answers HTCLOSE, on the caption row.
        const int caption_y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        // Looks from the right edge inwards: with the edge at 500 it tries 499 down to 421. The
        // first hit is the right rim of the close box, so the click goes 4 pixels further in.
        for (int x = frame.right - 1; x > frame.right - 80; --x) {
            const LRESULT hit = SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(x, caption_y));
            if (hit == HTCLOSE) {
                click_at(top, top, POINT{x - 4, caption_y});
                return;
            }
        }
        throw std::runtime_error("no close box on \"" + std::string(window) + "\"");
    }

    void activate(std::string_view window) override
    {
        HWND top = find_window(window);
        // A window disabled behind a modal one stays where it is, since a user could not activate
        // it either.
        if (IsWindowEnabled(top))
            activate_window(top);
    }

    void minimise(std::string_view window) override
    {
        HWND top = find_window(window);
        on_program_thread([&] { ShowWindow(top, SW_MINIMIZE); });
        post_fence();
    }

    bool minimised(std::string_view window) override { return IsIconic(find_window(window)) != FALSE; }

    std::vector<Message> answering_messages(const std::function<void()>& action,
                                            const std::function<void()>& while_open) override
    {
        std::vector<Message> seen;
        // Set before the action, so that the check at the end of send() leaves the boxes for the
        // loop below to read and answer.
        answering_ = true;
        action();
        auto pending = while_open;
        // One box is handled in each round, and one that opens after another is dismissed is found
        // in the next. The limit of 8 keeps a program that reopens its box from holding the test
        // forever.
        for (int round = 0; round < 8; ++round) {
            const auto boxes = message_boxes();
            if (boxes.empty())
                break;
            HWND box = boxes.front();
            seen.push_back(read_box(box));
            // Emptied as it is taken, so the callback runs for the first box only, while that box
            // is still open.
            if (auto run = std::exchange(pending, {}))
                run();
            dismiss(box);
        }
        answering_ = false;
        return seen;
    }

    // Called by the message hook on the program's thread.
    void saw_marker() { SetEvent(marker_seen_); }

private:
    static DWORD WINAPI program_thread(void* self)
    {
        static_cast<Win32Driver*>(self)->run_program();
        return 0;
    }

    // The helper window and the hook are in place before the program is built, so fences and calls
    // work from the moment start() sees the ready event. Everything is created and destroyed on
    // this thread because windows belong to the thread that made them.
    void run_program()
    {
        WNDCLASSEXW helper_class{};
        helper_class.cbSize = sizeof helper_class;
        helper_class.lpfnWndProc = &Win32Driver::helper_proc;
        helper_class.hInstance = GetModuleHandleW(nullptr);
        helper_class.lpszClassName = L"TalvaneTestHelper";
        RegisterClassExW(&helper_class);
        // A message-only window is not enumerated with the top-level ones, so it does not show up
        // in windows().
        helper_ = CreateWindowExW(0, L"TalvaneTestHelper", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        // Messages sent during creation arrive before this pointer is set, which is why
        // helper_proc() checks it for null.
        SetWindowLongPtrW(helper_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Limited to this thread. Modal loops of menus and message boxes fetch their messages the
        // same way, so the hook sees the marker there too.
        HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &Win32Driver::message_hook, nullptr, GetCurrentThreadId());
        {
            DriverWindowSystem windows(quit_called_);
            platform::Services services{windows, registry_, processes_, files_};
            windows_ = &windows;
            Project1 app(services);
            // Only after the program has been constructed, and before run(), which does not return
            // until the program ends.
            SetEvent(ready_);
            app.run();
        }
        windows_ = nullptr;
        UnhookWindowsHookEx(hook);
        DestroyWindow(helper_);
        // From here on fences and calls are skipped instead of going to a destroyed window.
        helper_ = nullptr;
    }

    // Any message loop on the program's thread dispatches to this procedure, including that of an
    // open message box, so the test can ask questions while a box is up.
    static LRESULT CALLBACK helper_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        auto* self = reinterpret_cast<Win32Driver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (message) {
        case fence_message:
            if (self)
                SetEvent(self->fenced_);
            return 0;
        // The pointer is to a function object on the test thread's side; it stays valid because
        // SendMessage holds the caller until this returns.
        case call_message:
            (*reinterpret_cast<const std::function<void()>*>(lparam))();
            return 0;
        case stop_message:
            // Calls quit() on the program's own thread, as the shell would.
            if (self)
                if (auto* windows = self->windows_.load())
                    windows->quit();
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wparam, lparam);
        }
    }

    // The marker key never reaches a window.
    static LRESULT CALLBACK message_hook(int code, WPARAM wparam, LPARAM lparam)
    {
        // A message may be looked at without being removed and then be seen again; only its
        // removal counts.
        if (code == HC_ACTION && wparam == PM_REMOVE) {
            auto* message = reinterpret_cast<MSG*>(lparam);
            if ((message->message == WM_KEYDOWN || message->message == WM_KEYUP) && message->wParam == marker_key) {
                // The key's release is the last event of the batch, so signalling here means that
                // all the input before it has been taken from the queue.
                if (message->message == WM_KEYUP && active_driver)
                    active_driver->saw_marker();
                // Turned into a message that windows ignore, since a hook of this kind can change
                // a message but not drop it.
                message->message = WM_NULL;
            }
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    // A wait of zero only asks for the state. A driver that was not started counts as ended.
    bool ended() const { return !thread_ || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }

    // True only if the event came. The program's end also stops the wait, without a failure,
    // because input may rightly close the program; a timeout is reported as a test failure.
    bool wait_for(HANDLE event)
    {
        HANDLE handles[] = {event, thread_};
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, fence_timeout_ms);
        if (woke == WAIT_TIMEOUT)
            ADD_FAILURE() << "the program did not become idle";
        return woke == WAIT_OBJECT_0;
    }

    void post_fence(bool reactivate = true)
    {
        // Twice: a message handled at the first may post more.
        for (int round = 0; round < 2; ++round) {
            if (ended() || !helper_)
                return;
            // Clears a signal left by an earlier fence that was answered after its wait had given
            // up.
            ResetEvent(fenced_);
            if (!PostMessageW(helper_, fence_message, 0, 0) || !wait_for(fenced_))
                return;
        }
        // Without a window manager nothing activates the next window when
        // the active one goes; do as one would.
        if (reactivate && GetWindowThreadProcessId(GetForegroundWindow(), nullptr) != thread_id_) {
            if (const auto open = top_level_windows(); !open.empty()) {
                activate_window(open.front());
            }
        }
    }

    // Runs the call on the program's thread and blocks until it is done. If the program has ended
    // nothing runs, and results captured by reference keep their initial values.
    void on_program_thread(const std::function<void()>& call)
    {
        if (!ended() && helper_)
            SendMessageW(helper_, call_message, 0, reinterpret_cast<LPARAM>(&call));
    }

    // Taken by value because the marker is appended to this copy; one SendInput call then inserts
    // it all without other input in between.
    void send(std::vector<INPUT> inputs)
    {
        // Hardware input goes to the thread of the foreground window, so the
        // marker follows the input there only if that thread is the program's.
        const bool ours = GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == thread_id_;
        if (ours) {
            add_key(inputs, marker_key);
            // Reset before the input is sent; afterwards it could wipe out the very signal being
            // waited for.
            ResetEvent(marker_seen_);
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        if (ours)
            wait_for(marker_seen_);
        // Needed in both cases: the marker shows that the input was taken, the fence that the
        // messages it posted were handled too.
        post_fence();
        check_no_unexpected_box();
    }

    void click_at(HWND top, HWND target, POINT point)
    {
        // A user brings a covered window forward before clicking into it;
        // a disabled one cannot be brought forward, nor clicked.
        HWND under = WindowFromPoint(point);
        // A child of the target counts as well, since a control may be covered by a window of its
        // own.
        const bool reachable = under == target || IsChild(target, under) || (top == target && under == top);
        if (!reachable) {
            if (!IsWindowEnabled(top))
                return;
            activate_window(top);
        }
        // The virtual screen spans all monitors, and its left or top edge is negative when a
        // monitor lies left of or above the primary one.
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top_edge = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        INPUT inputs[3] = {};
        for (auto& input : inputs) {
            input.type = INPUT_MOUSE;
            // Absolute mouse positions run from 0 to 65535 over the virtual screen. With a left
            // edge of 0 and a width of 1920, x = 960 becomes 960 * 65535 / 1919, rounded to 32785.
            input.mi.dx = MulDiv(point.x - left, 65535, width - 1);
            input.mi.dy = MulDiv(point.y - top_edge, 65535, height - 1);
            input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
        }
        // Move, press and release all carry the same position, so the click lands there wherever
        // the pointer was before.
        inputs[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
        inputs[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
        std::vector<INPUT> all(std::begin(inputs), std::end(inputs));
        send(all);
    }

    void activate_window(HWND top)
    {
        on_program_thread([&] {
            BringWindowToTop(top);
            SetForegroundWindow(top);
        });
        // This fence must not reactivate, because post_fence() itself calls this method to do so.
        post_fence(false);
    }

    // The virtual key of a letter is its capital's ASCII code, so 'f' and 'F' both give 0x46.
    // Other characters pass through by value, widened as unsigned so that none turns negative.
    static WORD letter_key(char letter)
    {
        if (letter >= 'a' && letter <= 'z')
            return static_cast<WORD>(letter - 'a' + 'A');
        return static_cast<WORD>(static_cast<unsigned char>(letter));
    }

    static void add_key_down(std::vector<INPUT>& inputs, WORD key)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }

    static void add_key_up(std::vector<INPUT>& inputs, WORD key)
    {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }

    static void add_key(std::vector<INPUT>& inputs, WORD key)
    {
        add_key_down(inputs, key);
        add_key_up(inputs, key);
    }

    static int dpi_of(HWND hwnd)
    {
        const UINT dpi = GetDpiForWindow(hwnd);
        // A window that has gone reports 0, which must not become the divisor in dips().
        return dpi ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI;
    }

    // Rounds to the nearest unit: 101 pixels at 120 dpi are 80.8 and give 81.
    static int dips(int pixels, int dpi) { return MulDiv(pixels, USER_DEFAULT_SCREEN_DPI, dpi); }

    static std::string menu_text(HMENU menu, int position)
    {
        wchar_t text[256] = {};
        // By position, because an entry that opens a popup has no command id to look it up by.
        GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
        return platform::win32::narrow(text);
    }

    // Runs on the program's thread, through control(). The kind comes from the window class, and a
    // class not listed here is taken for a label.
    static ControlView view_of(HWND top, HWND hwnd)
    {
        ControlView view{};
        const std::wstring name = class_of(hwnd);
        if (name == L"Button")
            view.kind = platform::ControlKind::button;
        else if (name == L"ListBox")
            view.kind = platform::ControlKind::list_box;
        else if (name == L"ComboBox")
            view.kind = platform::ControlKind::combo_box;
        else if (name == platform::win32::picture_class)
            view.kind = platform::ControlKind::picture_box;
        else
            view.kind = platform::ControlKind::label;

        if (view.kind == platform::ControlKind::list_box) {
            const LRESULT count = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i)
                view.items.push_back(list_text(hwnd, LB_GETTEXTLEN, LB_GETTEXT, static_cast<WPARAM>(i)));
            const LRESULT selected = SendMessageW(hwnd, LB_GETCURSEL, 0, 0);
            // Without a selection the text stays empty.
            if (selected != LB_ERR)
                view.text = list_text(hwnd, LB_GETTEXTLEN, LB_GETTEXT, static_cast<WPARAM>(selected));
        }
        else if (view.kind == platform::ControlKind::combo_box) {
            const LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i)
                view.items.push_back(list_text(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, static_cast<WPARAM>(i)));
            view.text = text_of(hwnd);
        }
        else {
            view.text = text_of(hwnd);
        }

        RECT rect;
        GetWindowRect(hwnd, &rect);
        // Maps both corners of the rectangle from the screen to the client area of the top window,
        // so positions are relative to the same origin that client_area() reports.
        MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rect), 2);
        const int dpi = dpi_of(top);
        view.rect = {dips(rect.left, dpi), dips(rect.top, dpi), dips(rect.right - rect.left, dpi),
                     dips(rect.bottom - rect.top, dpi)};
        view.enabled = IsWindowEnabled(hwnd) != FALSE;
        return view;
    }

    // The program's visible top-level windows, front to back.
    std::vector<HWND> top_level_windows()
    {
        // The enumeration callback cannot capture, so the thread id and the result list travel
        // through its data parameter.
        struct Search {
            DWORD thread;
            std::vector<HWND> found;
        } search{thread_id_, {}};
        if (ended())
            return {};
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                // Class #32768 is the system's popup menu: an open menu is a top-level window, but
                // not one a test would count.
                if (GetWindowThreadProcessId(hwnd, nullptr) == search->thread && IsWindowVisible(hwnd) &&
                    class_of(hwnd) != L"#32768")
                    search->found.push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    std::vector<HWND> message_boxes()
    {
        std::vector<HWND> boxes;
        for (HWND hwnd : top_level_windows())
            if (class_of(hwnd) == L"#32770")
                boxes.push_back(hwnd);
        return boxes;
    }

    // Captions must match exactly; of several equal ones the frontmost is taken. It throws rather
    // than return null, so callers use the result unchecked.
    HWND find_window(std::string_view caption)
    {
        for (HWND hwnd : top_level_windows())
            if (text_of(hwnd) == caption)
                return hwnd;
        throw std::runtime_error("no window \"" + std::string(caption) + "\"");
    }

    static Message read_box(HWND box)
    {
        Message message{text_of(box), {}};
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            // The icon is a Static control as well. SS_ICON is one value of the type field and not
            // a separate bit, so the field is masked out before comparing.
            if (class_of(child) == L"Static" && (style & SS_TYPEMASK) != SS_ICON && GetWindowTextLengthW(child) > 0)
                message.text = text_of(child);
        }
        return message;
    }

    void dismiss(HWND box)
    {
        HWND ok = GetDlgItem(box, IDOK);
        if (!ok) {
            ADD_FAILURE() << "message box without an OK button";
            PostMessageW(box, WM_CLOSE, 0, 0);
        }
        else {
            // Posted, not sent: the click may make the program open its next box, and a sent
            // message would hold the test thread until that one closed.
            PostMessageW(ok, BM_CLICK, 0, 0);
        }
        post_fence();
    }

    void check_no_unexpected_box()
    {
        // Inside answering_messages() boxes are expected, and its own loop answers them.
        if (answering_)
            return;
        for (HWND box : message_boxes()) {
            const Message message = read_box(box);
            ADD_FAILURE() << "unexpected message box \"" << message.caption << "\": " << message.text;
            // Dismissed after the failure is recorded, so the program leaves the modal loop and
            // the test can go on.
            dismiss(box);
        }
    }

    platform::Registry& registry_;
    platform::ProcessStarter& processes_;
    platform::FileTest& files_;
    HANDLE thread_ = nullptr;
    // Tells the program's windows from those of other threads, both in the enumeration and in the
    // foreground checks.
    DWORD thread_id_ = 0;
    HANDLE ready_, fenced_, marker_seen_;
    // Set and cleared by the program's thread and read by the test thread, hence atomic; null
    // means that no helper is there to answer.
    std::atomic<HWND> helper_ = nullptr;
    std::atomic<DriverWindowSystem*> windows_ = nullptr;
    std::atomic<bool> quit_called_ = false;
    // Used on the test thread alone, so it needs no atomic.
    bool answering_ = false;
};

}  // namespace

std::unique_ptr<Driver> make_driver(platform::Registry& registry, platform::ProcessStarter& processes,
                                    platform::FileTest& files)
{
    // Only creates the driver; the program's thread and windows come with start().
    return std::make_unique<Win32Driver>(registry, processes, files);
}

}  // namespace ui
