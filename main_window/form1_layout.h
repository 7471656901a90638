// The main window as designed, in twips.
#pragma once

#include <string_view>

#include "app/version.h"
#include "platform/window_system.h"

namespace form1_layout {

using enum platform::ControlKind;
using platform::Control;
using platform::Line;
using platform::Menu;
using platform::MenuItem;

// The first string is the name that Form1's constructor passes to on_click, so the two must stay
// spelled alike. The ampersand marks the access key in the second, here the x of Exit.
inline constexpr MenuItem file_menu[] = {
    {"mn_exit", "E&xit"},
};

// Kept apart from file_menu because each top-level menu refers to an item array of its own. Form1
// ties mn_about to the opening of Form2.
inline constexpr MenuItem help_menu[] = {
    {"mn_about", "A&bout"},
};

// Each entry joins a top-level caption to the items declared above, which therefore have to come
// first. Form1 registers handlers for the items but none for mn_file or mn_help themselves.
inline constexpr Menu menus[] = {
    {"mn_file", "&File", file_menu},
    {"mn_help", "&Help", help_menu},
};

// The rows List1 starts with, fixed at compile time. Form1 registers no handler for the list, so
// choosing this row leads to none of its messages.
inline constexpr std::string_view list1_items[] = {"Error. Not connected."};

// Reserved example domains: nothing here may name a real host.
inline constexpr std::string_view combo1_items[] = {
    "conference1.example.net",
    "conference2.example.org",
};

// clang-format off
inline constexpr Control controls[] = {
    {.kind = list_box,    .name = "List1",     .accessible_name = "Contacts", .items = list1_items, .left = 120,  .top = 120,  .width = 2415, .height = 3375, .tab_index = 0},
    {.kind = button,      .name = "Command1",  .caption = "Dial",           .left = 120,  .top = 3600, .width = 975,  .height = 375,  .tab_index = 1},
    {.kind = button,      .name = "Command2",  .caption = "Hang Up",        .left = 1560, .top = 3600, .width = 975,  .height = 375,  .tab_index = 2, .enabled = false},
    {.kind = button,      .name = "Command3",  .caption = "Add To Friends", .left = 120,  .top = 4080, .width = 2415, .height = 375,  .tab_index = 3},
    {.kind = picture_box, .name = "Picture1",  .accessible_name = "Video",  .left = 2760, .top = 120,  .width = 4695, .height = 3375, .tab_index = 4},
    {.kind = button,      .name = "Command4",  .caption = "Connect",        .left = 2760, .top = 3600, .width = 975,  .height = 375,  .tab_index = 5},
    {.kind = button,      .name = "Command5",  .caption = "Disconnect",     .left = 3840, .top = 3600, .width = 975,  .height = 375,  .tab_index = 6, .enabled = false},
    {.kind = button,      .name = "Command6",  .caption = "Listen",         .left = 6480, .top = 3600, .width = 975,  .height = 375,  .tab_index = 7},
    {.kind = button,      .name = "Command7",  .caption = "Speak",          .left = 5400, .top = 3600, .width = 975,  .height = 375,  .tab_index = 8},
    {.kind = button,      .name = "Command8",  .caption = "Ignore",         .left = 120,  .top = 4560, .width = 975,  .height = 375,  .tab_index = 9},
    {.kind = button,      .name = "Command9",  .caption = "UnIgnore",       .left = 1560, .top = 4560, .width = 975,  .height = 375,  .tab_index = 10},
    {.kind = combo_box,   .name = "Combo1",    .caption = "Server", .accessible_name = "Conference server", .items = combo1_items, .left = 2760, .top = 4200, .width = 2535, .height = 315, .tab_index = 11},
    {.kind = button,      .name = "Command10", .caption = "Connect",        .left = 5400, .top = 4200, .width = 975,  .height = 375,  .tab_index = 12},
    {.kind = button,      .name = "Command11", .caption = "Disconnect",     .left = 6480, .top = 4200, .width = 975,  .height = 375,  .tab_index = 13, .enabled = false},
};

// Each entry is a name, then x and y of one end and x and y of the other. Line1 stands in the gap
// between the left column, which ends at 120 + 2415 = 2535, and the right one, which starts at
// 2760. Line2 starts on Line1 and runs between the button row ending at 3600 + 375 = 3975 and the
// server row starting at 4200. Moving either group of controls means moving these too.
inline constexpr Line lines[] = {
    {"Line1", 2640, 0,    2640, 6000},  // runs past the bottom edge, clipped there
    {"Line2", 2640, 4080, 7560, 4080},
    {"Line3", 0,    0,    7560, 0},
};
// clang-format on

inline constexpr platform::Layout layout = {
    .caption = TALVANE_TITLE " " TALVANE_VERSION,
    .icon = platform::Picture::application_icon,
    .client_width = 7575,
    .client_height = 5025,
    .border = platform::Border::fixed_single,
    .in_taskbar = true,
    .menus = menus,
    .controls = controls,
    .lines = lines,
};

}  // namespace form1_layout
