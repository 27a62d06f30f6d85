#!/usr/bin/env bash
# Installs what is missing, builds the Release program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLOOMWRIGHT_CONVERTER_TYPE="${LOOMWRIGHT_CONVERTER_TYPE:-0}"
cmake --build build/release --target loomwright
exec ./build/release/src/loomwright "$@"
