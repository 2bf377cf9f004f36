#!/usr/bin/env bash
# The main job: builds the installer (release), starts the local S3 service with
# the sample release in its bucket and a fresh Wine prefix, then opens the wizard
# against them. Without a display (or with --unattended options) it installs
# without windows and prints where the result is.
# usage: scripts/run-installer.sh [--unattended OPTIONS... | --help]
# State (bucket, prefix, desktop) lives under build/run; the services stop on exit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
build=$root/build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target instalador_sistema
exe=$build/src/instalador_sistema
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then exec "$exe" --help; fi

export QEL_STATE_DIR=$root/build/run
mkdir -p "$QEL_STATE_DIR"
stop_services() {
  bash scripts/services/wine.sh stop >/dev/null 2>&1 || true
  bash scripts/services/s3.sh stop >/dev/null 2>&1 || true
}
trap stop_services EXIT
echo "== local S3 service"
bash scripts/services/s3.sh start
eval "$(bash scripts/services/s3.sh env)"
echo "== sample release"
QEL_AMOSTRA_BUILD=$QEL_STATE_DIR/amostra bash scripts/seed-release.sh
echo "== Wine prefix"
bash scripts/services/wine.sh start
eval "$(bash scripts/services/wine.sh env)"
# The shortcuts land on this desktop, not the user's.
export HOME=$QEL_STATE_DIR/home
mkdir -p "$HOME/Desktop"

if [ $# -eq 0 ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  rc=0
  "$exe" || rc=$?
else
  if [ $# -eq 0 ]; then
    echo "No display: installing without windows (type personalizada, two executables, all tasks)"
    set -- --unattended --type personalizada --executable "PDV.exe,Monitor NFe.exe" \
           --firebird --ibexpert --scripts --capicom --log "$QEL_STATE_DIR/instalacao.log"
  fi
  rc=0
  "$exe" "$@" </dev/null || rc=$?
  echo "== exit code $rc"
fi
echo "Installation folder: $WINEPREFIX/drive_c (C:\\ of the prefix)"
echo "Desktop launchers:   $HOME/Desktop"
[ -f "$QEL_STATE_DIR/instalacao.log" ] && echo "Log:                 $QEL_STATE_DIR/instalacao.log"
exit "$rc"
