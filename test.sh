#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest: first the
# headless tests (offscreen), then the real-display suite (CTest label
# "display"), each of its tests on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
# ccache: paths below this clone are hashed relative to it and the build folder
# is not part of the hash, so a second clone of the same commit hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
# Unity build: sixteen sources of a target compile as one, so the Qt and
# standard headers are parsed once per batch instead of once per file (about
# 2.5 times less CPU). File-local names must therefore differ between the
# files of one target. LOOMWRIGHT_UNITY=OFF builds file by file.
# Line tables only (-g1): sanitizer reports and gdb back-traces keep file and
# line, at a fraction of full debug information's size and link time.
# The libraries under test compile at -Og: about a quarter less compile time
# than -O1 under both sanitizers, and the tests run as fast within a few per
# cent (docs/building.md, "The libraries at -Og").
# A compiler warning in our own code fails the build (LOOMWRIGHT_WERROR; CI
# runs this script); LOOMWRIGHT_WERROR=OFF ./test.sh only reports them.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOOMWRIGHT_TESTS=ON -DLOOMWRIGHT_SANITIZE=ON -DCMAKE_CXX_FLAGS="-Og" \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DLOOMWRIGHT_WERROR="${LOOMWRIGHT_WERROR:-ON}" \
  -DCMAKE_UNITY_BUILD="${LOOMWRIGHT_UNITY:-ON}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
cd build/test
status=0
ctest --output-on-failure -j "$(nproc)" -LE display "$@" || status=$?

# The real-display suite: each test starts a private Xvfb of its own
# (tests/support/own_display.sh), so the tests run side by side like the
# headless ones. Real input under load races now and then (a drag's release
# against its start): a test that fails runs once more, and its first failure
# stays in the output above the second run.
# The display tests mostly wait for their X server: at least four at a time,
# also on a machine of two cores (2.0 minutes there against 3.1 with two).
display_jobs=$(nproc)
[ "$display_jobs" -ge 4 ] || display_jobs=4
echo "Real-display suite, each test on a private Xvfb, $display_jobs at a time"
ctest --output-on-failure -j "$display_jobs" -L display --repeat until-pass:2 "$@" || status=$?
exit "$status"
