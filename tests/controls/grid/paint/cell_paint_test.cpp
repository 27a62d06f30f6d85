// The cell painting pipeline, probed pixel by pixel on the painting demo
// grid: plain, fixed, selected, merged and focused cells, check boxes,
// bands, the selection mixer, cell text rules and cell borders.

#include "paint_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/style/loom_draw.h"
#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"

using namespace painttest;

namespace {

QImage Region(const QImage &img, const TRect &r) { return img.copy(r.Left, r.Top, r.Width(), r.Height()); }

// The rightmost column of a rectangle holding a pixel darker than half grey.
int RightmostDark(const QImage &img, const TRect &r)
{
    for (int x = r.Right - 1; x >= r.Left; --x)
        for (int y = r.Top; y < r.Bottom; ++y)
            if (Luma(Px(img, x, y)) < 3 * 128)
                return x;
    return -1;
}

TEST_F(PaintTest, NormalCellIsWhiteAndGridLinesAreSilver)
{
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    const TPoint q = Quiet(r);
    EXPECT_EQ(Px(img, q.X, q.Y), clWhite);
    // The lines are the cell's own right column and bottom row.
    EXPECT_EQ(Px(img, r.Right - 1, r.Top + 5), 0xC0C0C0);
    EXPECT_EQ(Px(img, r.Left + 5, r.Bottom - 1), 0xC0C0C0);
}

TEST_F(PaintTest, HeaderCellShowsVerticalGradientFromWhiteToButtonFace)
{
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 0);
    // The gradient fills the content rectangle (the cell less 1 right, 2 bottom)
    // one band per row; row 0 carries the white edge line, row 1 is the first band.
    const TColor top = Px(img, r.Right - 5, r.Top + 1);
    const TColor bottom = Px(img, r.Right - 5, r.Bottom - 3);
    EXPECT_LE(ColorDistance(top, clWhite), 4) << std::hex << top;
    EXPECT_LE(ColorDistance(bottom, clBtnFace), 4) << std::hex << bottom;
    EXPECT_GT(Luma(top), Luma(bottom));
    EXPECT_EQ(Px(img, r.Right - 5, r.Top), clWhite); // the raised edge
    // The fixed look's bottom line (FixedColor halved) lies on the last row.
    EXPECT_EQ(Px(img, r.Left + 5, r.Bottom - 1), HalveColor(clBtnFace));
    // The fixed grid line on the right.
    EXPECT_EQ(Px(img, r.Right - 1, r.Top + 8), 0x808080);
}

TEST_F(PaintTest, SelectedCellsTakeTheSelectionColour)
{
    Grid->SetSelection(TGridRect{1, 5, 2, 6});
    const QImage img = Cells();
    for (auto [c, r] : {std::pair{1, 5}, {2, 5}, {1, 6}}) {
        const TPoint q = Quiet(Grid->CellRect(c, r));
        EXPECT_EQ(Px(img, q.X, q.Y), 0xEACAB6) << c << "," << r;
    }
    const TPoint out = Quiet(Grid->CellRect(2, 7));
    EXPECT_EQ(Px(img, out.X, out.Y), clWhite);
}

TEST_F(PaintTest, SelectionMixerBlendsIntoTheCellsOwnColour)
{
    Grid->SetColors(2, 5, 0x0000FF);
    Grid->SetSelection(TGridRect{2, 5, 2, 5});
    const TPoint q = Quiet(Grid->CellRect(2, 5));
    EXPECT_EQ(Px(Cells(), q.X, q.Y), 0xEACAB6); // mixer off: plain selection colour
    Grid->SetSelectionColorMixer(true);
    EXPECT_EQ(Px(Cells(), q.X, q.Y), BlendColors(0xEACAB6, 0x0000FF, 50));
    Grid->SetSelectionColorMixerFactor(150);
    EXPECT_EQ(Grid->SelectionColorMixerFactor(), 100);
    EXPECT_EQ(Px(Cells(), q.X, q.Y), 0xEACAB6);
    Grid->SetSelectionColorMixerFactor(-5);
    EXPECT_EQ(Grid->SelectionColorMixerFactor(), 0);
    EXPECT_EQ(Px(Cells(), q.X, q.Y), 0x0000FF);
}

