// Every special cell editor kind on a table of 20 columns x 100,000 rows:
// F2 opens the kind's editor on the current cell, one character is typed,
// Enter (Down for the kinds where Enter belongs to the editor: the rich-text
// editor and the button) ends the edit (goal < 5 ms for the whole sequence).
// The cells painted on the way are counted and reported beside the number of
// visible cells (what a full repaint draws). The peer: Qt's QTableView over a QStandardItemModel of
// the same size, edit opened, one character typed, committed with Enter.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace cell_editor_kinds_bench {

LW_BENCH_SOURCE(cell_editor_kinds_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App() { return BenchApplication("cell_editor_kinds_bench"); }

using TCountingGrid = TPaintCountingGrid<TLoomStringGrid>;

std::vector<TEditorType> BenchKinds() { return TGridCellEditors::Kinds(); }

// One grid for every run, made on first use.
struct TTable {
    TForm *Form = nullptr;
    TCountingGrid *Grid = nullptr;
    TEditorType Kind = edNormal;
    long long FullRepaint = 0;
};

TTable &Table()
{
    static TTable t = [] {
        App();
        TTable s;
        s.Form = CreateNewForm<TForm>(nullptr);
        s.Form->SetBounds(0, 0, 1280, 800);
        s.Grid = new TCountingGrid(s.Form);
        s.Grid->SetParent(s.Form);
        s.Grid->SetAlign(alClient);
        s.Grid->SetColCount(Cols);
        s.Grid->SetRowCount(Rows);
        s.Grid->SetWordWrap(false);
        s.Grid->SetOptions(s.Grid->Options() + goEditing);
        for (int r = 1; r < Rows; ++r)
            s.Grid->SetCells(2, r, QString::number(r % 90));
        s.Grid->OnGetEditorType = [](TObject *, int c, int, TEditorType &kind) {
            if (c == 2)
                kind = Table().Kind;
        };
        s.Grid->OnCellValidate = [](TObject *, int, int, QString &, bool &) {};
        s.Form->Show();
        QApplication::setActiveWindow(s.Form->Handle());
        s.Grid->SetFocus();
        QApplication::processEvents();
        s.FullRepaint = (s.Grid->VisibleColCount() + 1LL) * (s.Grid->VisibleRowCount() + 1LL);
        return s;
    }();
    return t;
}

void BM_EditKind(benchmark::State &state)
{
    TTable &t = Table();
    const TEditorType kind = BenchKinds()[size_t(state.range(0))];
    t.Kind = kind;
    const bool enterIsText = kind == edRichEdit || kind == edButton;
    state.SetLabel(QStringLiteral("kind %1").arg(int(kind)).toStdString());
    long long painted = 0;
    double worstMs = 0;
    double totalMs = 0;
    int runs = 0;
    int row = 1;
    for (auto _ : state) {
        static_cast<TCustomGrid *>(t.Grid)->FocusCell(2, row, true);
        QApplication::processEvents();
        t.Grid->Painted = 0;
        QElapsedTimer timer;
        timer.start();
        SendKey(Qt::Key_F2, QString());
        SendKey(Qt::Key_5, QStringLiteral("5"));
        if (enterIsText)
            SendKey(Qt::Key_Down, QString());
        else
            SendKey(Qt::Key_Return, QStringLiteral("\r"));
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        worstMs = std::max(worstMs, ms);
        totalMs += ms;
        painted += t.Grid->Painted;
        ++runs;
        if (t.Grid->EditModeActive()) {
            state.SkipWithError("the editor stayed open");
            break;
        }
        // Rows that stay in the window: Down (which leaves two kinds) moves
        // on without scrolling.
        row = row % 20 + 1;
    }
    state.counters["sequence_ms"] = runs ? totalMs / runs : 0;
    state.counters["painted_cells"] = runs ? double(painted) / runs : 0;
    state.counters["visible_cells"] = double(t.FullRepaint);
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_EditKind)->DenseRange(0, int(BenchKinds().size()) - 1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(40));

// The peer: Qt's table view and item model, the same table and sequence.
void BM_QtTableViewEdit(benchmark::State &state)
{
    App();
    QStandardItemModel model(Rows, Cols);
    for (int r = 0; r < Rows; ++r)
        model.setItem(r, 2, new QStandardItem(QString::number(r % 90)));
    QTableView view;
    view.setModel(&model);
    view.resize(1280, 800);
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    QApplication::processEvents();
    int row = 1;
    for (auto _ : state) {
        view.setCurrentIndex(model.index(row, 2));
        QApplication::processEvents();
        SendKey(Qt::Key_F2, QString());
        SendKey(Qt::Key_5, QStringLiteral("5"));
        SendKey(Qt::Key_Return, QStringLiteral("\r"));
        QApplication::processEvents();
        row = row % 40 + 1;
    }
}
BENCHMARK(BM_QtTableViewEdit)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(40));

} // namespace

} // namespace cell_editor_kinds_bench
