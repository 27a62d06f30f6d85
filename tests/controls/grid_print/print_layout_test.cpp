// Page layout of printed grids with fixed cell sizes on an A4 page of
// 2100 x 2970 (0.1 mm): strips, pages, fitting, repeated fixed cells, page
// numbers and the header and footer texts.

#include "controls/grid/core/grid_defs.h"
#include "controls/grid/print/grid_print_layout.h"

#include <gtest/gtest.h>

using namespace gridprint;

namespace {

// A layout where every row is RowH high on the page (2 s + height) and the
// columns have the given widths.
struct Sheet
{
    std::vector<int> Widths;
    int Rows = 10;
    int RowH = 100;
    TPrintLayoutInput In;
    TPrintLayoutHooks Hooks;

    Sheet(std::vector<int> widths, int rows, int rowH) : Widths(std::move(widths)), Rows(rows), RowH(rowH)
    {
        In.TextHeight = 40; // s = 5
        In.HeaderLineHeight = In.FooterLineHeight = 40;
        In.Right = int(Widths.size()) - 1;
        In.Bottom = rows - 1;
        Hooks.ColWidth = [this](int c) { return Widths[c]; };
        Hooks.RowHeight = [this](int) { return RowH - 10; };
    }
    TPrintLayout Run() const { return LayoutPrintPages(In, Hooks); }
};

// Free height of a page without header: 2970 - F, F = s + footer line = 45.
constexpr int Free = 2970 - 45;

std::vector<QString> PageNumbers(const TPrintLayout &l, int count)
{
    std::vector<QString> out;
    for (int p = 0; p < l.PageCount(); ++p)
        out.push_back(PageNumberText(l, p, count, {}));
    return out;
}

std::vector<std::pair<int, int>> StripCols(const TPrintLayout &l)
{
    std::vector<std::pair<int, int>> out;
    for (const TPrintStrip &s : l.Strips)
        out.emplace_back(s.ColStart, s.ColEnd);
    return out;
}

TEST(PrintLayout, OneStripNumbersPagesWithTheCount)
{
    // 3 pages: rows of 100 fill Free / 100 = 29 rows a page.
    Sheet sh({400, 400, 400}, 29 * 2 + 5, 100);
    const TPrintLayout l = sh.Run();
    ASSERT_EQ(l.PageCount(), 3);
    EXPECT_FALSE(l.MultiStrip);
    EXPECT_EQ(PageNumbers(l, 3), (std::vector<QString>{"1/3", "2/3", "3/3"}));
    // Not counted (fast printing): plain numbers.
    EXPECT_EQ(PageNumbers(l, 0), (std::vector<QString>{"1", "2", "3"}));
    // Rows follow each other down the page and stay above the footer.
    for (const TPrintPage &p : l.Pages) {
        EXPECT_EQ(p.Rows.front().Y, 0);
        EXPECT_GE(p.BottomY, -2970 + 45);
    }
    EXPECT_EQ(l.Pages[0].Rows.size(), size_t(Free / 100));
    EXPECT_EQ(l.Pages[2].Rows.back().Row, 29 * 2 + 4);
}

TEST(PrintLayout, PageNumberStyle)
{
    Sheet sh({400}, 29 * 2, 100);
    const TPrintLayout l = sh.Run();
    ASSERT_EQ(l.PageCount(), 2);
    struct Case
    {
        TPageNumberStyle Style;
        int Count;
        QString Page1;
    };
    const Case cases[] = {
        {{QStringLiteral("/"), 0, 0}, 2, "2/2"},
        {{QStringLiteral(" of "), 10, 20}, 2, "12 of 22"},
        {{QString(), 0, 0}, 2, "2"},
        {{QStringLiteral("/"), 0, 0}, 1, "2"}, // a count of one is not shown
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageNumberText(l, 1, c.Count, c.Style), c.Page1) << c.Page1.toStdString();
}

TEST(PrintLayout, TwoStripsNumberPagesWithinTheirStrip)
{
    // Four columns of 800 (+20 spacing): two fit a page width of 2100.
    Sheet sh({800, 800, 800, 800}, 29 + 3, 100);
    const TPrintLayout l = sh.Run();
    ASSERT_EQ(l.PageCount(), 4);
    EXPECT_TRUE(l.MultiStrip);
    EXPECT_EQ(StripCols(l), (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}}));
    EXPECT_EQ(PageNumbers(l, 4), (std::vector<QString>{"1-1", "2-1", "1-2", "2-2"}));
    // Centred: the used width 1640 sits in the middle of the page.
    EXPECT_EQ(l.Strips[0].Columns[0].X, (2100 - 1640) / 2);
    EXPECT_EQ(l.Strips[0].Columns[1].X, (2100 - 1640) / 2 + 820);
}

