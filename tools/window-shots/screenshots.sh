#!/usr/bin/env bash
# Regenerates the window pictures in docs/ under a virtual X display, with simulated boards:
#   tools/window-shots/screenshots.sh [build-dir]             every picture
#   tools/window-shots/screenshots.sh build port-dialog-in-use.png    only the pictures named
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
shift || true
cmake --build "$build" --target window-shots flz7xx-board-sim flz7xx-ctl gui-images >/dev/null
[ -s GUI_Images/Window_Logo.png ] || QT_QPA_PLATFORM=offscreen "$build/bin/gui-images" GUI_Images
mkdir -p docs
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
laptop=()
desktop=()
for picture in "$@"; do
  if [ "$picture" = timeline-1366x768.png ]; then laptop+=("$picture"); else desktop+=("$picture"); fi
done
if [ $# -eq 0 ] || [ "${#desktop[@]}" -gt 0 ]; then
  xvfb-run -a -s "-screen 0 2560x1440x24" "$build/bin/window-shots" docs "$build/bin/flz7xx-board-sim" ${desktop[@]+"${desktop[@]}"}
fi
# The timeline as a laptop's screen shows it.
if [ $# -eq 0 ] || [ "${#laptop[@]}" -gt 0 ]; then
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/bin/window-shots" docs "$build/bin/flz7xx-board-sim" timeline-1366x768.png
fi
