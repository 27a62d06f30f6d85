// The table control's keyboard through real key events on the focused grid:
// Home and End by their setting, Enter on cells that may not be edited, fixed
// cells inside the grid, the row and clipboard commands, wrapping, disabled
// rows, scroll-only mode, and sequences of bad input that must leave the
// current cell and the selection inside the grid. Then the window messages:
// stretching, zoom, scroll hints, drag scrolling and focus.

#include "controls/grid/grid_fixture.h"
#include "platform/grid/grid_test_util.h"

#include "controls/grid/loom_string_grid.h"
#include "controls/grid/windows/grid_windows.h"
#include "controls/grid/windows/search_panel.h"
#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/core/grid_settings.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/stdctrls.h"

#include <QClipboard>
#include <QWidget>

#include <functional>

using namespace gridtest;

namespace {

// The grid fixture of the grid tests, shown and focused so that keys arrive
// as the user types them: 10 columns x 30 rows, one fixed row and column.
class GridKeys : public cgridtest::GridTest<TLoomColumnGrid>
{
protected:
    // The base fixture must be set up first, since the calls here need its Form and Grid. The key
    // recorder is attached last, after showing and focusing. It receives the key by reference and
    // leaves it unchanged, so the grid still acts on what it records.
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetBounds(0, 0, 400, 300);
        Fill(10, 30);
        ShowActive(Form.get());
        Grid->SetFocus();
        QApplication::processEvents();
        Grid->OnKeyDown = [this](TObject *, WORD &k, TShiftState) { KeysSeen.push_back(k); };
    }
    // Makes a cell current without any key event. The columns are scrolled back to the first
    // non-fixed one beforehand, so a view left scrolled by an earlier step doesn't carry over into
    // the next. A failed ASSERT_EQ leaves just this helper, not the calling test, which then goes
    // on from the wrong cell with a failure already recorded.
    void GoTo(int c, int r)
    {
        Grid->SetLeftCol(Grid->FixedCols());
        Grid->FocusCell(c, r);
        ASSERT_EQ(Grid->Col(), c);
        ASSERT_EQ(Grid->Row(), r);
    }
    // Row, Col and every corner of the selection lie in the grid.
    void ExpectConsistent(const char *what) const
    {
        // The bounds are half-open: 0 is allowed, the count itself is not. The trace text names
        // the step in a failure, which matters where this check runs after many keys in a loop.
        SCOPED_TRACE(what);
        EXPECT_GE(Grid->Col(), 0);
        EXPECT_LT(Grid->Col(), Grid->ColCount());
        EXPECT_GE(Grid->Row(), 0);
        EXPECT_LT(Grid->Row(), Grid->RowCount());
        const TGridRect s = Grid->Selection();
        for (int c : {s.Left, s.Right}) {
            EXPECT_GE(c, 0);
            EXPECT_LT(c, Grid->ColCount());
        }
        for (int r : {s.Top, s.Bottom}) {
            EXPECT_GE(r, 0);
            EXPECT_LT(r, Grid->RowCount());
        }
    }
    // Key codes in the order OnKeyDown reported them. They pile up for the whole test, so a test
    // that compares or counts them clears the vector after its own positioning and just before the
    // key it checks.
    std::vector<WORD> KeysSeen;
};

// One run of the Home/End table: a setting, a key with modifiers, the cell to start from, and the
// state expected after that single key press.
struct THomeEndCase
{
    const char *name;
    THomeEndAction setting;
    int key;
    Qt::KeyboardModifiers mods;
    int fromCol, fromRow;
    int col, row;       // the current cell afterwards
    // Given in the order left, top, right, bottom, so {1, 7, 5, 7} is row 7 from column 1 to
    // column 5.
    TGridRect sel;      // the selection afterwards
    int leftCol;        // -1: not checked; -2: scrolled fully right
};

// With one fixed row and column in a 10 x 30 grid, the normal cells are columns 1 to 9 and rows 1
// to 29, and these limits are the targets in the table. Two rows of the table are easy to misread:
// Shift+Home from (5, 7) leaves the current cell at 5 and extends the selection to {1, 7, 5, 7},
// whereas Shift+End from (2, 7) moves the current cell to 9.
TEST_F(GridKeys, HomeAndEndFollowTheirSetting)
{
    const auto he = THomeEndAction::heFirstLastColumn;
    const auto hr = THomeEndAction::heFirstLastRow;
    const auto hc = THomeEndAction::heFirstLastCell;
    const THomeEndCase cases[] = {
        {"Home: first column, row kept, scrolled left", he, Qt::Key_Home, Qt::NoModifier, 7, 7, 1, 7, {1, 7, 1, 7}, 1},
        {"Shift+Home: current cell to the first column", he, Qt::Key_Home, Qt::ShiftModifier, 5, 7, 5, 7, {1, 7, 5, 7}, -1},
        {"Ctrl+Home: first normal row", he, Qt::Key_Home, Qt::ControlModifier, 7, 9, 1, 1, {1, 1, 1, 1}, 1},
        {"End: last column, scrolled right", he, Qt::Key_End, Qt::NoModifier, 2, 7, 9, 7, {9, 7, 9, 7}, -2},
        {"Shift+End: current cell to the last column", he, Qt::Key_End, Qt::ShiftModifier, 2, 7, 9, 7, {2, 7, 9, 7}, -1},
        {"Ctrl+End: the platform's last cell", he, Qt::Key_End, Qt::ControlModifier, 2, 7, 9, 29, {9, 29, 9, 29}, -1},
        {"row setting, Home: first row, column kept", hr, Qt::Key_Home, Qt::NoModifier, 5, 7, 5, 1, {5, 1, 5, 1}, -1},
        {"row setting, End: last row", hr, Qt::Key_End, Qt::NoModifier, 5, 7, 5, 29, {5, 29, 5, 29}, -1},
        {"row setting, Shift+Home: rows up to the start", hr, Qt::Key_Home, Qt::ShiftModifier, 5, 7, 9, 7, {1, 1, 9, 7}, -1},
        {"cell setting, Home: first normal cell", hc, Qt::Key_Home, Qt::NoModifier, 5, 7, 1, 1, {1, 1, 1, 1}, -1},
        {"cell setting, End: last cell", hc, Qt::Key_End, Qt::NoModifier, 5, 7, 9, 29, {9, 29, 9, 29}, -1},
    };
    // All cases share one grid, so each sets the Home/End setting and the start cell again before
    // its key and depends on nothing the previous case left behind.
    for (const THomeEndCase &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->Navigation()->SetHomeEndKey(c.setting);
        GoTo(c.fromCol, c.fromRow);
        KeysSeen.clear();
        Key(c.key, c.mods);
        EXPECT_EQ(Grid->Col(), c.col);
        EXPECT_EQ(Grid->Row(), c.row);
        EXPECT_EQ(Grid->Selection(), c.sel);
        if (c.leftCol == -2) {
            // Scrolled fully right means that the last column is the last visible one, so the left
            // column is the column count less the visible ones. It is computed because the number
            // of visible columns depends on the column widths.
            EXPECT_EQ(Grid->LeftCol(), Grid->ColCount() - Grid->VisibleColCount());
        } else if (c.leftCol >= 0) {
            EXPECT_EQ(Grid->LeftCol(), c.leftCol);
        }
        // Counting the one expected code, instead of comparing the whole vector, catches both a
        // key that never reaches the handler and one that is reported twice.
        EXPECT_EQ(std::count(KeysSeen.begin(), KeysSeen.end(), WORD(c.key == Qt::Key_Home ? VK_HOME : VK_END)), 1)
            << "OnKeyDown once";
    }
}