TEST(PrintLayout, StripGoldens)
{
    struct Case
    {
        const char *Name;
        std::vector<int> Widths;
        int Rows;
        std::vector<std::pair<int, int>> Strips;
        std::vector<QString> Numbers;
    };
    const Case cases[] = {
        {"1-1", {500, 500}, 5, {{0, 1}}, {"1"}},
        {"2-1", {500, 500}, 29 + 1, {{0, 1}}, {"1/2", "2/2"}},
        {"1-2", {1500, 1500}, 5, {{0, 0}, {1, 1}}, {"1-1", "1-2"}},
        {"2-2", {1500, 1500}, 29 + 1, {{0, 0}, {1, 1}}, {"1-1", "2-1", "1-2", "2-2"}},
        // A column wider than the page gets a strip of its own.
        {"wide", {300, 5000, 300, 300}, 5, {{0, 0}, {1, 1}, {2, 3}}, {"1-1", "1-2", "1-3"}},
        {"wide first", {5000, 300}, 5, {{0, 0}, {1, 1}}, {"1-1", "1-2"}},
    };
    for (const Case &c : cases) {
        Sheet sh(c.Widths, c.Rows, 100);
        const TPrintLayout l = sh.Run();
        EXPECT_EQ(StripCols(l), c.Strips) << c.Name;
        EXPECT_EQ(PageNumbers(l, l.PageCount()), c.Numbers) << c.Name;
    }
}

TEST(PrintLayout, MarginsAndNotCentred)
{
    Sheet sh({980, 980, 980}, 3, 100);
    sh.In.Centered = false;
    sh.In.LeftSize = 100;
    sh.In.RightSize = 100;
    const TPrintLayout l = sh.Run();
    // 1000 + 1000 fits within 2100 - 100; a third column does not.
    EXPECT_EQ(StripCols(l), (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}}));
    EXPECT_EQ(l.Strips[0].Columns[0].X, 100);
    EXPECT_EQ(l.Strips[1].Columns[0].X, 100);
}

TEST(PrintLayout, FitToPage)
{
    struct Case
    {
        TFitToPage Fit;
        std::vector<int> Widths;
        std::vector<int> Expected;
    };
    // Printable width 2100 - 2 x 50 = 2000, n = 3 x 20 = 60.
    const Case cases[] = {
        {fpNever, {100, 200, 300}, {100, 200, 300}},
        {fpShrink, {100, 200, 300}, {100, 200, 300}},      // narrow: left alone
        {fpAlways, {100, 200, 300}, {323, 646, 970}},      // grown: 1940 / 600
        {fpGrow, {100, 200, 300}, {323, 646, 970}},
        {fpShrink, {1000, 1000, 1880}, {500, 500, 940}},   // factor 0.5
        {fpGrow, {1000, 1000, 1880}, {1000, 1000, 1880}},  // wide: left alone
    };
    for (const Case &c : cases) {
        Sheet sh(c.Widths, 3, 100);
        sh.In.FitToPage = c.Fit;
        sh.In.LeftSize = sh.In.RightSize = 50;
        const TPrintLayout l = sh.Run();
        EXPECT_EQ(l.Widths, c.Expected) << int(c.Fit);
    }
    // A custom fit asks first and may refuse.
    Sheet sh({100, 200, 300}, 3, 100);
    sh.In.FitToPage = fpCustom;
    double asked = 0;
    sh.Hooks.FitToPage = [&](double &f, bool &allow) {
        asked = f;
        allow = false;
    };
    EXPECT_EQ(sh.Run().Widths, (std::vector<int>{100, 200, 300}));
    EXPECT_NEAR(asked, 2040.0 / 600.0, 1e-9); // no margins here
    sh.Hooks.FitToPage = [](double &f, bool &) { f = 2.0; };
    EXPECT_EQ(sh.Run().Widths, (std::vector<int>{200, 400, 600}));
}

