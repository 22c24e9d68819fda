#!/usr/bin/env bash
# Installs everything the console, its simulator and its tests need on Debian 12:
# the build tools and libraries from Debian, the two Barlow fonts from npm.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins libqt6test6
  libgl-dev
  libspdlog-dev libfmt-dev libgtest-dev libcli11-dev
  clang libclang-rt-14-dev libfuzzer-14-dev
  xvfb xauth imagemagick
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

# Fonts: the OFL Barlow families, fetched from the npm registry and copied under the names the console loads.
if [ ! -s fonts/Barlow-SemiBold.ttf ] || [ ! -s fonts/BarlowSemiCondensed-SemiBold.ttf ]; then
  echo "Fetching Barlow fonts from npm"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm init -y >/dev/null && \
     npm install --no-audit --no-fund --silent @expo-google-fonts/barlow @expo-google-fonts/barlow-semi-condensed >/dev/null)
  mkdir -p fonts
  semibold=$(find "$tmp/node_modules/@expo-google-fonts/barlow" -name 'Barlow_600SemiBold.ttf' | head -n 1)
  condensed=$(find "$tmp/node_modules/@expo-google-fonts/barlow-semi-condensed" -name 'BarlowSemiCondensed_600SemiBold.ttf' | head -n 1)
  [ -n "$semibold" ] && [ -n "$condensed" ] || { echo "Barlow fonts not found in the npm packages" >&2; exit 1; }
  cp "$semibold" fonts/Barlow-SemiBold.ttf
  cp "$condensed" fonts/BarlowSemiCondensed-SemiBold.ttf
fi
echo "Install step done."
