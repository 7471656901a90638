// The message box, modal to every window of the thread, that leaves the
// keyboard where it was: the window that was active is active again when the
// box closes, and the control that had the focus has it again.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <windows.h>

namespace platform::win32 {

void modal_message_box(const std::wstring& caption, const std::wstring& text);

}  // namespace platform::win32
