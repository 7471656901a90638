#include "platform/qt/x11.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QEvent>
#include <QList>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>
#include <qpa/qplatformwindow.h>

#include "platform/qt/fixed_size.h"
#include "platform/qt/platform_choice.h"
#include "platform/qt/x11_placement.h"
#include "platform/qt/x11_properties.h"

namespace platform::qt::x11 {

namespace {

// How long the window manager may take to say what frame it will add. Openbox
// and xfwm4 answer within a few milliseconds; one that never answers costs
// this once per window.
constexpr int extents_wait_ms = 300;

// The atoms that placing a window asks about, interned together, once: each
// request that waits for its reply costs a round trip to the X server, and a
// window is placed before it is shown.
struct PlacementAtoms {
    xcb_atom_t supported, frame_extents, request_frame_extents, workarea, current_desktop;
};

const PlacementAtoms& placement_atoms(xcb_connection_t* c)
{
    static const PlacementAtoms known = [c] {
        const char* const names[] = {"_NET_SUPPORTED", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                                     "_NET_WORKAREA", "_NET_CURRENT_DESKTOP"};
        xcb_intern_atom_cookie_t cookies[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
        xcb_atom_t atoms[std::size(names)];
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
        return PlacementAtoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
    }();
    return known;
}

std::optional<Extents> known_extents(const std::vector<std::uint32_t>& items)
{
    if (items.size() < 4)
        return std::nullopt;
    // Left, right, top, bottom; a frame wider than any screen is nonsense.
    auto side = [&](std::size_t i) { return static_cast<int>(std::min<std::uint32_t>(items[i], 4096)); };
    return Extents{side(0), side(1), side(2), side(3)};
}

std::optional<Extents> known_extents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name)
{
    return known_extents(property(c, window, name, XCB_ATOM_CARDINAL));
}

// What the X server and the window manager say that placing a window needs,
// asked for all at once.
struct Desktop {
    xcb_window_t root = XCB_WINDOW_NONE;
    int width = 0, height = 0;  // the window's, in device pixels
    std::vector<std::uint32_t> supported;
    std::vector<std::uint32_t> frame_extents;  // the window's, as the window manager last said
    std::vector<std::uint32_t> current_desktop;
    std::vector<std::uint32_t> work_areas;
    std::vector<std::uint32_t> size_hints;  // the window's, as Qt wrote them
    Point pointer;
};

std::optional<Desktop> ask_desktop(xcb_connection_t* c, xcb_window_t id)
{
    if (QGuiApplication::screens().isEmpty())
        return std::nullopt;  // no monitor to place the window on
    const PlacementAtoms& atoms = placement_atoms(c);
    const auto geometry_cookie = xcb_get_geometry(c, id);
    const auto extents_cookie = ask_property(c, id, atoms.frame_extents, XCB_ATOM_CARDINAL);
    const auto hints_cookie = ask_property(c, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    const Owned<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometry_cookie, nullptr));
    Desktop desktop;
    desktop.frame_extents = property_reply(c, extents_cookie, XCB_ATOM_CARDINAL);
    desktop.size_hints = property_reply(c, hints_cookie, XCB_ATOM_WM_SIZE_HINTS);
    if (!geometry)
        return std::nullopt;
    desktop.root = geometry->root;
    desktop.width = geometry->width;
    desktop.height = geometry->height;

    const auto supported_cookie = ask_property(c, desktop.root, atoms.supported, XCB_ATOM_ATOM);
    const auto current_cookie = ask_property(c, desktop.root, atoms.current_desktop, XCB_ATOM_CARDINAL);
    const auto areas_cookie = ask_property(c, desktop.root, atoms.workarea, XCB_ATOM_CARDINAL);
    const auto pointer_cookie = xcb_query_pointer(c, desktop.root);
    desktop.supported = property_reply(c, supported_cookie, XCB_ATOM_ATOM);
    desktop.current_desktop = property_reply(c, current_cookie, XCB_ATOM_CARDINAL);
    desktop.work_areas = property_reply(c, areas_cookie, XCB_ATOM_CARDINAL);
    if (const Owned<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(c, pointer_cookie, nullptr)); reply)
        desktop.pointer = {reply->root_x, reply->root_y};
    return desktop;
}

