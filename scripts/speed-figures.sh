#!/usr/bin/env bash
# Every speed figure against its peer of the same run, in one Markdown table.
#
#   scripts/speed-figures.sh [-j N] [--repetitions N] [--with-proxy] [--no-build]
#
# Builds the Release benchmarks (build/rel, unity, -DLOOMWRIGHT_BENCH=ON; only
# the programs the table needs, -j N, 2 by default), then runs each figure
# together with its peer in one invocation of its program (medians of N
# repetitions, 5 by default, QT_QPA_PLATFORM=offscreen) and prints the table
# on stdout: ours, the peer, the ratio the program measured against the peer
# in the same process (above 1: faster than the peer), the goal, the program
# and filter, and the 1-minute load average at the start and end of the row.
# Progress goes to stderr. The runs take about 8 minutes on an 8-core machine
# at a load of 3-10 (10 with --with-proxy), the build with the compiler cache
# warm about 2 more.
#
#   --with-proxy  also sorts 1,000,000 rows with Qt's QSortFilterProxyModel
#                 (15 s and more per sort, left out by default)
#   --no-build    use build/rel as it is
#
# The exit status is not 0 when a build fails, a benchmark program fails or
# crashes, or a benchmark reports an error (in any repetition), so the script
# doubles as a check. A ratio below its goal does not fail: its row says
# "below goal". The workbook read runs its own median of 5 reads in fresh
# processes and openpyxl once per workbook (tens of seconds a read), whatever
# the repetitions.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=2
repetitions=5
with_proxy=0
build=1
usage() {
  echo "usage: $0 [-j N] [--repetitions N] [--with-proxy] [--no-build]" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift ;;
    -j[0-9]*) jobs=${1#-j} ;;
    --jobs=*) jobs=${1#--jobs=} ;;
    --repetitions) [ $# -ge 2 ] || usage; repetitions=$2; shift ;;
    --repetitions=*) repetitions=${1#--repetitions=} ;;
    --with-proxy) with_proxy=1 ;;
    --no-build) build=0 ;;
    -h|--help) sed -n '2,/^[^#]/p' "$0" | sed -n 's/^# \{0,1\}//p'; exit 0 ;;
    *) usage ;;
  esac
  shift
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: -j takes a positive number" >&2; exit 2; }
[[ "$repetitions" =~ ^[1-9][0-9]*$ ]] || { echo "$0: --repetitions takes a positive number" >&2; exit 2; }

programs=(startup_bench dropdown_pickers_bench grid_ops_bench grid_find_bench grid_exchange_bench
  grid_sort_bench tree_bench tree_ops_bench mbus_decode_bench grid_files_bench xlsx_read_bench)

if [ "$build" = 1 ]; then
  echo "speed-figures: building ${programs[*]} in build/rel (-j$jobs)" >&2
  # As test.sh: the compiler cache hashes paths relative to this clone.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOOMWRIGHT_BENCH=ON \
    -DCMAKE_UNITY_BUILD=ON >&2
  # startup_bench starts these two as its processes.
  cmake --build build/rel -j "$jobs" --target "${programs[@]}" startup_once_plain \
    startup_once_loomwright >&2
fi
for p in "${programs[@]}"; do
  [ -x "build/rel/bench/$p" ] || { echo "$0: build/rel/bench/$p is missing" >&2; exit 1; }
done

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  commit="$commit (with uncommitted changes)"
fi

export QT_QPA_PLATFORM=offscreen
exec python3 - "$PWD/build/rel/bench" "$repetitions" "$with_proxy" "$commit" "$(nproc)" <<'PYTHON'
import json
import os
import re
import subprocess
import sys
import tempfile
import time

bench_dir, repetitions, with_proxy, commit, cores = sys.argv[1:6]
repetitions = int(repetitions)
with_proxy = with_proxy == "1"


def load1():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def family(name):
    """A run's name without what Google Benchmark appends for its settings."""
    return re.sub(r"/(iterations:\d+|repeats:\d+|real_time|manual_time|min_time:[^/]+)", "", name)


def median(values):
    v = sorted(values)
    n = len(v)
    return None if n == 0 else (v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2)


