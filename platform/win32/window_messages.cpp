// The window's message handler: clicks of buttons and menu items, Enter and
// Esc from the dialog manager, the default-button look that follows the
// focus, the lines it paints, the colours of the user's scheme, and a new DPI.

#include "platform/colour_contrast.h"
#include "platform/line_geometry.h"
#include "platform/win32/window_internal.h"

namespace platform::win32 {

using platform::ControlKind;

namespace {

platform::Rgb rgb(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Read at each paint, so that a window drawn after a change of the scheme
// is drawn in the new one.
platform::Scheme system_scheme()
{
    HIGHCONTRASTW high{};
    high.cbSize = sizeof high;
    const bool high_contrast =
        SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof high, &high, 0) && (high.dwFlags & HCF_HIGHCONTRASTON);
    return {.background = rgb(GetSysColor(COLOR_BTNFACE)),
            .text = rgb(GetSysColor(COLOR_BTNTEXT)),
            .line = rgb(GetSysColor(COLOR_WINDOWTEXT)),
            .shadow = rgb(GetSysColor(COLOR_BTNSHADOW)),
            .highlight = rgb(GetSysColor(COLOR_BTNHIGHLIGHT)),
            .high_contrast = high_contrast};
}

BOOL CALLBACK pass_on(HWND child, LPARAM message)
{
    const auto* m = reinterpret_cast<const MSG*>(message);
    SendMessageW(child, m->message, m->wParam, m->lParam);
    return TRUE;
}

// Standard controls learn of a new scheme only from their parent, and the
// window and its labels are drawn again in it.
void scheme_changed(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const MSG m{window, message, wparam, lparam, 0, {}};
    EnumChildWindows(window, pass_on, reinterpret_cast<LPARAM>(&m));
    if (message != WM_SETTINGCHANGE || wparam == SPI_SETHIGHCONTRAST)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace

// Also for WM_PRINTCLIENT, so that the drawing can be read back.
void Win32Window::paint_lines(HDC dc)
{
    const std::vector<platform::Rgb> colours = platform::line_colours(layout_.lines, system_scheme());
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
        const COLORREF colour = colour_ref(colours[i]);
        const platform::LinePixels drawn = platform::line_pixels(layout_.lines[i], static_cast<int>(dpi_));
        if (const auto& band = drawn.band) {
            HBRUSH brush = CreateSolidBrush(colour);
            const RECT rect{band->x, band->y, band->x + band->width, band->y + band->height};
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
        }
        else {
            const LOGBRUSH ink{BS_SOLID, colour, 0};
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, drawn.width, &ink, 0, nullptr);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, drawn.from.x, drawn.from.y, nullptr);
            LineTo(dc, drawn.to.x, drawn.to.y);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
}

// Like a dialog, the focused push button looks like the default one,
// and the layout's default button looks so again once the focus leaves
// the buttons.
void Win32Window::focus_moved(HWND control)
{
    focus_ = control;
    HWND look = default_button_;
    const auto* placed = control_by_hwnd(control);
    if (placed && placed->layout->kind == ControlKind::button)
        look = placed->hwnd;
    if (look == look_default_)
        return;
    if (look_default_)
        SendMessageW(look_default_, BM_SETSTYLE, BS_PUSHBUTTON | BS_NOTIFY, TRUE);
    if (look)
        SendMessageW(look, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_NOTIFY, TRUE);
    look_default_ = look;
}

// Returns true when a handler ran: the window may be gone by then.
bool Win32Window::click(std::string_view name)
{
    return handlers_.run(name);
}

bool Win32Window::click_button(HWND button)
{
    const auto* placed = control_by_hwnd(button);
    if (!placed || placed->hwnd != button || placed->layout->kind != ControlKind::button || !IsWindowEnabled(button))
        return false;
    return click(placed->layout->name);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND: {
        const WORD id = LOWORD(wparam), code = HIWORD(wparam);
        HWND from = reinterpret_cast<HWND>(lparam);
        if (id == IDCANCEL) {
            // Esc, from the dialog manager: the cancel button, when there is one.
            if (const auto* cancel = control_by_name(cancel_button_); cancel && IsWindowEnabled(cancel->hwnd))
                click(cancel->layout->name);
            return 0;
        }
        if (id == IDOK) {
            // Enter with no default button: the focused button, if any.
            click_button(from ? from : GetFocus());
            return 0;
        }
        if (!from) {
            for (const auto& item : menu_items_)
                if (item.id == id) {
                    click(item.name);
                    return 0;
                }
            return 0;
        }
        const auto* placed = control_by_hwnd(from);
        if (!placed || placed->hwnd != from)
            return 0;
        switch (placed->layout->kind) {
        case ControlKind::button:
            if (code == BN_SETFOCUS)
                focus_moved(from);
            // With BS_NOTIFY the second click of a double click comes as
            // BN_DOUBLECLICKED; to the user it is one more press.
            else if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                click_button(from);
            break;
        case ControlKind::list_box:
            if (code == LBN_SETFOCUS)
                focus_moved(from);
            break;
        case ControlKind::combo_box:
            if (code == CBN_SETFOCUS)
                focus_moved(from);
            break;
        case ControlKind::picture_box:
            if (code == picture_set_focus)
                focus_moved(from);
            break;
        case ControlKind::label:
            break;
        }
        return 0;
    }
    case DM_GETDEFID:
        // The focused push button stands in for the default button.
        if (look_default_)
            return MAKELRESULT(GetDlgCtrlID(look_default_), DC_HASDEFID);
        return 0;
    case WM_CLOSE:
        platform::run_handler(close_handler_);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd_, &paint);
        paint_lines(dc);
        EndPaint(hwnd_, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (lparam & PRF_ERASEBKGND)
            DefWindowProcW(hwnd_, WM_ERASEBKGND, wparam, 0);
        paint_lines(reinterpret_cast<HDC>(wparam));
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        const auto* placed = control_by_hwnd(reinterpret_cast<HWND>(lparam));
        // Every label: the DC's own text colour is black whatever the scheme.
        const std::optional<platform::Rgb> own = placed ? placed->layout->text_colour : std::nullopt;
        SetTextColor(dc, colour_ref(platform::label_colour(own, system_scheme())));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_SETTINGCHANGE:
        scheme_changed(hwnd_, message, wparam, lparam);
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(hwnd_, focus))
                focus_ = focus;
            return 0;
        }
        if (focus_ && IsWindow(focus_))
            SetFocus(focus_);
        return 0;
    case WM_SETFOCUS:
        if (focus_ && IsWindow(focus_))
            SetFocus(focus_);
        return 0;
    case WM_GETDPISCALEDSIZE:
        // Asked before WM_DPICHANGED, so that its suggested rectangle has the size the layout gives.
        if (!wparam || !lparam)
            return FALSE;
        *reinterpret_cast<SIZE*>(lparam) = frame_size(static_cast<UINT>(wparam));
        return TRUE;
    case WM_DPICHANGED:
        if (HIWORD(wparam) && lparam)
            dpi_changed(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        self->attach(hwnd);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    else if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    // A handler may destroy the object: nothing here touches it afterwards.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        return self->handle_message(message, wparam, lparam);
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace platform::win32
