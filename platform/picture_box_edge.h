// The picture box's sunken edge in pixels, the same on every window system:
// 2 pixels of the 96-DPI design in two bands. The box and each side of its
// edge are placed in twips, as the controls are, so that box, edge and
// picture add up at any DPI: at 120 DPI a 540-twip box is 45 pixels, with 3
// of edge left of and above the 40-pixel picture and 2 right of and below it.
#pragma once

#include "platform/twips.h"

namespace platform {

// The edge on each side, in twips.
inline constexpr int picture_edge_twips = 2 * twips_per_design_pixel;

// A box that sizes itself to its picture of `picture_pixels` pixels of the
// 96-DPI design holds it and its edge on each side.
constexpr int fitted_picture_box_twips(int picture_pixels)
{
    return picture_pixels * twips_per_design_pixel + 2 * picture_edge_twips;
}

struct Sides {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend constexpr bool operator==(const Sides&, const Sides&) = default;
};

struct PictureBoxPixels {
    int width = 0, height = 0;
    Sides edge;
    // The edge's outer band (dark over light); the inner band is the rest.
    Sides outer_band;
    friend constexpr bool operator==(const PictureBoxPixels&, const PictureBoxPixels&) = default;
};

// The outer band of an edge: on a side with an odd number of pixels it takes
// the odd one.
constexpr Sides outer_band_of(const Sides& edge)
{
    const auto outer = [](int pixels) { return (pixels + 1) / 2; };
    return {outer(edge.left), outer(edge.top), outer(edge.right), outer(edge.bottom)};
}

// A box of `width_twips` x `height_twips` at `dpi`. The edge after the
// picture is what the box has left once the rest is placed, so that its far
// side lands where the box ends.
constexpr PictureBoxPixels picture_box_pixels(int width_twips, int height_twips, int dpi)
{
    const auto trailing = [dpi](int twips) {
        return pixels_at_dpi(twips, dpi) - pixels_at_dpi(twips - picture_edge_twips, dpi);
    };
    PictureBoxPixels box;
    box.width = pixels_at_dpi(width_twips, dpi);
    box.height = pixels_at_dpi(height_twips, dpi);
    const int leading = pixels_at_dpi(picture_edge_twips, dpi);
    box.edge = {leading, leading, trailing(width_twips), trailing(height_twips)};
    box.outer_band = outer_band_of(box.edge);
    return box;
}

}  // namespace platform
