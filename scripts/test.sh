#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, starts the
# local services the tests use (scripts/services/*.sh), runs the whole suite, stops them.
# usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

# Test discovery runs the test programs at build time: no display needed.
export QT_QPA_PLATFORM=offscreen
build=${QEL_TEST_BUILD:-$root/build/asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

export QEL_STATE_DIR=${QEL_STATE_DIR:-$build/services}
mkdir -p "$QEL_STATE_DIR"
services=()
stop_services() {
  local s
  for ((i=${#services[@]}-1; i>=0; i--)); do
    s=${services[i]}
    bash "scripts/services/$s.sh" stop >/dev/null 2>&1 || true
  done
}
trap stop_services EXIT
for f in scripts/services/*.sh; do
  [ -e "$f" ] || continue
  s=$(basename "$f" .sh)
  echo "== starting $s"
  bash "$f" start
  services+=("$s")
  # each service prints the variables its clients need
  eval "$(bash "$f" env)"
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "${QEL_TEST_JOBS:-2}" "$@"

# the readers of outside data under libFuzzer, briefly and repeatably
QEL_FUZZ_RUNS=${QEL_FUZZ_RUNS:-30000} bash scripts/fuzz.sh
