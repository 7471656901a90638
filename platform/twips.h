// Twips to pixels, the same sum on every window system.
#pragma once

#include "platform/window_system.h"

namespace platform {

inline constexpr int twips_per_design_pixel = twips_per_inch / 96;

// Twips to pixels at `dpi`, halves away from zero, as MulDiv rounds.
constexpr int pixels_at_dpi(int twips, int dpi)
{
    const long long scaled = static_cast<long long>(twips) * dpi;
    const long long half = twips_per_inch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / twips_per_inch : -((-scaled + half) / twips_per_inch));
}

// Pixels of the 96-DPI design (a line's width, an edge, a picture) at `dpi`,
// rounded as twips are.
constexpr int design_pixels_at_dpi(int pixels_at_96, int dpi)
{
    return pixels_at_dpi(pixels_at_96 * twips_per_design_pixel, dpi);
}

}  // namespace platform
