#!/usr/bin/env bash
# Makes the README's pictures from the real program under a private Xvfb: docs/screenshots/main-window.png and
# docs/screenshots/about-box.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh linux
cmake --preset linux -DTALVANE_HKLM_HIVE="$root/build/linux/hklm.reg"
cmake --build --preset linux --target talvane

. scripts/xvfb-lib.sh
talvane_pid=""
cleanup()
{
    stop_pid "$talvane_pid"
    stop_xvfb
}
trap cleanup EXIT
start_xvfb

build/linux/talvane &
talvane_pid=$!
main="$(wait_for_window "$talvane_pid" '^Talvane 5\.01$' 30)"
capture_window "$main" docs/screenshots/main-window.png

# Help > About by its access keys, as a user would.
xdotool windowfocus --sync "$main"
xdotool key alt+h
sleep 0.3
xdotool key b
about="$(wait_for_window "$talvane_pid" '^About Talvane 5\.01$' 10)"
capture_window "$about" docs/screenshots/about-box.png

echo "screenshots: docs/screenshots/main-window.png, docs/screenshots/about-box.png"
