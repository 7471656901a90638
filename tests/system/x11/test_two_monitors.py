"""Two 1280x1024 monitors side by side on one 2560x1024 screen, as RandR monitors (Xvfb has one output): the
window manager lists the whole screen as its work area, which says nothing of either monitor. The main window
opens on the monitor under the pointer, and the About box on the main window's, wherever the pointer is then."""

import pytest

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
