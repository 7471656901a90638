"""The Debian package's life cycle as a user meets it: apt installs it, the program starts from PATH and its System
Info button starts the release's tool that the installed hive names, then a tool named in an edited hive; remove
keeps the edited hive, a reinstall and an upgrade keep it too, and purge leaves nothing of the package. The machine
is put back as it was found, even when a step fails."""

import gzip
import hashlib
import os
import re
import shutil
import subprocess

import pytest

from support import marker, packages
from support.packages import ROOT, VERSION, run

HIVE = "/etc/talvane/hklm.reg"
DESKTOP = "/usr/share/applications/talvane.desktop"

machine = pytest.mark.xdist_group("machine")


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


class Installed:
    def __init__(self, deb, apt, pulled, there_before):
        self.deb = deb
        self.apt = apt
        self.pulled = pulled
        self.there_before = there_before

    def listed(self):
        return run("dpkg", "-L", "talvane").stdout.splitlines()


@pytest.fixture(scope="module")
def installed(deb, tmp_path_factory):
    """The package installed with apt; at the end purged, with what its install brought in and nothing else."""
    reason = packages.not_root_reason("installing a package")
    if reason:
        pytest.skip(reason)
    if packages.dpkg_state() not in ("", "un"):
        pytest.skip(f"a talvane package is on this machine already (dpkg state '{packages.dpkg_state()}'); "
                    "purge it first")
    apt = packages.Apt(tmp_path_factory.mktemp("apt") / "apt.log")
    pulled = apt.would_install(deb.path)
    # Which of the package's paths the machine has already (/usr, /usr/share/man/man1, ...): purge leaves those.
    there_before = {path for path in packages.deb_paths(deb.path) if os.path.lexists(path)}
    try:
        apt("install", deb.path)
        yield Installed(deb, apt, pulled, there_before)
    finally:
        if packages.dpkg_state() not in ("", "un"):
            apt("purge", "talvane")
        still = [package for package in pulled if packages.installed(package)]
        if still:
            apt("purge", *still)


@pytest.fixture
def release_hive(installed):
    """The installed hive, put back as it was when the test has edited it."""
    with open(HIVE, "rb") as hive:
        original = hive.read()
    yield HIVE
    if os.path.exists(HIVE):
        with open(HIVE, "wb") as hive:
            hive.write(original)


@machine
def test_apt_installs_it_and_puts_the_program_on_path(installed):
    assert packages.dpkg_state() == "ii"
    found = subprocess.run(["sh", "-c", "command -v talvane"], capture_output=True, text=True).stdout.strip()
    assert found == "/usr/bin/talvane"
    assert run("dpkg", "-S", "/usr/bin/talvane").stdout.strip() == "talvane: /usr/bin/talvane"


@machine
@pytest.mark.parametrize("path", [
    "/usr/bin/talvane",
    DESKTOP,
    "/usr/share/icons/hicolor/32x32/apps/talvane.png",
    "/usr/share/man/man1/talvane.1.gz",
    "/usr/share/doc/talvane/copyright",
    "/usr/share/doc/talvane/changelog.gz",
    HIVE,
], ids=os.path.basename)
def test_the_package_installs(installed, path):
    assert path in installed.listed(), f"the package lacks {path}"
    assert os.path.isfile(path), f"{path} is listed but not installed"


@machine
def test_files_only_under_usr_and_etc_talvane(installed):
    outside = [path for path in installed.listed()
               if path not in ("/.", "/usr", "/etc", "/etc/talvane")
               and not path.startswith(("/usr/", "/etc/talvane/"))]
    assert outside == []


@machine
def test_the_hive_is_the_one_conffile(installed):
    conffiles = [line.split()[0] for line in packages.field("talvane", "Conffiles").splitlines() if line.strip()]
    assert conffiles == [HIVE]


@machine
@pytest.mark.parametrize("dependency", ["qt6-qpa-plugins", "libqt6widgets6", "libc6"])
def test_depends(installed, dependency):
    depends = [entry.strip().split()[0] for entry in packages.field("talvane", "Depends").split(",")]
    assert dependency in depends


