// How the processor time of work that must stay linear grows with its size:
// the hostile and large inputs whose work the tests judge by counts (steps,
// characters looked at, links followed, bytes allocated). A count does not
// depend on the machine, time does; so the time is measured here, where a
// busy machine makes a figure worse but fails nothing. Each benchmark runs
// at a size, four and sixteen times that size, and Google Benchmark fits the
// times to a growth (the "_BigO" line: "N" for linear work, "N^2" for a
// quadratic walk, with the fit's error in the "_RMS" line).
//
//   filter conditions: stars, long conditions, many terms, brackets, quotes
//   wildcard find: a long text against star runs, a long pattern
//   a grid's find of a huge search text
//   mini-HTML measuring, drawing and hit-testing of hostile markup
//   a tree's walk over a million root nodes (ValidateChildren)
//   a megabyte pasted into a numeric drop-down edit
//   a grid's ContractAll and ExpandAll over its nodes
//   a pasted text block of unclosed quotes (MeasureTabText)
//   RTF groups nested as deep as the bytes go

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/grid/data/filter_match.h"
#include "controls/grid/data/grid_find.h"
#include "controls/grid/exchange/grid_clipboard.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_draw.h"
#include "controls/tree/string_tree.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QClipboard>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "bench_scale.h"
#include "bench_source.h"

namespace cost_growth_bench {

LW_BENCH_SOURCE(cost_growth_bench)

namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "cost_growth_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The sizes: Base, four and sixteen times Base; the smoke run of the test
// build takes a sixteenth of Base (at least one).
void Sizes(benchmark::internal::Benchmark *b, int base)
{
    const int n = BenchSmoke() ? std::max(1, base / 16) : base;
    b->Arg(n)->Arg(n * 4)->Arg(n * 16)->Complexity()->Unit(benchmark::kMillisecond);
}

QString Repeat(const QString &s, int n)
{
    QString r;
    r.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

void BM_FilterHostileConditions(benchmark::State &state)
{
    const int n = int(state.range(0));
    QString ors;
    for (int i = 0; i < n * 5 / 2; ++i)
        ors += QStringLiteral("x|");
    ors += u'y';
    const QString as(n, u'a');
    const QString conditions[] = {QString(n * 10, u'a'), ors, QString(n * 10, u'('),
                                  QString(n * 5, u'(') + QString(n * 5, u')'), QString(n * 10, u'"'),
                                  QStringLiteral(">") + QString(n * 10, u'9')};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchFilter(QStringLiteral("*a*a*a*a*a*a*b"), as, true));
        benchmark::DoNotOptimize(MatchFilter(QStringLiteral("!*a*a*a*a*a*a*b"), as, true));
        for (const QString &c : conditions)
            benchmark::DoNotOptimize(MatchFilter(c, QStringLiteral("a"), true));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FilterHostileConditions)->Apply([](auto *b) { Sizes(b, 2000); });

void BM_FindWildcardHostile(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QString as(n, u'a');
    QString pattern;
    for (int i = 0; i < n; ++i)
        pattern += i % 3 == 0 ? QStringLiteral("**?") : QStringLiteral("*a");
    const QString shorter(n / 2, u'a');
    const QString stars = QString(n, u'*') + u'b';
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindWildcardMatch(QStringLiteral("*a*a*a*a*a*a*a*a*b*"), as, true));
        benchmark::DoNotOptimize(FindWildcardMatch(pattern, shorter, false));
        benchmark::DoNotOptimize(FindWildcardMatch(stars, as, true));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_FindWildcardHostile)->Apply([](auto *b) { Sizes(b, 4000); });

void BM_GridFindHugeText(benchmark::State &state)
{
    App();
    const int n = int(state.range(0));
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    auto *grid = new TLoomStringGrid(form.get());
    grid->SetColCount(5);
    grid->SetRowCount(6);
    for (int c = 1; c < 5; ++c)
        for (int r = 1; r < 6; ++r)
            grid->SetCells(c, r, QStringLiteral("aaaa"));
    grid->SetCells(4, 5, QString(n, u'b'));
    const QString text(n, u'a');
    const QString stars = QString(n, u'*') + u'c';
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->Find(TPoint{-1, -1}, text, {}));
        benchmark::DoNotOptimize(grid->Find(TPoint{-1, -1}, text, {fnMatchRegular}));
        benchmark::DoNotOptimize(grid->Find(TPoint{-1, -1}, stars, {fnMatchRegular}));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_GridFindHugeText)->Apply([](auto *b) { Sizes(b, 4000); });

