// Repainting a table that shows one very large rich-text cell (a pasted
// screenshot or a long report: tens of megabytes of RTF), side by side with
// the same table showing a 1 MB rich cell, in the same run. The cell is read
// once; a repaint (scroll, hover, focus) must not cost in proportion to its
// text. Reports both repaint times, their ratio (goal < 2) and the wall and
// CPU time of the first paint, which reads the cell.
// Then the first paint of a rich cell of one long word (a pasted blob, a
// base64 run) against the same word as a plain cell (goal: at most twice
// its CPU time), and of a rich cell whose text follows about a megabyte and a
// half of RTF that draws nothing (a large ignorable group, a table of
// 100,000 fonts, 300,000 nested groups) against a rich cell of the same size
// in words; the text must show. Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/loom_string_grid.h"

#include <QTextDocument>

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

namespace rich_cell_paint_bench {

LW_BENCH_SOURCE(rich_cell_paint_bench)

namespace {

QApplication &App() { return BenchApplication("rich_cell_paint_bench"); }

// An RTF text of about Bytes bytes: words in paragraphs, as a report is.
QString RichText(qsizetype Bytes)
{
    QString text = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    const QString para = QStringLiteral("Meter 17 reads 4711 kWh at the plant room, supply side.\\par ");
    text.reserve(Bytes + para.size() + 1);
    while (text.size() + para.size() + 1 < Bytes)
        text += para;
    text += u'}';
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

    explicit TTable(qsizetype Bytes)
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
        Grid->SetCells(1, 1, RichText(Bytes));
        Grid->SetCells(2, 2, QStringLiteral("plain"));
        Form->Show();
        QApplication::processEvents();
        View = Grid->ScrollArea()->viewport();
        Target = QImage(View->size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        View->render(&Target);
        FirstMs = double(timer.nsecsElapsed()) / 1e6;
        FirstCpuMs = BenchThreadCpuMs() - cpu;
    }
    ~TTable() { delete Form; }
    double CpuMs = 0; // of the last repaint
    double Repaint()
    {
        QElapsedTimer timer;
        const double cpu = BenchThreadCpuMs();
        timer.start();
        View->render(&Target);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        CpuMs = BenchThreadCpuMs() - cpu;
        return ms;
    }
};

void BM_RepaintLargeRichCell(benchmark::State &state)
{
    // Just inside the bound on a rich text's bytes (64 MB); a hundredth in
    // the smoke run.
    const qsizetype large = BenchSmoke() ? (qsizetype(640) << 10) : (qsizetype(64) << 20) - 4096;
    const qsizetype small = BenchSmoke() ? (qsizetype(10) << 10) : qsizetype(1) << 20;
    TTable peer(small);
    TTable big(large);
    double peerSum = 0, bigSum = 0, peerCpu = 0, bigCpu = 0;
    int n = 0;
    const int readsBefore = big.Grid->RichCellReads();
    const qint64 hashedBefore = big.Grid->RichCellCharactersHashed();
    for (auto _ : state) {
        peerSum += peer.Repaint();
        peerCpu += peer.CpuMs;
        bigSum += big.Repaint();
        bigCpu += big.CpuMs;
        ++n;
    }
    state.counters["peer_1MB_ms"] = peerSum / n;
    state.counters["large_ms"] = bigSum / n;
    state.counters["ratio"] = peerSum > 0 ? bigSum / peerSum : 0;
    state.counters["cpu_ratio"] = peerCpu > 0 ? bigCpu / peerCpu : 0;
    state.counters["large_first_ms"] = big.FirstMs;
    state.counters["large_first_cpu_ms"] = big.FirstCpuMs;
    state.counters["large_reads_first_paint"] = readsBefore;
    state.counters["reads_while_repainting"] = big.Grid->RichCellReads() - readsBefore;
    state.counters["hashed_MB_while_repainting"] = double(big.Grid->RichCellCharactersHashed() - hashedBefore) / 1e6;
}
BENCHMARK(BM_RepaintLargeRichCell)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));

} // namespace

namespace {

// A table whose cell (1, 1) is painted first with each text handed to it:
// a text it has not painted before, so that every paint reads it.
struct TFirstPaints
{
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
    QWidget *View = nullptr;
    QImage Target;

