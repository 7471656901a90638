"""The packages as scripts/package-deb.sh and scripts/package-msi.sh build them, once per run, whichever worker
asks first."""

import os
import pathlib

import pytest

from support import packages

ROOT = pathlib.Path(__file__).resolve().parents[3]


def build(script, *args, env=None):
    done = packages.run_script(script, *args, env=env, check=False)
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


class Msis:
    """The installer of this version, a rebuild of it a day later (another package of the same product) and a
    build of the next minor version, with what went into the package."""

    def __init__(self, work):
        self.version = packages.VERSION
        self.newer = "5.02"
        self.msi = ROOT / "build" / "package" / f"talvane-{self.version}-x64.msi"
        self.rebuilt = work / "rebuilt" / f"talvane-{self.version}-x64.msi"
        self.rebuilt_exe = work / "rebuilt" / "talvane.exe"
        self.newer_msi = work / f"talvane-{self.newer}-x64.msi"
        self.stage = work / "stage"


@pytest.fixture(scope="session")
def msis(tmp_path_factory):
    work = ROOT / "build" / "package-msi-test"
    made = Msis(work)
    with packages.once_per_run("msi") as first:
        if first:
            build("package-msi.sh")
            # What went into the package, kept: the builds below stage theirs in the same place.
            packages.run("rm", "-rf", work)
            work.mkdir(parents=True)
            packages.run("cp", "-r", ROOT / "build" / "windows" / "msi-stage", made.stage)
            epoch = int(packages.run("bash", "-c", ". scripts/version-lib.sh && source_date_epoch",
                                     cwd=ROOT).stdout)
            build_env = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch + 86400))
            build("package-msi.sh", "--output", str(made.rebuilt), env=build_env)
            packages.run("cp", ROOT / "build" / "windows" / "msi-stage" / "talvane.exe", made.rebuilt_exe)
            build("package-msi.sh", "--version", made.newer, "--output", str(made.newer_msi))
    for path in (made.msi, made.rebuilt, made.newer_msi):
        assert path.is_file(), f"no {path}"
    return made
