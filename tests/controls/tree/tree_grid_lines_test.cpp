// Grid lines and bands of the tree, as the window shows them: dotted lines in
// GridLineColor along each cell's bottom and each column's right edge, down
// to the window's bottom when asked, and the band frames of lmBands. The
// expected pixels are the layout rules' own numbers (rows of 18, Indent 18)
// and the dotted pattern, which puts the line colour where tree x + tree y is
// even.

#include "tree_view_fixture.h"

#include "controls/tree/string_tree.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tree_test;

namespace {

constexpr TColor GridRed = TColor(0x000000FF);
constexpr TColor LineGreen = TColor(0x0000FF00);

bool DotAt(int x, int y)
{
    return ((x + y) & 1) == 0;
}

bool IsGrid(const QImage &img, int x, int y)
{
    return ColorToRGB(Pixel(img, x, y)) == ColorToRGB(GridRed);
}

int CountGrid(const QImage &img, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsGrid(img, x, y) ? 1 : 0;
    return n;
}

// Compares the grid-coloured pixels of `area` with what `expected` says of
// each; reports the first few differences.
void ExpectGridPixels(const QImage &img, const QRect &area, const std::function<bool(int, int)> &expected,
                      const char *what)
{
    int reported = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsGrid(img, x, y) != expected(x, y) && reported++ < 5)
                ADD_FAILURE() << what << ": at " << x << "," << y << " grid colour "
                              << (IsGrid(img, x, y) ? "drawn" : "missing");
}

// Three columns of 80, 90 and 70 (240 in all) in a client 300 wide; four
// rows of 18; no tree lines or buttons in the way of the probes.
struct TGridFixture : TViewFixture
{
    TGridFixture() : TViewFixture(300, 160)
    {
        TTreeHeader &h = View->Header();
        for (int w : {80, 90, 70})
            h.Columns()->Add()->SetWidth(w);
        h.SetOptions(h.Options() + TTreeHeaderOptions{hoVisible});
        Strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex c, TVSTTextType, QString &text) {
            text = QStringLiteral("r%1 c%2").arg(n->Index).arg(c);
        };
        Tree().Colors().StoreColor(TTreeColorIndex::GridLineColor, GridRed);
        Tree().TreeOptions().SetPaintOptions(Tree().TreeOptions().PaintOptions() -
                                             TTreePaintOptions{toShowTreeLines, toShowButtons, toShowRoot});
        for (int i = 0; i < 4; ++i)
            Top.push_back(Tree().AddChild(nullptr));
        View->UpdateScrollBars(false);
    }
    void Show(TTreePaintOptions add)
    {
        Tree().TreeOptions().SetPaintOptions(Tree().TreeOptions().PaintOptions() + add);
    }
    int ClientHeight() { return View->ClientRect().Height(); }
};

} // namespace

TEST(TreeGridLines, NoneWithoutTheOptions)
{
    TGridFixture f;
    const QImage img = f.View->RenderClient();
    EXPECT_EQ(CountGrid(img, img.rect()), 0);
}

TEST(TreeGridLines, HorizontalLinesRunAlongEachCellsBottom)
{
    TGridFixture f;
    f.Show({toShowHorzGridLines});
    const QImage img = f.View->RenderClient();
    // Each row's bottom pixel row is dotted across the three columns; the
    // part right of the columns and the rest of the rows carry none.
    ExpectGridPixels(img, QRect(0, 0, 300, 4 * 18),
                     [](int x, int y) { return x < 240 && y % 18 == 17 && DotAt(x, y); }, "rows");
    EXPECT_EQ(CountGrid(img, QRect(0, 4 * 18, 300, f.ClientHeight() - 4 * 18)), 0) << "nothing below the rows";
    // The text stays above the line: the middle of each row still shows it.
    EXPECT_NE(ColorToRGB(Pixel(img, 0, 0)), ColorToRGB(GridRed));
}

