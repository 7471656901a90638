// The window system on Linux, built from Qt's own widgets. It implements:
// top-level windows of a fixed size, centred on the screen, with a close box
// and no minimise or maximise button, optionally kept out of the task bar;
// menu bars and push buttons with access keys; default and cancel buttons;
// wrapping labels, a list box, an editable combo box, picture boxes and lines
// painted on the client area; focus in tab-index order; the application-modal
// message box; and the event loop, which ends only when the shell says so.
// Twips become device-independent pixels at 15 to the pixel; Qt's own
// high-DPI scaling carries them to larger screens.
#pragma once

#include <memory>

#include "platform/window_system.h"

namespace platform::qt {

// Twips to device-independent pixels (96 to the inch), to the nearest pixel.
constexpr int pixels(int twips)
{
    constexpr int per_pixel = twips_per_inch / 96;
    return twips >= 0 ? (twips + per_pixel / 2) / per_pixel : -((-twips + per_pixel / 2) / per_pixel);
}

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
    bool running_ = false;
    bool quit_requested_ = false;
};

}  // namespace platform::qt
