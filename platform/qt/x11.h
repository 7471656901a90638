// What an X11 window manager needs to hear from a top-level window before it
// first maps it, beyond what Qt tells it: the frame it will add, for centring
// the whole window, and that a normal window stays out of the task bar and the
// pager. Every call does nothing on any other platform (offscreen, Wayland).
#pragma once

class QWidget;

namespace platform::qt::x11 {

// The program runs on an X server.
bool active();

// Before Qt starts: the DPI that the X server DISPLAY names gives its
// programs (its Xft.dpi resource, as Qt reads it; 96 without one), or 0
// where no server answers, and Qt is to fall back to Wayland.
int server_dpi();

// From now on, each time `window` is shown, moves it just before it is mapped
// so that its outer frame, title bar included, is centred in device pixels on
// the work area of the monitor the user works on: the one holding most of the
// program's window already shown, else the pointer's. Asks the window manager for the frame it will
// add (_NET_REQUEST_FRAME_EXTENTS) where it offers to, and waits briefly for
// the answer; without one, show() asks it to centre the frame on the centred
// client area (CenterGravity).
void centre_when_shown(QWidget& window);

// Shows `window`; the first time, where its centring needs the window
// manager's help, mapped with the size hints that ask for it, which Qt would
// otherwise overwrite as it maps the window.
void show(QWidget& window);

// Keeps a window of a fixed size out of full screen and maximised, where the
// window manager puts it there all the same.
void fix_size(QWidget& window);

// After a change of the screen's scale under `window` of a fixed size: its
// size limits in the new screen's pixels, and the window at its size there.
void refit(QWidget& window);

// Keeps the created but unmapped `window` out of the task bar and the pager
// without making it transient for another window, which would keep it above
// the others for good.
void skip_taskbar(QWidget& window);

}  // namespace platform::qt::x11
