// Cell decorations of the table control:
//   a page of 600 cells (20 x 30) each carrying a graphic - progress bar,
//   rating, shape or button - painted (goal < 8 ms), beside the plain
//   platform string grid painting the same page of texts;
//   MeasureCellText of a 200-character word-wrapped text once the font is
//   known (goal < 5 us), beside the font's own word-wrapped layout.
// Build in Release with -DLOOMWRIGHT_BENCH=ON.

#include "controls/grid/core/column_grid.h"
#include "controls/style/loom_draw.h"

#include "platform/grid/string_grid.h"
#include "platform/ui/form.h"

#include "table_bench_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include "bench_scale.h"
#include "bench_source.h"

namespace grid_decor_bench {

LW_BENCH_SOURCE(grid_decor_bench)

namespace {

constexpr int Cols = 20;
const int Rows = BenchCount(30);

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_decor_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

template <class TGrid>
struct TPage
{
    TForm *Form = nullptr;
    TGrid *Grid = nullptr;
    QImage Image;
    TPage()
    {
        App();
        Form = CreateNewForm<TForm>(nullptr);
        Grid = new TGrid(Form);
        Grid->SetParent(Form);
        Grid->SetAlign(alClient);
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        Grid->SetDefaultColWidth(90);
        Grid->SetDefaultRowHeight(24);
        Form->SetBounds(0, 0, Cols * 91 + 8, Rows * 25 + 8);
        Form->Show();
        QApplication::processEvents();
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                Grid->SetCells(c, r, QString::number((r * Cols + c) % 5));
    }
    ~TPage() { delete Form; }
    QWidget *Viewport() { return Grid->ScrollArea()->viewport(); }
    void Paint()
    {
        QWidget *w = Viewport();
        if (Image.size() != w->size())
            Image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
        w->render(&Image);
    }
};

// Kind 4 mixes the four graphics; 0 to 3 give every cell the same one; 5
// leaves the cells plain (the cost of the texts alone).
void Decorate(TLoomColumnGrid &g, int kind)
{
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            switch (kind < 4 ? kind : kind == 4 ? (r * Cols + c) % 4 : -1) {
            case 0: g.AddProgress(c, r, clGreen, clWhite); break;
            case 1: g.AddRating(c, r, 5, clYellow, clWhite); break;
            case 2: g.AddShape(c, r, TCellShape::csDiamond, clBlue, clBlack, haCenter, vaCenter); break;
            case 3: g.AddButton(c, r, 60, 18, QStringLiteral("Go"), haCenter, vaCenter); break;
            default: break;
            }
}

void BM_DecoratedPagePaint(benchmark::State &state)
{
    TPage<TLoomColumnGrid> loom;
    Decorate(*loom.Grid, int(state.range(0)));
    TPage<TStringGrid> plain;
    loom.Paint();
    plain.Paint();
    double loomNs = 0, plainNs = 0, loomCpu = 0, plainCpu = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        double cpu = BenchThreadCpuMs();
        t.start();
        loom.Paint();
        loomNs += double(t.nsecsElapsed());
        loomCpu += BenchThreadCpuMs() - cpu;
        cpu = BenchThreadCpuMs();
        t.restart();
        plain.Paint();
        plainNs += double(t.nsecsElapsed());
        plainCpu += BenchThreadCpuMs() - cpu;
        ++n;
    }
    state.counters["loom_ms"] = loomNs / n / 1e6;
    state.counters["plain_text_ms"] = plainNs / n / 1e6;
    state.counters["loom_cpu_ms"] = loomCpu / n;
    state.counters["plain_text_cpu_ms"] = plainCpu / n;
    state.counters["cells"] = Cols * Rows;
}
BENCHMARK(BM_DecoratedPagePaint)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(100))->DenseRange(0, 5);

QString Text200()
{
    QString s;
    const char *words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    for (int i = 0; s.size() < 200; ++i)
        s += QLatin1String(words[i % 8]) + QLatin1Char(' ');
    return s.left(200);
}

void BM_MeasureWrappedCellText(benchmark::State &state)
{
    TPage<TLoomColumnGrid> page;
    page.Grid->SetCells(2, 2, Text200());
    benchmark::DoNotOptimize(page.Grid->MeasureCellText(2, 2, false, true, 2)); // the font is cached
    for (auto _ : state)
        benchmark::DoNotOptimize(page.Grid->MeasureCellText(2, 2, false, true, 2));
}
BENCHMARK(BM_MeasureWrappedCellText)->Unit(benchmark::kMicrosecond);

// The peer: the font's own word-wrapped layout of the same text and width.
void BM_QtWrappedBoundingRect(benchmark::State &state)
{
    App();
    const QFontMetrics fm(QApplication::font());
    const QString text = Text200();
    for (auto _ : state)
        benchmark::DoNotOptimize(fm.boundingRect(QRect(0, 0, 86, 65535), Qt::TextWordWrap, text));
}
BENCHMARK(BM_QtWrappedBoundingRect)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace grid_decor_bench
