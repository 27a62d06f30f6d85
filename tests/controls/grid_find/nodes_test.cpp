// Node rows: contracting hides a node's span and expanding brings the rows
// back unchanged; nesting, ContractAll / ExpandAll, parent rows, child rows;
// the glyph click. Grouping by a column builds node and summary rows, writes
// group results and UnGroup gives the flat table back.

#include "controls/grid/grid_fixture.h"
#include "platform/grid/grid_test_util.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"
#include "support/cost_growth.h"

#include <QApplication>
#include <QMap>

#include <functional>

using namespace cgridtest;
using namespace gridtest;

namespace {

// The keyboard's row insert and delete, reachable for the tests.
class TNodeGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    using TLoomStringGrid::DoInsertRow;
    using TLoomStringGrid::DoRemoveRow;
};

// One fixed row; column 0 for the nodes, columns 1..2 carry "r<row>" and <row>.
class Nodes : public GridTest<TNodeGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetBounds(0, 0, 500, 400);
        Grid->SetColCount(3);
        Grid->SetRowCount(11);
        for (int r = 1; r < 11; ++r) {
            Grid->SetCells(1, r, QStringLiteral("r%1").arg(r));
            Grid->SetCells(2, r, QString::number(r));
        }
    }
    // The texts of column 1 from the first normal row on, as shown.
    QStringList Shown()
    {
        QStringList out;
        for (int r = 1; r < Grid->RowCount(); ++r)
            out << Grid->Cells(1, r);
        return out;
    }
    static QStringList Rows(std::initializer_list<int> rows)
    {
        QStringList out;
        for (int r : rows)
            out << QStringLiteral("r%1").arg(r);
        return out;
    }
};

TEST_F(Nodes, ContractHidesTheSpanAndExpandRestoresIt)
{
    Grid->AddNode(2, 3);
    EXPECT_TRUE(Grid->IsNode(2));
    EXPECT_FALSE(Grid->IsNode(3));
    EXPECT_EQ(Grid->GetNodeSpan(2), 3);
    EXPECT_EQ(Grid->GetNodeSpan(3), -1);
    EXPECT_EQ(Grid->GetNodeLevel(2), 1);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("r2"));
    Grid->ContractNode(2);
    EXPECT_TRUE(Grid->GetNodeState(2));
    EXPECT_EQ(Shown(), Rows({1, 2, 5, 6, 7, 8, 9, 10}));
    Grid->ExpandNode(2);
    EXPECT_FALSE(Grid->GetNodeState(2));
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Grid->Cells(2, 4), QStringLiteral("4"));
    Grid->SetNodeState(2, true);
    EXPECT_EQ(Grid->RowCount(), 9);
    Grid->SetNodeState(2, false);
    EXPECT_EQ(Grid->RowCount(), 11);
}

TEST_F(Nodes, SpanZeroReachesTheNextNode)
{
    Grid->AddNode(2, 0);
    Grid->AddNode(6, 2);
    Grid->ContractNode(2);
    EXPECT_EQ(Shown(), Rows({1, 2, 6, 7, 8, 9, 10}));
    Grid->ExpandNode(2);
    Grid->ContractAll();
    EXPECT_EQ(Shown(), Rows({1, 2, 6, 8, 9, 10}));
    Grid->ExpandAll();
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Nodes, NestedNodesContractWithTheirParent)
{
    Grid->AddNode(2, 6); // rows 2..7
    Grid->AddNode(4, 3); // rows 4..6
    EXPECT_EQ(Grid->GetNodeLevel(2), 1);
    EXPECT_EQ(Grid->GetNodeLevel(4), 2);
    EXPECT_EQ(Grid->GetParentRow(5), 4);
    EXPECT_EQ(Grid->GetParentRow(4), 2);
    EXPECT_EQ(Grid->GetParentRow(2), 2);
    EXPECT_EQ(Grid->GetParentRow(9), -1);
    Grid->ContractNode(4);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 7, 8, 9, 10}));
    Grid->ContractNode(2);
    EXPECT_EQ(Shown(), Rows({1, 2, 8, 9, 10}));
    Grid->ExpandNode(2);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(Grid->GetNodeState(4));

    Grid->ContractAll();
    EXPECT_EQ(Shown(), Rows({1, 2, 8, 9, 10}));
    EXPECT_TRUE(Grid->GetNodeState(2));
    Grid->ExpandAll();
    EXPECT_FALSE(Grid->GetNodeState(4));
    EXPECT_EQ(Grid->RowCount(), 11);
}

TEST_F(Nodes, RowsHiddenOutsideNodesStayHiddenThroughExpandAll)
{
    Grid->AddNode(2, 3);
    Grid->AddNode(6, 2);
    Grid->HideRow(9);
    Grid->ContractAll();
    EXPECT_EQ(Shown(), Rows({1, 2, 5, 6, 8, 10}));
    Grid->ExpandAll();
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 10}));
    Grid->UnHideRow(9);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Grid->Cells(2, 9), QStringLiteral("9"));
}

TEST_F(Nodes, ExpandOneKeepsOneNodeOpen)
{
    Grid->CellNode()->SetExpandOne(true);
    Grid->AddNode(1, 3);
    Grid->AddNode(5, 3);
    Grid->ContractNode(1);
    EXPECT_EQ(Shown(), Rows({1, 4, 5, 6, 7, 8, 9, 10}));
    // Opening the first node closes the second, which was open.
    Grid->ExpandNode(1);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 8, 9, 10}));
}

