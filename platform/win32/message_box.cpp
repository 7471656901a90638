// The message box: the system's own, modal to the task, with OK alone.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

void WindowSystem::message_box(std::string_view caption, std::string_view text)
{
    MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_TASKMODAL);
}

}  // namespace platform::win32
