// The table control under the mouse, driven by real Qt mouse and wheel events:
// clicks and their events, check boxes, header double clicks, border sizing
// with its veto and size hint, the wheel, enhanced column moves, hover and
// cell hints, right clicks, fixed-cell editors, radio groups, and events in
// odd orders that must leave the grid whole.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/windows/grid_windows.h"

#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "support/fake_services.h"
#include "support/render_png.h"

#include <QApplication>
#include <QWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

using namespace gridtest;

namespace {

// A column grid as the table dialogs set it up: goColSizing, no goEditing
// stored, column 1 read-only, column 4 a data check box, 8 columns x 12 rows.
class GridMouse : public UiTest
{
public:
    // Builds a fresh form and grid for each test. The handlers go in after the cells are filled,
    // and the form is shown and focused last, so a test starts from a laid-out grid with the
    // current cell at column 1, row 1.
    void SetUp() override
    {
        // The wheel tests count rows exactly, so the desktop's own setting must not leak in: with
        // 3 lines a notch of 120 takes row 1 to row 4.
        QApplication::setWheelScrollLines(3);
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 450);
        Grid = new TLoomColumnGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 640, 380);
        Grid->SetColCount(8);
        Grid->SetRowCount(12);
        // goColSizing is what lets header borders react to the mouse. goColMoving stays out here;
        // the tests that drag headers add it themselves, because with it a header drag means
        // something else.
        Grid->SetOptions((Grid->Options() - goEditing) + goColSizing);
        // The read-only column gives the range drag test a cell to start from that does not switch
        // editing on.
        Grid->Columns()->Items(1)->SetReadOnly(true);
        Grid->Columns()->Items(4)->SetEditor(edDataCheckBox);
        for (int c = 0; c < 8; ++c)
            Grid->SetCells(c, 0, QStringLiteral("H%1").arg(c));
        // Row 0 holds the headers, so the data starts at row 1. Each text names its own place as
        // column/row, so "2/1" still tells after a column move that it came from column 2.
        for (int r = 1; r < 12; ++r) {
            for (int c = 1; c < 8; ++c)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
            // Overwrites the column/row text of the check-box column with the unchecked value, so
            // the first click on such a cell must give "Y".
            Grid->SetCells(4, r, QStringLiteral("N"));
        }
        // The argument order differs between the handlers: the cell clicks log row then column,
        // while the check box logs column, row and state, as each event hands them over.
        Grid->OnClickCell = [this](TObject *, int r, int c) { Log.push_back(QStringLiteral("click %1,%2").arg(r).arg(c)); };
        Grid->OnDblClickCell = [this](TObject *, int r, int c) { Log.push_back(QStringLiteral("dblcell %1,%2").arg(r).arg(c)); };
        // "dbl" is also the start of "dblcell", so Count with "dbl" adds up both events; the
        // double-click tests rely on that.
        Grid->OnDblClick = [this](TObject *) { Log.push_back(QStringLiteral("dbl")); };
        Grid->OnCheckBoxClick = [this](TObject *, int c, int r, bool s) {
            Log.push_back(QStringLiteral("check %1,%2,%3").arg(c).arg(r).arg(s));
        };
        Grid->OnClickSort = [this](TObject *, int c) { Log.push_back(QStringLiteral("sort %1").arg(c)); };
        ShowActive(Form);
        Grid->SetFocus();
        // Lets the pending show, layout and focus events run, so that cell rectangles read by a
        // test are those of the shown grid.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The grid was created with the form as its owner and parent, so it is not deleted
        // separately. The form goes before the base class tears down what it set up.
        delete Form;
        UiTest::TearDown();
    }
    int Count(const QString &prefix) const
    {
        // Matches by prefix: "click" counts clicks on whatever cell, "click 0,2" those on one
        // cell. With 8 columns the column number has a single digit, so a row and column prefix
        // cannot match a longer column number.
        return int(std::count_if(Log.begin(), Log.end(), [&](const QString &s) { return s.startsWith(prefix); }));
    }
    // Names the base class's CellRect outright, so the rectangle does not depend on what a derived
    // grid class declares under that name. Rect does the same.
    QPoint At(int c, int r) const { return Middle(Grid->TCustomGrid::CellRect(c, r)); }
    TRect Rect(int c, int r) const { return Grid->TCustomGrid::CellRect(c, r); }
    // The buttons are those held during the move: none is a hover, the left one a drag. Move,
    // Press and Release do not run the event loop, so a test can look at the state between two of
    // them.
    void Move(QPoint p, Qt::MouseButtons b = Qt::NoButton) { MouseAt(*Grid, QEvent::MouseMove, p, b); }
    void Press(QPoint p) { MouseAt(*Grid, QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void Release(QPoint p) { MouseAt(*Grid, QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void DoubleClick(QPoint p)
    {
        // A real double click reaches a Qt widget as press, release, double click, release. All
        // four are sent, because the first press may already act on a border and the last release
        // must not count as another click.
        Press(p);
        Release(p);
        MouseAt(*Grid, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Release(p);
        QApplication::processEvents();
    }
    void RightClick(QPoint p)
    {
        QWidget *vp = Viewport(*Grid);
        // Qt wants both the button that changed and the buttons now held: the right one is in both
        // for the press, but is no longer held in the release below.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::RightButton,
                         Qt::RightButton, Qt::NoModifier);
        // sendEvent delivers before it returns and does not take ownership, which is why the
        // events may live on the stack.
        QCoreApplication::sendEvent(vp, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::RightButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &up);
        QApplication::processEvents();
    }
    // The current cell and the selection lie inside the grid.
    void ExpectWhole() const
    {
        EXPECT_GE(Grid->Row(), 0);
        EXPECT_LT(Grid->Row(), Grid->RowCount());
        EXPECT_GE(Grid->Col(), 0);
        EXPECT_LT(Grid->Col(), Grid->ColCount());
        const TGridRect s = Grid->Selection();
        // A selection must come out ordered whichever way it was dragged. Together with the bounds
        // below this puts all four edges inside the grid.
        EXPECT_LE(s.Left, s.Right);
        EXPECT_LE(s.Top, s.Bottom);
        EXPECT_GE(s.Left, 0);
        EXPECT_GE(s.Top, 0);
        EXPECT_LT(s.Right, Grid->ColCount());
        EXPECT_LT(s.Bottom, Grid->RowCount());
        // A sizing or moving state left over from a broken drag would make the next mouse event
        // act as part of that drag, so the grid must be back to normal.
        EXPECT_EQ(Grid->GridState(), gsNormal);
    }

    // Owned by the fixture: created in SetUp and deleted in TearDown.
    TForm *Form = nullptr;
    // Belongs to Form and must not be deleted by a test.
    TLoomColumnGrid *Grid = nullptr;
    // The events in the order they fired. A test that checks a second action clears it first, or
    // counts what has added up so far.
    std::vector<QString> Log;
};

// ---- press and release -------------------------------------------------------------------------

TEST_F(GridMouse, AClickMakesTheCellCurrentAndReportsRowThenColumnOnce)
{
    // The helper takes column then row, whereas the event reports row then column: clicking 3, 4
    // must log "click 4,3".
    ClickCell(*Grid, 3, 4);
    EXPECT_EQ(Grid->Row(), 4);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Log, std::vector<QString>{QStringLiteral("click 4,3")});
    const TGridRect s = Grid->Selection();
    // The fields are left, top, right, bottom, so equal pairs mean a selection of just the one
    // cell.
    EXPECT_EQ(s, (TGridRect{3, 4, 3, 4}));
}

TEST_F(GridMouse, AClickWithAHiddenColumnLeftOfItReportsTheDisplayColumn)
{
    // Hiding column 2 moves the columns right of it one place left, so display column 5 holds real
    // column 6. Both Col and the event must speak of 5.
    Grid->HideColumn(2);
    ClickCell(*Grid, 5, 4); // real column 6
    EXPECT_EQ(Grid->Col(), 5);
    EXPECT_EQ(Log, std::vector<QString>{QStringLiteral("click 4,5")});
}

TEST_F(GridMouse, OnCanClickCellRefusingLeavesEverythingAsItWas)
{
    Grid->OnCanClickCell = [](TObject *, int, int, bool &allow) { allow = false; };
    ClickCell(*Grid, 3, 4);
    // Row 1, column 1 is where the grid starts, so the refusal must hold back both the move and
    // the click event.
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_TRUE(Log.empty());
}

TEST_F(GridMouse, AHeaderPressOnAColumnBorderSizesAndIsNoClick)
{
    const TRect h = Rect(2, 0);
    // Two pixels inside the right edge still counts as the border, so press and release there
    // belong to sizing even though the width does not change.
    Press(QPoint(h.Right - 2, h.Top + 5));
    Release(QPoint(h.Right - 2, h.Top + 5));
    QApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("click")), 0);
    // Ten pixels from the left edge is clear of both borders, so the same header cell now reports
    // a click, with row 0 first.
    Press(QPoint(h.Left + 10, h.Top + 5));
    Release(QPoint(h.Left + 10, h.Top + 5));
    QApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("click 0,2")), 1);
}

