// Clipboard and printing at table size: 20 columns x 100,000 rows.
//   copy as text < 150 ms, as HTML < 400 ms, paste of that text < 300 ms;
//   print layout (page count and strips) of 10,000 rows x 20 columns
//   < 200 ms, printing them to PDF < 3 s (peer: the same pages drawn by hand
//   with QPainter into the same PDF printer).
// Peers, in the same run: the same text block built from Qt's item model
// (QStandardItemModel read through data(), as a view's copy does) and with
// QTextStream from a plain list of the cell texts handed to QMimeData; the
// same text split back with QString::split, the usual Qt way of reading it.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/print/grid_print_render.h"
#include "controls/grid/loom_string_grid.h"

#include <QApplication>
#include <QMimeData>
#include <QTextStream>
#include <QPrinter>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>
#include "bench_peer.h"
#include "bench_scale.h"

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(100000);
// The smoke run prints a few pages only: a PDF page costs seconds in the sanitizer build.
const int PrintRows = BenchSmoke() ? 200 : 10000;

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

// Paste into Qt's standard model: the clipboard's text split into cells
// by Qt's own string functions, each cell set on the model.
void BM_Peer_QtModelPaste(benchmark::State &state)
{
    QMimeData data;
    data.setText(Source().SelectionToText({0, 0, Cols - 1, Rows - 1}, false));
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<QStandardItemModel>(Rows, Cols);
        state.ResumeTiming();
        {
            TLapClock::TLap lap(clock);
            const QStringList lines = data.text().split(QStringLiteral("\r\n"));
            for (int r = 0; r < Rows && r < lines.size(); ++r) {
                const QStringList cells = lines[r].split(QLatin1Char('\t'));
                for (int c = 0; c < Cols && c < cells.size(); ++c)
                    target->setItem(r, c, new QStandardItem(cells[c]));
            }
        }
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    RecordPeer(state, "paste", clock.Seconds());
}
BENCHMARK(BM_Peer_QtModelPaste)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The peer of copy: the same cells as text through Qt's own text stream,
// handed to QMimeData as the clipboard takes it.
const std::vector<QString> &PlainCells()
{
    static const std::vector<QString> cells = [] {
        std::vector<QString> v;
        v.reserve(size_t(Cols) * Rows);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                v.push_back(CellText(c, r));
        return v;
    }();
    return cells;
}

void BM_PeerQTextStreamCopyAsText(benchmark::State &state)
{
    App();
    const std::vector<QString> &cells = PlainCells();
    TLapClock clock;
    for (auto _ : state) {
        TLapClock::TLap lap(clock);
        QString out;
        QTextStream ts(&out);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Cols; ++c) {
                ts << cells[size_t(r) * Cols + c];
                if (c != Cols - 1)
                    ts << '\t';
            }
            ts << "\r\n";
        }
        ts.flush();
        QMimeData data;
        data.setText(out);
        benchmark::DoNotOptimize(data.text().size());
    }
    RecordPeer(state, "copy", clock.Seconds());
}
BENCHMARK(BM_PeerQTextStreamCopyAsText)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_CopyAsText(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    TLapClock clock;
    {
        TLapClock::TLap lap(clock);
        for (auto _ : state) {
            QMimeData data;
            data.setText(g.SelectionToText({0, 0, Cols - 1, Rows - 1}, false));
            benchmark::DoNotOptimize(data.text().size());
        }
    }
    ReportAgainstPeer(state, "copy", clock.Seconds());
}
BENCHMARK(BM_CopyAsText)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_CopyAsHtml(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    for (auto _ : state)
        benchmark::DoNotOptimize(gridclip::BuildHtmlTable(0, 0, Cols - 1, Rows - 1, nullptr, nullptr,
                                                          [&](int c, int r) { return g.CellView(c, r); })
                                     .size());
}
BENCHMARK(BM_CopyAsHtml)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

void BM_PasteText(benchmark::State &state)
{
    const QString text = Source().SelectionToText({0, 0, Cols - 1, Rows - 1}, false);
    TLapClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = NewGrid(Rows);
        state.ResumeTiming();
        int rows = 0, cols = 0;
        {
            TLapClock::TLap lap(clock);
            benchmark::DoNotOptimize(g->PasteTextAtCell(0, 0, rows, cols, text));
        }
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    ReportAgainstPeer(state, "paste", clock.Seconds());
}
BENCHMARK(BM_PasteText)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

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
BENCHMARK(BM_PeerQtModelCopyAsText)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The whole copy as the keyboard's Ctrl+C does it: text and HTML on the
// (in-process) clipboard.
void BM_CopySelectionToClipboard(benchmark::State &state)
{
    TLoomStringGrid &g = Source();
    g.SetSelection({0, 0, Cols - 1, Rows - 1});
    for (auto _ : state)
        g.CopySelectionToClipboard();
}
BENCHMARK(BM_CopySelectionToClipboard)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));


