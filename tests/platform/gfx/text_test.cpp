/*
 * Checks text measuring and drawing on TCanvas by comparing results with the canvas's own widths
 * and heights, or with Qt's. Measuring tests pass DT_CALCRECT to DrawText, which rewrites the
 * rectangle it is given, so they start from a fresh one. Drawing tests paint on a white page from
 * Page and then either reduce the pixels to bounds with InkOf or compare whole images. Tests share
 * no bitmaps, and where two drawings are compared each gets a new page, so ink from one cannot
 * reach the other.
 */
#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/font_face.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

// Text geometry is checked against the canvas's own measurements, never
// against fixed pixel counts: the installed fonts decide the numbers.

namespace {

// Starts inverted, so the first pixel found sets all four sides through min and max. A blank page
// keeps left and top at INT_MAX and right and bottom at -1, and would pass checks such as "left >=
// a" and "right < b"; Any() tells that case apart.
struct Ink
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1; // inclusive extents of text pixels
    bool Any() const { return right >= 0; }
};

// Bounds of every pixel that is not the background colour.
Ink InkOf(TCanvas &c, int w, int h, TColor background = clWhite)
{
    // The comparison is exact, so a pixel blended between text and background would count as ink
    // too.
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Pixels(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// Callers hold the returned bitmap for as long as they use its canvas. The font is set here so
// that two pages drawn in one test differ only by what the test changes.
std::unique_ptr<TBitmap> Page(int w, int h)
{
    auto bmp = std::make_unique<TBitmap>(w, h); // white
    TCanvas &c = *bmp->Canvas();
    c.Font()->SetName(QStringLiteral("Verdana"));
    c.Font()->SetSize(8);
    c.Font()->SetColor(clBlack);
    // A clear brush keeps DrawText from filling the cell behind the glyphs, which leaves the
    // glyphs and their underlines as the only ink.
    c.Brush()->SetStyle(bsClear);
    return bmp;
}

} // namespace

TEST(CanvasText, CalcRectWithWordBreakCountsTheLines)
{
    // The page may be smaller than the text, because measuring depends on the font and the
    // rectangle and not on the bitmap's size.
    auto bmp = Page(10, 10);
    TCanvas &c = *bmp->Canvas();
    const int lineH = c.TextHeight(QStringLiteral("Ag"));
    const QString text = QStringLiteral("Alpha beta");
    const int wAlpha = c.TextWidth(QStringLiteral("Alpha"));
    const int wAll = c.TextWidth(text);

    struct Case { int width; int lines; int right; };
    // The first width lies halfway between one word and both: with "Alpha" 30 wide and the whole
    // text 56, it is 30 + 26 / 2 = 43. The expected right side is then the wider of the two words,
    // so the blank at the break adds nothing.
    const Case cases[] = {
        {wAlpha + (wAll - wAlpha) / 2, 2, std::max(wAlpha, c.TextWidth(QStringLiteral("beta")))}, // needs two
        {wAll, 1, wAll},                                                                       // fits exactly
        {wAll + 50, 1, wAll},                                                                  // narrows to the text
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.width);
        // The rectangle has no height, so the bottom must come from the call; the offset of 3 and
        // 4 shows that the top left corner stays where it was.
        TRect r = Rect(3, 4, 3 + k.width, 4);
        const int h = c.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_EQ(h, k.lines * lineH);
        EXPECT_EQ(r.Top, 4);
        EXPECT_EQ(r.Bottom - r.Top, k.lines * lineH);
        EXPECT_EQ(r.Right - r.Left, k.right);
    }
    EXPECT_EQ(InkOf(c, 10, 10).Any(), false); // measuring draws nothing
}

