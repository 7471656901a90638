"""The packages as scripts/package-deb.sh and scripts/package-msi.sh build them, once per run, whichever worker
asks first."""

import pathlib
import subprocess

import pytest

from support import packages

ROOT = pathlib.Path(__file__).resolve().parents[3]


def build(script, *args):
    done = subprocess.run(["bash", f"scripts/{script}", *args], cwd=ROOT, capture_output=True, text=True)
    if done.returncode != 0:
        pytest.exit(f"scripts/{script} failed:\n{done.stdout[-6000:]}{done.stderr[-6000:]}", returncode=1)


class Deb:
    def __init__(self):
        self.release = packages.debian_release()
        self.version = f"{packages.VERSION}+deb{self.release}"
        self.path = ROOT / "build" / "package" / f"talvane_{self.version}_amd64.deb"
        self.build = ROOT / "build" / "deb"


@pytest.fixture(scope="session")
def deb():
    """build/package/talvane_<version>+deb<release>_amd64.deb, built with its lintian run."""
    if not packages.debian_release():
        pytest.skip("the package is built for a numbered Debian release only (/etc/os-release)")
    with packages.once_per_run("deb") as first:
        if first:
            build("package-deb.sh")
    made = Deb()
    assert made.path.is_file(), f"scripts/package-deb.sh made no {made.path}"
    return made


@pytest.fixture(scope="session")
def upgrade_deb(deb):
    """The same package under a later version, standing in for the next release: <version>+1."""
    out = ROOT / "build" / "package-upgrade"
    version = f"{deb.version}+1"
    path = out / f"talvane_{version}_amd64.deb"
    with packages.once_per_run("upgrade-deb") as first:
        if first:
            packages.run("cpack", "-G", "DEB", "-B", out, "-D", f"CPACK_PACKAGE_VERSION={version}", cwd=deb.build)
    assert path.is_file(), f"cpack made no {path}"
    return path