TEST(TreeGridLines, VerticalLinesEndEachColumnAndGoDownWithFullLines)
{
    TGridFixture f;
    f.Show({toShowVertGridLines});
    {
        const QImage img = f.View->RenderClient();
        ExpectGridPixels(img, QRect(0, 0, 300, 4 * 18),
                         [](int x, int y) { return (x == 79 || x == 169 || x == 239) && DotAt(x, y); },
                         "rows, vertical lines only");
        EXPECT_EQ(CountGrid(img, QRect(0, 4 * 18, 300, f.ClientHeight() - 4 * 18)), 0)
            << "below the rows only with full lines";
    }
    f.Show({toFullVertGridLines});
    {
        const QImage img = f.View->RenderClient();
        ExpectGridPixels(img, QRect(0, 0, 300, f.ClientHeight()),
                         [](int x, int y) { return (x == 79 || x == 169 || x == 239) && DotAt(x, y); },
                         "full-height lines, in step with the rows'");
    }
    // A last column sized to fill the window draws no line at its end.
    f.View->Header().SetAutoSizeIndex(2);
    f.View->Header().SetOptions(f.View->Header().Options() + TTreeHeaderOptions{hoAutoResize});
    {
        const QImage img = f.View->RenderClient();
        const int lastRight = f.View->ClientRect().Width() - 1;
        ASSERT_GT(lastRight, 239);
        EXPECT_EQ(CountGrid(img, QRect(170, 0, lastRight + 1 - 170, f.ClientHeight())), 0);
        EXPECT_GT(CountGrid(img, QRect(79, 0, 1, f.ClientHeight())), f.ClientHeight() / 2 - 2);
    }
}

TEST(TreeGridLines, BothTogetherAndScrolledKeepThePattern)
{
    TGridFixture f;
    f.Show({toShowHorzGridLines, toShowVertGridLines});
    for (int i = 0; i < 16; ++i)
        f.Top.push_back(f.Tree().AddChild(nullptr));
    f.View->UpdateScrollBars(false);
    f.View->SetOffsetY(-5);
    ASSERT_EQ(f.View->OffsetY(), -5);
    const QImage img = f.View->RenderClient();
    const int width = f.View->ClientRect().Width();
    // Client y + 5 is the tree y the pattern and the row bottoms follow.
    ExpectGridPixels(img, QRect(0, 0, width, f.ClientHeight()),
                     [](int x, int y) {
                         const int ty = y + 5;
                         const bool onLine = (x < 240 && ty % 18 == 17) || x == 79 || x == 169 || x == 239;
                         return onLine && DotAt(x, ty);
                     },
                     "scrolled by 5");
}

TEST(TreeGridLines, ColumnStripsBelowTheRowsTakeTheColumnColour)
{
    TGridFixture f;
    TNodeTreeColumn *middle = f.View->Header().Columns()->Items(1);
    middle->SetColor(TColor(0x00C0FFC0));
    middle->SetOptions(middle->Options() - TTreeColumnOptions{coParentColor});
    const QImage img = f.View->RenderClient();
    const int y = 4 * 18 + 10;
    EXPECT_EQ(ColorToRGB(Pixel(img, 100, y)), ColorToRGB(TColor(0x00C0FFC0)));
    EXPECT_EQ(ColorToRGB(Pixel(img, 40, y)), ColorToRGB(clWindow));
    EXPECT_EQ(ColorToRGB(Pixel(img, 260, y)), ColorToRGB(clWindow)) << "right of the columns";
}

