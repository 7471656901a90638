// A top-level window from a layout: its menu bar and controls, each made
// once in tab order at its place and size, the window centred and shown.
#include <algorithm>
#include <optional>
#include <vector>
#include <objbase.h>
#include <shobjidl.h>

#include "platform/focus_order.h"
#include "platform/placement.h"
#include "platform/win32/accessible.h"
#include "platform/win32/com.h"
#include "platform/win32/window_internal.h"

namespace platform::win32 {

using platform::ControlKind;

namespace {

platform::Area area(const RECT& rect)
{
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

struct Monitors {
    std::vector<platform::Area> whole, work;
};

BOOL CALLBACK add_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* monitors = reinterpret_cast<Monitors*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return TRUE;
    // The primary first: it is the one taken when nothing tells another.
    const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    monitors->whole.insert(primary ? monitors->whole.begin() : monitors->whole.end(), area(info.rcMonitor));
    monitors->work.insert(primary ? monitors->work.begin() : monitors->work.end(), area(info.rcWork));
    return TRUE;
}

// The work area of the monitor the user works on: the one that holds most of
// the program's largest window already shown, else the one under the
// pointer, else the primary.
std::optional<platform::Area> working_area(HWND self)
{
    Monitors monitors;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.whole.empty())
        return std::nullopt;
    std::optional<platform::Area> shown;
    for (HWND other = FindWindowExW(nullptr, nullptr, window_class, nullptr); other;
         other = FindWindowExW(nullptr, other, window_class, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(other, &process);
        if (other == self || process != GetCurrentProcessId() || !IsWindowVisible(other))
            continue;
        // A minimised window is where it was before it was minimised, as
        // MonitorFromWindow tells; its own rectangle is off every monitor.
        RECT rect;
        MONITORINFO before{};
        before.cbSize = sizeof before;
        if (IsIconic(other) && GetMonitorInfoW(MonitorFromWindow(other, MONITOR_DEFAULTTONULL), &before))
            rect = before.rcMonitor;
        else if (!GetWindowRect(other, &rect))
            continue;
        const platform::Area outer = area(rect);
        if (!shown ||
            static_cast<long long>(outer.width) * outer.height > static_cast<long long>(shown->width) * shown->height)
            shown = outer;
    }
    POINT cursor{};
    if (!GetCursorPos(&cursor))
        cursor = {0, 0};
    const std::size_t chosen = platform::monitor_for(monitors.whole, shown, {cursor.x, cursor.y});
    return platform::monitor_work_area(monitors.whole[chosen], monitors.work[chosen]);
}

}  // namespace

Win32Window::Win32Window(const platform::Layout& layout) : layout_(layout), handlers_(layout)
{
    register_picture_class();
    style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    ex_style_ = WS_EX_CONTROLPARENT;
    if (layout.border == platform::Border::fixed_dialog)
        ex_style_ |= WS_EX_DLGMODALFRAME;

    HMENU menu = build_menu();
    const std::wstring caption = widen(layout.caption);
    // Made hidden, at its size and centred on the monitor the user works on
    // for the DPI it most likely gets; its own DPI is known only once it exists, and
    // when that is another, the frame is done again.
    dpi_ = system_dpi();
    const SIZE frame = frame_size(dpi_);
    POINT place{CW_USEDEFAULT, CW_USEDEFAULT};
    if (const auto work = working_area(nullptr)) {
        const platform::Point at = platform::centred_in(*work, frame.cx, frame.cy);
        place = {at.x, at.y};
    }
    hwnd_ = CreateWindowExW(ex_style_, window_class, caption.c_str(), style_, place.x, place.y, frame.cx, frame.cy,
                            nullptr, menu, module(), this);
    if (!hwnd_) {
        if (menu)
            DestroyMenu(menu);
        return;
    }
    const UINT dpi = GetDpiForWindow(hwnd_);
    const bool other_dpi = dpi != 0 && dpi != dpi_;
    if (other_dpi)
        dpi_ = dpi;
    use_dpi_resources();
    create_controls();
    if (fit_frame(!other_dpi) || place.x == CW_USEDEFAULT)
        centre();
}

namespace {

struct OtherWindow {
    HWND closing;
    HWND found = nullptr;
};

BOOL CALLBACK find_other_window(HWND hwnd, LPARAM data)
{
    auto* other = reinterpret_cast<OtherWindow*>(data);
    if (hwnd == other->closing || !window_of(hwnd) || !IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd))
        return TRUE;
    other->found = hwnd;
    return FALSE;
}

}  // namespace

Win32Window::~Win32Window()
{
    if (hwnd_) {
        // From here on the window's messages must not reach this object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        // The keyboard goes to the program's other window, asked for while
        // this one still has it, rather than to whichever window comes next.
        OtherWindow other{hwnd_};
        if (GetActiveWindow() == hwnd_) {
            EnumThreadWindows(GetCurrentThreadId(), find_other_window, reinterpret_cast<LPARAM>(&other));
            if (other.found)
                SetForegroundWindow(other.found);
        }
        HandOver hand_over(other.found);
        DestroyWindow(hwnd_);
    }
    if (font_)
        DeleteObject(font_);
}

void Win32Window::show()
{
    if (!hwnd_)
        return;
    const bool first = !IsWindowVisible(hwnd_);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    if (first) {
        if (!layout_.in_taskbar)
            remove_from_taskbar();
        if (GetActiveWindow() == hwnd_ && focus_)
            SetFocus(focus_);
    }
}

void Win32Window::bring_to_front()
{
    if (!hwnd_)
        return;
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd_);
}

void Win32Window::on_click(std::string_view name, platform::Handler handler)
{
    handlers_.bind(name, std::move(handler));
}

