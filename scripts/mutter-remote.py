#!/usr/bin/python3
"""Drives a private headless mutter over its session bus, for scripts/test-wayland.sh.

  mutter-remote.py scale S          the one monitor at scale S (DisplayConfig, until mutter ends)
  mutter-remote.py input ACTION...  input through a RemoteDesktop session of this process:
      key:A+B   presses A and B in turn and releases them the other way round (keysym names below)
      move:X,Y  pointer to X,Y in logical pixels (from the top left corner, where mutter stops it)
      click     left button down and up
      sleep:MS
      until:RE  waits (at most 5 s) for a line matching the regular expression RE in the file that
                TALVANE_WAYLAND_LOG names, past the lines it had when this session began
"""
import importlib.util
import os
import re
import sys
import time

import dbus

# The log is read as scripts/wayland-log.py reads it, whatever libwayland wrote it.
_spec = importlib.util.spec_from_file_location(
    "wayland_log", os.path.join(os.path.dirname(os.path.abspath(__file__)), "wayland-log.py"))
wayland_log = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(wayland_log)

KEYSYMS = {"Alt_L": 0xFFE9, "Shift_L": 0xFFE1, "Super_L": 0xFFEB, "Up": 0xFF52, "F10": 0xFFC7, "Escape": 0xFF1B,
           "h": 0x68, "b": 0x62}
BTN_LEFT = 0x110


def mutter(bus, name, path, interface):
    return dbus.Interface(bus.get_object(name, path), interface)


def scale(bus, factor):
    config = mutter(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                    "org.gnome.Mutter.DisplayConfig")
    serial, monitors, _, _ = config.GetCurrentState()
    logical = []
    x = 0
    for monitor, modes, _ in monitors:
        mode = next(m for m in modes if m[6].get("is-current", False))
        if factor not in [float(s) for s in mode[5]]:
            sys.exit(f"mutter-remote: scale {factor} not offered for {mode[0]} (offered: {list(mode[5])})")
        logical.append(dbus.Struct((dbus.Int32(x), dbus.Int32(0), dbus.Double(factor), dbus.UInt32(0),
                                    dbus.Boolean(x == 0),
                                    [dbus.Struct((monitor[0], mode[0], dbus.Dictionary({}, signature="sv")))]),
                                   signature=None))
        x += int(mode[1] / factor)
    config.ApplyMonitorsConfig(serial, dbus.UInt32(1), logical, dbus.Dictionary({}, signature="sv"))


def count_lines(path):
    if not path:
        return 0
    with open(path, errors="replace") as log:
        return sum(1 for _ in log)


def keyboard_ready(log):
    """Qt's keyboard has entered a surface and not been let go of since. Qt's registry is the program's first;
    the program's own keyboard is on a queue of its own, whose events the log shows only when the program looks
    at that queue, long after."""
    registry = None
    seats = set()
    keyboards = set()
    ready = False
    for line in wayland_log.lines(log):
        m = re.search(r"-> wl_display@1\.get_registry\(new id wl_registry@(\d+)\)", line)
        if m and registry is None:
            registry = m[1]
        m = re.search(r"-> wl_registry@(\d+)\.bind\(\d+, \"wl_seat\", \d+, new id [^@]*@(\d+)\)", line)
        if m and m[1] == registry:
            seats.add(m[2])
        m = re.search(r"-> wl_seat@(\d+)\.get_keyboard\(new id wl_keyboard@(\d+)\)", line)
        if m:
            (keyboards.add if m[1] in seats else keyboards.discard)(m[2])
        m = re.search(r"^\[ *[\d.]+\] wl_keyboard@(\d+)\.enter\(", line)
        if m and m[1] in keyboards:
            ready = True
        m = re.search(r"-> wl_keyboard@(\d+)\.release\(\)", line)
        if m and m[1] in keyboards:
            ready = False
    return ready


def wait_for_keyboard(session, log):
    # Some mutters (48) give a headless seat no keyboard until a session sends its first key, which is lost,
    # and take it away again when the session stops: a key of no effect, then the program's keyboard.
    if keyboard_ready(log):
        return
    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["Shift_L"]), True)
    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS["Shift_L"]), False)
    deadline = time.monotonic() + 5
    while not keyboard_ready(log) and time.monotonic() < deadline:
        time.sleep(0.05)


def input_actions(bus, actions):
    remote = mutter(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                    "org.gnome.Mutter.RemoteDesktop")
    path = remote.CreateSession()
    session = mutter(bus, "org.gnome.Mutter.RemoteDesktop", path, "org.gnome.Mutter.RemoteDesktop.Session")
    session.Start()
    log = os.environ.get("TALVANE_WAYLAND_LOG", "")
    start = count_lines(log)
    if log and any(action.startswith("key:") for action in actions):
        wait_for_keyboard(session, log)
    try:
        for action in actions:
            verb, _, argument = action.partition(":")
            if verb == "key":
                names = argument.split("+")
                for name in names:
                    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[name]), True)
                    time.sleep(0.02)
                for name in reversed(names):
                    session.NotifyKeyboardKeysym(dbus.UInt32(KEYSYMS[name]), False)
                    time.sleep(0.02)
            elif verb == "move":
                x, y = (float(v) for v in argument.split(","))
                session.NotifyPointerMotionRelative(-100000.0, -100000.0)
                time.sleep(0.02)
                session.NotifyPointerMotionRelative(x, y)
            elif verb == "click":
                session.NotifyPointerButton(dbus.Int32(BTN_LEFT), True)
                time.sleep(0.05)
                session.NotifyPointerButton(dbus.Int32(BTN_LEFT), False)
            elif verb == "until":
                pattern = re.compile(argument)
                deadline = time.monotonic() + 5
                while not any(pattern.search(line) for line in wayland_log.lines(log, start)):
                    if time.monotonic() > deadline:
                        sys.exit(f"mutter-remote: no {argument!r} in {log} after 5 s")
                    time.sleep(0.05)
            elif verb == "sleep":
                time.sleep(int(argument) / 1000)
            else:
                sys.exit(f"mutter-remote: unknown action {action}")
            time.sleep(0.05)
    finally:
        session.Stop()


def main():
    bus = dbus.SessionBus()
    if len(sys.argv) == 3 and sys.argv[1] == "scale":
        scale(bus, float(sys.argv[2]))
    elif len(sys.argv) >= 2 and sys.argv[1] == "input":
        input_actions(bus, sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
