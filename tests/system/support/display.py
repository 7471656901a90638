"""A private X display (Xvfb, or Xorg's dummy driver for two monitors) with a session bus of its own."""

import os
import shutil
import subprocess
import tempfile

from .procs import Background, stop_pid, wait_until


def _env_without_desktop():
    """The environment with no display, compositor or bus of the machine's: each test brings its own."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "XAUTHORITY"):
        env.pop(name, None)
    return env


class SessionBus:
    """A dbus-daemon of the test's own. With none, libdbus would autolaunch one through dbus-launch, which fails
    where dbus-x11 is missing. Stopping it stops what it started on demand (an accessibility bus, a settings
    daemon) too, which are not its children but the init process's. What it starts gets the test's runtime
    folder: without one, the accessibility bus of every test would listen on the one socket in the home's
    cache, and a program would talk to another test's bus, which goes away under it."""

    def __init__(self, folder, runtime):
        if not shutil.which("dbus-daemon"):
            raise RuntimeError("no dbus-daemon (scripts/install-deps.sh linux)")
        self.folder = folder
        read, write = os.pipe()
        self.daemon = Background(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  f"--address=unix:path={folder}/bus", f"--print-address={write}"],
                                 f"{folder}/bus.log", env=dict(_env_without_desktop(), XDG_RUNTIME_DIR=runtime),
                                 pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as address:
            self.address = address.readline().strip()
        if not self.address:
            self.daemon.stop()
            raise RuntimeError(f"dbus-daemon did not start: {self.daemon.log()}")

    def client_pids(self):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)

        def ask(method, *args):
            return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                   "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *args],
                                  env=env, capture_output=True, text=True).stdout

        pids = set()
        for word in ask("ListNames").split():
            name = word.strip('"')
            if name.startswith(":"):
                # A name may go between the list and the question.
                reply = ask("GetConnectionUnixProcessID", f"string:{name}").split()
                if "uint32" in reply:
                    pids.add(int(reply[reply.index("uint32") + 1]))
        pids.discard(self.daemon.pid)
        return pids

    def stop(self):
        clients = self.client_pids()
        self.daemon.stop()
        for pid in clients:
            if pid != os.getpid():
                stop_pid(pid)


