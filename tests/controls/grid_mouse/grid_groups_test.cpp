// Groups of rows under the mouse and the keyboard: a node row's check box
// speaking for its group and the group's rows setting it, the group count
// after a node row's text, a click that selects a group, the header node's
// glyph that expands or contracts every group; and, beside them, a sort
// click on merged column cells, a date column written in another script's
// digits, the lines that set off group header and summary rows, and
// balloons that show when the pointer rests on a cell.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/color.h"
#include "platform/rtl/formatsettings.h"
#include "support/fake_services.h"
#include "support/render_png.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>

#include <algorithm>

using namespace gridtest;

namespace {

// One fixed row and column; before grouping, column 1 is the key (A, B, C in
// turn), column 2 a number, column 3 a name and column 4 a "done" column.
// Group(1) makes node rows 1, 6 and 11 (A, B, C), each over four rows.
class GridGroups : public UiTest
{
public:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 520);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 640, 470);
        Grid->SetColCount(5);
        Grid->SetRowCount(13);
        Grid->SetDefaultColWidth(90);
        Grid->SetCells(1, 0, QStringLiteral("Key"));
        Grid->SetCells(2, 0, QStringLiteral("V"));
        Grid->SetCells(3, 0, QStringLiteral("Name"));
        Grid->SetCells(4, 0, QStringLiteral("Done"));
        for (int i = 0; i < 12; ++i) {
            Grid->SetCells(1, i + 1, QString(QChar(u'A' + i % 3)));
            Grid->SetCells(2, i + 1, QString::number(i + 1));
            Grid->SetCells(3, i + 1, QStringLiteral("n%1").arg(i + 1));
        }
        ShowActive(Form);
        Grid->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    // Groups by the key; column 3 ("Done") gets data check boxes ("N"), the
    // node rows three-state boxes, and a click toggles without goEditing.
    void GroupWithChecks()
    {
        Grid->Group(1);
        Grid->AddCheckBoxColumn(3, false, true);
        Grid->ControlLook()->SetCheckAlwaysActive(true);
    }
    TCheckBoxState NodeBox(int r)
    {
        TCheckBoxState s = cbUnchecked;
        EXPECT_TRUE(Grid->GetCheckBoxState(3, r, s)) << "row " << r;
        return s;
    }
    // The "done" texts of display rows from..to.
    QStringList Done(int from, int to)
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << Grid->Cells(3, r);
        return out;
    }
    QPoint At(int c, int r) const { return Middle(Grid->TCustomGrid::CellRect(c, r)); }
    void MoveTo(QPoint p) { MouseAt(*Grid, QEvent::MouseMove, p, Qt::NoButton); }

    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

const QStringList AllY{"Y", "Y", "Y", "Y"};
const QStringList AllN{"N", "N", "N", "N"};

TEST_F(GridGroups, ANodeRowsBoxChecksItsGroupAndTheGroupsRowsSetTheNodesBox)
{
    GroupWithChecks();
    Grid->Grouping()->SetAutoCheckGroup(true);
    ASSERT_TRUE(Grid->IsNode(1));
    EXPECT_EQ(Grid->GetCellType(3, 1), ctTriStateCheckBox);
    EXPECT_EQ(Done(2, 5), AllN);
    QStringList changes, clicks;
    Grid->OnCheckBoxChange = [&](TObject *, int c, int r, bool s) { changes << QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(s); };
    Grid->OnCheckBoxClick = [&](TObject *, int c, int r, bool s) { clicks << QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(s); };

    // The node's box checks the whole group; only the node's own change is an event.
    ClickAt(*Grid, At(3, 1));
    EXPECT_EQ(NodeBox(1), cbChecked);
    EXPECT_EQ(Done(2, 5), AllY);
    EXPECT_EQ(Done(7, 10), AllN); // the next group is not touched
    EXPECT_EQ(changes, QStringList{"3,1,1"});
    EXPECT_EQ(clicks, QStringList{"3,1,1"});

    // One row unchecked: the group is partly checked.
    ClickAt(*Grid, At(3, 3));
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("N"));
    EXPECT_EQ(NodeBox(1), cbGrayed);
    // A partly checked node checks its group whole; a checked one clears it.
    ClickAt(*Grid, At(3, 1));
    EXPECT_EQ(NodeBox(1), cbChecked);
    EXPECT_EQ(Done(2, 5), AllY);
    ClickAt(*Grid, At(3, 1));
    EXPECT_EQ(NodeBox(1), cbUnchecked);
    EXPECT_EQ(Done(2, 5), AllN);

    // The rows checked one by one: grayed until the last makes it checked.
    for (int r = 7; r <= 10; ++r) {
        ClickAt(*Grid, At(3, r));
        EXPECT_EQ(NodeBox(6), r < 10 ? cbGrayed : cbChecked) << "after row " << r;
    }
    // The Space key on a node row does what the click does.
    ClickAt(*Grid, At(2, 11));
    Grid->SetCol(3);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(NodeBox(11), cbChecked);
    EXPECT_EQ(Done(12, 15), AllY);
}

