#!/usr/bin/python3
"""Reads a client's WAYLAND_DEBUG=client log, for scripts/test-wayland.sh. FROM is a line number: only what came
after it counts.

  wayland-log.py window LOG TITLE        "TOPLEVEL XDG_SURFACE WL_SURFACE" of the last window with that title
  wayland-log.py limits LOG TITLE        "MIN MAX GEOMETRY" last sent for it, each as WxH
  wayland-log.py configures LOG TITLE FROM   one "WxH STATES" line per configure, STATES the count of states
  wayland-log.py maximise LOG TITLE FROM     one line per set_maximized / unset_maximized it sent
  wayland-log.py focus LOG FROM          the wl_surface of each keyboard enter
  wayland-log.py pointer LOG FROM        "WL_SURFACE X Y": where the pointer last was, in surface coordinates
  wayland-log.py activations LOG FROM    "TARGET TOKEN_SURFACE" for each activate: the surface to activate and
                                         the surface its token was asked from
  wayland-log.py anchor LOG FROM         "X Y W H" of the last popup's anchor rectangle (parent coordinates)
  wayland-log.py popup LOG FROM          "X Y W H" of the last popup's place (parent coordinates)
  wayland-log.py plasma LOG WL_SURFACE   the requests on the plasma surfaces made for it
  wayland-log.py scale LOG TITLE         the scale the window's buffers are drawn at: the fractional scale its
                                         compositor prefers where it draws through a viewport, else its last
                                         set_buffer_scale; 1 for neither
  wayland-log.py has LOG FROM REGEX      exits 0 when a line after FROM matches REGEX

Every line is read in one form, whatever libwayland wrote it: "interface@id", with no queue name.
"""
import re
import sys


# libwayland 1.23 writes "interface#id" for "interface@id", and the name of the event queue, as
# "{Default Queue} ", after the time stamp.
QUEUE = re.compile(r"^(\[ *[\d.]+\] )\{[^}]*\} ")
OBJECT = re.compile(r"(?<=[\w\]])#(\d+)\b")


def normalised(line):
    return OBJECT.sub(r"@\1", QUEUE.sub(r"\1", line))


def lines(path, start=0):
    with open(path, errors="replace") as log:
        for number, line in enumerate(log, 1):
            if number > start:
                yield normalised(line)


def window(path, title):
    surface_of = {}
    xdg_of = {}
    found = None
    for line in lines(path):
        m = re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", line)
        if m:
            surface_of[m[1]] = m[2]
        m = re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
        if m:
            xdg_of[m[2]] = m[1]
        m = re.search(r"-> xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", line)
        if m and m[2] == title:
            xdg = xdg_of.get(m[1])
            found = (m[1], xdg, surface_of.get(xdg))
    return found


