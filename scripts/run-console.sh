#!/usr/bin/env bash
# Installs, builds and starts the console together with the simulated board, so it works
# without hardware. Pass --no-sim to start the console alone (a real board on USB).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
scripts/build.sh build

with_sim=1
[ "${1:-}" = "--no-sim" ] && { with_sim=0; shift; }

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ "$with_sim" = 1 ]; then
  build/bin/flz7xx-board-sim --chip "${FLZ_SIM_CHIP:-710}" > build/sim.out 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 100); do grep -q '^PORT ' build/sim.out 2>/dev/null && break; sleep 0.05; done
  echo "Simulated board: $(grep '^PORT ' build/sim.out || echo 'did not start')"
fi

if [ ! -x build/bin/flz7xx-gui ]; then
  echo "The console window (flz7xx-gui) is not built yet: the window comes in a later change."
  echo "Meanwhile try the widget gallery: build/bin/widget-gallery"
  exit 0
fi
build/bin/flz7xx-gui "$@"
