#!/usr/bin/env bash
# Builds both packages, installing what it needs: build/package/talvane_<version>+deb<release>_amd64.deb and
# build/package/talvane-<version>-x64.msi.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
. scripts/version-lib.sh

for part in package-deb package-msi; do
    if [ ! -f "scripts/$part.sh" ]; then
        echo "package: scripts/$part.sh is missing; it builds the other package" >&2
        exit 1
    fi
done
bash scripts/package-deb.sh
bash scripts/package-msi.sh

version="$(version_h TALVANE_VERSION)"
for package in "build/package/talvane_$(deb_version)_amd64.deb" "build/package/talvane-${version}-x64.msi"; do
    if [ ! -f "$package" ]; then
        echo "package: $package was not made" >&2
        exit 1
    fi
    echo "package: $package ($(stat -c %s "$package") bytes)"
done