def buffer_scale(path, surface):
    whole = None
    fractional = {}  # wp_fractional_scale_v1 id: its last preferred scale, in 120ths
    viewport = False
    for line in lines(path):
        m = re.search(rf"-> wl_surface@{surface}\.set_buffer_scale\((\d+)\)", line)
        if m:
            whole = int(m[1])
        m = re.search(rf"get_fractional_scale\(new id wp_fractional_scale_v1@(\d+), wl_surface@{surface}\)", line)
        if m:
            fractional[m[1]] = None
        m = re.search(r"^\[ *[\d.]+\] wp_fractional_scale_v1@(\d+)\.preferred_scale\((\d+)\)", line)
        if m and m[1] in fractional:
            fractional[m[1]] = int(m[2])
        m = re.search(rf"get_viewport\(new id wp_viewport@\d+, wl_surface@{surface}\)", line)
        if m:
            viewport = True
    preferred = [v for v in fractional.values() if v]
    if viewport and preferred:
        return f"{preferred[-1] / 120:g}"
    return whole or 1


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command in ("window", "limits", "configures", "maximise", "scale"):
        found = window(path, sys.argv[3])
        if not found:
            sys.exit(f"wayland-log: no window titled {sys.argv[3]!r}")
        toplevel, xdg, surface = found
        if command == "window":
            print(toplevel, xdg, surface)
        elif command == "scale":
            print(buffer_scale(path, surface))
        elif command == "limits":
            last = {}
            for line in lines(path):
                m = re.search(rf"-> xdg_toplevel@{toplevel}\.set_(min|max)_size\((\d+), (\d+)\)", line)
                if m:
                    last[m[1]] = f"{m[2]}x{m[3]}"
                m = re.search(rf"-> xdg_surface@{xdg}\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)", line)
                if m:
                    last["geometry"] = f"{m[1]}x{m[2]}"
            print(last.get("min", "none"), last.get("max", "none"), last.get("geometry", "none"))
        elif command == "configures":
            for line in lines(path, int(sys.argv[4])):
                m = re.search(rf"^\[ *[\d.]+\] xdg_toplevel@{toplevel}\.configure\((\d+), (\d+), array\[(\d+)\]\)", line)
                if m:
                    print(f"{m[1]}x{m[2]} {int(m[3]) // 4}")
        else:
            for line in lines(path, int(sys.argv[4])):
                m = re.search(rf"-> xdg_toplevel@{toplevel}\.((un)?set_maximized)\(\)", line)
                if m:
                    print(m[1])
    elif command == "focus":
        for line in lines(path, int(sys.argv[3])):
            m = re.search(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+),", line)
            if m:
                print(m[1])
    elif command == "pointer":
        where = None
        for line in lines(path, int(sys.argv[3])):
            m = re.search(r"wl_pointer@\d+\.enter\(\d+, wl_surface@(\d+), ([\d.-]+), ([\d.-]+)\)", line)
            if m:
                where = [m[1], m[2], m[3]]
            m = re.search(r"wl_pointer@\d+\.motion\(\d+, ([\d.-]+), ([\d.-]+)\)", line)
            if m and where:
                where[1:] = [m[1], m[2]]
        if where:
            print(where[0], round(float(where[1])), round(float(where[2])))
    elif command == "activations":
        token_surface = {}
        surface_of_token = {}
        for line in lines(path):
            m = re.search(r"-> xdg_activation_token_v1@(\d+)\.set_surface\(wl_surface@(\d+)\)", line)
            if m:
                token_surface[m[1]] = m[2]
            m = re.search(r"xdg_activation_token_v1@(\d+)\.done\(\"([^\"]*)\"\)", line)
            if m:
                surface_of_token[m[2]] = token_surface.get(m[1], "none")
        for line in lines(path, int(sys.argv[3])):
            m = re.search(r"-> xdg_activation_v1@\d+\.activate\(\"([^\"]*)\", wl_surface@(\d+)\)", line)
            if m:
                print(m[2], surface_of_token.get(m[1], "none"))
    elif command in ("anchor", "popup"):
        last = None
        for line in lines(path, int(sys.argv[3])):
            if command == "anchor":
                m = re.search(r"-> xdg_positioner@\d+\.set_anchor_rect\((-?\d+), (-?\d+), (\d+), (\d+)\)", line)
            else:
                m = re.search(r"^\[ *[\d.]+\] xdg_popup@\d+\.configure\((-?\d+), (-?\d+), (\d+), (\d+)\)", line)
            if m:
                last = " ".join(m.groups())
        if last:
            print(last)
    elif command == "has":
        pattern = re.compile(sys.argv[4])
        sys.exit(0 if any(pattern.search(line) for line in lines(path, int(sys.argv[3]))) else 1)
    elif command == "plasma":
        plasma = set()
        for line in lines(path):
            m = re.search(rf"get_surface\(new id org_kde_plasma_surface@(\d+), wl_surface@{sys.argv[3]}\)", line)
            if m:
                plasma.add(m[1])
                print("get_surface")
            m = re.search(r"-> org_kde_plasma_surface@(\d+)\.(\w+\([^)]*\))", line)
            if m and m[1] in plasma:
                print(m[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
