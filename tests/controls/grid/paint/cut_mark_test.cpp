// A cell whose text does not all show shows that it is cut, at the end of
// its last line that shows: never as a shorter text shown whole. Probed on
// the painting demo grid at every column width of a range, left, right and
// centred, wrapped and not, one and two lines high.

#include "paint_fixture.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

using namespace painttest;

namespace {

constexpr int TextCol = 1;
constexpr int TextRow = 6;

// What a cell shows of a text, the text put in the way a dialog loads it.
class CutMarkTest : public PaintTest
{
protected:
    void Set(const QString &text) { Grid->SetCells(TextCol, Row, text); }

    // The cell's pixels as the grid paints them.
    QImage Cell()
    {
        const TRect r = Grid->CellRect(TextCol, Row);
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        Grid->ScrollArea()->viewport()->render(&image, QPoint(), QRegion(r.ToQRect()), QWidget::DrawWindowBackground);
        return image;
    }

    // The text routine's account of the cell's own text.
    std::optional<TDrawnText> Drawn()
    {
        const QString text = Grid->Cells(TextCol, Row);
        for (const TDrawnText &t : Grid->PaintedCellText(TextCol, Row, Grid->ColWidths(TextCol), Grid->RowHeights(Row)))
            if (t.Text == text)
                return t;
        return std::nullopt;
    }

    int LineHeight()
    {
        TBitmap probe(1, 1);
        probe.Canvas()->SetFont(*Grid->Font());
        return probe.Canvas()->TextHeight(QStringLiteral("hg"));
    }

    int TextWidth(const QString &s)
    {
        TBitmap probe(1, 1);
        probe.Canvas()->SetFont(*Grid->Font());
        return probe.Canvas()->TextWidth(s);
    }

    // The column's alignment, of its header or of its cells (a cell's own
    // alignment would give it properties, and a cell with properties is
    // painted at its place in the grid, not at the size asked).
    void Align(TAlignment a)
    {
        TGridColumnItem *item = Grid->Columns()->Items(TextCol);
        if (Row < Grid->FixedRows())
            item->SetHeaderAlignment(a);
        else
            item->SetAlignment(a);
    }

    int Row = TextRow;
};

// Every shorter text a cut could make a text look like: its runs of whole
// words, and for a text of one word the runs of its characters (a number
// cut between digits reads as a shorter number).
std::vector<QString> Shorter_Texts(const QString &text)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("[ \r\n]+")), Qt::SkipEmptyParts);
    QSet<QString> seen;
    std::vector<QString> out;
    const auto add = [&](const QString &s) {
        if (!s.isEmpty() && s != text && !seen.contains(s)) {
            seen.insert(s);
            out.push_back(s);
        }
    };
    if (words.size() == 1) {
        for (qsizetype from = 0; from < text.size(); ++from)
            for (qsizetype n = 1; from + n <= text.size(); ++n)
                add(text.mid(from, n));
    } else {
        for (qsizetype from = 0; from < words.size(); ++from)
            for (qsizetype n = 1; from + n <= words.size(); ++n)
                add(words.mid(from, n).join(u' '));
    }
    return out;
}

QString AlignName(TAlignment a)
{
    return a == taLeftJustify ? QStringLiteral("left") : a == taRightJustify ? QStringLiteral("right") : QStringLiteral("centred");
}

struct TCutCase
{
    const char *Name;
    QString Text;
    bool Wrap = true;
    int Lines = 1;          // the row's height in lines
    bool Multiline = false; // Multilinecells
    bool Ellipsis = false;  // EnhTextSize
    int Row = TextRow;
};

