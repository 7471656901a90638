// What a Wayland compositor needs to hear from a top-level window beyond what
// Qt 6.4 tells it: the fixed size in the coordinates of the window geometry,
// a refusal to be maximised, activation only once the keyboard is back from a
// menu, and, where the compositor offers a way, that a window stays off the
// task bar and the window switcher. Every call does nothing on any other
// platform (offscreen, X11).
#pragma once

class QWidget;

namespace platform::qt::wayland {

// The program runs on a Wayland compositor, through a libwayland-client that
// has what the calls here need.
bool active();

// To be called after each show(): sends the window's fixed size as its size
// limits, title bar and edges included, as the window geometry is sent (Qt
// sends the client area's size, smaller than the window the compositor sees),
// and turns back a maximised or full-screen state as soon as it comes.
void fix_size(QWidget& window);

// Asks for `window` to come forward and be active. The request names the
// window that has the keyboard, and a compositor heeds it only from that
// window: while a menu is open, or closed with the keyboard not back yet, it
// waits for the keyboard's enter in a window of the program.
void activate(QWidget& window);

// To be called after each show(), since Qt makes a new surface each time:
// keeps `window` off the task bar and the window switcher where the
// compositor offers org_kde_plasma_shell.
void skip_taskbar(QWidget& window);

// To be called before `window` is hidden for good, while its surface is there:
// lets go of what skip_taskbar() made for it.
void forget(QWidget& window);

}  // namespace platform::qt::wayland
