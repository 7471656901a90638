#!/usr/bin/env bash
# Installs the Debian 13 or 12 packages that building and testing need, only those not installed yet.
#   install-deps.sh [linux|run|windows|sanitizers|desktops|packaging|all]     (default: linux)
# run: linux, and the system information tool that the shipped hive names, for the About box's button
# desktops: the window managers and the Wayland compositor that the windows are tested under
# packaging: what builds and checks the Debian package and the Windows installer, and compares two builds
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# qt6-base-private-dev: the test driver closes windows through Qt's platform interface, whose headers are private
# dbus-daemon, dbus-session-bus-common, dbus-bin: the session bus of its own that each display gets
# at-spi2-core, python3-pyatspi, libglib2.0-bin (gdbus): the AT-SPI tests, on buses of their own
# orca: the screen reader whose words the AT-SPI tests check
# python3-pytest, python3-pytest-xdist, python3-xlib: the system tests (tests/system), which read windows through Xlib
# qt6ct: the Qt tests under a platform theme's black palette, as a user sets one
linux=(cmake g++ make pkg-config qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-wayland libwayland-dev
    wayland-protocols plasma-wayland-protocols libgtest-dev
    libgmock-dev libbenchmark-dev libxcb1-dev xvfb xdotool x11-utils x11-xserver-utils imagemagick desktop-file-utils
    dbus-daemon dbus-session-bus-common dbus-bin at-spi2-core python3-pyatspi libglib2.0-bin python3-pytest
    python3-pytest-xdist python3-xlib qt6ct orca)
# xserver-xorg-core, xserver-xorg-video-dummy: an X server with two monitors that Wine sees (test-windows.sh)
# xvfb, x11-utils, xdotool, openbox: the Windows tests on X11, with and without a window manager
windows=(g++-mingw-w64-x86-64 wine wine64 fonts-wine xserver-xorg-core xserver-xorg-video-dummy xvfb x11-utils xdotool
    openbox)
# The unversioned names follow each release's default clang (14 on Debian 12, 19 on 13).
sanitizers=(clang libclang-rt-dev)
# sway, grim: two Wayland outputs of different scale, and the compositor's image of each
desktops=(openbox xfwm4 mutter kwin-x11 kwin-wayland kwin-style-breeze weston sway grim xvfb xdotool python3-dbus)
packaging=(dpkg-dev fakeroot file lintian appstream wixl msitools diffoscope-minimal)
# piuparts, autopkgtest: the package checked in a clean root and as an installed package's own tests. Without their
# Recommends: piuparts' would bring adequate, whose apt hook runs in every root made on the machine and breaks them.
# debootstrap, which piuparts makes its roots with: only one of its alternatives, and apt may take the other.
packaging_alone=(piuparts autopkgtest debootstrap)

# The one name that differs between the releases: the system information tool's package.
release="$(. /etc/os-release && echo "${ID:-?} ${VERSION_ID:-}" | sed 's/ $//')"
known="$(awk '/^[0-9]/ { printf "%s%s", sep, $1; sep = ", " }' "$root/packaging/linux/sysinfo-tools")"
sysinfo_tool=()
case "$release" in
    debian\ *) mapfile -t sysinfo_tool < <(awk -v v="${release#debian }" '$1 == v { print $2 }' \
        "$root/packaging/linux/sysinfo-tools") ;;
esac
if [ ${#sysinfo_tool[@]} -eq 0 ]; then
    echo "install-deps: this is $release (/etc/os-release), a release it does not know; it knows Debian $known." \
        "The names it asks apt for are those of both; it knows no system information tool here." >&2
fi

case "${1:-linux}" in
    linux) wanted=("${linux[@]}") ;;
    run)
        if [ ${#sysinfo_tool[@]} -eq 0 ]; then
            echo "install-deps: install a system information tool yourself and configure with" \
                "-DTALVANE_SYSINFO_TOOL=/path/to/it" >&2
            exit 1
        fi
        wanted=("${linux[@]}" "${sysinfo_tool[@]}")
        ;;
    windows) wanted=("${windows[@]}") ;;
    sanitizers) wanted=("${sanitizers[@]}") ;;
    desktops) wanted=("${desktops[@]}") ;;
    packaging) wanted=("${linux[@]}" "${windows[@]}" "${packaging[@]}" "${packaging_alone[@]}") ;;
    all) wanted=("${linux[@]}" "${windows[@]}" "${sanitizers[@]}" "${desktops[@]}" "${packaging[@]}"
        "${packaging_alone[@]}") ;;
    *)
        echo "usage: $0 [linux|run|windows|sanitizers|desktops|packaging|all]" >&2
        exit 2
        ;;
esac

# Installed, also while its triggers wait for another package's run of them (an apt beside this one may be at that
# step). A package left unpacked or half-configured is missing: apt-get install configures it.
missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null |
            grep -Eq '^install ok (installed|triggers-pending|triggers-awaited)$'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything for '${1:-linux}' is installed"
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt on the machine (an upgrade, another checkout's install) holds its locks a while: wait for them.
lock_wait=900
apt=(apt-get -o DPkg::Lock::Timeout=$lock_wait)
# apt-get update waits for no lock (the timeout is dpkg's): while another apt holds the package lists' lock, it runs
# again, saying so, for as long as an install would wait.
update() {
    local waited=0 out
    while true; do
        if out=$("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" update -q 2>&1); then
            printf '%s\n' "$out"
            return 0
        fi
        printf '%s\n' "$out"
        if ! grep -q "Could not get lock /var/lib/apt/lists/lock" <<<"$out" || [ "$waited" -ge "$lock_wait" ]; then
            return 1
        fi
        echo "install-deps: another apt holds the package lists' lock; waiting for it"
        sleep 5
        waited=$((waited + 5))
    done
}
update
alone=()
with_recommends=()
for package in "${missing[@]}"; do
    if [[ " ${packaging_alone[*]} " == *" $package "* ]]; then alone+=("$package"); else with_recommends+=("$package"); fi
done
if [ ${#with_recommends[@]} -gt 0 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -q "${with_recommends[@]}"
fi
if [ ${#alone[@]} -gt 0 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -q --no-install-recommends "${alone[@]}"
fi
