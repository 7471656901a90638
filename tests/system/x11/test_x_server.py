"""The program on an X server of its own with no window manager: its window class, its size at each DPI the X
server gives, and the platform it chooses where a Wayland compositor is there too."""

import fcntl
import os
import re
import shutil
import subprocess

import pytest

from support.procs import Background, wait_until
from support.x11 import Screen
from support.x11_desktop import MAIN_TITLE


def start_program(xvfb, tmp_path, args, **env):
    return Background(args, tmp_path / "program.log", env=dict(xvfb.env, QT_QPA_PLATFORM="xcb", **env))


def test_renamed_copy_keeps_the_desktop_entry_class(xvfb, linux_build, tmp_path):
    """Instance: the name it was started by; class: the desktop entry's."""
    renamed = tmp_path / "renamed-talvane"
    shutil.copy(linux_build.program, renamed)
    screen = Screen(xvfb)
    with start_program(xvfb, tmp_path, [renamed]) as process:
        try:
            main = screen.wait_for_window(process, MAIN_TITLE)
            wm_class = screen.property(main, "WM_CLASS")
        finally:
            screen.close()
    assert wm_class.split("\0")[:2] == ["renamed-talvane", "talvane"], repr(wm_class)


def set_dpi(xvfb, dpi):
    subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {dpi}\n", env=xvfb.env, check=True, text=True)
    assert re.search(rf"^Xft\.dpi:\s*{dpi}$", xvfb.run("xrdb", "-query"), re.M), f"Xft.dpi {dpi} did not reach " \
        "the X server"


# The main window's 7575 twips at each DPI, worked out by hand: 7575 / 1440 * DPI (631.25, 757.5, 883.75, 1136.25,
# 1262.5 at 120, 144, 168, 216, 240), to the nearest pixel.
WIDTHS = [(96, 505), (120, 631), (144, 758), (168, 884), (192, 1010), (216, 1136), (240, 1263)]


@pytest.mark.parametrize("scaling", ["default", "1", "0"], ids=lambda s: f"highdpi-scaling-{s}")
@pytest.mark.parametrize("dpi,width", WIDTHS, ids=[f"dpi{dpi}" for dpi, _ in WIDTHS])
def test_main_window_width_at_the_x_servers_dpi(xvfb, linux_build, tmp_path, dpi, width, scaling):
    """As a desktop runs it, and with Qt's scaling asked for on and off. No window manager adds a frame."""
    set_dpi(xvfb, dpi)
    env = {} if scaling == "default" else {"QT_ENABLE_HIGHDPI_SCALING": scaling}
    screen = Screen(xvfb)
    with start_program(xvfb, tmp_path, [linux_build.program], **env) as process:
        try:
            main = screen.wait_for_window(process, MAIN_TITLE)
            got = screen.window(main).get_geometry().width
        finally:
            screen.close()
    assert got == width


@pytest.fixture(scope="session")
def qt_tests(linux_build, root):
    # Under the lock the suite's own builds of the folder take.
    with open(root / "build" / ".linux.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        build = subprocess.run(["cmake", "--build", "--preset", "linux", "--target", "qt_tests"], cwd=root,
                               capture_output=True, text=True)
    if build.returncode != 0:
        pytest.fail(f"building qt_tests failed:\n{build.stdout}{build.stderr}")
    return linux_build.folder / "tests" / "qt" / "qt_tests"


