// The table control's keyboard while the grid itself has the focus: the key
// handler that runs before the platform grid's own navigation (Enter and F2
// gating, clickable cells, Home/End, fixed cells, the commands), the key-down
// step after the platform moved the current cell (row moves, wrapping,
// disabled rows) and the key-up step (disjunct cells, the editor that always
// shows). Keys typed into an open editor are the editor's.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/core/grid_text.h"

#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

// The four arrow codes are consecutive: left, up, right, down.
bool IsArrow(WORD k) { return k >= VK_LEFT && k <= VK_DOWN; }

// The cell types that Space toggles as check boxes in ClickableCellKey.
bool IsCheckCell(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox
           || t == ctTriStateCheckBox;
}

// A selection extended upwards or to the left can have its ends swapped. Loops from Left to Right
// would then do nothing, so 5..2 becomes 2..5 first.
TGridRect Ordered(TGridRect r)
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    return r;
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------------------

void TLoomStringGrid::FireKeyDown(WORD Key, TShiftState Shift)
{
    // The handler gets a copy: what it does to the key changes nothing here.
    if (OnKeyDown) {
        WORD k = Key;
        OnKeyDown(this, k, Shift);
    }
}

void TLoomStringGrid::SelectionChanged(int ALeft, int ATop, int ARight, int ABottom)
{
    DoSelectionChanged(ALeft, ATop, ARight, ABottom);
}

// ---- the key handler before the platform's ------------------------------------------------------------

