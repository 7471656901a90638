"""What the program's windows ask of each compositor, read from its protocol log and from what the compositor
itself tells: its name, a fixed size in the window geometry's coordinates, the output's scale, and KWin's task bar
and switcher."""

import pytest

from support.procs import wait_until
from support.wayland import ABOUT_TITLE, MAIN_TITLE, desktops

# The client area of the main window, in pixels at 96 DPI.
CLIENT_WIDTH, CLIENT_HEIGHT = 505, 335


def fixed_limits(program, title):
    """The window's last limits and geometry, once they are one size (waited for: Qt sends its own first)."""
    window = program.window(title)

    def fixed():
        low, high, geometry = program.log.limits(window)
        return geometry is not None and low == high == geometry

    wait_until(fixed, 10)
    return program.log.limits(window)


@pytest.mark.parametrize("compositor", desktops("weston"), indirect=True)
def test_named_talvane_whatever_its_file_is_called(compositor, launch, build, tmp_path):
    # Started under another name, with Qt's own choice of platform and no X server to fall back on.
    renamed = tmp_path / "renamed-talvane"
    renamed.write_bytes(build.program.read_bytes())
    renamed.chmod(0o755)
    program = launch(renamed, platform=None)
    assert program.log.requests("xdg_toplevel.set_app_id") == ['"talvane"']
    assert program.log.requests("xdg_toplevel.set_title")[:1] == [f'"{MAIN_TITLE}"']
    assert program.running(), program.log.text()


@pytest.mark.parametrize("compositor", desktops("weston", "mutter", "kwin"), indirect=True)
def test_first_asks_for_the_layout_size(program):
    # Qt's own limits, the client area's size and the menu bar's above it, in logical pixels whatever the
    # output's scale.
    toplevel = program.window(MAIN_TITLE).toplevel
    low = program.log.requests("xdg_toplevel.set_min_size", on=toplevel)[:1]
    high = program.log.requests("xdg_toplevel.set_max_size", on=toplevel)[:1]
    assert low and high, "no size limits sent"
    assert low == high, f"not fixed in size: {low[0]} to {high[0]}"
    width, height = (int(v) for v in low[0].split(", "))
    assert width == CLIENT_WIDTH
    assert height > CLIENT_HEIGHT, f"{height} high: no room for the menu bar above the client area"


@pytest.mark.parametrize("compositor", desktops("weston", "mutter", "kwin", "kwin-x11"), indirect=True)
def test_main_window_fixed_at_its_window_geometry(program):
    # The size limits are one size, that of the window geometry it sends: Qt's title bar and edges included where
    # Qt draws them (Qt itself sends the client area's).
    low, high, geometry = fixed_limits(program, MAIN_TITLE)
    assert geometry is not None, "no window geometry sent"
    assert low == high == geometry, f"limits {low} to {high} against a window geometry of {geometry}"


@pytest.mark.needs("input")
@pytest.mark.parametrize("compositor", desktops("mutter", "kwin-x11"), indirect=True)
def test_about_box_fixed_at_its_window_geometry(program, seat):
    seat.help_about_by_keys()
    low, high, geometry = fixed_limits(program, ABOUT_TITLE)
    assert geometry is not None, "no window geometry sent"
    assert low == high == geometry, f"limits {low} to {high} against a window geometry of {geometry}"


@pytest.mark.parametrize("compositor", desktops("weston", "mutter", "kwin"), indirect=True)
def test_drawn_at_the_output_scale(compositor, program):
    main = program.window(MAIN_TITLE)
    wait_until(lambda: program.log.scale(main) == compositor.scale, 10)
    assert program.log.scale(main) == compositor.scale


# What KWin has of each window: the main window in the task bar and the switcher, the About box in neither, and
# neither maximisable, being of a fixed size.
KWIN_FLAGS = [
    pytest.param(MAIN_TITLE, dict(skipTaskbar=False, skipSwitcher=False, maximizable=False), id="main"),
    pytest.param(ABOUT_TITLE, dict(skipTaskbar=True, skipSwitcher=True, maximizable=False), id="about",
                 marks=pytest.mark.needs("input")),
]


@pytest.mark.parametrize("title,flags", KWIN_FLAGS)
@pytest.mark.parametrize("compositor", desktops("kwin", "kwin-x11"), indirect=True)
def test_kwin_task_bar_switcher_and_maximise(program, seat, title, flags):
    if title == ABOUT_TITLE:
        seat.help_about_by_keys()
    program.window(title)
    why = seat.wait_state(title, **flags)
    assert why is None, why


@pytest.mark.needs("input")
@pytest.mark.parametrize("compositor", desktops("kwin-x11"), indirect=True)
def test_about_box_asks_plasma_shell_to_stay_off_the_task_bar(program, seat):
    seat.help_about_by_keys()
    about = program.window(ABOUT_TITLE)
    wanted = ["get_surface", "set_skip_taskbar(1)", "set_skip_switcher(1)"]
    wait_until(lambda: program.log.plasma(about.surface)[:3] == wanted, 10)
    assert program.log.plasma(about.surface)[:3] == wanted
    assert program.log.plasma(program.window(MAIN_TITLE).surface) == [], "the main window has a plasma surface"
