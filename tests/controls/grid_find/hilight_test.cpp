// Highlighting and marking search matches in cells, rows, columns and the
// whole grid and removing them again; cell checking through an attached
// checker; the sample fills.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/grid_text.h"

#include <QRegularExpression>

using namespace cgridtest;

namespace {

// Tags search matches directly in the stored cell texts and reads them back, then runs checks
// through an attached checker and tries the fill routines. Every test starts from a fresh 4 by 4
// grid full of "ab", where row 0 and column 0 are the fixed cells that most range calls skip
// unless their first flag is true. In the checking tests the grid hands cell texts to the
// checker's MarkError or Correct and stores what comes back. A changed text makes the check answer
// false.
class Hilight : public GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetColCount(4);
        Grid->SetRowCount(4);
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                Grid->SetCells(c, r, QStringLiteral("ab"));
    }
    QString At(int c, int r) { return Grid->Cells(c, r); }
};

TEST_F(Hilight, TextRoutinesWrapAndUnwrap)
{
    // The two matches in "aaaa" touch, and only the first is wrapped. In the next expectation an X
    // separates the matches and both are wrapped.
    EXPECT_EQ(Grid->HilightText(false, QStringLiteral("aa"), QStringLiteral("aaaa")), QStringLiteral("<hi>aa</hi>aa"));
    EXPECT_EQ(Grid->MarkText(false, QStringLiteral("aa"), QStringLiteral("aaXaa")),
              QStringLiteral("<e>aa</e>X<e>aa</e>"));
    // Each removal strips its own kind of tag only, so highlights and marks can share one text.
    EXPECT_EQ(Grid->UnHilightText(QStringLiteral("<hi>x</hi><e>y</e>")), QStringLiteral("x<e>y</e>"));
    EXPECT_EQ(Grid->UnMarkText(QStringLiteral("<hi>x</hi><e>y</e>")), QStringLiteral("<hi>x</hi>y"));
}

TEST_F(Hilight, CaseFlagChoosesWhichOccurrencesAreWrapped)
{
    Grid->SetCells(1, 1, QStringLiteral("xAbyab"));
    // False ignores case, and the wrapped part keeps the cell's own spelling, "Ab", not that of
    // the search text.
    Grid->HilightInCell(false, 1, 1, QStringLiteral("ab"));
    EXPECT_EQ(At(1, 1), QStringLiteral("x<hi>Ab</hi>y<hi>ab</hi>"));
    // The tags come off before the second search so that the case-sensitive run starts from the
    // same plain text.
    Grid->UnHilightInCell(1, 1);
    EXPECT_EQ(At(1, 1), QStringLiteral("xAbyab"));
    Grid->HilightInCell(true, 1, 1, QStringLiteral("ab"));
    EXPECT_EQ(At(1, 1), QStringLiteral("xAby<hi>ab</hi>"));
}

TEST_F(Hilight, SpecialCharactersAreEscapedOnBothSides)
{
    Grid->SetCells(2, 2, QStringLiteral("1<2 & 3>2"));
    Grid->HilightInCell(false, 2, 2, QStringLiteral("<2"));
    // Once a cell holds tags, all its text is markup, so the & and > outside the match are escaped
    // too. The search text "<2" still has to find its match, now written &lt;2.
    EXPECT_EQ(At(2, 2), QStringLiteral("1<hi>&lt;2</hi> &amp; 3&gt;2"));
    Grid->UnHilightInCell(2, 2);
    EXPECT_EQ(At(2, 2), QStringLiteral("1<2 & 3>2"));
}

