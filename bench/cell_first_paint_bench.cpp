// The first paint of a table window that shows one very large cell, of
// several shapes, against the same window showing a 1 MB cell of the same
// shape, in the same run. A cell draws only what its room shows, so the
// paint of a 64 MB cell should cost about what a 1 MB one's does, whatever
// the text's shape:
//  - rich text of formatted groups nested in one another (a hostile or
//    broken paste: the text's words sit at the bottom of the nesting),
//  - rich text of many small formatted groups side by side,
//  - rich text of short paragraphs (\par),
//  - rich text of one paragraph of plain words,
//  - a plain (not rich) text of words, on one line,
//  - a plain text with a line break every 45 bytes (a multi-line cell),
//  - rich text of table rows,
//  - rich text of pictures that show nothing (bytes of no picture kind),
//    one after the other.
// Reported per shape and size: the first paint (which reads the cell), a
// repaint, both against the 1 MB peer's (ratios, goal: close to 1), and the
// processor time of the first paint. A long text written to a cell is held
// as written until the next change of cells, so the first paint reads it
// without copying it out of the store; a plain text's kind is learnt as it is
// written, a rich text is made bytes only as far as its read goes. Build in
// Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include "bench_scale.h"
#include "bench_source.h"

namespace cell_first_paint_bench {

LW_BENCH_SOURCE(cell_first_paint_bench)

namespace {

QApplication &App() { return BenchApplication("cell_first_paint_bench"); }

enum TShape { Nested, Groups, Paragraphs, RichWords, PlainWords, PlainLines, TableRows, LeftOutPictures };
const char *const ShapeNames[] = {"nested_groups", "side_groups", "par_lines",  "rich_words",
                                  "plain_words",   "plain_lines", "table_rows", "left_out_pictures"};

// A cell text of about Bytes bytes of the shape.
QString CellText(TShape Shape, qsizetype Bytes)
{
    QString text;
    text.reserve(Bytes + 64);
    const QString words = QStringLiteral("Meter 17 reads 4711 kWh at the plant room. ");
    switch (Shape) {
    case Nested: {
        // Groups that each set a format, nested as deep as the bytes go,
        // the words at the bottom, then every group closed.
        text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        const QString open = QStringLiteral("{\\b\\i0 ");
        qsizetype depth = 0;
        while (text.size() + open.size() + 1 + depth + 1 + 256 < Bytes) {
            text += open;
            ++depth;
        }
        text += words;
        text += words;
        text += QString(depth, u'}');
        text += u'}';
        return text;
    }
    case Groups: {
        text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        const QString group = QStringLiteral("{\\b Meter}{\\i  17}{\\ul  reads} ");
        while (text.size() + group.size() + 1 < Bytes)
            text += group;
        text += u'}';
        return text;
    }
    case Paragraphs:
    case RichWords: {
        text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        const QString line = Shape == Paragraphs ? QStringLiteral("Meter 17 reads 4711 kWh at the plant.\\par ")
                                                 : words;
        while (text.size() + line.size() + 1 < Bytes)
            text += line;
        text += u'}';
        return text;
    }
    case TableRows:
    case LeftOutPictures: {
        // Rows of a table of three cells; or pictures no cell shows (4 KB
        // of bytes of no picture kind each).
        text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
        const QString piece = Shape == TableRows
                                  ? QStringLiteral("\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl Meter\\cell 17\\cell "
                                                   "4711 kWh\\cell\\row ")
                                  : QStringLiteral("{\\pict\\pngblip\\picw16\\pich16 ") +
                                        QString(4096, u'0') + u'}';
        while (text.size() + piece.size() + 1 < Bytes)
            text += piece;
        text += u'}';
        return text;
    }
    case PlainWords:
    case PlainLines: {
        const QString line =
            Shape == PlainLines ? QStringLiteral("Meter 17 reads 4711 kWh at the plant room.\r\n") : words;
        while (text.size() + line.size() < Bytes)
            text += line;
        return text;
    }
    }
    return text;
}

struct TTable
{
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    QWidget *View = nullptr;
    QImage Target;
    double FirstMs = 0;
    double FirstCpuMs = 0;

    TTable(TShape Shape, qsizetype Bytes)
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 1024, 600);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetColCount(5);
        Grid->SetRowCount(20);
        Grid->SetColWidths(1, 300);
        Grid->SetRowHeights(1, 120);
        Grid->SetMultilinecells(Shape == PlainLines);
        Grid->SetCells(2, 2, QStringLiteral("plain"));
        Form->Show();
        QApplication::processEvents();
        View = Grid->ScrollArea()->viewport();
        Target = QImage(View->size(), QImage::Format_ARGB32_Premultiplied);
        View->render(&Target);
        // The cell gets its text once the window is shown and painted, so
        // that the paint measured is the first to see it (the window's own
        // first paint would otherwise have read it already).
        const QString text = CellText(Shape, Bytes);
        Grid->SetCells(1, 1, text);
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        View->render(&Target);
        FirstMs = double(timer.nsecsElapsed()) / 1e6;
        FirstCpuMs = BenchThreadCpuMs() - cpu;
    }
    ~TTable() { delete Form; }
    double Repaint()
    {
        QElapsedTimer timer;
        timer.start();
        View->render(&Target);
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

// Args: the shape, the large cell's size in MB.
void BM_FirstPaintLargeCell(benchmark::State &state)
{
    const auto shape = TShape(state.range(0));
    const qsizetype mb = state.range(1);
    // A hundredth in the smoke run.
    const qsizetype large = BenchSmoke() ? (mb << 10) * 10 : (mb << 20) - 4096;
    const qsizetype small = BenchSmoke() ? (qsizetype(10) << 10) : qsizetype(1) << 20;
    state.SetLabel(ShapeNames[shape]);
    double peerFirst = 0, bigFirst = 0, bigFirstCpu = 0, peerRepaint = 0, bigRepaint = 0;
    int n = 0;
    for (auto _ : state) {
        // Made anew each time: the first paint is what is measured.
        TTable peer(shape, small);
        TTable big(shape, large);
        peerFirst += peer.FirstMs;
        bigFirst += big.FirstMs;
        bigFirstCpu += big.FirstCpuMs;
        peerRepaint += peer.Repaint();
        bigRepaint += big.Repaint();
        ++n;
    }
    state.counters["peer_1MB_first_ms"] = peerFirst / n;
    state.counters["large_first_ms"] = bigFirst / n;
    state.counters["large_first_cpu_ms"] = bigFirstCpu / n;
    state.counters["peer_1MB_repaint_ms"] = peerRepaint / n;
    state.counters["large_repaint_ms"] = bigRepaint / n;
    state.counters["first_ratio"] = peerFirst > 0 ? bigFirst / peerFirst : 0;
    state.counters["repaint_ratio"] = peerRepaint > 0 ? bigRepaint / peerRepaint : 0;
}
BENCHMARK(BM_FirstPaintLargeCell)
    ->ArgsProduct({{Nested, Groups, Paragraphs, RichWords, PlainWords, PlainLines, TableRows, LeftOutPictures},
                   {16, 64}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

} // namespace

} // namespace cell_first_paint_bench
