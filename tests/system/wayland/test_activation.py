"""Help > About, by keys and by mouse, on a compositor that takes input: the box gets the keyboard when it is new,
and comes forward when it is open behind the main window or minimised, asked for (xdg_activation_v1) with a token
of the main window, never of a menu."""

import pytest

from support import second_try
from support.procs import wait_until
from support.wayland import ABOUT_TITLE, KEY_H, MAIN_TITLE, desktops

# Alt+H typed again where mutter ended the menu before showing it, at most this many times in all.
MENU_TRIES = 10

pytestmark = [pytest.mark.needs("input"),
              pytest.mark.parametrize("compositor", desktops("weston", "mutter", "kwin", "kwin-x11"), indirect=True)]


def assert_asked_with_a_token_of_the_main_window(program, start):
    # Qt asks again for a box that already has the keyboard, with a token of the box's own; that changes nothing.
    about = program.window(ABOUT_TITLE).surface
    main = program.window(MAIN_TITLE).surface

    def asked():
        return [token for target, token in program.log.activations(start) if target == about]

    wait_until(lambda: main in asked(), 10)
    tokens = asked()
    assert main in tokens, f"no activation of the About box with a token of the main window (tokens of {tokens})"
    assert set(tokens) <= {main, about}, f"the About box asked for with tokens of wl_surface {tokens}"


def test_new_about_box_gets_the_keyboard(program, seat):
    start = program.log.mark()
    seat.help_about_by_keys()
    assert seat.focus_went_to(ABOUT_TITLE, start), \
        f"the keyboard went to {program.log.focus(start)[-1:] or 'nothing'}, not to the About box"


def test_click_on_the_main_window_activates_it(program, seat):
    seat.help_about_by_keys()
    program.window(ABOUT_TITLE)
    start = program.log.mark()
    seat.click_main()
    why = seat.activated(MAIN_TITLE, ABOUT_TITLE, start)
    assert why is None, why


def test_about_by_keys_brings_the_box_open_behind_forward(program, seat):
    seat.help_about_by_keys()
    program.window(ABOUT_TITLE)
    start = program.log.mark()
    seat.click_main()
    assert seat.activated(MAIN_TITLE, ABOUT_TITLE, start) is None, "the click left the main window inactive"
    start = program.log.mark()
    seat.help_about_by_keys()
    why = seat.forward(ABOUT_TITLE, start)
    assert why is None, why
    assert_asked_with_a_token_of_the_main_window(program, start)


def test_about_by_keys_brings_the_minimised_box_back(compositor, program, seat):
    seat.help_about_by_keys()
    program.window(ABOUT_TITLE)
    start = program.log.mark()
    if not seat.minimise_about():
        went = program.log.focus(start)[-1:]
        why = seat.why_no_minimise_here()
        if why:
            pytest.skip(why)
        raise AssertionError(f"{compositor.kind} minimised a plain client at Super+H, and the About box stayed: the "
                             f"keyboard went to {f'wl_surface@{went[0]}' if went else 'nothing'}, the main window's "
                             f"is wl_surface@{program.window(MAIN_TITLE).surface}")
    start = program.log.mark()
    seat.help_about_by_keys()
    why = seat.forward(ABOUT_TITLE, start)
    assert why is None, why
    assert_asked_with_a_token_of_the_main_window(program, start)


def test_about_by_mouse_brings_the_box_open_behind_forward(program, seat):
    # Help's title lies just above the place Qt asks for its menu (the anchor), and About is the menu's one item:
    # both learnt from the menu the keys opened.
    seat.help_about_by_keys()
    program.window(ABOUT_TITLE)
    ax, ay, _, _ = program.log.anchor()
    px, py, pw, ph = program.log.popup()
    start = program.log.mark()
    seat.click_main()
    assert seat.activated(MAIN_TITLE, ABOUT_TITLE, start) is None, "the click left the main window inactive"
    x, y = seat.main_origin()
    start = program.log.mark()
    seat.click(x + ax + 10, y + ay - 8)
    assert seat.popup_after(start), f"no menu from a click at {ax + 10},{ay - 8} of the main window"
    seat.click(x + px + pw // 2, y + py + ph // 2)
    why = seat.forward(ABOUT_TITLE, start)
    assert why is None, why
    assert_asked_with_a_token_of_the_main_window(program, start)


def test_about_typed_at_once_leaves_the_program_running(compositor, program, seat):
    """Alt+H, B with no time between the keys: the box is asked for while the keyboard's leave of the menu, which
    Qt has destroyed by then, is still unread, and a token naming that surface is a protocol error that ends the
    program."""
    if compositor.kind != "mutter":
        pytest.skip(f"keys sent with no time between them are mutter's RemoteDesktop's; {compositor.kind}'s seat "
                    "types through xdotool")
    for attempt in range(1, MENU_TRIES + 1):
        start = program.log.mark()
        seat.remote.key("Alt_L+h", apart=0)
        if wait_until(lambda: program.log.popup(start) or program.log.popups_taken_back(start), 10) \
                and program.log.popup(start):
            break
        if not program.log.popups_taken_back(start):
            why = seat.why_no_chord_at_once_here()
            if why:
                pytest.skip(why)  # mutter 48's seat
            pytest.fail(f"Alt and H pressed and released at once opened no menu, where a plain client got them as "
                        f"Alt+H ({compositor.kind})")
        # Asked for with the H press's serial and ended by mutter before it placed the menu: mutter's doing (48
        # ends a menu whose keys are all up before it is shown), told by its own message.
        grabs, presses = program.log.popup_grab_serials(start), program.log.key_press_serials(KEY_H, start)
        assert grabs and set(grabs) <= set(presses), \
            f"the menu grabbed the seat with serials {grabs}, not that of the H press ({presses})"
        second_try.report(f"mutter ended the menu Alt+H asked for (grab serial {grabs[-1]}, the H press's) before "
                          f"placing it; try {attempt} of {MENU_TRIES}")
        assert wait_until(program.log.keyboard_ready, 10), "the keyboard did not come back to the program"
    else:
        why = seat.why_menu_taken_back_here()
        assert why, (f"mutter ended the menu at each of {MENU_TRIES} tries, where it placed a plain client's menu "
                     "asked for the same way every time")
        pytest.skip(f"mutter ended the menu at each of {MENU_TRIES} tries; {why}")
    seat.remote.key("b", apart=0)
    program.window(ABOUT_TITLE)
    # An error the compositor sends back ends the program a moment after the request.
    assert not wait_until(lambda: not program.running(), 3), f"the program ended:\n{program.log.text()[-2000:]}"
