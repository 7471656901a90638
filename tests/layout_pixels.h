// The two layouts in pixels at each DPI the suites run at, worked out by hand
// from the twips: twips x DPI / 1440, halves away from zero as MulDiv rounds
// (1215 twips at 144 DPI are 121.5, so 122; 1050 at 120 are 87.5, so 88).
// Shared by the Qt and the Win32 tests, which must both come out so. The DPIs
// are those of the scales 1 to 2.5 in steps of 0.25.
#pragma once

#include <string_view>

namespace layout_pixels {

inline constexpr int dpis[] = {96, 120, 144, 168, 192, 216, 240};
inline constexpr int dpi_count = 7;

// The column of the tables below for `dpi`, or -1.
constexpr int column(int dpi)
{
    for (int i = 0; i < dpi_count; ++i)
        if (dpis[i] == dpi)
            return i;
    return -1;
}

struct Size {
    int width, height;
};

struct Rect {
    int left, top, width, height;
};

struct ControlRow {
    std::string_view name;
    Rect at[dpi_count];
};

// clang-format off
// 7575 x 5025 twips: at 216 DPI 1136.25 x 753.75, at 240 1262.5 x 837.5.
inline constexpr Size main_client[dpi_count] = {{505, 335}, {631, 419}, {758, 503}, {884, 586}, {1010, 670},
                                                {1136, 754}, {1263, 838}};
// 5730 x 3555 twips: at 216 DPI 859.5 x 533.25, at 240 955 x 592.5.
inline constexpr Size about_client[dpi_count] = {{382, 237}, {478, 296}, {573, 356}, {669, 415}, {764, 474},
                                                 {860, 533}, {955, 593}};

// Each at 96, 120, 144, 168, 192, 216 and 240 DPI. List1, 120, 120, 2415 x 3375
// twips, is 402.5 x 562.5 pixels at 240 DPI, so 403 x 563; cmdOK's 345 twips
// high are 57.5, so 58, and 51.75 at 216, so 52.
inline constexpr ControlRow main_controls[] = {
    {"List1",     {{8, 8, 161, 225},   {10, 10, 201, 281},   {12, 12, 242, 338},   {14, 14, 282, 394},   {16, 16, 322, 450}, {18, 18, 362, 506}, {20, 20, 403, 563}}},
    {"Command1",  {{8, 240, 65, 25},   {10, 300, 81, 31},    {12, 360, 98, 38},    {14, 420, 114, 44},   {16, 480, 130, 50}, {18, 540, 146, 56}, {20, 600, 163, 63}}},
    {"Command2",  {{104, 240, 65, 25}, {130, 300, 81, 31},   {156, 360, 98, 38},   {182, 420, 114, 44},  {208, 480, 130, 50}, {234, 540, 146, 56}, {260, 600, 163, 63}}},
    {"Command3",  {{8, 272, 161, 25},  {10, 340, 201, 31},   {12, 408, 242, 38},   {14, 476, 282, 44},   {16, 544, 322, 50}, {18, 612, 362, 56}, {20, 680, 403, 63}}},
    {"Picture1",  {{184, 8, 313, 225}, {230, 10, 391, 281},  {276, 12, 470, 338},  {322, 14, 548, 394},  {368, 16, 626, 450}, {414, 18, 704, 506}, {460, 20, 783, 563}}},
    {"Command4",  {{184, 240, 65, 25}, {230, 300, 81, 31},   {276, 360, 98, 38},   {322, 420, 114, 44},  {368, 480, 130, 50}, {414, 540, 146, 56}, {460, 600, 163, 63}}},
    {"Command5",  {{256, 240, 65, 25}, {320, 300, 81, 31},   {384, 360, 98, 38},   {448, 420, 114, 44},  {512, 480, 130, 50}, {576, 540, 146, 56}, {640, 600, 163, 63}}},
    {"Command6",  {{432, 240, 65, 25}, {540, 300, 81, 31},   {648, 360, 98, 38},   {756, 420, 114, 44},  {864, 480, 130, 50}, {972, 540, 146, 56}, {1080, 600, 163, 63}}},
    {"Command7",  {{360, 240, 65, 25}, {450, 300, 81, 31},   {540, 360, 98, 38},   {630, 420, 114, 44},  {720, 480, 130, 50}, {810, 540, 146, 56}, {900, 600, 163, 63}}},
    {"Command8",  {{8, 304, 65, 25},   {10, 380, 81, 31},    {12, 456, 98, 38},    {14, 532, 114, 44},   {16, 608, 130, 50}, {18, 684, 146, 56}, {20, 760, 163, 63}}},
    {"Command9",  {{104, 304, 65, 25}, {130, 380, 81, 31},   {156, 456, 98, 38},   {182, 532, 114, 44},  {208, 608, 130, 50}, {234, 684, 146, 56}, {260, 760, 163, 63}}},
    {"Combo1",    {{184, 280, 169, 21}, {230, 350, 211, 26}, {276, 420, 254, 32},  {322, 490, 296, 37},  {368, 560, 338, 42}, {414, 630, 380, 47}, {460, 700, 423, 53}}},
    {"Command10", {{360, 280, 65, 25}, {450, 350, 81, 31},   {540, 420, 98, 38},   {630, 490, 114, 44},  {720, 560, 130, 50}, {810, 630, 146, 56}, {900, 700, 163, 63}}},
    {"Command11", {{432, 280, 65, 25}, {540, 350, 81, 31},   {648, 420, 98, 38},   {756, 490, 114, 44},  {864, 560, 130, 50}, {972, 630, 146, 56}, {1080, 700, 163, 63}}},
};

// picIcon sizes itself to its picture and edge: 32 + 2 x 2 pixels at 96 DPI,
// 540 twips, the size its table gives it.
inline constexpr ControlRow about_controls[] = {
    {"picIcon",        {{16, 16, 36, 36},   {20, 20, 45, 45},   {24, 24, 54, 54},   {28, 28, 63, 63},   {32, 32, 72, 72}, {36, 36, 81, 81}, {40, 40, 90, 90}}},
    {"Label1",         {{72, 16, 81, 17},   {90, 20, 101, 21},  {108, 24, 122, 26}, {126, 28, 142, 30}, {144, 32, 162, 34}, {162, 36, 182, 38}, {180, 40, 203, 43}}},
    {"Label2",         {{72, 40, 97, 17},   {90, 50, 121, 21},  {108, 60, 146, 26}, {126, 70, 170, 30}, {144, 80, 194, 34}, {162, 90, 218, 38}, {180, 100, 243, 43}}},
    {"lblDescription", {{70, 75, 259, 70},  {88, 94, 324, 88},  {105, 113, 389, 105}, {123, 131, 453, 123}, {140, 150, 518, 140}, {158, 169, 583, 158}, {175, 188, 648, 175}}},
    {"cmdOK",          {{283, 175, 84, 23}, {354, 219, 105, 29}, {425, 263, 126, 35}, {495, 306, 147, 40}, {566, 350, 168, 46}, {637, 394, 189, 52}, {708, 438, 210, 58}}},
    {"cmdSysInfo",     {{284, 205, 83, 23}, {355, 256, 104, 29}, {426, 308, 125, 35}, {497, 359, 145, 40}, {568, 410, 166, 46}, {639, 461, 187, 52}, {710, 513, 208, 58}}},
};

// The About picture box across: the edge before the picture (its left and
// top) is 30 twips, the picture 480 (32 pixels at 96 DPI), the box 540, and
// the edge after the picture what is left of the box. Each edge is two
// bands, the outer one taking the odd pixel.
struct PictureBoxRow {
    int box, leading_edge, leading_outer_band, picture, trailing_edge, trailing_outer_band;
};

inline constexpr PictureBoxRow about_picture[dpi_count] = {
    {36, 2, 1, 32, 2, 1},   // 96
    {45, 3, 2, 40, 2, 1},   // 120: 2.5 pixels of edge, then 40, then what is left
    {54, 3, 2, 48, 3, 2},   // 144
    {63, 4, 2, 56, 3, 2},   // 168: 3.5, then 56
    {72, 4, 2, 64, 4, 2},   // 192
    {81, 5, 3, 72, 4, 2},   // 216: 4.5, then 72, then 81 - 77 (76.5)
    {90, 5, 3, 80, 5, 3},   // 240
};

// A line across its length: its first row (first column, for a vertical
// line) and how many pixels of it show. A line is 1 or 2 pixels of the
// 96-DPI design wide, rounded as twips are (1.5 pixels at 144 DPI are 2).
struct Band {
    int first, width;
};

// And along it: from its first end point to the pixel before its second, as
// twips give them; a line that runs past the window is cut at its edge.
struct Run {
    int first, end;
};

struct LineRow {
    std::string_view name;
    bool vertical;
    Band at[dpi_count];
    Run along[dpi_count];
};

inline constexpr LineRow main_lines[] = {
    // x 2640, y 0 to 6000: at 240 DPI from 440, 2.5 pixels wide (so 3), down to 1000, past the bottom.
    {"Line1", true,  {{176, 1}, {220, 1}, {264, 2}, {308, 2}, {352, 2}, {396, 2}, {440, 3}},
                     {{0, 400}, {0, 500}, {0, 600}, {0, 700}, {0, 800}, {0, 900}, {0, 1000}}},
    // y 4080, x 2640 to 7560: at 240 DPI 680, from 440 to 1260.
    {"Line2", false, {{272, 1}, {340, 1}, {408, 2}, {476, 2}, {544, 2}, {612, 2}, {680, 3}},
                     {{176, 504}, {220, 630}, {264, 756}, {308, 882}, {352, 1008}, {396, 1134}, {440, 1260}}},
    // y 0, x 0 to 7560, which stops short of the client area's right edge (7575).
    {"Line3", false, {{0, 1},   {0, 1},   {0, 2},   {0, 2},   {0, 2},   {0, 2},   {0, 3}},
                     {{0, 504}, {0, 630}, {0, 756}, {0, 882}, {0, 1008}, {0, 1134}, {0, 1260}}},
};

// The grey line at 2445 twips, then the white one, twice as wide, at 2460. At
// 144 DPI the grey one is 2 pixels wide from 245 (244.5) and the white one
// starts at 246, over the grey's second row; at 240 the grey's 3 rows from
// 408 (407.5) lose the third to the white one at 410. The grey runs from 90
// twips, the white from 105, both to 5654: at 240 DPI 15 and 18 (17.5) to
// 942 (942.33).
inline constexpr LineRow about_lines[] = {
    {"Line1(1)", false, {{163, 1}, {204, 1}, {245, 1}, {285, 2}, {326, 2}, {367, 2}, {408, 2}},
                        {{6, 377}, {8, 471}, {9, 565}, {11, 660}, {12, 754}, {14, 848}, {15, 942}}},
    {"Line1(0)", false, {{164, 2}, {205, 3}, {246, 3}, {287, 4}, {328, 4}, {369, 5}, {410, 5}},
                        {{7, 377}, {9, 471}, {11, 565}, {12, 660}, {14, 754}, {16, 848}, {18, 942}}},
};
// clang-format on

}  // namespace layout_pixels