class Display:
    """An X server of the test's own, on a display number it picks itself, with a private runtime folder and a
    session bus. `env` is the environment for what runs on it."""

    def __init__(self, server_args, name="Xvfb"):
        self.folder = tempfile.mkdtemp(prefix="talvane-display.")
        os.chmod(self.folder, 0o700)
        self.bus = None
        self.server = None
        read, write = os.pipe()
        try:
            self.server = Background([*server_args, "-displayfd", str(write)], f"{self.folder}/server.log",
                                     env=_env_without_desktop(), pass_fds=(write,))
            os.close(write)
            write = None
            with os.fdopen(read) as number:
                read = None
                self.number = number.readline().strip()
            if not self.number:
                raise RuntimeError(f"{name} did not start: {self.server.log()[-2000:]}")
            self.name = f":{self.number}"
            runtime = f"{self.folder}/runtime"
            os.mkdir(runtime, 0o700)
            self.bus = SessionBus(self.folder, runtime)
            self.env = _env_without_desktop()
            self.env.update(DISPLAY=self.name, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        except BaseException:
            for fd in (read, write):
                if fd is not None:
                    os.close(fd)
            self.stop()
            raise

    def run(self, *args, check=True, **kwargs):
        """Runs a command on this display (xdotool, xrandr, xprop) and returns its output."""
        return subprocess.run([str(a) for a in args], env=self.env, check=check, capture_output=True, text=True,
                              **kwargs).stdout

    def stop(self):
        if self.bus:
            self.bus.stop()
            self.bus = None
        if self.server:
            self.server.stop()
            self.server = None
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def xvfb(screen="1280x1024x24"):
    """Xvfb with one screen. -noreset: an X server resets when its last client goes, and would forget the
    resources and root properties a test has just set."""
    if not shutil.which("Xvfb"):
        raise RuntimeError("no Xvfb (apt-get install xvfb)")
    return Display(["Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"])


XORG_TWO_MONITORS = """\
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoAddGPU" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 1024
    EndSubSection
EndSection
"""


def two_monitors_unavailable():
    """Why Xorg with two dummy monitors cannot run here, or None."""
    if not shutil.which("Xorg") or not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
        return "no Xorg with the dummy driver (apt-get install xserver-xorg-core xserver-xorg-video-dummy)"
    if os.getuid() != 0:
        return "Xorg with a configuration of its own runs as root only"
    return None


def xorg_two_monitors():
    """Xorg on the dummy driver with two 1280x1024 monitors side by side made of RandR outputs (DUMMY0 at 0,0,
    the primary, DUMMY1 at 1280,0): Wine takes its monitors from RandR outputs, which Xvfb's RandR monitors are
    not."""
    folder = tempfile.mkdtemp(prefix="talvane-xorg.")
    with open(f"{folder}/xorg.conf", "w") as conf:
        conf.write(XORG_TWO_MONITORS)
    display = Display(["Xorg", "-noreset", "-nolisten", "tcp", "-config", f"{folder}/xorg.conf",
                       "-logfile", f"{folder}/log"], name="Xorg")
    display.xorg_folder = folder
    stop = display.stop

    def stop_and_remove():
        stop()
        shutil.rmtree(folder, ignore_errors=True)

    display.stop = stop_and_remove
    try:
        # The dummy outputs offer no mode of that size: the standard 1280x1024 at 60 Hz.
        display.run("xrandr", "--newmode", "talvane-1280x1024", "108.00", "1280", "1328", "1440", "1688", "1024",
                    "1025", "1028", "1066", "+hsync", "+vsync")
        for output in ("DUMMY0", "DUMMY1"):
            display.run("xrandr", "--addmode", output, "talvane-1280x1024")
        display.run("xrandr", "--output", "DUMMY0", "--mode", "talvane-1280x1024", "--pos", "0x0", "--primary",
                    "--output", "DUMMY1", "--mode", "talvane-1280x1024", "--pos", "1280x0")
        # Wine started at once after that has been seen to find one monitor.
        if not wait_until(lambda: "Monitors: 2" in display.run("xrandr", "--listmonitors"), 5):
            raise RuntimeError("Xorg lists no two monitors: " + display.run("xrandr", "--listmonitors"))
    except BaseException:
        display.stop()
        raise
    return display


class Openbox:
    """openbox managing a display, with a home of its own so that no configuration of the user's is read; rc,
    if given, is the text of its rc.xml. Started once it names itself on the root window: a test that passed with
    no window manager would otherwise pass for one under openbox."""

    def __init__(self, display, rc=None, timeout=20):
        from .x11 import Screen

        if not shutil.which("openbox"):
            raise RuntimeError("no openbox (apt-get install openbox)")
        self.home = tempfile.mkdtemp(prefix="talvane-openbox.")
        args = ["openbox", "--sm-disable"]
        if rc is not None:
            with open(f"{self.home}/rc.xml", "w") as conf:
                conf.write(rc)
            args += ["--config-file", f"{self.home}/rc.xml"]
        env = dict(display.env, HOME=self.home, XDG_CONFIG_HOME=self.home)
        self.process = Background(args, f"{self.home}/log", env=env)
        screen = Screen(display)
        try:
            def named():
                check = screen.property(screen.root.id, "_NET_SUPPORTING_WM_CHECK")
                return bool(check) and screen.property(check[0], "_NET_WM_NAME") == "Openbox"

            if not wait_until(lambda: not self.process.running() or named(), timeout) or not named():
                log = self.process.log()
                self.stop()
                raise RuntimeError(f"openbox did not start on {display.name}: {log[-2000:]}")
        finally:
            screen.close()

    def stop(self):
        self.process.stop()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
