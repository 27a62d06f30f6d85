// The cell store: merged areas, display hooks, cell properties and their
// lifetime, real-row accessors.

#include "grid_fixture.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"

#include <QStringList>

#include <iterator>

using namespace cgridtest;

namespace {

// Checks what the string grid keeps for a cell besides its text: merge areas, colours, graphics
// and attached objects, held in a record that is made on demand. Most tests fill the grid with
// texts such as "c1r1", change it by one route and read it back by another: Cells gives the text
// as shown, after merges and display hooks, GridCells the stored one, and the AllCells and Ex
// accessors count hidden rows too. The text helpers behind these reads are tested directly from
// tables of cases. TTag is only an object to attach to a cell.
class TTag : public TObject
{
};

using CellStore = GridTest<TLoomStringGrid>;

TEST_F(CellStore, MergedAreaMapsEveryCellToItsBase)
{
    Fill(5, 5);
    // Column, row, width, height: the area covers columns 1 to 3 and rows 1 to 2.
    Grid->MergeCells(1, 1, 3, 2);
    EXPECT_EQ(Grid->BaseCell(3, 2), TPoint(1, 1));
    // The span counts the cells beyond the base, 3 - 1 and 2 - 1, and is the same from whichever
    // cell of the area it is asked.
    EXPECT_EQ(Grid->CellSpan(3, 2), TPoint(2, 1));
    // What is left to the right of and below the asked cell: columns 3 - 2, rows 2 - 1.
    EXPECT_EQ(Grid->CellExt(2, 1), TPoint(1, 1));
    EXPECT_EQ(Grid->FullCell(2, 2), (TCellArea{1, 1, 3, 2}));
    int merged = 0;
    int nonBase = 0;
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            merged += Grid->IsMergedCell(c, r);
            nonBase += Grid->IsMergedNonBaseCell(c, r);
            EXPECT_EQ(Grid->Cells(c, r), QStringLiteral("c1r1"));
        }
    EXPECT_EQ(merged, 6);
    EXPECT_EQ(nonBase, 5);
    EXPECT_FALSE(Grid->IsMergedCell(4, 2));

    // A write to a covered cell lands in the base cell, because the area has one visible text.
    Grid->SetCells(3, 2, QStringLiteral("x"));
    EXPECT_EQ(Grid->GridCells(1, 1), QStringLiteral("x"));
    EXPECT_EQ(Grid->GridCells(3, 2), QStringLiteral("c3r2")); // the hidden text stays
}

TEST_F(CellStore, SplitShowsTheOldTextsAgainAndKeepsProperties)
{
    Fill(5, 5);
    Grid->MergeCells(1, 1, 3, 2);
    // Any cell of the area will do for the split, not just its base.
    Grid->SplitCells(2, 2);
    EXPECT_EQ(Grid->MergeCount(), 0);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            EXPECT_FALSE(Grid->IsMergedCell(c, r));
            EXPECT_EQ(Grid->Cells(c, r), QStringLiteral("c%1r%2").arg(c).arg(r));
            // The records made for the merge outlive it; only the merge itself is taken out of
            // them.
            EXPECT_TRUE(Grid->HasCellProperties(c, r));
        }
}

TEST_F(CellStore, OneCellMergeIsNotMerged)
{
    Grid->MergeCells(2, 2, 1, 1);
    EXPECT_TRUE(Grid->HasCellProperties(2, 2));
    EXPECT_FALSE(Grid->IsMergedCell(2, 2));
    // The span counts cells beyond the base, so a single cell has 0, 0, which is also what an
    // unmerged cell has. The record alone therefore does not make a cell merged.
    EXPECT_EQ(Grid->CellSpan(2, 2), TPoint(0, 0));
}

TEST_F(CellStore, AttachingAnObjectKeepsTheTextAndReadingCreatesNothing)
{
    // A local object, gone when the test body ends: the grid only refers to attached objects and
    // must not free them.
    TTag tag;
    EXPECT_EQ(Grid->Objects(1, 1), nullptr);
    EXPECT_FALSE(Grid->HasCellProperties(1, 1));
    // Taking away an object the cell never had makes no record either.
    Grid->SetObjects(1, 1, nullptr);
    EXPECT_FALSE(Grid->HasCellProperties(1, 1));

    Grid->SetObjects(1, 1, &tag);
    EXPECT_EQ(Grid->Cells(1, 1), QString());
    EXPECT_EQ(Grid->Objects(1, 1), &tag);
    EXPECT_TRUE(Grid->HasCellProperties(1, 1));

    Grid->SetCells(2, 1, QStringLiteral("text"));
    Grid->SetObjects(2, 1, &tag);
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("text"));
}

