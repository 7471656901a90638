#!/usr/bin/env bash
# Builds the Debian package build/package/talvane_<version>+deb<release>_amd64.deb from the install rules with CPack:
# the program built with Debian's hardening flags for the prefix /usr, the install layout checked, then lintian,
# which must find no error and no warning. The same commit gives the same bytes
# (see tests/system/packages/test_repro.py).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/version-lib.sh
# CPack's DEB generator takes every time it writes from here.
SOURCE_DATE_EPOCH="$(source_date_epoch)"
export SOURCE_DATE_EPOCH
deb_version="$(deb_version)"

bash scripts/install-deps.sh packaging

build="$root/build/deb"
out="$root/build/package"

# What a Debian build would use; the preprocessor flags go with the compiler's, since CMake has no place of
# their own. Run from the top of the tree, so that the file prefix map leaves no path of this machine behind.
# All of its hardening, so that the symbols are bound at start too (-z now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# The preset "deb" (CMakePresets.json): the prefix /usr, no tests, the hive that the package installs and, in it, the
# system information tool of this release, whatever an earlier configure of this tree chose. What only this
# machine knows comes from here.
cmake --preset deb -DTALVANE_DEB_VERSION="$deb_version" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}"

cmake -DBUILD_DIR="$build" -DSTAGE="$build/install_check" -DPREFIX=/usr -DBINDIR=bin -DDATADIR=share \
    -DSYSCONFDIR=etc -P cmake/check_install.cmake

rm -rf "$build/cpack"
# CPack's ar writer gives each member the mode of the file it has just written, so the umask would show.
(umask 0022 && cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)
debs=("$build"/cpack/talvane_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ "${debs[0]}" != "$build/cpack/talvane_${deb_version}_amd64.deb" ]; then
    echo "package-deb: cpack made ${#debs[@]} packages: ${debs[*]}, not talvane_${deb_version}_amd64.deb" >&2
    exit 1
fi
# Without the ABI of the Qt it was built against, the package would install beside any other Qt.
depends="$(dpkg-deb -f "${debs[0]}" Depends)"
if ! grep -Eq '(^|, )qt6-base(-private)?-abi \(= [^)]+\)(,|$)' <<<"$depends"; then
    echo "package-deb: the package depends on no Qt ABI: $depends" >&2
    exit 1
fi
mkdir -p "$out"
# Only ours: the Windows installer lives here too.
rm -f "$out"/talvane_*.deb
deb="$out/$(basename "${debs[0]}")"
cp "${debs[0]}" "$deb"

echo "package-deb: lintian"
as_root=()
if [ "$(id -u)" -eq 0 ]; then
    as_root=(--allow-root)
fi
lintian "${as_root[@]}" --fail-on error,warning --display-info --tag-display-limit 0 "$deb"
echo "package-deb: $deb ($(stat -c %s "$deb") bytes)"
