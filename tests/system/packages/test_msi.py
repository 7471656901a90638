"""The Windows installer's life cycle as a user meets it, in fresh 64-bit Wine prefixes: silent install; the files,
the Start-menu shortcut and the Add/Remove Programs entry; the window from the installed program and from the
shortcut; the same version again, or a rebuild of it, over it to still one entry; an upgrade by a newer build to
one entry; the older build then refused; uninstall leaving no file and no registry key of ours. And the package
itself: its codes, and scripts/package-msi.sh failing when wixl warns."""

import filecmp
import os
import re

import pytest

from support import msi as msis_support
from support import packages, wine
from support.msi import product_code_for, winepath
from support.packages import ROOT, TITLE, run
from support.procs import Background, wait_until
from support.x11 import Screen, xdotool

LICENCE = "MIT License. Copyright (c) 2026 The Talvane developers"


def wine_or_skip():
    try:
        wine.find_wine()
    except RuntimeError as missing:
        pytest.skip(str(missing))


# ---- the package, read with msitools ----

def test_the_package_is_for_x64_and_names_its_licence(msis):
    suminfo = run("msiinfo", "suminfo", msis.msi).stdout.splitlines()
    assert "Template: x64;1033" in suminfo
    assert f"Comments: {LICENCE}" in suminfo


def test_the_upgrade_rules_are_the_upgrade_codes(msis):
    assert {row[0] for row in msis_support.msi_table(msis.msi, "Upgrade")} == {"{7F1E92BA-6E8B-4654-A32C-893DF550728E}"}


@pytest.mark.parametrize("which, version", [("msi", "5.01"), ("rebuilt", "5.01"), ("newer_msi", "5.02")],
                         ids=["package", "rebuild", "newer"])
def test_the_product_code_is_the_one_of_its_version(msis, which, version):
    # Worked out by Python's own name-based UUID, not by the script that builds the package.
    assert msis_support.property_of(getattr(msis, which), "ProductCode") == product_code_for(version)


def test_the_rebuild_is_another_package_with_another_package_code(msis):
    assert not filecmp.cmp(msis.msi, msis.rebuilt, shallow=False)
    codes = msis_support.summary(msis.msi, 9), msis_support.summary(msis.rebuilt, 9)
    assert codes[0] and codes[0] != codes[1], codes


def test_the_message_when_a_newer_version_is_installed(msis):
    assert ["NOT WIX_DOWNGRADE_DETECTED", "A newer version of Talvane is already installed."] in \
        msis_support.msi_table(msis.msi, "LaunchCondition")


# ---- scripts/package-msi.sh against wixl's warnings ----

def with_attribute(attributes, out):
    with open(ROOT / "packaging/windows/talvane.wxs") as source:
        text = source.read().replace("<MajorUpgrade ", f"<MajorUpgrade {attributes} ")
    with open(out, "w") as wxs:
        wxs.write(text)
    return out


def wixl_skips(attribute, msis, work):
    """Whether this wixl leaves ATTRIBUTE="yes" of MajorUpgrade out, which it says as it does so; asked of wixl
    itself, on the staged files, with stand-in values."""
    probe = with_attribute(f'{attribute}="yes"', work / f"probe-{attribute}.wxs")
    done = run("wixl", "--arch", "x64", "-D", "ProductName=Talvane", "-D", f"Version={msis.version}",
               "-D", f"ProductCode={{{msis_support.UPGRADE_CODE}}}", "-D", "Publisher=probe", "-D", "Licence=probe",
               "-D", "SourceDir=.", "-o", work / "probe.msi", probe, cwd=msis.stage, check=False)
    return f"no property named '{attribute}'" in done.stdout + done.stderr


def test_package_msi_fails_and_writes_nothing_when_wixl_warns(msis, tmp_path):
    # Older wixl skip AllowSameVersionUpgrades, newer ones honour it.
    skipped = next((a for a in ("AllowSameVersionUpgrades", "IgnoreRemoveFailure", "MigrateFeatures")
                    if wixl_skips(a, msis, tmp_path)), None)
    if not skipped:
        pytest.skip("this wixl skips none of the attributes tried, so none makes it warn")
    warns = with_attribute(f'{skipped}="yes"', tmp_path / "warns.wxs")
    done = packages.run_script("package-msi.sh", "--wxs", warns, "--output", tmp_path / "warns.msi", check=False)
    assert done.returncode != 0, f"package-msi.sh succeeded with {skipped}, which wixl skips"
    assert not (tmp_path / "warns.msi").exists()
    assert "every warning is taken as a failure" in done.stdout + done.stderr


