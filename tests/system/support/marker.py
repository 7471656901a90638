"""The stand-in for the system information tool, a hive that names it, and the About box's System Info button
pressed as a user would: what the installed program then starts is seen from outside."""

import os
import re

from .procs import Background, wait_until
from .x11 import Screen, xdotool

# Leaves "<its path>.ran" holding the path it was started as.
MARKER_SCRIPT = '#!/bin/sh\necho "$0" >"$0.ran"\n'


def write_marker_tool(path):
    """A tool at path that records its start; returns the file it writes."""
    with open(path, "w") as tool:
        tool.write(MARKER_SCRIPT)
    os.chmod(path, 0o755)
    return f"{path}.ran"


def named_tool(hive):
    """The PATH value of a hive as the program reads it, or None."""
    with open(hive, newline="") as text:
        found = re.search(r'^"PATH"="(.*)"\r?$', text.read(), re.MULTILINE)
    return found.group(1) if found else None


def name_in_hive(hive, tool):
    """Points the hive's PATH value at tool, as a user edits it, keeping its CRLF line ends."""
    with open(hive, newline="") as text:
        lines = text.read().split("\n")
    changed = [f'"PATH"="{tool}"\r' if line.startswith('"PATH"=') else line for line in lines]
    if not any(line.startswith('"PATH"=') for line in lines):
        raise AssertionError(f"{hive} has no PATH value")
    with open(hive, "w", newline="") as text:
        text.write("\n".join(changed))


def pids_running(program):
    """The processes whose executable is program (a script: whose command line runs it)."""
    want = os.path.realpath(program)
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                args = cmdline.read().split(b"\0")
        except OSError:
            continue
        if exe == want or (len(args) > 1 and args[1].decode(errors="replace") == want):
            found.append(int(entry))
    return found


class Program:
    """The program started on a display, its main window shown."""

    def __init__(self, display, command, log, title="Talvane 5.01", env=None):
        self.display = display
        self.title = title
        self.screen = Screen(display)
        environment = dict(display.env, QT_QPA_PLATFORM="xcb", **(env or {}))
        self.process = Background(command, log, env=environment)
        try:
            self.main = self.screen.wait_for_window(self.process, f"^{re.escape(title)}$", 60)
        except BaseException:
            self.stop()
            raise

    def open_about(self):
        """Help > About by its access keys; the About box's window."""
        xdotool(self.display, "windowfocus", "--sync", self.main)
        xdotool(self.display, "key", "--clearmodifiers", "alt+h")
        # The menu takes its key once it shows.
        if not wait_until(lambda: any(w != self.main and self.screen.viewable(w)
                                      for w in self.screen.windows_of(self.process.pid)), 10):
            raise AssertionError("Alt+H opened no menu")
        xdotool(self.display, "key", "b")
        return self.screen.wait_for_window(self.process, f"^About {re.escape(self.title)}$", 15)

    def press_system_info(self, started, timeout=10):
        """System Info in the About box; "started" when started() comes true, "unavailable" when the program
        says so in its message box (which has the program's title alone), else "nothing"."""
        about = self.open_about()
        xdotool(self.display, "windowfocus", "--sync", about)
        xdotool(self.display, "key", "alt+s")
        message = f"^{re.escape(self.title.split()[0])}$"
        outcome = wait_until(lambda: ("started" if started() else None) or
                             ("unavailable" if self.screen.find_window(self.process.pid, message) else None),
                             timeout)
        return outcome or "nothing"

    def about_open(self):
        return self.screen.find_window(self.process.pid, f"^About {re.escape(self.title)}$") is not None

    def stop(self):
        self.process.stop()
        self.screen.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()

