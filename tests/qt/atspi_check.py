#!/usr/bin/python3
"""The running program as a screen reader reads it over AT-SPI, with the keys a user presses (xdotool).

    atspi_check.py controls PID     name, role and states of every control of both windows and of a message box,
                                    and the list's focus item
    atspi_check.py keyboard PID     after each message box, the window and the control that had the focus have it
                                    again, and Tab moves on from that control; after the About box, the main
                                    window has the keyboard again

AT_SPI_BUS_ADDRESS names the test's own accessibility bus. Prints one line per check and "N passed, N failed".
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MAIN = "Talvane 5.01"
ABOUT = "About Talvane 5.01"
LIST_ITEM = "Error. Not connected."

# States a control has (+) and has not (-), by kind.
ENABLED = ({"enabled", "sensitive", "focusable", "showing", "visible"}, {"is default", "selected"})
DISABLED = ({"showing", "visible"}, {"enabled", "sensitive", "focused", "is default"})
LABEL = ({"showing", "visible"}, {"focusable", "focused"})

# The main window's client area in tab order of its layout: role, name, states.
MAIN_CONTROLS = [
    ("list", "Contacts", ENABLED),
    ("push button", "Dial", ENABLED),
    ("push button", "Hang Up", DISABLED),
    ("push button", "Add To Friends", ENABLED),
    ("panel", "Video", ENABLED),
    ("push button", "Connect", ENABLED),
    ("push button", "Disconnect", DISABLED),
    ("push button", "Listen", ENABLED),
    ("push button", "Speak", ENABLED),
    ("push button", "Ignore", ENABLED),
    ("push button", "UnIgnore", ENABLED),
    ("combo box", "Conference server", ({"enabled", "focusable", "expandable", "showing"}, {"expanded"})),
    ("push button", "Connect", ENABLED),
    ("push button", "Disconnect", DISABLED),
]
MAIN_MENUS = [("File", ["Exit"]), ("Help", ["About"])]
DESCRIPTION = (
    "Finally it's here, now you can dial up distant countries for the price of a local phone call to your isp. "
    "In version 5, we have included our new feature, Video Conferencing, and all you need is a webcam. "
    "We hope you enjoy."
)
ABOUT_CONTROLS = [
    ("image", "Talvane", ENABLED),
    ("label", "Talvane ", LABEL),
    ("label", "Version 5.01", LABEL),
    ("label", DESCRIPTION, LABEL),
    ("push button", "OK", ({"enabled", "focusable", "focused", "is default"}, set())),
    ("push button", "System Info...", ENABLED),
]

passed = 0
failed = 0


def check(ok, what):
    global passed, failed
    if ok:
        passed += 1
        print(f"  ok    {what}", flush=True)
    else:
        failed += 1
        print(f"  FAIL  {what}", flush=True)
    return ok


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


events = []


def record(event):
    try:
        events.append((event.type, event.detail1, role(event.source), event.source.name))
    except Exception:  # the source may be gone already
        events.append((event.type, event.detail1, None, None))


def role(accessible):
    """The role's name, as at-spi2-core names it before 2.56, which calls a push button "button"."""
    if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return accessible.getRoleName()


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        pump(0.1)
    return condition()


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def children(accessible):
    # A child can go between the count and the fetch.
    found = (accessible.getChildAtIndex(i) for i in range(accessible.childCount))
    return [child for child in found if child is not None]


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def about_item_showing(accessible, depth=0):
    # Frame, menu bar, Help, its popup menu, About.
    for child in children(accessible):
        if role(child) == "menu item" and child.name == "About" and "showing" in states(child):
            return True
        if depth < 4 and about_item_showing(child, depth + 1):
            return True
    return False


def choose_help_about(app):
    """Help > About by its keys, once the main window has the keyboard, and the letter once the menu is up: on a
    busy machine either can take longer than a fixed pause."""
    wait_for(lambda: active_window_name(app) == MAIN, 5)
    key("alt+h")
    wait_for(lambda: about_item_showing(app), 5)
    key("b")


def window(app, name):
    for child in children(app):
        if child.name == name and "visible" in states(child):
            return child
    return None


def client_area(win):
    return next(c for c in children(win) if role(c) == "filler")


def focused(app):
    """The accessible that has the keyboard focus, searched through the program's visible windows."""

    def search(accessible):
        s = states(accessible)
        # Not the list's item, nor a panel of no name of the toolkit's own: the control itself.
        if "focused" in s and role(accessible) != "list item" and (role(accessible) != "panel" or accessible.name):
            return accessible
        if "showing" not in s and role(accessible) not in ("frame", "dialog", "alert"):
            return None
        for child in children(accessible):
            found = search(child)
            if found:
                return found
        return None

    for win in children(app):
        if "active" in states(win):
            return search(win)
    return None


def describe(accessible):
    return f"{role(accessible)} '{accessible.name}'" if accessible else "nothing"