void TLoomStringGrid::WMKeyDown(TMessage &Message)
{
    // The stages run in a fixed order: modes that end the key early, edit gating, clickable cells,
    // Home and End, sideways scrolling, Tab, fixed cells and appended rows. What is left of the
    // key goes to the platform, and the commands see the cell it moved to.
    const WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    const bool ctrl = shift.Contains(ssCtrl);
    const bool rowMode = Options().Contains(goRowSelect);
    TNavigation *nav = Navigation();
    TMouseActions *ma = MouseActions();
    // Takes the key out of the message and marks it as handled. The callers fire OnKeyDown
    // themselves beforehand, since the platform no longer gets to see the key.
    auto swallow = [&] {
        Message.WParam = 0;
        Message.Result = 1;
    };
    auto platformStep = [&] { TBaseGrid::WndProc(Message); };

    // The selection last reported. Later steps and KeyUp compare with it, so a change is announced
    // once, by whichever of them sees it first.
    FMoveSelection = Selection();
    // Read before the platform moves the cell, which can scroll the columns; the horizKeep branch
    // below puts this value back.
    const int leftCol = LeftCol();
    const bool horizKeep = (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN) && rowMode
                           && LeftCol() != FixedCols() && nav->KeepHorizScroll();

    // Scroll-only mode: the view moves, the current cell stays.
    if (nav->MoveScrollOnly()
        && (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP || key == VK_DOWN)) {
        ScrollOnlyKey(key);
        Message.Result = 1;
        return;
    }

    const bool enterF2 = key == VK_RETURN || key == VK_F2;
    // Editing is off in this mode until Enter or F2 asks for it. IsEditable is asked with
    // RangeSelectAndEdit switched on for the moment, and the old setting is restored before the
    // answer is used.
    if (ma->EditOnDblClickOnly() && enterF2 && !Options().Contains(goEditing)) {
        const bool was = ma->RangeSelectAndEdit();
        ma->SetRangeSelectAndEdit(true);
        const bool editable = IsEditable(Col(), Row());
        ma->SetRangeSelectAndEdit(was);
        if (editable)
            SetOptions(Options() + goEditing);
    }
    // Here too goEditing comes on with the key. If the step above has already set it, this one is
    // passed over and the next check takes the key.
    if (ma->RangeSelectAndEdit() && !Options().Contains(goEditing) && enterF2) {
        if (!IsEditable(Col(), Row())) {
            FireKeyDown(key, shift);
            swallow();
            return;
        }
        SetOptions(Options() + goEditing);
        ShowInplaceEdit();
    }
    if (Options().Contains(goEditing) && enterF2) {
        // The handler still hears a key on a cell that cannot be edited, but the platform does not
        // get it.
        if (!IsEditable(Col(), Row())) {
            FireKeyDown(key, shift);
            swallow();
            return;
        }
        const int rc = RealCol();
        if (rc >= 0 && rc < TotalColCount() && Row() >= 0 && Row() < RowCount()) {
            const QString text = Cells(rc, Row());
            if (gridtext::GetCellTextKind(text, EnableHTML()) == 1
                && text.toUpper().contains(QStringLiteral("<CONTROL"))) {
                // No inplace editor over such a cell: its first control opens.
                BeginCellEditAt(Col(), Row());
                EditNextCellControl(Col(), Row(), QString());
                Message.Result = 1;
                return;
            }
        }
    }
    // Reached with goEditing off, as the check above has taken the other case. A form with
    // KeyPreview gets Enter through the platform step; otherwise only the handler hears it.
    if (key == VK_RETURN && !IsEditable(Col(), Row())) {
        TCustomForm *form = GetParentForm();
        if (form && form->KeyPreview()) {
            platformStep();
        } else {
            FireKeyDown(key, shift);
            swallow();
        }
        return;
    }
    // This does not use the key up: after the toggle or the button click it still runs through the
    // steps below.
    if ((key == VK_RETURN || key == VK_SPACE) && !EditorMode() && !FSpecialEditor)
        ClickableCellKey(key);

    if ((key == VK_HOME || key == VK_END) && HomeEndKeys(Message, key, shift))
        return;

    // k becomes 0 once a step below has used the key, while key keeps what was typed. dir is
    // worked out before that and stays valid for the checks around the platform step.
    WORD k = key;
    // Row mode scrolls sideways with Ctrl+Left/Right (or the plain keys),
    // towards the side the arrow points to on the screen.
    const WORD dir = NavigationKey(k);
    if ((k == VK_LEFT || k == VK_RIGHT) && rowMode && !GridHasNodes() && ColCount() > VisibleColCount()) {
        // With LeftRightRowSelect only Ctrl scrolls and the key goes on to the platform; without
        // it the arrows scroll and stop here. Of 10 columns with 4 visible, LeftCol rises as far
        // as 6, where 6 + 4 < 10 no longer holds.
        if (nav->LeftRightRowSelect()) {
            if (ctrl) {
                if (dir == VK_LEFT && LeftCol() > FixedCols())
                    SetLeftCol(LeftCol() - 1);
                else if (dir == VK_RIGHT && LeftCol() + VisibleColCount() < ColCount())
                    SetLeftCol(LeftCol() + 1);
            }
        } else {
            if (dir == VK_LEFT && LeftCol() > FixedCols())
                SetLeftCol(LeftCol() - 1);
            else if (dir == VK_RIGHT && LeftCol() + VisibleColCount() < ColCount())
                SetLeftCol(LeftCol() + 1);
            FireKeyDown(k, shift);
            Message.Result = 0;
            return;
        }
    }
    if (k == VK_TAB && Options().Contains(goTabs)) {
        // TabAdvance does the moving in place of the platform. As the method returns here, a
        // changed selection has to be reported now and not at the end.
        TabAdvance(shift.Contains(ssShift));
        const TGridRect s = Selection();
        if (s != FMoveSelection) {
            SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
            FMoveSelection = s;
        }
        return;
    }
    // With the search panel shown, Down on the last row the keys reach has
    // nowhere to go, however far the rows are scrolled; it only keeps that
    // row above the panel (the footer rows below it are fixed: skipping them
    // would use the key up unheard).
    if (k == VK_DOWN && FSearchFooter->Visible() && IsLastNormalRow() && !nav->AppendOnArrowDown()) {
        KeepRowsAboveSearchFooter();
        FireKeyDown(k, shift);
        Message.Result = 1;
        return;
    }
    // SkipFixedCellKeys has set k to 0; the message is cleared to match, so that both say the key
    // is gone.
    if (nav->SkipFixedCells() && SkipFixedCellKeys(k, shift))
        Message.WParam = 0;
    // The row is added before the platform step, which then finds a row below to move to.
    if (k == VK_DOWN && nav->AppendOnArrowDown() && IsLastNormalRow())
        AppendRow();
    if (SelectionRectangle() && Selection() != FMoveSelection) {
        InvalidateRect(Selection());
        FMoveSelection = Selection();
    }

    // The search panel covers the foot of the client area, which the platform
    // counts as room for rows: at the end of the grid it would scroll the last
    // row back under the panel. Keys there keep the rows where they are.
    const bool searchShown = FSearchFooter->Visible();
    // The last row the keys reach: the one above the footer rows, if any.
    const bool onLastRow = IsLastNormalRow();
    // Taken before the platform step, which may scroll; the keepTop branch restores it.
    const int topBefore = TopRow();
    bool keepTop = false;
    // True on the last page only: with 50 rows and 12 visible, from top row 38 on.
    if (k != 0 && searchShown && onLastRow && TopRow() >= RowCount() - VisibleRowCount()) {
        // At the outer column the arrow has nowhere to go. The handler hears it, and the platform
        // is kept from scrolling.
        if ((dir == VK_RIGHT && Col() == ColCount() - 1) || (dir == VK_LEFT && Col() == FixedCols())) {
            FireKeyDown(k, shift);
            Message.Result = 1;
            return;
        }
        // Shift, Alt, Page Up, Home and plain up and down moves are left free to scroll. Page
        // Down, End, sideways moves and keys outside the navigation range, such as letters, keep
        // the top row.
        keepTop = k == VK_NEXT || k == VK_END || dir == VK_LEFT || dir == VK_RIGHT
                  || !(k == VK_SHIFT || k == VK_MENU || (k >= VK_PRIOR && k <= VK_DOWN));
    }

    // A key used up above has nothing left for the platform to do.
    if (k == 0) {
    } else if (keepTop) {
        // The platform may scroll and the old top row is set again; the update bracket keeps the
        // position in between from being drawn.
        BeginUpdate();
        platformStep();
        SetTopRow(topBefore);
        EndUpdate();
    } else if (horizKeep) {
        BeginUpdate();
        platformStep();
        // Limited again, because the number of columns may have changed while the platform handled
        // the key.
        SetLeftCol(std::min(leftCol, std::max(FixedCols(), ColCount() - 1)));
        EndUpdate();
    } else {
        platformStep();
    }
    // A key that brought the current cell to the last row scrolls on until
    // that row ends above the search panel.
    if (k != 0 && searchShown && IsLastNormalRow()
        && (k == VK_NEXT || k == VK_END || dir == VK_LEFT || dir == VK_RIGHT || dir == VK_DOWN))
        KeepRowsAboveSearchFooter();

    // After the platform step on purpose: the commands work on the cell and selection the key has
    // led to. A key already used up arrives as 0 and matches none of them.
    KeyCommands(Message, k, shift);
    const TGridRect s = Selection();
    if (s != FMoveSelection) {
        SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
        FMoveSelection = s;
    }
}

