#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (preset "windows", build/windows) and runs them with
# ctest under Wine, in a fresh Wine prefix of their own that is removed afterwards. Needs no display: the
# prefix uses Wine's null graphics driver. Needs: g++-mingw-w64-x86-64 wine wine64.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset windows -DBUILD_TESTING=ON
cmake --build --preset windows

. scripts/wine-lib.sh
trap remove_prefix EXIT
make_prefix null

# The prefix's wineserver and services stay up for the whole run, so that no test (nor the listing of the
# tests, which has a short time limit) waits for them to start.
"$WINESERVER" -p
"$WINE" reg query 'HKCU\Software\Wine' >/dev/null
ctest --preset windows "$@"

# The window tests again with the prefix's DPI raised: Wine takes it from LogPixels when a program starts.
# Only the tests that depend on the DPI.
for dpi in 120 144 168 192; do
    echo "test-windows: window tests at $dpi DPI"
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    TALVANE_EXPECTED_DPI="$dpi" ctest --preset windows \
        -R '^WindowTest\.(LaidOutInPixelsOfTheSystemDpi|LinesAtTheSystemDpi|NoCaptionIsCut)$'
done
