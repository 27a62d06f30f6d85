// The mini-HTML renderer against plain text drawing, in the same run:
//  - a page of 600 table cells (20 x 30 cells of 64 x 26 pixels on a
//    1280 x 800 bitmap) whose texts carry bold, a colour and a link, drawn
//    through HTMLDrawText as the grid paints HTML cells;
//  - the same 600 texts, tags stripped, drawn with the canvas's DrawText as
//    the grid paints plain cells (the peer: report the ratio);
//  - laying out (measuring) one 200-character tagged text.

#include "controls/html/html_draw.h"
#include "controls/html/html_text.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <vector>
#include "bench_source.h"

namespace minihtml_bench {

LW_BENCH_SOURCE(minihtml_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "minihtml_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

constexpr int Cols = 20, Rows = 30, CellW = 64, CellH = 26;

struct TPage
{
    TBitmap Bitmap{1280, 800};
    std::vector<QString> Tagged;
    std::vector<QString> Plain;
    std::vector<TRect> Cells;

    TPage()
    {
        App();
        TCanvas &c = *Bitmap.Canvas();
        c.Font()->SetName(QStringLiteral("Tahoma"));
        c.Font()->SetSize(8);
        c.Font()->SetColor(clBlack);
        for (int r = 0; r < Rows; ++r)
            for (int col = 0; col < Cols; ++col) {
                const int n = r * Cols + col;
                Tagged.push_back(QStringLiteral("<B>%1</B> <FONT COLOR=\"clRed\">ok</FONT> <A HREF=\"c%1\">go</A>").arg(n));
                Plain.push_back(HTMLStripTags(Tagged.back()));
                Cells.emplace_back(col * CellW, r * CellH, (col + 1) * CellW, (r + 1) * CellH);
            }
    }
};

TPage &Page()
{
    static TPage page;
    return page;
}

void BM_HtmlPage600Cells(benchmark::State &state)
{
    TPage &p = Page();
    TCanvas &c = *p.Bitmap.Canvas();
    THTMLDrawArgs args; // as the grid paints a cell: mouse outside, shadow 1, gray shadow
    args.HitX = -1;
    args.HitY = -1;
    THTMLDrawResult out;
    for (auto _ : state) {
        for (size_t i = 0; i < p.Cells.size(); ++i)
            HTMLDrawText(c, p.Tagged[i], p.Cells[i], args, out);
        benchmark::DoNotOptimize(out.MaxLineWidth);
    }
    state.counters["cells"] = double(p.Cells.size());
}
BENCHMARK(BM_HtmlPage600Cells)->Unit(benchmark::kMillisecond);

void BM_PlainPage600Cells(benchmark::State &state)
{
    TPage &p = Page();
    TCanvas &c = *p.Bitmap.Canvas();
    c.Brush()->SetStyle(bsClear);
    for (auto _ : state) {
        for (size_t i = 0; i < p.Cells.size(); ++i) {
            TRect r = p.Cells[i];
            r.Left += 2;
            c.DrawText(p.Plain[i], r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = double(p.Cells.size());
}
BENCHMARK(BM_PlainPage600Cells)->Unit(benchmark::kMillisecond);

void BM_HtmlLayout200Chars(benchmark::State &state)
{
    TPage &p = Page();
    TCanvas &c = *p.Bitmap.Canvas();
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("Value <B>%1</B> is <FONT COLOR=\"#FF0000\">high</FONT>, see <A HREF=\"u\">here</A>. ")
                    .arg(text.size());
    text.truncate(200);
    THTMLDrawArgs args;
    args.MeasureOnly = true;
    THTMLDrawResult out;
    for (auto _ : state) {
        HTMLDrawText(c, text, TRect(0, 0, 300, 400), args, out);
        benchmark::DoNotOptimize(out.TotalHeight);
    }
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_HtmlLayout200Chars)->Unit(benchmark::kMicrosecond);

void BM_PlainLayout200Chars(benchmark::State &state)
{
    TPage &p = Page();
    TCanvas &c = *p.Bitmap.Canvas();
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("Value %1 is high, see here. ").arg(text.size());
    text.truncate(200);
    for (auto _ : state) {
        TRect r(0, 0, 300, 400);
        c.DrawText(text, r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        benchmark::DoNotOptimize(r.Bottom);
    }
}
BENCHMARK(BM_PlainLayout200Chars)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace minihtml_bench