TEST(PrintLayout, RepeatedFixedRowsAndColumns)
{
    Sheet sh({300, 1500, 1500}, 29 * 2, 100);
    sh.In.FixedRows = 1;
    sh.In.FixedCols = 1;
    sh.In.Left = 1; // the fixed column repeats on every strip
    sh.In.Top = 1;  // and the fixed row on every page
    sh.In.RepeatFixedRows = true;
    sh.In.RepeatFixedCols = true;
    const TPrintLayout l = sh.Run();
    ASSERT_EQ(l.Strips.size(), 2u);
    for (const TPrintStrip &s : l.Strips) {
        ASSERT_EQ(s.FixedColumns, 1);
        EXPECT_EQ(s.Columns[0].Col, 0);
        EXPECT_EQ(s.Columns[1].X, s.Columns[0].X + 320);
    }
    for (const TPrintPage &p : l.Pages) {
        EXPECT_EQ(p.Rows[0].Row, 0);
        EXPECT_TRUE(p.Rows[0].Repeated);
        EXPECT_FALSE(p.Rows[1].Repeated);
    }
    // Row 1 first, then on it goes where the previous page stopped.
    EXPECT_EQ(l.Pages[0].Rows[1].Row, 1);
    EXPECT_EQ(l.Pages[1].Rows[1].Row, l.Pages[0].Rows.back().Row + 1);

    // Starting within the fixed rows and columns prints them as part of the
    // first page and strip only.
    sh.In.Left = sh.In.Top = 0;
    const TPrintLayout l2 = sh.Run();
    EXPECT_EQ(l2.Strips[0].FixedColumns, 0);
    EXPECT_EQ(l2.Strips[1].FixedColumns, 1);
    EXPECT_FALSE(l2.Pages[0].Rows[0].Repeated);
    EXPECT_TRUE(l2.Pages[1].Rows[0].Repeated);
}

TEST(PrintLayout, NewPageAndCancelHooks)
{
    Sheet sh({400}, 20, 100);
    sh.Hooks.NewPage = [](int nextRow, bool &np) { np = nextRow == 5 || nextRow == 12; };
    TPrintLayout l = sh.Run();
    ASSERT_EQ(l.PageCount(), 3);
    EXPECT_EQ(l.Pages[1].Rows.front().Row, 5);
    EXPECT_EQ(l.Pages[2].Rows.front().Row, 12);

    sh.Hooks.Cancel = [](int page, bool &cancel) { cancel = page == 1; };
    l = sh.Run();
    EXPECT_EQ(l.PageCount(), 1);
    EXPECT_TRUE(l.Cancelled);
}

TEST(PrintLayout, RowsAndColumnsLeftOut)
{
    Sheet sh({400, 400, 400, 400}, 8, 100);
    sh.Hooks.IsRowPrinted = [](int r) { return r % 2 == 0; };
    sh.Hooks.IsColPrinted = [](int c) { return c != 1; };
    const TPrintLayout l = sh.Run();
    ASSERT_EQ(l.PageCount(), 1);
    std::vector<int> rows, cols;
    for (const TPrintRow &r : l.Pages[0].Rows)
        rows.push_back(r.Row);
    for (const TPrintColumn &c : l.Strips[0].Columns)
        cols.push_back(c.Col);
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(cols, (std::vector<int>{0, 2, 3}));
}