// One fixed right column makes column 9 fixed, so Shift+End from (3, 5) selects up to column 8.
// One fixed footer makes row 29 the footer, so End with the row setting stops at 28.
TEST_F(GridKeys, HomeAndEndStopBeforeFixedRightColumnsAndFooters)
{
    Grid->SetFixedRightCols(1);
    GoTo(3, 5);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Grid->Selection(), GridRect(3, 5, 8, 5));
    Grid->SetFixedFooters(1);
    Grid->Navigation()->SetHomeEndKey(THomeEndAction::heFirstLastRow);
    GoTo(3, 5);
    Key(Qt::Key_End);
    EXPECT_EQ(Grid->Row(), 28) << "the row above the footer";
}

// The column is read-only, so Enter has no editor to open. The test pins down that both events
// still fire, OnKeyDown with VK_RETURN and OnKeyPress with 13, while the current row stays at 3.
TEST_F(GridKeys, EnterOnACellThatMayNotBeEditedIsSwallowedButItsCharacterArrives)
{
    Grid->Columns()->Items(2)->SetReadOnly(true);
    std::vector<int> pressed;
    Grid->OnKeyPress = [&](TObject *, QChar &k) { pressed.push_back(k.unicode()); };
    ClickCell(*Grid, 2, 3);
    KeysSeen.clear();
    // The third argument gives the key event its text. OnKeyPress is expected to deliver that
    // carriage return as character 13.
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(KeysSeen, std::vector<WORD>{VK_RETURN});
    EXPECT_EQ(pressed, std::vector<int>{13});
    EXPECT_FALSE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(GridKeys, ArrowsJumpOverCellsMadeFixed)
{
    // The handler gets the row before the column, unlike OnCheckBoxClick, which gets the column
    // first. Combining with the incoming value keeps the grid's own fixed row and column fixed and
    // adds just cell (3, 2).
    Grid->OnIsFixedCell = [](TObject *, int r, int c, bool &fixed) { fixed = fixed || (c == 3 && r == 2); };
    GoTo(2, 2);
    KeysSeen.clear();
    // From (2, 2) the next cell to the right is the fixed (3, 2), so one press must land on column
    // 4. The jump has to count as a single key, which is why the recorded keys are compared as a
    // whole.
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->Col(), 4);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(KeysSeen, std::vector<WORD>{VK_RIGHT}) << "OnKeyDown once";
    Key(Qt::Key_Left);
    EXPECT_EQ(Grid->Col(), 2);
    GoTo(3, 1);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 3) << "down over the fixed cell";
}

TEST_F(GridKeys, InsertAndDeleteRowsAsConfigured)
{
    // The log collects the row numbers reported by the insert and delete events. It is compared
    // once, further down, so it also shows that the presses that were off or refused produced no
    // event.
    std::vector<QString> log;
    Grid->OnAutoInsertRow = [&](TObject *, int r) { log.push_back(QStringLiteral("insert %1").arg(r)); };
    Grid->OnAutoDeleteRow = [&](TObject *, int r) { log.push_back(QStringLiteral("delete %1").arg(r)); };
    GoTo(2, 3);
    Key(Qt::Key_Insert);
    EXPECT_EQ(Grid->RowCount(), 30) << "off by default";
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->RowCount(), 30);

    Grid->Navigation()->SetAllowInsertRow(true);
    Grid->Navigation()->SetAllowDeleteRow(true);
    bool refuse = true;
    // Both handlers read refuse by reference, so changing the variable later switches them from
    // refusing to allowing without attaching them again.
    Grid->OnCanInsertRow = [&](TObject *, int, bool &can) { can = !refuse; };
    Grid->OnCanDeleteRow = [&](TObject *, int, bool &can) { can = !refuse; };
    Key(Qt::Key_Insert);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->RowCount(), 30) << "refused";
    EXPECT_FALSE(Grid->GridModified());

    refuse = false;
    // Inserting before row 3 pushes the old row 3 down to 4 and makes 31 rows. The current row
    // number stays 3, which is now the new empty row.
    Key(Qt::Key_Insert);
    EXPECT_EQ(Grid->RowCount(), 31);
    EXPECT_EQ(Grid->Cells(2, 3), QString()) << "an empty row before the current one";
    EXPECT_EQ(Grid->Cells(2, 4), QStringLiteral("c2r3"));
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_TRUE(Grid->GridModified());

    // The current row is the empty row 3 here, so inserting after it creates row 4 and pushes the
    // text c2r3 on from row 4 to row 5. The grid now has 32 rows.
    Grid->Navigation()->SetInsertPosition(pInsertAfter);
    Key(Qt::Key_Insert);
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("c2r3"));
    EXPECT_EQ(Grid->Cells(2, 4), QString());
    EXPECT_EQ(Grid->Row(), 4) << "onto the row inserted after";

    GoTo(2, 5);
    // Row 5 holds c2r3. Removing it brings the count back to 31 and moves c2r4 up from row 6 into
    // its place.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->RowCount(), 31);
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("c2r4"));
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("insert 3"), QStringLiteral("insert 4"),
                                         QStringLiteral("delete 5")}));

    // The only normal row is cleared, not removed.
    Grid->SetRowCount(2);
    // Two rows are the fixed row 0 and the normal row 1, so Delete acts on the last normal row
    // there is. The count must stay at 2 while the cell's text goes.
    GoTo(2, 1);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Cells(2, 1), QString());
    ExpectConsistent("after deleting the only row");
}