def check_control(accessible, want_role, name, expected, where):
    have, have_not = expected
    got = states(accessible)
    check(
        role(accessible) == want_role and accessible.name == name,
        f"{where}: {want_role} '{name}' (got {describe(accessible)})",
    )
    check(have <= got and not (have_not & got), f"{where} '{name}': states {sorted(got)}")


def check_list_focus_item(listbox, when):
    items = children(listbox)
    focused_items = [i for i in items if "focused" in states(i)]
    check(
        [i.name for i in focused_items] == [LIST_ITEM],
        f"{when}: the list's focused item is '{LIST_ITEM}' (got {[i.name for i in focused_items]})",
    )
    selected = [i.name for i in items if "selected" in states(i)]
    check(selected == [], f"{when}: no item of the list is selected (got {selected})")


def message_text(box):
    return [c.name for c in children(box) if role(c) == "label" and "showing" in states(c)]


def check_message(app, text, opener):
    """Opens a message box by `opener`, checks it as a screen reader meets it, and closes it with Enter."""
    events.clear()
    opener()
    box = wait_for(lambda: window(app, "Talvane"))
    if not check(box is not None, f"message '{text}' opens"):
        return
    check(role(box) == "alert", f"message box role alert (got {role(box)})")
    labels = message_text(box)
    check(labels == [text], f"message box text {labels}")
    ok = focused(app)
    check(
        ok is not None and role(ok) == "push button" and ok.name == "OK" and "is default" in states(ok),
        f"message box: the focus on its default button OK (got {describe(ok)})",
    )
    check(
        wait_for(lambda: ("window:activate", 0, "alert", "Talvane") in events, 3),
        "message box announced as an alert window",
    )
    key("Return")
    check(wait_for(lambda: window(app, "Talvane") is None, 5), f"message '{text}' closed by Enter")


def controls(pid):
    app = wait_for(lambda: application(pid), 20)
    if not check(app is not None, f"program {pid} on the accessibility bus"):
        return
    main = wait_for(lambda: window(app, MAIN))
    check(main is not None and role(main) == "frame", f"main window: frame '{MAIN}' (got {describe(main)})")
    if main is None:
        return

    menubar = next((c for c in children(main) if role(c) == "menu bar"), None)
    got_menus = [(m.name, [i.name for i in children(m.getChildAtIndex(0))]) for m in children(menubar or main)
                 if role(m) == "menu item"]
    check(got_menus == MAIN_MENUS, f"main window menus {got_menus}")

    client = children(client_area(main))
    check(len(client) == len(MAIN_CONTROLS), f"main window: {len(MAIN_CONTROLS)} controls (got {len(client)})")
    for accessible, (want_role, name, expected) in zip(client, MAIN_CONTROLS):
        check_control(accessible, want_role, name, expected, "main window")
    check("focused" in states(client[0]), "main window opens with the focus in the list")

    listbox, combo = client[0], client[11]
    check_list_focus_item(listbox, "at start")

    # Tab away and back: the list's item is what gets the focus event, as a list box reports its focus item.
    key("Tab")
    wait_for(lambda: "focused" in states(client[1]), 3)
    events.clear()
    key("shift+Tab")
    # Orca speaks what the last focus event names.
    wait_for(lambda: ("object:state-changed:focused", 1, "list item", LIST_ITEM) in events, 3)
    pump(0.5)
    gained = [e[2:] for e in events if e[:2] == ("object:state-changed:focused", 1)]
    check(
        gained[-1:] == [("list item", LIST_ITEM)],
        f"Shift+Tab back into the list: the last focus event names its item '{LIST_ITEM}' (focus gained by {gained})",
    )
    check("focused" in states(listbox), "the list has the focus again")
    check_list_focus_item(listbox, "back in the list")

    # The combo box keeps its name when its text changes; the text is its value.
    edit = next((c for c in children(combo) if role(c) == "text"), None)
    if check(edit is not None, "the server box has its text field"):
        text = edit.queryText()
        check(text.getText(0, -1) == "Server", f"the server box's text is 'Server' (got '{text.getText(0, -1)}')")
        for _ in range(9):
            key("Tab")
        wait_for(lambda: focused(app) is not None and role(focused(app)) == "combo box", 3)
        got = describe(focused(app))
        check(got == "combo box 'Conference server'", f"Tab to the server box: {got}")
        key("Down")
        wait_for(lambda: text.getText(0, -1) != "Server", 3)
        check(
            text.getText(0, -1) == "conference1.example.net" and combo.name == "Conference server",
            f"after Down: name '{combo.name}', text '{text.getText(0, -1)}'",
        )
        for _ in range(2):
            key("Tab")  # round to the list again, past the disabled Disconnect

    check_message(app, "No name has Been Selected.", lambda: (key("Tab"), key("Return")))

    events.clear()
    choose_help_about(app)
    about = wait_for(lambda: window(app, ABOUT))
    check(about is not None and role(about) == "dialog", f"About box: dialog '{ABOUT}' (got {describe(about)})")
    if about is None:
        return
    check(
        wait_for(lambda: ("window:activate", 0, "dialog", ABOUT) in events, 3),
        "About box announced as a dialog window when it opens",
    )
    client = children(client_area(about))
    check(len(client) == len(ABOUT_CONTROLS), f"About box: {len(ABOUT_CONTROLS)} controls (got {len(client)})")
    for accessible, (want_role, name, expected) in zip(client, ABOUT_CONTROLS):
        check_control(accessible, want_role, name, expected, "About box")
    sysinfo = client[-1].queryAction()
    bindings = [sysinfo.getKeyBinding(i) for i in range(sysinfo.nActions)
                if sysinfo.getName(i) == "Press"]
    check(bindings == ["Alt+S"], f"System Info... is pressed by Alt+S (got {bindings})")
    key("Escape")
    check(wait_for(lambda: window(app, ABOUT) is None, 5), "Esc closes the About box")


