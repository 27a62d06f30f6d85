// Row and column operations of the table control at table size: 20 columns x
// 100,000 rows.
//   InsertRows(Rows / 2, 1) and RemoveRows(Rows / 2, 1): goal < 1 ms each
//   AutoSizeCol of one column: goal < 30 ms
//   ClearRect of the whole grid: goal < 40 ms, one change notification
// Peer in the same run: QStandardItemModel::insertRow / removeRow at the same
// size and place (Qt's standard model), for the ratio.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/core/grid_notifier.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include "bench_peer.h"
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_ops_bench {

// Times row insertion and removal in the middle of a filled grid, sizing a column to its text, and
// clearing all cells. The insert and remove runs undo their change with the clock paused, so the
// one table from Shared keeps its size and texts from pass to pass and from benchmark to
// benchmark. The Qt model's runs are registered first and record their seconds under "insert" and
// "remove"; the grid's runs report against the same keys, so the order of registration matters.
// Clearing destroys the contents and therefore works on a table of its own.
LW_BENCH_SOURCE(grid_ops_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_ops_bench";
    static char *argv[] = {name, nullptr};
    // The application is never deleted, so it still exists when the static table in Shared is
    // destroyed at exit.
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

class CountingNotifier : public TGridChangeNotifier
{
public:
    using TGridChangeNotifier::TGridChangeNotifier;
    // Counts the notices and ignores their rectangles, so one notice for the whole grid adds 1 and
    // a notice per cell would add one for each cell.
    void CellsChanged(const TGridRect &) override { ++calls; }
    int calls = 0;
};

struct Table
{
    // Owns the form and through it the grid, which is why grid is a plain pointer that nobody
    // deletes.
    std::unique_ptr<TForm> form;
    TLoomStringGrid *grid = nullptr;

    Table()
    {
        App();
        form.reset(CreateNewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 800, 600);
        grid = new TLoomStringGrid(form.get());
        grid->SetParent(form.get());
        grid->SetColCount(Cols);
        grid->SetRowCount(Rows);
        Fill();
    }
    // Each text names its own place, such as c3:50000 at column 3, row 50000, so a shifted row can
    // be recognised by its text.
    void Fill()
    {
        for (int r = 0; r < Rows; ++r) {
            const QString number = QString::number(r);
            for (int c = 0; c < Cols; ++c)
                grid->SetCells(c, r, QStringLiteral("c%1:").arg(c) + number);
        }
    }
};

// Built on first use and then shared; a benchmark that uses it must leave the rows as it found
// them.
Table &Shared()
{
    static Table t;
    return t;
}

QStandardItemModel &PeerModel()
{
    static QStandardItemModel *model = [] {
        App();
        auto *m = new QStandardItemModel(Rows, Cols);
        for (int r = 0; r < Rows; ++r) {
            const QString number = QString::number(r);
            for (int c = 0; c < Cols; ++c)
                m->setItem(r, c, new QStandardItem(QStringLiteral("c%1:").arg(c) + number));
        }
        return m;
    }();
    return *model;
}

void BM_Peer_QStandardItemModel_InsertRow(benchmark::State &state)
{
    QStandardItemModel &m = PeerModel();
    TLapClock clock;
    for (auto _ : state) {
        {
            // The inner block ends the lap before the row is taken out again, so the undo is not
            // counted.
            TLapClock::TLap lap(clock);
            m.insertRow(Rows / 2);
        }
        state.PauseTiming();
        m.removeRow(Rows / 2);
        state.ResumeTiming();
    }
    RecordPeer(state, "insert", clock.Seconds());
}
BENCHMARK(BM_Peer_QStandardItemModel_InsertRow)->Unit(benchmark::kMicrosecond);

void BM_Peer_QStandardItemModel_RemoveRow(benchmark::State &state)
{
    QStandardItemModel &m = PeerModel();
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        m.insertRow(Rows / 2);
        state.ResumeTiming();
        // Declared after the untimed insert and last in the body, so the lap covers the removal
        // alone.
        TLapClock::TLap lap(clock);
        m.removeRow(Rows / 2);
    }
    RecordPeer(state, "remove", clock.Seconds());
}
BENCHMARK(BM_Peer_QStandardItemModel_RemoveRow)->Unit(benchmark::kMicrosecond);

void BM_InsertRows(benchmark::State &state)
{
    Table &t = Shared();
    TLapClock clock;
    for (auto _ : state) {
        {
            TLapClock::TLap lap(clock);
            t.grid->InsertRows(Rows / 2, 1);
        }
        state.PauseTiming();
        // Removes the row just inserted, which puts the old middle row back at Rows / 2.
        t.grid->RemoveRows(Rows / 2, 1);
        state.ResumeTiming();
    }
    ReportAgainstPeer(state, "insert", clock.Seconds());
}
BENCHMARK(BM_InsertRows)->Unit(benchmark::kMicrosecond);

void BM_RemoveRows(benchmark::State &state)
{
    Table &t = Shared();
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        t.grid->InsertRows(Rows / 2, 1);
        state.ResumeTiming();
        TLapClock::TLap lap(clock);
        t.grid->RemoveRows(Rows / 2, 1);
    }
    ReportAgainstPeer(state, "remove", clock.Seconds());
    // With 100,000 rows, column 3 of row 50,000 must read c3:50000 again. An insert and a remove
    // that hit different rows would keep the count but could shift this text.
    if (t.grid->RowCount() != Rows || t.grid->Cells(3, Rows / 2) != QStringLiteral("c3:%1").arg(Rows / 2))
        state.SkipWithError("rows did not come back in place");
}
BENCHMARK(BM_RemoveRows)->Unit(benchmark::kMicrosecond);

