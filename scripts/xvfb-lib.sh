# Sourced by the scripts that need an X display: a private Xvfb with a session bus of its own, finding and
# capturing windows, and stopping only the processes these scripts started, by PID.

XVFB_PID=""
XVFB_RUNTIME_DIR=""
XVFB_XORG_DIR=""
SESSION_BUS_PID=""
SESSION_BUS_DIR=""
SESSION_BUS_OUTER=""
SESSION_BUS_DEPTH=0

# The processes on the session bus, from the bus itself: what it started on demand (an accessibility bus, a
# settings daemon) is not its child but the init process's.
session_bus_client_pids()
{
    local name
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '/uint32/ { print $2 }'
    done
    # A name may go between the list and the question (the listing's own does): not a failure here, where the
    # callers' set -e would leave the bus and the display running.
    return 0
}

# Stops a process that is not a child of this shell, by PID: TERM, up to 2 s, then KILL. One that has ended is
# gone even while it waits, a zombie, for a parent that does not reap it.
stop_foreign_pid()
{
    local pid="$1" waited=0
    pid_running "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    while pid_running "$pid" && [ "$waited" -lt 20 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if pid_running "$pid"; then kill -KILL "$pid" 2>/dev/null; fi
    return 0
}
pid_running()
{
    local state
    state="$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" && [ -n "$state" ] && [ "$state" != Z ]
}

# Every program that a test starts on a display or compositor gets a session bus of its own, the same way on
# every machine: with none, libdbus tries to autolaunch one through dbus-launch, which fails where dbus-x11 is
# missing, and each failed try leaks a buffer that LeakSanitizer reports. Exports DBUS_SESSION_BUS_ADDRESS;
# stop_session_bus puts back the one there was before. For the scripts that start a desktop of their own (a
# window manager or compositor that wants a bus) as well as through start_xvfb and start_weston.
start_session_bus()
{
    # A compositor started on a display (or a display for a compositor) shares the bus already there; the
    # outermost stop ends it.
    if [ -n "${SESSION_BUS_PID:-}" ]; then
        SESSION_BUS_DEPTH=$((SESSION_BUS_DEPTH + 1))
        return 0
    fi
    SESSION_BUS_DEPTH=1
    command -v dbus-daemon >/dev/null || { echo "no dbus-daemon (scripts/install-deps.sh linux)" >&2; return 1; }
    SESSION_BUS_OUTER="${DBUS_SESSION_BUS_ADDRESS-unset}"
    SESSION_BUS_DIR="$(mktemp -d /tmp/talvane-bus.XXXXXX)"
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$SESSION_BUS_DIR/bus" --print-address=3 \
        3>"$SESSION_BUS_DIR/address" >"$SESSION_BUS_DIR/log" 2>&1 </dev/null &
    SESSION_BUS_PID=$!
    local waited=0
    while [ ! -s "$SESSION_BUS_DIR/address" ]; do
        if ! kill -0 "$SESSION_BUS_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
            echo "dbus-daemon did not start: $(cat "$SESSION_BUS_DIR/log")" >&2
            stop_session_bus
            return 1
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$SESSION_BUS_DIR/address")"
    export DBUS_SESSION_BUS_ADDRESS
}

# Stops the bus, then whatever is still on it (what it started on demand, mostly), by PID.
stop_session_bus()
{
    [ -n "${SESSION_BUS_PID:-}" ] || return 0
    if [ "$SESSION_BUS_DEPTH" -gt 1 ]; then
        SESSION_BUS_DEPTH=$((SESSION_BUS_DEPTH - 1))
        return 0
    fi
    local clients pid
    clients="$(session_bus_client_pids)" || true
    stop_pid "$SESSION_BUS_PID"
    for pid in $clients; do
        [ "$pid" = "$SESSION_BUS_PID" ] || stop_foreign_pid "$pid"
    done
    SESSION_BUS_PID=""
    rm -rf "$SESSION_BUS_DIR"
    SESSION_BUS_DIR=""
    if [ "$SESSION_BUS_OUTER" = unset ]; then
        unset DBUS_SESSION_BUS_ADDRESS
    else
        export DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS_OUTER"
    fi
}

# Starts Xvfb (1280x1024, or XVFB_SCREEN) on a display number it picks itself (-displayfd) and exports DISPLAY.
# -noreset: an X server resets when its last client goes, and would forget the resources and root properties that
# a test has just set.
start_xvfb()
{
    local fd_file
    fd_file="$(mktemp)"
    Xvfb -displayfd 7 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 7>"$fd_file" 2>/dev/null &
    XVFB_PID=$!
    local waited=0
    while [ ! -s "$fd_file" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
            echo "Xvfb did not start" >&2
            rm -f "$fd_file"
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n 1 "$fd_file")"
    rm -f "$fd_file"
    # No desktop session means no runtime dir either; Qt wants one, private to the user.
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XVFB_RUNTIME_DIR="$(mktemp -d)"
        chmod 700 "$XVFB_RUNTIME_DIR"
        export XDG_RUNTIME_DIR="$XVFB_RUNTIME_DIR"
    fi
    start_session_bus
}