TEST_F(PaintTest, CheckBoxBitmapSitsTwoPixelsInsideTheCell)
{
    Grid->ControlLook()->SetControlStyle(TGridControlStyle::csWinXP);
    const QImage img = Cells();
    for (int row : {1, 2}) {
        const TRect r = Grid->CellRect(GridPaintDemoCheckCol, row);
        const QImage box = ResourceBitmap(row % 2 ? QStringLiteral("LSGCHK05") : QStringLiteral("LSGCHK06"))->ToImage();
        const QRgb key = box.pixel(0, box.height() - 1);
        int compared = 0;
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x) {
                if (box.pixel(x, y) == key)
                    continue;
                ++compared;
                ASSERT_EQ(img.pixel(r.Left + 2 + x, r.Top + 2 + y) & 0xFFFFFF, box.pixel(x, y) & 0xFFFFFF)
                    << "row " << row << " at " << x << "," << y;
            }
        EXPECT_GT(compared, 100);
        // No cell text ("Y"/"N") is drawn beside the box.
        const TPoint q(r.Left + 30, r.Top + 10);
        EXPECT_EQ(Px(img, q.X, q.Y), clWhite);
    }
}

TEST_F(PaintTest, ReadOnlyCheckBoxColumnDrawsTheDisabledBitmaps)
{
    Grid->ControlLook()->SetControlStyle(TGridControlStyle::csWinXP);
    Grid->Columns()->Items(GridPaintDemoCheckCol)->SetReadOnly(true);
    const QImage img = Cells();
    const TRect r = Grid->CellRect(GridPaintDemoCheckCol, 1);
    const QImage box = ResourceBitmap(QStringLiteral("LSGCHK07"))->ToImage();
    EXPECT_EQ(img.pixel(r.Left + 2, r.Top + 2) & 0xFFFFFF, box.pixel(0, 0) & 0xFFFFFF);
    Grid->ControlLook()->SetCheckAlwaysActive(true);
    const QImage active = Cells();
    const QImage enabledBox = ResourceBitmap(QStringLiteral("LSGCHK05"))->ToImage();
    EXPECT_EQ(active.pixel(r.Left + 2, r.Top + 2) & 0xFFFFFF, enabledBox.pixel(0, 0) & 0xFFFFFF);
}

TEST_F(PaintTest, ThemedCheckBoxFallsBackToTheClassicBoxCentred)
{
    // No desktop themes: csTheme draws the classic frame control.
    const QImage img = Cells();
    const TRect r = Grid->CellRect(GridPaintDemoCheckCol, 1);
    const int size = Grid->ControlLook()->CheckSize();
    // Box of CheckSize placed at (left + 2, top + 2); the classic box is 13 px centred in it.
    const int x = r.Left + 2 + (size - 13) / 2;
    const int y = r.Top + 2 + (size - 13) / 2;
    EXPECT_EQ(Px(img, x, y), ColorToRGB(clBtnShadow));     // sunken outer ring, top-left
    EXPECT_EQ(Px(img, x + 6, y + 6), clBlack);             // the tick of a checked box
}

TEST_F(PaintTest, MergedAreaPaintsAsOneCell)
{
    const QImage img = Cells();
    const TRect a = Grid->CellRect(1, 2);
    EXPECT_EQ(a, Grid->CellRect(2, 3));
    const TRect single = Grid->TBaseGrid::VirtualCellRect(1, 2);
    // Where the line between the covered cells would be, the area's own colour shows.
    EXPECT_EQ(Px(img, single.Right - 1, single.Bottom + 8), clWhite);
    EXPECT_EQ(Px(img, single.Left + 40, single.Bottom - 1), clWhite);
    // The area's outer lines are there.
    EXPECT_EQ(Px(img, a.Right - 1, a.Top + 8), 0xC0C0C0);
    EXPECT_EQ(Px(img, a.Left + 40, a.Bottom - 1), 0xC0C0C0);
}

