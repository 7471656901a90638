// Where a top-level window goes on X11 so that its outer frame, title bar
// included, is centred on the work area, kept free of Qt and Xlib so that it
// can be checked by hand.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform::qt::x11 {

// The frame a window manager adds on each side, in device pixels.
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Point {
    int x = 0, y = 0;
};

constexpr long long overlap(const Area& a, const Area& b)
{
    const long long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

constexpr bool holds(const Area& a, const Point& p)
{
    return p.x >= a.x && p.x < a.x + a.width && p.y >= a.y && p.y < a.y + a.height;
}

// The monitor the user works on, of `monitors` (none empty): the one that
// holds most of the program's window already shown (`shown`, its frame),
// else the pointer's, else the first.
inline std::size_t monitor_for(const std::vector<Area>& monitors, const std::optional<Area>& shown,
                               const Point& pointer)
{
    std::size_t best = monitors.size();
    long long most = 0;
    for (std::size_t i = 0; shown && i < monitors.size(); ++i) {
        if (const long long covered = overlap(monitors[i], *shown); covered > most) {
            most = covered;
            best = i;
        }
    }
    for (std::size_t i = 0; best == monitors.size() && i < monitors.size(); ++i)
        if (holds(monitors[i], pointer))
            best = i;
    return best == monitors.size() ? 0 : best;
}

constexpr bool inside(const Area& inner, const Area& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The work area of `monitor` from the one rectangle that _NET_WORKAREA gives
// for the whole screen: the rectangle where it lies inside the monitor, as
// panels leave it, else the monitor itself. Spanning several monitors it
// says nothing of any one, missing this one nothing of it, and running past
// the edge of the one it covers it is not in the monitors' units (an
// Xwayland whose outputs differ in scale may be given logical pixels).
constexpr Area monitor_work_area(const Area& monitor, const Area& work)
{
    return inside(work, monitor) && work.width > 0 && work.height > 0 ? work : monitor;
}

struct Placement {
    // Of the client area's top-left corner.
    int x = 0, y = 0;
    // ICCCM's CenterGravity rather than StaticGravity: the window manager
    // centres the frame on the client area that it is given.
    bool centre_gravity = false;
};

// What an answer to _NET_REQUEST_FRAME_EXTENTS, or a frame set before the
// window is mapped, tells. Mutter 48 answers 0,0,0,0 at once and sets its
// real frame only once the window is mapped, so no frame at all says
// nothing: centring through the gravity is right for a frameless window too.
constexpr std::optional<Extents> told_frame(const Extents& answer)
{
    if (answer.left == 0 && answer.right == 0 && answer.top == 0 && answer.bottom == 0)
        return std::nullopt;
    return answer;
}

// `frame` is the frame the window manager said it will add, before the
// window is mapped; without that (KWin never says, and does not say that it
// would), the window manager is asked to keep the centre of the client area
// where it is, and that is centred. A window larger than the area starts at
// the area's top-left corner rather than above or left of it.
constexpr Placement centred(const Area& area, const std::optional<Extents>& frame, int width, int height)
{
    if (!frame) {
        // Halves are rounded up: KWin puts the frame's top half its extra
        // height, rounded up, above the client area, and the halves cancel.
        return {area.x + std::max(0, (area.width - width + 1) / 2),
                area.y + std::max(0, (area.height - height + 1) / 2), true};
    }
    const int outer_width = width + frame->left + frame->right;
    const int outer_height = height + frame->top + frame->bottom;
    return {area.x + std::max(0, (area.width - outer_width) / 2) + frame->left,
            area.y + std::max(0, (area.height - outer_height) / 2) + frame->top, false};
}

}  // namespace platform::qt::x11