// Two levels: groups by a key and, inside them, sub-groups by a second key.
// Every header above a row takes the state of its own rows: the sub-group's
// from its data rows, the group's from its sub-group headers and rows.
TEST_F(GridGroups, ARowOfASubGroupSetsEveryHeaderAboveIt)
{
    // Before grouping: key (1), sub key (2), name (3), done (4).
    const QStringList keys{"A", "A", "A", "A", "B", "B"};
    const QStringList subKeys{"x", "x", "y", "y", "x", "x"};
    Grid->SetRowCount(int(keys.size()) + 1);
    for (int i = 0; i < keys.size(); ++i) {
        Grid->SetCells(1, i + 1, keys[i]);
        Grid->SetCells(2, i + 1, subKeys[i]);
        Grid->SetCells(3, i + 1, QStringLiteral("n%1").arg(i + 1));
        Grid->SetCells(4, i + 1, QString());
    }
    Grid->Group(1);    // the key column goes: sub key (1), name (2), done (3)
    Grid->SubGroup(1); // sub-group headers inside each group
    Grid->AddCheckBoxColumn(3, false, true);
    Grid->ControlLook()->SetCheckAlwaysActive(true);
    Grid->Grouping()->SetAutoCheckGroup(true);
    // A(1): x(2) rows 3, 4; y(5) rows 6, 7. B(8): x(9) rows 10, 11.
    const int A = 1, Ax = 2, Ay = 5, B = 8, Bx = 9;
    for (int r : {A, Ax, Ay, B, Bx})
        ASSERT_TRUE(Grid->IsNode(r)) << "row " << r;
    ASSERT_EQ(Grid->GetParentRow(3), Ax);
    ASSERT_EQ(Grid->GetParentRow(6), Ay);
    ASSERT_EQ(Grid->GetParentRow(Ax), A);
    ASSERT_EQ(Grid->GetParentRow(Bx), B);
    ASSERT_EQ(Grid->RowCount(), 12);

    struct TStep
    {
        int Click;
        QStringList Rows; // done texts of rows 3, 4, 6, 7
        TCheckBoxState Ax, Ay, A;
    };
    const TStep steps[] = {
        // One row of x: x partly, and so A partly.
        {3, {"Y", "N", "N", "N"}, cbGrayed, cbUnchecked, cbGrayed},
        // All of x: x checked, A still partly (y is not).
        {4, {"Y", "Y", "N", "N"}, cbChecked, cbUnchecked, cbGrayed},
        // x cleared by its header: A has nothing checked.
        {Ax, {"N", "N", "N", "N"}, cbUnchecked, cbUnchecked, cbUnchecked},
        // y whole by its header: A partly.
        {Ay, {"N", "N", "Y", "Y"}, cbUnchecked, cbChecked, cbGrayed},
        // And x row by row: A checked when the last row is.
        {3, {"Y", "N", "Y", "Y"}, cbGrayed, cbChecked, cbGrayed},
        {4, {"Y", "Y", "Y", "Y"}, cbChecked, cbChecked, cbChecked},
        // One row off again: both headers above it partly.
        {7, {"Y", "Y", "Y", "N"}, cbChecked, cbGrayed, cbGrayed},
        // A's own box checks everything below it, sub-group headers too.
        {A, {"Y", "Y", "Y", "Y"}, cbChecked, cbChecked, cbChecked},
    };
    for (const TStep &s : steps) {
        ClickAt(*Grid, At(3, s.Click));
        QApplication::processEvents();
        EXPECT_EQ((QStringList{Grid->Cells(3, 3), Grid->Cells(3, 4), Grid->Cells(3, 6), Grid->Cells(3, 7)}), s.Rows)
            << "after a click on row " << s.Click;
        EXPECT_EQ(NodeBox(Ax), s.Ax) << "sub-group x, after a click on row " << s.Click;
        EXPECT_EQ(NodeBox(Ay), s.Ay) << "sub-group y, after a click on row " << s.Click;
        EXPECT_EQ(NodeBox(A), s.A) << "group A, after a click on row " << s.Click;
        // The other group is never touched.
        EXPECT_EQ(NodeBox(B), cbUnchecked);
        EXPECT_EQ(NodeBox(Bx), cbUnchecked);
        EXPECT_EQ(Done(10, 11), (QStringList{"N", "N"}));
    }
}