void BM_PeerQStringSplitPaste(benchmark::State &state)
{
    const QString text = Source().SelectionToText({0, 0, Cols - 1, Rows - 1}, false);
    for (auto _ : state) {
        std::vector<QString> cells;
        cells.reserve(size_t(Cols) * Rows);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (const QString &line : lines)
            for (const QString &f : line.split(QLatin1Char('\t')))
                cells.push_back(f);
        benchmark::DoNotOptimize(cells.size());
    }
}
BENCHMARK(BM_PeerQStringSplitPaste)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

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
BENCHMARK(BM_PrintLayout)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

// The peer of printing: the same pages drawn by hand with Qt's painter into
// the same printer (PDF, high resolution), as a Qt program prints a table of
// its own: each cell's text with QPainter::drawText into its box, the grid
// lines of a page in one drawLines call, the page number at the foot. The
// pages, columns and rows are the grid's own layout (worked out before the
// clock runs), so both write the same cells on the same pages; the peer is
// the floor of what Qt's painter and PDF writer need for them. (A view
// rendered into the printer comes out as a picture per page, and an HTML
// table in a QTextDocument takes most of a minute to lay out 10,000 rows:
// neither measures the same work.) Both run with the heap thresholds the
// grid's print sets (gridprint::KeepPdfPageBuffersInHeap), so Qt's PDF writer
// costs both the same.
void BM_Peer_QPainterTableToPdf(benchmark::State &state)
{
    TLoomStringGrid &g = PrintSource();
    gridprint::KeepPdfPageBuffersInHeap();
    QPrinter probe(QPrinter::HighResolution);
    const double dpi = probe.resolution();
    const QRect paint = probe.pageLayout().paintRectPixels(probe.resolution());
    gridprint::TGridPrintJob job(g, {0, 0, Cols - 1, PrintRows - 1}, false);
    const gridprint::TPrintLayout &layout = job.Layout(static_cast<int>(std::lround(254.0 / dpi * paint.width())),
                                                       static_cast<int>(std::lround(254.0 / dpi * paint.height())));
    std::vector<QString> texts;
    texts.reserve(size_t(PrintRows) * Cols);
    for (int r = 0; r < PrintRows; ++r)
        for (int c = 0; c < Cols; ++c)
            texts.push_back(CellText(c, r));
    const double k = dpi / 254.0; // device pixels per 0.1 mm
    QFont font = gridprint::LoMetricFont(*g.Font());
    font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * k)));

    QTemporaryDir dir;
    TLapClock clock;
    std::vector<QLineF> lines;
    for (auto _ : state) {
        TLapClock::TLap lap(clock);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("peer.pdf")));
        QPainter painter(&printer);
        painter.setFont(font);
        int number = 0;
        for (const gridprint::TPrintPage &page : layout.Pages) {
            if (number++ > 0)
                printer.newPage();
            const gridprint::TPrintStrip &strip = layout.Strips[size_t(page.Strip)];
            lines.clear();
            const double left = strip.Columns.front().X * k;
            const double right = (strip.Columns.back().X + strip.Columns.back().Width) * k;
            for (const gridprint::TPrintRow &row : page.Rows) {
                const double top = -row.Y * k, height = row.Height * k;
                lines.emplace_back(left, top, right, top);
                for (const gridprint::TPrintColumn &c : strip.Columns)
                    painter.drawText(QRectF(c.X * k + 2 * k, top, c.Width * k - 4 * k, height),
                                     Qt::AlignLeft | Qt::AlignVCenter, texts[size_t(row.Row) * Cols + size_t(c.Col)]);
            }
            const double top = -page.Rows.front().Y * k;
            const double bottom = -(page.Rows.back().Y - page.Rows.back().Height) * k;
            lines.emplace_back(left, bottom, right, bottom);
            for (const gridprint::TPrintColumn &c : strip.Columns)
                lines.emplace_back(c.X * k, top, c.X * k, bottom);
            lines.emplace_back(right, top, right, bottom);
            painter.drawLines(lines.data(), int(lines.size()));
            painter.drawText(QRectF(0, paint.height() - dpi / 2, paint.width(), dpi / 2), Qt::AlignCenter,
                             QString::number(number));
        }
    }
    state.counters["pages"] = double(layout.PageCount());
    RecordPeer(state, "print", clock.Seconds());
}
BENCHMARK(BM_Peer_QPainterTableToPdf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

void BM_PrintToPdf(benchmark::State &state)
{
    TLoomStringGrid &g = PrintSource();
    QTemporaryDir dir;
    g.Printer()->setOutputFormat(QPrinter::PdfFormat);
    g.Printer()->setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
    TLapClock clock;
    for (auto _ : state) {
        TLapClock::TLap lap(clock);
        g.Print();
    }
    state.counters["pages"] = g.PrintPageCount();
    ReportAgainstPeer(state, "print", clock.Seconds());
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1));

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
BENCHMARK(BM_ReadCellsOnly)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

} // namespace