TEST_F(GridMouse, ADataCheckBoxTogglesOnlyInAWritableColumn)
{
    ClickCell(*Grid, 4, 3);
    EXPECT_EQ(Grid->Cells(4, 3), QStringLiteral("Y"));
    EXPECT_EQ(Count(QStringLiteral("check 4,3,1")), 1) << "column first, then row, then the new state";
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 3);

    Grid->Columns()->Items(4)->SetReadOnly(true);
    // Drops "check 4,3,1" from the first click; otherwise the count of check events below could
    // not be 0.
    Log.clear();
    ClickCell(*Grid, 4, 5);
    // Read-only holds back the toggle and its event but not the move of the current cell, which
    // the row check below shows.
    EXPECT_EQ(Grid->Cells(4, 5), QStringLiteral("N"));
    EXPECT_EQ(Count(QStringLiteral("check")), 0);
    EXPECT_EQ(Grid->Row(), 5) << "a read-only check-box cell is selected like any other";
}

TEST_F(GridMouse, ARangeDragSelectsAndTellsTheSelection)
{
    int changes = 0;
    Grid->OnSelectionChanged = [&changes](TObject *, int, int, int, int) { ++changes; };
    // From the read-only column: a writable cell switches editing on, and
    // with editing on a drag moves the current cell instead.
    Press(At(1, 2));
    // The held left button makes this a drag: the pressed cell 1, 2 stays the anchor and 4, 5
    // becomes the opposite corner.
    Move(At(4, 5), Qt::LeftButton);
    Release(At(4, 5));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Selection(), (TGridRect{1, 2, 4, 5}));
    // Only the least number is checked, since how often a drag reports its selection on the way is
    // left open.
    EXPECT_GE(changes, 1);
}

// ---- double click --------------------------------------------------------------------------------

TEST_F(GridMouse, AHeaderDoubleClickOnABorderAutoSizesTheColumnLeftOfItAndDoesNotSort)
{
    // Header clicks must be able to sort here, or the check that this double click does not sort
    // would prove nothing.
    Grid->SortSettings()->SetShow(true);
    // Wider than the default 64 pixels, so fitting column 2 to its text has to make it grow.
    Grid->SetCells(2, 6, QStringLiteral("a rather long text that needs room"));
    // Column numbers start at 0, so -1 can only mean that the event did not fire.
    int sizeAsked = -1, sizeEnded = -1;
    Grid->OnColumnSize = [&](TObject *, int c, bool &) { sizeAsked = c; };
    Grid->OnEndColumnSize = [&](TObject *, int c) { sizeEnded = c; };
    const int before = Grid->ColWidths(2);
    const TRect h = Rect(3, 0);
    // The point lies 2 pixels inside column 3, yet the border belongs to the column on its left,
    // so column 2 must be the one sized and named in both events.
    DoubleClick(QPoint(h.Left + 2, h.Top + 5));
    EXPECT_GT(Grid->ColWidths(2), before);
    EXPECT_EQ(Grid->ColWidths(3), 64);
    EXPECT_EQ(sizeAsked, 2);
    EXPECT_EQ(sizeEnded, 2);
    EXPECT_EQ(Count(QStringLiteral("sort")), 0) << "the release of that double click is no sort click";
    EXPECT_EQ(Count(QStringLiteral("dblcell")), 0);

    // The same width as sizing the column directly.
    const int sized = Grid->ColWidths(2);
    // Back to the default width first, so that AutoSizeCol has to work out the width again and
    // cannot pass on the width left by the double click.
    Grid->SetColWidths(2, 64);
    Grid->AutoSizeCol(2);
    EXPECT_EQ(Grid->ColWidths(2), sized);

    // A plain header click still sorts.
    Log.clear();
    const TRect h5 = Rect(5, 0);
    // Twenty pixels into the header is well away from both borders of a 64-pixel column, so this
    // is a click and not a sizing.
    ClickAt(*Grid, QPoint(h5.Left + 20, h5.Top + 5));
    EXPECT_EQ(Count(QStringLiteral("sort 5")), 1);
    EXPECT_EQ(Grid->SortSettings()->Column(), 5);
    EXPECT_EQ(Grid->SortSettings()->Direction(), sdAscending) << "a new sort column starts ascending";

    // A later click on the sorted column turns its direction, and back again.
    ClickAt(*Grid, QPoint(h5.Left + 20, h5.Top + 5));
    // The log was not cleared in between, so the count covers both clicks.
    EXPECT_EQ(Count(QStringLiteral("sort 5")), 2);
    EXPECT_EQ(Grid->SortSettings()->Column(), 5);
    EXPECT_EQ(Grid->SortSettings()->Direction(), sdDescending);
    ClickAt(*Grid, QPoint(h5.Left + 20, h5.Top + 5));
    // UndoSort was not set in this test, so the third click goes on flipping the direction and
    // does not drop the sorting.
    EXPECT_EQ(Grid->SortSettings()->Direction(), sdAscending);
}

