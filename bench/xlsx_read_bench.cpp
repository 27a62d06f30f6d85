// Reading a workbook of 20 columns x 100,000 rows into the grid, against
// Python's openpyxl reading the same file in the same run, both ways it
// reads (whole workbook, and read_only mode, which streams the sheet).
// Goal: at least 10 times faster than openpyxl and under 300 MB peak.
//
// Each reader runs in a process of its own (this program started again with
// --load, or /usr/bin/python3), so the peak resident size of each (its
// ru_maxrss, as /usr/bin/time -v reports it) is its own. Two workbooks: the
// one the grid writes (inline strings, one 98 MB sheet) and the same cells
// with shared strings (as spreadsheet programs write them).
// The rows of the peers report "peer/ours" (their wall time over ours, from
// the same run) and "cpu_peer/ours" (the same for the CPU time, fairer on a
// busy machine), and every row its peak in MB; the load average is printed
// at the start and the end.
// Build in Release with -DLOOMWRIGHT_BENCH=ON; run `xlsx_read_bench`.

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
// The smoke run of the test build reads a small workbook once.
const int Rows = BenchCount(100000);
const int OurRuns = int(BenchIterations(5));

// Every fourth cell a number, the others texts.
QString CellText(int c, int r)
{
    if ((c + r) % 4 == 0)
        return QString::number(r * 31 + c) + QStringLiteral(".25");
    return QStringLiteral("item %1/%2").arg(c).arg(r);
}

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}
QString InlinePath() { return Dir().filePath(QStringLiteral("inline.xlsx")); }
QString SharedPath() { return Dir().filePath(QStringLiteral("shared.xlsx")); }

// The grid's own writer: inline strings.
void WriteInlineWorkbook(const QString &path)
{
    std::vector<QStringList> rows(Rows);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            rows[size_t(r)] << CellText(c, r);
    gridxlsx::WriteSheet(path, QString(), rows);
}

// The same cells with a shared-string table, every text once.
void WriteSharedWorkbook(const QString &inlinePath, const QString &path)
{
    gridzip::TZipPackage p = gridzip::TZipPackage::Load(inlinePath);
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    int strings = 0;
    for (int r = 0; r < Rows; ++r) {
        const QByteArray rowNo = QByteArray::number(r + 1);
        sheet += "<row r=\"" + rowNo + "\">";
        for (int c = 0; c < Cols; ++c) {
            const QByteArray ref = gridxlsx::CellColumnName(c + 1).toLatin1() + rowNo;
            const QByteArray text = CellText(c, r).toUtf8();
            if ((c + r) % 4 == 0) {
                sheet += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
            } else {
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(strings++) + "</v></c>";
                sst += "<si><t>" + text + "</t></si>";
            }
        }
        sheet += "</row>";
    }
    p.SetPart(QStringLiteral("xl/worksheets/sheet1.xml"), sheet + "</sheetData></worksheet>");
    p.SetPart(QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>");
    QByteArray rels = p.Part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    rels.replace("</Relationships>",
                 "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                 "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    p.SetPart(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    QByteArray types = p.Part(QStringLiteral("[Content_Types].xml"));
    types.replace("</Types>", "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                              "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
    p.SetPart(QStringLiteral("[Content_Types].xml"), types);
    p.Save(path);
}

void PrepareWorkbooks()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Written by a child process, so this one never holds the rows.
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write"), InlinePath(), SharedPath()});
    p.waitForFinished(-1);
}

// One reader's run: wall and CPU time of the read, and the process's peak.
struct TRun {
    double Ms = 0;
    double CpuMs = 0;
    double PeakMb = 0;
};

TRun ParseRun(QProcess &p)
{
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    TRun r;
    if (f.size() == 3) {
        r.Ms = f[0].toDouble();
        r.CpuMs = f[1].toDouble();
        r.PeakMb = f[2].toDouble() / 1024.0;
    }
    return r;
}

TRun OurRun(const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), path});
    p.waitForFinished(-1);
    return ParseRun(p);
}

