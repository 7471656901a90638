#include <algorithm>
#include <cstdlib>
#include <memory>
#include <objbase.h>
#include <shobjidl.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

using platform::ControlKind;

constexpr wchar_t window_class[] = L"TalvaneWindow";
constexpr int first_control_id = 100;  // clear of IDOK and IDCANCEL
constexpr UINT first_menu_id = 1000;
// The notification a picture box sends its parent when it takes the focus.
constexpr WORD picture_set_focus = 0x7001;

HINSTANCE module()
{
    return GetModuleHandleW(nullptr);
}

int scale(int value, UINT dpi, int per)
{
    return MulDiv(value, static_cast<int>(dpi), per);
}

int to_pixels(int twips, UINT dpi)
{
    return scale(twips, dpi, platform::twips_per_inch);
}

COLORREF colour_ref(const platform::Rgb& rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

struct IconHandle {
    HICON icon = nullptr;
    IconHandle() = default;
    explicit IconHandle(HICON handle) : icon(handle) {}
    IconHandle(IconHandle&& other) noexcept : icon(std::exchange(other.icon, nullptr)) {}
    IconHandle& operator=(IconHandle&& other) noexcept
    {
        reset(std::exchange(other.icon, nullptr));
        return *this;
    }
    ~IconHandle() { reset(nullptr); }
    void reset(HICON handle)
    {
        if (icon)
            DestroyIcon(icon);
        icon = handle;
    }
};

// The About picture is kept as icon-file bytes, not as an icon resource, so
// the executable carries the application icon alone.
HICON load_picture(platform::Picture picture, int size)
{
    switch (picture) {
    case platform::Picture::none:
        return nullptr;
    case platform::Picture::application_icon:
        return static_cast<HICON>(
            LoadImageW(module(), MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    case platform::Picture::about_picture: {
        HRSRC found = FindResourceW(module(), MAKEINTRESOURCEW(about_picture_id), MAKEINTRESOURCEW(10));
        if (!found)
            return nullptr;
        HGLOBAL loaded = LoadResource(module(), found);
        const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
        const DWORD length = SizeofResource(module(), found);
        // Icon file: 6-byte header, 16-byte entries; the first entry's
        // image size and offset are at bytes 8 and 12 of the entry.
        if (!bytes || length < 22)
            return nullptr;
        auto read32 = [bytes](DWORD at) {
            return static_cast<DWORD>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
        };
        const DWORD image_size = read32(6 + 8);
        const DWORD image_offset = read32(6 + 12);
        if (image_offset > length || image_size > length - image_offset)
            return nullptr;
        return CreateIconFromResourceEx(const_cast<BYTE*>(bytes + image_offset), image_size, TRUE, 0x00030000, size,
                                        size, LR_DEFAULTCOLOR);
    }
    }
    return nullptr;
}

// The picture box's sunken edge, in pixels, is kept in its window's extra
// bytes. It is drawn here rather than by WS_EX_CLIENTEDGE, whose edge some
// systems keep at two pixels whatever the DPI.
constexpr int picture_edge_index = 0;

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

// A picture box: paints its icon at the top left, takes the focus.
LRESULT CALLBACK picture_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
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

ATOM window_atom = 0;
ATOM picture_atom = 0;

void register_classes()
{
    if (picture_atom)
        return;
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.lpfnWndProc = picture_proc;
    picture.cbWndExtra = sizeof(LONG_PTR);
    picture.hInstance = module();
    picture.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    picture.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    picture.lpszClassName = picture_class;
    picture_atom = RegisterClassExW(&picture);
}

class Win32Window;

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

struct PlacedControl {
    const platform::Control* layout;
    HWND hwnd = nullptr;
    int id = 0;
};

struct PlacedMenuItem {
    std::string_view name;
    UINT id;
};

class Win32Window : public platform::Window {
public:
    explicit Win32Window(const platform::Layout& layout) : layout_(layout)
    {
        register_classes();
        style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        ex_style_ = WS_EX_CONTROLPARENT;
        if (layout.border == platform::Border::fixed_dialog)
            ex_style_ |= WS_EX_DLGMODALFRAME;

        HMENU menu = build_menu();
        const std::wstring caption = widen(layout.caption);
        // Created hidden at the default place: its DPI is known only once it
        // exists, and the size and centre depend on it.
        hwnd_ = CreateWindowExW(ex_style_, window_class, caption.c_str(), style_, CW_USEDEFAULT, CW_USEDEFAULT, 100,
                                100, nullptr, menu, module(), this);
        if (!hwnd_) {
            if (menu)
                DestroyMenu(menu);
            return;
        }
        dpi_ = GetDpiForWindow(hwnd_);
        if (dpi_ == 0)
            dpi_ = USER_DEFAULT_SCREEN_DPI;
        create_controls();
        lay_out();
        centre();
    }

    ~Win32Window() override
    {
        if (hwnd_) {
            // From here on the window's messages must not reach this object.
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
        if (font_)
            DeleteObject(font_);
    }

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void show() override
    {
        if (!hwnd_)
            return;
        const bool first = !IsWindowVisible(hwnd_);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        if (first) {
            if (!layout_.in_taskbar)
                remove_from_taskbar();
            if (GetActiveWindow() == hwnd_ && focus_)
                SetFocus(focus_);
        }
    }

    void bring_to_front() override
    {
        if (!hwnd_)
            return;
        SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(hwnd_);
    }

    void on_click(std::string_view name, platform::Handler handler) override
    {
        handlers_[std::string(name)] = std::move(handler);
    }

    void on_close(platform::Handler handler) override { close_handler_ = std::move(handler); }

    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

    const PlacedControl* control_by_name(std::string_view name) const
    {
        for (const auto& control : controls_)
            if (control.layout->name == name)
                return &control;
        return nullptr;
    }

    const PlacedControl* control_by_hwnd(HWND hwnd) const
    {
        for (; hwnd && hwnd != hwnd_; hwnd = GetParent(hwnd))
            for (const auto& control : controls_)
                if (control.hwnd == hwnd)
                    return &control;
        return nullptr;
    }

    UINT menu_id(std::string_view name) const
    {
        for (const auto& item : menu_items_)
            if (item.name == name)
                return item.id;
        return 0;
    }

    HWND focus_control() const
    {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus))
            return focus;
        return focus_;
    }

    void attach(HWND hwnd) { hwnd_ = hwnd; }

private:
    HMENU build_menu()
    {
        if (layout_.menus.empty())
            return nullptr;
        HMENU bar = CreateMenu();
        UINT next_id = first_menu_id;
        for (const auto& menu : layout_.menus) {
            HMENU popup = CreatePopupMenu();
            for (const auto& item : menu.items) {
                AppendMenuW(popup, MF_STRING, next_id, widen(item.caption).c_str());
                menu_items_.push_back({item.name, next_id});
                ++next_id;
            }
            AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), widen(menu.caption).c_str());
        }
        return bar;
    }

    void create_controls()
    {
        // The dialog manager tabs in Z order, which is creation order.
        std::vector<const platform::Control*> order;
        for (const auto& control : layout_.controls)
            order.push_back(&control);
        std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
            const bool a_tabs = a->tab_index >= 0, b_tabs = b->tab_index >= 0;
            if (a_tabs != b_tabs)
                return a_tabs;
            return a_tabs && a->tab_index < b->tab_index;
        });

        int next_id = first_control_id;
        for (const auto* control : order) {
            PlacedControl placed{control, nullptr, next_id++};
            placed.hwnd = create_control(*control, placed.id);
            controls_.push_back(placed);
            if (control->default_button)
                default_button_ = placed.hwnd;
            if (control->cancel_button)
                cancel_button_ = control->name;
        }
        for (const auto& placed : controls_)
            if (placed.layout->tab_index >= 0 && placed.hwnd && IsWindowEnabled(placed.hwnd)) {
                focus_ = placed.hwnd;
                break;
            }
        look_default_ = default_button_;
    }

    HWND create_control(const platform::Control& control, int id)
    {
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD ex_style = 0;
        const wchar_t* class_name = L"STATIC";
        if (control.tab_index >= 0)
            style |= WS_TABSTOP;
        if (!control.enabled)
            style |= WS_DISABLED;
        switch (control.kind) {
        case ControlKind::button:
            class_name = L"BUTTON";
            style |= (control.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY;
            break;
        case ControlKind::label:
            style |= SS_LEFT | SS_NOPREFIX;
            break;
        case ControlKind::list_box:
            class_name = L"LISTBOX";
            style |= WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            ex_style |= WS_EX_CLIENTEDGE;
            break;
        case ControlKind::combo_box:
            class_name = L"COMBOBOX";
            style |= WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
            break;
        case ControlKind::picture_box:
            class_name = picture_class;
            break;
        }
        const std::wstring caption = control.kind == ControlKind::list_box ? L"" : widen(control.caption);
        HWND hwnd = CreateWindowExW(ex_style, class_name, caption.c_str(), style, 0, 0, 10, 10, hwnd_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module(), nullptr);
        if (!hwnd)
            return nullptr;
        const UINT add = control.kind == ControlKind::list_box ? LB_ADDSTRING : CB_ADDSTRING;
        if (control.kind == ControlKind::list_box || control.kind == ControlKind::combo_box)
            for (auto item : control.items)
                SendMessageW(hwnd, add, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
        // A combo box takes no text at creation.
        if (control.kind == ControlKind::combo_box)
            SetWindowTextW(hwnd, caption.c_str());
        return hwnd;
    }

    // Everything that depends on the DPI: fonts, pictures, sizes, places.
    void lay_out()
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
            int width = to_pixels(control.width, dpi_);
            int height = to_pixels(control.height, dpi_);
            UINT frame_changed = 0;
            if (control.kind == ControlKind::picture_box) {
                pictures_.emplace_back(load_picture(control.picture, icon_size));
                SetWindowLongPtrW(placed.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pictures_.back().icon));
                // The two-pixel edge of 96 DPI, grown with the picture.
                const int edge = scale(2, dpi_, USER_DEFAULT_SCREEN_DPI);
                SetWindowLongPtrW(placed.hwnd, picture_edge_index, edge);
                frame_changed = SWP_FRAMECHANGED;
                if (control.auto_size && pictures_.back().icon)
                    width = height = icon_size + 2 * edge;
                InvalidateRect(placed.hwnd, nullptr, TRUE);
            }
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
    static void fit_combo_field(HWND combo, int height)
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

    void centre()
    {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor))
            return;
        RECT window;
        GetWindowRect(hwnd_, &window);
        const RECT& work = monitor.rcWork;
        const int width = window.right - window.left, height = window.bottom - window.top;
        SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Without an owner and with a normal caption, the shell's task bar list
    // is the one way to keep a window off the task bar.
    // COM is started only here, not at start-up, since only the About box needs it.
    void remove_from_taskbar()
    {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ITaskbarList* taskbar = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                       reinterpret_cast<void**>(&taskbar)))) {
            if (SUCCEEDED(taskbar->HrInit()))
                taskbar->DeleteTab(hwnd_);
            taskbar->Release();
        }
        if (SUCCEEDED(com))
            CoUninitialize();
    }

    // Also for WM_PRINTCLIENT, so that the drawing can be read back.
    void paint_lines(HDC dc)
    {
        for (const auto& line : layout_.lines) {
            const int style = line.style == platform::LineStyle::inside_solid ? PS_INSIDEFRAME : PS_SOLID;
            const COLORREF colour = line.colour ? colour_ref(*line.colour) : GetSysColor(COLOR_WINDOWTEXT);
            const int width = std::max(1, scale(line.width_pixels, dpi_, USER_DEFAULT_SCREEN_DPI));
            // A wide pen is centred on its points; the line grows below (or
            // right of) them instead, so that it does not cover a line drawn
            // just above it, as in the About box's sunken separator.
            const bool flat = std::abs(line.x2 - line.x1) >= std::abs(line.y2 - line.y1);
            const int dx = flat ? 0 : width / 2, dy = flat ? width / 2 : 0;
            HPEN pen = CreatePen(style, width, colour);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, to_pixels(line.x1, dpi_) + dx, to_pixels(line.y1, dpi_) + dy, nullptr);
            LineTo(dc, to_pixels(line.x2, dpi_) + dx, to_pixels(line.y2, dpi_) + dy);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }

    // Like a dialog, the focused push button looks like the default one,
    // and the layout's default button looks so again once the focus leaves
    // the buttons.
    void focus_moved(HWND control)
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
    bool click(std::string_view name)
    {
        auto found = handlers_.find(std::string(name));
        if (found == handlers_.end() || !found->second)
            return false;
        platform::Handler handler = found->second;
        handler();
        return true;
    }

    bool click_button(HWND button)
    {
        const auto* placed = control_by_hwnd(button);
        if (!placed || placed->hwnd != button || placed->layout->kind != ControlKind::button ||
            !IsWindowEnabled(button))
            return false;
        return click(placed->layout->name);
    }

    platform::Layout layout_;
    DWORD style_ = 0, ex_style_ = 0;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT font_ = nullptr;
    IconHandle big_icon_, small_icon_;
    std::vector<IconHandle> pictures_;
    std::vector<PlacedControl> controls_;
    std::vector<PlacedMenuItem> menu_items_;
    HWND default_button_ = nullptr;
    HWND look_default_ = nullptr;
    std::string_view cancel_button_;
    HWND focus_ = nullptr;
    std::unordered_map<std::string, platform::Handler> handlers_;
    platform::Handler close_handler_;
};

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
        if (close_handler_) {
            platform::Handler handler = close_handler_;
            handler();
        }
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
        if (placed && placed->layout->text_colour)
            SetTextColor(dc, colour_ref(*placed->layout->text_colour));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(hwnd_, focus))
                focus_ = focus;
        }
        else if (focus_ && IsWindow(focus_)) {
            SetFocus(focus_);
        }
        return 0;
    case WM_SETFOCUS:
        if (focus_ && IsWindow(focus_))
            SetFocus(focus_);
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wparam);
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        lay_out();
        return 0;
    }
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

