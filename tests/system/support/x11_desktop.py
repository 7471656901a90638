"""A desktop on X11 (a display and its window manager, or none) with the program on it, and the checks of where
its windows are placed."""

import os
import re
import subprocess

import pytest
from Xlib import X, XK

from . import display as displays
from . import second_try, window_managers
from .procs import Background, wait_until
from .x11 import Screen, xdotool

MAIN_TITLE = r"^Talvane 5\.01$"
ABOUT_TITLE = r"^About Talvane 5\.01$"

# none: no window manager; panel: none either, but part of the screen kept free.
WINDOW_MANAGERS = ["none", "panel", "openbox", "xfwm4", "mutter", "kwin", "kwin-xwayland"]
MANAGED = [wm for wm in WINDOW_MANAGERS if wm not in ("none", "panel")]
SCALES = [1, 2]

# Where a second try is kept, each for the cause seen there. The X server delivers a key that XTest types with Alt
# held without the Alt: KWin's Xwayland, under load.
DROPS_ALT = {"kwin-xwayland"}
# The window manager refuses a program's own request for the keyboard where no user's click came before it: KWin's
# focus stealing prevention.
REFUSES_ACTIVATION = {"kwin", "kwin-xwayland"}


def cases(wms):
    return [pytest.param((wm, scale), id=f"{wm}-scale{scale}") for wm in wms for scale in SCALES]


class Desktop:
    """A display, its window manager (or none) and a Screen to read it; the scale the program runs at."""

    def __init__(self, wm, scale, folder):
        self.wm_name = wm
        self.scale = scale
        self.folder = folder
        self.display = None
        self.wm = None
        self.screen = None
        self.programs = []

    def start(self, screen_size="1280x1024x24"):
        if self.wm_name == "kwin-xwayland":
            if not os.path.exists("/usr/bin/kwin_wayland"):
                pytest.skip("kwin_wayland is not installed (scripts/install-deps.sh desktops)")
            self.display = self.wm = window_managers.KwinXwayland()
        else:
            why = window_managers.unavailable(self.wm_name)
            if why:
                pytest.skip(why)
            self.display = displays.xvfb(screen_size)
            self.wm = window_managers.WindowManager(self.wm_name, self.display)
        self.screen = Screen(self.display)

    @property
    def managed(self):
        return self.wm.managed

    def start_program(self, program, **env):
        """Starts the program at the desktop's scale; the Program, once its main window is viewable."""
        started = Program(self, program, env)
        self.programs.append(started)
        started.main = self.screen.wait_for_window(started.process, MAIN_TITLE)
        return started

    def start_active_program(self, program):
        """The program with its main window active, as after a start from a menu: the program asks for that
        itself (_NET_ACTIVE_WINDOW where a window manager runs, the X focus where none does), whatever the window
        manager does with a new window of its own accord. KWin's focus stealing prevention may refuse a program's
        request that came with no user's click before it: there, and only where the program was seen to ask, the
        user activates the window from the task bar, and the test says so."""
        spy = ActivationSpy(self.display)
        try:
            started = self.start_program(program)
            main = started.main
            if not self.managed:
                assert wait_until(lambda: self.screen.focus_within(main), 10), \
                    f"no window manager, and the X focus is on {self.screen.focus_name()}, not in the main window " \
                    f"{main:#x}: the program did not give it the keyboard"
                return started
            if started.wait_until_active(main, 10):
                # Not only the window manager's own choice for a new window: the program brings it to the front.
                assert wait_until(lambda: 1 in spy.requests(main), 5), \
                    f"the program never asked for its main window's activation (_NET_ACTIVE_WINDOW from an " \
                    f"application); {self.wm_name} activated it of its own accord"
                return started
            asked = spy.requests(main)
            detail = (f"main window {main:#x} not active after 10 s under {self.wm_name} (active "
                      f"{self.screen.active():#x}, focus {self.screen.focus_name()}); the program asked for its "
                      f"activation {len(asked)} times")
            assert asked, detail
            assert self.wm_name in REFUSES_ACTIVATION, detail
            second_try.report(f"{self.wm_name} left the main window inactive though the program asked for it "
                              f"{len(asked)} times: activated as from the task bar")
            started.xdotool("windowactivate", "--sync", main)
            assert started.wait_until_active(main), detail + "; and once more as from the task bar"
            return started
        finally:
            spy.close()

    def framed(self, wid, timeout=10):
        """Window wid's outer frame once the window manager has framed it (it says so by _NET_FRAME_EXTENTS,
        which a loaded KWin sets a while after the window shows, and by a frame that holds the window); at once
        where none frames windows."""
        if self.managed:
            framed = wait_until(lambda: self.screen.property(wid, "_NET_FRAME_EXTENTS") is not None
                                and self.screen.held(wid), timeout)
            assert framed, f"{self.wm_name} framed window {wid:#x} in no {timeout} s"
        return self.screen.frame(wid)

    def stop(self):
        for started in self.programs:
            started.process.stop()
        if self.screen:
            self.screen.close()
        own_wm = self.wm is not None and self.wm is not self.display
        if own_wm:
            self.wm.stop()
        if self.display:
            self.display.stop()
        if own_wm:
            self.wm.remove()


