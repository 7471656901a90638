"""Where the Windows program's windows are seen under the X11 window managers of the desktops: the frame the
window manager draws, measured from X (the client's place and _NET_FRAME_EXTENTS), centred on the work area of
one monitor, or on the monitor the user works on of two."""

import pytest

from support import display as displays
from support import window_managers
from support.procs import Background, wait_until
from support.x11 import Screen, xdotool
from support.x11_desktop import ABOUT_TITLE, MAIN_TITLE, assert_centred, assert_placed_once, gaps

# What Wine 8 leaves out of its X window for the window manager's frame to replace, at 96 DPI: its caption
# (19 px) over a dialog frame of 3 px on each side, as GetWindowRect and GetClientRect give them under Wine for
# a window with a caption and no menu (384,322-895,701 around a 505x354 client at 387,344).
WINE_FRAME = (3, 3, 22, 3)  # left, right, top, bottom

SECOND_MONITOR = (1280, 0, 1280, 1024)


def grown(rect, sides):
    x, y, w, h = rect
    left, right, top, bottom = sides
    return x - left, y - top, w + left + right, h + top + bottom


def centred(frame, area):
    left, right, top, bottom = gaps(frame, area)
    return left >= 0 and top >= 0 and abs(left - right) <= 1 and abs(top - bottom) <= 1


def client_rect(screen, wid):
    window = screen.window(wid)
    geometry = window.get_geometry()
    origin = window.translate_coords(screen.root, 0, 0)
    return -origin.x, -origin.y, geometry.width, geometry.height


def framed(screen, wm, wid, timeout=20):
    """Window wid's frame, client and extents once the window manager has framed it and placed it."""
    done = wait_until(lambda: screen.property(wid, "_NET_FRAME_EXTENTS") is not None and screen.held(wid), timeout)
    assert done, f"{wm} framed window {wid:#x} in no {timeout} s"
    return screen.frame(wid), client_rect(screen, wid), screen.property(wid, "_NET_FRAME_EXTENTS")


def frame_not_centred(what, screen, wm, wid, area):
    """Fails unless the frame the user sees is centred on area within 1 px, or is off only by what Wine keeps
    from the program; then returns what that is. The program did all it can see to do where Wine's rectangle,
    which holds Wine's caption and borders where the window manager draws its own, is centred and the window
    manager kept the client where Wine put it: the rest is Wine's, which tells a Windows program nothing of the
    window manager's frame, neither through DwmGetWindowAttribute (not implemented in Wine 8) nor by a move
    once the window is framed."""
    frame, client, extents = framed(screen, wm, wid)
    # Placed before it was shown: no second placement once the window manager has framed it.
    assert_placed_once(screen, f"{what} under {wm}", wid, frame)
    if centred(frame, area):
        return None
    wine_rect = grown(client, WINE_FRAME)
    kept = frame == grown(client, extents)
    if kept and centred(wine_rect, area):
        return (f"{what}: Wine's rectangle {wine_rect} is centred, but {wm}'s frame (extents {extents}, Wine's "
                f"{list(WINE_FRAME)}) is {frame}, gaps {gaps(frame, area)}")
    assert_centred(f"{what} under {wm} (client {client}, extents {extents}, Wine's rectangle {wine_rect})", frame,
                   area)
    return None


def activate(display, screen, wid):
    """The window made the active one with the keyboard, as a user's click does where the window manager kept
    it from a new window (KWin's focus stealing prevention)."""
    if not wait_until(lambda: screen.active() == wid and screen.focus() == wid, 5):
        xdotool(display, "windowactivate", "--sync", wid)
        assert wait_until(lambda: screen.active() == wid and screen.focus() == wid, 10), \
            f"window {wid:#x} not active (active {screen.active():#x}, focus {screen.focus():#x})"


def settle_two_monitors(display, screen, prefix):
    """The two monitors as Xorg was started with, the window manager's work areas made for them, and Wine
    reading both afresh: mutter sets the outputs to modes of its own as it starts, and a window manager before
    it on the display may have left its work areas."""
    displays.set_two_monitors(display)
    expected = {"_NET_WORKAREA": [0, 0, 2560, 1024], "_GTK_WORKAREAS_D0": [0, 0, 1280, 1024, 1280, 0, 1280, 1024]}

    def follow():
        found = {name: screen.property(screen.root.id, name) for name in expected}
        return all(value is None or value[:len(expected[name])] == expected[name] for name, value in found.items())

    assert wait_until(follow, 10), "the window manager's work areas did not follow the two monitors: " + \
        str({name: screen.property(screen.root.id, name) for name in expected})
    prefix.restart_server()


@pytest.fixture(params=["openbox", "mutter", "kwin"])
def wm_name(request):
    why = window_managers.unavailable(request.param)
    if why:
        pytest.skip(why)
    return request.param


@pytest.mark.parametrize("monitors", ["one-monitor", "two-monitors"])
def test_frame_centred_under_the_window_manager(windows_build, wm_name, monitors, request, tmp_path):
    display, prefix = request.getfixturevalue("managed_wine_one_monitor" if monitors == "one-monitor"
                                              else "managed_wine_two_monitors")
    wm = window_managers.WindowManager(wm_name, display)
    screen = Screen(display)
    program = None
    try:
        if monitors == "two-monitors":
            settle_two_monitors(display, screen, prefix)
            # The main window on the monitor under the pointer, the About box on the main window's.
            xdotool(display, "mousemove", 1900, 500)
        program = Background(prefix.command(windows_build.program), tmp_path / "program.log", env=prefix.env)
        main = screen.wait_for_window(program, MAIN_TITLE, 60)
        area = screen.work_area() if monitors == "one-monitor" else SECOND_MONITOR
        off = [frame_not_centred("main window", screen, wm_name, main, area)]
        activate(display, screen, main)
        if monitors == "two-monitors":
            xdotool(display, "mousemove", 300, 500)
        xdotool(display, "key", "alt+h", "b")
        about = screen.wait_for_window(program, ABOUT_TITLE, 20)
        off.append(frame_not_centred("About box", screen, wm_name, about, area))
        off = [why for why in off if why]
        if off:
            pytest.xfail(f"under {wm_name}, Wine reports no frame of the window manager's to the program: "
                         + "; ".join(off))
    finally:
        if program:
            program.stop()
        screen.close()
        wm.stop()
        wm.remove()
