// The X server's side of the Qt backend on X11: its connection, as Qt's xcb
// plugin holds it, and the window properties read and written through it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace platform::qt::x11 {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template <class Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

// Qt's own, where Qt runs on X11; else null.
xcb_connection_t* connection();

xcb_atom_t atom(xcb_connection_t* c, const char* name);

xcb_get_property_cookie_t ask_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

// A property of 32-bit items of the given type; empty when it is absent or of
// another type or format.
std::vector<std::uint32_t> property_reply(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type);

std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

bool contains(const std::vector<std::uint32_t>& items, std::uint32_t item);

}  // namespace platform::qt::x11
