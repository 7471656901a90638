#!/usr/bin/env bash
# Start-up time and memory of the program against programs that show the least its toolkit and its platform
# can: on Linux under X, with a few fonts and with a desktop's full set; on Windows under Wine, the program as
# the installer ships it; the size of the Windows program; the About box cycle; the hive reader's time and memory
# at three sizes of file. With --against REV, the program
# of commit REV is built as well and measured in the same run, beside this one, by the same benchmark.
# Prints figures only: nothing here passes or fails on a clock.
#
#   scripts/bench.sh [--only linux|windows|about|hive] [--against REV] [launches]
#       (default: all four parts; 40 launches of each program)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

only=""
against=""
while [ $# -gt 0 ]; do
    case "$1" in
    --only)
        only="${2:-}"
        case "$only" in
        linux | windows | about | hive) ;;
        *)
            echo "bench: --only takes linux, windows, about or hive" >&2
            exit 2
            ;;
        esac
        shift 2
        ;;
    --against)
        against="${2:-}"
        if [ -z "$against" ] || ! git rev-parse -q --verify "$against^{commit}" >/dev/null; then
            echo "bench: --against takes a commit of this repository" >&2
            exit 2
        fi
        shift 2
        ;;
    *) break ;;
    esac
done
part()
{
    [ -z "$only" ] || [ "$only" = "$1" ]
}
runs="${1:-40}"
build="$root/build/bench"
wine_build="$build/windows"
log="$build/bench.log"

echo "bench: building into $build"
cmake --preset bench >/dev/null
targets=(launch_watch)
if part linux; then targets+=(talvane floor_xlib floor_qt_button floor_qt_form1); fi
if part about; then targets+=(about_cycle); fi
if part hive; then targets+=(hive_read); fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
: >"$log"

# The program of another commit, built as this one is; its About box is cycled by this commit's benchmark, so
# that only the program differs.
against_build=""
against_label=""
if [ -n "$against" ] && { part linux || part about; }; then
    against_rev="$(git rev-parse --short "$against^{commit}")"
    against_label="talvane at $against_rev"
    against_build="$build/against-$against_rev"
    rm -rf "$against_build/src"
    mkdir -p "$against_build/src"
    git archive "$against_rev" | tar -x -C "$against_build/src"
    cp bench/about_cycle.cpp "$against_build/src/bench/about_cycle.cpp"
    against_targets=()
    if part linux; then against_targets+=(talvane); fi
    if part about; then against_targets+=(about_cycle); fi
    echo "bench: building $against_rev into $against_build"
    if ! { cmake -S "$against_build/src" -B "$against_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DTALVANE_BENCHMARKS=ON -DTALVANE_HKLM_HIVE="$build/hklm.reg" &&
        cmake --build "$against_build" -j"$(nproc)" --target "${against_targets[@]}"; } >>"$log" 2>&1; then
        echo "bench: $against_rev did not build (see $log); measuring this commit alone" >&2
        against_build=""
    fi
fi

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

