// A user at the keyboard and mouse of the running program, so that one suite
// of behaviour tests runs on every window-system backend. Windows are found
// by caption, controls and menu items by their names in the layouts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ui {

// Device-independent pixels (1/96 inch); control rectangles are relative to
// the client area of their window, a client area's left and top are on the
// screen.
struct Rect {
    int left, top, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct ControlView {
    platform::ControlKind kind;
    // As in the layout, "&" included; a combo box's edit text, a list box's
    // selected item (empty when none is selected).
    std::string text;
    Rect rect;
    bool enabled;
    std::vector<std::string> items = {};  // list box and combo box
};

struct MenuView {
    std::string caption;
    std::vector<std::string> items;
};

struct Message {
    std::string caption;
    std::string text;
};

enum class Key { tab, shift_tab, enter, escape, space, down };  // down: next item of a list or combo box

class Driver {
public:
    virtual ~Driver() = default;

    // The shell's start-up: the main window shown, events handled until idle.
    virtual void start() = 0;
    // False once the shell has ended the run.
    virtual bool running() = 0;

    // Captions of the program's visible top-level windows, front to back.
    virtual std::vector<std::string> windows() = 0;
    virtual Rect client_area(std::string_view window) = 0;
    virtual std::optional<ControlView> control(std::string_view window, std::string_view name) = 0;
    virtual std::vector<MenuView> menu_bar(std::string_view window) = 0;
    // Name of the control that has the focus in the given window.
    virtual std::string focus(std::string_view window) = 0;

    // Input as a user gives it, through the platform's own input path, so
    // that modality and disabled controls apply. Keys go to the active window.
    virtual void click(std::string_view window, std::string_view name) = 0;
    virtual void press(Key key) = 0;
    virtual void alt(char letter) = 0;                // Alt with a letter: an access key
    virtual void type(char letter) = 0;               // a plain letter, as inside an open menu
    virtual void close(std::string_view window) = 0;  // the close box
    virtual void activate(std::string_view window) = 0;
    // Minimised as the window manager does it, whether or not the window has
    // a minimise button.
    virtual void minimise(std::string_view window) = 0;
    virtual bool minimised(std::string_view window) = 0;
    // Why the program cannot bring its own windows forward on this desktop;
    // empty where it can.
    virtual std::string no_activation_by_the_program() { return {}; }

    // Runs `action`; every message box it opens is recorded, `while_open`
    // runs while the box is up, then the box is dismissed with its OK.
    virtual std::vector<Message> answering_messages(const std::function<void()>& action,
                                                    const std::function<void()>& while_open = {}) = 0;
};

// The driver of the backend this test binary was built with. It runs the
// program in process with the given non-window services.
std::unique_ptr<Driver> make_driver(platform::Registry& registry, platform::ProcessStarter& processes,
                                    platform::FileTest& files);

}  // namespace ui
