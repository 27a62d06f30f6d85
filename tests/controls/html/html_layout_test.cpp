// Layout of mini-HTML text: the sizes the tag cases measure to, line breaking
// with and without word wrap, and the two passes of a drawing call.

#include "html_test_util.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace htmltest;

namespace {

// Measures or draws small markup and compares sizes, plain text and pixels with sums of canvas
// text widths in the matching font. Measuring puts the runs into the plain text once and goes on
// past the bottom of the area, while drawing puts them in twice and stops below the area. The 2000
// pixels of room here keep the table's cases from wrapping, so extra lines there come from the
// markup itself.
const TRect Wide(0, 0, 2000, 2000);

TEST(HtmlLayout, TagCasesMeasureToTheirFontsWidths)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    using W = std::function<int()>;
    struct Case
    {
        QString text;
        W width;
        W height;
        // Breaks from BR or CR LF stand here as one "\r", while lines begun by a list or HR tag
        // leave no mark, so the number of lines can't be read from this text. Hidden text is kept
        // too.
        QString plain;
    };
    const TFontStyles bold{fsBold}, italic{fsItalic};
    // SIZE values 3 and 5 are expected as font sizes 12 and 16, while 20 is taken as it is. A
    // superscript adds a quarter of a line: with gh 16 that case measures 16 + 4 = 20. Indents
    // count towards the width: IND x="40" gives 40 plus the letter, and one list level gives 12.
    const Case cases[] = {
        {QString(), [] { return 0; }, [&] { return gh; }, QString()},
        {QStringLiteral("abc"), [&] { return Width(c, QStringLiteral("abc")); }, [&] { return gh; }, QStringLiteral("abc")},
        {QStringLiteral("a<B>b</B>c"),
         [&] { return Width(c, QStringLiteral("a")) + Width(c, QStringLiteral("b"), bold) + Width(c, QStringLiteral("c")); },
         [&] { return gh; }, QStringLiteral("abc")},
        {QStringLiteral("<I>x</I><b>y"),
         [&] { return Width(c, QStringLiteral("x"), italic) + Width(c, QStringLiteral("y"), bold); }, [&] { return gh; },
         QStringLiteral("xy")},
        // "&amp;" shows one "&"; the sweep entities become their characters.
        {QStringLiteral("a&amp;b"), [&] { return Width(c, QStringLiteral("a&b")); }, [&] { return gh; },
         QStringLiteral("a&&b")},
        {QStringLiteral("x&PERMIL;&euro;"), [&] { return Width(c, QStringLiteral("x\u2030\u20AC")); }, [&] { return gh; },
         QStringLiteral("x\u2030\u20AC")},
        {QStringLiteral("a&nbsp;b&lt;c&gt;"), [&] { return Width(c, QStringLiteral("a b<c>")); }, [&] { return gh; },
         QStringLiteral("a b<c>")},
        {QStringLiteral("a<BR>b"),
         [&] { return std::max(Width(c, QStringLiteral("a")), Width(c, QStringLiteral("b"))); }, [&] { return 2 * gh; },
         QStringLiteral("a\rb")},
        {QStringLiteral("a\r\nbb"), [&] { return Width(c, QStringLiteral("bb")); }, [&] { return 2 * gh; },
         QStringLiteral("a\rbb")},
        {QStringLiteral("<FONT SIZE=\"3\">ab</FONT>"), [&] { return Width(c, QStringLiteral("ab"), {}, 12); },
         [&] { return Height(c, 12); }, QStringLiteral("ab")},
        {QStringLiteral("<FONT SIZE=\"20\">ab</FONT>c"),
         [&] { return Width(c, QStringLiteral("ab"), {}, 20) + Width(c, QStringLiteral("c")); },
         [&] { return Height(c, 20); }, QStringLiteral("abc")},
        {QStringLiteral("<FONT size=5>ab"), [&] { return Width(c, QStringLiteral("ab"), {}, 16); },
         [&] { return Height(c, 16); }, QStringLiteral("ab")},
        {QStringLiteral("<IND x=\"40\">a"), [&] { return 40 + Width(c, QStringLiteral("a")); }, [&] { return gh; },
         QStringLiteral("a")},
        {QStringLiteral("<Z>hidden</Z>v"), [&] { return Width(c, QStringLiteral("v")); }, [&] { return gh; },
         QStringLiteral("hiddenv")},
        {QStringLiteral("a <XYZ attr=\"1\">b"),
         [&] { return Width(c, QStringLiteral("a ")) + Width(c, QStringLiteral("b")); }, [&] { return gh; },
         QStringLiteral("a b")},
        {QStringLiteral("<#tag> x"), [&] { return Width(c, QStringLiteral("#tag ")) + Width(c, QStringLiteral("x")); },
         [&] { return gh; }, QStringLiteral("#tag x")},
        // Any tag beginning with U other than <U> is a list (UL): it ends the line.
        {QStringLiteral("a<UNKNOWN>b"),
         [&] { return std::max(Width(c, QStringLiteral("a")), Width(c, QStringLiteral("b"))); }, [&] { return 2 * gh; },
         QStringLiteral("ab")},
        // A trailing blank does not count.
        {QStringLiteral("ab "), [&] { return Width(c, QStringLiteral("ab ")) - Width(c, QStringLiteral(" ")); },
         [&] { return gh; }, QStringLiteral("ab ")},
        {QStringLiteral("<UL><LI>x</UL>"), [&] { return 12 + Width(c, QStringLiteral("x")); }, [&] { return 2 * gh; },
         QStringLiteral("x")},
        {QStringLiteral("<SUP>x</SUP>y"), [&] { return Width(c, QStringLiteral("x")) + Width(c, QStringLiteral("y")); },
         [&] { return gh + gh / 4; },
         QStringLiteral("xy")},
        {QStringLiteral("a<HR>b"), [&] { return Width(c, QStringLiteral("a")); }, [&] { return 2 * gh; },
         QStringLiteral("ab")},
        // A lone "<" at the end and a tag without ">" drop the rest.
        {QStringLiteral("ab<"), [&] { return Width(c, QStringLiteral("ab")); }, [&] { return gh; }, QStringLiteral("ab")},
        {QStringLiteral("ab<B rest"), [&] { return Width(c, QStringLiteral("ab")); }, [&] { return gh; },
         QStringLiteral("ab")},
    };
    for (const Case &k : cases) {
        const THTMLDrawResult out = Measure(c, k.text, Wide);
        EXPECT_EQ(out.MaxLineWidth, k.width()) << k.text.toStdString();
        EXPECT_EQ(out.TotalHeight, k.height()) << k.text.toStdString();
        EXPECT_EQ(out.PlainText, k.plain) << k.text.toStdString();
    }
}

