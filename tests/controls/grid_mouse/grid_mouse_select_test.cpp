// The table control's less common mouse roads, driven by real Qt events:
// sizing fixed columns and rows by their borders, the resizer corner of the
// selection, disjunct rows, columns and cells by click, Space on radio-group
// cells, a synchronised grid, right-click editing of link cells and the
// halves of an always-visible spin button.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/windows/grid_windows.h"
#include "controls/grid/loom_string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

using namespace gridtest;

namespace {

// 6 columns x 12 rows, one fixed column and row, texts "c/r".
class GridMouseSelect : public GridFixture<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(6);
        Grid->SetRowCount(12);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 12; ++r)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        Grid->OnClickCell = [this](TObject *, int r, int c) { Log.push_back(QStringLiteral("click %1,%2").arg(r).arg(c)); };
        ShowFocused();
    }
    TRect Rect(int c, int r) const { return Grid->TCustomGrid::CellRect(c, r); }
    QPoint At(int c, int r) const { return Middle(Rect(c, r)); }
    void Move(QPoint p, Qt::MouseButtons b = Qt::NoButton) { MouseAt(*Grid, QEvent::MouseMove, p, b); }
    void Press(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        MouseAt(*Grid, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
    }
    void Release(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        MouseAt(*Grid, QEvent::MouseButtonRelease, p, Qt::NoButton, m);
        QApplication::processEvents();
    }
    void Click(int c, int r, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Move(At(c, r));
        ClickCell(*Grid, c, r, m);
    }
    std::vector<int> FlaggedRows()
    {
        std::vector<int> v;
        for (int r = 0; r < Grid->RowCount(); ++r)
            if (Grid->RowSelect(r))
                v.push_back(r);
        return v;
    }
    std::vector<int> FlaggedCols()
    {
        std::vector<int> v;
        for (int c = 0; c < Grid->ColCount(); ++c)
            if (Grid->ColSelect(c))
                v.push_back(c);
        return v;
    }
    void ExpectWhole() const
    {
        EXPECT_GE(Grid->Row(), 0);
        EXPECT_LT(Grid->Row(), Grid->RowCount());
        EXPECT_GE(Grid->Col(), 0);
        EXPECT_LT(Grid->Col(), Grid->ColCount());
        const TGridRect s = Grid->Selection();
        EXPECT_LE(s.Left, s.Right);
        EXPECT_LE(s.Top, s.Bottom);
        EXPECT_LT(s.Right, Grid->ColCount());
        EXPECT_LT(s.Bottom, Grid->RowCount());
        EXPECT_EQ(Grid->GridState(), gsNormal);
        EXPECT_FALSE(Grid->FixedSizingActive());
    }

    std::vector<QString> Log;
};

// ---- fixed columns and rows sized by their borders --------------------------------------------------

TEST_F(GridMouseSelect, DraggingTheFixedColumnsBorderSizesItWithLineHintAndEvents)
{
    Grid->MouseActions()->SetSizeFixedCol(true);
    Grid->SetHintShowSizing(true);
    Grid->SetColWidths(0, 40);
    std::vector<QString> ev;
    Grid->OnColumnSizing = [&](TObject *, int c, int w) { ev.push_back(QStringLiteral("sizing %1 %2").arg(c).arg(w)); };
    Grid->OnEndColumnSize = [&](TObject *, int c) { ev.push_back(QStringLiteral("end %1").arg(c)); };
    const TGridRect before = Grid->Selection();

    // The border lies right after column 0 and its grid line, in any row.
    const QPoint on(41, At(2, 5).y());
    Move(on);
    EXPECT_TRUE(Grid->FixedSizingHovered());
    EXPECT_EQ(Grid->MouseCursor(), crHSplit);
    Press(on);
    EXPECT_TRUE(Grid->FixedSizingActive());
    Move(on + QPoint(25, 0), Qt::LeftButton);
    ASSERT_NE(Grid->SizeHintWindow(), nullptr);
    EXPECT_TRUE(Grid->SizeHintShowing());
    EXPECT_EQ(Grid->SizeHintWindow()->HintText(), QStringLiteral("cw=<b>66</b>"));
    Release(on + QPoint(25, 0));

    EXPECT_EQ(Grid->ColWidths(0), 65);
    EXPECT_EQ(ev, (std::vector<QString>{QStringLiteral("sizing 0 66"), QStringLiteral("end 0")}));
    EXPECT_FALSE(Grid->SizeHintShowing());
    EXPECT_TRUE(Log.empty()) << "a sizing press clicks no cell";
    EXPECT_EQ(Grid->Selection(), before);
    ExpectWhole();

    // A press and release without a move keeps the width.
    const QPoint now(66, At(2, 5).y());
    Move(now);
    Press(now);
    Release(now);
    EXPECT_EQ(Grid->ColWidths(0), 65);

    // The application may change the final width.
    Grid->OnUpdateColumnSize = [](TObject *, int, int &w) { w = 30; };
    Move(now);
    Press(now);
    Release(now + QPoint(10, 0));
    EXPECT_EQ(Grid->ColWidths(0), 30);
}