class Result:
    """One program's run: per benchmark its median time and counters."""

    def __init__(self, runs):
        self.errors = []
        self.iterations = {}
        self.medians = {}
        for r in runs:
            f = family(r.get("run_name", r["name"]))
            if r.get("error_occurred"):
                self.errors.append("%s: %s" % (f, r.get("error_message", "error")))
            elif r.get("run_type") == "aggregate":
                if r.get("aggregate_name") == "median":
                    self.medians[f] = r
            else:
                self.iterations.setdefault(f, []).append(r)

    def names(self):
        return set(self.medians) | set(self.iterations)

    def value(self, bench, key):
        """Median seconds ("time") or the median of a counter."""
        def get(r):
            if key == "time":
                return r["real_time"] * UNIT[r["time_unit"]]
            return r.get(key)
        if bench in self.medians:
            return get(self.medians[bench])
        return median([v for v in (get(r) for r in self.iterations.get(bench, [])) if v is not None])


def run_program(program, filt, repeat):
    """Runs one program with one filter; returns (Result, failure or None)."""
    with tempfile.TemporaryDirectory(prefix="speed-figures-") as tmp:
        out = os.path.join(tmp, "out.json")
        # Every repetition goes into the file, so that one failing repetition
        # cannot hide behind the medians of the others.
        cmd = [os.path.join(bench_dir, program), "--benchmark_filter=" + filt,
               "--benchmark_repetitions=%d" % repeat, "--benchmark_display_aggregates_only=true",
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
        try:
            p = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               cwd=tmp, timeout=1800)
        except subprocess.TimeoutExpired:
            return None, "timed out after 30 minutes"
        log = p.stdout.decode(errors="replace")
        if p.returncode != 0:
            tail = "\n".join(log.splitlines()[-15:])
            sys.stderr.write("%s failed (status %d):\n%s\n" % (program, p.returncode, tail))
            if p.returncode < 0:
                return None, "killed by signal %d" % -p.returncode
            return None, "exit status %d" % p.returncode
        if "Failed to match any benchmarks" in log:
            return None, "the filter matched no benchmark"
        try:
            with open(out) as f:
                result = Result(json.load(f).get("benchmarks", []))
        except (OSError, ValueError) as e:
            return None, "no readable results (%s)" % e
        if "ERROR OCCURRED" in log and not result.errors:
            result.errors.append("an error in the program's output")
        return result, None


def fmt_time(s):
    if s is None:
        return ""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if s >= scale:
            return "%.3g %s" % (s / scale, unit)
    return "%.3g ns" % (s / 1e-9)


def fmt_ratio(x):
    return "" if x is None else "%.2f" % x


# A row: figure, ours, peer (or None), how the ratio is read, goal text, and
# the check of the goal (on the ratio, ours or the result).
def ratio_counter(counter, on="ours"):
    return lambda res, row: res.value(row[on], counter)


def ratio_of_medians(res, row):
    ours, peer = res.value(row["ours"], "time"), res.value(row["peer"], "time")
    return peer / ours if ours and peer else None


def at_least(goal):
    return lambda ratio, res, row: ratio is not None and ratio >= goal


def above(goal):
    return lambda ratio, res, row: ratio is not None and ratio > goal


def ours_below(seconds):
    return lambda ratio, res, row: res.value(row["ours"], "time") < seconds


XPEER = ratio_counter("x_peer")

R = []  # (program, filter, repetitions, [rows]); rows made from the results if callable


def figure(program, filt, rows, repeat=None):
    R.append((program, filt, repeat or repetitions, rows))


figure("startup_bench", "^BM_(Peer_PlainQtWindowProcess|StartUpProcessToShownMainWindow)(/|$)", [
    dict(figure="start-up to the shown main window (processes)", ours="BM_StartUpProcessToShownMainWindow",
         peer="BM_Peer_PlainQtWindowProcess", peer_text="a plain Qt window program", ratio=XPEER,
         goal=">= 0.67 (at most 1.5x the peer's time)", check=at_least(0.67))])
figure("dropdown_pickers_bench", "^BM_(Peer_QTableViewOpen100kFirst|GridDropDownOpen100kFirst)(/|$)", [
    dict(figure="grid drop-down, first opening, 100,000 items", ours="BM_GridDropDownOpen100kFirst",
         peer="BM_Peer_QTableViewOpen100kFirst", peer_text="a new QTableView over the same model", ratio=XPEER,
         goal="> 1", check=above(1), cpu="x_peer_cpu")])