// ExpandAll and ContractAll, with ExpandOne off and on, on plain nodes (also
// nested) and on groups, with a row hidden by hand or none. Every case starts
// with more than one node open, which under ExpandOne is what made the walk
// of ExpandAll read a row the expansions before had moved away. In every end
// state the shown rows agree with the node flags: an open node shows its
// span, a closed one shows the row after its span next.
TEST_F(Nodes, ExpandAllAndContractAllUnderEveryNodeRule)
{
    enum TLayout { Flat, Nested, Adjacent, Grouped };
    enum TOp { ExpandEvery, ContractEvery };
    struct Case {
        const char *Name;
        TLayout Layout;
        bool ExpandOne;
        bool Hidden;
        TOp Op;
        QStringList Shown;
        QStringList Contracted; // column 1 of the nodes left contracted
    };
    const QStringList a = {"a"}, b = {"b"}, c = {"c"};
    const Case cases[] = {
        // Plain nodes r1 (span 3) and r5 (span 3); ExpandAll starts with r1 contracted.
        {"flat, ExpandAll", Flat, false, false, ExpandEvery, Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}},
        {"flat, ContractAll", Flat, false, false, ContractEvery, Rows({1, 4, 5, 8, 9, 10}), Rows({1, 5})},
        // Each expansion closes the node opened before it: the last one stays open.
        {"flat, ExpandOne, ExpandAll", Flat, true, false, ExpandEvery, Rows({1, 4, 5, 6, 7, 8, 9, 10}), Rows({1})},
        {"flat, ExpandOne, ContractAll", Flat, true, false, ContractEvery, Rows({1, 4, 5, 8, 9, 10}), Rows({1, 5})},
        // Row 9 hidden by hand, outside the spans: it stays hidden.
        {"flat, hidden row, ExpandAll", Flat, false, true, ExpandEvery, Rows({1, 2, 3, 4, 5, 6, 7, 8, 10}), {}},
        {"flat, hidden row, ContractAll", Flat, false, true, ContractEvery, Rows({1, 4, 5, 8, 10}), Rows({1, 5})},
        {"flat, ExpandOne, hidden row, ExpandAll", Flat, true, true, ExpandEvery, Rows({1, 4, 5, 6, 7, 8, 10}),
         Rows({1})},
        {"flat, ExpandOne, hidden row, ContractAll", Flat, true, true, ContractEvery, Rows({1, 4, 5, 8, 10}),
         Rows({1, 5})},
        // r1 (span 3), r5 (span 5) holding r6 (span 2): only the outer ones close.
        {"nested, ContractAll", Nested, false, false, ContractEvery, Rows({1, 4, 5, 10}), Rows({1, 5})},
        {"nested, ExpandOne, ContractAll", Nested, true, false, ContractEvery, Rows({1, 4, 5, 10}), Rows({1, 5})},
        {"nested, ExpandOne, hidden row, ContractAll", Nested, true, true, ContractEvery, Rows({1, 4, 5, 10}),
         Rows({1, 5})},
        {"nested, ExpandAll", Nested, false, false, ExpandEvery, Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {}},
        // r1 (span 3), r4 (span 3), r7 (span 2) with r3 hidden by hand: the
        // span of r1 ends at r3 whatever is shown, and r4 is the next node.
        {"adjacent, hidden row, ContractAll", Adjacent, false, true, ContractEvery, Rows({1, 4, 7, 9, 10}),
         Rows({1, 4, 7})},
        {"adjacent, ExpandOne, hidden row, ContractAll", Adjacent, true, true, ContractEvery, Rows({1, 4, 7, 9, 10}),
         Rows({1, 4, 7})},
        {"adjacent, ExpandOne, hidden row, ExpandAll", Adjacent, true, true, ExpandEvery, Rows({1, 4, 7, 8, 9, 10}),
         Rows({1, 4})},
        // Groups a (r1-r4), b (r5-r7), c (r8-r10); ExpandAll starts with group a contracted.
        {"grouped, ExpandAll", Grouped, false, false, ExpandEvery,
         a + Rows({1, 2, 3, 4}) + b + Rows({5, 6, 7}) + c + Rows({8, 9, 10}), {}},
        {"grouped, ContractAll", Grouped, false, false, ContractEvery, a + b + c, a + b + c},
        {"grouped, ExpandOne, ExpandAll", Grouped, true, false, ExpandEvery, a + b + c + Rows({8, 9, 10}), a + b},
        {"grouped, ExpandOne, ContractAll", Grouped, true, false, ContractEvery, a + b + c, a + b + c},
        // r9 hidden by hand inside group c: a group opened shows its rows in place.
        {"grouped, ExpandOne, hidden row, ContractAll", Grouped, true, true, ContractEvery, a + b + c, a + b + c},
        {"grouped, ExpandOne, hidden row, ExpandAll", Grouped, true, true, ExpandEvery, a + b + c + Rows({8, 9, 10}),
         a + b},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        TearDown();
        SetUp();
        int hide = 9;
        if (k.Layout == Grouped) {
            // Keys in runs in a column of their own, which grouping removes.
            Grid->SetColCount(4);
            for (int r = 1; r < 11; ++r)
                Grid->SetCells(3, r, r <= 4 ? QStringLiteral("a") : r <= 7 ? QStringLiteral("b") : QStringLiteral("c"));
            Grid->SortSettings()->SetAutoSortForGrouping(false);
            Grid->Group(3);
            ASSERT_EQ(Grid->NumNodes(), 3);
            hide = 12; // r9
        } else if (k.Layout == Adjacent) {
            Grid->AddNode(1, 3);
            Grid->AddNode(4, 3);
            Grid->AddNode(7, 2);
            hide = 3;
        } else {
            Grid->AddNode(1, 3);
            Grid->AddNode(5, k.Layout == Nested ? 5 : 3);
            if (k.Layout == Nested)
                Grid->AddNode(6, 2);
        }
        if (k.Hidden)
            Grid->HideRow(hide);
        // More than one node open when ExpandOne goes on.
        if (k.Op == ExpandEvery)
            Grid->ContractNode(1);
        Grid->CellNode()->SetExpandOne(k.ExpandOne);
        if (k.Op == ExpandEvery)
            Grid->ExpandAll();
        else
            Grid->ContractAll();
        EXPECT_EQ(Shown(), k.Shown);
        QStringList contracted;
        for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
            if (!Grid->IsNode(r))
                continue;
            if (Grid->GetNodeState(r))
                contracted << Grid->Cells(1, r);
            // The row after the node's span (or after the node itself while
            // contracted) is the next one shown, unless it was hidden by hand.
            if (k.Layout == Grouped)
                continue;
            const int real = Grid->Cells(1, r).mid(1).toInt();
            const int next = r + 1 < Grid->RowCount() ? Grid->Cells(1, r + 1).mid(1).toInt() : 11;
            const int after = Grid->GetNodeState(r) ? real + Grid->GetNodeSpan(r) : real + 1;
            EXPECT_TRUE(next == after || (k.Hidden && after == hide && next == hide + 1))
                << "node r" << real << " then r" << next;
        }
        EXPECT_EQ(contracted, k.Contracted);
        // Whatever the rule left closed comes back whole.
        Grid->CellNode()->SetExpandOne(false);
        Grid->ExpandAll();
        if (k.Hidden)
            Grid->UnHideRow(hide);
        EXPECT_EQ(Grid->RowCount(), k.Layout == Grouped ? 14 : 11);
        if (k.Layout != Grouped) {
            EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        }
    }
}