TEST_F(Hilight, RangesOfRowColumnAndGrid)
{
    // With the first flag false the fixed row 0 is left out, so column 2 is tagged from row 1
    // down.
    Grid->HilightInCol(false, false, 2, QStringLiteral("a"));
    EXPECT_EQ(At(2, 0), QStringLiteral("ab"));
    EXPECT_EQ(At(2, 1), QStringLiteral("<hi>a</hi>b"));
    EXPECT_EQ(At(2, 3), QStringLiteral("<hi>a</hi>b"));
    EXPECT_EQ(At(1, 1), QStringLiteral("ab"));
    Grid->UnHilightInCol(false, 2);
    EXPECT_EQ(At(2, 1), QStringLiteral("ab"));

    // True takes in the fixed column, so cell (0, 3) is marked along with the normal cells of row
    // 3.
    Grid->MarkInRow(true, false, 3, QStringLiteral("b"));
    EXPECT_EQ(At(0, 3), QStringLiteral("a<e>b</e>"));
    EXPECT_EQ(At(3, 3), QStringLiteral("a<e>b</e>"));
    EXPECT_EQ(At(3, 2), QStringLiteral("ab"));
    // Unmarking with false skips column 0. The mark left in (0, 3) is needed below to show that
    // removing highlights does not touch marks.
    Grid->UnMarkInRow(false, 3);
    EXPECT_EQ(At(0, 3), QStringLiteral("a<e>b</e>"));
    EXPECT_EQ(At(1, 3), QStringLiteral("ab"));

    Grid->HilightInGrid(false, false, QStringLiteral("a"));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Cell (0, 3) still holds its mark but begins with "a", so it counts as not
            // highlighted, like the other fixed cells.
            const bool normal = c >= 1 && r >= 1;
            EXPECT_EQ(At(c, r).startsWith(QStringLiteral("<hi>")), normal) << c << "," << r;
        }
    // Removing highlights leaves the marks.
    Grid->UnHilightInGrid(true);
    EXPECT_EQ(At(0, 3), QStringLiteral("a<e>b</e>"));
    EXPECT_EQ(At(2, 2), QStringLiteral("ab"));
    Grid->UnMarkInGrid(true);
    EXPECT_EQ(At(0, 3), QStringLiteral("ab"));
}

TEST_F(Hilight, RowsWithCellPropertiesAndMergedCells)
{
    // The cells differ in what could disturb tagging: upper case, a cell with its own colour, a
    // merged pair, and a non-ASCII letter just before the match with an & after it.
    Grid->SetCells(1, 1, QStringLiteral("xAB"));
    Grid->SetColors(3, 1, clRed);
    Grid->SetCells(1, 2, QStringLiteral("base ab"));
    Grid->MergeCells(1, 2, 2, 1);
    Grid->SetCells(3, 3, QStringLiteral("\u0131ab & more"));
    Grid->HilightInGrid(false, false, QStringLiteral("ab"));
    EXPECT_EQ(At(1, 1), QStringLiteral("x<hi>AB</hi>"));
    EXPECT_EQ(At(3, 1), QStringLiteral("<hi>ab</hi>"));
    // The merged pair is tagged once, through its base cell.
    EXPECT_EQ(Grid->GridCells(1, 2), QStringLiteral("base <hi>ab</hi>"));
    EXPECT_EQ(At(3, 3), QStringLiteral("\u0131<hi>ab</hi> &amp; more"));
    Grid->UnHilightInGrid(false);
    EXPECT_EQ(At(1, 1), QStringLiteral("xAB"));
    EXPECT_EQ(Grid->GridCells(1, 2), QStringLiteral("base ab"));
    EXPECT_EQ(At(3, 3), QStringLiteral("\u0131ab & more"));
}

TEST_F(Hilight, HiddenColumnsLoseTheirHighlightsToo)
{
    Grid->HilightInGrid(false, false, QStringLiteral("a"));
    // Column 2 is hidden only after tagging, so it takes its tags along and the removal has to
    // reach a column that is not shown.
    Grid->HideColumn(2);
    Grid->UnHilightInGrid(false);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("ab"));
    EXPECT_EQ(Grid->Cells(3, 1), QStringLiteral("ab"));
}

// Marks every cell holding a digit and upper-cases with correction.
class DigitChecker : public TLoomStringGridCheck
{
public:
    using TLoomStringGridCheck::TLoomStringGridCheck;
    QString MarkError(int, int, const QString &s) override
    {
        // Returning the text unchanged means the cell passes. "x1" comes back as "<e>x1</e>" and
        // therefore fails.
        return s.contains(QRegularExpression(QStringLiteral("\\d"))) ? QStringLiteral("<e>") + s + QStringLiteral("</e>") : s;
    }
    QString Correct(int, int, const QString &s) override { return s.toUpper(); }
    // The counters show that start and stop are called once for a whole run, not once per cell.
    void StartCheck() override { ++Starts; }
    void StopCheck() override { ++Stops; }
    int Starts = 0, Stops = 0;
};

