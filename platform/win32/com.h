// COM for the few places that need it (the About box leaving the task bar,
// an MSAA client asking for a control's object), from ole32 loaded on first
// use, so that the main window starts without the library.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform::win32::com {

// Starts COM on this thread the first time, for the rest of the run; false
// where it cannot be had.
bool ready();

// CoCreateInstance of an in-process server; call ready() first.
HRESULT create_instance(REFCLSID class_id, REFIID interface_id, void** object);

// Once the thread's windows are gone: ends the COM that ready() started.
void end();

}  // namespace platform::win32::com
