#!/usr/bin/env bash
# Start-up time and memory of the program against programs that show the least its toolkit and its platform
# can: on Linux under X, on Windows under Wine; the size of the Windows program; the About box cycle.
# Prints figures only: nothing here passes or fails on a clock.
#
#   scripts/bench.sh [--only linux|windows|about] [launches]     (default: all three; 20 launches of each program)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

only=""
if [ "${1:-}" = "--only" ]; then
    only="${2:-}"
    case "$only" in
    linux | windows | about) ;;
    *)
        echo "bench: --only takes linux, windows or about" >&2
        exit 2
        ;;
    esac
    shift 2
fi
part()
{
    [ -z "$only" ] || [ "$only" = "$1" ]
}
runs="${1:-20}"
build="$root/build/bench"
wine_build="$build/windows"
log="$build/bench.log"

echo "bench: building into $build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DTALVANE_BENCHMARKS=ON \
    -DTALVANE_WARNINGS_AS_ERRORS=ON -DTALVANE_HKLM_HIVE="$build/hklm.reg" >/dev/null
targets=(launch_watch)
if part linux; then targets+=(talvane floor_xlib floor_qt_button floor_qt_form1); fi
if part about; then targets+=(about_cycle); fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
: >"$log"

. scripts/xvfb-lib.sh
. scripts/version-lib.sh
wine_prefix=""
cleanup()
{
    if [ -n "$wine_prefix" ]; then
        WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
    fi
    stop_xvfb
}
trap cleanup EXIT
# A display of our own unless the one given answers.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    start_xvfb
    echo "bench: Xvfb on $DISPLAY"
else
    echo "bench: using display $DISPLAY"
fi

# median FILE COLUMN: column 1 is milliseconds, column 2 KiB
median()
{
    sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR == 0) { print "n/a"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf(c == 1 ? "%.2f\n" : "%.0f\n", m) }'
}

ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'
}

# measure NAME TITLE COMMAND...: one launch, appended to $build/NAME.runs
measure()
{
    local name="$1" title="$2"
    shift 2
    local out
    if out="$("$build/bench/launch_watch" --title "$title" -- "$@" 2>>"$log")"; then
        echo "$out" >>"$build/$name.runs"
    else
        echo "bench: a launch of $name gave no window (see $log)" >&2
    fi
}