void TLoomStringGrid::ScrollOnlyKey(WORD Key)
{
    // Works out a new top row and leaves the current cell alone. With 100 rows, 1 fixed and 10
    // visible, Page Up goes from 25 to 15 and from 8 to 1. Page Down from 85 aims at 95 and the
    // clamp makes it 90.
    const int vis = VisibleRowCount();
    const int top = TopRow();
    int t = top;
    switch (Key) {
    case VK_PRIOR: t = top > vis + FixedRows() ? top - vis : FixedRows(); break;
    case VK_NEXT:
        if (top + vis < RowCount())
            t = top + vis;
        break;
    case VK_END: t = RowCount() - vis; break;
    case VK_HOME: t = FixedRows(); break;
    case VK_UP:
        if (top > FixedRows())
            t = top - 1;
        break;
    case VK_DOWN:
        if (top + vis < RowCount())
            t = top + 1;
        break;
    default: break;
    }
    // The platform keeps the last page full: a top row past it stops there.
    t = std::clamp(t, FixedRows(), std::max(FixedRows(), RowCount() - vis));
    // A key at either end changes nothing and so causes no scrolling.
    if (t != top)
        SetTopRow(t);
}

void TLoomStringGrid::ClickableCellKey(WORD Key)
{
    // rc is a real column, r a displayed row. Enter and Space both come here, but check boxes and
    // radio items answer to Space alone.
    const int rc = RealCol();
    const int r = Row();
    if (rc < 0 || r < 0 || r >= RowCount() || !IsClickableCell(rc, r))
        return;
    bool canEdit = Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit();
    // The query can change the answer of the options for this one cell. The AlwaysActive settings
    // below let check boxes and radio items work even when it says no.
    CanEditCellQuery(rc, r, canEdit);
    int bc = rc;
    int br = r;
    // In a merged cell the type is that of its base cell; without a merge bc and br stay the cell
    // itself.
    FindBaseCell(rc, r, bc, br);
    const TCellType t = GetCellType(bc, br);
    if (Key == VK_SPACE) {
        if (IsCheckCell(t) && (canEdit || ControlLook()->CheckAlwaysActive())) {
            // The row mark and the event follow only a toggle that took place. The state is read
            // back afterwards, so the handler gets the new one.
            if (ToggleAtCell(rc, r, true)) {
                if (ShowModified()->Enabled()) {
                    SetRowModified(RealRowIndex(r), true);
                    RepaintCell(0, r);
                }
                bool state = false;
                GetCheckBoxState(rc, r, state);
                NotifyCheckBoxClick(rc, r, state);
            }
        } else if (t == ctRadio && (canEdit || ControlLook()->RadioAlwaysActive())) {
            // The gate was asked above, with RadioAlwaysActive taken into account.
            const int idx = CycleRadioCell(bc, br, false);
            // A negative index means that no item was chosen, and then no event is fired.
            if (idx >= 0 && OnRadioClick)
                OnRadioClick(this, rc, r, idx);
        } else if (t == ctRadioButton && (canEdit || ControlLook()->RadioAlwaysActive())) {
            SetRadioButtonColumnIndex(rc, r);
            if (OnRadioButtonClick)
                OnRadioButtonClick(this, rc, r);
        }
    }
    // Outside the Space branch, so that Enter presses a button too.
    if (t == ctButton && canEdit)
        DoButtonClick(rc, r);
    RepaintCell(Col(), r);
}

