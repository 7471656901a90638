#!/usr/bin/env bash
# Counts the Win32 calls that talvane.exe and the main window written straight on Win32 make until their main
# window is shown, under Wine's relay trace in a fresh prefix of its own with the null graphics driver: window
# moves and sizes (SetWindowPos, the controls' own included), windows made, icons loaded by the program. Prints
# counts only; run `bash scripts/bench.sh --only windows` first, which builds both programs.
#
#   scripts/bench-calls.sh [TALVANE_EXE]     (default: the benchmark's talvane.exe, out of the .msi)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

wine_build="$root/build/bench/windows"
shipped="$(find "$root/build/bench/msi-content" -iname talvane.exe -print -quit 2>/dev/null || true)"
programs=("talvane.exe" "${1:-${shipped:-$root/build/bench/msi-content/talvane.exe}}" "main window straight on Win32" "$wine_build/floor_win32_form1.exe")
for ((i = 1; i < ${#programs[@]}; i += 2)); do
    if [ ! -f "${programs[i]}" ]; then
        echo "bench-calls: no ${programs[i]}: run bash scripts/bench.sh --only windows first" >&2
        exit 1
    fi
done

. scripts/wine-lib.sh
trap remove_prefix EXIT
make_prefix null >/dev/null
"$WINESERVER" -p
"$WINE" reg query 'HKCU\Software\Wine' >/dev/null

# count TRACE PATTERN: calls matching PATTERN by the process that shows the window, before it shows it
count()
{
    awk -v p="$pid:" -v what="$2" 'index($0, p) == 1 && /:Call user32[.]ShowWindow[(]/ { exit }
        index($0, p) == 1 && $0 ~ what { c++ } END { print c + 0 }' "$1"
}

echo "Win32 calls until the main window is shown (Wine relay trace, null graphics driver)"
printf '  %-32s %12s %16s %14s\n' "" SetWindowPos CreateWindowExW "icons loaded"
for ((i = 0; i < ${#programs[@]}; i += 2)); do
    trace="$WINEPREFIX/relay.txt"
    # The program runs until it is stopped: 10 s is ample to show a window, even traced.
    WINEDEBUG=+relay timeout 10 "$WINE" "${programs[i + 1]}" >/dev/null 2>"$trace" || true
    pid="$(grep -m 1 ':Call user32\.ShowWindow(' "$trace" | cut -d: -f1 || true)"
    if [ -z "$pid" ]; then
        printf '  %-32s %s\n' "${programs[i]}" "showed no window"
        continue
    fi
    # Icons the program itself loads: calls returning into the executable, mapped at 0x140000000.
    printf '  %-32s %12s %16s %14s\n' "${programs[i]}" \
        "$(count "$trace" ':Call user32[.]SetWindowPos[(]')" \
        "$(count "$trace" ':Call user32[.]CreateWindowExW[(].* ret=14')" \
        "$(count "$trace" ':Call user32[.](LoadImageW[(][0-9a-f]+,[^,]+,0+1,|LoadIconW[(]).* ret=14')"
    rm -f "$trace"
done
