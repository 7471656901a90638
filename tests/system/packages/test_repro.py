"""Reproducibility: the committed HEAD built twice with scripts/package.sh, in two clones at paths of different
lengths, at least a minute apart, with another umask, time zone, locale and number of jobs. The two .deb, the two
.msi, the two Linux programs and the two unstripped talvane.exe are the same bytes (diffoscope tells the difference
where not); the times they record are the last commit's. Uncommitted changes are not in what it builds."""

import datetime
import hashlib
import os
import shutil
import subprocess
import tempfile
import time

import pytest

from support import msi as msi_support
from support import packages
from support.packages import ROOT, VERSION, run


def build(tree, umask, tz, locale, jobs):
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    env.update(TZ=tz, LC_ALL=locale, LANG=locale, CMAKE_BUILD_PARALLEL_LEVEL=str(jobs))
    with packages.apt_lock():
        done = subprocess.run(["bash", "-c", f"umask {umask} && bash scripts/package.sh"], cwd=tree, env=env,
                              capture_output=True, text=True)
    if done.returncode != 0:
        pytest.fail(f"scripts/package.sh failed in {tree}:\n{done.stdout[-3000:]}{done.stderr[-3000:]}")


@pytest.fixture(scope="module")
def two_builds():
    if not packages.debian_release():
        pytest.skip("the package is built for a numbered Debian release only (/etc/os-release)")
    work = tempfile.mkdtemp(prefix="talvane-repro.")
    trees = [os.path.join(work, "a"), os.path.join(work, "second-build/of/the/same/tree")]
    git = run("git", "rev-parse", "--show-toplevel", cwd=ROOT, check=False).stdout.strip() == str(ROOT)
    head = run("git", "rev-parse", "HEAD", cwd=ROOT).stdout.strip() if git else None
    try:
        for tree in trees:
            os.makedirs(tree)
            if git:
                run("git", "clone", "-q", "--no-checkout", ROOT, tree)
                run("git", "-C", tree, "checkout", "-q", "--detach", head)
            else:
                # A tree that is not a git work tree (an exported archive) as it is, without build/, its files'
                # times kept: they give every recorded time.
                subprocess.run(f"tar -C '{ROOT}' --exclude=./build -cf - . | tar -C '{tree}' -xpf -", shell=True,
                               check=True)
        started = time.monotonic()
        build(trees[0], "0022", "UTC0", "C.UTF-8", 2)
        # The clock must have moved on by a minute at least, so that any time taken from it shows.
        time.sleep(max(0.0, 61 - (time.monotonic() - started)))
        build(trees[1], "0002", "ABC-13:45", "C", 6)
        yield trees
    finally:
        shutil.rmtree(work, ignore_errors=True)


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


@pytest.mark.parametrize("made", [
    f"build/package/talvane_{VERSION}+deb{packages.debian_release()}_amd64.deb",
    f"build/package/talvane-{VERSION}-x64.msi",
    "build/deb/talvane",
    "build/windows/talvane.exe",
], ids=["deb", "msi", "linux program", "windows program"])
def test_two_builds_give_the_same_bytes(two_builds, made):
    first, second = (os.path.join(tree, made) for tree in two_builds)
    assert os.path.isfile(first) and os.path.isfile(second), f"{made}: not made by both builds"
    if sha256(first) != sha256(second):
        told = subprocess.run(["diffoscope", "--no-progress", "--text", "-", first, second], capture_output=True,
                              text=True)
        pytest.fail(f"{made} differs:\n" + "\n".join(told.stdout.splitlines()[:300]))


def commit_time(tree):
    """The last commit's time, which every recorded time must be."""
    done = run("git", "-C", tree, "log", "-1", "--format=%ct", check=False)
    if done.returncode != 0:
        pytest.skip("not a git work tree, so no commit time to check the recorded times against")
    return int(done.stdout)


def test_every_file_in_the_deb_has_the_last_commits_time(two_builds):
    tree = two_builds[0]
    at = datetime.datetime.fromtimestamp(commit_time(tree), datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")
    deb = os.path.join(tree, f"build/package/talvane_{VERSION}+deb{packages.debian_release()}_amd64.deb")
    times = set()
    for part in ("--ctrl-tarfile", "--fsys-tarfile"):
        tar = subprocess.run(f"dpkg-deb {part} '{deb}' | TZ=UTC tar -tv --full-time", shell=True,
                             capture_output=True, text=True, check=True).stdout
        times |= {" ".join(line.split()[3:5]) for line in tar.splitlines()}
    assert times == {at}


def test_the_msi_was_created_and_last_saved_at_the_last_commits_time(two_builds):
    tree = two_builds[0]
    at = datetime.datetime.fromtimestamp(commit_time(tree), datetime.timezone.utc).strftime("%Y/%m/%d %H:%M:%S")
    msi = os.path.join(tree, f"build/package/talvane-{VERSION}-x64.msi")
    assert [msi_support.summary(msi, 12), msi_support.summary(msi, 13)] == [at, at]


def pe_time(path):
    """The time stamp in a Windows program's header: the PE header's offset at 60, its time 8 bytes in."""
    with open(path, "rb") as exe:
        data = exe.read(4096)
    header = int.from_bytes(data[60:64], "little")
    return int.from_bytes(data[header + 8:header + 12], "little")


def test_talvane_exe_has_the_last_commits_time_stripped_and_not(two_builds):
    tree = two_builds[0]
    assert [pe_time(os.path.join(tree, "build/windows/talvane.exe")),
            pe_time(os.path.join(tree, "build/windows/msi-stage/talvane.exe"))] == [commit_time(tree)] * 2
