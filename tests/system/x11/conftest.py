"""The program under the X11 window managers of the desktops, each on a private display, at scale 1 and 2.

`desktop` is one window manager at one scale (a parameter from support.x11_desktop.cases), started for one test
here and stopped after it; `program` is the program started on it, with its main window found."""

import pytest

from support.x11_desktop import Desktop


@pytest.fixture
def desktop(request, tmp_path):
    wm, scale = request.param
    started = Desktop(wm, scale, tmp_path)
    try:
        started.start()
        yield started
    finally:
        started.stop()


@pytest.fixture
def program(desktop, linux_build):
    """The program on the desktop, its main window viewable and, where a window manager keeps one, active."""
    return desktop.start_active_program(linux_build.program)