TEST_F(GridMouseSelect, FixedBordersStayInertWithoutTheSettingOrWhenRefused)
{
    const int w = Grid->ColWidths(0);
    const QPoint on(w + 1, At(2, 5).y());
    // Setting off: an ordinary press on the cell right of the border.
    Move(on);
    EXPECT_FALSE(Grid->FixedSizingHovered());
    Press(on);
    Release(on + QPoint(20, 0));
    EXPECT_EQ(Grid->ColWidths(0), w);

    // Setting on, but the application refuses to size column 0.
    Grid->MouseActions()->SetSizeFixedCol(true);
    Grid->OnColumnSize = [](TObject *, int c, bool &allow) { allow = c != 0; };
    Move(on);
    EXPECT_FALSE(Grid->FixedSizingHovered());
    EXPECT_NE(Grid->MouseCursor(), crHSplit);
    Press(on);
    Move(on + QPoint(20, 0), Qt::LeftButton);
    Release(on + QPoint(20, 0));
    EXPECT_EQ(Grid->ColWidths(0), w);
    ExpectWhole();
}

TEST_F(GridMouseSelect, DraggingTheFixedRowsBorderSizesIt)
{
    Grid->MouseActions()->SetSizeFixedRow(true);
    Grid->SetHintShowSizing(true);
    Grid->SetRowHeights(0, 20);
    std::vector<int> ended;
    Grid->OnEndRowSize = [&](TObject *, int r) { ended.push_back(r); };
    const QPoint on(At(3, 2).x(), 21);
    Move(on);
    EXPECT_TRUE(Grid->FixedSizingHovered());
    EXPECT_EQ(Grid->MouseCursor(), crVSplit);
    Press(on);
    Move(on + QPoint(0, 12), Qt::LeftButton);
    EXPECT_EQ(Grid->SizeHintWindow()->HintText(), QStringLiteral("rh=<b>33</b>"));
    Release(on + QPoint(0, 12));
    EXPECT_EQ(Grid->RowHeights(0), 32);
    EXPECT_EQ(ended, std::vector<int>{0});
    ExpectWhole();
}

// ---- all columns or rows sized with the one the user drags --------------------------------------------

