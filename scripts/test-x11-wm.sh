#!/usr/bin/env bash
# Runs the program under real X11 window managers (openbox, xfwm4, mutter, KWin) and under none, each on a private
# Xvfb, at scale 1 and 2, and checks its windows from outside as the window manager sees them: each outer frame centred on
# the work area; the About box neither transient for anything nor in the task bar or pager; a click on the main
# window raising it above the box; a minimised box brought back, normal and active, by Help > About.
# Window ID keeps its size: the window manager offers neither maximising nor resizing it, and neither a double
# click on its title bar (which maximises under each of these window managers) nor a request for another size
# changes it. The top window first, so that each click lands on the window it is meant for.
check_fixed_size() # WHAT ID
{
    local what="$1" id="$2" before after actions x y w h extents top=0
    read -r x y w h <<<"$(outer_frame "$id")"
    before="${w}x${h}"
    actions="$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS | sed -n 's/^.* = //p')"
    if grep -qE '_NET_WM_ACTION_(MAXIMIZE_HORZ|MAXIMIZE_VERT|RESIZE)' <<<"$actions"; then
        fail "$what: the window manager offers to maximise or resize it ($actions)"
    else
        pass "$what: the window manager offers neither maximising nor resizing it"
    fi
    extents="$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ' ')"
    [ -n "$extents" ] && IFS=, read -r _ _ top _ <<<"$extents"
    if [ "$top" -gt 0 ]; then
        xdotool mousemove $((x + w / 2)) $((y + top / 2)) click --repeat 2 --delay 80 1
        sleep 1
    fi
    xdotool windowsize "$id" $((w + 100)) $((h + 100)) 2>/dev/null
    sleep 0.5
    read -r _ _ w h <<<"$(outer_frame "$id")"
    after="${w}x${h}"
    if [ "$after" = "$before" ] && ! grep -q _NET_WM_STATE_MAXIMIZED <<<"$(net_wm_state "$id")"; then
        pass "$what keeps its size after a double click on its title bar and a resize request ($after)"
    else
        fail "$what keeps its size after a double click on its title bar and a resize request ($before, then $after; $(net_wm_state "$id"))"
    fi
    check_no_full_screen "$what" "$id" "$before"
}

# A pager's or a script's request for full screen (_NET_WM_STATE, source 2): where the window manager grants it,
# the window takes it back, and keeps its size. One that refuses it by itself is said so, not passed.
check_no_full_screen() # WHAT ID SIZE
{
    local what="$1" id="$2" size="$3" spy="$WM_HOME/state-$2" events="$WM_HOME/events-$2" spy_pid xev_pid w h
    # The program may take the state back before xprop reads it: the client area's new size, as the X server
    # tells it, shows it all the same.
    xprop -spy -id "$id" _NET_WM_STATE >"$spy" 2>/dev/null &
    spy_pid=$!
    xev -id "$id" -event structure >"$events" 2>/dev/null &
    xev_pid=$!
    wait_until 2 test -s "$spy"
    net_wm_state_request "$id" add _NET_WM_STATE_FULLSCREEN
    same_size_not_full() {
        read -r _ _ w h <<<"$(outer_frame "$id")"
        [ "${w}x${h}" = "$size" ] && ! grep -q _NET_WM_STATE_FULLSCREEN <<<"$(net_wm_state "$id")"
    }
    was_full() { grep -q _NET_WM_STATE_FULLSCREEN "$spy" || grep -q 'width 1280, height 1024' "$events"; }
    # Full screen at least for a moment, then back.
    wait_until 2 was_full && wait_until 3 same_size_not_full
    stop_pid "$spy_pid"
    stop_pid "$xev_pid"
    read -r _ _ w h <<<"$(outer_frame "$id")"
    if ! was_full; then
        echo "  note  $what: the window manager did not make it full screen when asked; now ${w}x${h}"
        [ "${w}x${h}" = "$size" ] || fail "$what keeps its size after a request for full screen ($size, then ${w}x${h})"
    elif same_size_not_full; then
        pass "$what takes back the full screen that the window manager gave it, and keeps its size ($size)"
    else
        fail "$what takes back the full screen that the window manager gave it ($size, then ${w}x${h}; $(net_wm_state "$id"))"
    fi
}