figure("dropdown_pickers_bench", "^BM_(Peer_QTableViewOpen100kAgain|GridDropDownOpen100kAgain)(/|$)", [
    dict(figure="grid drop-down, opening again, 100,000 items", ours="BM_GridDropDownOpen100kAgain",
         peer="BM_Peer_QTableViewOpen100kAgain", peer_text="the same QTableView shown again", ratio=XPEER,
         goal="> 1", check=above(1), cpu="x_peer_cpu")])
figure("dropdown_pickers_bench", "^BM_(Peer_ModelMatchPrefix100k|LookupPrefix100k)(/|$)", [
    dict(figure="drop-down prefix lookup, 100,000 items", ours="BM_LookupPrefix100k",
         peer="BM_Peer_ModelMatchPrefix100k", peer_text="QStringListModel::match", ratio=XPEER,
         goal=">= 5", check=at_least(5))])
figure("grid_ops_bench", "^BM_(Peer_QStandardItemModel_InsertRow|InsertRows)(/|$)", [
    dict(figure="InsertRows, 1 row in 100,000", ours="BM_InsertRows",
         peer="BM_Peer_QStandardItemModel_InsertRow", peer_text="QStandardItemModel", ratio=XPEER,
         goal=">= 5", check=at_least(5))])
figure("grid_ops_bench", "^BM_(Peer_QStandardItemModel_RemoveRow|RemoveRows)(/|$)", [
    dict(figure="RemoveRows, 1 row in 100,000", ours="BM_RemoveRows",
         peer="BM_Peer_QStandardItemModel_RemoveRow", peer_text="QStandardItemModel", ratio=XPEER,
         goal=">= 5", check=at_least(5))])


def find_rows(res):
    # Whatever searches of one column the program has (a first search, one
    # after an edit, a search again, or one kind), each against Qt's match.
    peers = sorted(n for n in res.names() if "Peer" in n)
    rows = []
    order = {"First": 0, "AfterAnEdit": 1, "": 2, "Again": 3}
    names = [n for n in res.names() if n.startswith("BM_FindInOneColumn")]
    for name in sorted(names, key=lambda n: (order.get(n[len("BM_FindInOneColumn"):], 3), n)):
        kind = name[len("BM_FindInOneColumn"):]
        text = {"First": ", first search (rows moved before it: the column read anew)",
                "AfterAnEdit": ", after cells of the column were edited",
                "Again": ", searching again"}.get(kind, kind)
        rows.append(dict(figure="find in one column, 1,000,000 rows" + text, ours=name,
                         peer=peers[0] if len(peers) == 1 else None, peer_text="QStandardItemModel::match",
                         ratio=XPEER, goal=">= 5", check=at_least(5)))
    return rows or [dict(figure="find in one column, 1,000,000 rows", ours="BM_FindInOneColumn", peer=None,
                         peer_text="QStandardItemModel::match", ratio=XPEER, goal=">= 5", check=at_least(5))]


figure("grid_find_bench", "OneColumn", find_rows)
figure("grid_exchange_bench", "^BM_(PeerQTextStreamCopyAsText|CopyAsText)(/|$)", [
    dict(figure="copy 20 x 100,000 as text", ours="BM_CopyAsText", peer="BM_PeerQTextStreamCopyAsText",
         peer_text="QTextStream into QMimeData", ratio=XPEER, goal=">= 3", check=at_least(3))])
figure("grid_exchange_bench", "^BM_(Peer_QtModelPaste|PasteText)(/|$)", [
    dict(figure="paste 20 x 100,000", ours="BM_PasteText", peer="BM_Peer_QtModelPaste",
         peer_text="QStandardItemModel filled from the same text", ratio=XPEER, goal=">= 3", check=at_least(3))])

sort_filter = "^BM_(Grid_SortText|Peer_SortText|StdStableSort_Text%s)/" % ("|ProxyPeer_SortText" if with_proxy else "")


