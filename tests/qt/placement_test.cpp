// The Qt backend's choices made before any window exists: which platform
// plugin to ask Qt for, and where an X11 window goes so that its frame is
// centred. The frames are those that openbox 3.6, xfwm4 4.18, mutter 43 and
// KWin 5.27 add to a 505x353 window; every expected position is worked out
// by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "platform/qt/platform_choice.h"
#include "platform/qt/x11_placement.h"

namespace {

using platform::qt::platform_for;
using platform::qt::x11::Area;
using platform::qt::x11::centred;
using platform::qt::x11::Extents;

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

TEST(X11Placement, TheFrameCentredOnTheWorkArea)
{
    struct Case {
        const char* what;
        Area area;
        std::optional<Extents> frame;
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
        {"no frame", screen, Extents{}, 505, 353, 387, 335, false},
        // KWin cannot say: the client area centred, halves up (775 / 2 and
        // 671 / 2); KWin puts the top of its 41 px frame 21 px above that,
        // 394 high at 315, centred.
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
        const auto placement = centred(c.area, c.frame, c.width, c.height);
        EXPECT_EQ(placement.x, c.x);
        EXPECT_EQ(placement.y, c.y);
        EXPECT_EQ(placement.centre_gravity, c.centre_gravity);
    }
}

}  // namespace