TEST_F(Nodes, SpanPastTheLastRowAndRemoval)
{
    Grid->AddNode(8, 50);
    Grid->ContractNode(8);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8}));
    Grid->ExpandNode(8);
    EXPECT_EQ(Grid->RowCount(), 11);
    Grid->ContractNode(8);
    Grid->RemoveNode(8);
    EXPECT_FALSE(Grid->IsNode(8));
    EXPECT_EQ(Grid->NumNodes(), 0);
    EXPECT_EQ(Grid->RowCount(), 11);
    Grid->AddNode(2, 2);
    Grid->AddNode(5, 2);
    Grid->ContractAll();
    Grid->RemoveAllNodes();
    EXPECT_EQ(Grid->NumNodes(), 0);
    EXPECT_EQ(Shown(), Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Nodes, ChildRowsGrowEveryEnclosingSpan)
{
    Grid->AddNode(1, 8); // 1..8
    Grid->AddNode(2, 4); // 2..5
    Grid->InsertChildRow(3, 0);
    EXPECT_EQ(Grid->GetNodeSpan(1), 9);
    EXPECT_EQ(Grid->GetNodeSpan(2), 5);
    EXPECT_EQ(Grid->GetSubNodeCount(1), 1);
    EXPECT_EQ(Grid->GetSubNodeCount(2), 1);
    EXPECT_EQ(Grid->RowCount(), 12);
    Grid->ContractNode(1);
    EXPECT_EQ(Grid->RowCount(), 12 - 8);
    Grid->ExpandNode(1);
    Grid->RemoveChildRow(3);
    EXPECT_EQ(Grid->GetNodeSpan(1), 8);
    EXPECT_EQ(Grid->GetNodeSpan(2), 4);
    EXPECT_EQ(Grid->RowCount(), 11);
}

TEST_F(Nodes, KeyboardInsertAndDeleteFollowTheSpans)
{
    Grid->AddNode(2, 3);
    Grid->DoInsertRow(3); // inside the span: a child row
    EXPECT_EQ(Grid->GetNodeSpan(2), 4);
    EXPECT_EQ(Grid->RowCount(), 12);
    Grid->DoInsertRow(8); // outside every span: a plain row
    EXPECT_EQ(Grid->GetNodeSpan(2), 4);
    EXPECT_EQ(Grid->RowCount(), 13);
    Grid->DoRemoveRow(3);
    EXPECT_EQ(Grid->GetNodeSpan(2), 3);
    Grid->ContractNode(2);
    EXPECT_EQ(Shown(), Rows({1, 2, 5, 6}) + QStringList{QString()} + Rows({7, 8, 9, 10}));
}

TEST_F(Nodes, FindingATextInAContractedNodeOpensIt)
{
    Grid->AddNode(2, 4);
    Grid->SetCells(2, 4, QStringLiteral("inside"));
    Grid->ContractNode(2);
    EXPECT_TRUE(Grid->Find(TPoint{-1, -1}, QStringLiteral("inside"), {fnAutoGoto}).X == -1);
    const TPoint hit = Grid->Find(TPoint{-1, -1}, QStringLiteral("inside"), {fnAutoGoto, fnIncludeHiddenRows});
    EXPECT_EQ(hit.X, 2);
    EXPECT_EQ(hit.Y, 4);
    EXPECT_FALSE(Grid->GetNodeState(2));
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->Cells(2, Grid->Row()), QStringLiteral("inside"));
}

TEST_F(Nodes, ExpandCellsKeepTwoHeights)
{
    EXPECT_EQ(Grid->GetExpandHeight(1, 3, true), Grid->DefaultRowHeight());
    EXPECT_FALSE(Grid->ToggleExpand(1, 3));
    Grid->SetRowHeights(3, 20);
    Grid->AddExpand(1, 3, 60);
    EXPECT_TRUE(Grid->HasExpand(1, 3));
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("r3"));
    EXPECT_FALSE(Grid->GetExpandState(1, 3));
    EXPECT_TRUE(Grid->ToggleExpand(1, 3));
    EXPECT_TRUE(Grid->GetExpandState(1, 3));
    EXPECT_EQ(Grid->GetExpandHeight(1, 3, true), 60);
    EXPECT_EQ(Grid->GetExpandHeight(1, 3, false), 20);
    Grid->RemoveExpand(1, 3);
    EXPECT_FALSE(Grid->HasExpand(1, 3));
}

