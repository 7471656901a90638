"""The protocol log reader on a log written by hand, in the form of each libwayland: 1.22 writes "interface@id",
1.23 "interface#id" and the event queue's name after the time stamp. The answers are worked out from the lines."""

import pytest

from support.wayland_log import WaylandLog

LOG_122 = """\
[1000.000]  -> wl_display@1.get_registry(new id wl_registry@2)
[1000.010] wl_registry@2.global(13, "wl_seat", 8)
[1000.020]  -> wl_registry@2.bind(13, "wl_seat", 7, new id [unknown]@7)
[1000.030]  -> xdg_wm_base@3.get_xdg_surface(new id xdg_surface@20, wl_surface@9)
[1000.040]  -> xdg_surface@20.get_toplevel(new id xdg_toplevel@21)
[1000.050]  -> xdg_toplevel@21.set_min_size(505, 353)
[1000.060]  -> xdg_toplevel@21.set_max_size(505, 353)
[1000.070]  -> xdg_toplevel@21.set_title("Talvane 5.01")
[1000.080]  -> xdg_toplevel@21.set_min_size(511, 386)
[1000.090]  -> xdg_toplevel@21.set_max_size(511, 386)
[1000.100]  -> xdg_surface@20.set_window_geometry(0, 0, 511, 386)
[1000.110] xdg_toplevel@21.configure(0, 0, array[0])
[1000.120] wl_seat@7.capabilities(3)
[1000.130]  -> wl_seat@7.get_keyboard(new id wl_keyboard@28)
[1000.140] wl_keyboard@28.enter(4, wl_surface@9, array[0])
[1000.150]  -> xdg_toplevel@21.set_maximized()
[1000.160] xdg_toplevel@21.configure(1280, 1024, array[8])
[1000.170]  -> xdg_toplevel@21.unset_maximized()
[1000.180] xdg_toplevel@21.configure(511, 386, array[4])
[1000.190] wl_pointer@19.enter(5, wl_surface@9, 10.000000, 20.000000)
[1000.200] wl_pointer@19.motion(1000, 30.750000, 40.250000)
[1000.210]  -> xdg_positioner@35.set_anchor_rect(38, 48, 1, 1)
[1000.220] xdg_popup@36.configure(38, 48, 120, 25)
[1000.230]  -> xdg_activation_v1@19.get_activation_token(new id xdg_activation_token_v1@41)
[1000.240]  -> xdg_activation_token_v1@41.set_surface(wl_surface@9)
[1000.250] xdg_activation_token_v1@41.done("token-a")
[1000.260]  -> xdg_activation_v1@19.activate("token-a", wl_surface@42)
[1000.270]  -> org_kde_plasma_shell@6.get_surface(new id org_kde_plasma_surface@50, wl_surface@42)
[1000.280]  -> org_kde_plasma_surface@50.set_skip_taskbar(1)
[1000.290]  -> wl_surface@9.set_buffer_scale(2)
"""
MARK = 12  # the first configure's line: what follows is the attempt to maximise and the rest


def form_123(log):
    """The same log as libwayland 1.23 writes it."""
    lines = []
    for line in log.splitlines(keepends=True):
        stamp, rest = line.split("] ", 1)
        lines.append(f"{stamp}] {{Default Queue}} " + rest.replace("@", "#"))
    return "".join(lines)


@pytest.fixture(params=["libwayland-1.22", "libwayland-1.23"])
def log(request, tmp_path):
    path = tmp_path / "program.log"
    path.write_text(LOG_122 if request.param.endswith("1.22") else form_123(LOG_122))
    return WaylandLog(path)


def test_lines_as_1_23_writes_them(tmp_path):
    # Typed as that release writes them, queue names and padded time stamps included.
    path = tmp_path / "program.log"
    path.write_text("[   12.345] {Default Queue}  -> xdg_wm_base#3.get_xdg_surface(new id xdg_surface#20, wl_surface#9)\n"
                    "[   12.346] {Default Queue}  -> xdg_surface#20.get_toplevel(new id xdg_toplevel#21)\n"
                    "[   12.347] {Default Queue}  -> xdg_toplevel#21.set_title(\"Talvane 5.01\")\n"
                    "[   12.348] {talvane}  -> xdg_toplevel#21.set_max_size(505, 353)\n"
                    "[   12.349] {Default Queue} xdg_toplevel#21.configure(0, 0, array[4])\n")
    log = WaylandLog(path)
    window = log.window("Talvane 5.01")
    assert (window.toplevel, window.xdg_surface, window.surface) == ("21", "20", "9")
    assert log.limits(window) == (None, (505, 353), None)
    assert log.configures(window) == [((0, 0), 1)]


