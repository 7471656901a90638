/*
 * Binds three ole32 functions at run time and runs COM through them. ready() fills the table on
 * first use and starts an apartment on the calling thread, create_instance() makes objects through
 * the same table, and end() undoes the start. The table is shared between threads but the started
 * flag is per thread, so end() must run on the thread that called ready().
 */
#include "platform/win32/com.h"

#include <objbase.h>

namespace platform::win32::com {

namespace {

struct Entries {
    using Initialize = HRESULT(WINAPI*)(LPVOID, DWORD);
    using Create = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    using Uninitialize = void(WINAPI*)();
    Initialize initialize = nullptr;
    Create create = nullptr;
    Uninitialize uninitialize = nullptr;
};

template <class Function>
Function entry(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const Entries& entries()
{
    // Filled once, whichever thread comes first; a failed load is remembered too and not tried
    // again.
    static const Entries loaded = [] {
        Entries found;
        // Kept loaded for the rest of the run, as an imported library is;
        // from System32 alone, never from beside the program.
        if (HMODULE ole32 = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            found.initialize = entry<Entries::Initialize>(ole32, "CoInitializeEx");
            found.create = entry<Entries::Create>(ole32, "CoCreateInstance");
            found.uninitialize = entry<Entries::Uninitialize>(ole32, "CoUninitialize");
        }
        // All or nothing, so that testing one pointer, as the callers do, vouches for the other
        // two.
        if (!found.initialize || !found.create || !found.uninitialize)
            found = Entries{};
        return found;
    }();
    return loaded;
}

thread_local bool started = false;

}  // namespace

bool ready()
{
    if (started)
        return true;
    const Entries& functions = entries();
    if (!functions.initialize)
        return false;
    const HRESULT result = functions.initialize(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) {
        // Set only on success, S_FALSE included, since each successful start needs one matching
        // uninitialize.
        started = true;
        return true;
    }
    // Already in the multithreaded apartment: objects can be had there too.
    return result == RPC_E_CHANGED_MODE;
}

HRESULT create_instance(REFCLSID class_id, REFIID interface_id, void** object)
{
    const Entries& functions = entries();
    if (!functions.create)
        return E_NOTIMPL;
    return functions.create(class_id, nullptr, CLSCTX_INPROC_SERVER, interface_id, object);
}

void end()
{
    if (started) {
        started = false;
        entries().uninitialize();
    }
}

}  // namespace platform::win32::com
