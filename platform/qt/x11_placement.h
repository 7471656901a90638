// Where a top-level window goes on X11 so that its outer frame, title bar
// included, is centred on the work area, kept free of Qt and Xlib so that it
// can be checked by hand.
#pragma once

#include <optional>

#include "platform/placement.h"

namespace platform::qt::x11 {

// The frame a window manager adds on each side, in device pixels.
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

using platform::Area;
using platform::monitor_for;
using platform::monitor_work_area;
using platform::Point;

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
        // Halves are rounded up, as a pixel less centred rounds them: KWin
        // puts the frame's top half its extra height, rounded up, above the
        // client area, and the halves cancel.
        const Point at = platform::centred_in(area, width - 1, height - 1);
        return {at.x, at.y, true};
    }
    const Point at =
        platform::centred_in(area, width + frame->left + frame->right, height + frame->top + frame->bottom);
    return {at.x + frame->left, at.y + frame->top, false};
}

}  // namespace platform::qt::x11
