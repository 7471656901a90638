// The contrast rule of both window systems. The ratios are worked out by
// hand from WCAG 2's formula: a channel c/255 is linear below 0.03928 (over
// 12.92), else ((c + 0.055) / 1.055) ^ 2.4; L = 0.2126 R + 0.7152 G +
// 0.0722 B; the ratio is (lighter L + 0.05) / (darker L + 0.05).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/colour_contrast.h"

namespace platform {

bool operator==(const Rgb& a, const Rgb& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "rgb(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ")";
}

}  // namespace platform

namespace {

using platform::LineRole;
using platform::Rgb;
using platform::Scheme;

constexpr Rgb black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128};

struct RatioCase {
    const char* what;
    Rgb a, b;
    double ratio;
};

TEST(ContrastRatio, AsWcag2WorksItOut)
{
    // clang-format off
    const RatioCase cases[] = {
        {"black on white",                black,           white,           21.0},
        {"white on black, the same",      white,           black,           21.0},
        {"a colour on itself",            grey,            grey,            1.0},
        // 119/255 = 0.46667 -> 0.18447: 1.05 / 0.23447
        {"#777777 on white, just short",  {119, 119, 119}, white,           4.478},
        // 118/255 -> 0.18116: 1.05 / 0.23116
        {"#767676 on white, just enough", {118, 118, 118}, white,           4.542},
        // 47/255 -> 0.02843: 0.07843 / 0.05
        {"black on #2f2f2f",              black,           {47, 47, 47},    1.569},
        // 128/255 -> 0.21586: 0.26586 / 0.07843
        {"grey 128 on #2f2f2f",           grey,            {47, 47, 47},    3.390},
        // 240/255 -> 0.87137
        {"grey 128 on #f0f0f0",           grey,            {240, 240, 240}, 3.466},
        {"white on #f0f0f0",              white,           {240, 240, 240}, 1.140},
        // 192/255 -> 0.52712
        {"grey 128 on #c0c0c0",           grey,            {192, 192, 192}, 2.171},
        // red alone: L = 0.2126
        {"red on white",                  {255, 0, 0},     white,           3.998},
        // 10/255 = 0.03922, below 0.03928: 0.03922 / 12.92 = 0.00304
        {"white on #0a0a0a, linear part", white,           {10, 10, 10},    19.798},
    };
    // clang-format on
    for (const RatioCase& c : cases)
        EXPECT_NEAR(platform::contrast_ratio(c.a, c.b), c.ratio, 0.001) << c.what;
    EXPECT_DOUBLE_EQ(platform::relative_luminance(black), 0.0);
    EXPECT_DOUBLE_EQ(platform::relative_luminance(white), 1.0);
}

// Schemes as users set them: the classic light one, the black and white
// high-contrast ones, and dark palettes that ask for no high contrast.
// clang-format off
constexpr Scheme light{.background = {240, 240, 240}, .text = black, .line = black,
                       .shadow = {160, 160, 160}, .highlight = white};
constexpr Scheme high_black{.background = black, .text = white, .line = white,
                            .shadow = grey, .highlight = white, .high_contrast = true};
constexpr Scheme high_white{.background = white, .text = black, .line = black,
                            .shadow = grey, .highlight = {192, 192, 192}, .high_contrast = true};
// Black high contrast set as colours only, where the system reports no flag (Wine).
constexpr Scheme black_unflagged{.background = black, .text = white, .line = white,
                                 .shadow = grey, .highlight = white};
constexpr Scheme dark_grey{.background = {47, 47, 47}, .text = white, .line = white,
                           .shadow = {30, 30, 30}, .highlight = {80, 80, 80}};
// A dark palette whose edge colours are both lost in its background.
constexpr Scheme dark_flat{.background = {96, 96, 96}, .text = white, .line = white,
                           .shadow = {80, 80, 80}, .highlight = {112, 112, 112}};
constexpr Scheme classic{.background = {192, 192, 192}, .text = black, .line = black,
                         .shadow = grey, .highlight = white};
// clang-format on

struct LabelCase {
    const char* what;
    std::optional<Rgb> own;
    Scheme scheme;
    Rgb expected;
};