class ActivationSpy:
    """Sees the requests for a window's activation that clients send to the root window (_NET_ACTIVE_WINDOW), as
    the window manager gets them."""

    def __init__(self, display):
        self.screen = Screen(display)
        self.atom = self.screen.atom("_NET_ACTIVE_WINDOW")
        self.screen.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.screen.x.sync()
        self.seen = []

    def requests(self, wid):
        """The requests seen so far for window wid's activation: their source (1 a program, 2 a pager)."""
        while self.screen.x.pending_events():
            event = self.screen.x.next_event()
            if event.type == X.ClientMessage and event.client_type == self.atom:
                self.seen.append((event.window.id, event.data[1][0]))
        return [source for window, source in self.seen if window == wid]

    def close(self):
        self.screen.close()


class Program:
    """The program running on a desktop, and what a user does to it there."""

    def __init__(self, desktop, program, env):
        self.desktop = desktop
        self.screen = desktop.screen
        run_env = dict(desktop.display.env, QT_SCALE_FACTOR=str(desktop.scale), **env)
        log = f"{desktop.folder}/program-{len(desktop.programs)}.log"
        self.process = Background([program], log, env=run_env)
        self.pid = self.process.pid
        self.main = None
        self.typed = ""  # how the last Alt+key that did nothing was typed, for the failure's message

    def xdotool(self, *args):
        return xdotool(self.desktop.display, *args)

    def menu_open(self):
        """Whether a menu of the program is on the screen: a window of its own that no window manager handles
        (the type it names varies, from one opening to the next)."""
        return any(self.screen.viewable(wid) and self.screen.override_redirect(wid)
                   for wid in self.screen.windows_of(self.pid))

    def wait_until_active(self, wid, timeout=10):
        """Waits for window wid to be the active one, with the keyboard focus; whether it became so. Where no
        window manager keeps an active window, the keyboard goes to the window under the pointer."""
        if self.desktop.managed:
            return bool(wait_until(lambda: self.screen.active() == wid and self.screen.focus() == wid, timeout))
        return True

    def choose_help_about(self):
        """Help > About by its access keys, as a user does, in the window that has the keyboard; the About
        box, once it is viewable."""
        if not self.alt_key_until(self.menu_open, 10, "h"):
            raise AssertionError(f"Alt+H opened no Help menu (active {self.screen.active():#x}, focus "
                                 f"{self.screen.focus_name()}; {self.typed})")
        self.xdotool("key", "b")
        return self.screen.wait_for_window(self.process, ABOUT_TITLE, 10)

    def alt_key_until(self, done, timeout, key):
        """Types Alt+key in the window that has the keyboard and waits for done(); whether it came. Typed once
        more only where the window was seen to get the key without Alt held, under the window manager where the X
        server was seen to do that (KWin's Xwayland, under load, drops the modifier of a key that XTest types):
        then the program was never asked. self.typed says what the window got, for a failure's message."""
        watcher = Screen(self.desktop.display)
        try:
            keycode = watcher.x.keysym_to_keycode(XK.string_to_keysym(key))
            focus = watcher.x.get_input_focus().focus
            watched = hasattr(focus, "change_attributes")  # not PointerRoot or None
            if watched:
                focus.change_attributes(event_mask=X.KeyPressMask)
            watcher.x.sync()
            self.xdotool("key", "--clearmodifiers", f"alt+{key}")
            if wait_until(done, timeout):
                return True
            with_alt = []  # for each press of the key the focused window got: whether Alt was held
            while watcher.x.pending_events():
                event = watcher.x.next_event()
                if event.type == X.KeyPress and event.detail == keycode:
                    with_alt.append(bool(event.state & X.Mod1Mask))
            wm = self.desktop.wm_name
            if not watched:
                self.typed = f"typed once; the keyboard's focus was {watcher.focus_name()}, no window to watch"
            elif not with_alt:
                self.typed = f"typed once; the focused window {focus.id:#x} got no {key}"
            elif any(with_alt):
                self.typed = "typed once; the window got it with Alt held"
            elif wm not in DROPS_ALT:
                self.typed = f"typed once; the window got it without Alt held, which {wm} was never seen to do"
            else:
                second_try.report(f"Alt+{key} typed once more: under {wm} the focused window got {key} without Alt "
                                  "held")
                self.typed = "typed twice; the window got the first without Alt held"
                self.xdotool("key", "--clearmodifiers", f"alt+{key}")
                return bool(wait_until(done, timeout))
            return False
        finally:
            watcher.close()

    def about_boxes(self):
        pattern = re.compile(ABOUT_TITLE)
        return [wid for wid in self.screen.windows_of(self.pid)
                if pattern.search(self.screen.title(wid)) and self.screen.viewable(wid)]


