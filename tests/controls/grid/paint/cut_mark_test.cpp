// A cell whose text does not all show shows that it is cut, with an
// ellipsis at the end of its last line that shows: never as a shorter text
// shown whole, nor as one whose last glyph a cut turned into another. Probed on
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

    // The text routine's account of the cell's own text (of a text longer
    // than a cell shows, the start it was handed).
    std::optional<TDrawnText> Drawn()
    {
        const QString text = Grid->Cells(TextCol, Row);
        std::optional<TDrawnText> start;
        for (const TDrawnText &t : Grid->PaintedCellText(TextCol, Row, Grid->ColWidths(TextCol), Grid->RowHeights(Row))) {
            if (t.Text == text)
                return t;
            if (!t.Text.isEmpty() && text.startsWith(t.Text))
                start = t;
        }
        return start;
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

// The cut shows as an ellipsis at the END of the last line that shows,
// whatever the alignment: the lines above it show whole, and the last one
// shows the start of what follows it that fits with "..." after it. The cell
// paints exactly as that shown text does shown whole: nothing else marks the
// cut, and no glyph is cut at the cell's edge (the part of a glyph left
// there can read as another glyph: an "m" cut to an "n").
TEST_F(CutMarkTest, TheCutShowsAsAnEllipsisAtTheEndOfTheLastLineThatShows)
{
    const struct
    {
        QString Text;
        int Lines;
        bool Wrap;
    } texts[] = {
        {QStringLiteral("Drucker Süd Etage 3"), 1, true},
        {QStringLiteral("Zähler Küche Nord"), 1, true},
        {QStringLiteral("Drucker Süd Etage 3 Raum 12"), 2, true},
        {QStringLiteral("Durchfluss m³/h Vorlauf Süd"), 1, true},
        {QStringLiteral("Durchfluss m³/h Vorlauf Süd"), 1, false},
        {QStringLiteral("Nordflügelheizung"), 1, true},
        {QStringLiteral("100000000"), 2, true},
    };
    const int lineHeight = LineHeight();
    const QString dots = QStringLiteral("...");
    for (const auto &t : texts) {
        Grid->SetWordWrap(t.Wrap);
        Grid->SetRowHeights(Row, t.Lines == 1 ? GridPaintDemoRowHeight : t.Lines * lineHeight + 6);
        for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
            Align(align);
            int judged = 0;
            for (int width = 20; width <= 160; width += 3) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 px").arg(t.Text, AlignName(align)).arg(width).toStdString());
                Grid->SetColWidths(TextCol, width);
                Set(t.Text);
                const std::optional<TDrawnText> drawn = Drawn();
                ASSERT_TRUE(drawn.has_value());
                if (drawn->Whole())
                    continue;
                ++judged;
                // Each line drawn lies in the cell; all but the last are
                // lines of the text, the last one ends in the dots after the
                // longest start of the rest that fits with them.
                std::vector<const TDrawnLine *> shown;
                for (const TDrawnLine &line : drawn->Lines)
                    if (line.Drawn)
                        shown.push_back(&line);
                ASSERT_FALSE(shown.empty());
                QString before;
                bool wordCut = false; // a line above the last is a word too wide, with its own dots
                for (const TDrawnLine *line : shown) {
                    EXPECT_GE(line->Box.left(), drawn->Rect.Left) << line->Text.toStdString();
                    EXPECT_LE(line->Box.left() + line->Width, drawn->Rect.Right) << line->Text.toStdString();
                    if (line == shown.back())
                        continue;
                    if (line->Text.endsWith(dots)) {
                        wordCut = true;
                        EXPECT_TRUE(t.Text.contains(line->Text.chopped(3))) << line->Text.toStdString();
                    }
                    before += line->Text + u' ';
                }
                if (wordCut)
                    continue;
                const QString last = shown.back()->Text;
                ASSERT_TRUE(last.endsWith(dots)) << "\"" << last.toStdString() << "\" carries no mark";
                const QString start = last.chopped(3);
                const QString rest = t.Text.mid(before.size());
                EXPECT_TRUE(t.Text.startsWith(before)) << before.toStdString();
                EXPECT_TRUE(rest.startsWith(start)) << "\"" << start.toStdString() << "\" is not where the text goes on";
                if (start.size() < rest.size()) {
                    EXPECT_GT(TextWidth(rest.left(start.size() + 1) + dots), drawn->Rect.Width())
                        << "a longer start fits with the dots: \"" << rest.left(start.size() + 1).toStdString() << "\"";
                }
                // Painted as that text shown whole.
                const QImage cut = Cell();
                const QString text = before + last;
                Set(text);
                const std::optional<TDrawnText> whole = Drawn();
                ASSERT_TRUE(whole && whole->Whole()) << text.toStdString();
                EXPECT_EQ(Cell(), cut) << "\"" << t.Text.toStdString() << "\" against \"" << text.toStdString()
                                       << "\" shown whole";
            }
            EXPECT_GT(judged, 0);
        }
    }
    Grid->SetWordWrap(true);
}

// A text that shows whole carries no mark: drawn as it is, by its alignment.
TEST_F(CutMarkTest, ATextThatShowsWholeCarriesNoMark)
{
    for (const QString &text : {QStringLiteral("Süd"), QStringLiteral("Drucker Süd"), QStringLiteral("100")})
        for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(text, AlignName(align)).toStdString());
            Align(align);
            Grid->SetColWidths(TextCol, TextWidth(text) + 12);
            Set(text);
            const std::optional<TDrawnText> drawn = Drawn();
            ASSERT_TRUE(drawn && drawn->Whole());
            ASSERT_EQ(drawn->Lines.size(), 1u);
            EXPECT_EQ(drawn->Lines[0].Text, text);
            const TRect r = drawn->Rect;
            const int w = TextWidth(text);
            const int x = align == taLeftJustify ? r.Left : align == taRightJustify ? r.Right - w : r.Left + (r.Width() - w) / 2;
            EXPECT_EQ(drawn->Lines[0].Box.left(), x);
        }
    Align(taLeftJustify);
}