void BM_AutoSizeCol(benchmark::State &state)
{
    Table &t = Shared();
    for (auto _ : state) {
        // Narrows the column first, so that each pass has to find the full width again.
        t.grid->SetColWidths(5, 10);
        t.grid->AutoSizeCol(5);
    }
    // The width must cover the widest text as the font lays it out.
    const QFontMetrics fm(t.grid->Font()->ToQFont());
    int widest = 0;
    for (int r = 0; r < Rows; ++r)
        widest = std::max(widest, fm.horizontalAdvance(t.grid->Cells(5, r)));
    // A widest text of 50 px and a grid line of 1 px give 50 + 4 + 2 + 2 = 58; the check below
    // accepts 58 or 59.
    const int expected = widest + 4 + 2 * t.grid->GridLineWidth() + 2;
    state.counters["width"] = t.grid->ColWidths(5);
    state.counters["exact"] = expected;
    if (t.grid->ColWidths(5) < expected || t.grid->ColWidths(5) > expected + 1)
        state.SkipWithError("auto-size width differs from the measured widest text");
}
BENCHMARK(BM_AutoSizeCol)->Unit(benchmark::kMillisecond);

void BM_ClearRectWholeGrid(benchmark::State &state)
{
    Table t; // its own table: the clear empties it
    CountingNotifier notifier(nullptr);
    t.grid->RegisterNotifier(&notifier);
    for (auto _ : state) {
        state.PauseTiming();
        t.Fill();
        // Reset after the refill, so that notices caused by Fill do not count; the counter thus
        // shows the last pass alone.
        notifier.calls = 0;
        state.ResumeTiming();
        // The corners are inclusive, hence the - 1 on both.
        t.grid->ClearRect(0, 0, Cols - 1, Rows - 1);
    }
    state.counters["notifications"] = notifier.calls;
    // The notifier is destroyed before the table, so the grid must let go of its pointer first.
    t.grid->UnRegisterNotifier(&notifier);
}
BENCHMARK(BM_ClearRectWholeGrid)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// ---- the peer ----------------------------------------------------------------------------


} // namespace

} // namespace grid_ops_bench