// Column 9 is a fixed right column and row 29 a footer, so the normal cells run from (1, 1) to (8,
// 28). The check box is put in exactly the cell where the current cell ends up, since that is
// where a move handled like a click would change N to Y.
TEST_F(GridKeys, CtrlASelectsTheNormalCellsWithoutTogglingACheckBox)
{
    Grid->SetFixedRightCols(1);
    Grid->SetFixedFooters(1);
    Grid->Columns()->Items(8)->SetEditor(edDataCheckBox);
    Grid->SetCells(8, 28, QStringLiteral("N"));
    GoTo(3, 4);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid->Selection(), GridRect(1, 1, 8, 28));
    EXPECT_EQ(Grid->Col(), 8);
    EXPECT_EQ(Grid->Row(), 28);
    EXPECT_EQ(Grid->Cells(8, 28), QStringLiteral("N")) << "selecting all is no click";
}

// Columns 4 and 5 both hold data check boxes, but 5 is read-only. Space in each tells the two
// apart by the cell text and by the click event, which is expected once, for column 4.
TEST_F(GridKeys, SpaceTogglesAnEditableDataCheckBoxOnly)
{
    Grid->Columns()->Items(4)->SetEditor(edDataCheckBox);
    Grid->Columns()->Items(5)->SetEditor(edDataCheckBox);
    Grid->Columns()->Items(5)->SetReadOnly(true);
    for (int r = 1; r < 30; ++r) {
        Grid->SetCells(4, r, QStringLiteral("N"));
        Grid->SetCells(5, r, QStringLiteral("N"));
    }
    std::vector<QString> clicks;
    Grid->OnCheckBoxClick = [&](TObject *, int c, int r, bool s) {
        clicks.push_back(QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(s));
    };
    // The click goes to column 3, which has no check box, and the arrows do the rest. That way the
    // check box cells are entered by key and a mouse click can't be what changes them.
    ClickCell(*Grid, 3, 2);
    Key(Qt::Key_Right);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Grid->Cells(4, 2), QStringLiteral("Y"));
    Key(Qt::Key_Right);
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(Grid->Cells(5, 2), QStringLiteral("N")) << "a read-only column toggles nothing";
    EXPECT_EQ(clicks, std::vector<QString>{QStringLiteral("4,2,1")});
}