void Win32Window::on_close(platform::Handler handler)
{
    close_handler_ = std::move(handler);
}

const PlacedControl* Win32Window::control_by_name(std::string_view name) const
{
    for (const auto& control : controls_)
        if (control.layout->name == name)
            return &control;
    return nullptr;
}

const PlacedControl* Win32Window::control_by_hwnd(HWND hwnd) const
{
    for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd))
        for (const auto& control : controls_)
            if (control.hwnd == hwnd)
                return &control;
    return nullptr;
}

UINT Win32Window::menu_id(std::string_view name) const
{
    for (const auto& item : menu_items_)
        if (item.name == name)
            return item.id;
    return 0;
}

HWND Win32Window::focus_control() const
{
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus))
        return focus;
    return focus_;
}

HMENU Win32Window::build_menu()
{
    if (layout_.menus.empty())
        return nullptr;
    HMENU bar = CreateMenu();
    UINT next_id = first_menu_id;
    for (const auto& menu : layout_.menus) {
        HMENU popup = CreatePopupMenu();
        for (const auto& item : menu.items) {
            AppendMenuW(popup, MF_STRING, next_id, widen(item.caption).c_str());
            menu_items_.push_back({item.name, next_id});
            ++next_id;
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), widen(menu.caption).c_str());
    }
    return bar;
}

void Win32Window::create_controls()
{
    // The dialog manager tabs in Z order, which is creation order.
    int next_id = first_control_id;
    for (std::size_t i : platform::tab_order(layout_.controls)) {
        const platform::Control* control = &layout_.controls[i];
        PlacedControl placed{control, nullptr, next_id++};
        placed.hwnd = create_control(*control, placed.id);
        controls_.push_back(placed);
        if (control->default_button)
            default_button_ = placed.hwnd;
        if (control->cancel_button)
            cancel_button_ = control->name;
    }
    if (const auto first = platform::first_focus(layout_.controls))
        for (const auto& placed : controls_)
            if (placed.layout == &layout_.controls[*first])
                focus_ = placed.hwnd;
    look_default_ = default_button_;
}

HWND Win32Window::create_control(const platform::Control& control, int id)
{
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex_style = 0;
    const wchar_t* class_name = L"STATIC";
    if (control.tab_index >= 0)
        style |= WS_TABSTOP;
    if (!control.enabled)
        style |= WS_DISABLED;
    switch (control.kind) {
    case ControlKind::button:
        class_name = L"BUTTON";
        style |= (control.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY;
        break;
    case ControlKind::label:
        style |= SS_LEFT | SS_NOPREFIX;
        break;
    case ControlKind::list_box:
        class_name = L"LISTBOX";
        style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        ex_style |= WS_EX_CLIENTEDGE;
        break;
    case ControlKind::combo_box:
        class_name = L"COMBOBOX";
        style |= WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
    case ControlKind::picture_box:
        class_name = picture_class;
        break;
    }
    const std::wstring caption = control.kind == ControlKind::list_box ? L"" : widen(control.caption);
    // Made at its place and size, with its picture and edge when it is a
    // picture box.
    PictureBoxStart picture;
    if (control.kind == ControlKind::picture_box) {
        picture.picture = shared_picture(control.picture, picture_size());
        picture.edge = picture_box_pixels(control, picture.picture != nullptr).edge;
    }
    const RECT place = control_rect(control, picture.picture != nullptr);
    HWND hwnd =
        CreateWindowExW(ex_style, class_name, caption.c_str(), style, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module(),
                        control.kind == ControlKind::picture_box ? &picture : nullptr);
    if (!hwnd)
        return nullptr;
    // Nothing to redraw yet: the window is still hidden.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    const UINT add = control.kind == ControlKind::list_box ? LB_ADDSTRING : CB_ADDSTRING;
    if (control.kind == ControlKind::list_box || control.kind == ControlKind::combo_box)
        for (auto item : control.items)
            SendMessageW(hwnd, add, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
    // A combo box takes no text at creation.
    if (control.kind == ControlKind::combo_box) {
        SetWindowTextW(hwnd, caption.c_str());
        fit_combo_field(hwnd, to_pixels(control.height, dpi_));
    }
    if (control.kind == ControlKind::button || !control.accessible_name.empty())
        serve_accessible_object(hwnd, widen(control.accessible_name));
    return hwnd;
}

void Win32Window::centre()
{
    const auto work = working_area(hwnd_);
    RECT window;
    if (!work || !GetWindowRect(hwnd_, &window))
        return;
    const platform::Point at = platform::centred_in(*work, window.right - window.left, window.bottom - window.top);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Without an owner and with a normal caption, the shell's task bar list
// is the one way to keep a window off the task bar.
void Win32Window::remove_from_taskbar()
{
    set_in_taskbar(hwnd_, false);
}

void set_in_taskbar(HWND window, bool shown)
{
    if (!com::ready())
        return;
    ITaskbarList* taskbar = nullptr;
    if (SUCCEEDED(com::create_instance(CLSID_TaskbarList, IID_ITaskbarList, reinterpret_cast<void**>(&taskbar)))) {
        if (SUCCEEDED(taskbar->HrInit())) {
            if (shown)
                taskbar->AddTab(window);
            else
                taskbar->DeleteTab(window);
        }
        taskbar->Release();
    }
}

HandOver::HandOver(HWND next)
{
    if (const auto* window = window_of(next); window && !window->in_taskbar()) {
        next_ = next;
        set_in_taskbar(next_, true);
        // Under Wine the change reaches the window manager from a message
        // the shell sends back to this thread: taken now, so that it goes
        // before the closing window does.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

HandOver::~HandOver()
{
    if (next_ && IsWindow(next_))
        set_in_taskbar(next_, false);
}

}  // namespace platform::win32
