/*
 * Reads window properties from the X server in two halves, a request that only queues and a reply
 * that blocks, so a caller can send several requests before waiting once for the answers. A failed
 * request yields an empty list or no atom, not an error.
 */
#include "platform/qt/x11_properties.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace platform::qt::x11 {

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 has the server create an atom that does not exist yet, so XCB_ATOM_NONE comes back
    // only when the request fails.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t ask_property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units: at most 4096 bytes are read, and items past the 1024th are
    // dropped.
    return xcb_get_property(c, 0, window, name, type, 0, 1024);
}

std::vector<std::uint32_t> property_reply(xcb_connection_t* c, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    // Copies the items, since they lie inside the reply that is freed on return.
    return {items, items + std::max(count, 0)};
}

std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    return property_reply(c, ask_property(c, window, name, type), type);
}

bool contains(const std::vector<std::uint32_t>& items, std::uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace platform::qt::x11
