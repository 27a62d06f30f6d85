// The tree with a header of 8 columns (200 pixels each, 1600 in all) over
// 1,000,000 nodes (1000 top-level nodes of 999 children, all expanded) in a
// 1280 x 800 window:
//   first paint of client area and header (goal < 5 ms);
//   one horizontal scroll step of 20 pixels with its repaint (goal < 5 ms),
//   beside Qt's QTreeView with an 8-column header over a model of the same
//   shape (the rows around the view expanded) in the same run;
//   a column border dragged across 200 pixels in 50 mouse moves, each with
//   the repaint of what it invalidates (goal < 50 ms in all);
//   moving a column to another position with its repaint (goal < 10 ms).
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include "platform/gfx/canvas.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace tree_header_bench {

// Paints a large expanded tree and its header into images, as the window would, and times
// scrolling, resizing and moving columns. All benchmarks share the one TBigTree from Big(), so
// column widths, column order and scroll position carry over from one to the next, and each sets
// the scroll position it needs. The steps are timed with a QElapsedTimer and reported as averages
// in counters, which leaves out the preparation inside a loop. For horizontal scrolling, TQtPeer
// shows a TShapeModel with the same shape and texts in a QTreeView.
LW_BENCH_SOURCE(tree_header_bench)

namespace {

constexpr int TopCount = 1000;
// A smoke run has 1,000 x (1 + 9) = 10,000 nodes instead of 1,000,000.
const int ChildCount = BenchSmoke() ? 9 : 999;
constexpr int Columns = 8;
constexpr int ColumnWidth = 200;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "tree_header_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

double Ms(const QElapsedTimer &t)
{
    // Taken from nanoseconds because elapsed() returns whole milliseconds, too coarse for steps of
    // a few milliseconds: 2,500,000 ns gives 2.5.
    return double(t.nsecsElapsed()) / 1e6;
}

struct TBigTree
{
    std::unique_ptr<TNodeTreeView> View;
    // Points into the tree that View owns, so it is valid only as long as View is.
    TBaseNodeTree *Tree = nullptr;
    QImage Target;
    QImage HeaderTarget;

