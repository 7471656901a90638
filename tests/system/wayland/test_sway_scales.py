"""Both windows on a headless sway's two outputs, one at scale 1 and one at 2 or 1.5, each moved by the compositor to
each output in turn: each fixed at its layout's size, and at whole scales the compositor's own image of each (grim)
has every control at the pixels that its twips give at the DPI of the output's scale, as tests/layout_pixels.h works
them out by hand for the C++ suites. At 1.5 Qt draws in whole pixels of 96 DPI, which are none of the output's (a
button 23 pixels high at 96 DPI, at 175, is drawn from 262.5 to 297 or to 298.5, never the 35 from 263 that its
twips give), so there only the sizes are checked."""

import re

import pytest

from support.procs import Background, wait_until
from support.sway import Sway, unavailable

MAIN, ABOUT = "Talvane 5.01", "About Talvane 5.01"
# The client areas at 96 DPI, below the main window's menu bar: 7575 x 5025 and 5730 x 3555 twips.
CLIENT_HEIGHT = {MAIN: 335, ABOUT: 237}
# Drawn with no outline of their own.
TEXT_ONLY = {"Label1", "Label2", "lblDescription"}


def hand_tables(root):
    """The tables of tests/layout_pixels.h: {dpi: {window title: {control: (left, top, width, height)}}}."""
    text = (root / "tests" / "layout_pixels.h").read_text()
    dpis = [int(n) for n in re.search(r"dpis\[\] = \{([^}]*)\}", text).group(1).split(",")]
    tables = {dpi: {} for dpi in dpis}
    for title, name in ((MAIN, "main_controls"), (ABOUT, "about_controls")):
        body = re.search(rf"ControlRow {name}\[\] = \{{(.*?)\n\}};", text, re.S).group(1)
        for control, cells in re.findall(r'\{"(\w+)",\s*\{(.*)\}\},', body):
            rects = [tuple(int(n) for n in rect) for rect in re.findall(r"\{(\d+), (\d+), (\d+), (\d+)\}", cells)]
            assert len(rects) == len(dpis), control
            for dpi, rect in zip(dpis, rects):
                tables[dpi].setdefault(title, {})[control] = rect
    return tables


@pytest.fixture(params=[2, 1.5], ids=lambda scale: f"second-output-scale{scale}")
def sway(request):
    why = unavailable()
    if why:
        pytest.skip(why)
    compositor = Sway(request.param)
    try:
        yield compositor
    finally:
        compositor.stop()


def drawn_controls(sway, pid, title, tables):
    """Where window `title` is not drawn as its table says, in the image of the output it is on: a list of faults."""
    output, x, y, width, height = sway.windows(pid)[title]
    ox, oy, _, _, scale = sway.outputs()[output]
    dpi = round(96 * scale)
    if dpi not in tables:
        return [f"no pixels worked out for {dpi} DPI"]
    image_width, _, pixels = sway.screenshot(output, f"{sway.folder}/{output}.png")
    # The client area is the bottom of the window, in the output's own pixels.
    left = round((x - ox) * scale)
    top = round((y + height - CLIENT_HEIGHT[title] - oy) * scale)

    def at(px, py):
        i = ((top + py) * image_width + left + px) * 3
        return pixels[i:i + 3]

    faults = []
    rows = tables[dpi][title]
    bottom_row = round(CLIENT_HEIGHT[title] * scale) - 3
    background = at(2, bottom_row)
    for control, (cl, ct, cw, ch) in rows.items():
        if control in TEXT_ONLY:
            continue
        right, bottom = cl + cw - 1, ct + ch - 1
        mx, my = cl + cw // 2, ct + ch // 2
        for what, point, inked in (("left edge", (cl, my), True), ("left of it", (cl - 1, my), False),
                                   ("right edge", (right, my), True), ("right of it", (right + 1, my), False),
                                   ("top edge", (mx, ct), True), ("above it", (mx, ct - 1), False),
                                   ("bottom edge", (mx, bottom), True), ("below it", (mx, bottom + 1), False)):
            if (at(*point) != background) != inked:
                faults.append(f"{title} on {output} at scale {scale}: {control}'s {what} at {point} is "
                              f"{at(*point).hex()}, the background {background.hex()}")
    return faults


def test_both_windows_exact_on_each_output(sway, linux_build, root):
    tables = hand_tables(root)
    program = Background([linux_build.hive_program, linux_build.hive, "--about"], f"{sway.folder}/program.log",
                         env=sway.env)
    try:
        assert wait_until(lambda: set(sway.windows(program.pid)) == {MAIN, ABOUT}, 20), \
            f"windows {sway.windows(program.pid)}:\n{program.log()}"
        # Each window alone on an output, then each on the other one, and back: the fixed size holds after
        # every change of scale.
        for main_on, about_on in (("HEADLESS-1", "HEADLESS-2"), ("HEADLESS-2", "HEADLESS-1"),
                                  ("HEADLESS-1", "HEADLESS-2")):
            for title, output in ((MAIN, main_on), (ABOUT, about_on)):
                sway.message(f'[pid={program.pid} title="^{re.escape(title)}$"] move container to output {output}')
            assert wait_until(lambda: sway.windows(program.pid)[MAIN][0] == main_on
                              and sway.windows(program.pid)[ABOUT][0] == about_on, 10), sway.windows(program.pid)
            windows = sway.windows(program.pid)
            # Fixed at the layout's size in logical pixels whatever the output's scale.
            assert windows[MAIN][3] == 505 and windows[ABOUT][3:] == (382, 237), windows

            if sway.scale != int(sway.scale):
                continue

            def exact():
                return not drawn_controls(sway, program.pid, MAIN, tables) + \
                    drawn_controls(sway, program.pid, ABOUT, tables)

            # The compositor shows a window's new buffer a frame after the move.
            if not wait_until(exact, 5):
                faults = drawn_controls(sway, program.pid, MAIN, tables) + \
                    drawn_controls(sway, program.pid, ABOUT, tables)
                pytest.fail("\n".join(faults[:20]))
    finally:
        program.stop()
