"""Where the windows go, which on Wayland is the compositor's choice (a client has no way to ask for a place), and
what KWin's screen shows of them."""

import subprocess

import pytest

from support.procs import wait_until
from support.wayland import ABOUT_TITLE, MAIN_TITLE, SCREEN, desktops

WINDOWS = [pytest.param(MAIN_TITLE, id="main"), pytest.param(ABOUT_TITLE, id="about")]


@pytest.mark.needs("input")
@pytest.mark.parametrize("title", WINDOWS)
@pytest.mark.parametrize("compositor", desktops("mutter"), indirect=True)
def test_mutter_centres_the_window(compositor, program, seat, title):
    # Where mutter centres new windows (its center-new-windows setting, on by default in mutter 48).
    setting = compositor.setting("org.gnome.mutter", "center-new-windows")
    if setting != "true":
        pytest.skip(f"mutter centres no new window here (center-new-windows {setting}), and a client cannot ask it to")
    if title == ABOUT_TITLE:
        seat.help_about_by_keys()
    window = program.window(title)
    wait_until(lambda: program.log.limits(window)[2], 10)
    width, height = program.log.limits(window)[2]
    want = ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
    x, y = seat.settled_origin(title)
    assert abs(x - want[0]) <= 1 and abs(y - want[1]) <= 1, \
        f"'{title}' ({width}x{height}) at {x},{y}, not centred at {want[0]},{want[1]}"


def unique_colours(picture):
    return int(subprocess.run(["convert", picture, "-format", "%k", "info:"], check=True, capture_output=True,
                              text=True).stdout)


def screen_once_drawn(compositor, seat, title, path, timeout=10):
    """The whole screen into path, taken again until the compositor has drawn the window of that title (more than
    16 colours in its frame), which it may do some time after it has made the window active."""
    scale = compositor.scale

    def drawn():
        compositor.xvfb.run("import", "-window", "root", f"png:{path}")
        x, y, w, h = seat.state(title)["frame"]
        subprocess.run(["convert", path, "-crop", f"{w * scale}x{h * scale}+{x * scale}+{y * scale}", "+repage",
                        f"{path}.frame.png"], check=True)
        return unique_colours(f"{path}.frame.png") > 16

    wait_until(drawn, timeout, 0.2)


@pytest.mark.needs("input", "screen")
@pytest.mark.parametrize("compositor", desktops("mutter", "kwin-x11"), indirect=True)
def test_kwin_screen_shows_both_windows(compositor, program, seat, build, tmp_path):
    """Cuts each window's frame from KWin's screen, the main window before the About box opens, into
    build/linux/screenshots (the README's pictures); each shows a window, not the empty screen."""
    scale = compositor.scale
    shots = build.folder / "screenshots"
    shots.mkdir(exist_ok=True)
    program.window(MAIN_TITLE)
    assert seat.wait_state(MAIN_TITLE, active=True) is None, "the main window never became active"
    empty = tmp_path / "empty.png"
    screen_once_drawn(compositor, seat, MAIN_TITLE, tmp_path / "main.png")
    seat.help_about_by_keys()
    assert seat.wait_state(ABOUT_TITLE, active=True) is None, "the About box never became active"
    screen_once_drawn(compositor, seat, ABOUT_TITLE, tmp_path / "both.png")
    frames = {title: seat.state(title)["frame"] for title in (MAIN_TITLE, ABOUT_TITLE)}
    # The band of the screen above both windows, where none is.
    top = min(y for _, y, _, _ in frames.values())
    assert top > 0, f"a window at the top of the screen ({frames}): no empty band above them"
    for title, screen, name in ((MAIN_TITLE, "main.png", "main-window"), (ABOUT_TITLE, "both.png", "about-box")):
        x, y, w, h = frames[title]
        picture = shots / f"kwin-wayland-scale-{scale}-{name}.png"
        subprocess.run(["convert", tmp_path / screen, "-crop", f"{w * scale}x{h * scale}+{x * scale}+{y * scale}",
                        "+repage", picture], check=True)
        subprocess.run(["convert", tmp_path / screen, "-crop", f"{SCREEN[0] * scale}x{top * scale}+0+0", "+repage",
                        empty], check=True)
        assert unique_colours(empty) == 1, "the screen above the windows is not of one colour"
        assert unique_colours(picture) > 16, f"KWin's screen shows nothing at the frame of '{title}'"
