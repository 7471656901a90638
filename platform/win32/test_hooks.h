// What the tests and the behaviour suite's driver may ask of a window made by the Win32 backend, which the program
// itself never asks: the handle of a control, or the command id of a menu item, by name. Defined in
// window_system.cpp.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <string_view>
#include <windows.h>

namespace platform::win32 {

HWND find_control(HWND window, std::string_view name);
UINT find_menu_item(HWND window, std::string_view name);
// The layout name of a control window or of its parent control (the edit
// field of a combo box), empty when it has none.
std::string control_name(HWND control);
// The control that has the focus in the window, or that gets it back when
// the window is next activated.
std::string focus_name(HWND window);

}  // namespace platform::win32
