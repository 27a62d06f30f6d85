// The table control at the size of the largest tables: 100,000 rows of 20
// columns filled through Cells, one column hidden and shown again, and every
// cell read back through Cells.

#include "controls/grid/core/column_grid.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace column_grid_bench {

LW_BENCH_SOURCE(column_grid_bench)

namespace {

// Set at run time, since BenchCount looks at the environment: 100,000 rows in a measurement,
// max(min(100000, 2000), 1000) = 2,000 in the smoke run.
const int Rows = BenchCount(100000);
constexpr int Cols = 20;

QApplication &App()
{
    // QApplication keeps references to argc and argv, so both must outlive it; hence the statics.
    static int argc = 1;
    static char name[] = "column_grid_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // Must be set before the application is constructed, which is when Qt picks its platform
        // plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Row 0 stays unwritten. Each value is r * 100 + c, unique while Cols is at most 100, so a
// misplaced column shows.
void Fill(TLoomColumnGrid &grid)
{
    grid.SetColCount(Cols);
    grid.SetRowCount(Rows);
    for (int r = 1; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            grid.SetCells(c, r, QString::number(r * 100 + c));
}

void BM_FillThroughCells(benchmark::State &state)
{
    App();
    for (auto _ : state) {
        // Made inside the loop, so the time includes building and destroying the grid.
        TLoomColumnGrid grid(nullptr);
        Fill(grid);
        benchmark::DoNotOptimize(grid.GridCells(Cols - 1, Rows - 1));
    }
}
BENCHMARK(BM_FillThroughCells)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_HideAndShowOneColumn(benchmark::State &state)
{
    App();
    TLoomColumnGrid grid(nullptr);
    Fill(grid);
    for (auto _ : state) {
        // The pair restores the layout, so every iteration starts from the same grid.
        grid.HideColumn(5);
        grid.UnHideColumn(5);
    }
    // Column 5 of row 7 was filled with 7 * 100 + 5 = 705.
    if (grid.ColCount() != Cols || grid.Cells(5, 7) != QStringLiteral("705"))
        state.SkipWithError("hidden column lost");
}
BENCHMARK(BM_HideAndShowOneColumn)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_ReadEveryCell(benchmark::State &state)
{
    App();
    TLoomColumnGrid grid(nullptr);
    Fill(grid);
    for (auto _ : state) {
        qsizetype total = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                total += grid.Cells(c, r).size();
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadEveryCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

} // namespace column_grid_bench
