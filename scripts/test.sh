#!/usr/bin/env bash
# Installs what is missing and runs every test of the project: the ctest suites (Linux, sanitizers, Windows under
# Wine), the fuzzers, and the system tests (pytest tests/system: the program on real desktops, Wine's, and the
# packages). Runs every part even when one fails, prints a summary, then the name and the output of every test
# that failed (each part's whole output is in build/test-logs/PART.log), and fails if any part failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if ! bash scripts/install-deps.sh all; then
    echo "test: installing the dependencies failed" >&2
    exit 1
fi

parts=(test-linux test-sanitizers fuzz test-windows system)

# The system tests, a few at a time (each on a display, bus and Wine prefix of its own), at most 4: more would
# only wait for each other's compositors.
system_workers=$(($(nproc) < 4 ? $(nproc) : 4))
run_part()
{
    if [ "$1" = system ]; then
        pytest tests/system -n "$system_workers" -p no:cacheprovider
    else
        bash "scripts/$1.sh"
    fi
}

logs="$root/build/test-logs"
mkdir -p "$logs"
# ctest prints the output of each test that fails right after its result line.
export CTEST_OUTPUT_ON_FAILURE=1

# failures LOG: from a part's output, each ctest test that failed with its output, then each failed check of a
# script ("  FAIL  what", "NAME: FAILED: what"), or pytest's report of its failures; nothing if it has none.
failures()
{
    if grep -qE '^=+ (FAILURES|ERRORS) =+$' "$1"; then
        sed -n '/^=\{1,\} \(FAILURES\|ERRORS\) =\{1,\}$/,$p' "$1"
        return
    fi
    awk '
        function flush() { if (name != "") { printf "--- test %s\n%s", name, text; name = ""; text = "" } }
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
            flush()
            if ($0 ~ /\*\*\*(Failed|Exception|Timeout|Not Run)/) {
                name = $0
                sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
                sub(/ \.+.*$/, "", name)
                sub(/ +# GetParam\(\).*$/, "", name)
            }
            next
        }
        /^ +Start +[0-9]+: |^[0-9]+% tests passed|^The following tests/ { flush(); next }
        name != "" { text = text $0 "\n"; next }
        /^ +FAIL +|: FAILED: / { checks = checks $0 "\n" }
        END { flush(); if (checks != "") printf "--- failed checks\n%s", checks }' "$1"
}

results=()
failed=0
failed_parts=()
for part in "${parts[@]}"; do
    echo
    echo "==== $part ===="
    start=$SECONDS
    # Not a pipe that the script waits for: a process a part leaves behind may keep the copy open.
    exec {copy}> >(tee "$logs/$part.log")
    copier=$!
    run_part "$part" >&"$copy" 2>&1
    code=$?
    exec {copy}>&-
    # The copy has the part's last lines once it has read all there is; at most 5 s.
    for _ in $(seq 50); do
        kill -0 "$copier" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$code" -eq 0 ]; then
        status=passed
    else
        status="FAILED (exit $code)"
        failed=$((failed + 1))
        failed_parts+=("$part")
    fi
    results+=("$(printf '%-18s %-16s %4ss' "$part" "$status" $((SECONDS - start)))")
done

echo
echo "==== summary ===="
printf '%s\n' "${results[@]}"
for part in "${failed_parts[@]}"; do
    echo
    echo "==== what failed in $part (all of it in build/test-logs/$part.log) ===="
    found="$(failures "$logs/$part.log")"
    if [ -n "$found" ]; then
        printf '%s\n' "$found"
    else
        echo "--- no test or check failed by name; the end of its output:"
        tail -n 40 "$logs/$part.log"
    fi
done
echo "scripts: $((${#parts[@]} - failed)) passed, $failed failed"
# pytest's own summary line, last.
grep -E '^=+ .*[0-9]+ (passed|failed|skipped|errors?).* in [0-9.]+s' "$logs/system.log" 2>/dev/null | tail -n 1
[ "$failed" -eq 0 ]
