#!/usr/bin/env bash
# Installs what is missing, builds the Release program and starts it.
# Built the way ./test.sh builds: sixteen sources of a target compile as one
# (unity batches) and ccache keeps every compiler call, so the first start of
# a fresh clone costs a fraction of a file-by-file build and later ones only
# what changed. LOOMWRIGHT_UNITY=OFF builds file by file.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_UNITY_BUILD="${LOOMWRIGHT_UNITY:-ON}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DLOOMWRIGHT_CONVERTER_TYPE="${LOOMWRIGHT_CONVERTER_TYPE:-0}"
cmake --build build/release --target loomwright
exec ./build/release/src/loomwright "$@"
