"""The program's windows as each X11 window manager sees them from outside: where they are placed, which hints they
carry, how they stack, and that they keep their size whatever a user or a pager asks."""

import pytest
from Xlib import X

from support.procs import wait_until
from support.x11 import Screen
from support.x11_desktop import MANAGED, WINDOW_MANAGERS, assert_centred, assert_placed_once, cases, screenshot


@pytest.mark.parametrize("window", ["main", "about"])
@pytest.mark.parametrize("desktop", cases(WINDOW_MANAGERS), indirect=True)
def test_placed_once_centred_on_the_work_area(desktop, program, window):
    screen = desktop.screen
    wid = program.main if window == "main" else program.choose_help_about()
    first = desktop.framed(wid)
    assert_placed_once(screen, window, wid, first)
    assert_centred(window, screen.frame(wid), screen.work_area())
    screenshot(desktop, "main-window" if window == "main" else "about-box", wid)


@pytest.mark.parametrize("desktop", [pytest.param(("kwin-xwayland", 1), id="kwin-xwayland-scale1")], indirect=True)
def test_centred_at_each_start_on_kwin_xwayland(desktop, linux_build):
    """Where the window manager reads the program's hints in a race with it, once is not enough."""
    screen = desktop.screen
    for start in range(1, 9):
        program = desktop.start_active_program(linux_build.program)
        assert_centred(f"start {start}: main window", desktop.framed(program.main), screen.work_area())
        about = program.choose_help_about()
        assert_centred(f"start {start}: About box", desktop.framed(about), screen.work_area())
        program.process.stop()


