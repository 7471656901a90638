# Sourced by the scripts that name the packages or the windows: app/version.h is the one place the title and the
# version are written.

# version_h NAME: the quoted text that app/version.h defines as NAME (TALVANE_VERSION, TALVANE_TITLE).
version_h()
{
    sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$(dirname "${BASH_SOURCE[0]}")/../app/version.h"
}

# deb_version: the version of the Debian package built on this machine, TALVANE_VERSION+debN for Debian N, so
# that each release has a package of its own and the newer release's sorts higher (5.01+deb12 < 5.01+deb13).
deb_version()
{
    local release
    release="$(. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_ID:-}")" || true
    if [ -z "$release" ]; then
        echo "deb_version: /etc/os-release names no numbered Debian release; the package is built for one" >&2
        return 1
    fi
    echo "$(version_h TALVANE_VERSION)+deb$release"
}

# source_date_epoch: the time that the packages and the programs record, in seconds since 1970, so that the same
# tree gives the same bytes: SOURCE_DATE_EPOCH when set, else the last commit's time, else (a tree that is not a git
# work tree of its own, such as an exported archive) the newest modification time of its files outside build/.
source_date_epoch()
{
    local top
    top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    elif [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
        git -C "$top" log -1 --format=%ct
    else
        find "$top" -path "$top/build" -prune -o -path "$top/.git" -prune -o -type f -printf '%Ts\n' |
            sort -n | tail -n 1
    fi
}

# pe_time FILE: the time stamp in the header of the Windows program FILE, in seconds since 1970.
pe_time()
{
    local header
    header="$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')"
    od -An -tu4 -j "$((header + 8))" -N 4 "$1" | tr -d ' '
}