def test_window_and_its_limits(log):
    window = log.window("Talvane 5.01")
    assert (window.toplevel, window.xdg_surface, window.surface) == ("21", "20", "9")
    assert log.window("About Talvane 5.01") is None
    assert log.limits(window) == ((511, 386), (511, 386), (511, 386))
    assert log.requests("xdg_toplevel.set_min_size", on="21") == ["505, 353", "511, 386"]
    assert log.requests("xdg_toplevel.set_min_size", on="22") == []


def test_what_came_after_a_line(log):
    window = log.window("Talvane 5.01")
    assert log.configures(window) == [((0, 0), 0), ((1280, 1024), 2), ((511, 386), 1)]
    assert log.configures(window, MARK) == [((1280, 1024), 2), ((511, 386), 1)]
    assert log.maximise_requests(window, MARK) == ["set_maximized", "unset_maximized"]
    assert log.maximise_requests(window, 18) == []
    assert log.focus(MARK) == ["9"]
    assert log.pointer(MARK) == ("9", 31, 40)
    assert log.pointer(20) == ("9", 31, 40)  # a motion in the surface it entered before the line
    assert log.pointer(21) is None  # no move since
    assert log.has(r"xdg_popup@\d+\.configure", 22)
    assert not log.has(r"xdg_popup@\d+\.configure", 23)
    assert log.mark() == 30


def test_menus_activations_and_plasma_surfaces(log):
    assert log.anchor() == (38, 48, 1, 1)
    assert log.popup() == (38, 48, 120, 25)
    assert log.popup(23) is None
    assert log.activations() == [("42", "9")]
    assert log.activations(27) == []
    assert log.plasma("42") == ["get_surface", "set_skip_taskbar(1)"]
    assert log.plasma("9") == []
    assert log.keyboard_ready()
    assert log.globals() == {"wl_seat"}


def test_activations_of_a_log_written_while_it_is_read(tmp_path):
    # The program writes a token's done and its activate between two reads of the log.
    path = tmp_path / "program.log"
    head, tail = LOG_122.split("[1000.250]")
    path.write_text(head)
    log = WaylandLog(path)
    reads = []

    def lines(start=0):
        if reads:
            with open(path, "a") as more:
                more.write("[1000.250]" + tail)
        reads.append(start)
        yield from WaylandLog.lines(log, start)

    log.lines = lines
    assert log.activations() == []
    assert log.activations() == [("42", "9")]


COMMITS = [
    # (lines after the toplevel's configure, whether the last configure acked was committed)
    pytest.param("", True, id="nothing-acked"),
    pytest.param("[3.0]  -> xdg_surface@20.ack_configure(4)\n", False, id="acked-not-committed"),
    pytest.param("[3.0]  -> xdg_surface@20.ack_configure(4)\n[3.1]  -> wl_surface@9.commit()\n", True,
                 id="acked-then-committed"),
    pytest.param("[3.0]  -> wl_surface@9.commit()\n[3.1]  -> xdg_surface@20.ack_configure(4)\n", False,
                 id="committed-before-the-ack"),
    pytest.param("[3.0]  -> xdg_surface@20.ack_configure(4)\n[3.1]  -> wl_surface@12.commit()\n", False,
                 id="another-surface-committed"),
]


@pytest.mark.parametrize("lines,committed", COMMITS)
def test_commit_after_the_last_ack(tmp_path, lines, committed):
    path = tmp_path / "program.log"
    path.write_text(LOG_122 + lines)
    log = WaylandLog(path)
    assert log.committed_after_ack(log.window("Talvane 5.01"), MARK) is committed


SCALES = [
    # (lines about wl_surface@9 beyond its toplevel, the scale it draws at)
    pytest.param("", 1, id="nothing-said"),
    pytest.param("[2.0]  -> wl_surface@9.set_buffer_scale(2)\n", 2, id="buffer-scale"),
    pytest.param("[2.0]  -> wp_viewporter@5.get_viewport(new id wp_viewport@30, wl_surface@9)\n"
                 "[2.1]  -> wp_fractional_scale_manager_v1@6.get_fractional_scale(new id wp_fractional_scale_v1@31,"
                 " wl_surface@9)\n"
                 "[2.2] wp_fractional_scale_v1@31.preferred_scale(180)\n"
                 "[2.3]  -> wl_surface@9.set_buffer_scale(1)\n", 1.5, id="fractional-through-a-viewport"),
    pytest.param("[2.1]  -> wp_fractional_scale_manager_v1@6.get_fractional_scale(new id wp_fractional_scale_v1@31,"
                 " wl_surface@9)\n"
                 "[2.2] wp_fractional_scale_v1@31.preferred_scale(240)\n"
                 "[2.3]  -> wl_surface@9.set_buffer_scale(1)\n", 1, id="fractional-without-a-viewport"),
    pytest.param("[2.0]  -> wp_viewporter@5.get_viewport(new id wp_viewport@30, wl_surface@9)\n"
                 "[2.1]  -> wp_fractional_scale_manager_v1@6.get_fractional_scale(new id wp_fractional_scale_v1@31,"
                 " wl_surface@12)\n"
                 "[2.2] wp_fractional_scale_v1@31.preferred_scale(240)\n", 1, id="another-surface's-fraction"),
]


