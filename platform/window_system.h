// What the forms and the shell need from a window system: windows described
// as fixed layouts in twips, a modal message box and the event loop.
// Backends: platform/qt (Linux) and platform/win32 (Windows).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

inline constexpr int twips_per_inch = 1440;

struct Rgb {
    std::uint8_t red, green, blue;
};

enum class Border { fixed_single, fixed_dialog };

// Pictures are compiled into each backend from the same sources in app/icons.
enum class Picture { none, application_icon, about_picture };

enum class ControlKind { button, label, list_box, combo_box, picture_box };

enum class LineStyle { solid, inside_solid };

// The part a line plays in a sunken edge: the colour it takes from the user's
// scheme where its own cannot be seen.
enum class LineRole { plain, edge_shadow, edge_highlight };

// One control of a layout. Geometry is in twips inside the client area.
// `caption` is a button's caption, a label's text (always wrapped within the
// label's width) or a combo box's text; an "&" in a button caption marks its
// access key. `accessible_name` is what assistive technology calls a control
// that has no caption of its own (a combo box's text is its value, not its
// name); it is shown nowhere on screen.
struct Control {
    ControlKind kind;
    std::string_view name;
    std::string_view caption = {};
    std::string_view accessible_name = {};
    std::span<const std::string_view> items = {};  // list box and combo box
    int left = 0, top = 0, width = 0, height = 0;
    int tab_index = -1;  // -1: never takes the focus
    bool enabled = true;
    bool default_button = false;
    bool cancel_button = false;
    Picture picture = Picture::none;
    bool auto_size = false;  // a picture box that sizes itself to its picture
    std::optional<Rgb> text_colour = {};
};

// A line between two points in twips; no colour means the window system's
// default line colour.
struct Line {
    std::string_view name;
    int x1, y1, x2, y2;
    std::optional<Rgb> colour = {};
    int width_pixels = 1;
    LineStyle style = LineStyle::solid;
    LineRole role = LineRole::plain;
};

struct MenuItem {
    std::string_view name;
    std::string_view caption;
};

struct Menu {
    std::string_view name;
    std::string_view caption;
    std::span<const MenuItem> items;
};

struct Layout {
    std::string_view caption;
    Picture icon = Picture::none;
    int client_width = 0, client_height = 0;  // twips, below any menu bar
    Border border = Border::fixed_single;
    bool in_taskbar = true;
    std::span<const Menu> menus = {};
    std::span<const Control> controls = {};
    std::span<const Line> lines = {};
};

using Handler = std::function<void()>;

// A top-level window created from a layout: always fixed in size, without
// minimise and maximise buttons, with a close box, centred on the screen when
// created, and without an owner. Destroying the object destroys the window;
// that may happen from inside one of its own handlers, and a backend must
// cope with it.
class Window {
public:
    virtual ~Window() = default;

    // Shows the window modeless; the control with the lowest tab index
    // gets the focus the first time.
    virtual void show() = 0;
    virtual void bring_to_front() = 0;

    // Binds the click of a button, or the choice of a menu item, by name.
    virtual void on_click(std::string_view name, Handler handler) = 0;

    // The close box: the window stays until the handler destroys it.
    virtual void on_close(Handler handler) = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual std::unique_ptr<Window> create_window(const Layout& layout) = 0;

    // Modal to the whole application: one OK button, no icon. Returns once
    // the user has dismissed it.
    virtual void message_box(std::string_view caption, std::string_view text) = 0;

    // Runs events until quit(); returns the exit code.
    virtual int run() = 0;
    virtual void quit() = 0;
};

}  // namespace platform
