#!/usr/bin/env bash
# cpack -G DEB from the plain build (no second build), then the package as dpkg sees it:
# its files (dpkg-deb -c) and its control fields (dpkg-deb -I), Qt found by dpkg-shlibdeps.
#   package_test.sh BUILD_DIR PROJECT_VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL cpack"; exit 1; }
arch=$(dpkg --print-architecture)
deb="$work/flz7xx-console_${version}_${arch}.deb"
[ -s "$deb" ] || { ls "$work"; echo "FAIL no $(basename "$deb")"; exit 1; }
pass "built $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' > "$work/files"
expected=(
  /usr/bin/flz7xx-gui /usr/bin/flz7xx-ctl /usr/bin/flz7xx-board-sim
  /usr/share/flz7xx/fonts/Barlow-SemiBold.ttf /usr/share/flz7xx/fonts/BarlowSemiCondensed-SemiBold.ttf
  /usr/share/flz7xx/fonts/OFL.txt
  /usr/share/flz7xx/GUI_Images/Window_Logo.png /usr/share/flz7xx/GUI_Images/ComboBox_DownArrow_Gray.png
  /usr/share/applications/flz7xx-gui.desktop
  /usr/share/icons/hicolor/48x48/apps/flz7xx-gui.png /usr/share/icons/hicolor/256x256/apps/flz7xx-gui.png
  /usr/lib/udev/rules.d/60-flz7xx.rules
  /usr/share/doc/flz7xx-console/copyright
)
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" && pass "contains $f" || fail "does not contain $f"
done
# Nothing of the build tree: no tests, benchmarks, tools or static libraries.
stray=$(grep -E '/(test_|bench_|widget-gallery|window-shots|gui-images)|\.a$|\.h$' "$work/files" || true)
[ -z "$stray" ] && pass "no build-tree leftovers" || fail "build-tree files packaged: $stray"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $2 != "root/root" {print}' | grep . && fail "files not owned by root" ||
  pass "every file owned by root"

dpkg-deb -I "$deb" > "$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = flz7xx-console ] && pass "Package: flz7xx-console" || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] && pass "Version: $version" || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] && pass "Architecture: $arch" || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6charts6 qt6-qpa-plugins libc6 libstdc++6; do
  [[ ",$depends," == *", $lib"* || ",$depends," == *",$lib"* ]] && pass "Depends on $lib" || fail "Depends lacks $lib: $depends"
done
[ -n "$(field Maintainer)" ] && pass "Maintainer: $(field Maintainer)" || fail "no Maintainer"
# The long description is prose under the summary, not a CMake list.
long=$(sed -n '/^ Description:/,/^ [A-Z][A-Za-z-]*:/p' "$work/info" | sed -n '2p')
[ -n "$long" ] && [[ "$long" != *";"* ]] && pass "Description with a long text" || fail "Description's long text: '$long'"

# The binaries are stripped: the package carries no debug information.
mkdir "$work/x" && dpkg-deb -x "$deb" "$work/x"
if readelf -S "$work/x/usr/bin/flz7xx-gui" | grep -q '\.debug_info'; then fail "flz7xx-gui is not stripped"; else pass "stripped"; fi

# The Python package, where this build has it: in Debian's folder for the system's Python 3.
if [ -f "$build/python/flz7xx/__init__.py" ]; then
  python=$(command -v /usr/bin/python3 || command -v python3)
  for f in __init__.py __init__.pyi py.typed; do
    grep -qxF "/usr/lib/python3/dist-packages/flz7xx/$f" "$work/files" && pass "contains flz7xx/$f" || fail "does not contain flz7xx/$f"
  done
  module=$(grep -E '^/usr/lib/python3/dist-packages/flz7xx/_core\..*\.so$' "$work/files" || true)
  [ -n "$module" ] && pass "contains $module" || fail "does not contain the flz7xx module"
  got=$(cd "$work" && PYTHONPATH="$work/x/usr/lib/python3/dist-packages" "$python" -c 'import flz7xx; print(flz7xx.__version__)' 2>&1) || true
  [ "$got" = "$version" ] && pass "the packaged flz7xx imports: $got" || fail "the packaged flz7xx: '$got'"
fi

echo "$failures failed"
[ "$failures" -eq 0 ]