TEST_F(GridGroups, TheRowsOfAContractedGroupFollowItsBox)
{
    GroupWithChecks();
    Grid->Grouping()->SetAutoCheckGroup(true);
    Grid->ContractNode(6);
    ASSERT_TRUE(Grid->IsNode(7)); // group C follows B's node row
    ClickAt(*Grid, At(3, 6));
    EXPECT_EQ(NodeBox(6), cbChecked);
    EXPECT_EQ(NodeBox(7), cbUnchecked);
    Grid->ExpandNode(6);
    EXPECT_EQ(Done(7, 10), AllY);
    EXPECT_EQ(Done(12, 15), AllN);
}

TEST_F(GridGroups, ANodesThreeStateBoxCyclesByTheGroupSetting)
{
    struct Case
    {
        bool AutoCheckGroup;
        TCheckBoxState Start;
        std::vector<TCheckBoxState> Clicks; // the state after each click
    };
    const Case cases[] = {
        {false, cbUnchecked, {cbGrayed, cbChecked, cbUnchecked}},
        {true, cbUnchecked, {cbChecked, cbUnchecked}},
        {true, cbGrayed, {cbChecked, cbUnchecked, cbChecked}},
    };
    GroupWithChecks();
    for (const Case &c : cases) {
        Grid->Grouping()->SetAutoCheckGroup(c.AutoCheckGroup);
        Grid->SetCheckBoxState(3, 1, c.Start);
        for (int r = 2; r <= 5; ++r)
            Grid->SetCells(3, r, QStringLiteral("N"));
        for (std::size_t i = 0; i < c.Clicks.size(); ++i) {
            ClickAt(*Grid, At(3, 1));
            EXPECT_EQ(NodeBox(1), c.Clicks[i]) << "group setting " << c.AutoCheckGroup << ", click " << i;
        }
        // Without the setting the group's rows are the node's business only.
        if (!c.AutoCheckGroup) {
            EXPECT_EQ(Done(2, 5), AllN);
        }
    }
}

