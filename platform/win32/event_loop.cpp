// The message loop: each message goes through IsDialogMessage first when it
// is for one of the backend's windows, for Tab, Enter, Esc and access keys.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

void route(MSG& message)
{
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (window_of(root) && IsDialogMessageW(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

int WindowSystem::run()
{
    MSG message;
    while (!quit_requested_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        route(message);
    }
    quit_requested_ = false;
    return exit_code_;
}

bool WindowSystem::dispatch_one()
{
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (message.message == WM_QUIT)
        quit_requested_ = true;
    else
        route(message);
    return true;
}

void WindowSystem::quit()
{
    quit_requested_ = true;
    PostQuitMessage(exit_code_);
}

}  // namespace platform::win32