// With AllColumnSize (AllRowSize) a column (row) dragged to a new size takes
// every other normal column (row) along in proportion, rounded halves to
// even; the fixed ones keep their size and the sizing ends once.
TEST_F(GridMouseSelect, DraggingOneBorderSizesEveryOtherNormalColumnOrRowInProportion)
{
    struct Case
    {
        const char *Name;
        bool Columns;
        int Sized, Delta;
        std::vector<int> Before, After;
    };
    const Case cases[] = {
        {"column 2 from 50 to 100", true, 2, 50, {40, 64, 50, 30, 45, 51}, {40, 128, 100, 60, 90, 102}},
        {"column 2 from 50 to 75", true, 2, 25, {40, 64, 50, 30, 45, 51}, {40, 96, 75, 45, 68, 76}},
        {"column 4 from 60 to 30", true, 4, -30, {40, 64, 50, 30, 60, 51}, {40, 32, 25, 15, 30, 26}},
        {"row 2 from 20 to 30",
         false,
         2,
         10,
         {20, 20, 20, 30, 16, 25, 20, 20, 20, 20, 20, 20},
         {20, 30, 30, 45, 24, 38, 30, 30, 30, 30, 30, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->SetOptions(Grid->Options() + goColSizing + goRowSizing);
        Grid->MouseActions()->SetAllColumnSize(c.Columns);
        Grid->MouseActions()->SetAllRowSize(!c.Columns);
        const int n = c.Columns ? Grid->ColCount() : Grid->RowCount();
        ASSERT_EQ(int(c.Before.size()), n);
        for (int i = 0; i < n; ++i) {
            if (c.Columns)
                Grid->SetColWidths(i, c.Before[std::size_t(i)]);
            else
                Grid->SetRowHeights(i, c.Before[std::size_t(i)]);
        }
        std::vector<int> ended;
        Grid->OnEndColumnSize = [&](TObject *, int i) { ended.push_back(i); };
        Grid->OnEndRowSize = [&](TObject *, int i) { ended.push_back(i); };
        // A press elsewhere first: the border's press of the case before
        // would make this one a double click.
        ClickCell(*Grid, 3, 5);
        // On the border after the sized column in the header, or after the
        // sized row in the fixed column.
        const TRect r = Rect(c.Sized, c.Sized);
        const QPoint on = c.Columns ? QPoint(r.Right + 1, Rect(c.Sized, 0).Top + 5)
                                    : QPoint(Rect(0, c.Sized).Left + 5, r.Bottom + 1);
        Move(on);
        Press(on);
        ASSERT_EQ(Grid->GridState(), c.Columns ? gsColSizing : gsRowSizing);
        const QPoint to = on + (c.Columns ? QPoint(c.Delta, 0) : QPoint(0, c.Delta));
        Move(to, Qt::LeftButton);
        Release(to);
        std::vector<int> after;
        for (int i = 0; i < n; ++i)
            after.push_back(c.Columns ? Grid->ColWidths(i) : Grid->RowHeights(i));
        EXPECT_EQ(after, c.After);
        EXPECT_EQ(ended, std::vector<int>{c.Sized});
        ExpectWhole();
    }
}

// ---- the selection resizer corner -----------------------------------------------------------------------

TEST_F(GridMouseSelect, DraggingTheSelectionsCornerGrowsAndShrinksItFromItsTopLeft)
{
    Grid->SetSelectionRectangle(true);
    Grid->SetSelectionResizer(true);
    Grid->SetSelection(TGridRect{2, 2, 3, 3});
    std::vector<std::pair<TGridRect, TGridRect>> resize, resized;
    Grid->OnSelectionResize = [&](TObject *, const TGridRect &o, const TGridRect &n) { resize.emplace_back(o, n); };
    Grid->OnSelectionResized = [&](TObject *, const TGridRect &o, const TGridRect &n) { resized.emplace_back(o, n); };

    const TRect br = Rect(3, 3);
    const QPoint corner(br.Right - 3, br.Bottom - 3);
    Move(corner);
    EXPECT_EQ(Grid->MouseSelectMode(), msResize);
    EXPECT_EQ(Grid->MouseCursor(), TCursor(8012)) << "the select-all cursor";
    Press(corner);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 3, 3})) << "the press keeps the selection";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2/2\t3/2\r\n2/3\t3/3\r\n"));
    Move(At(4, 6), Qt::LeftButton);
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 4, 6}));
    Release(At(4, 6));
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 4, 6}));
    ASSERT_EQ(resize.size(), 1u);
    EXPECT_EQ(resize[0].first, (TGridRect{2, 2, 3, 3}));
    EXPECT_EQ(resize[0].second, (TGridRect{2, 2, 4, 6}));
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_EQ(Grid->Cells(4, 6), QStringLiteral("4/6")) << "a grid without editing pastes nothing";
    ExpectWhole();

    // Dragged above and left of its top-left the selection shrinks to that cell.
    const TRect br2 = Rect(4, 6);
    const QPoint corner2(br2.Right - 2, br2.Bottom - 2);
    Move(corner2);
    Press(corner2);
    Move(At(1, 1), Qt::LeftButton);
    Release(At(1, 1));
    EXPECT_EQ(Grid->Selection(), (TGridRect{2, 2, 2, 2}));
    ExpectWhole();
}

