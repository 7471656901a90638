#!/usr/bin/env bash
# Builds the Linux program with its tests and runs them all with ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The same preset as scripts/run.sh, so that switching between the two does not rebuild everything.
cmake --preset linux
cmake --build --preset linux

# The Qt tests choose the offscreen platform themselves; a private Xvfb serves any test that needs a real
# X server, and keeps the tests off the desktop of whoever runs them.
. scripts/xvfb-lib.sh
trap stop_xvfb EXIT
start_xvfb
echo "test-linux: Xvfb on $DISPLAY"

ctest --preset linux