# Starts Xorg with the dummy video driver instead, with two 1280x1024 monitors side by side made of its RandR
# outputs (DUMMY0 at 0,0, the primary, and DUMMY1 at 1280,0), and exports DISPLAY; stop_xvfb stops it. Wine takes
# its monitors from RandR outputs, which Xvfb's RandR monitors (xrandr --setmonitor) are not. As root only: Xorg
# takes a configuration and a log of its own from nobody else. Needs xserver-xorg-core and
# xserver-xorg-video-dummy.
start_xorg_two_monitors()
{
    if ! command -v Xorg >/dev/null || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
        echo "no Xorg with the dummy driver (apt-get install xserver-xorg-core xserver-xorg-video-dummy)" >&2
        return 1
    fi
    [ "$(id -u)" = 0 ] || { echo "Xorg with a configuration of its own runs as root only" >&2; return 1; }
    XVFB_XORG_DIR="$(mktemp -d /tmp/talvane-xorg.XXXXXX)"
    printf '%s\n' 'Section "ServerFlags"' '    Option "AutoAddDevices" "false"' '    Option "AutoAddGPU" "false"' \
        '    Option "DontVTSwitch" "true"' 'EndSection' 'Section "Device"' '    Identifier "dummy"' \
        '    Driver "dummy"' '    VideoRam 256000' 'EndSection' 'Section "Screen"' '    Identifier "screen"' \
        '    Device "dummy"' '    DefaultDepth 24' '    SubSection "Display"' '        Depth 24' \
        '        Virtual 2560 1024' '    EndSubSection' 'EndSection' >"$XVFB_XORG_DIR/xorg.conf"
    Xorg -noreset -nolisten tcp -config "$XVFB_XORG_DIR/xorg.conf" -logfile "$XVFB_XORG_DIR/log" -displayfd 7 \
        7>"$XVFB_XORG_DIR/display" >/dev/null 2>&1 </dev/null &
    XVFB_PID=$!
    local waited=0
    while [ ! -s "$XVFB_XORG_DIR/display" ]; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$waited" -ge 150 ]; then
            echo "Xorg did not start: $(grep -F '(EE)' "$XVFB_XORG_DIR/log" 2>/dev/null | head -n 3)" >&2
            stop_xvfb
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n 1 "$XVFB_XORG_DIR/display")"
    # The dummy outputs offer no mode of that size: the standard 1280x1024 at 60 Hz.
    if ! { xrandr --newmode talvane-1280x1024 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
        xrandr --addmode DUMMY0 talvane-1280x1024 && xrandr --addmode DUMMY1 talvane-1280x1024 &&
        xrandr --output DUMMY0 --mode talvane-1280x1024 --pos 0x0 --primary \
            --output DUMMY1 --mode talvane-1280x1024 --pos 1280x0; }; then
        echo "Xorg: no two monitors" >&2
        stop_xvfb
        return 1
    fi
    # Wine started at once after that has been seen to find one monitor: it starts once the server lists two.
    waited=0
    until xrandr --listmonitors | grep -q '^Monitors: 2$'; do
        if [ "$waited" -ge 50 ]; then
            echo "Xorg: no two monitors listed: $(xrandr --listmonitors | tr '\n' ' ')" >&2
            stop_xvfb
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        XVFB_RUNTIME_DIR="$(mktemp -d)"
        chmod 700 "$XVFB_RUNTIME_DIR"
        export XDG_RUNTIME_DIR="$XVFB_RUNTIME_DIR"
    fi
    start_session_bus
}

# Stops one process started here: TERM, up to 5 s of grace, then KILL.
stop_pid()
{
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    kill -TERM "$pid" 2>/dev/null || true
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

stop_xvfb()
{
    stop_session_bus
    stop_pid "$XVFB_PID"
    XVFB_PID=""
    if [ -n "$XVFB_RUNTIME_DIR" ]; then
        rm -rf "$XVFB_RUNTIME_DIR"
        XVFB_RUNTIME_DIR=""
    fi
    if [ -n "$XVFB_XORG_DIR" ]; then
        rm -rf "$XVFB_XORG_DIR"
        XVFB_XORG_DIR=""
    fi
}

# Prints the id of the viewable top-level window of process PID whose title matches the regular expression
# NAME, waiting at most SECONDS for it; fails if the process ends or the time runs out.
wait_for_window()
{
    local pid="$1" name="$2" seconds="${3:-20}"
    local tries=$((seconds * 10)) id
    while [ "$tries" -gt 0 ]; do
        kill -0 "$pid" 2>/dev/null || { echo "process $pid ended before its window '$name' appeared" >&2; return 1; }
        for id in $(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null); do
            if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
        tries=$((tries - 1))
    done
    echo "no viewable window '$name' after ${seconds}s" >&2
    return 1
}

# Help > About by its access keys, as a user would, in the window that has the keyboard.
choose_help_about()
{
    xdotool key --clearmodifiers alt+h
    sleep 0.3
    xdotool key b
}

# system_info_from_about PID MAIN TITLE MARKER: in the main window MAIN of process PID, Help > About, then System
# Info by its access key in the box "About TITLE"; waits up to 10 s for the started tool to write MARKER, and
# fails if it does not.
system_info_from_about()
{
    local pid="$1" main="$2" title="$3" marker="$4" about
    xdotool windowfocus --sync "$main"
    choose_help_about
    about="$(wait_for_window "$pid" "^About ${title//./\\.}\$" 10)" || return 1
    xdotool windowfocus --sync "$about"
    xdotool key alt+s
    for _ in $(seq 100); do
        [ -f "$marker" ] && return 0
        sleep 0.1
    done
    return 1
}

# Saves window ID as PNG, once it has had a moment to paint.
capture_window()
{
    local id="$1" out="$2"
    mkdir -p "$(dirname "$out")"
    sleep 0.5
    import -window "$id" "png:$out"
}

# Starts PROGRAM on a private Xvfb, stops both when the script exits, and sets TALVANE_PID and MAIN_WINDOW once
# the main window is viewable.
TALVANE_PID=""
MAIN_WINDOW=""
stop_talvane_and_xvfb()
{
    stop_pid "$TALVANE_PID"
    stop_xvfb
}
start_talvane_on_xvfb()
{
    trap stop_talvane_and_xvfb EXIT
    start_xvfb
    "$1" &
    TALVANE_PID=$!
    MAIN_WINDOW="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)"
}
