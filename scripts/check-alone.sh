#!/usr/bin/env bash
# Checks that sources and headers compile on their own: each file is compiled
# alone, syntax only, with the flags the build gives it, so that no file rests
# on an include that only an earlier file of its unity batch supplies. A header
# is checked through a one-line source that includes nothing but it.
#
#   scripts/check-alone.sh [-j N] [--build DIR] [FILE...]
#       the given files; without any, every .cpp and .h of src/, tests/,
#       bench/ and fuzz/
#   scripts/check-alone.sh [-j N] [--build DIR] --changed [REV]
#       the files changed since REV (default HEAD: the uncommitted work, new
#       files included), and every file that includes a changed header,
#       directly or through other headers
#   --list: name the files that would be compiled, and compile nothing
#
# The flags come from compile_commands.json of a build folder configured
# without unity batches and with the tests (--build, else the first such
# folder below build/, else build/alone, configured here as ./test.sh
# configures). Nothing is built: every generated file the sources include is
# written at configure time, and the moc output is compiled apart. The few
# sources only the thread-sanitizer build compiles take their flags from
# build/alone-tsan (configured when first needed). A header, or a file newer
# than the configure, takes the flags of the nearest source the build
# compiles: the .cpp of the same name, else one in the same folder, else one
# further up. Parallel jobs: -j, default nproc.
# Exit status 1 if a file fails; each failure is named with its first errors.
# Read whole before it runs: a run of an hour must not pick up an edit of this
# file made meanwhile.
{
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD

usage() { sed -n '2,/^# Read whole/{/^# Read whole/d;/^#/s/^# \{0,1\}//p}' "$0"; }

jobs=$(nproc)
build=
changed=
list_only=
rev=HEAD
files=()
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=$2; shift ;;
    -j*) jobs=${1#-j} ;;
    --build) build=$2; shift ;;
    --list) list_only=1 ;;
    --changed)
      changed=1
      if [ $# -gt 1 ] && [[ $2 != -* ]]; then rev=$2; shift; fi ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "check-alone.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    /*) files+=("$1") ;;
    *) files+=("$caller/$1") ;;
  esac
  shift
done
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "check-alone.sh: -j needs a positive number" >&2
  exit 2
fi

folders=(src tests bench fuzz)

# --- the build folders and their flags ------------------------------------
unity_off_with_tests() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] && [ -f "$1/compile_commands.json" ] &&
    grep -q '^LOOMWRIGHT_TESTS:BOOL=ON$' "$cache" &&
    ! grep -qE '^CMAKE_UNITY_BUILD:BOOL=(ON|TRUE|1)$' "$cache"
}
# As ./test.sh configures, without unity batches; and the thread-sanitizer
# configuration for the few sources only it compiles (the canaries).
configure_args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOOMWRIGHT_TESTS=ON -DLOOMWRIGHT_SANITIZE=ON
                -DCMAKE_CXX_FLAGS=-Og -DLOOMWRIGHT_WERROR=ON -DCMAKE_UNITY_BUILD=OFF)
tsan_configure_args=(-G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOOMWRIGHT_TESTS=ON -DLOOMWRIGHT_TSAN=ON
                     -DLOOMWRIGHT_WERROR=ON -DCMAKE_UNITY_BUILD=OFF)
