#!/usr/bin/env bash
# Runs bench_storage_download (release build) against the local S3 service: the
# release module's DownloadObject against curl, curl then fsync, curl with MD5 and
# fsync, and awscli, over https and http, in interleaved rounds.
# usage: bench/storage/download_vs_curl.sh [MiB (1024)] [rounds (5)] [protocols (https,http)]
# The load average is printed before and after: on a busy machine read the ratios,
# which compare contenders of the same rounds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bash scripts/install-deps.sh bench/deps.txt >/dev/null
build=$root/build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_storage_download >/dev/null

export QEL_STATE_DIR=$root/build/bench-run
mkdir -p "$QEL_STATE_DIR"
mib=${1:-1024}
trap 'bash scripts/services/s3.sh stop >/dev/null 2>&1 || true' EXIT
bash scripts/services/s3.sh start >/dev/null
eval "$(bash scripts/services/s3.sh env)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$QEL_STATE_DIR"   # the downloads land on disk here
"$build/bench/storage/bench_storage_download" "$mib" "${2:-5}" "${3:-https,http}"