TEST_F(GridGroups, TheGroupCountFollowsANodeRowsTextInColumnOne)
{
    Grid->Group(1);
    Grid->SetCells(1, 0, QStringLiteral("V"));
    Grid->AutoSizeCol(1);
    const int plainWidth = Grid->ColWidths(1);
    Grid->Grouping()->SetShowGroupCount(true);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("A (4)"));
    EXPECT_EQ(Grid->Cells(1, 6), QStringLiteral("B (4)"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("1")); // a group's row
    EXPECT_EQ(Grid->Cells(2, 1), QString());           // another column of the node row
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("V"));  // the header
    // The count is part of what the cell shows: the column's auto size measures it.
    Grid->AutoSizeCol(1);
    EXPECT_GT(Grid->ColWidths(1), plainWidth);

    Grid->Grouping()->SetGroupCountFormat(QStringLiteral(" [%d rows]"));
    EXPECT_EQ(Grid->Cells(1, 11), QStringLiteral("C [4 rows]"));
    // A format that takes no integer falls back to the plain count.
    Grid->Grouping()->SetGroupCountFormat(QStringLiteral(" %s"));
    EXPECT_EQ(Grid->Cells(1, 11), QStringLiteral("C (4)"));
    Grid->Grouping()->SetGroupCountFormat(QString());

    // Nested groups: the sub-headers are not counted as rows of the group.
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (!Grid->IsNode(r))
            Grid->SetCells(1, r, r - Grid->GetParentRow(r) > 2 ? QStringLiteral("q") : QStringLiteral("p"));
    Grid->SubGroup(1);
    ASSERT_EQ(Grid->GetNodeSpan(1), 7);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("A (4)"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral(" (2)")); // sub-header p, its text in column 2
    // With group A contracted, its rows are read by their real index: the
    // hidden sub-header counts its own rows, a hidden data row shows none.
    Grid->ContractNode(1);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("B (4)"));
    EXPECT_EQ(Grid->AllCells(1, 2), QStringLiteral(" (2)"));
    EXPECT_EQ(Grid->AllCells(1, 3), QString());
}

TEST_F(GridGroups, ANodeWithoutASpanCountsTheRowsUpToTheNextNode)
{
    Grid->AddNode(2, 0);
    Grid->AddNode(6, 0);
    Grid->Grouping()->SetShowGroupCount(true);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("B (3)"));
    EXPECT_EQ(Grid->Cells(1, 6), QStringLiteral("C (6)"));
    // Contracted, its hidden rows still count.
    Grid->ContractNode(2);
    ASSERT_EQ(Grid->RowCount(), 10);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("B (3)"));
}

TEST_F(GridGroups, AClickOnAnExpandedGroupsNodeRowSelectsTheGroup)
{
    Grid->Group(1);
    Grid->Grouping()->SetAutoSelectGroup(true);
    const int last = Grid->ColCount() - 1;
    ClickAt(*Grid, At(2, 6));
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 6, last, 10}));
    // A row of the group, or a contracted group's node, selects the cell only.
    ClickAt(*Grid, At(2, 8));
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 8, 2, 8}));
    Grid->ContractNode(6);
    ClickAt(*Grid, At(2, 6));
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 6, 2, 6}));
    Grid->ExpandNode(6);

    // With disjunct rows, the group's rows are added to the selected rows.
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    ClickAt(*Grid, At(2, 1));
    for (int r = 2; r <= 5; ++r)
        EXPECT_TRUE(Grid->RowSelect(r)) << r;
    EXPECT_FALSE(Grid->RowSelect(7));
    Grid->MouseActions()->SetDisjunctRowSelect(false);

    // Off: a plain cell.
    Grid->Grouping()->SetAutoSelectGroup(false);
    ClickAt(*Grid, At(2, 11));
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 11, 2, 11}));
}

TEST_F(GridGroups, AGroupWithAContractedSubGroupIsSelectedToItsLastRowInSight)
{
    Grid->Group(1);
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (!Grid->IsNode(r))
            Grid->SetCells(1, r, r - Grid->GetParentRow(r) > 2 ? QStringLiteral("q") : QStringLiteral("p"));
    Grid->SubGroup(1);
    // Group A: node 1, sub-group p (rows 2-4), sub-group q (rows 5-7); B from row 8.
    ASSERT_TRUE(Grid->IsNode(8));
    Grid->ContractNode(2);
    ASSERT_TRUE(Grid->IsNode(3)); // q follows the contracted p
    Grid->Grouping()->SetAutoSelectGroup(true);
    ClickAt(*Grid, At(2, 1));
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, Grid->ColCount() - 1, 5}));
}

