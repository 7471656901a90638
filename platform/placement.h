// Where a new window goes, the same on every window system that lets a
// program place its windows: on the monitor the user works on, its outer
// frame centred on that monitor's work area and kept inside it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(const Area&, const Area&) = default;
};

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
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

constexpr bool inside(const Area& inner, const Area& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The monitor the user works on, of `monitors` (none empty, the primary
// first): the one that holds most of the program's window already shown
// (`shown`, its frame), else the pointer's, else the first.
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

// The work area of `monitor` as the window system gives it: where it lies
// inside the monitor, as panels leave it, else the monitor itself. One that
// spans several monitors says nothing of any one, and one running past the
// edge of the monitor is not in the monitor's units (an Xwayland whose
// outputs differ in scale may give logical pixels).
constexpr Area monitor_work_area(const Area& monitor, const Area& work)
{
    return inside(work, monitor) && work.width > 0 && work.height > 0 ? work : monitor;
}

// The top-left corner of a frame of `width` x `height` centred on `area`,
// an odd pixel left over going right of and below it. A frame larger than
// the area starts at the area's top-left corner rather than above or left
// of it, where its title bar could not be reached.
constexpr Point centred_in(const Area& area, int width, int height)
{
    return {area.x + std::max(0, (area.width - width) / 2), area.y + std::max(0, (area.height - height) / 2)};
}

}  // namespace platform
