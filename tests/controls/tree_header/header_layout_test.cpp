// The placement of caption, glyph and sort arrow inside one header cell,
// computed from the cell's margin (4), spacing (3), a 16 x 16 glyph and the
// 16 x 16 sort arrow; text sizes come from the canvas's font.

#include "header_fixture.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

using namespace header_test;

TEST(HeaderLayout, CaptionGlyphAndSortArrowTable)
{
    THeaderFixture f;
    TImageList images(16, 16);
    f.Header->SetImages(&images);
    f.AddColumns({100, 100});
    TNodeTreeColumn *c = f.Col(1); // not the main column: glyphs sit 2 pixels further left
    TBitmap page(100, 19);
    TCanvas &canvas = *page.Canvas();
    const TRect client(2, 2, 98, 17); // W 96, H 15
    const QString text = QStringLiteral("Abc");
    const int tw = canvas.TextWidth(text) + 2;
    const int th = canvas.TextHeight(text);
    const int half = (15 - 16) / 2; // toward zero: 0

    struct Case
    {
        const char *name;
        TAlignment alignment;
        TTreeHeaderColumnLayout layout;
        bool sort, glyph;
        TPoint glyphPos, sortPos;
        int textLeft, textRight;
    };
    const int start = (96 - 16 - 3 - tw) / 2;
    const int glyphTopY = (15 - 16 - th - 3) / 2;
    const Case cases[] = {
        {"left, glyph left", taLeftJustify, TTreeHeaderColumnLayout::blGlyphLeft, false, true,
         TPoint(2 + 4 - 2, 2 + half), TPoint(), 2 + 23, 2 + 23 + tw},
        {"left, glyph left, sort", taLeftJustify, TTreeHeaderColumnLayout::blGlyphLeft, true, true,
         TPoint(2 + 4 - 2, 2 + half), TPoint(2 + 23 + tw + 3, 2 + half), 2 + 23, 2 + 23 + tw},
        {"right, glyph right, sort", taRightJustify, TTreeHeaderColumnLayout::blGlyphRight, true, true,
         TPoint(2 + 57 - 2, 2 + half), TPoint(2 + 76, 2 + half), 2 + 54 - tw, 2 + 54},
        {"right, glyph left", taRightJustify, TTreeHeaderColumnLayout::blGlyphLeft, false, true,
         TPoint(2 + 92 - tw - 3 - 16 - 2, 2 + half), TPoint(), 2 + 92 - tw, 2 + 92},
        {"centre, glyph left, sort", taCenter, TTreeHeaderColumnLayout::blGlyphLeft, true, true,
         TPoint(2 + start - 2, 2 + half), TPoint(2 + start + 19 + tw + 3, 2 + half), 2 + start + 19,
         2 + start + 19 + tw},
        {"left, glyph top", taLeftJustify, TTreeHeaderColumnLayout::blGlyphTop, false, true,
         TPoint(2 + 40 - 2, 2 + glyphTopY), TPoint(), 2 + 4, 2 + 4 + tw},
        {"left, no glyph", taLeftJustify, TTreeHeaderColumnLayout::blGlyphBottom, false, false, TPoint(), TPoint(),
         2 + 4, 2 + 4 + tw},
    };
    for (const Case &k : cases) {
        c->SetText(text);
        c->SetAlignment(k.alignment);
        c->SetLayout(k.layout);
        const TCaptionLayout l = c->LayoutCaptionAndGlyphs(canvas, client, 0x800, k.sort, k.glyph);
        if (k.glyph) {
            EXPECT_EQ(l.GlyphPos, k.glyphPos) << k.name;
        }
        if (k.sort) {
            EXPECT_EQ(l.SortGlyphPos, k.sortPos) << k.name;
        }
        EXPECT_EQ(l.TextBounds.Left, k.textLeft) << k.name;
        EXPECT_EQ(l.TextBounds.Right, k.textRight) << k.name;
    }

    // Only a sort arrow: centred.
    c->SetText(QString());
    TCaptionLayout only = c->LayoutCaptionAndGlyphs(canvas, client, 0x800, true, false);
    EXPECT_EQ(only.SortGlyphPos, TPoint(2 + 40, 2 + half));
    // A caption too wide is cut at the right margin, or at the sort arrow.
    c->SetText(QString(60, QLatin1Char('W')));
    c->SetAlignment(taLeftJustify);
    TCaptionLayout wide = c->LayoutCaptionAndGlyphs(canvas, client, 0x800, false, false);
    EXPECT_EQ(wide.TextBounds.Left, 2 + 4);
    EXPECT_EQ(wide.TextBounds.Right, 2 + 92);
    wide = c->LayoutCaptionAndGlyphs(canvas, client, 0x800, true, false);
    EXPECT_EQ(wide.SortGlyphPos.X, 2 + 76);
    EXPECT_EQ(wide.TextBounds.Right, 2 + 73);
    // The main column's glyph is not moved left.
    f.Col(0)->SetText(text);
    const TCaptionLayout main = f.Col(0)->LayoutCaptionAndGlyphs(canvas, client, 0x800, false, true);
    EXPECT_EQ(main.GlyphPos.X, 2 + 4);
    f.Header->SetImages(nullptr);
}

TEST(HeaderLayout, SortArrowOverTheImageSuppressesTheImage)
{
    THeaderFixture f;
    TImageList images(16, 16);
    TBitmap red(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images.Add(red);
    f.Header->SetImages(&images);
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoShowImages, hoVisible});
    f.AddColumns({100, 30});
    for (int i : {0, 1})
        f.Col(i)->SetImageIndex(0);
    f.Header->SetSortColumn(1);
    TBitmap page(130, 19);
    f.Header->PaintHeader(*page.Canvas(), TRect(0, 0, 130, 19), 0);
    EXPECT_TRUE(f.Col(0)->HasImage());
    EXPECT_EQ(f.Col(0)->ImageRect(), TRect(2 + 4, 2, 2 + 4 + 16, 18));
    EXPECT_FALSE(f.Col(1)->HasImage()); // the narrow sort column shows only its arrow
    // Widened, the sort column shows its image again.
    f.Col(1)->SetWidth(100);
    TBitmap wide(200, 19);
    f.Header->PaintHeader(*wide.Canvas(), TRect(0, 0, 200, 19), 0);
    EXPECT_TRUE(f.Col(1)->HasImage());
    f.Header->SetImages(nullptr);
}