// Table of Home and End: true when the key is done.
bool TLoomStringGrid::HomeEndKeys(TMessage &Message, WORD Key, TShiftState Shift)
{
    // The HomeEndKey setting decides where the keys go. True means the key is finished, whether
    // here or by the platform called from here; false sends it on through the rest of WMKeyDown.
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool shift = Shift.Contains(ssShift);
    const bool rowMode = Options().Contains(goRowSelect);
    const THomeEndAction he = Navigation()->HomeEndKey();
    const int firstRow = FixedRows();
    // Footer rows do not count as normal rows: of 20 rows with 2 footers the last normal one is
    // 17.
    const int lastRow = RowCount() - FixedFooters() - 1;
    const int firstCol = FixedCols();
    const int lastCol = ColCount() - 1;
    // Without a normal row or column there is nowhere to go but where the platform goes.
    const bool noCells = lastRow < firstRow || lastCol < firstCol;
    const bool oneFixedRow = FixedRowAlways() && RowCount() <= FixedRows();
    // Returns true because the platform step has then been made; with false WMKeyDown would make
    // it a second time.
    auto platform = [&] {
        TBaseGrid::WndProc(Message);
        return true;
    };
    auto done = [&] {
        FireKeyDown(Key, Shift);
        Message.Result = 0;
        return true;
    };
    // This exit also guarantees firstRow <= lastRow and firstCol <= lastCol, which the std::clamp
    // calls below need.
    if (noCells)
        return platform();
    const bool disjunctRows = MouseActions()->DisjunctRowSelect();
    auto rowRange = [&](int startRow, int newRow) {
        // Rows from where the key started to where it went, across the grid.
        if (disjunctRows && !shift)
            ClearRowSelect();
        // Home goes up and End goes down, hence min and max: Shift+Home from row 8 to row 1
        // selects rows 1 to 8 over the normal columns.
        if (shift) {
            SetSelection(GridRect(firstCol, std::min(startRow, newRow), lastCol, std::max(startRow, newRow)));
        }
        if (disjunctRows)
            SelectionToRowSelect(false);
    };

    if (Key == VK_HOME) {
        if (he == THomeEndAction::heFirstLastCell && !ctrl) {
            MoveColRow(firstCol, firstRow, true, true);
            FocusBaseCell();
            return done();
        }
        if (he == THomeEndAction::heFirstLastRow && !ctrl) {
            if (oneFixedRow)
                return platform();
            // Both are read before the move: start is the far end of the range for Shift, left the
            // scroll position to restore.
            const int start = Row();
            const int left = LeftCol();
            MoveColRow(std::clamp(Col(), firstCol, lastCol), firstRow, !shift, true);
            FocusBaseCell();
            rowRange(start, firstRow);
            FireKeyDown(Key, Shift);
            Message.Result = 0;
            if (rowMode && Navigation()->KeepHorizScroll())
                SetLeftCol(left);
            return true;
        }
        // Ctrl+Home goes to the first row as well. A tab stop column below firstCol, as when none
        // is found, is replaced by firstCol.
        if (he == THomeEndAction::heFirstLastColumn && ctrl) {
            int c = FirstTabStopCol(firstRow);
            if (c < firstCol)
                c = firstCol;
            MoveColRow(c, firstRow, true, true);
            FocusBaseCell();
            SetLeftCol(std::min(FirstNavigableCol(), lastCol));
            return done();
        }
        if (he == THomeEndAction::heFirstLastColumn && !rowMode) {
            if (oneFixedRow)
                return platform();
            if (shift) {
                // Shift+Home selects back to the first normal column of the row, without moving
                // the current cell through MoveColRow.
                SetSelection(GridRect(firstCol, Row(), Col(), Row()));
                RepaintRow(Row());
            } else {
                int c = FirstTabStopCol(Row());
                if (c < firstCol)
                    c = firstCol;
                MoveColRow(c, Row(), true, true);
                FocusBaseCell();
                SetLeftCol(std::min(FirstNavigableCol(), lastCol));
            }
            return done();
        }
        // Combinations not covered by the setting, such as Ctrl+Home with heFirstLastCell, keep
        // the platform's behaviour.
        return false;
    }
    // End
    if (he == THomeEndAction::heFirstLastCell && !ctrl) {
        MoveColRow(lastCol, RowCount() - 1, true, true);
        FocusBaseCell();
        return done();
    }
    if (he == THomeEndAction::heFirstLastRow && !ctrl) {
        if (oneFixedRow)
            return platform();
        const int start = Row();
        const int left = LeftCol();
        MoveColRow(std::clamp(Col(), firstCol, lastCol), lastRow, !shift, true);
        // With footers the last page is set explicitly: 50 rows with 12 visible give top row 38.
        if (FixedFooters() > 0)
            SetTopRow(std::max(FixedRows(), RowCount() - VisibleRowCount()));
        FocusBaseCell();
        rowRange(start, lastRow);
        FireKeyDown(Key, Shift);
        Message.Result = 0;
        if (rowMode && Navigation()->KeepHorizScroll())
            SetLeftCol(left);
        return true;
    }
    if (he == THomeEndAction::heFirstLastColumn && !ctrl && !rowMode) {
        if (oneFixedRow)
            return platform();
        if (shift) {
            // The range stops before the fixed columns on the right. The max keeps it in order
            // when the current column is already past that point.
            SetSelection(GridRect(Col(), Row(), std::max(Col(), ColCount() - FixedRightCols() - 1), Row()));
            RepaintRow(Row());
        } else {
            MoveColRow(lastCol, Row(), true, true);
            FocusBaseCell();
            // Shows the last page of columns: 10 columns with 4 visible give LeftCol 6. If they
            // all fit, the lower limit FixedCols applies.
            SetLeftCol(std::clamp(ColCount() - VisibleColCount(), FixedCols(), lastCol));
        }
        Message.Result = 0;
        FireKeyDown(Key, Shift);
        return true;
    }
    return false;
}

