// Where a new window goes on any window system that lets a program place it:
// the monitor, its work area and the frame's corner, worked out by hand.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/placement.h"

namespace {

using platform::Area;
using platform::centred_in;
using platform::monitor_for;
using platform::monitor_work_area;
using platform::Point;

TEST(Placement, TheFrameCentredOnTheWorkAreaAndKeptInside)
{
    struct Case {
        const char* what;
        Area area;
        int width, height;
        Point expected;
    };
    const Case cases[] = {
        // (1920 - 800) / 2 and (1080 - 600) / 2.
        {"even room", {0, 0, 1920, 1080}, 800, 600, {560, 240}},
        // 775 / 2 and 642 / 2: the odd pixel goes right of the frame.
        {"odd room", {0, 0, 1280, 1024}, 505, 382, {387, 321}},
        {"second monitor", {1280, 0, 1280, 1024}, 505, 382, {1667, 321}},
        {"monitor left of the primary", {-1280, 0, 1280, 1024}, 505, 382, {-893, 321}},
        // A panel's 30 px at the top: 30 + 450 / 2.
        {"below a panel", {0, 30, 1920, 1050}, 800, 600, {560, 255}},
        {"just fits", {0, 0, 800, 600}, 800, 600, {0, 0}},
        // Wider or taller than the area: that side starts at the area's edge.
        {"too wide", {0, 0, 800, 600}, 1010, 400, {0, 100}},
        {"too tall", {100, 50, 800, 600}, 400, 700, {300, 50}},
        {"too large", {10, 20, 800, 600}, 1010, 706, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point got = centred_in(c.area, c.width, c.height);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

// Two 1280x1024 monitors side by side, as on a desk; the main window's
// frame is 505x382, as under KWin.
const std::vector<Area> two_monitors{{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}};

TEST(Placement, TheMonitorTheUserWorksOn)
{
    struct Case {
        const char* what;
        std::optional<Area> shown;
        Point pointer;
        std::size_t expected;
    };
    const Case cases[] = {
        // At start, nothing shown yet: the pointer's monitor.
        {"pointer on the second", std::nullopt, {1900, 500}, 1},
        {"pointer on the first", std::nullopt, {300, 500}, 0},
        {"pointer on the second's first column", std::nullopt, {1280, 0}, 1},
        {"pointer on the first's last column", std::nullopt, {1279, 1023}, 0},
        // Off every monitor (the screen is larger than they are): the first.
        {"pointer on no monitor", std::nullopt, {2600, 500}, 0},
        // The About box: where the main window is, wherever the pointer.
        {"main window on the second", Area{1668, 321, 505, 382}, {300, 500}, 1},
        {"main window on the first", Area{388, 321, 505, 382}, {1900, 500}, 0},
        // Across both: 280 columns on the first, 225 on the second.
        {"main window mostly on the first", Area{1000, 321, 505, 382}, {1900, 500}, 0},
        {"main window mostly on the second", Area{1100, 321, 505, 382}, {300, 500}, 1},
        // Moved off every monitor: the pointer's again.
        {"main window on no monitor", Area{2600, 321, 505, 382}, {1900, 500}, 1},
        {"main window on no monitor, pointer on the first", Area{2600, 321, 505, 382}, {300, 500}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(monitor_for(two_monitors, c.shown, c.pointer), c.expected);
    }
    EXPECT_EQ(monitor_for({{0, 0, 1280, 1024}}, std::nullopt, {1900, 500}), 0U);
}

TEST(Placement, AMonitorsWorkAreaIsItsPartOfTheOneTheWindowSystemGives)
{
    struct Case {
        const char* what;
        std::vector<Area> monitors;
        std::size_t monitor;
        Area work;
        Area expected;
    };
    const Case cases[] = {
        // Across both monitors (mutter and KWin with no panel): it says
        // nothing of either, and each monitor is its own work area.
        {"spanning both, first", two_monitors, 0, {0, 0, 2560, 1024}, {0, 0, 1280, 1024}},
        {"spanning both, second", two_monitors, 1, {0, 0, 2560, 1024}, {1280, 0, 1280, 1024}},
        {"a panel across both", two_monitors, 1, {0, 30, 2560, 994}, {1280, 0, 1280, 1024}},
        // Only on the first: its part there, and nothing of the second.
        {"a panel on the only monitor in it", two_monitors, 0, {0, 101, 1280, 899}, {0, 101, 1280, 899}},
        {"a panel on the other monitor", two_monitors, 1, {0, 101, 1280, 899}, {1280, 0, 1280, 1024}},
        {"a panel on one monitor", {{0, 0, 1280, 1024}}, 0, {0, 101, 1280, 899}, {0, 101, 1280, 899}},
        // Past the edge of the only monitor it covers: in other units than
        // the monitors', and nothing of it can be trusted.
        {"larger than the only monitor", {{0, 0, 1280, 1024}}, 0, {0, 30, 2560, 2048}, {0, 0, 1280, 1024}},
        {"past its right edge", {{0, 0, 1280, 1024}}, 0, {100, 0, 1280, 1024}, {0, 0, 1280, 1024}},
        {"past its top edge", {{0, 100, 1280, 1024}}, 0, {0, 50, 1280, 974}, {0, 100, 1280, 1024}},
        // Inside it, as any panel leaves it; of no size, nothing.
        {"a panel at the right", two_monitors, 1, {1280, 0, 1200, 1024}, {1280, 0, 1200, 1024}},
        {"empty", two_monitors, 0, {0, 0, 0, 0}, {0, 0, 1280, 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Area got = monitor_work_area(c.monitors[c.monitor], c.work);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
    }
}

}  // namespace
