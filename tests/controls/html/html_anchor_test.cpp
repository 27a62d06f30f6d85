// Anchors: hit-testing (HitAnchor, HitAnchorIndex, HitAnchorRect, titles),
// their colours and underline while drawn, hover, focus, and the drawn looks
// of colour, highlight, error and shadow tags.

#include "html_test_util.h"

#include <gtest/gtest.h>

using namespace htmltest;

namespace {

// Renders short markup on fresh bitmap pages, then compares the hit-test results or the pixels of
// pure colours with positions added up from Width and Height on the same canvas, so the expected
// numbers follow the font. A line's text starts one pixel inside the area, which is why left edges
// begin with 1. Anchors are numbered from 1 for hits and hover but from 0 for focus. The highlight
// colours set in the looks test stay in force after the call, so that test has to put them back.
const QString Links = QStringLiteral("x <A HREF=\"u1\">link</A> y <A href=\"Cell://B2\" TITLE=\"Two\">two</A>");

TEST(HtmlAnchors, HitTestTable)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const TRect area(0, 0, 300, 40);
    // The boundaries are running sums. The blanks sit outside the A tags and belong to the plain
    // runs, so x0 to x1 and x2 to x3 cover just the anchors' own words.
    const int x0 = 1 + Width(c, QStringLiteral("x "));
    const int x1 = x0 + Width(c, QStringLiteral("link"));
    const int x2 = x1 + Width(c, QStringLiteral(" y "));
    const int x3 = x2 + Width(c, QStringLiteral("two"));
    struct Case
    {
        int x, y;
        bool hit;
        QString anchor;
        int index;
        TRect rect;
        QString title;
    };
    // No anchor in an area starting at 0 can have this rectangle, so finding it again after a miss
    // proves the old value was left alone. HitAnchorIndex, by contrast, goes to -1.
    const TRect keep(-5, -5, -5, -5);
    const Case cases[] = {
        {(x0 + x1) / 2, gh / 2, true, QStringLiteral("u1"), 1, TRect(x0, 0, x1, gh), QString()},
        {x0 + 1, gh - 2, true, QStringLiteral("u1"), 1, TRect(x0, 0, x1, gh), QString()},
        {(x2 + x3) / 2, gh / 2, true, QStringLiteral("Cell://B2"), 2, TRect(x2, 0, x3, gh), QStringLiteral("Two")},
        // On plain text, beside the line and below it: no anchor.
        {3, gh / 2, false, QStringLiteral("kept"), -1, keep, QString()},
        {(x0 + x1) / 2 + 200, gh / 2, false, QStringLiteral("kept"), -1, keep, QString()},
        {(x0 + x1) / 2, gh + 5, false, QStringLiteral("kept"), -1, keep, QString()},
    };
    for (const Case &k : cases) {
        THTMLDrawResult out;
        out.HitAnchor = QStringLiteral("kept");
        out.HitAnchorRect = keep;
        const bool hit = HitTest(c, Links, area, k.x, k.y, out);
        EXPECT_EQ(hit, k.hit) << k.x << "," << k.y;
        EXPECT_EQ(out.HitAnchor, k.anchor) << k.x << "," << k.y;
        EXPECT_EQ(out.HitAnchorIndex, k.index) << k.x << "," << k.y;
        EXPECT_EQ(out.HitAnchorRect, k.rect) << k.x << "," << k.y;
        EXPECT_EQ(out.HitTitle, k.title);
        // Both anchors are counted even when the first one is hit, so the count does not stop at
        // the hit.
        EXPECT_EQ(out.AnchorCount, 2);
    }
}

TEST(HtmlAnchors, HitRectFollowsAlignmentAndLines)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const int w = Width(c, QStringLiteral("go"));
    const TRect area(10, 20, 210, 120);
    THTMLDrawResult out;
    // Right-aligned on the second line.
    const QString text = QStringLiteral("first<BR><P ALIGN=\"RIGHT\"><A HREF=\"r\">go</A>");
    // The x is the middle of "go" when its right end touches 210, and the y is half a line into
    // the second line. The checks below mean nothing without a hit, so a miss ends the test here.
    ASSERT_TRUE(HitTest(c, text, area, 210 - w / 2, 20 + gh + gh / 2, out));
    EXPECT_EQ(out.HitAnchor, QStringLiteral("r"));
    EXPECT_EQ(out.HitAnchorRect, TRect(210 - w, 20 + gh, 210, 20 + 2 * gh));
}

