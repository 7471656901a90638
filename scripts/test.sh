#!/usr/bin/env bash
# Installs what is missing and runs every test of the project: Linux, sanitizers, fuzzing, Windows under Wine.
# Runs every part even when one fails, prints a summary, and fails if any part failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if ! bash scripts/install-deps.sh all; then
    echo "test: installing the dependencies failed" >&2
    exit 1
fi

parts=(test-linux test-x11-wm test-wayland test-sanitizers fuzz test-windows test-deb test-msi test-repro)

results=()
failed=0
for part in "${parts[@]}"; do
    echo
    echo "==== $part ===="
    start=$SECONDS
    if bash "scripts/$part.sh"; then
        status=passed
    else
        status="FAILED (exit $?)"
        failed=$((failed + 1))
    fi
    results+=("$(printf '%-18s %-16s %4ss' "$part" "$status" $((SECONDS - start)))")
done

echo
echo "==== summary ===="
printf '%s\n' "${results[@]}"
echo "scripts: $((${#parts[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