// The frame that the window manager will put round `window`, asked for before
// the window is mapped so that it is placed once, without a jump; none when
// the window manager cannot say (KWin does not offer to) or does not answer.
std::optional<Extents> frame_extents(xcb_connection_t* c, xcb_window_t window, const Desktop& desktop)
{
    if (auto extents = known_extents(desktop.frame_extents))
        return told_frame(*extents);
    const PlacementAtoms& atoms = placement_atoms(c);
    const xcb_atom_t name = atoms.frame_extents;
    const xcb_atom_t request = atoms.request_frame_extents;
    const xcb_window_t root = desktop.root;
    if (!contains(desktop.supported, request))
        return std::nullopt;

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
            return told_frame(*extents);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (clock.elapsed() < extents_wait_ms);
    return std::nullopt;
}

// A rectangle of `screen` in device pixels: Qt keeps a screen's top-left
// corner in device pixels and scales what lies inside it.
Area to_device(const QScreen& screen, const QRect& logical)
{
    const qreal ratio = screen.devicePixelRatio();
    const QPoint origin = screen.geometry().topLeft();
    const QPoint corner = origin + (QPointF(logical.topLeft() - origin) * ratio).toPoint();
    const QSize size = (QSizeF(logical.size()) * ratio).toSize();
    return {corner.x(), corner.y(), size.width(), size.height()};
}

// The outer frame of another shown top-level window of the program, in
// device pixels; the one that covers most, should there be several.
std::optional<Area> shown_frame(xcb_connection_t* c, const QWindow& placed, xcb_window_t root)
{
    std::optional<Area> found;
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other == &placed || !other->isVisible() || other->type() != Qt::Window || !other->handle())
            continue;
        const auto id = static_cast<xcb_window_t>(other->winId());
        const Owned<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        const Owned<xcb_translate_coordinates_reply_t> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
        if (!size || !at)
            continue;
        const Extents frame = known_extents(c, id, atom(c, "_NET_FRAME_EXTENTS")).value_or(Extents{});
        const Area outer{at->dst_x - frame.left, at->dst_y - frame.top, size->width + frame.left + frame.right,
                         size->height + frame.top + frame.bottom};
        if (!found || outer.width * outer.height > found->width * found->height)
            found = outer;
    }
    return found;
}

// The part of the monitor the user works on that windows may cover, in
// device pixels: the monitor that holds most of the program's window already
// shown, else the one under the pointer.
Area work_area(xcb_connection_t* c, const QWindow& window, const Desktop& desktop)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<Area> monitors;
    for (const QScreen* screen : screens)
        monitors.push_back(to_device(*screen, screen->geometry()));
    const std::size_t chosen = monitor_for(monitors, shown_frame(c, window, desktop.root), desktop.pointer);
    const QScreen& screen = *screens[static_cast<qsizetype>(chosen)];

    // The window manager's own figure, exact where Qt's has been rounded, and
    // read as Qt reads it: only from a window manager that says it keeps it up
    // to date.
    if (!contains(desktop.supported, placement_atoms(c).workarea))
        return to_device(screen, screen.availableGeometry());
    const std::size_t index = desktop.current_desktop.empty() ? 0 : desktop.current_desktop.front();
    const auto& areas = desktop.work_areas;
    if (index >= areas.size() / 4)
        return to_device(screen, screen.availableGeometry());
    const std::uint32_t* area = &areas[index * 4];
    // X coordinates are 16 bits; anything beyond is nonsense, kept from overflowing.
    auto item = [&](int i) { return static_cast<int>(std::min<std::uint32_t>(area[i], 65535)); };
    const Area work{item(0), item(1), item(2), item(3)};
    return monitor_work_area(monitors[chosen], work);
}

// Moves `window`, created but not mapped, so that its outer frame will be
// centred on the work area of the monitor the user works on, and says how.
std::optional<Placement> centre_frame(xcb_connection_t* c, QWindow& window, const Desktop& desktop)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto frame = frame_extents(c, id, desktop);
    const Area area = work_area(c, window, desktop);
    const Placement placement = centred(area, frame, desktop.width, desktop.height);

    // With a known frame Qt's static gravity is right: the window manager
    // keeps the client area where it is and puts the frame round it.
    const std::int32_t position[] = {placement.x, placement.y};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    xcb_flush(c);
    return placement;
}

// ICCCM's WM_SIZE_HINTS: 18 items, the flags first, the gravity last.
constexpr std::size_t size_hints_items = 18;
constexpr std::uint32_t us_position = 1, p_position = 4, p_min_size = 16, p_max_size = 32, p_win_gravity = 512;
constexpr std::uint32_t centre_gravity = 5;

// How long the window manager may take to map a window it has been asked to.
constexpr int map_wait_ms = 1000;

