#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"

#include <gtest/gtest.h>

#include <memory>

// The text routine's account of what it drew is what the cut-text checks
// and the header fit rely on: it must tell a line left out or cut by the
// edge from a line that shows, as the pixels do.

namespace {

struct TAccountCase
{
    const char *What;
    int Width_Spare;  // pixels beyond the wider line
    int Height_Spare; // pixels beyond two lines
    unsigned Flags;
    int Drawn;        // lines drawn of the two laid out
    bool Whole;
};

const TAccountCase Account_Cases[] = {
    {"two lines with their room", 0, 0, DT_WORDBREAK | DT_EDITCONTROL, 2, true},
    {"a pixel short: an edit control leaves the last line out", 0, -1, DT_WORDBREAK | DT_EDITCONTROL, 1, false},
    {"a pixel short: drawn, but the edge cuts it", 0, -1, DT_WORDBREAK, 2, false},
    {"a line a pixel wider than its room", -1, 0, DT_WORDBREAK, 2, false},
};

TEST(DrawnTextLog, TellsWhatTheTextRoutineDrewAndWhatShows)
{
    auto bmp = std::make_unique<TBitmap>(300, 100);
    TCanvas &c = *bmp->Canvas();
    c.Font()->SetName(QStringLiteral("Verdana"));
    c.Font()->SetSize(8);
    const int lineH = c.TextHeight(QStringLiteral("Ag"));
    const QString text = QStringLiteral("Object Type");
    const int wide = std::max(c.TextWidth(QStringLiteral("Object")), c.TextWidth(QStringLiteral("Type")));
    for (const TAccountCase &k : Account_Cases) {
        SCOPED_TRACE(k.What);
        TDrawnTextLog log;
        // The width never lets both words share a line.
        const TRect r(10, 10, 10 + wide + k.Width_Spare, 10 + 2 * lineH + k.Height_Spare);
        c.DrawText(text, r, k.Flags);
        ASSERT_EQ(log.Texts().size(), 1u);
        const TDrawnText &t = log.Texts()[0];
        EXPECT_EQ(t.Text, text);
        EXPECT_EQ(t.LineHeight, lineH);
        ASSERT_EQ(t.Lines.size(), 2u);
        int drawn = 0;
        for (const TDrawnLine &line : t.Lines)
            drawn += line.Drawn ? 1 : 0;
        EXPECT_EQ(drawn, k.Drawn);
        EXPECT_EQ(t.Whole(), k.Whole);
    }
}

TEST(DrawnTextLog, KeepsOnlyDrawingCallsAndNestsTheLogs)
{
    auto bmp = std::make_unique<TBitmap>(200, 40);
    TCanvas &c = *bmp->Canvas();
    TDrawnTextLog outer;
    TRect measured(0, 0, 200, 40);
    c.DrawText(QStringLiteral("measured only"), measured, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_TRUE(outer.Texts().empty());
    {
        TDrawnTextLog inner;
        c.DrawText(QStringLiteral("inner"), TRect(0, 0, 200, 20), DT_SINGLELINE);
        EXPECT_EQ(inner.Texts().size(), 1u);
    }
    // One line that fits, drawn by the quick road, and one shortened with dots.
    c.DrawText(QStringLiteral("outer"), TRect(0, 0, 200, 20), DT_SINGLELINE);
    c.DrawText(QStringLiteral("a text far too long for its room"), TRect(0, 20, 40, 40),
               DT_SINGLELINE | DT_END_ELLIPSIS);
    ASSERT_EQ(outer.Texts().size(), 2u);
    EXPECT_TRUE(outer.Texts()[0].Whole());
    EXPECT_EQ(outer.Texts()[0].DrawnText(), QStringLiteral("outer"));
    EXPECT_FALSE(outer.Texts()[1].Whole()) << outer.Texts()[1].DrawnText().toStdString();
}

} // namespace
