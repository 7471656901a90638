# Sourced by the scripts that need an X display: a private Xvfb, finding and capturing windows, and stopping
# only the processes these scripts started, by PID.

XVFB_PID=""
XVFB_RUNTIME_DIR=""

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
    stop_pid "$XVFB_PID"
    XVFB_PID=""
    if [ -n "$XVFB_RUNTIME_DIR" ]; then
        rm -rf "$XVFB_RUNTIME_DIR"
        XVFB_RUNTIME_DIR=""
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