TEST(HtmlLayout, WordWrapBreaksBetweenWordsOnly)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const int aaa = Width(c, QStringLiteral("aaa ")), bbb = Width(c, QStringLiteral("bbb"));
    // Room for "aaa " and part of "bbb": two lines.
    const TRect area(0, 0, 1 + aaa + bbb / 2, 500);
    THTMLDrawResult out = Measure(c, QStringLiteral("aaa bbb"), area);
    EXPECT_EQ(out.TotalHeight, 2 * gh);
    // The blank that ends the first line is not counted, so the result is the wider of the two
    // bare words.
    EXPECT_EQ(out.MaxLineWidth, std::max(Width(c, QStringLiteral("aaa")), bbb));

    // Enough room: one line.
    out = Measure(c, QStringLiteral("aaa bbb"), TRect(0, 0, 2 + aaa + bbb, 500));
    EXPECT_EQ(out.TotalHeight, gh);

    // A word split by a tag stays whole, even where it does not fit.
    const int wo = Width(c, QStringLiteral("wo")), rd = Width(c, QStringLiteral("rd"), {fsBold});
    // The area has room for "wo" alone. Runs in different fonts with no blank between them are
    // still one word, so "rd" overhangs the area instead of moving down.
    out = Measure(c, QStringLiteral("wo<B>rd</B>"), TRect(0, 0, 1 + wo, 500));
    EXPECT_EQ(out.TotalHeight, gh);
    EXPECT_EQ(out.MaxLineWidth, wo + rd);

    // A single word wider than the area keeps a line of its own.
    out = Measure(c, QStringLiteral("x wwwwwwwwww y"), TRect(0, 0, 1 + Width(c, QStringLiteral("www")), 500));
    EXPECT_EQ(out.TotalHeight, 3 * gh);
    EXPECT_EQ(out.MaxLineWidth, Width(c, QStringLiteral("wwwwwwwwww ")) - Width(c, QStringLiteral(" ")));
}

