// Painting of the table control at table size: 20 columns x 1,000,000 rows
// in a 1280 x 800 window, side by side with the plain platform string grid
// of the same size in the same run.
//   setting the counts and the first paint (goal < 50 ms);
//   one scroll step = repaint of the page (goal < 5 ms, within 1.5 x the plain grid);
//   bytes per stored short cell (goal < 32).
// The scroll steps report wall time and the painting thread's CPU time
// (*_cpu_ms, cpu_ratio): on a busy shared machine the CPU figures are the
// steadier ones. Build in Release with -DLOOMWRIGHT_BENCH=ON; the byte count
// needs a build without sanitizers (it reads the allocator's own statistics).

#include "controls/grid/core/column_grid.h"

#include "platform/grid/string_grid.h"
#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include <malloc.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_paint_bench {

LW_BENCH_SOURCE(grid_paint_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(1000000);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_paint_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

template <class TGrid>
struct TTable
{
    TForm *Form = nullptr;
    TGrid *Grid = nullptr;
};

template <class TGrid>
TTable<TGrid> MakeTable()
{
    App();
    TTable<TGrid> t;
    t.Form = CreateNewForm<TForm>(nullptr);
    t.Form->SetBounds(0, 0, 1280, 800);
    t.Grid = new TGrid(t.Form);
    t.Grid->SetParent(t.Form);
    t.Grid->SetAlign(alClient);
    t.Form->Show();
    QApplication::processEvents();
    return t;
}

// Short texts like a parameter table holds: "c3:41207".
template <class TGrid>
void FillRows(TGrid &grid, int from, int to)
{
    for (int r = from; r < to && r < grid.RowCount(); ++r) {
        const QString n = QString::number(r);
        for (int c = 0; c < Cols; ++c)
            grid.SetCells(c, r, QStringLiteral("c%1:").arg(c) + n);
    }
}

QImage &Target(QWidget *w)
{
    static QImage image;
    if (image.size() != w->size())
        image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
    return image;
}

template <class TGrid>
double CountsAndFirstPaintMs()
{
    TTable<TGrid> t = MakeTable<TGrid>();
    QWidget *w = t.Grid->ScrollArea()->viewport();
    QElapsedTimer timer;
    timer.start();
    t.Grid->SetColCount(Cols);
    t.Grid->SetRowCount(Rows);
    FillRows(*t.Grid, 0, 40);
    w->render(&Target(w));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    delete t.Form;
    QApplication::processEvents();
    return ms;
}

void BM_CountsAndFirstPaint(benchmark::State &state)
{
    double loom = 0, plain = 0;
    for (auto _ : state) {
        plain = CountsAndFirstPaintMs<TStringGrid>();
        loom = CountsAndFirstPaintMs<TLoomColumnGrid>();
    }
    state.counters["plain_ms"] = plain;
    state.counters["loom_ms"] = loom;
    state.counters["ratio"] = plain > 0 ? loom / plain : 0;
}
BENCHMARK(BM_CountsAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// One scroll step: the top row moves by a page and the page is painted.
template <class TGrid>
struct TScroller
{
    TTable<TGrid> T = MakeTable<TGrid>();
    QWidget *W = nullptr;
    int Top = 1;
    TScroller()
    {
        T.Grid->SetColCount(Cols);
        T.Grid->SetRowCount(Rows);
        W = T.Grid->ScrollArea()->viewport();
        Top = 500000;
        FillRows(*T.Grid, Top, Top + 4000);
        T.Grid->SetTopRow(Top);
        W->render(&Target(W)); // warm up fonts and glyph caches
    }
    ~TScroller() { delete T.Form; }
    double CpuMs = 0; // of the last step
    double Step()
    {
        Top += T.Grid->VisibleRowCount();
        if (Top > 500000 + 3900)
            Top = 500000;
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        T.Grid->SetTopRow(Top);
        W->render(&Target(W));
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        CpuMs = BenchThreadCpuMs() - cpu;
        return ms;
    }
};

void BM_ScrollStep(benchmark::State &state)
{
    TScroller<TStringGrid> plain;
    TScroller<TLoomColumnGrid> loom;
    double plainSum = 0, loomSum = 0, plainCpu = 0, loomCpu = 0;
    int n = 0;
    for (auto _ : state) {
        plainSum += plain.Step();
        plainCpu += plain.CpuMs;
        loomSum += loom.Step();
        loomCpu += loom.CpuMs;
        ++n;
    }
    state.counters["plain_ms"] = plainSum / n;
    state.counters["loom_ms"] = loomSum / n;
    state.counters["ratio"] = plainSum > 0 ? loomSum / plainSum : 0;
    state.counters["plain_cpu_ms"] = plainCpu / n;
    state.counters["loom_cpu_ms"] = loomCpu / n;
    state.counters["cpu_ratio"] = plainCpu > 0 ? loomCpu / plainCpu : 0;
    state.counters["cells_shown"] = double(loom.T.Grid->VisibleColCount() + 1) * (loom.T.Grid->VisibleRowCount() + 2);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

// The same with word wrap off: the bench's texts are a little wider than the
// default column, so with wrap on each cell also searches its break.
void BM_ScrollStepNoWrap(benchmark::State &state)
{
    TScroller<TStringGrid> plain;
    TScroller<TLoomColumnGrid> loom;
    loom.T.Grid->SetWordWrap(false);
    double plainSum = 0, loomSum = 0, plainCpu = 0, loomCpu = 0;
    int n = 0;
    for (auto _ : state) {
        plainSum += plain.Step();
        plainCpu += plain.CpuMs;
        loomSum += loom.Step();
        loomCpu += loom.CpuMs;
        ++n;
    }
    state.counters["plain_ms"] = plainSum / n;
    state.counters["loom_ms"] = loomSum / n;
    state.counters["ratio"] = plainSum > 0 ? loomSum / plainSum : 0;
    state.counters["plain_cpu_ms"] = plainCpu / n;
    state.counters["loom_cpu_ms"] = loomCpu / n;
    state.counters["cpu_ratio"] = plainCpu > 0 ? loomCpu / plainCpu : 0;
}
BENCHMARK(BM_ScrollStepNoWrap)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

// The same page with every look feature the tool's grids use on: a check-box
// column, a tagged text per row, a merged area in view.
void BM_ScrollStepToolLook(benchmark::State &state)
{
    TScroller<TLoomColumnGrid> loom;
    loom.T.Grid->Columns()->Items(3)->SetEditor(edDataCheckBox);
    loom.T.Grid->ControlLook()->SetControlStyle(TGridControlStyle::csWinXP);
    for (int r = 500000; r < 504000; ++r) {
        loom.T.Grid->SetCells(3, r, r % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
        loom.T.Grid->SetCells(5, r, QStringLiteral("a <B>bold</B> word"));
    }
    double sum = 0, cpu = 0;
    int n = 0;
    for (auto _ : state) {
        sum += loom.Step();
        cpu += loom.CpuMs;
        ++n;
    }
    state.counters["loom_ms"] = sum / n;
    state.counters["loom_cpu_ms"] = cpu / n;
}
BENCHMARK(BM_ScrollStepToolLook)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

void BM_BytesPerStoredCell(benchmark::State &state)
{
    const int FillRowsCount = BenchCount(100000);
    double perCell = 0;
    for (auto _ : state) {
        TTable<TLoomColumnGrid> t = MakeTable<TLoomColumnGrid>();
        t.Grid->SetColCount(Cols);
        t.Grid->SetRowCount(Rows);
        std::vector<QString> texts;
        texts.reserve(std::size_t(Cols) * FillRowsCount);
        for (int r = 0; r < FillRowsCount; ++r)
            for (int c = 0; c < Cols; ++c)
                texts.push_back(QStringLiteral("c%1:%2").arg(c).arg(r));
        malloc_trim(0);
        const struct mallinfo2 before = mallinfo2();
        std::size_t i = 0;
        for (int r = 0; r < FillRowsCount; ++r)
            for (int c = 0; c < Cols; ++c)
                t.Grid->SetCells(c, r, texts[i++]);
        const struct mallinfo2 after = mallinfo2();
        perCell = double(after.uordblks + after.hblkhd - before.uordblks - before.hblkhd) / (double(Cols) * FillRowsCount);
        texts.clear();
        delete t.Form;
    }
    state.counters["bytes_per_cell"] = perCell;
}
BENCHMARK(BM_BytesPerStoredCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

} // namespace

} // namespace grid_paint_bench
