// The picture box's edge in pixels, worked out by hand from the twips:
// twips x DPI / 1440, halves away from zero.
#include <gtest/gtest.h>

#include "platform/picture_box_edge.h"

// Readable failures, found by argument-dependent lookup.
namespace platform {

void PrintTo(const platform::Sides& s, std::ostream* os)
{
    *os << s.left << "," << s.top << "," << s.right << "," << s.bottom;
}

void PrintTo(const platform::PictureBoxPixels& p, std::ostream* os)
{
    *os << p.width << "x" << p.height << " edge ";
    PrintTo(p.edge, os);
    *os << " outer band ";
    PrintTo(p.outer_band, os);
}

}  // namespace platform

namespace {

using platform::PictureBoxPixels;
using platform::Sides;

TEST(PictureBox, FitsItsPictureAndItsEdge)
{
    // 15 twips to the design pixel, and 30 of edge each side.
    EXPECT_EQ(platform::fitted_picture_box_twips(32), 540);
    EXPECT_EQ(platform::fitted_picture_box_twips(1), 75);
    EXPECT_EQ(platform::fitted_picture_box_twips(0), 60);
}

struct PictureCase {
    int pixels_at_96, dpi, pixels;
};

TEST(PictureBox, ThePictureGrowsAsTwipsDo)
{
    const PictureCase cases[] = {
        {32, 96, 32},  {32, 120, 40}, {32, 144, 48}, {32, 168, 56},
        {32, 192, 64}, {32, 216, 72}, {32, 240, 80}, {15, 120, 19},  // 18.75
        {3, 144, 5},                                                 // 4.5
    };
    for (const PictureCase& c : cases)
        EXPECT_EQ(platform::design_pixels_at_dpi(c.pixels_at_96, c.dpi), c.pixels)
            << c.pixels_at_96 << " pixels at " << c.dpi << " DPI";
}

struct EdgeCase {
    const char* what;
    int width_twips, height_twips, dpi;
    PictureBoxPixels expected;
};

// The edge after the picture is the box's far side less where the picture
// ends: box - pixels(box twips - 30).
TEST(PictureBox, TheEdgeAddsUpToTheBoxInTwoBands)
{
    const EdgeCase cases[] = {
        {"540 twips at 96 DPI", 540, 540, 96, {36, 36, {2, 2, 2, 2}, {1, 1, 1, 1}}},
        // 45; 2.5 before, so 3; after: 45 - 42.5 (43) = 2.
        {"540 twips at 120 DPI", 540, 540, 120, {45, 45, {3, 3, 2, 2}, {2, 2, 1, 1}}},
        // 54; 3 before; after: 54 - 51 = 3.
        {"540 twips at 144 DPI", 540, 540, 144, {54, 54, {3, 3, 3, 3}, {2, 2, 2, 2}}},
        // 63; 3.5 before, so 4; after: 63 - 59.5 (60) = 3.
        {"540 twips at 168 DPI", 540, 540, 168, {63, 63, {4, 4, 3, 3}, {2, 2, 2, 2}}},
        // 81; 4.5 before, so 5; after: 81 - 76.5 (77) = 4.
        {"540 twips at 216 DPI", 540, 540, 216, {81, 81, {5, 5, 4, 4}, {3, 3, 2, 2}}},
        // 90; 5 before; after: 90 - 85 = 5.
        {"540 twips at 240 DPI", 540, 540, 240, {90, 90, {5, 5, 5, 5}, {3, 3, 3, 3}}},
        // 4695 across is 547.75 (548), and 548 - 544.25 (544) = 4 after; 540 down as above, 3 after.
        {"4695 x 540 twips at 168 DPI", 4695, 540, 168, {548, 63, {4, 4, 4, 3}, {2, 2, 2, 2}}},
        // 4695 x 3375 is 470 (469.5) x 338 (337.5); after: 470 - 467 (466.5) and 338 - 335 (334.5).
        {"4695 x 3375 twips at 144 DPI", 4695, 3375, 144, {470, 338, {3, 3, 3, 3}, {2, 2, 2, 2}}},
        // An empty box still has its edge: 0 - (-2).
        {"an empty box at 96 DPI", 0, 0, 96, {0, 0, {2, 2, 2, 2}, {1, 1, 1, 1}}},
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(platform::picture_box_pixels(c.width_twips, c.height_twips, c.dpi), c.expected) << c.what;
}

}  // namespace