TEST(HtmlLayout, WithoutWrapOneLineEndsInEllipsisAndDropsTheRest)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    THTMLDrawArgs args;
    args.WrapWords = false;
    // Room for the x and four of the twelve bold letters, so the bold run has to be cut.
    const int room = Width(c, QStringLiteral("x")) + Width(c, QStringLiteral("yyyy"), {fsBold});
    const TRect area(0, 0, 1 + room, 100);
    const THTMLDrawResult out = Measure(c, QStringLiteral("x<B>yyyyyyyyyyyy</B>zzz<BR>next"), area, args);
    EXPECT_EQ(out.TotalHeight, gh);
    // The run that overflows is kept whole in the plain text; "zzz" and what follows the BR are
    // gone.
    EXPECT_EQ(out.PlainText, QStringLiteral("xyyyyyyyyyyyy"));
    // The width is that of the uncut run, so it is larger than the room and can't serve as the
    // width of what is visible.
    EXPECT_EQ(out.MaxLineWidth, Width(c, QStringLiteral("x")) + Width(c, QStringLiteral("yyyyyyyyyyyy"), {fsBold}));

    // Drawn: the visible part ends in "..." inside the area.
    auto wide = Page(300, 40);
    TCanvas &w = *wide->Canvas();
    THTMLDrawResult drawn;
    HTMLDrawText(w, QStringLiteral("x<B>yyyyyyyyyyyy</B>zzz"), area, args, drawn);
    const TRect ink = PixelsOf(w, TRect(0, 0, 300, 40), clBlack);
    EXPECT_LT(ink.Right, area.Right);
    // The dots end within two letters of the edge, so the cut is not made much earlier than
    // needed.
    EXPECT_GT(ink.Right, area.Right - Width(w, QStringLiteral("yy"), {fsBold}));
}

TEST(HtmlLayout, DrawingStopsBelowTheAreaMeasuringDoesNot)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    const QString text = QStringLiteral("1<BR>2<BR>3<BR>4<BR>5");
    // One pixel more than two lines: with gh 16 the area is 33 high, measuring gives 80, and
    // drawing has to end from 32 to 79, whether or not the partly visible third line is counted.
    const TRect area(0, 0, 100, 2 * gh + 1);
    EXPECT_EQ(Measure(c, text, area).TotalHeight, 5 * gh);
    THTMLDrawResult out;
    HTMLDrawText(c, text, area, THTMLDrawArgs{}, out);
    EXPECT_LT(out.TotalHeight, 5 * gh);
    EXPECT_GE(out.TotalHeight, 2 * gh);
}

TEST(HtmlLayout, ParagraphAlignmentHoldsForFollowingLines)
{
    auto bmp = Page(300, 100);
    TCanvas &c = *bmp->Canvas();
    const int gh = Height(c);
    THTMLDrawResult out;
    // The closing P starts a new line but does not end the alignment, so "cd" is also set to the
    // right.
    HTMLDrawText(c, QStringLiteral("<P ALIGN=\"RIGHT\">ab</P>cd"), TRect(0, 0, 300, 100), THTMLDrawArgs{}, out);
    // Both lines end at the right edge.
    const TRect line1 = PixelsOf(c, TRect(0, 0, 300, gh), clBlack);
    const TRect line2 = PixelsOf(c, TRect(0, gh, 300, 2 * gh), clBlack);
    EXPECT_GT(line1.Left, 250);
    EXPECT_GT(line2.Left, 250);
    EXPECT_LE(line1.Right, 299);
    // Column 299 is the last one on the page; a letter's own side margin may keep its ink up to
    // two columns short of it.
    EXPECT_GE(line2.Right, 299 - 2);

    auto centred = Page(300, 100);
    TCanvas &cc = *centred->Canvas();
    HTMLDrawText(cc, QStringLiteral("<P ALIGN=\"CENTER\">mm"), TRect(0, 0, 300, 100), THTMLDrawArgs{}, out);
    const TRect ink = PixelsOf(cc, TRect(0, 0, 300, gh), clBlack);
    const int mid = (ink.Left + ink.Right) / 2;
    EXPECT_NEAR(mid, 150, 4);
}

