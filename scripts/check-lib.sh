# Sourced by the scripts that go through a list of checks and report them all before failing: each check prints
# "ok" or "FAIL" and the failures are counted in `failures`.

failures=0
ok() { echo "  ok    $*"; }
bad()
{
    echo "  FAIL  $*" >&2
    failures=$((failures + 1))
}
# check DESCRIPTION COMMAND...: passes if the command succeeds.
check()
{
    local what="$1"
    shift
    if "$@"; then ok "$what"; else bad "$what"; fi
}