// Down on the last row appends a row. Above a floating footer the footer
// stays the last row, with its texts (hidden columns too), and the new empty
// row comes above it; the handler that may refuse is asked once.
TEST_F(GridKeys, DownOnTheLastRowAppendsARowAboveAFloatingFooter)
{
    // The expected numbers follow from the 30 rows at the start. Without a footer the new row is
    // 30 of 31. With one, the footer moves from row 29 to 30 and the new row takes 29. When
    // refused, the count stays 30 and the current row stays 28.
    struct TCase
    {
        const char *name;
        bool footer, refuse;
        int rows, row; // RowCount and the current row afterwards
    } cases[] = {
        {"no footer", false, false, 31, 30},
        {"floating footer", true, false, 31, 29},
        {"floating footer, refused", true, true, 30, 28},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves column 5 hidden and may leave the footer shown. Both are undone
        // before the grid is filled again, so that each case starts from the same 30 rows with
        // every column visible.
        Grid->UnHideColumnsAll();
        Grid->FloatingFooter()->SetVisible(false);
        Fill(10, 30);
        Grid->Navigation()->SetAppendOnArrowDown(true);
        // The footer row counts as fixed: the arrows would skip it, not append.
        Grid->Navigation()->SetSkipFixedCells(false);
        Grid->FloatingFooter()->SetVisible(c.footer);
        Grid->FloatingFooter()->SetEnableCalculation(false);
        TObject mark, footMark;
        // One object marks the last data row and another the footer row. After the append, row 28
        // must still hold the first and the new row must hold none, which shows that the footer's
        // objects moved along with its texts.
        Grid->SetObjectsEx(2, 28, &mark);
        Grid->SetObjectsEx(2, 29, &footMark);
        // The marks are the test's: no row keeps them past this case.
        const auto unmark = [&] {
            for (int r = 0; r < Grid->RowCount(); ++r)
                Grid->SetObjectsEx(2, r, nullptr);
        };
        // Hiding a column separates the two kinds of column index. AllCells and TotalColCount are
        // used below to reach the hidden column 5 as well; columns 2 and 3 lie to its left.
        Grid->HideColumn(5);
        int asked = 0;
        Grid->OnCanAddRow = [&](TObject *, bool &can) {
            ++asked;
            can = !c.refuse;
        };
        std::vector<int> added;
        Grid->OnAutoAddRow = [&](TObject *, int r) { added.push_back(r); };
        // The start is the last data row, which is 28 when row 29 is the footer and 29 otherwise.
        GoTo(3, c.footer ? 28 : 29);
        Key(Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(asked, 1) << "asked once";
        EXPECT_EQ(Grid->RowCount(), c.rows);
        EXPECT_EQ(Grid->Row(), c.row);
        // A refusal must leave the grid untouched: no event, and the last row's text in the hidden
        // column still there. The marks are cleared before the continue because it skips the
        // cleanup at the end of the loop body.
        if (c.refuse) {
            EXPECT_TRUE(added.empty());
            EXPECT_EQ(Grid->AllCells(5, 29), QStringLiteral("c5r29"));
            unmark();
            continue;
        }
        // The event must report the appended row itself. Without a footer that is 31 - 0 - 1 = 30.
        EXPECT_EQ(added, std::vector<int>{Grid->RowCount() - Grid->FixedFooters() - 1});
        // After the append the grid has 31 rows, so last is 30. The empty row is 29 below which
        // the footer sits, or 30 when there is no footer.
        const int last = Grid->RowCount() - 1;
        const int empty = c.footer ? last - 1 : last;
        for (int col = 0; col < Grid->TotalColCount(); ++col)
            EXPECT_TRUE(Grid->AllCells(col, empty).isEmpty()) << col;
        if (c.footer) {
            EXPECT_EQ(Grid->AllCells(3, last), QStringLiteral("c3r29")) << "the footer stays last";
            EXPECT_EQ(Grid->AllCells(5, last), QStringLiteral("c5r29")) << "hidden column too";
            EXPECT_EQ(Grid->AllCells(3, 28), QStringLiteral("c3r28"));
            EXPECT_EQ(Grid->GetObjectsEx(2, 28), &mark);
            EXPECT_EQ(Grid->GetObjectsEx(2, empty), nullptr);
            // An edit ended by Down appends without the key's own step
            // after it: the append itself moves onto the new row.
            const int from = Grid->Row();
            // This second append makes 32 rows: the footer moves from 30 to 31, the empty row is
            // 30, and the current row goes from 29 to 30.
            Grid->AppendRow();
            EXPECT_EQ(Grid->Row(), from + 1);
            EXPECT_EQ(Grid->AllCells(3, Grid->RowCount() - 1), QStringLiteral("c3r29"));
            EXPECT_TRUE(Grid->AllCells(3, Grid->RowCount() - 2).isEmpty());
        } else {
            EXPECT_EQ(Grid->AllCells(5, 29), QStringLiteral("c5r29"));
        }
        unmark();
    }
    // The footer moves over rows that hold cell records both ways: lowering
    // the count lands it on the last data row, raising it on a row an earlier
    // count hid. Every record stays the grid's once (the sanitizers see a
    // record lost or freed twice when the grid goes).
    Grid->FloatingFooter()->SetVisible(true);
    TObject mark;
    for (int r = 0; r < Grid->RowCount(); ++r)
        Grid->SetObjectsEx(4, r, &mark);
    // The last case was refused, so the count here is 30. Lowering it to 27 puts the footer on row
    // 26, and raising it to 32 puts it on row 31. Row 26 must then be empty, while row 25, an
    // ordinary data row throughout, keeps its mark.
    const int rows = Grid->RowCount();
    Grid->SetRowCount(rows - 3);
    EXPECT_EQ(Grid->GetObjectsEx(4, rows - 4), &mark) << "the footer's own";
    Grid->SetRowCount(rows + 2);
    EXPECT_EQ(Grid->GetObjectsEx(4, rows + 1), &mark) << "the footer's own";
    EXPECT_EQ(Grid->GetObjectsEx(4, rows - 4), nullptr) << "the row the footer left";
    EXPECT_EQ(Grid->GetObjectsEx(4, rows - 5), &mark);
    // The mark is a local object that ends with this test body, before the fixture lets go of the
    // grid, so the cells give up its address here.
    for (int r = 0; r < Grid->RowCount(); ++r)
        Grid->SetObjectsEx(4, r, nullptr);
}

// Looping stays in the same row or column: Right from (9, 5) gives (1, 5). Snaking also steps to
// the neighbouring one: Right from (9, 5) gives (1, 6), Left from (1, 5) gives (9, 4), and Down
// from (4, 29) gives (5, 1). The default doesn't wrap at all.
TEST_F(GridKeys, CursorAdvanceWrapsAtTheEdges)
{
    struct TCase
    {
        const char *name;
        TCursorAdvance adv;
        int key;
        int fromCol, fromRow, col, row;
    } cases[] = {
        {"loop right", TCursorAdvance::caLoop, Qt::Key_Right, 9, 5, 1, 5},
        {"loop left", TCursorAdvance::caLoop, Qt::Key_Left, 1, 5, 9, 5},
        {"loop down", TCursorAdvance::caLoop, Qt::Key_Down, 4, 29, 4, 1},
        {"loop up", TCursorAdvance::caLoop, Qt::Key_Up, 4, 1, 4, 29},
        {"snake right", TCursorAdvance::caSnake, Qt::Key_Right, 9, 5, 1, 6},
        {"snake left", TCursorAdvance::caSnake, Qt::Key_Left, 1, 5, 9, 4},
        {"snake down", TCursorAdvance::caSnake, Qt::Key_Down, 4, 29, 5, 1},
        {"default stops", TCursorAdvance::caDefault, Qt::Key_Right, 9, 5, 9, 5},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->Navigation()->SetCursorAdvance(c.adv);
        GoTo(c.fromCol, c.fromRow);
        Key(c.key);
        EXPECT_EQ(Grid->Col(), c.col);
        EXPECT_EQ(Grid->Row(), c.row);
    }
}

TEST_F(GridKeys, CtrlDownMovesTheSelectedRowsAndDisabledRowsAreSteppedOver)
{
    Grid->Navigation()->SetCursorMoveRows(true);
    GoTo(2, 3);
    // Ctrl+Down exchanges the current row 3 with row 4, texts included.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Grid->Cells(2, 4), QStringLiteral("c2r3"));
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("c2r4"));
    EXPECT_EQ(Grid->Row(), 4) << "the current row follows its row";

    // With rows 6 and 7 disabled, Down from 5 must land on 8 and Up from 8 back on 5, so a run of
    // several disabled rows takes one key press in either direction.
    Grid->SetRowEnabled(6, false);
    Grid->SetRowEnabled(7, false);
    GoTo(2, 5);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Row(), 8);
    Key(Qt::Key_Up);
    EXPECT_EQ(Grid->Row(), 5);

    // Up over a run of disabled rows that reaches the first normal row's
    // neighbour lands on the first normal row.
    Grid->SetRowEnabled(6, true);
    // Rows 6 and 7 are enabled again so that the second half depends solely on rows 2 to 4. Up
    // from row 5 then has row 1 as the nearest enabled row.
    Grid->SetRowEnabled(7, true);
    for (int r = 2; r <= 4; ++r)
        Grid->SetRowEnabled(r, false);
    GoTo(2, 5);
    Key(Qt::Key_Up);
    EXPECT_EQ(Grid->Row(), 1);
}

