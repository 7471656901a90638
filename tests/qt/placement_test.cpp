// The Qt backend's choices made before any window exists: which platform
// plugin to ask Qt for, and where an X11 window goes so that its frame is
// centred. The frames are those that openbox 3.6, xfwm4 4.18, mutter 43 and
// 48 and KWin 5.27 and 6.3 add to a 505x353 window; every expected position
// is worked out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt/layout_scale.h"
#include "platform/qt/platform_choice.h"
#include "platform/qt/x11_placement.h"

namespace {

using platform::qt::platform_for;
using platform::qt::x11::Area;
using platform::qt::x11::centred;
using platform::qt::x11::Extents;
using platform::qt::x11::Point;
using platform::qt::x11::told_frame;

TEST(PlatformChoice, X11WhereverThereIsAnXServerAndWhatTheUserSetsAlways)
{
    struct Case {
        const char* qt_qpa_platform;
        const char* display;
        std::string_view expected;
    };
    const Case cases[] = {
        // A GNOME or KDE Wayland session has both; X11, and Wayland if that
        // X server cannot be reached.
        {nullptr, ":0", "xcb;wayland"},
        {"", ":1", "xcb;wayland"},
        // A Wayland-only session.
        {nullptr, nullptr, "wayland"},
        {nullptr, "", "wayland"},
        // The user's choice goes to Qt untouched.
        {"wayland", ":0", ""},
        {"xcb", nullptr, ""},
        {"offscreen", ":0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "QT_QPA_PLATFORM=" << (c.qt_qpa_platform ? c.qt_qpa_platform : "(unset)")
                                        << " DISPLAY=" << (c.display ? c.display : "(unset)"));
        EXPECT_EQ(platform_for(c.qt_qpa_platform, c.display), c.expected);
    }
}

TEST(PlatformChoice, TheLayoutTakesTheScaleWhereQtWouldTakeItFromTheDpi)
{
    struct Case {
        const char* qt_qpa_platform;
        const char* display;
        bool scaling_set;
        bool expected;
    };
    const Case cases[] = {
        // X11 first, whether chosen for the user or by the user.
        {nullptr, ":0", false, true},
        {"xcb", ":0", false, true},
        {"offscreen", nullptr, false, true},
        // Wayland's scale is the compositor's.
        {nullptr, nullptr, false, false},
        {"wayland", ":0", false, false},
        {"wayland-egl", ":0", false, false},
        // Scaling the user asks of Qt stays Qt's.
        {nullptr, ":0", true, false},
        {"xcb", ":0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "QT_QPA_PLATFORM=" << (c.qt_qpa_platform ? c.qt_qpa_platform : "(unset)")
                                        << " DISPLAY=" << (c.display ? c.display : "(unset)")
                                        << (c.scaling_set ? ", with Qt's scaling set" : ""));
        EXPECT_EQ(platform::qt::scale_in_layout(c.qt_qpa_platform, c.display, c.scaling_set), c.expected);
    }
}

// 96 DPI times the factor, to the nearest whole DPI; Qt's where it is whole
// or no factor at all.
TEST(PlatformChoice, AFactorQtCannotScaleToWholePixelsBecomesADpi)
{
    struct Case {
        const char* factor;
        int base, expected;
    };
    const Case cases[] = {
        {"1.25", 96, 120},
        {"1.5", 96, 144},
        {"1.75", 96, 168},
        {"2.5", 96, 240},
        // On a screen that is already at 192 DPI (Xft.dpi): 1.25 x 192.
        {"1.25", 192, 240},
        // 96 x 1.3 = 124.8.
        {"1.3", 96, 125},
        {"0.75", 96, 72},
        // Whole: Qt scales them exactly.
        {"1", 96, 0},
        {"2", 96, 0},
        {"2.0", 96, 0},
        {"3", 144, 0},
        // Nothing Qt would scale by, and no X server to lay out for.
        {"", 96, 0},
        {nullptr, 96, 0},
        {"abc", 96, 0},
        {"1.5x", 96, 0},
        {"0", 96, 0},
        {"-1.5", 96, 0},
        {"nan", 96, 0},
        {"inf", 96, 0},
        {"1e400", 96, 0},
        {"10.5", 96, 0},
        {"1.5", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << (c.factor ? c.factor : "(unset)") << " at " << c.base);
        EXPECT_EQ(platform::qt::layout_dpi_for_factor(c.factor, c.base), c.expected);
    }
}

TEST(PlatformChoice, TheXServersDpiFromItsResources)
{
    struct Case {
        std::string_view resources;
        int expected;
    };
    const Case cases[] = {
        {"Xft.dpi:\t120\n", 120},
        {"Xcursor.size:\t24\nXft.dpi:\t192\nXft.antialias:\t1\n", 192},
        {"Xft.dpi:  144", 144},
        // None, or none Qt would read: 96.
        {"", 96},
        {"Xcursor.size:\t24\n", 96},
        {"Xft.dpi:\t\n", 96},
        {"Xft.dpi:\t120.5\n", 96},
        {"Xft.dpi:\t0\n", 96},
        {"Xft.dpi:\t-120\n", 96},
        {"Xft.dpi:\t9999999\n", 96},
        {"xft.dpi:\t120\n", 96},
        {"Xft.dpix:\t120\n", 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resources));
        EXPECT_EQ(platform::qt::resource_dpi(c.resources), c.expected);
    }
}