// Left of the first normal column stands a fixed one, which a double click
// never sizes: on that border the double click falls through to the
// right-border test of the same cell. A first column narrow enough for its
// right border to be as near sizes itself; a wide one sizes nothing, and the
// double click is the cell's.
TEST_F(GridMouse, ADoubleClickOnTheFirstNormalColumnsLeftBorderTriesItsRightBorder)
{
    Grid->SetCells(1, 6, QStringLiteral("a rather long text that needs room"));
    struct Case
    {
        const char *name;
        int width;
        bool sized;
    };
    // The point pressed is 2 pixels from the left edge. In a 5-pixel column that is also 3 pixels
    // from the right edge, near enough to size; in a 64-pixel column the right edge is 62 pixels
    // away.
    for (const Case &k : {Case{"a first column 5 pixels wide", 5, true}, Case{"a first column 64 pixels wide", 64, false}}) {
        SCOPED_TRACE(k.name);
        Log.clear();
        // Set anew for each case, since the narrow case leaves the column wider than it found it.
        Grid->SetColWidths(1, k.width);
        const int fixedWidth = Grid->ColWidths(0);
        std::vector<int> asked; // the press on the border may ask for the fixed column's own sizing
        Grid->OnColumnSize = [&](TObject *, int c, bool &) { asked.push_back(c); };
        const TRect h = Rect(1, 0);
        DoubleClick(QPoint(h.Left + 2, h.Top + 5));
        EXPECT_EQ(Grid->ColWidths(0), fixedWidth) << "the fixed column left of the border";
        // Only requests for column 1 are counted, as the list may also hold column 0.
        EXPECT_EQ(std::count(asked.begin(), asked.end(), 1), k.sized ? 1 : 0);
        if (k.sized) {
            EXPECT_GT(Grid->ColWidths(1), k.width);
        } else {
            EXPECT_EQ(Grid->ColWidths(1), k.width);
        }
        // A double click goes to one of the two: either it sizes the column, or the cell gets its
        // event.
        EXPECT_EQ(Count(QStringLiteral("dblcell 0,1")), k.sized ? 0 : 1);
    }
}

TEST_F(GridMouse, DoubleClicksAwayFromBordersAndOnCheckBoxes)
{
    struct Case
    {
        const char *name;
        // dx is the distance from the cell's left edge. The first case keeps it at 4 pixels, just
        // outside the reach of the border.
        int col, row, dx;
        bool cellEvent;
    };
    for (const Case &k : {Case{"4 px from a header border", 3, 0, 4, true}, Case{"a normal cell", 2, 3, 20, true},
                          Case{"a check-box cell", 4, 3, 20, false}}) {
        SCOPED_TRACE(k.name);
        Log.clear();
        // The column left of the cell is the one a border double click would size, so its width is
        // what must stay the same.
        const int width = Grid->ColWidths(k.col - 1);
        const TRect r = Rect(k.col, k.row);
        DoubleClick(QPoint(r.Left + k.dx, r.Top + 5));
        EXPECT_EQ(Grid->ColWidths(k.col - 1), width);
        // The prefix "dbl" matches both events, so 2 means OnDblClick plus OnDblClickCell, and 1
        // means OnDblClick alone, as on a check box.
        EXPECT_EQ(Count(QStringLiteral("dbl")), k.cellEvent ? 2 : 1) << "OnDblClick always";
        EXPECT_EQ(Count(QStringLiteral("dblcell %1,%2").arg(k.row).arg(k.col)), k.cellEvent ? 1 : 0);
    }
}

TEST_F(GridMouse, ARefusedAutoSizeStillEndsTheDoubleClick)
{
    Grid->SortSettings()->SetShow(true);
    Grid->SetCells(2, 6, QStringLiteral("a rather long text that needs room"));
    Grid->OnColumnSize = [](TObject *, int, bool &allow) { allow = false; };
    const TRect h = Rect(3, 0);
    DoubleClick(QPoint(h.Left + 2, h.Top + 5));
    EXPECT_EQ(Grid->ColWidths(2), 64);
    // The refusal stops the sizing only. The double click is still used up at the border, so its
    // last release must not be taken for a sort click, although sorting is on.
    EXPECT_EQ(Count(QStringLiteral("sort")), 0);
}

// ---- sizing ----------------------------------------------------------------------------------------

TEST_F(GridMouse, DraggingABorderSizesTellsTheRunningWidthAndShowsTheSizeHint)
{
    Grid->SetHintShowSizing(true);
    std::vector<int> sizing;
    Grid->OnColumnSizing = [&](TObject *, int c, int w) {
        // Keeps the widths of the dragged column only, so the last entry is its running width.
        if (c == 2)
            sizing.push_back(w);
    };
    const TRect h = Rect(2, 0);
    // Two pixels right of the edge is already inside column 3, but the border found there is still
    // that of column 2.
    const QPoint from(h.Right + 2, h.Top + 5);
    // Hovering alone must show the split cursor, before a button goes down.
    Move(from);
    EXPECT_EQ(Grid->MouseCursor(), crHSplit);
    Press(from);
    // The width follows the distance from the press: 64 + 16 = 80. The event, the hint text and
    // the final width must all agree on it.
    Move(from + QPoint(16, 0), Qt::LeftButton);
    ASSERT_FALSE(sizing.empty());
    EXPECT_EQ(sizing.back(), 80);
    ASSERT_NE(Grid->SizeHintWindow(), nullptr);
    EXPECT_TRUE(Grid->SizeHintShowing());
    EXPECT_EQ(Grid->SizeHintWindow()->HintText(), QStringLiteral("cw=<b>80</b>"));
    // The hint lines up with the left edge of the sized column and not with the pointer, so it
    // stays in place during the drag.
    const TPoint anchor = Grid->ClientToScreen(TPoint(h.Left, h.Top));
    EXPECT_EQ(Grid->SizeHintWindow()->HintBounds().Left, anchor.X);
    Release(from + QPoint(16, 0));
    QApplication::processEvents();
    EXPECT_EQ(Grid->ColWidths(2), 80);
    EXPECT_FALSE(Grid->SizeHintShowing());
    // The hint window outlives the drag and is only hidden, so it can still be asked here.
    EXPECT_FALSE(Grid->SizeHintWindow()->Visible());
    EXPECT_EQ(Count(QStringLiteral("sort")), 0);
}

TEST_F(GridMouse, OnColumnSizeRefusingMakesTheBorderInert)
{
    // Refuses column 2 alone, which leaves the next border as the counter-check at the end of the
    // test.
    Grid->OnColumnSize = [](TObject *, int c, bool &allow) { allow = c != 2; };
    const TRect h = Rect(2, 0);
    const QPoint from(h.Right + 2, h.Top + 5);
    Move(from);
    // The question is put on hover already: a refused border must not offer the split cursor, and
    // the press below must not enter the sizing state.
    EXPECT_NE(Grid->MouseCursor(), crHSplit);
    Press(from);
    EXPECT_NE(Grid->GridState(), gsColSizing);
    Move(from + QPoint(16, 0), Qt::LeftButton);
    Release(from + QPoint(16, 0));
    QApplication::processEvents();
    EXPECT_EQ(Grid->ColWidths(2), 64);
    // The neighbouring border still sizes.
    const TRect h3 = Rect(3, 0);
    Drag(*Grid, QPoint(h3.Right + 1, 5), QPoint(h3.Right + 11, 5));
    // Dragged by 10 pixels from the default width: 64 + 10 = 74.
    EXPECT_EQ(Grid->ColWidths(3), 74);
}