TEST_F(CellStore, DisplayHookRunsOnlyBelowTheNormalRowCount)
{
    Fill(3, 4);
    int calls = 0;
    Grid->OnGetDisplText = [&](TObject *, int, int, QString &v) {
        ++calls;
        v += QStringLiteral("!");
    };
    // Four rows make row 3 the last one the hook is asked about.
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("c1r3!"));
    // A cell beyond the row count (the store keeps it) is returned raw.
    Grid->SetGridCells(1, 6, QStringLiteral("far"));
    EXPECT_EQ(Grid->Cells(1, 6), QStringLiteral("far"));
    // Still 1: the read of row 6 did not reach the hook.
    EXPECT_EQ(calls, 1);
}

TEST_F(CellStore, WideHookReturnsTheEncodedFormEvenForAscii)
{
    Grid->SetCells(1, 1, QStringLiteral("ab"));
    // The hook changes nothing; its being set is enough to turn the result into the encoded form,
    // so callers must decode it.
    Grid->OnGetDisplWideText = [](TObject *, int, int, QString &) {};
    const QString s = Grid->Cells(1, 1);
    EXPECT_TRUE(s.startsWith(QStringLiteral("|\\")));
    EXPECT_EQ(gridtext::DecodeWideText(s), QStringLiteral("ab"));
}

// The wide display hook hears a cell's characters: those of a cell in the
// wide form, and any other text as it stands, also one that reads like an
// encoding (no pair of it read as a character, no character dropped).
TEST_F(CellStore, WideHookHearsTheCharactersOfAWideCellAndAnyOtherTextAsItIs)
{
    const QString encoding = gridtext::EncodeWideText(QStringLiteral("\u03A9\u0436"));
    // The two arrays run in parallel. The first two texts are equal on purpose; after them come
    // texts with the encoding's opening but an odd, foreign or empty rest.
    const QString texts[] = {encoding, encoding, QStringLiteral("|\\AB"), QStringLiteral("|\\abc"),
                             QStringLiteral("|\\x\u263A"), QStringLiteral("|\\\u0100x"), QStringLiteral("|\\")};
    const QString heard[] = {QStringLiteral("\u03A9\u0436"), encoding, QStringLiteral("|\\AB"), QStringLiteral("|\\abc"),
                             QStringLiteral("|\\x\u263A"), QStringLiteral("|\\\u0100x"), QStringLiteral("|\\")};
    constexpr int count = int(std::size(texts));
    // Text i goes to row i + 1, leaving out row 0; every row must lie below the row count or the
    // hook would not run.
    Grid->SetRowCount(count + 1);
    // Only this cell is written as wide. Row 2 gets the very same characters through SetCells, and
    // its hook must hear them undecoded: how the cell was written decides, not how the text looks.
    Grid->SetWideCells(1, 1, texts[0]);
    for (int r = 1; r < count; ++r)
        Grid->SetCells(1, r + 1, texts[r]);
    QStringList told;
    Grid->OnGetDisplWideText = [&told](TObject *, int, int, QString &v) { told << v; };
    for (int r = 0; r < count; ++r) {
        SCOPED_TRACE(texts[r].toStdString());
        told.clear();
        const QString shown = Grid->Cells(1, r + 1);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].toStdString(), heard[r].toStdString());
        // The result is encoded once over what the hook heard, so one decoding must give exactly
        // that, even where the text itself looks like an encoding.
        EXPECT_EQ(gridtext::DecodeWideText(shown).toStdString(), heard[r].toStdString());
    }
}

TEST_F(CellStore, RowColorNoneDropsPlainPropertiesButKeepsGraphics)
{
    Grid->SetColCount(4);
    Grid->SetRowColor(2, clRed);
    EXPECT_EQ(Grid->Colors(1, 2), clRed);
    TCellGraphic *g = Grid->CreateCellGraphic(2, 2);
    g->SetCheckBox(true, false, false, haLeft, vaTop);

    // Without a colour the record of cell 1, 2 holds nothing worth keeping and goes; that of 2, 2
    // stays for its check box and loses just the colour.
    Grid->SetRowColor(2, clNone);
    EXPECT_FALSE(Grid->HasCellProperties(1, 2));
    EXPECT_EQ(Grid->Colors(1, 2), clNone);
    EXPECT_TRUE(Grid->HasCellProperties(2, 2));
    EXPECT_EQ(Grid->Colors(2, 2), clNone);
    EXPECT_EQ(Grid->GetCellType(2, 2), ctCheckBox);
}

