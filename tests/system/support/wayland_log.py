"""Reading a client's protocol log (WAYLAND_DEBUG=client) as the compositor saw the requests and the client saw
the events. `start` is a line count from `mark()`: only what came after it counts.

Every line is read in one form, whatever libwayland wrote it: "interface@id", with no queue name."""

import re

# libwayland 1.23 writes "interface#id" for "interface@id", and the name of the event queue, as
# "{Default Queue} ", after the time stamp.
_QUEUE = re.compile(r"^(\[ *[\d.]+\] )\{[^}]*\} ")
_OBJECT = re.compile(r"(?<=[\w\]])#(\d+)\b")
_EVENT = r"^\[ *[\d.]+\] "  # an event the client received; a request it sent has "-> " here


def normalised(line):
    return _OBJECT.sub(r"@\1", _QUEUE.sub(r"\1", line))


class Window:
    """The protocol objects of one toplevel window."""

    def __init__(self, toplevel, xdg_surface, surface):
        self.toplevel = toplevel
        self.xdg_surface = xdg_surface
        self.surface = surface

    def __repr__(self):
        return f"xdg_toplevel@{self.toplevel} (wl_surface@{self.surface})"


class WaylandLog:
    def __init__(self, path):
        self.path = str(path)

    def lines(self, start=0):
        try:
            with open(self.path, errors="replace") as log:
                for number, line in enumerate(log, 1):
                    if number > start:
                        yield normalised(line)
        except FileNotFoundError:
            return

    def mark(self):
        return sum(1 for _ in self.lines())

    def has(self, pattern, start=0):
        regex = re.compile(pattern)
        return any(regex.search(line) for line in self.lines(start))

    def text(self, start=0):
        """What the program wrote itself, its protocol lines left out: for a failure's message."""
        return "".join(line for line in self.lines(start) if not line.startswith("["))

    def window(self, title):
        """The last toplevel given that title, or None."""
        surface_of, xdg_of, found = {}, {}, None
        for line in self.lines():
            m = re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line)
            if m:
                surface_of[m[1]] = m[2]
            m = re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
            if m:
                xdg_of[m[2]] = m[1]
            m = re.search(r"-> xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", line)
            if m and m[2] == title:
                xdg = xdg_of.get(m[1])
                found = Window(m[1], xdg, surface_of.get(xdg))
        return found

    def requests(self, name, on=None, start=0):
        """The arguments, as text, of every request `name` ("interface.request") the client sent, on the object of
        id `on` where given."""
        interface, request = name.split(".")
        ident = on or r"\d+"
        pattern = re.compile(rf"-> {interface}@{ident}\.{request}\((.*)\)\s*$")
        return [m[1] for m in map(pattern.search, self.lines(start)) if m]

    def limits(self, window):
        """(min, max, geometry) last sent for the window, each as (width, height), or None where never sent."""
        last = {"min": None, "max": None, "geometry": None}
        for line in self.lines():
            m = re.search(rf"-> xdg_toplevel@{window.toplevel}\.set_(min|max)_size\((\d+), (\d+)\)", line)
            if m:
                last[m[1]] = (int(m[2]), int(m[3]))
            m = re.search(rf"-> xdg_surface@{window.xdg_surface}\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)",
                          line)
            if m:
                last["geometry"] = (int(m[1]), int(m[2]))
        return last["min"], last["max"], last["geometry"]

    def configures(self, window, start=0):
        """[((width, height), number of states)] for each configure of the window's toplevel."""
        pattern = re.compile(_EVENT + rf"xdg_toplevel@{window.toplevel}\.configure\((\d+), (\d+), array\[(\d+)\]\)")
        return [((int(m[1]), int(m[2])), int(m[3]) // 4) for m in map(pattern.search, self.lines(start)) if m]

    def committed_after_ack(self, window, start=0):
        """Whether the window's surface was committed after the last ack_configure it sent since line start (True
        where it sent none): a compositor applies an acked configure only at the surface's next commit."""
        ack = re.compile(rf"-> xdg_surface@{window.xdg_surface}\.ack_configure\(")
        commit = re.compile(rf"-> wl_surface@{window.surface}\.commit\(\)")
        committed = True
        for line in self.lines(start):
            if ack.search(line):
                committed = False
            elif commit.search(line):
                committed = True
        return committed

    def maximise_requests(self, window, start=0):
        """"set_maximized" or "unset_maximized" for each such request the window's toplevel sent."""
        pattern = re.compile(rf"-> xdg_toplevel@{window.toplevel}\.((?:un)?set_maximized)\(\)")
        return [m[1] for m in map(pattern.search, self.lines(start)) if m]

    def focus(self, start=0):
        """The wl_surface of each enter of Qt's keyboard. The program's own keyboard, of a seat bound on a registry
        of its own, is left out."""
        return [surface for number, kind, surface in self._qt_keyboard() if kind == "enter" and number > start]

    def _qt_keyboard(self):
        """(line, "enter" or "release", wl_surface or None) for each enter and release of Qt's keyboards: those of
        a seat bound on Qt's registry, the program's first."""
        registry, seats, keyboards, events = None, set(), set(), []
        for number, line in enumerate(self.lines(), 1):
            m = re.search(r"-> wl_display@1\.get_registry\(new id wl_registry@(\d+)\)", line)
            if m and registry is None:
                registry = m[1]
            m = re.search(r"-> wl_registry@(\d+)\.bind\(\d+, \"wl_seat\", \d+, new id [^@]*@(\d+)\)", line)
            if m and m[1] == registry:
                seats.add(m[2])
            m = re.search(r"-> wl_seat@(\d+)\.get_keyboard\(new id wl_keyboard@(\d+)\)", line)
            if m:
                (keyboards.add if m[1] in seats else keyboards.discard)(m[2])
            m = re.search(_EVENT + r"wl_keyboard@(\d+)\.enter\(\d+, (?:wl_surface@(\d+)|nil),", line)
            if m and m[1] in keyboards:
                events.append((number, "enter", m[2]))
            m = re.search(r"-> wl_keyboard@(\d+)\.release\(\)", line)
            if m and m[1] in keyboards:
                events.append((number, "release", None))
        return events

    def pointer(self, start=0):
        """(wl_surface, x, y): where the pointer last was, in surface coordinates, once it moved past line start;
        None where it did not, or left the program's surfaces."""
        enter = re.compile(r"wl_pointer@\d+\.enter\(\d+, wl_surface@(\d+), ([\d.-]+), ([\d.-]+)\)")
        motion = re.compile(r"wl_pointer@\d+\.motion\(\d+, ([\d.-]+), ([\d.-]+)\)")
        leave = re.compile(r"wl_pointer@\d+\.leave\(")
        surface, where, moved = None, None, False
        for number, line in enumerate(self.lines(), 1):
            m = enter.search(line)
            if m:
                surface, where = m[1], (m[2], m[3])
            n = motion.search(line)
            if n:
                where = (n[1], n[2])
            left = leave.search(line)
            if left:
                surface = None
            moved = moved or (number > start and bool(m or n or left))
        if not moved or surface is None:
            return None
        return surface, round(float(where[0])), round(float(where[1]))

    def activations(self, start=0):
        """[(surface to activate, surface its token was asked from)] for each xdg_activation_v1.activate. The log
        is read once: the program writes on while it is read, and a second read finds activations whose tokens the
        first did not."""
        lines = list(self.lines())
        token_surface, surface_of_token = {}, {}
        for line in lines:
            m = re.search(r"-> xdg_activation_token_v1@(\d+)\.set_surface\(wl_surface@(\d+)\)", line)
            if m:
                token_surface[m[1]] = m[2]
            m = re.search(r"xdg_activation_token_v1@(\d+)\.done\(\"([^\"]*)\"\)", line)
            if m:
                surface_of_token[m[2]] = token_surface.get(m[1])
        pattern = re.compile(r"-> xdg_activation_v1@\d+\.activate\(\"([^\"]*)\", wl_surface@(\d+)\)")
        return [(m[2], surface_of_token.get(m[1])) for m in map(pattern.search, lines[start:]) if m]

    def anchor(self, start=0):
        """(x, y, width, height) of the last popup's anchor rectangle, in its parent's coordinates, or None."""
        return self._last(r"-> xdg_positioner@\d+\.set_anchor_rect\((-?\d+), (-?\d+), (\d+), (\d+)\)", start)

    def popup(self, start=0):
        """(x, y, width, height) of the last popup's place, in its parent's coordinates, or None."""
        return self._last(_EVENT + r"xdg_popup@\d+\.configure\((-?\d+), (-?\d+), (\d+), (\d+)\)", start)

    def popups_taken_back(self, start=0):
        """The popups asked for after line start that the compositor ended (popup_done) before it placed them (a
        configure): it refused the grab, whatever the client did next."""
        placed, taken_back = set(), []
        for line in self.lines(start):
            new = re.search(r"-> xdg_surface@\d+\.get_popup\(new id xdg_popup@(\d+)", line)
            if new:
                placed.discard(new[1])  # an id of a popup destroyed before, given again
            m = re.search(_EVENT + r"xdg_popup@(\d+)\.(configure|popup_done)\(", line)
            if m and m[2] == "configure":
                placed.add(m[1])
            elif m and m[1] not in placed:
                taken_back.append(int(m[1]))
        return taken_back

    def popup_grab_serials(self, start=0):
        """The serial of each grab a popup asked for after line start."""
        return [int(m[1]) for m in map(re.compile(r"-> xdg_popup@\d+\.grab\(wl_seat@\d+, (\d+)\)").search,
                                       self.lines(start)) if m]

    def key_press_serials(self, key, start=0):
        """The serials of the presses of key (a Linux input code) that came after line start, on any keyboard."""
        pattern = re.compile(_EVENT + rf"wl_keyboard@\d+\.key\((\d+), \d+, {key}, 1\)")
        return sorted({int(m[1]) for m in map(pattern.search, self.lines(start)) if m})

    def _last(self, pattern, start):
        regex, last = re.compile(pattern), None
        for m in map(regex.search, self.lines(start)):
            if m:
                last = tuple(int(v) for v in m.groups())
        return last

    def plasma(self, surface):
        """The requests on the plasma surfaces made for wl_surface `surface`: "get_surface", then each request with
        its arguments ("set_skip_taskbar(1)")."""
        plasma, requests = set(), []
        for line in self.lines():
            m = re.search(rf"get_surface\(new id org_kde_plasma_surface@(\d+), wl_surface@{surface}\)", line)
            if m:
                plasma.add(m[1])
                requests.append("get_surface")
            m = re.search(r"-> org_kde_plasma_surface@(\d+)\.(\w+\([^)]*\))", line)
            if m and m[1] in plasma:
                requests.append(m[2])
        return requests

    def scale(self, window):
        """The scale the window's buffers are drawn at: the fractional scale its compositor prefers where it draws
        through a viewport, else its last set_buffer_scale; 1 for neither."""
        surface, whole, fractional, viewport = window.surface, None, {}, False
        for line in self.lines():
            m = re.search(rf"-> wl_surface@{surface}\.set_buffer_scale\((\d+)\)", line)
            if m:
                whole = int(m[1])
            m = re.search(rf"get_fractional_scale\(new id wp_fractional_scale_v1@(\d+), wl_surface@{surface}\)",
                          line)
            if m:
                fractional[m[1]] = None
            m = re.search(_EVENT + r"wp_fractional_scale_v1@(\d+)\.preferred_scale\((\d+)\)", line)
            if m and m[1] in fractional:
                fractional[m[1]] = int(m[2])
            if re.search(rf"get_viewport\(new id wp_viewport@\d+, wl_surface@{surface}\)", line):
                viewport = True
        preferred = [v for v in fractional.values() if v]
        if viewport and preferred:
            return preferred[-1] / 120
        return whole or 1

    def keyboard_ready(self):
        """Qt's keyboard has entered a surface and not been let go of since."""
        events = self._qt_keyboard()
        return bool(events) and events[-1][1] == "enter"

    def globals(self):
        """The interfaces the compositor offers, as the registry announced them."""
        return set(re.findall(r"wl_registry@\d+\.global\(\d+, \"(\w+)\"", "".join(self.lines())))
