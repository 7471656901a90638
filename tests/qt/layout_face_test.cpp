// The size the layouts' face is made, and which sizes are loaded to find
// it. The faces are made up with the proportions of two real ones: a tall
// face (ascent 1.069 and descent 0.293 of its pixel size, as Noto Sans) and
// a short one (0.928 and 0.2355, as DejaVu Sans). A loaded face rounds its
// pixel size and its ascent and descent each to whole pixels. Every expected
// size is worked out by hand in the comments.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/qt/layout_face.h"

namespace {

using platform::qt::FaceLines;
using platform::qt::fitted_points;

struct Face {
    double ascent_per_pixel;
    double descent_per_pixel;

    int height(double points, int dpi) const
    {
        const double pixels = std::round(points * dpi / 72.0);
        return static_cast<int>(std::lround(ascent_per_pixel * pixels) + std::lround(descent_per_pixel * pixels));
    }
    // What the toolkit reports of the face loaded at `pixels`: unrounded.
    FaceLines lines(int pixels) const { return {ascent_per_pixel * pixels, descent_per_pixel * pixels, pixels}; }
};

constexpr Face tall{1.069, 0.293};
constexpr Face short_face{0.928, 0.2355};
constexpr Face towering{1.5, 0.5};

struct Case {
    const char* what;
    Face face;      // the face as loaded: what measuring it gives
    double points;  // the desktop's size of it
    int dpi;
    std::optional<FaceLines> known;  // a size of it loaded before
    double expected;
    std::vector<double> loaded;  // the sizes measured, in order
};

// The line is 195 twips: 13 pixels at 96 DPI, 16 at 120 (16.25), 26 at 192.
const Case cases[] = {
    // 8 pt is 11 px: 11.76 + 3.22 rounds to 12 + 3 = 15; 7.5 pt, 10 px: 11 + 3 = 14; 7 pt, 9 px (9.33):
    // 10 + 3 = 13, which fits. Known from the 9-point desktop face (12 px), only 7 is loaded.
    {"tall face at 96 DPI, told by its desktop size", tall, 9, 96, tall.lines(12), 7, {7}},
    // Nothing known: each half point from 8 down is loaded until one fits.
    {"tall face at 96 DPI, nothing known", tall, 8, 96, std::nullopt, 7, {8, 7.5, 7}},
    // 8 pt at 192 DPI is 21 px (21.33): 22 + 6 = 28; 7.5 pt, 20 px: 21 + 6 = 27; 7 pt, 19 px (18.67): 20 + 6 =
    // 26, which fits.
    {"tall face at 192 DPI", tall, 9, 192, tall.lines(24), 7, {7}},
    // At 120 DPI: 8 pt is 13 px (13.33): 14 + 4 = 18; 7.5 pt is 13 px too (12.5, halves up); 7 pt, 12 px
    // (11.67): 13 + 4 = 17; 6.5 pt, 11 px (10.83): 12 + 3 = 15, within 16.
    {"tall face at 120 DPI", tall, 10, 120, tall.lines(17), 6.5, {6.5}},
    // 8 pt, 11 px: 10.21 + 2.59 rounds to 10 + 3 = 13: fits as it is.
    {"short face at 96 DPI", short_face, 11, 96, short_face.lines(15), 8, {8}},
    // A desktop face of 7.5 points is not made larger; it is the first size tried.
    {"tall face set smaller on the desktop", tall, 7.5, 96, std::nullopt, 7, {7.5, 7}},
    // A face sized in pixels has no point size: 8 points, as for a larger face.
    {"tall face sized in pixels", tall, -1, 96, tall.lines(16), 7, {7}},
    // What was known is of another face than the one loaded (the short one's 12 px): 8 points is tried
    // first, and the tall face is made smaller from there, as with nothing known.
    {"known lines wrong for the loaded face", tall, 9, 96, short_face.lines(12), 7, {8, 7.5, 7}},
    // 6 pt is 8 px: 12 + 4 = 16 > 13; the face stops at 6 points all the same, so 6 is never measured, and
    // with its lines known nothing is.
    {"a face that fits at no size", towering, 9, 96, towering.lines(12), 6, {}},
    {"a face that fits at no size, nothing known", towering, 8, 96, std::nullopt, 6, {8, 7.5, 7, 6.5}},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class LayoutFace : public testing::TestWithParam<Case> {};

TEST_P(LayoutFace, SizeAndTheSizesLoaded)
{
    const Case& c = GetParam();
    const int line = c.dpi * 195 / 1440;
    std::vector<double> loaded;
    const double points = fitted_points(c.points, line, c.dpi, c.known, [&](double size) {
        loaded.push_back(size);
        return c.face.height(size, c.dpi);
    });
    EXPECT_DOUBLE_EQ(points, c.expected);
    EXPECT_EQ(loaded, c.loaded);
}

INSTANTIATE_TEST_SUITE_P(Faces, LayoutFace, testing::ValuesIn(cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

}  // namespace
