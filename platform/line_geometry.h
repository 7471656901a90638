// A layout's line in pixels, the same on every window system. A line along
// an axis is a band filled from its end points; a wide one grows to the
// right of a vertical line and below a horizontal one, which keeps it inside
// the bounds it was drawn along, and the About box's sunken separator needs
// its white line below the grey one. Any other line is a stroke with flat
// ends, moved as far the same way: a pen's round ends would run past them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/placement.h"
#include "platform/twips.h"
#include "platform/window_system.h"

namespace platform {

struct LinePixels {
    std::optional<Area> band;  // along an axis
    Point from, to;            // else the stroke's ends
    int width = 1;
};

constexpr LinePixels line_pixels(const Line& line, int dpi)
{
    const int x1 = pixels_at_dpi(line.x1, dpi), y1 = pixels_at_dpi(line.y1, dpi);
    const int x2 = pixels_at_dpi(line.x2, dpi), y2 = pixels_at_dpi(line.y2, dpi);
    LinePixels drawn;
    drawn.width = std::max(design_pixels_at_dpi(line.width_pixels, dpi), 1);
    if (y1 == y2) {
        drawn.band = Area{std::min(x1, x2), y1, std::abs(x2 - x1), drawn.width};
    }
    else if (x1 == x2) {
        drawn.band = Area{x1, std::min(y1, y2), drawn.width, std::abs(y2 - y1)};
    }
    else {
        const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
        const int dx = flat ? 0 : drawn.width / 2, dy = flat ? drawn.width / 2 : 0;
        drawn.from = {x1 + dx, y1 + dy};
        drawn.to = {x2 + dx, y2 + dy};
    }
    return drawn;
}

}  // namespace platform
