#!/usr/bin/env bash
# Configures and builds the project.
#   scripts/build.sh                      -> build/       (RelWithDebInfo), every target
#   scripts/build.sh build --target flz7xx-gui --target gui-images    only those (and what they need)
#   scripts/build.sh build-asan -DFLZ_SANITIZE=address,undefined
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
targets=()
configure=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) [ $# -ge 2 ] || { echo "--target needs a target name" >&2; exit 2; }; targets+=("$2"); shift 2 ;;
    --target=*) targets+=("${1#--target=}"); shift ;;
    *) configure+=("$1"); shift ;;
  esac
done
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" ${configure[@]+"${configure[@]}"}
else
  cmake -S . -B "$dir" ${configure[@]+"${configure[@]}"} >/dev/null
fi
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$dir" --parallel "$(nproc)"
fi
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
