// What the files of the Windows window system share: the window classes,
// pictures, pixel sums and the window object itself. Not for outside the
// backend: the tests and the test driver go through test_hooks.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/handlers.h"
#include "platform/picture_box_edge.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

inline constexpr wchar_t window_class[] = L"TalvaneWindow";
inline constexpr int first_control_id = 100;  // clear of IDOK and IDCANCEL
inline constexpr UINT first_menu_id = 1000;
// The notification a picture box sends its parent when it takes the focus.
inline constexpr WORD picture_set_focus = 0x7001;
// The picture box's sunken edge, in pixels, is kept in its window's extra
// bytes: the left, top, right and bottom side at these indexes.
inline constexpr int picture_edge_indexes[] = {0, sizeof(LONG_PTR), 2 * sizeof(LONG_PTR), 3 * sizeof(LONG_PTR)};
inline constexpr int picture_extra_bytes = 4 * sizeof(LONG_PTR);

inline HINSTANCE module()
{
    return GetModuleHandleW(nullptr);
}

inline int scale(int value, UINT dpi, int per)
{
    return MulDiv(value, static_cast<int>(dpi), per);
}

inline int to_pixels(int twips, UINT dpi)
{
    return scale(twips, dpi, platform::twips_per_inch);
}

// The DPI a window is made for before its own is known: on a desktop of one
// monitor, or of monitors alike, it is the one it gets.
inline UINT system_dpi()
{
    const UINT dpi = GetDpiForSystem();
    return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

inline COLORREF colour_ref(const platform::Rgb& rgb)
{
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// window_classes.cpp
void register_window_class();
void register_picture_class();
class Win32Window;
// The window object of a top-level window of this backend, else null.
Win32Window* window_of(HWND hwnd);

// picture_box.cpp
LRESULT CALLBACK picture_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// window_messages.cpp
LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// window.cpp: the shell's task bar list, for a window kept off the task bar.
void set_in_taskbar(HWND window, bool shown);

// A window manager picks the window that gets the keyboard when the one
// that has it closes, and passes over windows kept off the task bar: for as
// long as this lives, `next` (when it is kept off) is on the task bar.
class HandOver {
public:
    explicit HandOver(HWND next);
    ~HandOver();
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

private:
    HWND next_ = nullptr;
};

// pictures.cpp: a picture of the layouts at a size in pixels, or null. Each
// is made once and kept for the life of the process, shared by the window
// class and the windows.
HICON shared_picture(platform::Picture picture, int size);

// What a picture box is made with: its first frame is then already the
// right one.
struct PictureBoxStart {
    HICON picture = nullptr;
    platform::Sides edge;
};

// picture_box.cpp: a new edge for a picture box, as on WM_DPICHANGED.
void set_picture_edge(HWND picture_box, const platform::Sides& edge);

struct PlacedControl {
    const platform::Control* layout;
    HWND hwnd = nullptr;
    int id = 0;
};

struct PlacedMenuItem {
    std::string_view name;
    UINT id;
};

// A top-level window made from a layout. Made and shown in window.cpp, its
// sizes and places at its DPI in window_layout.cpp, its messages in
// window_messages.cpp.
class Win32Window : public platform::Window {
public:
    explicit Win32Window(const platform::Layout& layout);
    ~Win32Window() override;

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void show() override;
    void bring_to_front() override;
    void on_click(std::string_view name, platform::Handler handler) override;
    void on_close(platform::Handler handler) override;

    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);

    const PlacedControl* control_by_name(std::string_view name) const;
    const PlacedControl* control_by_hwnd(HWND hwnd) const;
    UINT menu_id(std::string_view name) const;
    HWND focus_control() const;

    void attach(HWND hwnd) { hwnd_ = hwnd; }
    bool in_taskbar() const { return layout_.in_taskbar; }

private:
    HMENU build_menu();
    void create_controls();
    HWND create_control(const platform::Control& control, int id);
    void use_dpi_resources();
    int picture_size() const;
    RECT picture_box_twips(const platform::Control& control, bool with_picture) const;
    platform::PictureBoxPixels picture_box_pixels(const platform::Control& control, bool with_picture) const;
    RECT control_rect(const platform::Control& control, bool with_picture) const;
    SIZE frame_size(UINT dpi) const;
    bool fit_frame(bool sized);
    void lay_out();
    void place_around(const RECT& around, SIZE size);
    void dpi_changed(UINT dpi, const RECT& suggested);
    static void fit_combo_field(HWND combo, int height);
    static void fit_combo_height(HWND combo, int height);
    void centre();
    void remove_from_taskbar();
    void paint_lines(HDC dc);
    void focus_moved(HWND control);
    bool click(std::string_view name);
    bool click_button(HWND button);

    platform::Layout layout_;
    DWORD style_ = 0, ex_style_ = 0;
    HWND hwnd_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT font_ = nullptr;
    std::vector<PlacedControl> controls_;
    std::vector<PlacedMenuItem> menu_items_;
    HWND default_button_ = nullptr;
    HWND look_default_ = nullptr;
    std::string_view cancel_button_;
    HWND focus_ = nullptr;
    platform::Handlers handlers_;
    platform::Handler close_handler_;
};

}  // namespace platform::win32
