// A grid of 10 x 10 cells saved into the first sheet of a workbook whose
// sheet holds 1,000,000 cells (20 columns x 50,000 rows), against loading
// that sheet into a grid, in the same run. The save streams the old sheet
// and copies all but the written cells, so it costs the same order as the
// load ("save/load" near 1 or below), and its memory is that of the sheet it
// writes: the peak above an idle process's stays within twice the sheet's
// XML ("peak_over_xml" below 2).
//
// The same grid saved into the first of ten such sheets, against saving it
// into the one-sheet workbook: the parts the save does not change are copied
// packed as they stand, so its memory is that of the sheet it writes
// ("peak_vs_one_sheet" within 1.5) and its time grows only by reading the
// other sheets for their formulas ("save_vs_one_sheet").
//
// Each run is a process of its own (this program started again with --load,
// --save or --idle), so its peak resident size (ru_maxrss) is its own.
// Build in Release with -DLOOMWRIGHT_BENCH=ON; run `xlsx_range_save_bench`.

#include "controls/grid/files/formats/xlsx/grid_xlsx.h"
#include "controls/grid/files/containers/grid_zip.h"
#include "controls/grid/loom_string_grid.h"

#include "bench_scale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace {

constexpr int Cols = 20;
// The smoke run of the test build uses a small sheet once.
const int Rows = BenchCount(50000);
const int Runs = int(BenchIterations(5));

QString CellText(int c, int r)
{
    if ((c + r) % 3 == 0)
        return QString::number(r * 7 + c) + QStringLiteral(".5");
    return QStringLiteral("cell %1/%2").arg(c).arg(r);
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}
QString BookPath() { return Dir().filePath(QStringLiteral("large.xlsx")); }
QString CopyPath() { return Dir().filePath(QStringLiteral("saved.xlsx")); }
QString ManyPath() { return Dir().filePath(QStringLiteral("many.xlsx")); }
constexpr int ManySheets = 10;

double gSheetXmlMb = 0;

void PrepareWorkbook()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), BookPath()});
    p.waitForFinished(-1);
    const gridzip::TZipPackage book = gridzip::TZipPackage::Load(BookPath());
    gSheetXmlMb = double(book.Part(QStringLiteral("xl/worksheets/sheet1.xml")).size()) / (1024.0 * 1024.0);
}

struct TRun {
    double Ms = 0, CpuMs = 0, PeakMb = 0;
};

TRun Child(const QString &mode, const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, path});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    TRun r;
    if (p.exitCode() == 0 && f.size() == 3) {
        r.Ms = f[0].toDouble();
        r.CpuMs = f[1].toDouble();
        r.PeakMb = f[2].toDouble() / 1024.0;
    }
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double gLoadMs = 0, gLoadCpuMs = 0, gIdleMb = 0;

void BM_LoadSheet(benchmark::State &state)
{
    PrepareWorkbook();
    gIdleMb = Child(QStringLiteral("--idle"), BookPath()).PeakMb;
    std::vector<double> ms, cpu;
    double peak = 0;
    for (auto _ : state) {
        const TRun r = Child(QStringLiteral("--load"), BookPath());
        if (r.Ms <= 0) {
            state.SkipWithError("the load did not run");
            return;
        }
        ms.push_back(r.Ms);
        cpu.push_back(r.CpuMs);
        peak = std::max(peak, r.PeakMb);
        state.SetIterationTime(r.Ms / 1000.0);
    }
    gLoadMs = Median(ms);
    gLoadCpuMs = Median(cpu);
    state.counters["median_ms"] = gLoadMs;
    state.counters["cpu_ms"] = gLoadCpuMs;
    state.counters["peak_MB"] = peak;
    state.counters["idle_MB"] = gIdleMb;
    state.counters["sheet_xml_MB"] = gSheetXmlMb;
}
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);

