// The painting hooks of the table control (cell gradient, custom background
// and custom cell drawing), the error underline of value cells and the
// indicator cells (pie, centred range bar, level bar), probed on the painting
// demo grid.

#include "paint_fixture.h"

#include "controls/grid/core/cell_graphic.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/stringlist.h"

#include <vector>

using namespace painttest;

namespace {

TEST_F(PaintTest, CellGradientHookColoursTheCellAndSeesTheRuleOfTheGrid)
{
    struct TCall
    {
        int Col, Row;
        TColor Color;
    };
    std::vector<TCall> calls;
    Grid->OnGetCellGradient = [&](TObject *, int ARow, int ACol, TColor &Color, TColor &ColorTo, TColor &, TColor &,
                                  TCellGradientDirection &) {
        calls.push_back({ACol, ARow, Color});
        if (ACol == 2 && ARow == 5) {
            Color = 0x0000FF;
            ColorTo = 0xFF0000;
        }
    };
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 5);
    // Red at the top to blue at the bottom, vertical by default.
    const TColor top = Px(img, r.Right - 5, r.Top + 1);
    const TColor bottom = Px(img, r.Right - 5, r.Bottom - 3);
    EXPECT_GT(GetRValue(top), GetBValue(top));
    EXPECT_GT(GetBValue(bottom), GetRValue(bottom));
    // A neighbour the hook leaves alone keeps the normal white.
    const TPoint q = Quiet(Grid->CellRect(2, 6));
    EXPECT_EQ(Px(img, q.X, q.Y), clWhite);
    // The hook gets the colour the rule chose: white for normal cells, the
    // gradient's From for the fixed cells of a gradient look.
    bool sawNormal = false, sawFixed = false;
    for (const TCall &c : calls) {
        if (c.Col == 2 && c.Row == 6)
            sawNormal = sawNormal || ColorToRGB(c.Color) == clWhite;
        if (c.Row == 0 && c.Col == 2)
            sawFixed = sawFixed || ColorToRGB(c.Color) == clWhite;
    }
    EXPECT_TRUE(sawNormal);
    EXPECT_TRUE(sawFixed);
}

TEST_F(PaintTest, CustomBackgroundDrawsUnderTheTextAndCustomDrawOverEverything)
{
    std::vector<std::pair<int, int>> bkg, over;
    Grid->OnCustomCellBkgDraw = [&](TObject *, TCanvas *Canvas, int ACol, int ARow, TGridDrawState, const TRect &R,
                                    bool Printing) {
        EXPECT_FALSE(Printing);
        bkg.emplace_back(ACol, ARow);
        if (ACol == 1 && ARow == 4) {
            Canvas->Brush()->SetColor(0x00FF00);
            Canvas->FillRect(R);
        }
    };
    Grid->OnCustomCellDraw = [&](TObject *, TCanvas *Canvas, int ACol, int ARow, TGridDrawState, const TRect &R,
                                 bool Printing) {
        EXPECT_FALSE(Printing);
        over.emplace_back(ACol, ARow);
        if (ACol == 3 && ARow == 1) { // over the check box
            Canvas->Brush()->SetColor(0x0000FF);
            Canvas->FillRect(TRect(R.Left, R.Top, R.Left + 8, R.Top + 8));
        }
    };
    const QImage img = Cells();
    const TRect r = Grid->CellRect(1, 4);
    const TPoint q = Quiet(r);
    EXPECT_EQ(Px(img, q.X, q.Y), 0x00FF00);
    // The text "R4" is still drawn on top of the custom background.
    bool dark = false;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Left + 20; ++x)
            dark = dark || Luma(Px(img, x, y)) < 3 * 100;
    EXPECT_TRUE(dark);
    // The custom drawing covers the check box's top-left corner.
    const TRect c = Grid->CellRect(3, 1);
    EXPECT_EQ(Px(img, c.Left + 3, c.Top + 3), 0x0000FF);
    // Every painted cell fired both, once per pass; the merged area once.
    EXPECT_EQ(bkg.size(), over.size());
    EXPECT_EQ(std::count(bkg.begin(), bkg.end(), std::pair{1, 2}), 1);
    EXPECT_EQ(std::count(bkg.begin(), bkg.end(), std::pair{2, 3}), 0);
}

TEST_F(PaintTest, ValueCellErrorRangeIsUnderlinedInRed)
{
    Grid->SetCells(2, 5, QStringLiteral("abcdef"));
    const auto redIn = [&](const QImage &img, const TRect &r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Px(img, x, y) == clRed;
        return n;
    };
    const TRect r = Grid->CellRect(2, 5);
    EXPECT_EQ(redIn(Cells(), r), 0);
    TCellGraphic *g = Grid->CreateCellGraphic(2, 5);
    g->SetCellType(ctValue);
    g->SetCellErrFrom(2);
    g->SetCellErrLen(3);
    const QImage img = Cells();
    EXPECT_GT(redIn(img, r), 6);
    // The zigzag starts under the third character, not at the cell's left.
    int firstRed = r.Right;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (Px(img, x, y) == clRed)
                firstRed = std::min(firstRed, x);
    EXPECT_GT(firstRed, r.Left + 4);
    // An empty range underlines nothing.
    g->SetCellErrLen(0);
    EXPECT_EQ(redIn(Cells(), r), 0);
}