TEST_F(PaintTest, FocusRectangleOnlyWhenTheGridHasTheFocus)
{
    const TRect r = Grid->CellRect(1, 1);
    // Pixels of the top edge of row 1's cell `col` that differ from its fill.
    auto changedOnTopEdge = [&](const QImage &img, int col = 1) {
        const TRect c = Grid->CellRect(col, 1);
        const TColor fill = Px(img, c.Right - 5, c.Bottom - 4);
        int changed = 0;
        for (int x = c.Left + 1; x < c.Right - 2; ++x)
            if (Px(img, x, c.Top) != fill)
                ++changed;
        return changed;
    };
    EXPECT_EQ(changedOnTopEdge(Cells()), 0);
    Form->SetActiveControl(Grid);
    EXPECT_GT(changedOnTopEdge(Cells()), (r.Width() - 3) / 3);
    Grid->SetHideFocusRect(true);
    EXPECT_EQ(changedOnTopEdge(Cells()), 0);
    Grid->SetHideFocusRect(false);

    // With whole rows selected no cell draws a rectangle of its own, and the
    // selected row looks the same with the keyboard elsewhere: while the grid
    // has the focus the row carries one rectangle, from its first shown cell
    // to its last, with no edge between its cells.
    TGridOptions o = Grid->Options();
    o << goRowSelect;
    Grid->SetOptions(o);
    const int last = Grid->ColCount() - 1;
    const QImage row = Cells();
    EXPECT_GT(changedOnTopEdge(row), (r.Width() - 3) / 3);
    EXPECT_GT(changedOnTopEdge(row, last), (Grid->CellRect(last, 1).Width() - 3) / 3);
    // Against the same row without the mark, every pixel that differs lies on
    // the outline of the row's cells taken together, and all four sides show.
    Grid->SetHideFocusRect(true);
    const QImage unmarked = Cells();
    Grid->SetHideFocusRect(false);
    const TRect outline(r.Left, r.Top, Grid->CellRect(last, 1).Right, r.Bottom);
    int top = 0, bottom = 0, left = 0, right = 0, inside = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            if (row.pixel(x, y) == unmarked.pixel(x, y))
                continue;
            const bool onTop = y == outline.Top, onBottom = y == outline.Bottom - 1;
            const bool onLeft = x == outline.Left, onRight = x == outline.Right - 1;
            const bool within = x >= outline.Left && x < outline.Right && y >= outline.Top && y < outline.Bottom;
            top += within && onTop;
            bottom += within && onBottom;
            left += within && onLeft;
            right += within && onRight;
            inside += !within || !(onTop || onBottom || onLeft || onRight);
        }
    EXPECT_EQ(inside, 0) << "the mark strays from the row's outline";
    EXPECT_GT(top, outline.Width() / 3);
    EXPECT_GT(bottom, outline.Width() / 3);
    EXPECT_GT(left, (outline.Height() - 2) / 3);
    EXPECT_GT(right, (outline.Height() - 2) / 3);
    Grid->SetHideFocusRect(true);
    EXPECT_EQ(changedOnTopEdge(Cells()), 0);
    EXPECT_EQ(changedOnTopEdge(Cells(), last), 0);
    Grid->SetHideFocusRect(false);
    Form->SetActiveControl(nullptr);
    EXPECT_EQ(changedOnTopEdge(Cells()), 0);
    EXPECT_EQ(changedOnTopEdge(Cells(), last), 0);
}

TEST_F(PaintTest, BandsAlternateByPrimaryAndTotalLength)
{
    for (int c = 1; c < GridPaintDemoCols; ++c)
        Grid->Columns()->Items(c)->SetShowBands(true);
    Grid->Bands()->SetPrimaryColor(0x00FFFF);
    Grid->Bands()->SetSecondaryColor(0xFFFF00);
    Grid->Bands()->SetPrimaryLength(2);
    Grid->Bands()->SetSecondaryLength(1);
    Grid->Bands()->SetActive(true);
    const QImage img = Cells();
    const TColor expected[] = {0x00FFFF, 0x00FFFF, 0xFFFF00, 0x00FFFF, 0x00FFFF, 0xFFFF00};
    for (int r = 4; r <= 6; ++r) {
        const TPoint q = Quiet(Grid->CellRect(2, r));
        EXPECT_EQ(Px(img, q.X, q.Y), expected[r - 1]) << "row " << r;
    }
    // Fixed cells keep their look.
    const TPoint h = Quiet(Grid->CellRect(0, 4));
    EXPECT_NE(Px(img, h.X, h.Y), 0x00FFFF);
}

