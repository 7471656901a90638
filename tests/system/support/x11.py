"""Reading the windows on an X display as a window manager or a pager sees them, through Xlib."""

import re
import subprocess

from Xlib import X, Xatom, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

from .procs import wait_until

_add_extension_event = xdisplay._BaseDisplay.add_extension_event


def _add_extension_event_where_free(self, code, evt, subcode=None):
    # Xwayland gives RandR's sub-events a code another extension's plain event has, and Xlib fails to connect
    # at all over it (a TypeError); these tests read no RandR event.
    if subcode is not None and code in self.event_classes and not isinstance(self.event_classes[code], dict):
        return
    _add_extension_event(self, code, evt, subcode)


xdisplay._BaseDisplay.add_extension_event = _add_extension_event_where_free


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

    def override_redirect(self, wid):
        """Whether window wid is one that window managers leave alone (a menu, a tooltip)."""
        try:
            return bool(self.window(wid).get_attributes().override_redirect)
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
        """The window that has the X keyboard focus: its id, or X.PointerRoot (1) or X.NONE (0)."""
        focus = self.x.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def focus_name(self):
        """Where the X keyboard focus is, in words, for a failure's message."""
        return {X.NONE: "None", X.PointerRoot: "PointerRoot"}.get(self.focus(), f"{self.focus():#x}")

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

    def held(self, wid):
        """Whether window wid's outermost window below the root holds all of it: a window manager that frames a
        window may map the frame while it is still a pixel wide, at the screen's corner, and size and move it
        only once it has placed the window (KWin does), and until then nothing of the window shows."""
        try:
            window = self.window(wid)
            size = window.get_geometry()
            top = window
            while True:
                parent = top.query_tree().parent
                if not parent or parent.id == self.root.id:
                    break
                top = parent
            outer = top.get_geometry()
        except xerror.XError:
            return False
        return outer.width >= size.width and outer.height >= size.height

    def frame(self, wid):
        """The outer frame of window wid on the screen (x, y, width, height): the client's rectangle in root
        coordinates grown by _NET_FRAME_EXTENTS, as a pager sees it."""
        window = self.window(wid)
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        left, right, top, bottom = self.property(wid, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        return (-origin.x - left, -origin.y - top, geometry.width + left + right,
                geometry.height + top + bottom)

    def window_manager(self):
        """The name the window manager gives itself on its _NET_SUPPORTING_WM_CHECK window, or None while there is
        none (it sets the check last, once it manages the screen)."""
        check = self.property(self.root.id, "_NET_SUPPORTING_WM_CHECK")
        if not check:
            return None
        return self.property(check[0], "_NET_WM_NAME") or self.property(check[0], "WM_NAME") or None

    def work_area(self):
        """(x, y, width, height) of the first desktop's work area; the whole screen where nobody says."""
        area = self.property(self.root.id, "_NET_WORKAREA")
        if area and len(area) >= 4:
            return tuple(area[:4])
        geometry = self.root.get_geometry()
        return (0, 0, geometry.width, geometry.height)

    def stacking(self):
        """The managed windows, bottom first, as the window manager stacks them."""
        return self.property(self.root.id, "_NET_CLIENT_LIST_STACKING") or []

    def above(self, upper, lower):
        """Whether window upper is stacked above window lower (both managed)."""
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def active(self):
        return (self.property(self.root.id, "_NET_ACTIVE_WINDOW") or [0])[0]

    def atom_names(self, wid, name):
        """The atoms of an atom-list property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS) by name."""
        return [self.x.get_atom_name(a) for a in self.property(wid, name) or [] if a]

    def icccm_state(self, wid):
        """WM_STATE's state: "Withdrawn", "Normal" or "Iconic"; None where the window manager set none."""
        value = self.property(wid, "WM_STATE")
        return {0: "Withdrawn", 1: "Normal", 3: "Iconic"}.get(value[0]) if value else None

    def transient_for(self, wid):
        value = self.property(wid, "WM_TRANSIENT_FOR", Xatom.WINDOW)
        return value[0] if value else None

    def request_state(self, wid, add, state, source=2):
        """Asks the window manager, as a pager does (source 2), to add or remove a _NET_WM_STATE of window wid."""
        message = xevent.ClientMessage(window=self.window(wid), client_type=self.atom("_NET_WM_STATE"),
                                       data=(32, [1 if add else 0, self.atom(state), 0, source, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.flush()

    def set_root_property(self, name, kind, values):
        """Sets a 32-bit property of the root window (kind: Xatom.CARDINAL, Xatom.ATOM)."""
        self.root.change_property(self.atom(name), kind, 32, values)
        self.x.sync()


def xdotool(display, *args):
    """Runs xdotool on the display (keys and clicks as the X server delivers them) and returns its output."""
    return subprocess.run(["xdotool", *[str(a) for a in args]], env=display.env, check=True,
                          capture_output=True, text=True).stdout
