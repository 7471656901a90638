// Where a top-level window goes on X11 so that its outer frame, title bar
// included, is centred on the work area, kept free of Qt and Xlib so that it
// can be checked by hand.
#pragma once

#include <algorithm>
#include <optional>

namespace platform::qt::x11 {

// The frame a window manager adds on each side, in device pixels.
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Placement {
    // Of the client area's top-left corner.
    int x = 0, y = 0;
    // ICCCM's CenterGravity rather than StaticGravity: the window manager
    // centres the frame on the client area that it is given.
    bool centre_gravity = false;
};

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