// In this mode the keys act on TopRow alone. Starting from top row 1, Page Down adds the number of
// visible rows and Down adds one more. End shows the last page, at 30 less the visible rows, and
// Home returns to 1. The current cell stays at (2, 2) throughout.
TEST_F(GridKeys, ScrollOnlyModeMovesTheViewNotTheCell)
{
    Grid->Navigation()->SetMoveScrollOnly(true);
    GoTo(2, 2);
    const int vis = Grid->VisibleRowCount();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Grid->TopRow(), 1 + vis);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->TopRow(), 2 + vis);
    Key(Qt::Key_End);
    EXPECT_EQ(Grid->TopRow(), 30 - vis);
    Key(Qt::Key_Home);
    EXPECT_EQ(Grid->TopRow(), 1);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->Col(), 2);
}

// Two plain Downs from row 3 end on row 5, and rows 3 and 4 must not remain selected. Shift+Down
// then selects 5 and 6 with 6 as the current row, so Space removes 6 and leaves 5.
TEST_F(GridKeys, DisjunctRowsFollowTheKeys)
{
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    GoTo(2, 3);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->RowSelectCount(), 1) << "a plain move keeps only the current row";
    EXPECT_TRUE(Grid->RowSelect(5));
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(Grid->RowSelect(5)) << "Shift adds the rows of the selection";
    EXPECT_TRUE(Grid->RowSelect(6));
    Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_FALSE(Grid->RowSelect(6)) << "Space takes the current row out";
    EXPECT_TRUE(Grid->RowSelect(5));
}

TEST_F(GridKeys, ClipboardKeysCopyAndPasteInsideTheGrid)
{
    QClipboard *cb = QGuiApplication::clipboard();
    // A known text is placed on the clipboard first, so a copy that should not happen shows up as
    // a changed text.
    cb->setText(QStringLiteral("keep"));
    GoTo(2, 2);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), QStringLiteral("keep")) << "off by default";

    Grid->Navigation()->SetAllowClipboardShortCuts(true);
    // The selection made above with Shift+Right still stands, columns 2 and 3 of row 2, so the
    // copied text is two cells separated by a tab.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(cb->text(), QStringLiteral("c2r2\tc3r2"));

    // Far more than fits: with growing switched off it is cut off at the
    // grid's edges.
    Grid->Navigation()->SetAllowClipboardRowGrow(false);
    Grid->Navigation()->SetAllowClipboardColGrow(false);
    // The text has 50 lines of 12 cells, while from (8, 28) there is room for just two columns and
    // two rows. Cell (9, 29) therefore gets the second value of the second line, b, and both
    // counts stay as they were.
    QString big;
    for (int r = 0; r < 50; ++r)
        big += QStringLiteral("a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\n");
    cb->setText(big);
    GoTo(8, 28);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid->Cells(8, 28), QStringLiteral("a"));
    EXPECT_EQ(Grid->Cells(9, 29), QStringLiteral("b"));
    EXPECT_EQ(Grid->RowCount(), 30);
    EXPECT_EQ(Grid->ColCount(), 10);

    bool allow = false;
    // The handler reads allow by reference. The first Ctrl+X is refused and must leave the text in
    // the cell; the second empties the cell and puts its text on the clipboard.
    Grid->OnClipboardCut = [&](TObject *, bool &a) { a = allow; };
    GoTo(3, 3);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("c3r3")) << "refused";
    allow = true;
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Grid->Cells(3, 3), QString());
    EXPECT_EQ(cb->text(), QStringLiteral("c3r3"));

    // A row wider than the normal columns stops before a fixed right column.
    Grid->SetFixedRightCols(1);
    cb->setText(QStringLiteral("p\tq\tr\ts"));
    // Four values are pasted from column 7, and column 9 is now fixed. The values p and q fill
    // columns 7 and 8, and the remaining two are dropped.
    GoTo(7, 5);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid->Cells(7, 5), QStringLiteral("p"));
    EXPECT_EQ(Grid->Cells(8, 5), QStringLiteral("q"));
    EXPECT_EQ(Grid->Cells(9, 5), QStringLiteral("c9r5")) << "the fixed right column keeps its text";
}

// Key sequences on grids without normal rows or columns, during an edit and
// after a resize to nothing: never a crash, always a cell inside the grid.
TEST_F(GridKeys, BadInputLeavesRowColAndSelectionInsideTheGrid)
{
    const std::vector<std::pair<int, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},  {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_Home, Qt::NoModifier},     {Qt::Key_End, Qt::NoModifier},       {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, Qt::ShiftModifier},   {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier},   {Qt::Key_Insert, Qt::NoModifier},    {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_F2, Qt::NoModifier},       {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_Tab, Qt::NoModifier},
    };
    // The features that change the rows or move the current cell in special ways are switched on
    // together, so that the keys reach those paths too on the tiny grids below.
    Grid->Navigation()->SetAllowInsertRow(true);
    Grid->Navigation()->SetAllowDeleteRow(true);
    Grid->Navigation()->SetAllowClipboardShortCuts(true);
    Grid->Navigation()->SetCursorMoveRows(true);
    Grid->Navigation()->SetCursorAdvance(TCursorAdvance::caSnake);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    // Presses all 20 keys under each of the three Home/End settings, 60 presses per call, and
    // checks the cell and the selection after every one. Some of the keys may insert or delete
    // rows, so the callers set the counts again before the next shape.
    auto sendAll = [&](const char *what) {
        for (THomeEndAction he : {THomeEndAction::heFirstLastColumn, THomeEndAction::heFirstLastRow,
                                  THomeEndAction::heFirstLastCell}) {
            Grid->Navigation()->SetHomeEndKey(he);
            for (const auto &[k, m] : keys) {
                // A key such as Tab may take the focus elsewhere, so it is brought back before the
                // next press. An editor that has the focus is left alone, because focusing the
                // grid would take the following keys away from it.
                if (Grid->CanFocus() && !Grid->Focused() && !(Grid->InplaceEditor() && Grid->InplaceEditor()->Focused()))
                    Grid->SetFocus();
                Key(k, m, k == Qt::Key_Space ? QStringLiteral(" ") : (k == Qt::Key_Return ? QStringLiteral("\r") : QString()));
                ExpectConsistent(what);
            }
        }
    };
    Grid->SetRowCount(1);
    sendAll("only the fixed row");
    Grid->SetRowCount(5);
    Grid->SetColCount(1);
    sendAll("only the fixed column");
    Grid->SetColCount(6);
    // The fixed counts go to zero before the row count goes to one, which leaves a grid whose
    // remaining row is a normal one.
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetRowCount(1);
    sendAll("one cell, nothing fixed");
    Grid->SetFixedRowAlways(true);
    // The count is raised to 3 first so that a fixed row can be set with normal rows beneath it.
    // It is then lowered to 1, which leaves the fixed row alone.
    Grid->SetRowCount(3);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(1);
    Grid->SetRowCount(1);
    sendAll("fixed row always, no normal row");

    // Keys during an edit go to the editor; what they end in stays inside.
    Fill(10, 30);
    Grid->SetFixedRowAlways(false);
    ClickCell(*Grid, 2, 3);
    TypeText(QStringLiteral("x"));
    // Without an open editor the keys would go to the grid as in the stages above, and this stage
    // would no longer test editing.
    ASSERT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    sendAll("while editing");

    // A window of no size: the keys still move within the grid.
    Grid->SetBounds(0, 0, 0, 0);
    QApplication::processEvents();
    sendAll("grid of no size");
    Grid->SetBounds(0, 0, 400, 300);
    QApplication::processEvents();
    ExpectConsistent("grown again");
}