def screenshot(desktop, name, wid):
    """With TALVANE_SCREENSHOTS=DIR, saves the outer frame of window wid, title bar included, at scale 1, as
    DIR/x11-WM-NAME.png."""
    folder = os.environ.get("TALVANE_SCREENSHOTS")
    if not folder or desktop.scale != 1:
        return
    x, y, w, h = desktop.screen.frame(wid)
    os.makedirs(folder, exist_ok=True)
    subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                    f"png:{folder}/x11-{desktop.wm_name}-{name}.png"], env=desktop.display.env, check=True)


def gaps(frame, area):
    """(left, right, top, bottom): the space between a frame and the edges of an area."""
    fx, fy, fw, fh = frame
    ax, ay, aw, ah = area
    return fx - ax, ax + aw - fx - fw, fy - ay, ay + ah - fy - fh


def assert_centred(what, frame, area):
    """Centred: the gaps left and right, and above and below, differ by at most one pixel, which is as close as
    whole pixels allow; and none is negative."""
    left, right, top, bottom = gaps(frame, area)
    detail = (f"{what}: frame {frame[2]}x{frame[3]} at {frame[0]},{frame[1]} in {area[2]}x{area[3]} at "
              f"{area[0]},{area[1]}: gaps left {left} right {right} top {top} bottom {bottom}")
    assert left >= 0 and top >= 0 and abs(left - right) <= 1 and abs(top - bottom) <= 1, detail


def assert_placed_once(screen, what, wid, first):
    """Placed once, before it was mapped: where it first showed is where it stays (given a second to move)."""
    moved = wait_until(lambda: screen.frame(wid)[:2] != first[:2], 1.0)
    assert not moved, f"{what} first at {first[:2]}, then at {screen.frame(wid)[:2]}"
