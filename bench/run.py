"""Start-up time and memory of the program against programs that show the least its toolkit and its platform can:
on Linux under X, with a few fonts and with a desktop's full set; on Windows under Wine, the program as the installer
ships it; the size of the Windows program; the About box cycle; the hive reader's time and memory at three sizes of
file. With --against REV, the program of commit REV is built as well and measured in the same run, beside this one,
by the same benchmark. Prints figures only: nothing here passes or fails on a clock.

    python3 bench/run.py [--only linux|windows|about|hive] [--against REV] [launches]
        (default: all four parts; 40 launches of each program)
"""

import argparse
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import types

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "system"))

from support import display as displays  # noqa: E402
from support import packages, wine  # noqa: E402

from figures import Runs, awk_number, kib, median, ratio, ratio_row, row, spread  # noqa: E402

PARTS = ("linux", "windows", "about", "hive")
BUILD = ROOT / "build" / "bench"
LOG = BUILD / "bench.log"


def log_file():
    return open(LOG, "a")


def jobs():
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))


def run_logged(args, env=None, cwd=ROOT, stdout=None):
    """Runs a command with its output (or its errors alone, where stdout is taken) in the log; whether it worked."""
    with log_file() as log:
        log.write(f"\n$ {' '.join(str(a) for a in args)}\n")
        log.flush()
        done = subprocess.run([str(a) for a in args], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=stdout if stdout is not None else log, stderr=log, text=True)
    return done


# ---- building ----

