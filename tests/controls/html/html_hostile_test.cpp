// Malformed and hostile mini-HTML: every case renders as text (measured and
// drawn) with sane results and at a cost that grows with the text no faster
// than the text, and the text routines stay within their input.

#include "html_test_util.h"

#include "controls/html/html_text.h"
#include "support/cost_growth.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace htmltest;

namespace {

QString Repeat(const QString &s, int n)
{
    QString r;
    r.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

struct Hostile
{
    const char *name;
    QString text;
};

std::vector<Hostile> HostileCases()
{
    const QString megabyteWords = Repeat(QStringLiteral("word "), 1 << 18).left(1 << 20);
    return {
        {"unclosed tag", QStringLiteral("a<B")},
        {"unclosed bold", QStringLiteral("<B>bold never closed <I>nor this")},
        {"lone lt", QStringLiteral("<")},
        {"lt pairs", QStringLiteral("<<<<>>>>")},
        {"unknown tags", QStringLiteral("<XYZ a=1 b=\"2>text</XYZ><?php?><!-- c --><>")},
        {"font size 99999", QStringLiteral("<font size=99999>x</font>y")},
        {"font size overflow", QStringLiteral("<FONT SIZE=\"999999999999999999999\">x")},
        {"numeric entity", QStringLiteral("&#99999999;")},
        {"entity chain", Repeat(QStringLiteral("&amp;"), 20000) + QStringLiteral("quot;")},
        {"10000 nested", Repeat(QStringLiteral("<B><I><U><FONT COLOR=\"#FF0000\" SIZE=\"5\">"), 10000) + QStringLiteral("deep")},
        {"10000 closes", Repeat(QStringLiteral("</FONT></U></A></P></L>"), 10000)},
        {"10000 lists", Repeat(QStringLiteral("<UL><LI>i"), 10000)},
        {"10000 anchors", Repeat(QStringLiteral("<A HREF=\"h\" TITLE=\"t\">a"), 10000)},
        {"10000 subs", Repeat(QStringLiteral("<SUP><SUB>x"), 10000)},
        {"huge numbers", QStringLiteral("<IMG SRC=\"idx:99999999999\" WIDTH=\"99999999999\"><IND x=\"99999999999\">"
                                        "<P INDENT=\"99999999999\">p<CONTROL TYPE=\"EDIT\" ID=\"e\" WIDTH=\"99999999999\" "
                                        "HEIGHT=\"99999999999\">")},
        {"rotation", QStringLiteral("<R a=\"-90\">r<R a=\"99999\">s</R>")},
        {"quotes", QStringLiteral("<A HREF=\"unterminated>x<FONT COLOR=\">y")},
        {"megabyte of words", megabyteWords},
        {"megabyte word", QString(1 << 20, u'w')},
        {"megabyte of lt", QString(1 << 20, u'<')},
        {"megabyte of tags", Repeat(QStringLiteral("<B>"), (1 << 20) / 3)},
        {"megabyte of breaks", Repeat(QStringLiteral("\r\n"), 1 << 19)},
        {"control chars", QString::fromUtf16(u"\u0000\u0001\t\u200B\uFFFF") + QChar(0xD800) + QStringLiteral("x")},
    };
}

// The hostile cases that grow with `n`: at n = 10000 as large as the cases
// above (the megabyte ones at n * 100 characters).
std::vector<Hostile> GrowingCases(int n)
{
    return {
        {"words", Repeat(QStringLiteral("word "), n * 20)},
        {"lt", QString(n * 100, u'<')},
        {"tags", Repeat(QStringLiteral("<B>"), n * 33)},
        {"breaks", Repeat(QStringLiteral("\r\n"), n * 50)},
        {"entity chain", Repeat(QStringLiteral("&amp;"), n * 2) + QStringLiteral("quot;")},
        {"nested", Repeat(QStringLiteral("<B><I><U><FONT COLOR=\"#FF0000\" SIZE=\"5\">"), n) + QStringLiteral("deep")},
        {"closes", Repeat(QStringLiteral("</FONT></U></A></P></L>"), n)},
        {"lists", Repeat(QStringLiteral("<UL><LI>i"), n)},
        {"anchors", Repeat(QStringLiteral("<A HREF=\"h\" TITLE=\"t\">a"), n)},
        {"subs", Repeat(QStringLiteral("<SUP><SUB>x"), n)},
    };
}

void MeasureDrawAndHit(TCanvas &c, const QString &text, bool wrap, THTMLDrawResult &measured, THTMLDrawResult &drawn)
{
    THTMLDrawArgs args;
    args.WrapWords = wrap;
    args.HitX = 50;
    args.HitY = 5;
    measured = Measure(c, text, TRect(0, 0, 320, 200), args);
    HTMLDrawText(c, text, TRect(0, 0, 320, 200), args, drawn);
    THTMLDrawResult hit;
    HitTest(c, text, TRect(0, 0, 320, 200), 50, 5, hit, args);
}

TEST(HtmlHostile, RendersAsTextWithSaneResults)
{
    auto bmp = Page(320, 200);
    TCanvas &c = *bmp->Canvas();
    const TFont font = *c.Font();
    for (const Hostile &h : HostileCases()) {
        SCOPED_TRACE(h.name);
        for (const bool wrap : {true, false}) {
            SCOPED_TRACE(wrap ? "wrapped" : "one line");
            THTMLDrawResult measured, drawn;
            MeasureDrawAndHit(c, h.text, wrap, measured, drawn);
            EXPECT_GE(measured.MaxLineWidth, 0);
            EXPECT_GT(measured.TotalHeight, 0);
            EXPECT_GT(drawn.TotalHeight, 0);
            EXPECT_LE(measured.PlainText.size(), h.text.size() + 1);
            EXPECT_GE(measured.AnchorCount, 0);
            EXPECT_TRUE(*c.Font() == font);
        }
    }
}

// Measuring, drawing and hit-testing cost in proportion to the text, however
// hostile: sixteen times the text, about sixteen times the characters looked
// through for tags and blanks, and the bytes allocated (a run, a line or the
// plain text copied again for every piece laid out).
TEST(HtmlHostile, RenderingWorkGrowsAsTheTextDoes)
{
    auto bmp = Page(320, 200);
    TCanvas &c = *bmp->Canvas();
    const size_t cases = GrowingCases(1).size();
    for (size_t i = 0; i < cases; ++i) {
        for (const bool wrap : {true, false}) {
            SCOPED_TRACE(std::string(GrowingCases(1)[i].name) + (wrap ? ", wrapped" : ", one line"));
            // The text is made outside the counts: its bytes are not the work.
            const lw_test::TCountedGrowth growth = lw_test::MeasurePreparedCountedGrowth(
                &HTMLTextSearched,
                [&](int n) -> std::function<void()> {
                    return [&c, text = GrowingCases(n)[i].text, wrap] {
                        THTMLDrawResult measured, drawn;
                        MeasureDrawAndHit(c, text, wrap, measured, drawn);
                    };
                },
                64);
            EXPECT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit)
                << growth.Work.Small << " characters against " << growth.Work.Large;
            EXPECT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
                << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;
        }
    }
}

TEST(HtmlHostile, NumericEntitiesShowAsTheyStand)
{
    auto bmp = Page();
    TCanvas &c = *bmp->Canvas();
    EXPECT_EQ(Measure(c, QStringLiteral("&#99999999;"), TRect(0, 0, 400, 100)).PlainText, QStringLiteral("&#99999999;"));
    // The size is bounded: a huge FONT SIZE does not make a line taller than the bound allows.
    const THTMLDrawResult big = Measure(c, QStringLiteral("<font size=99999>x"), TRect(0, 0, 400, 100));
    EXPECT_LE(big.TotalHeight, Height(c, 1000));
    EXPECT_GT(big.TotalHeight, Height(c, 100));
}

TEST(HtmlHostile, TextRoutinesStayWithinTheirInput)
{
    for (const Hostile &h : HostileCases()) {
        SCOPED_TRACE(h.name);
        EXPECT_LE(HTMLStripTags(h.text).size(), h.text.size());
        EXPECT_LE(HTMLStripTagsOnly(h.text).size(), h.text.size());
        EXPECT_LE(HTMLDecodeEntities(h.text, true).size(), h.text.size());
        EXPECT_EQ(HTMLDecodeEntities(HTMLEncodeEntities(h.text, true), true), h.text);
        const int last = HTMLVisibleToIndex(h.text, 3);
        EXPECT_GE(last, 0);
        EXPECT_LE(last, h.text.size() + 1);
        QString value;
        GetHTMLControlValue(h.text, QStringLiteral("e"), value);
        NextHTMLControlID(h.text, QString());
    }
}

} // namespace
