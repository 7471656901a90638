// Everything of a window that depends on its DPI: font, icons, pictures and
// their edges, sizes and places of the controls and of the window. Used as
// the window is made, and again on WM_GETDPISCALEDSIZE and WM_DPICHANGED.
#include "platform/win32/window_internal.h"

namespace platform::win32 {

using platform::ControlKind;

// The font and the window's icons for dpi_. The controls are given the new
// font before the old one goes: a control never holds a deleted font, which
// it would draw with (or measure by) until it had another.
void Win32Window::use_dpi_resources()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font = nullptr;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi_))
        font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (font) {
        HFONT old = font_;
        font_ = font;
        for (const auto& placed : controls_)
            if (placed.hwnd)
                SendMessageW(placed.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        if (old)
            DeleteObject(old);
    }
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(shared_picture(layout_.icon, GetSystemMetricsForDpi(SM_CXICON, dpi_))));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(shared_picture(layout_.icon, GetSystemMetricsForDpi(SM_CXSMICON, dpi_))));
}

int Win32Window::picture_size() const
{
    return platform::design_pixels_at_dpi(32, static_cast<int>(dpi_));
}

// A picture box that sizes itself holds the 32-pixel picture of 96 DPI and
// its edge on each side.
RECT Win32Window::picture_box_twips(const platform::Control& control, bool with_picture) const
{
    int width = control.width, height = control.height;
    if (control.auto_size && with_picture)
        width = height = platform::fitted_picture_box_twips(32);
    return {control.left, control.top, control.left + width, control.top + height};
}

platform::PictureBoxPixels Win32Window::picture_box_pixels(const platform::Control& control, bool with_picture) const
{
    const RECT box = picture_box_twips(control, with_picture);
    return platform::picture_box_pixels(box.right - box.left, box.bottom - box.top, static_cast<int>(dpi_));
}

// A combo box's window reaches down over its list of eight lines.
RECT Win32Window::control_rect(const platform::Control& control, bool with_picture) const
{
    int width = to_pixels(control.width, dpi_);
    int height = to_pixels(control.height, dpi_);
    if (control.kind == ControlKind::picture_box) {
        const platform::PictureBoxPixels box = picture_box_pixels(control, with_picture);
        width = box.width;
        height = box.height;
    }
    if (control.kind == ControlKind::combo_box)
        height *= 1 + 8;
    const int left = to_pixels(control.left, dpi_), top = to_pixels(control.top, dpi_);
    return {left, top, left + width, top + height};
}

