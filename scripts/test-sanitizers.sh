#!/usr/bin/env bash
# Builds the sanitize preset (clang, AddressSanitizer and UndefinedBehaviorSanitizer) with its tests and runs
# the whole Linux suite under it, soak tests included. LeakSanitizer checks every test program at exit; what the
# toolkit itself keeps is suppressed by library in tests/soak/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset sanitize -DBUILD_TESTING=ON -DTALVANE_HKLM_HIVE="$root/build/asan/hklm.reg"
cmake --build --preset sanitize

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/soak/lsan.supp:print_suppressions=0"

# A private Xvfb for any test that needs a real X server, as in scripts/test-linux.sh.
. scripts/xvfb-lib.sh
trap stop_xvfb EXIT
start_xvfb
echo "test-sanitizers: Xvfb on $DISPLAY"

# install_under_any_prefix makes a plain build of its own, as a user would, which no sanitizer sees: the Linux
# suite runs it.
ctest --preset sanitize -E '^install_under_any_prefix$'