# net_wm_state_request ID add|remove STATE: asks the window manager, as a pager does, to add or remove a state of
# window ID.
net_wm_state_request()
{
    python3 - "$@" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Message(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", Message), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
window, action, state = int(sys.argv[1], 0), {"remove": 0, "add": 1}[sys.argv[2]], sys.argv[3]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
e = Event()
e.message.type = 33  # ClientMessage
e.message.window = window
e.message.message_type = x.XInternAtom(d, b"_NET_WM_STATE", 0)
e.message.format = 32
e.message.l[0] = action
e.message.l[1] = x.XInternAtom(d, state.encode(), 0)
e.message.l[3] = 2  # from a pager
x.XSendEvent(d, x.XDefaultRootWindow(d), 0, (1 << 20) | (1 << 19), ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
EOF
}

# With TALVANE_SCREENSHOTS=DIR it also saves both windows' frames at scale 1 there, as x11-WM-main-window.png
# and x11-WM-about-box.png.
#   test-x11-wm.sh [WM...]     (default: none panel openbox xfwm4 mutter kwin kwin-xwayland two-openbox two-mutter
#                               two-kwin; panel: no window manager, part of the screen kept free; kwin-xwayland: the
#                               program on KWin's Xwayland; two-WM: WM on two monitors)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1

bash scripts/install-deps.sh desktops >/dev/null || exit 1
if [ -z "${TALVANE_PROGRAM:-}" ]; then
    cmake --preset linux -DBUILD_TESTING=ON -DTALVANE_HKLM_HIVE="$root/build/linux/hklm.reg" >/dev/null || exit 1
    cmake --build --preset linux --target talvane >/dev/null || exit 1
fi
program="${TALVANE_PROGRAM:-$root/build/linux/talvane}"

. scripts/xvfb-lib.sh

WM_PID=""
WM_HOME=""
stop_all()
{
    stop_pid "$TALVANE_PID"
    TALVANE_PID=""
    stop_wm
    stop_xvfb
}
trap stop_all EXIT

passed=0
failed=0
pass()
{
    passed=$((passed + 1))
    echo "  ok    $*"
}
fail()
{
    failed=$((failed + 1))
    echo "  FAIL  $*"
}

# --- Reading the windows ------------------------------------------------------------------------------------------

# Prints "x y width height" of the outer frame of window ID: its client area grown by _NET_FRAME_EXTENTS.
outer_frame()
{
    local info x y w h l=0 r=0 t=0 b=0 extents
    info="$(xwininfo -id "$1")" || return 1
    x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
    w="$(sed -n 's/^ *Width: *//p' <<<"$info")"
    h="$(sed -n 's/^ *Height: *//p' <<<"$info")"
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ' ')"
    [ -n "$extents" ] && IFS=, read -r l r t b <<<"$extents"
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Prints "x y width height" of the work area of the first desktop, or of the whole screen when no window manager
# says what it is.
work_area()
{
    local area
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^.* = //p' | tr -d ' ' | cut -d, -f1-4)"
    if [ -n "$area" ]; then
        tr , ' ' <<<"$area"
    else
        xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print 0, 0, w, h }'
    fi
}

hex() { printf '0x%x' "$1"; }

# Position of window ID in the stacking order, bottom first; -1 when it is not there.
stack_index()
{
    local list id i=0 want
    want="$(hex "$1")"
    list="$(xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/^.*# //p' | tr -d ',')"
    for id in $list; do
        [ "$((id))" -eq "$((want))" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo -1
}

active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/^.*# //p' | cut -d, -f1; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/^[[:space:]]*window state: //p'; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE; }
state_is() { [ "$(wm_state "$1")" = "$2" ]; }

# Runs the shell condition in "$@" every 0.1 s until it holds or SECONDS pass; fails when it never held.
wait_until()
{
    local seconds="$1" tries
    shift
    tries=$((seconds * 10))
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# --- Checks -------------------------------------------------------------------------------------------------------

# The outer frame of window ID lies centred on the work area (or on AREA): the gaps left and right, and above and below, differ
# by at most one pixel, which is as close as whole pixels allow.
check_centred() # WHAT ID [AREA: "x y width height", the work area of the whole screen if not given]
{
    local what="$1" id="$2" ox oy ow oh ax ay aw ah left right top bottom
    read -r ox oy ow oh <<<"$(outer_frame "$id")"
    read -r ax ay aw ah <<<"${3:-$(work_area)}"
    left=$((ox - ax))
    right=$((ax + aw - ox - ow))
    top=$((oy - ay))
    bottom=$((ay + ah - oy - oh))
    local extents
    extents="$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/^.* = //p' | tr -d ' ')"
    local detail="frame ${ow}x${oh} (extents ${extents:-none}) at $ox,$oy in ${aw}x${ah} at $ax,$ay: gaps left $left right $right top $top bottom $bottom"
    if [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $(((left - right) * (left - right))) -le 1 ] && [ $(((top - bottom) * (top - bottom))) -le 1 ]; then
        pass "$what centred ($detail)"
    else
        fail "$what centred ($detail)"
    fi
}

# The window was placed once, before it was mapped: where it first showed is where it stays.
check_placed_once() # WHAT ID FIRST-FRAME
{
    local now
    sleep 0.5
    now="$(outer_frame "$2")"
    if [ "$now" = "$3" ]; then
        pass "$1 placed once (at ${now% * *})"
    else
        fail "$1 placed once (first at ${3% * *}, then at ${now% * *})"
    fi
}

check_about_off_the_task_bar()
{
    local about="$1" main="$2" transient state
    transient="$(xprop -id "$about" WM_TRANSIENT_FOR)"
    if grep -q 'not found' <<<"$transient"; then
        pass "About box transient for nothing"
    else
        fail "About box transient for nothing ($transient)"
    fi
    state="$(net_wm_state "$about")"
    if grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$state" && grep -q '_NET_WM_STATE_SKIP_PAGER' <<<"$state"; then
        pass "About box not in the task bar or pager"
    else
        fail "About box not in the task bar or pager ($state)"
    fi
    if grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$(net_wm_state "$main")"; then
        fail "main window in the task bar ($(net_wm_state "$main"))"
    else
        pass "main window in the task bar"
    fi
}

above() { [ "$(stack_index "$1")" -gt "$(stack_index "$2")" ]; }
is_active() { [ "$(($(active_window)))" -eq "$1" ]; }

# A click on a part of the main window that the About box does not cover raises the main window above the box.
check_click_raises_main() # MAIN ABOUT SCALE
{
    local main="$1" about="$2" scale="$3" mx my mh ax ay aw ah x y
    if ! above "$about" "$main"; then
        fail "About box above the main window once opened (stacking: $(stack_index "$about") over $(stack_index "$main"))"
        return
    fi
    read -r mx my _ mh <<<"$(outer_frame "$main")"
    read -r ax ay aw ah <<<"$(outer_frame "$about")"
    x=$((mx + 24 * scale))
    y=$((my + mh / 2))
    if [ "$x" -ge "$ax" ] && [ "$x" -lt $((ax + aw)) ] && [ "$y" -ge "$ay" ] && [ "$y" -lt $((ay + ah)) ]; then
        fail "click on the main window: $x,$y lies under the About box"
        return
    fi
    xdotool mousemove "$x" "$y" click 1
    if wait_until 3 above "$main" "$about"; then
        pass "click on the main window raises it above the About box"
    else
        fail "click on the main window raises it above the About box (stacking: main $(stack_index "$main"), About box $(stack_index "$about"))"
    fi
    if wait_until 2 is_active "$main"; then
        pass "click on the main window activates it"
    else
        fail "click on the main window activates it (active $(active_window))"
    fi
}

# Help > About with the About box minimised makes that same box normal, active and on top. A window manager that
# will not minimise a box without a minimise button (mutter) leaves it behind the main window, which the click has
# just raised, and Help > About must bring it forward from there.
check_about_brought_back() # MAIN ABOUT
{
    local main="$1" about="$2" boxes from="minimised"
    xdotool windowminimize "$about"
    if ! wait_until 3 state_is "$about" Iconic; then
        echo "  note  the window manager keeps the About box normal when asked to minimise it (allowed:$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS | sed -n 's/^.* = //p' | sed 's/_NET_WM_ACTION_//g'))"
        if ! state_is "$about" Normal || ! above "$main" "$about"; then
            fail "About box left normal behind the main window (state $(wm_state "$about"), stacking: main $(stack_index "$main"), About box $(stack_index "$about"))"
            return
        fi
        from="behind the main window"
    fi
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    wait_until 2 is_active "$main"
    choose_help_about
    if wait_until 3 state_is "$about" Normal; then
        pass "Help > About restores the About box ($from)"
    else
        fail "Help > About restores the About box ($from; state $(wm_state "$about"); $(net_wm_state "$about"))"
    fi
    if wait_until 2 is_active "$about"; then
        pass "Help > About activates the restored About box"
    else
        fail "Help > About activates the restored About box (active $(active_window), box $(hex "$about"))"
    fi
    if wait_until 2 above "$about" "$main"; then
        pass "the restored About box is above the main window"
    else
        fail "the restored About box is above the main window (stacking: main $(stack_index "$main"), About box $(stack_index "$about"))"
    fi
    if grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$(net_wm_state "$about")"; then
        pass "the restored About box is still not in the task bar"
    else
        fail "the restored About box is still not in the task bar ($(net_wm_state "$about"))"
    fi
    boxes="$(xdotool search --all --onlyvisible --pid "$TALVANE_PID" --name '^About Talvane 5\.01$' | wc -l)"
    if [ "$boxes" -eq 1 ]; then
        pass "still one About box"
    else
        fail "still one About box ($boxes)"
    fi
}

# With TALVANE_SCREENSHOTS=DIR, the outer frame of window ID, title bar included, as DIR/x11-WM-NAME.png.
screenshot_frame() # WM NAME ID
{
    [ -n "${TALVANE_SCREENSHOTS:-}" ] || return 0
    local x y w h out="$TALVANE_SCREENSHOTS/x11-$1-$2.png"
    read -r x y w h <<<"$(outer_frame "$3")"
    mkdir -p "$TALVANE_SCREENSHOTS"
    sleep 0.5
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "png:$out" && echo "  saved $out"
}

# --- Window managers ----------------------------------------------------------------------------------------------

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Openbox with a configuration of its own: focus and raise on a click, maximise on a double click on the title
# bar, as its stock one does.
start_openbox()
{
    cat >"$WM_HOME/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Frame"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
EOF
    HOME="$WM_HOME" XDG_CONFIG_HOME="$WM_HOME" openbox --sm-disable --config-file "$WM_HOME/rc.xml" \
        >"$WM_HOME/log" 2>&1 &
    WM_PID=$!
}

# No window manager, but a panel's worth of the screen kept free, at an odd offset that logical pixels at scale 2
# cannot hit.
start_panel()
{
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,101,1280,899
    xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
}

# Xfwm4 reads its settings over a session bus and ends at once without one: the display's own, from start_xvfb,
# which also ends the settings daemon the bus starts for it.
start_xfwm4()
{
    # The daemon is started by the bus, with the bus's environment: give it the private home too.
    dbus-update-activation-environment HOME="$WM_HOME" XDG_CONFIG_HOME="$WM_HOME/config" \
        XDG_CACHE_HOME="$WM_HOME/cache" XDG_DATA_HOME="$WM_HOME/data"
    HOME="$WM_HOME" XDG_CONFIG_HOME="$WM_HOME/config" XDG_CACHE_HOME="$WM_HOME/cache" \
        XDG_DATA_HOME="$WM_HOME/data" xfwm4 --replace --compositor=off >"$WM_HOME/log" 2>&1 &
    WM_PID=$!
}

# The desktops' own window managers, as their sessions start them: each reads its settings from a home of its own
# and talks to the display's session bus.
in_wm_home()
{
    HOME="$WM_HOME" XDG_CONFIG_HOME="$WM_HOME/config" XDG_CACHE_HOME="$WM_HOME/cache" XDG_DATA_HOME="$WM_HOME/data" \
        "$@" >"$WM_HOME/log" 2>&1 &
    WM_PID=$!
}

start_mutter()
{
    in_wm_home env XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome mutter --x11 --replace --sm-disable
}

# Without a decoration plugin (kwin-style-breeze) KWin draws no frame at all.
start_kwin()
{
    in_wm_home env XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 kwin_x11 --replace
}

# KWin's Wayland session and its Xwayland, where the program runs on X11 as in KDE Plasma's Wayland session: a
# virtual 1280x1024 output, and the X display that KWin gives the programs it starts. A plain copy of kwin_wayland,
# as scripts/compositor-lib.sh explains. The program's X server is Xwayland, and KWin is no X client held back when
# another holds the server.
start_kwin-xwayland()
{
    mkdir -p "$WM_HOME/run"
    chmod 700 "$WM_HOME/run"
    cp /usr/bin/kwin_wayland "$WM_HOME/kwin_wayland"
    printf '#!/bin/sh\necho "$DISPLAY" >"%s/display"\n' "$WM_HOME" >"$WM_HOME/tell-display"
    chmod +x "$WM_HOME/tell-display"
    in_wm_home env -u DISPLAY XDG_RUNTIME_DIR="$WM_HOME/run" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true "$WM_HOME/kwin_wayland" --virtual --xwayland --width 1280 \
        --height 1024 --socket "talvane-x11-wm-$$" --no-lockscreen --no-global-shortcuts --no-kactivities \
        "$WM_HOME/tell-display"
    wait_until 15 test -s "$WM_HOME/display" || return 1
    export DISPLAY="$(cat "$WM_HOME/display")"
}

stop_wm()
{
    stop_pid "$WM_PID"
    WM_PID=""
    [ -n "$WM_HOME" ] && rm -rf "$WM_HOME"
    WM_HOME=""
}

# Both windows centred at each of COUNT starts.
centred_at_each_start() # WM COUNT
{
    local wm="$1" count="$2" run main about
    echo "-- $wm, $count starts"
    for run in $(seq "$count"); do
        "$program" &
        TALVANE_PID=$!
        if main="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)"; then
            wait_until 3 is_active "$main"
            check_centred "start $run: main window" "$main"
            choose_help_about
            if about="$(wait_for_window "$TALVANE_PID" '^About Talvane 5\.01$' 10)"; then
                check_centred "start $run: About box" "$about"
            else
                fail "$wm, start $run: no About box after Help > About"
            fi
        else
            fail "$wm, start $run: no main window"
        fi
        stop_pid "$TALVANE_PID"
        TALVANE_PID=""
    done
}

run_under() # WM
{
    local wm="$1" scale main about first
    echo
    echo "== $wm =="
    if [ "$wm" = kwin-xwayland ]; then
        # Its own X server, on the display's own bus.
        start_session_bus
    elif ! start_xvfb; then
        fail "$wm: Xvfb did not start"
        return
    fi
    if [ "$wm" = panel ]; then
        start_panel
    elif [ "$wm" != none ]; then
        WM_HOME="$(mktemp -d)"
        "start_$wm"
        if ! wait_until 15 wm_ready; then
            fail "$wm did not start: $(tail -n 5 "$WM_HOME/log" 2>/dev/null)"
            stop_all
            return
        fi
    fi
    # Where the window manager reads the program's hints in a race with it, once is not enough.
    [ "$wm" = kwin-xwayland ] && centred_at_each_start "$wm" 8
    for scale in 1 2; do
        echo "-- $wm, scale $scale"
        QT_SCALE_FACTOR=$scale "$program" &
        TALVANE_PID=$!
        if ! main="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)"; then
            fail "$wm, scale $scale: no main window"
            continue
        fi
        first="$(outer_frame "$main")"
        check_placed_once "main window" "$main" "$first"
        wait_until 3 is_active "$main" || [ "$wm" = none ] || [ "$wm" = panel ]
        check_centred "main window" "$main"
        [ "$scale" = 1 ] && screenshot_frame "$wm" main-window "$main"
        choose_help_about
        if ! about="$(wait_for_window "$TALVANE_PID" '^About Talvane 5\.01$' 10)"; then
            fail "$wm, scale $scale: no About box after Help > About"
        else
            first="$(outer_frame "$about")"
            check_placed_once "About box" "$about" "$first"
            check_centred "About box" "$about"
            [ "$scale" = 1 ] && screenshot_frame "$wm" about-box "$about"
            if [ "$wm" != none ] && [ "$wm" != panel ]; then
                check_about_off_the_task_bar "$about" "$main"
                check_click_raises_main "$main" "$about" "$scale"
                check_about_brought_back "$main" "$about"
                check_fixed_size "About box" "$about"
                check_fixed_size "main window" "$main"
            fi
        fi
        stop_pid "$TALVANE_PID"
        TALVANE_PID=""
    done
    stop_wm
    stop_xvfb
}

# Two 1280x1024 monitors side by side on one 2560x1024 screen, as RandR monitors (Xvfb has one output); the window
# manager lists the whole screen as its work area, which says nothing of either monitor. The main window opens on
# the monitor under the pointer, and the About box on the main window's, wherever the pointer is then.
run_on_two_monitors() # WM
{
    local wm="$1" main about first second="1280 0 1280 1024"
    echo
    echo "== $wm, two monitors =="
    if ! XVFB_SCREEN=2560x1024x24 start_xvfb; then
        fail "$wm: Xvfb did not start"
        return
    fi
    xrandr --setmonitor talvane-left 1280/338x1024/270+0+0 screen >/dev/null &&
        xrandr --setmonitor talvane-right 1280/338x1024/270+1280+0 none >/dev/null ||
        fail "$wm: two RandR monitors ($(xrandr --listmonitors | tr '\n' ' '))"
    WM_HOME="$(mktemp -d)"
    "start_$wm"
    if ! wait_until 15 wm_ready; then
        fail "$wm did not start: $(tail -n 5 "$WM_HOME/log" 2>/dev/null)"
        stop_all
        return
    fi
    xdotool mousemove 1900 500
    "$program" &
    TALVANE_PID=$!
    if main="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)"; then
        first="$(outer_frame "$main")"
        check_placed_once "main window, pointer at 1900,500" "$main" "$first"
        check_centred "main window on the second monitor" "$main" "$second"
        wait_until 3 is_active "$main" || xdotool windowactivate --sync "$main" 2>/dev/null
        xdotool mousemove 300 500
        choose_help_about
        if about="$(wait_for_window "$TALVANE_PID" '^About Talvane 5\.01$' 10)"; then
            first="$(outer_frame "$about")"
            check_placed_once "About box, pointer at 300,500" "$about" "$first"
            check_centred "About box on the main window's monitor" "$about" "$second"
        else
            fail "$wm, two monitors: no About box after Help > About"
        fi
    else
        fail "$wm, two monitors: no main window"
    fi
    stop_pid "$TALVANE_PID"
    TALVANE_PID=""
    stop_wm
    stop_xvfb
}

wms=("$@")
[ ${#wms[@]} -gt 0 ] || wms=(none panel openbox xfwm4 mutter kwin kwin-xwayland two-openbox two-mutter two-kwin)
for wm in "${wms[@]}"; do
    case "$wm" in
    two-*) run_on_two_monitors "${wm#two-}" ;;
    *) run_under "$wm" ;;
    esac
done

echo
echo "test-x11-wm: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