// Arrows over fixed cells inside the grid: true when the key was used here.
bool TLoomStringGrid::SkipFixedCellKeys(WORD &Key, TShiftState Shift)
{
    // Right to left, Left goes to the next column (the one shown on the left).
    const WORD k = NavigationKey(Key);
    // Acts only when the neighbouring cell in the key's direction is fixed; every other move is
    // the platform's. Key is the caller's own variable, and setting it to 0 tells that the key is
    // used up.
    const int c = Col();
    const int r = Row();
    const bool rowMode = Options().Contains(goRowSelect);
    // The handler is called before Key is cleared, so it still hears which key was pressed.
    auto land = [&](int nc, int nr) {
        MoveColRow(nc, nr, !Shift.Contains(ssShift), true);
        FireKeyDown(Key, Shift);
        Key = 0;
        return true;
    };
    switch (k) {
    case VK_LEFT:
        if (c > FixedCols() && IsFixed(c - 1, r)) {
            // With column 1 the first normal one, the current cell in column 5 and columns 4 and 3
            // fixed, the walk lands in column 2.
            for (int x = c - 1; x >= FixedCols(); --x)
                if (!IsFixed(x, r))
                    return land(x, r);
            // No free cell that way: the key is dropped, or the platform would step onto the fixed
            // cell.
            Key = 0;
            return true;
        }
        break;
    case VK_RIGHT: {
        const int limit = ColCount() - FixedRightCols();
        if (c + 1 < limit && IsFixed(c + 1, r)) {
            for (int x = c + 1; x < limit; ++x)
                if (!IsFixed(x, r))
                    return land(x, r);
            Key = 0;
            return true;
        }
        break;
    }
    case VK_UP:
        if (r > FixedRows() && IsFixed(c, r - 1)) {
            // In row mode the whole row is selected, so a single fixed cell does not make the row
            // above unreachable.
            if (rowMode)
                return land(c, r - 1);
            for (int y = r - 1; y >= FixedRows(); --y)
                if (!IsFixed(c, y))
                    return land(c, y);
            Key = 0;
            return true;
        }
        break;
    case VK_DOWN: {
        const int limit = RowCount() - FixedFooters();
        // The test looks at a footer row too, but the walk ends before the footers. From the last
        // normal row a fixed cell below therefore uses the key up without a move.
        if (r < limit && r + 1 < RowCount() && IsFixed(c, r + 1)) {
            if (rowMode && r + 1 < limit)
                return land(c, r + 1);
            for (int y = r + 1; y < limit; ++y)
                if (!IsFixed(c, y))
                    return land(c, y);
            Key = 0;
            return true;
        }
        break;
    }
    default: break;
    }
    return false;
}

