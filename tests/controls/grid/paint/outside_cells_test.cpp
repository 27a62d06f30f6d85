// What a grid paints outside its cells (the empty client area from the
// background settings, the outer border of the bordered looks), the number
// alignment switch, the spreadsheet switch and the column auto-size switch,
// probed in painted pictures where they paint.

#include "paint_fixture.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/formatsettings.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>

using namespace painttest;

namespace {

class OutsideCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 400);
        Form->SetColor(0x00FF00); // a parent colour no grid part uses
        Grid = new TLoomStringGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 400, 300);
        Grid->SetColCount(3);
        Grid->SetRowCount(3);
        Grid->SetDefaultColWidth(60);
        Grid->SetDefaultRowHeight(20);
        Grid->SetColor(clWhite);
    }
    void TearDown() override
    {
        Form.reset();
        Application->Reset();
    }
    // A point of the empty area right of the cells, at a fraction of its width.
    TPoint RightOfCells(double fraction)
    {
        const int left = Grid->GridWidth();
        const int w = Grid->ClientWidth() - left;
        return TPoint(left + int(w * fraction), 10);
    }

    std::unique_ptr<TForm> Form;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(OutsideCells, EmptyAreaHoldsTheBackgroundGradient)
{
    TBackGround &bg = *Grid->BackGround();
    bg.SetDisplay(bdGradientHorz);
    bg.SetColor(0x0000FF); // red
    bg.SetColorTo(0xFF0000); // blue
    QImage img = RenderCells(*Grid);
    const TPoint a = RightOfCells(0.05), b = RightOfCells(0.95);
    const TColor left = Px(img, a.X, a.Y), right = Px(img, b.X, b.Y);
    // The gradient runs over the whole client: red side left, blue right.
    EXPECT_GT(GetBValue(right), GetRValue(right));
    EXPECT_GT(GetBValue(right), GetBValue(left));
    // Below the last row too (vertical gradient: red on top, blue below).
    bg.SetDisplay(bdGradientVert);
    img = RenderCells(*Grid);
    const TColor low = Px(img, 20, Grid->ClientHeight() - 3);
    EXPECT_GT(GetBValue(low), GetRValue(low) + 100);

    // Without an end colour nothing is painted beyond the cells.
    bg.SetColorTo(clNone);
    img = RenderCells(*Grid);
    EXPECT_EQ(ColorToRGB(Px(img, b.X, b.Y)), ColorToRGB(clWhite));
}

TEST_F(OutsideCells, EmptyAreaTilesThePictureUnlessItBelongsToFixedCells)
{
    TBitmap tile;
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 128, 0));
    tile.LoadFromImage(green);
    TBackGround &bg = *Grid->BackGround();
    bg.SetBitmap(tile);
    bg.SetDisplay(bdTile);
    struct Case
    {
        TBackgroundCells Cells;
        bool Tiled;
    };
    for (const Case &k : {Case{bcNormal, true}, Case{bcAll, true}, Case{bcFixed, false}}) {
        bg.SetCells(k.Cells);
        const QImage img = RenderCells(*Grid);
        const TPoint p = RightOfCells(0.5);
        EXPECT_EQ(ColorToRGB(Px(img, p.X, p.Y)) == 0x008000, k.Tiled) << int(k.Cells);
        EXPECT_EQ(ColorToRGB(Px(img, 5, Grid->ClientHeight() - 3)) == 0x008000, k.Tiled) << int(k.Cells);
    }
}

TEST_F(OutsideCells, OuterBorderInBorderColourForTheBorderedLooks)
{
    Grid->SetBorderColor(0x0000FF); // red
    struct Case
    {
        TGridLook Look;
        bool Fit, Flat;
        TColor At1, At0; // expected at (1, 1) and (0, 0); clNone = not the border colour
    };
    const Case cases[] = {
        {glOffice2007, true, false, 0x0000FF, 0x00FF00}, // inner outline, parent colour outside
        {glLoom, false, false, clNone, 0x0000FF},        // one outline at the edge
        {glSoft, true, false, 0x0000FF, 0x00FF00},
        {glStandard, true, false, clNone, clNone}, // no border of its own
        {glOffice2007, true, true, clNone, clNone}, // flat draws none
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(int(k.Look));
        Grid->SetLook(k.Look);
        Grid->SetBorderColor(0x0000FF);
        Grid->SetFitCellsInGrid(k.Fit);
        Grid->SetFlat(k.Flat);
        const QImage img = RenderWidget(*Grid->ScrollArea());
        const TColor at0 = ColorToRGB(Px(img, 0, 0)), at1 = ColorToRGB(Px(img, 1, 1));
        const TColor far = ColorToRGB(Px(img, img.width() - 1, img.height() / 2));
        if (k.At1 != clNone)
            EXPECT_EQ(at1, k.At1);
        else
            EXPECT_NE(at1, 0x0000FF);
        if (k.At0 != clNone) {
            EXPECT_EQ(at0, k.At0);
            EXPECT_EQ(far, k.At0); // all around, not a corner only
        } else {
            EXPECT_NE(at0, 0x0000FF);
        }
    }
}

