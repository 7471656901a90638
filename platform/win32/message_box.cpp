// The message box: the system's own, with OK alone, modal to every window of
// the thread, and leaving the keyboard where it was: the window that was
// active is active again when it closes, and the control that had the focus
// has it again.
#include <utility>
#include <vector>

#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

// The window that had the activation before the last box, until it has had
// it back once or the user gives input.
HWND activation_owed = nullptr;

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

}  // namespace

void window_activated(HWND window, bool by_click)
{
    const HWND owed = std::exchange(activation_owed, nullptr);
    if (owed && owed != window && !by_click && IsWindow(owed) && IsWindowEnabled(owed))
        PostMessageW(owed, take_activation_back, 0, 0);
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
    MessageBoxW(active, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_APPLMODAL);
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
    activation_owed = active;
}

}  // namespace platform::win32
