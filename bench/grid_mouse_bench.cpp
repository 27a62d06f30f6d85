// The table control's mouse at table size (20 columns x 100,000 rows, a
// 1280 x 800 window), through real Qt events with the repaints they cause:
//   one wheel notch moving the current row (goal < 5 ms);
//   a column border dragged across 200 px in 50 mouse moves and released,
//   with the size hint shown (goal < 50 ms for the whole drag).
// Beside each figure: the same work on Qt's own QTableWidget (wheel scroll,
// header section resize) as a peer.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/core/column_grid.h"

#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_mouse_bench {

// Sends synthetic wheel and mouse events straight to widget viewports and times their handling
// together with the paints that processEvents then carries out. SendWheel and SendMouse serve the
// grid and the Qt peer alike, so both sides get the same notches and the same 200 px drag. Each
// grid benchmark builds its own TTable before its loop, which keeps filling and first showing out
// of the time and leaves no row or column width behind for the next one. The grid runs check the
// row or the width in each pass and stop with an error when it is not as expected.
LW_BENCH_SOURCE(grid_mouse_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);

QApplication &App()
{
    // QApplication keeps referring to argc and argv while it lives, so they are static too.
    static int argc = 1;
    static char name[] = "grid_mouse_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto *a = new QApplication(argc, argv);
        // Pins the wheel step, so that the figures do not depend on the desktop's setting.
        QApplication::setWheelScrollLines(3);
        return a;
    }();
    return *app;
}

struct TTable
{
    TForm *Form = nullptr;
    TLoomColumnGrid *Grid = nullptr;
    TTable()
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 1280, 800);
        Grid = new TLoomColumnGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        // BM_BorderDrag sizes a column with the mouse, which needs goColSizing.
        Grid->SetOptions((Grid->Options() - goEditing) + goColSizing);
        for (int r = 0; r < Rows; ++r)
            for (int c = 1; c < 6; ++c)
                Grid->SetCells(c, r, QStringLiteral("v%1:%2").arg(c).arg(r));
        Form->Show();
        QApplication::setActiveWindow(Form->Handle());
        Grid->SetFocus();
        // Lets the first show and paint happen here, before a benchmark's loop starts.
        QApplication::processEvents();
    }
    // The form is the grid's owner, so Grid must not be deleted as well.
    ~TTable() { delete Form; }
    QWidget *Viewport() const { return Grid->ScrollArea()->viewport(); }
};

void SendWheel(QWidget *vp, int delta)
{
    const QPointF pos(200, 200);
    // In Qt an angle delta of 120 is one notch, and a negative one scrolls down. sendEvent returns
    // only after the event is handled, so it can live on the stack.
    QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(vp, &e);
}

void SendMouse(QWidget *vp, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    // A move is caused by no button, so a held button shows in buttons alone; a release names the
    // left button here while buttons is already empty.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), vp->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &e);
}

void BM_WheelNotch(benchmark::State &state)
{
    TTable t;
    QWidget *vp = t.Viewport();
    // Notches 0 to 199 give 0 after the division and go down, 200 to 399 give 1 and go up, and 400
    // would go down again.
    int down = 0;
    for (auto _ : state) {
        // Down until far into the table, then back up: every notch moves.
        const int delta = (down++ / 200) % 2 == 0 ? -120 : 120;
        const int before = t.Grid->Row();
        SendWheel(vp, delta);
        QApplication::processEvents();
        if (t.Grid->Row() == before) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the wheel did not move the current row");
            break;
        }
    }
    state.counters["row"] = t.Grid->Row();
}
BENCHMARK(BM_WheelNotch)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(400));

void BM_WheelNotch_QTableWidget(benchmark::State &state)
{
    App();
    QTableWidget table(Rows, Cols);
    table.resize(1280, 800);
    table.show();
    QApplication::processEvents();
    int down = 0;
    for (auto _ : state) {
        const int delta = (down++ / 200) % 2 == 0 ? -120 : 120;
        SendWheel(table.viewport(), delta);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WheelNotch_QTableWidget)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(400));

void BM_BorderDrag(benchmark::State &state)
{
    TTable t;
    t.Grid->SetHintShowSizing(true);
    QWidget *vp = t.Viewport();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset the second pass would drag from 264 to 464 and fail the check below.
        t.Grid->SetColWidths(2, 64);
        QApplication::processEvents();
        // The qualified call takes TCustomGrid's own rectangle, whatever a derived class declares.
        const TRect h = t.Grid->TCustomGrid::CellRect(2, 0);
        const QPoint from(h.Right + 2, h.Top + 5);
        state.ResumeTiming();
        SendMouse(vp, QEvent::MouseMove, from, Qt::NoButton);
        SendMouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The 50th move lies 4 * 50 = 200 px from the start, so the column ends at 64 + 200 = 264.
        // Processing events after each move keeps Qt from merging the repaints of several moves
        // into one.
        for (int i = 1; i <= 50; ++i) {
            SendMouse(vp, QEvent::MouseMove, from + QPoint(4 * i, 0), Qt::LeftButton);
            QApplication::processEvents();
        }
        SendMouse(vp, QEvent::MouseButtonRelease, from + QPoint(200, 0), Qt::NoButton);
        QApplication::processEvents();
        if (t.Grid->ColWidths(2) != 264) {
            state.SkipWithError("the drag did not size the column to 264");
            break;
        }
    }
}
BENCHMARK(BM_BorderDrag)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_BorderDrag_QTableWidget(benchmark::State &state)
{
    App();
    QTableWidget table(Rows, Cols);
    table.resize(1280, 800);
    table.show();
    QApplication::processEvents();
    QHeaderView *header = table.horizontalHeader();
    for (auto _ : state) {
        state.PauseTiming();
        header->resizeSection(2, 64);
        QApplication::processEvents();
        // The border's x in the header viewport's coordinates: if columns 0 and 1 were 100 px
        // wide, it would be 200 + 64 = 264 and the press would land on 263, the section's last
        // pixel.
        const int right = header->sectionViewportPosition(2) + header->sectionSize(2);
        const QPoint from(right - 1, 5);
        state.ResumeTiming();
        SendMouse(header->viewport(), QEvent::MouseMove, from, Qt::NoButton);
        SendMouse(header->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 50; ++i) {
            SendMouse(header->viewport(), QEvent::MouseMove, from + QPoint(4 * i, 0), Qt::LeftButton);
            QApplication::processEvents();
        }
        SendMouse(header->viewport(), QEvent::MouseButtonRelease, from + QPoint(200, 0), Qt::NoButton);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BorderDrag_QTableWidget)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

} // namespace

} // namespace grid_mouse_bench
