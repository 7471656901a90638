#!/usr/bin/env bash
# Builds the Windows installer: cross-builds talvane.exe (preset "windows"), strips a copy and packs it with wixl
# into build/package/talvane-<version>-x64.msi, the version taken from app/version.h.
#   package-msi.sh [--version VERSION] [--output FILE] [--wxs FILE]
# The options are for the tests: another version of the same program, somewhere else, or another descriptor.
# Fails if wixl says anything at all: it leaves out what it does not support with only a warning or a message.
# The same commit gives the same bytes: every time in the package is the last commit's, the product code is fixed
# by the version and the package code by the package's content (see packaging/windows/README.md).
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

upgrade_code="$(sed -n 's/.*UpgradeCode="\([0-9A-Fa-f-]\{36\}\)".*/\1/p' "$wxs")"
if [ -z "$upgrade_code" ]; then
    echo "package-msi: no UpgradeCode in $wxs" >&2
    exit 1
fi

# name_uuid NAMESPACE NAME: the name-based UUID (version 5, SHA-1) of NAME in NAMESPACE, braced, in capitals.
name_uuid()
{
    local namespace="${1//[\{\}-]/}" hash
    hash="$({ printf "$(sed 's/../\\x&/g' <<<"$namespace")"; printf '%s' "$2"; } | sha1sum)"
    # The version in the high four bits of byte 6, the variant (binary 10) in the high two of byte 8.
    hash="${hash:0:12}$(printf %02x $(((0x${hash:12:2} & 0x0f) | 0x50)))${hash:14:2}$(
        printf %02x $(((0x${hash:16:2} & 0x3f) | 0x80)))${hash:18:14}"
    printf '{%s-%s-%s-%s-%s}\n' "${hash:0:8}" "${hash:8:4}" "${hash:12:4}" "${hash:16:4}" "${hash:20:12}" |
        tr a-f A-F
}
# One product code per version and platform: a rebuild of a version is the same product to Windows Installer, a
# new version a new one that the upgrade rule replaces the old with.
product_code="$(name_uuid "$upgrade_code" "$name $version x64")"

SOURCE_DATE_EPOCH="$(source_date_epoch)"
export SOURCE_DATE_EPOCH
# Read as local time by the cab writer and by libmsi.
export TZ=UTC

bash scripts/install-deps.sh packaging
cmake --preset windows
# ld stamps SOURCE_DATE_EPOCH into the PE header, but make relinks only when an input changed: a program linked
# at another commit is linked again.
if [ -f build/windows/talvane.exe ] && [ "$(pe_time build/windows/talvane.exe)" != "$SOURCE_DATE_EPOCH" ]; then
    rm build/windows/talvane.exe
fi
cmake --build --preset windows --target talvane -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}"

stage="$root/build/windows/msi-stage"
rm -rf "$stage"
mkdir -p "$stage"
# strip stamps the time into the PE header again.
x86_64-w64-mingw32-strip -o "$stage/talvane.exe" build/windows/talvane.exe
cp build/windows/platform/win32/talvane.ico "$stage/talvane.ico"
cp LICENSE "$stage/LICENSE.txt"
# The cab keeps each file's modification time.
touch -d "@$SOURCE_DATE_EPOCH" "$stage/talvane.exe" "$stage/talvane.ico" "$stage/LICENSE.txt"

log="$stage/wixl.log"
rm -f "$output.part"
mkdir -p "$(dirname "$output")"
if ! (cd "$stage" && wixl --arch x64 -D ProductName="$name" -D Version="$version" -D ProductCode="$product_code" \
    -D Publisher="$publisher" -D Licence="$licence. $copyright" -D SourceDir=. -o "$output.part" "$wxs") \
    >"$log" 2>&1; then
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

# wixl gives the package a random package code and the clock's times, and cannot be told otherwise: rewrite them.
# set_summary CODE: the package code CODE, created and last saved at SOURCE_DATE_EPOCH.
summary_time="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y/%m/%d %H:%M:%S')"
set_summary()
{
    msiinfo export "$output.part" _SummaryInformation | tr -d '\r' |
        awk -F '\t' -v OFS='\t' -v code="$1" -v time="$summary_time" '
            NR > 3 && $1 == 9 { $2 = code }
            NR > 3 && ($1 == 12 || $1 == 13) { $2 = time }
            { print }' >"$stage/_SummaryInformation.idt"
    msibuild "$output.part" -i "$stage/_SummaryInformation.idt"
    if ! msiinfo export "$output.part" _SummaryInformation | tr -d '\r' | grep -qxF "9"$'\t'"$1"; then
        echo "package-msi: the package code was not rewritten" >&2
        rm -f "$output.part"
        exit 1
    fi
}
# The package code names the package's content: a hash of the package with the code blanked. Two packages that
# differ in anything get different codes; the same content gets the same one.
set_summary "{00000000-0000-0000-0000-000000000000}"
set_summary "$(name_uuid "$product_code" "$(sha256sum <"$output.part" | cut -d ' ' -f 1)")"
mv "$output.part" "$output"
echo "package-msi: $output ($(stat -c %s "$output") bytes)"