def active_window_name(app):
    for win in children(app):
        if "active" in states(win):
            return win.name
    return None


def keyboard(pid, x_active):
    app = wait_for(lambda: application(pid), 20)
    if not check(app is not None, f"program {pid} on the accessibility bus"):
        return
    wait_for(lambda: window(app, MAIN))
    wait_for(lambda: focused(app) is not None and role(focused(app)) == "list", 5)
    cases = [
        # The window, Tabs from its first control to the button, the button, its message, where Tab goes next
        # (past the disabled buttons, round to the first control at the end).
        (MAIN, ["Tab"], "Dial", "No name has Been Selected.", ("push button", "Add To Friends")),
        (MAIN, ["Tab"] * 4, "Connect", "No one selected to Video Conference with.", ("push button", "Listen")),
        (MAIN, ["Tab"] * 10, "Connect", "Could Not Connect to server.", ("list", "Contacts")),
        (ABOUT, ["Tab", "Tab"], "System Info...", "System Information Is Unavailable At This Time",
         ("push button", "OK")),
    ]
    for win, keys, button, message, after in cases:
        if win == ABOUT:
            choose_help_about(app)
            if not check(wait_for(lambda: window(app, ABOUT)) is not None, "Help > About opens the About box"):
                return
            wait_for(lambda: describe(focused(app)) == "push button 'OK'", 5)
        for k in keys:
            key(k)
            pump(0.05)
        got = wait_for(lambda: describe(focused(app)) == f"push button '{button}'", 3)
        if not check(got, f"{win}: the focus on {button} (got {describe(focused(app))})"):
            return
        x_before = x_active()
        key("Return")
        box = wait_for(lambda: window(app, "Talvane"))
        if not check(box is not None and message_text(box) == [message], f"{button}: message '{message}'"):
            return
        key("Return")
        check(wait_for(lambda: window(app, "Talvane") is None, 5), "the message closed by Enter")
        check(wait_for(lambda: active_window_name(app) == win, 5),
              f"after the message: '{win}' active again (got '{active_window_name(app)}')")
        check(wait_for(lambda: x_active() == x_before, 5),
              f"after the message: the X server gives the keyboard to the same window "
              f"({x_active()}, before {x_before})")
        check(wait_for(lambda: describe(focused(app)) == f"push button '{button}'", 3),
              f"after the message: the focus on {button} again (got {describe(focused(app))})")
        key("Tab")
        check(wait_for(lambda: describe(focused(app)) == f"{after[0]} '{after[1]}'", 3),
              f"Tab then moves on to {after[0]} '{after[1]}' (got {describe(focused(app))})")
        if win == MAIN and after[0] != "list":
            # Back to the list, the first control, for the next case.
            for _ in range(len(MAIN_CONTROLS)):
                if describe(focused(app)) == "list 'Contacts'":
                    break
                key("Tab")
                wait_for(lambda: focused(app) is not None, 2)
        if win == ABOUT:
            # Closing the box gives the keyboard back to the main window, at the list it was opened from.
            key("Escape")
            check(wait_for(lambda: window(app, ABOUT) is None, 5), "Esc closes the About box")
            check(wait_for(lambda: active_window_name(app) == MAIN, 5),
                  f"after the About box: '{MAIN}' active again (got '{active_window_name(app)}')")
            check(wait_for(lambda: describe(focused(app)) == "list 'Contacts'", 3),
                  f"after the About box: the focus in the list again (got {describe(focused(app))})")
            key("Tab")
            check(wait_for(lambda: describe(focused(app)) == "push button 'Dial'", 3),
                  f"Tab then moves on to Dial (got {describe(focused(app))})")


def x_active_window():
    """The window that has the keyboard: the window manager's active window, or the X input focus without one."""
    for command in (["xdotool", "getactivewindow"], ["xdotool", "getwindowfocus", "-f"]):
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode == 0 and result.stdout.strip():
            return result.stdout.strip()
    return None


def main():
    mode, pid = sys.argv[1], int(sys.argv[2])
    for kind in ("object:state-changed:focused", "window:activate"):
        pyatspi.Registry.registerEventListener(record, kind)
    if mode == "controls":
        controls(pid)
    elif mode == "keyboard":
        keyboard(pid, x_active_window)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print(f"atspi-{mode}: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
