#!/usr/bin/env bash
# The program on a real X server of its own (Xvfb, no window manager):
#   name   a copy under another name still has the window class of the desktop entry
#   dpi    at 96, 120, 144, 168 and 192 DPI (Xft.dpi) the main window is as wide as its twips give, with Qt's
#          scaling on or off, and with it off the backend's DPI checks pass at that DPI
#   x11_test.sh name|dpi ROOT TALVANE QT_TESTS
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
    # The main window's 7575 twips at each DPI, worked out by hand (631.25, 757.5, 883.75 at 120, 144, 168).
    for row in 96:505 120:631 144:758 168:884 192:1010; do
        dpi="${row%%:*}" expected="${row#*:}"
        echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
        xrdb -query | grep -q "^Xft.dpi:[[:space:]]*$dpi\$" || fail "Xft.dpi $dpi did not reach the X server"
        for scaling in 1 0; do
            start env QT_ENABLE_HIGHDPI_SCALING=$scaling "$program"
            width="$(xwininfo -id "$WINDOW" | awk '/^  Width:/ {print $2}')"
            stop
            echo "Xft.dpi $dpi, QT_ENABLE_HIGHDPI_SCALING=$scaling: main window $width px wide"
            # No window manager adds a frame.
            [ "$width" = "$expected" ] ||
                fail "main window $width px wide at $dpi DPI, not $expected, with QT_ENABLE_HIGHDPI_SCALING=$scaling"
        done
        QT_ENABLE_HIGHDPI_SCALING=0 TALVANE_EXPECTED_DPI="$dpi" \
            "$qt_tests" --gtest_filter='*TheLogicalDpi*:*NoCaptionIsCut*' --gtest_brief=1 ||
            fail "the Qt backend's checks at $dpi DPI"
    done
    ;;
*)
    echo "usage: $0 name|dpi ROOT TALVANE QT_TESTS" >&2
    exit 2
    ;;
esac
exit "$failed"
