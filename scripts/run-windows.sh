#!/usr/bin/env bash
# Builds talvane.exe (preset "windows") and runs it under Wine in a fresh prefix. With a display it runs until
# the program ends. Without one it runs under a private Xvfb, saves a screenshot of the screen with the main
# window in build/windows/screenshot-main.png, then ends the program and removes the prefix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset windows
cmake --build --preset windows --target talvane
program="$root/build/windows/talvane.exe"

. scripts/wine-lib.sh
. scripts/xvfb-lib.sh
talvane_pid=""
cleanup()
{
    stop_pid "$talvane_pid"
    remove_prefix
    stop_xvfb
}
trap cleanup EXIT

if [ -n "${DISPLAY:-}" ]; then
    make_prefix x11
    "$WINE" "$program"
    exit 0
fi

start_xvfb
echo "run-windows: no display; running talvane.exe on Xvfb $DISPLAY"
make_prefix x11
"$WINE" "$program" &
talvane_pid=$!
id="$(wait_for_window "$talvane_pid" '^Talvane 5\.01$' 60)"
shot="$root/build/windows/screenshot-main.png"
mkdir -p "$(dirname "$shot")"
sleep 1
import -window root "png:$shot"
echo "run-windows: screenshot of window $id saved in $shot"
