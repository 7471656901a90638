// Everything of a window that depends on its DPI: font, icons, pictures and
// their edges, sizes and places of the controls and of the window. Done at
// creation and again on WM_DPICHANGED.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

using platform::ControlKind;

void Win32Window::lay_out()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font = nullptr;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_))
        font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (font) {
        if (font_)
            DeleteObject(font_);
        font_ = font;
    }

    const int icon_size = scale(32, dpi_, USER_DEFAULT_SCREEN_DPI);
    big_icon_ = IconHandle(load_picture(layout_.icon, GetSystemMetricsForDpi(SM_CXICON, dpi_)));
    small_icon_ = IconHandle(load_picture(layout_.icon, GetSystemMetricsForDpi(SM_CXSMICON, dpi_)));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.icon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.icon));

    pictures_.clear();
    for (const auto& placed : controls_) {
        if (!placed.hwnd)
            continue;
        const auto& control = *placed.layout;
        int width_twips = control.width, height_twips = control.height;
        UINT frame_changed = 0;
        if (control.kind == ControlKind::picture_box) {
            pictures_.emplace_back(load_picture(control.picture, icon_size));
            SetWindowLongPtrW(placed.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pictures_.back().icon));
            // The 32-pixel picture and the 2-pixel edge of 96 DPI, grown with
            // the DPI. The box and each side of the edge are placed in twips,
            // as the controls are, so that they add up: at 120 DPI a 45-pixel
            // box holds 3 pixels of edge, the 40-pixel picture and 2 of edge.
            constexpr int edge_twips = 2 * platform::twips_per_inch / USER_DEFAULT_SCREEN_DPI;
            if (control.auto_size && pictures_.back().icon)
                width_twips = height_twips = 32 * platform::twips_per_inch / USER_DEFAULT_SCREEN_DPI + 2 * edge_twips;
            const auto trailing = [this](int twips) {
                return to_pixels(twips, dpi_) - to_pixels(twips - edge_twips, dpi_);
            };
            SetWindowLongPtrW(placed.hwnd, picture_edge_leading_index, to_pixels(edge_twips, dpi_));
            SetWindowLongPtrW(placed.hwnd, picture_edge_right_index, trailing(width_twips));
            SetWindowLongPtrW(placed.hwnd, picture_edge_bottom_index, trailing(height_twips));
            frame_changed = SWP_FRAMECHANGED;
            InvalidateRect(placed.hwnd, nullptr, TRUE);
        }
        const int width = to_pixels(width_twips, dpi_);
        const int height = to_pixels(height_twips, dpi_);
        SendMessageW(placed.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        const int list_lines = control.kind == ControlKind::combo_box ? 8 : 0;
        SetWindowPos(placed.hwnd, nullptr, to_pixels(control.left, dpi_), to_pixels(control.top, dpi_), width,
                     height * (1 + list_lines), SWP_NOZORDER | SWP_NOACTIVATE | frame_changed);
        if (control.kind == ControlKind::combo_box)
            fit_combo_field(placed.hwnd, height);
    }

    const int client_width = to_pixels(layout_.client_width, dpi_);
    const int client_height = to_pixels(layout_.client_height, dpi_);
    RECT frame{0, 0, client_width, client_height};
    AdjustWindowRectExForDpi(&frame, style_, GetMenu(hwnd_) != nullptr, ex_style_, dpi_);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps, or a frame drawn for another DPI than the
    // one asked about, takes other room than the frame allowed for.
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right != client_width || client.bottom != client_height) {
        width += client_width - client.right;
        height += client_height - client.bottom;
        SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// The closed combo box is as high as its field, which the font decides;
// the field is made to give the layout's height.
void Win32Window::fit_combo_field(HWND combo, int height)
{
    // Some versions answer CB_GETITEMHEIGHT with more than they were
    // given, so the field is steered by the height it gives the box.
    LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    for (int attempt = 0; attempt < 4 && field != CB_ERR; ++attempt) {
        RECT rect;
        GetWindowRect(combo, &rect);
        const int difference = height - (rect.bottom - rect.top);
        if (difference == 0 || field + difference <= 0)
            return;
        field += difference;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        // The new field height shows once the box is sized again.
        SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left, height * 9,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace platform::win32
