#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each one briefly from
# its seed corpus. A crash, a failed check or a sanitizer report fails the run and
# leaves the input that caused it in build/fuzz/artifacts/.
# usage: scripts/fuzz.sh [seconds per target, default $QEL_FUZZ_SECONDS or 20]
# With QEL_FUZZ_RUNS set, each target runs that many inputs from a fixed seed instead,
# so that a run is repeatable (what scripts/test.sh does); longer random runs find more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-${QEL_FUZZ_SECONDS:-20}}
build=${QEL_FUZZ_BUILD:-$root/build/fuzz}
export QT_QPA_PLATFORM=offscreen
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_FUZZ=ON \
  -DQEL_BUILD_TESTS=ON >/dev/null
mapfile -t targets < <(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  [ -d "tests/fuzz/corpus/$t" ] && cp -n "tests/fuzz/corpus/$t"/* "$work"/ 2>/dev/null || true
  bin=$(find "$build/tests/fuzz" -maxdepth 1 -name "$t" -type f)
  if [ -n "${QEL_FUZZ_RUNS:-}" ]; then
    limit=(-runs="$QEL_FUZZ_RUNS" -seed=1); echo "== fuzzing $t: $QEL_FUZZ_RUNS inputs"
  else
    limit=(-max_total_time="$seconds"); echo "== fuzzing $t for ${seconds}s"
  fi
  if ! "$bin" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work" \
       > "$build/$t.log" 2>&1; then
    tail -60 "$build/$t.log" >&2
    echo "fuzz: $t failed; the input is in $build/artifacts/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$build/$t.log" || true
done