TEST_F(Hilight, CheckingWithoutCheckerAnswersTrueAndChangesNothing)
{
    // DigitChecker would mark "x1", so the unchanged text shows that nothing was checked.
    Grid->SetCells(1, 1, QStringLiteral("x1"));
    EXPECT_TRUE(Grid->CheckCells(0, 0, 3, 3));
    EXPECT_TRUE(Grid->CheckGrid(true));
    EXPECT_EQ(At(1, 1), QStringLiteral("x1"));
}

TEST_F(Hilight, CheckingVisitsEveryCellAndReportsFailures)
{
    DigitChecker checker(nullptr);
    checker.SetUseMarkError(true);
    Grid->SetCellChecker(&checker);
    Grid->SetCells(1, 1, QStringLiteral("x1"));
    Grid->SetCells(3, 3, QStringLiteral("<e>y2</e>"));
    EXPECT_FALSE(Grid->CheckGrid(false));
    EXPECT_EQ(checker.Starts, 1);
    EXPECT_EQ(checker.Stops, 1);
    EXPECT_EQ(At(1, 1), QStringLiteral("<e>x1</e>"));
    // An old mark is removed before checking, so it is not doubled.
    EXPECT_EQ(At(3, 3), QStringLiteral("<e>y2</e>"));
    // Row 2 holds only "ab", without a digit, so it passes although other rows failed.
    EXPECT_TRUE(Grid->CheckRow(false, 2));

    checker.SetUseMarkError(false);
    checker.SetUseCorrect(true);
    // A corrected cell still counts as a failure in the run that corrects it: "ab" becomes "AB"
    // and the answer is false. The second run finds nothing left to change and answers true.
    EXPECT_FALSE(Grid->CheckCol(false, 2));
    EXPECT_EQ(At(2, 1), QStringLiteral("AB"));
    EXPECT_TRUE(Grid->CheckCol(false, 2));
    // The checker is a local that ends with this body while the grid lives on, so it is detached
    // first.
    Grid->SetCellChecker(nullptr);
}