TEST_F(Nodes, GlyphClickTogglesWithVeto)
{
    Grid->AddNode(2, 3);
    ShowActive(Form.get());
    QApplication::processEvents();
    int expanded = 0, contracted = 0;
    bool allow = true;
    Grid->OnBeforeContractNode = [&](TObject *, int, int, bool &a) { a = allow; };
    Grid->OnContractNode = [&](TObject *, int, int) { ++contracted; };
    Grid->OnExpandNode = [&](TObject *, int, int) { ++expanded; };
    const TRect R = Grid->CellRect(0, 2);
    const QPoint glyph(R.Left + 8, (R.Top + R.Bottom) / 2);
    allow = false;
    ClickAt(*Grid, glyph);
    EXPECT_FALSE(Grid->GetNodeState(2));
    allow = true;
    ClickAt(*Grid, glyph);
    EXPECT_TRUE(Grid->GetNodeState(2));
    EXPECT_EQ(contracted, 1);
    EXPECT_EQ(Grid->RowCount(), 9);
    ClickAt(*Grid, glyph);
    EXPECT_FALSE(Grid->GetNodeState(2));
    EXPECT_EQ(expanded, 1);
    EXPECT_EQ(Grid->RowCount(), 11);
    // Beside the glyph nothing toggles.
    ClickAt(*Grid, QPoint(R.Left + 30, glyph.y()));
    EXPECT_FALSE(Grid->GetNodeState(2));
}

// 12 data rows under one fixed row; column 1 the group key (A, B, C
// scattered), column 2 a number, column 3 a name.
class Grouping : public GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Fill(Grid);
    }
    static void Fill(TLoomStringGrid *g)
    {
        g->SetBounds(0, 0, 500, 400);
        g->SetColCount(4);
        g->SetRowCount(13);
        g->SetCells(1, 0, QStringLiteral("Key"));
        g->SetCells(2, 0, QStringLiteral("Value"));
        g->SetCells(3, 0, QStringLiteral("Name"));
        const char *keys = "ABCABCABCABC";
        for (int i = 0; i < 12; ++i) {
            g->SetCells(1, i + 1, QString(QChar(keys[i])));
            g->SetCells(2, i + 1, QString::number(i + 1));
            g->SetCells(3, i + 1, QStringLiteral("n%1").arg(i + 1));
        }
        g->SetColWidths(1, 77);
    }
    QStringList Column(int c)
    {
        QStringList out;
        for (int r = 1; r < Grid->RowCount(); ++r)
            out << Grid->Cells(c, r);
        return out;
    }
};

TEST_F(Grouping, ThreeValuesGiveThreeNodeRowsWithTheirSums)
{
    Grid->Group(1);
    EXPECT_EQ(Grid->GroupColumn(), 1);
    EXPECT_EQ(Grid->ColCount(), 3);
    EXPECT_EQ(Grid->RowCount(), 16);
    std::vector<int> nodes;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (Grid->IsNode(r))
            nodes.push_back(r);
    ASSERT_EQ(nodes, (std::vector<int>{1, 6, 11}));
    for (int n : nodes)
        EXPECT_EQ(Grid->GetNodeSpan(n), 5);
    // The key column is gone; the header texts stand in column 1.
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("A"));
    EXPECT_EQ(Grid->Cells(1, 6), QStringLiteral("B"));
    EXPECT_EQ(Grid->Cells(1, 11), QStringLiteral("C"));
    Grid->GroupSum(1);
    // A: 1+4+7+10, B: 2+5+8+11, C: 3+6+9+12
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 1), 22);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 6), 26);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 11), 30);
    Grid->GroupCount(2);
    EXPECT_EQ(Grid->Cells(2, 6), QStringLiteral("4"));

    const QStringList before = Column(2);
    Grid->ContractNode(6);
    EXPECT_EQ(Grid->RowCount(), 12);
    EXPECT_TRUE(Grid->IsNode(7)); // group C follows the contracted header
    Grid->ExpandNode(6);
    EXPECT_EQ(Column(2), before);

    // A contracted group keeps its header as it is.
    Grid->ContractNode(1);
    Grid->GroupMax(1);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 1), 22);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 2), 11);
}

TEST_F(Grouping, SummaryRowsCloseEveryGroupAndUnGroupRestores)
{
    Grid->Grouping()->SetSummary(true);
    Grid->Group(1);
    EXPECT_EQ(Grid->RowCount(), 19);
    std::vector<int> summaries, nodes;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        if (Grid->IsSummary(r))
            summaries.push_back(r);
        if (Grid->IsNode(r))
            nodes.push_back(r);
    }
    EXPECT_EQ(nodes, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(summaries, (std::vector<int>{6, 12, 18}));
    Grid->GroupSum(1);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 6), 22);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 18), 30);
    Grid->GroupAvg(1);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 12), 6.5);

    Grid->UnGroup();
    EXPECT_EQ(Grid->GroupColumn(), -1);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->RowCount(), 13);
    EXPECT_EQ(Grid->NumNodes(), 0);
    EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("Key"));
    EXPECT_EQ(Grid->ColWidths(1), 77);
    // Sorted by key: every A row first, in their old order.
    EXPECT_EQ(Column(1), QStringList({"A", "A", "A", "A", "B", "B", "B", "B", "C", "C", "C", "C"}));
    EXPECT_EQ(Column(2), QStringList({"1", "4", "7", "10", "2", "5", "8", "11", "3", "6", "9", "12"}));
    EXPECT_EQ(Column(3)[1], QStringLiteral("n4"));
}

