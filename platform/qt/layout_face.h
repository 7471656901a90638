// The face the layouts are drawn in: the desktop's face at 8 points or less,
// made smaller in half points until its lines are no further apart than the
// layouts allow. Loading a face at a size is what costs (with a desktop's
// few thousand faces, a font match each time), so the size is worked out
// from a size already loaded and only that one is loaded to check it.
#pragma once

#include <cmath>
#include <optional>

namespace platform::qt {

// The unrounded ascent and descent of a face loaded at `pixel_size`. A
// scalable face's grow in proportion to its size; the toolkit loads a face
// at a whole pixel size and rounds each of the two to whole pixels.
struct FaceLines {
    double ascent = 0;
    double descent = 0;
    int pixel_size = 0;

    int height_at(double points, int dpi) const
    {
        const double size = std::round(points * dpi / 72.0);
        return static_cast<int>(std::lround(ascent * size / pixel_size) + std::lround(descent * size / pixel_size));
    }
};

constexpr double largest_layout_points = 8;
constexpr double smallest_layout_points = 6;

// The size for a face of `points` (8 when larger, or when it has none) whose
// lines must be at most `line` pixels apart at `dpi`: the largest half-point
// size that `known` says fits is tried first, and `measure(points)`, the
// loaded face's line height, checks it. If the face is taller than `known`
// says, it is made smaller from there; it never goes below 6 points.
template <class Measure>
double fitted_points(double points, int line, int dpi, const std::optional<FaceLines>& known, Measure&& measure)
{
    if (points <= 0 || points > largest_layout_points)
        points = largest_layout_points;
    if (known && known->pixel_size > 0) {
        while (points > smallest_layout_points && known->height_at(points, dpi) > line)
            points -= 0.5;
    }
    while (points > smallest_layout_points && measure(points) > line)
        points -= 0.5;
    return points;
}

}  // namespace platform::qt