# Launches the programs in turn, so that drifts of the machine fall on all of them alike; one launch of each
# first warms the file cache and is not counted. Arguments: NAME TITLE PROGRAM triples.
launch_all()
{
    local round i
    local -a args=("$@")
    for ((i = 0; i < ${#args[@]}; i += 3)); do rm -f "$build/${args[i]}.runs"; done
    for round in $(seq 0 "$runs"); do
        for ((i = 0; i < ${#args[@]}; i += 3)); do
            # shellcheck disable=SC2086
            measure "${args[i]}" "${args[i + 1]}" ${args[i + 2]}
            if [ "$round" -eq 0 ]; then rm -f "$build/${args[i]}.runs"; fi
        done
    done
}

row()
{
    local label="$1" name="$2" time rss
    time="$(median "$build/$name.runs" 1)"
    rss="$(median "$build/$name.runs" 2)"
    printf '  %-44s %4s launches  median %8s ms  %8s KiB\n' "$label" "$(wc -l <"$build/$name.runs")" "$time" "$rss"
}

ratio_row()
{
    local label="$1" a="$2" b="$3" target="$4"
    printf '  %-44s time %5s  memory %5s   %s\n' "$label" \
        "$(ratio "$(median "$build/$a.runs" 1)" "$(median "$build/$b.runs" 1)")" \
        "$(ratio "$(median "$build/$a.runs" 2)" "$(median "$build/$b.runs" 2)")" "$target"
}

# ---- Linux ----
if part linux; then
    export QT_QPA_PLATFORM=xcb
    export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$build/runtime}"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    # The Debian package's program: the installed one when the package is installed, else the same file unpacked.
    deb="$root/build/package/talvane_$(deb_version)_amd64.deb"
    deb_program=""
    deb_label=""
    deb_launch=()
    if bash scripts/package-deb.sh >>"$log" 2>&1; then
        if dpkg-query -W -f='${db:Status-Abbrev}' talvane 2>/dev/null | grep -q '^ii'; then
            deb_program=/usr/bin/talvane
            deb_label="talvane, installed /usr/bin/talvane"
        else
            rm -rf "$build/deb-root"
            dpkg-deb -x "$deb" "$build/deb-root"
            deb_program="$build/deb-root/usr/bin/talvane"
            deb_label="talvane, unpacked from the .deb"
        fi
        deb_launch=(talvane_deb "" "$deb_program")
    fi
    echo "bench: $runs launches of each Linux program"
    # Found by their process; none needs a title.
    launch_all talvane "" "$build/talvane" \
        "${deb_launch[@]}" \
        floor_qt_form1 "" "$build/bench/floor_qt_form1" \
        floor_qt_button "" "$build/bench/floor_qt_button" \
        floor_xlib "" "$build/bench/floor_xlib"

    echo
    echo "Start-up on Linux (exec to main window viewable; VmRSS 300 ms later)"
    row "talvane" talvane
    row "toolkit floor: main window straight on Qt" floor_qt_form1
    row "Qt window with one push button" floor_qt_button
    row "bare Xlib window" floor_xlib
    echo "Ratios, talvane to each"
    ratio_row "talvane / toolkit floor" talvane floor_qt_form1 "target <= 1.10 for both"
    ratio_row "talvane / Qt one-button window" talvane floor_qt_button ""
    ratio_row "talvane / bare Xlib window" talvane floor_xlib ""

    echo
    echo "Debian package"
    if [ -n "$deb_program" ]; then
        row "$deb_label" talvane_deb
        ratio_row "packaged talvane / build tree's" talvane_deb talvane "no wrapper: both near 1.00"
        size=$(stat -c %s "$deb")
        printf '  %-44s %8s bytes (%s KiB)   target < 200 KiB\n' "$(basename "$deb")" "$size" \
            "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }')"
    else
        echo "  talvane_*.deb                                 not built (see $log)"
    fi
fi

# ---- Windows under Wine ----
if part windows; then
    echo
    echo "Windows program under Wine"
    wine_bin=""
    for candidate in wine64 /usr/lib/wine/wine64; do
        if command -v "$candidate" >/dev/null 2>&1; then
            wine_bin="$(command -v "$candidate")"
            break
        fi
    done
    exe=""
    floor_exe="$wine_build/floor_win32.exe"
    form1_exe="$wine_build/floor_win32_form1.exe"
    if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 && [ -n "$wine_bin" ]; then
        if cmake -S . -B "$wine_build" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
                -DBUILD_TESTING=OFF -DTALVANE_WARNINGS_AS_ERRORS=ON >>"$log" 2>&1 &&
            cmake --build "$wine_build" -j"$(nproc)" --target talvane >>"$log" 2>&1; then
            exe="$wine_build/talvane.exe"
        fi
        # Built as the program is: same compiler, optimisation and static runtime.
        x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -mwindows -static -static-libgcc -static-libstdc++ \
            bench/floor_win32.cpp -o "$floor_exe" >>"$log" 2>&1 || floor_exe=""
        { x86_64-w64-mingw32-windres -I bench bench/floor_win32_form1.rc -O coff -o "$wine_build/floor_win32_form1.res" &&
            x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -mwindows -static -static-libgcc -static-libstdc++ \
                bench/floor_win32_form1.cpp "$wine_build/floor_win32_form1.res" -o "$form1_exe"; } >>"$log" 2>&1 ||
            form1_exe=""
    fi
    if [ -z "$exe" ] || [ -z "$floor_exe" ] || [ -z "$form1_exe" ]; then
        echo "  talvane.exe under Wine                        not built"
        echo "  Win32 one-button window under Wine            not built"
        echo "  main window straight on Win32 under Wine      not built"
        echo "  talvane.exe stripped                          not built"
    else
        wine_prefix="$build/wineprefix"
        export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        if [ ! -f "$wine_prefix/system.reg" ]; then
            echo "bench: making the Wine prefix $wine_prefix"
            # Complains of the 32-bit half, which a 64-bit prefix does without.
            wineboot -i >>"$log" 2>&1 || true
        fi
        # One server for all launches, as on a desktop where Wine is already running.
        wineserver -p >>"$log" 2>&1 || true
        echo "bench: $runs launches of each program under Wine"
        launch_all talvane_exe "Talvane 5.01" "$wine_bin $exe" floor_win32 "Win32 floor" "$wine_bin $floor_exe" \
            floor_win32_form1 "Win32 main window floor" "$wine_bin $form1_exe"
        row "talvane.exe" talvane_exe
        row "Win32 window with one button" floor_win32
        row "main window straight on Win32, same manifest" floor_win32_form1
        ratio_row "talvane.exe / Win32 floor" talvane_exe floor_win32 "target <= 1.15 for time"
        ratio_row "talvane.exe / main window on Win32" talvane_exe floor_win32_form1 ""
        cp "$exe" "$build/talvane.stripped.exe"
        x86_64-w64-mingw32-strip "$build/talvane.stripped.exe"
        size=$(stat -c %s "$build/talvane.stripped.exe")
        printf '  %-44s %8s bytes (%s KiB)   target <= 512 KiB\n' "talvane.exe stripped" "$size" \
            "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }')"
    fi

    msi="$build/talvane-x64.msi"
    if command -v wixl >/dev/null 2>&1 && bash scripts/package-msi.sh --output "$msi" >>"$log" 2>&1; then
        size=$(stat -c %s "$msi")
        printf '  %-44s %8s bytes (%s KiB)   target < 400 KiB\n' "Windows installer talvane-x64.msi" "$size" \
            "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }')"
    else
        echo "  Windows installer talvane-x64.msi             not built"
    fi
fi

# ---- About box cycle ----
if part about; then
    echo
    echo "About box open and close, real Qt backend offscreen"
    QT_QPA_PLATFORM=offscreen "$build/bench/about_cycle" 10000 2>>"$log" | sed 's/^/  /'
    echo "  target: no growth of memory from 100 to 10000 cycles beyond noise"
fi
