#!/usr/bin/env bash
# Builds the Debian package from the plain build:
#   scripts/package.sh [build-dir]     -> build/flz7xx-console_<version>_<arch>.deb
# Install it with: apt install ./build/flz7xx-console_*.deb   (through sudo when not root)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
scripts/install.sh
scripts/build.sh "$dir"
(cd "$dir" && cpack -G DEB)
ls -1 "$dir"/flz7xx-console_*.deb
