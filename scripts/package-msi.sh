#!/usr/bin/env bash
# Builds the Windows installer: cross-builds talvane.exe (preset "windows"), strips a copy and packs it with wixl
# into build/package/talvane-<version>-x64.msi, the version taken from app/version.h.
#   package-msi.sh [--version VERSION] [--output FILE] [--wxs FILE]
# The options are for the tests: another version of the same program, somewhere else, or another descriptor.
# Fails if wixl says anything at all: it leaves out what it does not support with only a warning or a message.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

version=""
output=""
wxs="$root/packaging/windows/talvane.wxs"
while [ $# -gt 0 ]; do
    case "$1" in
        --version) version="$2"; shift 2 ;;
        --output) output="$2"; shift 2 ;;
        --wxs) wxs="$(realpath "$2")"; shift 2 ;;
        *)
            echo "usage: $0 [--version VERSION] [--output FILE] [--wxs FILE]" >&2
            exit 2
            ;;
    esac
done

. scripts/version-lib.sh
name="$(version_h TALVANE_TITLE)"
version="${version:-$(version_h TALVANE_VERSION)}"
# Windows Installer compares major.minor.build; anything else it would misread.
if [ -z "$name" ] || ! [[ "$version" =~ ^[0-9]{1,3}\.[0-9]{1,3}(\.[0-9]{1,5})?$ ]]; then
    echo "package-msi: no usable title or version ('$name', '$version') in app/version.h or --version" >&2
    exit 1
fi
licence="$(head -n 1 LICENSE)"
copyright="$(grep -m 1 '^Copyright (c) ' LICENSE || true)"
publisher="$(sed -E 's/^Copyright \(c\) [0-9, -]+ //' <<<"$copyright")"
if [ -z "$licence" ] || [ -z "$publisher" ]; then
    echo "package-msi: no licence name or copyright line in LICENSE" >&2
    exit 1
fi

if [ -z "$output" ]; then
    output="$root/build/package/talvane-$version-x64.msi"
    mkdir -p build/package
    # Exactly one installer there, whatever the version was before.
    rm -f build/package/talvane-*-x64.msi
fi
output="$(realpath -m "$output")"

bash scripts/install-deps.sh packaging
cmake --preset windows
cmake --build --preset windows --target talvane

stage="$root/build/windows/msi-stage"
rm -rf "$stage"
mkdir -p "$stage"
# strip stamps the time into the PE header; the last commit's time makes the same tree give the same file.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}" \
    x86_64-w64-mingw32-strip -o "$stage/talvane.exe" build/windows/talvane.exe
cp build/windows/platform/win32/talvane.ico "$stage/talvane.ico"
cp LICENSE "$stage/LICENSE.txt"

log="$stage/wixl.log"
rm -f "$output.part"
mkdir -p "$(dirname "$output")"
if ! (cd "$stage" && wixl --arch x64 -D ProductName="$name" -D Version="$version" -D Publisher="$publisher" \
    -D Licence="$licence. $copyright" -D SourceDir=. -o "$output.part" "$wxs") >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$output.part"
    echo "package-msi: wixl failed" >&2
    exit 1
fi
if [ -s "$log" ]; then
    cat "$log" >&2
    rm -f "$output.part"
    echo "package-msi: wixl printed the above; every warning is taken as a failure" >&2
    exit 1
fi
mv "$output.part" "$output"
echo "package-msi: $output ($(stat -c %s "$output") bytes)"
