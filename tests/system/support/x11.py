"""Reading the windows on an X display as a window manager or a pager sees them, through Xlib."""

import re
import subprocess

from Xlib import X, display as xdisplay, error as xerror

from .procs import wait_until


class Screen:
    """A connection to one display, for reading its windows."""

    def __init__(self, display):
        self.display = display
        self.x = xdisplay.Display(display.name)
        self.root = self.x.screen().root

    def close(self):
        self.x.close()

    def atom(self, name):
        return self.x.intern_atom(name)

    def window(self, wid):
        return self.x.create_resource_object("window", wid)

    def property(self, wid, name, kind=X.AnyPropertyType):
        """The value of a property of window wid (a list of numbers, or text), or None."""
        try:
            prop = self.window(wid).get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None
        if prop is None:
            return None
        value = prop.value
        return value.decode(errors="replace") if isinstance(value, bytes) else list(value)

    def title(self, wid):
        return self.property(wid, "_NET_WM_NAME") or self.property(wid, "WM_NAME") or ""

    def viewable(self, wid):
        try:
            return self.window(wid).get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def windows_of(self, pid):
        """The windows, anywhere in the tree, whose _NET_WM_PID is pid."""
        found = []
        atom = self.atom("_NET_WM_PID")
        pending = [self.root]
        while pending:
            window = pending.pop()
            try:
                pending.extend(window.query_tree().children)
                prop = window.get_full_property(atom, X.AnyPropertyType)
            except xerror.XError:
                continue  # gone while it was read
            if prop is not None and list(prop.value)[:1] == [pid]:
                found.append(window.id)
        return found

    def find_window(self, pid, title):
        """The viewable window of process pid whose title matches the regular expression title, or None."""
        pattern = re.compile(title)
        for wid in self.windows_of(pid):
            if pattern.search(self.title(wid)) and self.viewable(wid):
                return wid
        return None

    def wait_for_window(self, process, title, timeout=30):
        """Waits for find_window; fails the test with what went wrong if the process ends or time runs out."""
        wid = wait_until(lambda: self.find_window(process.pid, title) or not process.running(), timeout)
        if wid is True or (wid is None and not process.running()):
            raise AssertionError(f"the program ended before its window '{title}' appeared:\n{process.log()}")
        if wid is None:
            raise AssertionError(f"no viewable window '{title}' after {timeout} s")
        return wid

    def focus(self):
        """The window that has the X keyboard focus."""
        return self.x.get_input_focus().focus.id

    def focus_within(self, wid):
        """Whether the X keyboard focus is on window wid or a window inside it."""
        window = self.x.get_input_focus().focus
        while isinstance(window, type(self.root)):
            if window.id == wid:
                return True
            try:
                parent = window.query_tree().parent
            except xerror.XError:
                return False
            if not parent or parent.id == window.id:
                return False
            window = parent
        return False

    def frame(self, wid):
        """The outer frame of window wid on the screen (x, y, width, height): the client's rectangle in root
        coordinates grown by _NET_FRAME_EXTENTS, as a pager sees it."""
        window = self.window(wid)
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        left, right, top, bottom = self.property(wid, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return (-origin.x - left, -origin.y - top, geometry.width + left + right,
                geometry.height + top + bottom)


def xdotool(display, *args):
    """Runs xdotool on the display (keys and clicks as the X server delivers them) and returns its output."""
    return subprocess.run(["xdotool", *[str(a) for a in args]], env=display.env, check=True,
                          capture_output=True, text=True).stdout