// Hostile markup, each kind at size n (as the tests' growing cases).
QString HostileMarkup(int kind, int n)
{
    switch (kind) {
    case 0: return Repeat(QStringLiteral("word "), n * 20);
    case 1: return QString(n * 100, u'<');
    case 2: return Repeat(QStringLiteral("<B>"), n * 33);
    case 3: return Repeat(QStringLiteral("\r\n"), n * 50);
    case 4: return Repeat(QStringLiteral("&amp;"), n * 2) + QStringLiteral("quot;");
    case 5: return Repeat(QStringLiteral("<B><I><U><FONT COLOR=\"#FF0000\" SIZE=\"5\">"), n) + QStringLiteral("deep");
    case 6: return Repeat(QStringLiteral("</FONT></U></A></P></L>"), n);
    case 7: return Repeat(QStringLiteral("<UL><LI>i"), n);
    case 8: return Repeat(QStringLiteral("<A HREF=\"h\" TITLE=\"t\">a"), n);
    default: return Repeat(QStringLiteral("<SUP><SUB>x"), n);
    }
}
constexpr int HostileMarkupKinds = 10;

void BM_HtmlHostileMarkup(benchmark::State &state)
{
    App();
    const int n = int(state.range(0));
    std::vector<QString> texts;
    for (int k = 0; k < HostileMarkupKinds; ++k)
        texts.push_back(HostileMarkup(k, n));
    TBitmap page(320, 200);
    TCanvas &c = *page.Canvas();
    c.Font()->SetName(QStringLiteral("Tahoma"));
    c.Font()->SetSize(8);
    const TRect area(0, 0, 320, 200);
    for (auto _ : state) {
        for (const QString &text : texts)
            for (const bool wrap : {true, false}) {
                THTMLDrawArgs args;
                args.WrapWords = wrap;
                args.HitX = 50;
                args.HitY = 5;
                THTMLDrawResult out;
                args.MeasureOnly = true;
                HTMLDrawText(c, text, area, args, out);
                args.MeasureOnly = false;
                HTMLDrawText(c, text, area, args, out);
                benchmark::DoNotOptimize(out.TotalHeight);
            }
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_HtmlHostileMarkup)->Apply([](auto *b) { Sizes(b, 64); });

void BM_TreeValidateWide(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        TNodeStringTree t(nullptr);
        t.SetRootNodeCount(uint32_t(n));
        t.ValidateChildren(nullptr, true);
        benchmark::DoNotOptimize(t.RootNode()->TotalCount);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_TreeValidateWide)->Apply([](auto *b) { Sizes(b, 40000); });

void BM_DropDownPasteDigits(benchmark::State &state)
{
    App();
    const int n = int(state.range(0));
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    auto *edit = new TLoomDropDownEdit(form.get());
    edit->SetParent(form.get());
    edit->SetEditType(etNumeric);
    QGuiApplication::clipboard()->setText(QString(n, u'7'));
    for (auto _ : state) {
        edit->SetText(QStringLiteral("1"));
        edit->PasteFromClipboard();
    }
    if (edit->RawText().size() != n + 1)
        state.SkipWithError("the digits were not pasted");
    state.SetComplexityN(n);
}
BENCHMARK(BM_DropDownPasteDigits)->Apply([](auto *b) { Sizes(b, 1 << 14); });

void BM_GridContractAndExpandAll(benchmark::State &state)
{
    App();
    const int nodes = int(state.range(0));
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    auto *g = new TLoomStringGrid(form.get());
    g->SetColCount(3);
    g->SetRowCount(1 + nodes * 3);
    for (int r = 1; r < g->RowCount(); ++r)
        g->SetCells(1, r, QStringLiteral("x%1").arg(r));
    for (int i = 0; i < nodes; ++i)
        g->AddNode(1 + i * 3, 3);
    for (auto _ : state) {
        g->ContractAll();
        g->ExpandAll();
    }
    if (g->RowCount() != 1 + nodes * 3)
        state.SkipWithError("the rows did not come back");
    state.SetComplexityN(nodes);
}
BENCHMARK(BM_GridContractAndExpandAll)->Apply([](auto *b) { Sizes(b, 1000); });

void BM_UnclosedQuotesBlock(benchmark::State &state)
{
    const int fields = int(state.range(0));
    QString text;
    for (int i = 0; i < fields; ++i)
        text += QStringLiteral("\"q%1\t").arg(i % 10);
    for (auto _ : state) {
        int cols = 0, rows = 0;
        gridclip::MeasureTabText(text, cols, rows);
        benchmark::DoNotOptimize(cols);
    }
    state.SetComplexityN(fields);
}
BENCHMARK(BM_UnclosedQuotesBlock)->Apply([](auto *b) { Sizes(b, 10000); });

void BM_RtfNestedGroups(benchmark::State &state)
{
    const int n = int(state.range(0));
    QByteArray bytes = "{\\rtf1 ";
    for (int i = 0; i < n; ++i)
        bytes += i % 2 ? "{\\b0 " : "{\\b ";
    bytes += QByteArray(n, '}') + "}";
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(rtf::ReadRtf(bytes, doc));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_RtfNestedGroups)->Apply([](auto *b) { Sizes(b, 4000); });

} // namespace

} // namespace cost_growth_bench
