// The message box: the system's own, with OK alone, modal to every window of
// the thread, and leaving the keyboard where it was: the window that was
// active is active again when it closes, and the control that had the focus
// has it again.
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

struct HeldBack {
    HWND owner;
    std::vector<HWND> windows;
};

BOOL CALLBACK hold_back(HWND hwnd, LPARAM data)
{
    auto* held = reinterpret_cast<HeldBack*>(data);
    // The box disables its owner itself, and gives it back the activation.
    if (hwnd != held->owner && IsWindowEnabled(hwnd)) {
        EnableWindow(hwnd, FALSE);
        held->windows.push_back(hwnd);
    }
    return TRUE;
}

// The owner of the box now open on this thread, while it is open, and its
// hand-over once the box closes.
thread_local HWND box_owner = nullptr;
thread_local std::optional<HandOver>* box_hand_over = nullptr;

// As the box is destroyed, its owner is enabled again and the box still has
// the activation: the owner takes it then, before the box's window goes,
// rather than whichever window comes next.
LRESULT CALLBACK watch_box(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_DESTROYWND && box_owner) {
        HWND closing = reinterpret_cast<HWND>(wparam);
        if (GetWindow(closing, GW_OWNER) == box_owner && GetActiveWindow() == closing && IsWindow(box_owner) &&
            IsWindowEnabled(box_owner))
            SetForegroundWindow(box_owner);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The box hides before it is destroyed, and a window manager then picks the
// window that gets the keyboard: its owner, once the hand-over has begun.
LRESULT CALLBACK watch_box_hide(int code, WPARAM wparam, LPARAM lparam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && box_owner && box_hand_over && !box_hand_over->has_value() &&
        sent->message == WM_WINDOWPOSCHANGING && GetWindow(sent->hwnd, GW_OWNER) == box_owner) {
        const auto* place = reinterpret_cast<const WINDOWPOS*>(sent->lParam);
        if (place->flags & SWP_HIDEWINDOW)
            box_hand_over->emplace(box_owner);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void WindowSystem::message_box(std::string_view caption, std::string_view text)
{
    const std::wstring wide_caption = widen(caption), wide_text = widen(text);
    const HWND active = GetActiveWindow();
    const HWND focus = GetFocus();
    if (!active) {
        MessageBoxW(nullptr, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_TASKMODAL);
        return;
    }
    // Owned by the active window, so that a window manager, and Wine without
    // one, give the activation back to it when the box closes; an unowned box
    // leaves that to chance. The thread's other windows are held back as an
    // unowned task-modal box holds them.
    HeldBack held{active, {}};
    EnumThreadWindows(GetCurrentThreadId(), hold_back, reinterpret_cast<LPARAM>(&held));
    const HWND outer_owner = std::exchange(box_owner, active);
    std::optional<HandOver> hand_over;
    auto* const outer_hand_over = std::exchange(box_hand_over, &hand_over);
    HHOOK hook = SetWindowsHookExW(WH_CBT, watch_box, nullptr, GetCurrentThreadId());
    HHOOK hide_hook = SetWindowsHookExW(WH_CALLWNDPROC, watch_box_hide, nullptr, GetCurrentThreadId());
    MessageBoxW(active, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_APPLMODAL);
    if (hide_hook)
        UnhookWindowsHookEx(hide_hook);
    if (hook)
        UnhookWindowsHookEx(hook);
    box_owner = outer_owner;
    box_hand_over = outer_hand_over;
    for (auto window = held.windows.rbegin(); window != held.windows.rend(); ++window)
        if (IsWindow(*window))
            EnableWindow(*window, TRUE);

    if (!IsWindow(active))
        return;
    if (GetForegroundWindow() != active)
        SetForegroundWindow(active);
    if (GetActiveWindow() != active)
        SetActiveWindow(active);
    if (focus && IsWindow(focus) && IsChild(active, focus) && GetFocus() != focus)
        SetFocus(focus);
}

}  // namespace platform::win32
