#!/usr/bin/env bash
# Builds the Windows program and its tests with mingw-w64 (preset "windows", build/windows) and runs them with
# ctest under Wine, in a fresh Wine prefix of their own that is removed afterwards. Needs no display: the
# prefix uses Wine's null graphics driver. The runs on a real X display (216 and 240 DPI, the accessibility and
# keyboard tests with and without a window manager, two monitors) are tests/system/wine's.
# Needs: g++-mingw-w64-x86-64 wine wine64.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

cmake --preset windows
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

# A scheme set in the registry before the program starts, as a user sets one: Wine reads the colours once per
# wineserver session. Wine reports no high-contrast flag, so only the colours are set.
scheme_colours()
{
    local name value
    while [ $# -gt 0 ]; do
        name="$1" value="$2"
        shift 2
        "$WINE" reg add 'HKCU\Control Panel\Colors' /v "$name" /d "$value" /f >/dev/null
    done
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w
    keep_server_up
}
set_dpi 96
echo "test-windows: a black scheme in the registry"
scheme_colours ButtonFace "0 0 0" ButtonText "255 255 255" Window "0 0 0" WindowText "255 255 255" \
    ButtonShadow "128 128 128" ButtonHilight "255 255 255"
TALVANE_EXPECTED_SCHEME=black ctest --preset windows -R '^WindowTest\.TheSchemeOfTheRegistryAtTheStart$'
echo "test-windows: a white scheme in the registry"
scheme_colours ButtonFace "255 255 255" ButtonText "0 0 0" Window "255 255 255" WindowText "0 0 0" \
    ButtonShadow "128 128 128" ButtonHilight "192 192 192"
TALVANE_EXPECTED_SCHEME=white ctest --preset windows -R '^WindowTest\.TheSchemeOfTheRegistryAtTheStart$'
