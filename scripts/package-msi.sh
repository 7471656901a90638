#!/usr/bin/env bash
# Builds the Windows installer build/package/talvane-<version>-x64.msi: the target talvane_msi of the preset
# "windows" (packaging/windows), which cross-builds talvane.exe, strips a copy and packs it with wixl.
#   package-msi.sh [--version VERSION] [--output FILE] [--wxs FILE]
# The options are for the tests: another version of the same program, somewhere else, or another descriptor.
# The same commit gives the same bytes (see packaging/windows/README.md).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

unset TALVANE_MSI_VERSION TALVANE_MSI_OUTPUT TALVANE_MSI_WXS
while [ $# -gt 0 ]; do
    case "$1" in
        --version) export TALVANE_MSI_VERSION="$2"; shift 2 ;;
        --output) export TALVANE_MSI_OUTPUT="$(realpath -m "$2")"; shift 2 ;;
        --wxs) export TALVANE_MSI_WXS="$(realpath "$2")"; shift 2 ;;
        *)
            echo "usage: $0 [--version VERSION] [--output FILE] [--wxs FILE]" >&2
            exit 2
            ;;
    esac
done

. scripts/version-lib.sh
if [ -z "${TALVANE_MSI_OUTPUT:-}" ]; then
    mkdir -p build/package
    # Exactly one installer there, whatever the version was before.
    rm -f build/package/talvane-*-x64.msi
    export TALVANE_MSI_OUTPUT="$root/build/package/talvane-${TALVANE_MSI_VERSION:-$(version_h TALVANE_VERSION)}-x64.msi"
fi

SOURCE_DATE_EPOCH="$(source_date_epoch)"
export SOURCE_DATE_EPOCH

bash scripts/install-deps.sh packaging
cmake --preset windows >/dev/null
# ld stamps SOURCE_DATE_EPOCH into the PE header, but make relinks only when an input changed: a program linked
# at another commit is linked again.
if [ -f build/windows/talvane.exe ] && [ "$(pe_time build/windows/talvane.exe)" != "$SOURCE_DATE_EPOCH" ]; then
    rm build/windows/talvane.exe
fi
cmake --build --preset windows --target talvane_msi -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}"