// The commands after the platform step; the first matching one runs.
void TLoomStringGrid::KeyCommands(TMessage &Message, WORD Key, TShiftState Shift)
{
    (void)Message;
    // The order matters. With the clipboard short cuts allowed, Ctrl+Insert, Shift+Insert and
    // Shift+Delete are taken here and never reach the row commands on the same keys.
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool shift = Shift.Contains(ssShift);
    const bool alt = Shift.Contains(ssAlt);
    TNavigation *nav = Navigation();
    TMouseActions *ma = MouseActions();
    // Without a handler the command is allowed. A refusal still ends the key, as each branch
    // returns either way.
    auto allowed = [&](const TClipboardEvent &ev) {
        bool allow = true;
        if (ev)
            ev(this, allow);
        return allow;
    };
    if (nav->AllowClipboardShortCuts()) {
        if (ctrl && Key == 'X') {
            if (allowed(OnClipboardCut))
                CutSelectionToClipboard();
            return;
        }
        if (ctrl && Key == 'V') {
            if (allowed(OnClipboardPaste))
                PasteSelectionFromClipboard();
            return;
        }
        if (ctrl && (Key == 'C' || Key == VK_INSERT)) {
            if (allowed(OnClipboardCopy))
                CopySelectionToClipboard();
            return;
        }
        if (shift && Key == VK_INSERT) {
            if (allowed(OnClipboardPaste))
                PasteSelectionFromClipboard();
            return;
        }
        if (shift && Key == VK_DELETE) {
            if (allowed(OnClipboardCut))
                CutSelectionToClipboard();
            return;
        }
    }
    const int normalRows = RowCount() - FixedRows() - FixedFooters();
    if (Key == VK_INSERT && nav->AllowInsertRow() && !ctrl && !shift && !alt) {
        const int r = Row();
        if (!DoCanInsertRow(r))
            return;
        // The filter is off while the row goes in and returns to its former state afterwards, so a
        // grid without a filter does not gain one.
        const bool filter = FilterActive();
        SetFilterActive(false);
        // The row made current in the end: the same index for an insertion before, the next one
        // for an insertion after, or 1 when the grid held nothing but fixed rows.
        int newRow = r;
        int at;
        if (nav->InsertPosition() == pInsertBefore) {
            at = RealRowIndex(r);
            DoInsertRow(at);
        } else if (FixedRowAlways() && FixedRows() == RowCount()) {
            at = RealRowIndex(r);
            DoInsertRow(at);
            newRow = 1;
        } else {
            at = RealRowIndex(r) + 1;
            DoInsertRow(at);
            if (r + 1 < RowCount())
                newRow = r + 1;
        }
        if (OnAutoInsertRow)
            OnAutoInsertRow(this, at);
        SetGridModified(true);
        SetFilterActive(filter);
        // Checked again, since the filter switched back on may leave fewer rows.
        if (newRow >= FixedRows() && newRow < RowCount())
            SetRow(newRow);
        RecalcFooter();
        return;
    }
    if (ctrl && Key == 'A' && (Options().Contains(goRangeSelect) || Options().Contains(goRowSelect))) {
        const int lastCol = ColCount() - FixedRightCols() - 1;
        const int lastRow = RowCount() - FixedFooters() - 1;
        const int firstCol = std::min(FirstNavigableCol(), lastCol);
        // Without a normal row or column there is nothing to select.
        if (lastCol < FixedCols() || lastRow < FixedRows())
            return;
        TGridRect all = GridRect(std::max(firstCol, 0), FixedRows(), lastCol, lastRow);
        // Disjunct row selection keeps its own marks, so each row is marked besides the rectangle
        // set below.
        if (ma->DisjunctRowSelect())
            for (int r = FixedRows(); r <= lastRow; ++r)
                SetRowSelect(r, true);
        AdjustKeySelection(all);
        // The selection alone: a simulated click in the last cell would
        // toggle a check box there.
        SetSelection(all);
        return;
    }
    // Covers Page Up, Page Down, End, Home and the arrows. The platform has already moved the
    // cell, so the marks follow the new position.
    if (Key >= VK_PRIOR && Key <= VK_DOWN && (ma->DisjunctRowSelect() || ma->DisjunctColSelect())) {
        if (ma->DisjunctRowSelect()) {
            // A plain move drops the earlier marks, Ctrl keeps them and adds the current row, and
            // Shift adds the rows of the selection.
            if (!shift && !ctrl)
                ClearRowSelect();
            if (shift) {
                const TGridRect s = Ordered(Selection());
                // Persistent marks are kept by real row and stay with the data when the displayed
                // order changes; the others go by displayed row.
                for (int r = s.Top; r <= s.Bottom; ++r)
                    SetRowSelect(ma->RowSelectPersistent() ? RealRowIndex(r) : r, true);
            } else {
                SetRowSelect(ma->RowSelectPersistent() ? RealRow() : Row(), true);
            }
        }
        if (ma->DisjunctColSelect()) {
            if (!shift && !ctrl)
                ClearColSelect();
            if (shift) {
                const TGridRect s = Ordered(Selection());
                for (int c = s.Left; c <= s.Right; ++c)
                    SetColSelect(c, true);
            } else {
                SetColSelect(Col(), true);
            }
        }
        return;
    }
    if (Key == VK_SPACE && (ma->DisjunctRowSelect() || ma->DisjunctColSelect())) {
        if (ma->DisjunctRowSelect())
            SetRowSelect(Row(), !RowSelect(Row()));
        if (ma->DisjunctColSelect())
            SetColSelect(Col(), !ColSelect(Col()));
        return;
    }
    if (Key == VK_DELETE && nav->AllowDeleteRow() && !alt && normalRows > 0) {
        const bool filter = FilterActive();
        SetFilterActive(false);
        const int rr = RealRow();
        bool can = true;
        if (OnCanDeleteRow)
            OnCanDeleteRow(this, rr, can);
        if (!can) {
            SetFilterActive(filter);
            return;
        }
        DoRemoveRow(rr);
        SetFilterActive(filter);
        BeginCellEdit();
        SetGridModified(true);
        RecalcFooter();
        return;
    }
    // Last, so it runs only when no command has taken the key; WMKeyDown has already set goEditing
    // where its modes ask for it.
    if ((Key == VK_RETURN || Key == VK_F2) && IsEditable(Col(), Row()))
        BeginCellEdit();
}

