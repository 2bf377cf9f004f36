#!/usr/bin/env bash
# Fills the local release bucket with the sample release: builds the sample Windows
# programs (mingw-w64), writes the release tree and uploads what is not there yet.
# usage: scripts/seed-release.sh [TREE_DIR]
#   TREE_DIR  where the tree (one file per bucket key) is kept; default build/amostra/arvore
# env: the variables of `scripts/services/s3.sh env` (read from it when not set);
#      QEL_AMOSTRA_MIB size of the main executable in MiB (default 8)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=${QEL_AMOSTRA_BUILD:-$root/build/amostra}
tree=${1:-$work/arvore}
if [ -z "${DORVENTA_S3_ACCESS_KEY_ID:-}" ] || [ -z "${QEL_S3_HTTP_PORT:-}" ]; then
  eval "$(bash scripts/services/s3.sh env)"
fi
cmake -S tests/fixtures/windows -B "$work/programas" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$work/programas" -j 2 >/dev/null
/usr/bin/python3 tests/fixtures/release/amostra.py --programas "$work/programas" --saida "$tree" \
  --mib "${QEL_AMOSTRA_MIB:-8}" --enviar