TEST(LabelColour, ItsOwnWhereItCanBeReadElseTheSchemes)
{
    // clang-format off
    const LabelCase cases[] = {
        {"black on a light face: its own",                   black,           light,           black},
        {"no colour of its own: the scheme's",               std::nullopt,    light,           black},
        {"no colour of its own on black",                    std::nullopt,    black_unflagged, white},
        {"black on black",                                   black,           black_unflagged, white},
        {"black on #2f2f2f (1.6:1)",                         black,           dark_grey,       white},
        {"navy on white, readable, but high contrast asked", Rgb{0, 0, 128},  high_white,      black},
        {"high contrast black",                              black,           high_black,      white},
        {"#777777 on white, 4.48:1: not enough",             Rgb{119, 119, 119}, Scheme{.background = white, .text = {0, 0, 128}}, Rgb{0, 0, 128}},
        {"#767676 on white, 4.54:1: enough",                 Rgb{118, 118, 118}, Scheme{.background = white, .text = {0, 0, 128}}, Rgb{118, 118, 118}},
        {"high contrast with its own colour the same",       white,           high_black,      white},
        // A scheme whose own text is worse than the label's colour keeps the label's.
        {"the scheme's text worse still",                    Rgb{60, 60, 60}, Scheme{.background = black, .text = {20, 20, 20}}, Rgb{60, 60, 60}},
    };
    // clang-format on
    for (const LabelCase& c : cases)
        EXPECT_EQ(platform::label_colour(c.own, c.scheme), c.expected) << c.what;
}

// The About box's separator (grey over white) and the main window's lines,
// in the default line colour.
constexpr platform::Line separator[] = {
    {"shadow", 90, 2445, 5654, 2445, grey, 1, platform::LineStyle::inside_solid, LineRole::edge_shadow},
    {"highlight", 105, 2460, 5654, 2460, white, 2, platform::LineStyle::solid, LineRole::edge_highlight},
};
constexpr platform::Line plain_lines[] = {
    {"default", 2640, 0, 2640, 6000},
    {"red", 0, 0, 7560, 0, Rgb{255, 0, 0}},
};

struct LinesCase {
    const char* what;
    Scheme scheme;
    std::vector<Rgb> separator, plain;
};

TEST(LineColours, KeptWhereOneOfTheSeparatorsLinesIsSeen)
{
    const Rgb red{255, 0, 0};
    // clang-format off
    const LinesCase cases[] = {
        // grey 3.47:1 on #f0f0f0; the white line beside it 1.14:1 stays white.
        {"light face",                 light,           {grey, white},                   {black, red}},
        // grey 5.32:1 on black; red 5.25:1.
        {"black, no flag",             black_unflagged, {grey, white},                   {white, red}},
        // grey 3.39:1 on #2f2f2f; red 3.35:1.
        {"dark grey",                  dark_grey,       {grey, white},                   {white, red}},
        // grey 2.17:1 and white 1.82:1 on #c0c0c0; the scheme's are the same, so the
        // shadow side takes the text colour. Red 2.19:1: the default line colour.
        {"classic face",               classic,         {black, white},                  {black, black}},
        // grey 1.59:1 on #606060, but the white line beside it 6.29:1: the separator is
        // seen and kept. Red 1.57:1: the default line colour.
        {"dark and flat",              dark_flat,       {grey, white},                   {white, white}},
        // High contrast: the scheme's colours whatever the layout's.
        {"high contrast black",        high_black,      {grey, white},                   {white, white}},
        {"high contrast white",        high_white,      {grey, Rgb{192, 192, 192}},      {black, black}},
    };
    // clang-format on
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::line_colours(separator, c.scheme), c.separator);
        EXPECT_EQ(platform::line_colours(plain_lines, c.scheme), c.plain);
    }
}

TEST(LineColours, ADefaultLineLostInTheFaceTakesTheTextColour)
{
    const Scheme scheme{.background = {0, 0, 128}, .text = white, .line = {0, 0, 160}};
    EXPECT_EQ(platform::line_colours(plain_lines, scheme)[0], white);
}

}  // namespace