@machine
def test_depends_on_the_abi_of_the_qt_it_runs_with(installed):
    depends = packages.field("talvane", "Depends")
    abi = re.search(r"qt6-base(-private)?-abi \(= ([^)]+)\)", depends)
    assert abi, f"Depends names no Qt ABI: {depends}"
    qt_gui = re.search(r"^\s*libQt6Gui\.so\S* => (\S+)", run("ldd", "/usr/bin/talvane").stdout, re.MULTILINE)
    assert qt_gui, "the program links no libQt6Gui"
    qt_package = run("dpkg", "-S", os.path.realpath(qt_gui.group(1))).stdout.split(":")[0]
    qt_version = re.sub(r"[+~-].*", "", re.sub(r"^\d+:", "", packages.field(qt_package, "Version")))
    assert abi.group(2) == qt_version, f"Depends has {abi.group(0)}, the program runs with Qt {qt_version}"


@machine
def test_each_release_has_a_version_above_the_last(installed):
    release = installed.deb.release
    assert packages.field("talvane", "Version") == f"{VERSION}+deb{release}"
    for lower in (VERSION, f"{VERSION}+deb{release - 1}"):
        assert run("dpkg", "--compare-versions", f"{VERSION}+deb{release}", "gt", lower,
                   check=False).returncode == 0, f"{VERSION}+deb{release} does not sort above {lower}"


@machine
def test_recommends_the_package_of_the_tool_the_hive_names(installed):
    named = marker.named_tool(HIVE)
    assert named, "the installed hive names no tool"
    recommends = packages.field("talvane", "Recommends")
    assert os.access(named, os.X_OK), f"the hive names {named}, which apt did not install (Recommends: {recommends})"
    tool_package = run("dpkg", "-S", named).stdout.split(":")[0]
    assert recommends == f"{tool_package}, qt6-wayland"


@machine
def test_desktop_entry_is_valid_and_its_icon_installed(installed):
    report = run("desktop-file-validate", DESKTOP, check=False)
    assert (report.returncode, report.stdout + report.stderr) == (0, "")
    with open(DESKTOP) as entry:
        icon = re.search(r"^Icon=(.*)$", entry.read(), re.MULTILINE).group(1)
    icons = [path for path in installed.listed()
             if re.fullmatch(rf"/usr/share/icons/hicolor/\d+x\d+/apps/{re.escape(icon)}\.png", path)]
    assert icons, f"Icon={icon} names no icon that the package installs"


@machine
def test_metainfo_launches_the_desktop_entry_and_validates(installed):
    metainfo = [path for path in installed.listed() if path.startswith("/usr/share/metainfo/")]
    assert len(metainfo) == 1, f"the metainfo files: {metainfo}"
    with open(metainfo[0]) as xml:
        text = xml.read()
    app_id = re.search(r"<id>(.*)</id>", text).group(1)
    assert app_id.count(".") >= 2 and metainfo[0] == f"/usr/share/metainfo/{app_id}.metainfo.xml"
    assert re.search(r'<launchable type="desktop-id">(.*)</launchable>', text).group(1) == "talvane.desktop"
    assert f'<release version="{VERSION}"' in text
    report = run("appstreamcli", "validate", "--no-net", "--no-color", metainfo[0], check=False)
    assert report.returncode == 0, report.stdout + report.stderr
    assert not re.search(r"^[EW]: ", report.stdout, re.MULTILINE), report.stdout


@machine
def test_man_page_is_talvane_1_of_this_version(installed):
    with gzip.open("/usr/share/man/man1/talvane.1.gz", "rt") as page:
        assert re.search(rf'^\.TH TALVANE 1 .*"Talvane {re.escape(VERSION)}"', page.read(), re.MULTILINE)


def test_lintian_finds_no_error_or_warning(deb):
    as_root = ["--allow-root"] if os.geteuid() == 0 else []
    report = run("lintian", *as_root, "--fail-on", "error,warning", "--tag-display-limit", "0", deb.path,
                 check=False)
    assert report.returncode == 0, report.stdout + report.stderr
    assert not re.search(r"^[EW]: ", report.stdout, re.MULTILINE), report.stdout


