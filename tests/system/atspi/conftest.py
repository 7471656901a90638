"""The Qt program on a private Xvfb with an accessibility bus of its own, read as a screen reader reads it, with
no window manager and under openbox."""

import shutil
import subprocess

import pytest

from support import atspi
from support import display as displays
from support.procs import Background, wait_until
from support.x11 import Screen

# New windows get the focus, the pointer does not move it, and one desktop.
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
</openbox_config>
"""

MAIN = "Talvane 5.01"


class Desktop:
    def __init__(self, display, manager, bus, reader, folder):
        self.display, self.manager, self.bus, self.reader, self.folder = display, manager, bus, reader, folder


@pytest.fixture(params=["none", "openbox"])
def atspi_desktop(request, tmp_path):
    """A display with a session bus, an accessibility bus and a reader on it, with no window manager or under
    openbox."""
    why = atspi.unavailable()
    if why:
        pytest.skip(why)
    with displays.xvfb() as display:
        manager = None
        bus = None
        reader = None
        try:
            if request.param == "openbox":
                if not shutil.which("openbox"):
                    pytest.skip("no openbox (apt-get install openbox)")
                try:
                    manager = displays.Openbox(display, OPENBOX_RC)
                except RuntimeError as error:
                    pytest.fail(str(error))
            bus = atspi.AccessibilityBus(display, tmp_path)
            reader = atspi.Reader(display, bus, tmp_path)
            yield Desktop(display, manager, bus, reader, tmp_path)
        finally:
            if reader:
                reader.stop()
            if bus:
                bus.stop()
            if manager:
                manager.stop()


class Program:
    """The program running on an AT-SPI desktop, driven by the X server's keyboard and read over AT-SPI."""

    def __init__(self, desktop, command):
        self.desktop = desktop
        env = dict(desktop.display.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = Background(command, desktop.folder / "program.log", env=env)
        self.pid = self.process.pid
        screen = Screen(desktop.display)
        try:
            main = screen.wait_for_window(self.process, r"^Talvane 5\.01$", 30)
            # Keys go where the X server sends them: to the window under the pointer until a window manager, or
            # the program itself, gives the window the focus. Keys typed before then would reach a window that
            # is not active yet.
            if desktop.manager:
                # Until the window manager has activated the window itself, the focus it gives a new window
                # comes late and takes the keyboard from whatever has opened since (a menu closes).
                assert wait_until(lambda: (screen.property(screen.root.id, "_NET_ACTIVE_WINDOW") or [0])[0] == main,
                                  20), f"the window manager does not activate the main window {main}"
            assert wait_until(lambda: screen.focus_within(main), 20), \
                f"the X focus is on {screen.focus()}, not in the main window {main}"
            assert self.wait(lambda app: atspi.active_window_name(app) == MAIN, 20), \
                f"program {self.pid}: no active window '{MAIN}' on the accessibility bus"
        except BaseException:
            self.stop()
            raise
        finally:
            screen.close()

    def app(self):
        return self.desktop.reader.application(self.pid)

    def wait(self, condition, timeout=10):
        """Waits until condition(the program's tree) is true; returns what it returned last."""
        last = [None]

        def check():
            last[0] = condition(self.app())
            return last[0]

        # Not too often: each reading is many questions the program answers between its own events.
        return wait_until(check, timeout, 0.3) or last[0]

    def key(self, *keys):
        self.desktop.display.run("xdotool", "key", "--clearmodifiers", *keys)

    def events(self):
        return self.desktop.reader.events()

    def clear_events(self):
        self.desktop.reader.clear_events()

    def wait_for_event(self, event, timeout=20):
        return wait_until(lambda: event in self.events(), timeout)

    def focus_is(self, described, timeout=10):
        """Waits until the focus is on the control described ("push button 'OK'"); whether it is."""
        return self.wait(lambda app: atspi.describe(atspi.focused(app)) == described, timeout)

    def focus(self):
        return atspi.describe(atspi.focused(self.app()))

    def x_active(self):
        """The window that has the keyboard: the window manager's active window, or the X input focus without
        one."""
        for command in (["getactivewindow"], ["getwindowfocus", "-f"]):
            result = subprocess.run(["xdotool", *command], env=self.desktop.display.env, capture_output=True,
                                    text=True)
            if result.returncode == 0 and result.stdout.strip():
                return result.stdout.strip()
        return None

    def choose_help_about(self):
        """Help > About by its keys, once the main window has the keyboard, and the letter once the menu is up: on
        a busy machine either can take longer than a fixed pause. The menu and the box are seen open by their
        focus events, not by reading the program: a program kept busy answering while its menu opens may take the
        menu's keyboard grab for a loss of the focus, and close it."""
        assert self.wait(lambda app: atspi.active_window_name(app) == MAIN), \
            f"'{MAIN}' is not active: {atspi.active_window_name(self.app())}"
        seen = len(self.events())
        self.key("alt+h")
        assert wait_until(lambda: ("object:state-changed:focused", 1, "menu item", "About") in self.events()[seen:],
                          10), "Alt+H shows no Help menu: " + "\n".join(map(str, self.events()[seen:]))
        # The menu takes the keyboard once the X server shows it, which may be after it reports its item.
        assert wait_until(self.popup_shown, 10), "the Help menu is not shown on the X server"
        seen = len(self.events())
        self.key("b")
        # The box is open once its default button has the focus.
        assert wait_until(lambda: ("object:state-changed:focused", 1, "push button", "OK") in self.events()[seen:],
                          10), "b in the Help menu opens no About box: " + "\n".join(map(str, self.events()[seen:]))

    def popup_shown(self):
        """Whether a window of the program that no window manager handles (a menu) is viewable."""
        screen = Screen(self.desktop.display)
        try:
            for wid in screen.windows_of(self.pid):
                try:
                    if screen.window(wid).get_attributes().override_redirect and screen.viewable(wid):
                        return True
                except Exception:  # gone while it was read
                    pass
            return False
        finally:
            screen.close()

    def stop(self):
        self.process.stop()
        # Shown with a failure's output.
        print(f"program output:\n{self.process.log()}")


@pytest.fixture
def start_program(atspi_desktop):
    """Starts the program (a command line) on the desktop and returns it as a Program; stopped afterwards."""
    started = []

    def start(command):
        started.append(Program(atspi_desktop, command))
        return started[-1]

    yield start
    for program in started:
        program.stop()
