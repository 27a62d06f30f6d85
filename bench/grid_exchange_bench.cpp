// Clipboard and printing at table size: 20 columns x 100,000 rows.
//   copy as text < 150 ms, as HTML < 400 ms, paste of that text < 300 ms;
//   print layout (page count and strips) of 10,000 rows x 20 columns
//   < 200 ms, printing them to PDF < 5 s.
// Peer, in the same run: the same text block built from Qt's item model
// (QStandardItemModel read through data(), as a view's copy does).
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/grid_clipboard.h"
#include "controls/grid/grid_print_render.h"
#include "controls/grid/loom_string_grid.h"

#include <QApplication>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Cols = 20;
constexpr int Rows = 100000;
constexpr int PrintRows = 10000;

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_exchange_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

QString CellText(int c, int r)
{
    if ((c + r) % 4 == 0)
        return QString::number(r * 31 + c) + QStringLiteral(".25");
    return QStringLiteral("item %1/%2").arg(c).arg(r);
}

std::unique_ptr<TLoomStringGrid> NewGrid(int rows)
{
    App();
    auto g = std::make_unique<TLoomStringGrid>(nullptr);
    g->SetFixedRows(0);
    g->SetFixedCols(0);
    g->SetColCount(Cols);
    g->SetRowCount(rows);
    g->SetOptions(g->Options() + goEditing);
    return g;
}

TLoomStringGrid &Source()
{
    static std::unique_ptr<TLoomStringGrid> g = [] {
        auto grid = NewGrid(Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                grid->SetCells(c, r, CellText(c, r));
        return grid;
    }();
    return *g;
}

void BM_CopyAsText(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.SelectionToText({0, 0, Cols - 1, Rows - 1}, false).size());
}
BENCHMARK(BM_CopyAsText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyAsHtml(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state)
        benchmark::DoNotOptimize(gridclip::BuildHtmlTable(0, 0, Cols - 1, Rows - 1, nullptr, nullptr,
                                                          [&](int c, int r) { return g.CellView(c, r); })
                                     .size());
}
BENCHMARK(BM_CopyAsHtml)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PasteText(benchmark::State &state)
{
    const QString text = Source().SelectionToText({0, 0, Cols - 1, Rows - 1}, false);
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewGrid(Rows);
        state.ResumeTiming();
        int rows = 0, cols = 0;
        benchmark::DoNotOptimize(g->PasteTextAtCell(0, 0, rows, cols, text));
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteText)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PeerQtModelCopyAsText(benchmark::State &state)
{
    App();
    QStandardItemModel model(Rows, Cols);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            model.setItem(r, c, new QStandardItem(CellText(c, r)));
    for (auto _ : state) {
        QString out;
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                out += model.data(model.index(r, c)).toString();
                if (c != Cols - 1)
                    out += QLatin1Char('\t');
            }
            out += QStringLiteral("\r\n");
        }
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_PeerQtModelCopyAsText)->Unit(benchmark::kMillisecond)->Iterations(5);

TLoomStringGrid &PrintSource()
{
    static std::unique_ptr<TLoomStringGrid> g = [] {
        auto grid = NewGrid(PrintRows);
        for (int r = 0; r < PrintRows; ++r)
            for (int c = 0; c < Cols; ++c)
                grid->SetCells(c, r, CellText(c, r));
        grid->PrintSettings()->SetPageNr(ppBottomCenter);
        return grid;
    }();
    return *g;
}

void BM_PrintLayout(benchmark::State &state)
{
    TLoomStringGrid &g = PrintSource();
    int pages = 0;
    for (auto _ : state) {
        gridprint::TGridPrintJob job(g, {0, 0, Cols - 1, PrintRows - 1}, false);
        pages = job.Layout(2100, 2970).PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PrintToPdf(benchmark::State &state)
{
    TLoomStringGrid &g = PrintSource();
    QTemporaryDir dir;
    g.Printer()->setOutputFormat(QPrinter::PdfFormat);
    g.Printer()->setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    for (auto _ : state)
        g.Print();
    state.counters["pages"] = g.PrintPageCount();
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// What reading the cells alone costs (the floor under every copy).
void BM_ReadCellsOnly(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state) {
        qsizetype n = 0;
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                n += g.GridCells(c, r).size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadCellsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