// ---- window messages ----------------------------------------------------------------------

// With the search bar shown, the keys that reach the end of the grid leave
// the current row whole above the bar (and above a floating footer), and the
// footer row of a grid with fixed footers above the bar too.
TEST_F(GridKeys, KeysAtTheEndLeaveTheCurrentRowAboveTheSearchBar)
{
    enum TFooters { None, Fixed, Floating };
    struct Case
    {
        const char *name;
        TFooters footers;
        int fromRow;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        // Written as -1 because the last reachable row depends on the footers: 29 of 30 rows
        // without one, 28 with one fixed footer.
        int row; // afterwards; -1: the last row the keys reach
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const auto down = std::make_pair(int(Qt::Key_Down), none);
    // The repeat counts are chosen to reach the end: nine Downs take row 20 exactly to 29. With a
    // fixed footer the last normal row is 28, so ten Downs leave two presses that push against the
    // end.
    const Case cases[] = {
        {"Down on the last row", None, 29, {down}, -1},
        {"Down twice on the last row", None, 29, {down, down}, -1},
        {"nine Downs from row 20", None, 20, std::vector(9, down), -1},
        {"Page Down twice from row 20", None, 20, {{Qt::Key_PageDown, none}, {Qt::Key_PageDown, none}}, -1},
        {"Ctrl+End", None, 5, {{Qt::Key_End, Qt::ControlModifier}}, -1},
        {"Right and Left on the last row", None, 29, {{Qt::Key_Right, none}, {Qt::Key_Left, none}}, -1},
        {"Left at the first column of the last row", None, 29, {{Qt::Key_Home, none}, {Qt::Key_Left, none}}, -1},
        {"Up from the last row", None, 29, {down, {Qt::Key_Up, none}}, 28},
        {"fixed footer: Down at the end", Fixed, 20, std::vector(10, down), -1},
        {"fixed footer: Page Down", Fixed, 20, {{Qt::Key_PageDown, none}, {Qt::Key_PageDown, none}}, -1},
        {"floating footer: Down at the end", Floating, 20, std::vector(10, down), -1},
        {"floating footer: Page Down", Floating, 20, {{Qt::Key_PageDown, none}, {Qt::Key_PageDown, none}}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on one grid, so both kinds of footer are set each time, including to off.
        // The events are then processed before the panel's position is used.
        Grid->SetFixedFooters(c.footers == Fixed ? 1 : 0);
        Grid->FloatingFooter()->SetFooterStyle(fsFixedLastRow);
        Grid->FloatingFooter()->SetVisible(c.footers == Floating);
        Grid->SearchFooter()->SetVisible(true);
        QApplication::processEvents();
        TSearchPanel *panel = Grid->SearchPanel();
        ASSERT_TRUE(panel && panel->Visible());
        Grid->SetTopRow(1);
        GoTo(3, c.fromRow);
        // As the platform shows a cell it scrolls to: at the client's foot.
        Grid->ScrollInView(3, c.fromRow);
        KeysSeen.clear();
        for (const auto &[key, mods] : c.keys)
            Key(key, mods);
        const int lastReached = Grid->RowCount() - Grid->FixedFooters() - 1;
        EXPECT_EQ(Grid->Row(), c.row < 0 ? lastReached : c.row);
        EXPECT_EQ(KeysSeen.size(), c.keys.size()) << "OnKeyDown once per key";
        // The bar covers the foot of the client area; 2 pixels of overlap are
        // the row's grid line.
        int coverTop = panel->Top();
        // With a floating footer shown as well, whichever of the two panels begins higher up is
        // the limit for the current row.
        if (c.footers == Floating)
            coverTop = std::min(coverTop, Grid->FooterPanel()->Top());
        const TRect current = Grid->CellRect(Grid->Col(), Grid->Row());
        // A row scrolled off above the view could also end above the bar, so being in view is
        // checked before the bottom edge.
        ASSERT_GE(Grid->Row(), Grid->TopRow()) << "the current row is in view";
        ASSERT_GE(current.Top, 0);
        EXPECT_LE(current.Bottom, coverTop + 2) << "current row ends at " << current.Bottom;
        if (c.footers == Fixed) {
            const TRect footer = Grid->CellRect(1, Grid->RowCount() - 1);
            EXPECT_LE(footer.Bottom, panel->Top() + 2) << "footer row ends at " << footer.Bottom;
        }
        ExpectConsistent(c.name);
    }
}

// With the last row hidden (a floating footer over it), Page Down at the end
// stops on the row above it: the current cell never rests on the hidden row.
TEST_F(GridKeys, PageDownNeverEndsOnAHiddenLastRow)
{
    Grid->SetHideLastRow(true);
    struct Case
    {
        int fromRow;
        int presses;
        Qt::KeyboardModifiers mods;
    };
    // The expected row is 28 in all five cases, since row 29 is the hidden one. The starts cover
    // one page, pages pressed beyond the end, the target row itself, and the Shift and Ctrl forms.
    for (const Case &c : {Case{20, 1, Qt::NoModifier}, Case{20, 3, Qt::NoModifier}, Case{28, 1, Qt::NoModifier},
                          Case{26, 2, Qt::ShiftModifier}, Case{27, 1, Qt::ControlModifier}}) {
        SCOPED_TRACE(testing::Message() << "from row " << c.fromRow << ", " << c.presses << " presses");
        Grid->SetTopRow(1);
        GoTo(3, c.fromRow);
        // For Ctrl the last page is brought into view before the key: the top row becomes 30 less
        // the visible rows. The hidden row is then as near as the view can bring it.
        if (c.mods == Qt::ControlModifier)
            Grid->SetTopRow(Grid->RowCount() - Grid->VisibleRowCount());
        for (int i = 0; i < c.presses; ++i)
            Key(Qt::Key_PageDown, c.mods);
        EXPECT_EQ(Grid->Row(), Grid->RowCount() - 2);
        EXPECT_EQ(Grid->Col(), 3);
        ExpectConsistent("page down");
    }
    // Without the setting Page Down goes on to the last row.
    Grid->SetHideLastRow(false);
    GoTo(3, 20);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
}

// The mouse wheel keeps a hidden last row out of view as Page Down does:
// moving the current row it stops on the row above, scrolling the view it
// stops with that row at the bottom; also for a wheel given up by the parent,
// which takes the platform's one-row step.
TEST_F(GridKeys, TheWheelKeepsAHiddenLastRowOutOfView)
{
    Grid->SetHideLastRow(true);
    struct Case
    {
        const char *name;
        TWheelAction action;
        int fromRow, notches;
        bool parentTakesIt;
    };
    const Case cases[] = {
        {"moving the row, far down", waMoveSelection, 5, 40, false},
        {"moving the row, one step from the second-last row", waMoveSelection, 28, 1, false},
        {"scrolling the view", waScroll, 5, 40, false},
        {"the parent's one-row step", waMoveSelection, 26, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->MouseActions()->SetWheelAction(c.action);
        Grid->SetTopRow(1);
        GoTo(3, c.fromRow);
        // The form's window procedure is kept so that the replacement can pass other messages on
        // to it. The replacement answers CM_MOUSEWHEEL with 1, which marks the wheel as handled by
        // the parent.
        const TWndMethod formProc = Form->WindowProc;
        if (c.parentTakesIt)
            Form->WindowProc = [&](TMessage &m) {
                if (m.Msg == CM_MOUSEWHEEL)
                    m.Result = 1;
                else
                    formProc(m);
            };
        for (int i = 0; i < c.notches; ++i)
            Wheel(*Grid, -120);
        QApplication::processEvents();
        // Restored before the pass ends, because the replacement refers to formProc, a local of
        // this pass.
        Form->WindowProc = formProc;
        EXPECT_LT(Grid->Row(), Grid->RowCount() - 1);
        // Just the cases that move the current row must arrive at row 28. Scrolling the view
        // leaves the current row where it was, so for it the check above is enough.
        if (c.action == waMoveSelection) {
            EXPECT_EQ(Grid->Row(), Grid->RowCount() - 2);
        }
        // The last visible row is the top row plus the visible rows less one, and it may be 28 at
        // most in a grid of 30.
        EXPECT_LE(Grid->TopRow() + Grid->VisibleRowCount() - 1, Grid->RowCount() - 2) << "top row " << Grid->TopRow();
        ExpectConsistent("wheel");
    }
    // Without the setting the wheel goes on to the last row.
    Grid->SetHideLastRow(false);
    Grid->MouseActions()->SetWheelAction(waMoveSelection);
    GoTo(3, 20);
    // From row 20 there are nine rows to go, so twenty notches are more than enough to reach row
    // 29.
    for (int i = 0; i < 20; ++i)
        Wheel(*Grid, -120);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
}

TEST_F(GridKeys, StretchingFillsTheClientWidth)
{
    Grid->SetColCount(3);
    Grid->SetFixedCols(0);
    Grid->SetColWidths(0, 50);
    Grid->SetColWidths(1, 60);
    Grid->SetColWidths(2, 70);
    Grid->ColumnSize()->SetStretch(true);
    // The client width the column fills is the grid's cell area.
    const int border = Grid->Width() - Grid->ClientRect().Width();
    Grid->SetBounds(0, 0, 300 + border, 300);
    QApplication::processEvents();
    ASSERT_EQ(Grid->ClientRect().Width(), 300);
    // Columns 0 and 1 take 50 + 60 = 110 pixels and one more pixel is left over, so the last
    // column gets 300 - 110 - 1 = 189.
    EXPECT_EQ(Grid->ColWidths(2), 300 - 110 - 1);
    // At a client width of 100 the first two columns alone need 110, so nothing remains to stretch
    // into.
    Grid->SetBounds(0, 0, 100 + border, 300);
    QApplication::processEvents();
    EXPECT_EQ(Grid->ColWidths(2), Grid->DefaultColWidth()) << "wider than the window: the default width";

    Grid->SetColCount(5);
    // Five columns have the indexes 0 to 4, so 5 is the first one out of range. The call must
    // throw whether stretching is switched on or, as below, off.
    EXPECT_THROW(Grid->StretchColumn(5), ELoomGridError);
    Grid->ColumnSize()->SetStretch(false);
    try {
        Grid->StretchColumn(5);
        ADD_FAILURE() << "no exception";
    } catch (const ELoomGridError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Stretch column index out of range"));
    }
}

TEST_F(GridKeys, ZoomStepsStayWithinTheirRangeAndKeepSizesPositive)
{
    // A width of 3 is small enough for a later step of -3 to reach zero, the case the end of this
    // test is about.
    Grid->SetColWidths(2, 3);
    const int w1 = Grid->ColWidths(1);
    const int h1 = Grid->RowHeights(1);
    Grid->Zoom(5);
    Grid->Zoom(5);
    EXPECT_EQ(Grid->ZoomFactor(), 10);
    Grid->Zoom(1);
    EXPECT_EQ(Grid->ZoomFactor(), 10) << "beyond 10 nothing happens";
    EXPECT_EQ(Grid->ColWidths(1), w1 + 10);
    EXPECT_EQ(Grid->RowHeights(1), h1 + 10);
    // This returns the factor from 10 to 0. Column 2 is then set to 3 again so that the next step
    // starts from a known width: column 1 shrinks by 3, while column 2 would become 0 and so keeps
    // its 3.
    Grid->Zoom(-10);
    Grid->SetColWidths(2, 3);
    Grid->Zoom(-3);
    EXPECT_EQ(Grid->ColWidths(2), 3) << "3 - 3 is no width";
    EXPECT_EQ(Grid->ColWidths(1), w1 - 3);
}

TEST_F(GridKeys, DraggingTheThumbShowsTheTargetRowAsHint)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(101);
    // How many rows fit depends on the row height and the frame, so the height is searched for
    // instead of fixed. Exactly ten visible rows are needed for the row number expected below.
    for (int h = 200; h < 400 && Grid->VisibleRowCount() != 10; ++h) {
        Grid->SetBounds(0, 0, 300, h);
        QApplication::processEvents();
    }
    ASSERT_EQ(Grid->VisibleRowCount(), 10);
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
    EXPECT_FALSE(Grid->ScrollHintShowing()) << "hints are off by default";
    Grid->SetScrollHints(shVertical);
    Grid->OnScrollHint = [](TObject *, int row, QString &text) { text += QStringLiteral(" (%1)").arg(row); };
    // Position 127 is the far end of the thumb's travel. With 101 rows and 10 visible the last top
    // row is 101 - 10 = 91. The grid passes its own text to the handler, which appends to it,
    // giving "Row : 91 (91)".
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
    EXPECT_TRUE(Grid->ScrollHintShowing());
    EXPECT_EQ(Grid->ScrollHintText(), QStringLiteral("Row : 91 (91)"));
    // The window itself shows (a hint window has no parent), not only the flag.
    ASSERT_NE(Grid->ScrollHintWindow(), nullptr);
    EXPECT_TRUE(Grid->ScrollHintWindow()->Handle()->isVisible());
    EXPECT_EQ(Grid->ScrollHintWindow()->HintText(), QStringLiteral("Row : 91 (91)"));
    // The end of scrolling hides the hint, but the window object remains, since its handle is
    // asked for its visibility right after.
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_FALSE(Grid->ScrollHintShowing());
    EXPECT_FALSE(Grid->ScrollHintWindow()->Handle()->isVisible());

    // With this setting the view moves while the thumb is being dragged. The two ends of the
    // travel map to the two extreme top rows, 1 and 91.
    Grid->SetScrollSynch(true);
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_EQ(Grid->TopRow(), 1);
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 127), 0);
    EXPECT_EQ(Grid->TopRow(), 91) << "the view follows the thumb";
}