TEST_F(CellStore, CreateCellGraphicOnAnEmptyCellLeavesTheTextEmpty)
{
    TCellGraphic *g = Grid->CreateCellGraphic(1, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Grid->Cells(1, 1), QString());
    EXPECT_EQ(Grid->GetCellGraphic(1, 1), g);
    EXPECT_TRUE(Grid->RemoveCellGraphic(1, 1));
    EXPECT_FALSE(Grid->RemoveCellGraphic(1, 1));
}

TEST_F(CellStore, PropertiesBeyondALoweredRowCountDieWithTheGrid)
{
    // Under the leak checker: records of rows cut off by a lower RowCount, of
    // hidden rows and of hidden columns are all freed with the grid.
    Grid->SetColCount(5);
    Grid->SetRowCount(20);
    Grid->SetColors(2, 15, clRed);
    Grid->CreateCellGraphic(3, 16)->SetCheckBox(true, false, false, haLeft, vaTop);
    Grid->SetColors(4, 3, clBlue);
    // The records are made before the hiding and the lower row count, while plain column and row
    // numbers still reach those cells.
    Grid->HideColumn(4);
    Grid->SetColors(1, 5, clGreen);
    Grid->HideRow(5);
    Grid->SetRowCount(10);
    // Cutting the grid to 10 rows does not make it forget the hidden row.
    EXPECT_EQ(Grid->NumHiddenRows(), 1);
}

TEST_F(CellStore, AllCellsReachesHiddenRows)
{
    Fill(3, 8);
    Grid->HideRow(4);
    EXPECT_EQ(Grid->AllCells(1, 4), QStringLiteral("c1r4"));
    // Hiding row 4 does not shift these numbers: 5 is still real row 5.
    EXPECT_EQ(Grid->AllCells(1, 5), QStringLiteral("c1r5"));
    // A negative column reads as empty text.
    EXPECT_EQ(Grid->AllCells(-1, 5), QString());
    Grid->SetAllCells(1, 4, QStringLiteral("changed"));
    Grid->UnHideRow(4);
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("changed"));
}

