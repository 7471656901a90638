"""An install under a prefix given only at install time, from a build configured as a user's from source (default
prefix, no fixed hive): every file the install lists is under that prefix, and the program installed there reads
the hive that install put down, seen through its About box's System Info button, and only while no one else could
have written it or re-pointed a link on its path; for the prefix /usr the hive goes to /etc."""

import filecmp
import os
import shutil
import tempfile

import pytest

from support import marker, packages
from support.packages import TITLE, run

from support.packages import ROOT


class Install:
    pass


@pytest.fixture(scope="module")
def install():
    build = ROOT / "build" / "install-prefix"
    # One build and one install at a time: the install manifest is the build's.
    with packages.once_per_run("install-prefix"):
        made = _install(build)
    yield made
    shutil.rmtree(os.path.dirname(made.prefix), ignore_errors=True)


def _install(build):
    run("cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF")
    run("cmake", "--build", build, "--parallel", os.cpu_count())
    # In a folder of its own below /tmp, since the build tree's folders may be writable by others, and with the
    # usual umask, so that the hive installed there is believed. A space and a trailing slash, as a user may type.
    safe = tempfile.mkdtemp(prefix="talvane-prefix.")
    made = Install()
    made.build = build
    made.prefix = os.path.join(safe, "my prefix")
    made.hive = os.path.join(made.prefix, "etc/talvane/hklm.reg")
    manifest = build / "install_manifest.txt"
    old_umask = os.umask(0o022)
    try:
        manifest.unlink(missing_ok=True)
        run("cmake", "--install", build, "--prefix", made.prefix + "/")
        with open(manifest) as listed:
            made.listed = listed.read().splitlines()
        manifest.unlink()
        made.stage = os.path.join(safe, "stage")
        run("cmake", "--install", build, "--prefix", "/usr", env=dict(os.environ, DESTDIR=made.stage))
        with open(manifest) as listed:
            made.listed_for_usr = listed.read().splitlines()
    finally:
        os.umask(old_umask)
    return made


def test_every_listed_file_is_under_the_prefix_and_there(install):
    assert install.listed, "the install lists no file"
    outside = [path for path in install.listed if not os.path.normpath(path).startswith(install.prefix + "/")]
    assert outside == []
    missing = [path for path in install.listed if not os.path.exists(path)]
    assert missing == []


def test_the_hive_installed_under_the_prefix_is_the_builds(install):
    assert [path for path in install.listed if path.endswith("/etc/talvane/hklm.reg")], "no hive in the manifest"
    assert filecmp.cmp(install.hive, install.build / "hklm.reg", shallow=False)


def test_for_the_prefix_usr_the_hive_goes_to_etc(install):
    assert len(install.listed_for_usr) == len(install.listed)
    assert "/etc/talvane/hklm.reg" in install.listed_for_usr
    assert filecmp.cmp(os.path.join(install.stage, "etc/talvane/hklm.reg"), install.build / "hklm.reg",
                       shallow=False)
    assert os.access(os.path.join(install.stage, "usr/bin/talvane"), os.X_OK)


# Each change to the install, undone after, and what System Info must then do.
def as_installed(install):
    return lambda: None


def hive_writable_by_everyone(install):
    os.chmod(install.hive, 0o666)
    return lambda: os.chmod(install.hive, 0o644)


def folder_above_writable_by_group(install):
    etc = os.path.join(install.prefix, "etc")
    os.chmod(etc, 0o775)
    return lambda: os.chmod(etc, 0o755)


def link_to_a_file_beside_it(install):
    real = os.path.join(os.path.dirname(install.hive), "real.reg")
    os.rename(install.hive, real)
    os.symlink("real.reg", install.hive)

    def undo():
        os.unlink(install.hive)
        os.rename(real, install.hive)
    return undo


def link_to_another_users_file(install):
    if os.geteuid() != 0:
        pytest.skip("only root can give a file away")
    undo_link = link_to_a_file_beside_it(install)
    real = os.path.join(os.path.dirname(install.hive), "real.reg")
    os.chown(real, 12345, -1)

    def undo():
        os.chown(real, 0, -1)
        undo_link()
    return undo


# Another user on the machine, who may write wherever the install lets everyone write.
OTHER_USER = 12345


