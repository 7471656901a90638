#!/usr/bin/env bash
# The start-up, memory, size, About box and hive reader benchmarks (bench/run.py); prints figures only.
#   scripts/bench.sh [--only linux|windows|about|hive] [--against REV] [launches]
exec python3 "$(dirname "${BASH_SOURCE[0]}")/../bench/run.py" "$@"
