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

// Whether the program takes the screen's scale into its layout itself, with
// Qt's own high-DPI scaling off: then every twip lands on the pixel it gives at
// the screen's DPI (Xft.dpi on X11), as on Windows. Qt's scaling places
// widgets in whole pixels of 96 DPI, which a factor such as 2.5 makes half
// pixels, and even at 2 it draws List1's frame a pixel short on its far
// sides. Wayland's scale is the compositor's, and stays Qt's; so does any
// scaling the user sets for Qt (`scaling_set` by the user).
constexpr bool scale_in_layout(const char* qt_qpa_platform, const char* display, bool scaling_set)
{
    if (scaling_set)
        return false;
    const std::string_view chosen =
        qt_qpa_platform && *qt_qpa_platform ? std::string_view(qt_qpa_platform) : platform_for(nullptr, display);
    return !chosen.starts_with("wayland");
}

}  // namespace platform::qt
