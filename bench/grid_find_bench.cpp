// Searching, highlighting, grouping and node rows at table size.
//   20 x 1,000,000 cells: FindNext of a text in the last row: goal < 200 ms
//   highlighting a text in the whole grid: goal < 300 ms
//   grouping 1,000,000 rows on a column with 1,000 distinct values: goal < 1 s
//   ExpandAll / ContractAll on 10,000 nodes: goal < 50 ms each
// Peer in the same run: QStandardItemModel::match over one column of
// 1,000,000 rows against the grid's find restricted to that column.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <memory>
#include "bench_peer.h"
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_find_bench {

LW_BENCH_SOURCE(grid_find_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_find_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Table
{
    std::unique_ptr<TForm> form;
    TLoomStringGrid *grid = nullptr;
    Table(int cols, int rows)
    {
        App();
        form.reset(CreateNewForm<TForm>(nullptr));
        grid = new TLoomStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
    }
};

const int BigRows = BenchCount(1'000'000);

// 20 x 1,000,000 with a shared text in every cell and the target in the last row.
Table &BigTable()
{
    static Table *t = [] {
        auto *table = new Table(20, BigRows);
        const QString text = QStringLiteral("cell text");
        for (int r = 1; r < BigRows; ++r)
            for (int c = 1; c < 20; ++c)
                table->grid->SetCells(c, r, text);
        table->grid->SetCells(7, BigRows - 1, QStringLiteral("the needle"));
        return table;
    }();
    return *t;
}

void BM_FindNextInLastRow(benchmark::State &state)
{
    TLoomStringGrid *g = BigTable().grid;
    for (auto _ : state) {
        g->FindFirst(QStringLiteral("needle"), {fnDirectionLeftRight});
        benchmark::DoNotOptimize(g->SearchCell());
    }
    if (g->SearchCell().Y != BigRows - 1)
        state.SkipWithError("needle not found");
}
BENCHMARK(BM_FindNextInLastRow)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_Peer_QtModelMatchOneColumn(benchmark::State &state)
{
    App();
    static QStandardItemModel *model = [] {
        auto *m = new QStandardItemModel(BigRows, 1);
        const QString text = QStringLiteral("cell text");
        for (int r = 0; r < BigRows; ++r)
            m->setItem(r, 0, new QStandardItem(text));
        m->setItem(BigRows - 1, 0, new QStandardItem(QStringLiteral("the needle")));
        return m;
    }();
    TLapClock clock;
    {
        TLapClock::TLap lap(clock);
        for (auto _ : state) {
            const QModelIndexList hits =
                model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("needle"), 1, Qt::MatchContains);
            benchmark::DoNotOptimize(hits);
        }
    }
    RecordPeer(state, "find", clock.Seconds());
}
BENCHMARK(BM_Peer_QtModelMatchOneColumn)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The first search of a column reads every row; it keeps a copy of the
// column's texts, so that a second search of the column (another text, or
// Find Next) reads the copy, and after cells are edited only the edited rows
// are read again. Rows moved (inserted, removed, sorted) make the next search
// read the column again.
enum class TBefore { Nothing, CellsEdited, RowsMoved };

void FindInOneColumn(benchmark::State &state, TBefore before)
{
    TLoomStringGrid *g = BigTable().grid;
    g->SetFindCol(7);
    g->FindFirst(QStringLiteral("needle"), {fnFindInPresetCol});
    int touch = 0;
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        const int row = 1 + touch++ % 100;
        if (before == TBefore::CellsEdited) { // a cell of the column and one beside it
            g->SetCells(7, row, QStringLiteral("cell text %1").arg(touch));
            g->SetCells(3, row, QStringLiteral("cell text"));
        } else if (before == TBefore::RowsMoved) {
            g->MoveRow(row, row + 1);
        }
        state.ResumeTiming();
        TLapClock::TLap lap(clock);
        g->FindFirst(QStringLiteral("needle"), {fnFindInPresetCol});
        benchmark::DoNotOptimize(g->SearchCell());
    }
    if (g->SearchCell().Y != BigRows - 1)
        state.SkipWithError("needle not found");
    ReportAgainstPeer(state, "find", clock.Seconds());
}

void BM_FindInOneColumnFirst(benchmark::State &state) { FindInOneColumn(state, TBefore::RowsMoved); }
BENCHMARK(BM_FindInOneColumnFirst)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_FindInOneColumnAfterAnEdit(benchmark::State &state) { FindInOneColumn(state, TBefore::CellsEdited); }
BENCHMARK(BM_FindInOneColumnAfterAnEdit)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_FindInOneColumnAgain(benchmark::State &state) { FindInOneColumn(state, TBefore::Nothing); }
BENCHMARK(BM_FindInOneColumnAgain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_HilightInGrid(benchmark::State &state)
{
    TLoomStringGrid *g = BigTable().grid;
    for (auto _ : state) {
        g->HilightInGrid(false, false, QStringLiteral("needle"));
        state.PauseTiming();
        g->UnHilightInGrid(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HilightInGrid)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_Group(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Table t(4, rows + 1);
        for (int r = 1; r <= rows; ++r) {
            t.grid->SetCells(1, r, QStringLiteral("k%1").arg((r - 1) / (rows / 1000), 4, 10, QLatin1Char('0')));
            t.grid->SetCells(2, r, QString::number(r));
        }
        state.ResumeTiming();
        t.grid->Group(1);
        benchmark::DoNotOptimize(t.grid->NumNodes());
        state.PauseTiming();
        if (t.grid->NumNodes() != 1000)
            state.SkipWithError("wrong group count");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Group)->Arg(BenchCount(10'000))->Arg(BenchCount(100'000))->Arg(BenchCount(1'000'000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

void BM_ContractAllExpandAll(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    Table t(3, 1 + nodes * 3);
    for (int n = 0; n < nodes; ++n)
        t.grid->AddNode(1 + n * 3, 3);
    for (auto _ : state) {
        t.grid->ContractAll();
        t.grid->ExpandAll();
    }
    if (t.grid->RowCount() != 1 + nodes * 3)
        state.SkipWithError("rows lost");
}
BENCHMARK(BM_ContractAllExpandAll)->Arg(BenchCount(1'000))->Arg(BenchCount(10'000))->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

} // namespace

} // namespace grid_find_bench