TEST_F(GridKeys, DragScrollingRunsOnlyNearTheEdges)
{
    Grid->DragScrollOptions()->SetActive(true);
    Grid->DragScrollOver(200, 150, 0);
    EXPECT_FALSE(Grid->DragScrollTimerRunning()) << "inside the margins";
    // The grid is 300 high, so y = 290 is 10 pixels from its bottom edge, while the point before
    // lay in the middle.
    Grid->DragScrollOver(200, 290, 2);
    EXPECT_TRUE(Grid->DragScrollTimerRunning());
    const int top = Grid->TopRow();
    // The tick is called directly, so the test has no need to wait for the timer. One tick scrolls
    // by one row.
    Grid->DragScrollTick();
    EXPECT_EQ(Grid->TopRow(), top + 1);
    bool can = false;
    // The handler's last parameter decides whether the tick may scroll. It is set to false here,
    // so the top row must stay where the first tick left it.
    Grid->OnDragScroll = [&](TObject *, int, int, TDragScrollDirections &, bool &c) { c = can; };
    Grid->DragScrollTick();
    EXPECT_EQ(Grid->TopRow(), top + 1) << "refused by the handler";
    Grid->DragScrollOver(200, 290, 1);
    EXPECT_FALSE(Grid->DragScrollTimerRunning()) << "leaving stops it";
}

