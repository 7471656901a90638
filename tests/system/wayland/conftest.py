"""A compositor of the test's own (Weston, mutter, KWin), the program on it, and the keys and pointer of its seat.

Tests take `compositor` parametrised indirectly with wayland.desktops(...): one case per compositor and scale, with ids
such as "mutter-scale2". A test marked needs("input") or needs("screen") is skipped, with the reason, on a
compositor that cannot give it."""

import pytest

from support import wayland


def pytest_configure(config):
    config.addinivalue_line("markers", "needs(what): what a test needs of its compositor: input, screen")


@pytest.fixture(scope="session")
def build(linux_build_with):
    return linux_build_with("qt_tests", "ui_tests", "qt_soak_tests")


@pytest.fixture
def compositor(request):
    kind, scale = request.param
    reason = wayland.unavailable(kind)
    if reason:
        pytest.skip(reason)
    for marker in request.node.iter_markers("needs"):
        for need in marker.args:
            if (kind, need) in wayland.CANNOT:
                pytest.skip(wayland.CANNOT[kind, need])
    with wayland.start(kind, scale) as started:
        yield started


@pytest.fixture
def launch(compositor, build, tmp_path):
    """Starts the program (or another build of it) on the compositor and waits for its first frame."""
    started = []

    def launch(program=None, platform="wayland"):
        program = wayland.Program(program or build.program, compositor, tmp_path / f"program-{len(started)}.log",
                                  platform=platform)
        started.append(program)
        program.wait_drawn()
        return program

    yield launch
    for program in started:
        program.stop()


@pytest.fixture
def program(launch):
    return launch()


@pytest.fixture
def seat(compositor, program):
    seat = wayland.seat(compositor, program)
    yield seat
    seat.stop()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failure tells whether the program and the compositor still ran, with what they wrote."""
    outcome = yield
    report = outcome.get_result()
    if report.when != "call" or not report.failed:
        return
    program = item.funcargs.get("program")
    compositor = item.funcargs.get("compositor")
    # The suites' tests name their test program instead: it has no state to tell.
    if program is not None and hasattr(program, "running"):
        state = "running" if program.running() else f"ended (exit {program.process.process.returncode})"
        report.sections.append((f"the program, {state}", program.log.text()[-3000:]))
    if compositor is not None:
        state = "running" if compositor.running() else "ended"
        report.sections.append((f"{compositor.kind}, {state}", compositor.log()[-3000:]))