Win32Window* window_of(HWND hwnd)
{
    if (!hwnd || !window_atom || GetClassWord(hwnd, GCW_ATOM) != window_atom)
        return nullptr;
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

WindowSystem::WindowSystem()
{
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (!window_atom) {
        WNDCLASSEXW window{};
        window.cbSize = sizeof window;
        window.lpfnWndProc = window_proc;
        window.hInstance = module();
        window.hIcon = static_cast<HICON>(
            LoadImageW(module(), MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
        window.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        window.lpszClassName = window_class;
        window_atom = RegisterClassExW(&window);
    }
}

WindowSystem::~WindowSystem() = default;

std::unique_ptr<platform::Window> WindowSystem::create_window(const platform::Layout& layout)
{
    return std::make_unique<Win32Window>(layout);
}

void WindowSystem::message_box(std::string_view caption, std::string_view text)
{
    MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_TASKMODAL);
}

namespace {

void route(MSG& message)
{
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (window_of(root) && IsDialogMessageW(root, &message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

int WindowSystem::run()
{
    MSG message;
    while (!quit_requested_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1)
            break;
        route(message);
    }
    quit_requested_ = false;
    return exit_code_;
}

bool WindowSystem::dispatch_one()
{
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (message.message == WM_QUIT)
        quit_requested_ = true;
    else
        route(message);
    return true;
}

void WindowSystem::quit()
{
    quit_requested_ = true;
    PostQuitMessage(exit_code_);
}

HWND find_control(HWND window, std::string_view name)
{
    auto* self = window_of(window);
    const auto* placed = self ? self->control_by_name(name) : nullptr;
    return placed ? placed->hwnd : nullptr;
}

UINT find_menu_item(HWND window, std::string_view name)
{
    auto* self = window_of(window);
    return self ? self->menu_id(name) : 0;
}

std::string control_name(HWND control)
{
    auto* self = window_of(GetAncestor(control, GA_ROOT));
    const auto* placed = self ? self->control_by_hwnd(control) : nullptr;
    return placed ? std::string(placed->layout->name) : std::string();
}

std::string focus_name(HWND window)
{
    auto* self = window_of(window);
    return self ? control_name(self->focus_control()) : std::string();
}

}  // namespace platform::win32