TEST_F(Grouping, RowFlagsStayWithTheirRowsAndTheLayoutIsTheSame)
{
    // Keys already in runs, so no row moves before grouping.
    for (int r = 1; r < 13; ++r)
        Grid->SetCells(1, r, QString(QChar(u'A' + (r - 1) / 4)));
    Grid->ShowModified()->SetEnabled(true);
    Grid->SetRowModified(5, true); // key B, value 5
    Grid->Grouping()->SetSummary(true);
    Grid->Group(1);
    std::vector<int> nodes, summaries;
    for (int r = 1; r < Grid->RowCount(); ++r) {
        if (Grid->IsNode(r))
            nodes.push_back(r);
        if (Grid->IsSummary(r))
            summaries.push_back(r);
    }
    EXPECT_EQ(nodes, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(summaries, (std::vector<int>{6, 12, 18}));
    int flagged = -1;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (Grid->RowModified(r))
            flagged = r;
    ASSERT_NE(flagged, -1);
    EXPECT_EQ(Grid->Cells(1, flagged), QStringLiteral("5"));
}

TEST_F(Grouping, SubGroupsInsideEveryGroupAndBackAgain)
{
    Grid->Group(1);
    // Column 1 now holds the values; make two runs in every group.
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (!Grid->IsNode(r))
            Grid->SetCells(1, r, r - Grid->GetParentRow(r) > 2 ? QStringLiteral("q") : QStringLiteral("p"));
    Grid->SubGroup(1);
    EXPECT_EQ(Grid->NumNodes(), 9);
    EXPECT_EQ(Grid->RowCount(), 22);
    // Group A: header, sub-header p, two rows, sub-header q, two rows.
    EXPECT_TRUE(Grid->IsNode(1));
    EXPECT_EQ(Grid->GetNodeSpan(1), 7);
    EXPECT_TRUE(Grid->IsNode(2));
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("p"));
    EXPECT_EQ(Grid->GetNodeSpan(2), 3);
    EXPECT_EQ(Grid->GetNodeLevel(2), 2);
    EXPECT_TRUE(Grid->IsNode(5));
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("q"));
    EXPECT_EQ(Grid->Cells(1, 3), QString()); // the value moved into the sub-header
    EXPECT_TRUE(Grid->IsNode(8));
    Grid->ContractNode(2);
    EXPECT_EQ(Grid->RowCount(), 20);
    Grid->ContractNode(1);
    EXPECT_EQ(Grid->RowCount(), 16);
    Grid->SubUnGroup(1);
    EXPECT_EQ(Grid->NumNodes(), 3);
    EXPECT_EQ(Grid->RowCount(), 16);
    EXPECT_EQ(Grid->GetNodeSpan(1), 5);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("p"));
    EXPECT_EQ(Grid->Cells(1, 5), QStringLiteral("q"));
}

TEST_F(Grouping, RunsInRowOrderWithoutSortingAndDistinctValues)
{
    Grid->SortSettings()->SetAutoSortForGrouping(false);
    Grid->Group(1);
    EXPECT_EQ(Grid->NumNodes(), 12);
    Grid->UnGroup();
    Grid->SortSettings()->SetAutoSortForGrouping(true);
    for (int r = 1; r < 13; ++r)
        Grid->SetCells(1, r, QStringLiteral("v%1").arg(r));
    Grid->Group(1);
    EXPECT_EQ(Grid->NumNodes(), 12);
    EXPECT_EQ(Grid->RowCount(), 25);
    Grid->ContractAll();
    EXPECT_EQ(Grid->RowCount(), 13);
    Grid->ExpandAll();
    Grid->UnGroup();
    EXPECT_EQ(Grid->RowCount(), 13);
}

// Keys the automatic sort style may leave apart (numbers against texts,
// dates, blanks): every value still makes one group under its own header,
// with all its rows.
TEST_F(Grouping, MixedKeysMakeOneGroupPerValue)
{
    const char *const keys[] = {"b", "10", "a", "9", "b", "10", "1/2", "", "b", "9", "a", "1/2"};
    for (int i = 0; i < 12; ++i)
        Grid->SetCells(1, i + 1, QString::fromLatin1(keys[i]));
    Grid->Group(1);
    ASSERT_EQ(Grid->NumNodes(), 6);
    // The header texts stand in column 1; a node's span counts its header.
    QMap<QString, int> rowsOf;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (Grid->IsNode(r)) {
            const QString key = Grid->Cells(1, r);
            EXPECT_FALSE(rowsOf.contains(key)) << "two groups of " << key.toStdString();
            rowsOf[key] = Grid->GetNodeSpan(r) - 1;
        }
    const QMap<QString, int> expected{{QStringLiteral("b"), 3},   {QStringLiteral("10"), 2},
                                      {QStringLiteral("a"), 2},   {QStringLiteral("9"), 2},
                                      {QStringLiteral("1/2"), 2}, {QString(), 1}};
    EXPECT_EQ(rowsOf, expected);
}

// The sort takes "1", "01" and "1.0" for one number and leaves their rows
// mixed; grouping still gives each text one group holding all its rows, not
// a group for every run the sort left.
TEST_F(Grouping, TextsEqualAsNumbersMakeOneGroupEach)
{
    const char *const keys[] = {"1", "01", "1", "1.0", "01", "1", "2", "01", "1.0", "1", "02", "2"};
    for (int i = 0; i < 12; ++i)
        Grid->SetCells(1, i + 1, QString::fromLatin1(keys[i]));
    // What the sort alone leaves: texts of one number not in runs.
    Grid->SortSettings()->SetColumn(1);
    Grid->QSort();
    int runs = 1;
    for (int r = 2; r < 13; ++r)
        runs += Grid->Cells(1, r) != Grid->Cells(1, r - 1);
    ASSERT_GT(runs, 5) << Column(1).join(u' ').toStdString();

    Grid->Group(1);
    ASSERT_EQ(Grid->NumNodes(), 5);
    QMap<QString, int> rowsOf;
    for (int r = 1; r < Grid->RowCount(); ++r)
        if (Grid->IsNode(r)) {
            const QString key = Grid->Cells(1, r);
            EXPECT_FALSE(rowsOf.contains(key)) << "two groups of " << key.toStdString();
            rowsOf[key] = Grid->GetNodeSpan(r) - 1;
        }
    const QMap<QString, int> expected{{QStringLiteral("1"), 4},
                                      {QStringLiteral("01"), 3},
                                      {QStringLiteral("1.0"), 2},
                                      {QStringLiteral("2"), 2},
                                      {QStringLiteral("02"), 1}};
    EXPECT_EQ(rowsOf, expected);
}