// ---- wheel --------------------------------------------------------------------------------------------

TEST_F(GridMouse, TheWheelMovesTheCurrentRowByTheDesktopsLinesAndStopsAboveTheFooter)
{
    Grid->FloatingFooter()->SetVisible(true);
    // With 12 rows and one footer row, row 11 is fixed and row 10 is the last the current cell may
    // reach. The numbers below depend on this, so the test stops here if it fails.
    ASSERT_EQ(Grid->FixedFooters(), 1);
    ClickCell(*Grid, 2, 1);
    // A negative delta turns the wheel down. Each notch adds 3 rows: 1 to 4, then 7, then 10,
    // where the next one changes nothing.
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 4);
    Wheel(*Grid, -120);
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 10);
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 10) << "row 11 is the fixed footer";
    Wheel(*Grid, 120);
    EXPECT_EQ(Grid->Row(), 7);
    Wheel(*Grid, 120);
    Wheel(*Grid, 120);
    EXPECT_EQ(Grid->Row(), 1) << "never into the fixed rows";
    // The wheel changes the row alone; the column is still that of the first click.
    EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(GridMouse, WheelSettings)
{
    // A set increment replaces the desktop's 3 lines: one notch goes from row 1 to row 3.
    Grid->MouseActions()->SetWheelIncrement(2);
    int told = 0;
    Grid->OnMouseWheelDown = [&told](TObject *, TShiftState, TPoint, bool &) { ++told; };
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(told, 1) << "a set increment tells the wheel";

    Grid->SetEnableWheel(false);
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 3);
    // With the wheel disabled the view must not scroll either, so the top row is checked as well
    // as the current one.
    EXPECT_EQ(Grid->TopRow(), 1);

    Grid->SetEnableWheel(true);
    // Increment 0 goes back to the desktop's lines, which is why the notch below moves by 3 again.
    Grid->MouseActions()->SetWheelIncrement(0);
    // At the height from SetUp there is too little to scroll. The lower grid leaves rows out of
    // view, so the top row can go from 1 to 4.
    Grid->SetBounds(10, 10, 640, 150);
    QApplication::processEvents();
    Grid->MouseActions()->SetWheelAction(waScroll);
    Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), 3) << "scrolling leaves the current row";
    EXPECT_EQ(Grid->TopRow(), 4);

    // Half notches add up.
    Grid->MouseActions()->SetWheelAction(waMoveSelection);
    // Half a notch is kept and not rounded, so the row stays at 3; the second half completes one
    // notch and moves 3 rows to 6.
    Wheel(*Grid, -60);
    EXPECT_EQ(Grid->Row(), 3);
    Wheel(*Grid, -60);
    EXPECT_EQ(Grid->Row(), 6);
}

// ---- enhanced column moves ---------------------------------------------------------------------

TEST_F(GridMouse, DraggingAHeaderMovesTheColumnOnRelease)
{
    Grid->SetOptions(Grid->Options() + goColMoving);
    int ended = 0;
    Grid->OnEndBlockFocus = [&ended](TObject *) { ++ended; };
    // Twenty pixels into the header keeps the press off the border, where goColSizing would turn
    // it into a sizing drag.
    const QPoint from(Rect(2, 0).Left + 20, 5);
    const QPoint to(Rect(5, 0).Left + 20, 5);
    Press(from);
    Move(to, Qt::LeftButton);
    EXPECT_EQ(Grid->MouseCursor(), crDrag);
    Release(to);
    QApplication::processEvents();
    // Column 2 lands on 5, and the columns between close up to the left: 3 becomes 2, 4 becomes 3,
    // 5 becomes 4. So "3/1" now stands in column 2, and the check-box definition of column 4 is
    // found at 3.
    EXPECT_EQ(Grid->Cells(5, 1), QStringLiteral("2/1"));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("3/1"));
    EXPECT_EQ(Grid->Columns()->Items(3)->Editor(), edDataCheckBox) << "the column definitions move along";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Count(QStringLiteral("sort")), 0);
    ExpectWhole();

    // A refused target moves nothing.
    Grid->OnColumnMoving = [](TObject *, int, bool &allow) { allow = false; };
    Press(from);
    Move(to, Qt::LeftButton);
    // The refusal already shows in the cursor during the drag, before the release.
    EXPECT_EQ(Grid->MouseCursor(), crNoDrop);
    Release(to);
    QApplication::processEvents();
    // Column 2 still holds what the first move put there; a second move would have brought other
    // text.
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("3/1"));
    ExpectWhole();
}

// ---- move: hover, select modes, cursor, hints, leave ------------------------------------------

TEST_F(GridMouse, HoverRowFollowsTheMouseAndTheLeaveClearsIt)
{
    Grid->SetHoverRow(true);
    Move(At(2, 3));
    EXPECT_EQ(Grid->HoverRowIdx(), 3);
    Move(At(2, 0));
    EXPECT_EQ(Grid->HoverRowIdx(), 0) << "a fixed row hovers too";
    QEvent leave(QEvent::Leave);
    // The leave goes to the scroll area, not to the viewport that gets the mouse moves. -1 means
    // that no row is hovered.
    QCoreApplication::sendEvent(Grid->ScrollArea(), &leave);
    EXPECT_EQ(Grid->HoverRowIdx(), -1);
}

TEST_F(GridMouse, ColumnSelectFromTheHeaderButNotOnItsBorders)
{
    Grid->MouseActions()->SetColSelect(true);
    const TRect h = Rect(3, 0);
    Move(QPoint(h.Left + 20, 5));
    // The mode is decided by where the mouse moves, before a press, so the click further down only
    // carries out what the last move set.
    EXPECT_EQ(Grid->MouseSelectMode(), msColumn);
    EXPECT_EQ(Grid->MouseCursor(), 8011);
    Move(QPoint(h.Right - 2, 5));
    // Two pixels from the right edge is the border, where sizing takes precedence over selecting
    // the column.
    EXPECT_EQ(Grid->MouseSelectMode(), msNormal);
    // Brings the column mode back after the border cleared it; the click then selects the column.
    Move(QPoint(h.Left + 20, 5));
    ClickAt(*Grid, QPoint(h.Left + 20, 5));
    // Rows 1 to 11: the whole data part of the column, without the fixed header row.
    EXPECT_EQ(Grid->Selection(), (TGridRect{3, 1, 3, 11}));
}

