# Sourced by scripts/test-wayland.sh: private headless mutter and KWin, each with a runtime dir, session bus and
# home of its own, started and stopped by PID. Needs stop_pid, start_session_bus and start_xvfb from xvfb-lib.sh.

COMPOSITOR_PID=""
COMPOSITOR_DIR=""
COMPOSITOR_LOG=""
KWIN_XVFB=0
COMPOSITOR_SAVED_HOME="$HOME"

# A runtime dir, home and session bus for one compositor run; exports what its clients need. The bus is the
# display's own where the compositor runs on an Xvfb (start_xvfb has started it), else one of its own.
compositor_session()
{
    COMPOSITOR_DIR="$(mktemp -d /tmp/talvane-compositor.XXXXXX)"
    mkdir -p "$COMPOSITOR_DIR/run" "$COMPOSITOR_DIR/home"
    chmod 700 "$COMPOSITOR_DIR/run"
    COMPOSITOR_LOG="$COMPOSITOR_DIR/compositor.log"
    if [ "$KWIN_XVFB" = 0 ]; then
        start_session_bus || return 1
    fi
    export XDG_RUNTIME_DIR="$COMPOSITOR_DIR/run" \
        HOME="$COMPOSITOR_DIR/home" WAYLAND_DISPLAY="talvane-$$"
}

# Waits until the compositor's socket is there and NAME is on its bus.
compositor_ready()
{
    local name="$1" waited=0
    while [ ! -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] ||
        ! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner "$name" 2>/dev/null | grep -q true; do
        if ! kill -0 "$COMPOSITOR_PID" 2>/dev/null || [ "$waited" -ge 150 ]; then
            echo "the compositor did not start:" >&2
            tail -n 20 "$COMPOSITOR_LOG" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}

# start_mutter SCALE: a 1280x1024 logical screen; at scale 2 the monitor is 2560x2048, set to scale 2 over
# mutter's DisplayConfig interface.
start_mutter()
{
    local scale="$1" size=1280x1024
    [ "$scale" = 1 ] || size=2560x2048
    compositor_session || return 1
    unset DISPLAY
    mutter --wayland --headless --no-x11 --virtual-monitor "$size" --wayland-display "$WAYLAND_DISPLAY" \
        >"$COMPOSITOR_LOG" 2>&1 &
    COMPOSITOR_PID=$!
    compositor_ready org.gnome.Mutter.DisplayConfig || return 1
    if [ "$scale" != 1 ]; then
        /usr/bin/python3 "$root/scripts/mutter-remote.py" scale "$scale" || return 1
    fi
}

# kwin_output_config SCALE virtual|x11: KWin 6 takes an output's scale from its own output configuration, which
# it makes at scale 1 for an output of no known physical size, whatever --scale says (it still makes the mode
# --scale times the size); this one, written before it starts, names the scale. KWin 5 reads no such file.
kwin_output_config()
{
    local scale="$1" connector=Virtual-0
    [ "$2" = x11 ] && connector=X11-0
    mkdir -p "$HOME/.config"
    cat >"$HOME/.config/kwinoutputconfig.json" <<JSON
[
    {"name": "outputs", "data": [{"connectorName": "$connector", "scale": $scale,
        "mode": {"width": $((1280 * scale)), "height": $((1024 * scale)), "refreshRate": 60000}}]},
    {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0,
        "position": {"x": 0, "y": 0}, "priority": 0}]}]}
]
JSON
}

# start_kwin SCALE [x11]: KWin on a virtual 1280x1024 output, or with x11 in a window on a private Xvfb, where
# it takes input (xdotool). /usr/bin/kwin_wayland carries a file capability that a container may not grant, and
# then cannot be run at all; a plain copy can.
start_kwin()
{
    local scale="$1" backend=(--virtual)
    KWIN_XVFB=0
    if [ "${2:-}" = x11 ]; then
        XVFB_SCREEN="$((1280 * scale))x$((1024 * scale))x24" start_xvfb || return 1
        KWIN_XVFB=1
        backend=(--x11-display "$DISPLAY")
    else
        unset DISPLAY
    fi
    compositor_session || return 1
    kwin_output_config "$scale" "${2:-virtual}"
    cp /usr/bin/kwin_wayland "$COMPOSITOR_DIR/kwin_wayland"
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES="kwin_scripting.debug=true" \
        "$COMPOSITOR_DIR/kwin_wayland" "${backend[@]}" --width 1280 --height 1024 --scale "$scale" \
        --socket "$WAYLAND_DISPLAY" --no-lockscreen --no-global-shortcuts --no-kactivities >"$COMPOSITOR_LOG" 2>&1 &
    COMPOSITOR_PID=$!
    compositor_ready org.kde.KWin || return 1
}

# What the scripts ask of KWin's scripting, in the names of every KWin: KWin 6 has workspace.windowList() and
# activeWindow where KWin 5 has clientList() and activeClient.
KWIN_SCRIPT_PRELUDE='
function windowList() { return workspace.windowList ? workspace.windowList() : workspace.clientList(); }
function activeWindow() { return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient; }
'

# kwin_script JS: runs JS in KWin's scripting, with windowList() and activeWindow(), and prints what it print()s.
kwin_script()
{
    local script="$COMPOSITOR_DIR/script-$RANDOM.js" name="talvane-$RANDOM" before
    printf '%s\n%s\n' "$KWIN_SCRIPT_PRELUDE" "$1" >"$script"
    before="$(grep -c '^js: ' "$COMPOSITOR_LOG")"
    gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.loadScript \
        "$script" "$name" >/dev/null &&
        gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.start \
            >/dev/null || return 1
    sleep 0.3
    gdbus call --session --dest org.kde.KWin --object-path /Scripting --method org.kde.kwin.Scripting.unloadScript \
        "$name" >/dev/null
    grep '^js: ' "$COMPOSITOR_LOG" | tail -n +"$((before + 1))" | sed 's/^js: //'
}

# Prints one line per window as KWin sees it: caption, frame geometry, whether it is kept off the task bar and
# the switcher, maximisable, minimised, active.
kwin_windows()
{
    kwin_script '
var list = windowList();
for (var i = 0; i < list.length; ++i) {
    var c = list[i], g = c.frameGeometry;
    print("caption=\"" + c.caption + "\" frame=" + g.x + "," + g.y + "," + g.width + "x" + g.height
          + " skipTaskbar=" + c.skipTaskbar + " skipSwitcher=" + c.skipSwitcher + " maximizable=" + c.maximizable
          + " minimized=" + c.minimized + " active=" + (activeWindow() == c));
}'
}

stop_compositor()
{
    stop_pid "$COMPOSITOR_PID"
    COMPOSITOR_PID=""
    if [ "$KWIN_XVFB" = 1 ]; then
        stop_xvfb
        KWIN_XVFB=0
    else
        stop_session_bus
    fi
    if [ -n "$COMPOSITOR_DIR" ]; then
        rm -rf "$COMPOSITOR_DIR"
        COMPOSITOR_DIR=""
    fi
    export HOME="$COMPOSITOR_SAVED_HOME"
}
