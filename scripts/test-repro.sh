#!/usr/bin/env bash
# Reproducibility: the committed HEAD built twice with scripts/package.sh, in two clones at paths of different
# lengths, at least a minute apart, with another umask, time zone, locale and number of jobs. The two .deb, the two
# .msi, the two Linux programs and the two unstripped talvane.exe must be byte-identical; for each that is not,
# diffoscope's account of the difference is printed. The times they record must be the last commit's.
# Uncommitted changes are not in what it builds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh packaging  # and diffoscope
. scripts/version-lib.sh
version="$(version_h TALVANE_VERSION)"

work="$(mktemp -d /tmp/talvane-repro.XXXXXX)"
trap 'rm -rf "$work"' EXIT
first="$work/a"
second="$work/second-build/of/the/same/tree"

# copy_tree DIR: the committed HEAD in DIR, with its history's last commit (which gives every recorded time); a
# tree that is not a git work tree is copied as it is, without build/, its files' times kept.
copy_tree()
{
    mkdir -p "$1"
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
        git clone -q --no-checkout "$root" "$1"
        git -C "$1" checkout -q --detach "$(git rev-parse HEAD)"
    else
        tar -C "$root" --exclude=./build -cf - . | tar -C "$1" -xpf -
    fi
}
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
    echo "test-repro: uncommitted changes are left out: this builds the last commit"
fi

# build DIR UMASK TZ LOCALE JOBS
build()
{
    local dir="$1" log="$1.log" start=$SECONDS
    echo "test-repro: building in $dir (umask $2, TZ=$3, LC_ALL=$4, $5 jobs)"
    if ! (cd "$dir" && umask "$2" && env -u SOURCE_DATE_EPOCH TZ="$3" LC_ALL="$4" LANG="$4" \
        CMAKE_BUILD_PARALLEL_LEVEL="$5" bash scripts/package.sh) >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "test-repro: scripts/package.sh failed in $dir" >&2
        exit 1
    fi
    echo "test-repro: built in $((SECONDS - start)) s"
}

copy_tree "$first"
copy_tree "$second"
started=$SECONDS
build "$first" 0022 UTC0 C.UTF-8 2
# The clock must have moved on by a minute at least, so that any time taken from it shows.
if [ $((SECONDS - started)) -lt 61 ]; then
    sleep $((61 - (SECONDS - started)))
fi
build "$second" 0002 'ABC-13:45' C 6

. scripts/check-lib.sh

for file in "build/package/talvane_$(deb_version)_amd64.deb" "build/package/talvane-${version}-x64.msi" \
    build/deb/talvane build/windows/talvane.exe; do
    if [ ! -f "$first/$file" ] || [ ! -f "$second/$file" ]; then
        bad "$file: not made by both builds"
        continue
    fi
    a="$(sha256sum <"$first/$file" | cut -d ' ' -f 1)"
    b="$(sha256sum <"$second/$file" | cut -d ' ' -f 1)"
    if [ "$a" = "$b" ]; then
        ok "$file: both $a"
    else
        bad "$file: $a and $b"
        diffoscope --no-progress --text - "$first/$file" "$second/$file" 2>&1 | head -n 300 >&2 || true
    fi
done

# The times, from the first build (the second's are the same when its bytes are).
if commit_time="$(git -C "$first" log -1 --format=%ct 2>/dev/null)"; then
    at="$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')"
    deb="$first/build/package/talvane_$(deb_version)_amd64.deb"
    msi="$first/build/package/talvane-${version}-x64.msi"
    deb_times="$({ dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar -tv --full-time
        dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time; } | awk '{ print $4 " " $5 }' | sort -u)"
    check "every file in the .deb has the last commit's time, $at UTC" test "$deb_times" = "$at"
    msi_times="$(msiinfo export "$msi" _SummaryInformation | tr -d '\r' |
        awk -F '\t' '$1 == 12 || $1 == 13 { print $2 }' | sort -u)"
    check "the .msi was created and last saved then" test "$msi_times" = "${at//-//}"
    check "talvane.exe has it in its header, stripped and not" test \
        "$(pe_time "$first/build/windows/talvane.exe") $(pe_time "$first/build/windows/msi-stage/talvane.exe")" = \
        "$commit_time $commit_time"
else
    echo "test-repro: not a git work tree, so no commit time to check the recorded times against"
fi

if [ "$failures" -ne 0 ]; then
    echo "test-repro: $failures checks failed" >&2
    exit 1
fi
echo "test-repro: both builds gave the same bytes, in $SECONDS s"
