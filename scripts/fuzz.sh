#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it.
#   scripts/fuzz.sh NAME [SECONDS] [extra libFuzzer options...]
# NAME is the target's file fuzz/NAME_fuzz.cpp. Inputs that find new paths are
# kept in build/fuzz-clang/corpus/NAME (the seeds in fuzz/corpus/NAME are only
# read); a crash, leak or failed invariant is saved as fuzz/corpus/NAME/crash-*
# so that the replay test of ./test.sh keeps it fixed.
# The limits of one unit are 20 s and 4,096 MB unless FUZZ_TIMEOUT and
# FUZZ_RSS_MB say otherwise (or -timeout= and -rss_limit_mb= among the
# options, which come later and win): a sanitizer build runs several times
# slower than the program, and a round that hunts slow units lowers them,
# e.g. FUZZ_TIMEOUT=5 FUZZ_RSS_MB=1024 scripts/fuzz.sh grid_xlsx 300.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 NAME [SECONDS] [libFuzzer options...]" >&2
  ls fuzz/*_fuzz.cpp 2>/dev/null | sed 's|fuzz/\(.*\)_fuzz.cpp|  \1|' >&2
  exit 2
fi
name=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
if [ ! -f "fuzz/${name}_fuzz.cpp" ]; then
  echo "No fuzz target fuzz/${name}_fuzz.cpp" >&2
  exit 2
fi
./scripts/ensure-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true

build=build/fuzz-clang
mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  (
    flock 9
    if [ ! -f "$build/CMakeCache.txt" ]; then
      # Batches of 16 sources, as ./test.sh builds: the first build of the
      # libraries costs less than half.
      CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
        -DLOOMWRIGHT_FUZZ=ON -DLOOMWRIGHT_SANITIZE=ON -DLOOMWRIGHT_TESTS=OFF \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
    fi
  ) 9>"$build/.configure-lock"
fi
# Several targets may be fuzzed at once: one build at a time in the shared folder.
flock "$build/.build-lock" cmake --build "$build" --target "fuzz_${name}" -j "${FUZZ_JOBS:-3}"

seeds="fuzz/corpus/${name}"
work="$build/corpus/${name}"
mkdir -p "$seeds" "$work"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$build/fuzz/fuzz_${name}" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-20}" -rss_limit_mb="${FUZZ_RSS_MB:-4096}" \
  -artifact_prefix="$seeds/" "$@" "$work" "$seeds"
