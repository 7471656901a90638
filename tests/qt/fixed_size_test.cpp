// A window kept from being maximised or made full screen, whichever states
// the window system grants it together.
#include <gtest/gtest.h>

#include <QWindow>

#include "platform/qt/fixed_size.h"

namespace {

TEST(FixedSize, MaximisedAndFullScreenAreTurnedBackAndNothingElse)
{
    struct Case {
        const char* what;
        Qt::WindowStates granted, kept;
    };
    const Case cases[] = {
        {"maximised", Qt::WindowMaximized, Qt::WindowNoState},
        {"full screen", Qt::WindowFullScreen, Qt::WindowNoState},
        {"both", Qt::WindowMaximized | Qt::WindowFullScreen, Qt::WindowNoState},
        {"minimised", Qt::WindowMinimized, Qt::WindowMinimized},
        {"minimised and maximised", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMinimized},
        {"normal", Qt::WindowNoState, Qt::WindowNoState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWindow window;
        EXPECT_TRUE(platform::qt::keep_unmaximised(window));
        window.setWindowStates(c.granted);
        EXPECT_EQ(window.windowStates(), c.kept);
    }
}

TEST(FixedSize, KeptOnceWhoeverAsks)
{
    QWindow window;
    EXPECT_TRUE(platform::qt::keep_unmaximised(window));
    EXPECT_FALSE(platform::qt::keep_unmaximised(window));
    window.setWindowStates(Qt::WindowMaximized);
    EXPECT_EQ(window.windowStates(), Qt::WindowNoState);
    // A window nobody asked for keeps what it is given.
    QWindow other;
    other.setWindowStates(Qt::WindowMaximized);
    EXPECT_EQ(other.windowStates(), Qt::WindowMaximized);
}

}  // namespace
