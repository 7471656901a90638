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


VIDEO_KEY = r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\System\CurrentControlSet\Control\Video"


def give_second_monitor_dpi(prefix, dpi):
    """Wine 10's DPI of its own for a display: an undocumented Dpi value in each adapter's key of the second
    display, which Wine writes as the session's first program starts and reads as each later one does."""
    listed = prefix._run(prefix.wine, "reg", "query", VIDEO_KEY, "/s", check=False).stdout
    for key in re.findall(r"^(HKEY_LOCAL_MACHINE\\.*\\0001)\s*$", listed, re.M):
        prefix.reg_add(key.replace("HKEY_LOCAL_MACHINE", "HKLM", 1), "Dpi", str(dpi), "REG_DWORD")


def monitors_seen(prefix, probe):
    """What Wine tells a plain per-monitor DPI aware program of its monitors: (rect, dpi, found) each, found
    when MonitorFromPoint at its centre gives it."""
    output = prefix._run(prefix.wine, probe).stdout
    return [((int(l), int(t), int(r), int(b)), int(dpi), found == "1")
            for l, t, r, b, dpi, found in re.findall(r"^monitor (-?\d+) (-?\d+) (-?\d+) (-?\d+) (\d+) ([01])",
                                                     output, re.M)]


def test_placement_on_two_monitors_of_different_dpi(windows_build):
    """The second monitor at 192 DPI, the primary at 96: the windows open on the monitor the user works on there
    too. What Wine cannot do of this, a plain program shows, and the test skips saying so."""
    why = displays.two_monitors_unavailable()
    if why:
        pytest.skip(why)
    probe = windows_build.folder / "test_monitor_probe.exe"
    with displays.xorg_two_monitors() as display, wine.Prefix("x11", display) as prefix:
        version = prefix._run(prefix.wine, "--version").stdout.strip()
        # The session's first program, after which the value is read.
        monitors_seen(prefix, probe)
        give_second_monitor_dpi(prefix, 192)
        seen = {rect: (dpi, found) for rect, dpi, found in monitors_seen(prefix, probe)}
        assert (0, 0, 1280, 1024) in seen and (1280, 0, 2560, 1024) in seen, f"{version} sees {seen}"
        dpi, found = seen[(1280, 0, 2560, 1024)]
        if dpi != 192:
            pytest.skip(f"{version} gives every monitor {seen[(0, 0, 1280, 1024)][0]} DPI (GetDpiForMonitor), the "
                        f"second {dpi}: no monitor has a DPI of its own")
        if not found:
            pytest.skip(f"{version} finds no monitor at the centre of the second, whose DPI is not the primary's "
                        "(MonitorFromPoint, in a plain program): a window placed by the monitor under the pointer "
                        "opens on the primary")
        assert_ctest_passes(wine.ctest(prefix, windows_build.folder, "-j", "1", "-R",
                                       "^WindowTest\\.CentredOnTheMonitorTheUserWorksOn$", TALVANE_TWO_MONITORS="1"),
                            "placement on two monitors of 96 and 192 DPI")
