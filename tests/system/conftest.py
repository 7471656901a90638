"""Fixtures every system test may use: the project's builds and a private X display.

Each test starts what it needs and stops it in one place (a fixture's teardown); processes are stopped by
their PID only."""

import fcntl
import os
import pathlib
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from support import display as displays  # noqa: E402
from support import wine  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def build_with_preset(preset, *targets):
    """Configures and builds with a CMake preset of the project; the build's folder. Fails the session with the
    build's output, not a traceback, when it fails. One build at a time: the workers of a parallel run share the
    folder."""
    (ROOT / "build").mkdir(exist_ok=True)
    with open(ROOT / "build" / f".{preset}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return _build(preset, targets)


def _build(preset, targets):
    build = subprocess.run(["cmake", "--preset", preset], cwd=ROOT, capture_output=True, text=True)
    if build.returncode == 0:
        build = subprocess.run(["cmake", "--build", "--preset", preset, "--target", *targets], cwd=ROOT,
                               capture_output=True, text=True)
    if build.returncode != 0:
        pytest.exit(f"building {' '.join(targets)} with preset {preset} failed:\n{build.stdout}{build.stderr}",
                    returncode=1)
    return ROOT / "build" / preset


class LinuxBuild:
    """The Qt program of build/linux and what its tests need beside it."""

    def __init__(self, folder):
        self.folder = folder
        self.program = folder / "talvane"
        self.hive = folder / "hklm.reg"
        self.marker_tool = folder / "tests" / "posix" / "marker_tool"
        # The program reading the hive named on its command line.
        self.hive_program = folder / "tests" / "qt" / "talvane_with_hive"


@pytest.fixture(scope="session")
def root():
    return ROOT


def linux_build_of(*targets):
    """build/linux with the program, the marker tool and targets."""
    folder = build_with_preset("linux", "talvane", "marker_tool", "talvane_with_hive", *targets)
    return LinuxBuild(folder)


@pytest.fixture(scope="session")
def linux_build():
    return linux_build_of()


@pytest.fixture(scope="session")
def linux_build_with():
    """linux_build_of, for an area whose tests need more of build/linux."""
    return linux_build_of


class WindowsBuild:
    """The Windows program and its test programs of build/windows, run by ctest under Wine."""

    def __init__(self, folder):
        self.folder = folder
        self.program = folder / "talvane.exe"


@pytest.fixture(scope="session")
def windows_build():
    folder = build_with_preset("windows", "all")
    # ctest lists a test program's tests (under Wine) when it first runs after a build, writing the list beside
    # it: done here, once, so that workers running ctest side by side do not write it at the same time.
    with open(ROOT / "build" / ".windows.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not tests_listed(folder):
            with wine.Prefix("null") as prefix:
                listed = wine.ctest(prefix, folder, "--show-only")
            if listed.returncode != 0:
                pytest.exit(f"ctest could not list the Windows tests:\n{listed.stdout}", returncode=1)
    return WindowsBuild(folder)


def tests_listed(folder):
    """Whether every test program's list (GoogleTest's X_tests.cmake beside its X_include.cmake) is newer than
    every program built."""
    built = max((p.stat().st_mtime for p in folder.rglob("*.exe")), default=0)
    for include in folder.rglob("*_include.cmake"):
        listing = include.with_name(include.name[:-len("_include.cmake")] + "_tests.cmake")
        if not listing.exists() or listing.stat().st_mtime < built:
            return False
    return True


@pytest.fixture
def xvfb():
    """A private Xvfb of 1280x1024 with its own session bus and runtime folder."""
    with displays.xvfb() as display:
        yield display
