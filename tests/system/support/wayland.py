"""Private Wayland compositors (headless Weston, headless mutter, KWin on a virtual output or in a window on an
Xvfb), each with a runtime folder, home and session bus of its own, and the program started on one with its
protocol log."""

import json
import os
import re
import shutil
import subprocess
import tempfile

from . import display as displays
from . import mutter_remote
from .procs import Background, wait_until
from .wayland_log import WaylandLog
from .x11 import xdotool

MAIN_TITLE = "Talvane 5.01"
ABOUT_TITLE = "About Talvane 5.01"
# The logical screen every compositor here is given, at any scale.
SCREEN = (1280, 1024)

# What a test may need of a compositor beyond showing windows, and why a compositor cannot give it.
CANNOT = {
    ("weston", "input"): "the headless Weston takes no input: the menus and the title bar's buttons cannot be tried",
    ("kwin", "input"): "KWin's virtual output takes no input (the cases run on KWin in a window on Xvfb)",
    ("mutter", "screen"): "headless mutter has no screenshot interface without GNOME Shell",
}


def desktops(*kinds, scales=(1, 2)):
    """The cases of a table over compositors and scales, for the `compositor` fixture, as "mutter-scale2"."""
    import pytest

    return [pytest.param((kind, scale), id=f"{kind}-scale{scale}") for kind in kinds for scale in scales]


def unavailable(kind):
    """Why a compositor of that kind cannot run here, or None."""
    program = {"weston": "weston", "mutter": "mutter", "kwin": "kwin_wayland", "kwin-x11": "kwin_wayland"}[kind]
    if not shutil.which(program):
        return f"no {program} (scripts/install-deps.sh desktops)"
    if kind != "weston" and mutter_remote.dbus is None:
        return "no python3-dbus, for the compositor's D-Bus interfaces (scripts/install-deps.sh desktops)"
    if kind == "kwin-x11" and not shutil.which("Xvfb"):
        return "no Xvfb (scripts/install-deps.sh desktops)"
    return None


class Compositor:
    """One compositor run. `env` is the environment for its Wayland clients: no X display to fall back on."""

    kind = None

    def __init__(self, scale):
        self.scale = scale
        self.folder = tempfile.mkdtemp(prefix=f"talvane-{self.kind}.")
        self.runtime = f"{self.folder}/run"
        self.home = f"{self.folder}/home"
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home)
        self.socket = "talvane-wayland"
        self.process = None
        self.bus = None
        self.own_bus = True
        self._started = []

    def _environment(self, bus_address):
        env = displays._env_without_desktop()
        env.update(XDG_RUNTIME_DIR=self.runtime, HOME=self.home, DBUS_SESSION_BUS_ADDRESS=bus_address,
                   XDG_CONFIG_HOME=f"{self.home}/.config")
        return env

    def _start_bus(self):
        self.bus = displays.SessionBus(self.folder, self.runtime)
        return self.bus.address

    def _wait_ready(self, ready, what):
        def up():
            return not self.process.running() or (os.path.exists(f"{self.runtime}/{self.socket}") and ready())

        if not wait_until(up, 30) or not self.process.running():
            raise RuntimeError(f"{what} did not start:\n{self.log()[-3000:]}")
        self.env = self._environment(self.bus_address)
        self.env.update(WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                        # The compositor's seat is the test's keys, not an input method's.
                        QT_IM_MODULE="none")

    def has_name(self, name):
        """Whether name is owned on the compositor's session bus."""
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                               env=self._environment(self.bus_address), capture_output=True, text=True).stdout
        return "boolean true" in reply

    def log(self):
        return self.process.log() if self.process else ""

    def running(self):
        return bool(self.process and self.process.running())

    def stop(self):
        if self.process:
            self.process.stop()
        if self.bus and self.own_bus:
            self.bus.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


class Weston(Compositor):
    kind = "weston"

    def __init__(self, scale):
        super().__init__(scale)
        try:
            self.bus_address = self._start_bus()
            self.process = Background(
                ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
                 f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", f"--scale={scale}", "--idle-time=0"],
                f"{self.folder}/weston.log", env=self._environment(self.bus_address))
            # Its shell is the last it starts; before that a window may get no place on the output.
            self._wait_ready(lambda: "weston-desktop-shell" in self.log(), "weston")
        except BaseException:
            self.stop()
            raise