@pytest.mark.parametrize("desktop", cases(MANAGED), indirect=True)
def test_about_box_off_the_task_bar_and_transient_for_nothing(desktop, program):
    screen = desktop.screen
    about = program.choose_help_about()
    assert screen.transient_for(about) is None, f"About box transient for {screen.transient_for(about):#x}"
    state = screen.atom_names(about, "_NET_WM_STATE")
    assert {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= set(state), f"About box state {state}"
    main_state = screen.atom_names(program.main, "_NET_WM_STATE")
    assert "_NET_WM_STATE_SKIP_TASKBAR" not in main_state, f"main window state {main_state}"


def stacking(screen, main, about):
    order = screen.stacking()
    return f"stacking bottom first {[hex(w) for w in order]}, main {main:#x}, About box {about:#x}"


@pytest.mark.parametrize("desktop", cases(MANAGED), indirect=True)
def test_click_on_the_main_window_raises_and_activates_it(desktop, program):
    screen, main = desktop.screen, program.main
    about = program.choose_help_about()
    assert wait_until(lambda: screen.above(about, main), 10), "About box not above the main window once opened; " \
        + stacking(screen, main, about)
    # Opened in full: the window manager has done with it before the click comes.
    assert program.wait_until_active(about), f"About box not active once opened (active {screen.active():#x})"
    mx, my, _, mh = screen.frame(main)
    ax, ay, aw, ah = screen.frame(about)
    # Left of the middle of the main window, at its edge: out of the centred About box.
    x, y = mx + 24 * desktop.scale, my + mh // 2
    assert not (ax <= x < ax + aw and ay <= y < ay + ah), f"{x},{y} of the main window lies under the About box"
    program.xdotool("mousemove", x, y, "click", 1)
    assert wait_until(lambda: screen.above(main, about), 10), "the click did not raise the main window; " \
        + stacking(screen, main, about)
    assert wait_until(lambda: screen.active() == main, 10), f"the click did not activate the main window " \
        f"(active {screen.active():#x})"


@pytest.mark.parametrize("desktop", cases(MANAGED), indirect=True)
def test_help_about_brings_back_the_minimised_about_box(desktop, program):
    """Help > About with the About box minimised makes that same box normal, active and on top. A window manager
    that will not minimise a box without a minimise button (mutter) leaves it behind the main window, which the
    click has just raised, and Help > About must bring it forward from there."""
    screen, main = desktop.screen, program.main
    about = program.choose_help_about()
    program.xdotool("windowminimize", about)
    if not wait_until(lambda: screen.icccm_state(about) == "Iconic", 5):
        allowed = screen.atom_names(about, "_NET_WM_ALLOWED_ACTIONS")
        print(f"the window manager keeps the About box normal when asked to minimise it (allowed: {allowed})")
        program.xdotool("mousemove", *screen.frame(main)[:2], "mousemove_relative", 24 * desktop.scale,
                        screen.frame(main)[3] // 2, "click", 1)
        assert screen.icccm_state(about) == "Normal" and wait_until(lambda: screen.above(main, about), 10), \
            f"About box left {screen.icccm_state(about)} and not behind the main window; " \
            + stacking(screen, main, about)
    program.xdotool("windowactivate", "--sync", main)
    assert program.wait_until_active(main), "the main window could not be activated"
    program.choose_help_about()
    assert wait_until(lambda: screen.icccm_state(about) == "Normal", 10), \
        f"About box still {screen.icccm_state(about)}: {screen.atom_names(about, '_NET_WM_STATE')}"
    assert wait_until(lambda: screen.active() == about, 10), \
        f"restored About box not active (active {screen.active():#x}, box {about:#x})"
    assert wait_until(lambda: screen.above(about, main), 10), "restored About box not above the main window; " \
        + stacking(screen, main, about)
    assert "_NET_WM_STATE_SKIP_TASKBAR" in screen.atom_names(about, "_NET_WM_STATE"), \
        "restored About box in the task bar"
    assert program.about_boxes() == [about], f"About boxes now {[hex(w) for w in program.about_boxes()]}"


def fixed_window(program, window):
    """The window to try to resize: the About box, or the main window with no box open; once framed, so that its
    size is the one it keeps."""
    wid = program.main if window == "main" else program.choose_help_about()
    program.desktop.framed(wid)
    return wid


def settles_at(screen, wid, size, state):
    """Whether window wid, after whatever it was asked, is again of size and out of state: it is given a moment
    to change at all, and then time to take the change back."""
    def changed():
        return screen.frame(wid)[2:] != size or state in screen.atom_names(wid, "_NET_WM_STATE")
    if wait_until(changed, 1.5):
        return bool(wait_until(lambda: not changed(), 10))
    return True


@pytest.mark.parametrize("window", ["about", "main"])
@pytest.mark.parametrize("desktop", cases(MANAGED), indirect=True)
def test_fixed_size_against_double_click_and_resize(desktop, program, window):
    """The window manager offers neither maximising nor resizing it, and neither a double click on its title bar
    (which maximises under each of these window managers) nor a request for another size changes it."""
    screen = desktop.screen
    wid = fixed_window(program, window)
    allowed = screen.atom_names(wid, "_NET_WM_ALLOWED_ACTIONS")
    offered = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"} & set(allowed)
    assert not offered, f"the window manager offers {sorted(offered)}"
    x, y, w, h = screen.frame(wid)
    top = (screen.property(wid, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0])[2]
    if top > 0:
        program.xdotool("mousemove", x + w // 2, y + top // 2, "click", "--repeat", 2, "--delay", 80, 1)
    program.xdotool("windowsize", wid, w + 100, h + 100)
    assert settles_at(screen, wid, (w, h), "_NET_WM_STATE_MAXIMIZED_VERT"), \
        f"{window} was {w}x{h}, then {screen.frame(wid)[2:]}: {screen.atom_names(wid, '_NET_WM_STATE')}"
    state = screen.atom_names(wid, "_NET_WM_STATE")
    assert not [s for s in state if s.startswith("_NET_WM_STATE_MAXIMIZED")], f"{window} state {state}"


@pytest.mark.parametrize("window", ["about", "main"])
@pytest.mark.parametrize("desktop", cases(MANAGED), indirect=True)
def test_takes_back_full_screen(desktop, program, window):
    """A pager's or a script's request for full screen: where the window manager grants it, the window takes it
    back, and keeps its size. The program may take the state back before it can be read: the client's new size,
    as the X server tells it, shows it all the same."""
    screen = desktop.screen
    wid = fixed_window(program, window)
    size = screen.frame(wid)[2:]
    root = screen.root.get_geometry()
    # A connection of its own that hears of every change of the window from before the request.
    spy = Screen(desktop.display)
    seen = []
    try:
        spy.window(wid).change_attributes(event_mask=X.PropertyChangeMask | X.StructureNotifyMask)
        spy.x.sync()
        state_atom = spy.atom("_NET_WM_STATE")

        def was_full():
            while spy.x.pending_events():
                event = spy.x.next_event()
                if event.type == X.ConfigureNotify and (event.width, event.height) == (root.width, root.height):
                    seen.append("full-screen size")
                elif event.type == X.PropertyNotify and event.atom == state_atom \
                        and "_NET_WM_STATE_FULLSCREEN" in spy.atom_names(wid, "_NET_WM_STATE"):
                    seen.append("full-screen state")
            return bool(seen)

        screen.request_state(wid, True, "_NET_WM_STATE_FULLSCREEN")
        granted = wait_until(was_full, 3)
    finally:
        spy.close()
    kept = settles_at(screen, wid, size, "_NET_WM_STATE_FULLSCREEN")
    assert kept, f"{window} was {size[0]}x{size[1]}, then {screen.frame(wid)[2:]} after a request for full screen " \
        f"({screen.atom_names(wid, '_NET_WM_STATE')})"
    if not granted:
        pytest.skip(f"{desktop.wm_name} did not make the {window} full screen when asked: nothing to take back")
