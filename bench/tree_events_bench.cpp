// The tree's paint events, validation and printing:
//   a paint pass of a 1280 x 800 window with every paint event handled by a
//   no-op handler, beside the same pass without handlers (goal: within 1.3x);
//   ValidateChildren of 1,000,000 nodes (goal < 100 ms), beside Qt's
//   QStandardItemModel filling the same number of rows as a peer;
//   printing a tree of 10,000 nodes to a PDF file (goal < 3 s).
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "bench_scale.h"
#include "bench_source.h"

namespace tree_events_bench {

// Measures what paint handlers cost, how long validating a large flat tree takes and how long
// printing to PDF takes. MakeView supplies the paint and print benchmarks with a view whose node
// texts are produced on request. Both paint benchmarks run the same PaintPass and differ only in
// whether handlers are attached, so their ratio is the price of the events. The validation
// benchmark works on a bare tree without a view.
LW_BENCH_SOURCE(tree_events_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "tree_events_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // Set without looking at the existing value, so the run needs no display. It must come
        // before the constructor, which picks the platform.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

std::unique_ptr<TNodeTreeView> MakeView(uint32_t nodes, int width, int height)
{
    App();
    auto tree = std::make_unique<TNodeStringTree>(nullptr);
    // The text is made from the node's index at each request, so no string has to be stored per
    // node. The handler is attached before the tree moves into the view; after that the tree is
    // reached through view->Tree().
    tree->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("Value %1").arg(n->Index);
    };
    auto view = std::make_unique<TNodeTreeView>(nullptr, std::move(tree));
    view->SetBounds(0, 0, width, height);
    view->Tree().SetRootNodeCount(nodes);
    view->UpdateScrollBars(false);
    return view;
}

// The handlers leave their reference parameters alone, so the painting keeps its defaults and just
// the calls are added. A paint event missing here would not be part of the measured cost.
void HandleEveryPaintEvent(TNodeTreeView &v)
{
    v.OnBeforePaint = [](TNodeTreeView *, TCanvas *) {};
    v.OnAfterPaint = [](TNodeTreeView *, TCanvas *) {};
    v.OnBeforeItemPaint = [](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &, bool &) {};
    v.OnAfterItemPaint = [](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &) {};
    v.OnBeforeItemErase = [](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &, TColor &, TItemEraseAction &) {};
    v.OnAfterItemErase = [](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &) {};
    v.OnBeforeCellPaint = [](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex, TNodeTreeView::TTreeCellPaintMode,
                             const TRect &, TRect &) {};
    v.OnAfterCellPaint = [](TNodeTreeView *, TCanvas *, PTreeNode, TColumnIndex, const TRect &) {};
    v.OnPaintBackground = [](TNodeTreeView *, TCanvas *, const TRect &, bool &) {};
}

void PaintPass(benchmark::State &state, bool handlers)
{
    auto view = MakeView(BenchCount(100000), 1280, 800);
    if (handlers)
        HandleEveryPaintEvent(*view);
    QImage target(1280, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        // Painter and canvas live for one pass. The canvas is declared second and so goes first,
        // and the painter has let go of the image before the next pass opens it again.
        QPainter p(&target);
        TCanvas c(&p);
        view->PaintTree(c, TRect(0, 0, 1280, 800), TPoint(0, 0), {poDrawSelection, poDrawFocusRect, poGridLines});
    }
}

void BM_PaintPassWithoutHandlers(benchmark::State &state) { PaintPass(state, false); }
void BM_PaintPassEveryEventHandled(benchmark::State &state) { PaintPass(state, true); }
BENCHMARK(BM_PaintPassWithoutHandlers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPassEveryEventHandled)->Unit(benchmark::kMillisecond);

void BM_ValidateChildrenMillion(benchmark::State &state)
{
    App();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass gets a fresh tree, so validation never meets nodes already handled by an
        // earlier pass. Creating the nodes is not timed.
        auto tree = std::make_unique<TNodeStringTree>(nullptr);
        tree->SetRootNodeCount(BenchCount(1000000));
        state.ResumeTiming();
        tree->ValidateChildren(nullptr, true);
        state.PauseTiming();
        // Freed by hand while the clock is stopped; left to the end of the scope, the destruction
        // would fall after ResumeTiming and be counted.
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ValidateChildrenMillion)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The peer: Qt's item model filled with as many rows.
void BM_QtStandardModelMillionRows(benchmark::State &state)
{
    App();
    for (auto _ : state) {
        QStandardItemModel model;
        // No item objects are created: the model gets empty rows and then one column of empty
        // cells. Nothing is paused, so building and destroying the model both count.
        model.setRowCount(BenchCount(1000000));
        model.setColumnCount(1);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_QtStandardModelMillionRows)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_PrintTenThousandNodesToPdf(benchmark::State &state)
{
    // MakeView calls App(), which must have happened before a QPrinter is made.
    auto view = MakeView(BenchCount(10000), 300, 400);
    // The directory and the PDF in it are removed when this object goes out of scope. Each pass
    // writes to the same file name.
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("tree.pdf")));
        if (!view->Print(&printer, false))
            state.SkipWithError("printing failed");
    }
}
BENCHMARK(BM_PrintTenThousandNodesToPdf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

} // namespace

} // namespace tree_events_bench
