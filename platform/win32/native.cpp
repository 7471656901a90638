#include "platform/native.h"

#include "platform/win32/win32_backend.h"

namespace platform {

struct Native::State {
    platform::win32::WindowSystem windows;
    platform::win32::Registry registry;
    platform::win32::ProcessStarter processes;
    platform::win32::FileTest files;
    Services services{windows, registry, processes, files};
};

namespace {

// Before anything loads a library by name: the libraries the program and
// the system load later come from System32, never from the program's own
// folder or the current one, where anyone who can write there may have put
// a library of that name.
void search_only_system32()
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

Native::Native() : state_((search_only_system32(), std::make_unique<State>()))
{
}

Native::~Native() = default;

Services& Native::services()
{
    return state_->services;
}

}  // namespace platform
