#!/usr/bin/env bash
# Installs everything the console, its simulator and its tests need on Debian 12:
# the build tools and libraries from Debian, the two Barlow fonts (and their licence) from npm,
# at pinned versions and checked against fonts/SHA256SUMS.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  # The test command's compiler cache: a second run compiles only what changed.
  ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins libqt6test6
  # The timeline's charts; their CMake package needs Qt OpenGL's, which qt6-charts-dev does not bring.
  qt6-charts-dev libqt6charts6 libqt6opengl6-dev
  libgl-dev
  libspdlog-dev libfmt-dev libgtest-dev libcli11-dev
  # The Python package flz7xx and its tests.
  pybind11-dev python3-dev python3-pytest
  clang libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth imagemagick
  desktop-file-utils udev
)
# npm fetches the fonts; take Debian's only when the machine has none of its own.
if ! command -v npm >/dev/null 2>&1; then PACKAGES+=(nodejs npm); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Fonts: the OFL Barlow families from the npm registry, copied under the names the console loads.
# Exact versions, and the copied files must match the sums kept in the repository: a changed
# upstream package cannot change what is installed without a commit that says so.
FONT_PACKAGES=(@expo-google-fonts/barlow@0.4.1 @expo-google-fonts/barlow-semi-condensed@0.4.1)
fonts_ok() { (cd fonts && sha256sum --check --quiet --strict SHA256SUMS) >/dev/null 2>&1; }
if ! fonts_ok; then
  echo "Fetching Barlow fonts from npm: ${FONT_PACKAGES[*]}"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "${FONT_PACKAGES[@]}" >/dev/null)
  mkdir -p "$tmp/barlow" "$tmp/condensed"
  tar -xzf "$tmp"/expo-google-fonts-barlow-0.4.1.tgz -C "$tmp/barlow"
  tar -xzf "$tmp"/expo-google-fonts-barlow-semi-condensed-0.4.1.tgz -C "$tmp/condensed"
  cp "$tmp/barlow/package/600SemiBold/Barlow_600SemiBold.ttf" fonts/Barlow-SemiBold.ttf
  cp "$tmp/condensed/package/600SemiBold/BarlowSemiCondensed_600SemiBold.ttf" fonts/BarlowSemiCondensed-SemiBold.ttf
  # Both packages carry the same OFL text with the Barlow copyright line.
  cp "$tmp/barlow/package/LICENSE_FONT" fonts/OFL.txt
  if ! (cd fonts && sha256sum --check --strict SHA256SUMS); then
    echo "The fonts from npm do not match fonts/SHA256SUMS; nothing is installed from them." >&2
    rm -f fonts/Barlow-SemiBold.ttf fonts/BarlowSemiCondensed-SemiBold.ttf fonts/OFL.txt
    exit 1
  fi
fi
echo "Install step done."
