// Lines of the layouts in pixels, worked out by hand: twips x DPI / 1440 and
// the width in design pixels x DPI / 96, halves away from zero.
#include <gtest/gtest.h>

#include <optional>

#include "platform/line_geometry.h"

namespace {

using platform::Area;
using platform::Line;
using platform::Point;

TEST(LineGeometry, ALineAlongAnAxisIsABandThatGrowsRightOrDown)
{
    struct Case {
        const char* what;
        Line line;
        int dpi;
        Area band;
    };
    const Case cases[] = {
        // 2640, 4080 and 7560 twips are 176, 272 and 504 pixels at 96 DPI.
        {"main window, Line2", {"l", 2640, 4080, 7560, 4080}, 96, {176, 272, 328, 1}},
        // 220, 340 and 630 at 120 DPI; 1.25 pixels of width are 1.
        {"main window, Line2 at 120", {"l", 2640, 4080, 7560, 4080}, 120, {220, 340, 410, 1}},
        {"main window, Line1", {"l", 2640, 0, 2640, 6000}, 96, {176, 0, 1, 400}},
        // 105 and 5654 twips are 7 and 376.93; 2 design pixels wide.
        {"About box, Line1(0)", {"l", 105, 2460, 5654, 2460, std::nullopt, 2}, 96, {7, 164, 370, 2}},
        // 10.5, 246 and 565.4 at 144 DPI; the width 3.
        {"About box, Line1(0) at 144", {"l", 105, 2460, 5654, 2460, std::nullopt, 2}, 144, {11, 246, 554, 3}},
        {"drawn right to left", {"l", 7560, 0, 0, 0}, 96, {0, 0, 504, 1}},
        {"drawn bottom to top", {"l", 15, 300, 15, 150}, 96, {1, 10, 1, 10}},
        {"no width is a pixel", {"l", 0, 15, 150, 15, std::nullopt, 0}, 96, {0, 1, 10, 1}},
        {"a point", {"l", 15, 15, 15, 15}, 96, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto drawn = platform::line_pixels(c.line, c.dpi);
        ASSERT_TRUE(drawn.band);
        EXPECT_EQ(drawn.band->x, c.band.x);
        EXPECT_EQ(drawn.band->y, c.band.y);
        EXPECT_EQ(drawn.band->width, c.band.width);
        EXPECT_EQ(drawn.band->height, c.band.height);
    }
}

TEST(LineGeometry, AnyOtherLineIsAStrokeMovedAsABandGrows)
{
    struct Case {
        const char* what;
        Line line;
        int dpi;
        Point from, to;
        int width;
    };
    const Case cases[] = {
        // 1440 x 720 twips are 96 x 48 pixels; flatter than steep, moved down by half of 2.
        {"flat, 2 wide", {"l", 0, 0, 1440, 720, std::nullopt, 2}, 96, {0, 1}, {96, 49}, 2},
        // Steeper than flat, moved right by half of 3, rounded down.
        {"steep, 3 wide", {"l", 0, 0, 720, 1440, std::nullopt, 3}, 96, {1, 0}, {49, 96}, 3},
        {"steep, 1 wide", {"l", 1440, 0, 720, 1440}, 96, {96, 0}, {48, 96}, 1},
        // At 192 DPI: 192 x 192 pixels, as flat as steep; 2 wide becomes 4.
        {"diagonal at 192", {"l", 0, 0, 1440, 1440, std::nullopt, 2}, 192, {0, 2}, {192, 194}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto drawn = platform::line_pixels(c.line, c.dpi);
        EXPECT_FALSE(drawn.band);
        EXPECT_EQ(drawn.from, c.from);
        EXPECT_EQ(drawn.to, c.to);
        EXPECT_EQ(drawn.width, c.width);
    }
}

}  // namespace
