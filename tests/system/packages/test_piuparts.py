"""The package in a clean root of this release, as Debian checks its own: piuparts installs it, removes and purges
it, and upgrades to it from the version before, and fails on anything left behind or broken. One run, since each
builds its root anew from the machine's own mirror."""

import os
import re
import shutil
import subprocess

import pytest

from support import packages
from support.packages import run


def piuparts_offers(option):
    return option in run("piuparts", "--help", check=False).stdout


def test_piuparts_install_upgrade_remove_purge_in_a_clean_root(deb, upgrade_deb, tmp_path):
    reason = packages.not_root_reason("piuparts, which makes a root of its own,")
    if reason:
        pytest.skip(reason)
    if not shutil.which("piuparts"):
        pytest.skip("no piuparts (scripts/install-deps.sh packaging)")
    codename = packages.os_release().get("VERSION_CODENAME")
    mirror = packages.apt_mirror(codename)
    if not mirror:
        pytest.skip(f"no apt source of this machine names {codename}")
    # The package before the upgrade, in a repository of its own that the root sees as its version in the
    # archive: piuparts installs that, upgrades to the later one, then removes and purges.
    repo = tmp_path / "repo"
    repo.mkdir()
    os.link(deb.path, repo / deb.path.name) if os.stat(deb.path).st_dev == os.stat(repo).st_dev else \
        run("cp", deb.path, repo)
    index = run("dpkg-scanpackages", "--multiversion", ".", cwd=repo).stdout
    (repo / "Packages").write_text(index)
    adequate = ["--no-adequate"] if piuparts_offers("--no-adequate") else []
    done = subprocess.run(["piuparts", f"--distribution={codename}", f"--mirror={mirror} main",
                           f"--bindmount={repo}", f"--extra-repo=deb [trusted=yes] file://{repo} ./",
                           f"--tmpdir={tmp_path}", *adequate, str(upgrade_deb)],
                          capture_output=True, text=True, timeout=1800)
    log = done.stdout + done.stderr
    # Kept where a CI run can show it.
    (packages.ROOT / "build" / "piuparts.log").write_text(log)
    failure = re.findall(r"^.*(?:ERROR|FAIL).*$", log, re.MULTILINE)
    assert done.returncode == 0, "piuparts failed:\n" + "\n".join(failure[-20:]) + "\n" + log[-3000:]
    # Each of its tests ran, the upgrade from the version before too (piuparts skips it, and passes, when the
    # root's apt knows no version of the package).
    for ran in ("PASS: Installation and purging test.",
                f"Unpacking talvane ({deb.version}+1) over ({deb.version})",
                "PASS: Installation, upgrade and purging tests.",
                "PASS: All tests."):
        assert ran in log, f"piuparts did not say '{ran}':\n{log[-3000:]}"