// Rows whose heights add up to exactly the free height of a page all go on
// that page: no row moves to a page of its own, and no empty page follows.
// Free = 2925 = 25 rows of 117.
TEST(PrintLayout, RowsThatExactlyFillAPageStayOnIt)
{
    static_assert(Free == 25 * 117);
    struct Case
    {
        int Rows;
        bool RepeatFixed;         // row 0 fixed and repeated on every page
        std::vector<int> PerPage; // rows placed on each page, repeated ones too
    };
    const Case cases[] = {
        {24, false, {24}},
        {25, false, {25}},
        {26, false, {25, 1}},
        {50, false, {25, 25}},
        {51, false, {25, 25, 1}},
        {1 + 24 * 2, true, {25, 25}},
        {1 + 24 * 2 + 1, true, {25, 25, 2}},
    };
    for (const Case &c : cases) {
        Sheet sh({400}, c.Rows, 117);
        if (c.RepeatFixed) {
            sh.In.FixedRows = 1;
            sh.In.Top = 1;
            sh.In.RepeatFixedRows = true;
        }
        const TPrintLayout l = sh.Run();
        std::vector<int> perPage;
        std::vector<int> printed;
        for (const TPrintPage &p : l.Pages) {
            perPage.push_back(int(p.Rows.size()));
            EXPECT_GE(p.BottomY, -Free) << c.Rows;
            for (const TPrintRow &r : p.Rows)
                if (!r.Repeated)
                    printed.push_back(r.Row);
        }
        EXPECT_EQ(perPage, c.PerPage) << c.Rows << " rows";
        EXPECT_EQ(l.Pages.front().BottomY, c.PerPage.front() == 25 ? -Free : -117 * c.PerPage.front()) << c.Rows;
        // Every row once, in order.
        std::vector<int> expected;
        for (int r = c.RepeatFixed ? 1 : 0; r < c.Rows; ++r)
            expected.push_back(r);
        EXPECT_EQ(printed, expected) << c.Rows << " rows";
    }
}

TEST(PrintLayout, RowTallerThanThePageStillEnds)
{
    Sheet sh({400}, 3, 5000);
    const TPrintLayout l = sh.Run();
    EXPECT_EQ(l.PageCount(), 3);
}

TEST(PrintLayout, HeaderAndFooterBands)
{
    Sheet sh({400}, 3, 100);
    sh.In.AnyAtTop = true;
    sh.In.HeaderSize = 100;
    sh.In.TopTitleExtraLines = 2;
    sh.In.TitleSpacing = 30;
    TPrintLayout l = sh.Run();
    EXPECT_EQ(l.HeaderArea, 5 + 40 + 100 + 2 * 40);
    EXPECT_EQ(l.Pages[0].Rows[0].Y, -(5 + 40 + 100 + 80) - 30);
    EXPECT_EQ(l.FooterArea, 5 + 40);
    sh.In.AnyAtBottom = true;
    sh.In.FooterSize = 60;
    l = sh.Run();
    EXPECT_EQ(l.FooterArea, 10 + 80 + 60);
}

TEST(PrintLayout, BadRangesRaise)
{
    struct Range
    {
        int L, T, R, B;
    };
    const Range rects[] = {{0, 0, 10000, 5}, {0, 0, 512, 5}, {3, 0, 2, 5}, {0, 4, 1, 3}, {-1, 0, 1, 1}};
    for (const auto &r : rects) {
        Sheet sh(std::vector<int>(10001, 100), 6, 100);
        sh.In.Left = r.L;
        sh.In.Top = r.T;
        sh.In.Right = r.R;
        sh.In.Bottom = r.B;
        EXPECT_THROW(sh.Run(), ELoomGridError) << r.L << "," << r.T << "," << r.R << "," << r.B;
    }
    Sheet ok(std::vector<int>(512, 100), 2, 100);
    EXPECT_NO_THROW(ok.Run());
}

TEST(PrintLayout, HeaderFooterTexts)
{
    struct Case
    {
        TPrintPosition Time, Date, PageNr, Title;
        TPrintPosition At;
        QString Expected;
    };
    const Case cases[] = {
        {ppTopLeft, ppTopLeft, ppNone, ppNone, ppTopLeft, "D T "},
        {ppTopRight, ppTopRight, ppNone, ppNone, ppTopRight, " T D"},
        {ppNone, ppNone, ppBottomCenter, ppNone, ppBottomCenter, " Page 1/3 "},
        {ppBottomLeft, ppNone, ppBottomLeft, ppBottomLeft, ppBottomLeft, "Title Page 1/3  T "},
        {ppTopCenter, ppNone, ppNone, ppTopCenter, ppTopCenter, " T Title"},
    };
    for (const Case &c : cases) {
        THeaderFooterParts parts{c.Time, c.Date, c.PageNr, c.Title, "T", "D", "Page 1/3 ", "Title"};
        const std::vector<QString> t = HeaderFooterTexts(parts);
        EXPECT_EQ(t[size_t(c.At)], c.Expected) << c.Expected.toStdString();
    }
}

} // namespace
