# Sourced by scripts/test-sanitizers.sh: a private headless Weston (no XWayland), with a
# runtime dir and socket of its own and a session bus of its own, stopped by PID. Needs stop_pid and
# start_session_bus from xvfb-lib.sh.

WESTON_PID=""
WESTON_RUNTIME_DIR=""

# start_weston SCALE [OPTION...]: starts Weston on a 1280x1024 output at SCALE and exports XDG_RUNTIME_DIR and
# WAYLAND_DISPLAY for its clients; unsets DISPLAY, so that nothing falls back to an X server.
start_weston()
{
    local scale="$1"
    shift
    WESTON_RUNTIME_DIR="$(mktemp -d /tmp/talvane-weston.XXXXXX)"
    chmod 700 "$WESTON_RUNTIME_DIR"
    local socket="talvane-$$"
    XDG_RUNTIME_DIR="$WESTON_RUNTIME_DIR" weston --backend=headless-backend.so --socket="$socket" \
        --width=1280 --height=1024 --scale="$scale" --idle-time=0 "$@" >"$WESTON_RUNTIME_DIR/weston.log" 2>&1 &
    WESTON_PID=$!
    local waited=0
    while [ ! -S "$WESTON_RUNTIME_DIR/$socket" ] || ! grep -q "launching '.*weston-desktop-shell'" \
        "$WESTON_RUNTIME_DIR/weston.log"; do
        if ! kill -0 "$WESTON_PID" 2>/dev/null || [ "$waited" -ge 100 ]; then
            echo "weston did not start:" >&2
            cat "$WESTON_RUNTIME_DIR/weston.log" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export XDG_RUNTIME_DIR="$WESTON_RUNTIME_DIR" WAYLAND_DISPLAY="$socket"
    unset DISPLAY
    start_session_bus
}

stop_weston()
{
    stop_session_bus
    stop_pid "$WESTON_PID"
    WESTON_PID=""
    if [ -n "$WESTON_RUNTIME_DIR" ]; then
        rm -rf "$WESTON_RUNTIME_DIR"
        WESTON_RUNTIME_DIR=""
    fi
}