// A cell in the wide form is checked as its characters: the checker's
// correction and its marks are made on them and stored encoded again (an
// upper-cased pair is another character, a trimmed one breaks the form), a
// mark from an earlier check is taken off them first, and characters the
// correction empties leave the cell empty. A plain text is checked as it
// stands, one that reads like an encoding too.
TEST_F(Hilight, AWideCellIsCheckedAsItsCharacters)
{
    class TTrimUpperCheck : public TLoomStringGridCheck
    {
    public:
        using TLoomStringGridCheck::TLoomStringGridCheck;
        QString Correct(int, int, const QString &s) override
        {
            Heard << s;
            return s.trimmed().toUpper();
        }
        QString MarkError(int, int, const QString &s) override
        {
            Heard << s;
            return s.contains(u'1') ? QStringLiteral("<e>") + s + QStringLiteral("</e>") : s;
        }
        // Keeps the texts as the grid passed them, which shows whether a cell was decoded and
        // freed of old marks beforehand.
        QStringList Heard;
    };
    const auto wide = [](const char16_t *chars) { return gridtext::EncodeWideText(QString::fromUtf16(chars)); };
    const struct
    {
        bool Mark; // else correct
        QString Cell;
        // An empty value fits both no call and a call with an empty text, since joining either
        // list gives an empty string.
        QString Heard;
        QString Kept;
        bool Plain = false; // set through Cells, else through the wide accessors
    } cases[] = {
        {false, wide(u" \u0161a "), QStringLiteral(" \u0161a "), wide(u"\u0160A")},
        {false, wide(u"\u0160A"), QStringLiteral("\u0160A"), wide(u"\u0160A")},
        {false, wide(u"  "), QStringLiteral("  "), QString()},
        {false, QStringLiteral("|\\"), QString(), QStringLiteral("|\\")},
        {false, QStringLiteral(" |\\abc "), QStringLiteral(" |\\abc "), QStringLiteral("|\\ABC")},
        {false, QStringLiteral(" x\u0161 "), QStringLiteral(" x\u0161 "), QStringLiteral("X\u0160")},
        {true, wide(u"\u03A91"), QStringLiteral("\u03A91"), wide(u"<e>\u03A91</e>")},
        {true, wide(u"<e>\u03A91</e>"), QStringLiteral("\u03A91"), wide(u"<e>\u03A91</e>")},
        {true, wide(u"\u03A9<e>2</e>"), QStringLiteral("\u03A92"), wide(u"\u03A92")},
        {true, QStringLiteral("<e>x1</e>"), QStringLiteral("x1"), QStringLiteral("<e>x1</e>")},
        {false, QStringLiteral("|\\ab"), QStringLiteral("|\\ab"), QStringLiteral("|\\AB"), true},
        {false, wide(u"\u0160A"), wide(u"\u0160A"), wide(u"\u0160A"), true},
    };
    TTrimUpperCheck checker(nullptr);
    Grid->SetCellChecker(&checker);
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << k.Mark << " on " << gridtext::DecodeWideText(k.Cell).toStdString());
        // Exactly one of the two steps is on in each case, so Heard records that step alone.
        checker.SetUseCorrect(!k.Mark);
        checker.SetUseMarkError(k.Mark);
        // One checker serves all cases, so the texts heard in the case before must go.
        checker.Heard.clear();
        if (k.Plain)
            Grid->SetCells(2, 2, k.Cell);
        else
            Grid->SetWideCells(2, 2, k.Cell);
        EXPECT_EQ(Grid->CheckCells(2, 2, 2, 2), (k.Plain ? k.Kept : gridtext::DecodeWideText(k.Kept)) == k.Heard);
        EXPECT_EQ(checker.Heard.join(u'|').toStdString(), k.Heard.toStdString());
        EXPECT_EQ(At(2, 2), k.Kept) << "kept: " << gridtext::DecodeWideText(At(2, 2)).toStdString();
        // Through the wide accessors only an encoding is a wide cell's.
        EXPECT_EQ(Grid->IsWideCell(2, 2), !k.Plain && gridtext::IsWideText(k.Cell) && !k.Kept.isEmpty())
            << "the cell keeps its form";
    }
    Grid->SetCellChecker(nullptr);
}

TEST_F(Hilight, CheckingWithGotoCellRestoresTheCurrentCell)
{
    DigitChecker checker(nullptr);
    checker.SetGotoCell(true);
    Grid->SetCellChecker(&checker);
    // The current cell is set to the middle of the normal cells, so a check that left it at the
    // first or last cell visited would show.
    Grid->SetCol(2);
    Grid->SetRow(2);
    EXPECT_TRUE(Grid->CheckGrid(false));
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    Grid->SetCellChecker(nullptr);
}

TEST_F(Hilight, Fills)
{
    // Writes column:row into the normal cells; with false the fixed cell (0, 0) keeps "ab".
    Grid->LinearFill(false);
    EXPECT_EQ(At(1, 1), QStringLiteral("1:1"));
    EXPECT_EQ(At(3, 2), QStringLiteral("3:2"));
    EXPECT_EQ(At(0, 0), QStringLiteral("ab"));
    // The first %d takes the column and the second the row, so (2, 3) becomes "2-3".
    Grid->FormatFill(false, QStringLiteral("%d-%d"));
    EXPECT_EQ(At(2, 3), QStringLiteral("2-3"));
    Grid->TextFill(true, QStringLiteral("t"));
    EXPECT_EQ(At(0, 0), QStringLiteral("t"));
    // The limit is exclusive: 3 allows 0, 1 and 2. Each cell held "t" before, which does not
    // convert to a number, so ok also proves that every normal cell was refilled.
    Grid->RandomFill(false, 3);
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 4; ++r) {
            bool ok = false;
            const int v = At(c, r).toInt(&ok);
            EXPECT_TRUE(ok && v >= 0 && v < 3) << At(c, r).toStdString();
        }
    // A limit of 0 leaves no range to draw from, and the cells get 0.
    Grid->RandomFill(false, 0);
    EXPECT_EQ(At(1, 1), QStringLiteral("0"));
}

} // namespace
