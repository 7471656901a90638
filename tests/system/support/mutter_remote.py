"""Driving a private compositor over its session bus (python3-dbus): mutter's monitor scale through DisplayConfig,
keys and the pointer through its RemoteDesktop session."""

import time

try:
    import dbus
    import dbus.bus
except ImportError:  # no python3-dbus: the compositors that need it are skipped, saying so
    dbus = None

from .procs import wait_until

KEYSYMS = {"Alt_L": 0xFFE9, "Shift_L": 0xFFE1, "Super_L": 0xFFEB, "Up": 0xFF52, "F10": 0xFFC7, "Escape": 0xFF1B,
           "h": 0x68, "b": 0x62, "p": 0x70}
BTN_LEFT = 0x110


class _Interface:
    """A D-Bus interface whose failures are told in words: pytest cannot always print a traceback through
    python3-dbus's own frames, and a test process that aborts there leaves its compositor running."""

    def __init__(self, proxy, iface):
        self._interface = dbus.Interface(proxy, iface)
        self._name = iface

    def __getattr__(self, method):
        call = getattr(self._interface, method)

        def calling(*args, **kwargs):
            try:
                return call(*args, **kwargs)
            except dbus.DBusException as error:
                message = f"{self._name}.{method}: {error.get_dbus_name()}: {error.get_dbus_message()}"
            raise RuntimeError(message)

        return calling


def interface(bus, name, path, iface):
    try:
        return _Interface(bus.get_object(name, path), iface)
    except dbus.DBusException as error:
        message = f"{name} {path}: {error.get_dbus_name()}: {error.get_dbus_message()}"
    raise RuntimeError(message)


def connect(address):
    """A connection of this process's own to the bus at address."""
    return dbus.bus.BusConnection(address)


def set_scale(bus, factor):
    """Puts every monitor at scale factor, side by side; fails where mutter offers no such scale."""
    config = interface(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                       "org.gnome.Mutter.DisplayConfig")
    serial, monitors, _, _ = config.GetCurrentState()
    logical, x = [], 0
    for monitor, modes, _ in monitors:
        mode = next(m for m in modes if m[6].get("is-current", False))
        if factor not in [float(s) for s in mode[5]]:
            raise RuntimeError(f"mutter offers no scale {factor} for {mode[0]} (offered: {list(mode[5])})")
        logical.append(dbus.Struct((dbus.Int32(x), dbus.Int32(0), dbus.Double(factor), dbus.UInt32(0),
                                    dbus.Boolean(x == 0),
                                    [dbus.Struct((monitor[0], mode[0], dbus.Dictionary({}, signature="sv")))])))
        x += int(mode[1] / factor)
    # 1: a temporary configuration, kept until mutter ends.
    config.ApplyMonitorsConfig(serial, dbus.UInt32(1), logical, dbus.Dictionary({}, signature="sv"))


class RemoteDesktop:
    """A RemoteDesktop session: keys and the pointer as a desktop's seat sends them. One session for a whole
    test, as a desktop has one seat: mutter takes an activation token only with a serial of the seat's keyboard
    or pointer, and some mutters take the keyboard away when a session stops."""

    def __init__(self, bus, log):
        self.log = log
        remote = interface(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                           "org.gnome.Mutter.RemoteDesktop")
        self.session = interface(bus, "org.gnome.Mutter.RemoteDesktop", remote.CreateSession(),
                                 "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()
        self.keyboard_seen = False
        self.at = None

    def _keyboard(self):
        # Some mutters (48) give a headless seat no keyboard until a session sends its first key, which is lost:
        # a key of no effect, then the program's keyboard.
        if self.keyboard_seen or self.log.keyboard_ready():
            self.keyboard_seen = True
            return
        self.session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["Shift_L"]), True)
        self.session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["Shift_L"]), False)
        self.keyboard_seen = bool(wait_until(self.log.keyboard_ready, 5))

    def key(self, combination, apart=0.02):
        """"Alt_L+h": presses each in turn and releases them the other way round, apart seconds apart (as a hand
        types them; 0 as a tool that types for the user sends them)."""
        self._keyboard()
        names = combination.split("+")
        for name in names:
            self.session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[name]), True)
            time.sleep(apart)
        for name in reversed(names):
            self.session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[name]), False)
            time.sleep(apart)

    def move(self, x, y):
        """The pointer to x, y in logical pixels, in one motion from where it was: the first time from the top
        left corner, where mutter stops it."""
        if self.at is None:
            self.session.NotifyPointerMotionRelative(-100000.0, -100000.0)
            self.at = (0, 0)
        self.session.NotifyPointerMotionRelative(float(x - self.at[0]), float(y - self.at[1]))
        self.at = (x, y)

    def click(self):
        self.session.NotifyPointerButton(dbus.Int32(BTN_LEFT), True)
        # A press and a release in the same instant may be taken for no click at all.
        time.sleep(0.05)
        self.session.NotifyPointerButton(dbus.Int32(BTN_LEFT), False)

    def stop(self):
        try:
            self.session.Stop()
        except RuntimeError:
            pass  # mutter has gone already