TEST(HtmlLayout, PlainRunsDrawLikeTheCanvas)
{
    // Runs are drawn straight through the painter; the pixels are those the
    // canvas's own DrawText gives at the run's place.
    for (const QString &word : {QStringLiteral("Wg"), QStringLiteral("abc xyz"), QStringLiteral("1234567")}) {
        auto html = Page(120, 30);
        auto plain = Page(120, 30);
        THTMLDrawResult out;
        // Both rounds paint the same page with no clearing between them, so a second run placed
        // even one pixel off would leave extra ink and fail the comparison.
        for (int round = 0; round < 2; ++round) // the second time from the caches
            HTMLDrawText(*html->Canvas(), word, TRect(0, 0, 120, 30), THTMLDrawArgs{}, out);
        TCanvas &p = *plain->Canvas();
        p.Brush()->SetStyle(bsClear);
        p.DrawText(word, TRect(1, 0, 120, Height(p)), DT_SINGLELINE | DT_BOTTOM | DT_EXTERNALLEADING | DT_NOPREFIX);
        EXPECT_TRUE(html->Image() == plain->Image()) << word.toStdString();
    }
}

TEST(HtmlLayout, CanvasStateIsRestored)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    c.Pen()->SetColor(clGreen);
    c.Pen()->SetWidth(3);
    c.Brush()->SetColor(clYellow);
    // This is a copy, since c.Font() points at the live font and comparing that with itself would
    // prove nothing.
    const TFont font = *c.Font();
    THTMLDrawResult out;
    // No tag here is closed, so the state has to be put back by the call itself and not by closing
    // tags.
    HTMLDrawText(c,
                 QStringLiteral("<FONT FACE=\"Courier New\" SIZE=\"14\" COLOR=\"clRed\" BGCOLOR=\"clBlue\"><B><I>x"
                                "<R a=\"90\">y<P BGCOLOR=\"#00FF00\">z<HI>w<E>e"),
                 TRect(0, 0, 300, 100), THTMLDrawArgs{}, out);
    EXPECT_TRUE(*c.Font() == font);
    EXPECT_EQ(c.Pen()->Color(), clGreen);
    EXPECT_EQ(c.Pen()->Width(), 3);
    EXPECT_EQ(c.Brush()->Color(), clYellow);
    EXPECT_EQ(c.Brush()->Style(), bsSolid);
}

TEST(HtmlLayout, OutputsAreResetButHitAnchorIsKept)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    THTMLDrawResult out;
    out.HitAnchor = QStringLiteral("before");
    out.HitAnchorRect = TRect(1, 2, 3, 4);
    out.PlainText = QStringLiteral("old");
    out.HitAnchorIndex = 7;
    out.HitControlID = QStringLiteral("old");
    HTMLDrawText(c, QStringLiteral("plain"), TRect(0, 0, 200, 50), THTMLDrawArgs{}, out);
    EXPECT_EQ(out.HitAnchor, QStringLiteral("before"));
    EXPECT_EQ(out.HitAnchorRect, TRect(1, 2, 3, 4));
    // A caller that reuses its result has to go by the index, since the anchor's text and
    // rectangle may still be those of an earlier hit.
    EXPECT_EQ(out.HitAnchorIndex, -1);
    // An ID left from an earlier hit would otherwise turn the next hit test into a lookup by ID.
    EXPECT_TRUE(out.HitControlID.isEmpty());
    // Drawing runs both passes, and each adds its runs.
    EXPECT_EQ(out.PlainText, QStringLiteral("plainplain"));
}

} // namespace
