// Where a window goes so that the frame the user sees is centred, not its
// rectangle, which on Windows 10 and 11 holds invisible resize borders.
// Every expected corner is worked out by hand.
#include <gtest/gtest.h>

#include "platform/win32/visible_frame.h"

namespace {

using platform::win32::centred_window_origin;
using platform::win32::FrameInsets;
using platform::win32::visible_frame_insets;

TEST(VisibleFrame, TheFrameSeenCentredOnTheWorkArea)
{
    struct Case {
        const char* what;
        RECT area;
        int width, height;
        FrameInsets insets;
        POINT expected;
    };
    const Case cases[] = {
        // No frame but the rectangle (Wine, or no desktop window manager):
        // 769 / 2 and 645 / 2, the odd pixel right and below.
        {"the rectangle itself", {0, 0, 1280, 1024}, 511, 379, {}, {384, 322}},
        // Windows 10 at 96 DPI: 7 px left, right and below unseen, none at
        // the top. The 511x379 seen goes at 704,330 (1409 / 2, 661 / 2).
        {"invisible borders", {0, 0, 1920, 1040}, 525, 386, {7, 0, 7, 7}, {697, 330}},
        // A task bar 48 px high at the top: 48 + 653 / 2.
        {"below a task bar", {0, 48, 1920, 1080}, 525, 386, {7, 0, 7, 7}, {697, 374}},
        // A monitor left of the primary one: -1280 + 384 - 7.
        {"left of the primary monitor", {-1280, 0, 0, 1024}, 525, 386, {7, 0, 7, 7}, {-903, 322}},
        // At 144 DPI the borders are 11 px: 767x567 seen, at 896,416
        // (1793 / 2, 833 / 2).
        {"at 144 DPI", {0, 0, 2560, 1400}, 789, 578, {11, 0, 11, 11}, {885, 416}},
        // Unequal sides: 500x300 seen at 390,362 (780 / 2, 724 / 2).
        {"unequal sides", {0, 0, 1280, 1024}, 510, 312, {2, 4, 8, 8}, {388, 358}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT origin = centred_window_origin(c.area, c.width, c.height, c.insets);
        EXPECT_EQ(origin.x, c.expected.x);
        EXPECT_EQ(origin.y, c.expected.y);
    }
}

TEST(VisibleFrame, NoWindowHasNoInsets)
{
    EXPECT_EQ(visible_frame_insets(nullptr), FrameInsets{});
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(visible_frame_insets(gone), FrameInsets{});
}

}  // namespace