TEST_F(GridMouseSelect, TheCornerIsAnOrdinaryPressWithoutTheResizer)
{
    Grid->SetSelectionRectangle(true);
    Grid->SetSelection(TGridRect{2, 2, 3, 3});
    const TRect br = Rect(3, 3);
    const QPoint corner(br.Right - 3, br.Bottom - 3);
    Move(corner);
    EXPECT_NE(Grid->MouseSelectMode(), msResize);
    Press(corner);
    Release(corner);
    EXPECT_EQ(Grid->Selection(), (TGridRect{3, 3, 3, 3}));
}

// ---- disjunct selection by click ----------------------------------------------------------------------

TEST_F(GridMouseSelect, CtrlClicksAddAndRemoveDisjunctRows)
{
    Grid->SetOptions(Grid->Options() + goRowSelect);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Click(2, 2);
    EXPECT_EQ(FlaggedRows(), std::vector<int>{2});
    Click(2, 5, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{2, 5}));
    Click(3, 8, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{2, 5, 8}));
    Click(2, 2, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{5, 8})) << "Ctrl on a flagged row takes it out";
    Click(2, 7);
    EXPECT_EQ(FlaggedRows(), std::vector<int>{7}) << "a plain click starts again";
    Click(2, 9, Qt::ShiftModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{7, 8, 9})) << "Shift spans from the previous row";
    // A Ctrl drag adds the rows it spans.
    Move(At(2, 2));
    Press(At(2, 2), Qt::ControlModifier);
    MouseAt(*Grid, QEvent::MouseMove, At(2, 4), Qt::LeftButton, Qt::ControlModifier);
    Release(At(2, 4), Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{2, 3, 4, 7, 8, 9}));
    ExpectWhole();
}

TEST_F(GridMouseSelect, RightClicksSelectADisjunctRowOrFlipItWithCtrl)
{
    Grid->SetOptions(Grid->Options() + goRowSelect);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->MouseActions()->SetSelectOnRightClick(true);
    Grid->OnRightClickCell = [](TObject *, int, int) {};
    auto right = [this](int c, int r, Qt::KeyboardModifiers m) {
        QWidget *vp = Viewport(*Grid);
        const QPointF p(At(c, r));
        QMouseEvent down(QEvent::MouseButtonPress, p, vp->mapToGlobal(p), Qt::RightButton, Qt::RightButton, m);
        QCoreApplication::sendEvent(vp, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, p, vp->mapToGlobal(p), Qt::RightButton, Qt::NoButton, m);
        QCoreApplication::sendEvent(vp, &up);
        QApplication::processEvents();
    };
    Click(2, 2);
    Click(2, 5, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{2, 5}));
    right(2, 8, Qt::NoModifier);
    EXPECT_EQ(FlaggedRows(), std::vector<int>{8});
    right(2, 3, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{3, 8}));
    right(2, 8, Qt::ControlModifier);
    EXPECT_EQ(FlaggedRows(), std::vector<int>{3});
}

TEST_F(GridMouseSelect, WithoutCtrlWhenAskedRowsToggleOnPlainClicks)
{
    Grid->SetOptions(Grid->Options() + goRowSelect);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->MouseActions()->SetDisjunctRowSelectNoCtrl(true);
    Click(2, 2);
    Click(2, 4);
    EXPECT_EQ(FlaggedRows(), (std::vector<int>{2, 4}));
    Click(2, 2);
    EXPECT_EQ(FlaggedRows(), std::vector<int>{4});
}

TEST_F(GridMouseSelect, CtrlClicksAddAndRemoveDisjunctColumns)
{
    Grid->MouseActions()->SetDisjunctColSelect(true);
    Click(2, 3);
    EXPECT_EQ(FlaggedCols(), std::vector<int>{2});
    Click(4, 3, Qt::ControlModifier);
    EXPECT_EQ(FlaggedCols(), (std::vector<int>{2, 4}));
    Click(2, 5, Qt::ControlModifier);
    EXPECT_EQ(FlaggedCols(), std::vector<int>{4});
    Click(3, 3);
    EXPECT_EQ(FlaggedCols(), std::vector<int>{3});
}

