#!/usr/bin/env bash
# Regenerates the window pictures in docs/ under a virtual X display, with simulated boards:
#   tools/window-shots/screenshots.sh [build-dir [focus-ring | about]]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target window-shots flz7xx-board-sim gui-images >/dev/null
[ -s GUI_Images/Window_Logo.png ] || QT_QPA_PLATFORM=offscreen "$build/bin/gui-images" GUI_Images
mkdir -p docs
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
xvfb-run -a -s "-screen 0 2560x1440x24" "$build/bin/window-shots" docs "$build/bin/flz7xx-board-sim" "${@:2}"
