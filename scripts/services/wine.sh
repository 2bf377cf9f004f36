#!/usr/bin/env bash
# A temporary, headless Wine prefix for the tests that run Windows programs.
# usage: wine.sh start|stop|env
#   start  creates a fresh prefix under $QEL_STATE_DIR/wine (64-bit, null graphics
#          driver, no crash dialog, real user folders) and starts a persistent
#          wineserver whose stdio does not hold the caller's pipes
#   stop   stops that wineserver
#   env    prints the variables that point Wine at the prefix
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=${QEL_STATE_DIR:-$root/build/asan/services}
prefix=$(realpath -m "$state/wine/prefix")

wine_env() {
  export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
  # no Mono/Gecko installs, no menu entries written into the user's home
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

start() {
  wine_env
  stop || true
  rm -rf "$state/wine"
  mkdir -p "$state/wine/home"
  # Wine's own host-side files stay out of the real home while the prefix is made.
  (
    export HOME="$state/wine/home" XDG_CONFIG_HOME="$state/wine/home/.config" \
           XDG_DATA_HOME="$state/wine/home/.local/share" XDG_CACHE_HOME="$state/wine/home/.cache"
    unset DISPLAY WAYLAND_DISPLAY
    wine wineboot --init >/dev/null 2>&1 </dev/null
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    for d in "$WINEPREFIX"/drive_c/users/*/*; do
      if [ -L "$d" ]; then rm "$d"; mkdir "$d"; fi
    done
    wineserver -w
    wineserver -p >/dev/null 2>&1 </dev/null
    wine wineboot >/dev/null 2>&1 </dev/null
  )
  [ -f "$prefix/system.reg" ] || { echo "wine: the prefix could not be created" >&2; return 1; }
}

stop() {
  [ -d "$prefix" ] || return 0
  wine_env
  wineserver -k >/dev/null 2>&1 || true
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env)
    echo "export WINEPREFIX='$prefix'"
    echo "export WINEARCH=win64"
    echo "export WINEDEBUG=-all"
    echo "export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'"
    ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