    TFirstPaints()
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 800, 400);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetColWidths(1, 300);
        Grid->SetRowHeights(1, 120);
        Form->Show();
        QApplication::processEvents();
        View = Grid->ScrollArea()->viewport();
        Target = QImage(View->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~TFirstPaints() { delete Form; }
    // The CPU time of the paint that shows Text first.
    double Paint(const QString &Text)
    {
        Grid->SetCells(1, 1, Text);
        const double cpu = BenchThreadCpuMs();
        View->render(&Target);
        return BenchThreadCpuMs() - cpu;
    }
};

// Texts that differ in their first letter, so that none is found kept.
QString Varied(const QString &Text, int Round, qsizetype At)
{
    QString t = Text;
    t[At] = QChar(u'a' + Round % 26);
    return t;
}

void BM_FirstPaintOfALongRichWord(benchmark::State &state)
{
    const qsizetype letters = BenchSmoke() ? 20'000 : state.range(0);
    const QString word(letters, u'x');
    const QString rich = QStringLiteral("{\\rtf1\\ansi\\f0\\fs20 ") + word + u'}';
    // Each round's word differs in its first letter. (Texts alike at both
    // ends and of one length are told apart by comparing them whole, which
    // is not what a paint costs.)
    const qsizetype at = rich.size() - 1 - word.size();
    TFirstPaints richTable, plainTable;
    // What each table pays once, whatever its cells hold (the rich table
    // makes its hidden editor, fonts are loaded), is not the word's: paid
    // before the measured paints.
    richTable.Paint(QStringLiteral("{\\rtf1\\ansi\\f0\\fs20 warm}"));
    plainTable.Paint(QStringLiteral("warm"));
    double richMs = 0, plainMs = 0;
    int n = 0;
    for (auto _ : state) {
        richMs += richTable.Paint(Varied(rich, n, at));
        plainMs += plainTable.Paint(Varied(word, n, 0));
        ++n;
    }
    state.counters["rich_cpu_ms"] = richMs / n;
    state.counters["plain_cpu_ms"] = plainMs / n;
    state.counters["ratio_goal_le_2"] = plainMs > 0 ? richMs / plainMs : 0;
    state.counters["characters_laid_out"] =
        double(richTable.Grid->RichCellDocument(1, 1)->characterCount());
}
BENCHMARK(BM_FirstPaintOfALongRichWord)->Arg(500'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));

// RTF of about Bytes that draws nothing, in one of three shapes, then the
// text; and a control of the same size in words.
QString Nothing(int Shape, qsizetype Bytes)
{
    QString text = QStringLiteral("{\\rtf1\\ansi");
    if (Shape == 0) {
        text += QStringLiteral("{\\*\\generator ") + QString(Bytes, u'g') + u'}';
    } else if (Shape == 1) {
        text += QStringLiteral("{\\fonttbl");
        for (int i = 0; text.size() < Bytes; ++i)
            text += QStringLiteral("{\\f%1 Arial;}").arg(i);
        text += u'}';
    } else {
        const qsizetype groups = Bytes / 4;
        text += QStringLiteral("{\\b ").repeated(groups) + QStringLiteral("Meter 17 reads 4711 kWh") +
                QString(groups, u'}') + u'}';
        return text;
    }
    return text + QStringLiteral(" Meter 17 reads 4711 kWh}");
}

void BM_FirstPaintOfTextAfterRtfThatDrawsNothing(benchmark::State &state)
{
    const int shape = int(state.range(0));
    const qsizetype bytes = BenchSmoke() ? 64 << 10 : qsizetype(3) << 19; // 1.5 MB
    const QString attack = Nothing(shape, bytes);
    QString words = QStringLiteral("{\\rtf1\\ansi ");
    while (words.size() < attack.size())
        words += QStringLiteral("meter 17 reads 4711 kWh ");
    words += u'}';
    TFirstPaints attackTable, wordsTable;
    double attackMs = 0, wordsMs = 0;
    int n = 0;
    for (auto _ : state) {
        attackMs += attackTable.Paint(Varied(attack, n, 8));
        wordsMs += wordsTable.Paint(Varied(words, n, 12));
        ++n;
    }
    state.counters["attack_cpu_ms"] = attackMs / n;
    state.counters["words_cpu_ms"] = wordsMs / n;
    state.counters["ratio"] = wordsMs > 0 ? attackMs / wordsMs : 0;
    state.counters["text_shows"] =
        attackTable.Grid->RichCellDocument(1, 1)->toPlainText().contains(QStringLiteral("4711")) ? 1 : 0;
}
BENCHMARK(BM_FirstPaintOfTextAfterRtfThatDrawsNothing)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

} // namespace

} // namespace rich_cell_paint_bench