TEST(CanvasText, LineBreaksAndLongWords)
{
    auto bmp = Page(10, 10);
    TCanvas &c = *bmp->Canvas();
    const int lineH = c.TextHeight(QStringLiteral("A"));
    // Turns a measured height into a number of lines: 52 pixels at a line height of 13 give 4. It
    // works on a rectangle of its own, so calls do not affect each other.
    const auto lines = [&](const QString &text, int width, unsigned flags) {
        TRect r = Rect(0, 0, width, 0);
        return c.DrawText(text, r, flags | DT_CALCRECT) / lineH;
    };
    const int wide = 1000;
    // "\r\n" is one break, and a lone "\n" or "\r" is one each: three breaks, four lines. Counting
    // "\r\n" as two would give five.
    EXPECT_EQ(lines(QStringLiteral("one\r\ntwo\nthree\rfour"), wide, 0), 4);
    EXPECT_EQ(lines(QStringLiteral("one\r\ntwo"), wide, DT_SINGLELINE), 1);
    EXPECT_EQ(lines(QStringLiteral("a b c"), 0, DT_WORDBREAK), 3); // zero width: one word per line

    // A word wider than the rectangle stays whole, unless the layout is an edit control's.
    const QString word = QStringLiteral("Unbreakableword");
    // The division rounds down, so three pieces of this width never exceed the word. An edit
    // control's layout therefore needs at least three lines, and more if the glyphs do not divide
    // evenly.
    const int narrow = c.TextWidth(word) / 3;
    TRect r = Rect(0, 0, narrow, 0);
    EXPECT_EQ(c.DrawText(word, r, DT_CALCRECT | DT_WORDBREAK), lineH);
    // Measuring may widen the rectangle as well as narrow it: here the right side moves out to
    // hold the unbroken word.
    EXPECT_EQ(r.Width(), c.TextWidth(word));
    EXPECT_GE(lines(word, narrow, DT_WORDBREAK | DT_EDITCONTROL), 3);

    TRect empty = Rect(5, 5, 50, 5);
    // Empty text has no lines at all, not one blank line: the height is 0 and the right side falls
    // back from 50 to the left side at 5.
    EXPECT_EQ(c.DrawText(QString(), empty, DT_CALCRECT | DT_WORDBREAK), 0);
    EXPECT_EQ(empty, Rect(5, 5, 5, 5));
}

