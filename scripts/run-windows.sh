#!/usr/bin/env bash
# Builds talvane.exe (preset "windows") and runs it under Wine in a fresh prefix. With a display it runs until
# the program ends. Without one it runs under a private Xvfb, saves screenshots of the main window's part of the
# screen (build/windows/screenshot-main.png) and of the same part with the About box opened from it
# (build/windows/screenshot-about.png), then ends the program and removes the prefix.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh windows
if [ -z "${DISPLAY:-}" ]; then
    bash scripts/install-deps.sh linux  # Xvfb, xdotool and ImageMagick for the screenshots
fi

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
# Both pictures show the main window's rectangle of the screen, the About box over it in the second.
area="$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')"
shot="$root/build/windows/screenshot-main.png"
mkdir -p "$(dirname "$shot")"
sleep 1
import -window root -crop "$area" +repage "png:$shot"
echo "run-windows: screenshot of window $id saved in $shot"

choose_help_about
if about="$(wait_for_window "$talvane_pid" '^About Talvane 5\.01$' 10)"; then
    shot="$root/build/windows/screenshot-about.png"
    sleep 1
    import -window root -crop "$area" +repage "png:$shot"
    echo "run-windows: screenshot of the About box (window $about) saved in $shot"
else
    echo "run-windows: the About box did not open; no screenshot of it" >&2
fi
