// The About box as designed, in twips.
#pragma once

#include "app/version.h"
#include "platform/window_system.h"

namespace form2_layout {

using enum platform::ControlKind;
using platform::Control;
using platform::Line;
using platform::LineRole;
using platform::LineStyle;
using platform::Rgb;

// The description label's own text colour. platform::label_colour keeps it only outside high
// contrast and where it reaches text_contrast on the scheme's background. On a black background
// its ratio is 1, the lowest there is, so the scheme's text colour competes with it there.
inline constexpr Rgb black{0, 0, 0};
// The shadow half of the separator, and the half that shows on a light background: on white its
// ratio is about 1.05 / 0.266 = 3.95, on black about 0.266 / 0.05 = 5.3.
inline constexpr Rgb grey{128, 128, 128};
// The highlight half, with a ratio of 1 on a white background. platform::line_colours judges edge
// lines together, so outside high contrast this white is kept wherever the grey reaches
// line_contrast, even if white alone would not. Changing either colour can therefore change how
// both lines are drawn.
inline constexpr Rgb white{255, 255, 255};

// clang-format off
inline constexpr Control controls[] = {
    {.kind = picture_box, .name = "picIcon",    .accessible_name = TALVANE_TITLE, .left = 240,  .top = 240,  .width = 540,  .height = 540,  .tab_index = 1,
     .picture = platform::Picture::about_picture, .auto_size = true},
    {.kind = label,       .name = "Label1",     .caption = TALVANE_TITLE " ",
     .left = 1080, .top = 240,  .width = 1215, .height = 255},
    {.kind = label,       .name = "Label2",     .caption = "Version " TALVANE_VERSION,
     .left = 1080, .top = 600,  .width = 1455, .height = 255},
    {.kind = label,       .name = "lblDescription",
     .caption = "Finally it's here, now you can dial up distant countries for the price of a local phone call to "
                "your isp. In version 5, we have included our new feature, Video Conferencing, and all you need is "
                "a webcam. We hope you enjoy.",
     .left = 1050, .top = 1125, .width = 3885, .height = 1050, .text_colour = black},
    {.kind = button,      .name = "cmdOK",      .caption = "OK",
     .left = 4245, .top = 2625, .width = 1260, .height = 345, .tab_index = 0, .default_button = true, .cancel_button = true},
    {.kind = button,      .name = "cmdSysInfo", .caption = "&System Info...",
     .left = 4260, .top = 3075, .width = 1245, .height = 345, .tab_index = 2},
};

// A sunken separator: a grey line with a white one just below it.
inline constexpr Line lines[] = {
    {"Line1(1)", 90,  2445, 5654, 2445, grey,  1, LineStyle::inside_solid, LineRole::edge_shadow},
    {"Line1(0)", 105, 2460, 5654, 2460, white, 2, LineStyle::solid,        LineRole::edge_highlight},
};
// clang-format on

inline constexpr platform::Layout layout = {
    .caption = "About " TALVANE_TITLE " " TALVANE_VERSION,
    .icon = platform::Picture::application_icon,
    .client_width = 5730,
    .client_height = 3555,
    .border = platform::Border::fixed_dialog,
    .in_taskbar = false,
    .controls = controls,
    .lines = lines,
};

}  // namespace form2_layout
