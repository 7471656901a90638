"""An accessibility bus of a test's own, and the program read over it as a screen reader reads it.

The reading is done by a child process (this file run as a program) that holds the AT-SPI connection and
records the focus and activation events as they come; the test asks it for the tree of a program's accessibles
and for the events. A process of its own because the AT-SPI library connects to one accessibility bus for the
life of the process, and every test has a bus of its own."""

import json
import os
import re
import shutil
import subprocess
import sys

from .procs import Background, stop_pid, wait_until

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def unavailable():
    """Why no AT-SPI test can run here, or None."""
    if not os.access(LAUNCHER, os.X_OK):
        return "no at-spi-bus-launcher (apt-get install at-spi2-core)"
    for tool in ("dbus-daemon", "dbus-send", "xdotool"):
        if not shutil.which(tool):
            return f"no {tool} (scripts/install-deps.sh linux)"
    if subprocess.run([sys.executable, "-c", "import pyatspi"], capture_output=True).returncode != 0:
        return f"no pyatspi for {sys.executable} (apt-get install python3-pyatspi)"
    return None


def _reply(output, kind):
    """The first value of type kind ("string", "uint32") in dbus-send's printed reply, or None."""
    found = re.search(rf'^\s*{kind} (?:"(.*)"|(\d+))$', output, re.M)
    return found and (found.group(1) if found.group(1) is not None else found.group(2))


class AccessibilityBus:
    """The accessibility bus of a display's session bus. The launcher is started here rather than activated, so
    that its PID is known; its address is then asked on the session bus as any client asks it. `address` is for
    the reader alone: the program finds the bus on the session bus."""

    def __init__(self, display, folder, timeout=10):
        self.display = display
        self.address = None
        self.bus_pid = None
        self.launcher = Background([LAUNCHER, "--launch-immediately"], f"{folder}/a11y-launcher.log",
                                   env=display.env)
        try:
            def ask(*call):
                return subprocess.run(["dbus-send", "--session", "--print-reply", *call], env=display.env,
                                      capture_output=True, text=True).stdout

            # Asked before the launcher holds its name, the session bus would start another from its service
            # file: one whose PID nobody knows, with its bus on the same socket as this one's.
            def launched():
                return "boolean true" in ask("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus")

            if wait_until(lambda: launched() or not self.launcher.running(), timeout) and self.launcher.running():
                self.address = _reply(ask("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"),
                                      "string")
            if not self.address:
                raise RuntimeError(f"no accessibility bus: {self.launcher.log()[-2000:]}")
            self.bus_pid = self.owner_pid("org.freedesktop.DBus")
        except BaseException:
            self.stop()
            raise

    def owner_pid(self, name):
        """The PID of the process that owns name on the accessibility bus (the bus itself for
        org.freedesktop.DBus), or None."""
        out = subprocess.run(["dbus-send", f"--bus={self.address}", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                              f"string:{name}"], capture_output=True, text=True).stdout
        pid = _reply(out, "uint32")
        return int(pid) if pid else None

    def stop(self):
        # The registry daemon, which the bus started when the program first asked for it, then the bus, then the
        # launcher: each while its parent still runs, so that no PID can have passed to another process yet.
        if self.address:
            for pid in (self.owner_pid("org.a11y.atspi.Registry"), self.bus_pid):
                if pid:
                    stop_pid(pid)
            self.address = None
        self.launcher.stop()


