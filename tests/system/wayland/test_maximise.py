"""Each way a desktop offers to maximise the fixed main window leaves it as it was: not maximised, not resized,
not moved. An attempt that reaches the program neither way (no set_maximized sent, no maximised configure) was
refused by the compositor itself, and is reported as a skip: nothing of the program's was tried."""

import pytest

from support.procs import wait_until
from support.wayland import MAIN_TITLE


def qt_maximise_button(seat, geometry):
    # Qt's title bar: close, maximise and minimise buttons from the right, the maximise button's middle 41 pixels
    # in from the right edge.
    x, y = seat.main_origin()
    seat.click(x + geometry[0] - 41, y + 15)


def mutter_super_up(seat, geometry):
    seat.key("Super_L+Up")


def kwin_title_double_click(seat, geometry):
    fx, fy, fw, fh = seat.state(MAIN_TITLE)["frame"]
    _, oy = seat.main_origin()
    seat.click(fx + fw // 2, fy + (oy - fy) // 2, "--repeat", 2, "--delay", 80)


def kwin_set_maximize(seat, geometry):
    # As a task bar asks.
    seat.compositor.script(f"""var l = windowList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == "{MAIN_TITLE}") l[i].setMaximize(true, true);""")


def taken_back_each(requests):
    """Each set_maximized (Qt's title bar sends one) is followed by an unset_maximized. The program sends one of its
    own for a maximised state the compositor gave by itself, too."""
    pending = 0
    for request in requests:
        pending = pending + 1 if request == "set_maximized" else 0
    return pending == 0


ATTEMPTS = [
    ("weston", qt_maximise_button),
    ("mutter", qt_maximise_button),
    ("mutter", mutter_super_up),
    ("kwin-x11", kwin_title_double_click),
    ("kwin-x11", kwin_set_maximize),
]


def where(seat):
    """Where the main window is, as the compositor tells it: KWin its frame, mutter the surface's place."""
    if seat.compositor.kind == "kwin-x11":
        return seat.state(MAIN_TITLE)["frame"]
    return seat.main_origin()


@pytest.mark.needs("input")
@pytest.mark.parametrize("compositor,attempt", [
    pytest.param((kind, scale), attempt, id=f"{kind}-scale{scale}-{attempt.__name__.replace('_', '-')}")
    for kind, attempt in ATTEMPTS for scale in (1, 2)], indirect=["compositor"])
def test_maximise_leaves_the_main_window_as_it_was(program, seat, attempt):
    main = program.window(MAIN_TITLE)
    wait_until(lambda: program.log.limits(main)[2], 10)
    geometry = program.log.limits(main)[2]
    before = where(seat)
    start = program.log.mark()
    attempt(seat, geometry)

    def outcome():
        requests = program.log.maximise_requests(main, start)
        configures = program.log.configures(main, start)
        # A configure of 0x0 leaves the size to the window; more than one state (activated) is maximised or
        # full screen.
        other = [c for c in configures if c[0] not in (geometry, (0, 0)) or c[1] > 1]
        return requests, configures, other

    def taken_back():
        requests, configures, other = outcome()
        reached = "set_maximized" in requests or other
        last = configures[-1] if configures else None
        return reached and taken_back_each(requests) and program.log.committed_after_ack(main, start) and (
            last is None or (last[0] in (geometry, (0, 0)) and last[1] <= 1))

    wait_until(taken_back, 5)
    requests, configures, other = outcome()
    if "set_maximized" not in requests and not other:
        assert where(seat) == before, f"the main window went from {before} to {where(seat)}"
        pytest.skip(f"the compositor refused to maximise by itself: nothing sent, no maximised configure "
                    f"({len(configures)} configures, each at {geometry} or 0x0 with at most one state)")
    assert configures, "no configure after the maximised state was asked for"
    size, states = configures[-1]
    assert size in (geometry, (0, 0)), f"the main window was configured to {size} (its size is {geometry})"
    assert states <= 1, f"the main window's last configure has {states} states"
    assert taken_back_each(requests), f"a set_maximized not taken back: {requests}"
    # Until that commit the compositor keeps the window as the maximised state left it.
    assert program.log.committed_after_ack(main, start), \
        f"the main window acked its last configure and committed nothing after it: {requests}, {configures}"
    assert where(seat) == before, f"the main window went from {before} to {where(seat)}"
