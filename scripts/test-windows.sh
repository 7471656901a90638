#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (preset "windows", build/windows) and runs them with
# ctest under Wine, in a fresh Wine prefix of their own that is removed afterwards. Needs no display: the
# prefix uses Wine's null graphics driver; the accessibility and keyboard tests run again on a private Xvfb, with
# no window manager and under openbox. Needs: g++-mingw-w64-x86-64 wine wine64 xvfb x11-utils xdotool openbox.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset windows -DBUILD_TESTING=ON
cmake --build --preset windows

. scripts/wine-lib.sh
trap remove_prefix EXIT
make_prefix null

keep_server_up
ctest --preset windows "$@"

# The window tests again with the prefix's DPI raised. Only the tests that depend on the DPI.
dpi_tests='^WindowTest\.(LaidOutInPixelsOfTheSystemDpi|LinesAtTheSystemDpi|NoCaptionIsCut|'
dpi_tests+='TheComboBoxTextCentredInItsField|TheComboBoxArrowAtTheSystemDpi)$'
for dpi in 120 144 168 192; do
    echo "test-windows: window tests at $dpi DPI"
    set_dpi "$dpi"
    TALVANE_EXPECTED_DPI="$dpi" ctest --preset windows -R "$dpi_tests"
done

# At 216 and 240 DPI the main window (1263 x 838 pixels inside its frame at 240) is larger than the screen of
# Wine's null driver, which holds it to the screen (a client area of 1034 x 686 at 240): those DPIs on Wine's X11
# driver, on a larger Xvfb screen.
echo "test-windows: window tests at 216 and 240 DPI on X11"
remove_prefix
. scripts/xvfb-lib.sh
XVFB_SCREEN=2560x1600x24 start_xvfb
trap 'remove_prefix; stop_xvfb' EXIT
make_prefix x11
keep_server_up
for dpi in 216 240; do
    echo "test-windows: window tests at $dpi DPI"
    set_dpi "$dpi"
    TALVANE_EXPECTED_DPI="$dpi" ctest --preset windows -j 1 -R "$dpi_tests"
done
remove_prefix
stop_xvfb
trap remove_prefix EXIT

# The accessibility tests again with Wine's X11 driver on a private Xvfb: with no window manager, where Wine
# alone must give the keyboard back after a message box, and under openbox managing the windows, which picks the
# window that gets the keyboard when a box closes. Needs: xvfb x11-utils xdotool openbox.
echo "test-windows: accessibility and keyboard tests on X11"
remove_prefix
. scripts/xvfb-lib.sh
WM_PID=""
WM_HOME=""
stop_x11()
{
    remove_prefix
    stop_pid "$WM_PID"
    WM_PID=""
    [ -z "$WM_HOME" ] || rm -rf "$WM_HOME"
    WM_HOME=""
    stop_xvfb
}
trap stop_x11 EXIT
# wm_named NAME PID: waits (up to 20 s) until the root window's _NET_SUPPORTING_WM_CHECK window is named NAME,
# while PID still runs.
wm_named()
{
    local name="$1" pid="$2" check
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || return 1
        check="$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')"
        if [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q "= \"$name\""; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# wait_for_focus ID: waits (up to 20 s) until the X server's keyboard focus is on window ID.
wait_for_focus()
{
    for _ in $(seq 200); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    echo "test-windows: the keyboard is on window $(xdotool getwindowfocus 2>/dev/null), not on $1" >&2
    return 1
}

# File > Exit with the About box open, typed as the X server delivers keys: the About box then has the keyboard,
# and Esc closes it, which ends the program. WM: none, or the window manager that hands out the activation.
exit_leaves_the_keyboard_on_the_about_box()
{
    local wm="$1" pid main about result=1
    "$WINE" "$root/build/windows/talvane.exe" >/dev/null 2>&1 &
    pid=$!
    if main="$(wait_for_window "$pid" '^Talvane 5\.01$' 60)" && wait_for_focus "$main" &&
        xdotool key alt+h b && about="$(wait_for_window "$pid" '^About Talvane 5\.01$' 20)" &&
        wait_for_focus "$about"; then
        # Back to the main window: a click on its title bar (Wine's own, with no window manager), or the window
        # manager's activation.
        if [ "$wm" = none ]; then
            local X Y WIDTH HEIGHT SCREEN WINDOW
            eval "$(xdotool getwindowgeometry --shell "$main")"
            xdotool mousemove $((X + WIDTH / 2)) $((Y + 8)) click 1
        else
            xdotool windowactivate "$main"
        fi
        if wait_for_focus "$main" && xdotool key alt+f x && wait_for_focus "$about" && xdotool key Escape; then
            for _ in $(seq 200); do
                kill -0 "$pid" 2>/dev/null || { result=0; break; }
                sleep 0.1
            done
            [ "$result" = 0 ] || echo "test-windows: Esc left the About box open" >&2
        fi
    fi
    stop_pid "$pid"
    return "$result"
}

x11_failed=()
for wm in none openbox; do
    echo "test-windows: accessibility tests under Wine's X11 driver, window manager: $wm"
    start_xvfb
    if [ "$wm" = openbox ]; then
        # A home of its own, so that no configuration of the user's is read; its stock settings otherwise.
        WM_HOME="$(mktemp -d)"
        if ! command -v openbox >/dev/null; then
            echo "test-windows: no openbox (apt-get install openbox, or scripts/install-deps.sh windows)" >&2
            exit 1
        fi
        HOME="$WM_HOME" openbox >"$WM_HOME/log" 2>&1 &
        WM_PID=$!
        # Managing the screen only once it names itself on the root window; a pass with no window manager
        # would pass for one under openbox.
        if ! wm_named Openbox "$WM_PID"; then
            echo "test-windows: openbox did not start on $DISPLAY; its log:" >&2
            cat "$WM_HOME/log" >&2
            exit 1
        fi
    fi
    make_prefix x11
    keep_server_up
    # With a window manager, the windows are its to manage, as on a desktop.
    if [ "$wm" != none ]; then
        "$WINE" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null
    fi
    # One at a time: programs on one display take the activation from each other.
    ctest --preset windows -j 1 -R '^(Accessibility\.|Messages/AfterAMessage\.)' || x11_failed+=("$wm")
    echo "test-windows: File > Exit with the About box open, window manager: $wm"
    exit_leaves_the_keyboard_on_the_about_box "$wm" || x11_failed+=("$wm (exit)")
    stop_x11
done
# The placement on two monitors, on Xorg's dummy driver, whose RandR outputs Wine takes for monitors (Xvfb's RandR
# monitors it does not). Needs: xserver-xorg-core xserver-xorg-video-dummy.
echo "test-windows: placement on two monitors under Wine's X11 driver"
if start_xorg_two_monitors; then
    make_prefix x11
    "$WINESERVER" -p
    "$WINE" reg query 'HKCU\Software\Wine' >/dev/null
    TALVANE_TWO_MONITORS=1 ctest --preset windows -j 1 -R '^WindowTest\.CentredOnTheMonitorTheUserWorksOn$' ||
        x11_failed+=("two monitors")
    stop_x11
else
    x11_failed+=("two monitors (no Xorg)")
fi
if [ ${#x11_failed[@]} -gt 0 ]; then
    echo "test-windows: accessibility tests failed on X11 under: ${x11_failed[*]}" >&2
    exit 1
fi