def sort_rows(res):
    # The smaller table against Qt's proxy over standard items, the full
    # table against std::stable_sort of its column (and Qt's proxy over a
    # plain model when that runs).
    sizes = sorted(int(n.split("/")[1]) for n in res.names() if n.startswith("BM_Grid_SortText/"))
    if not sizes:
        return [dict(figure="sort rows by text", ours="BM_Grid_SortText", peer=None, peer_text="", ratio=None,
                     goal="none given", check=None)]
    small, full = sizes[0], sizes[-1]
    rows = [
        dict(figure="sort {:,} rows by text".format(small), ours="BM_Grid_SortText/%d" % small,
             peer="BM_Peer_SortText/%d" % small, peer_text="QSortFilterProxyModel over QStandardItemModel",
             ratio=ratio_of_medians, ratio_note=" (of the medians)", goal="none given", check=None),
        dict(figure="sort {:,} rows by text".format(full), ours="BM_Grid_SortText/%d" % full,
             peer="BM_StdStableSort_Text/%d" % full,
             peer_text="std::stable_sort of the column's texts alone (a floor)", ratio=ratio_of_medians,
             ratio_note=" (of the medians)", goal="none given (0.65 s on a quiet machine)", check=None)]
    if with_proxy:
        rows.append(dict(figure="sort {:,} rows by text".format(full), ours="BM_Grid_SortText/%d" % full,
                         peer="BM_ProxyPeer_SortText/%d" % full,
                         peer_text="QSortFilterProxyModel over a plain table model", ratio=XPEER,
                         goal="none given", check=None))
    return rows


figure("grid_sort_bench", sort_filter, sort_rows)
figure("tree_bench", "^BM_(QStandardItemModelBuild|TreeBuild)(/|$)", [
    dict(figure="tree build, 1,000,000 nodes", ours="BM_TreeBuild", peer="BM_QStandardItemModelBuild",
         peer_text="QStandardItemModel", ratio=XPEER, goal=">= 5", check=at_least(5))])
figure("tree_ops_bench", "^BM_(PeerQStandardItemModelSortChildrenOf1000Parents|TreeSortChildrenOf1000Parents)/", [
    dict(figure="tree sort, 1,000 parents' children, checked compare", ours="BM_TreeSortChildrenOf1000Parents/0",
         peer="BM_PeerQStandardItemModelSortChildrenOf1000Parents", peer_text="QStandardItemModel",
         ratio=XPEER, goal=">= 3", check=at_least(3)),
    dict(figure="tree sort, 1,000 parents' children, direct compare", ours="BM_TreeSortChildrenOf1000Parents/1",
         peer="BM_PeerQStandardItemModelSortChildrenOf1000Parents", peer_text="QStandardItemModel",
         ratio=XPEER, goal=">= 3", check=at_least(3))])
figure("mbus_decode_bench", "^BM_DecodeLongFrameTenRecords(/|$)", [
    dict(figure="M-Bus frame of 10 records, decode", ours="BM_DecodeLongFrameTenRecords", peer=None,
         peer_text="", ratio=None, goal="< 1 us", check=ours_below(1e-6))])
figure("grid_files_bench", "^BM_(SaveToCSV|PythonCsvWrite)(/|$)", [
    dict(figure="CSV save 20 x 100,000 (the safe save's flush to disk included)", ours="BM_SaveToCSV",
         peer="BM_PythonCsvWrite", peer_text="Python's csv writer", ratio=ratio_counter("python/ours", "peer"),
         goal=">= 3", check=at_least(3))])
figure("grid_files_bench", "^BM_(LoadFromCSVQuoted7|PythonCsvReadQuoted7)(/|$)", [
    dict(figure="CSV load 20 x 100,000, every 7th cell quoted", ours="BM_LoadFromCSVQuoted7",
         peer="BM_PythonCsvReadQuoted7", peer_text="Python's csv module", ratio=ratio_counter("python/ours", "peer"),
         goal=">= 3", check=at_least(3))])


def xlsx_check(ratio, res, row):
    return (ratio is not None and ratio >= 10 and (res.value(row["ours"], "peak_MB") or 1e9) < 300)


xlsx_rows = []
for book, what in (("0", "the grid's own workbook"), ("1", "shared strings")):
    for peer, text in (("BM_OpenpyxlRead", "openpyxl"), ("BM_OpenpyxlReadOnly", "openpyxl, read_only")):
        xlsx_rows.append(dict(figure=".xlsx read 20 x 100,000, " + what, ours="BM_OursRead/" + book,
                              peer=peer + "/" + book, peer_text=text, ratio=ratio_counter("cpu_peer/ours", "peer"),
                              ratio_note=" by CPU", goal=">= 10, < 300 MB peak", check=xlsx_check,
                              xlsx=True))
figure("xlsx_read_bench", "^BM_(OursRead|OpenpyxlRead|OpenpyxlReadOnly)/", xlsx_rows, repeat=1)
figure("grid_exchange_bench", "^BM_(Peer_QPainterTableToPdf|PrintToPdf)(/|$)", [
    dict(figure="print 10,000 x 20 to PDF", ours="BM_PrintToPdf", peer="BM_Peer_QPainterTableToPdf",
         peer_text="the same pages drawn by hand with QPainter", ratio=XPEER, goal="< 3 s",
         check=ours_below(3.0))])