TEST_F(GridMouseSelect, ClicksCollectDisjunctCellsAndTheApplicationMayRefuseOne)
{
    Grid->MouseActions()->SetDisjunctCellSelect(true);
    Click(2, 2);
    Click(4, 5, Qt::ControlModifier);
    EXPECT_TRUE(Grid->GetSelectedCells(2, 2));
    EXPECT_TRUE(Grid->GetSelectedCells(4, 5));
    EXPECT_EQ(Grid->SelectedCellsCount(), 2);
    Click(2, 2, Qt::ControlModifier);
    EXPECT_FALSE(Grid->GetSelectedCells(2, 2));
    EXPECT_EQ(Grid->SelectedCellsCount(), 1);
    Click(3, 3);
    EXPECT_EQ(Grid->SelectedCellsCount(), 1);
    EXPECT_TRUE(Grid->GetSelectedCells(3, 3));

    Grid->OnSelectCell = [](TObject *, int c, int, bool &can) { can = c != 5; };
    Click(5, 4, Qt::ControlModifier);
    EXPECT_FALSE(Grid->GetSelectedCells(5, 4));
    EXPECT_TRUE(Grid->GetSelectedCells(3, 3));
    ExpectWhole();
}

// ---- Space on radio-group cells --------------------------------------------------------------------

TEST_F(GridMouseSelect, SpaceChoosesTheNextRadioItemAndWrapsWhereTheCellMayBeEdited)
{
    auto *items = new TStringList;
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    items->Add(QStringLiteral("c"));
    Grid->CreateCellGraphic(2, 3)->SetRadioGroup(items, false, 1);
    std::vector<int> chosen;
    Grid->OnRadioClick = [&](TObject *, int c, int r, int i) {
        EXPECT_EQ(c, 2);
        EXPECT_EQ(r, 3);
        chosen.push_back(i);
    };
    Grid->FocusCell(2, 3);
    Grid->SetRow(3);
    Grid->SetCol(2);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(chosen.empty()) << "a cell that may not be edited keeps its item";
    EXPECT_EQ(Grid->CellGraphics(2, 3)->CellIndex(), 1);

    Grid->ControlLook()->SetRadioAlwaysActive(true);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(chosen, (std::vector<int>{2, 0}));
    EXPECT_EQ(Grid->CellGraphics(2, 3)->CellIndex(), 0);
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("a"));
}

TEST_F(GridMouseSelect, ARadioGroupKeptAsTextCyclesFromItsText)
{
    auto *items = new TStringList;
    items->Add(QStringLiteral("a"));
    items->Add(QStringLiteral("b"));
    items->Add(QStringLiteral("c"));
    Grid->CreateCellGraphic(2, 3)->SetRadioGroup(items, true, -1);
    Grid->SetCells(2, 3, QStringLiteral("b"));
    EXPECT_EQ(Grid->CycleRadioCell(2, 3, false), 2);
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("c"));
    EXPECT_EQ(Grid->CycleRadioCell(2, 3, false), 0);
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("a"));
    EXPECT_EQ(Grid->CycleRadioCell(3, 3, false), -1) << "no radio group there";
    EXPECT_EQ(Grid->CycleRadioCell(2, 3, true), -1) << "a key needs an editable cell";
}

// ---- the synchronised grid -----------------------------------------------------------------------------

class GridSync : public GridMouseSelect
{
protected:
    void SetUp() override
    {
        GridMouseSelect::SetUp();
        Other = new TLoomStringGrid(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 320, 400, 70);
        Other->SetColCount(6);
        Other->SetRowCount(12);
        Grid->SyncGrid()->SetGrid(Other);
        Grid->SyncGrid()->SetSelectionRow(true);
        Grid->SyncGrid()->SetSelectionColumn(true);
        Grid->SyncGrid()->SetScrollVertical(true);
        QApplication::processEvents();
        Grid->SetFocus();
    }
    TLoomStringGrid *Other = nullptr;
};