// The middle button fixes an origin at (100, 100), and each PanStep compares the mouse with it and
// moves the current cell by at most one step. The test takes the direction settings in turn: the
// vertical one in force at the start, horizontal, and none.
TEST_F(GridKeys, PanningMovesTowardsTheMouseInItsDirectionsOnly)
{
    GoTo(3, 5);
    Grid->Perform(WM_MBUTTONDOWN, 0, MAKELPARAM(100, 100));
    ASSERT_TRUE(Grid->Panning());
    Grid->PanStep(TPoint(103, 200));
    EXPECT_EQ(Grid->Row(), 6) << "below the origin: one row down";
    // This point is far to the right but just 2 pixels below the origin. The row stays at 6 as
    // well, which is why the Down key afterwards gives 7.
    Grid->PanStep(TPoint(300, 102));
    EXPECT_EQ(Grid->Col(), 3) << "vertical panning never moves sideways";
    Key(Qt::Key_Down);
    EXPECT_FALSE(Grid->Panning()) << "a key stops it";
    EXPECT_EQ(Grid->Row(), 7) << "and then does what it does";

    Grid->SetIntelliPan(ipHorizontal);
    Grid->StartPanning(TPoint(100, 100));
    Grid->PanStep(TPoint(100, 300));
    // Eighty pixels left of the origin moves the column from 3 to 2, although the mouse is also
    // 200 pixels below it.
    Grid->PanStep(TPoint(20, 300));
    EXPECT_EQ(Grid->Row(), 7) << "horizontal panning never changes the row";
    EXPECT_EQ(Grid->Col(), 2);
    // Panning is still running here, so pressing the middle button ends it instead of starting it
    // again.
    Grid->Perform(WM_MBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(Grid->Panning());

    Grid->SetIntelliPan(ipNone);
    Grid->Perform(WM_MBUTTONDOWN, 0, MAKELPARAM(100, 100));
    EXPECT_FALSE(Grid->Panning());
}

TEST_F(GridKeys, FocusWithAlwaysEditOpensTheEditor)
{
    // The second control gives the focus somewhere else to go. It is owned by the form, which
    // frees it, and sits to the right of the 400 pixel wide grid.
    auto *other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(450, 10, 100, 20);
    ClickCell(*Grid, 2, 3);
    other->SetFocus();
    QApplication::processEvents();
    // Set while the other control has the focus, so that it is the grid's regaining the focus that
    // opens the editor, on the cell clicked before.
    Grid->Navigation()->SetAlwaysEdit(true);
    Grid->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Grid->InplaceEditor() && Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Grid->Col(), 2);
}

} // namespace
