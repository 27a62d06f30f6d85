// The platform string grid at table size: 20 columns x 100,000 rows.
//   fill every cell (goal < 300 ms), bytes per stored short text (goal < 80),
//   one repaint of the visible page into an image (goal < 5 ms),
//   1,000 x Page Down through the key path (goal < 100 ms).
// Build in Release with -DLOOMWRIGHT_BENCH=ON; the byte count needs a build
// without sanitizers (it reads the allocator's own statistics).

#include "platform/grid/string_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QAbstractScrollArea>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_bench {

LW_BENCH_SOURCE(grid_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Short texts like a parameter table holds: "c3:41207".
std::vector<QString> RowTexts(int row)
{
    static const std::vector<QString> prefixes = [] {
        std::vector<QString> p;
        for (int c = 0; c < Cols; ++c)
            p.push_back(QStringLiteral("c%1:").arg(c));
        return p;
    }();
    std::vector<QString> texts;
    texts.reserve(Cols);
    const QString number = QString::number(row);
    for (int c = 0; c < Cols; ++c)
        texts.push_back(prefixes[std::size_t(c)] + number);
    return texts;
}

void Fill(TStringGrid &grid)
{
    for (int r = 0; r < Rows; ++r) {
        const std::vector<QString> texts = RowTexts(r);
        for (int c = 0; c < Cols; ++c)
            grid.SetCells(c, r, texts[std::size_t(c)]);
    }
}

struct TTable
{
    TForm *Form;
    TStringGrid *Grid;
};

TTable MakeTable(bool show)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 800);
    auto *grid = new TStringGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    if (show) {
        form->Show();
        QApplication::processEvents();
    }
    return TTable{form, grid};
}

void BM_FillEveryCell(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TTable t = MakeTable(true);
        state.ResumeTiming();
        Fill(*t.Grid);
        state.PauseTiming();
        delete t.Form;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(Cols) * Rows;
}
BENCHMARK(BM_FillEveryCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

// The same once the process holds the memory already: on a virtual machine
// the first touch of fresh pages (the kernel's work) can outweigh the fill.
void BM_FillEveryCellWarm(benchmark::State &state)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    {
        TTable t = MakeTable(false);
        Fill(*t.Grid);
        delete t.Form;
    }
    BM_FillEveryCell(state);
}
BENCHMARK(BM_FillEveryCellWarm)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_BytesPerStoredCell(benchmark::State &state)
{
    double perCell = 0;
    double storeMs = 0;
    for (auto _ : state) {
        TTable t = MakeTable(false);
        // The texts a caller would hold anyway are made outside the measured span.
        std::vector<std::vector<QString>> texts;
        texts.reserve(Rows);
        for (int r = 0; r < Rows; ++r)
            texts.push_back(RowTexts(r));
        malloc_trim(0);
        const struct mallinfo2 before = mallinfo2();
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                t.Grid->SetCells(c, r, texts[std::size_t(r)][std::size_t(c)]);
        storeMs = double(timer.nsecsElapsed()) / 1e6;
        const struct mallinfo2 after = mallinfo2();
        perCell = double(after.uordblks + after.hblkhd - before.uordblks - before.hblkhd) / (double(Cols) * Rows);
        texts.clear();
        delete t.Form;
    }
    state.counters["bytes_per_cell"] = perCell;
    state.counters["store_ms"] = storeMs; // the same fill with the texts made beforehand
}
BENCHMARK(BM_BytesPerStoredCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

void BM_RepaintVisiblePage(benchmark::State &state)
{
    TTable t = MakeTable(true);
    Fill(*t.Grid);
    t.Grid->SetTopRow(50000);
    // The cells' area: what a scroll or an edit repaints.
    QWidget *w = t.Grid->ScrollArea()->viewport();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    w->render(&image); // warm up fonts and glyph caches
    for (auto _ : state) {
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells_shown"] = double(t.Grid->VisibleColCount() + 1) * (t.Grid->VisibleRowCount() + 2);
    delete t.Form;
}
BENCHMARK(BM_RepaintVisiblePage)->Unit(benchmark::kMillisecond);

// The same with the border and both scroll bars (drawn by the Qt style).
void BM_RepaintWholeControl(benchmark::State &state)
{
    TTable t = MakeTable(true);
    Fill(*t.Grid);
    t.Grid->SetTopRow(50000);
    QWidget *w = t.Grid->Handle();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    w->render(&image);
    for (auto _ : state) {
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    delete t.Form;
}
BENCHMARK(BM_RepaintWholeControl)->Unit(benchmark::kMillisecond);

void BM_PageDown1000(benchmark::State &state)
{
    TTable t = MakeTable(true);
    Fill(*t.Grid);
    t.Grid->SetFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        t.Grid->SetRow(1);
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            t.Grid->KeyStroke(VK_NEXT, KeyDataFor(VK_NEXT, false, false, false, false), QChar(), nullptr);
    }
    state.counters["row_reached"] = t.Grid->Row();
    delete t.Form;
}
BENCHMARK(BM_PageDown1000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

} // namespace grid_bench