TEST(HtmlAnchors, DrawnInLinkColourUnderlinedThenBaseColour)
{
    auto bmp = Page(300, 40);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const QString text = QStringLiteral("<FONT COLOR=\"clGreen\">x <A HREF=\"u\">link</A> y</FONT>");
    THTMLDrawArgs args;
    args.LinkColor = clBlue;
    THTMLDrawResult out;
    HTMLDrawText(c, text, TRect(0, 0, 300, 40), args, out);
    const int x0 = 1 + Width(c, QStringLiteral("x "));
    const int x1 = x0 + Width(c, QStringLiteral("link"));
    const TRect blue = PixelsOf(c, TRect(0, 0, 300, 40), clBlue);
    EXPECT_GE(blue.Left, x0);
    EXPECT_LE(blue.Right, x1);
    // Underlined: a blue row nearly as wide as the word.
    int longest = 0;
    // Rows are counted one at a time because the gaps between letters keep a row of glyphs short
    // of the word's width. The scan runs two rows past the line height to reach an underline just
    // below it.
    for (int y = 0; y < gh + 2; ++y)
        longest = std::max(longest, CountPixels(c, TRect(x0, y, x1, y + 1), clBlue));
    EXPECT_GE(longest, x1 - x0 - 1);
    // After the anchor the text is in the base colour (black), not the FONT colour.
    const TRect after(x1, 0, 300, gh);
    EXPECT_GT(CountPixels(c, after, clBlack), 0);
    EXPECT_EQ(CountPixels(c, after, clGreen), 0);
    // Green before the anchor shows that the FONT tag did take effect; without it, finding no
    // green after the anchor would prove nothing.
    EXPECT_GT(CountPixels(c, TRect(0, 0, x0, gh), clGreen), 0);
}

TEST(HtmlAnchors, HoverOnlyUnderlinesTheHoverAnchorInItsColour)
{
    const QString text = QStringLiteral("<A HREF=\"a\">one</A> <A HREF=\"b\">two</A>");
    struct Case
    {
        int hover;
        TColor firstColor, secondColor;
    };
    // Index 0 matches no anchor, so both words keep the link colour; 1 turns the first red and 2
    // the second.
    const Case cases[] = {{0, clBlue, clBlue}, {2, clBlue, clRed}, {1, clRed, clBlue}};
    for (const Case &k : cases) {
        auto bmp = Page(300, 40);
        TCanvas &c = *bmp->Canvas();
        const int gh = Height(c);
        THTMLDrawArgs args;
        args.HoverOnly = true;
        args.HoverAnchorIndex = k.hover;
        args.HoverTextColor = clRed;
        args.LinkColor = clBlue;
        THTMLDrawResult out;
        HTMLDrawText(c, text, TRect(0, 0, 300, 40), args, out);
        const int split = 1 + Width(c, QStringLiteral("one "));
        EXPECT_GT(CountPixels(c, TRect(0, 0, split, gh + 2), k.firstColor), 0) << k.hover;
        EXPECT_GT(CountPixels(c, TRect(split, 0, 300, gh + 2), k.secondColor), 0) << k.hover;
        // Only the hover anchor gets a full-width underline.
        const int w = Width(c, QStringLiteral("one"));
        int longest = 0;
        for (int y = 0; y < gh + 2; ++y)
            longest = std::max(longest, CountPixels(c, TRect(1, y, 1 + w, y + 1), k.firstColor));
        if (k.hover == 1) {
            EXPECT_GE(longest, w - 1);
        } else {
            EXPECT_LT(longest, w - 1);
        }
    }
}

