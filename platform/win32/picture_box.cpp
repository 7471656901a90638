// The picture box: paints its icon at the top left, takes the focus, and
// draws a sunken edge of its own rather than WS_EX_CLIENTEDGE, whose edge
// some systems keep at two pixels whatever the DPI.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

int picture_edge(HWND hwnd)
{
    return static_cast<int>(GetWindowLongPtrW(hwnd, picture_edge_index));
}

// Two bands, as a sunken client edge: shadow over highlight outside, dark
// shadow over light inside.
void paint_picture_edge(HWND hwnd, HDC dc)
{
    const int edge = picture_edge(hwnd);
    if (edge <= 0)
        return;
    RECT window;
    GetWindowRect(hwnd, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    const int outer = (edge + 1) / 2;
    auto band = [&](int inset, int thickness, int top_left, int bottom_right) {
        const int w = width - 2 * inset, h = height - 2 * inset;
        const RECT top{inset, inset, inset + w, inset + thickness};
        const RECT left{inset, inset, inset + thickness, inset + h};
        const RECT bottom{inset, inset + h - thickness, inset + w, inset + h};
        const RECT right{inset + w - thickness, inset, inset + w, inset + h};
        FillRect(dc, &bottom, GetSysColorBrush(bottom_right));
        FillRect(dc, &right, GetSysColorBrush(bottom_right));
        FillRect(dc, &top, GetSysColorBrush(top_left));
        FillRect(dc, &left, GetSysColorBrush(top_left));
    };
    band(0, outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (edge > outer)
        band(outer, edge - outer, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

}  // namespace

LRESULT CALLBACK picture_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE:
        if (const auto* start =
                static_cast<const PictureBoxStart*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams)) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(start->picture));
            SetWindowLongPtrW(hwnd, picture_edge_index, start->edge);
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_NCCALCSIZE: {
        auto* rect = reinterpret_cast<RECT*>(lparam);
        const int edge = picture_edge(hwnd);
        InflateRect(rect, -edge, -edge);
        if (rect->right < rect->left)
            rect->right = rect->left;
        if (rect->bottom < rect->top)
            rect->bottom = rect->top;
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(hwnd);
        paint_picture_edge(hwnd, dc);
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_PRINT: {
        // The client first: its background is erased over the whole DC.
        HDC dc = reinterpret_cast<HDC>(wparam);
        if (lparam & PRF_CLIENT) {
            const int edge = picture_edge(hwnd);
            POINT old;
            SetViewportOrgEx(dc, edge, edge, &old);
            SendMessageW(hwnd, WM_PRINTCLIENT, wparam, lparam);
            SetViewportOrgEx(dc, old.x, old.y, nullptr);
        }
        if (lparam & PRF_NONCLIENT)
            paint_picture_edge(hwnd, dc);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (lparam & PRF_ERASEBKGND)
            DefWindowProcW(hwnd, WM_ERASEBKGND, wparam, 0);
        if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            DrawIconEx(reinterpret_cast<HDC>(wparam), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), picture_set_focus),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace platform::win32
