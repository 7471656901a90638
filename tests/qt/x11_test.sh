#!/usr/bin/env bash
# The program on a real X server of its own (Xvfb, no window manager):
#   name   a copy under another name still has the window class of the desktop entry
#   dpi    at 96 to 240 DPI in steps of 24 (Xft.dpi, the scales 1 to 2.5) the main window is as wide as its twips
#          give, as the program starts and with Qt's scaling asked on or off, and the backend's DPI checks pass at
#          that DPI in the screen's own pixels as the program starts Qt, and with Qt's scaling off
#   session  with an X server and a Wayland compositor both there, as in GNOME's and KDE's Wayland sessions, the
#          windows are X11's; Wayland's when the user asks for it or when no X server can be reached (needs weston;
#          skipped without it)
#   x11_test.sh name|dpi|session ROOT TALVANE QT_TESTS
set -euo pipefail
check="$1" root="$2" program="$3" qt_tests="$4"

. "$root/scripts/xvfb-lib.sh"
work="$(mktemp -d)"
cleanup()
{
    stop_pid "$TALVANE_PID"
    stop_xvfb
    rm -rf "$work"
}
TALVANE_PID=""
trap cleanup EXIT
if [ "$check" = session ] && ! command -v weston >/dev/null; then
    echo "SKIP: weston is not installed (scripts/install-deps.sh desktops)"
    exit 77
fi
start_xvfb
export QT_QPA_PLATFORM=xcb

failed=0
fail()
{
    echo "FAIL: $*" >&2
    failed=1
}

# Starts the command and sets WINDOW to its main window's id.
WINDOW=""
start()
{
    "$@" >"$work/program.log" 2>&1 &
    TALVANE_PID=$!
    WINDOW="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)"
}

stop()
{
    stop_pid "$TALVANE_PID"
    TALVANE_PID=""
}

case "$check" in
name)
    cp "$program" "$work/renamed-talvane"
    start "$work/renamed-talvane"
    class="$(xprop -id "$WINDOW" WM_CLASS)"
    stop
    echo "renamed copy: $class"
    # Instance: the name it was started by; class: the desktop entry's.
    [ "$class" = 'WM_CLASS(STRING) = "renamed-talvane", "talvane"' ] || fail "window class of the renamed copy"
    ;;
dpi)
    # The main window's 7575 twips at each DPI, worked out by hand (631.25, 757.5, 883.75, 1136.25, 1262.5 at 120,
    # 144, 168, 216, 240).
    for row in 96:505 120:631 144:758 168:884 192:1010 216:1136 240:1263; do
        dpi="${row%%:*}" expected="${row#*:}"
        echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
        xrdb -query | grep -q "^Xft.dpi:[[:space:]]*$dpi\$" || fail "Xft.dpi $dpi did not reach the X server"
        # As a desktop runs it, and with Qt's scaling asked for on and off.
        for scaling in default 1 0; do
            if [ "$scaling" = default ]; then
                start "$program"
            else
                start env QT_ENABLE_HIGHDPI_SCALING=$scaling "$program"
            fi
            width="$(xwininfo -id "$WINDOW" | awk '/^  Width:/ {print $2}')"
            stop
            echo "Xft.dpi $dpi, QT_ENABLE_HIGHDPI_SCALING=$scaling: main window $width px wide"
            # No window manager adds a frame.
            [ "$width" = "$expected" ] ||
                fail "main window $width px wide at $dpi DPI, not $expected, with QT_ENABLE_HIGHDPI_SCALING=$scaling"
        done
        # The backend's checks as the program starts Qt, and with Qt's scaling off.
        for scaling in default 0; do
            if [ "$scaling" = default ]; then
                set -- env
            else
                set -- env QT_ENABLE_HIGHDPI_SCALING=0
            fi
            "$@" TALVANE_EXPECTED_DPI="$dpi" "$qt_tests" --gtest_brief=1 \
                --gtest_filter='*TheLogicalDpi*:*NoCaptionIsCut*:*DrawnToThePixelsOfTheScreen*' ||
                fail "the Qt backend's checks at $dpi DPI, QT_ENABLE_HIGHDPI_SCALING=$scaling"
        done
    done
    ;;
session)
    . "$root/scripts/weston-lib.sh"
    x_display="$DISPLAY"
    start_weston 1
    trap 'cleanup; stop_weston' EXIT
    # CASE: the environment of the program; "x11" or "wayland": where its main window must appear.
    for case in \
        "x11 DISPLAY=$x_display XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME" \
        "x11 DISPLAY=$x_display XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE" \
        "wayland DISPLAY=$x_display XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME QT_QPA_PLATFORM=wayland" \
        "wayland XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME" \
        "wayland XDG_SESSION_TYPE=x11" \
        "wayland DISPLAY=:999 XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME"; do
        read -r want settings <<<"$case"
        # shellcheck disable=SC2086 # the settings are words on purpose
        env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u XDG_CURRENT_DESKTOP WAYLAND_DEBUG=client \
            $settings "$program" >"$work/program.log" 2>&1 &
        TALVANE_PID=$!
        got=""
        for _ in $(seq 100); do
            kill -0 "$TALVANE_PID" 2>/dev/null || break
            if grep -q 'set_title("Talvane 5.01")' "$work/program.log"; then
                got=wayland
                break
            fi
            if DISPLAY="$x_display" xdotool search --onlyvisible --pid "$TALVANE_PID" --name '^Talvane 5\.01$' \
                >/dev/null 2>&1; then
                got=x11
                break
            fi
            sleep 0.1
        done
        # Nothing of the other kind either.
        if [ "$got" = x11 ] && grep -q 'wl_display' "$work/program.log"; then
            got="x11 and wayland"
        fi
        stop
        echo "$settings (WAYLAND_DISPLAY=$WAYLAND_DISPLAY): ${got:-no window}"
        [ "$got" = "$want" ] || fail "with $settings the main window is on ${got:-nothing}, not on $want: $(grep -v '^\[' "$work/program.log" | head -n 3)"
    done
    ;;
*)
    echo "usage: $0 name|dpi|session ROOT TALVANE QT_TESTS" >&2
    exit 2
    ;;
esac
exit "$failed"