TEST_F(GridSync, KeysAndClicksCarryColumnAndRowToTheOtherGrid)
{
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    EXPECT_EQ(Other->Row(), 3);
    EXPECT_EQ(Other->Col(), 2);
    Click(4, 6);
    EXPECT_EQ(Other->Row(), 6);
    EXPECT_EQ(Other->Col(), 4);
}

TEST_F(GridSync, TwoGridsFollowingEachOtherSettle)
{
    Other->SyncGrid()->SetGrid(Grid);
    Other->SyncGrid()->SetSelectionRow(true);
    Other->SyncGrid()->SetSelectionColumn(true);
    Other->SyncGrid()->SetScrollVertical(true);
    Key(Qt::Key_Down);
    EXPECT_EQ(Other->Row(), 2);
    Other->SetRow(7);
    EXPECT_EQ(Grid->Row(), 7);
    Other->SetCol(3);
    EXPECT_EQ(Grid->Col(), 3);
    Grid->SetRowCount(100);
    Other->SetRowCount(100);
    Grid->SetTopRow(9);
    EXPECT_EQ(Other->TopRow(), 9);
    Other->SetTopRow(4);
    EXPECT_EQ(Grid->TopRow(), 4);
}

// ---- right-click editing of link cells and spin-button halves ----------------------------------------

TEST_F(GridMouseSelect, ARightClickEditsALinkCellOnlyWithURLEdit)
{
    Grid->SetOptions(Grid->Options() + goEditing);
    Grid->SetURLShow(true);
    Grid->SetCells(3, 4, QStringLiteral("http://example.org/"));
    auto right = [this](QPoint p) {
        QWidget *vp = Viewport(*Grid);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::RightButton,
                         Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &up);
        QApplication::processEvents();
    };
    right(At(3, 4));
    EXPECT_FALSE(Grid->EditorMode());
    Grid->SetURLEdit(true);
    right(At(3, 4));
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_TRUE(Grid->EditorMode());
    Grid->HideInplaceEdit();
    // A cell that is no link is not opened by the right button.
    right(At(2, 6));
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(GridMouseSelect, APressTellsWhichHalfOfAnAlwaysVisibleSpinButtonItHit)
{
    Grid->ControlLook()->SetSpinButtonsAlwaysVisible(true);
    Grid->OnHasSpinEdit = [](TObject *, int c, int r, bool &has) { has = c == 2 && r == 3; };
    const TRect R = Rect(2, 3);
    Press(QPoint(R.Right - 5, R.Top + 2));
    Release(QPoint(R.Right - 5, R.Top + 2));
    EXPECT_TRUE(Grid->SpinUpClicked());
    EXPECT_FALSE(Grid->SpinDownClicked());
    Press(QPoint(R.Right - 5, R.Bottom - 2));
    Release(QPoint(R.Right - 5, R.Bottom - 2));
    EXPECT_TRUE(Grid->SpinDownClicked());
    EXPECT_FALSE(Grid->SpinUpClicked());
    Press(QPoint(R.Left + 3, R.Top + 2));
    Release(QPoint(R.Left + 3, R.Top + 2));
    EXPECT_FALSE(Grid->SpinDownClicked() || Grid->SpinUpClicked()) << "left of the button";
}

// ---- presses on cells shown only in part ---------------------------------------------------------