@pytest.mark.parametrize("lines,scale", SCALES)
def test_scale_drawn_at(tmp_path, lines, scale):
    path = tmp_path / "program.log"
    path.write_text("\n".join(LOG_122.splitlines()[3:8]) + "\n" + lines)
    log = WaylandLog(path)
    assert log.scale(log.window("Talvane 5.01")) == scale


def test_pointer_that_left(tmp_path):
    path = tmp_path / "program.log"
    path.write_text("[1.0] wl_pointer@19.enter(5, wl_surface@9, 10.000000, 20.000000)\n"
                    "[1.1] wl_pointer@19.leave(6, wl_surface@9)\n")
    assert WaylandLog(path).pointer(0) is None
    assert WaylandLog(path).pointer(1) is None


def test_keyboard_of_another_registry_is_not_qts(tmp_path):
    # The program's own keyboard, from a seat bound on its second registry, is not Qt's: its enter tells
    # neither that Qt's keyboard is there nor where the keyboard went.
    path = tmp_path / "program.log"
    path.write_text("[1.0]  -> wl_display@1.get_registry(new id wl_registry@2)\n"
                    "[1.1]  -> wl_display@1.get_registry(new id wl_registry@27)\n"
                    "[1.2]  -> wl_registry@27.bind(13, \"wl_seat\", 1, new id [unknown]@30)\n"
                    "[1.3]  -> wl_seat@30.get_keyboard(new id wl_keyboard@29)\n"
                    "[1.4] wl_keyboard@29.enter(6, wl_surface@9, array[0])\n")
    assert not WaylandLog(path).keyboard_ready()
    assert WaylandLog(path).focus() == []


POPUPS = [
    # (lines after the toplevel's, the popups the compositor ended before placing them)
    pytest.param("[2.0]  -> xdg_surface@40.get_popup(new id xdg_popup@42, xdg_surface@20, xdg_positioner@41)\n"
                 "[2.1] xdg_popup@42.configure(42, 48, 120, 22)\n"
                 "[2.2] xdg_popup@42.popup_done()\n", [], id="placed-then-closed"),
    pytest.param("[2.0]  -> xdg_surface@40.get_popup(new id xdg_popup@42, xdg_surface@20, xdg_positioner@41)\n"
                 "[2.1]  -> xdg_popup@42.grab(wl_seat@17, 3)\n"
                 "[2.2] xdg_popup@42.popup_done()\n", [42], id="taken-back-unplaced"),
    pytest.param("[2.0]  -> xdg_surface@40.get_popup(new id xdg_popup@42, xdg_surface@20, xdg_positioner@41)\n"
                 "[2.1] xdg_popup@42.configure(42, 48, 120, 22)\n"
                 "[2.2]  -> xdg_popup@42.destroy()\n"
                 "[2.3]  -> xdg_surface@40.get_popup(new id xdg_popup@42, xdg_surface@20, xdg_positioner@41)\n"
                 "[2.4] xdg_popup@42.popup_done()\n", [42], id="an-id-given-again"),
    pytest.param("[2.0]  -> xdg_surface@40.get_popup(new id xdg_popup@42, xdg_surface@20, xdg_positioner@41)\n",
                 [], id="asked-for-only"),
]


@pytest.mark.parametrize("lines,taken_back", POPUPS)
def test_popups_taken_back_before_they_were_placed(tmp_path, lines, taken_back):
    path = tmp_path / "program.log"
    path.write_text(LOG_122 + lines)
    assert WaylandLog(path).popups_taken_back(MARK) == taken_back


def test_a_menus_grab_and_the_key_it_came_from(tmp_path):
    path = tmp_path / "program.log"
    path.write_text(LOG_122 + "[2.0] wl_keyboard@28.key(3, 500, 56, 1)\n"
                    "[2.1] wl_keyboard@29.key(4, 500, 35, 1)\n"
                    "[2.2] wl_keyboard@28.key(4, 500, 35, 1)\n"
                    "[2.3]  -> xdg_popup@42.grab(wl_seat@17, 4)\n"
                    "[2.4] wl_keyboard@28.key(5, 501, 35, 0)\n")
    log = WaylandLog(path)
    assert log.key_press_serials(35, MARK) == [4]
    assert log.key_press_serials(56, MARK) == [3]
    assert log.popup_grab_serials(MARK) == [4]
