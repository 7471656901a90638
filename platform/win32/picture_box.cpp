// The picture box: paints its icon at the top left, takes the focus, and
// draws a sunken edge of its own rather than WS_EX_CLIENTEDGE, whose edge
// some systems keep at two pixels whatever the DPI.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

namespace {

// The edge's width on each side, as the layout gave it.
RECT picture_edge(HWND hwnd)
{
    const auto side = [hwnd](int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); };
    return {side(picture_edge_indexes[0]), side(picture_edge_indexes[1]), side(picture_edge_indexes[2]),
            side(picture_edge_indexes[3])};
}

// Two bands, as a sunken client edge: shadow over highlight outside, dark
// shadow over light inside.
void paint_picture_edge(HWND hwnd, HDC dc)
{
    const RECT edge = picture_edge(hwnd);
    RECT window;
    GetWindowRect(hwnd, &window);
    // A window DC has its origin at the window's own corner, so only the size matters here, not
    // the screen position.
    const int width = window.right - window.left, height = window.bottom - window.top;
    const platform::Sides band = platform::outer_band_of({edge.left, edge.top, edge.right, edge.bottom});
    const RECT outer{band.left, band.top, band.right, band.bottom};
    // The inner band gets what the outer one leaves, so together they fill the edge exactly: if
    // the outer takes 1 of 3 pixels, the inner is 2 wide.
    const RECT inner{edge.left - outer.left, edge.top - outer.top, edge.right - outer.right,
                     edge.bottom - outer.bottom};
    // `inset` and `thickness` are per side, as margins.
    auto paint_band = [&](const RECT& inset, const RECT& thickness, int top_left, int bottom_right) {
        // For a window 100 wide and an inset of 1 on each side, l is 1 and r is 99; a right strip
        // 1 thick then covers 98 to 99.
        const LONG l = inset.left, t = inset.top, r = width - inset.right, b = height - inset.bottom;
        const RECT top{l, t, r, t + thickness.top};
        const RECT left{l, t, l + thickness.left, b};
        const RECT bottom{l, b - thickness.bottom, r, b};
        const RECT right{r - thickness.right, t, r, b};
        // Bottom and right go first: the strips overlap at the corners, and top and left, filled
        // later, win the top right and bottom left ones.
        FillRect(dc, &bottom, GetSysColorBrush(bottom_right));
        FillRect(dc, &right, GetSysColorBrush(bottom_right));
        FillRect(dc, &top, GetSysColorBrush(top_left));
        FillRect(dc, &left, GetSysColorBrush(top_left));
    };
    paint_band({0, 0, 0, 0}, outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    paint_band(outer, inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
}

}  // namespace

// Only stores the widths, in the order left, top, right, bottom. The client area follows when
// WM_NCCALCSIZE next runs, so a change to a live box needs a frame change to show.
void set_picture_edge(HWND picture_box, const platform::Sides& edge)
{
    const int sides[] = {edge.left, edge.top, edge.right, edge.bottom};
    for (int i = 0; i < 4; ++i)
        SetWindowLongPtrW(picture_box, picture_edge_indexes[i], sides[i]);
}

// Keeps the icon in GWLP_USERDATA and the edge in the window's own slots. No case destroys the
// icon, because shared_picture() hands the same handle out again.
LRESULT CALLBACK picture_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE:
        // Stored this early because WM_NCCALCSIZE comes later during creation and already needs
        // the edge. Without a creation parameter neither icon nor edge is set.
        if (const auto* start =
                static_cast<const PictureBoxStart*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams)) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(start->picture));
            set_picture_edge(hwnd, start->edge);
        }
        return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_NCCALCSIZE: {
        // With wparam TRUE, lparam points to NCCALCSIZE_PARAMS, whose first member is this same
        // rectangle, so one cast serves both forms. It comes in as the window and leaves as the
        // client area: 40 wide with edges of 2 gives 36.
        auto* rect = reinterpret_cast<RECT*>(lparam);
        const RECT edge = picture_edge(hwnd);
        rect->left += edge.left;
        rect->top += edge.top;
        rect->right -= edge.right;
        rect->bottom -= edge.bottom;
        // A box smaller than its edges gets an empty client area, not an inverted one: 3 wide with
        // edges of 2 gives left 2 and right 1, and right is raised to 2.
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
            const RECT edge = picture_edge(hwnd);
            POINT old;
            // Client drawing starts at 0,0, so the origin moves inside the edge for it, and goes
            // back before the edge is painted from the window's corner.
            SetViewportOrgEx(dc, edge.left, edge.top, &old);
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
        // Zero sizes without DI_DEFAULTSIZE draw the icon at its own size. With no icon,
        // BeginPaint and EndPaint still validate the area, or WM_PAINT would keep coming.
        if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        // There is no BeginPaint here to have the background erased, so it is done on request,
        // into the caller's DC.
        if (lparam & PRF_ERASEBKGND)
            DefWindowProcW(hwnd, WM_ERASEBKGND, wparam, 0);
        if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            DrawIconEx(reinterpret_cast<HDC>(wparam), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        // Packed as the standard controls do it: id in the low word, notification code in the high
        // word, window in lparam.
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), picture_set_focus),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace platform::win32
