#!/usr/bin/env bash
# The system suite as a loaded machine runs it: RUNS runs in a row (default 5), each pinned to CORES cores
# (default 2: the first of those this script may use) with a build of the project looping beside it on the same
# cores. The builds the suite uses are made first, on every core it may use, so that the runs time the tests.
#
#   bash scripts/soak.sh [RUNS [CORES]]
#
# Prints each run's summary line, its time and every second try its tests made; each run's whole output is in
# build/soak/run-N.log. Fails if any run failed. Needs what scripts/test.sh installs.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
runs=${1:-5}
cores=${2:-2}
cpus=$(python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$cores")
logs="$root/build/soak"
mkdir -p "$logs"

# As tests/system/conftest.py configures them, so that its builds find nothing to do.
{ cmake --preset linux &&
  cmake --build --preset linux -j "$(nproc)" &&
  cmake --preset windows && cmake --build --preset windows -j "$(nproc)"; } >"$logs/build.log" 2>&1 || {
    echo "soak: building the suite's programs failed (see $logs/build.log)" >&2
    exit 1
}

# The load: the Linux program built from scratch again and again, in a folder no test uses.
load_build="$logs/load-build"
cmake -S . -B "$load_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$logs/load.log" 2>&1 || {
    echo "soak: configuring the load's build failed (see $logs/load.log)" >&2
    exit 1
}
# A session of its own, so that the loop and its compilers end together, by its process group.
setsid taskset -c "$cpus" bash -c "while :; do cmake --build '$load_build' --clean-first -j '$cores' >/dev/null 2>&1; done" &
load_pid=$!
trap 'kill -- "-$load_pid" 2>/dev/null' EXIT

failed=0
for n in $(seq 1 "$runs"); do
    start=$SECONDS
    taskset -c "$cpus" pytest tests/system -n 4 -p no:cacheprovider >"$logs/run-$n.log" 2>&1
    rc=$?
    [ $rc -eq 0 ] || failed=1
    echo "soak: run $n of $runs on cores $cpus: rc $rc, $((SECONDS - start)) s: $(grep -E '^=+ .* in [0-9.]+s' "$logs/run-$n.log" | tail -1)"
    grep -E 'SecondTry: ' "$logs/run-$n.log" | sed 's/^/    second try: /'
    [ $rc -eq 0 ] || grep -E '^(FAILED|ERROR) ' "$logs/run-$n.log" | sed 's/^/    /'
done
exit $failed
