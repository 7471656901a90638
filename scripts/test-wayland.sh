#!/usr/bin/env bash
# Runs the Qt backend's tests and the program itself on Wayland: a private headless Weston without XWayland, at
# scale 1 and at scale 2, then the program under a private headless mutter and KWin, checked from outside through
# its protocol log and the compositors' D-Bus interfaces. What cannot apply or cannot be checked on a compositor is
# skipped with the reason. Needs: weston mutter kwin-wayland qt6-wayland python3-dbus (scripts/install-deps.sh
# linux desktops).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Same build as scripts/test-linux.sh.
cmake --preset linux -DBUILD_TESTING=ON -DTALVANE_HKLM_HIVE="$root/build/linux/hklm.reg" >/dev/null || exit 1
cmake --build --preset linux --target talvane qt_tests ui_tests qt_soak_tests || exit 1
build="$root/build/linux"

. scripts/xvfb-lib.sh
. scripts/weston-lib.sh
. scripts/compositor-lib.sh
PROGRAM_PID=""
work="$(mktemp -d)"
cleanup()
{
    stop_pid "$PROGRAM_PID"
    stop_weston
    stop_compositor
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail()
{
    echo "test-wayland: FAIL: $*" >&2
    failed=$((failed + 1))
}

# wait_for_log REGEX LOG: up to 10 s for the program's protocol log to show REGEX (as wayland-log.py reads it),
# while the program runs, and half a second more for what follows it.
wait_for_log()
{
    local waited=0
    while ! wlog has "$2" 0 "$1" && [ "$waited" -lt 100 ]; do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.1
        waited=$((waited + 1))
    done
    sleep 0.5
}

# The program under another name, with Qt's own choice of platform and no X server to fall back on: it must
# stay up, name itself "talvane", and ask for its main window at the layout's size in the output's scale.
check_program()
{
    local scale="$1" log="$work/program-$1.log"
    cp "$build/talvane" "$work/renamed-talvane"
    env -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$work/renamed-talvane" >"$log" 2>&1 &
    PROGRAM_PID=$!
    wait_for_log 'wl_shm_pool@[0-9]+\.create_buffer' "$log"
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
        wait "$PROGRAM_PID"
        fail "scale $scale: the program ended (exit $?): $(grep -v '^\[' "$log" | head -n 5)"
        PROGRAM_PID=""
        return
    fi
    stop_pid "$PROGRAM_PID"
    PROGRAM_PID=""

    local app_id title min max buffer_scale
    app_id="$(grep -oE 'set_app_id\("[^"]*"\)' "$log" | head -n 1)"
    title="$(grep -oE 'set_title\("[^"]*"\)' "$log" | head -n 1)"
    min="$(grep -oE 'set_min_size\([0-9]+, [0-9]+\)' "$log" | head -n 1)"
    max="$(grep -oE 'set_max_size\([0-9]+, [0-9]+\)' "$log" | head -n 1)"
    buffer_scale="$(wlog scale "$log" "$main_title")"
    echo "test-wayland: scale $scale, program running as $(basename "$work/renamed-talvane"): $app_id $title" \
        "$min $max, drawn at scale $buffer_scale"
    [ "$app_id" = 'set_app_id("talvane")' ] || fail "scale $scale: app_id $app_id"
    [ "$title" = 'set_title("Talvane 5.01")' ] || fail "scale $scale: title $title"
    # Fixed in size: 505 wide, the 335 of the client area and the menu bar above it high; in logical pixels,
    # which the output's scale turns into device pixels.
    [ -n "$min" ] && [ "$min" = "${max/max/min}" ] || fail "scale $scale: not fixed in size ($min, $max)"
    local width="${min#set_min_size(}" height
    height="${width#*, }"
    height="${height%)}"
    width="${width%%,*}"
    [ "$width" = 505 ] || fail "scale $scale: main window $width wide, not 505"
    [ "$height" -gt 335 ] 2>/dev/null || fail "scale $scale: main window $height high, no room for the menu bar"
    [ "$buffer_scale" = "$scale" ] || fail "scale $scale: the main window drawn at scale ${buffer_scale:-unknown}"
    check_limits "weston scale $scale" "$log" "$main_title"
    grep -q 'global([0-9]*, "xdg_activation_v1"' "$log" ||
        echo "test-wayland: SKIP weston scale $scale, Help > About bringing the box forward: Weston offers no" \
            "xdg_activation_v1"
    echo "test-wayland: SKIP weston scale $scale, the menus and the title bar's buttons: the headless backend takes" \
        "no input"
}

main_title="Talvane 5.01"
about_title="About Talvane 5.01"
wlog() { /usr/bin/python3 "$root/scripts/wayland-log.py" "$@"; }

# check_limits WHAT LOG TITLE: the window's size limits are one fixed size, the size of the window geometry it
# sends, Qt's title bar included where Qt draws one.
check_limits()
{
    local what="$1" log="$2" title="$3" limits min max geometry
    limits="$(wlog limits "$log" "$title")" || { fail "$what: no window '$title'"; return; }
    read -r min max geometry <<<"$limits"
    echo "test-wayland: $what: '$title' limits $min to $max, window geometry $geometry"
    [ "$min" = "$max" ] && [ "$min" = "$geometry" ] ||
        fail "$what: '$title' limits $min to $max against a window geometry of $geometry"
}

# Starts the program on the current compositor with its protocol log; waits for its first frame.
start_logged_program()
{
    local log="$1"
    : >"$log"
    WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$build/talvane" >"$log" 2>&1 &
    PROGRAM_PID=$!
    export TALVANE_WAYLAND_LOG="$log"
    wait_for_log 'wl_surface@[0-9]+\.attach' "$log"
    kill -0 "$PROGRAM_PID" 2>/dev/null || { fail "the program ended: $(grep -v '^\[' "$log" | head -n 5)"; return 1; }
}

stop_program()
{
    stop_pid "$PROGRAM_PID"
    PROGRAM_PID=""
}

mark() { wc -l <"$1"; }

# surface LOG TITLE: the wl_surface id of the window.
surface()
{
    local ids
    ids="$(wlog window "$1" "$2" 2>/dev/null)" || return 1
    echo "${ids##* }"
}

# settle COMMAND...: runs the check COMMAND until it succeeds, at most 5 s: under load the compositor and the
# program may take their time.
settle()
{
    local tries=50
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# wait_for LOG FROM REGEX: waits at most 5 s for a line matching REGEX past line FROM.
wait_for()
{
    settle wlog has "$1" "$2" "$3"
}

# expect_focus WHAT LOG FROM TITLE: the keyboard last went to that window after line FROM.
expect_focus()
{
    local what="$1" log="$2" from="$3" title="$4" want last
    want="$(surface "$log" "$title")" || { fail "$what: no window '$title'"; return 1; }
    settle eval '[ "$(wlog focus "$log" "$from" | tail -n 1)" = "$want" ]'
    last="$(wlog focus "$log" "$from" | tail -n 1)"
    if [ "$last" = "$want" ]; then
        echo "test-wayland: $what: the keyboard went to '$title'"
    else
        fail "$what: the keyboard went to wl_surface@${last:-nothing}, not to '$title' (wl_surface@$want)"
        return 1
    fi
}

# expect_activation WHAT LOG FROM: the About box was asked for after line FROM with a token from the main window,
# which had the keyboard, and never with one from a menu. (Qt asks again for a box that already has the keyboard,
# with a token of the box's own; that changes nothing.)
expect_activation()
{
    local what="$1" log="$2" from="$3" about main target token good=0
    about="$(surface "$log" "$about_title")"
    main="$(surface "$log" "$main_title")"
    while read -r target token; do
        [ "$target" = "$about" ] || continue
        if [ "$token" = "$main" ]; then
            good=$((good + 1))
        elif [ "$token" != "$about" ]; then
            fail "$what: the About box's activation comes with a token of wl_surface@$token, not of the main window"
        fi
    done < <(wlog activations "$log" "$from")
    if [ "$good" -gt 0 ]; then
        echo "test-wayland: $what: the About box asked for with a token of the main window"
    else
        fail "$what: no activation of the About box with a token of the main window"
    fi
}

# expect_fixed WHAT LOG FROM: an attempt to maximise the main window after line FROM left it as it was: no
# configure kept it at another size or maximised, and every set_maximized that Qt's title bar sent was taken back.
# An attempt that reached the program neither way (no set_maximized sent, no configure but the activated state at
# the window's size) was refused by the compositor itself: a skip, as nothing of the program's was tried.
expect_fixed()
{
    local what="$1" log="$2" from="$3" geometry configures last sets unsets
    geometry="$(wlog limits "$log" "$main_title" | cut -d' ' -f3)"
    configures="$(wlog configures "$log" "$main_title" "$from")"
    last="$(tail -n 1 <<<"$configures")"
    sets="$(wlog maximise "$log" "$main_title" "$from" | grep -c '^set_maximized')"
    unsets="$(wlog maximise "$log" "$main_title" "$from" | grep -c '^unset_maximized')"
    echo "test-wayland: $what: last configure ${last:-none}, geometry $geometry, set_maximized $sets," \
        "unset_maximized $unsets"
    # A configure of 0x0 leaves the size to the window.
    if [ "$sets" = 0 ] && ! awk -v size="$geometry" 'NF && (($1 != size && $1 != "0x0") || $2 > 1) { found = 1 }
            END { exit !found }' <<<"$configures"; then
        echo "test-wayland: SKIP $what: the compositor refused to maximise by itself (nothing sent, no" \
            "maximised configure): nothing for the program to take back"
        return
    fi
    local size="${last%% *}" states="${last##* }" before="$failed"
    [ -z "$last" ] || [ "$size" = "$geometry" ] || [ "$size" = 0x0 ] ||
        fail "$what: the main window was configured to $size (its size is $geometry)"
    [ -z "$last" ] || [ "$states" -le 1 ] || fail "$what: the main window's last configure has $states states"
    [ "$sets" = "$unsets" ] || fail "$what: set_maximized $sets times, taken back $unsets times"
    [ "$failed" != "$before" ] || echo "test-wayland: $what: the main window kept at $geometry, unmaximised"
}

# Qt's Wayland text input reaches for the seat at each key, and the headless compositor has none: the tests'
# keys come from no seat, so no input method takes them.
export QT_QPA_PLATFORM=wayland QT_IM_MODULE=none
for scale in 1 2; do
    echo
    echo "== Weston, headless, scale $scale"
    start_weston "$scale" || { fail "weston did not start"; continue; }
    TALVANE_EXPECTED_SCALE="$scale" "$build/tests/qt/qt_tests" --gtest_brief=0 | grep -vE '^\[ +(RUN|OK) +\]' ||
        fail "scale $scale: qt_tests"
    "$build/tests/ui/ui_tests" | grep -vE '^\[ +(RUN|OK) +\]' || fail "scale $scale: ui_tests"
    # The long runs once; they do not depend on the scale.
    if [ "$scale" = 1 ]; then
        "$build/tests/soak/qt_soak_tests" | grep -vE '^\[ +(RUN|OK) +\]' || fail "qt_soak_tests"
    fi
    check_program "$scale"
    stop_weston
done

. scripts/test-wayland-desktops.sh

echo
echo "test-wayland: $failed failed"
[ "$failed" -eq 0 ]