TEST_F(GridGroups, TheHeaderNodesGlyphContractsAndExpandsEveryGroup)
{
    Grid->Group(1);
    Grid->AddNode(0, 1); // the header's own node
    const TRect h = Grid->TCustomGrid::CellRect(0, 0);
    const QPoint glyph(h.Left + 8, (h.Top + h.Bottom) / 2);
    ASSERT_EQ(Grid->RowCount(), 16);

    // Without the setting the header's glyph does nothing.
    ClickAt(*Grid, glyph);
    EXPECT_EQ(Grid->RowCount(), 16);

    Grid->MouseActions()->SetNodeAllExpandContract(true);
    ClickAt(*Grid, glyph);
    EXPECT_EQ(Grid->RowCount(), 4);
    for (int r = 1; r <= 3; ++r)
        EXPECT_TRUE(Grid->GetNodeState(r)) << r;
    EXPECT_TRUE(Grid->GetNodeState(0));
    ClickAt(*Grid, glyph);
    EXPECT_EQ(Grid->RowCount(), 16);
    EXPECT_FALSE(Grid->GetNodeState(0));
    EXPECT_FALSE(Grid->GetNodeState(6));
    EXPECT_EQ(Grid->Cells(1, 7), QStringLiteral("2"));
    // Beside the glyph the header cell is only a header cell.
    ClickAt(*Grid, QPoint(h.Left + 40, glyph.y()));
    EXPECT_EQ(Grid->RowCount(), 16);
}