void BM_SaveRangeIntoSheet(benchmark::State &state)
{
    PrepareWorkbook();
    std::vector<double> ms, cpu;
    double peak = 0;
    for (auto _ : state) {
        QFile::remove(CopyPath());
        QFile::copy(BookPath(), CopyPath());
        const TRun r = Child(QStringLiteral("--save"), CopyPath());
        if (r.Ms <= 0) {
            state.SkipWithError("the save did not run");
            return;
        }
        ms.push_back(r.Ms);
        cpu.push_back(r.CpuMs);
        peak = std::max(peak, r.PeakMb);
        state.SetIterationTime(r.Ms / 1000.0);
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["peak_MB"] = peak;
    if (gLoadMs > 0 && gLoadCpuMs > 0) {
        state.counters["save/load"] = Median(ms) / gLoadMs;
        state.counters["cpu_save/load"] = Median(cpu) / gLoadCpuMs;
    }
    if (gSheetXmlMb > 0)
        state.counters["peak_over_xml"] = (peak - gIdleMb) / gSheetXmlMb;
}
BENCHMARK(BM_SaveRangeIntoSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);

void BM_SaveRangeIntoManySheets(benchmark::State &state)
{
    PrepareWorkbook();
    static bool made = false;
    if (!made) {
        made = true;
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-many"), ManyPath()});
        p.waitForFinished(-1);
    }
    std::vector<double> ms, one;
    double peak = 0, peakOne = 0;
    for (auto _ : state) {
        QFile::remove(CopyPath());
        QFile::copy(BookPath(), CopyPath());
        const TRun single = Child(QStringLiteral("--save"), CopyPath());
        QFile::remove(CopyPath());
        QFile::copy(ManyPath(), CopyPath());
        const TRun r = Child(QStringLiteral("--save"), CopyPath());
        if (r.Ms <= 0 || single.Ms <= 0) {
            state.SkipWithError("the save did not run");
            return;
        }
        ms.push_back(r.Ms);
        one.push_back(single.Ms);
        peak = std::max(peak, r.PeakMb);
        peakOne = std::max(peakOne, single.PeakMb);
        state.SetIterationTime(r.Ms / 1000.0);
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["peak_MB"] = peak;
    state.counters["one_sheet_peak_MB"] = peakOne;
    state.counters["save_vs_one_sheet"] = Median(ms) / Median(one);
    if (peakOne > 0)
        state.counters["peak_vs_one_sheet"] = peak / peakOne;
}
BENCHMARK(BM_SaveRangeIntoManySheets)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs);

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void PrintRun(double ms, double cpu)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%.1f %.1f %ld\n", ms, cpu, long(u.ru_maxrss));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        std::vector<QStringList> rows(static_cast<size_t>(Rows));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                rows[size_t(r)] << CellText(c, r);
        gridxlsx::WriteSheet(QString::fromLocal8Bit(argv[2]), QString(), rows);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-many") == 0) {
        std::vector<QStringList> rows(static_cast<size_t>(Rows));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                rows[size_t(r)] << CellText(c, r);
        gridxlsx::WriteSheet(QString::fromLocal8Bit(argv[2]), QString(), rows);
        for (int s = 2; s <= ManySheets; ++s)
            gridxlsx::WriteSheet(QString::fromLocal8Bit(argv[2]), QStringLiteral("Sheet%1").arg(s), rows);
        return 0;
    }
    if (argc == 3 && (std::strcmp(argv[1], "--load") == 0 || std::strcmp(argv[1], "--save") == 0 ||
                      std::strcmp(argv[1], "--idle") == 0)) {
        TLoomStringGrid grid(nullptr);
        grid.SetFixedRows(0);
        grid.SetFixedCols(0);
        const bool save = argv[1][2] == 's';
        if (save) {
            grid.SetColCount(10);
            grid.SetRowCount(10);
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c)
                    grid.SetCells(c, r, QStringLiteral("n%1").arg(r * 10 + c));
        }
        QElapsedTimer t;
        t.start();
        const double cpu0 = CpuMs();
        if (save)
            grid.SaveToXLSSheet(QString::fromLocal8Bit(argv[2]), QStringLiteral("Sheet1"));
        else if (argv[1][2] == 'l')
            grid.LoadFromXLSSheet(QString::fromLocal8Bit(argv[2]), QStringLiteral("Sheet1"));
        const double ms = std::max(0.1, double(t.nsecsElapsed()) / 1e6);
        const double cpu = CpuMs() - cpu0;
        if (argv[1][2] == 'l' && (grid.RowCount() != Rows || grid.ColCount() != Cols))
            return 1;
        PrintRun(ms, cpu);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
