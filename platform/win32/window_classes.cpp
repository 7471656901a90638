// The two window classes of the backend: the top-level window and the
// picture box. A window is known for this backend's by its class.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

ATOM window_atom = 0;
ATOM picture_atom = 0;

}  // namespace

void register_window_class()
{
    if (window_atom)
        return;
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = window_proc;
    window.hInstance = module();
    // The same icons as a window made at this DPI sets for itself, so that
    // each is loaded once; both given, so that none is made from the other.
    const UINT dpi = system_dpi();
    window.hIcon = shared_picture(platform::Picture::application_icon, GetSystemMetricsForDpi(SM_CXICON, dpi));
    window.hIconSm = shared_picture(platform::Picture::application_icon, GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    window.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = window_class;
    window_atom = RegisterClassExW(&window);
}

void register_picture_class()
{
    if (picture_atom)
        return;
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.lpfnWndProc = picture_proc;
    picture.cbWndExtra = picture_extra_bytes;
    picture.hInstance = module();
    picture.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    picture.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    picture.lpszClassName = picture_class;
    picture_atom = RegisterClassExW(&picture);
}

Win32Window* window_of(HWND hwnd)
{
    if (!hwnd || !window_atom || GetClassWord(hwnd, GCW_ATOM) != window_atom)
        return nullptr;
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace platform::win32
