#!/usr/bin/env bash
# Private FTP server for the tests: Debian's pure-ftpd on a loopback port, with its own
# virtual-user database (one user and a password made at start), passive mode on a
# loopback port range, and a served root of its own. Nothing system-wide is used.
# usage: ftp.sh start | stop | env | status
#
# The listener starts as root (Debian's build separates privileges and needs it to
# switch users); every session runs chrooted in the served root as the unprivileged
# user "nobody". vsftpd was measured too: started unprivileged it accepts only
# anonymous logins, so no password could be checked.
#
# Settings (environment):
#   QEL_STATE_DIR        where the instance lives (default build/asan/services); the
#                        instance is $QEL_STATE_DIR/ftp
#   QEL_FTP_LARGE_MIB    size of pub/grande.bin (default 512); made once and kept
#                        across starts while its size matches, so that start stays fast
#
# Served files (the root is writable by the tests, which add their own files):
#   pub/mil.bin       1000 random bytes
#   pub/texto.txt     a short text with CR LF line ends
#   pub/grande.bin    QEL_FTP_LARGE_MIB MiB of a fixed pseudo-random stream (AES-CTR of zeros)
#   vazia/            an empty folder
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=${QEL_STATE_DIR:-$root/build/asan/services}
DIR=$(realpath -m "$state/ftp")
SERVED=$DIR/root
LARGE_MIB=${QEL_FTP_LARGE_MIB:-512}
USER_NAME=qel
RUN_UID=$(id -u nobody)
RUN_GID=$(id -g nobody)

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# A range of 40 ports none of which is in use, for the passive data connections.
free_range() {
  local base p ok
  for _ in $(seq 1 50); do
    base=$(( 40000 + (RANDOM % 500) * 40 ))
    ok=1
    for p in $(seq "$base" $((base + 39))); do
      if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then ok=; break; fi
    done
    [ -n "$ok" ] && { echo "$base:$((base + 39))"; return; }
  done
  echo "no free passive port range" >&2; exit 1
}

pid() { cat "$DIR/server.pid" 2>/dev/null; }
running() {
  local p st; p=$(pid) || return 1
  st=$(ps -o stat= -p "$p" 2>/dev/null) && [ "${st:0:1}" != Z ]
}

stop() {
  running || { rm -f "$DIR/server.pid"; return 0; }
  local p sessions; p=$(pid)
  # the sessions are the listener's children; they would outlive it
  sessions=$(pgrep -P "$p" || true)
  kill -TERM "$p" 2>/dev/null || true
  for _ in $(seq 1 50); do running || break; sleep 0.1; done
  if running; then kill -KILL "$p" 2>/dev/null || true; fi
  for s in $sessions; do kill -KILL "$s" 2>/dev/null || true; done
  rm -f "$DIR/server.pid"
}

large_file() {
  local f=$SERVED/pub/grande.bin want=$((LARGE_MIB * 1024 * 1024))
  if [ -f "$DIR/grande.bin" ] && [ "$(stat -c %s "$DIR/grande.bin")" = "$want" ]; then
    mv "$DIR/grande.bin" "$f"
    return
  fi
  # head ends the pipe early: the generator's SIGPIPE is expected, the size is what counts
  head -c "$want" < <(openssl enc -aes-128-ctr -K 000102030405060708090a0b0c0d0e0f \
    -iv 00000000000000000000000000000000 -nosalt </dev/zero 2>/dev/null) > "$f"
  [ "$(stat -c %s "$f")" = "$want" ] || { echo "could not make $f" >&2; exit 1; }
}

start() {
  if running; then echo "ftp already running on port $(cat "$DIR/port")"; return 0; fi
  mkdir -p "$DIR"
  # keep the large file of an earlier start; everything else is made anew
  [ -f "$SERVED/pub/grande.bin" ] && mv "$SERVED/pub/grande.bin" "$DIR/grande.bin"
  rm -rf "$SERVED" "$DIR"/users.* "$DIR/password" "$DIR/port" "$DIR/passive"
  chmod 711 "$DIR"
  mkdir -p "$SERVED/pub" "$SERVED/vazia"
  chmod 755 "$SERVED" "$SERVED/pub" "$SERVED/vazia"
  head -c 1000 /dev/urandom > "$SERVED/pub/mil.bin"
  printf 'primeira linha\r\nsegunda linha\r\n' > "$SERVED/pub/texto.txt"
  large_file
  rm -f "$DIR/grande.bin"
  chmod 644 "$SERVED"/pub/*

  # a password of 14 letters and digits, readable by the owner only
  (umask 077; /usr/bin/python3 -c 'import secrets,string; print("".join(secrets.choice(string.ascii_letters+string.digits) for _ in range(14)), end="")' > "$DIR/password")
  # The user line is written here with a SHA-512 crypt hash (pure-pw would make an
  # Argon2 one, which costs about a second of CPU at every login); the password goes
  # through standard input only, never a command line.
  local hash
  hash=$(openssl passwd -6 -stdin < "$DIR/password")
  (umask 077; printf '%s:%s:%s:%s::%s/./::::::::::::\n' "$USER_NAME" "$hash" "$RUN_UID" "$RUN_GID" "$SERVED" > "$DIR/users.passwd")
  pure-pw mkdb "$DIR/users.pdb" -f "$DIR/users.passwd" >/dev/null

  local port range
  port=$(free_port); range=$(free_range)
  echo "$port" > "$DIR/port"; echo "$range" > "$DIR/passive"
  # -A chroot every session, -E no anonymous login, -H no reverse lookups, -f none no syslog
  pure-ftpd -S "127.0.0.1,$port" -l "puredb:$DIR/users.pdb" -E -A -H -f none \
    -p "$range" -P 127.0.0.1 -c 50 -C 50 -O "clf:$DIR/transfers.log" -g "$DIR/server.pid" -B </dev/null
  for _ in $(seq 1 100); do
    if running && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "ftp ready on 127.0.0.1:$port (passive $range)"
      return 0
    fi
    sleep 0.05
  done
  echo "pure-ftpd did not become ready" >&2; exit 1
}

case "${1:-}" in
start) start ;;
stop) stop ;;
env)
  echo "export QEL_FTP_HOST=127.0.0.1"
  echo "export QEL_FTP_PORT=$(cat "$DIR/port")"
  echo "export QEL_FTP_USER=$USER_NAME"
  echo "export QEL_FTP_PASSWORD_FILE=$DIR/password"
  echo "export QEL_FTP_ROOT=$SERVED"
  echo "export QEL_FTP_PID_FILE=$DIR/server.pid"
  ;;
status)
  running && echo "ftp running on 127.0.0.1:$(cat "$DIR/port") (pid $(pid))" || { echo "ftp not running"; exit 1; }
  ;;
*) echo "usage: $0 start|stop|env|status"; exit 2;;
esac