// ---- the key-down step inside the platform's ----------------------------------------------------------

void TLoomStringGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    // TAB handed back by a closing editor walks on as typed TAB does.
    if (Key == VK_TAB && Options().Contains(goTabs) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl)) {
        TabAdvance(Shift.Contains(ssShift));
        Key = 0;
        return;
    }
    // The cell before the platform moves it. Cursor advance compares with this one, so arriving at
    // an edge does not wrap at once. With 10 columns, Right from 8 stops at 9 and the next press
    // wraps.
    FLastKeyCell = TGridCoord{Col(), Row()};
    const int oldRow = Row();
    // The column direction of an arrow as the cells are laid out.
    const WORD key = NavigationKey(Key);
    // An editor F2 opens keeps its text, the caret at the end.
    FEditByF2 = Key == VK_F2;
    TBaseGrid::KeyDown(Key, Shift);
    FEditByF2 = false;
    // A key handler may have started to close the grid; none of the steps below may touch it then.
    if (Destroying())
        return;
    TNavigation *nav = Navigation();
    const bool ctrl = Shift.Contains(ssCtrl);

    if (ctrl && nav->CursorMoveRows() && (key == VK_DOWN || key == VK_UP)) {
        const TGridRect s = Ordered(Selection());
        const int height = s.Bottom - s.Top + 1;
        if (key == VK_DOWN && s.Bottom < RowCount() - 1) {
            if (height == 1) {
                TBaseGrid::MoveRow(s.Top + 1, s.Top);
                SetRow(s.Top + 1);
            } else {
                // A block moves by taking its neighbour to the other side: for rows 3 to 5 and
                // Down, row 6 goes to 3 and the block becomes 4 to 6. For Up, row 2 goes to 5 and
                // the block becomes 2 to 4.
                TBaseGrid::MoveRow(s.Bottom + 1, s.Top);
                SetSelection(GridRect(FixedCols(), s.Top + 1, ColCount() - 1, s.Bottom + 1));
            }
        } else if (key == VK_UP && s.Top > FixedRows()) {
            if (height == 1) {
                TBaseGrid::MoveRow(s.Top - 1, s.Top);
                SetRow(s.Top - 1);
            } else {
                TBaseGrid::MoveRow(s.Top - 1, s.Bottom);
                SetSelection(GridRect(FixedCols(), s.Top - 1, ColCount() - 1, s.Bottom - 1));
            }
        }
    }

    const TCursorAdvance adv = nav->CursorAdvance();
    if (adv != TCursorAdvance::caDefault && !ctrl) {
        // Snake also changes the line on a wrap: Right at the end of row 4 goes to the start of
        // row 5, otherwise to the start of row 4. On the last normal row it stays in that row.
        const bool snake = adv == TCursorAdvance::caSnake;
        const int lastNormalCol = ColCount() - FixedRightCols() - 1;
        const int lastNormalRow = RowCount() - FixedFooters() - 1;
        // With no normal cell there is no column or row to wrap to.
        if (lastNormalCol >= FixedCols() && lastNormalRow >= FixedRows()) {
            if (key == VK_LEFT && FLastKeyCell.X == FixedCols()) {
                const int r = snake && Row() > FixedRows() ? Row() - 1 : Row();
                MoveColRow(lastNormalCol, r, true, true);
            } else if (key == VK_UP && FLastKeyCell.Y == FixedRows()) {
                const int c = snake && Col() > FixedCols() ? Col() - 1 : Col();
                MoveColRow(c, lastNormalRow, true, true);
            } else if (key == VK_RIGHT && FLastKeyCell.X == ColCount() - 1) {
                const int r = snake && Row() < lastNormalRow ? Row() + 1 : Row();
                MoveColRow(FixedCols(), r, true, true);
            } else if (key == VK_DOWN && FLastKeyCell.Y == RowCount() - 1) {
                const int c = snake && Col() < lastNormalCol ? Col() + 1 : Col();
                MoveColRow(c, FixedRows(), true, true);
            }
        }
    }

    // A disabled row is stepped over in the key's direction; with no
    // enabled row that way the current row stays.
    if (FUseEnabledRows && nav->SkipDisabledRows() && (key == VK_UP || key == VK_DOWN)
        && !RowEnabled(RealRowIndex(Row()))) {
        // The fallback is the row before the key. Down from 4 with rows 5 and 6 disabled goes on
        // to 7; if no enabled row follows, it returns to 4.
        int target = oldRow;
        if (key == VK_UP) {
            for (int r = Row() - 1; r >= FixedRows(); --r)
                if (RowEnabled(RealRowIndex(r))) {
                    target = r;
                    break;
                }
        } else {
            for (int r = Row() + 1; r < RowCount(); ++r)
                if (RowEnabled(RealRowIndex(r))) {
                    target = r;
                    break;
                }
        }
        // The old row may have gone if a handler removed rows during the key.
        if (target >= FixedRows() && target < RowCount())
            MoveColRow(Col(), target, !Shift.Contains(ssShift), true);
    }
    // A synchronised grid takes the new column and row.
    SyncSelection();
}

