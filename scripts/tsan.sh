#!/usr/bin/env bash
# Builds the thread tests with ThreadSanitizer in a build directory of their
# own (build/tsan) and runs them: the stress test programs (CTest label
# "tsan"), the M-Bus scan's tests (its worker, listener and serial threads),
# the services' tests (UDP listener, HTTP, process waits) and the grid's find
# tests (a long column read by several threads). Kept apart
# from ./test.sh because a second full configuration would double the CI
# time; only these programs are built here. Qt and glib are not built with
# TSan: tests/support/tsan.supp suppresses only the accesses they make
# through libc, and our hand-overs through Qt's event queue tell TSan about
# themselves, so any warning left is about our own code, and the run fails on
# it. The canaries (label "tsan") check that planted faults are still seen: a
# race in a QThread, after a queued call and in the M-Bus scan's own worker
# thread, and a lock-order inversion in a QThread.
# A first run builds its tree from scratch (some 15 minutes on two busy
# cores); after a change it takes a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
# Batches of 16 sources and line tables only, as ./test.sh builds: a clean
# build costs less than half, and the reports still name file and line.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOOMWRIGHT_TESTS=ON \
  -DLOOMWRIGHT_TSAN=ON -DLOOMWRIGHT_SANITIZE=OFF -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
targets=$(cd build/tsan && ninja -t targets all | sed -n 's/^\(test_[a-z_]*_stress\): .*/\1/p' | sort -u)
if [ -z "$targets" ]; then
  echo "tsan.sh: no stress test programs found" >&2
  exit 1
fi
threaded="test_mbus_scan test_platform_services test_controls_grid_find"
# shellcheck disable=SC2086
cmake --build build/tsan -j"${TSAN_JOBS:-3}" --target $targets $threaded tsan_canary
export TSAN_OPTIONS="suppressions=$PWD/tests/support/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
cd build/tsan
# Both runs always run; either failing fails the script.
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L tsan "$@" || status=1
# Every test of the threaded programs; a warning fails the run (exit code 66).
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -R '^(test_mbus_scan|test_platform_services|test_controls_grid_find):' "$@" || status=1
exit $status
