#include "platform/win32/modal.h"

#include <vector>

namespace platform::win32 {

namespace {

struct Disabled {
    HWND owner;
    std::vector<HWND> windows;
};

BOOL CALLBACK disable_window(HWND hwnd, LPARAM data)
{
    auto* disabled = reinterpret_cast<Disabled*>(data);
    // The box disables its owner itself, and gives it back the activation.
    if (hwnd != disabled->owner && IsWindowEnabled(hwnd)) {
        EnableWindow(hwnd, FALSE);
        disabled->windows.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

void modal_message_box(const std::wstring& caption, const std::wstring& text)
{
    const HWND active = GetActiveWindow();
    const HWND focus = GetFocus();
    if (!active) {
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL);
        return;
    }
    // Owned by the active window, so that the window manager, and Wine
    // without one, give the activation back to it when the box closes; the
    // thread's other windows are held back as an unowned task-modal box would.
    Disabled disabled{active, {}};
    EnumThreadWindows(GetCurrentThreadId(), disable_window, reinterpret_cast<LPARAM>(&disabled));
    MessageBoxW(active, text.c_str(), caption.c_str(), MB_OK | MB_APPLMODAL);
    for (auto window = disabled.windows.rbegin(); window != disabled.windows.rend(); ++window)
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
