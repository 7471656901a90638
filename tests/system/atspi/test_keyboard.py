"""After each message box the window and the control that had the focus have it again, and Tab moves on from
that control; after the About box, the main window has the keyboard again."""

import pytest

from support.atspi import active_window_name, message_text, window
from support.procs import wait_until

# One after another, as a screen reader meets one program: two programs answering their readers at once on a
# loaded machine have had a menu close as it opened.
pytestmark = pytest.mark.xdist_group("atspi")

MAIN = "Talvane 5.01"
ABOUT = "About Talvane 5.01"

# The window, the Tabs from its first control to the button, the button, its message, where Tab goes next (past
# the disabled buttons, round to the first control at the end).
CASES = [
    pytest.param(MAIN, 1, "Dial", "No name has Been Selected.", "push button 'Add To Friends'", id="dial"),
    pytest.param(MAIN, 4, "Connect", "No one selected to Video Conference with.", "push button 'Listen'",
                 id="video-connect"),
    pytest.param(MAIN, 10, "Connect", "Could Not Connect to server.", "list 'Contacts'", id="server-connect"),
    pytest.param(ABOUT, 2, "System Info...", "System Information Is Unavailable At This Time", "push button 'OK'",
                 id="system-info"),
]


@pytest.fixture
def program(start_program, linux_build, atspi_desktop):
    # A hive naming a System Information tool that is not there: "System Info..." answers with its message.
    hive = atspi_desktop.folder / "hklm.reg"
    missing = atspi_desktop.folder / "missing" / "msinfo32"
    hive.write_bytes(("Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n"
                      f'"PATH"="{missing}"\r\n').encode())
    return start_program([linux_build.hive_program, hive])


@pytest.mark.parametrize("win, tabs, button, message, after", CASES)
def test_the_keyboard_comes_back_after_a_message(program, win, tabs, button, message, after):
    assert program.focus_is("list 'Contacts'"), program.focus()
    if win == ABOUT:
        program.choose_help_about()
        assert program.wait(lambda app: window(app, ABOUT)), "Help > About opens the About box"
        assert program.focus_is("push button 'OK'"), program.focus()
    program.key(*["Tab"] * tabs)
    assert program.focus_is(f"push button '{button}'"), program.focus()
    x_before = program.x_active()
    program.key("Return")
    box = program.wait(lambda app: window(app, "Talvane"))
    assert box and message_text(box) == [message]
    program.key("Return")
    assert program.wait(lambda app: window(app, "Talvane") is None), "Enter closes the message"
    assert program.wait(lambda app: active_window_name(app) == win), active_window_name(program.app())
    assert wait_until(lambda: program.x_active() == x_before, 10), \
        f"the X server gives the keyboard to {program.x_active()}, not {x_before} as before"
    assert program.focus_is(f"push button '{button}'"), program.focus()
    program.key("Tab")
    assert program.focus_is(after), program.focus()
    if win == ABOUT:
        # Closing the box gives the keyboard back to the main window, at the list it was opened from.
        program.key("Escape")
        assert program.wait(lambda app: window(app, ABOUT) is None), "Esc closes the About box"
        assert program.wait(lambda app: active_window_name(app) == MAIN), active_window_name(program.app())
        assert program.focus_is("list 'Contacts'"), program.focus()
        program.key("Tab")
        assert program.focus_is("push button 'Dial'"), program.focus()

