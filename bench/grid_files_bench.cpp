// The grid's file formats at table size: 20 columns x 100,000 rows of mixed
// texts and numbers.
//   SaveToCSV < 250 ms, LoadFromCSV (with detection) < 400 ms,
//   binary cell stream save < 150 ms and load < 250 ms, HTML export < 400 ms.
// Peer, in the same run: Python's csv module (C accelerated, Debian's python3)
// writing and reading the same file; the goal is at least 3x faster than it.
// The peer's rows report the ratio (counter "python/ours": its time over
// ours, from SaveToCSV and LoadFromCSV of the same run). LoadFromCSVQuoted7
// and its peer read a table where every 7th cell is quoted.
// Workbooks (.xlsx) of the same table: SaveToXLS < 1.5 s, LoadFromXLS < 2 s;
// peer: Python's openpyxl (Debian's python3-openpyxl) writing and reading the
// same workbook, the goal at least 5x faster than it.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/streams.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_files_bench {

LW_BENCH_SOURCE(grid_files_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_files_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString CsvPath() { return Dir().filePath(QStringLiteral("table.csv")); }

// Every fourth cell a number, every 97th a text that needs quoting.
QString CellText(int c, int r)
{
    if ((c + r) % 4 == 0)
        return QString::number(r * 31 + c) + QStringLiteral(".25");
    if ((c * 7 + r) % 97 == 0)
        return QStringLiteral("say \"hi\", %1").arg(r);
    return QStringLiteral("item %1/%2").arg(c).arg(r);
}

// The same table with every 7th cell (counted along the rows) a text that
// needs quoting: most records hold quoted fields.
QString QuotedEvery7th(int c, int r)
{
    if ((r * Cols + c) % 7 == 0)
        return QStringLiteral("say \"hi\", %1").arg(r);
    return CellText(c, r);
}

QString Csv7Path() { return Dir().filePath(QStringLiteral("table7.csv")); }

std::unique_ptr<TLoomStringGrid> FilledGrid(QString (*Text)(int, int) = CellText)
{
    App();
    auto g = std::make_unique<TLoomStringGrid>(nullptr);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetColCount(Cols);
    g->SetRowCount(Rows);
    g->HTMLSettings()->SetExportImages(false);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            g->SetCells(c, r, Text(c, r));
    return g;
}

TLoomStringGrid &Source()
{
    static std::unique_ptr<TLoomStringGrid> g = FilledGrid();
    return *g;
}

TLoomStringGrid &Source7()
{
    static std::unique_ptr<TLoomStringGrid> g = FilledGrid(QuotedEvery7th);
    return *g;
}

// Mean milliseconds of our CSV save and load in this run (0: not run), for
// the ratio to Python's csv module.
double OurCsvSaveMs = 0, OurCsvLoadMs = 0, OurCsv7LoadMs = 0;

class TMeanTimer
{
public:
    void Start() { FStart = std::chrono::steady_clock::now(); }
    void Stop()
    {
        FTotal += std::chrono::steady_clock::now() - FStart;
        ++FCount;
    }
    double MeanMs() const { return FCount ? std::chrono::duration<double, std::milli>(FTotal).count() / FCount : 0; }

private:
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::duration FTotal{};
    int FCount = 0;
};

void BM_SaveToCSV(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    TMeanTimer timer;
    for (auto _ : state) {
        timer.Start();
        g.SaveToCSV(CsvPath(), true);
        timer.Stop();
    }
    OurCsvSaveMs = timer.MeanMs();
}
BENCHMARK(BM_SaveToCSV)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// Loads the file Source saved to Path; the mean milliseconds go to Mean.
void LoadCsv(benchmark::State &state, TLoomStringGrid &Source, const QString &Path, double &Mean)
{
    Source.SaveToCSV(Path, true);
    TMeanTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<TLoomStringGrid>(nullptr);
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        state.ResumeTiming();
        timer.Start();
        g->LoadFromCSV(Path);
        timer.Stop();
        benchmark::DoNotOptimize(g->RowCount());
        state.PauseTiming();
        // A load that is fast because it is wrong is no figure.
        const int r = Rows / 2 - Rows / 2 % 7; // its first cell is quoted
        if (g->RowCount() != Rows || g->Cells(0, r) != Source.Cells(0, r) ||
            g->Cells(Cols - 1, Rows - 1) != Source.Cells(Cols - 1, Rows - 1))
            state.SkipWithError("the loaded table differs from the saved one");
        g.reset();
        state.ResumeTiming();
    }
    Mean = timer.MeanMs();
}

