// Accessible names for controls that have no caption, for MSAA clients such
// as screen readers: the control answers WM_GETOBJECT for its client object
// with the system's standard object for it, whose name alone is replaced, so
// roles, states, values and list items stay what the system gives. Dynamic
// annotation would be shorter but is not implemented everywhere the program
// runs; this is the server side that every MSAA client reads.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string_view>
#include <windows.h>

namespace platform::win32 {

// Names `control` for assistive technology, and a combo box's edit field
// with it, since that is where the focus lands. Lasts as long as the window;
// naming it again replaces the name.
void set_accessible_name(HWND control, std::wstring_view name);

// Once the thread's windows are gone: ends the COM that answering a client
// started on this thread, if it did.
void end_accessible_names();

}  // namespace platform::win32