TEST_F(PaintTest, FilterRowShowsTheGlyphWhereTheColumnHasAFilterList)
{
    const auto darkAtRight = [](const QImage &img, const TRect &r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Right - 16; x < r.Right; ++x)
                n += Luma(Px(img, x, y)) < 3 * 100;
        return n;
    };
    const TRect h1 = Grid->CellRect(1, 0), h2 = Grid->CellRect(2, 0);
    QImage img = Cells();
    EXPECT_EQ(darkAtRight(img, h2), 0);
    Grid->FilterList()->Add(QStringLiteral("kept"));
    Grid->Columns()->Items(2)->Filter()->Add(QStringLiteral("x"));
    img = Cells();
    EXPECT_GT(darkAtRight(img, h2), 5);
    EXPECT_EQ(darkAtRight(img, h1), 0);
    // Painting leaves the list a drop-down may be showing as it was.
    ASSERT_EQ(Grid->FilterList()->Count(), 1);
    EXPECT_EQ(Grid->FilterList()->Strings(0), QStringLiteral("kept"));
    // Another filter row moves the glyph there.
    Grid->SetFilterDropDownRow(3);
    img = Cells();
    EXPECT_EQ(darkAtRight(img, h2), 0);
}

// The string grid decides the filter glyph from its rows without building
// the list (that reads the whole column); its handler still has the last word.
TEST(FilterRow, StringGridDecidesWithoutReadingTheColumn)
{
    {
        TLoomStringGrid grid(nullptr);
        grid.SetColCount(3);
        grid.SetRowCount(3);
        EXPECT_FALSE(grid.ColumnHasFilterList(1));
        grid.SetFilterDropDownAuto(true);
        EXPECT_TRUE(grid.ColumnHasFilterList(1));
        EXPECT_FALSE(grid.ColumnHasFilterList(0)); // a fixed column
        grid.OnGetColumnFilter = [](TObject *, int Column, TStringList *Filter) {
            if (Column == 2)
                Filter->Clear();
        };
        EXPECT_TRUE(grid.ColumnHasFilterList(1));
        EXPECT_FALSE(grid.ColumnHasFilterList(2));
        EXPECT_EQ(grid.FilterList()->Count(), 0); // never built
    }
    Application->Reset();
}

TEST_F(PaintTest, IndicatorCellsDrawFromTheCellValue)
{
    const auto count = [](const QImage &img, const TRect &r, TColor c) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Px(img, x, y) == c;
        return n;
    };
    // A pie at 100 percent in (1, 4), a range bar in (2, 4) and (2, 5), a level bar in (1, 6).
    TCellGraphic *pie = Grid->CreateCellGraphic(1, 4);
    pie->SetCellType(ctProgressPie);
    pie->SetCellColor(0x0000FF);
    pie->SetCellAngle(100);
    for (int r : {4, 5}) {
        TCellGraphic *bar = Grid->CreateCellGraphic(2, r);
        bar->SetCellType(ctRangeIndicator);
        bar->SetCellColor(0x0000FF);   // negative
        bar->SetCellColorTo(0x00FF00); // positive
        bar->SetCellIndex(10);
    }
    Grid->SetCells(2, 4, QStringLiteral("10"));
    Grid->SetCells(2, 5, QStringLiteral("-5"));
    TCellGraphic *level = Grid->CreateCellGraphic(1, 6);
    level->SetCellType(ctXPProgress);
    level->SetCellErrFrom(0);
    level->SetCellErrLen(200);
    Grid->SetCells(1, 6, QStringLiteral("100")); // half of the range
    Grid->ProgressAppearance()->SetShowGradient(false);
    Grid->ProgressAppearance()->SetShowPercentage(false);
    const QImage img = Cells();

    const TRect p = Grid->CellRect(1, 4);
    EXPECT_GT(count(img, p, 0x0000FF), 150); // most of a 20 x 20 disc
    const TRect b4 = Grid->CellRect(2, 4), b5 = Grid->CellRect(2, 5);
    const int mid4 = (b4.Left + b4.Right) / 2;
    EXPECT_GT(count(img, TRect(mid4, b4.Top, b4.Right, b4.Bottom), 0x00FF00), 100);
    EXPECT_EQ(count(img, b4, 0x0000FF), 0);
    EXPECT_GT(count(img, TRect(b5.Left, b5.Top, (b5.Left + b5.Right) / 2, b5.Bottom), 0x0000FF), 50);
    EXPECT_EQ(count(img, b5, 0x00FF00), 0);
    // Half done: the level-0 colour fills about the left half of the bar.
    const TRect l = Grid->CellRect(1, 6);
    const TColor level0 = Grid->ProgressAppearance()->Level0Color();
    EXPECT_EQ(Px(img, l.Left + 6, l.Top + 6), level0);
    EXPECT_NE(Px(img, l.Right - 8, l.Top + 6), level0);
    // The bars draw no text: the value "10" leaves no black in its cell.
    EXPECT_EQ(count(img, b4, clBlack), 0);
}

} // namespace