TEST_F(GridMouse, CellHints)
{
    Grid->SetHintShowCells(true);
    // The tags must not show in the hint: "a<B>b</B>" becomes "ab".
    Grid->SetCells(2, 3, QStringLiteral("a<B>b</B>"));
    std::vector<QString> asked;
    Grid->OnGridHint = [&asked](TObject *, int r, int c, QString &hint) {
        asked.push_back(QStringLiteral("%1,%2").arg(r).arg(c));
        if (r == 0)
            hint = QStringLiteral("header");
    };
    TLoomStringGrid::TCellHintInfo info;
    const TRect r = Rect(2, 3);
    info.CursorPos = TPoint(r.Left + 5, r.Top + 5);
    // Filled directly for a client position, so the text and place of the hint can be checked
    // without a window.
    Grid->FillCellHint(info);
    EXPECT_EQ(info.HintStr, QStringLiteral("ab"));
    // The hint takes its x from the pointer but its y from the top of the cell.
    EXPECT_EQ(info.HintPos, Grid->ClientToScreen(TPoint(r.Left + 5, r.Top)));
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("3,2")});

    TLoomStringGrid::TCellHintInfo fixed;
    // The header cell has the text "H3", so a hint taken from the cell would show up here in place
    // of the one the handler sets.
    fixed.CursorPos = TPoint(Rect(3, 0).Left + 5, 5);
    Grid->FillCellHint(fixed);
    EXPECT_EQ(fixed.HintStr, QStringLiteral("header")) << "only the application's hint for a fixed cell";

    // The road: rest on a cell, the hint shows; move to another cell, it goes.
    Move(QPoint(r.Left + 5, r.Top + 5));
    // Called directly, so the test does not have to wait while the pointer rests.
    Grid->ShowCellHint();
    ASSERT_NE(Grid->CellHintWindow(), nullptr);
    EXPECT_TRUE(Grid->CellHintWindow()->Visible());
    // The window itself, not only its flag: a hint window has no parent.
    EXPECT_TRUE(Grid->CellHintWindow()->Handle()->isVisible());
    EXPECT_TRUE(Grid->CellHintWindow()->Handle()->isWindow());
    Move(At(5, 5));
    EXPECT_FALSE(Grid->CellHintWindow()->Visible());
    EXPECT_FALSE(Grid->CellHintWindow()->Handle()->isVisible());
}

// While a floating footer shows, whatever its style, the last row's cell
// hint is not put to OnGridHint (the footer asks with that row for its own
// hints); the row above is, and so is the last row once the footer hides.
TEST_F(GridMouse, TheLastRowsCellHintIsNotAskedForWhileAFloatingFooterShows)
{
    Grid->SetHintShowCells(true);
    // The handler replaces the hint each time it is called, so "asked 11,2" proves a call, and the
    // cell's own text "2/11" proves there was none.
    Grid->OnGridHint = [](TObject *, int r, int c, QString &hint) { hint = QStringLiteral("asked %1,%2").arg(r).arg(c); };
    struct TCase
    {
        const char *What;
        bool Visible;
        TFooterStyle Style;
        int Row;
        const char *Hint;
    };
    const TCase cases[] = {
        {"column preview, last row", true, fsColumnPreview, 11, "2/11"},
        {"custom preview, last row", true, fsCustomPreview, 11, "2/11"},
        {"custom paint, last row", true, fsCustomPaint, 11, "2/11"},
        {"column preview, the row above", true, fsColumnPreview, 10, "asked 10,2"},
        {"footer hidden, last row", false, fsColumnPreview, 11, "asked 11,2"},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.What);
        Grid->FloatingFooter()->SetFooterStyle(k.Style);
        Grid->FloatingFooter()->SetVisible(k.Visible);
        // Showing or hiding the footer can change the layout, so the events run before the cell's
        // rectangle is read.
        QApplication::processEvents();
        const TRect r = Rect(2, k.Row);
        // An empty rectangle would mean that the row is not on view, and the point below would not
        // lie in the cell.
        ASSERT_FALSE(r.IsEmpty());
        TLoomStringGrid::TCellHintInfo info;
        info.CursorPos = TPoint(r.Left + 5, r.Top + 3);
        Grid->FillCellHint(info);
        EXPECT_EQ(info.HintStr, QString::fromLatin1(k.Hint));
    }
}

// A hint in the wide form ("|\\" and its encoded characters) shows decoded on
// one line in the font of the grid that asked for it, whichever grid asked
// last; the hint window's own font stays for its other hints.
TEST_F(GridMouse, AWideHintShowsInTheFontOfTheGridThatAskedForIt)
{
    auto *other = new TLoomStringGrid(Form);
    other->SetParent(Form);
    // Covers the same area as the fixture's grid, so the loop has to bring the grid under test to
    // the front.
    other->SetBounds(10, 10, 640, 380);
    other->SetColCount(8);
    other->SetRowCount(12);
    const QString plain = QStringLiteral("Wide hint iiiilll WMW");
    struct Case
    {
        TLoomStringGrid *Grid;
        const char *Font;
    };
    // The third case returns to the first grid after the other one has asked, now with the other's
    // font, so a font remembered from an earlier hint would be noticed.
    const Case cases[] = {{Grid, "Courier New"}, {other, "Times New Roman"}, {Grid, "Times New Roman"}};
    std::vector<int> widths;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Font);
        TLoomStringGrid *g = k.Grid;
        g->BringToFront();
        g->Font()->SetName(QString::fromLatin1(k.Font));
        g->SetHintShowCells(true);
        g->SetCells(2, 3, gridtext::EncodeWideText(plain));
        const TRect r = g->CellRect(2, 3);
        MouseAt(*g, QEvent::MouseMove, QPoint(r.Left + 5, r.Top + 5), Qt::NoButton);
        g->ShowCellHint();
        THTMLHintWindow *w = g->CellHintWindow();
        ASSERT_NE(w, nullptr);
        TCanvas &c = *w->Canvas();
        const QString own = c.Font()->Name();
        EXPECT_NE(own, QString::fromLatin1(k.Font));
        const int ownWidth = c.TextWidth(plain);
        // Measures the text on the hint window's own canvas in the grid's font, then puts the font
        // back. Left changed, it would spoil the check at the end that the window kept its own
        // font.
        c.Font()->SetName(QString::fromLatin1(k.Font));
        const int want = c.TextWidth(plain);
        c.Font()->SetName(own);
        // The checks below tell the two fonts apart by width alone, so they mean something only if
        // the widths differ clearly.
        ASSERT_GE(std::abs(want - ownWidth), 4) << "the window's own font would show";
        EXPECT_EQ(w->TextWidth(), want);
        EXPECT_EQ(w->HintBounds().Height(), w->TextHeight() + 4) << "one line";
        // Drawn in that font too: the text's last dark pixel ends its width
        // from the 4-pixel margin.
        const QImage shown = RenderWidget(*w->Handle());
        // Stays -1 if no dark pixel is found, which then fails the width check.
        int right = -1;
        for (int y = 1; y < shown.height() - 1; ++y) // inside the window's frame
            for (int x = 1; x < shown.width() - 1; ++x)
                if (qGray(shown.pixel(x, y)) < 96)
                    right = std::max(right, x);
        // right is an index, so right + 1 is where the text ends. The tolerance is half the
        // difference of the fonts: with widths of 140 wanted and 120 in the window's own font, an
        // end at 144 give or take 10 passes, while the wrong font would end near 124 and fail.
        EXPECT_LE(std::abs(right + 1 - (4 + want)), std::abs(want - ownWidth) / 2) << right;
        EXPECT_EQ(c.Font()->Name(), own);
        widths.push_back(want);
        // Ends this grid's hint before the next grid asks, so each round starts without one.
        g->CancelCellHint();
    }
    EXPECT_NE(widths[0], widths[1]) << "the fonts tell apart";
}