// A press on the row the grid shows only in part scrolls it into view, and
// a drag from it selects a range. NoScrollOnPartialRow keeps the rows where
// they were and ends the press there (the drag selects nothing more);
// NoAutoRangeScroll lets the grid scroll but starts no range drag from such
// a cell, nor from the left column while the grid is scrolled right.
TEST_F(GridMouseSelect, PressesOnCellsShownInPartScrollAndDragAsTheSettingsSay)
{
    Grid->SetOptions(Grid->Options() - goEditing + goRangeSelect);
    Grid->SetRowCount(40);
    Grid->SetColCount(30);
    // The last row on the screen shows its upper half.
    Grid->SetDefaultRowHeight(20);
    const int pitch = Rect(1, 2).Top - Rect(1, 1).Top;
    ASSERT_GT(pitch, 0);
    const int frame = Grid->Height() - Grid->ClientHeight();
    Grid->SetBounds(Grid->Left(), Grid->Top(), 300, frame + Rect(1, 1).Top + 9 * pitch + pitch / 2);
    QApplication::processEvents();
    const int fullRows = Grid->VisibleRowCount();
    ASSERT_GT(fullRows, 3);

    struct TCase {
        const char *What;
        bool NoScroll, NoRange;
        bool ScrollsLeft; // the press is on the left column of a grid scrolled right
        bool Scrolls;     // the rows move up by one
        bool Drags;       // moving down with the button held selects a range
    };
    const TCase cases[] = {
        {"partial row, no setting", false, false, false, true, true},
        {"partial row, NoScrollOnPartialRow", true, false, false, false, false},
        {"partial row, NoAutoRangeScroll", false, true, false, true, false},
        {"left column scrolled right, no setting", false, false, true, false, true},
        {"left column scrolled right, NoAutoRangeScroll", false, true, true, false, false},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.What);
        Grid->MouseActions()->SetNoScrollOnPartialRow(k.NoScroll);
        Grid->MouseActions()->SetNoAutoRangeScroll(k.NoRange);
        Grid->SetTopRow(1);
        Grid->SetLeftCol(k.ScrollsLeft ? 4 : 1);
        static_cast<TCustomGrid *>(Grid)->FocusCell(Grid->LeftCol() + 1, 1, true);
        QApplication::processEvents();
        const int top = Grid->TopRow();
        const int col = Grid->LeftCol();
        const int row = k.ScrollsLeft ? top + 1 : top + fullRows;
        const TRect cell = Rect(col, row);
        ASSERT_FALSE(cell.IsEmpty());
        // Each press elsewhere in the cell: one where the last one was would
        // be the second half of a double click.
        const QPoint at(cell.Left + 5 + 10 * int(&k - cases), cell.Top + 4);
        ASSERT_LT(at.x(), cell.Right);
        ASSERT_LT(at.y(), Grid->ClientHeight());
        Move(at);
        Press(at);
        EXPECT_EQ(Grid->TopRow(), k.Scrolls ? top + 1 : top);
        EXPECT_EQ(Grid->LeftCol(), col);
        EXPECT_EQ(Grid->Row(), row) << "the pressed cell is the current cell";
        EXPECT_EQ(Grid->Col(), col);
        // Down two rows (and right one column) with the button still held.
        const QPoint to = Middle(Rect(col + 1, Grid->TopRow() + 1 + (k.ScrollsLeft ? 2 : 0)));
        Move(to, Qt::LeftButton);
        Release(to);
        const TGridRect sel = Grid->Selection();
        EXPECT_EQ(sel.Left != sel.Right || sel.Top != sel.Bottom, k.Drags)
            << sel.Left << "," << sel.Top << " - " << sel.Right << "," << sel.Bottom;
        ExpectWhole();
    }
}

