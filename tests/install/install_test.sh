#!/usr/bin/env bash
# cmake --install into a DESTDIR under a prefix of its own, then, from an unrelated directory:
# every file in its place, the fonts as checked in fonts/SHA256SUMS, the desktop entry valid,
# --version on the three programs, and the console started offscreen with a probe inside it
# that checks both Barlow families and every image were found (console_probe.cpp).
#   install_test.sh BUILD_DIR PROBE_LIBRARY VERSION_TEXT SOURCE_DIR
set -euo pipefail
build=$1 probe=$2 version=$3 source=$4
prefix=/opt/flz7xx
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

DESTDIR="$root" cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "FAIL cmake --install"; exit 1; }
base="$root$prefix"

expected=(
  bin/flz7xx-gui bin/flz7xx-ctl bin/flz7xx-board-sim
  share/flz7xx/fonts/Barlow-SemiBold.ttf share/flz7xx/fonts/BarlowSemiCondensed-SemiBold.ttf share/flz7xx/fonts/OFL.txt
  share/applications/flz7xx-gui.desktop
  lib/udev/rules.d/60-flz7xx.rules
  share/doc/flz7xx-console/copyright
)
for image in Window_Logo FLZ7XX_logo Corvane_Logo divider_horizontal divider_vertical \
             ComboBox_DownArrow_Blue ComboBox_DownArrow_Gray; do
  expected+=("share/flz7xx/GUI_Images/$image.png")
done
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/flz7xx-gui.png")
done
for f in "${expected[@]}"; do
  [ -s "$base/$f" ] && pass "installed $f" || fail "missing $prefix/$f"
done
outside=$(cd "$root" && find . -type f ! -path ".$prefix/*")
[ -z "$outside" ] && pass "nothing outside the prefix" || fail "installed outside $prefix: $outside"
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h' "$base/share/icons/hicolor/${size}x${size}/apps/flz7xx-gui.png" 2>/dev/null || true)
  [ "$got" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size} is '$got'"
done

(cd "$base/share/flz7xx/fonts" && sha256sum --check --strict --quiet "$source/fonts/SHA256SUMS") &&
  pass "installed fonts match fonts/SHA256SUMS" || fail "installed fonts differ from fonts/SHA256SUMS"

desktop="$base/share/applications/flz7xx-gui.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate: $out"
fi
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$base/bin/$exec_program" ] && pass "Exec names an installed program: $exec_program" ||
  fail "Exec=$exec_program is not installed in bin/"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -s "$base/share/icons/hicolor/48x48/apps/$icon.png" ] && pass "Icon names the installed icon: $icon" ||
  fail "Icon=$icon is not in the hicolor theme"

mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
# --version needs no display: the console answers it before Qt starts.
for program in flz7xx-gui flz7xx-ctl flz7xx-board-sim; do
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$base/bin/$program" --version 2>&1) || true
  [ "$got" = "$program $version" ] && pass "$program --version: $got" || fail "$program --version: '$got', not '$program $version'"
done

set +e
QT_QPA_PLATFORM=offscreen FLZ_PROBE_VERSION="$version" LD_PRELOAD="$probe" \
  timeout 120 "$base/bin/flz7xx-gui" > "$work/console.out" 2> "$work/console.err"
status=$?
set -e
grep -E '^(ok  |FAIL)' "$work/console.out" || true
if [ "$status" -eq 0 ] && grep -q '^ok  ' "$work/console.out"; then
  pass "installed console found its fonts and images from $(pwd)"
else
  fail "installed console, exit $status"
  cat "$work/console.err"
fi

# The Python package, where this build has it: importable from the installed tree alone.
if [ -f "$build/python/flz7xx/__init__.py" ]; then
  python=$(command -v /usr/bin/python3 || command -v python3)
  package=$(find "$base" -path '*/flz7xx/__init__.py' | head -n 1)
  if [ -n "$package" ]; then
    site=$(dirname "$(dirname "$package")")
    got=$(cd "$work/elsewhere" && PYTHONPATH="$site" "$python" -c 'import flz7xx; print(flz7xx.__version__, flz7xx.__file__)' 2>&1) || true
    [[ "$got" == "${version%% *} $site/flz7xx/__init__.py" ]] && pass "import flz7xx from ${site#"$root"}: $got" ||
      fail "import flz7xx from the installed tree: '$got'"
  else
    fail "the Python package flz7xx is not installed"
  fi
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
