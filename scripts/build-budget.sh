#!/usr/bin/env bash
# Measures what a clean build of the test configuration costs: clones the
# current commit into a temporary folder, builds it on two cores without the
# compiler cache (as a fresh CI machine would) and prints the CPU minutes, the
# wall time and the largest test program. With --tests it also runs the
# headless tests; with --display also the real-display suite as test.sh runs it
# (each test on a private Xvfb), so that the phases add up to what .ci/run costs. A
# measurement for the developers, not a test; CI does not run it.
#
#   scripts/build-budget.sh [--tests] [--display] [--cores 0,1] [--cache]
#
# --cache keeps ccache on (a second clone of the same commit on a warm cache).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cores=0,1
run_tests=0
run_display=0
use_cache=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) run_tests=1 ;;
    --display) run_display=1 ;;
    --cores) cores=$2; shift ;;
    --cache) use_cache=1 ;;
    *) echo "usage: $0 [--tests] [--display] [--cores LIST] [--cache]" >&2; exit 2 ;;
  esac
  shift
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$here" "$work/clone"
cd "$work/clone"
"$here/scripts/ensure-deps.sh"
total_wall=0
if [ "$use_cache" = 1 ]; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
else
  export CCACHE_DISABLE=1
fi
jobs=$(taskset -c "$cores" nproc)

measure() {  # measure LABEL COMMAND...
  local label=$1; shift
  local log="$work/$label.time"
  taskset -c "$cores" /usr/bin/time -f "%U %S %e" -o "$log" "$@" > "$work/$label.log" 2>&1 || {
    tail -30 "$work/$label.log" >&2; echo "$label failed" >&2; exit 1; }
  read -r user sys wall < "$log"
  total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN { print a + b }')
  awk -v l="$label" -v u="$user" -v s="$sys" -v w="$wall" -v c="$cores" 'BEGIN {
    printf "%-10s %6.1f CPU-min (user %.0f s + sys %.0f s), %5.1f min wall on cores %s\n",
           l, (u + s) / 60, u, s, w / 60, c }'
}

measure configure cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLOOMWRIGHT_TESTS=ON -DLOOMWRIGHT_SANITIZE=ON -DCMAKE_CXX_FLAGS="-Og" \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DCMAKE_UNITY_BUILD="${LOOMWRIGHT_UNITY:-ON}" -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
measure build cmake --build build/test -j "$jobs"
largest=$(ls -S build/test/tests/test_* | sed -n 1p)
printf 'largest test program: %s, %d MB; build folder %s\n' "$(basename "$largest")" \
  "$(( $(stat -c %s "$largest") / 1000000 ))" "$(du -sh build/test | cut -f1)"
if [ "$run_tests" = 1 ]; then
  export QT_QPA_PLATFORM=offscreen
  measure tests ctest --test-dir build/test -j "$jobs" -LE display
fi
if [ "$run_display" = 1 ]; then
  # Each display test starts its own Xvfb (tests/support/own_display.sh), a
  # child of CTest: pinned to the same cores and counted in the same CPU time.
  export QT_QPA_PLATFORM=offscreen
  unset DISPLAY
  display_jobs=$jobs
  [ "$display_jobs" -ge 4 ] || display_jobs=4
  measure display ctest --test-dir build/test -j "$display_jobs" -L display --repeat until-pass:2
fi
awk -v w="$total_wall" 'BEGIN { printf "phases above: %.1f min wall in all\n", w / 60 }'