TEST(CanvasText, PrefixCharacters)
{
    auto bmp = Page(10, 10);
    TCanvas &c = *bmp->Canvas();
    // The expected result is given as the text that remains visible, and the two are compared by
    // width.
    struct Case { const char *text; unsigned flags; const char *shown; };
    // In "a&&&b" the first two ampersands make one literal "&" and the third marks the "b" and
    // takes no room, leaving "a&b". An ampersand at the very end has nothing to mark and is
    // dropped.
    const Case cases[] = {
        {"Save && close", 0, "Save & close"},
        {"&Open", 0, "Open"},
        {"a&&&b", 0, "a&b"},
        {"Save && close", DT_NOPREFIX, "Save && close"},
        {"end&", 0, "end"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        TRect r = Rect(0, 0, 0, 0);
        c.DrawText(QString::fromLatin1(k.text), r, DT_CALCRECT | DT_SINGLELINE | k.flags);
        EXPECT_EQ(r.Width(), c.TextWidth(QString::fromLatin1(k.shown)));
    }
}

TEST(CanvasText, PrefixUnderlinesTheNextCharacterOnly)
{
    // copy() makes a deep copy of the pixels, since the bitmap is destroyed when the lambda
    // returns.
    const auto draw = [](const QString &text, unsigned flags) {
        auto bmp = Page(60, 30);
        bmp->Canvas()->DrawText(text, Rect(2, 2, 60, 30), DT_SINGLELINE | flags);
        return bmp->Image().copy();
    };
    // This is the reference image: the same two glyphs with no prefix handling. The marked text
    // may differ from it only by the underline, the hidden prefix not at all, and the escaped one
    // by a visible "&".
    const QImage plain = draw(QStringLiteral("WW"), DT_NOPREFIX);
    const QImage marked = draw(QStringLiteral("&WW"), 0);
    const QImage escaped = draw(QStringLiteral("W&&W"), 0);
    const QImage hidden = draw(QStringLiteral("&WW"), DT_HIDEPREFIX);
    EXPECT_NE(marked, plain);
    EXPECT_EQ(hidden, plain);
    EXPECT_NE(escaped, plain);

    // The underline sits below the glyphs, under the first letter only.
    auto bmp = Page(60, 30);
    TCanvas &c = *bmp->Canvas();
    const int wW = c.TextWidth(QStringLiteral("W"));
    int underlineRow = -1;
    // Looks for the topmost row where the two images differ. The break leaves only the inner loop;
    // the test of underlineRow in the outer condition ends the search.
    for (int y = 0; y < 30 && underlineRow < 0; ++y)
        for (int x = 0; x < 60; ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                underlineRow = y;
                break;
            }
    ASSERT_GE(underlineRow, 0);
    // The text starts at x = 2, so with a "W" 9 wide the underline may cover columns 2 to 10. A
    // difference further right would mean the second letter was marked too.
    for (int x = 0; x < 60; ++x)
        if (marked.pixel(x, underlineRow) != plain.pixel(x, underlineRow)) {
            EXPECT_GE(x, 2);
            EXPECT_LT(x, 2 + wW);
        }
}

TEST(CanvasText, EllipsisShortensToTheWidth)
{
    auto bmp = Page(200, 30);
    TCanvas &c = *bmp->Canvas();
    const QString text = QStringLiteral("A rather long caption that does not fit");
    // The room is measured from the start of the same text, so it is too narrow for the whole
    // caption yet has space for more than the dots.
    const int width = c.TextWidth(QStringLiteral("A rather long"));

    for (unsigned ellipsis : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS}) {
        SCOPED_TRACE(ellipsis);
        TRect r = Rect(0, 0, width, 0);
        c.DrawText(text, r, DT_CALCRECT | DT_SINGLELINE | ellipsis);
        // How many characters survive depends on the font, so only limits are checked: no wider
        // than the room, and wider than the dots alone, which means some of the text is kept.
        EXPECT_LE(r.Width(), width);
        EXPECT_GT(r.Width(), c.TextWidth(QStringLiteral("...")));
    }
    TRect fits = Rect(0, 0, 1000, 0);
    c.DrawText(QStringLiteral("short"), fits, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(fits.Width(), c.TextWidth(QStringLiteral("short"))); // untouched when it fits

    // A path keeps its file name.
    const QString path = QStringLiteral("C:\\Programs\\Vendor\\Product\\settings.xml");
    // The room holds the dots, the file name and a few characters of the front, so shortening
    // never has to reach into the name.
    TRect p = Rect(0, 0, c.TextWidth(QStringLiteral("C:\\Pr...\\settings.xml")), 0);
    c.DrawText(path, p, DT_CALCRECT | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    EXPECT_GE(p.Width(), c.TextWidth(QStringLiteral("...\\settings.xml")));

    // Drawn without clipping, the shortened text still ends inside the rectangle.
    c.DrawText(text, Rect(10, 5, 10 + width, 25), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    // With a clip, ink would stay inside even if the text were not shortened. DT_NOCLIP makes this
    // check depend on the ellipsis alone.
    const Ink ink = InkOf(c, 200, 30);
    ASSERT_TRUE(ink.Any());
    EXPECT_LT(ink.right, 10 + width);
}

TEST(CanvasText, AlignmentAndVerticalCentre)
{
    const QString s = QStringLiteral("Wg");
    auto probe = Page(10, 10);
    const int w = probe->Canvas()->TextWidth(s);
    const int h = probe->Canvas()->TextHeight(s);
    const TRect box = Rect(0, 0, 100, 40);
    {
        auto bmp = Page(100, 40);
        TCanvas &c = *bmp->Canvas();
        const int ret = c.DrawText(s, box, DT_SINGLELINE | DT_RIGHT | DT_VCENTER);
        // DrawText returns the distance from the top of the box to the bottom of the text, not the
        // text height. With h = 13 that is (40 - 13) / 2 + 13 = 26.
        EXPECT_EQ(ret, (40 - h) / 2 + h);
        const Ink ink = InkOf(c, 100, 40);
        // Ink is held to limits, not exact positions, because a glyph need not fill its advance
        // width or the line height.
        EXPECT_GE(ink.left, 100 - w);
        EXPECT_GE(ink.top, (40 - h) / 2);
        EXPECT_LT(ink.bottom, (40 - h) / 2 + h);
    }
    {
        auto bmp = Page(100, 40);
        TCanvas &c = *bmp->Canvas();
        c.DrawText(s, box, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
        const Ink ink = InkOf(c, 100, 40);
        // Half of the spare width goes to the left: with w = 17 the text takes columns 41 to 57.
        // Both sides are checked, as either alone would also accept text pushed to the other side.
        EXPECT_GE(ink.left, (100 - w) / 2);
        EXPECT_LT(ink.right, (100 - w) / 2 + w);
        EXPECT_GE(ink.top, 40 - h);
    }
}

TEST(CanvasText, DrawTextClipsUnlessNoClip)
{
    for (bool noClip : {false, true}) {
        auto bmp = Page(120, 20);
        TCanvas &c = *bmp->Canvas();
        c.DrawText(QStringLiteral("WWWWWWWW"), Rect(0, 0, 20, 20), DT_SINGLELINE | (noClip ? DT_NOCLIP : 0));
        // One comparison covers both passes: eight letters "W" are far wider than 20 pixels, so
        // ink reaches column 20 exactly when clipping is off.
        EXPECT_EQ(InkOf(c, 120, 20).right >= 20, noClip);
    }
}

TEST(CanvasText, ExpandTabsGoToTheNextStop)
{
    auto bmp = Page(10, 10);
    TCanvas &c = *bmp->Canvas();
    // A tab stop is eight average character widths. "a" is narrower than that, so "b" begins at
    // the first stop and the total is one stop plus the width of "b", whatever the width of "a".
    const int stop = 8 * QFontMetrics(c.Font()->ToQFont()).averageCharWidth();
    TRect r = Rect(0, 0, 0, 0);
    c.DrawText(QStringLiteral("a\tb"), r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    EXPECT_EQ(r.Width(), stop + c.TextWidth(QStringLiteral("b")));
}

TEST(CanvasText, TextOutBackgroundFollowsTheBrush)
{
    auto bmp = Page(60, 20);
    TCanvas &c = *bmp->Canvas();
    // Page leaves the brush clear, and the fill below needs a solid one: the test relies on
    // SetColor making the brush solid again, here and for yellow further down. The red ground
    // tells untouched pixels from filled ones.
    c.Brush()->SetColor(clRed);
    c.FillRect(Rect(0, 0, 60, 20));

    c.Brush()->SetStyle(bsClear); // transparent background: only glyph pixels change
    c.TextOut(2, 2, QStringLiteral("ab"));
    // TextOut moves the pen to the end of the text's advance and keeps it at the y of the call.
    EXPECT_EQ(c.PenPos(), TPoint(2 + c.TextWidth(QStringLiteral("ab")), 2));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_TRUE(c.Pixels(x, y) == clRed || c.Pixels(x, y) == clBlack) << x << "," << y;

    c.Brush()->SetColor(clYellow); // opaque: the text cell is filled
    c.TextOut(30, 2, QStringLiteral("i"));
    // The corner of the text cell is filled, while the first column after its advance keeps the
    // red ground, so the fill is exactly as wide as the text.
    EXPECT_EQ(c.Pixels(30, 2), clYellow);
    EXPECT_EQ(c.Pixels(30 + c.TextWidth(QStringLiteral("i")), 2), clRed);

    // The brush is still solid yellow here, so only the background mode can keep the corner at x =
    // 45 red.
    c.SetBkMode(TRANSPARENT); // transparent even with a solid brush
    c.TextOut(45, 2, QStringLiteral("i"));
    EXPECT_EQ(c.Pixels(45, 2), clRed);
}

TEST(CanvasText, TextRectClipsAndFillsItsRectangle)
{
    auto bmp = Page(60, 20);
    TCanvas &c = *bmp->Canvas();
    c.Brush()->SetColor(clYellow);
    // The rectangle and the text position are separate arguments: the fill must cover all 20 rows
    // although the text starts at row 2.
    c.TextRect(Rect(0, 0, 8, 20), 0, 2, QStringLiteral("WWWWW"));
    for (int y = 0; y < 20; ++y) {
        // The right side is exclusive: column 7 is the last one inside and column 8 must stay
        // white. Column 0 may hold either fill or glyph, so it only has to differ from white.
        EXPECT_EQ(c.Pixels(8, y), clWhite);
        EXPECT_NE(c.Pixels(0, y), clWhite);
    }
    EXPECT_EQ(c.Pixels(7, 19), clYellow);
    EXPECT_FALSE(c.HasClip()); // its clip does not stay behind
}

TEST(CanvasText, FontChangesApplyToTheNextCall)
{
    auto bmp = Page(10, 10);
    TCanvas &c = *bmp->Canvas();
    const int small = c.TextWidth(QStringLiteral("Hello"));
    // The font is changed in place on the canvas, so a width remembered from the old size would
    // fail the next check.
    c.Font()->SetSize(16);
    EXPECT_GT(c.TextWidth(QStringLiteral("Hello")), small);
    c.Font()->SetStyle({fsBold});
    // Bold and regular are both measured at size 16, so the style is the only difference between
    // them.
    const int bold = c.TextWidth(QStringLiteral("Hello"));
    c.Font()->SetStyle({});
    EXPECT_GT(bold, c.TextWidth(QStringLiteral("Hello")));
}

namespace {

// Measuring from the advance table must agree with Qt laying the text out in
// the same font, or word breaks and alignment would drift from the drawing.
TEST(CanvasText, TableWidthsAgreeWithLaidOutText)
{
    // The samples include pairs that fonts often kern, letter groups that may form ligatures,
    // blanks at both ends and a no-break space, where adding up single advances could differ from
    // a laid-out line.
    const QString samples[] = {
        QStringLiteral("c3:500000"), QStringLiteral("Temperature AV Wa To"), QStringLiteral("fi fl ffi"),
        QStringLiteral("äöü ÄÖÜ ß é ñ ©®"), QStringLiteral("  leading and trailing  "), QStringLiteral("WWWWiiii1111"),
        QStringLiteral("a\u00A0b"), QStringLiteral("x & y < z > w"),
    };
    struct FontCase
    {
        const char *Name;
        int Size;
        TFontStyles Style;
    };
    const FontCase fonts[] = {{"Verdana", 8, {}},       {"Tahoma", 8, {fsBold}},      {"Arial", 11, {fsItalic}},
                              {"Segoe UI", 9, {}},       {"Courier New", 10, {}},       {"Verdana", 8, {fsUnderline}}};
    for (const FontCase &f : fonts) {
        auto bmp = Page(10, 10);
        TCanvas &c = *bmp->Canvas();
        c.Font()->SetName(QString::fromLatin1(f.Name));
        c.Font()->SetSize(f.Size);
        c.Font()->SetStyle(f.Style);
        // Built from the same QFont as the canvas's font. If a family is not installed, both sides
        // measure Qt's substitute and the comparison still holds.
        const QFontMetrics fm(c.Font()->ToQFont());
        // The Latin-1 samples are measured from the table, not laid out.
        EXPECT_TRUE(TFontFace::For(*c.Font())->FromTable(samples[3]));
        for (const QString &s : samples) {
            SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(QLatin1String(f.Name)).arg(f.Size).arg(s).toStdString());
            EXPECT_EQ(c.TextWidth(s), fm.horizontalAdvance(s));
            // DT_NOPREFIX is needed for the sample with "&", which would otherwise lose that
            // character and measure narrower than Qt's width.
            TRect r = Rect(0, 0, 0, 0);
            c.DrawText(s, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
            EXPECT_EQ(r.Width(), fm.horizontalAdvance(s));
        }
        // Text outside Latin-1 is measured by Qt itself.
        const QString greek = QStringLiteral("αβγ δ");
        EXPECT_EQ(c.TextWidth(greek), fm.horizontalAdvance(greek));
    }
}

} // namespace

namespace {

// A single line drawn into a rectangle never leaves it, whether it fits
// (drawn without a clip of its own) or runs past a side (clipped there); a
// line that fits looks as it does drawn without any clip.
TEST(CanvasText, ALineStaysInItsRectangleAndAFittingOneIsWhole)
{
    struct Case
    {
        const char *name;
        const char *text;
        unsigned flags;
        bool italic;
        TRect box;
    };
    const Case cases[] = {
        {"fits", "jig Wy", 0, false, Rect(10, 10, 90, 40)},
        {"fits in italics", "fffW", 0, true, Rect(10, 10, 90, 40)},
        {"italics at the right side", "fffW", DT_RIGHT, true, Rect(10, 10, 90, 40)},
        {"runs past the right side", "Wide wide wide wide text", 0, false, Rect(10, 10, 60, 40)},
        {"centred and wider than the box", "Wide wide wide wide text", DT_CENTER, false, Rect(40, 10, 80, 40)},
        {"right-aligned and wider", "Wide wide wide wide text", DT_RIGHT, false, Rect(40, 10, 80, 40)},
        {"taller than the box", "jig Wy", 0, false, Rect(10, 10, 90, 16)},
        {"a box cut through the baseline", "jig Wy", DT_VCENTER | DT_SINGLELINE, false, Rect(10, 10, 90, 18)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The page reaches past every box on all sides, so ink that leaves a box lands on the page
        // where InkOf can see it.
        const auto draw = [&](unsigned extra) {
            auto bmp = Page(140, 60);
            bmp->Canvas()->Font()->SetStyle(k.italic ? TFontStyles{fsItalic} : TFontStyles{});
            TRect r = k.box;
            bmp->Canvas()->DrawText(QString::fromLatin1(k.text), r, k.flags | extra);
            return bmp;
        };
        auto clipped = draw(0);
        const Ink ink = InkOf(*clipped->Canvas(), 140, 60);
        ASSERT_TRUE(ink.Any());
        EXPECT_GE(ink.left, k.box.Left);
        EXPECT_GE(ink.top, k.box.Top);
        // Ink bounds are inclusive and the right and bottom of a box are exclusive, hence "less
        // than" here and "greater or equal" above.
        EXPECT_LT(ink.right, k.box.Right);
        EXPECT_LT(ink.bottom, k.box.Bottom);
        auto free = draw(DT_NOCLIP);
        const Ink whole = InkOf(*free->Canvas(), 140, 60);
        // Whether a line fits is decided from the ink of the unclipped drawing, not from its
        // measured width, because slanted glyphs can reach beyond their advance. If it does not
        // fit, the two images may differ and only the bounds above apply.
        const bool fits = whole.left >= k.box.Left && whole.top >= k.box.Top && whole.right < k.box.Right &&
                          whole.bottom < k.box.Bottom;
        if (fits) {
            EXPECT_EQ(clipped->Image(), free->Image()) << "a line that fits lost ink";
        }
    }
}

// A word kept whole (DT_KEEPWORDS) and wider than its room: one line, never
// broken (an edit control's layout would break it and leave its last line
// out), and cut through a glyph, so that the cut shows. At every room from
// one digit to the whole number less a pixel, the glyph the cut reaches
// keeps part of its ink and loses part: cut between two glyphs, 100000000
// would show as a whole-looking 1000000.
TEST(CanvasText, AWordKeptWholeIsCutThroughAGlyphSoTheCutShows)
{
    const QString number = QStringLiteral("100000000");
    struct Case
    {
        const char *name;
        unsigned flags;
    };
    const Case cases[] = {
        {"one line", DT_SINGLELINE},
        {"word break of an edit control", DT_WORDBREAK | DT_EDITCONTROL},
        {"word break", DT_WORDBREAK},
        {"right-aligned", DT_SINGLELINE | DT_RIGHT},
        {"centred, word break", DT_WORDBREAK | DT_EDITCONTROL | DT_CENTER},
    };
    constexpr int left = 20, top = 5, height = 40;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto probe = Page(10, 10);
        const int full = probe->Canvas()->TextWidth(number);
        const int lineH = probe->Canvas()->TextHeight(number);
        // Where each digit's advance starts and ends, the text drawn at x.
        const auto edges = [&](int x) {
            std::vector<int> at;
            for (qsizetype k = 0; k <= number.size(); ++k)
                at.push_back(x + probe->Canvas()->TextWidth(number.left(k)));
            return at;
        };
        // Stepping a pixel at a time includes the rooms that end exactly between two digits, where
        // an ordinary clip would leave the last digit whole.
        for (int room = probe->Canvas()->TextWidth(QStringLiteral("1")); room < full; ++room) {
            SCOPED_TRACE(room);
            const TRect box = Rect(left, top, left + room, top + height);
            // Laid out on one line: a broken word's pieces each look whole.
            TRect calc = box;
            // calc is a copy because measuring rewrites it, while box is still needed for drawing.
            // One line height means that the number was not broken, even with the word break
            // flags.
            EXPECT_EQ(probe->Canvas()->DrawText(number, calc, k.flags | DT_KEEPWORDS | DT_CALCRECT), lineH);
            const auto draw = [&](unsigned extra) {
                auto bmp = Page(200, 60);
                bmp->Canvas()->DrawText(number, box, k.flags | DT_KEEPWORDS | extra);
                return bmp;
            };
            auto cut = draw(0);
            auto whole = draw(DT_NOCLIP);
            // Repeats the alignment to find where the uncut number starts. Centred text wider than
            // the room starts left of it: with full = 63 and room = 20, -43 / 2 truncates to -21,
            // so x is 20 - 21 = -1.
            const int x = (k.flags & DT_RIGHT) ? box.Right - full
                          : (k.flags & DT_CENTER) ? box.Left + (room - full) / 2 : box.Left;
            const std::vector<int> at = edges(x);
            // The ink of each digit, drawn whole and as cut.
            const QImage cutImage = cut->Image().convertToFormat(QImage::Format_RGB32);
            const QImage wholeImage = whole->Image().convertToFormat(QImage::Format_RGB32);
            // Ink pixels per digit: all counts the unclipped drawing, shown the cut one. A digit
            // is whole when the two are equal.
            std::vector<int> shown(size_t(number.size()), 0), all(size_t(number.size()), 0);
            int outside = 0;
            for (int y = 0; y < cutImage.height(); ++y)
                for (int px = 0, d = 0; px < cutImage.width(); ++px) {
                    const bool inkCut = (cutImage.pixel(px, y) & 0xFFFFFF) != 0xFFFFFF;
                    const bool inkWhole = (wholeImage.pixel(px, y) & 0xFFFFFF) != 0xFFFFFF;
                    if (inkCut && !(px >= box.Left && px < box.Right && y >= box.Top && y < box.Bottom))
                        ++outside;
                    // A loop and not a single step, because when x is negative several digits can
                    // end before column 0. d only grows along a row and starts again at 0 on the
                    // next.
                    while (d < int(number.size()) && px >= at[size_t(d) + 1])
                        ++d;
                    // Columns before the first digit or after the last belong to no digit and are
                    // not counted.
                    if (d < int(number.size()) && px >= at[size_t(d)]) {
                        all[size_t(d)] += inkWhole ? 1 : 0;
                        shown[size_t(d)] += inkCut ? 1 : 0;
                    }
                }
            EXPECT_EQ(outside, 0) << "pixels of ink outside the room";
            // The outermost digits that show on each side the text runs past.
            int last = -1, first = -1;
            for (size_t d = 0; d < shown.size(); ++d)
                if (shown[d] > 0) {
                    if (first < 0)
                        first = int(d);
                    last = int(d);
                }
            // Also ensures that first and last are valid indexes below, since both are set as soon
            // as one digit shows.
            ASSERT_GE(last, 0) << "nothing of the number shows";
            // Each side is checked only if the text runs past it. Right-aligned text ends exactly
            // at box.Right and is cut only on the left; left-aligned text only on the right;
            // centred text usually on both, but only on the right when it is one pixel too wide.
            if (x + full > box.Right) {
                // With digits 7 wide and a room of 14, a clip at the edge would show "10" with
                // both digits complete and equal counts. Strictly less ink requires the cut to
                // fall inside the last digit that shows.
                EXPECT_LT(shown[size_t(last)], all[size_t(last)])
                    << "cut after digit " << last + 1 << " whole: " << number.left(last + 1).toStdString()
                    << " looks whole";
            }
            if (x < box.Left) {
                EXPECT_LT(shown[size_t(first)], all[size_t(first)])
                    << "cut before digit " << first + 1 << " whole: " << number.mid(first).toStdString()
                    << " looks whole";
            }
        }
    }
}

// Text that fits its room draws the same kept whole or not, its cut marked
// or not; so do words that each fit, broken at their blanks.
TEST(CanvasText, KeepingWordsWholeChangesNothingThatFits)
{
    const QString text = QStringLiteral("Object Type Name");
    auto probe = Page(10, 10);
    const int word = probe->Canvas()->TextWidth(QStringLiteral("Object"));
    for (const unsigned flags : {unsigned(DT_SINGLELINE), unsigned(DT_WORDBREAK | DT_EDITCONTROL), unsigned(DT_WORDBREAK | DT_EDITCONTROL | DT_CENTER)}) {
        SCOPED_TRACE(flags);
        const TRect box = Rect(10, 5, 10 + ((flags & DT_SINGLELINE) ? 150 : word + 6), 60);
        auto plain = Page(200, 70);
        plain->Canvas()->DrawText(text, box, flags);
        auto kept = Page(200, 70);
        kept->Canvas()->DrawText(text, box, flags | DT_KEEPWORDS);
        EXPECT_TRUE(plain->Image() == kept->Image()) << "the text kept whole draws otherwise";
        // DT_MARKCUT is added on top of DT_KEEPWORDS and compared with the same plain image, so
        // each flag has to leave fitting text unchanged down to the pixel.
        auto marked = Page(200, 70);
        marked->Canvas()->DrawText(text, box, flags | DT_KEEPWORDS | DT_MARKCUT);
        EXPECT_TRUE(plain->Image() == marked->Image()) << "the text whose cut is marked draws otherwise";
    }
}

} // namespace
