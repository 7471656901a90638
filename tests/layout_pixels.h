// The two layouts in pixels at each DPI the suites run at, worked out by hand
// from the twips: twips x DPI / 1440, halves away from zero as MulDiv rounds
// (1215 twips at 144 DPI are 121.5, so 122; 1050 at 120 are 87.5, so 88).
// Shared by the Qt and the Win32 tests, which must both come out so.
#pragma once

#include <string_view>

namespace layout_pixels {

inline constexpr int dpis[] = {96, 120, 144, 168, 192};
inline constexpr int dpi_count = 5;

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
inline constexpr Size main_client[dpi_count] = {{505, 335}, {631, 419}, {758, 503}, {884, 586}, {1010, 670}};
inline constexpr Size about_client[dpi_count] = {{382, 237}, {478, 296}, {573, 356}, {669, 415}, {764, 474}};

//                                       96 DPI                120 DPI               144 DPI               168 DPI               192 DPI
inline constexpr ControlRow main_controls[] = {
    {"List1",     {{8, 8, 161, 225},   {10, 10, 201, 281},   {12, 12, 242, 338},   {14, 14, 282, 394},   {16, 16, 322, 450}}},
    {"Command1",  {{8, 240, 65, 25},   {10, 300, 81, 31},    {12, 360, 98, 38},    {14, 420, 114, 44},   {16, 480, 130, 50}}},
    {"Command2",  {{104, 240, 65, 25}, {130, 300, 81, 31},   {156, 360, 98, 38},   {182, 420, 114, 44},  {208, 480, 130, 50}}},
    {"Command3",  {{8, 272, 161, 25},  {10, 340, 201, 31},   {12, 408, 242, 38},   {14, 476, 282, 44},   {16, 544, 322, 50}}},
    {"Picture1",  {{184, 8, 313, 225}, {230, 10, 391, 281},  {276, 12, 470, 338},  {322, 14, 548, 394},  {368, 16, 626, 450}}},
    {"Command4",  {{184, 240, 65, 25}, {230, 300, 81, 31},   {276, 360, 98, 38},   {322, 420, 114, 44},  {368, 480, 130, 50}}},
    {"Command5",  {{256, 240, 65, 25}, {320, 300, 81, 31},   {384, 360, 98, 38},   {448, 420, 114, 44},  {512, 480, 130, 50}}},
    {"Command6",  {{432, 240, 65, 25}, {540, 300, 81, 31},   {648, 360, 98, 38},   {756, 420, 114, 44},  {864, 480, 130, 50}}},
    {"Command7",  {{360, 240, 65, 25}, {450, 300, 81, 31},   {540, 360, 98, 38},   {630, 420, 114, 44},  {720, 480, 130, 50}}},
    {"Command8",  {{8, 304, 65, 25},   {10, 380, 81, 31},    {12, 456, 98, 38},    {14, 532, 114, 44},   {16, 608, 130, 50}}},
    {"Command9",  {{104, 304, 65, 25}, {130, 380, 81, 31},   {156, 456, 98, 38},   {182, 532, 114, 44},  {208, 608, 130, 50}}},
    {"Combo1",    {{184, 280, 169, 21}, {230, 350, 211, 26}, {276, 420, 254, 32},  {322, 490, 296, 37},  {368, 560, 338, 42}}},
    {"Command10", {{360, 280, 65, 25}, {450, 350, 81, 31},   {540, 420, 98, 38},   {630, 490, 114, 44},  {720, 560, 130, 50}}},
    {"Command11", {{432, 280, 65, 25}, {540, 350, 81, 31},   {648, 420, 98, 38},   {756, 490, 114, 44},  {864, 560, 130, 50}}},
};

// picIcon sizes itself to its picture and edge: 32 + 2 x 2 pixels at 96 DPI,
// 540 twips, the size its table gives it.
inline constexpr ControlRow about_controls[] = {
    {"picIcon",        {{16, 16, 36, 36},   {20, 20, 45, 45},   {24, 24, 54, 54},   {28, 28, 63, 63},   {32, 32, 72, 72}}},
    {"Label1",         {{72, 16, 81, 17},   {90, 20, 101, 21},  {108, 24, 122, 26}, {126, 28, 142, 30}, {144, 32, 162, 34}}},
    {"Label2",         {{72, 40, 97, 17},   {90, 50, 121, 21},  {108, 60, 146, 26}, {126, 70, 170, 30}, {144, 80, 194, 34}}},
    {"lblDescription", {{70, 75, 259, 70},  {88, 94, 324, 88},  {105, 113, 389, 105}, {123, 131, 453, 123}, {140, 150, 518, 140}}},
    {"cmdOK",          {{283, 175, 84, 23}, {354, 219, 105, 29}, {425, 263, 126, 35}, {495, 306, 147, 40}, {566, 350, 168, 46}}},
    {"cmdSysInfo",     {{284, 205, 83, 23}, {355, 256, 104, 29}, {426, 308, 125, 35}, {497, 359, 145, 40}, {568, 410, 166, 46}}},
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
};

// A line across its length: its first row (first column, for a vertical
// line) and how many pixels of it show. A line is 1 or 2 pixels of the
// 96-DPI design wide, rounded as twips are (1.5 pixels at 144 DPI are 2).
struct Band {
    int first, width;
};

struct LineRow {
    std::string_view name;
    bool vertical;
    Band at[dpi_count];
};

inline constexpr LineRow main_lines[] = {
    {"Line1", true,  {{176, 1}, {220, 1}, {264, 2}, {308, 2}, {352, 2}}},  // x 2640
    {"Line2", false, {{272, 1}, {340, 1}, {408, 2}, {476, 2}, {544, 2}}},  // y 4080
    {"Line3", false, {{0, 1},   {0, 1},   {0, 2},   {0, 2},   {0, 2}}},    // y 0
};

// The grey line at 2445 twips, then the white one, twice as wide, at 2460. At
// 144 DPI the grey one is 2 pixels wide from 245 (244.5) and the white one
// starts at 246, over the grey's second row.
inline constexpr LineRow about_lines[] = {
    {"Line1(1)", false, {{163, 1}, {204, 1}, {245, 1}, {285, 2}, {326, 2}}},
    {"Line1(0)", false, {{164, 2}, {205, 3}, {246, 3}, {287, 4}, {328, 4}}},
};
// clang-format on

}  // namespace layout_pixels
