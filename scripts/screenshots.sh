#!/usr/bin/env bash
# Makes the README's pictures from the real program under a private Xvfb: docs/screenshots/main-window.png and
# docs/screenshots/about-box.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh linux
cmake --preset linux
cmake --build --preset linux --target talvane

. scripts/xvfb-lib.sh
start_talvane_on_xvfb build/linux/talvane
main="$MAIN_WINDOW"
capture_window "$main" docs/screenshots/main-window.png

xdotool windowfocus --sync "$main"
choose_help_about
about="$(wait_for_window "$TALVANE_PID" '^About Talvane 5\.01$' 10)"
capture_window "$about" docs/screenshots/about-box.png

echo "screenshots: docs/screenshots/main-window.png, docs/screenshots/about-box.png"