# configured <folder> <cmake arguments...>: configures the folder if it has no
# compile database yet, or again if the build description is newer than it
# (the sources are globbed at configure time, and a file may move to other flags).
configured() {
  local dir=$1
  shift
  if [ ! -f "$dir/compile_commands.json" ]; then
    echo "check-alone.sh: configuring $dir (no unity batches; nothing is built)" >&2
    cmake -S . -B "$dir" "$@" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  elif [ -n "$(find CMakeLists.txt cmake src tests bench fuzz \( -name CMakeLists.txt -o -name '*.cmake' \) \
                -newer "$dir/compile_commands.json" -print -quit)" ]; then
    echo "check-alone.sh: configuring $dir again (the build description changed)" >&2
    cmake -S . -B "$dir" >/dev/null
  fi
}
if [ -z "$build" ]; then
  for d in build/alone build/*/; do
    d=${d%/}
    if unity_off_with_tests "$d" && ! grep -q '^LOOMWRIGHT_TSAN:BOOL=ON$' "$d/CMakeCache.txt"; then
      build=$d
      break
    fi
  done
fi
build=${build:-build/alone}
configured "$build" "${configure_args[@]}"
if ! unity_off_with_tests "$build"; then
  echo "check-alone.sh: $build has no compile_commands.json of a build without unity batches and with the tests" >&2
  exit 2
fi

# file -> directory US command: the output and the source taken out of the
# command. The first entry of a file wins, the first database's first.
declare -A flags
sep=$'\x1f'
read_flags() {
  local entry f
  while IFS= read -r -d '' entry; do
    f=${entry%%"$sep"*}
    [ -n "${flags[$f]+x}" ] || flags[$f]=${entry#*"$sep"}
  done < <(jq -j --arg sep "$sep" '.[] | select(.file | test("\\.(cpp|cc|cxx)$")) |
    .file, $sep, .directory, $sep,
    (.command | sub(" -o [^ ]+"; "") | sub(" -c [^ ]+$"; "") | sub("^[^ ]*ccache "; "")), "\u0000"' \
    "$1/compile_commands.json")
}
read_flags "$build"
# --- the files to check --------------------------------------------------
list_all() {
  find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort
}

# Every source and header that includes one of the given headers, directly or
# through other headers. An include matches a header whose path ends in the
# included path: at worst a few files more are checked.
includers_of() {
  local edges
  edges=$(grep -rE --include='*.cpp' --include='*.h' -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' \
            "${folders[@]}" | sed -E 's/:[^"]*"([^"]+)"$/ \1/')
  local -A seen=()
  local queue=("$@") h
  while [ ${#queue[@]} -gt 0 ]; do
    h=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r f; do
      [ -n "$f" ] && [ -z "${seen[$f]+x}" ] || continue
      seen[$f]=1
      echo "$f"
      [[ $f == *.h ]] && queue+=("$f")
    done < <(awk -v h="$h" '{ n = length($2); if (h == $2 || (length(h) > n && substr(h, length(h) - n) == "/" $2)) print $1 }' <<<"$edges")
  done
}

if [ -n "$changed" ]; then
  git rev-parse --verify --quiet "$rev^{commit}" >/dev/null || { echo "check-alone.sh: no revision $rev" >&2; exit 2; }
  mapfile -t touched < <({ git diff --name-only "$rev" -- "${folders[@]}"
                           git ls-files --others --exclude-standard -- "${folders[@]}"; } |
                         grep -E '\.(cpp|h)$' | sort -u)
  existing=()
  headers=()
  for f in "${touched[@]}"; do
    if [ ! -f "$f" ]; then
      # A file that included a header removed here fails now.
      [[ $f == *.h ]] && headers+=("$f")
      continue
    fi
    existing+=("$f")
    [[ $f == *.h ]] && headers+=("$f")
  done
  files=("${existing[@]}")
  if [ ${#headers[@]} -gt 0 ]; then
    mapfile -t -O ${#files[@]} files < <(includers_of "${headers[@]}")
  fi
  echo "check-alone.sh: ${#existing[@]} file(s) changed since $rev, $(( ${#files[@]} - ${#existing[@]} )) more include a changed header" >&2
elif [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(list_all)
fi

for f in "${files[@]}"; do
  if [ ! -f "$f" ]; then echo "check-alone.sh: no file $f" >&2; exit 2; fi
  case $f in
    *.cpp|*.cc|*.cxx|*.h|*.hpp) ;;
    *) echo "check-alone.sh: $f is neither a source nor a header" >&2; exit 2 ;;
  esac
done
if [ ${#files[@]} -eq 0 ]; then
  echo "check-alone.sh: nothing to check"
  exit 0
fi
# The program's own sources first, then the tests', the fuzz targets' and the
# benchmarks'.
mapfile -t paths < <(realpath -- "${files[@]}" | sort -u |
                     awk -v r="$root/" '{ k = 4; if (index($0, r "src/") == 1) k = 0; else if (index($0, r "tests/") == 1) k = 1;
                                          else if (index($0, r "fuzz/") == 1) k = 2; else if (index($0, r "bench/") == 1) k = 3;
                                          print k "\t" $0 }' | sort -s -k1,1n | cut -f2-)

# Sources the first build does not compile: the thread-sanitizer build's.
for abs in "${paths[@]}"; do
  if [[ $abs != *.h && $abs != *.hpp ]] && [ -z "${flags[$abs]+x}" ]; then
    configured build/alone-tsan "${tsan_configure_args[@]}"
    read_flags build/alone-tsan
    break
  fi
done

# folder -> the flags of a source the build compiles in it or below it.
declare -A folder_flags
while IFS= read -r f; do
  dir=${f%/*}
  while [[ $dir == "$root"/* ]] && [ -z "${folder_flags[$dir]+x}" ]; do
    folder_flags[$dir]=${flags[$f]}
    dir=${dir%/*}
  done
done < <(printf '%s\n' "${!flags[@]}" | sort)

# The flags of the nearest compiled source, into $found.
flags_for() {
  local f=$1 dir
  found=${flags[$f]-}
  [ -z "$found" ] || return 0
  found=${flags[${f%.*}.cpp]-}
  [ -z "$found" ] || return 0
  dir=${f%/*}
  while [[ $dir == "$root"/* ]]; do
    found=${folder_flags[$dir]-}
    [ -z "$found" ] || return 0
    dir=${dir%/*}
  done
  return 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A header that its own source includes before anything else is checked by
# that source, with the same flags: no separate compile (two-thirds of the
# headers, a quarter of a whole run).
declare -A listed=()
for abs in "${paths[@]}"; do listed[$abs]=1; done
first_include_of() {
  local line
  while IFS= read -r line; do
    if [[ $line =~ ^[[:space:]]*# ]]; then
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] && printf '%s' "${BASH_REMATCH[1]}"
      return
    fi
  done <"$1"
}
count=0
by_source=0
: >"$tmp/header-jobs"
: >"$tmp/source-jobs"
for abs in "${paths[@]}"; do
  if [[ $abs == *.h ]] && [ -n "${listed[${abs%.h}.cpp]+x}" ]; then
    inc=$(first_include_of "${abs%.h}.cpp")
    if [ -n "$inc" ] && [[ $abs == */"$inc" ]]; then
      by_source=$((by_source + 1))
      continue
    fi
  fi
  count=$((count + 1))
  if ! flags_for "$abs"; then
    echo "check-alone.sh: no compiled source near ${abs#"$root"/} to take flags from" >&2
    exit 2
  fi
  # Headers alone first: they fail more often, and a long run names them early.
  if [[ $abs == *.h || $abs == *.hpp ]]; then
    printf '%s%s%s\0' "$abs" "$sep" "$found" >>"$tmp/header-jobs"
  else
    printf '%s%s%s\0' "$abs" "$sep" "$found" >>"$tmp/source-jobs"
  fi
