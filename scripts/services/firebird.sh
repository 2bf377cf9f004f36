#!/usr/bin/env bash
# Private Firebird 3 server for the tests: its own root, lock folder, security
# database and loopback port, started and stopped here; nothing system-wide is used.
# usage: firebird.sh start | stop | env | status | createdb FILE
#
# Settings (environment):
#   QEL_STATE_DIR     where the instance lives (default build/asan/services); the
#                     instance is $QEL_STATE_DIR/firebird
#   QEL_FB_PORT       TCP port on 127.0.0.1 (default: a free port chosen at start)
#   QEL_FB_PASSWORD   SYSDBA password of the instance (default: a random one made at
#                     start and kept in the instance folder, readable by the owner only)
#
# `start` also builds a template database from db/schema.sql; tests copy it so that
# each one works on a database freshly created from the schema.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
state=${QEL_STATE_DIR:-$root/build/asan/services}
FB_HOME=$state/firebird
FBLIB=${QEL_FB_LIB:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
export FIREBIRD="$FB_HOME" FIREBIRD_LOCK="$FB_HOME/lock"

password() {
  if [ -n "${QEL_FB_PASSWORD:-}" ]; then printf '%s' "$QEL_FB_PASSWORD"; return; fi
  cat "$FB_HOME/sysdba.password"
}
port() { cat "$FB_HOME/port"; }

free_port() {
  local p
  for p in $(seq 3051 3150); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "no free port between 3051 and 3150" >&2; exit 1
}

running() {
  [ -f "$FB_HOME/server.pid" ] || return 1
  local s; s=$(ps -o stat= -p "$(cat "$FB_HOME/server.pid")" 2>/dev/null) && [ "${s:0:1}" != Z ]
}

isql() { isql-fb -q -b "$@"; }

init_instance() {
  rm -rf "$FB_HOME"
  mkdir -p "$FB_HOME/lock" "$FB_HOME/data" "$FB_HOME/intl"
  chmod 700 "$FB_HOME"
  for f in firebird.msg plugins UDF lib include; do ln -s "$FBLIB/$f" "$FB_HOME/$f"; done
  # a copy, not a link: the charset library is not found through a symbolic link
  cp "$FBLIB/intl/libfbintl.so" "$FB_HOME/intl/"
  cp "$FBLIB/intl/fbintl.conf" "$FB_HOME/intl/" 2>/dev/null || cp /etc/firebird/3.0/fbintl.conf "$FB_HOME/intl/"
  cp "$FBLIB/plugins.conf" "$FB_HOME/" 2>/dev/null || cp /etc/firebird/3.0/plugins.conf "$FB_HOME/"
  : > "$FB_HOME/databases.conf"
  local p=${QEL_FB_PORT:-$(free_port)}
  echo "$p" > "$FB_HOME/port"
  if [ -z "${QEL_FB_PASSWORD:-}" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20 > "$FB_HOME/sysdba.password")
  fi
  cat > "$FB_HOME/firebird.conf" <<CONF
RemoteServicePort = $p
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $FB_HOME/security3.fdb
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
UdfAccess = None
CONF
  echo "create database '$FB_HOME/security3.fdb';" | isql
  isql -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$FB_HOME/security3.fdb"
  # the password travels on stdin, never on a command line
  { echo "create or alter user SYSDBA password '$(password)' using plugin Srp;"; echo "commit;"; } \
    | isql -user SYSDBA "$FB_HOME/security3.fdb"
}

# Client tools take the credentials from the environment, so that the password never
# shows on a command line.
with_sysdba() { ISC_USER=SYSDBA ISC_PASSWORD="$(password)" "$@"; }

createdb() {   # createdb FILE: a new database from db/schema.sql, through the server
  local db=$1
  rm -f "$db"
  { echo "SET NAMES UTF8;"
    echo "CREATE DATABASE '127.0.0.1/$(port):$db' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;"
    cat "$root/db/schema.sql"; } | with_sysdba isql
  # tests commit every statement; synchronous writes only slow them down
  with_sysdba gfix -write async "127.0.0.1/$(port):$db"
}

case "${1:-}" in
start)
  if running; then echo "firebird already running on port $(port)"; exit 0; fi
  init_instance
  env -u ISC_USER -u ISC_PASSWORD /usr/sbin/firebird </dev/null >"$FB_HOME/server.out" 2>&1 &
  echo $! > "$FB_HOME/server.pid"
  ok=
  for _ in $(seq 1 200); do
    if with_sysdba fbsvcmgr "127.0.0.1/$(port):service_mgr" -info_server_version >/dev/null 2>&1; then
      ok=1; break
    fi
    running || { echo "firebird died:"; cat "$FB_HOME/server.out"; exit 1; }
    sleep 0.1
  done
  [ -n "$ok" ] || { echo "firebird did not become ready"; exit 1; }
  createdb "$FB_HOME/data/template.fdb"
  echo "firebird ready on 127.0.0.1/$(port)"
  ;;
stop)
  running || { rm -f "$FB_HOME/server.pid"; exit 0; }
  pid=$(cat "$FB_HOME/server.pid")
  kill -TERM "$pid" 2>/dev/null || true
  # SIGTERM is sometimes ignored right after start-up; fall back to SIGKILL
  for _ in $(seq 1 50); do running || break; sleep 0.1; done
  if running; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -f "$FB_HOME/server.pid"
  ;;
env)
  echo "export QEL_FB_SERVER=127.0.0.1/$(port)"
  echo "export QEL_FB_USER=SYSDBA"
  echo "export QEL_FB_PASSWORD=$(password)"
  echo "export QEL_FB_TEMPLATE=$FB_HOME/data/template.fdb"
  echo "export QEL_FB_DATA_DIR=$FB_HOME/data"
  echo "export FIREBIRD=$FB_HOME"
  echo "export FIREBIRD_LOCK=$FB_HOME/lock"
  ;;
status)
  with_sysdba fbsvcmgr "127.0.0.1/$(port):service_mgr" -info_server_version
  ;;
createdb)
  createdb "$2"
  ;;
*) echo "usage: $0 start|stop|env|status|createdb FILE"; exit 2;;
esac
