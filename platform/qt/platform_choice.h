// Which of Qt's platform plugins the program asks for on Linux. The windows
// it needs (centred, kept off the task bar, never maximised) can be asked for
// on X11 and not under Wayland's shell, and the Wayland sessions of the big
// desktops run an X server for X11 programs. So X11 wherever DISPLAY names one,
// Wayland where there is none, and always what the user sets.
#pragma once

#include <string_view>

namespace platform::qt {

// The value for Qt's -platform, from QT_QPA_PLATFORM and DISPLAY (null when
// unset); empty when the user's QT_QPA_PLATFORM is to be left to Qt. Where
// DISPLAY names an X server that cannot be reached, Qt falls back to Wayland.
constexpr std::string_view platform_for(const char* qt_qpa_platform, const char* display)
{
    if (qt_qpa_platform && *qt_qpa_platform)
        return {};
    if (display && *display)
        return "xcb;wayland";
    return "wayland";
}

}  // namespace platform::qt
