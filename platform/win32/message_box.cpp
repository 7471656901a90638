// The message box: the system's own, with OK alone, modal to every window of
// the thread, and leaving the keyboard where it was: the window that was
// active is active again when it closes, and the control that had the focus
// has it again.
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

// The owner of the box now open on this thread, while it is open.
thread_local HWND box_owner = nullptr;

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

// The window kept off the task bar that had the activation before the last
// box, while openbox may still hand the activation elsewhere.
HWND activation_owed = nullptr;

}  // namespace

void window_activated(HWND window, bool by_click)
{
    const HWND owed = std::exchange(activation_owed, nullptr);
    if (owed && owed != window && !by_click && IsWindow(owed) && IsWindowEnabled(owed))
        PostMessageW(owed, take_activation_back, 0, 0);
}

void hand_back_expired()
{
    activation_owed = nullptr;
}

void input_seen(const MSG& message)
{
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
        activation_owed = nullptr;
        break;
    default:
        break;
    }
}

void WindowSystem::message_box(std::string_view caption, std::string_view text)
{
    const std::wstring wide_caption = widen(caption), wide_text = widen(text);
    activation_owed = nullptr;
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
    HHOOK hook = SetWindowsHookExW(WH_CBT, watch_box, nullptr, GetCurrentThreadId());
    MessageBoxW(active, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_APPLMODAL);
    if (hook)
        UnhookWindowsHookEx(hook);
    box_owner = outer_owner;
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
    // Owed for the box that just closed alone: a window the user or the
    // window manager activates later keeps it.
    if (const auto* window = window_of(active); window && !window->in_taskbar()) {
        activation_owed = active;
        SetTimer(active, hand_back_timer, hand_back_ms, nullptr);
    }
}

}  // namespace platform::win32