// A tiled background picture runs on from cell to cell: inside every normal
// cell each pixel off the grid lines is the picture's pixel at one phase
// for the whole grid, with no strip of the cell colour at a cell's edges,
// wherever the grid is scrolled and whichever cells the picture fills.
TEST_F(PaintTest, ATiledBackgroundRunsOnAcrossCellBoundaries)
{
    // 7 x 5 pixels, each of its own colour, so a pixel tells its place.
    QImage pattern(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            pattern.setPixel(x, y, qRgb(40 + 30 * x, 40 + 40 * y, 200));
    TBitmap tile;
    tile.LoadFromImage(pattern);
    auto *g = new TLoomStringGrid(Form.get());
    g->SetParent(Form.get());
    g->SetBounds(0, 0, 300, 170);
    g->SetColCount(8);
    g->SetRowCount(30);
    const int widths[] = {40, 53, 61, 47, 58, 45, 50, 44};
    for (int c = 0; c < 8; ++c)
        g->SetColWidths(c, widths[c]);
    g->SetRowHeights(3, 31);
    g->SetShowSelection(false);
    g->BackGround()->SetBitmap(tile);
    g->BackGround()->SetDisplay(bdTile);
    struct Case
    {
        TBackgroundCells Cells;
        int TopRow, LeftCol;
    };
    const Case cases[] = {{bcNormal, 1, 1}, {bcNormal, 2, 3}, {bcAll, 1, 1}, {bcAll, 4, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "cells " << int(k.Cells) << " top " << k.TopRow << " left " << k.LeftCol);
        g->BackGround()->SetCells(k.Cells);
        g->SetTopRow(k.TopRow);
        g->SetLeftCol(k.LeftCol);
        const QImage img = RenderCells(*g);
        // The phase, from the first normal cell's first pixel.
        const TRect first = g->CellRect(k.LeftCol, k.TopRow);
        const QRgb seen = img.pixel(first.Left, first.Top) & 0xFFFFFF;
        int px = -1, py = -1;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                if ((pattern.pixel(x, y) & 0xFFFFFF) == seen) {
                    px = x;
                    py = y;
                }
        ASSERT_GE(px, 0) << "the cell's first pixel is no picture pixel";
        int checked = 0, wrong = 0;
        for (int r = k.TopRow; r < g->RowCount() && g->CellRect(k.LeftCol, r).Bottom <= img.height(); ++r)
            for (int c = k.LeftCol; c < g->ColCount() && g->CellRect(c, r).Right <= img.width(); ++c) {
                const TRect cr = g->CellRect(c, r);
                for (int y = cr.Top; y < cr.Bottom - 1; ++y)
                    for (int x = cr.Left; x < cr.Right - 1; ++x) {
                        const int tx = ((x - first.Left + px) % 7 + 7) % 7;
                        const int ty = ((y - first.Top + py) % 5 + 5) % 5;
                        ++checked;
                        wrong += (img.pixel(x, y) & 0xFFFFFF) != (pattern.pixel(tx, ty) & 0xFFFFFF);
                    }
            }
        EXPECT_GT(checked, 5000);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(PaintTest, SingleLineTextKeepsOnlyItsFirstLineWithoutWordWrap)
{
    Grid->SetWordWrap(false);
    Grid->SetCells(2, 6, QStringLiteral("AB\rCD"));
    Grid->SetCells(2, 7, QStringLiteral("AB"));
    const QImage img = Cells();
    const TRect a = Grid->CellRect(2, 6);
    const TRect b = Grid->CellRect(2, 7);
    EXPECT_EQ(Region(img, TRect(a.Left, a.Top, a.Right - 1, a.Bottom - 1)),
              Region(img, TRect(b.Left, b.Top, b.Right - 1, b.Bottom - 1)));
    Grid->SetMultilinecells(true);
    Grid->SetRowHeights(6, 40);
    const QImage two = Cells();
    const TRect a2 = Grid->CellRect(2, 6);
    // The second line shows below the first.
    int darkBelow = 0;
    for (int y = a2.Top + 3 + Grid->Canvas()->TextHeight(QStringLiteral("gh")); y < a2.Bottom - 1; ++y)
        for (int x = a2.Left; x < a2.Right - 1; ++x)
            if (Luma(Px(two, x, y)) < 3 * 128)
                ++darkBelow;
    EXPECT_GT(darkBelow, 5);
}

TEST_F(PaintTest, RightAlignedTextEndsAtTheInset)
{
    Grid->Columns()->Items(2)->SetAlignment(taRightJustify);
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    // Inner rectangle right edge R - 1, less XYOffset.X = 2: the last text pixel lies left of R - 3.
    const int x = RightmostDark(img, TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1));
    EXPECT_LE(x, r.Right - 4);
    EXPECT_GE(x, r.Right - 8);
}

TEST_F(PaintTest, PasswordCellShowsOneMaskCharacterPerCharacter)
{
    Grid->SetCells(2, 6, QStringLiteral("abcd"));
    Grid->SetCells(2, 7, QStringLiteral("****"));
    Grid->OnIsPasswordCell = [](TObject *, int ARow, int ACol, bool &pw) { pw = ACol == 2 && ARow == 6; };
    const QImage img = Cells();
    const TRect a = Grid->CellRect(2, 6);
    const TRect b = Grid->CellRect(2, 7);
    EXPECT_EQ(Region(img, TRect(a.Left, a.Top, a.Right - 1, a.Bottom - 1)),
              Region(img, TRect(b.Left, b.Top, b.Right - 1, b.Bottom - 1)));
}

TEST_F(PaintTest, CellBorderEventDrawsWithItsPen)
{
    Grid->OnGetCellBorder = [](TObject *, int ARow, int ACol, TPen *APen, TCellBorders &Borders) {
        if (ACol == 2 && ARow == 6) {
            APen->SetColor(clRed);
            Borders << cbBottom << cbLeft;
        }
    };
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    EXPECT_EQ(Px(img, r.Left + 20, r.Bottom - 2), clRed);
    EXPECT_EQ(Px(img, r.Left + 1, r.Top + 10), clRed);
    const TRect other = Grid->CellRect(2, 5);
    EXPECT_NE(Px(img, other.Left + 20, other.Bottom - 2), clRed);
}

// Without any border event: the column's own sides and pen are enough.
TEST_F(PaintTest, AColumnsOwnBordersAreDrawnWithItsPen)
{
    TGridColumnItem *item = Grid->Columns()->Items(2);
    item->BorderPen()->SetColor(clRed);
    item->SetBorders(TCellBorders{cbBottom, cbLeft});
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    EXPECT_EQ(Px(img, r.Left + 20, r.Bottom - 2), clRed);
    EXPECT_EQ(Px(img, r.Left + 1, r.Top + 10), clRed);
    // Only that column's normal cells.
    const TRect next = Grid->CellRect(3, 6);
    EXPECT_NE(Px(img, next.Left + 20, next.Bottom - 2), clRed);
    const TRect header = Grid->CellRect(2, 0);
    EXPECT_NE(Px(img, header.Left + 20, header.Bottom - 2), clRed);
}

TEST_F(PaintTest, ProgressCellFillsByItsValue)
{
    const QImage img = Cells();
    // Row 3 holds 50: the bar fills about half of the inner width in the bar colour.
    const TRect r = Grid->CellRect(GridPaintDemoProgressCol, 3);
    const int y = r.Top + r.Height() / 2 + 3;
    EXPECT_EQ(Px(img, r.Left + 6, r.Bottom - 6), 0x00C000);
    EXPECT_EQ(Px(img, r.Right - 8, r.Bottom - 6), clWhite);
    // Row 1 holds 0: no bar colour; row 5 holds 100: bar colour to the right end.
    const TRect empty = Grid->CellRect(GridPaintDemoProgressCol, 1);
    EXPECT_EQ(Px(img, empty.Left + 6, empty.Bottom - 6), clWhite);
    const TRect full = Grid->CellRect(GridPaintDemoProgressCol, 5);
    EXPECT_EQ(Px(img, full.Right - 8, full.Bottom - 6), 0x00C000);
    (void)y;
}

TEST_F(PaintTest, RatingShowsFullHalfAndEmptyStars)
{
    Grid->SetColWidths(2, 100);
    Grid->SetCells(2, 6, QStringLiteral("3.3"));
    Grid->CreateCellGraphic(2, 6)->SetRating(5, clWhite, 0x00FFFF);
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    // Stars of 16 x 16 every 18 pixels from the placed left edge (cell left + 2).
    const int x0 = r.Left + 2;
    const int y0 = r.Top + 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Px(img, x0 + 18 * i + 8, y0 + 9), 0x00FFFF) << "star " << i;
    EXPECT_EQ(Px(img, x0 + 18 * 3 + 6, y0 + 9), 0x00FFFF);
    EXPECT_EQ(Px(img, x0 + 18 * 3 + 10, y0 + 9), clWhite);
    EXPECT_EQ(Px(img, x0 + 18 * 4 + 8, y0 + 9), clWhite);
}

TEST_F(PaintTest, PaintingBetweenBeginAndEndUpdateLeavesTheWindowAlone)
{
    Form->Show();
    Grid->BeginUpdate();
    EXPECT_FALSE(Grid->ScrollArea()->updatesEnabled());
    Grid->EndUpdate();
    EXPECT_TRUE(Grid->ScrollArea()->updatesEnabled());
}

TEST_F(PaintTest, BlinkPhaseFlipsOnlyWithBlinkingOn)
{
    const bool before = Grid->BlinkOn();
    Grid->GridTimerTick();
    EXPECT_EQ(Grid->BlinkOn(), before);
    Grid->SetEnableBlink(true);
    Grid->GridTimerTick();
    EXPECT_NE(Grid->BlinkOn(), before);
    Grid->GridTimerTick();
    EXPECT_EQ(Grid->BlinkOn(), before);
}

} // namespace
