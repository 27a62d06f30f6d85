#!/usr/bin/env bash
# Builds the thread stress tests (CTest label "tsan") with ThreadSanitizer in a
# build directory of their own (build/tsan) and runs them. Kept apart from
# ./test.sh because a second full configuration would double the CI time;
# only the stress programs are built here.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOOMWRIGHT_TESTS=ON \
  -DLOOMWRIGHT_TSAN=ON -DLOOMWRIGHT_SANITIZE=OFF -DCMAKE_CXX_FLAGS="-O1"
targets=$(cd build/tsan && ninja -t targets all | sed -n 's/^\(test_[a-z_]*_stress\): .*/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "tsan.sh: no stress test programs found" >&2
  exit 1
fi
# shellcheck disable=SC2086
cmake --build build/tsan -j"${TSAN_JOBS:-3}" --target $targets
cd build/tsan
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L tsan "$@"
