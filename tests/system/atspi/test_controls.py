"""Every control of both windows and of a message box as a screen reader reads it: name, role and states, the
list's focus item, the events that announce a window."""

import pytest

from support.atspi import client_area, describe, focused, message_text, window

# One after another, as a screen reader meets one program: two programs answering their readers at once on a
# loaded machine have had a menu close as it opened.
pytestmark = pytest.mark.xdist_group("atspi")

MAIN = "Talvane 5.01"
ABOUT = "About Talvane 5.01"
LIST_ITEM = "Error. Not connected."

# States a control has and has not, by kind.
ENABLED = ({"enabled", "sensitive", "focusable", "showing", "visible"}, {"is default", "selected"})
DISABLED = ({"showing", "visible"}, {"enabled", "sensitive", "focused", "is default"})
LABEL = ({"showing", "visible"}, {"focusable", "focused"})

# The main window's client area in the tab order of its layout: role, name, states.
MAIN_CONTROLS = [
    ("list", "Contacts", ENABLED),
    ("push button", "Dial", ENABLED),
    ("push button", "Hang Up", DISABLED),
    ("push button", "Add To Friends", ENABLED),
    # An empty area to draw in: a screen reader says nothing of a focused panel but its name.
    ("canvas", "Video", ENABLED),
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


@pytest.fixture
def program(start_program, linux_build):
    return start_program([linux_build.program])


def controls_unlike(controls, table):
    """The controls that differ from the table's rows in role, name or states, described."""
    wrong = []
    if len(controls) != len(table):
        wrong.append(f"{len(controls)} controls, not {len(table)}: {[describe(c) for c in controls]}")
    for control, (role, name, (have, have_not)) in zip(controls, table):
        if (control["role"], control["name"]) != (role, name):
            wrong.append(f"{describe(control)} where {role} '{name}' belongs")
        elif not have <= control["states"] or have_not & control["states"]:
            wrong.append(f"{role} '{name}': states {sorted(control['states'])}, wanted {sorted(have)} and none of "
                         f"{sorted(have_not)}")
    return wrong


def list_focus(listbox):
    """The names of the list's focused and selected items."""
    items = listbox["children"]
    return ([i["name"] for i in items if "focused" in i["states"]],
            [i["name"] for i in items if "selected" in i["states"]])


def test_the_main_window_as_read(program):
    main = window(program.app(), MAIN)
    assert main["role"] == "frame"
    menubar = next(c for c in main["children"] if c["role"] == "menu bar")
    menus = [(m["name"], [i["name"] for i in m["children"][0]["children"]])
             for m in menubar["children"] if m["role"] == "menu item"]
    assert menus == MAIN_MENUS
    controls = client_area(main)["children"]
    assert controls_unlike(controls, MAIN_CONTROLS) == []
    assert "focused" in controls[0]["states"], "the main window opens with the focus in the list"
    # A list box reports its focus item, which is not selected.
    assert list_focus(controls[0]) == ([LIST_ITEM], [])


def test_shift_tab_back_into_the_list_announces_its_item(program):
    # What a screen reader speaks is what the last focus event names: the list's item.
    program.key("Tab")
    assert program.focus_is("push button 'Dial'")
    program.clear_events()
    program.key("shift+Tab")
    assert program.wait_for_event(("object:state-changed:focused", 1, "list item", LIST_ITEM))
    listbox = program.wait(lambda app: (lambda c: "focused" in c["states"] and c)(
        client_area(window(app, MAIN))["children"][0]))
    assert listbox, "the list has the focus again"
    gained = [e[2:] for e in program.events() if e[:2] == ("object:state-changed:focused", 1)]
    assert gained[-1:] == [("list item", LIST_ITEM)], f"focus gained by {gained}"
    assert list_focus(listbox) == ([LIST_ITEM], [])


def qt_at_least(app, major, minor):
    return tuple(int(n) for n in app["toolkit_version"].split(".")[:2]) >= (major, minor)


def test_the_server_box_keeps_its_name_when_its_text_changes(program):
    # The text is the combo box's value, not its name: in its editable text field, and, where Qt can give object
    # attributes (6.8), as its value text too, which a screen reader takes before a text field that does not say
    # it is single-line (Qt's never says so).
    def server_box(app):
        combo = client_area(window(app, MAIN))["children"][11]
        edit = next((c for c in combo["children"] if c["role"] == "text"), None)
        return (combo["name"], edit and edit["text"], edit and "editable" in edit["states"],
                combo["attributes"].get("valuetext"))

    app = program.app()
    value_text = qt_at_least(app, 6, 8)
    assert server_box(app) == ("Conference server", "Server", True, "Server" if value_text else None)
    program.key(*["Tab"] * 9)
    assert program.focus_is("combo box 'Conference server'"), program.focus()
    program.key("Down")
    assert program.wait(lambda app: server_box(app)[1] != "Server")
    host = "conference1.example.net"
    assert server_box(program.app()) == ("Conference server", host, True, host if value_text else None)


def test_a_message_box_as_met(program):
    program.clear_events()
    program.key("Tab", "Return")  # Dial, with no name chosen
    # Seen by its events before it is read: a program kept busy answering while its box opens may miss the box's
    # activation.
    assert program.wait_for_event(("object:state-changed:focused", 1, "push button", "OK")), "\n".join(map(str, program.events()))
    assert program.wait_for_event(("window:activate", 0, "alert", "Talvane")), "\n".join(map(str, program.events()))
    box = program.wait(lambda app: window(app, "Talvane"))
    assert box, "the message opens"
    assert box["role"] == "alert"
    assert message_text(box) == ["No name has Been Selected."]
    ok = focused(program.app())
    assert describe(ok) == "push button 'OK'" and "is default" in ok["states"], describe(ok)
    program.key("Return")
    assert program.wait(lambda app: window(app, "Talvane") is None), "Enter closes the message"


def test_the_about_box_as_read(program):
    program.clear_events()
    program.choose_help_about()
    about = program.wait(lambda app: window(app, ABOUT))
    assert about and about["role"] == "dialog", describe(about)
    assert program.wait_for_event(("window:activate", 0, "dialog", ABOUT)), "\n".join(map(str, program.events()))
    controls = client_area(about)["children"]
    assert controls_unlike(controls, ABOUT_CONTROLS) == []
    assert controls[-1]["bindings"] == ["Alt+S"], "System Info... is pressed by Alt+S"
    program.key("Escape")
    assert program.wait(lambda app: window(app, ABOUT) is None), "Esc closes the About box"
