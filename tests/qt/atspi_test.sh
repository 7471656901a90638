#!/usr/bin/env bash
# The program on Xvfb, read over AT-SPI by tests/qt/atspi_check.py with a session bus and an accessibility bus of
# the test's own:
#   controls   every control of both windows and of a message box: name, role, states; the list's focus item
#   keyboard   after each message box the window and control that had the focus have it again (HIVE_PROGRAM: the
#              program reading a hive in which the System Information tool is missing)
#   atspi_test.sh controls|keyboard none|openbox ROOT PROGRAM [HIVE_PROGRAM]
# Exits 77 (skipped) when openbox or the AT-SPI client is not installed.
set -euo pipefail
check="$1" wm="$2" root="$3" program="$4" hive_program="${5:-}"

for need in /usr/libexec/at-spi-bus-launcher dbus-daemon gdbus xdotool; do
    command -v "$need" >/dev/null || { echo "SKIP: $need is not installed (scripts/install-deps.sh)"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }
[ "$wm" = none ] || command -v "$wm" >/dev/null || { echo "SKIP: $wm is not installed"; exit 77; }

. "$root/scripts/xvfb-lib.sh"
. "$root/tests/qt/atspi-lib.sh"
work="$(mktemp -d)"
WM_PID=""
TALVANE_PID=""
cleanup()
{
    stop_pid "$TALVANE_PID"
    stop_buses
    stop_pid "$WM_PID"
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb
export QT_QPA_PLATFORM=xcb
start_a11y_bus

if [ "$wm" = openbox ]; then
    cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
</openbox_config>
XML
    HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 &
    WM_PID=$!
    tries=150
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || { echo "openbox did not start: $(tail -n 5 "$work/wm.log")" >&2; exit 1; }
        sleep 0.1
    done
fi

if [ "$check" = keyboard ]; then
    [ -n "$hive_program" ] || { echo "keyboard needs HIVE_PROGRAM" >&2; exit 2; }
    # The hive names a tool that is not there: "System Info..." answers with its message.
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]' "\"PATH\"=\"$work/missing/msinfo32\"" \
        >"$work/hklm.reg"
    command=("$hive_program" "$work/hklm.reg")
else
    command=("$program")
fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${command[@]}" >"$work/program.log" 2>&1 &
TALVANE_PID=$!
wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30 >/dev/null

# The client alone is told where the accessibility bus is; the program finds it on the session bus.
status=0
AT_SPI_BUS_ADDRESS="$A11Y_BUS_ADDRESS" /usr/bin/python3 "$root/tests/qt/atspi_check.py" "$check" "$TALVANE_PID" ||
    status=$?
note_registry_pid
[ "$status" -eq 0 ] || { echo "program output:"; cat "$work/program.log"; }
exit "$status"