TEST_F(Grouping, GroupColumnPropertyAndRefusedColumns)
{
    Grid->SetGroupColumn(0);
    EXPECT_EQ(Grid->GroupColumn(), -1);
    EXPECT_EQ(Grid->RowCount(), 13);
    Grid->SetGroupColumn(-1);
    EXPECT_EQ(Grid->RowCount(), 13);
    Grid->SetGroupColumn(3);
    EXPECT_EQ(Grid->GroupColumn(), 3);
    EXPECT_EQ(Grid->NumNodes(), 12); // every name distinct
    Grid->SetGroupColumn(2);         // regrouping ungroups first
    EXPECT_EQ(Grid->GroupColumn(), 2);
    Grid->SetGroupColumn(-1);
    EXPECT_EQ(Grid->ColCount(), 4);
    EXPECT_EQ(Grid->RowCount(), 13);
}

TEST_F(Grouping, DistinctAndStdDevWriteOneResultPerGroup)
{
    Grid->Group(1);
    // Group A holds 1, 4, 7, 10 in rows 2 to 5; make two of them equal.
    Grid->SetCells(1, 3, QStringLiteral("1"));
    Grid->GroupDistinct(1);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 1), 3);
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 6), 4);
    const double expected = Grid->ColumnStdDev(1, 7, 10);
    EXPECT_GT(expected, 0);
    Grid->GroupStdDev(1);
    EXPECT_NEAR(Grid->Floats(1, 6), expected, 0.01); // written with two decimals
    EXPECT_NE(Grid->Floats(1, 1), Grid->Floats(1, 6));
}

