#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the local services need.
# Idempotent and non-interactive. Package lists live in scripts/deps.d/*.txt
# (one package per line, '#' comments), so each part of the project keeps its own.
# usage: install-deps.sh [EXTRA_LIST...]   (further lists, e.g. a benchmark's own)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

mapfile -t pkgs < <(cat "$here"/deps.d/*.txt "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#pkgs[@]} packages present"
  exit 0
fi

# Firebird's server asks one debconf question (the SYSDBA password of the system
# instance, which the project never uses); answer it so the install stays silent.
if printf '%s\n' "${missing[@]}" | grep -q '^firebird3.0-server$'; then
  echo "firebird3.0-server shared/firebird/enabled boolean false" | $SUDO debconf-set-selections || true
fi
if printf '%s\n' "${missing[@]}" | grep -qE '^wine'; then
  $SUDO dpkg --add-architecture i386 2>/dev/null || true
fi

echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
