// Twips and design pixels to pixels, worked out by hand: twips x DPI / 1440
// and design pixels x DPI / 96, halves away from zero.
#include <gtest/gtest.h>

#include "platform/twips.h"

namespace {

// So many twips or design pixels at a DPI.
struct Case {
    int given, dpi, pixels;
};

TEST(PixelsAtDpi, HalvesGoAwayFromZero)
{
    // clang-format off
    const Case cases[] = {
        {1440, 96, 96},
        {15, 96, 1},
        {7, 96, 0},           // 0.47
        {8, 96, 1},           // 0.53
        {1215, 144, 122},     // 121.5
        {1050, 120, 88},      // 87.5
        {2415, 240, 403},     // 402.5
        {2415, 120, 201},     // 201.25
        {-1215, 144, -122},   // -121.5
        {-7, 96, 0},
        {0, 240, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(platform::pixels_at_dpi(c.given, c.dpi), c.pixels) << c.given << " twips at " << c.dpi << " DPI";
}

TEST(DesignPixelsAtDpi, ALinesWidthGrowsWithTheDpiRoundedAsTwips)
{
    // clang-format off
    const Case cases[] = {
        {1, 96, 1},
        {1, 120, 1},    // 1.25
        {1, 144, 2},    // 1.5
        {2, 120, 3},    // 2.5
        {2, 168, 4},    // 3.5
        {3, 100, 3},    // 3.125
        {10, 144, 15},
        {32, 120, 40},
        {40, 168, 70},
        {0, 240, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(platform::design_pixels_at_dpi(c.given, c.dpi), c.pixels)
            << c.given << " design pixels at " << c.dpi << " DPI";
}

}  // namespace