def test_allow_same_version_upgrades_honoured_gives_a_rule_for_this_version(msis, tmp_path):
    if wixl_skips("AllowSameVersionUpgrades", msis, tmp_path):
        pytest.skip("this wixl skips AllowSameVersionUpgrades (and says so, which the test above needs)")
    same = with_attribute('AllowSameVersionUpgrades="yes"', tmp_path / "same.wxs")
    packages.run_script("package-msi.sh", "--wxs", same, "--output", tmp_path / "same.msi")
    # Both bounds included: 256 + 512.
    rules = [row for row in msis_support.msi_table(tmp_path / "same.msi", "Upgrade")
             if row[1] == msis.version and row[2] == msis.version and int(row[4]) // 256 % 4 == 3]
    assert rules, msis_support.msi_table(tmp_path / "same.msi", "Upgrade")


# ---- installed in a prefix ----

@pytest.fixture(scope="session")
def shortcut_info(tmp_path_factory):
    exe = tmp_path_factory.mktemp("shortcut") / "shortcut_info.exe"
    run("x86_64-w64-mingw32-g++-posix", "-std=c++20", "-O1", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
        "-municode", "-static", ROOT / "tests/msi/shortcut_info.cpp", "-lole32", "-luuid", "-o", exe)
    return exe


class Installed:
    def __init__(self, prefix, before, before_files, log):
        self.prefix = prefix
        self.before = before
        self.before_files = before_files
        self.log = log

    def nothing_left(self):
        """The registry and drive C as they were before the first install."""
        left = msis_support.differences(self.before, self.prefix.registry())
        assert left == [], "the registry is not as before the install:\n" + "\n".join(left[:40])
        left = self.prefix.file_differences(self.before_files, self.prefix.files())
        assert left == [], "drive C holds other files than before the install:\n" + "\n".join(left[:40])


def install(msis, tmp_path_factory):
    wine_or_skip()
    work = tmp_path_factory.mktemp("msi")
    base = wine.Prefix("null")
    prefix = msis_support.WinePrefix(base, work)
    try:
        prefix.settle()
        before, before_files = prefix.registry(), prefix.files()
        status = prefix.msiexec(work / "install.log", "/i", winepath(msis.msi))
        assert status == 0, f"msiexec /i {msis.msi.name} /qn exited {status}"
        return base, Installed(prefix, before, before_files, work)
    except BaseException:
        base.remove()
        raise


# The tests that only read the installed prefix: one worker, one prefix.
reads_the_install = pytest.mark.xdist_group("msi-installed")


@pytest.fixture(scope="module")
def installed(msis, tmp_path_factory):
    """The package installed silently in a prefix of its own, which the tests only read."""
    base, made = install(msis, tmp_path_factory)
    made.registry = made.prefix.registry()
    made.files = made.prefix.files()
    yield made
    base.remove()


@pytest.fixture
def installed_to_change(msis, tmp_path_factory):
    """The package installed silently in a prefix of the test's own, for a test that changes it."""
    base, made = install(msis, tmp_path_factory)
    yield made
    base.remove()


@reads_the_install
def test_the_program_and_licence_are_installed(installed, msis):
    files = installed.prefix.program_files
    assert filecmp.cmp(os.path.join(files, "talvane.exe"), msis.stage / "talvane.exe", shallow=False), \
        "talvane.exe in Program Files\\Talvane is not the stripped program"
    assert filecmp.cmp(os.path.join(files, "LICENSE.txt"), ROOT / "LICENSE", shallow=False)


@reads_the_install
def test_one_start_menu_shortcut_starting_the_installed_program(installed, shortcut_info):
    links = installed.prefix.shortcuts()
    assert len(links) == 1, f"Start-menu shortcuts Talvane.lnk: {links}"
    shown = installed.prefix.wine(shortcut_info, winepath(links[0]))
    assert shown.stdout.decode().replace("\r", "").splitlines() == [
        r"target=C:\Program Files\Talvane\talvane.exe",
        "directory=C:\\Program Files\\Talvane\\",
        "arguments=",
    ], shown.stdout.decode(errors="replace")


@reads_the_install
def test_one_add_remove_programs_entry_with_its_publisher_and_icon(installed, msis):
    found = msis_support.entries(installed.registry)
    assert list(found.values()) == [msis.version], found
    code = next(iter(found))
    key = f"{msis_support.UNINSTALL_KEY}\\{code}"
    assert [msis_support.value(installed.registry, key, name)
            for name in ("Publisher", "NoModify", "NoRepair", "Comments")] == [
        '"The Talvane developers"', "dword:00000001", "dword:00000001", f'"{LICENCE}"']
    # Wine writes no DisplayIcon: the product's icon is where Windows Installer files it for Add/Remove Programs.
    icon = msis_support.value(installed.registry, f"{msis_support.PRODUCTS_KEY}\\{msis_support.packed(code)}",
                              "ProductIcon")
    assert icon, "no ProductIcon"
    icon = icon.strip('"').replace("\\\\", "\\")
    icon_file = os.path.join(installed.prefix.drive_c, icon.removeprefix("C:\\").replace("\\", "/"))
    assert filecmp.cmp(icon_file, msis.stage / "talvane.ico", shallow=False)


@reads_the_install
def test_the_before_and_after_comparison_sees_the_installed_program(installed):
    # The comparison that the uninstalls must pass has to see an installed program.
    assert msis_support.differences(installed.before, installed.registry)
    assert installed.prefix.file_differences(installed.before_files, installed.files)


@pytest.fixture
def on_display(installed, xvfb):
    """The installed prefix drawing on the test's display, back to the null driver after."""
    prefix = installed.prefix
    env = dict(prefix.env, DISPLAY=xvfb.env["DISPLAY"], XDG_RUNTIME_DIR=xvfb.env["XDG_RUNTIME_DIR"])
    prefix.wine("reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "x11", "/f")
    prefix.settle()
    screen = Screen(xvfb)
    yield env, screen
    screen.close()
    prefix.settle()
    prefix.wine("reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f")
    prefix.settle()


def close_main(display, wid):
    """File > Exit by its access keys, as a user would."""
    xdotool(display, "windowfocus", "--sync", wid)
    xdotool(display, "key", "--clearmodifiers", "alt+f")
    xdotool(display, "key", "x")


@reads_the_install
@pytest.mark.parametrize("start", ["program", "shortcut"])
def test_the_window_opens_from_the_installed_program(installed, on_display, xvfb, start, tmp_path):
    env, screen = on_display
    if start == "program":
        command = [r"C:\Program Files\Talvane\talvane.exe"]
    else:
        # The shell resolves the link, as a click on the Start menu entry does.
        links = installed.prefix.shortcuts()
        assert len(links) == 1
        command = ["start", "/unix", links[0]]
    process = Background([installed.prefix.prefix.wine, *command], tmp_path / "wine.log", env=env)
    try:
        found = msis_support.wait_for_title(screen, f"^{re.escape(TITLE)}$", 60)
        assert found, f'no window "{TITLE}" from the {start}'
        wid, pid = found[0]
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            shown_by = cmdline.read().replace(b"\0", b" ").decode(errors="replace")
        assert r"C:\Program Files\Talvane\talvane.exe" in shown_by
        close_main(xvfb, wid)
        wait_until(lambda: not msis_support.windows_titled(screen, f"^{re.escape(TITLE)}$"), 10)
    finally:
        process.stop()


# ---- the same version again, an upgrade, the older one refused, uninstall ----

@pytest.mark.parametrize("again", ["msi", "rebuilt"], ids=["same package", "rebuild"])
def test_the_same_version_again_keeps_one_entry_and_uninstall_leaves_nothing(installed_to_change, msis, again):
    made = installed_to_change
    prefix = made.prefix
    first = msis_support.entries(prefix.registry())
    status = prefix.msiexec(made.log / "again.log", "/i", winepath(getattr(msis, again)))
    # 0: nothing to do, or a repair; 1638 (102 as Wine shows it): another package of this product is installed.
    assert status in (0, 1638, 102), f"msiexec exited {status}"
    assert msis_support.entries(prefix.registry()) == first
    exe = os.path.join(prefix.program_files, "talvane.exe")
    assert filecmp.cmp(exe, msis.stage / "talvane.exe", shallow=False) or \
        filecmp.cmp(exe, msis.rebuilt_exe, shallow=False), "talvane.exe is neither package's"
    (code,) = first
    assert prefix.msiexec(made.log / "uninstall.log", "/x", code) == 0
    made.nothing_left()
    assert msis_support.entries(prefix.registry()) == {}
    # And it installs again.
    assert prefix.msiexec(made.log / "reinstall.log", "/i", winepath(msis.msi)) == 0
    assert filecmp.cmp(exe, msis.stage / "talvane.exe", shallow=False)


def test_upgrade_then_the_older_refused_then_uninstall_leaves_nothing(installed_to_change, msis):
    made = installed_to_change
    prefix = made.prefix
    (old_code,) = msis_support.entries(prefix.registry())
    assert prefix.msiexec(made.log / "upgrade.log", "/i", winepath(msis.newer_msi)) == 0
    upgraded = msis_support.entries(prefix.registry())
    assert list(upgraded.values()) == [msis.newer] and old_code not in upgraded, upgraded
    (newer_code,) = upgraded
    exe = os.path.join(prefix.program_files, "talvane.exe")
    assert filecmp.cmp(exe, msis.stage / "talvane.exe", shallow=False)

    status = prefix.msiexec(made.log / "downgrade.log", "/i", winepath(msis.msi))
    # 1603, fatal error during installation; Wine shows it modulo 256.
    assert status in (67, 1603), f"msiexec exited {status}"
    # Wine's msi writes no text of a failed launch condition to the log: the log shows the newer product found
    # and the install stopped at the launch conditions, before any file.
    with open(made.log / "downgrade.log", errors="replace") as log:
        text = log.read().replace("\r", "")
    assert re.search(rf"^Property\(S\): WIX_DOWNGRADE_DETECTED = {re.escape(newer_code)}$", text, re.MULTILINE)
    assert re.search(r"LaunchConditions\. Return value 0\.$", text, re.MULTILINE)
    assert not re.search(r"Action start .*: InstallFiles\.$", text, re.MULTILINE)
    assert msis_support.entries(prefix.registry()) == upgraded
    assert filecmp.cmp(exe, msis.stage / "talvane.exe", shallow=False)

    assert prefix.msiexec(made.log / "uninstall.log", "/x", newer_code) == 0
    made.nothing_left()
