// Twips and design pixels to pixels, worked out by hand: twips x DPI / 1440
// and design pixels x DPI / 96, halves away from zero.
#include <gtest/gtest.h>

#include "platform/twips.h"

namespace {

struct RoundingCase {
    int twips, dpi, pixels;
};

TEST(PixelsAtDpi, HalvesGoAwayFromZero)
{
    // clang-format off
    const RoundingCase cases[] = {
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
    for (const RoundingCase& c : cases)
        EXPECT_EQ(platform::pixels_at_dpi(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " DPI";
}

struct DesignCase {
    int pixels_at_96, dpi, pixels;
};

TEST(DesignPixelsAtDpi, ALinesWidthGrowsWithTheDpiRoundedAsTwips)
{
    // clang-format off
    const DesignCase cases[] = {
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
    for (const DesignCase& c : cases)
        EXPECT_EQ(platform::design_pixels_at_dpi(c.pixels_at_96, c.dpi), c.pixels)
            << c.pixels_at_96 << " design pixels at " << c.dpi << " DPI";
}

}  // namespace
