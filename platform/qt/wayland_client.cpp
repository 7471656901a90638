/*
 * Fills one table of function pointers by name and hands it out whole or not at all. The header's
 * macros dereference client() unchecked, so callers must test it for null before any wl_ call.
 */
#include "platform/qt/wayland_client.h"

#include <dlfcn.h>

namespace platform::qt::wayland {

namespace {

// Function is deduced from the table's field, so the cast takes that field's signature; nothing
// checks that the name matches it.
template <typename Function>
bool look_up(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Client* load()
{
    // Only the copy in the process already: Qt's Wayland plugin links it.
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    // The handle stays open, which keeps the library mapped while these pointers are in use.
    static Client table;
    // The first missing name ends the chain and leaves the later fields null.
    const bool found = look_up(library, "wl_proxy_marshal_flags", table.proxy_marshal_flags) &&
                       look_up(library, "wl_proxy_add_listener", table.proxy_add_listener) &&
                       look_up(library, "wl_proxy_destroy", table.proxy_destroy) &&
                       look_up(library, "wl_proxy_get_version", table.proxy_get_version) &&
                       look_up(library, "wl_proxy_create_wrapper", table.proxy_create_wrapper) &&
                       look_up(library, "wl_proxy_wrapper_destroy", table.proxy_wrapper_destroy) &&
                       look_up(library, "wl_proxy_set_queue", table.proxy_set_queue) &&
                       look_up(library, "wl_display_create_queue", table.display_create_queue) &&
                       look_up(library, "wl_display_dispatch_queue_pending", table.display_dispatch_queue_pending) &&
                       look_up(library, "wl_display_roundtrip_queue", table.display_roundtrip_queue) &&
                       look_up(library, "wl_display_flush", table.display_flush) &&
                       look_up(library, "wl_event_queue_destroy", table.event_queue_destroy);
    return found ? &table : nullptr;
}

}  // namespace

const Client* client()
{
    // Null is kept too: a first call before Qt loads its plugin settles the answer for the whole
    // run.
    static const Client* const loaded = load();
    return loaded;
}

}  // namespace platform::qt::wayland
