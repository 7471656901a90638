"""What the screen reader itself (Orca, 43 on Debian 12, 48 on Debian 13) says as the focus comes to the controls
that have no caption of their own: what each is, and the server box's text."""

import re

import pytest

from support import screen_reader as orca
from support.atspi import focused

pytestmark = pytest.mark.xdist_group("atspi")

# Tabs from the list, and what is to be heard, in either release's words: 43 says "Video canvas." and "Conference
# server editable combo box." then "Server.", 48 "Video canvas." and "Conference server combo box Server.".
CASES = [
    pytest.param(3, "Video", r"\bVideo\W+canvas\b", id="picture"),
    pytest.param(9, "Conference server", r"\bConference server\W+(editable )?combo box\W+Server\b", id="server-box"),
]
# Said as the focus comes, and again when asked where the focus is (Where Am I, the keypad's Enter).
ASKED = ["on-focus", "where-am-i"]


@pytest.fixture
def reader(atspi_desktop):
    why = orca.unavailable()
    if why:
        pytest.skip(why)
    try:
        screen_reader = orca.ScreenReader(atspi_desktop.display, atspi_desktop.folder)
    except RuntimeError as error:
        pytest.fail(str(error))
    yield screen_reader
    screen_reader.stop()


@pytest.fixture
def program(reader, start_program, linux_build):
    # Started after the reader, which then meets the window as it opens.
    return start_program([linux_build.program])


def heard(utterances):
    """What was said, without the echo of the keys typed (Tab, and the keypad's Enter)."""
    return " ".join(u for u in utterances if u.strip().lower() not in ("tab", "return"))


@pytest.mark.parametrize("asked", ASKED)
@pytest.mark.parametrize("tabs, name, said", CASES)
def test_said(program, reader, tabs, name, said, asked):
    if asked == "where-am-i" and name == "Video" and orca.version() < (48, 0):
        pytest.skip(f"orca {orca.version()}'s Where Am I on a canvas says its parent's role and its name, never its "
                    "own role")
    assert program.focus_is("list 'Contacts'"), program.focus()
    mark = reader.mark()
    program.key(*["Tab"] * tabs)
    # Whatever its role: the role is what the reader is to say.
    assert program.wait(lambda app: (focused(app) or {}).get("name") == name), program.focus()
    if asked == "where-am-i":
        # Once the reader has met the control: the question is about where the focus is now.
        assert reader.wait_for_words(mark, lambda words: name in heard(words)), reader.spoken()[mark:]
        mark = reader.mark()
        program.key("KP_Enter")
    words = reader.wait_for_words(mark, lambda words: re.search(said, heard(words)))
    assert re.search(said, heard(words)), f"orca {orca.version()} said {words}"
    # Its name once, not again as its value.
    assert heard(words).count(name) == 1, f"orca {orca.version()} said {words}"