TEST(HtmlAnchors, FocusRectangleAndFocusedHref)
{
    auto bmp = Page(300, 40);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    THTMLDrawArgs args;
    // HitTestTable reports this same anchor as index 2, so a hit index has to be lowered by one
    // before it can serve as the focus index.
    args.FocusAnchorIndex = 1; // the second anchor, zero-based
    THTMLDrawResult out;
    HTMLDrawText(c, Links, TRect(0, 0, 300, 40), args, out);
    EXPECT_EQ(out.FocusedHref, QStringLiteral("Cell://B2"));
    // The dotted frame spans the anchor widened by one pixel, from gh above the line bottom.
    const int x2 = 1 + Width(c, QStringLiteral("x ")) + Width(c, QStringLiteral("link")) + Width(c, QStringLiteral(" y "));
    const int x3 = x2 + Width(c, QStringLiteral("two"));
    int dots = 0;
    // The span is the word plus one column on each side, with about every other pixel set: a 20
    // pixel word gives 22 columns and some 11 dots, of which 20 / 2 - 1 = 9 are asked for.
    for (int x = x2 - 1; x < x3 + 1; ++x)
        dots += c.Pixels(x, 0) != clWhite;
    EXPECT_GE(dots, (x3 - x2) / 2 - 1);
    EXPECT_EQ(c.Pixels(x2 - 3, 0), clWhite);
    // The dots leave gaps in the left edge too, so either of two neighbouring rows may hold one.
    EXPECT_EQ(c.Pixels(x2 - 1, gh - 1) != clWhite || c.Pixels(x2 - 1, gh - 2) != clWhite, true);
}

TEST(HtmlLooks, ColoursHighlightErrorShadowAndBlink)
{
    struct Case
    {
        QString text;
        TColor expect;     // a colour that must appear
        TColor absent;     // a colour that must not
    };
    SetHTMLHighlightColors(clYellow, clRed);
    // clNone in the last column skips the absence check. A name without the "cl" prefix is not
    // taken as a colour here, so "red" leaves the text black.
    const Case cases[] = {
        {QStringLiteral("<FONT COLOR=\"#0000FF\">W</FONT>"), clBlue, clBlack},
        {QStringLiteral("<FONT COLOR=\"clRed\">W</FONT>"), clRed, clBlack},
        {QStringLiteral("<FONT COLOR=\"red\">W</FONT>"), clBlack, clRed},
        {QStringLiteral("<FONT BGCOLOR=\"clLime\">W</FONT>"), clLime, clNone},
        {QStringLiteral("<HI>W</HI>"), clYellow, clNone},
        {QStringLiteral("<HI>W</HI>"), clRed, clBlack},
        {QStringLiteral("<E>WW</E>"), clRed, clNone},
        {QStringLiteral("<SHAD>W</SHAD>"), clGray, clNone},
        {QStringLiteral("<BLINK>W</BLINK>"), clBlack, clNone},
    };
    for (const Case &k : cases) {
        auto bmp = Page(100, 30);
        TCanvas &c = *bmp->Canvas();
        THTMLDrawResult out;
        HTMLDrawText(c, k.text, TRect(0, 0, 100, 30), THTMLDrawArgs{}, out);
        EXPECT_GT(CountPixels(c, TRect(0, 0, 100, 30), k.expect), 0) << k.text.toStdString();
        if (k.absent != clNone) {
            EXPECT_EQ(CountPixels(c, TRect(0, 0, 100, 30), k.absent), 0) << k.text.toStdString();
        }
    }
    SetHTMLHighlightColors(clHighlight, clHighlightText);

    // Blinking text in its hidden phase takes the brush colour (white): nothing shows.
    auto bmp = Page(100, 30);
    TCanvas &c = *bmp->Canvas();
    THTMLDrawArgs hidden;
    hidden.BlinkVisible = false;
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<BLINK>W</BLINK>"), TRect(0, 0, 100, 30), hidden, out);
    EXPECT_EQ(CountPixels(c, TRect(0, 0, 100, 30), clWhite), 100 * 30);
}

TEST(HtmlLooks, ErrorUnderlineZigZagsBelowTheRun)
{
    auto bmp = Page(100, 40);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    THTMLDrawResult out;
    HTMLDrawText(c, QStringLiteral("<E>abc</E>"), TRect(0, 0, 100, 40), THTMLDrawArgs{}, out);
    const int bottom = gh; // the line box's bottom
    // Points at x multiple of 4 lie at bottom + 1, the ones at 2 mod 4 at bottom - 1.
    EXPECT_EQ(c.Pixels(4, bottom + 1), clRed);
    EXPECT_EQ(c.Pixels(6, bottom - 1), clRed);
    // The stroke from (4, gh + 1) up to (6, gh - 1) passes through (5, gh), so this pixel shows
    // that the points are joined.
    EXPECT_EQ(c.Pixels(5, bottom), clRed);
    const int right = 1 + Width(c, QStringLiteral("abc"));
    // The last stroke may run up to two columns past the word.
    EXPECT_EQ(CountPixels(c, TRect(right + 2, 0, 100, 40), clRed), 0);
}

} // namespace
