#!/usr/bin/env bash
# Installs, builds and starts the console together with a simulated board, so it works without
# hardware (it builds the console, the simulator and flz7xx-ctl; scripts/test.sh builds the rest):
#   scripts/run-console.sh                 the console with a simulated FLZ710
#   scripts/run-console.sh --chip 720      ... with a simulated FLZ720 (710, 715 or 720)
#   scripts/run-console.sh --no-sim        the console alone, for a real board on USB
# Other arguments go to the console (Qt options such as -platform). Closing the console stops
# the simulated board.
set -euo pipefail
cd "$(dirname "$0")/.."

chip=710
with_sim=1
console_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --chip) [ $# -ge 2 ] || { echo "--chip needs 710, 715 or 720" >&2; exit 2; }; chip="$2"; shift 2 ;;
    --chip=*) chip="${1#--chip=}"; shift ;;
    --no-sim) with_sim=0; shift ;;
    *) console_args+=("$1"); shift ;;
  esac
done
case "$chip" in 710|715|720) ;; *) echo "--chip takes 710, 715 or 720, not '$chip'" >&2; exit 2 ;; esac

scripts/install.sh
# What this run starts, and the tool that paints the artwork: the tests and benchmarks are the
# test command's to build.
scripts/build.sh build --target flz7xx-gui --target flz7xx-board-sim --target flz7xx-ctl --target gui-images

sim_pid=""
cleanup() { if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT INT TERM

if [ "$with_sim" = 1 ]; then
  sim_out=$(mktemp)
  build/bin/flz7xx-board-sim --chip "$chip" > "$sim_out" &
  sim_pid=$!
  port=""
  for _ in $(seq 1 200); do
    port=$(sed -n 's/^PORT //p' "$sim_out" 2>/dev/null | head -n 1)
    [ -n "$port" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$sim_out"
  if [ -z "$port" ]; then
    echo "The simulated board did not start." >&2
    exit 1
  fi
  echo "Simulated FLZ$chip board on $port"
  echo "Press Connect: the port dialog lists it (or type $port), then Confirm."
fi

build/bin/flz7xx-gui ${console_args[@]+"${console_args[@]}"}