// What Qt is given while the application is made, and what the programs
// started afterwards are left with: the user's own variables.
TEST(PlatformChoice, QtGivenTheLayoutsDpiAndTheUsersFactorGivenBack)
{
    struct Case {
        const char* what;
        const char* qt_qpa_platform;
        const char* scale_factor;
        const char* font_dpi;
        const char* screen_factors;
        // While the application is made.
        const char* made_scaling;
        const char* made_factor;
        const char* made_font_dpi;
    };
    const Case cases[] = {
        {"1.5 taken as 144 DPI", "offscreen", "1.5", nullptr, nullptr, "0", nullptr, "144"},
        {"1.25 of the user's 120 DPI, 150", "offscreen", "1.25", "120", nullptr, "0", nullptr, "150"},
        {"no factor: Qt's scaling off", "offscreen", nullptr, nullptr, nullptr, "0", nullptr, nullptr},
        {"a whole factor stays Qt's", "offscreen", "2", nullptr, nullptr, nullptr, "2", nullptr},
        {"with screens' factors all stays Qt's", "offscreen", "1.5", nullptr, "A=1;B=2", nullptr, "1.5", nullptr},
        {"Wayland's scale is Qt's", "wayland", "1.5", nullptr, nullptr, nullptr, "1.5", nullptr},
    };
    const auto expect_variable = [](const char* name, const char* expected) {
        const char* value = std::getenv(name);
        if (expected)
            EXPECT_STREQ(value, expected) << name;
        else
            EXPECT_EQ(value, nullptr) << name << "=" << value;
    };
    const auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("QT_QPA_PLATFORM", c.qt_qpa_platform);
        put("QT_SCALE_FACTOR", c.scale_factor);
        put("QT_FONT_DPI", c.font_dpi);
        put("QT_SCREEN_SCALE_FACTORS", c.screen_factors);
        unsetenv("QT_ENABLE_HIGHDPI_SCALING");
        {
            platform::qt::LayoutScale scale;
            expect_variable("QT_ENABLE_HIGHDPI_SCALING", c.made_scaling);
            expect_variable("QT_SCALE_FACTOR", c.made_factor);
            expect_variable("QT_FONT_DPI", c.made_font_dpi);
            scale.application_made();
        }
        expect_variable("QT_ENABLE_HIGHDPI_SCALING", nullptr);
        expect_variable("QT_SCALE_FACTOR", c.scale_factor);
        expect_variable("QT_FONT_DPI", c.font_dpi);
        expect_variable("QT_SCREEN_SCALE_FACTORS", c.screen_factors);
    }
    for (const char* name : {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS"})
        unsetenv(name);
}

TEST(X11Placement, TheFrameCentredOnTheWorkArea)
{
    struct Case {
        const char* what;
        Area area;
        // What the window manager answered before the window was mapped.
        std::optional<Extents> answer;
        int width, height;
        int x, y;
        bool centre_gravity;
    };
    const Area screen{0, 0, 1280, 1024};
    const Case cases[] = {
        // Asked and answered: the client area goes inside the centred frame.
        // Openbox: a 507x374 frame at 386,325 (773 / 2 and 650 / 2 rounded down).
        {"openbox", screen, Extents{1, 1, 20, 1}, 505, 353, 387, 345, false},
        // Xfwm4: 515x387 at 382,318.
        {"xfwm4", screen, Extents{5, 5, 29, 5}, 505, 353, 387, 347, false},
        // Mutter: 505x390 at 387,317.
        {"mutter", screen, Extents{0, 0, 37, 0}, 505, 353, 387, 354, false},
        // At scale 2 the frame stays as thin: 1012x727 at 134,148.
        {"openbox, scale 2", screen, Extents{1, 1, 20, 1}, 1010, 706, 135, 168, false},
        // Mutter 48 answers 0,0,0,0 at once and adds 0,0,39,0 once the window
        // is mapped: an answer of no frame cannot be believed, and the client
        // area is centred as for KWin. Frameless, the frame is the client area
        // and is as centred.
        {"mutter 48, or no frame", screen, Extents{}, 505, 353, 388, 336, true},
        // KWin cannot say: the client area centred, halves up (775 / 2 and
        // 671 / 2); KWin adds 0,0,29,0 and puts the top of the frame 15 px
        // above that, 382 high at 321, centred.
        {"KWin", screen, std::nullopt, 505, 353, 388, 336, true},
        // A panel's 101 px kept free at the top, an odd height left.
        {"below a panel", Area{0, 101, 1280, 899}, std::nullopt, 1010, 706, 135, 198, true},
        {"below a panel, framed", Area{0, 101, 1280, 899}, Extents{1, 1, 20, 1}, 1010, 706, 135, 207, false},
        // Larger than the area: the title bar stays on it.
        {"too large", Area{0, 0, 800, 600}, Extents{1, 1, 20, 1}, 1010, 706, 1, 20, false},
        {"too large, KWin", Area{10, 20, 800, 600}, std::nullopt, 1010, 706, 10, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto frame = c.answer ? told_frame(*c.answer) : std::nullopt;
        const auto placement = centred(c.area, frame, c.width, c.height);
        EXPECT_EQ(placement.x, c.x);
        EXPECT_EQ(placement.y, c.y);
        EXPECT_EQ(placement.centre_gravity, c.centre_gravity);
    }
}

}  // namespace