namespace {

// No columns, tree lines shown from the root: A (a1, a2) expanded, B (two
// children, collapsed), C. Rows: A 0, a1 1, a2 2, B 3, C 4.
struct TBandsFixture : TFamilyView
{
    TBandsFixture() : TFamilyView(240, 120)
    {
        Tree().Colors().StoreColor(TTreeColorIndex::GridLineColor, GridRed);
        Tree().Colors().StoreColor(TTreeColorIndex::TreeLineColor, LineGreen);
        Tree().TreeOptions().SetPaintOptions(Tree().TreeOptions().PaintOptions() +
                                             TTreePaintOptions{toShowTreeLines, toShowRoot} -
                                             TTreePaintOptions{toShowButtons});
        AddFamily();
        View->UpdateScrollBars(false);
    }
};

// The band segments of each row, written out from the band rules: a
// vertical line at a level's left edge (ltLeft), and with ltLeftBottom also
// the level's bottom line.
struct TBand
{
    int Row;
    int Level;
    bool Bottom;
};

bool OnBand(const std::vector<TBand> &bands, int x, int y)
{
    for (const TBand &b : bands) {
        const int top = b.Row * 18;
        const int left = b.Level * 18;
        if (x == left && y >= top && y <= top + 17)
            return true;
        if (b.Bottom && y == top + 17 && x >= left && x <= left + 18)
            return true;
    }
    return false;
}

} // namespace

TEST(TreeGridLines, BandsFrameEachBranchInTheGridColour)
{
    TBandsFixture f;
    f.Tree().SetLineMode(TTreeLineMode::lmBands);
    const std::vector<TBand> bands{
        {0, 0, false},                // A: open with children, the band stays open
        {1, 0, false}, {1, 1, true},  // a1: its own band closes, A's goes on
        {2, 0, true},  {2, 1, true},  // a2: the last child closes both
        {3, 0, true},                 // B: collapsed
        {4, 0, true},                 // C
    };
    const QImage img = f.View->RenderClient();
    ExpectGridPixels(img, QRect(0, 0, 40, 5 * 18),
                     [&](int x, int y) { return OnBand(bands, x, y) && DotAt(x, y); }, "bands");
    int treeLineInk = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            treeLineInk += ColorToRGB(Pixel(img, x, y)) == ColorToRGB(LineGreen) ? 1 : 0;
    EXPECT_EQ(treeLineInk, 0) << "bands replace the tree lines";

    // With the horizontal grid lines the row's bottom line goes on from the
    // end of its indentation to the right edge.
    f.Tree().TreeOptions().SetPaintOptions(f.Tree().TreeOptions().PaintOptions() +
                                           TTreePaintOptions{toShowHorzGridLines});
    const QImage lined = f.View->RenderClient();
    const int width = f.View->ClientRect().Width();
    for (int row : {1, 3}) {
        const int y = row * 18 + 17;
        const int indent = row == 1 ? 36 : 18;
        for (int x = indent; x < width; ++x)
            EXPECT_EQ(IsGrid(lined, x, y), DotAt(x, y)) << "row " << row << " x " << x;
    }
    // A's row ends in no line: its band stays open into its children.
    EXPECT_EQ(CountGrid(lined, QRect(1, 17, 17, 1)), 0);

    // Painted without grid lines (as a drag picture is), no band shows.
    TBitmap bitmap(width, 5 * 18);
    bitmap.Canvas()->Brush()->SetColor(clWindow);
    bitmap.Canvas()->FillRect(TRect(0, 0, width, 5 * 18));
    f.View->PaintTree(*bitmap.Canvas(), TRect(0, 0, width, 5 * 18), TPoint(0, 0), {poDrawSelection});
    EXPECT_EQ(CountGrid(bitmap.Image(), QRect(0, 0, width, 5 * 18)), 0);
}

TEST(TreeGridLines, NormalLineModeDrawsTreeLinesNotBands)
{
    TBandsFixture f;
    const QImage img = f.View->RenderClient();
    EXPECT_EQ(CountGrid(img, img.rect()), 0);
    // Level 0's line at x 9 (half the indent), from a1's row to a2's.
    int ink = 0;
    for (int y = 18; y < 54; ++y)
        ink += ColorToRGB(Pixel(img, 9, y)) == ColorToRGB(LineGreen) ? 1 : 0;
    EXPECT_EQ(ink, 18);
}
