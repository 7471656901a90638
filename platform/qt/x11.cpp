#include "platform/qt/x11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace platform::qt::x11 {

namespace {

// How long the window manager may take to say what frame it will add. Openbox
// and xfwm4 answer within a few milliseconds; one that never answers costs
// this once per window.
constexpr int extents_wait_ms = 300;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template <class Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property of 32-bit items of the given type; empty when it is absent or of
// another type or format.
std::vector<std::uint32_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(c, 0, window, name, type, 0, 1024);
    const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return {items, items + std::max(count, 0)};
}

bool contains(const std::vector<std::uint32_t>& items, std::uint32_t item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

std::optional<Extents> known_extents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    const auto items = property(c, window, name, XCB_ATOM_CARDINAL);
    if (items.size() < 4)
        return std::nullopt;
    // Left, right, top, bottom; a frame wider than any screen is nonsense.
    auto side = [&](std::size_t i) { return static_cast<int>(std::min<std::uint32_t>(items[i], 4096)); };
    return Extents{side(0), side(1), side(2), side(3)};
}

// The frame that the window manager will put round `window`, asked for before
// the window is mapped so that it is placed once, without a jump.
Extents frame_extents(xcb_connection_t* c, xcb_window_t window, xcb_window_t root,
                      const std::vector<std::uint32_t>& supported)
{
    const xcb_atom_t name = atom(c, "_NET_FRAME_EXTENTS");
    if (auto extents = known_extents(c, window, name))
        return *extents;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!contains(supported, request))
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    QElapsedTimer clock;
    clock.start();
    do {
        if (auto extents = known_extents(c, window, name))
            return *extents;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (clock.elapsed() < extents_wait_ms);
    return {};
}

// The part of the window's screen that windows may cover, in device pixels.
QRect work_area(xcb_connection_t* c, xcb_window_t root, const QScreen& screen,
                const std::vector<std::uint32_t>& supported)
{
    // Qt keeps a screen's top-left corner in device pixels and scales what
    // lies inside it.
    const qreal ratio = screen.devicePixelRatio();
    auto to_device = [&](const QRect& logical) {
        const QPoint origin = screen.geometry().topLeft();
        const QPointF offset = QPointF(logical.topLeft() - origin) * ratio;
        return QRect(origin + offset.toPoint(), (QSizeF(logical.size()) * ratio).toSize());
    };
    const QRect whole = to_device(screen.geometry());

    // The window manager's own figure, exact where Qt's has been rounded, and
    // read as Qt reads it: only from a window manager that says it keeps it up
    // to date. It spans every screen, so it is cut to this one.
    const xcb_atom_t workarea = atom(c, "_NET_WORKAREA");
    if (!contains(supported, workarea))
        return to_device(screen.availableGeometry());
    const auto desktop = property(c, root, atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const std::size_t index = desktop.empty() ? 0 : desktop.front();
    const auto areas = property(c, root, workarea, XCB_ATOM_CARDINAL);
    if (index < areas.size() / 4) {
        const std::uint32_t* area = &areas[index * 4];
        const QRect work = QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                                 static_cast<int>(area[3]))
                               .intersected(whole);
        if (!work.isEmpty())
            return work;
    }
    return to_device(screen.availableGeometry());
}

// Moves `window`, created but not mapped, so that its outer frame is centred
// on the work area of its screen.
void centre_frame(xcb_connection_t* c, QWindow& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return;

    // What the window manager says it does, read once for both questions.
    const auto supported = property(c, geometry->root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const Extents frame = frame_extents(c, id, geometry->root, supported);
    const QRect area = work_area(c, geometry->root, *screen, supported);
    const int width = geometry->width + frame.left + frame.right;
    const int height = geometry->height + frame.top + frame.bottom;
    // A window larger than the area keeps its title bar on the screen.
    const int left = area.left() + std::max(0, (area.width() - width) / 2);
    const int top = area.top() + std::max(0, (area.height() - height) / 2);

    // Qt asks for static gravity, so the window manager keeps the client
    // area where it is and puts the frame round it.
    const std::int32_t position[] = {left + frame.left, top + frame.top};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(c);
}

// Qt places a window in its own logical pixels as it shows it, which at a
// scale of 2 are two device pixels; the show event comes after that and
// before the window is mapped.
class Centring : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (xcb_connection_t* c = connection())
                centre_frame(c, *static_cast<QWindow*>(watched));
        }
        return false;
    }
};

}  // namespace

bool active()
{
    return connection() != nullptr;
}

void centre_when_shown(QWidget& window)
{
    if (!connection())
        return;
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(new Centring(handle));
}

void skip_taskbar(QWidget& window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t name = atom(c, "_NET_WM_STATE");
    // Qt adds its own states to this list when it maps the window and keeps
    // the ones it finds.
    auto states = property(c, id, name, XCB_ATOM_ATOM);
    for (const char* state : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(c, state);
        if (wanted != XCB_ATOM_NONE && !contains(states, wanted))
            states.push_back(wanted);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, name, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    xcb_flush(c);
}

}  // namespace platform::qt::x11
