#!/usr/bin/env bash
# Times the unattended installation ("Instalação Compacta", no tasks) of the sample
# release against curl fetching the same four objects in one invocation and then
# flushing them (the installer's durability), on the local S3 service. Rounds
# alternate; each installation goes to a fresh folder; the page cache is written
# back between runs, untimed. The installation log's phase summary of the last
# round is printed at the end.
# usage: bench/installer/unattended_vs_curl.sh [MiB of the main executable (256)] [rounds (3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
mib=${1:-256}
rounds=${2:-3}
build=$root/build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target instalador_sistema >/dev/null
exe=$build/src/instalador_sistema

export QEL_STATE_DIR=$root/build/bench-run
mkdir -p "$QEL_STATE_DIR"
trap 'bash scripts/services/wine.sh stop >/dev/null 2>&1 || true; bash scripts/services/s3.sh stop >/dev/null 2>&1 || true' EXIT
bash scripts/services/s3.sh start >/dev/null
eval "$(bash scripts/services/s3.sh env)"
QEL_AMOSTRA_MIB=$mib QEL_AMOSTRA_BUILD=$QEL_STATE_DIR/amostra bash scripts/seed-release.sh >/dev/null
bash scripts/services/wine.sh start >/dev/null
eval "$(bash scripts/services/wine.sh env)"
export HOME=$QEL_STATE_DIR/home
mkdir -p "$HOME/Desktop"

bucket=almecorinda-release
host=$bucket.${DORVENTA_S3_ENDPOINT:-s3-sa-east-1.amazonaws.com}
proto=${DORVENTA_S3_PROTOCOL:-https}
version=${QEL_BENCH_VERSION:-20.24.10.01}   # the last version folder of the sample release
keys=(instalacao/7za.exe instalacao/instalacao.zip "$version/DorventaERP.exe" "$version/atualizar.exe")
curl_args=(-sS --fail --aws-sigv4 "aws:amz:sa-east-1:s3"
           -H "x-amz-content-sha256: e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")
[ -n "${DORVENTA_S3_CA_FILE:-}" ] && curl_args+=(--cacert "$DORVENTA_S3_CA_FILE")
IFS=',' read -ra connect <<< "${DORVENTA_S3_CONNECT_TO:-}"
for c in "${connect[@]}"; do [ -n "$c" ] && curl_args+=(--connect-to "$c"); done
out=$QEL_STATE_DIR/curl-out
for k in "${keys[@]}"; do curl_args+=(-o "$out/$(basename "$k")" "$proto://$host/$k"); done

now() { date +%s.%N; }
for r in $(seq 1 "$rounds"); do
  rm -rf "$out"; mkdir -p "$out"
  sync
  t0=$(now)
  # credentials on standard input, not on the command line
  printf 'user = "%s:%s"\n' "$DORVENTA_S3_ACCESS_KEY_ID" "$DORVENTA_S3_SECRET_ACCESS_KEY" | curl -K - "${curl_args[@]}"
  sync "$out"/*
  tc=$(now)
  sync
  log=$QEL_STATE_DIR/instalacao-$r.log; rm -f "$log" "$log.again"
  t1=$(now)
  "$exe" --unattended --folder "C:\\Bench$r\\" --type compacta --log "$log" </dev/null >/dev/null 2>&1
  t2=$(now)
  sync
  # the same again over an existing installation: downloads only, no unpack under Wine
  t2b=$(now)
  "$exe" --unattended --folder "C:\\Bench$r\\" --type compacta --log "$log.again" </dev/null >/dev/null 2>&1
  t3=$(now)
  c=$(echo "$tc - $t0" | bc -l); u=$(echo "$t2 - $t1" | bc -l); d=$(echo "$t3 - $t2b" | bc -l)
  printf 'round %d: curl+fsync %.2f s; unattended fresh %.2f s (%.2fx); again over it %.2f s (%.2fx)\n' \
    "$r" "$c" "$u" "$(echo "$u / $c" | bc -l)" "$d" "$(echo "$d / $c" | bc -l)"
  rm -rf "$WINEPREFIX/drive_c/Bench$r"
done
du -sh "$out" | awk '{print "objects fetched by curl: " $1}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "phases of the last fresh run (its log):"
sed -n '/Tempos da instala/,$p' "$log" | iconv -f WINDOWS-1252 -t UTF-8 | cut -d' ' -f3-
echo "phases of the last run over it:"
sed -n '/Tempos da instala/,$p' "$log.again" | iconv -f WINDOWS-1252 -t UTF-8 | cut -d' ' -f3-