TRun OpenpyxlRun(const QString &path, bool readOnly)
{
    const QString script = QStringLiteral(R"(
import sys, time, resource, openpyxl
t, c = time.perf_counter(), time.process_time()
wb = openpyxl.load_workbook(sys.argv[1], read_only=sys.argv[2] == 'ro')
rows = [list(r) for r in wb.active.iter_rows(values_only=True)]
ms, cpu = (time.perf_counter() - t) * 1000, (time.process_time() - c) * 1000
assert len(rows) == int(sys.argv[3]) and len(rows[0]) == 20
print(ms, cpu, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)");
    QProcess p;
    // Debian's interpreter: another python3 on the PATH may lack openpyxl.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), script, path, readOnly ? QStringLiteral("ro") : QStringLiteral("full"),
             QString::number(Rows)});
    p.waitForFinished(-1);
    return ParseRun(p);
}

// Per workbook, the medians of this run: the peers' ratios refer to them.
double gOurMs[2] = {0, 0};
double gOurCpuMs[2] = {0, 0};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_OursRead(benchmark::State &state)
{
    PrepareWorkbooks();
    const int book = int(state.range(0));
    std::vector<double> times, cpu;
    double peak = 0;
    for (auto _ : state) {
        const TRun r = OurRun(book ? SharedPath() : InlinePath());
        if (r.Ms <= 0) {
            state.SkipWithError("the load did not run");
            return;
        }
        times.push_back(r.Ms);
        cpu.push_back(r.CpuMs);
        peak = std::max(peak, r.PeakMb);
        state.SetIterationTime(r.Ms / 1000.0);
    }
    gOurMs[book] = Median(times);
    gOurCpuMs[book] = Median(cpu);
    state.counters["median_ms"] = gOurMs[book];
    state.counters["cpu_ms"] = gOurCpuMs[book];
    state.counters["peak_MB"] = peak;
    state.SetLabel(book ? "shared strings" : "inline strings");
}
BENCHMARK(BM_OursRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(OurRuns);

void RunPeer(benchmark::State &state, bool readOnly)
{
    PrepareWorkbooks();
    const int book = int(state.range(0));
    for (auto _ : state) {
        const TRun r = OpenpyxlRun(book ? SharedPath() : InlinePath(), readOnly);
        if (r.Ms <= 0) {
            state.SkipWithError("/usr/bin/python3 with openpyxl did not run");
            return;
        }
        state.SetIterationTime(r.Ms / 1000.0);
        state.counters["peak_MB"] = r.PeakMb;
        state.counters["cpu_ms"] = r.CpuMs;
        // On a busy machine the CPU times compare more fairly than the wall times.
        if (gOurMs[book] > 0 && gOurCpuMs[book] > 0) {
            state.counters["peer/ours"] = r.Ms / gOurMs[book];
            state.counters["cpu_peer/ours"] = r.CpuMs / gOurCpuMs[book];
        }
    }
    state.SetLabel(book ? "shared strings" : "inline strings");
}

void BM_OpenpyxlRead(benchmark::State &state) { RunPeer(state, false); }
BENCHMARK(BM_OpenpyxlRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_OpenpyxlReadOnly(benchmark::State &state) { RunPeer(state, true); }
BENCHMARK(BM_OpenpyxlReadOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void PrintLoad(const char *when)
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (f.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s\n", when, f.readAll().trimmed().constData());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        WriteInlineWorkbook(QString::fromLocal8Bit(argv[2]));
        WriteSharedWorkbook(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        // What a user meets: a grid reading the workbook's active sheet.
        TLoomStringGrid grid(nullptr);
        grid.SetFixedRows(0);
        grid.SetFixedCols(0);
        const auto cpuMs = [] {
            timespec ts{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
            return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
        };
        QElapsedTimer t;
        t.start();
        const double cpu0 = cpuMs();
        grid.LoadFromXLS(QString::fromLocal8Bit(argv[2]));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - cpu0;
        if (grid.RowCount() != Rows || grid.ColCount() != Cols || grid.Cells(1, 0) != CellText(1, 0))
            return 1;
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        std::printf("%.1f %.1f %ld\n", ms, cpu, long(u.ru_maxrss));
        return 0;
    }
    PrintLoad("at the start");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintLoad("at the end");
    return 0;
}