# Instructions counted by callgrind do not change with the load of the machine, as times do: where valgrind is
# installed, each part also prints them. instructions LOG COMMAND...: the count of one run, from valgrind's LOG.
have_valgrind=""
if command -v valgrind >/dev/null 2>&1; then have_valgrind=1; fi
instructions()
{
    local log_file="$1"
    shift
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log_file" "$@" >/dev/null 2>>"$log" || true
    awk '/Collected :/ { print $NF }' "$log_file"
}
millions()
{
    awk -v n="${1:-}" 'BEGIN { if (n == "") print "n/a"; else printf "%.2f", n / 1e6 }'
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

# spread A B: the range that the ratio of the median times of A to B keeps in 95% of 1000 resamplings of their
# launches (a bootstrap with a fixed seed). Launch times scatter by a tenth here from one to the next, so a
# ratio of 1.03 is only told from 1.00 where this range says so.
spread()
{
    awk 'FNR == NR { a[++na] = $1; next } { b[++nb] = $1 }
        function sort_s(n,    i, j, v) {
            for (i = 2; i <= n; i++) {
                v = s[i]
                for (j = i - 1; j >= 1 && s[j] > v; j--) s[j + 1] = s[j]
                s[j + 1] = v
            }
        }
        function median_of(n) {
            sort_s(n)
            return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
        }
        END {
            if (na == 0 || nb == 0) { print "n/a"; exit }
            srand(1)
            for (k = 1; k <= 1000; k++) {
                for (i = 1; i <= na; i++) s[i] = a[int(rand() * na) + 1]
                top = median_of(na)
                for (i = 1; i <= nb; i++) s[i] = b[int(rand() * nb) + 1]
                r[k] = top / median_of(nb)
            }
            for (k = 1; k <= 1000; k++) s[k] = r[k]
            sort_s(1000)
            printf "%.2f-%.2f", s[26], s[975]
        }' "$1" "$2"
}

ratio_row()
{
    local label="$1" a="$2" b="$3" target="$4"
    printf '  %-44s time %5s (%s)  memory %5s   %s\n' "$label" \
        "$(ratio "$(median "$build/$a.runs" 1)" "$(median "$build/$b.runs" 1)")" \
        "$(spread "$build/$a.runs" "$build/$b.runs")" \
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
    against_launch=()
    if [ -n "$against_build" ]; then against_launch=(talvane_against "" "$against_build/talvane"); fi

    # Two font sets. A few: DejaVu alone, through a font configuration of our own (the system's rules, no other
    # folder). A desktop's: the system's own configuration, when it has what GNOME and KDE install (Noto Sans
    # as sans-serif, some thousands of faces); the time to load a face grows with the number of faces.
    few_fonts="$build/fonts-few.conf"
    mkdir -p "$build/fontconfig-cache"
    cat >"$few_fonts" <<EOF_FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$build/fontconfig-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF_FONTS
    conditions=()
    if [ -n "$(FONTCONFIG_FILE="$few_fonts" fc-list 'DejaVu Sans' 2>/dev/null)" ]; then
        conditions+=(few)
    else
        echo "bench: no DejaVu Sans in /usr/share/fonts/truetype/dejavu (apt-get install fonts-dejavu-core)" >&2
    fi
    if fc-match -f '%{family}\n' sans-serif 2>/dev/null | grep -q '^Noto Sans'; then
        conditions+=(full)
    fi
    fonts_of()
    {
        if [ "$1" = few ]; then FONTCONFIG_FILE="$few_fonts" "${@:2}"; else "${@:2}"; fi
    }

    for condition in "${conditions[@]}"; do
        faces="$(fonts_of "$condition" fc-list | wc -l)"
        sans="$(fonts_of "$condition" fc-match -f '%{family[0]}' sans-serif)"
        if [ "$condition" = few ]; then
            title="a few fonts: $faces faces, sans-serif is $sans"
            export FONTCONFIG_FILE="$few_fonts"
        else
            title="a desktop's fonts: $faces faces, sans-serif is $sans"
            unset FONTCONFIG_FILE
        fi
        echo
        echo "bench: $runs launches of each Linux program, $title"
        # Found by their process; none needs a title.
        launch_all "talvane-$condition" "" "$build/talvane" \
            "${against_launch[@]/#talvane_against/talvane_against-$condition}" \
            "${deb_launch[@]/#talvane_deb/talvane_deb-$condition}" \
            "floor_qt_form1-$condition" "" "$build/bench/floor_qt_form1" \
            "floor_qt_button-$condition" "" "$build/bench/floor_qt_button" \
            "floor_xlib-$condition" "" "$build/bench/floor_xlib"
        unset FONTCONFIG_FILE

        echo
        echo "Start-up on Linux with $title (exec to main window viewable; VmRSS 300 ms later)"
        row "talvane" "talvane-$condition"
        if [ -n "$against_build" ]; then row "$against_label" "talvane_against-$condition"; fi
        row "toolkit floor: main window straight on Qt" "floor_qt_form1-$condition"
        row "Qt window with one push button" "floor_qt_button-$condition"
        row "bare Xlib window" "floor_xlib-$condition"
        echo "Ratios, talvane to each"
        ratio_row "talvane / toolkit floor" "talvane-$condition" "floor_qt_form1-$condition" "target <= 1.03 for time"
        if [ -n "$against_build" ]; then
            ratio_row "talvane / $against_label" "talvane-$condition" "talvane_against-$condition" ""
            ratio_row "$against_label / toolkit floor" "talvane_against-$condition" "floor_qt_form1-$condition" ""
        fi
        ratio_row "talvane / Qt one-button window" "talvane-$condition" "floor_qt_button-$condition" ""
        ratio_row "talvane / bare Xlib window" "talvane-$condition" "floor_xlib-$condition" ""
        if [ -n "$have_valgrind" ]; then
            # One launch of each to its main window being viewable, in parallel: counts, not times.
            counted=(talvane "$build/talvane" floor_qt_form1 "$build/bench/floor_qt_form1")
            if [ -n "$against_build" ]; then counted+=(talvane_against "$against_build/talvane"); fi
            if [ "$condition" = few ]; then export FONTCONFIG_FILE="$few_fonts"; fi
            counting=()
            for ((i = 0; i < ${#counted[@]}; i += 2)); do
                "$build/bench/launch_watch" --rss-delay-ms 0 --timeout-ms 300000 -- valgrind --tool=callgrind \
                    --callgrind-out-file=/dev/null --log-file="$build/${counted[i]}-$condition.valgrind" \
                    "${counted[i + 1]}" >/dev/null 2>>"$log" &
                counting+=($!)
            done
            # Only these: the display and its bus are children of this shell too.
            wait "${counting[@]}"
            unset FONTCONFIG_FILE
            count_of()
            {
                awk '/Collected :/ { print $NF }' "$build/$1-$condition.valgrind"
            }
            echo "Instructions to the main window, counted by callgrind (one launch each; the same under any load)"
            printf '  %-44s %8s million\n' "talvane" "$(millions "$(count_of talvane)")"
            if [ -n "$against_build" ]; then
                printf '  %-44s %8s million\n' "$against_label" "$(millions "$(count_of talvane_against)")"
            fi
            printf '  %-44s %8s million\n' "toolkit floor: main window straight on Qt" \
                "$(millions "$(count_of floor_qt_form1)")"
            printf '  %-44s %8s\n' "talvane / toolkit floor" "$(ratio "$(count_of talvane)" "$(count_of floor_qt_form1)")"
            if [ -n "$against_build" ]; then
                printf '  %-44s %8s\n' "talvane / $against_label" \
                    "$(ratio "$(count_of talvane)" "$(count_of talvane_against)")"
            fi
        fi
        if [ -n "$deb_program" ]; then
            row "$deb_label" "talvane_deb-$condition"
            ratio_row "packaged talvane / build tree's" "talvane_deb-$condition" "talvane-$condition" \
                "no wrapper: both near 1.00"
        fi
    done
    if [[ " ${conditions[*]} " != *" full "* ]]; then
        echo
        echo "Start-up on Linux with a desktop's fonts                not measured: sans-serif is not Noto Sans"
        echo "  (apt-get install fonts-noto-core fonts-noto-ui-core fonts-cantarell, as a GNOME desktop has)"
    fi

    echo
    echo "Debian package"
    if [ -n "$deb_program" ]; then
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
    echo "Windows program under Wine, as the installer ships it"
    wine_bin=""
    for candidate in wine64 /usr/lib/wine/wine64; do
        if command -v "$candidate" >/dev/null 2>&1; then
            wine_bin="$(command -v "$candidate")"
            break
        fi
    done
    # The program out of the .msi (stripped, as package-msi.sh packs it), and floors built as it is: same
    # compiler, optimisation and static runtime, stripped the same way.
    msi="$build/talvane-x64.msi"
    shipped="$build/msi-content"
    exe=""
    floor_exe="$wine_build/floor_win32.exe"
    form1_exe="$wine_build/floor_win32_form1.exe"
    mkdir -p "$wine_build"
    if command -v wixl >/dev/null 2>&1 && bash scripts/package-msi.sh --output "$msi" >>"$log" 2>&1; then
        rm -rf "$shipped"
        mkdir -p "$shipped"
        if msiextract -C "$shipped" "$msi" >>"$log" 2>&1; then
            exe="$(find "$shipped" -iname talvane.exe -print -quit)"
        fi
    fi
    if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
        { x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -mwindows -static -static-libgcc -static-libstdc++ \
            bench/floor_win32.cpp -o "$floor_exe" && x86_64-w64-mingw32-strip "$floor_exe"; } >>"$log" 2>&1 ||
            floor_exe=""
        { x86_64-w64-mingw32-windres -I bench bench/floor_win32_form1.rc -O coff -o "$wine_build/floor_win32_form1.res" &&
            x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -municode -mwindows -static -static-libgcc -static-libstdc++ \
                bench/floor_win32_form1.cpp "$wine_build/floor_win32_form1.res" -o "$form1_exe" &&
            x86_64-w64-mingw32-strip "$form1_exe"; } >>"$log" 2>&1 || form1_exe=""
    else
        floor_exe="" form1_exe=""
    fi
    if [ -z "$exe" ] || [ -z "$floor_exe" ] || [ -z "$form1_exe" ] || [ -z "$wine_bin" ]; then
        echo "  talvane.exe from the .msi under Wine         not built (see $log)"
        echo "  Win32 one-button window under Wine            not built"
        echo "  main window straight on Win32 under Wine      not built"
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
        row "talvane.exe, from the .msi" talvane_exe
        row "Win32 window with one button" floor_win32
        row "main window straight on Win32, same manifest" floor_win32_form1
        ratio_row "talvane.exe / Win32 floor" talvane_exe floor_win32 "target <= 1.15 for time"
        ratio_row "talvane.exe / main window on Win32" talvane_exe floor_win32_form1 "target <= 1.03 for memory"
    fi
    if [ -n "$exe" ]; then
        size=$(stat -c %s "$exe")
        printf '  %-44s %8s bytes (%s KiB)   target <= 512 KiB\n' "talvane.exe as shipped (stripped)" "$size" \
            "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }')"
        size=$(stat -c %s "$msi")
        printf '  %-44s %8s bytes (%s KiB)   target < 400 KiB\n' "Windows installer talvane-x64.msi" "$size" \
            "$(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }')"
    else
        echo "  Windows installer talvane-x64.msi             not built (see $log)"
    fi
fi

# ---- About box cycle ----
if part about; then
    echo
    echo "About box open and close, real Qt backend offscreen"
    cycle_programs=("$build/bench/about_cycle")
    if [ -n "$against_build" ] && [ -x "$against_build/bench/about_cycle" ]; then
        cycle_programs+=("$against_build/bench/about_cycle")
    fi
    # Seven runs of each in turn when there are two programs, so that drifts of the machine fall on both alike:
    # a run's time here can move by a third from one to the next.
    rounds=1
    if [ ${#cycle_programs[@]} -gt 1 ]; then rounds=7; fi
    for ((i = 0; i < ${#cycle_programs[@]}; i++)); do : >"$build/about-$i.us"; done
    for ((round = 0; round < rounds; round++)); do
        for ((i = 0; i < ${#cycle_programs[@]}; i++)); do
            QT_QPA_PLATFORM=offscreen "${cycle_programs[i]}" 10000 2>>"$log" >"$build/about-$i.out"
            awk '$1 == "about_cycle_us" { print $2 }' "$build/about-$i.out" >>"$build/about-$i.us"
        done
    done
    if [ -n "$have_valgrind" ]; then
        # The instructions of 400 cycles: the difference of a run of 600 and one of 200, which share the start.
        counting=()
        for ((i = 0; i < ${#cycle_programs[@]}; i++)); do
            for cycles in 200 600; do
                QT_QPA_PLATFORM=offscreen instructions "$build/about-$i-$cycles.valgrind" "${cycle_programs[i]}" \
                    "$cycles" >/dev/null &
                counting+=($!)
            done
        done
        # Only these: the display and its bus are children of this shell too.
        wait "${counting[@]}"
        per_cycle()
        {
            awk -v a="$(awk '/Collected :/ { print $NF }' "$build/about-$1-200.valgrind")" \
                -v b="$(awk '/Collected :/ { print $NF }' "$build/about-$1-600.valgrind")" \
                'BEGIN { if (a == "" || b == "") print "n/a"; else printf "%.0f", (b - a) / 400 }'
        }
    fi
    sed 's/^/  /' "$build/about-0.out"
    echo "  target: no growth of memory from 100 to 10000 cycles beyond noise"
    if [ ${#cycle_programs[@]} -gt 1 ]; then
        echo "  $against_label, the same benchmark:"
        sed 's/^/    /' "$build/about-1.out"
        us_median()
        {
            sort -g "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
        }
        printf '  %-44s %s us (runs: %s)\n' "talvane, median of $rounds" "$(us_median "$build/about-0.us")" \
            "$(paste -sd ' ' "$build/about-0.us")"
        printf '  %-44s %s us (runs: %s)\n' "$against_label, median of $rounds" "$(us_median "$build/about-1.us")" \
            "$(paste -sd ' ' "$build/about-1.us")"
        printf '  %-44s time %5s (%s)   target <= 1.05\n' "talvane / $against_label, a cycle" \
            "$(ratio "$(us_median "$build/about-0.us")" "$(us_median "$build/about-1.us")")" \
            "$(spread "$build/about-0.us" "$build/about-1.us")"
    fi
    if [ -n "$have_valgrind" ]; then
        echo "  Instructions a cycle, counted by callgrind (the same under any load)"
        printf '  %-44s %10s\n' "talvane" "$(per_cycle 0)"
        if [ ${#cycle_programs[@]} -gt 1 ]; then
            printf '  %-44s %10s\n' "$against_label" "$(per_cycle 1)"
            printf '  %-44s %10s   target <= 1.05\n' "talvane / $against_label" "$(ratio "$(per_cycle 0)" "$(per_cycle 1)")"
        fi
    fi
fi

if part hive; then
    echo
    echo "== The hive reader: time and memory for each shape of file at 64 KiB, 256 KiB and 1 MiB"
    "$build/bench/hive_read" --benchmark_counters_tabular=true 2>>"$log"
fi