// UseHTMLHints chooses the window of every control's hint in the
// application: on, a button's tip goes through the HTML hint window (which
// renders its mini-HTML); off, through the platform's own tooltip again.
TEST_F(GridMouse, UseHTMLHintsShowsEveryControlsHintThroughTheHTMLHintWindow)
{
    auto *button = new TButton(Form);
    button->SetParent(Form);
    // Below the grid, which ends at y = 390, so the grid does not cover the button.
    button->SetBounds(600, 400, 80, 24);
    const QString hint = QStringLiteral("Keep <b>all</b> rows");
    button->SetHint(hint);
    button->SetShowHint(true);
    QWidget *w = button->Handle();
    const auto askHint = [w] {
        const QPoint at(5, 5);
        // Qt asks a widget for its tip with this event when the pointer rests on it. Sending it
        // directly needs no waiting.
        QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
    };
    EXPECT_EQ(Application->HintWindowClass(), nullptr) << "the platform's tooltip by default";

    Grid->SetUseHTMLHints(true);
    EXPECT_TRUE(Grid->UseHTMLHints());
    EXPECT_EQ(Application->HintWindowClass(), &THTMLHintWindow::Create);
    askHint();
    auto *html = dynamic_cast<THTMLHintWindow *>(Application->HintWindow());
    ASSERT_NE(html, nullptr) << "the button's tip went elsewhere";
    EXPECT_EQ(html->HintText(), hint);
    EXPECT_TRUE(html->Handle()->isVisible());
    EXPECT_FALSE(QToolTip::isVisible());
    // Rendered, not shown as typed: the tags take no room.
    QFont bold = html->Font()->ToQFont();
    bold.setBold(true);
    // The raw text, tags included, is measured in bold, the wider face. A window that showed the
    // tags as typed could hardly be narrower than that in regular type, so the smaller width shows
    // they were rendered.
    EXPECT_LT(html->TextWidth(), QFontMetrics(bold).horizontalAdvance(hint));
    // It stands below the pointer and goes when the pointer leaves the button.
    EXPECT_GT(html->HintBounds().Top, w->mapToGlobal(QPoint(5, 5)).y());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    // The application lets go of the window, but the window itself is only hidden, so html can
    // still be asked on the next line.
    EXPECT_EQ(Application->HintWindow(), nullptr);
    EXPECT_FALSE(html->Handle()->isVisible());
    // A press, a key or the wheel anywhere takes it down too.
    const QPointF at(5, 5), global = w->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    for (QEvent *e : {static_cast<QEvent *>(&press), static_cast<QEvent *>(&key), static_cast<QEvent *>(&wheel)}) {
        SCOPED_TRACE(int(e->type()));
        // Each event takes the hint down, so it has to be asked for again in every round, and the
        // assertion proves it was there to be removed.
        askHint();
        ASSERT_NE(Application->HintWindow(), nullptr);
        // Sent to the grid, not to the button that owns the hint: input to another control must
        // remove it as well.
        QApplication::sendEvent(Grid->Handle(), e);
        EXPECT_EQ(Application->HintWindow(), nullptr);
    }

    Grid->SetUseHTMLHints(false);
    EXPECT_EQ(Application->HintWindowClass(), nullptr);
    askHint();
    EXPECT_EQ(Application->HintWindow(), nullptr);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), hint);
    // Qt's tooltip is shared by the whole application, so it is hidden here and does not stay up
    // for later tests.
    QToolTip::hideText();
}

// ---- right button, fixed-cell editors, radio groups ------------------------------------------------

TEST_F(GridMouse, RightClickSelectsWhenAskedAndAlwaysTells)
{
    std::vector<QString> right;
    Grid->OnRightClickCell = [&right](TObject *, int r, int c) { right.push_back(QStringLiteral("%1,%2").arg(r).arg(c)); };
    // The first right click leaves the current cell alone but is still reported; that is why the
    // list at the end holds the same cell twice.
    RightClick(At(3, 5));
    EXPECT_EQ(Grid->Row(), 1) << "no selection by the right button unless SelectOnRightClick";
    Grid->MouseActions()->SetSelectOnRightClick(true);
    RightClick(At(3, 5));
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(right, (std::vector<QString>{QStringLiteral("5,3"), QStringLiteral("5,3")}));
}

TEST_F(GridMouse, AFixedCellEditorEditsTheHeaderOnDoubleClick)
{
    Grid->MouseActions()->SetFixedRowsEdit(fceDblClick);
    // A header double click can also mean fitting the column. With that turned off, the double
    // click is left to the editor.
    Grid->MouseActions()->SetAutoSizeColOnDblClick(false);
    const TRect h = Rect(3, 0);
    // Twenty pixels in, away from the border.
    DoubleClick(QPoint(h.Left + 20, h.Top + 5));
    auto *edit = dynamic_cast<TEdit *>(Grid->FixedCellEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), QStringLiteral("H3"));
    edit->SetText(QStringLiteral("Renamed"));
    WORD key = VK_RETURN;
    // The key is passed by reference, hence the variable. Return writes the text to the header
    // cell and closes the editor, so edit must not be used after this.
    edit->OnKeyDown(edit, key, TShiftState());
    EXPECT_EQ(Grid->Cells(3, 0), QStringLiteral("Renamed"));
    EXPECT_EQ(Grid->FixedCellEditor(), nullptr);

    Grid->MouseActions()->SetFixedRowsEditor(fceComboList);
    Grid->MouseActions()->FixedComboValues()->Add(QStringLiteral("A"));
    Grid->MouseActions()->FixedComboValues()->Add(QStringLiteral("B"));
    DoubleClick(QPoint(h.Left + 20, h.Top + 5));
    auto *combo = dynamic_cast<TComboBox *>(Grid->FixedCellEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Items()->Count(), 2);
    WORD esc = VK_ESCAPE;
    combo->OnKeyDown(combo, esc, TShiftState());
    // Escape closes without writing: the header keeps the name from the first edit, not a value
    // from the list.
    EXPECT_EQ(Grid->Cells(3, 0), QStringLiteral("Renamed"));
}

TEST_F(GridMouse, ARadioGroupChoosesTheItemUnderThePressAndNothingOnABoundary)
{
    TLoomStringGrid *g = Grid;
    auto *items = new TStringList;
    items->Add(QStringLiteral("one"));
    items->Add(QStringLiteral("two"));
    g->ControlLook()->SetControlStyle(TGridControlStyle::csClassic);
    g->CreateCellGraphic(2, 3)->SetRadioGroup(items, false, 0);
    std::vector<int> chosen;
    g->OnRadioClick = [&chosen](TObject *, int, int, int i) { chosen.push_back(i); };
    TCanvas &c = *g->Canvas();
    c.Font()->Assign(*g->Font());
    // Works out the height of one item the way the positions below need it: the text height in the
    // grid's font, but at least 10 pixels.
    const int h = std::max(10, c.TextHeight(QStringLiteral("gh")));
    // The second item starts below y = h. With h = 15 this is y = 17, in the item with index 1; y
    // = 15 is the boundary between the two, and y = 45 lies below both, which end at 30.
    g->RadioGroupClick(2, 3, 5, h + 2);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(g->CellGraphics(2, 3)->CellIndex(), 1);
    g->RadioGroupClick(2, 3, 5, h);
    // The list still holding the single 1 shows that no further event fired.
    EXPECT_EQ(chosen, std::vector<int>{1}) << "exactly on the boundary: neither item";
    g->RadioGroupClick(2, 3, 5, 3 * h);
    EXPECT_EQ(chosen, std::vector<int>{1}) << "below the last item: nothing";
}

