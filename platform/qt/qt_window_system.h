// The window system on Linux, built from Qt's own widgets. It implements:
// top-level windows of a fixed size, centred on the screen, with a close box
// and no minimise or maximise button, optionally kept out of the task bar;
// menu bars and push buttons with access keys; default and cancel buttons;
// wrapping labels, a list box, an editable combo box, picture boxes and lines
// painted on the client area; focus in tab-index order; the application-modal
// message box; and the event loop, which ends only when the shell says so.
// Twips become pixels at the window's logical DPI: with Qt's high-DPI scaling
// on that is 96 and Qt carries the pixels to larger screens; with it off the
// logical DPI grows with the font, and the layout with it. On Wayland the
// compositor places the windows.
#pragma once

#include <memory>

class QWidget;

#include "platform/twips.h"
#include "platform/window_system.h"

namespace platform::qt {

// The logical DPI that a widget's twips are turned into pixels at.
int dpi_of(const QWidget& widget);

// False where the compositor alone places windows (Wayland).
bool can_place_windows();

struct Pictures;

// Needs a QApplication that outlives it.
class QtWindowSystem : public WindowSystem {
public:
    QtWindowSystem();
    ~QtWindowSystem() override;

    std::unique_ptr<Window> create_window(const Layout& layout) override;
    void message_box(std::string_view caption, std::string_view text) override;
    int run() override;
    void quit() override;

private:
    std::unique_ptr<Pictures> pictures_;
    bool running_ = false;
    bool quit_requested_ = false;
};

}  // namespace platform::qt