def cell(s):
    return str(s).replace("|", "\\|")


started = time.strftime("%Y-%m-%d %H:%M:%S %Z")
table = []
failures = []
t0 = time.time()
for i, (program, filt, repeat, rows) in enumerate(R, 1):
    sys.stderr.write("[%d/%d] %s --benchmark_filter='%s' (%d repetitions) ...\n" % (i, len(R), program, filt, repeat))
    start = time.time()
    before = load1()
    res, failure = run_program(program, filt, repeat)
    after = load1()
    sys.stderr.write("[%d/%d] %s done in %.0f s%s\n" % (i, len(R), program, time.time() - start,
                                                      ", FAILED: " + failure if failure else ""))
    if callable(rows):
        rows = rows(res if res is not None else Result([]))
    if res is not None and res.errors:
        failure = "; ".join(res.errors)
        sys.stderr.write("[%d/%d] %s reported: %s\n" % (i, len(R), program, failure))
    for row in rows:
        line = {"figure": row["figure"], "program": "%s (`%s`)" % (program, filt),
                "load": "%.1f / %.1f" % (before, after), "goal": row["goal"], "ours": "", "peer": "", "ratio": ""}
        problem = failure
        if res is not None:
            ours = res.value(row["ours"], "time")
            if ours is None and not problem:
                problem = "%s did not run" % row["ours"]
            peer = res.value(row["peer"], "time") if row["peer"] else None
            if row["peer"] and peer is None and not problem:
                problem = "%s did not run" % row["peer"]
            ratio = row["ratio"](res, row) if row["ratio"] else None
            if row["ratio"] and ratio is None and not problem:
                problem = "no ratio against the peer"
            if row.get("xlsx"):
                ours_text = "%s wall, %s CPU, %.0f MB peak" % (
                    fmt_time((res.value(row["ours"], "median_ms") or 0) / 1000),
                    fmt_time((res.value(row["ours"], "cpu_ms") or 0) / 1000), res.value(row["ours"], "peak_MB") or 0)
                peer_text = "%s, %s wall, %s CPU, %.0f MB peak" % (
                    row["peer_text"], fmt_time(peer), fmt_time((res.value(row["peer"], "cpu_ms") or 0) / 1000),
                    res.value(row["peer"], "peak_MB") or 0)
                wall = res.value(row["peer"], "peer/ours")
                ratio_text = "%s by CPU, %s by wall time" % (fmt_ratio(ratio), fmt_ratio(wall))
            else:
                ours_text = fmt_time(ours)
                peer_text = ("%s, %s" % (row["peer_text"], fmt_time(peer))) if row["peer"] else ""
                ratio_text = fmt_ratio(ratio) + (row.get("ratio_note", "") if ratio is not None else "")
                if row.get("cpu") and res.value(row["ours"], row["cpu"]) is not None:
                    ratio_text += " (processor time %s)" % fmt_ratio(res.value(row["ours"], row["cpu"]))
            line.update(ours=ours_text, peer=peer_text, ratio=ratio_text)
            if not problem and row["check"] and not row["check"](ratio, res, row):
                line["goal"] += ": below goal"
        if problem:
            line["ratio"] = ("FAILED: " + problem + ("; " + line["ratio"] if line["ratio"] else ""))
            failures.append("%s: %s" % (row["figure"], problem))
        table.append(line)

print("Speed figures, %s, commit %s, nproc %s, Release build (build/rel), %s, %.0f min"
      % (started, commit, cores, "medians of %d repetitions" % repetitions if repetitions > 1 else "one repetition",
         (time.time() - t0) / 60))
print()
print("| figure | ours (median) | peer in the same run (median) | ratio (median x_peer) | goal | program (filter) | load 1 min, start / end |")
print("|---|---|---|---|---|---|---|")
for line in table:
    print("| " + " | ".join(cell(line[k]) for k in ("figure", "ours", "peer", "ratio", "goal", "program", "load")) + " |")
if failures:
    sys.stderr.write("speed-figures: %d figure(s) failed:\n  %s\n" % (len(failures), "\n  ".join(failures)))
    sys.exit(1)
PYTHON
