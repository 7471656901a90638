"""The Windows program and its tests under Wine's X11 driver, on a display of the test's own."""

import pytest

from support import display as displays
from support import wine


def window_manager(display, name):
    """The window manager a table names, started on display: None for "none"."""
    if name == "none":
        return None
    if name == "openbox":
        try:
            return displays.Openbox(display)
        except RuntimeError as why:
            pytest.fail(str(why))
    raise ValueError(name)


@pytest.fixture
def wine_desktop(request):
    """A Wine prefix drawing on a private Xvfb, with the window manager the test is parametrised with
    (indirectly: "none" or "openbox"). With one, the windows are its to manage, as on a desktop; with none, Wine
    manages them itself. Yields (display, prefix)."""
    wm = getattr(request, "param", "none")
    with displays.xvfb() as display:
        manager = window_manager(display, wm)
        try:
            with wine.Prefix("x11", display, managed=manager is not None) as prefix:
                yield display, prefix
        finally:
            if manager:
                manager.stop()
