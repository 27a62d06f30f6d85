// Repainting a table that shows one very large rich-text cell (a pasted
// screenshot or a long report: tens of megabytes of RTF), side by side with
// the same table showing a 1 MB rich cell, in the same run. The cell is read
// once; a repaint (scroll, hover, focus) must not cost in proportion to its
// text. Reports both repaint times, their ratio (goal < 2) and the wall and
// CPU time of the first paint, which reads the cell. Build in Release with
// -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include "bench_scale.h"
#include "bench_source.h"

namespace rich_cell_paint_bench {

LW_BENCH_SOURCE(rich_cell_paint_bench)

namespace {

QApplication &App() { return BenchApplication("rich_cell_paint_bench"); }

// An RTF text of about Bytes bytes: words in paragraphs, as a report is.
QString RichText(qsizetype Bytes)
{
    QString text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    const QString para = QStringLiteral("Meter 17 reads 4711 kWh at the plant room, supply side.\\par ");
    text.reserve(Bytes + para.size() + 1);
    while (text.size() + para.size() + 1 < Bytes)
        text += para;
    text += u'}';
    return text;
}

struct TTable
{
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    QWidget *View = nullptr;
    QImage Target;
    double FirstMs = 0;
    double FirstCpuMs = 0;

    explicit TTable(qsizetype Bytes)
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 1024, 600);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetColCount(5);
        Grid->SetRowCount(20);
        Grid->SetColWidths(1, 300);
        Grid->SetRowHeights(1, 120);
        Grid->SetCells(1, 1, RichText(Bytes));
        Grid->SetCells(2, 2, QStringLiteral("plain"));
        Form->Show();
        QApplication::processEvents();
        View = Grid->ScrollArea()->viewport();
        Target = QImage(View->size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        View->render(&Target);
        FirstMs = double(timer.nsecsElapsed()) / 1e6;
        FirstCpuMs = BenchThreadCpuMs() - cpu;
    }
    ~TTable() { delete Form; }
    double CpuMs = 0; // of the last repaint
    double Repaint()
    {
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        View->render(&Target);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        CpuMs = BenchThreadCpuMs() - cpu;
        return ms;
    }
};

void BM_RepaintLargeRichCell(benchmark::State &state)
{
    // Just inside the bound on a rich text's bytes (64 MB); a hundredth in
    // the smoke run.
    const qsizetype large = BenchSmoke() ? (qsizetype(640) << 10) : (qsizetype(64) << 20) - 4096;
    const qsizetype small = BenchSmoke() ? (qsizetype(10) << 10) : qsizetype(1) << 20;
    TTable peer(small);
    TTable big(large);
    double peerSum = 0, bigSum = 0, peerCpu = 0, bigCpu = 0;
    int n = 0;
    const int readsBefore = big.Grid->RichCellReads();
    const qint64 hashedBefore = big.Grid->RichCellCharactersHashed();
    for (auto _ : state) {
        peerSum += peer.Repaint();
        peerCpu += peer.CpuMs;
        bigSum += big.Repaint();
        bigCpu += big.CpuMs;
        ++n;
    }
    state.counters["peer_1MB_ms"] = peerSum / n;
    state.counters["large_ms"] = bigSum / n;
    state.counters["ratio"] = peerSum > 0 ? bigSum / peerSum : 0;
    state.counters["cpu_ratio"] = peerCpu > 0 ? bigCpu / peerCpu : 0;
    state.counters["large_first_ms"] = big.FirstMs;
    state.counters["large_first_cpu_ms"] = big.FirstCpuMs;
    state.counters["large_reads_first_paint"] = readsBefore;
    state.counters["reads_while_repainting"] = big.Grid->RichCellReads() - readsBefore;
    state.counters["hashed_MB_while_repainting"] = double(big.Grid->RichCellCharactersHashed() - hashedBefore) / 1e6;
}
BENCHMARK(BM_RepaintLargeRichCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

} // namespace

} // namespace rich_cell_paint_bench
