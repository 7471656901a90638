# Sourced by the scripts that name the packages or the windows: app/version.h is the one place the title and the
# version are written.

# version_h NAME: the quoted text that app/version.h defines as NAME (TALVANE_VERSION, TALVANE_TITLE).
version_h()
{
    sed -n "s/^#define $1 \"\\(.*\\)\"\$/\\1/p" "$(dirname "${BASH_SOURCE[0]}")/../app/version.h"
}