class Mutter(Compositor):
    kind = "mutter"

    def __init__(self, scale):
        super().__init__(scale)
        try:
            self.bus_address = self._start_bus()
            # A logical screen of 1280x1024 at any scale: at scale 2 the monitor is 2560x2048.
            size = f"{SCREEN[0] * scale}x{SCREEN[1] * scale}"
            self.process = Background(
                ["mutter", "--wayland", "--headless", "--no-x11", "--virtual-monitor", size,
                 "--wayland-display", self.socket], f"{self.folder}/mutter.log",
                env=self._environment(self.bus_address))
            self._wait_ready(lambda: self.has_name("org.gnome.Mutter.DisplayConfig"), "mutter")
            self.dbus = mutter_remote.connect(self.bus_address)
            if scale != 1:
                mutter_remote.set_scale(self.dbus, float(scale))
        except BaseException:
            self.stop()
            raise

    def setting(self, schema, key):
        """A setting as this mutter reads it, or None where it has no such key."""
        got = subprocess.run(["gsettings", "get", schema, key], env=self._environment(self.bus_address),
                             capture_output=True, text=True)
        return got.stdout.strip() if got.returncode == 0 else None

    def remote_desktop(self, log):
        return mutter_remote.RemoteDesktop(self.dbus, log)

    def stop(self):
        if getattr(self, "dbus", None):
            self.dbus.close()
            self.dbus = None
        super().stop()


# What the tests ask of KWin's scripting, in the names of every KWin: KWin 6 has workspace.windowList() and
# activeWindow where KWin 5 has clientList() and activeClient.
KWIN_SCRIPT_PRELUDE = """
function windowList() { return workspace.windowList ? workspace.windowList() : workspace.clientList(); }
function activeWindow() { return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient; }
"""

KWIN_WINDOWS = """
var list = windowList();
for (var i = 0; i < list.length; ++i) {
    var c = list[i], g = c.frameGeometry;
    print(JSON.stringify({caption: c.caption, frame: [g.x, g.y, g.width, g.height], skipTaskbar: c.skipTaskbar,
                          skipSwitcher: c.skipSwitcher, maximizable: c.maximizable, minimized: c.minimized,
                          active: activeWindow() == c}));
}
"""


