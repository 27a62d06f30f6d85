// Painting and input of the tree control at scan size: 1,000,000 nodes (1000
// top-level nodes of 999 children each), all expanded, in a 1280 x 800 window.
//   first paint (goal < 20 ms);
//   one scroll step = repaint of the page (goal < 5 ms), beside Qt's own
//   QTreeView over a virtual model of the same shape in the same run;
//   expanding a collapsed parent of 999 children (goal < 2 ms plus its repaint);
//   the Down key held for 1000 steps, each with the repaint of the rows it
//   invalidates (goal < 50 ms in all).
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace tree_paint_bench {

LW_BENCH_SOURCE(tree_paint_bench)

namespace {

constexpr int TopCount = 1000;
const int ChildCount = BenchSmoke() ? 9 : 999;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "tree_paint_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct TBigTree
{
    std::unique_ptr<TNodeTreeView> View;
    TBaseNodeTree *Tree = nullptr;
    double BuildMs = 0;

    TBigTree()
    {
        App();
        auto tree = std::make_unique<TNodeStringTree>(nullptr);
        auto *strings = tree.get();
        strings->OnGetText = [](TBaseNodeTree *t, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
            text = t->GetNodeLevel(n) == 0 ? QStringLiteral("Meter %1").arg(n->Index)
                                           : QStringLiteral("Value %1").arg(n->Index);
        };
        View = std::make_unique<TNodeTreeView>(nullptr, std::move(tree));
        Tree = &View->Tree();
        View->SetBounds(0, 0, 1280, 800);
        QElapsedTimer timer;
        timer.start();
        Tree->BeginUpdate();
        Tree->SetRootNodeCount(TopCount);
        for (PTreeNode top = Tree->GetFirst(); top; top = Tree->GetNextSibling(top)) {
            Tree->SetChildCount(top, ChildCount);
            Tree->SetExpanded(top, true);
        }
        Tree->EndUpdate();
        BuildMs = Ms(timer);
        WaitForCache();
    }
    // Lets the worker finish the position cache (the idle state of the program).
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
    // One paint of the client area into a kept image, as the window's paint
    // handler does it (the image stands for the window's back buffer).
    QImage Target;
    const QImage &Paint() { return PaintRect(View->ClientRect()); }
    // Only the part `r` of the client area, as a partial invalidation paints it.
    const QImage &PaintRect(const TRect &r)
    {
        const TRect client = View->ClientRect();
        if (Target.size() != QSize(client.Width(), client.Height()))
            Target = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
        QPainter painter(&Target);
        TCanvas canvas(&painter);
        canvas.SetFont(*View->Font());
        const TRect window(r.Left + View->EffectiveOffsetX(), r.Top - View->OffsetY(),
                           r.Right + View->EffectiveOffsetX(), r.Bottom - View->OffsetY());
        View->PaintTree(canvas, window, r.TopLeft(),
                        {poBackground, poColumnColor, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines});
        return Target;
    }
};

TBigTree &Big()
{
    static TBigTree *tree = new TBigTree();
    return *tree;
}

// A model of the same shape for Qt's own tree view.
class TShapeModel : public QAbstractItemModel
{
public:
    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (column != 0)
            return {};
        if (!parent.isValid())
            return row < TopCount ? createIndex(row, 0, quintptr(0)) : QModelIndex();
        if (parent.internalId() != 0)
            return {};
        return row < ChildCount ? createIndex(row, 0, quintptr(parent.row() + 1)) : QModelIndex();
    }
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(int(child.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent) const override
    {
        if (!parent.isValid())
            return TopCount;
        return parent.internalId() == 0 ? ChildCount : 0;
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.internalId() == 0 ? QStringLiteral("Meter %1").arg(index.row())
                                       : QStringLiteral("Value %1").arg(index.row());
    }
};

struct TQtPeer
{
    TShapeModel Model;
    QTreeView View;
    QImage Target;
    TQtPeer()
    {
        App();
        View.setHeaderHidden(true);
        View.setUniformRowHeights(true);
        View.setModel(&Model);
        View.resize(1280, 800);
        View.expandAll();
        Target = QImage(View.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        View.viewport()->render(&Target);
    }
    double Step(int row)
    {
        QElapsedTimer timer;
        timer.start();
        View.scrollTo(Model.index(row, 0, Model.index(500, 0, {})), QAbstractItemView::PositionAtTop);
        View.viewport()->render(&Target);
        return Ms(timer);
    }
};

void BM_FirstPaint(benchmark::State &state)
{
    TBigTree &big = Big();
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        // A fresh view of the middle of the tree: its nodes were never painted.
        big.View->ScrollToOffset(0, -int(big.Tree->RangeY() / 2) - n * 40000);
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(big.Paint());
        ms += Ms(timer);
        ++n;
    }
    state.counters["paint_ms"] = ms / n;
    state.counters["build_ms"] = big.BuildMs;
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(10));

void BM_ScrollStep(benchmark::State &state)
{
    TBigTree &big = Big();
    // LW_TREE_BENCH_NO_PEER=1 leaves Qt's view out (its expandAll of a million
    // rows takes long on a loaded machine), and so does the smoke run: the
    // sanitizer build takes minutes to tear down the view's expanded rows.
    std::unique_ptr<TQtPeer> peer;
    if (qEnvironmentVariableIsEmpty("LW_TREE_BENCH_NO_PEER") && !BenchSmoke())
        peer = std::make_unique<TQtPeer>();
    big.View->ScrollToOffset(0, -int(big.Tree->RangeY() / 2));
    big.Paint();
    double loom = 0, qt = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        big.View->ScrollToOffset(0, big.Tree->OffsetY() - 18);
        benchmark::DoNotOptimize(big.Paint());
        loom += Ms(timer);
        if (peer)
            qt += peer->Step(n % ChildCount);
        ++n;
    }
    state.counters["loom_ms"] = loom / n;
    state.counters["qt_ms"] = qt / n;
    state.counters["ratio"] = qt > 0 ? loom / qt : 0;
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

void BM_ExpandParentOf999(benchmark::State &state)
{
    TBigTree &big = Big();
    big.View->ScrollToOffset(0, 0);
    PTreeNode parent = big.Tree->GetFirst();
    double toggle = 0, repaint = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (big.Tree->Expanded(parent))
            big.Tree->ToggleNode(parent);
        big.WaitForCache();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        big.Tree->ToggleNode(parent);
        toggle += Ms(timer);
        timer.restart();
        benchmark::DoNotOptimize(big.Paint());
        repaint += Ms(timer);
        ++n;
    }
    state.counters["expand_ms"] = toggle / n;
    state.counters["repaint_ms"] = repaint / n;
}
BENCHMARK(BM_ExpandParentOf999)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

void BM_Down1000(benchmark::State &state)
{
    TBigTree &big = Big();
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        big.View->ScrollToOffset(0, 0);
        big.Tree->SetFocusedNode(big.Tree->GetFirst());
        big.Tree->ClearSelection();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            // The key invalidates the rows of the old and the new focused node
            // (a scroll moves the rest of the picture); those rows are painted.
            PTreeNode old = big.Tree->FocusedNode();
            WORD key = VK_DOWN;
            big.View->HandleKeyDown(key, {});
            TRect r = big.View->GetDisplayRect(big.Tree->FocusedNode(), NoColumn, false);
            const TRect before = big.View->GetDisplayRect(old, NoColumn, false);
            UnionRect(r, r, before);
            IntersectRect(r, r, big.View->ClientRect());
            benchmark::DoNotOptimize(big.PaintRect(r));
        }
        ms += Ms(timer);
        ++n;
    }
    state.counters["down1000_ms"] = ms / n;
}
BENCHMARK(BM_Down1000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The same keys on the shown window: each key is followed by the paint the
// window asks for, so whatever a key invalidates (a row, a strip after a
// scroll, or the whole client) is what gets painted and measured.
void BM_Down1000Window(benchmark::State &state)
{
    TBigTree &big = Big();
    // A control without a parent shows only when its widget is shown itself.
    big.View->Handle()->show();
    QApplication::processEvents();
    // Rows painted (a whole-client repaint of this window is 45 rows).
    int rows = 0;
    big.View->OnAfterCellPaint = [&](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex, const TRect &) { ++rows; };
    double ms = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        big.View->ScrollToOffset(0, 0);
        big.Tree->SetFocusedNode(big.Tree->GetFirst());
        big.Tree->ClearSelection();
        big.View->Update();
        rows = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 1000; ++i) {
            WORD key = VK_DOWN;
            big.View->HandleKeyDown(key, {});
            big.View->Update();
        }
        ms += Ms(timer);
        ++n;
    }
    big.View->OnAfterCellPaint = nullptr;
    big.View->Handle()->hide();
    state.counters["down1000_ms"] = ms / n;
    state.counters["rows_per_key"] = double(rows) / 1000.0;
}
BENCHMARK(BM_Down1000Window)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace

} // namespace tree_paint_bench
