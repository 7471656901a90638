"""Two 1280x1024 monitors side by side on one 2560x1024 screen, as RandR monitors (Xvfb has one output): the
window manager lists the whole screen as its work area, which says nothing of either monitor. The main window
opens on the monitor under the pointer, and the About box on the main window's, wherever the pointer is then."""

import pytest

from support.procs import wait_until
from support.x11 import xdotool
from support.x11_desktop import Desktop, assert_centred, assert_placed_once

SECOND_MONITOR = (1280, 0, 1280, 1024)


@pytest.fixture(params=["openbox", "mutter", "kwin"], ids=lambda wm: f"two-monitors-{wm}")
def two_monitors(request, tmp_path):
    desktop = Desktop(request.param, 1, tmp_path)
    try:
        desktop.start(screen_size="2560x1024x24")
        desktop.display.run("xrandr", "--setmonitor", "talvane-left", "1280/338x1024/270+0+0", "screen")
        desktop.display.run("xrandr", "--setmonitor", "talvane-right", "1280/338x1024/270+1280+0", "none")
        monitors = desktop.display.run("xrandr", "--listmonitors")
        assert "Monitors: 2" in monitors, monitors
        yield desktop
    finally:
        desktop.stop()


def test_windows_on_the_monitor_the_user_works_on(two_monitors, linux_build):
    desktop, screen = two_monitors, two_monitors.screen
    xdotool(desktop.display, "mousemove", 1900, 500)
    program = desktop.start_program(linux_build.program)
    first = desktop.framed(program.main)
    assert_placed_once(screen, "main window, pointer at 1900,500", program.main, first)
    assert_centred("main window on the second monitor", screen.frame(program.main), SECOND_MONITOR)
    if not program.wait_until_active(program.main, 5):
        program.xdotool("windowactivate", "--sync", program.main)
        assert program.wait_until_active(program.main), "the main window could not be activated"
    program.xdotool("mousemove", 300, 500)
    about = program.choose_help_about()
    first = desktop.framed(about)
    assert_placed_once(screen, "About box, pointer at 300,500", about, first)
    assert_centred("About box on the main window's monitor", screen.frame(about), SECOND_MONITOR)


# Qt's names for the two RandR monitors, and the factor each is given: a laptop's screen at 200% on the right.
SCALE_FACTORS = "talvane-left=1;talvane-right=2"


def client_size(screen, wid):
    geometry = screen.window(wid).get_geometry()
    return geometry.width, geometry.height


def moved_to(desktop, program, wid, x, y, size):
    """Moves window wid as the user drags it, by the window manager, and waits until the window system holds it
    at size; whether it came to that."""
    program.xdotool("windowmove", wid, x, y)
    return wait_until(lambda: client_size(desktop.screen, wid) == size, 10)


def test_laid_out_again_on_a_monitor_of_another_scale(two_monitors, linux_build):
    """Moved from the monitor at scale 1 to the one at 2 and back, the main window's 7575 twips are 505 and then
    1010 pixels across (15 and 7.5 twips to the pixel), and all else twice what it was; the About box, opened on
    the main window's monitor, is 382 or 764 across (5730 twips)."""
    desktop = two_monitors
    xdotool(desktop.display, "mousemove", 300, 500)
    program = desktop.start_program(linux_build.program, QT_SCREEN_SCALE_FACTORS=SCALE_FACTORS)
    desktop.framed(program.main)
    width, height = client_size(desktop.screen, program.main)
    assert width == 505, f"main window {width}x{height} at scale 1"
    assert moved_to(desktop, program, program.main, 1400, 100, (1010, 2 * height)), \
        f"main window on the monitor at scale 2: {client_size(desktop.screen, program.main)}, where " \
        f"{(1010, 2 * height)} are wanted"
    if not program.wait_until_active(program.main, 5):
        program.xdotool("windowactivate", "--sync", program.main)
        assert program.wait_until_active(program.main), "the main window could not be activated"
    about = program.choose_help_about()
    desktop.framed(about)
    assert wait_until(lambda: client_size(desktop.screen, about)[0] == 764, 10), \
        f"About box on the monitor at scale 2: {client_size(desktop.screen, about)}"
    about_height = client_size(desktop.screen, about)[1]
    assert moved_to(desktop, program, about, 100, 100, (382, about_height // 2)), \
        f"About box back at scale 1: {client_size(desktop.screen, about)}, where {(382, about_height // 2)} " \
        "are wanted"
    assert moved_to(desktop, program, program.main, 100, 100, (505, height)), \
        f"main window back at scale 1: {client_size(desktop.screen, program.main)}, where {(505, height)} " \
        "are wanted"
