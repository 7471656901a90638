// Which of Qt's platform plugins the program asks for on Linux. The windows
// it needs (centred, kept off the task bar, never maximised) can be asked for
// on X11 and not under Wayland's shell, and the Wayland sessions of the big
// desktops run an X server for X11 programs. So X11 wherever DISPLAY names one,
// Wayland where there is none, and always what the user sets.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// The DPI an X server's resources (its RESOURCE_MANAGER text) give its
// programs: Xft.dpi, a whole number after blanks, as Qt reads it; 96 where
// they give none.
constexpr int resource_dpi(std::string_view resources)
{
    constexpr std::string_view name = "Xft.dpi:";
    int dpi = 96;
    while (!resources.empty()) {
        const std::size_t end = std::min(resources.find('\n'), resources.size());
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(std::min(end + 1, resources.size()));
        if (!line.starts_with(name))
            continue;
        line.remove_prefix(name.size());
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.empty() || line.size() > 5 || line.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        int value = 0;
        for (char digit : line)
            value = value * 10 + (digit - '0');
        if (value > 0)
            dpi = value;
    }
    return dpi;
}

// The DPI to lay out at where the user asks Qt for the scale `factor` (the
// text of QT_SCALE_FACTOR) on a screen of `base` DPI, and the program lays out
// itself: Qt's scaling places widgets in whole pixels of 96 DPI, which at a
// factor that is not whole are no whole pixels of the screen (at 1.5 a button
// of 23 pixels at 96 DPI can be 34 or 36 pixels high, never the 35 its twips
// give), so such a factor is taken into the layout as a higher DPI. 0 where
// Qt is to scale: a whole factor, which it scales exactly, or no number Qt
// would take as a factor.
inline int layout_dpi_for_factor(const char* factor, int base)
{
    if (!factor || !*factor || base <= 0)
        return 0;
    char* end = nullptr;
    const double value = std::strtod(factor, &end);
    // Beyond 10 a window of this program covers no screen of today whole.
    if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > 10 || value == std::floor(value))
        return 0;
    return static_cast<int>(std::lround(base * value));
}

}  // namespace platform::qt