def build_this(parts):
    """This commit's programs, by the bench preset: the benchmarks, with the bench's own hive."""
    print(f"bench: building into {BUILD}", flush=True)
    subprocess.run(["cmake", "--preset", "bench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    targets = ["launch_watch"]
    if "linux" in parts:
        targets += ["talvane", "floor_xlib", "floor_qt_button", "floor_qt_form1"]
    if "about" in parts:
        targets += ["about_cycle"]
    if "hive" in parts:
        targets += ["hive_read"]
    subprocess.run(["cmake", "--build", BUILD, "-j", jobs(), "--target", *targets], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def build_against(rev, parts):
    """The program of another commit, built as this one is; its About box is cycled by this commit's benchmark, so
    that only the program differs. (folder, label), or None where it did not build."""
    short = subprocess.run(["git", "rev-parse", "--short", f"{rev}^{{commit}}"], cwd=ROOT, check=True,
                           capture_output=True, text=True).stdout.strip()
    folder = BUILD / f"against-{short}"
    source = folder / "src"
    shutil.rmtree(source, ignore_errors=True)
    source.mkdir(parents=True)
    with tempfile.TemporaryFile() as archive:
        subprocess.run(["git", "archive", short], cwd=ROOT, check=True, stdout=archive)
        archive.seek(0)
        with tarfile.open(fileobj=archive) as tar:
            tar.extractall(source)
    shutil.copy(ROOT / "bench" / "about_cycle.cpp", source / "bench" / "about_cycle.cpp")
    targets = (["talvane"] if "linux" in parts else []) + (["about_cycle"] if "about" in parts else [])
    print(f"bench: building {short} into {folder}", flush=True)
    # Plain options, not the presets: another commit's presets may differ from this one's.
    if run_logged(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBUILD_TESTING=OFF",
                   "-DTALVANE_BENCHMARKS=ON", f"-DTALVANE_HKLM_HIVE={BUILD}/hklm.reg"]).returncode != 0 or \
            run_logged(["cmake", "--build", folder, "-j", jobs(), "--target", *targets]).returncode != 0:
        print(f"bench: {short} did not build (see {LOG}); measuring this commit alone", file=sys.stderr)
        return None
    return folder, f"talvane at {short}"


# ---- launching ----

class Launcher:
    def __init__(self, runs):
        self.runs = runs

    def measure(self, name, title, command, env, results):
        done = run_logged([BUILD / "bench" / "launch_watch", "--title", title, "--", *command], env=env,
                          stdout=subprocess.PIPE)
        fields = done.stdout.split()
        if done.returncode == 0 and len(fields) == 2:
            results.times.append(float(fields[0]))
            results.rss.append(float(fields[1]))
        else:
            print(f"bench: a launch of {name} gave no window (see {LOG})", file=sys.stderr)

    def all(self, programs, env):
        """Launches the programs (name, title, command) in turn, so that drifts of the machine fall on all of them
        alike; one launch of each first warms the file cache and is not counted."""
        results = {name: Runs() for name, _, _ in programs}
        for round_ in range(self.runs + 1):
            for name, title, command in programs:
                self.measure(name, title, command, env, results[name] if round_ else Runs())
        return results


def instructions_of(valgrind_log):
    """The instructions callgrind counted, from its log, or None."""
    try:
        text = pathlib.Path(valgrind_log).read_text(errors="replace")
    except OSError:
        return None
    found = re.findall(r"Collected :\s*(\d+)", text)
    return int(found[-1]) if found else None


def millions(count):
    return "n/a" if count is None else f"{count / 1e6:.2f}"


def callgrind(command, valgrind_log):
    return ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", f"--log-file={valgrind_log}",
            *command]


def wait_all(processes):
    for process in processes:
        process.wait()


# ---- the parts ----

FEW_FONTS = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
"""


def output_of(args, env):
    return subprocess.run(args, env=env, capture_output=True, text=True).stdout


def deb_program():
    """The Debian package's program, (package, program, label): the installed one when the package is installed,
    else the same file unpacked; None where the package does not build."""
    release = packages.debian_release()
    if not release or run_logged(["bash", "scripts/package-deb.sh"]).returncode != 0:
        return None
    deb = ROOT / "build" / "package" / f"talvane_{packages.VERSION}+deb{release}_amd64.deb"
    if packages.dpkg_state("talvane") == "ii":
        return deb, "/usr/bin/talvane", "talvane, installed /usr/bin/talvane"
    unpacked = BUILD / "deb-root"
    shutil.rmtree(unpacked, ignore_errors=True)
    subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
    return deb, str(unpacked / "usr" / "bin" / "talvane"), "talvane, unpacked from the .deb"


def linux(launcher, env, against, valgrind):
    env = dict(env, QT_QPA_PLATFORM="xcb")
    deb = deb_program()
    # Two font sets. A few: DejaVu alone, through a font configuration of our own (the system's rules, no other
    # folder). A desktop's: the system's own configuration, when it has what GNOME and KDE install (Noto Sans as
    # sans-serif, some thousands of faces); the time to load a face grows with the number of faces.
    few_fonts = BUILD / "fonts-few.conf"
    (BUILD / "fontconfig-cache").mkdir(exist_ok=True)
    few_fonts.write_text(FEW_FONTS.format(cache=BUILD / "fontconfig-cache"))
    few_env = dict(env, FONTCONFIG_FILE=str(few_fonts))
    conditions = []
    if output_of(["fc-list", "DejaVu Sans"], few_env):
        conditions.append(("few", few_env))
    else:
        print("bench: no DejaVu Sans in /usr/share/fonts/truetype/dejavu (apt-get install fonts-dejavu-core)",
              file=sys.stderr)
    full_env = dict(env)
    full_env.pop("FONTCONFIG_FILE", None)
    if any(line.startswith("Noto Sans")
           for line in output_of(["fc-match", "-f", "%{family}\n", "sans-serif"], full_env).splitlines()):
        conditions.append(("full", full_env))

    for condition, fonts in conditions:
        faces = len(output_of(["fc-list"], fonts).splitlines())
        sans = output_of(["fc-match", "-f", "%{family[0]}", "sans-serif"], fonts)
        title = (f"a few fonts: {faces} faces, sans-serif is {sans}" if condition == "few" else
                 f"a desktop's fonts: {faces} faces, sans-serif is {sans}")
        print(f"\nbench: {launcher.runs} launches of each Linux program, {title}", flush=True)
        # Found by their process; none needs a title.
        programs = [("talvane", "", [BUILD / "talvane"])]
        if against:
            programs.append(("talvane_against", "", [against[0] / "talvane"]))
        if deb:
            programs.append(("talvane_deb", "", [deb[1]]))
        programs += [("floor_qt_form1", "", [BUILD / "bench" / "floor_qt_form1"]),
                     ("floor_qt_button", "", [BUILD / "bench" / "floor_qt_button"]),
                     ("floor_xlib", "", [BUILD / "bench" / "floor_xlib"])]
        runs = launcher.all(programs, fonts)

        print(f"\nStart-up on Linux with {title} (exec to main window viewable; VmRSS 300 ms later)")
        row("talvane", runs["talvane"])
        if against:
            row(against[1], runs["talvane_against"])
        row("toolkit floor: main window straight on Qt", runs["floor_qt_form1"])
        row("Qt window with one push button", runs["floor_qt_button"])
        row("bare Xlib window", runs["floor_xlib"])
        print("Ratios, talvane to each")
        ratio_row("talvane / toolkit floor", runs["talvane"], runs["floor_qt_form1"], "target <= 1.03 for time")
        if against:
            ratio_row(f"talvane / {against[1]}", runs["talvane"], runs["talvane_against"], "")
            ratio_row(f"{against[1]} / toolkit floor", runs["talvane_against"], runs["floor_qt_form1"], "")
        ratio_row("talvane / Qt one-button window", runs["talvane"], runs["floor_qt_button"], "")
        ratio_row("talvane / bare Xlib window", runs["talvane"], runs["floor_xlib"], "")
        if valgrind:
            # One launch of each to its main window being viewable, in parallel: counts, not times.
            counted = [("talvane", BUILD / "talvane"), ("floor_qt_form1", BUILD / "bench" / "floor_qt_form1")]
            if against:
                counted.append(("talvane_against", against[0] / "talvane"))
            with log_file() as log:
                wait_all([subprocess.Popen([BUILD / "bench" / "launch_watch", "--rss-delay-ms", "0", "--timeout-ms",
                                            "300000", "--",
                                            *callgrind([program], BUILD / f"{name}-{condition}.valgrind")],
                                           env=fonts, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=log) for name, program in counted])
            count = {name: instructions_of(BUILD / f"{name}-{condition}.valgrind") for name, _ in counted}
            print("Instructions to the main window, counted by callgrind (one launch each; the same under any load)")
            print(f"  {'talvane':<44} {millions(count['talvane']):>8} million")
            if against:
                print(f"  {against[1]:<44} {millions(count['talvane_against']):>8} million")
            print(f"  {'toolkit floor: main window straight on Qt':<44} {millions(count['floor_qt_form1']):>8} million")
            print(f"  {'talvane / toolkit floor':<44} {ratio(count['talvane'], count['floor_qt_form1']):>8}")
            if against:
                print(f"  {'talvane / ' + against[1]:<44} {ratio(count['talvane'], count['talvane_against']):>8}")
        if deb:
            row(deb[2], runs["talvane_deb"])
            ratio_row("packaged talvane / build tree's", runs["talvane_deb"], runs["talvane"],
                      "no wrapper: both near 1.00")
    if "full" not in [condition for condition, _ in conditions]:
        print("\nStart-up on Linux with a desktop's fonts                not measured: sans-serif is not Noto Sans")
        print("  (apt-get install fonts-noto-core fonts-noto-ui-core fonts-cantarell, as a GNOME desktop has)")

    print("\nDebian package")
    if deb:
        size = deb[0].stat().st_size
        print(f"  {deb[0].name:<44} {size:>8} bytes ({kib(size)} KiB)   target < 200 KiB")
    else:
        print(f"  talvane_*.deb                                 not built (see {LOG})")


def windows_floors():
    """The Win32 reference programs, cross-built by the windows preset's toolchain; None where they do not build."""
    folder = BUILD / "windows"
    if run_logged(["cmake", "--preset", "windows", "-B", folder, "-DBUILD_TESTING=OFF",
                   "-DTALVANE_BENCHMARKS=ON"]).returncode != 0 or \
            run_logged(["cmake", "--build", folder, "-j", jobs(), "--target", "floor_win32",
                        "floor_win32_form1"]).returncode != 0:
        return None
    return folder / "floor_win32.exe", folder / "floor_win32_form1.exe"


def shipped_exe(msi):
    """talvane.exe out of the .msi (stripped, as package-msi.sh packs it), or None."""
    if not shutil.which("wixl") or run_logged(["bash", "scripts/package-msi.sh", "--output", msi]).returncode != 0:
        return None
    content = BUILD / "msi-content"
    shutil.rmtree(content, ignore_errors=True)
    content.mkdir()
    if run_logged(["msiextract", "-C", content, msi]).returncode != 0:
        return None
    return next((path for path in content.rglob("*") if path.name.lower() == "talvane.exe"), None)


def windows(launcher, display):
    print("\nWindows program under Wine, as the installer ships it", flush=True)
    msi = BUILD / "talvane-x64.msi"
    exe = shipped_exe(msi)
    floors = windows_floors()
    try:
        wine.find_wine()
        have_wine = True
    except RuntimeError as missing:
        print(f"bench: {missing}", file=sys.stderr)
        have_wine = False
    if not exe or not floors or not have_wine:
        print(f"  talvane.exe from the .msi under Wine         not built (see {LOG})")
        print("  Win32 one-button window under Wine            not built")
        print("  main window straight on Win32 under Wine      not built")
    else:
        # The programs' windows on the display, managed by Wine as on a desktop with no window manager yet.
        on_display = types.SimpleNamespace(env=dict(display.env, WINEDLLOVERRIDES="mscoree,mshtml="))
        with wine.Prefix(graphics="x11", display=on_display, managed=True) as prefix:
            print(f"bench: made the Wine prefix {prefix.path}", flush=True)
            print(f"bench: {launcher.runs} launches of each program under Wine", flush=True)
            runs = launcher.all([("talvane_exe", packages.TITLE, prefix.command(exe)),
                                 ("floor_win32", "Win32 floor", prefix.command(floors[0])),
                                 ("floor_win32_form1", "Win32 main window floor", prefix.command(floors[1]))],
                                prefix.env)
        row("talvane.exe, from the .msi", runs["talvane_exe"])
        row("Win32 window with one button", runs["floor_win32"])
        row("main window straight on Win32, same manifest", runs["floor_win32_form1"])
        ratio_row("talvane.exe / Win32 floor", runs["talvane_exe"], runs["floor_win32"], "target <= 1.15 for time")
        ratio_row("talvane.exe / main window on Win32", runs["talvane_exe"], runs["floor_win32_form1"],
                  "target <= 1.03 for memory")
    if exe:
        size = exe.stat().st_size
        print(f"  {'talvane.exe as shipped (stripped)':<44} {size:>8} bytes ({kib(size)} KiB)   target <= 512 KiB")
        size = msi.stat().st_size
        print(f"  {'Windows installer talvane-x64.msi':<44} {size:>8} bytes ({kib(size)} KiB)   target < 400 KiB")
    else:
        print(f"  Windows installer talvane-x64.msi             not built (see {LOG})")


def about(env, against, valgrind):
    print("\nAbout box open and close, real Qt backend offscreen", flush=True)
    env = dict(env, QT_QPA_PLATFORM="offscreen")
    programs = [BUILD / "bench" / "about_cycle"]
    if against and (against[0] / "bench" / "about_cycle").exists():
        programs.append(against[0] / "bench" / "about_cycle")
    # Seven runs of each in turn when there are two programs, so that drifts of the machine fall on both alike: a
    # run's time here can move by a third from one to the next.
    rounds = 7 if len(programs) > 1 else 1
    outputs = [""] * len(programs)
    cycle_us = [[] for _ in programs]
    for _ in range(rounds):
        for i, program in enumerate(programs):
            outputs[i] = run_logged([program, "10000"], env=env, stdout=subprocess.PIPE).stdout
            cycle_us[i] += [line.split()[1] for line in outputs[i].splitlines()
                            if line.split()[:1] == ["about_cycle_us"]]
    per_cycle = []
    if valgrind:
        # The instructions of 400 cycles: the difference of a run of 600 and one of 200, which share the start.
        logs = [[BUILD / f"about-{i}-{cycles}.valgrind" for cycles in (200, 600)] for i in range(len(programs))]
        with log_file() as log:
            wait_all([subprocess.Popen(callgrind([program, cycles], logs[i][j]), env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=log)
                      for i, program in enumerate(programs) for j, cycles in enumerate(("200", "600"))])
        for short, long in logs:
            a, b = instructions_of(short), instructions_of(long)
            per_cycle.append("n/a" if a is None or b is None else f"{(b - a) / 400:.0f}")
    for line in outputs[0].splitlines():
        print(f"  {line}")
    print("  target: no growth of memory from 100 to 10000 cycles beyond noise")
    if len(programs) > 1:
        label = against[1]
        print(f"  {label}, the same benchmark:")
        for line in outputs[1].splitlines():
            print(f"    {line}")
        medians = [median([float(us) for us in runs]) for runs in cycle_us]
        shown_medians = ["n/a" if m is None else awk_number(m) for m in medians]
        print(f"  {'talvane, median of ' + str(rounds):<44} {shown_medians[0]} us (runs: {' '.join(cycle_us[0])})")
        print(f"  {label + ', median of ' + str(rounds):<44} {shown_medians[1]} us (runs: {' '.join(cycle_us[1])})")
        print(f"  {'talvane / ' + label + ', a cycle':<44} time {ratio(*shown_medians):>5} "
              f"({spread(*[[float(us) for us in runs] for runs in cycle_us])})   target <= 1.05")
    if valgrind:
        print("  Instructions a cycle, counted by callgrind (the same under any load)")
        print(f"  {'talvane':<44} {per_cycle[0]:>10}")
        if len(programs) > 1:
            print(f"  {against[1]:<44} {per_cycle[1]:>10}")
            print(f"  {'talvane / ' + against[1]:<44} {ratio(per_cycle[0], per_cycle[1]):>10}   target <= 1.05")


def hive():
    print("\n== The hive reader: time and memory for each shape of file at 64 KiB, 256 KiB and 1 MiB", flush=True)
    with log_file() as log:
        subprocess.run([BUILD / "bench" / "hive_read", "--benchmark_counters_tabular=true"], stderr=log)


# ---- the run ----

class GivenDisplay:
    """The display the benchmark was started on, where it answers."""

    def __init__(self):
        self.env = dict(os.environ)
        self.name = self.env["DISPLAY"]
        # Qt wants a runtime folder, private to the user.
        if not self.env.get("XDG_RUNTIME_DIR"):
            runtime = BUILD / "runtime"
            runtime.mkdir(mode=0o700, exist_ok=True)
            self.env["XDG_RUNTIME_DIR"] = str(runtime)

    def stop(self):
        pass


def arguments():
    parser = argparse.ArgumentParser(prog="bench", description=__doc__.split("\n\n")[0])
    parser.add_argument("--only", choices=PARTS, help="one part alone")
    parser.add_argument("--against", metavar="REV", help="a commit whose program is measured beside this one")
    parser.add_argument("launches", nargs="?", type=int, default=40, help="launches of each program (40)")
    args = parser.parse_args()
    if args.against and subprocess.run(["git", "rev-parse", "-q", "--verify", f"{args.against}^{{commit}}"],
                                       cwd=ROOT, capture_output=True).returncode != 0:
        parser.error("--against takes a commit of this repository")
    return args


def main():
    # The figures and what goes to the error stream in the order they happen.
    sys.stdout.reconfigure(line_buffering=True)
    args = arguments()
    parts = [args.only] if args.only else list(PARTS)
    BUILD.mkdir(parents=True, exist_ok=True)
    build_this(parts)
    LOG.write_text("")
    against = build_against(args.against, parts) if args.against and ("linux" in parts or "about" in parts) else None

    # A display of our own unless the one given answers.
    if os.environ.get("DISPLAY") and subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0:
        display = GivenDisplay()
        print(f"bench: using display {display.name}")
    else:
        display = displays.xvfb()
        print(f"bench: Xvfb on {display.name}")
    sys.stdout.flush()
    # Instructions counted by callgrind do not change with the load of the machine, as times do: where valgrind is
    # installed, each part also prints them.
    valgrind = shutil.which("valgrind") is not None
    launcher = Launcher(args.launches)
    try:
        if "linux" in parts:
            linux(launcher, display.env, against, valgrind)
        if "windows" in parts:
            windows(launcher, display)
        if "about" in parts:
            about(display.env, against, valgrind)
        if "hive" in parts:
            hive()
    finally:
        display.stop()


if __name__ == "__main__":
    main()