// ---- anchors and CONTROL tags -----------------------------------------------------------------

TEST_F(GridMouse, AnchorsJumpToCellsAndOpenOnlyWebAndMailLinks)
{
    // Collects the links that would be opened, for as long as this test runs, so no browser
    // starts.
    TScopedUrlOpener urls;
    auto pressAnchor = [this](int c, int r, const QString &text) {
        Grid->SetCells(c, r, text);
        const TRect R = Rect(c, r);
        // A few pixels into the cell, where its short text stands, so the click hits the anchor.
        ClickAt(*Grid, QPoint(R.Left + 6, R.Top + 8));
    };
    pressAnchor(2, 6, QStringLiteral("<A href=\"CELL://R3C5\">go</A>"));
    // R3C5 reads as row 3, column 5. The next case shows that the tag, the scheme and the letters
    // may also be in lower case.
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_EQ(Grid->Col(), 5);
    pressAnchor(2, 7, QStringLiteral("<a href=\"cell://r9c6\">go</a>"));
    EXPECT_EQ(Grid->Row(), 9);
    EXPECT_EQ(Grid->Col(), 6);
    pressAnchor(2, 8, QStringLiteral("<A href=\"CELL://X\">go</A>"));
    // The click was in row 8, so staying on row 9 also shows that a click on an anchor does not
    // select its own cell.
    EXPECT_EQ(Grid->Row(), 9) << "an anchor that names no cell does nothing";
    pressAnchor(3, 6, QStringLiteral("<A href=\"https://example.com/\">web</A>"));
    ASSERT_EQ(urls.Urls.size(), 1u);
    EXPECT_EQ(urls.Urls[0], QUrl(QStringLiteral("https://example.com/")));
    // A cell text comes from a project file: it must not start programs.
    pressAnchor(3, 7, QStringLiteral("<A href=\"file:///bin/sh\">run</A>"));
    pressAnchor(3, 8, QStringLiteral("<A href=\"/usr/bin/xterm\">run</A>"));
    // Still only the one web link: neither the file address nor the bare path was opened.
    EXPECT_EQ(urls.Urls.size(), 1u);
    QString told;
    Grid->OnAnchorClick = [&told](TObject *, int, int, const QString &a, bool &autoHandle) {
        told = a;
        // Turns down the grid's own handling. The link is of the kind that opened above, so only
        // this flag keeps the count at 1.
        autoHandle = false;
    };
    pressAnchor(3, 9, QStringLiteral("<A href=\"https://example.org/\">web</A>"));
    EXPECT_EQ(told, QStringLiteral("https://example.org/"));
    EXPECT_EQ(urls.Urls.size(), 1u);
}

TEST_F(GridMouse, ControlTagsToggleAndEditTheirValue)
{
    // SetUp took goEditing out; this test edits inside cells, so it is put back.
    Grid->SetOptions(Grid->Options() + goEditing);
    std::vector<QString> clicks, done;
    Grid->OnControlClick = [&clicks](TObject *, int r, int c, const QString &id, const QString &, const QString &v) {
        // Id and value go in with one call, so a percent sign in the id could not be taken for a
        // placeholder of the value.
        clicks.push_back(QStringLiteral("%1,%2,%3,%4").arg(r).arg(c).arg(id, v));
    };
    Grid->OnControlEditDone = [&done](TObject *, int, int, const QString &id, const QString &, const QString &v) {
        done.push_back(id + QLatin1Char('=') + v);
    };
    Grid->SetCells(2, 5, QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"true\" WIDTH=\"16\">"));
    const TRect R = Rect(2, 5);
    ClickAt(*Grid, QPoint(R.Left + 8, R.Top + 10));
    // Reading the value back from the cell shows that the toggle is stored there, written in upper
    // case, and not merely reported.
    EXPECT_EQ(Grid->ControlValues(2, 5, QStringLiteral("c1")), QStringLiteral("FALSE"))
        << "a lower-case true is a checked box and unchecks";
    EXPECT_EQ(clicks, std::vector<QString>{QStringLiteral("5,2,c1,FALSE")});

    Grid->SetCells(3, 5, QStringLiteral("<CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"abc\" WIDTH=\"60\">"));
    const TRect E = Rect(3, 5);
    ClickAt(*Grid, QPoint(E.Left + 10, E.Top + 10));
    auto *edit = dynamic_cast<TEdit *>(Grid->CellControlEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    edit->SetText(QStringLiteral("xyz"));
    // Writes the editor's text into the tag's value, reports it once and removes the editor, so
    // the edit pointer is not used from here on.
    Grid->EndCellControlEdit();
    EXPECT_EQ(Grid->ControlValues(3, 5, QStringLiteral("e1")), QStringLiteral("xyz"));
    EXPECT_EQ(done, std::vector<QString>{QStringLiteral("e1=xyz")});
    EXPECT_EQ(Grid->CellControlEditor(), nullptr);
}

// ---- odd orders ----------------------------------------------------------------------------------