class Reader:
    """A screen reader's view of the programs on an accessibility bus, through the child process."""

    def __init__(self, display, bus, folder):
        env = dict(display.env, AT_SPI_BUS_ADDRESS=bus.address,
                   PYTHONPATH=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        self._stderr = open(f"{folder}/reader.log", "w")
        self.child = subprocess.Popen([sys.executable, "-m", "support.atspi"], env=env, text=True,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr)
        # Listening before any program starts: a program tells of what nobody listened for when it started later
        # than it would otherwise, if at all.
        if self.child.stdout.readline().strip() != "ready":
            self.stop()
            raise RuntimeError(f"the AT-SPI reader did not start: {open(self._stderr.name).read()[-2000:]}")

    def _ask(self, **request):
        self.child.stdin.write(json.dumps(request) + "\n")
        self.child.stdin.flush()
        line = self.child.stdout.readline()
        if not line:
            raise RuntimeError(f"the AT-SPI reader ended: {open(self._stderr.name).read()[-2000:]}")
        reply = json.loads(line)
        if "error" in reply:
            raise RuntimeError(f"the AT-SPI reader failed: {reply['error']}")
        return reply["ok"]

    def application(self, pid):
        """The tree of accessibles of the program with that PID (None while it is not on the bus): each node a
        dict of role, name, states (a set), children, and text (of a text field), bindings (of a button's
        Press action), attributes (of a combo box) or toolkit_version (of the application) where it has them."""
        tree = self._ask(op="application", pid=pid)
        if tree is None:
            return None

        def sets(node):
            node["states"] = set(node["states"])
            for child in node["children"]:
                sets(child)
            return node

        return sets(tree)

    def events(self):
        """The focus and activation events since the last clear_events, as (type, detail1, role, name)."""
        return [tuple(e) for e in self._ask(op="events")]

    def clear_events(self):
        self._ask(op="clear")

    def stop(self):
        if self.child.poll() is None:
            self.child.stdin.close()
            try:
                self.child.wait(5)
            except subprocess.TimeoutExpired:
                self.child.kill()
                self.child.wait()
        self._stderr.close()


def _serve():
    """The child: answers one JSON request a line on stdin, recording the events in between."""
    import pyatspi
    from gi.repository import GLib

    events = []

    def role(accessible):
        # at-spi2-core 2.56 calls a push button "button"; the tests use the older name.
        if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            return "push button"
        return accessible.getRoleName()

    def record(event):
        try:
            events.append((event.type, event.detail1, role(event.source), event.source.name))
        except Exception:  # the source may be gone already
            events.append((event.type, event.detail1, None, None))

    def children(accessible):
        # A child can go between the count and the fetch.
        found = (accessible.getChildAtIndex(i) for i in range(accessible.childCount))
        return [child for child in found if child is not None]

    def node(accessible, depth):
        try:
            item = {"role": role(accessible), "name": accessible.name,
                    "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates())}
            if item["role"] == "text":
                item["text"] = accessible.queryText().getText(0, -1)
            if item["role"] == "combo box":
                item["attributes"] = dict(a.split(":", 1) for a in accessible.getAttributes() if ":" in a)
            if item["role"] == "application":
                item["toolkit_version"] = accessible.get_toolkit_version()
            if item["role"] == "push button":
                action = accessible.queryAction()
                item["bindings"] = [action.getKeyBinding(i) for i in range(action.nActions)
                                    if action.getName(i) == "Press"]
            kids = children(accessible) if depth < 10 else []
        except Exception:  # gone while it was read
            return None
        item["children"] = [n for n in (node(c, depth + 1) for c in kids) if n is not None]
        return item

    def application(pid):
        for app in children(pyatspi.Registry.getDesktop(0)):
            try:
                if app.get_process_id() == pid:
                    return node(app, 0)
            except Exception:
                pass
        return None

    def answer(request):
        if request["op"] == "application":
            return application(request["pid"])
        if request["op"] == "events":
            return events
        if request["op"] == "clear":
            events.clear()
            return True
        raise ValueError(request["op"])

    loop = GLib.MainLoop()

    def on_request(*_):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        try:
            reply = {"ok": answer(json.loads(line))}
        except Exception as error:
            reply = {"error": repr(error)}
        sys.stdout.write(json.dumps(reply) + "\n")
        sys.stdout.flush()
        return True

    for kind in ("object:state-changed:focused", "window:activate"):
        pyatspi.Registry.registerEventListener(record, kind)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_request)
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    loop.run()


if __name__ == "__main__":
    _serve()


# Reading a tree of Reader.application, as a screen reader finds its way in it.

def window(app, name):
    """The visible window of that name, or None."""
    for child in app["children"] if app else []:
        if child["name"] == name and "visible" in child["states"]:
            return child
    return None


def client_area(win):
    return next(c for c in win["children"] if c["role"] == "filler")


def active_window_name(app):
    for win in app["children"] if app else []:
        if "active" in win["states"]:
            return win["name"]
    return None


def focused(app):
    """The accessible that has the keyboard focus, searched through the program's active window."""

    def search(node):
        s = node["states"]
        # Not the list's item, nor a panel of no name of the toolkit's own: the control itself.
        if "focused" in s and node["role"] != "list item" and (node["role"] != "panel" or node["name"]):
            return node
        if "showing" not in s and node["role"] not in ("frame", "dialog", "alert"):
            return None
        for child in node["children"]:
            found = search(child)
            if found:
                return found
        return None

    for win in app["children"] if app else []:
        if "active" in win["states"]:
            return search(win)
    return None


def describe(node):
    return f"{node['role']} '{node['name']}'" if node else "nothing"


def menu_item_showing(app, name, depth=0):
    """Whether a menu item of that name shows (frame, menu bar, menu, its popup, the item)."""
    for child in app["children"] if app else []:
        if child["role"] == "menu item" and child["name"] == name and "showing" in child["states"]:
            return True
        if depth < 4 and menu_item_showing(child, name, depth + 1):
            return True
    return False


def message_text(box):
    return [c["name"] for c in box["children"] if c["role"] == "label" and "showing" in c["states"]]
