// What MSAA clients such as screen readers read of a control: the control
// answers WM_GETOBJECT for its client object with the system's standard
// object for it, with its accessible name when it has no caption, and with
// the default button's state where the standard object leaves it out (Wine's
// does); roles, values and list items stay what the system gives. Dynamic
// annotation would be shorter but is not implemented everywhere the program
// runs; this is the server side that every MSAA client reads.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string_view>
#include <windows.h>

namespace platform::win32 {

// Has `control` answer with its own object, named `name` unless that is
// empty, and a combo box's edit field with it, since that is where the focus
// lands. Lasts as long as the window; a second call replaces the name.
void serve_accessible_object(HWND control, std::wstring_view name);

}  // namespace platform::win32