TEST_F(CellStore, ExAccessorsAreTheRealRowAccessors)
{
    Fill(3, 8);
    // Kept in the cell's properties, where Objects finds it after unhiding.
    Grid->SetColors(2, 4, clYellow);
    Grid->HideRow(4);
    auto *tag = new TTag;
    Grid->SetObjectsEx(2, 4, tag);
    Grid->SetCellsEx(1, 4, QStringLiteral("hidden"));
    Grid->SetWideCellsEx(0, 4, QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(Grid->GetCellsEx(1, 4), QStringLiteral("hidden"));
    EXPECT_EQ(Grid->GetGridCellsEx(1, 4), QStringLiteral("hidden"));
    EXPECT_EQ(Grid->GetWideCellsEx(0, 4), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(Grid->GetObjectsEx(2, 4), tag);
    EXPECT_EQ(Grid->GetCellsEx(1, -1), QString());
    Grid->UnHideRow(4);
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("hidden"));
    EXPECT_EQ(Grid->Objects(2, 4), tag);
    // Detached first, so that the grid is not left pointing at a deleted object.
    Grid->SetObjectsEx(2, 4, nullptr);
    delete tag;
}

// Markup is told by an upper-case "<B", "<I", "<C" or any closing tag: a
// plain text with "<" before a lower-case letter is no markup and shows whole.
TEST_F(CellStore, OnlyUpperCaseOrClosingTagsMakeATextMarkup)
{
    struct Case
    {
        const char *Text;
        int Html, Plain; // the kind with HTML enabled, and without
    };
    // The kinds are 0 plain, 1 markup, 2 RTF and 3 formula. Switching HTML off turns 1 into 0 and
    // leaves the other two alone. Only the character after "<" counts, so "<CONTROL" is markup
    // while "T<boiler 2" is not.
    const Case cases[] = {
        {"", 0, 0},           {"=SUM(A1)", 3, 3},     {"{\\rtf1 x}", 2, 2},   {"<B>x</B>", 1, 0},
        {"<b>x", 0, 0},       {"<i>x", 0, 0},         {"<c>x", 0, 0},         {"Flow<cold", 0, 0},
        {"T<boiler 2", 0, 0}, {"in<ideal", 0, 0},     {"a < c", 0, 0},        {"<I>x", 1, 0},
        {"x</y", 1, 0},       {"<CONTROL", 1, 0},     {"x<C", 1, 0},          {"x\r\n<C", 1, 0},
        {"x\r\n<c", 0, 0},    {"x\r\n<Bold", 1, 0},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(gridtext::GetCellTextKind(text, true), c.Html) << c.Text;
        EXPECT_EQ(gridtext::GetCellTextKind(text, false), c.Plain) << c.Text;
        // A long text is told by the same rule through the facts kept for it.
        gridtext::TLongTextFacts facts;
        const QString longText = QString(gridtext::TLongTextFacts::LongText, u'x') + text;
        // Formula and RTF are told by how a text starts, which the run of x put in front would
        // hide, so those cases are left out here.
        if (!text.isEmpty() && !text.startsWith(u'=') && !text.startsWith(u'{')) {
            EXPECT_EQ(facts.Kind(longText, true), c.Html) << "long " << c.Text;
        }
    }
}

TEST_F(CellStore, ParseRowColRefTakesOnlyWholeReferences)
{
    struct Case
    {
        const char *Text;
        bool Ok;
        int X, Y;
    };
    // The text names the row first, but X is the column: "r12c3" gives X 3 and Y 12.
    const Case cases[] = {
        {"r12c3", true, 3, 12},  {"R1C1", true, 1, 1},    {"R0C0", true, 0, 0},  {"R1", false, 0, 0},
        {"RxC3", false, 0, 0},   {"R1C", false, 0, 0},    {"R1Cx", false, 0, 0}, {"RC12", false, 0, 0},
        {"C1R1", false, 0, 0},   {"R1 C2", false, 0, 0},  {"", false, 0, 0},     {"R10C20x", false, 0, 0},
    };
    for (const Case &c : cases) {
        // The -7 shows that a failed parse leaves both results untouched, also when the row part
        // was readable, as in "R1Cx".
        int x = -7, y = -7;
        EXPECT_EQ(gridtext::ParseRowColRef(QString::fromLatin1(c.Text), x, y), c.Ok) << c.Text;
        EXPECT_EQ(x, c.Ok ? c.X : -7) << c.Text;
        EXPECT_EQ(y, c.Ok ? c.Y : -7) << c.Text;
    }
}

TEST_F(CellStore, MergedColumnsListMergesItsColumnsAgainOnEveryChange)
{
    Fill(4, 7);
    for (int r = 1; r < 7; ++r) {
        Grid->SetCells(1, r, r < 4 ? QStringLiteral("a") : QStringLiteral("b"));
        Grid->SetCells(2, r, QStringLiteral("same"));
    }
    Grid->MergeCells(3, 1, 1, 3);
    Grid->MergedColumns()->Add(1);
    // Earlier merges anywhere are undone; the listed column shows its runs.
    EXPECT_FALSE(Grid->IsMergedCell(3, 2));
    // Rows 1 to 3 hold "a" and rows 4 to 6 "b": two runs of three, each with two rows beyond its
    // base.
    EXPECT_EQ(Grid->CellSpan(1, 1), TPoint(0, 2));
    EXPECT_EQ(Grid->CellSpan(1, 4), TPoint(0, 2));
    // The second listed column merges inside the first one's areas.
    Grid->MergedColumns()->Add(2);
    // Column 2 has one text in all six rows, yet its run is broken at row 4, where the first
    // column's area ends.
    EXPECT_EQ(Grid->CellSpan(2, 1), TPoint(0, 2));
    EXPECT_EQ(Grid->CellSpan(2, 4), TPoint(0, 2));
    Grid->MergedColumns()->Clear();
    Grid->SplitAllColumnCells();
    EXPECT_FALSE(Grid->IsMergedCell(1, 2));
    EXPECT_FALSE(Grid->IsMergedCell(2, 5));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("a"));
}

TEST_F(CellStore, ColumnHeadersFillRowZeroWithLineBreaks)
{
    Grid->SetColCount(3);
    TStringList headers;
    // The header holds a backslash and the letter n, two characters, which are stored as one
    // carriage return.
    headers.Add(QStringLiteral("a\\nb"));
    headers.Add(QStringLiteral("c"));
    headers.Add(QStringLiteral("d"));
    headers.Add(QStringLiteral("beyond"));
    Grid->SetColumnHeaders(headers);
    EXPECT_EQ(Grid->Cells(0, 0), QStringLiteral("a\rb"));
    EXPECT_EQ(Grid->Cells(2, 0), QStringLiteral("d"));
    // With three columns the fourth header is dropped, not stored out of sight, as the raw read
    // shows.
    EXPECT_EQ(Grid->GridCells(3, 0), QString());
}

} // namespace