// The window's outer size at `dpi`: the layout's client area and the frame
// the system draws for that DPI. Also the answer to WM_GETDPISCALEDSIZE.
SIZE Win32Window::frame_size(UINT dpi) const
{
    RECT frame{0, 0, to_pixels(layout_.client_width, dpi), to_pixels(layout_.client_height, dpi)};
    AdjustWindowRectExForDpi(&frame, style_, !layout_.menus.empty(), ex_style_, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Sizes the window for the layout's client area, unless it has that size
// already; true when the size changed. A menu bar that wraps, or a frame
// drawn for another DPI than the one asked about, takes other room than the
// frame allowed for.
bool Win32Window::fit_frame(bool sized)
{
    const int client_width = to_pixels(layout_.client_width, dpi_);
    const int client_height = to_pixels(layout_.client_height, dpi_);
    SIZE frame = frame_size(dpi_);
    if (!sized)
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right == client_width && client.bottom == client_height)
        return !sized;
    RECT window;
    GetWindowRect(hwnd_, &window);
    frame = {window.right - window.left + client_width - client.right,
             window.bottom - window.top + client_height - client.bottom};
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// The window at `size`, centred on `around`: exactly there when it has that
// size.
void Win32Window::place_around(const RECT& around, SIZE size)
{
    SetWindowPos(hwnd_, nullptr, around.left + (around.right - around.left - size.cx) / 2,
                 around.top + (around.bottom - around.top - size.cy) / 2, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows suggests the rectangle that keeps the window where the user
// takes it, of the size answered to WM_GETDPISCALEDSIZE, and it is taken
// whole. The window keeps its layout's size at every DPI, so a suggestion
// of another size (from a system that did not ask) gives only its middle:
// that keeps the window on the monitor whose DPI it now has.
void Win32Window::dpi_changed(UINT dpi, const RECT& suggested)
{
    dpi_ = dpi;
    lay_out();
    place_around(suggested, frame_size(dpi_));
    // A menu bar that wraps, or a frame drawn for another DPI than this
    // one, takes other room than the frame allowed for.
    const int client_width = to_pixels(layout_.client_width, dpi_);
    const int client_height = to_pixels(layout_.client_height, dpi_);
    RECT client, window;
    GetClientRect(hwnd_, &client);
    if (client.right != client_width || client.bottom != client_height) {
        GetWindowRect(hwnd_, &window);
        place_around(suggested, {window.right - window.left + client_width - client.right,
                                 window.bottom - window.top + client_height - client.bottom});
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// For a new DPI: the font and pictures made for it, and every control
// placed and sized again. The window's own frame is its caller's.
void Win32Window::lay_out()
{
    use_dpi_resources();
    for (const auto& placed : controls_) {
        if (!placed.hwnd)
            continue;
        const auto& control = *placed.layout;
        UINT frame_changed = 0;
        HICON picture = nullptr;
        if (control.kind == ControlKind::picture_box) {
            picture = shared_picture(control.picture, picture_size());
            SetWindowLongPtrW(placed.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(picture));
            set_picture_edge(placed.hwnd, picture_box_pixels(control, picture != nullptr).edge);
            frame_changed = SWP_FRAMECHANGED;
            InvalidateRect(placed.hwnd, nullptr, TRUE);
        }
        const RECT place = control_rect(control, picture != nullptr);
        SetWindowPos(placed.hwnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | frame_changed);
        if (control.kind == ControlKind::combo_box)
            fit_combo_field(placed.hwnd, to_pixels(control.height, dpi_));
    }
}

namespace {

// A combo box whose edit field has been moved down to centre its text; the
// box paints the strip left above the field, which it would not.
struct CentredField {
    WNDPROC previous;
    RECT strip;
};

constexpr wchar_t centred_field_property[] = L"TalvaneCentredField";

LRESULT CALLBACK centred_field_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* field = static_cast<CentredField*>(GetPropW(hwnd, centred_field_property));
    if (!field)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    const WNDPROC previous = field->previous;
    switch (message) {
    case WM_NCDESTROY:
        RemovePropW(hwnd, centred_field_property);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        delete field;
        break;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        const LRESULT result = CallWindowProcW(previous, hwnd, message, wparam, lparam);
        HDC dc = message == WM_PAINT ? GetDC(hwnd) : reinterpret_cast<HDC>(wparam);
        FillRect(dc, &field->strip, GetSysColorBrush(COLOR_WINDOW));
        if (message == WM_PAINT)
            ReleaseDC(hwnd, dc);
        return result;
    }
    default:
        break;
    }
    return CallWindowProcW(previous, hwnd, message, wparam, lparam);
}

// A single-line edit field draws its text at its top: with the field as
// high as the layout's combo box, the text sat 9 pixels below the box's top
// and 25 above its bottom at 240 DPI. The field is moved down and made as
// high as its font's lines, in the middle of the room the box gives it.
void centre_combo_text(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(combo, &info) || !info.hwndItem)
        return;
    RECT room = info.rcItem;
    HDC dc = GetDC(info.hwndItem);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(info.hwndItem, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(info.hwndItem, dc);
    const int line = static_cast<int>(metrics.tmHeight);
    if (!measured || line <= 0 || line >= room.bottom - room.top)
        return;
    const int top = room.top + (room.bottom - room.top - line) / 2;
    SetWindowPos(info.hwndItem, nullptr, room.left, top, room.right - room.left, room.bottom - top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    auto* field = static_cast<CentredField*>(GetPropW(combo, centred_field_property));
    if (!field) {
        field = new CentredField{nullptr, {}};
        if (!SetPropW(combo, centred_field_property, field)) {
            delete field;
            return;
        }
        field->previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(centred_field_proc)));
    }
    field->strip = {room.left, room.top, room.right, top};
    InvalidateRect(combo, nullptr, TRUE);
}

}  // namespace

// The closed combo box is as high as its field, which the font decides;
// the field is made to give the layout's height, with its text centred.
void Win32Window::fit_combo_field(HWND combo, int height)
{
    fit_combo_height(combo, height);
    centre_combo_text(combo);
}

void Win32Window::fit_combo_height(HWND combo, int height)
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
        // Some versions size the box to its new field at once, others only
        // once it is sized again.
        RECT now;
        GetWindowRect(combo, &now);
        if (now.bottom - now.top == rect.bottom - rect.top)
            SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left, height * 9,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace platform::win32
