// Editing a cell of a table at table size (20 columns x 100,000 rows) through
// the key path: F2 opens the editor on the current cell, ten characters are
// typed, Enter validates, stores and closes (goal < 2 ms for the whole
// sequence, with no repaint of the whole grid on the way). The cells painted
// while the events are handled are counted and reported beside the number of
// cells a full repaint draws.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/core/column_grid.h"

#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <functional>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_edit_bench {

LW_BENCH_SOURCE(grid_edit_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App() { return BenchApplication("grid_edit_bench"); }

using TCountingGrid = TPaintCountingGrid<TLoomColumnGrid>;

void BM_EditCell(benchmark::State &state)
{
    App();
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 1280, 800);
    auto *grid = new TCountingGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    for (int r = 0; r < Rows; ++r)
        grid->SetCells(2, r, QStringLiteral("v%1").arg(r));
    grid->OnCellValidate = [](TObject *, int, int, QString &, bool &) {};
    form->Show();
    QApplication::setActiveWindow(form->Handle());
    grid->SetFocus();
    QApplication::processEvents();

    const QString typed = QStringLiteral("abcdefghij");
    long long painted = 0;
    double totalMs = 0;
    int runs = 0;
    int row = 1;
    for (auto _ : state) {
        static_cast<TCustomGrid *>(grid)->FocusCell(2, row, true);
        QApplication::processEvents();
        const QString expected = grid->Cells(2, row) + typed; // F2 puts the caret at the end
        grid->Painted = 0;
        QElapsedTimer t;
        t.start();
        SendKey(Qt::Key_F2, QString());
        for (QChar c : typed)
            SendKey(c.toUpper().unicode(), QString(c));
        SendKey(Qt::Key_Return, QStringLiteral("\r"));
        QApplication::processEvents();
        totalMs += t.nsecsElapsed() / 1e6;
        painted += grid->Painted;
        ++runs;
        if (grid->Cells(2, row) != expected) {
            const std::string why = QStringLiteral("the typed text was not stored: cell (2,%1) holds \"%2\", current (%3,%4), focus %5")
                                        .arg(row).arg(grid->Cells(2, row)).arg(grid->Col()).arg(grid->Row())
                                        .arg(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        row = row % 40 + 1;
    }
    // Where the painting happens: F2, one typed character, Enter, each
    // followed by the paint it caused.
    static_cast<TCustomGrid *>(grid)->FocusCell(2, 50, true);
    QApplication::processEvents();
    auto paintedBy = [&](const std::function<void()> &step) {
        grid->Painted = 0;
        step();
        QApplication::processEvents();
        return double(grid->Painted);
    };
    state.counters["cells_f2"] = paintedBy([] { SendKey(Qt::Key_F2, QString()); });
    state.counters["cells_char"] = paintedBy([] { SendKey(Qt::Key_A, QStringLiteral("a")); });
    state.counters["cells_enter"] = paintedBy([] { SendKey(Qt::Key_Return, QStringLiteral("\r")); });
    state.counters["visible_cells"] = double(grid->VisibleColCount() + 1) * (grid->VisibleRowCount() + 1);
    state.counters["sequence_ms"] = runs ? totalMs / runs : 0;
    state.counters["cells_painted"] = runs ? double(painted) / runs : 0;
    delete form;
}
BENCHMARK(BM_EditCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

} // namespace

} // namespace grid_edit_bench