// A row-select grid puts its current cell in the first column, which would
// scroll the grid back to the left on every press that moves the row;
// KeepHorizScroll keeps the columns where the user scrolled them, for a left
// press, a right press that selects and a header click that sorts and moves
// the current row with its row.
TEST_F(GridMouseSelect, RowSelectPressesKeepTheLeftColumnWithKeepHorizScroll)
{
    Grid->SetOptions(Grid->Options() - goEditing + goRowSelect);
    Grid->SetColCount(30);
    Grid->SetBounds(Grid->Left(), Grid->Top(), 300, Grid->Height());
    Grid->MouseActions()->SetSelectOnRightClick(true);
    Grid->SortSettings()->SetShow(true);
    Grid->Navigation()->SetMoveRowOnSort(true);
    QApplication::processEvents();
    const int scrolled = 5;
    ASSERT_GT(Grid->VisibleColCount(), 1);
    ASSERT_LT(Grid->VisibleColCount(), Grid->ColCount() - scrolled);
    auto right = [this](QPoint p) {
        QWidget *vp = Viewport(*Grid);
        const QPointF f(p);
        QMouseEvent down(QEvent::MouseButtonPress, f, vp->mapToGlobal(f), Qt::RightButton, Qt::RightButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, f, vp->mapToGlobal(f), Qt::RightButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &up);
        QApplication::processEvents();
    };

    enum TKind { LeftPress, RightPress, SortClick };
    struct TCase {
        const char *What;
        TKind Kind;
        bool Keep;
    };
    const TCase cases[] = {
        {"left press", LeftPress, false},
        {"left press, KeepHorizScroll", LeftPress, true},
        {"right press", RightPress, false},
        {"right press, KeepHorizScroll", RightPress, true},
        {"sort click", SortClick, false},
        {"sort click, KeepHorizScroll", SortClick, true},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.What);
        Grid->Navigation()->SetKeepHorizScroll(k.Keep);
        Grid->SortSettings()->SetColumn(-1);
        // Rows in reverse order of the sorted column, so a sort moves row 2.
        const int sortCol = scrolled + 1;
        for (int r = 1; r < Grid->RowCount(); ++r)
            Grid->SetCells(sortCol, r, QString(QChar(u'a' + (Grid->RowCount() - r))));
        Grid->SetRow(2);
        Grid->SetTopRow(1);
        Grid->SetLeftCol(scrolled);
        QApplication::processEvents();
        ASSERT_EQ(Grid->LeftCol(), scrolled);
        const int expected = k.Keep ? scrolled : Grid->FixedCols();
        // Each press on its own row: two on one spot would make a double click.
        const int row = 3 + int(&k - cases);
        const QPoint on = At(sortCol, row);
        switch (k.Kind) {
        case LeftPress:
            Move(on);
            Press(on);
            EXPECT_EQ(Grid->LeftCol(), expected) << "during the press";
            EXPECT_EQ(Grid->Row(), row);
            Release(on);
            break;
        case RightPress:
            Move(on);
            right(on);
            EXPECT_EQ(Grid->Row(), row);
            break;
        case SortClick: {
            const QPoint header = At(sortCol, 0);
            Move(header);
            Press(header);
            Release(header);
            EXPECT_EQ(Grid->Row(), Grid->RowCount() - 2) << "the current row moved with its row";
            EXPECT_EQ(Grid->Cells(sortCol, Grid->Row()), QStringLiteral("k"));
            break;
        }
        }
        EXPECT_EQ(Grid->LeftCol(), expected);
        ExpectWhole();
    }
}

// ---- odd orders --------------------------------------------------------------------------------------

TEST_F(GridMouseSelect, OddOrdersAroundTheseDragsLeaveTheGridWhole)
{
    Grid->MouseActions()->SetSizeFixedCol(true);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->MouseActions()->SetDisjunctCellSelect(true);
    Grid->SetSelectionRectangle(true);
    Grid->SetSelectionResizer(true);
    const int w = Grid->ColWidths(0);

    // A wheel and a leave in the middle of a fixed-border drag.
    const QPoint on(w + 1, At(2, 5).y());
    Move(on);
    Press(on);
    Wheel(*Grid, -120);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Viewport(*Grid), &leave);
    Release(on + QPoint(5, 0));
    EXPECT_EQ(Grid->ColWidths(0), w + 5);
    ExpectWhole();

    // A release without a press, twice.
    Release(At(3, 3));
    Release(At(3, 3), Qt::ControlModifier);
    ExpectWhole();

    // A corner drag ended outside the grid, then the rows shrink under it.
    Grid->SetSelection(TGridRect{2, 2, 3, 3});
    const TRect br = Rect(3, 3);
    Move(QPoint(br.Right - 2, br.Bottom - 2));
    Press(QPoint(br.Right - 2, br.Bottom - 2));
    Move(QPoint(1000, 1000), Qt::LeftButton);
    Release(QPoint(1000, 1000));
    ExpectWhole();
    Grid->SetRowCount(2);
    Grid->SetColCount(2);
    Click(1, 1, Qt::ControlModifier);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ExpectWhole();

    // No normal rows or columns at all.
    Grid->SetRowCount(1);
    Grid->SetColCount(1);
    Move(QPoint(5, 5));
    Press(QPoint(5, 5));
    Release(QPoint(5, 5));
    ExpectWhole();
}

} // namespace