TEST_F(GridMouse, EventsInOddOrdersLeaveTheGridWhole)
{
    struct Case
    {
        const char *name;
        // Takes the fixture as a parameter, so the cases need no capture and can use its helpers.
        std::function<void(GridMouse &)> run;
    };
    const std::vector<Case> cases{
        {"release without a press", [](GridMouse &t) { t.Release(t.At(3, 3)); }},
        {"a move with the button held but no press", [](GridMouse &t) { t.Move(t.At(5, 6), Qt::LeftButton); }},
        {"a wheel during a column sizing drag",
         [](GridMouse &t) {
             const TRect h = t.Rect(2, 0);
             t.Press(QPoint(h.Right + 2, 5));
             // The wheel turns while the border is still held, once each way; the release then
             // ends the sizing 10 pixels further right.
             Wheel(*t.Grid, -120);
             Wheel(*t.Grid, 120);
             t.Release(QPoint(h.Right + 12, 5));
         }},
        {"a wheel during a column move",
         [](GridMouse &t) {
             // Without this option the header drag would not start a column move. The loop below
             // takes it out again after the case.
             t.Grid->SetOptions(t.Grid->Options() + goColMoving);
             t.Press(QPoint(t.Rect(2, 0).Left + 20, 5));
             t.Move(t.At(6, 0), Qt::LeftButton);
             Wheel(*t.Grid, -240);
             t.Release(t.At(6, 0));
         }},
        {"a move and a release while editing",
         [](GridMouse &t) {
             ClickCell(*t.Grid, 2, 2);
             // Typing opens the editor in the clicked cell, so the move and the release arrive
             // while it is open, with no press before them.
             Type(QStringLiteral("x"));
             t.Move(t.At(5, 5), Qt::LeftButton);
             t.Release(t.At(5, 5));
         }},
        {"a sizing drag released right of the grid",
         [](GridMouse &t) {
             const TRect h = t.Rect(2, 0);
             t.Press(QPoint(h.Right + 2, 5));
             // The grid is 640 pixels wide, so x = 2000 is far outside it, as happens when the
             // mouse is dragged off the window.
             t.Move(QPoint(2000, 5), Qt::LeftButton);
             t.Release(QPoint(2000, 5));
         }},
        {"double click right of the last column and below the last row",
         [](GridMouse &t) { t.DoubleClick(QPoint(630, 370)); }},
        {"a right release during a column move",
         [](GridMouse &t) {
             t.Grid->SetOptions(t.Grid->Options() + goColMoving);
             t.Press(QPoint(t.Rect(3, 0).Left + 20, 5));
             t.Move(t.At(5, 0), Qt::LeftButton);
             // A whole right click falls into the drag, so its release comes before that of the
             // left button which started the move.
             t.RightClick(t.At(5, 0));
             t.Release(t.At(5, 0));
         }},
        {"rows and columns gone between press and release",
         [](GridMouse &t) {
             t.Press(t.At(6, 10));
             // The pressed cell, column 6 and row 10, no longer exists when the move and the
             // release arrive, so nothing remembered from the press may be used unchecked.
             t.Grid->SetRowCount(3);
             t.Grid->SetColCount(3);
             t.Move(QPoint(400, 300), Qt::LeftButton);
             t.Release(QPoint(400, 300));
             Wheel(*t.Grid, -120);
         }},
        {"a grid with only its fixed row and column",
         [](GridMouse &t) {
             // Leaves cell 0, 0 alone. The current cell must then be on it, which is why
             // ExpectWhole accepts row and column 0.
             t.Grid->SetRowCount(1);
             t.Grid->SetColCount(1);
             ClickAt(*t.Grid, QPoint(10, 10));
             t.DoubleClick(QPoint(10, 10));
             Wheel(*t.Grid, -120);
             Wheel(*t.Grid, 120);
             t.RightClick(QPoint(30, 30));
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        k.run(*this);
        QApplication::processEvents();
        // Checked before the sizes are restored, because growing the grid again could hide a
        // current cell or selection out of range.
        ExpectWhole();
        // All cases share one grid, so its size, options and focus are put back for the next one.
        // Cell texts and column widths are not, and no case depends on them.
        Grid->SetRowCount(12);
        Grid->SetColCount(8);
        Grid->SetOptions(Grid->Options() - goColMoving);
        Grid->SetFocus();
    }
}

} // namespace

namespace {

// A click moves to an editable cell of the column grid; the first letter typed
// there starts the edit and replaces the cell's text, as with the keyboard.
TEST_F(GridMouse, AClickThenTypingReplacesTheCellText)
{
    Press(At(2, 1));
    Release(At(2, 1));
    QApplication::processEvents();
    // Stops here if the click did not arrive, since the typing would otherwise go into another
    // cell.
    ASSERT_EQ(Grid->Col(), 2);
    ASSERT_EQ(Grid->Row(), 1);
    TypeText(QStringLiteral("Typed"));
    QApplication::processEvents();
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    // The old text "2/1" must be gone: the first letter replaces it and the others follow.
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("Typed"));
    // Return closes the edit and writes the text to the cell, where it is checked next.
    Key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("Typed"));
}

} // namespace

namespace {

// Header clicks: the first sorts in the initial direction, a second click on
// the same column flips it, a third with UndoSort brings back the order from
// before the first; another column starts again from the initial direction.
TEST_F(GridMouse, HeaderClicksFollowTheDirectionRules)
{
    Grid->SortSettings()->SetShow(true);
    // Eleven different values, one for each data row, so there is exactly one ascending and one
    // descending order to compare with.
    const QStringList values{"k", "c", "x", "a", "q", "b", "z", "m", "d", "y", "e"};
    for (int r = 1; r < 12; ++r)
        Grid->SetCells(3, r, values[r - 1]);
    auto column = [this](int c) {
        QStringList out;
        for (int r = 1; r < 12; ++r)
            out << Grid->Cells(c, r);
        return out;
    };
    QStringList ascending = values;
    std::sort(ascending.begin(), ascending.end());
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    auto clickHeader = [this](int c, int dx) {
        const TRect h = Rect(c, 0);
        // The offsets used, 20, 24 and 28, all lie well inside a 64-pixel header, so each click
        // sorts and none touches a border.
        ClickAt(*Grid, QPoint(h.Left + dx, h.Top + 5));
        QApplication::processEvents();
    };
    struct Step
    {
        // Each row gives the settings and the order expected after the first, second and third
        // click. Only the row with undo expects the unsorted values again.
        bool undo;
        TSortDirection init;
        QStringList first, second, third;
    } steps[] = {
        {false, sdAscending, ascending, descending, ascending},
        {true, sdAscending, ascending, descending, values},
        {false, sdDescending, descending, ascending, descending},
    };
    for (const Step &s : steps) {
        // The previous step leaves the column sorted, so the starting order is written again each
        // time.
        for (int r = 1; r < 12; ++r)
            Grid->SetCells(3, r, values[r - 1]);
        // -1 means that no column is sorted. With column 3 still set, the first click would count
        // as a repeat and flip the direction.
        Grid->SortSettings()->SetColumn(-1);
        Grid->SortSettings()->SetUndoSort(s.undo);
        Grid->SortSettings()->SetInitSortDirection(s.init);
        // Called once the values are back in place and before the first click, since the undo step
        // expects the third click to restore exactly this order.
        Grid->InitSortXRef();
        clickHeader(3, 20);
        EXPECT_EQ(column(3), s.first);
        clickHeader(3, 24);
        EXPECT_EQ(column(3), s.second);
        clickHeader(3, 28);
        EXPECT_EQ(column(3), s.third);
        // Undoing also forgets the sorted column, so a further click would count as a first one.
        EXPECT_EQ(Grid->SortSettings()->Column(), s.undo ? -1 : 3);
    }
    // Another column starts from the initial direction.
    Grid->SortSettings()->SetInitSortDirection(sdAscending);
    // The last step left column 3 sorted descending; column 2 must not take over that direction.
    clickHeader(2, 20);
    EXPECT_EQ(Grid->SortSettings()->Column(), 2);
    EXPECT_EQ(Grid->SortSettings()->Direction(), sdAscending);
}

// A grid that sizes with its form takes the form's growth and shrinking,
// from the size the form had when it started to follow, and never a width
// or height of 0 or less.
TEST_F(GridMouse, AGridSizedWithItsFormFollowsItsSizeButNeverVanishes)
{
    Form->SetWidth(Form->Width() + 30); // before following: not caught up later
    // Read after the form has grown by 30, so these are the sizes the grid has when it starts to
    // follow, and the 30 must not turn up later.
    const int w = Grid->Width(), h = Grid->Height();
    Grid->SetSizeWithForm(true);
    Form->SetWidth(Form->Width() + 50);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Width(), w + 50);
    // Each direction follows by itself: a change in the form's width leaves the grid's height
    // alone.
    EXPECT_EQ(Grid->Height(), h);
    Form->SetHeight(Form->Height() - 20);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Height(), h - 20);
    // The form is 780 pixels wide by now and the grid 690, so taking off 2000 is more than either
    // has. The grid then keeps its last width and does not shrink to some minimum.
    Form->SetWidth(Form->Width() - 2000);
    QApplication::processEvents();
    EXPECT_EQ(Grid->Width(), w + 50) << "a width of 0 or less is not taken";
}

} // namespace