bool viewable(xcb_connection_t* c, xcb_window_t id)
{
    const Owned<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    return !reply || reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Qt writes the size hints as it maps the window, with a gravity of its own,
// and a window manager may read them as soon as the map is asked for (KWin
// on Xwayland, where it is not held back while another client holds the
// server). So the window is mapped here, with the hints right, and Qt's own
// map comes after the window manager has placed it, when it changes nothing.
// Returns the hints written if the window manager has not placed the window
// yet, for show() to write again once Qt has written its own.
std::vector<std::uint32_t> map_centred(xcb_connection_t* c, const QWindow& window, const Placement& placement,
                                       std::vector<std::uint32_t> hints)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    hints.resize(size_hints_items, 0);
    if (!(hints[0] & (us_position | p_position)))
        hints[0] |= p_position;
    hints[0] |= p_win_gravity;
    hints[1] = static_cast<std::uint32_t>(placement.x);
    hints[2] = static_cast<std::uint32_t>(placement.y);
    hints[17] = centre_gravity;
    // A fixed size, as Qt would write it: the window manager reads it once.
    if (window.minimumSize() == window.maximumSize()) {
        const QSize size = window.maximumSize() * window.devicePixelRatio();
        hints[0] |= p_min_size | p_max_size;
        hints[5] = hints[7] = static_cast<std::uint32_t>(size.width());
        hints[6] = hints[8] = static_cast<std::uint32_t>(size.height());
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_map_window(c, id);
    xcb_flush(c);
    QElapsedTimer clock;
    clock.start();
    while (!viewable(c, id)) {
        if (clock.elapsed() >= map_wait_ms)
            return hints;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

// Qt places a window in its own logical pixels as it shows it, which at a
// scale of 2 are two device pixels; the show event comes after that and
// before the window is mapped.
class Centring : public QObject {
public:
    using QObject::QObject;

    // Set by show() around the first show, the one that the window manager
    // places the window at.
    bool showing = false;
    // The hints of the map asked for while showing, while the window manager
    // has not placed the window.
    std::vector<std::uint32_t> hints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (xcb_connection_t* c = connection()) {
                auto& window = *static_cast<QWindow*>(watched);
                const auto desktop = ask_desktop(c, static_cast<xcb_window_t>(window.winId()));
                const auto placement = desktop ? centre_frame(c, window, *desktop) : std::nullopt;
                if (showing && placement && placement->centre_gravity)
                    hints = map_centred(c, window, *placement, desktop->size_hints);
            }
        }
        return false;
    }
};

// Centring has no meta-object of its own, so Qt's findChild cannot tell it
// from any other plain QObject child.
Centring* centring_of(QWindow& window)
{
    for (QObject* child : window.children())
        if (auto* centring = dynamic_cast<Centring*>(child))
            return centring;
    return nullptr;
}

}  // namespace

bool active()
{
    return connection() != nullptr;
}

int server_dpi()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    int dpi = 96;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 20);
    if (const Owned<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
        reply && reply->format == 8) {
        const auto* begin = static_cast<const char*>(xcb_get_property_value(reply.get()));
        dpi =
            resource_dpi(std::string_view(begin, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))));
    }
    xcb_disconnect(c);
    return dpi;
}

void centre_when_shown(QWidget& window)
{
    if (!connection())
        return;
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(new Centring(handle));
}

void show(QWidget& window)
{
    xcb_connection_t* c = connection();
    QWindow* handle = c && !window.isVisible() ? window.windowHandle() : nullptr;
    Centring* centring = handle ? centring_of(*handle) : nullptr;
    if (!centring) {
        window.show();
        return;
    }
    centring->showing = true;
    centring->hints.clear();
    window.show();
    centring->showing = false;
    // A window manager slowed by a loaded machine may not have read the hints
    // yet, and Qt has just written its own gravity over them.
    const auto id = static_cast<xcb_window_t>(handle->winId());
    if (!centring->hints.empty() && !viewable(c, id)) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            static_cast<std::uint32_t>(centring->hints.size()), centring->hints.data());
        xcb_flush(c);
    }
}

void fix_size(QWidget& window)
{
    QWindow* handle = connection() ? window.windowHandle() : nullptr;
    if (!handle || window.minimumSize() != window.maximumSize())
        return;
    // A window manager may grant full screen to any window (KWin does, to a
    // pager's or a script's request); the state is turned back as it comes, and
    // the window manager puts the window back where it was.
    keep_unmaximised(*handle);
}

void refit(QWidget& window)
{
    QWindow* handle = connection() ? window.windowHandle() : nullptr;
    if (!handle || !handle->handle() || window.minimumSize() != window.maximumSize())
        return;
    // Qt writes the limits as the fixed size is set, and not when the scale changes.
    handle->handle()->propagateSizeHints();
    handle->resize(window.minimumSize());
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
