#!/usr/bin/env bash
# The Debian package's life cycle as a user meets it: apt installs it, the program starts from PATH and its
# System Info button starts the release's system information tool that the installed hive names, and then a tool
# named in an edited hive; remove keeps the edited hive, a reinstall and an upgrade keep it too, and purge leaves
# nothing of the package. Runs as root, as in CI; puts the machine back as it found it, even when a step fails;
# skips if a talvane package is on the machine already.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "$(id -u)" -ne 0 ]; then
    echo "test-deb: skipped: installing a package needs root"
    exit 0
fi
state() { dpkg-query -W -f='${db:Status-Abbrev}' talvane 2>/dev/null | tr -d ' ' || true; }
if [ -n "$(state)" ] && [ "$(state)" != un ]; then
    echo "test-deb: skipped: a talvane package is on this machine already (dpkg state '$(state)'); purge it first"
    exit 0
fi

bash scripts/package-deb.sh

. scripts/version-lib.sh
version="$(version_h TALVANE_VERSION)"
deb_version="$(deb_version)"
deb="$root/build/package/talvane_${deb_version}_amd64.deb"
[ -f "$deb" ] || { echo "test-deb: no $deb" >&2; exit 1; }

. scripts/xvfb-lib.sh
work="$(mktemp -d)"
log="$work/apt.log"
installed_by_us=0
cleanup()
{
    local status=$?
    stop_pid "$TALVANE_PID"
    stop_xvfb
    if [ "$installed_by_us" -eq 1 ] && [ -n "$(state)" ] && [ "$(state)" != un ]; then
        apt_get purge talvane || status=1
    fi
    # What the first install brought in, and nothing that was there before.
    local pulled=() package
    if [ -s "$work/pulled" ]; then
        while read -r package; do
            if dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^i'; then
                pulled+=("$package")
            fi
        done <"$work/pulled"
    fi
    if [ ${#pulled[@]} -gt 0 ]; then
        echo "test-deb: removing what the install brought in: ${pulled[*]}"
        apt_get purge "${pulled[@]}" || status=1
    fi
    if [ "$status" -ne 0 ] && [ -s "$log" ]; then
        echo "test-deb: the last apt output:" >&2
        tail -n 30 "$log" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

apt_get()
{
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=300 "$@" >>"$log" 2>&1
}
fail()
{
    echo "test-deb: FAILED: $*" >&2
    exit 1
}
ok() { echo "test-deb: ok: $*"; }

# ---- install ----
# What apt would bring in beside the package, so that the end can take exactly that away again.
DEBIAN_FRONTEND=noninteractive apt-get install -s -q "$deb" >"$work/simulated" 2>&1 ||
    { cat "$work/simulated" >&2; fail "apt-get cannot install $deb"; }
sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/simulated" | grep -vx talvane >"$work/pulled" || true
# Which of the package's paths the machine has already (/usr, /usr/share/man/man1, ...): purge leaves those.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/contents"
while read -r path; do
    if [ -e "$path" ]; then echo "$path"; fi
done <"$work/contents" >"$work/there_before"

installed_by_us=1
apt_get install "$deb" || fail "apt-get install $deb"
[ "$(state)" = ii ] || fail "after apt-get install, dpkg state is '$(state)'"
ok "apt-get install ./build/package/$(basename "$deb")"

[ "$(command -v talvane)" = /usr/bin/talvane ] || fail "talvane on PATH is '$(command -v talvane || true)'"
[ "$(dpkg -S /usr/bin/talvane)" = "talvane: /usr/bin/talvane" ] || fail "/usr/bin/talvane is not the package's"
ok "talvane on PATH: /usr/bin/talvane"

dpkg -L talvane >"$work/listed"
outside="$(grep -v -x -e '/\.' -e /usr -e '/usr/.*' -e /etc -e /etc/talvane -e '/etc/talvane/.*' "$work/listed" || true)"
[ -z "$outside" ] || fail "files outside /usr and /etc/talvane: $outside"
for path in /usr/bin/talvane /usr/share/applications/talvane.desktop /usr/share/icons/hicolor/32x32/apps/talvane.png \
    /usr/share/man/man1/talvane.1.gz /usr/share/doc/talvane/copyright /usr/share/doc/talvane/changelog.gz \
    /etc/talvane/hklm.reg; do
    grep -qx "$path" "$work/listed" || fail "the package lacks $path"
    [ -f "$path" ] || fail "$path is listed but not installed"
done
[ "$(dpkg-query -W -f='${Conffiles}' talvane | awk 'NF { print $1 }')" = /etc/talvane/hklm.reg ] ||
    fail "the conffiles are '$(dpkg-query -W -f='${Conffiles}' talvane)'"
depends="$(dpkg-query -W -f='${Depends}' talvane)"
recommends="$(dpkg-query -W -f='${Recommends}' talvane)"
for want in qt6-qpa-plugins libqt6widgets6 libc6; do
    [[ ", $depends," == *", $want"[\ ,t]* ]] || fail "Depends lacks $want: $depends"
done
# The Qt ABI it asks for is that of the Qt the installed program runs with.
abi="$(grep -oE 'qt6-base(-private)?-abi \(= [^)]+\)' <<<"$depends")" || fail "Depends names no Qt ABI: $depends"
qt_gui="$(ldd /usr/bin/talvane | awk '$1 ~ /^libQt6Gui\.so/ { print $3 }')"
qt_package="$(dpkg -S "$(readlink -f "$qt_gui")" | cut -d : -f 1)"
qt_version="$(dpkg-query -W -f='${Version}' "$qt_package" | sed 's/^[0-9]*://; s/[+~-].*//')"
[[ "$abi" == *"(= $qt_version)" ]] || fail "Depends has $abi, but the program runs with Qt $qt_version ($qt_package)"
# Each release's package has its own version, above the one of the release before and the one of no release.
[ "$(dpkg-query -W -f='${Version}' talvane)" = "$deb_version" ] || fail "installed $(dpkg-query -W -f='${Version}' talvane)"
release="${deb_version##*+deb}"
dpkg --compare-versions "$deb_version" gt "$version" &&
    dpkg --compare-versions "$deb_version" gt "$version+deb$((release - 1))" ||
    fail "$deb_version does not sort above $version and $version+deb$((release - 1))"
# The tool the shipped hive names is recommended, by the package that has it.
named="$(sed -n 's/^"PATH"="\(.*\)"\r\?$/\1/p' /etc/talvane/hklm.reg)"
[ -n "$named" ] || fail "the installed hive names no tool"
[ -x "$named" ] || fail "the installed hive names $named, which apt did not install (Recommends: $recommends)"
tool_package="$(dpkg -S "$named" | cut -d : -f 1)"
[ "$recommends" = "$tool_package, qt6-wayland" ] ||
    fail "Recommends: $recommends; the hive's $named is in $tool_package"
ok "files under /usr and /etc/talvane only; hive a conffile; version $deb_version; Depends: $depends;" \
    "Recommends: $recommends"

desktop=/usr/share/applications/talvane.desktop
report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
grep -qx "/usr/share/icons/hicolor/[0-9]*x[0-9]*/apps/$icon.png" "$work/listed" ||
    fail "the desktop entry's Icon=$icon names no icon that the package installs"
ok "desktop entry valid; Icon=$icon is installed"

metainfo="$(grep '^/usr/share/metainfo/.' "$work/listed")" || fail "the package has no metainfo"
[ "$(wc -l <<<"$metainfo")" -eq 1 ] || fail "more than one metainfo: $metainfo"
id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
launchable="$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
[ "$metainfo" = "/usr/share/metainfo/$id.metainfo.xml" ] && [[ "$id" == *.*.* ]] ||
    fail "the metainfo $metainfo has the ID '$id'"
[ "$launchable" = "$(basename "$desktop")" ] || fail "metainfo launchable '$launchable' is not $desktop"
report="$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1)" || fail "appstreamcli validate: $report"
! grep -qE '^[EW]: ' <<<"$report" || fail "appstreamcli validate: $report"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo names no release $version"
zcat /usr/share/man/man1/talvane.1.gz | grep -q "^\.TH TALVANE 1 .*\"Talvane $version\"" ||
    fail "the man page is not talvane(1) of $version"
ok "metainfo $id launches the desktop entry, no error or warning from appstreamcli; man page talvane(1) of $version"

# ---- the installed program, with the hive as installed, then edited as a user would ----
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
start_xvfb

# pids_of PROGRAM: the processes that run PROGRAM.
pids_of()
{
    local exe want
    want="$(readlink -f "$1")"
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$want" ] && { exe="${exe#/proc/}"; echo "${exe%/exe}"; }
    done
    return 0
}
[ -z "$(pids_of "$named")" ] || fail "$named runs already: $(pids_of "$named")"
talvane &
TALVANE_PID=$!
main="$(wait_for_window "$TALVANE_PID" "^Talvane ${version//./\\.}\$" 30)" || fail "no window 'Talvane $version'"
xdotool windowfocus --sync "$main"
choose_help_about
about="$(wait_for_window "$TALVANE_PID" "^About Talvane ${version//./\\.}\$" 10)" || fail "no About box"
xdotool windowfocus --sync "$about"
xdotool key alt+s
for _ in $(seq 100); do
    tool_pids="$(pids_of "$named")"
    [ -z "$tool_pids" ] || break
    sleep 0.1
done
[ -n "$tool_pids" ] || fail "About > System Info started no $named, which the installed hive names"
for pid in $tool_pids; do kill "$pid" 2>/dev/null || true; done
ok "About > System Info started $named of $tool_package, as the installed hive names"
stop_pid "$TALVANE_PID"
TALVANE_PID=""

hive=/etc/talvane/hklm.reg
tool="$work/sysinfo-marker"
printf '#!/bin/sh\necho "$0" >"$0.ran"\n' >"$tool"
chmod 755 "$tool"
grep -q '^"PATH"=' "$hive" || fail "the installed hive has no PATH value"
# The hive keeps its CRLF line ends.
sed -i "s|^\"PATH\"=.*|\"PATH\"=\"$tool\"\r|" "$hive"
grep -q "^\"PATH\"=\"$tool\"" "$hive" || fail "editing $hive"
edited="$(sha256sum <"$hive")"

talvane &
TALVANE_PID=$!
main="$(wait_for_window "$TALVANE_PID" "^Talvane ${version//./\\.}\$" 30)" || fail "no window 'Talvane $version'"
ok "the installed program opens 'Talvane $version'"
system_info_from_about "$TALVANE_PID" "$main" "Talvane $version" "$tool.ran" ||
    fail "System Info did not start the tool that $hive names"
[ "$(cat "$tool.ran")" = "$tool" ] || fail "the tool was started as '$(cat "$tool.ran")'"
wait_for_window "$TALVANE_PID" "^About Talvane ${version//./\\.}\$" 2 >/dev/null || fail "the About box closed"
ok "About > System Info started $tool, named in the edited hive; the box stays open"
stop_pid "$TALVANE_PID"
TALVANE_PID=""
stop_xvfb

# ---- remove, reinstall, upgrade, purge ----
apt_get remove talvane || fail "apt-get remove talvane"
[ "$(state)" = rc ] || fail "after remove, dpkg state is '$(state)'"
[ ! -e /usr/bin/talvane ] || fail "remove left /usr/bin/talvane"
[ "$(sha256sum <"$hive")" = "$edited" ] || fail "remove did not keep the edited $hive"
ok "apt-get remove: the program is gone, the edited hive kept"

apt_get install "$deb" || fail "reinstalling $deb"
[ "$(state)" = ii ] || fail "after the reinstall, dpkg state is '$(state)'"
[ "$(sha256sum <"$hive")" = "$edited" ] || fail "the reinstall did not keep the edited $hive"
ok "reinstall: the edited hive kept"

# The same package under a later version stands in for the next release.
(cd build/deb && cpack -G DEB -B "$work/upgrade" -D CPACK_PACKAGE_VERSION="$deb_version+1" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "building the upgrade package"; }
apt_get install "$work/upgrade/talvane_${deb_version}+1_amd64.deb" || fail "upgrading to $deb_version+1"
[ "$(dpkg-query -W -f='${Version}' talvane)" = "$deb_version+1" ] || fail "the upgrade did not take"
[ "$(sha256sum <"$hive")" = "$edited" ] || fail "the upgrade did not keep the edited $hive"
ok "upgrade to $deb_version+1: the edited hive kept"

dpkg -L talvane >"$work/listed"
apt_get purge talvane || fail "apt-get purge talvane"
[ -z "$(state)" ] || [ "$(state)" = un ] || fail "after purge, dpkg state is '$(state)'"
left=()
while read -r path; do
    if [ "$path" != /. ] && [ -e "$path" ] && ! grep -qx "$path" "$work/there_before"; then left+=("$path"); fi
done <"$work/listed"
[ ${#left[@]} -eq 0 ] || fail "purge left: ${left[*]}"
ok "apt-get purge: nothing left of the $(wc -l <"$work/listed") paths dpkg -L listed, but the shared folders"
