// Colours that the user can see, the same rule on every window system: a
// fixed colour of a layout is kept only where it stands out from what it is
// drawn on by WCAG 2's contrast ratio, and where the system asks for high
// contrast the user's scheme decides alone.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/window_system.h"

namespace platform {

// WCAG 2's relative luminance of an sRGB colour: 0 for black, 1 for white.
double relative_luminance(Rgb colour);

// (lighter + 0.05) / (darker + 0.05): 1 for a colour on itself, 21 for black
// on white, whichever way round.
double contrast_ratio(Rgb a, Rgb b);

inline constexpr double text_contrast = 4.5;
inline constexpr double line_contrast = 3.0;

// What the user's scheme gives for a window's client area.
struct Scheme {
    Rgb background = {};              // what labels and lines are drawn on
    Rgb text = {};                    // the text drawn on it
    Rgb line = {};                    // the default line colour
    Rgb shadow = {}, highlight = {};  // the two sides of a sunken edge
    bool high_contrast = false;
};

// A label's text colour: its own where it can be read, else the scheme's.
Rgb label_colour(std::optional<Rgb> own, const Scheme& scheme);

// One colour for each of `lines`, in their order. The lines that play a part
// in a sunken edge are one separator, kept in their own colours where at
// least one of them can be seen; otherwise each takes the scheme's colour for
// its part, and where neither of those can be seen either, the shadow side
// takes the scheme's text colour.
std::vector<Rgb> line_colours(std::span<const Line> lines, const Scheme& scheme);

}  // namespace platform