@pytest.mark.parametrize("scaling", ["default", "0"], ids=lambda s: f"highdpi-scaling-{s}")
@pytest.mark.parametrize("dpi", [dpi for dpi, _ in WIDTHS], ids=lambda dpi: f"dpi{dpi}")
def test_backend_checks_at_the_x_servers_dpi(xvfb, qt_tests, dpi, scaling):
    """The backend's DPI checks at that DPI in the screen's own pixels, as the program starts Qt and with Qt's
    scaling off."""
    set_dpi(xvfb, dpi)
    env = dict(xvfb.env, QT_QPA_PLATFORM="xcb", TALVANE_EXPECTED_DPI=str(dpi))
    if scaling != "default":
        env["QT_ENABLE_HIGHDPI_SCALING"] = scaling
    run = subprocess.run([qt_tests, "--gtest_brief=1",
                          "--gtest_filter=*TheLogicalDpi*:*NoCaptionIsCut*:*DrawnToThePixelsOfTheScreen*"],
                         env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr
    # A filter that matched nothing passes too.
    assert re.search(r"\[  PASSED  \] [1-9]", run.stdout), run.stdout


# A factor that is not whole, as a user sets it for Qt (QT_SCALE_FACTOR), on a server of 96 DPI and on one of
# 192, and the DPI it makes, worked out by hand: 96 x 1.25 = 120, x 1.5 = 144, x 1.75 = 168, and 192 x 1.25 = 240.
FACTORS = [("1.25", 96, 120), ("1.5", 96, 144), ("1.75", 96, 168), ("1.25", 192, 240)]


@pytest.mark.parametrize("factor,server_dpi,dpi", FACTORS, ids=[f"factor{f}-dpi{d}" for f, d, _ in FACTORS])
def test_backend_checks_at_a_qt_scale_factor_that_is_not_whole(xvfb, qt_tests, factor, server_dpi, dpi):
    """Qt's scaling would place each control in whole pixels of 96 DPI, which are none of the screen's at such a
    factor: the layout is at the DPI the factor makes, every control and line at the pixels its twips give there,
    in the screen's own pixels, and no caption cut."""
    set_dpi(xvfb, server_dpi)
    env = dict(xvfb.env, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=factor, TALVANE_EXPECTED_DPI=str(dpi),
               TALVANE_EXPECTED_SCALE="1")
    run = subprocess.run([qt_tests, "--gtest_brief=1",
                          "--gtest_filter=*TheLogicalDpi*:*NoCaptionIsCut*:*DrawnToThePixelsOfTheScreen*"],
                         env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr
    assert re.search(r"\[  PASSED  \] [1-9]", run.stdout), run.stdout


@pytest.fixture
def weston(xvfb):
    """A headless Weston beside the X server, as in GNOME's and KDE's Wayland sessions; its socket's name."""
    if not shutil.which("weston"):
        pytest.skip("weston is not installed (scripts/install-deps.sh desktops)")
    runtime = xvfb.env["XDG_RUNTIME_DIR"]
    socket = "talvane-weston"
    process = Background(["weston", "--backend=headless-backend.so", f"--socket={socket}", "--width=1280",
                          "--height=1024", "--scale=1", "--idle-time=0"], f"{xvfb.folder}/weston.log",
                         env=dict(xvfb.env, XDG_RUNTIME_DIR=runtime))
    try:
        ready = wait_until(lambda: not process.running() or (
            os.path.exists(f"{runtime}/{socket}") and re.search(r"launching '.*weston-desktop-shell'", process.log())),
            15)
        if not ready or not process.running():
            pytest.fail(f"weston did not start:\n{process.log()}")
        yield socket
    finally:
        process.stop()


# The program's environment and where its main window must appear.
SESSIONS = [
    ("gnome-x11-server-there", {"DISPLAY": "X", "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}, "x11"),
    ("kde-x11-server-there", {"DISPLAY": "X", "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "KDE"}, "x11"),
    ("asked-for-wayland", {"DISPLAY": "X", "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME",
                           "QT_QPA_PLATFORM": "wayland"}, "wayland"),
    ("no-x11-server", {"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}, "wayland"),
    ("x11-session-without-x11-server", {"XDG_SESSION_TYPE": "x11"}, "wayland"),
    ("x11-server-unreachable", {"DISPLAY": ":999", "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"},
     "wayland"),
]


@pytest.mark.parametrize("settings,want", [(s, w) for _, s, w in SESSIONS], ids=[i for i, _, _ in SESSIONS])
def test_platform_chosen_beside_a_wayland_compositor(xvfb, weston, linux_build, tmp_path, settings, want):
    env = {k: v for k, v in xvfb.env.items()
           if k not in ("DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")}
    env.update(WAYLAND_DISPLAY=weston, WAYLAND_DEBUG="client")
    env.update({k: xvfb.name if v == "X" else v for k, v in settings.items()})
    screen = Screen(xvfb)
    process = Background([linux_build.program], tmp_path / "program.log", env=env)

    def where():
        if 'set_title("Talvane 5.01")' in process.log():
            return "wayland"
        if screen.find_window(process.pid, MAIN_TITLE):
            return "x11"
        return "ended" if not process.running() else None

    try:
        got = wait_until(where, 15)
        # Nothing of the other kind either.
        if got == "x11" and "wl_display" in process.log():
            got = "x11 and wayland"
    finally:
        process.stop()
        screen.close()
    lines = [line for line in process.log().splitlines() if not line.startswith("[")][:3]
    assert got == want, f"main window on {got or 'nothing'}: {lines}"