// ---- the key-up step ---------------------------------------------------------------------------

void TLoomStringGrid::KeyUp(WORD &Key, TShiftState Shift)
{
    // A copy, because the platform step takes Key by reference and may change it.
    const WORD key = Key;
    if (key == VK_PRIOR || key == VK_NEXT || key == VK_END || IsArrow(key) || key == VK_INSERT || key == VK_DELETE)
        FSearchInc.clear();
    // ToggleDisjunctCells needs the selection from before the platform step to take its marks off
    // again.
    const TGridRect before = Ordered(Selection());
    TBaseGrid::KeyUp(Key, Shift);
    if (Destroying())
        return;
    const bool tabWalk = key == VK_TAB && Options().Contains(goTabs);
    // Cells that react to clicks are left out, so that Space and Enter keep working on them
    // instead of going to an editor.
    if (Navigation()->AlwaysEdit() && (IsArrow(key) || tabWalk) && !IsClickableCell(RealCol(), Row())
        && IsEditable(Col(), Row()))
        ShowInplaceEdit();
    if (IsArrow(key) || key == VK_TAB) {
        const TGridRect s = Selection();
        // Reports only what WMKeyDown has not reported yet, as both keep FMoveSelection up to
        // date.
        if (s != FMoveSelection) {
            SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
            FMoveSelection = s;
        }
    }
    if (MouseActions()->DisjunctCellSelect() && !Options().Contains(goEditing))
        ToggleDisjunctCells(Shift, before);
    if (key == VK_SPACE && MouseActions()->DisjunctCellSelect() && !Options().Contains(goEditing)) {
        // In a merged cell the mark belongs to the base cell; a fixed one is never marked by
        // Space.
        const TPoint b = BaseCell(Col(), Row());
        if (!IsFixed(b.X, b.Y)) {
            bool can = true;
            if (OnSelectCell)
                OnSelectCell(this, b.X, b.Y, can);
            if (can) {
                // Ctrl+Space flips this cell and keeps the other marks, while Space alone starts
                // over with this cell.
                if (Shift.Contains(ssCtrl)) {
                    SetSelectedCells(b.X, b.Y, !GetSelectedCells(b.X, b.Y));
                } else {
                    ClearSelectedCells();
                    SetSelectedCells(b.X, b.Y, true);
                }
                // A larger selection is marked along with it. The base cell is skipped, or a mark
                // just taken off with Ctrl would come straight back.
                const TGridRect s = Ordered(Selection());
                if (s.Left != s.Right || s.Top != s.Bottom)
                    for (int c = s.Left; c <= s.Right; ++c)
                        for (int r = s.Top; r <= s.Bottom; ++r)
                            if (c != b.X || r != b.Y)
                                SetSelectedCells(c, r, true);
            }
        }
        RepaintCell(Col(), Row());
    }
}

void TLoomStringGrid::ToggleDisjunctCells(TShiftState Shift, const TGridRect &Before)
{
    // Before has to be in order, as KeyUp passes it. With Shift the marks of the old range go
    // first, then the present range is marked, so a range that shrinks loses the cells left
    // behind. The current cell itself is not marked here.
    if (!Shift.Contains(ssShift))
        return;
    for (int c = Before.Left; c <= Before.Right; ++c)
        for (int r = Before.Top; r <= Before.Bottom; ++r)
            if (GetSelectedCells(c, r))
                SetSelectedCells(c, r, false);
    const TGridRect s = Ordered(Selection());
    for (int c = s.Left; c <= s.Right; ++c)
        for (int r = s.Top; r <= s.Bottom; ++r)
            if (c != Col() || r != Row())
                SetSelectedCells(c, r, true);
}

// ---- clipboard -----------------------------------------------------------------------------------

// Copy, cut and paste live in loom_string_grid_clipboard.cpp.