TEST_F(GridGroups, ASortClickSplitsMergedColumnCellsAndMergesTheListedColumnsAgain)
{
    Grid->SetRowCount(7);
    const char *keys[] = {"p", "p", "q", "q", "p", "q"};
    const int values[] = {6, 1, 5, 2, 4, 3};
    for (int i = 0; i < 6; ++i) {
        Grid->SetCells(1, i + 1, QString::fromLatin1(keys[i]));
        Grid->SetCells(2, i + 1, QString::number(values[i]));
    }
    Grid->SortSettings()->SetShow(true);
    Grid->MergedColumns()->Add(1);
    ASSERT_TRUE(Grid->IsMergedCell(1, 2));
    ASSERT_EQ(Grid->FullCell(1, 1).Bottom, 2);

    Grid->SortSettings()->SetAutoColumnMerge(true);
    ClickAt(*Grid, At(2, 0));
    QStringList keysNow, valuesNow;
    for (int r = 1; r <= 6; ++r) {
        keysNow << Grid->GridCells(1, r);
        valuesNow << Grid->GridCells(2, r);
    }
    EXPECT_EQ(valuesNow, QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(keysNow, QStringList({"p", "q", "q", "p", "q", "p"}));
    // The one run of equal keys in the new order is the one merged cell.
    EXPECT_FALSE(Grid->IsMergedCell(1, 1));
    ASSERT_TRUE(Grid->IsMergedCell(1, 2));
    EXPECT_EQ(Grid->FullCell(1, 2).Top, 2);
    EXPECT_EQ(Grid->FullCell(1, 2).Bottom, 3);
    for (int r = 4; r <= 6; ++r)
        EXPECT_FALSE(Grid->IsMergedCell(1, r)) << r;
}

TEST_F(GridGroups, ASortClickOrdersDatesWrittenInArabicIndicDigitsAsDates)
{
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DateSeparator = u'/';
    FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    // March 7 2024, December 5 2023, January 15 2024.
    const QString march = QStringLiteral("\u0660\u0663/\u0660\u0667/\u0662\u0660\u0662\u0664");
    const QString december = QStringLiteral("\u0661\u0662/\u0660\u0665/\u0662\u0660\u0662\u0663");
    const QString january = QStringLiteral("\u0660\u0661/\u0661\u0665/\u0662\u0660\u0662\u0664");
    Grid->SetRowCount(4);
    Grid->SetCells(2, 1, march);
    Grid->SetCells(2, 2, december);
    Grid->SetCells(2, 3, january);
    Grid->SortSettings()->SetShow(true);
    ClickAt(*Grid, At(2, 0));
    // As dates; as texts January would come first.
    EXPECT_EQ(Grid->Cells(2, 1), december);
    EXPECT_EQ(Grid->Cells(2, 2), january);
    EXPECT_EQ(Grid->Cells(2, 3), march);
    FormatSettings() = saved;
}

// ---- group lines ------------------------------------------------------------------------------

// Rows of pixels of one colour crossing a cell's middle column, counted from
// a little above its top to a little below its bottom.
struct TLineRows
{
    int Count = 0;
    int First = -1;
};

TLineRows LineRowsIn(const QImage &img, const TRect &cell, TColor colour)
{
    TLineRows rows;
    const int x = (cell.Left + cell.Right) / 2;
    for (int y = std::max(0, cell.Top - 3); y < std::min(img.height(), cell.Bottom + 3); ++y)
        if (QColorToTColor(QColor(img.pixel(x, y))) == colour) {
            if (rows.First < 0)
                rows.First = y;
            ++rows.Count;
        }
    return rows;
}

// Grouped with summary rows: node rows 1 and 7, data rows 2 to 5, summary row 6.
TEST_F(GridGroups, HeaderUnderlineAndSummaryLineDrawInTheirColoursAndWidths)
{
    constexpr TColor headerLine = 0x00A000;
    constexpr TColor summaryLine = 0xA000A0;
    Grid->Grouping()->SetSummary(true);
    Grid->Group(1);
    ASSERT_TRUE(Grid->IsNode(1));
    ASSERT_TRUE(Grid->IsSummary(6));
    ASSERT_TRUE(Grid->IsNode(7));
    Grid->Grouping()->SetHeaderLineColor(headerLine);
    Grid->Grouping()->SetHeaderLineWidth(3);
    Grid->Grouping()->SetSummaryLineColor(summaryLine);
    Grid->Grouping()->SetSummaryLineWidth(2);
    Grid->SetRow(9); // the current cell's frame away from the rows looked at

    struct TCase
    {
        bool Underline, SummaryLine;
    };
    for (const TCase c : {TCase{false, false}, TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
        SCOPED_TRACE(QStringLiteral("underline %1, summary line %2").arg(c.Underline).arg(c.SummaryLine).toStdString());
        Grid->Grouping()->SetHeaderUnderline(c.Underline);
        Grid->Grouping()->SetSummaryLine(c.SummaryLine);
        const QImage img = RenderWidget(*Grid->ScrollArea()->viewport());
        for (int col = 0; col < Grid->ColCount(); ++col) {
            // Every column but the node's.
            const bool lined = col > 0;
            for (int node : {1, 7}) {
                const TRect r = Grid->CellRect(col, node);
                const TLineRows under = LineRowsIn(img, r, headerLine);
                EXPECT_EQ(under.Count, c.Underline && lined ? 3 : 0) << "node row " << node << ", column " << col;
                if (under.Count > 0) {
                    EXPECT_GE(under.First, r.Bottom - 4) << "along the bottom of node row " << node;
                }
            }
            const TRect s = Grid->CellRect(col, 6);
            const TLineRows over = LineRowsIn(img, s, summaryLine);
            EXPECT_EQ(over.Count, c.SummaryLine && lined ? 2 : 0) << "summary row, column " << col;
            if (over.Count > 0) {
                EXPECT_LE(over.First, s.Top + 1) << "along the top of the summary row";
            }
            // A data row has neither.
            for (int data : {3, 4}) {
                EXPECT_EQ(LineRowsIn(img, Grid->CellRect(col, data), headerLine).Count, 0) << "data row " << data;
                EXPECT_EQ(LineRowsIn(img, Grid->CellRect(col, data), summaryLine).Count, 0) << "data row " << data;
            }
        }
    }
}

// The application has the last word over the group lines.
TEST_F(GridGroups, TheCellBorderEventSeesAndOverridesTheGroupLines)
{
    Grid->Group(1);
    Grid->Grouping()->SetHeaderUnderline(true);
    Grid->Grouping()->SetHeaderLineColor(0x00A000);
    QStringList seen;
    Grid->OnGetCellBorder = [&](TObject *, int ARow, int ACol, TPen *APen, TCellBorders &Borders) {
        if (ARow == 1 && ACol == 2) {
            seen << QStringLiteral("%1 %2 %3").arg(Borders.Contains(cbBottom)).arg(APen->Color(), 6, 16, QLatin1Char('0')).arg(APen->Width());
            Borders = TCellBorders{};
        }
    };
    const QImage img = RenderWidget(*Grid->ScrollArea()->viewport());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.front(), QStringLiteral("1 00a000 2"));
    EXPECT_EQ(LineRowsIn(img, Grid->CellRect(2, 1), 0x00A000).Count, 0) << "taken away by the event";
    EXPECT_EQ(LineRowsIn(img, Grid->CellRect(1, 1), 0x00A000).Count, 2) << "left by the event";
}

// ---- balloons ---------------------------------------------------------------------------------

TEST_F(GridGroups, ABalloonShowsAfterThePointerRestsAndKeepsItsDelays)
{
    TScopedTimers timers;
    TBalloonSettings *b = Grid->BalloonSettings();
    b->SetInitialDelay(300);
    b->SetAutoHideDelay(1000);
    b->SetReshowDelay(50);
    b->SetEnable(true);
    auto *tip = qobject_cast<QLabel *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);
    Grid->SetCells(2, 3, QStringLiteral("two three"));
    Grid->SetCells(2, 4, QStringLiteral("two four"));
    Grid->SetCells(3, 4, QStringLiteral("three four"));
    Grid->SetCells(3, 5, QStringLiteral("three five"));

    MoveTo(At(2, 3));
    timers.AdvanceTime(299);
    EXPECT_FALSE(tip->isVisible());
    timers.AdvanceTime(1);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->text().contains(QStringLiteral("two three")));
    // Below the pointer.
    EXPECT_GT(tip->pos().y(), Grid->ScrollArea()->viewport()->mapToGlobal(At(2, 3)).y());
    // It goes by itself after the auto-hide delay, and does not come back
    // while the pointer stays on the cell.
    timers.AdvanceTime(999);
    EXPECT_TRUE(tip->isVisible());
    timers.AdvanceTime(1);
    EXPECT_FALSE(tip->isVisible());
    MoveTo(At(2, 3) + QPoint(3, 1));
    timers.AdvanceTime(5000);
    EXPECT_FALSE(tip->isVisible());

    // Another cell, no balloon showing: the initial delay again; a pointer
    // still moving inside the cell starts the wait over.
    MoveTo(At(2, 4));
    timers.AdvanceTime(200);
    MoveTo(At(2, 4) + QPoint(2, 0));
    timers.AdvanceTime(299);
    EXPECT_FALSE(tip->isVisible());
    timers.AdvanceTime(1);
    EXPECT_TRUE(tip->text().contains(QStringLiteral("two four")));
    ASSERT_TRUE(tip->isVisible());

    // On from a shown balloon: it goes at once, the next one comes after the
    // reshow delay.
    MoveTo(At(3, 4));
    EXPECT_FALSE(tip->isVisible());
    timers.AdvanceTime(49);
    EXPECT_FALSE(tip->isVisible());
    timers.AdvanceTime(1);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->text().contains(QStringLiteral("three four")));

    // A press takes it down; leaving the grid stops the wait for the next.
    ClickAt(*Grid, At(3, 4));
    EXPECT_FALSE(tip->isVisible());
    MoveTo(At(3, 5));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Grid->ScrollArea(), &leave);
    timers.AdvanceTime(5000);
    EXPECT_FALSE(tip->isVisible());
    // An empty cell has no balloon.
    MoveTo(At(4, 6));
    timers.AdvanceTime(5000);
    EXPECT_FALSE(tip->isVisible());

    // Off: no window, nothing waits.
    b->SetEnable(false);
    EXPECT_EQ(timers.ActiveCount(), 0);
}

TEST_F(GridGroups, ABalloonsUnsetDelaysAreTheSystemsOnes)
{
    TScopedTimers timers;
    Grid->BalloonSettings()->SetEnable(true);
    QWidget *tip = Grid->BalloonWindow();
    ASSERT_NE(tip, nullptr);
    Grid->SetCells(2, 2, QStringLiteral("text"));
    const int click = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    MoveTo(At(2, 2));
    timers.AdvanceTime(click - 1);
    EXPECT_FALSE(tip->isVisible());
    timers.AdvanceTime(1);
    EXPECT_TRUE(tip->isVisible());
    timers.AdvanceTime(click * 10 - 1);
    EXPECT_TRUE(tip->isVisible());
    timers.AdvanceTime(1);
    EXPECT_FALSE(tip->isVisible());
}

} // namespace
