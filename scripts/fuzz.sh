#!/usr/bin/env bash
# Builds the fuzz targets with the release's clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each for a bounded time from its committed seeds. Fails on any finding; the failing input is left in
# build/fuzz/findings/<target>/ and belongs in fuzz/regressions/<target>/ once understood.
#
#   scripts/fuzz.sh [seconds per target]     (default 60)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-60}"
build="$root/build/fuzz"

# The preset "fuzz" (CMakePresets.json) carries the compiler and the sanitizers.
cmake --preset fuzz >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target fuzz_hive fuzz_get_key_value >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

failed=0
for target in hive get_key_value; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    extra=()
    if [ -f "fuzz/$target.dict" ]; then extra+=("-dict=fuzz/$target.dict"); fi
    # The hive reader takes files up to 1 MiB (and refuses one byte more): inputs may grow that far. The value
    # reader's inputs are a few small fields.
    max_len=4096
    if [ "$target" = hive ]; then max_len=$((1024 * 1024 + 1)); fi
    echo "fuzz: $target for ${seconds}s"
    # New inputs go to the working corpus in the build tree; the committed seeds are only read.
    if "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" "fuzz/regressions/$target" \
            -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" -print_final_stats=1 "${extra[@]}" >"$build/$target.log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$build/$target.log" | sed "s/^/  $target /"
    else
        echo "fuzz: $target FOUND A FAILURE; input in $findings, log $build/$target.log" >&2
        grep -E 'ERROR|SUMMARY|Test unit written' "$build/$target.log" | head -n 10 >&2 || true
        failed=1
    fi
done
exit "$failed"