@machine
def test_system_info_starts_the_tool_the_installed_hive_names(installed, xvfb, tmp_path):
    named = marker.named_tool(HIVE)
    assert named and os.access(named, os.X_OK), f"the installed hive names {named!r}"
    assert marker.pids_running(named) == [], f"{named} runs already"
    with marker.Program(xvfb, ["talvane"], tmp_path / "program.log") as program:
        try:
            outcome = program.press_system_info(lambda: marker.pids_running(named))
        finally:
            for pid in marker.pids_running(named):
                os.kill(pid, 15)
    assert outcome == "started", f"About > System Info: {outcome}, not {named}"


@machine
def test_system_info_starts_the_tool_of_the_edited_hive(installed, release_hive, xvfb, tmp_path):
    tool = tmp_path / "sysinfo-marker"
    ran = marker.write_marker_tool(tool)
    marker.name_in_hive(release_hive, tool)
    with marker.Program(xvfb, ["talvane"], tmp_path / "program.log") as program:
        assert program.press_system_info(lambda: os.path.exists(ran)) == "started"
        with open(ran) as started_as:
            assert started_as.read() == f"{tool}\n"
        assert program.about_open(), "the About box closed"


@machine
def test_autopkgtest_of_the_installed_package(installed, tmp_path):
    """The package's own tests (packaging/linux/tests), as Debian runs an installed package's, on this machine
    where it is installed; their Depends are the suite's own, so that nothing else is installed."""
    if not os.access("/usr/bin/autopkgtest", os.X_OK):
        pytest.skip("no autopkgtest (scripts/install-deps.sh packaging)")
    tree = tmp_path / "tree"
    (tree / "debian").mkdir(parents=True)
    shutil.copytree(ROOT / "packaging/linux/tests", tree / "debian/tests")
    (tree / "debian/control").write_text(
        "Source: talvane\nMaintainer: The Talvane developers <talvane@invalid>\n\n"
        "Package: talvane\nArchitecture: amd64\nDescription: the package under test\n")
    with gzip.open("/usr/share/doc/talvane/changelog.gz", "rb") as changelog:
        (tree / "debian/changelog").write_bytes(changelog.read())
    # It reinstalls the package and its tests' Depends with apt.
    with packages.apt_lock():
        done = run("autopkgtest", "--no-built-binaries", "--output-dir", tmp_path / "out", installed.deb.path,
                   f"{tree}/", "--", "null", check=False)
    summary = (tmp_path / "out" / "summary").read_text() if (tmp_path / "out" / "summary").exists() else ""
    assert done.returncode == 0, summary + done.stdout[-3000:] + done.stderr[-3000:]
    assert re.search(r"^opens-from-path\s+PASS", summary, re.MULTILINE), summary


@machine
def test_remove_reinstall_upgrade_keep_the_edited_hive_and_purge_leaves_nothing(installed, upgrade_deb, tmp_path):
    apt = installed.apt
    marker.name_in_hive(HIVE, tmp_path / "sysinfo-marker")
    edited = sha256(HIVE)

    apt("remove", "talvane")
    assert packages.dpkg_state() == "rc"
    assert not os.path.exists("/usr/bin/talvane"), "remove left /usr/bin/talvane"
    assert sha256(HIVE) == edited, "remove did not keep the edited hive"

    apt("install", installed.deb.path)
    assert packages.dpkg_state() == "ii"
    assert sha256(HIVE) == edited, "the reinstall did not keep the edited hive"

    apt("install", upgrade_deb)
    assert packages.field("talvane", "Version") == f"{installed.deb.version}+1"
    assert sha256(HIVE) == edited, "the upgrade did not keep the edited hive"

    listed = installed.listed()
    apt("purge", "talvane")
    assert packages.dpkg_state() in ("", "un")
    left = [path for path in listed
            if path != "/." and os.path.lexists(path) and path not in installed.there_before]
    assert left == [], f"purge left {left}"
    # As the module found it, for any test after this one.
    apt("install", installed.deb.path)