done
cat "$tmp/header-jobs" "$tmp/source-jobs" >"$tmp/jobs"

if [ -n "$list_only" ]; then
  tr '\0' '\n' <"$tmp/jobs" | cut -d"$sep" -f1 | sed "s|^$root/||"
  exit 0
fi

# One file: its log is kept only if it fails.
check_one() {
  local abs=${1%%"$CHECK_SEP"*} rest=${1#*"$CHECK_SEP"}
  local dir=${rest%%"$CHECK_SEP"*} cmd=${rest#*"$CHECK_SEP"}
  local rel=${abs#"$CHECK_ROOT"/} log
  log=$CHECK_TMP/log/${rel//\//%}
  if [[ $abs == *.h || $abs == *.hpp ]]; then
    (cd "$dir" && printf '#include "%s"\n' "$abs" | eval "$cmd -fsyntax-only -x c++ -") >"$log" 2>&1
  else
    (cd "$dir" && eval "$cmd -fsyntax-only \"\$abs\"") >"$log" 2>&1
  fi || { echo "FAIL $rel"; return 0; }
  rm -f "$log"
}
export -f check_one
export CHECK_SEP=$sep CHECK_ROOT=$root CHECK_TMP=$tmp
mkdir "$tmp/log"

echo "check-alone.sh: $count compile(s) for ${#paths[@]} file(s) ($by_source header(s) checked as their source's first include), -j$jobs, flags from $build; load average $(cut -d' ' -f1-3 /proc/loadavg)"
TIMEFORMAT="check-alone.sh: %0R s wall, %0U s user + %0S s system CPU"
{ time xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' _ <"$tmp/jobs"; } 2>&1
echo "check-alone.sh: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

failed=$(find "$tmp/log" -type f | sort)
if [ -z "$failed" ]; then
  echo "check-alone.sh: all ${#paths[@]} compile on their own"
  exit 0
fi
nfailed=$(wc -l <<<"$failed")
echo
echo "check-alone.sh: $nfailed of ${#paths[@]} do not compile on their own:"
while IFS= read -r log; do
  rel=${log##*/}
  echo "--- ${rel//%//}"
  grep -m 3 -E 'error' "$log" || head -n 5 "$log"
done <<<"$failed"
exit 1
}
