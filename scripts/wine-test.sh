#!/usr/bin/env bash
# Runs a Windows test program under Wine, headless: the prefix of scripts/services/wine.sh
# (WINEPREFIX, as scripts/test.sh exports it), no display, Wine's own messages off.
# usage: wine-test.sh PROGRAM.exe [arguments]
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX is not set: start scripts/services/wine.sh (scripts/test.sh does it)}"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
