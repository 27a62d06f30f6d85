// The sort indicator of the header: the user's up and down glyphs replace
// the drawn triangles when both are set.

#include "paint_fixture.h"

#include <QImage>
#include <memory>

using namespace painttest;

namespace {

std::unique_ptr<TBitmap> Glyph(QColor colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    img.setPixelColor(0, 7, Qt::white); // the transparent colour (bottom-left)
    auto b = std::make_unique<TBitmap>();
    b->LoadFromImage(img);
    return b;
}

int CountNear(const QImage &img, const TRect &r, TColor c)
{
    int n = 0;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, img.height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, img.width()); ++x)
            n += ColorDistance(Px(img, x, y), c) < 8;
    return n;
}

TEST_F(PaintTest, TheUsersSortGlyphsShowTheDirection)
{
    TSortSettings *s = Grid->SortSettings();
    s->SetShow(true);
    s->SetColumn(2);
    const TRect header = Grid->TCustomGrid::CellRect(Grid->DisplColIndex(2), 0);
    const TColor red = 0x0000FF;
    const TColor green = 0x00FF00;
    EXPECT_EQ(CountNear(Cells(), header, red), 0);
    s->SetUpGlyph(*Glyph(Qt::red));
    s->SetDownGlyph(*Glyph(Qt::green));
    s->SetDirection(sdAscending);
    Grid->Invalidate();
    QImage img = Cells();
    EXPECT_GE(CountNear(img, header, red), 40);
    EXPECT_EQ(CountNear(img, header, green), 0);
    s->SetDirection(sdDescending);
    Grid->Invalidate();
    img = Cells();
    EXPECT_GE(CountNear(img, header, green), 40);
    EXPECT_EQ(CountNear(img, header, red), 0);
    // One glyph alone is not enough: the drawn outline returns.
    s->SetUpGlyph(TBitmap());
    Grid->Invalidate();
    EXPECT_EQ(CountNear(Cells(), header, green), 0);
}

// The sort glyph stands beside its header's text: 8 pixels right of the
// text rectangle's left edge for centred plain text (where the text itself
// moves 10 right to make room), 8 pixels left of its right edge for HTML
// text; 8 pixels below the top, in the middle or 8 above the bottom by the
// grid's vertical alignment. The text rectangle is the header cell inside
// its fixed-cell edge and the text insets.
TEST_F(PaintTest, TheSortGlyphStandsBesideItsHeadersText)
{
    TSortSettings *s = Grid->SortSettings();
    s->SetShow(true);
    s->SetColumn(2);
    s->SetUpGlyph(*Glyph(Qt::red)); // 8 x 8, drawn centred on the glyph's point
    s->SetDownGlyph(*Glyph(Qt::red));
    s->SetDirection(sdAscending);
    Grid->Columns()->Items(2)->SetHeaderAlignment(taCenter);
    Grid->SetColWidths(2, 120);
    Grid->SetRowHeights(0, 40);
    struct Case
    {
        const char *Text;
        TVAlignment VA;
        int X; // the glyph's point from the text rectangle's left (>= 0) or right (< 0) edge
        int Y; // from the cell's top (> 0), its middle (0) or its bottom (< 0)
    };
    const Case cases[] = {
        {"Name", vtaTop, 8, 8},          {"Name", vtaCenter, 8, 0},          {"Name", vtaBottom, 8, -8},
        {"<b>Name</b>", vtaTop, -8, 8}, {"<b>Name</b>", vtaBottom, -8, -8},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Text << " va " << int(k.VA));
        Grid->SetCells(2, 0, QString::fromLatin1(k.Text));
        Grid->SetVAlignment(k.VA);
        const QImage img = Cells();
        const TRect cell = Grid->TCustomGrid::CellRect(Grid->DisplColIndex(2), 0);
        // The fixed cell paints inside its right line and two bottom lines;
        // its text starts past the fixed edge and the insets.
        const TRect inner(cell.Left, cell.Top, cell.Right - 1, cell.Bottom - 2);
        const int textLeft = inner.Left + Grid->GridLineWidth() + Grid->XYOffset().X;
        const int textRight = inner.Right - Grid->XYOffset().X;
        int left = img.width(), top = img.height();
        for (int y = cell.Top; y < cell.Bottom; ++y)
            for (int x = cell.Left; x < cell.Right; ++x)
                if (ColorDistance(Px(img, x, y), 0x0000FF) < 8) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        ASSERT_LT(left, img.width()) << "no glyph";
        const int gx = left + 4, gy = top + 4;
        EXPECT_EQ(gx, k.X >= 0 ? textLeft + k.X : textRight + k.X);
        EXPECT_EQ(gy, k.Y > 0 ? inner.Top + k.Y : k.Y < 0 ? inner.Bottom + k.Y : inner.Top + inner.Height() / 2);
    }
}

} // namespace
