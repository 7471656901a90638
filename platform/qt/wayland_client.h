// libwayland-client, found at run time in the process rather than linked.
// On Wayland, Qt's Wayland plugin has loaded it already; on X11 nothing here
// loads it, since each library the program links slows every symbol look-up
// at start-up.
//
// Include this instead of <wayland-client.h>, before any protocol header:
// the library's functions are named here as calls through the table, so that
// the requests that the protocol headers write inline go through it too. The
// protocols' interfaces, the core ones included, are the program's own copies
// (wayland_protocols.cpp); the library tells interfaces apart by name.
#pragma once

#include <wayland-client-core.h>

namespace platform::qt::wayland {

struct Client {
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_create_wrapper) proxy_create_wrapper;
    decltype(&::wl_proxy_wrapper_destroy) proxy_wrapper_destroy;
    decltype(&::wl_proxy_set_queue) proxy_set_queue;
    decltype(&::wl_display_create_queue) display_create_queue;
    decltype(&::wl_display_dispatch_queue_pending) display_dispatch_queue_pending;
    decltype(&::wl_display_roundtrip_queue) display_roundtrip_queue;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_event_queue_destroy) event_queue_destroy;
};

// The library's functions, looked up at the first call; null where the
// library or one of them is not there.
const Client* client();

}  // namespace platform::qt::wayland

#define wl_proxy_marshal_flags (*::platform::qt::wayland::client()->proxy_marshal_flags)
#define wl_proxy_add_listener (*::platform::qt::wayland::client()->proxy_add_listener)
#define wl_proxy_destroy (*::platform::qt::wayland::client()->proxy_destroy)
#define wl_proxy_get_version (*::platform::qt::wayland::client()->proxy_get_version)
#define wl_proxy_create_wrapper (*::platform::qt::wayland::client()->proxy_create_wrapper)
#define wl_proxy_wrapper_destroy (*::platform::qt::wayland::client()->proxy_wrapper_destroy)
#define wl_proxy_set_queue (*::platform::qt::wayland::client()->proxy_set_queue)
#define wl_display_create_queue (*::platform::qt::wayland::client()->display_create_queue)
#define wl_display_dispatch_queue_pending (*::platform::qt::wayland::client()->display_dispatch_queue_pending)
#define wl_display_roundtrip_queue (*::platform::qt::wayland::client()->display_roundtrip_queue)
#define wl_display_flush (*::platform::qt::wayland::client()->display_flush)
#define wl_event_queue_destroy (*::platform::qt::wayland::client()->event_queue_destroy)

#include <wayland-client-protocol.h>
