#!/usr/bin/env bash
# Builds the installer (release) and opens the wizard.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=$root/build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target instalador_sistema
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the wizard under Xvfb on :99"
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$build/src/instalador_sistema" "$@"
fi
exec "$build/src/instalador_sistema" "$@"
