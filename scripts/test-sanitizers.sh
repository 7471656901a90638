#!/usr/bin/env bash
# Builds the sanitize preset (clang, AddressSanitizer and UndefinedBehaviorSanitizer) with its tests and runs
# the whole Linux suite under it, soak tests included, then the Qt tests on a headless Weston. LeakSanitizer checks
# every test program at exit; what the toolkit itself keeps is suppressed by library in tests/soak/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset sanitize
cmake --build --preset sanitize

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/soak/lsan.supp:print_suppressions=0"

# A private Xvfb for any test that needs a real X server, as in scripts/test-linux.sh.
. scripts/xvfb-lib.sh
. scripts/weston-lib.sh
trap 'stop_weston; stop_xvfb' EXIT
start_xvfb
echo "test-sanitizers: Xvfb on $DISPLAY"

# install_under_any_prefix makes a plain build of its own, as a user would, which no sanitizer sees: the Linux
# suite runs it.
status=0
ctest --preset sanitize -E '^install_under_any_prefix$' || status=1

# Qt before 6.5 (Debian 12) at times aborts in its Wayland event thread, where libwayland finds a proxy of Qt's
# own queue let go of once more than it was held: about one run of ui_tests in four, as often with the program's
# Wayland code of before as now. That thread runs none of the program's code. There, and only for that abort, the
# test program runs once more, and only where no test had failed before it: a second failure of any kind fails.
toolkit_abort() {
    dpkg --compare-versions "$(pkg-config --modversion Qt6Core)" lt 6.5 &&
        grep -q "wl_proxy_unref: Assertion" "$1" && grep -q "^Thread T[0-9]* (WaylandEventThr)" "$1"
}

# A test that failed, or an assertion of one that failed, in the log before the abort: GoogleTest flushes each.
failed_before_abort() {
    awk '/wl_proxy_unref: Assertion/ { exit } /^\[  FAILED  \]|: Failure$/ { failed = 1; exit } END { exit !failed }' "$1"
}

# The slow unwinder: libwayland-client has no frame pointers, and what Qt's Wayland plugin keeps is told from what
# the program keeps only by the frames above it (tests/soak/lsan.supp). handle_abort: an abort's stack, to tell
# in which thread it came.
on_weston() {
    ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0:handle_abort=1" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none \
        TALVANE_EXPECTED_SCALE=1 "build/asan/$1" --gtest_brief=1
}

run_on_weston() {
    local test=$1 log rc=0
    log=$(mktemp)
    on_weston "$test" >"$log" 2>&1 || rc=$?
    cat "$log"
    if [ "$rc" -ne 0 ] && toolkit_abort "$log"; then
        if failed_before_abort "$log"; then
            echo "test-sanitizers: $test met Qt $(pkg-config --modversion Qt6Core)'s abort in its own Wayland event thread, after a test had failed: no second run"
            rm -f "$log"
            return "$rc"
        fi
        echo "test-sanitizers: $test met Qt $(pkg-config --modversion Qt6Core)'s abort in its own Wayland event thread, no test failed before it; once more"
        rc=0
        on_weston "$test" || rc=$?
    fi
    rm -f "$log"
    return "$rc"
}

# The Qt backend's tests again on a private headless Weston, as tests/system/wayland runs them, where the
# program speaks Wayland beside Qt. Needs weston and qt6-wayland (scripts/install-deps.sh linux desktops).
if command -v weston >/dev/null; then
    echo
    echo "test-sanitizers: the Qt tests on a headless Weston"
    if start_weston 1; then
        for test in tests/qt/qt_tests tests/ui/ui_tests; do
            run_on_weston "$test" || { echo "test-sanitizers: FAIL: $test on Weston"; status=1; }
        done
        stop_weston
    else
        echo "test-sanitizers: FAIL: weston did not start"
        status=1
    fi
else
    echo "test-sanitizers: SKIP the Qt tests on Wayland: weston is not installed (scripts/install-deps.sh linux desktops)"
fi
exit "$status"
