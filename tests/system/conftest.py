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

ROOT = pathlib.Path(__file__).resolve().parents[2]


def build_with_preset(preset, *targets, configure=()):
    """Configures and builds with a CMake preset of the project; the build's folder. Fails the session with the
    build's output, not a traceback, when it fails. One build at a time: the workers of a parallel run share the
    folder."""
    (ROOT / "build").mkdir(exist_ok=True)
    with open(ROOT / "build" / f".{preset}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return _build(preset, targets, configure)


def _build(preset, targets, configure):
    build = subprocess.run(["cmake", "--preset", preset, *configure], cwd=ROOT, capture_output=True, text=True)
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


@pytest.fixture(scope="session")
def root():
    return ROOT


def linux_build_of(*targets):
    """build/linux with the program, the marker tool and targets."""
    folder = build_with_preset("linux", "talvane", "marker_tool", *targets,
                               configure=("-DBUILD_TESTING=ON", f"-DTALVANE_HKLM_HIVE={ROOT}/build/linux/hklm.reg"))
    return LinuxBuild(folder)


@pytest.fixture(scope="session")
def linux_build():
    return linux_build_of()


@pytest.fixture(scope="session")
def linux_build_with():
    """linux_build_of, for an area whose tests need more of build/linux."""
    return linux_build_of


@pytest.fixture
def xvfb():
    """A private Xvfb of 1280x1024 with its own session bus and runtime folder."""
    with displays.xvfb() as display:
        yield display
