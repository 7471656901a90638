#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (preset "windows", build/windows) and runs them with
# ctest under Wine, in a fresh Wine prefix of their own that is removed afterwards. Needs no display: the
# prefix uses Wine's null graphics driver. The runs on a real X display (216 and 240 DPI, the accessibility and
# keyboard tests with and without a window manager, two monitors) are tests/system/wine's.
# Needs: g++-mingw-w64-x86-64 wine wine64.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset windows -DBUILD_TESTING=ON
cmake --build --preset windows

. scripts/wine-lib.sh
trap remove_prefix EXIT
make_prefix null

keep_server_up
ctest --preset windows "$@"

# The window tests again with the prefix's DPI raised. Only the tests that depend on the DPI.
dpi_tests='^WindowTest\.(LaidOutInPixelsOfTheSystemDpi|LinesAtTheSystemDpi|NoCaptionIsCut|'
dpi_tests+='TheComboBoxTextCentredInItsField|TheComboBoxArrowAtTheSystemDpi|'
dpi_tests+='ADpiChangeTakesTheSuggestedPlaceAtTheLayoutsSize)$'
for dpi in 120 144 168 192; do
    echo "test-windows: window tests at $dpi DPI"
    set_dpi "$dpi"
    TALVANE_EXPECTED_DPI="$dpi" ctest --preset windows -R "$dpi_tests"
done