    TBigTree()
    {
        App();
        auto tree = std::make_unique<TNodeStringTree>(nullptr);
        tree->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
            // Column 0 and negative column indexes get the caption. The other columns get a
            // number: index 10 in column 2 gives 312. TShapeModel::data follows the same formulas,
            // so both sides draw equal strings; change them together.
            if (c <= 0)
                text = t->GetNodeLevel(n) == 0 ? QStringLiteral("Meter %1").arg(n->Index)
                                               : QStringLiteral("Value %1").arg(n->Index);
            else
                text = QString::number(n->Index * 31 + c);
        };
        View = std::make_unique<TNodeTreeView>(nullptr, std::move(tree));
        Tree = &View->Tree();
        Tree->ScrollBarOptions().SetScrollBars(TScrollStyle::ssBoth);
        View->SetBounds(0, 0, 1280, 800);
        TTreeHeader &h = View->Header();
        for (int i = 0; i < Columns; ++i) {
            TNodeTreeColumn *c = h.Columns()->Add();
            c->SetText(QStringLiteral("Column %1").arg(i));
            c->SetWidth(ColumnWidth);
        }
        // Adds to the options already set instead of replacing them.
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible, hoDrag});
        Tree->BeginUpdate();
        Tree->SetRootNodeCount(TopCount);
        // GetNextSibling stays on the top level, so the children created inside the loop are not
        // visited.
        for (PTreeNode top = Tree->GetFirst(); top; top = Tree->GetNextSibling(top)) {
            Tree->SetChildCount(top, ChildCount);
            Tree->SetExpanded(top, true);
        }
        Tree->EndUpdate();
        WaitForCache();
    }
    // Pumps events and collects the worker's result until the tree reports that its cache is in
    // use, so that this work does not run into the measurements. The short sleep leaves the
    // processor to the worker. After 10 seconds the wait simply ends, without an error.
    void WaitForCache()
    {
        Tree->StartBackgroundValidation();
        QElapsedTimer timer;
        timer.start();
        while (!Tree->TreeStates().Contains(tsUseCache) && timer.elapsed() < 10000) {
            QApplication::processEvents();
            Tree->TakeWorkerResult();
            QThread::usleep(100);
        }
    }
    // Paints the part `r` of the client area as the window's paint handler does.
    void PaintClient(const TRect &r)
    {
        const TRect client = View->ClientRect();
        // The image is kept between calls and replaced only when the client size changes, so
        // repeated paints do not pay for an allocation.
        if (Target.size() != QSize(client.Width(), client.Height()))
            Target = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
        QPainter painter(&Target);
        TCanvas canvas(&painter);
        canvas.SetFont(*View->Font());
        // Turns client coordinates into tree coordinates. OffsetY is negative when scrolled down,
        // hence the subtraction: with an offset of -5000, client y 10 becomes 5010. The horizontal
        // offset has the opposite sign and is added. r.TopLeft() then tells PaintTree where in the
        // image the part belongs.
        const TRect window(r.Left + View->EffectiveOffsetX(), r.Top - View->OffsetY(),
                           r.Right + View->EffectiveOffsetX(), r.Bottom - View->OffsetY());
        View->PaintTree(canvas, window, r.TopLeft(),
                        {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
    }
    // Paints the part x >= left of the header strip as its widget does.
    void PaintHeader(int left)
    {
        const int w = View->ClientRect().Width();
        const int h = View->HeaderHeight();
        if (HeaderTarget.size() != QSize(w, h))
            HeaderTarget = QImage(w, h, QImage::Format_RGB32);
        QPainter painter(&HeaderTarget);
        // PaintHeader is still given the whole strip; the clip is what confines the drawing to x
        // >= left and keeps the older pixels beside it.
        painter.setClipRect(QRect(left, 0, w - left, h));
        TCanvas canvas(&painter);
        View->Header().PaintHeader(canvas, TRect(0, 0, w, h), View->EffectiveOffsetX());
    }
    void PaintAll()
    {
        PaintClient(View->ClientRect());
        PaintHeader(0);
    }
    // The part right of `left` (client x), as a width change invalidates it.
    void PaintFrom(int left)
    {
        const TRect client = View->ClientRect();
        // A column's left edge can lie outside the view: -50 becomes 0, and a value past the right
        // edge becomes the client width, which leaves an empty part.
        left = std::clamp(left, 0, client.Width());
        PaintClient(TRect(left, 0, client.Width(), client.Height()));
        PaintHeader(left);
    }
};

TBigTree &Big()
{
    // Built on first use, because filling and validating the tree is slow, and never deleted, so
    // no widget is torn down during static destruction.
    static TBigTree *tree = new TBigTree();
    return *tree;
}

// Stores no nodes; an index carries all that is needed. Its internal id is 0 for a top-level row
// and the parent's row plus one for a child, so children of row 4 carry 5 and parent() gets back
// to 4. Without the plus one, children of row 0 would look like top-level rows.
class TShapeModel : public QAbstractItemModel
{
public:
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column < 0 || column >= Columns)
            return {};
        if (!parent.isValid())
            return row < TopCount ? createIndex(row, column, quintptr(0)) : QModelIndex();
        // The tree has two levels, so a child never has children of its own.
        if (parent.internalId() != 0)
            return {};
        return row < ChildCount ? createIndex(row, column, quintptr(parent.row() + 1)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        // Parents are reported in column 0, and rowCount gives children to column 0 alone, as Qt's
        // views expect.
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return TopCount;
        return parent.internalId() == 0 && parent.column() == 0 ? ChildCount : 0;
    }
    int columnCount(const QModelIndex &) const override { return Columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (index.column() > 0)
            return QString::number(index.row() * 31 + index.column());
        return index.internalId() == 0 ? QStringLiteral("Meter %1").arg(index.row())
                                       : QStringLiteral("Value %1").arg(index.row());
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Column %1").arg(section)) : QVariant();
    }
};

struct TQtPeer
{
    TShapeModel Model;
    // Declared after Model, so the view is destroyed first. As a member it is also constructed
    // before the body calls App(), so the application must exist by then; BM_HorizontalScrollStep
    // calls Big() beforehand.
    QTreeView View;
    QImage Target;
    TQtPeer()
    {
        App();
        // Lets the view take one row's height for all rows instead of measuring each.
        View.setUniformRowHeights(true);
        View.setModel(&Model);
        View.resize(1280, 800);
        for (int i = 0; i < Columns; ++i)
            View.setColumnWidth(i, ColumnWidth);
        // Only the parents around the shown rows are expanded: a horizontal
        // step repaints the same 45 rows either way, and expanding a million
        // rows in Qt's view takes minutes.
        for (int row = 495; row <= 505; ++row)
            View.expand(Model.index(row, 0, {}));
        View.scrollTo(Model.index(0, 0, Model.index(500, 0, {})), QAbstractItemView::PositionAtTop);
        Target = QImage(View.size(), QImage::Format_ARGB32_Premultiplied);
        // A first render takes the layout work out of the first timed step.
        View.render(&Target);
    }
    double HorizontalStep(int value)
    {
        QElapsedTimer timer;
        timer.start();
        View.horizontalScrollBar()->setValue(value);
        // render() draws the whole view at once, header included, without waiting for a paint
        // event, which matches PaintAll on the other side.
        View.render(&Target);
        return Ms(timer);
    }
};

