#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and runs it. Without a display it runs it under a private
# Xvfb, saves a screenshot of the main window in build/linux/screenshot-main.png and ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh run

# The run reads the hive that the build makes in its own tree, so no install is needed first.
cmake --preset linux
cmake --build --preset linux --target talvane
program="$root/build/linux/talvane"

if [ -n "${DISPLAY:-}" ]; then
    exec "$program"
fi

. scripts/xvfb-lib.sh
echo "run: no display; running talvane on a private Xvfb"
start_talvane_on_xvfb "$program"
shot="$root/build/linux/screenshot-main.png"
capture_window "$MAIN_WINDOW" "$shot"
echo "run: screenshot of the main window saved to $shot"
