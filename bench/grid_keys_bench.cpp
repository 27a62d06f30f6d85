// The table control's key path at size: 20 columns x 1,000,000 rows,
// 1,000 x Page Down through the whole key handling (the grid's own handler,
// the platform's navigation, the selection notice), goal < 20 ms including
// the repaints. Two ways of repainting are measured:
//   - coalesced: the keys arrive faster than the screen refreshes, as with a
//     held key, and the event loop paints once after them;
//   - each: every key is followed by its own paint.
// The cells painted are counted for both and reported beside the cells of
// one visible page.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/core/column_grid.h"

#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include "table_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_keys_bench {

LW_BENCH_SOURCE(grid_keys_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(1000000);

QApplication &App() { return BenchApplication("grid_keys_bench"); }

using TCountingGrid = TPaintCountingGrid<TLoomColumnGrid>;

struct TTable
{
    TForm *Form = nullptr;
    TCountingGrid *Grid = nullptr;
};

TTable &Table()
{
    static TTable t = [] {
        App();
        TTable n;
        n.Form = CreateNewForm<TForm>(nullptr);
        n.Form->SetBounds(0, 0, 1024, 700);
        n.Grid = new TCountingGrid(n.Form);
        n.Grid->SetParent(n.Form);
        n.Grid->SetAlign(alClient);
        n.Grid->SetColCount(Cols);
        n.Grid->SetRowCount(Rows);
        for (int r = 1; r < Rows; r += 997)
            n.Grid->SetCells(1, r, QStringLiteral("row %1").arg(r));
        n.Form->Show();
        QApplication::setActiveWindow(n.Form->Handle());
        n.Grid->SetFocus();
        QApplication::processEvents();
        return n;
    }();
    return t;
}

void PageDowns(TCountingGrid *g, bool paintEach)
{
    const LPARAM data = KeyDataFor(VK_NEXT, false, false, false, false);
    for (int i = 0; i < 1000; ++i) {
        g->KeyStroke(VK_NEXT, data, QChar(), nullptr);
        g->KeyRelease(VK_NEXT, data, nullptr);
        if (paintEach)
            QApplication::processEvents();
    }
    QApplication::processEvents();
}

void Run(benchmark::State &state, bool paintEach)
{
    TTable &t = Table();
    long long painted = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        t.Grid->FocusCell(2, 1);
        t.Grid->SetTopRow(1);
        QApplication::processEvents();
        t.Grid->Painted = 0;
        state.ResumeTiming();
        PageDowns(t.Grid, paintEach);
        painted += t.Grid->Painted;
        ++runs;
    }
    state.counters["row_reached"] = t.Grid->Row();
    state.counters["cells_painted"] = runs ? double(painted) / runs : 0;
    state.counters["page_cells"] = double(t.Grid->VisibleColCount() + 1) * (t.Grid->VisibleRowCount() + 2);
}

void BM_PageDown1000_Coalesced(benchmark::State &state) { Run(state, false); }
BENCHMARK(BM_PageDown1000_Coalesced)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_PageDown1000_PaintEach(benchmark::State &state) { Run(state, true); }
BENCHMARK(BM_PageDown1000_PaintEach)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace

} // namespace grid_keys_bench
