#!/usr/bin/env bash
# A private X server (Xvfb) for the tests that need a real one, such as the key state:
# a free display number, local connections only, no screen saver.
# usage: x11.sh start|stop|env
#   env prints QEL_X11_DISPLAY (the tests choose to use it; DISPLAY is left alone)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=${QEL_STATE_DIR:-$root/build/asan/services}
DIR=$(realpath -m "$state/x11")

stop() {
  [ -f "$DIR/pid" ] || return 0
  local pid
  pid=$(cat "$DIR/pid")
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$DIR/pid"
}

start() {
  stop
  rm -rf "$DIR"; mkdir -p "$DIR"
  # Xvfb writes the display number it took to the descriptor once it accepts clients.
  exec 3>"$DIR/display"
  # -noreset: without it the server resets whenever its last client leaves and drops
  # the connections that arrive meanwhile
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -s 0 >"$DIR/log" 2>&1 </dev/null &
  echo $! >"$DIR/pid"
  exec 3>&-
  for _ in $(seq 100); do [ -s "$DIR/display" ] && break; sleep 0.1; done
  [ -s "$DIR/display" ] || { echo "x11: Xvfb did not start; see $DIR/log" >&2; return 1; }
  echo "x11: Xvfb on :$(tr -d '\n' <"$DIR/display")"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env)
    [ -s "$DIR/display" ] || { echo "x11.sh: not started" >&2; exit 1; }
    echo "export QEL_X11_DISPLAY=:$(tr -d '\n' <"$DIR/display")"
    ;;
  *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
