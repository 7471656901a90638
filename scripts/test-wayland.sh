#!/usr/bin/env bash
# Runs the Qt backend's tests and the program itself on Wayland: a private headless Weston without XWayland, at
# scale 1 and at scale 2. What cannot apply there is skipped by the tests with the reason. Needs: weston
# qt6-wayland (scripts/install-deps.sh linux desktops).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Same build as scripts/test-linux.sh.
cmake --preset linux -DBUILD_TESTING=ON -DTALVANE_HKLM_HIVE="$root/build/linux/hklm.reg" >/dev/null || exit 1
cmake --build --preset linux --target talvane qt_tests ui_tests qt_soak_tests || exit 1
build="$root/build/linux"

. scripts/xvfb-lib.sh
. scripts/weston-lib.sh
PROGRAM_PID=""
work="$(mktemp -d)"
cleanup()
{
    stop_pid "$PROGRAM_PID"
    stop_weston
    rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail()
{
    echo "test-wayland: FAIL: $*" >&2
    failed=$((failed + 1))
}

# The program under another name, with Qt's own choice of platform and no X server to fall back on: it must
# stay up, name itself "talvane", and ask for its main window at the layout's size in the output's scale.
check_program()
{
    local scale="$1" log="$work/program-$1.log"
    cp "$build/talvane" "$work/renamed-talvane"
    env -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$work/renamed-talvane" >"$log" 2>&1 &
    PROGRAM_PID=$!
    local waited=0
    while ! grep -q 'wl_shm_pool@[0-9]*\.create_buffer' "$log" && [ "$waited" -lt 100 ]; do
        kill -0 "$PROGRAM_PID" 2>/dev/null || break
        sleep 0.1
        waited=$((waited + 1))
    done
    sleep 0.5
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
    buffer_scale="$(grep -oE 'set_buffer_scale\([0-9]+\)' "$log" | tail -n 1)"
    echo "test-wayland: scale $scale, program running as $(basename "$work/renamed-talvane"): $app_id $title" \
        "$min $max ${buffer_scale:-no set_buffer_scale}"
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
    if [ "$scale" != 1 ]; then
        [ "$buffer_scale" = "set_buffer_scale($scale)" ] || fail "scale $scale: ${buffer_scale:-no buffer scale}"
    fi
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

echo
echo "test-wayland: $failed failed"
[ "$failed" -eq 0 ]
