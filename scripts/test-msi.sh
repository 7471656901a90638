#!/usr/bin/env bash
# The Windows installer's life cycle as a user meets it, in a fresh 64-bit Wine prefix that is removed afterwards:
# silent install; the files, the Start-menu shortcut and the Add/Remove Programs entry; the window from the
# installed program and from the shortcut (on a private Xvfb); a rebuild of the same version, a different package
# of the same product, over it to still one entry, and its removal leaving nothing; an upgrade by a newer build to
# one entry; the older build then refused; silent uninstall leaving no file and no registry key of ours. Also:
# package-msi.sh fails when wixl warns, and the product code is the one the version fixes. Builds the installer
# with scripts/package-msi.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh packaging  # wixl, Wine and its fonts, Xvfb, xdotool
bash scripts/package-msi.sh

. scripts/version-lib.sh
version="$(version_h TALVANE_VERSION)"
# The next minor version, written with as many digits: 5.01 -> 5.02.
newer="$(awk -v v="$version" 'BEGIN { split(v, p, "."); printf "%d.%0*d\n", p[1], length(p[2]), p[2] + 1 }')"
msi="$root/build/package/talvane-$version-x64.msi"

. scripts/wine-lib.sh
. scripts/xvfb-lib.sh
work="$(mktemp -d /tmp/talvane-msi.XXXXXX)"
cleanup()
{
    remove_prefix
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
newer_msi="$work/talvane-$newer-x64.msi"
rebuilt_msi="$work/rebuilt/talvane-$version-x64.msi"
# What went into the package, kept: the other builds below stage theirs in the same place.
stage="$work/stage"
cp -r "$root/build/windows/msi-stage" "$stage"

. scripts/check-lib.sh

echo "test-msi: the guard against wixl's warnings"
# with_attribute ATTRIBUTES OUT: the package's source with ATTRIBUTES added to its MajorUpgrade.
with_attribute() { sed "s/<MajorUpgrade /<MajorUpgrade $1 /" packaging/windows/talvane.wxs >"$2"; }
# wixl_skips ATTRIBUTE: whether the wixl in use leaves ATTRIBUTE="yes" of MajorUpgrade out, which it says as it
# does so; asked of wixl itself, on the staged files, with stand-in values.
wixl_skips()
{
    with_attribute "$1=\"yes\"" "$work/probe.wxs"
    (cd "$stage" && wixl --arch x64 -D ProductName=Talvane -D Version="$version" -D ProductCode="{$upgrade_code}" \
        -D Publisher=probe -D Licence=probe -D SourceDir=. -o "$work/probe.msi" "$work/probe.wxs") 2>&1 |
        grep -q "no property named '$1'"
}
upgrade_code="7F1E92BA-6E8B-4654-A32C-893DF550728E"
# An attribute of MajorUpgrade that this wixl skips: older ones skip AllowSameVersionUpgrades, newer ones honour it.
skipped=""
for attribute in AllowSameVersionUpgrades IgnoreRemoveFailure MigrateFeatures; do
    if wixl_skips "$attribute"; then skipped="$attribute" && break; fi
done
if [ -z "$skipped" ]; then
    echo "test-msi: skipped: this wixl skips none of the attributes tried, so none makes it warn"
else
    with_attribute "$skipped=\"yes\"" "$work/warns.wxs"
    if bash scripts/package-msi.sh --wxs "$work/warns.wxs" --output "$work/warns.msi" >"$work/warns.log" 2>&1; then
        bad "package-msi.sh succeeded with $skipped, which wixl skips"
    elif [ -e "$work/warns.msi" ] || ! grep -q 'every warning is taken as a failure' "$work/warns.log"; then
        bad "package-msi.sh failed otherwise than on the warning, or left $work/warns.msi"
    else
        ok "package-msi.sh fails and writes nothing when wixl warns (on $skipped, which this wixl skips)"
    fi
fi
if ! wixl_skips AllowSameVersionUpgrades; then
    # Honoured, it gives a rule that finds the same version, both bounds included (256 + 512).
    with_attribute 'AllowSameVersionUpgrades="yes"' "$work/same.wxs"
    if bash scripts/package-msi.sh --wxs "$work/same.wxs" --output "$work/same.msi" >"$work/same.log" 2>&1 &&
        msiinfo export "$work/same.msi" Upgrade | tr -d '\r' |
        awk -F '\t' -v v="$version" '$2 == v && $3 == v && int($5 / 256) % 4 == 3 { found = 1 } END { exit !found }'
    then
        ok "this wixl honours AllowSameVersionUpgrades: package-msi.sh builds it with a rule for $version itself"
    else
        bad "this wixl says nothing of AllowSameVersionUpgrades, yet no package with a rule for $version came of it"
        cat "$work/same.log" >&2
    fi
fi
# The same version made a day later: another package of the same product.
SOURCE_DATE_EPOCH="$(($(source_date_epoch) + 86400))" bash scripts/package-msi.sh --output "$rebuilt_msi" >/dev/null
cp "$root/build/windows/msi-stage/talvane.exe" "$work/rebuilt/talvane.exe"
bash scripts/package-msi.sh --version "$newer" --output "$newer_msi" >/dev/null
echo "test-msi: $msi ($(stat -c %s "$msi") bytes), a rebuild of it a day later and a $newer build"
msiinfo suminfo "$msi" >"$work/suminfo.txt"
check "the package is for x64" grep -qxF -e 'Template: x64;1033' "$work/suminfo.txt"
check "the package names its licence" \
    grep -qxF 'Comments: MIT License. Copyright (c) 2026 The Talvane developers' "$work/suminfo.txt"

# product_code MSI, package_code MSI
product_code_of() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
package_code_of() { msiinfo export "$1" _SummaryInformation | tr -d '\r' | sed -n 's/^9\t//p'; }
# The name-based UUID (version 5) of "Talvane VERSION x64" under the upgrade code, by another implementation.
expected_code()
{
    python3 -c 'import sys, uuid; print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
        "$upgrade_code" "Talvane $1 x64"
}
check "the upgrade rules are the upgrade code's, $upgrade_code" \
    test "$(msiinfo export "$msi" Upgrade | tail -n +4 | cut -f 1 | sort -u | tr -d '\r')" = "{$upgrade_code}"
for case in "the package|$version|$msi" "its rebuild|$version|$rebuilt_msi" "the $newer build|$newer|$newer_msi"; do
    IFS='|' read -r what of package <<<"$case"
    check "the product code of $what is the one of version $of, $(expected_code "$of")" \
        test "$(product_code_of "$package")" = "$(expected_code "$of")"
done
package_code="$(package_code_of "$msi")"
rebuilt_package_code="$(package_code_of "$rebuilt_msi")"
if ! cmp -s "$msi" "$rebuilt_msi" && [ -n "$package_code" ] && [ "$package_code" != "$rebuilt_package_code" ]; then
    ok "the rebuild is another package, with another package code ($package_code, $rebuilt_package_code)"
else
    bad "the rebuild is another package, with another package code ($package_code, $rebuilt_package_code)"
fi

x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -municode -static \
    tests/msi/shortcut_info.cpp -lole32 -luuid -o "$work/shortcut_info.exe"

make_prefix null

# ---- the registry and the files, as text ----

# The whole registry, one "KEY<tab>VALUE" line per value and a "KEY<tab>" line per key without values, with
# continued lines joined.
registry()
{
    local out="$1"
    rm -f "$work/export.reg"
    "$WINE" regedit /E "$(winepath_of "$work/export.reg")" >/dev/null 2>&1
    settle
    iconv -f UTF-16 -t UTF-8 "$work/export.reg" | tr -d '\r' | awk '
        function flush() { if (key != "" && !values) print key "\t" }
        /^\[/ { flush(); key = substr($0, 2, length($0) - 2); values = 0; next }
        key == "" || $0 == "" { next }
        {
            line = $0
            while (line ~ /\\$/ && (getline more) > 0) { sub(/\\$/, "", line); sub(/^ +/, "", more); line = line more }
            print key "\t" line
            values = 1
        }
        END { flush() }' >"$out"
    [ -s "$out" ] || { echo "test-msi: regedit exported no registry" >&2; return 1; }
}

winepath_of() { echo "Z:${1//\//\\}"; }

# Every file and folder of drive C, by path.
files() { (cd "$WINEPREFIX/drive_c" && find . -mindepth 1 | LC_ALL=C sort) >"$1"; }

# value FILE KEY NAME: the data of one value, as regedit writes it ("text" with its quotes, dword:0000001).
value()
{
    KEY="$2" NAME="\"$3\"=" awk -F '\t' '
        tolower($1) == tolower(ENVIRON["KEY"]) && index($2, ENVIRON["NAME"]) == 1 {
            print substr($2, length(ENVIRON["NAME"]) + 1) }' "$1"
}

# Wine's own changing state, left out of the before-and-after comparison, and nothing else:
# - Wine's graphics driver registers the display adapter and the monitors anew on every start;
# - Windows Installer keeps its empty registration keys and its package folder once it has run, as Windows does;
# - Wine lists the host's fonts under its font keys, and a colour font there comes and goes between runs;
# - Wine 10 writes the display driver's date anew at every start (DriverDateData of the display adapter, whose key
#   it exports under ControlSet001), and the processors' measured speed ("~MHz") now and then.
# A key of ours under any of these, or a value in those empty keys, still shows; so does any other value there.
volatile_keys='^HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\'
volatile_keys+='\{4D36E96(8|E)-E325-11CE-BFC1-08002BE10318\}(\\[0-9]{4})?'$'\t'
installer_keys='^HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer(\\(Features|Products|UpgradeCodes))?'
installer_keys+='|Microsoft\\Windows\\CurrentVersion\\Installer\\'
installer_keys+='(UpgradeCodes|UserData(\\S-1-5-18(\\(Components|Products))?)?))'
installer_keys+=$'\t$'
churned_values='^HKEY_LOCAL_MACHINE\\System\\(CurrentControlSet|ControlSet[0-9]{3})\\Control\\Class\\'
churned_values+='\{4D36E968-E325-11CE-BFC1-08002BE10318\}\\[0-9]{4}'$'\t''"DriverDateData"=hex:[0-9a-f,]*$'
churned_values+='|^HKEY_LOCAL_MACHINE\\Hardware\\Description\\System\\CentralProcessor\\[0-9]+'$'\t''"~MHz"=dword:[0-9a-f]{8}$'
installer_folder='^\./windows/Installer$'
host_fonts='\\(External )?Fonts'$'\t''"[^"]*"="Z:\\\\usr\\\\share\\\\fonts\\\\'

# differences BEFORE AFTER: what AFTER has or lacks against BEFORE, Wine's own changes left out.
differences()
{
    local wine_own="$volatile_keys|$installer_keys|$host_fonts|$churned_values"
    diff <(grep -Eiv "$wine_own" "$1") <(grep -Eiv "$wine_own" "$2") | grep '^[<>]' || true
}
file_differences()
{
    diff <(grep -Ev "$installer_folder" "$1") <(grep -Ev "$installer_folder" "$2") | grep '^[<>]' || true
}

# The Add/Remove Programs entries named "Talvane": "PRODUCTCODE<tab>VERSION" per entry.
uninstall_key='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
entries()
{
    PREFIX="${uninstall_key,,}\\" awk -F '\t' '
        BEGIN { prefix = ENVIRON["PREFIX"] }
        index(tolower($1), prefix) == 1 && $2 == "\"DisplayName\"=\"Talvane\"" { name[$1] = 1 }
        index(tolower($1), prefix) == 1 && index($2, "\"DisplayVersion\"=") == 1 { version[$1] = $2 }
        END { for (k in name) { v = version[k]; sub(/^"DisplayVersion"="/, "", v); sub(/"$/, "", v)
            print substr(k, length(prefix) + 1) "\t" v } }' "$1"
}

# The packed form of a product code under which Windows Installer files it: {8-4-4-4-12}, each group of the
# first three reversed, each byte of the last two with its two digits swapped.
packed()
{
    local hex="${1//[\{\}-]/}" out="" i
    for i in 7 6 5 4 3 2 1 0 11 10 9 8 15 14 13 12; do out+="${hex:i:1}"; done
    for ((i = 16; i < 32; i += 2)); do out+="${hex:i+1:1}${hex:i:1}"; done
    echo "${out^^}"
}

# Waits for every process of the prefix to end; what is still running after a minute (a program that a wrong
# shortcut opened, say) is ended, so that a fault fails the test instead of hanging it.
settle()
{
    if ! timeout 60 "$WINESERVER" -w; then
        echo "test-msi: programs of the prefix still running after 60 s; ending them" >&2
        "$WINESERVER" -k || true
        "$WINESERVER" -w
    fi
}

msiexec()
{
    local log="$1"
    shift
    "$WINE" msiexec "$@" /qn /l*v "$(winepath_of "$log")" >/dev/null 2>&1
}

program_files="$WINEPREFIX/drive_c/Program Files/Talvane"
# Wine's msi puts a per-machine shortcut in the user's Start menu; Windows puts it in the common one.
shortcuts()
{
    local place
    for place in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
        "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs; do
        [ -e "$place/Talvane.lnk" ] && echo "$place/Talvane.lnk"
    done
    return 0
}

settle
registry "$work/before.registry"
files "$work/before.files"

# ---- install ----
echo "test-msi: install $version"
check "msiexec /i $(basename "$msi") /qn exits 0" msiexec "$work/install.log" /i "$(winepath_of "$msi")"
settle
check "talvane.exe in Program Files\\Talvane is the stripped program" \
    cmp -s "$program_files/talvane.exe" "$stage/talvane.exe"
check "LICENSE.txt beside it is the licence" cmp -s "$program_files/LICENSE.txt" LICENSE

mapfile -t links < <(shortcuts)
if [ "${#links[@]}" -ne 1 ]; then
    bad "one Start-menu shortcut Talvane.lnk, found ${#links[@]}"
else
    ok "one Start-menu shortcut: ${links[0]#"$WINEPREFIX/drive_c/"}"
    "$WINE" "$work/shortcut_info.exe" "$(winepath_of "${links[0]}")" 2>&1 | tr -d '\r' >"$work/shortcut.txt" || true
    check "the shortcut starts C:\\Program Files\\Talvane\\talvane.exe in its folder, without arguments" \
        diff <(printf '%s\n' 'target=C:\Program Files\Talvane\talvane.exe' 'directory=C:\Program Files\Talvane\' \
            'arguments=') "$work/shortcut.txt"
fi

registry "$work/installed.registry"
files "$work/installed.files"
mapfile -t installed < <(entries "$work/installed.registry")
installed_entry="${installed[0]:-}"
product_code="${installed_entry%%$'\t'*}"
check "one Add/Remove Programs entry \"Talvane\", version $version" \
    test "${#installed[@]}" -eq 1 -a "${installed_entry#*$'\t'}" = "$version"
key="$uninstall_key\\$product_code"
check "its publisher, no modify, no repair, the licence" test \
    "$(value "$work/installed.registry" "$key" Publisher)|$(value "$work/installed.registry" "$key" NoModify)|$(
        value "$work/installed.registry" "$key" NoRepair)|$(value "$work/installed.registry" "$key" Comments)" = \
    '"The Talvane developers"|dword:00000001|dword:00000001|"MIT License. Copyright (c) 2026 The Talvane developers"'
# Wine writes no DisplayIcon: the product's icon is where Windows Installer files it for Add/Remove Programs.
products_key='HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products'
icon="$(value "$work/installed.registry" "$products_key\\$(packed "$product_code")" ProductIcon)"
icon="${icon#\"}"
icon="${icon%\"}"
icon="${icon//\\\\/\\}"
icon_file="$WINEPREFIX/drive_c/$(tr '\\' / <<<"${icon#C:\\}")"
check "its icon file holds the program's icon" cmp -s "$icon_file" "$stage/talvane.ico"
# The comparison that the uninstall must pass has to see an installed program.
if [ -n "$(differences "$work/before.registry" "$work/installed.registry")" ] &&
    [ -n "$(file_differences "$work/before.files" "$work/installed.files")" ]; then
    ok "the before-and-after comparison sees the installed program"
else
    bad "the before-and-after comparison does not see the installed program"
fi

# ---- the window, from the program and from the shortcut ----
echo "test-msi: the window, on a private Xvfb"
start_xvfb
"$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null
settle

# close_main ID: File > Exit by its access keys, as a user would.
close_main()
{
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key x
}

"$WINE" 'C:\Program Files\Talvane\talvane.exe' &
program_pid=$!
if id="$(wait_for_window "$program_pid" '^Talvane 5\.01$' 60)"; then
    ok "the installed talvane.exe opens \"Talvane 5.01\""
    close_main "$id"
else
    bad "the installed talvane.exe opens \"Talvane 5.01\""
fi
stop_pid "$program_pid"
settle

if [ "${#links[@]}" -eq 1 ]; then
    # The shell resolves the link, as a click on the Start menu entry does.
    "$WINE" start /unix "${links[0]}" &
    start_pid=$!
    id=""
    for _ in $(seq 600); do
        id="$(xdotool search --onlyvisible --name '^Talvane 5\.01$' 2>/dev/null | head -n 1)" && [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -n "$id" ]; then
        shown_by="$(tr -s '\0' ' ' <"/proc/$(xdotool getwindowpid "$id")/cmdline" 2>/dev/null | sed 's/ *$//' || true)"
        check "the shortcut opens \"Talvane 5.01\" from the installed program ($shown_by)" \
            grep -qF 'C:\Program Files\Talvane\talvane.exe' <<<"$shown_by"
        close_main "$id"
    else
        bad "the shortcut opens \"Talvane 5.01\""
    fi
    stop_pid "$start_pid"
    settle
fi
"$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
settle
stop_xvfb

# nothing_left NAME: the registry and drive C as they were before the first install.
nothing_left()
{
    local left
    registry "$work/$1.registry"
    files "$work/$1.files"
    left="$(differences "$work/before.registry" "$work/$1.registry")"
    check "the registry is as before the install" test -z "$left"
    [ -z "$left" ] || head -n 40 <<<"$left" >&2
    left="$(file_differences "$work/before.files" "$work/$1.files")"
    check "drive C holds the same files as before the install" test -z "$left"
    [ -z "$left" ] || head -n 40 <<<"$left" >&2
}

# ---- the same version again: one product, one entry ----
for again in "the same package|$msi" "the rebuild of $version|$rebuilt_msi"; do
    echo "test-msi: ${again%%|*} over the installed $version"
    msiexec "$work/again.log" /i "$(winepath_of "${again#*|}")" && status=0 || status=$?
    settle
    # 0: nothing to do, or a repair; 1638 (102 as Wine shows it): another package of this product is installed.
    check "msiexec says it is installed, or repairs (exit $status)" \
        test "$status" -eq 0 -o "$status" -eq 1638 -o "$status" -eq 102
    registry "$work/again.registry"
    mapfile -t again_entries < <(entries "$work/again.registry")
    check "still one entry, $product_code, version $version" \
        test "${#again_entries[@]}" -eq 1 -a "${again_entries[0]:-}" = "$installed_entry"
    if cmp -s "$program_files/talvane.exe" "$stage/talvane.exe"; then
        ok "talvane.exe is still the installed package's"
    elif cmp -s "$program_files/talvane.exe" "$work/rebuilt/talvane.exe"; then
        ok "talvane.exe is the rebuild's: repaired from it"
    else
        bad "talvane.exe is the installed package's or the rebuild's"
    fi
done
echo "test-msi: uninstall $version"
check "msiexec /x $product_code /qn exits 0" msiexec "$work/uninstall-same.log" /x "$product_code"
settle
nothing_left removed-same
check "no entry left" test -z "$(entries "$work/removed-same.registry")"
check "msiexec /i $(basename "$msi") /qn exits 0 again" msiexec "$work/reinstall.log" /i "$(winepath_of "$msi")"
settle
check "talvane.exe installed again" cmp -s "$program_files/talvane.exe" "$stage/talvane.exe"

# ---- upgrade, then the older build refused ----
echo "test-msi: upgrade to $newer"
check "msiexec /i $(basename "$newer_msi") /qn exits 0" msiexec "$work/upgrade.log" /i "$(winepath_of "$newer_msi")"
settle
registry "$work/upgraded.registry"
mapfile -t upgraded < <(entries "$work/upgraded.registry")
upgraded_entry="${upgraded[0]:-}"
newer_code="${upgraded_entry%%$'\t'*}"
check "one entry left, version $newer, a new product code" \
    test "${#upgraded[@]}" -eq 1 -a "${upgraded_entry#*$'\t'}" = "$newer" -a "$newer_code" != "$product_code"
check "talvane.exe still installed" cmp -s "$program_files/talvane.exe" "$stage/talvane.exe"

echo "test-msi: the $version build over $newer"
msiexec "$work/downgrade.log" /i "$(winepath_of "$msi")" && status=0 || status=$?
settle
# 1603, fatal error during installation; Wine shows it modulo 256.
check "msiexec refuses it (exit $status)" test "$status" -eq 67 -o "$status" -eq 1603
# Wine's msi writes no text of a failed launch condition to the log: the log shows the newer product found and
# the install stopped at the launch conditions, before any file; the package holds the message for that case.
newer_found="$(grep -c "^Property(S): WIX_DOWNGRADE_DETECTED = $newer_code\$" "$work/downgrade.log" || true)"
check "stopped by the launch condition on the newer version, before copying any file" test "$newer_found" -ge 1 -a \
    "$(grep -c 'LaunchConditions\. Return value 0\.$' "$work/downgrade.log")" -ge 1 -a \
    "$(grep -c 'Action start .*: InstallFiles\.$' "$work/downgrade.log")" -eq 0
check "the message for that case: \"A newer version of Talvane is already installed.\"" \
    grep -qxF "NOT WIX_DOWNGRADE_DETECTED"$'\t'"A newer version of Talvane is already installed." \
    <(msiinfo export "$msi" LaunchCondition | tr -d '\r')
registry "$work/refused.registry"
mapfile -t refused < <(entries "$work/refused.registry")
check "still one entry, version $newer" test "${#refused[@]}" -eq 1 -a "${refused[0]:-}" = "$upgraded_entry"
check "talvane.exe still installed" cmp -s "$program_files/talvane.exe" "$stage/talvane.exe"

# ---- uninstall ----
echo "test-msi: uninstall"
check "msiexec /x $newer_code /qn exits 0" msiexec "$work/uninstall.log" /x "$newer_code"
settle
nothing_left after

if [ "$failures" -ne 0 ]; then
    echo "test-msi: $failures checks failed" >&2
    exit 1
fi
echo "test-msi: every check passed"
