#!/usr/bin/env bash
# Regenerates docs/widget-gallery.png from a built widget-gallery.
# Usage: tools/widget-gallery/screenshot.sh [build-dir] [output.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/widget-gallery.png}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
gallery="$build/bin/widget-gallery"
[ -x "$gallery" ] || { echo "no $gallery: build the project first" >&2; exit 1; }
mkdir -p "$(dirname "$out")"

# The gallery loads its fonts from fonts/ in the working directory.
cd "$root"
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1600x1200x24" "$gallery" --screenshot "$out"
else
  QT_QPA_PLATFORM=offscreen "$gallery" --screenshot "$out"
fi
echo "wrote $out"
