#!/usr/bin/env bash
# An install under a prefix given only at install time, from a build configured as the README's "From source"
# has it (default prefix, no fixed hive): every file the install lists is under that prefix, and the program
# installed there reads the hive that install put down, seen through its About box's System Info button, and only
# while no one else could have written it; for the prefix /usr the hive goes to /etc.
#   install_prefix_test.sh SOURCE WORK
set -euo pipefail
source_dir="$1" work="$2"

. "$source_dir/scripts/xvfb-lib.sh"
TALVANE_PID=""
safe=""
cleanup()
{
    stop_pid "$TALVANE_PID"
    stop_xvfb
    [ -z "$safe" ] || rm -rf "$safe"
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work"
build="$work/build"
run_logged() # LOG COMMAND...
{
    local log="$1"
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "FAIL: $*" >&2; exit 1; }
}
run_logged "$work/configure.log" cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
run_logged "$work/build.log" cmake --build "$build" --parallel "$(nproc)"

# A space and a trailing slash, as a user may type them. In a folder of its own below /tmp, since the folders of the
# build tree may be writable by others, and with the usual umask, so that the hive installed there is believed.
safe="$(mktemp -d)"
prefix="$safe/my prefix"
(umask 022 && run_logged "$work/install.log" cmake --install "$build" --prefix "$prefix/")

failed=0
fail()
{
    echo "FAIL: $*" >&2
    failed=1
}

manifest="$build/install_manifest.txt"
[ -s "$manifest" ] || { echo "FAIL: no $manifest" >&2; exit 1; }
listed=0
while IFS= read -r path || [ -n "$path" ]; do  # the manifest ends without a newline
    listed=$((listed + 1))
    normal="$(sed 's|//*|/|g' <<<"$path")"
    case "$normal" in
        "$prefix"/*) [ -e "$normal" ] || fail "listed but not there: $path" ;;
        *) fail "installed outside the prefix: $path" ;;
    esac
done <"$manifest"
hive="$prefix/etc/talvane/hklm.reg"
grep -q "/etc/talvane/hklm.reg\$" "$manifest" || fail "the manifest lists no hive"
cmp -s "$hive" "$build/hklm.reg" || fail "$hive is not the hive the build made"
echo "install under '$prefix/': $listed files, all under the prefix; hive $hive"

# The same build for the prefix /usr, staged: the hive goes to /etc, as the package has it.
rm -f "$manifest"
run_logged "$work/install-usr.log" env DESTDIR="$work/stage" cmake --install "$build" --prefix /usr
[ "$(grep -c . "$manifest")" = "$listed" ] || fail "the install for /usr lists other files than for '$prefix/'"
grep -qx /etc/talvane/hklm.reg "$manifest" || fail "the install for /usr puts no hive at /etc/talvane/hklm.reg"
cmp -s "$work/stage/etc/talvane/hklm.reg" "$build/hklm.reg" || fail "no staged /etc/talvane/hklm.reg"
[ -x "$work/stage/usr/bin/talvane" ] || fail "no staged /usr/bin/talvane"
echo "install for /usr: the hive at /etc/talvane/hklm.reg"

# The installed program, with its hive naming a tool that leaves a mark.
tool="$safe/sysinfo-marker"
printf '#!/bin/sh\necho "$0" >"$0.ran"\n' >"$tool"
chmod 755 "$tool"
grep -q '^"PATH"=' "$hive" || fail "the installed hive has no PATH value"
sed -i "s|^\"PATH\"=.*|\"PATH\"=\"$tool\"\r|" "$hive"

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
start_xvfb

# Starts the installed program and clicks System Info in its About box: prints "started" when the tool left its mark,
# "unavailable" when the program said so instead.
system_info()
{
    local main about outcome=""
    rm -f "$tool.ran"
    "$prefix/bin/talvane" >"$work/program.log" 2>&1 &
    TALVANE_PID=$!
    main="$(wait_for_window "$TALVANE_PID" '^Talvane 5\.01$' 30)" || return 1
    xdotool windowfocus --sync "$main"
    choose_help_about
    about="$(wait_for_window "$TALVANE_PID" '^About Talvane 5\.01$' 10)" || return 1
    xdotool windowfocus --sync "$about"
    xdotool key alt+s
    for _ in $(seq 100); do
        if [ -f "$tool.ran" ]; then
            outcome=started
            break
        fi
        # The message box has the program's title alone.
        if [ -n "$(xdotool search --all --onlyvisible --pid "$TALVANE_PID" --name '^Talvane$' 2>/dev/null)" ]; then
            outcome=unavailable
            break
        fi
        sleep 0.1
    done
    stop_pid "$TALVANE_PID"
    TALVANE_PID=""
    echo "${outcome:-nothing}"
}

# Each change to the install, and what System Info must then do.
expect() # WANT WHAT
{
    local got
    got="$(system_info)" || got="no window"
    if [ "$got" = "$1" ]; then
        echo "$2: $got"
    else
        fail "$2: System Info gave '$got', not '$1' ($(cat "$work/program.log"))"
    fi
}
expect started "the hive as installed"
chmod 666 "$hive"
expect unavailable "the hive writable by everyone"
chmod 644 "$hive"
chmod 775 "$prefix/etc"
expect unavailable "the hive's folder's folder writable by the group"
chmod 755 "$prefix/etc"
mv "$hive" "$prefix/etc/talvane/real.reg"
ln -s real.reg "$hive"
expect started "the hive a link to a file beside it"
if chown 12345 "$prefix/etc/talvane/real.reg" 2>/dev/null; then
    expect unavailable "the hive a link to another user's file"
else
    echo "skipped: a link to another user's file, since only root can give a file away"
fi
exit "$failed"
