#!/usr/bin/env bash
# The program on a real X server of its own (Xvfb, no window manager):
#   name   a copy under another name still has the window class of the desktop entry
#   dpi    on a 192-DPI screen (Xft.dpi) the windows are twice as wide, with Qt's scaling on or off, and with it
#          off the backend's own checks pass at that DPI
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
    echo 'Xft.dpi: 192' | xrdb -nocpp -merge
    xrdb -query | grep -q '^Xft.dpi:.*192$' || fail "Xft.dpi did not reach the X server"
    for scaling in 1 0; do
        start env QT_ENABLE_HIGHDPI_SCALING=$scaling "$program"
        width="$(xwininfo -id "$WINDOW" | awk '/^  Width:/ {print $2}')"
        stop
        echo "Xft.dpi 192, QT_ENABLE_HIGHDPI_SCALING=$scaling: main window $width px wide"
        # 7575 twips at 192 DPI; no window manager adds a frame.
        [ "$width" = 1010 ] || fail "main window $width px wide, not 1010, with QT_ENABLE_HIGHDPI_SCALING=$scaling"
    done
    QT_ENABLE_HIGHDPI_SCALING=0 TALVANE_EXPECTED_DPI=192 \
        "$qt_tests" --gtest_filter='*LaidOutInPixelsOfTheLogicalDpi*:*NoCaptionIsCut*' --gtest_brief=1 ||
        fail "the Qt backend's checks at 192 DPI"
    ;;
*)
    echo "usage: $0 name|dpi ROOT TALVANE QT_TESTS" >&2
    exit 2
    ;;
esac
exit "$failed"
