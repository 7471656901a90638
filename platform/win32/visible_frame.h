// The frame of a top-level window that the user sees, and where the window
// goes so that this frame, not the window's rectangle, is centred.
#pragma once

#include <windows.h>

namespace platform::win32 {

// How far in from each side of the window's rectangle its visible frame is:
// Windows 10 and 11 count invisible resize borders in GetWindowRect.
struct FrameInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const FrameInsets&) const = default;
};

// The insets of a window as the desktop window manager draws it; none where
// it says nothing (it is missing, off, or the window is not drawn by it).
FrameInsets visible_frame_insets(HWND window);

// The top-left corner of a window `width` by `height` whose visible frame is
// centred on `area`; an odd pixel left over goes below and to the right.
POINT centred_window_origin(const RECT& area, int width, int height, const FrameInsets& insets);

}  // namespace platform::win32
