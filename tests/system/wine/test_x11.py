"""The Windows program on a real X display: its window tests where Wine's null driver cannot hold the window, the
accessibility and keyboard tests with no window manager and under one, the keyboard as the X server delivers
it, and the placement on two monitors."""

import re

import pytest

from support import display as displays
from support import wine
from support.procs import Background, wait_until
from support.x11 import Screen, xdotool

DPI_TESTS = ("^WindowTest\\.(LaidOutInPixelsOfTheSystemDpi|LinesAtTheSystemDpi|NoCaptionIsCut"
             "|TheComboBoxTextCentredInItsField|TheComboBoxArrowAtTheSystemDpi"
             "|ADpiChangeTakesTheSuggestedPlaceAtTheLayoutsSize)$")


def assert_ctest_passes(result, what):
    assert result.returncode == 0, f"{what}: ctest failed:\n{result.stdout[-20000:]}"


@pytest.mark.parametrize("dpi", [216, 240])
def test_window_tests_at_a_dpi_too_large_for_the_null_driver(windows_build, dpi):
    # At these DPIs the main window (1263 x 838 pixels inside its frame at 240) is larger than the screen of
    # Wine's null driver, which holds it to the screen: Wine's X11 driver on a larger screen instead.
    with displays.xvfb("2560x1600x24") as display, wine.Prefix("x11", display) as prefix:
        prefix.set_dpi(dpi)
        assert_ctest_passes(wine.ctest(prefix, windows_build.folder, "-j", "1", "-R", DPI_TESTS,
                                       TALVANE_EXPECTED_DPI=str(dpi)), f"window tests at {dpi} DPI")


# With no window manager Wine alone must give the keyboard back after a message box; under openbox, the window
# manager picks the window that gets the keyboard when a box closes.
@pytest.mark.parametrize("wine_desktop", ["none", "openbox"], indirect=True)
@pytest.mark.parametrize("selection", [pytest.param("^(Accessibility\\.|Messages/AfterAMessage\\.)",
                                                    id="accessibility-and-keyboard")])
def test_ctest_selection_on_x11(windows_build, wine_desktop, selection):
    _, prefix = wine_desktop
    # One at a time: programs on one display take the activation from each other.
    assert_ctest_passes(wine.ctest(prefix, windows_build.folder, "-j", "1", "-R", selection), selection)


def wait_for_focus(display, wid, timeout=20):
    """Waits until the X server's keyboard focus is on window wid; fails saying where it is instead."""
    def focus():
        # No window at all (the focus on the root, or none) is an answer xdotool fails on.
        answer = display.run("xdotool", "getwindowfocus", check=False).strip()
        return int(answer) if answer.isdigit() else "none"

    if not wait_until(lambda: focus() == wid, timeout):
        raise AssertionError(f"the keyboard is on window {focus()}, not on {wid}")


@pytest.mark.parametrize("wine_desktop", ["none", "openbox"], indirect=True)
def test_exit_leaves_the_keyboard_on_the_about_box(windows_build, wine_desktop, tmp_path):
    """File > Exit with the About box open, typed as the X server delivers keys: the About box then has the
    keyboard, and Esc closes it, which ends the program."""
    display, prefix = wine_desktop
    screen = Screen(display)
    program = Background(prefix.command(windows_build.program), tmp_path / "program.log", env=prefix.env)
    try:
        main = screen.wait_for_window(program, r"^Talvane 5\.01$", 60)
        wait_for_focus(display, main)
        xdotool(display, "key", "alt+h", "b")
        about = screen.wait_for_window(program, r"^About Talvane 5\.01$", 20)
        wait_for_focus(display, about)
        # Back to the main window: a click on its title bar (Wine's own, with no window manager), or the window
        # manager's activation.
        if prefix.managed:
            xdotool(display, "windowactivate", main)
        else:
            geometry = dict(re.findall(r"^(\w+)=(\d+)$", xdotool(display, "getwindowgeometry", "--shell", main),
                                       re.M))
            x, y = int(geometry["X"]) + int(geometry["WIDTH"]) // 2, int(geometry["Y"]) + 8
            xdotool(display, "mousemove", x, y, "click", "1")
        wait_for_focus(display, main)
        xdotool(display, "key", "alt+f", "x")
        wait_for_focus(display, about)
        xdotool(display, "key", "Escape")
        assert wait_until(lambda: not program.running(), 20), "Esc left the About box open"
    finally:
        program.stop()
        screen.close()


def test_placement_on_two_monitors(windows_build):
    # Xorg's dummy driver, whose RandR outputs Wine takes for monitors (Xvfb's RandR monitors it does not).
    why = displays.two_monitors_unavailable()
    if why:
        pytest.skip(why)
    with displays.xorg_two_monitors() as display, wine.Prefix("x11", display) as prefix:
        # Where the monitors are made, the test fails rather than skips when Wine does not see them.
        assert_ctest_passes(wine.ctest(prefix, windows_build.folder, "-j", "1", "-R",
                                       "^WindowTest\\.CentredOnTheMonitorTheUserWorksOn$", TALVANE_TWO_MONITORS="1"),
                            "placement on two monitors")
