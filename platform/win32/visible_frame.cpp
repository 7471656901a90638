#include "platform/win32/visible_frame.h"

#include <dwmapi.h>

namespace platform::win32 {

namespace {

using GetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);

GetWindowAttribute get_window_attribute()
{
    // Looked up at run time, so that the program starts where the library is
    // missing; from System32 alone, and kept for the rest of the run.
    static const GetWindowAttribute function = []() -> GetWindowAttribute {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dwm)
            return nullptr;
        return reinterpret_cast<GetWindowAttribute>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")));
    }();
    return function;
}

}  // namespace

FrameInsets visible_frame_insets(HWND window)
{
    const GetWindowAttribute get = get_window_attribute();
    // Both in physical pixels, as the program is per-monitor DPI aware.
    RECT outer{}, visible{};
    if (!get || !GetWindowRect(window, &outer) ||
        FAILED(get(window, DWMWA_EXTENDED_FRAME_BOUNDS, &visible, sizeof visible)))
        return {};
    const FrameInsets insets{visible.left - outer.left, visible.top - outer.top, outer.right - visible.right,
                             outer.bottom - visible.bottom};
    // A visible frame outside the window, or none at all, is no answer.
    if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0 || visible.right <= visible.left ||
        visible.bottom <= visible.top)
        return {};
    return insets;
}

POINT centred_window_origin(const RECT& area, int width, int height, const FrameInsets& insets)
{
    const int seen_width = width - insets.left - insets.right;
    const int seen_height = height - insets.top - insets.bottom;
    return {area.left + (area.right - area.left - seen_width) / 2 - insets.left,
            area.top + (area.bottom - area.top - seen_height) / 2 - insets.top};
}

}  // namespace platform::win32