// The sum, average, minimum, maximum and count shortcuts give the column of a
// visible floating footer their calculation, and the footer row shows it; the
// other calculations, and any with the footer hidden, leave the footer alone.
TEST_F(Grouping, GroupShortcutsGiveAVisibleFooterTheirCalculation)
{
    struct Case {
        const char *Name;
        void (TLoomStringGrid::*Shortcut)(int);
        bool FooterVisible;
        TColumnCalcType Footer;
        QString Shown; // the footer cell of the column afterwards, when shown (any number when empty)
    };
    const Case cases[] = {
        {"sum", &TLoomStringGrid::GroupSum, true, acSUM, QStringLiteral("78.00")},
        {"average", &TLoomStringGrid::GroupAvg, true, acAVG, QString()},
        {"minimum", &TLoomStringGrid::GroupMin, true, acMIN, QStringLiteral("1.00")},
        {"maximum", &TLoomStringGrid::GroupMax, true, acMAX, QStringLiteral("12.00")},
        {"count", &TLoomStringGrid::GroupCount, true, acCOUNT, QString()},
        {"sum, footer hidden", &TLoomStringGrid::GroupSum, false, acNONE, QString()},
        {"count, footer hidden", &TLoomStringGrid::GroupCount, false, acNONE, QString()},
        {"custom", &TLoomStringGrid::GroupCustomCalc, true, acNONE, QString()},
        {"distinct", &TLoomStringGrid::GroupDistinct, true, acNONE, QString()},
        {"standard deviation", &TLoomStringGrid::GroupStdDev, true, acNONE, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Grid->SetRowCount(Grid->RowCount() + 1); // the footer's row
        Grid->FloatingFooter()->SetVisible(c.FooterVisible);
        Grid->Group(1);
        const int footer = Grid->RowCount() - 1;
        (Grid->*c.Shortcut)(1);
        EXPECT_EQ(Grid->GetColumnCalc(1), c.Footer);
        EXPECT_EQ(Grid->GetColumnCalc(2), acNONE);
        // Hidden, the footer's row is a data row like the others.
        if (c.Footer == acCOUNT || c.Footer == acAVG) {
            EXPECT_FALSE(Grid->Cells(1, footer).isEmpty());
        } else if (c.FooterVisible) {
            EXPECT_EQ(Grid->Cells(1, footer), c.Shown);
        }
        // The groups got their results as before.
        EXPECT_FALSE(Grid->Cells(1, 1).isEmpty());
        // A column the grid does not have: no footer calculation, no error.
        EXPECT_NO_THROW((Grid->*c.Shortcut)(Grid->TotalColCount()));
    }
}

TEST_F(Grouping, CustomCalcWithoutHandlerWritesZero)
{
    Grid->Group(1);
    Grid->GroupCustomCalc(2);
    EXPECT_EQ(Grid->Floats(2, 1), 0);
    Grid->OnGroupCalc = [](TObject *, int, int FromRow, int ToRow, double &Res) { Res = ToRow - FromRow + 100; };
    Grid->GroupCustomCalc(2);
    EXPECT_DOUBLE_EQ(Grid->Floats(2, 6), 103);
}

// A grid without row flags, hidden rows or cell controls moves its rows to
// their grouped places in one pass; one with them inserts the header and
// summary rows one by one. Both must give the same table: texts, objects,
// records and their values, node graphics, heights, counts, and again after
// UnGroup.
TEST_F(Grouping, OnePassGivesTheTableRowByRowInsertionGives)
{
    struct Case {
        const char *name;
        int column;
        std::function<void(TLoomStringGrid *)> setUp;
    };
    static TObject userObject;
    const Case cases[] = {
        {"defaults", 1, [](TLoomStringGrid *) {}},
        {"summary rows with colours, key in column 2", 2,
         [](TLoomStringGrid *g) {
             g->Grouping()->SetSummary(true);
             g->Grouping()->SetHeaderColor(clYellow);
             g->Grouping()->SetHeaderTextColor(clRed);
             g->Grouping()->SetSummaryColor(clAqua);
             g->Grouping()->SetSummaryColorTo(clLime);
         }},
        {"footer row, records, objects and heights on data rows", 1,
         [](TLoomStringGrid *g) {
             g->SetRowCount(g->RowCount() + 1);
             g->SetFixedFooters(1);
             g->SetCells(2, g->RowCount() - 1, QStringLiteral("total"));
             g->SetCells(1, g->RowCount() - 1, QStringLiteral("foot"));
             g->CellProperties(2, 4)->SetBorderWidth(3);
             g->CellProperties(0, 9)->SetBrushColor(clGreen);
             g->SetObjects(3, 6, &userObject);
             g->SetRowHeights(5, 41);
             g->SetRowHeights(g->RowCount() - 1, 33);
             g->Grouping()->SetSummary(true);
         }},
        {"hidden column, merged headers and summaries", 1,
         [](TLoomStringGrid *g) {
             g->SetColCount(5);
             for (int r = 0; r < g->RowCount(); ++r)
                 g->SetCells(4, r, QStringLiteral("h%1").arg(r));
             g->HideColumn(4);
             g->Grouping()->SetSummary(true);
             g->Grouping()->SetMergeHeader(true);
             g->Grouping()->SetMergeSummary(true);
         }},
        {"keys in place, no sort", 3,
         [](TLoomStringGrid *g) {
             g->SortSettings()->SetAutoSortForGrouping(false);
             for (int r = 1; r < 13; ++r)
                 g->SetCells(3, r, r < 6 ? QStringLiteral("x") : QStringLiteral("y%1").arg(r / 9));
         }},
        {"floating footer", 1,
         [](TLoomStringGrid *g) {
             g->SetRowCount(g->RowCount() + 1);
             g->FloatingFooter()->SetVisible(true);
         }},
    };
    auto same = [](TLoomStringGrid *a, TLoomStringGrid *b) {
        ASSERT_EQ(a->RowCount(), b->RowCount());
        ASSERT_EQ(a->TotalColCount(), b->TotalColCount());
        EXPECT_EQ(a->ColCount(), b->ColCount());
        EXPECT_EQ(a->NumNodes(), b->NumNodes());
        EXPECT_EQ(a->Row(), b->Row());
        for (int r = 0; r < a->RowCount(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(a->RowHeights(r), b->RowHeights(r));
            EXPECT_EQ(a->IsNode(r), b->IsNode(r));
            EXPECT_EQ(a->IsSummary(r), b->IsSummary(r));
            EXPECT_EQ(a->GetNodeSpan(r), b->GetNodeSpan(r));
            EXPECT_EQ(a->GetNodeLevel(r), b->GetNodeLevel(r));
            if (const TCellGraphic *ga = a->CellGraphics(0, r)) {
                const TCellGraphic *gb = b->CellGraphics(0, r);
                ASSERT_NE(gb, nullptr);
                EXPECT_EQ(ga->CellType(), gb->CellType());
                EXPECT_EQ(ga->CellIndex(), gb->CellIndex());
                EXPECT_EQ(ga->CellAngle(), gb->CellAngle());
                EXPECT_EQ(ga->CellBoolean(), gb->CellBoolean());
                EXPECT_EQ(ga->CellVar(), gb->CellVar());
            } else {
                EXPECT_EQ(b->CellGraphics(0, r), nullptr);
            }
            for (int c = 0; c < a->TotalColCount(); ++c) {
                SCOPED_TRACE(c);
                EXPECT_EQ(a->GridCells(c, r), b->GridCells(c, r));
                EXPECT_EQ(a->Objects(c, r), b->Objects(c, r));
                ASSERT_EQ(a->HasCellProperties(c, r), b->HasCellProperties(c, r));
                if (!a->HasCellProperties(c, r))
                    continue;
                const TCellProperties *pa = a->CellProperties(c, r);
                const TCellProperties *pb = b->CellProperties(c, r);
                EXPECT_EQ(pa->NodeLevel(), pb->NodeLevel());
                EXPECT_EQ(pa->BrushColor(), pb->BrushColor());
                EXPECT_EQ(pa->BrushColorTo(), pb->BrushColorTo());
                EXPECT_EQ(pa->FontColor(), pb->FontColor());
                EXPECT_EQ(pa->FontName(), pb->FontName());
                EXPECT_EQ(pa->Alignment(), pb->Alignment());
                EXPECT_EQ(pa->VAlignment(), pb->VAlignment());
                EXPECT_EQ(pa->BorderWidth(), pb->BorderWidth());
                EXPECT_EQ(pa->IsBaseCell(), pb->IsBaseCell());
                EXPECT_EQ(pa->CellSpanX(), pb->CellSpanX());
                EXPECT_EQ(pa->CellSpanY(), pb->CellSpanY());
                EXPECT_EQ(pa->CellObject(), pb->CellObject());
            }
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto *rowByRow = new TLoomStringGrid(Form.get());
        rowByRow->SetParent(Form.get());
        Fill(rowByRow);
        c.setUp(Grid);
        c.setUp(rowByRow);
        // A row flag (cleared, so nothing shows it) sends this grid the row-by-row way.
        rowByRow->SetRowModified(rowByRow->FixedRows(), false);
        Grid->Group(c.column);
        rowByRow->Group(c.column);
        EXPECT_GT(Grid->NumNodes(), 1);
        same(Grid, rowByRow);
        Grid->UnGroup();
        rowByRow->UnGroup();
        Grid->UnHideColumnsAll();
        rowByRow->UnHideColumnsAll();
        same(Grid, rowByRow);
    }
}

// The column-0 records grouping gives the rows of a group must hold what a
// record made for that row on its own holds, however the grid's settings and
// handlers make new records start (also where they differ from row to row).
TEST_F(Grouping, NodeRowRecordsStartAsRecordsMadeOneByOne)
{
    struct Case {
        const char *name;
        std::function<void(TLoomStringGrid *)> setUp;
    };
    const Case cases[] = {
        {"defaults", [](TLoomStringGrid *) {}},
        {"bands, own font, no fixed column, footer",
         [](TLoomStringGrid *g) {
             g->SetFixedCols(0);
             g->Font()->SetColor(clNavy);
             g->SetWordWrap(false);
             g->Bands()->SetPrimaryColor(clYellow);
             g->Bands()->SetActive(true);
             g->SetRowCount(g->RowCount() + 1);
             g->SetFixedFooters(1);
         }},
        {"colour handler per row",
         [](TLoomStringGrid *g) {
             g->OnGetCellColor = [](TObject *, int ARow, int, TGridDrawState, TBrush *ABrush, TFont *AFont) {
                 ABrush->SetColor(ARow % 3 ? clAqua : clLime);
                 AFont->SetColor(ARow % 2 ? clRed : clBlue);
             };
         }},
        {"alignment handler per row",
         [](TLoomStringGrid *g) {
             g->OnGetAlignment = [](TObject *, int ARow, int, TAlignment &HA, TVAlignment &VA) {
                 HA = ARow % 2 ? taRightJustify : taCenter;
                 VA = ARow % 3 ? vtaBottom : vtaCenter;
             };
         }},
        {"word wrap handler per row",
         [](TLoomStringGrid *g) {
             g->OnGetWordWrap = [](TObject *, int, int ARow, bool &WW) { WW = ARow % 2 == 0; };
         }},
        {"gradient handler per row",
         [](TLoomStringGrid *g) {
             g->OnGetCellGradient = [](TObject *, int ARow, int, TColor &, TColor &To, TColor &, TColor &,
                                       TCellGradientDirection &GD) {
                 To = ARow % 2 ? clGreen : clNone;
                 GD = ARow % 3 ? GradientHorizontal : GradientVertical;
             };
         }},
        {"disabled rows",
         [](TLoomStringGrid *g) {
             g->SetUseDisabledFont(true);
             g->SetRowEnabled(4, false);
             g->SetRowEnabled(9, false);
         }},
    };
    struct Start {
        TColumnCalcType calc;
        TAlignment ha;
        TVAlignment va;
        bool ww;
        QString fontName;
        int fontSize;
        TFontStyles fontStyle;
        TColor fontColor, brush, brushTo;
        TCellGradientDirection gd;
        bool operator==(const Start &) const = default;
    };
    auto startOf = [](const TCellProperties *p) {
        return Start{p->CalcType(),  p->Alignment(), p->VAlignment(), p->WordWrap(),
                     p->FontName(),  p->FontSize(),  p->FontStyle(),  p->FontColor(),
                     p->BrushColor(), p->BrushColorTo(), p->GradientDirection()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setUp(Grid);
        // A formula-like text in column 0 takes the grid's alignment.
        Grid->SetDefaultAlignment(taRightJustify);
        Grid->SetCells(0, 5, QStringLiteral("=1"));
        // A row that has a record already keeps it.
        Grid->CellProperties(0, 7)->SetBorderWidth(7);
        Grid->Group(1);
        ASSERT_EQ(Grid->NumNodes(), 3);
        std::vector<std::pair<int, Start>> made;
        int kept = 0;
        for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r) {
            if (Grid->IsNode(r) || Grid->IsSummary(r) || !Grid->HasCellProperties(0, r))
                continue;
            const TCellProperties *p = Grid->CellProperties(0, r);
            EXPECT_GE(p->NodeLevel(), 1) << r;
            if (p->BorderWidth() == 7)
                ++kept;
            else
                made.emplace_back(r, startOf(p));
        }
        EXPECT_EQ(kept, 1);
        ASSERT_EQ(made.size(), 11u);
        for (const auto &[r, start] : made) {
            Grid->SetCellProperties(0, r, nullptr);
            EXPECT_TRUE(startOf(Grid->CellProperties(0, r)) == start) << "row " << r;
        }
    }
}

// A grid with `nodes` node rows, each over two child rows.
std::unique_ptr<TForm> GridWithNodes(int nodes, TLoomStringGrid *&g)
{
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    g = new TLoomStringGrid(form.get());
    g->SetColCount(3);
    g->SetRowCount(1 + nodes * 3);
    for (int r = 1; r < g->RowCount(); ++r)
        g->SetCells(1, r, QStringLiteral("x%1").arg(r));
    for (int n = 0; n < nodes; ++n)
        g->AddNode(1 + n * 3, 3);
    return form;
}

TEST(NodeSpeed, ExpandAllAndContractAllOnManyNodes)
{
    TLoomStringGrid *g = nullptr;
    const std::unique_ptr<TForm> form = GridWithNodes(2000, g);
    g->ContractAll();
    EXPECT_EQ(g->RowCount(), 1 + 2000);
    g->ExpandAll();
    EXPECT_EQ(g->RowCount(), 1 + 2000 * 3);
    EXPECT_TRUE(g->IsNode(1 + 1999 * 3));
    EXPECT_EQ(g->Cells(1, 3 * 1000 + 2), QStringLiteral("x%1").arg(3 * 1000 + 2));

    // Contracting and expanding every node costs in proportion to the rows:
    // sixteen times the nodes, about sixteen times the bytes allocated (node
    // after node, each contraction or expansion would take the hidden rows'
    // places anew, which allocates the rows times over).
    std::vector<std::shared_ptr<TForm>> owners;
    const lw_test::TCountedGrowth growth = lw_test::MeasurePreparedCountedGrowth(
        {},
        [&owners](int nodes) -> std::function<void()> {
            TLoomStringGrid *grid = nullptr;
            owners.push_back(GridWithNodes(nodes, grid));
            return [grid, nodes] {
                grid->ContractAll();
                grid->ExpandAll();
                EXPECT_EQ(grid->RowCount(), 1 + nodes * 3);
            };
        },
        250);
    EXPECT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;

    // Under ExpandOne, with every node open, ContractAll costs the same: it
    // does not open and close the nodes one after the other on the way.
    std::vector<std::shared_ptr<TForm>> openOwners;
    const lw_test::TCountedGrowth oneOpen = lw_test::MeasurePreparedCountedGrowth(
        {},
        [&openOwners](int nodes) -> std::function<void()> {
            TLoomStringGrid *grid = nullptr;
            openOwners.push_back(GridWithNodes(nodes, grid));
            grid->CellNode()->SetExpandOne(true);
            return [grid, nodes] {
                grid->ContractAll();
                EXPECT_EQ(grid->RowCount(), 1 + nodes);
            };
        },
        250);
    EXPECT_LT(oneOpen.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << oneOpen.Allocated.Small << " bytes allocated against " << oneOpen.Allocated.Large;
}

} // namespace