void BM_LoadFromCSV(benchmark::State &state) { LoadCsv(state, Source(), CsvPath(), OurCsvLoadMs); }
BENCHMARK(BM_LoadFromCSV)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// Every 7th cell quoted.
void BM_LoadFromCSVQuoted7(benchmark::State &state) { LoadCsv(state, Source7(), Csv7Path(), OurCsv7LoadMs); }
BENCHMARK(BM_LoadFromCSVQuoted7)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_SaveToBinStream(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state) {
        TMemoryStream ms;
        g.SaveToBinStream(ms);
        benchmark::DoNotOptimize(ms.Size());
    }
}
BENCHMARK(BM_SaveToBinStream)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_LoadFromBinStream(benchmark::State &state)
{
    TMemoryStream ms;
    Source().SaveToBinStream(ms);
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<TLoomStringGrid>(nullptr);
        ms.SetPosition(0);
        state.ResumeTiming();
        g->LoadFromBinStream(ms);
        benchmark::DoNotOptimize(g->RowCount());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFromBinStream)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_SaveToHTMLString(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.SaveToHTMLString(QString()).size());
}
BENCHMARK(BM_SaveToHTMLString)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// Python times its own csv work (the interpreter's start is not counted).
double PythonMs(const QString &path, const char *mode)
{
    const QString script = QStringLiteral(R"(
import csv, sys, time
path, mode = sys.argv[1], sys.argv[2]
if mode == 'read':
    t = time.perf_counter()
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f))
    print((time.perf_counter() - t) * 1000)
else:
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f))
    t = time.perf_counter()
    with open(path + '.py.csv', 'w', newline='', encoding='utf-8') as f:
        csv.writer(f).writerows(rows)
    print((time.perf_counter() - t) * 1000)
)");
    QProcess p;
    // Debian's interpreter, as for openpyxl below.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::fromLatin1(mode)});
    p.waitForFinished(600000);
    bool ok = false;
    const double ms = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? ms : -1;
}

// Python's time for its part of the file, with the ratio to ours.
void RunPythonCsv(benchmark::State &state, const char *mode, double ourMs, TLoomStringGrid &source = Source(),
                  const QString &path = CsvPath())
{
    source.SaveToCSV(path, true);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double ms = PythonMs(path, mode);
        if (ms < 0) {
            state.SkipWithError("/usr/bin/python3 with its csv module did not run");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++runs;
    }
    if (runs && ourMs > 0)
        state.counters["python/ours"] = total / runs / ourMs;
}

void BM_PythonCsvWrite(benchmark::State &state) { RunPythonCsv(state, "write", OurCsvSaveMs); }
BENCHMARK(BM_PythonCsvWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(3));

void BM_PythonCsvRead(benchmark::State &state) { RunPythonCsv(state, "read", OurCsvLoadMs); }
BENCHMARK(BM_PythonCsvRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(3));

void BM_PythonCsvReadQuoted7(benchmark::State &state)
{
    RunPythonCsv(state, "read", OurCsv7LoadMs, Source7(), Csv7Path());
}
BENCHMARK(BM_PythonCsvReadQuoted7)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(3));

QString XlsxPath() { return Dir().filePath(QStringLiteral("table.xlsx")); }

void BM_SaveToXLS(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state)
        g.SaveToXLS(XlsxPath());
}
BENCHMARK(BM_SaveToXLS)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_LoadFromXLS(benchmark::State &state)
{
    Source().SaveToXLS(XlsxPath());
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<TLoomStringGrid>(nullptr);
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        state.ResumeTiming();
        g->LoadFromXLS(XlsxPath());
        benchmark::DoNotOptimize(g->RowCount());
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFromXLS)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// openpyxl times its own work on the grid's workbook: reading it whole, and
// writing the rows it read into a new workbook.
double OpenpyxlMs(const char *mode)
{
    const QString script = QStringLiteral(R"(
import sys, time, openpyxl
path, mode = sys.argv[1], sys.argv[2]
t = time.perf_counter()
rows = [list(r) for r in openpyxl.load_workbook(path).active.iter_rows(values_only=True)]
read = time.perf_counter() - t
if mode == 'read':
    print(read * 1000)
else:
    t = time.perf_counter()
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in rows:
        ws.append(r)
    wb.save(path + '.py.xlsx')
    print((time.perf_counter() - t) * 1000)
)");
    QProcess p;
    // Debian's interpreter: another python3 on the PATH may lack openpyxl.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, XlsxPath(), QString::fromLatin1(mode)});
    p.waitForFinished(600000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_OpenpyxlWrite(benchmark::State &state)
{
    Source().SaveToXLS(XlsxPath());
    for (auto _ : state)
        state.SetIterationTime(OpenpyxlMs("write") / 1000.0);
}
BENCHMARK(BM_OpenpyxlWrite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(1));

void BM_OpenpyxlRead(benchmark::State &state)
{
    Source().SaveToXLS(XlsxPath());
    for (auto _ : state)
        state.SetIterationTime(OpenpyxlMs("read") / 1000.0);
}
BENCHMARK(BM_OpenpyxlRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(1));

} // namespace

} // namespace grid_files_bench