class KWin(Compositor):
    """KWin on a virtual output, or with x11=True in a window on an Xvfb of its own, where it takes input from the
    X server (xdotool); its output is then the whole Xvfb screen, at 0,0."""

    kind = "kwin"

    def __init__(self, scale, x11=False):
        if x11:
            self.kind = "kwin-x11"
        super().__init__(scale)
        self.xvfb = None
        self._scripts = 0
        try:
            if x11:
                self.xvfb = displays.xvfb(f"{SCREEN[0] * scale}x{SCREEN[1] * scale}x24")
                self.bus, self.own_bus = self.xvfb.bus, False
                self.bus_address = self.bus.address
                backend, connector = ["--x11-display", self.xvfb.name], "X11-0"
            else:
                self.bus_address = self._start_bus()
                backend, connector = ["--virtual"], "Virtual-0"
            self._output_config(connector)
            # /usr/bin/kwin_wayland carries a file capability that a container may not grant, and then cannot be
            # run at all; a plain copy can.
            program = f"{self.folder}/kwin_wayland"
            shutil.copy(shutil.which("kwin_wayland"), program)
            env = self._environment(self.bus_address)
            env.update(KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", QT_LOGGING_RULES="kwin_scripting.debug=true")
            self.process = Background(
                [program, *backend, "--width", SCREEN[0], "--height", SCREEN[1], "--scale", scale, "--socket",
                 self.socket, "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"],
                f"{self.folder}/kwin.log", env=env)
            self._wait_ready(lambda: self.has_name("org.kde.KWin"), "KWin")
            self.dbus = mutter_remote.connect(self.bus_address)
            self.scripting = mutter_remote.interface(self.dbus, "org.kde.KWin", "/Scripting",
                                                     "org.kde.kwin.Scripting")
        except BaseException:
            self.stop()
            raise

    def _output_config(self, connector):
        """KWin 6 takes an output's scale from its own output configuration, which it makes at scale 1 for an
        output of no known physical size, whatever --scale says (it still makes the mode --scale times the size);
        this one, written before it starts, names the scale. A KWin that reads no such file goes by --scale."""
        config = [
            {"name": "outputs", "data": [{"connectorName": connector, "scale": self.scale,
                                          "mode": {"width": SCREEN[0] * self.scale, "height": SCREEN[1] * self.scale,
                                                   "refreshRate": 60000}}]},
            {"name": "setups", "data": [{"lidClosed": False, "outputs": [
                {"enabled": True, "outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]},
        ]
        os.makedirs(f"{self.home}/.config")
        with open(f"{self.home}/.config/kwinoutputconfig.json", "w") as out:
            json.dump(config, out)

    def script(self, source):
        """Runs source in KWin's scripting, with windowList() and activeWindow(); the lines it print()s."""
        self._scripts += 1
        name = f"talvane-{self._scripts}"
        end = f"talvane-end-{self._scripts}"
        path = f"{self.folder}/{name}.js"
        with open(path, "w") as out:
            out.write(f"{KWIN_SCRIPT_PRELUDE}\n{source}\nprint({json.dumps(end)});\n")
        before = len(self._printed())

        def done():
            lines = self._printed()[before:]
            return lines if end in lines else None

        self.scripting.loadScript(path, name, signature="ss")  # it has a loadScript(s) too
        self.scripting.start()
        try:
            printed = wait_until(done, 10)
        finally:
            self.scripting.unloadScript(name)
        if printed is None:
            raise AssertionError(f"KWin ran no script {name}:\n{self.log()[-2000:]}")
        return printed[:printed.index(end)]

    def _printed(self):
        return [line[len("js: "):] for line in self.log().splitlines() if line.startswith("js: ")]

    def windows(self):
        """{caption: what KWin has of it} for each window: frame (x, y, width, height), skipTaskbar, skipSwitcher,
        maximizable, minimized, active."""
        windows = {}
        for line in self.script(KWIN_WINDOWS):
            window = json.loads(line)
            window["frame"] = tuple(window["frame"])
            windows[window["caption"]] = window
        return windows

    def stop(self):
        if getattr(self, "dbus", None):
            self.dbus.close()
            self.dbus = None
        super().stop()
        if self.xvfb:
            self.xvfb.stop()
            self.xvfb = None


def start(kind, scale):
    if kind == "weston":
        return Weston(scale)
    if kind == "mutter":
        return Mutter(scale)
    return KWin(scale, x11=kind == "kwin-x11")


class Program:
    """The program on a compositor, with its protocol log; stopped by its PID."""

    def __init__(self, program, compositor, log_path, platform="wayland"):
        self.compositor = compositor
        env = dict(compositor.env, WAYLAND_DEBUG="client")
        if platform is None:
            env.pop("QT_QPA_PLATFORM", None)  # Qt's own choice
        self.process = Background([program], log_path, env=env)
        self.log = WaylandLog(log_path)

    def wait_drawn(self):
        """Waits for its first frame; fails the test with its output and the compositor's where it ends first."""
        drawn = wait_until(lambda: not self.process.running() or self.log.has(r"wl_surface@\d+\.attach"), 30)
        if not self.process.running():
            raise AssertionError(f"the program ended (exit {self.process.process.returncode}):\n"
                                 f"{self.log.text()[-2000:]}\n{self.compositor.kind}:\n"
                                 f"{self.compositor.log()[-2000:]}")
        if not drawn:
            raise AssertionError(f"the program drew nothing in 30 s:\n{self.log.text()[-2000:]}")

    def running(self):
        return self.process.running()

    def window(self, title, timeout=10):
        """The toplevel of that title, waited for; fails the test where it never comes."""
        found = wait_until(lambda: self.log.window(title), timeout)
        assert found, f"no window '{title}' in the protocol log after {timeout} s"
        return found

    def stop(self):
        self.process.stop()


class PlainClient:
    """A plain Wayland client of the compositor's (weston-eventdemo), none of the program's code in it: what the
    compositor's seat does to a window without the program, told by its protocol log."""

    COMMAND = "weston-eventdemo"
    ARGS = ["--title=plain client"]
    LOG = "plain-client"

    def __init__(self, compositor):
        self.log_path = f"{compositor.folder}/{self.LOG}-{len(os.listdir(compositor.folder))}.log"
        self.process = Background([self.COMMAND, *self.ARGS], self.log_path,
                                  env=dict(compositor.env, WAYLAND_DEBUG="client"))
        self.log = WaylandLog(self.log_path)

    @classmethod
    def unavailable(cls):
        return None if shutil.which(cls.COMMAND) else f"no {cls.COMMAND} (package weston) to tell the seat by"

    def wait_keyboard(self, timeout=10):
        """Waits for the compositor to give it the keyboard; fails the test where it never does."""
        entered = wait_until(lambda: not self.process.running() or self.keyboard() == "enter", timeout)
        assert self.process.running(), f"{self.COMMAND} ended:\n{self.log.text()[-2000:]}"
        assert entered, f"the compositor gave {self.COMMAND} no keyboard in {timeout} s"

    def keyboard(self, start=0):
        """"enter" or "leave", the last that its keyboard got after line start; None where neither came."""
        kinds = [m[1] for m in map(re.compile(r"\bwl_keyboard@\d+\.(enter|leave)\(").search,
                                   self.log.lines(start)) if m and not m[0].startswith("->")]
        return kinds[-1] if kinds else None

    def presses(self, start=0):
        """(key, modifiers held) for each key pressed after line start, keys as Linux input codes, the modifiers
        as the keymap's mask (Alt is Mod1, 8)."""
        held, pressed = 0, []
        for line in self.log.lines(start):
            m = re.search(r"wl_keyboard@\d+\.modifiers\(\d+, (\d+), (\d+), \d+, \d+\)", line)
            if m:
                held = int(m[1]) | int(m[2])
            m = re.search(r"wl_keyboard@\d+\.key\(\d+, \d+, (\d+), 1\)", line)
            if m:
                pressed.append((int(m[1]), held))
        return pressed

    def stop(self):
        self.process.stop()


class PlainPopupClient(PlainClient):
    """A plain client that opens a menu (an xdg_popup grabbing the seat with the key's serial) at P: what the
    compositor does with a menu asked for the way a toolkit asks for one at a key."""

    COMMAND = "weston-stacking"
    ARGS = []
    LOG = "plain-popup-client"

    def popup_outcome(self, start, timeout=5):
        """"placed" or "taken back" for the first menu it asked for after line start; None where none came."""
        def outcome():
            if self.log.popups_taken_back(start):
                return "taken back"
            return "placed" if self.log.popup(start) else None

        return wait_until(outcome, timeout)


KEY_H = 35  # Linux input code
MOD_ALT = 8


class Seat:
    """The keys and the pointer of a compositor that takes them, with what it tells of the program's windows.
    Points are in logical pixels of the screen."""

    def __init__(self, compositor, program):
        self.compositor = compositor
        self.program = program
        self.log = program.log

    def popup_after(self, start, timeout=10):
        """Waits for a menu opened after line start; its place in its parent, or None."""
        return wait_until(lambda: self.log.popup(start), timeout)

    def help_about_by_keys(self):
        """Alt+H, then B (About) once the menu is open."""
        start = self.log.mark()
        self.key("Alt_L+h")
        assert self.popup_after(start), "Alt+H opened no menu"
        self.key("b")

    def focus_went_to(self, title, start, timeout=10):
        """Whether the keyboard last went to the window of that title after line start."""
        surface = self.program.window(title).surface
        return bool(wait_until(lambda: self.log.focus(start)[-1:] == [surface], timeout))

    def stop(self):
        pass


class MutterSeat(Seat):
    """Input through a RemoteDesktop session; where a window is, from the pointer's place in it (mutter tells no
    client where its windows are)."""

    def __init__(self, compositor, program):
        super().__init__(compositor, program)
        self.remote = compositor.remote_desktop(program.log)

    def key(self, combination):
        self.remote.key(combination)

    def click(self, x, y):
        self.remote.move(x, y)
        self.remote.click()

    def probe(self, x, y, timeout=3):
        """(wl_surface, x, y) of the program's where the pointer at x, y lands; None where it lands on none."""
        start = self.log.mark()
        self.remote.move(x, y)
        return wait_until(lambda: self.log.pointer(start), timeout)

    def origin(self, title):
        """Where the window's surface is on the screen, from the pointer's place in it at a few points of the
        screen; None where it is at none of them."""
        surface = self.program.window(title).surface
        # Inside a window at the top left, or centred, or the edges of a centred main window beside a centred box.
        for x, y in ((300, 300), (200, 200), (640, 512), (900, 700), (400, 330), (880, 690)):
            where = self.probe(x, y)
            if where and where[0] == surface:
                return x - where[1], y - where[2]
        return None

    def main_point(self):
        """A point of the screen where the main window is not covered by the About box."""
        surface = self.program.window(MAIN_TITLE).surface
        origin = self.main_origin()
        for dx, dy in ((10, 120), (10, 330), (480, 350), (250, 60)):
            where = self.probe(origin[0] + dx, origin[1] + dy)
            if where and where[0] == surface:
                return origin[0] + dx, origin[1] + dy
        raise AssertionError("the About box covers every point of the main window tried")

    def click_main(self):
        self.click(*self.main_point())

    def settled_origin(self, title):
        """The window's place once mutter has stopped moving it (it may move a new window once its size is
        known): the same at two probes in a row."""
        seen = []

        def settled():
            seen.append(self.origin(title))
            return seen[-1] if seen[-1] and seen[-2:] == [seen[-1]] * 2 else None

        # Each probe waits for mutter, which on two busy cores took more than 10 s for two of them.
        origin = wait_until(settled, 30)
        assert origin, f"the pointer found '{title}' at no settled place: {seen}"
        return origin

    def main_origin(self):
        return self.settled_origin(MAIN_TITLE)

    def minimise_about(self):
        """Super+H, mutter's own key; whether it minimised the box (the keyboard went back to the main window)."""
        start = self.log.mark()
        self.key("Super_L+h")
        return self.focus_went_to(MAIN_TITLE, start)

    def why_no_minimise_here(self):
        """Why mutter here minimises no window at Super+H, shown by a plain client in the same session; None
        where it minimised that one (then a window that stayed is the program's doing)."""
        return self._plain_client_says("Super_L+h", lambda client, start: client.keyboard(start) == "leave",
                                       "mutter here minimised no plain client at Super+H either (it kept the "
                                       "keyboard)")

    def why_no_chord_at_once_here(self):
        """Why mutter's seat here gives no window Alt+H pressed and released at once, shown by a plain client in the
        same session; None where the client got H with Alt held."""
        def got(client, start):
            return any(key == KEY_H and held & MOD_ALT for key, held in client.presses(start))

        return self._plain_client_says(
            "Alt_L+h", got,
            "mutter's seat here gave a plain client no Alt+H for Alt and H pressed and released at once either",
            apart=0)

    def why_menu_taken_back_here(self, tries=30):
        """Why mutter here may take back a menu asked for at Alt and a key pressed and released at once, shown by
        a plain client in the same session that asks for one the same way (it races the keys' release, so it is
        tried until it loses, at most tries times); None where the plain client's menu was placed every time."""
        unavailable = PlainPopupClient.unavailable()
        if unavailable:
            return unavailable
        for attempt in range(1, tries + 1):
            client = PlainPopupClient(self.compositor)
            try:
                client.wait_keyboard()
                start = client.log.mark()
                self.remote.key("Alt_L+p", apart=0)
                outcome = client.popup_outcome(start)
                assert outcome, f"{client.COMMAND} asked for no menu at Alt+P:\n{client.log.text()[-2000:]}"
                if outcome == "taken back":
                    return (f"mutter here took back a plain client's menu asked for at Alt and P pressed and released "
                            f"at once too (try {attempt} of {tries}), before placing it")
            finally:
                client.stop()
        return None

    def _plain_client_says(self, keys, got, why, apart=0.02):
        unavailable = PlainClient.unavailable()
        if unavailable:
            return unavailable
        client = PlainClient(self.compositor)
        try:
            client.wait_keyboard()
            start = client.log.mark()
            self.remote.key(keys, apart=apart)
            return None if wait_until(lambda: got(client, start), 5) else why
        finally:
            client.stop()

    def forward(self, title, start):
        """Why the window did not come forward after line start, or None: the keyboard went to it."""
        if self.focus_went_to(title, start):
            return None
        return f"the keyboard went to {self.log.focus(start)[-1:] or 'nothing'}, not to '{title}'"

    def activated(self, title, other, start):
        """Why mutter did not make the window of that title the active one after line start, or None. A session
        that only moves and clicks makes no keyboard, so the keyboard's enter does not tell: mutter's last configure
        of it carries a state (activated: the only one a fixed, unmaximised window can have), that of other none."""
        window, other_window = self.program.window(title), self.program.window(other)

        def last_states(w):
            configures = self.log.configures(w, start)
            return configures[-1][1] if configures else None

        if wait_until(lambda: (last_states(window) or 0) >= 1 and last_states(other_window) == 0, 10):
            return None
        return (f"'{title}' last configured with {last_states(window)} states, '{other}' with "
                f"{last_states(other_window)} states")

    def stop(self):
        self.remote.stop()


class KWinSeat(Seat):
    """Input from the X server KWin's window is on (xdotool); what KWin has of each window from its scripting."""

    def __init__(self, compositor, program):
        super().__init__(compositor, program)
        self.scale = compositor.scale
        self.keyboard_seen = False

    def key(self, combination):
        # KWin gives a new window the keyboard some time after it maps it; keys before go nowhere.
        if not self.keyboard_seen:
            self.keyboard_seen = self.focus_went_to(MAIN_TITLE, 0)
        xdotool(self.compositor.xvfb, "key", {"Alt_L+h": "alt+h", "b": "b", "Escape": "Escape"}[combination])


    def click(self, x, y, *options):
        """A left click at x, y of KWin's logical screen, which fills the Xvfb screen at KWin's scale."""
        xdotool(self.compositor.xvfb, "mousemove", x * self.scale, y * self.scale, "click", *options, 1)

    def state(self, title):
        return self.compositor.windows().get(title)

    def wait_state(self, title, **wanted):
        """Waits for KWin's window of that title to have the properties wanted; why not, or None."""
        def matches():
            state = self.state(title)
            return state is not None and all(state[k] == v for k, v in wanted.items())

        if wait_until(matches, 10, interval=0.3):
            return None
        return f"KWin has {self.state(title) or f'no window {title!r}'}, not {wanted}"

    def main_origin(self):
        """The main window's client area on the screen: its frame less KWin's border and title bar."""
        state = self.state(MAIN_TITLE)
        assert state, "KWin has no main window"
        fx, fy, fw, fh = state["frame"]
        _, _, (width, height) = self.log.limits(self.program.window(MAIN_TITLE))
        border = (fw - width) // 2
        return fx + border, fy + fh - height - border

    def click_main(self):
        x, y = self.main_origin()
        self.click(x + 10, y + 200)

    def minimise_about(self):
        """Minimises the About box as the task bar would, once KWin has it."""
        assert self.wait_state(ABOUT_TITLE, minimized=False) is None, "KWin has no About box"
        self.compositor.script(f"""var l = windowList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == {json.dumps(ABOUT_TITLE)}) l[i].minimized = true;""")
        why = self.wait_state(ABOUT_TITLE, minimized=True, active=False)
        assert why is None, why
        return True

    def forward(self, title, start):
        return self.wait_state(title, minimized=False, active=True)

    def activated(self, title, other, start):
        return self.wait_state(title, active=True)


def seat(compositor, program):
    return MutterSeat(compositor, program) if compositor.kind == "mutter" else KWinSeat(compositor, program)