def _as_other_user(action):
    """action() in a child process that has become the other user, so that the kernel grants it only that user's
    rights."""
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            os.setgroups([])
            os.setresgid(OTHER_USER, OTHER_USER, OTHER_USER)
            os.setresuid(OTHER_USER, OTHER_USER, OTHER_USER)
            action()
            status = 0
        except BaseException as error:
            os.write(2, f"as uid {OTHER_USER}: {error!r}\n".encode())
        finally:
            os._exit(status)
    _, status = os.waitpid(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, f"uid {OTHER_USER} could not do what the case needs"


def _other_hive(install):
    """Another hive of the installing user's, in folders only that user may write, naming the other tool."""
    safe = os.path.dirname(install.prefix)
    folder = os.path.join(safe, "other-hive")
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o755)
    hive = os.path.join(folder, "hklm.reg")
    shutil.copy(install.hive, hive)
    os.chmod(hive, 0o644)
    marker.name_in_hive(hive, install.other_tool)
    return folder


def _talvane_a_link(install, etc_mode, link_owner=None, re_point=False):
    """PREFIX/etc/talvane a link to the folder the hive is really in, PREFIX/etc given etc_mode; the link made by
    link_owner ("other" for the other user), or re-pointed by the other user afterwards to another hive of the
    installing user's."""
    if (link_owner or re_point) and os.geteuid() != 0:
        pytest.skip("only root can act as another user")
    safe = os.path.dirname(install.prefix)
    etc = os.path.join(install.prefix, "etc")
    talvane = os.path.join(etc, "talvane")
    real = os.path.join(safe, "talvane-etc")
    other = _other_hive(install)

    def undo():
        if os.path.lexists(talvane) and os.path.islink(talvane):
            os.unlink(talvane)
        if os.path.isdir(real):
            os.rename(real, talvane)
        os.chmod(etc, 0o755)
        os.chmod(safe, 0o700)

    try:
        os.rename(talvane, real)
        os.chmod(etc, etc_mode)
        # The other user must reach PREFIX/etc to change anything in it.
        os.chmod(safe, 0o755)
        if link_owner == "other":
            _as_other_user(lambda: os.symlink(real, talvane))
        else:
            os.symlink(real, talvane)
        if re_point:
            def re_point_link():
                os.unlink(talvane)
                os.symlink(other, talvane)
            _as_other_user(re_point_link)
    except BaseException:
        undo()
        raise
    return undo


def talvane_a_link_in_an_etc_only_root_may_write(install):
    return _talvane_a_link(install, 0o755)


def talvane_a_link_re_pointed_in_an_etc_anyone_may_write(install):
    return _talvane_a_link(install, 0o777, re_point=True)


def talvane_a_link_of_another_users_in_a_sticky_etc(install):
    return _talvane_a_link(install, 0o1777, link_owner="other")


def talvane_a_link_of_the_users_own_in_a_sticky_etc(install):
    return _talvane_a_link(install, 0o1777)


@pytest.mark.parametrize("change, outcome", [
    (as_installed, "started"),
    (hive_writable_by_everyone, "unavailable"),
    (folder_above_writable_by_group, "unavailable"),
    (link_to_a_file_beside_it, "started"),
    (link_to_another_users_file, "unavailable"),
    (talvane_a_link_in_an_etc_only_root_may_write, "started"),
    (talvane_a_link_re_pointed_in_an_etc_anyone_may_write, "unavailable"),
    (talvane_a_link_of_another_users_in_a_sticky_etc, "unavailable"),
    (talvane_a_link_of_the_users_own_in_a_sticky_etc, "started"),
], ids=lambda case: case.__name__ if callable(case) else case)
def test_system_info_of_the_installed_program(install, change, outcome, xvfb, tmp_path):
    tool = os.path.join(os.path.dirname(install.prefix), "sysinfo-marker")
    # Named by another hive of the same user's, which only a re-pointed link leads to.
    install.other_tool = os.path.join(os.path.dirname(install.prefix), "sysinfo-other-marker")
    ran = marker.write_marker_tool(tool)
    other_ran = marker.write_marker_tool(install.other_tool)
    for report in (ran, other_ran):
        if os.path.exists(report):
            os.unlink(report)
    marker.name_in_hive(install.hive, tool)
    undo = change(install)
    try:
        with marker.Program(xvfb, [os.path.join(install.prefix, "bin/talvane")], tmp_path / "program.log",
                            title=TITLE) as program:
            seen = program.press_system_info(lambda: os.path.exists(ran) or os.path.exists(other_ran))
            if os.path.exists(other_ran):
                seen = "started the tool of the hive a re-pointed link leads to"
            assert seen == outcome, program.process.log()
    finally:
        undo()