// At every width from 30 to 160 pixels, a text that does not show whole
// paints unlike every shorter text the cell shows whole, whatever its
// alignment: "Drucker Süd Etage 3" cut to its first line looked exactly
// like "Drucker Süd", and a right-aligned number cut on its left like the
// zeros that were left.
TEST_F(CutMarkTest, ACutTextNeverPaintsAsAShorterTextShownWhole)
{
    const TCutCase cases[] = {
        {"several words, wrapped", QStringLiteral("Drucker Süd Etage 3")},
        {"several words, one line", QStringLiteral("Drucker Süd Etage 3"), false},
        {"several words, two lines high", QStringLiteral("Drucker Süd Etage 3 Raum 12"), true, 2},
        {"a unit", QStringLiteral("Durchfluss m³/h")},
        {"one word, wrapped", QStringLiteral("100000000")},
        {"one word, one line", QStringLiteral("100000000"), false},
        {"one word, two lines high", QStringLiteral("100000000"), true, 2},
        {"lines of their own", QStringLiteral("Zähler Küche\r\nZähler Bad"), true, 1, true},
        {"lines of their own, not wrapped", QStringLiteral("Zähler\r\nKüche"), false, 1, true},
        {"with an ellipsis", QStringLiteral("Heizung Nordflügel"), true, 1, false, true},
        {"lines of their own, with an ellipsis", QStringLiteral("Zähler Küche\r\nZähler Bad"), true, 1, false, true},
        {"a header", QStringLiteral("Heizung Nordflügel Ost"), true, 1, false, false, 0},
        {"a header two lines high", QStringLiteral("Use in More Vars"), true, 2, false, false, 0},
    };
    const int lineHeight = LineHeight();
    for (const TCutCase &k : cases) {
        Row = k.Row;
        Grid->SetWordWrap(k.Wrap);
        Grid->SetMultilinecells(k.Multiline);
        Grid->SetEnhTextSize(k.Ellipsis);
        Grid->SetRowHeights(Row, k.Lines == 1 ? GridPaintDemoRowHeight : k.Lines * lineHeight + 6);
        const std::vector<QString> shorter = Shorter_Texts(k.Text);
        for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
            Align(align);
            int cut = 0, compared = 0;
            for (int width = 30; width <= 160; ++width) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 px").arg(QLatin1String(k.Name), AlignName(align)).arg(width).toStdString());
                Grid->SetColWidths(TextCol, width);
                Set(k.Text);
                const std::optional<TDrawnText> drawn = Drawn();
                ASSERT_TRUE(drawn.has_value());
                if (drawn->Whole())
                    continue;
                ++cut;
                const QImage whole = Cell();
                for (const QString &s : shorter) {
                    Set(s);
                    const std::optional<TDrawnText> other = Drawn();
                    if (!other || !other->Whole())
                        continue;
                    ++compared;
                    EXPECT_NE(Cell(), whole) << "\"" << k.Text.toStdString() << "\" looks like \"" << s.toStdString()
                                             << "\" shown whole";
                }
            }
            // The range holds widths where the text does not show whole.
            EXPECT_GT(cut, 0) << k.Name << ", " << AlignName(align).toStdString();
            EXPECT_GT(compared, 0) << k.Name << ", " << AlignName(align).toStdString();
        }
        Align(taLeftJustify);
    }
}

// The cut shows at the END of the last line that shows, whatever the
// alignment: the cell paints as its shown lines would whole, but for the
// last of them from its last glyph on (the glyph cut, or the text after it
// running on to the edge).
TEST_F(CutMarkTest, TheCutShowsAtTheEndOfTheLastLineThatShows)
{
    const struct
    {
        QString Text;
        int Lines;
    } texts[] = {
        {QStringLiteral("Drucker Süd Etage 3"), 1},
        {QStringLiteral("Zähler Küche Nord"), 1},
        {QStringLiteral("Drucker Süd Etage 3 Raum 12"), 2},
    };
    const int lineHeight = LineHeight();
    for (const auto &t : texts) {
        Grid->SetRowHeights(Row, t.Lines == 1 ? GridPaintDemoRowHeight : t.Lines * lineHeight + 6);
        for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
            Align(align);
            int judged = 0;
            for (int width = 30; width <= 160; width += 3) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 px").arg(t.Text, AlignName(align)).arg(width).toStdString());
                Grid->SetColWidths(TextCol, width);
                Set(t.Text);
                const std::optional<TDrawnText> drawn = Drawn();
                ASSERT_TRUE(drawn.has_value());
                if (drawn->Whole())
                    continue;
                // The last line drawn, where the lines drawn fit their width
                // (a wider one is a word cut at the edge, below).
                const TDrawnLine *last = nullptr;
                bool fit = true;
                for (const TDrawnLine &line : drawn->Lines)
                    if (line.Drawn) {
                        last = &line;
                        fit = fit && line.Width <= drawn->Rect.Width();
                    }
                ASSERT_NE(last, nullptr);
                if (!fit)
                    continue;
                const QImage cut = Cell();
                const QString shown = drawn->DrawnText();
                Set(shown);
                const std::optional<TDrawnText> whole = Drawn();
                ASSERT_TRUE(whole && whole->Whole()) << shown.toStdString();
                const QImage plain = Cell();
                ++judged;
                // Where the last line's last glyph starts, in the cell.
                const int glyph = last->Box.left() + TextWidth(last->Text.chopped(1));
                int differing = 0;
                for (int y = 0; y < cut.height(); ++y)
                    for (int x = 0; x < cut.width(); ++x) {
                        if (cut.pixel(x, y) == plain.pixel(x, y))
                            continue;
                        ++differing;
                        EXPECT_TRUE(x >= glyph - 1 && y >= last->Box.top() && y <= last->Box.bottom())
                            << "a pixel at " << x << "," << y << " differs from \"" << shown.toStdString()
                            << "\" shown whole, outside the end of its last line (from " << glyph << ","
                            << last->Box.top() << ")";
                    }
                EXPECT_GT(differing, 0) << "the cut does not show";
            }
            EXPECT_GT(judged, 0);
        }
    }
}

