#!/usr/bin/env bash
# Installs, builds and runs every test:
#   1. the plain build, every test, among them (label "install") a DESTDIR install started from
#      another directory, the Debian package built from this build and inspected, the udev rule;
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build, every test;
#   3. ThreadSanitizer build, the tests of the link, the protocol, the register model and its
#      snapshots, the end-to-end tests, those of flz7xx-ctl and those of the window;
#   4. short fuzzing runs over the committed corpora (left as they are): the receive path for a
#      minute, flz7xx-ctl's matching of answers to requests for 20 seconds.
# Any sanitizer report fails the run. `scripts/test.sh --quick` runs step 1 only.
#
# Most of a stage's test time is spent waiting on simulated boards (their settle, pacing and the
# once-a-second poll), not computing, so each stage's tests run while the next stage is built, the
# build at a lower priority so the tests' timing is not the build's. Each stage's test output is
# printed whole when its tests end. With ccache installed (scripts/install.sh installs it) a
# second run, even from a fresh clone, compiles only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/install.sh

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
jobs=2
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
  export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
  # Paths relative to the clone, so another clone of the same sources hits the same cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

stage() { printf '\n===== %s (%s) =====\n' "$*" "$(date +%T)"; }

# Tests of a stage in the background, their output kept in DIR/ctest-output.log until they end.
tests_pid=""
tests_name=""
tests_log=""
start_tests() {
  tests_name=$1 tests_log="$2/ctest-output.log"
  shift 2
  "$@" >"$tests_log" 2>&1 &
  tests_pid=$!
}
finish_tests() {
  [ -n "$tests_pid" ] || return 0
  local status=0
  wait "$tests_pid" || status=$?
  tests_pid=""
  stage "$tests_name: the tests' output"
  cat "$tests_log"
  if [ "$status" -ne 0 ]; then
    stage "$tests_name: tests FAILED (exit $status)"
    exit "$status"
  fi
}
# A build or test step that fails ends the run; tests still running in the background go with it.
trap '[ -z "$tests_pid" ] || kill -- "$tests_pid" 2>/dev/null || true' EXIT
background_build() { nice -n 10 "$@"; }

stage "plain build"
scripts/build.sh build

start_tests "plain build" build \
  bash -c 'cd build && exec ctest --output-on-failure --parallel '"$jobs"' --timeout 600'
[ "$quick" = 1 ] && { finish_tests; exit 0; }

stage "AddressSanitizer + UndefinedBehaviorSanitizer build (the plain build's tests running meanwhile)"
background_build scripts/build.sh build-asan -DFLZ_SANITIZE=address,undefined -DFLZ_BUILD_BENCH=OFF
finish_tests

start_tests "AddressSanitizer + UndefinedBehaviorSanitizer" build-asan \
  env ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1" \
      LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0" \
      UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  bash -c 'cd build-asan && exec ctest --output-on-failure --parallel '"$jobs"' --timeout 900'

stage "ThreadSanitizer build: link, protocol, register model, snapshots, end to end, flz7xx-ctl, the window (AddressSanitizer tests running meanwhile)"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
[ -f build-tsan/CMakeCache.txt ] || cmake -S . -B build-tsan "${generator[@]}" -DFLZ_SANITIZE=thread -DFLZ_BUILD_BENCH=OFF
background_build cmake --build build-tsan --parallel "$(nproc)" --target \
  test_link test_protocol test_registers test_snapshot test_board_sim test_system_e2e flz7xx-board-sim \
  test_ctl test_ctl_e2e flz7xx-ctl \
  test_window_shell test_window_connection test_window_chips test_window_registers test_window_timeline test_window_keyboard test_window_board test_window_session
finish_tests

# The longest access history (history_size=7): a report on a hand-over inside Qt must still find
# the stack that queued it, or the suppressions that name Qt's functions cannot match it.
start_tests "ThreadSanitizer" build-tsan \
  env TSAN_OPTIONS="suppressions=$root/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:print_suppressions=0:history_size=7" \
  bash -c 'cd build-tsan && exec ctest --output-on-failure --parallel '"$jobs"' --timeout 900 -L "link|protocol|registers|snapshot|e2e|ctl|window"'

if [ -x fuzz/run ]; then
  stage "fuzz build (ThreadSanitizer tests running meanwhile)"
  background_build fuzz/run --build-only
fi
finish_tests

if [ -x fuzz/run ]; then
  stage "fuzzing the receive path and flz7xx-ctl's answer matching (short runs over the committed corpora)"
  fuzz/run --no-keep --target receive_path "${FLZ_FUZZ_SECONDS:-60}"
  fuzz/run --no-keep --target ctl_answers 20
fi

stage "all test stages passed"
