#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh                      -> build/       (RelWithDebInfo)
#   scripts/build.sh build-asan -DFLZ_SANITIZE=address,undefined
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" "$@"
else
  cmake -S . -B "$dir" "$@" >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)"
# The console's artwork is painted by the project's own tool at set-up, not kept in the repository.
if [ -x "$dir/bin/gui-images" ]; then
  for image in Window_Logo FLZ7XX_logo Corvane_Logo divider_horizontal divider_vertical \
               ComboBox_DownArrow_Blue ComboBox_DownArrow_Gray; do
    if [ ! -s "GUI_Images/$image.png" ]; then
      QT_QPA_PLATFORM=offscreen "$dir/bin/gui-images" GUI_Images
      break
    fi
  done
fi