// A line wider than its cell shows its start and is cut at its end, so the
// cut shows where the line ends whatever its alignment: right-aligned or
// centred it paints as it does left-aligned.
TEST_F(CutMarkTest, ALineWiderThanItsCellShowsItsStartWhateverItsAlignment)
{
    // A line of more characters than a cell shows is handed to the text
    // routine in part: its start.
    const QString longLine = QStringLiteral("1") + QString(600, u'0');
    for (const QString &text : {QStringLiteral("100000000"), QStringLiteral("Nordflügelheizung"), longLine}) {
        for (const bool wrap : {true, false}) {
            Grid->SetWordWrap(wrap);
            const int full = std::min(TextWidth(text), 170);
            for (int width = 12; width < full; ++width) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 px").arg(text.left(20), wrap ? QStringLiteral("wrapped") : QStringLiteral("one line")).arg(width).toStdString());
                Grid->SetColWidths(TextCol, width);
                Set(text);
                Align(taLeftJustify);
                const QImage left = Cell();
                Align(taRightJustify);
                EXPECT_EQ(Cell(), left) << "right-aligned";
                Align(taCenter);
                EXPECT_EQ(Cell(), left) << "centred";
            }
        }
    }
}

// A word wider than its cell is cut through a glyph at its end, whatever its
// alignment, wrapped or not: its first glyph shows whole, and the last glyph
// that shows keeps part of its ink and loses part. Cut between two glyphs
// (or on its left, right-aligned), 100000000 would read as a shorter number.
TEST_F(CutMarkTest, AWordWiderThanItsCellShowsItsStartAndIsCutThroughAGlyph)
{
    for (const QString &text : {QStringLiteral("100000000"), QStringLiteral("Nordflügelheizung")})
        for (const bool wrap : {true, false})
            for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
                Grid->SetWordWrap(wrap);
                Align(align);
                const int full = TextWidth(text);
                for (int width = 12; width < full; ++width) {
                    SCOPED_TRACE(QStringLiteral("%1, %2, %3, %4 px")
                                     .arg(text, wrap ? QStringLiteral("wrapped") : QStringLiteral("one line"), AlignName(align))
                                     .arg(width)
                                     .toStdString());
                    Grid->SetColWidths(TextCol, width);
                    Set(text);
                    const std::optional<TDrawnText> drawn = Drawn();
                    ASSERT_TRUE(drawn && drawn->Lines.size() == 1 && drawn->Lines[0].Drawn);
                    const QRect box = drawn->Lines[0].Box;
                    if (box.right() < drawn->Rect.Right)
                        continue; // shows whole
                    const QImage cut = Cell();
                    // The same line drawn where it stands, nothing clipped.
                    TBitmap whole(cut.width(), cut.height());
                    whole.Canvas()->SetFont(*Grid->Font());
                    whole.Canvas()->Brush()->SetStyle(bsClear);
                    TRect at(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
                    whole.Canvas()->DrawText(text, at, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
                    const QImage all = whole.Image().convertToFormat(QImage::Format_RGB32);
                    // The ink of each glyph (its advance, the line's height) as
                    // cut and drawn whole.
                    std::vector<int> shown(size_t(text.size()), 0), ink(size_t(text.size()), 0);
                    for (qsizetype k = 0; k < text.size(); ++k) {
                        const int from = box.left() + TextWidth(text.left(k)), to = box.left() + TextWidth(text.left(k + 1));
                        for (int x = std::max(0, from); x < std::min(to, cut.width()); ++x)
                            for (int y = std::max(0, box.top()); y <= std::min(box.bottom(), cut.height() - 1); ++y) {
                                shown[size_t(k)] += Luma(Px(cut, x, y)) < 3 * 128 ? 1 : 0;
                                ink[size_t(k)] += Luma(Px(all, x, y)) < 3 * 128 ? 1 : 0;
                            }
                    }
                    EXPECT_GE(box.left(), drawn->Rect.Left) << "the word's start is cut off";
                    qsizetype last = -1;
                    for (qsizetype k = 0; k < text.size(); ++k)
                        if (shown[size_t(k)] > 0)
                            last = k;
                    ASSERT_GE(last, 0) << "nothing of the word shows";
                    if (last > 0) {
                        EXPECT_EQ(shown[0], ink[0]) << "the first glyph does not show whole";
                    }
                    EXPECT_LT(shown[size_t(last)], ink[size_t(last)])
                        << "cut after \"" << text.left(last + 1).toStdString() << "\", which looks whole";
                }
            }
}

// A password cell shows as many password characters as its text has, one
// word of them however many words the text holds, cut as any word is.
TEST_F(CutMarkTest, APasswordCellShowsItsPasswordCharactersCutAsAWord)
{
    const QString text = QStringLiteral("Drucker Süd Etage 3");
    for (const int width : {40, 70, 100, 200}) {
        SCOPED_TRACE(width);
        Grid->SetColWidths(TextCol, width);
        Grid->OnIsPasswordCell = nullptr;
        Set(QString(text.size(), Grid->PasswordChar()));
        const QImage stars = Cell();
        Grid->OnIsPasswordCell = [](TObject *, int ARow, int ACol, bool &Value) {
            Value = ACol == TextCol && ARow == TextRow;
        };
        Set(text);
        EXPECT_EQ(Cell(), stars);
        const std::optional<TDrawnText> drawn = Drawn();
        EXPECT_FALSE(drawn.has_value()) << "the text itself was drawn";
    }
}

} // namespace