TEST_F(OutsideCells, AutoNumAlignRightAlignsNumbersOnly)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    Grid->SetRowCount(10);
    Grid->SetDefaultAlignment(taCenter);
    Grid->SetAutoNumAlign(true);
    struct Case
    {
        QString Text;
        TAlignment Expected;
    };
    const Case cases[] = {
        {QStringLiteral("12"), taRightJustify},   {QStringLiteral("12,5"), taRightJustify},
        {QStringLiteral(" -3 "), taRightJustify}, {QStringLiteral("1E5"), taRightJustify},
        {QStringLiteral("12 kg"), taCenter},      {QStringLiteral("abc"), taCenter},
        {QString(), taCenter},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Grid->SetCells(1, int(i) + 1, cases[i].Text);
        TAlignment h;
        TVAlignment v;
        Grid->GetCellAlignment(1, int(i) + 1, h, v);
        EXPECT_EQ(h, cases[i].Expected) << cases[i].Text.toStdString();
    }
    // A cell with an alignment of its own keeps it, number or not.
    Grid->SetCells(2, 1, QStringLiteral("42"));
    Grid->SetAlignments(2, 1, taLeftJustify);
    TAlignment h;
    TVAlignment v;
    Grid->GetCellAlignment(2, 1, h, v);
    EXPECT_EQ(h, taLeftJustify);
    // Switched off, numbers keep the default.
    Grid->SetAutoNumAlign(false);
    Grid->GetCellAlignment(1, 1, h, v);
    EXPECT_EQ(h, taCenter);
    FormatSettings() = saved;
}

TEST_F(OutsideCells, SpreadSheetSwitchesTheSpreadsheetBehaviourOn)
{
    Grid->SetSpreadSheet(true);
    EXPECT_TRUE(Grid->SpreadSheet());
    EXPECT_TRUE(Grid->SelectionRectangle());
    EXPECT_TRUE(Grid->SelectionResizer());
    EXPECT_TRUE(Grid->Navigation()->AllowSmartClipboard());
    EXPECT_TRUE(Grid->Options().Contains(goRangeSelect));
    EXPECT_TRUE(Grid->Options().Contains(goEditing));
    EXPECT_TRUE(Grid->MouseActions()->RangeSelectAndEdit());
    // Writing False leaves what True switched on.
    Grid->SetSpreadSheet(false);
    EXPECT_FALSE(Grid->SpreadSheet());
    EXPECT_TRUE(Grid->Options().Contains(goEditing));
}

// Switching AutoSize on sizes the normal columns to their texts at once,
// unless the grid is being loaded; switching it off sizes nothing.
TEST_F(OutsideCells, AutoSizeSizesTheColumnsWhenSwitchedOnOutsideLoading)
{
    const QString longText = QStringLiteral("a text far wider than sixty pixels");
    const int longWidth = QFontMetrics(Grid->Font()->ToQFont()).horizontalAdvance(longText);
    ASSERT_GT(longWidth, 60);
    struct Case
    {
        const char *Name;
        bool Loading, Value, Sized;
    };
    const Case cases[] = {
        {"on", false, true, true},
        {"on while loading", true, true, false},
        {"off", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetAutoSize(false);
        for (int col = 0; col < 3; ++col)
            Grid->SetColWidths(col, 60);
        Grid->SetCells(0, 1, longText);
        Grid->SetCells(1, 1, longText);
        Grid->SetCells(2, 1, QStringLiteral("x"));
        if (c.Loading)
            Grid->BeginLoading();
        Grid->SetAutoSize(c.Value);
        EXPECT_EQ(Grid->AutoSize(), c.Value);
        if (c.Sized) {
            EXPECT_GE(Grid->ColWidths(1), longWidth + 10) << "room for the text and the padding";
            EXPECT_LT(Grid->ColWidths(2), 60) << "a short text's column narrows";
        } else {
            EXPECT_EQ(Grid->ColWidths(1), 60);
            EXPECT_EQ(Grid->ColWidths(2), 60);
        }
        EXPECT_EQ(Grid->ColWidths(0), 60) << "the fixed column is left alone";
        if (c.Loading)
            Grid->EndLoading();
    }
}

} // namespace