void BM_FirstPaint(benchmark::State &state)
{
    TBigTree &big = Big();
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        // Every pass moves 40,000 pixels further from the middle, so it paints rows the pass
        // before did not show, and x cycles through 0, -100 and -200. The scrolling comes before
        // the timer starts, so paint_ms covers the painting alone.
        big.View->ScrollToOffset(-(n % 3) * 100, -int(big.Tree->RangeY() / 2) - n * 40000);
        QElapsedTimer timer;
        timer.start();
        big.PaintAll();
        ms += Ms(timer);
        ++n;
    }
    state.counters["paint_ms"] = ms / n;
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_HorizontalScrollStep(benchmark::State &state)
{
    TBigTree &big = Big();
    std::unique_ptr<TQtPeer> peer;
    // Any non-empty value of the variable leaves the peer out; qt then stays 0 and the ratio is
    // reported as 0 instead of dividing by zero.
    if (qEnvironmentVariableIsEmpty("LW_TREE_BENCH_NO_PEER"))
        peer = std::make_unique<TQtPeer>();
    big.View->ScrollToOffset(0, -int(big.Tree->RangeY() / 2));
    big.PaintAll();
    double loom = 0, qt = 0;
    int n = 0;
    for (auto _ : state) {
        // Runs 0, 20, ... 300 and starts over. The columns are 1600 pixels wide in a 1280 pixel
        // view, so these offsets stay within the 320 pixels of overflow.
        const int x = (n % 16) * 20;
        QElapsedTimer timer;
        timer.start();
        big.View->SetOffsetX(-x);
        big.PaintAll();
        loom += Ms(timer);
        if (peer)
            qt += peer->HorizontalStep(x);
        ++n;
    }
    state.counters["loom_ms"] = loom / n;
    state.counters["qt_ms"] = qt / n;
    state.counters["ratio"] = qt > 0 ? loom / qt : 0;
}
BENCHMARK(BM_HorizontalScrollStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(100));

void BM_DragColumnBorder(benchmark::State &state)
{
    TBigTree &big = Big();
    TTreeHeader &h = big.View->Header();
    big.View->ScrollToOffset(0, -int(big.Tree->RangeY() / 2));
    big.PaintAll();
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TNodeTreeColumn *c = h.Columns()->Items(2);
        // Undoes the widening of the pass before. The edge is read only afterwards, since it
        // depends on this width.
        c->SetWidth(ColumnWidth);
        big.PaintAll();
        const int edge = c->Left() + c->Width();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // Points in the header have a negative y, above the client area.
        h.HandleMouseDown(TMouseButton::mbLeft, {}, TPoint(edge, -5));
        for (int i = 1; i <= 50; ++i) {
            h.HandleMouseMove({}, TPoint(edge + 4 * i, -5));
            // Columns to the left of the dragged one do not change, so painting starts at its left
            // edge.
            big.PaintFrom(c->Left());
        }
        h.HandleMouseUp(TMouseButton::mbLeft, {}, TPoint(edge + 200, -5));
        ms += Ms(timer);
        // 50 moves of 4 pixels make 200, so the column must end at 400. A press that missed the
        // border would otherwise give a fast but meaningless time.
        if (c->Width() != ColumnWidth + 200)
            state.SkipWithError("the border did not follow the mouse");
        ++n;
    }
    state.counters["drag_ms"] = ms / n;
}
BENCHMARK(BM_DragColumnBorder)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_MoveColumn(benchmark::State &state)
{
    TBigTree &big = Big();
    TNodeTreeColumns &cols = *big.View->Header().Columns();
    big.View->ScrollToOffset(0, -int(big.Tree->RangeY() / 2));
    big.PaintAll();
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Column n goes to position 3n modulo 8: 1 to 3, 2 to 6, 3 to 1. Since 3 and 8 share no
        // factor, eight passes use eight different targets. The order is not restored, so each
        // pass starts from what the last one left.
        cols.Items(n % Columns)->SetPosition(TColumnPosition((n * 3) % Columns));
        big.PaintAll();
        ms += Ms(timer);
        ++n;
    }
    state.counters["move_ms"] = ms / n;
}
BENCHMARK(BM_MoveColumn)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(50));

} // namespace

} // namespace tree_header_bench