// A word or a line wider than its cell shows its start, whatever its
// alignment, wrapped or not, and ends in the dots, inside the cell: placed by
// its alignment, each glyph drawn whole. Cut at the edge instead, 100000000
// read as a shorter number, an "m" as an "n". A line of more characters than
// a cell shows is handed to the text routine in part: its start.
TEST_F(CutMarkTest, AWordWiderThanItsCellShowsItsStartAndEndsInAnEllipsis)
{
    const QString longLine = QStringLiteral("1") + QString(600, u'0');
    const QString dots = QStringLiteral("...");
    for (const QString &text : {QStringLiteral("100000000"), QStringLiteral("Nordflügelheizung"), QStringLiteral("Wärmemengenzähler"), longLine})
        for (const bool wrap : {true, false})
            for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
                Grid->SetWordWrap(wrap);
                Align(align);
                const int full = std::min(TextWidth(text), 170);
                int judged = 0;
                for (int width = 12; width < full; ++width) {
                    SCOPED_TRACE(QStringLiteral("%1, %2, %3, %4 px")
                                     .arg(text.left(20), wrap ? QStringLiteral("wrapped") : QStringLiteral("one line"), AlignName(align))
                                     .arg(width)
                                     .toStdString());
                    Grid->SetColWidths(TextCol, width);
                    Set(text);
                    const std::optional<TDrawnText> drawn = Drawn();
                    ASSERT_TRUE(drawn && drawn->Lines.size() == 1 && drawn->Lines[0].Drawn);
                    if (drawn->Whole())
                        continue;
                    const TDrawnLine &line = drawn->Lines[0];
                    const TRect r = drawn->Rect;
                    ASSERT_TRUE(line.Text.endsWith(dots)) << line.Text.toStdString();
                    const QString start = line.Text.chopped(3);
                    EXPECT_TRUE(text.startsWith(start)) << start.toStdString();
                    if (TextWidth(text.left(1) + dots) <= r.Width()) {
                        ++judged;
                        EXPECT_FALSE(start.isEmpty());
                        EXPECT_GT(TextWidth(text.left(start.size() + 1) + dots), r.Width()) << "a longer start fits";
                        const int x = align == taLeftJustify    ? r.Left
                                      : align == taRightJustify ? r.Right - line.Width
                                                                : r.Left + (r.Width() - line.Width) / 2;
                        EXPECT_EQ(line.Box.left(), x);
                        EXPECT_LE(line.Box.left() + line.Width, r.Right);
                    }
                    // Each glyph whole: the cell paints as the shown text
                    // does where it fits.
                    const QImage cut = Cell();
                    Set(line.Text);
                    const std::optional<TDrawnText> whole = Drawn();
                    if (whole && whole->Whole()) {
                        EXPECT_EQ(Cell(), cut);
                    }
                }
                EXPECT_GT(judged, 0);
            }
    Grid->SetWordWrap(true);
    Align(taLeftJustify);
}

// A glyph cut at the cell's edge leaves part of itself: an "m" leaves an
// "n", a "w" a "v", an "E" an "F", a "z" a ":". Edition 1003's template
// editor showed "Durchfluss m³/h Vorlauf Süd" exactly as "Durchfluss n",
// edition 9 "... Straße zwölf" as "... Straße :". At every width, the cut
// text paints unlike each start of it whose last glyph is turned into the
// glyph its cut leaves, shown whole.
TEST_F(CutMarkTest, ACutGlyphNeverReadsAsAnotherGlyph)
{
    const std::pair<QChar, QString> leftOf[] = {{u'm', QStringLiteral("n")}, {u'w', QStringLiteral("v")},
                                                {u'E', QStringLiteral("F")}, {u'z', QStringLiteral(":")},
                                                {u'W', QStringLiteral("V")}};
    int compared = 0;
    for (const QString &text : {QStringLiteral("Durchfluss m³/h Vorlauf Süd"), QStringLiteral("Heizung Straße zwölf"),
                                QStringLiteral("Wärme Etage Ebene West")})
        for (const bool wrap : {true, false})
            for (const TAlignment align : {taLeftJustify, taRightJustify, taCenter}) {
                Grid->SetWordWrap(wrap);
                Align(align);
                for (int width = 30; width <= 130; ++width) {
                    SCOPED_TRACE(QStringLiteral("%1, %2, %3 px").arg(text, AlignName(align)).arg(width).toStdString());
                    Grid->SetColWidths(TextCol, width);
                    Set(text);
                    const std::optional<TDrawnText> drawn = Drawn();
                    ASSERT_TRUE(drawn.has_value());
                    if (drawn->Whole())
                        continue;
                    const QImage cut = Cell();
                    for (qsizetype k = 1; k <= text.size(); ++k)
                        for (const auto &[glyph, left] : leftOf) {
                            if (text.at(k - 1) != glyph)
                                continue;
                            const QString other = text.left(k - 1) + left;
                            Set(other);
                            const std::optional<TDrawnText> shown = Drawn();
                            if (!shown || !shown->Whole())
                                continue;
                            ++compared;
                            EXPECT_NE(Cell(), cut) << "\"" << text.toStdString() << "\" reads as \"" << other.toStdString() << "\"";
                        }
                }
            }
    EXPECT_GT(compared, 100);
    Grid->SetWordWrap(true);
    Align(taLeftJustify);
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
