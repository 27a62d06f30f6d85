// Cell graphics beyond check boxes: radio groups, buttons, shapes, the
// sizing line and the graphic layout table.

#include "paint_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/style/loom_draw.h"
#include "controls/style/resource_bitmaps.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/stringlist.h"

using namespace painttest;

namespace {

bool SameAsBitmap(const QImage &img, int x0, int y0, const QString &name)
{
    const QImage box = ResourceBitmap(name)->Image().convertToFormat(QImage::Format_RGB32);
    const QRgb key = box.pixel(0, box.height() - 1);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            if (box.pixel(x, y) != key && (img.pixel(x0 + x, y0 + y) & 0xFFFFFF) != (box.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

TEST_F(PaintTest, RadioGroupChecksTheCaptionEqualToTheCellText)
{
    Grid->SetCells(2, 6, QStringLiteral("B"));
    TStringList items;
    items.Add(QStringLiteral("A"));
    items.Add(QStringLiteral("B"));
    items.Add(QStringLiteral("C"));
    TBitmap bmp(120, 90);
    TCanvas &c = *bmp.Canvas();
    c.Brush()->SetColor(clWhite);
    c.FillRect(TRect(0, 0, 120, 90));
    const TRect r(0, 0, 120, 90);
    Grid->PaintRadioGroup(&c, r, false, 1.0, TGridControlStyle::csWinXP, 6, 2, false, &items, false, false, -1, 3);
    const QImage img = bmp.ToImage();
    const int line = std::max(16, c.TextHeight(QStringLiteral("gh")));
    EXPECT_TRUE(SameAsBitmap(img, 2, 2, QStringLiteral("LSGRAD06")));
    EXPECT_TRUE(SameAsBitmap(img, 2, 2 + line, QStringLiteral("LSGRAD05")));
    EXPECT_TRUE(SameAsBitmap(img, 2, 2 + 2 * line, QStringLiteral("LSGRAD06")));

    // No caption equal to the text: none checked.
    Grid->SetCells(2, 6, QStringLiteral("Z"));
    c.FillRect(TRect(0, 0, 120, 90));
    Grid->PaintRadioGroup(&c, r, false, 1.0, TGridControlStyle::csWinXP, 6, 2, false, &items, false, false, -1, 3);
    const QImage none = bmp.ToImage();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameAsBitmap(none, 2, 2 + i * line, QStringLiteral("LSGRAD06"))) << i;
    // A disabled group takes the disabled bitmaps.
    c.FillRect(TRect(0, 0, 120, 90));
    Grid->PaintRadioGroup(&c, r, false, 1.0, TGridControlStyle::csWinXP, 6, 2, false, &items, true, false, 0, 3);
    EXPECT_TRUE(SameAsBitmap(bmp.ToImage(), 2, 2, QStringLiteral("LSGRAD07")));
}

TEST_F(PaintTest, ButtonRecordsItsOffsetInTheCell)
{
    TCellGraphic *g = Grid->CreateCellGraphic(2, 6);
    g->SetButton(40, 16, QStringLiteral("Go"), haLeft, vaTop);
    const QImage img = Cells();
    // Placed 1 pixel inside the content rectangle (which starts 1 pixel inside the cell).
    EXPECT_EQ(int(g->CellValue()), (1 << 16) | 1);
    const TRect r = Grid->CellRect(2, 6);
    EXPECT_EQ(Px(img, r.Left + 2, r.Top + 8), ColorToRGB(clBtnHighlight)); // raised face, left edge
    EXPECT_EQ(Px(img, r.Left + 2 + 39, r.Top + 8), ColorToRGB(cl3DDkShadow));
}

TEST_F(PaintTest, GraphicLayoutSizesByKind)
{
    struct Case
    {
        TCellType Type;
        int W, H;
        bool Text;
    };
    const int check = Grid->ControlLook()->CheckSize();
    const int radio = Grid->ControlLook()->RadioSize();
    const Case cases[] = {
        {ctCheckBox, check, check, true},     {ctDataCheckBox, check, check, false},
        {ctVirtCheckBox, check, check, false}, {ctRotated, 0, 0, false},
        {ctRadio, 0, 0, false},               {ctProgress, 0, 0, false},
        {ctProgressPie, 20, 20, true},        {ctRadioButton, radio + 4, radio + 4, true},
        {ctComment, 0, 0, true},
    };
    TCellGraphic *g = Grid->CreateCellGraphic(2, 6);
    for (const Case &k : cases) {
        g->SetCellType(k.Type);
        TCellVAlign va;
        TCellHAlign ha;
        bool text = false;
        int h = -1, w = -1;
        EXPECT_EQ(Grid->GetCellGraphicLayout(2, 6, va, ha, text, h, w), g);
        EXPECT_EQ(w, k.W) << static_cast<int>(k.Type);
        EXPECT_EQ(h, k.H) << static_cast<int>(k.Type);
        EXPECT_EQ(text, k.Text) << static_cast<int>(k.Type);
    }
    g->SetRating(4, clWhite, clYellow);
    TCellVAlign va;
    TCellHAlign ha;
    bool text = true;
    int h = 0, w = 0;
    Grid->GetCellGraphicLayout(2, 6, va, ha, text, h, w);
    EXPECT_EQ(w, 4 * 18);
    EXPECT_EQ(h, 16);
    EXPECT_FALSE(text);
    g->SetShape(static_cast<int>(csCircle), clRed, clBlack);
    Grid->GetCellGraphicLayout(2, 6, va, ha, text, h, w);
    EXPECT_EQ(w, Grid->RowHeights(6) - 2 * Grid->XYOffset().Y);
}

// What a radio group cell measures for sizing and printing: one 12-pixel
// button beside each caption; down, a line of at least 16 pixels per choice.
TEST_F(PaintTest, RadioGroupCellsMeasureTheirChoices)
{
    const QFontMetrics fm(Grid->Font()->ToQFont());
    // The fixture's font is small enough for the 16-pixel minimum to hold.
    ASSERT_LE(fm.height(), 16);
    auto adv = [&](const char *s) { return fm.horizontalAdvance(QString::fromLatin1(s)); };
    const int colW = Grid->ColWidths(2), rowH = Grid->RowHeights(6);
    struct Case
    {
        const char *Name;
        QStringList Items;
        bool Across;
        TCellHAlign HA;
        TCellVAlign VA;
        int W, H;
    };
    const Case cases[] = {
        {"three down", {"one", "two", "three"}, false, haLeft, vaTop, adv("three") + 12, 48},
        {"one empty caption down", {""}, false, haLeft, vaTop, 12, 16},
        {"no choices down", {}, false, haLeft, vaTop, 12, 0},
        {"three across", {"one", "two", "three"}, true, haLeft, vaTop,
         adv("one") + adv("two") + adv("three") + 36, fm.height()},
        {"down, full height", {"a", "bb"}, false, haLeft, vaFull, adv("bb") + 12, rowH},
        {"across, full width", {"a", "bb"}, true, haFull, vaTop, colW, fm.height()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList items;
        for (const QString &s : c.Items)
            items.Add(s);
        Grid->AddRadio(2, 6, c.Across, 0, &items);
        Grid->CellGraphics(2, 6)->SetCellHAlign(c.HA);
        Grid->CellGraphics(2, 6)->SetCellVAlign(c.VA);
        const TPoint size = Grid->CellGraphicSize(2, 6);
        EXPECT_EQ(size.X, c.W);
        EXPECT_EQ(size.Y, c.H);
        Grid->RemoveRadio(2, 6);
    }
    // A group the grid keeps its own list for measures the same.
    TStrings *own = Grid->CreateRadio(2, 6, false, 0);
    own->Add(QStringLiteral("one"));
    own->Add(QStringLiteral("two"));
    own->Add(QStringLiteral("three"));
    EXPECT_EQ(Grid->CellGraphicSize(2, 6).Y, 48);
}

TEST_F(PaintTest, ShapeCellDrawsItsFillColour)
{
    Grid->CreateCellGraphic(2, 6)->SetShape(static_cast<int>(csRectangle), clRed, clBlack);
    const QImage img = Cells();
    const TRect r = Grid->CellRect(2, 6);
    // A square of row height - 2 x XYOffset.Y from (left + 2, top + 2).
    EXPECT_EQ(Px(img, r.Left + 2 + 8, r.Top + 2 + 8), clRed);
}

TEST_F(PaintTest, SizingLineGoesAwayWhenDrawnTwice)
{
    Grid->DrawColSizeLine(100);
    EXPECT_EQ(Grid->SizeLinePos(), 100);
    const QImage with = Cells();
    Grid->DrawColSizeLine(100);
    EXPECT_EQ(Grid->SizeLinePos(), -1);
    const QImage without = Cells();
    int differing = 0;
    for (int y = 0; y < with.height(); ++y)
        if (with.pixel(100, y) != without.pixel(100, y))
            ++differing;
    EXPECT_GT(differing, with.height() / 4); // a dotted line
}

} // namespace

namespace {

// An object drawn in a cell that reports a size of its own choosing.
class TSizedObject : public TObject, public IGridCellDrawer
{
public:
    TPoint Size;
    TPoint CellDrawSize(int, int) override { return Size; }
    void DrawCell(TCanvas *, const TRect &, TLoomStringGrid *, bool, int, int) override {}
};

} // namespace

// An interfaced cell measures by the size its object reports: on the screen
// a side left at 0 makes it the whole cell; on paper each side left at 0 is
// the cell's own, the other kept.
TEST_F(PaintTest, InterfacedCellsMeasureByTheirObject)
{
    Grid->SetCells(2, 6, QStringLiteral("text"));
    const TPoint cell = Grid->CellSize(2, 6);
    ASSERT_GT(cell.X, 20);
    ASSERT_GT(cell.Y, 10);
    struct Case
    {
        const char *Name;
        TPoint Own;
        TPoint Screen;
        TPoint Paper;
    };
    const Case cases[] = {
        {"both sides", TPoint(12, 9), TPoint(12, 9), TPoint(12, 9)},
        {"no height", TPoint(12, 0), cell, TPoint(12, cell.Y)},
        {"no width", TPoint(0, 9), cell, TPoint(cell.X, 9)},
        {"nothing", TPoint(0, 0), cell, cell},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSizedObject object;
        object.Size = c.Own;
        Grid->AddInterfacedCell(2, 6, &object);
        EXPECT_EQ(Grid->CellGraphicSize(2, 6), c.Screen);
        EXPECT_EQ(Grid->CalcCellGraphicSize(2, 6, 5), c.Screen);
        EXPECT_EQ(Grid->GetCellGraphicArea(2, 6, 1.0, 500, 500), c.Paper);
        Grid->RemoveInterfacedCell(2, 6);
    }
}
