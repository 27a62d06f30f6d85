// TLoomStringGrid: the left and right mouse buttons. A press decides what it
// starts from where it lands (a header, a check box, a radio group, a rating,
// a fixed cell shown as a button, a plain cell) and from the grid's settings;
// the release finishes what the press started (a sizing, an enhanced move,
// a check-box release event, a sort click). The platform grid's own press
// and release (plain and range selection, border sizing, moving, the editor
// of goEditing) run where the steps say so.

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/grid/inplace_edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool IsRadioGroup(TCellType t) { return t == ctRadio; }
bool IsCheckOrRadio(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox
           || t == ctTriStateCheckBox || t == ctRadioButton;
}

} // namespace

// ---- message entry ---------------------------------------------------------------------------

bool TLoomStringGrid::MouseWndProc(TMessage &Message)
{
    if (Destroying())
        return false;
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        WMLButtonDown(Message);
        return true;
    case WM_LBUTTONUP:
        WMLButtonUp(Message);
        return true;
    case WM_LBUTTONDBLCLK:
        WMLButtonDblClk(Message);
        return true;
    case WM_RBUTTONDOWN:
        WMRButtonDown(Message);
        return true;
    case WM_RBUTTONUP:
        WMRButtonUp(Message);
        return true;
    case WM_MOUSEWHEEL:
        return WMMouseWheel(Message);
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        return true;
    case WM_TIMER:
        if (FHintTimerID != 0 && Message.WParam == FHintTimerID) {
            KillTimer(FHintTimerID);
            FHintTimerID = 0;
            ShowCellHint();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TLoomStringGrid::PlatformMessage(TMessage &Message) { TBaseGrid::WndProc(Message); }

TShiftState TLoomStringGrid::KeyShiftState() const
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

// ---- left press ------------------------------------------------------------------------------

void TLoomStringGrid::WMLButtonDown(TMessage &Message)
{
    const int x = GET_X_LPARAM(Message.LParam);
    const int y = GET_Y_LPARAM(Message.LParam);
    TShiftState keys;
    if (Message.WParam & MK_SHIFT)
        keys << ssShift;
    if (Message.WParam & MK_CONTROL)
        keys << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        keys << ssAlt;

    FDoOnClick = true;
    FMouseDownMove = true;
    FMouseKeepDown = true;
    FEnhMoveEnded = false;
    FSpinUpClick = false;
    FSpinDnClick = false;
    int ACol = -1;
    int ARow = -1;
    MouseToCell(x, y, ACol, ARow);
    // A press away from the cell a special editor is open on leaves it
    // (the grid takes the keyboard next): its value is asked about first,
    // as every other way out of the cell asks. A refused value keeps the
    // cell, and the editor keeps the keyboard; the press does nothing else.
    if (PressLeavesSpecialEditor(ACol, ARow)) {
        if (!ValidateLeavingEditor()) {
            FDoOnClick = false;
            FMouseDownMove = false;
            FMouseKeepDown = false;
            Message.Result = 1;
            return;
        }
        HideInplaceEdit();
        FLeftSpecialByPress = true;
    }
    struct TPressEnd
    {
        bool &Left;
        ~TPressEnd() { Left = false; }
    } pressEnd{FLeftSpecialByPress};
    FPressSelection = Selection();
    CancelCellHint();
    // A press takes a balloon down; it shows again on another cell.
    StopBalloonTimer(FBalloonShowTimer);
    BalloonPop();

    // The resizer corner of the selection starts a resize drag, whatever the cell.
    if (InSelectionResizer(x, y)) {
        StartSelectionResize(Message, x, y);
        Message.Result = 1;
        return;
    }

    // A press that starts editing only inside the selection (range select and edit).
    if (Options().Contains(goEditing) && MouseActions()->RangeSelectAndEdit()) {
        const TGridRect s = Selection();
        const bool inside = ACol >= s.Left && ACol < s.Right && ARow >= s.Top && ARow < s.Bottom;
        if (!inside)
            SetOptions(Options() - goEditing);
    }

    if (ACol >= 0 && ARow >= 0 && OnCanClickCell) {
        bool allow = true;
        OnCanClickCell(this, ARow, ACol, allow);
        if (!allow)
            return;
    }

    if (FMouseSelectMode == msResize) {
        StartSelectionResize(Message, x, y);
        return;
    }

    // Prepare a normal press.
    // A plain press on a normal cell starts a new disjunct cell list; Ctrl
    // (without Shift or Alt) adds to it.
    if (MouseActions()->DisjunctCellSelect() && !(keys.Contains(ssCtrl) && !keys.Contains(ssShift) && !keys.Contains(ssAlt))
        && ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount() && !IsFixed(ACol, ARow)
        && ACol >= FixedCols() && ARow >= FixedRows()) {
        ClearSelectedCells();
        Invalidate();
    }
    Movecell = -1;
    FMoveColInd = -1;
    FMoveRowInd = -1;
    FSelectionClick = false;
    FPushedCellButton = TPoint(-1, -1);
    FOldTopRow = TopRow();
    FOldKeepLeftCol = LeftCol();
    {
        // The cell left of and above the press: the one whose right (bottom)
        // border a sizing press grabs.
        const int dx = 5;
        const int dy = 4;
        int cc = -1;
        int rr = -1;
        if (ARow == 0)
            MouseToCell(x - dx, y, cc, rr);
        else if (ACol == 0)
            MouseToCell(x, y - dy, cc, rr);
        else
            MouseToCell(x - dx, y - dy, cc, rr);
        Colclicked = cc;
        Rowclicked = rr;
        if (cc >= 0 && rr >= 0) {
            Colclickedsize = ColWidths(cc);
            Rowclickedsize = RowHeights(rr);
        }
    }
    Clickposx = x;
    Clickposy = y;

    // Outside the cells: no cell action.
    if (ACol < 0 || ARow < 0) {
        HideInplaceEdit();
        if (!FFixedRowAlways)
            PlatformMessage(Message);
        return;
    }

    // A merged area acts as its base cell.
    const int pressedCol = ACol;
    {
        const TPoint b = BaseCell(RealColIndex(ACol), ARow);
        const int d = DisplColIndex(b.X);
        if (d >= 0 && !IsHiddenColumn(b.X)) {
            ACol = d;
            ARow = b.Y;
        }
    }
    // A drag of a fixed column's or row's border (the move over it armed it).
    if (StartFixedSizing(x, y))
        return;

    const int RCol = RealColIndex(ACol);
    const TRect cellR = CellRect(ACol, ARow);
    const bool stdFixed = ACol < FixedCols() || ARow < FixedRows();
    const bool fixed = stdFixed || IsFixed(ACol, ARow);
    const bool extraFixed = fixed && !stdFixed;
    if (fixed)
        HideInplaceEdit();

    // A node in a header row stands for every group: its glyph expands them
    // all when it shows contracted, else contracts them all.
    const bool headerNode = ARow < FixedRows() && RCol == 0 && IsNode(ARow) && InNodeGlyph(ARow, x);
    if (headerNode && MouseActions()->NodeAllExpandContract()) {
        const bool contracted = GetNodeState(ARow);
        if (contracted)
            ExpandAll();
        else
            ContractAll();
        if (TCellGraphic *header = NodeGraphic(ARow))
            header->SetCellBoolean(!contracted);
        RepaintCell(ACol, ARow);
    }

    // Fixed cells shown as buttons look pressed until the release.
    if (fixed && !headerNode && FFixedAsButtons && Options().Contains(goFixedVertLine)
        && Options().Contains(goFixedHorzLine)) {
        FPushedCellButton = TPoint(ACol, ARow);
        FFixedCellPushed = true;
        RepaintCell(ACol, ARow);
    }

    const TCellType ctype = GetCellType(RCol, ARow);
    // A cell button is pushed by a press inside it and clicked on release.
    if ((ctype == ctButton || ctype == ctBitButton) && !fixed) {
        HideInplaceEdit();
        if (InCellButton(ACol, ARow, x, y)) {
            if (ACol != Col() || ARow != Row())
                MoveColRow(ACol, ARow, true, true);
            PushButton(ACol, ARow, true);
            FPushedCellButton = TPoint(ACol, ARow);
            if (OnClickCell)
                OnClickCell(this, ARow, ACol);
            return;
        }
    }
    // An expand glyph is pushed like a cell button; the release toggles it.
    if (HasExpand(RCol, ARow)) {
        HideInplaceEdit();
        if (!fixed && (ACol != Col() || ARow != Row()))
            MoveColRow(ACol, ARow, true, true);
        if (InExpandGlyph(ACol, ARow, x, y)) {
            PushButton(ACol, ARow, true);
            FPushedCellButton = TPoint(ACol, ARow);
            if (OnClickCell)
                OnClickCell(this, ARow, ACol);
            return;
        }
    }
    // An always-visible spin button: which half the press hit.
    if (ControlLook()->SpinButtonsAlwaysVisible() && HasSpinEdit(RCol, ARow) && x > cellR.Right - 18) {
        if (y > cellR.Top + (cellR.Bottom - cellR.Top) / 2)
            FSpinDnClick = true;
        else
            FSpinUpClick = true;
        // The always-visible button steps the value by one at once, as the
        // spin editor's own button would.
        if (IsEditable(ACol, ARow)) {
            TEditorType editor = FDefaultEditor;
            DoGetEditorType(RCol, ARow, editor);
            const bool up = FSpinUpClick;
            if (editor == edSpinEdit) {
                const QString text = Cells(RCol, ARow).trimmed();
                bool ok = false;
                const int v = text.isEmpty() ? 0 : text.toInt(&ok);
                if (ok || text.isEmpty()) {
                    const int next = up ? (v < INT_MAX ? v + 1 : v) : (v > INT_MIN ? v - 1 : v);
                    SetInts(RCol, ARow, next);
                    if (OnSpinClick)
                        OnSpinClick(this, ACol, ARow, next, up);
                }
            } else if (editor == edFloatSpinEdit
                       && (Cells(RCol, ARow).trimmed().isEmpty()
                           || gridtext::ClassifyNumber(Cells(RCol, ARow).trimmed()) != 2)) {
                const double next = Floats(RCol, ARow) + (up ? 1.0 : -1.0);
                SetFloats(RCol, ARow, next);
                if (OnFloatSpinClick)
                    OnFloatSpinClick(this, ACol, ARow, next, up);
            } else if (editor == edDateSpinEdit || editor == edTimeSpinEdit) {
                double next = 0;
                // An editor still open on another cell keeps its own value:
                // it is stored before this cell is stepped.
                if (ACol != Col() || ARow != Row())
                    HideInplaceEdit();
                TCellEditorSet *set = CellEditors();
                if (set && set->StepSpinCell(editor, RCol, ARow, up, next)) {
                    RepaintCell(ACol, ARow);
                    const auto &event = editor == edDateSpinEdit ? OnDateSpinClick : OnTimeSpinClick;
                    if (event)
                        event(this, ACol, ARow, next, up);
                }
            }
        }
    }
    // Radio groups choose an item where they are hit.
    if (IsRadioGroup(ctype) && (IsEditable(ACol, ARow) || ControlLook()->RadioAlwaysActive())) {
        HideInplaceEdit();
        RadioGroupClick(ACol, ARow, x - cellR.Left, y - cellR.Top);
        if (CanFocus())
            SetFocus();
        return;
    }
    // A press on the selection (or, without enhanced moves, on a header) of a
    // grid that starts drags arms one: a move of more than 3 pixels with the
    // button down starts it, a release without one selects the cell.
    if (DragDropSettings()->OleDropSource() && !Options().Contains(goEditing) && ctype != ctButton
        && ctype != ctBitButton && !IsCheckOrRadio(ctype) && ACol >= FixedCols()
        && (IsSelected(ACol, ARow) || (ARow < FixedRows() && !FEnhRowColMove))
        && !(ARow < FixedRows() && (MouseActions()->ColSelect() || MouseActions()->AllSelect()))
        && (!Options().Contains(goColSizing) || (x - cellR.Left > 3 && cellR.Right - x > 3))) {
        if (CanFocus())
            SetFocus();
        if (OnMouseDown) {
            // One key at most, the strongest: Alt, else Shift, else Ctrl.
            TShiftState one;
            if (keys.Contains(ssAlt))
                one << ssAlt;
            else if (keys.Contains(ssShift))
                one << ssShift;
            else if (keys.Contains(ssCtrl))
                one << ssCtrl;
            OnMouseDown(this, mbLeft, one, x, y);
        }
        FSelectionClick = true;
        if (OnClickCell)
            OnClickCell(this, ARow, ACol);
        return;
    }
    // Ratings take half points, 9 pixels per half point.
    if (ctype == ctRating && IsEditable(ACol, ARow)) {
        HideInplaceEdit();
        const int dx = x - cellR.Left;
        double rate = std::trunc(double(dx) / 9.0) / 2.0;
        if (QueryRatingChange(ACol, ARow, rate)) {
            SetFloats(RCol, ARow, rate);
            RepaintCell(ACol, ARow);
        }
        return;
    }

    // A merged cell is selected by its base cell.
    if (pressedCol != ACol || cellR.Top != CellRect(pressedCol, ARow).Top) {
        if (IsMergedCell(RCol, ARow) && !fixed && !OnMouseDown && !cellR.IsEmpty())
            Message.LParam = MAKELPARAM(cellR.Left + 2, cellR.Top + 2);
    }

    if (Colclicked >= 0 && Rowclicked >= 0) {
        const TRect cr = CellRect(Colclicked, Rowclicked);
        Clickposdx = Clickposx - cr.Right;
        Clickposdy = Clickposy - cr.Bottom;
    } else {
        Clickposdx = Clickposx;
        Clickposdy = Clickposy;
    }

    // Disjunct rows and columns: what the release will add or take away.
    if (DisjunctPress(Message, ACol, ARow, keys))
        return;

    // Anchors and CONTROL tags in the cell text.
    if (CellTextPress(ACol, ARow, x, y))
        return;

    // Whole-grid, row and column selection from the fixed cells.
    if (ACol < FixedCols() && ARow < FixedRows() && MouseActions()->AllSelect()
        && Options().Contains(goRangeSelect) && FMouseSelectMode == msAll) {
        if (CanFocus())
            SetFocus();
        TGridRect all{FixedCols(), FixedRows(), ColCount() - 1, std::max(FixedRows(), RowCount() - 1)};
        SetSelection(all);
        FSelHidden = false;
        DoSelectionChanged(all.Left, all.Top, all.Right, all.Bottom);
        return;
    }
    if (ACol < FixedCols() && ARow >= FixedRows() && MouseActions()->RowSelect() && FMouseSelectMode == msRow) {
        if (CanFocus())
            SetFocus();
        const int top = keys.Contains(ssShift) ? std::min(ARow, FPressSelection.Top) : ARow;
        const int bottom = keys.Contains(ssShift) ? std::max(ARow, FPressSelection.Top) : ARow;
        const TGridRect r{FixedCols(), top, ColCount() - 1, bottom};
        SetSelection(r);
        FSelHidden = false;
        FMouseSelectStart = ARow;
        DoSelectionChanged(r.Left, r.Top, r.Right, r.Bottom);
        return;
    }
    if (ARow < FixedRows() && ACol >= FixedCols() && MouseActions()->ColSelect() && Options().Contains(goRangeSelect)
        && FMouseSelectMode == msColumn) {
        if (CanFocus())
            SetFocus();
        int left = ACol, right = ACol;
        if (keys.Contains(ssShift)) {
            if (ACol < FPressSelection.Left)
                right = FPressSelection.Right;
            else
                left = FPressSelection.Left;
        }
        const TGridRect r{left, FixedRows(), right, std::max(FixedRows(), RowCount() - 1)};
        SetSelection(r);
        FSelHidden = false;
        FMouseSelectStart = ACol;
        DoSelectionChanged(r.Left, r.Top, r.Right, r.Bottom);
        return;
    }

    if (ARow < FixedRows() && ACol >= FixedCols())
        Movecell = ACol;
    else if (ACol < FixedCols() && ARow >= FixedRows())
        Movecell = ARow;
    MoveOfsX = x - cellR.Left;
    MoveOfsY = y - cellR.Top;

    bool canEdit = Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit();
    CanEditCellQuery(RCol, ARow, canEdit);

    // Check boxes and radio buttons toggle on the press.
    if (ARow < RowCount() && ACol < ColCount() && (canEdit || ControlLook()->CheckAlwaysActive())
        && IsCheckOrRadio(ctype) && IsInCheckBox(RCol, ARow, x, y)) {
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
        bool toggled = false;
        if (ctype == ctRadioButton) {
            toggled = !IsRadioButtonChecked(RCol, ARow);
            ToggleRadioButton(RCol, ARow, true);
            if (OnRadioButtonClick)
                OnRadioButtonClick(this, RCol, ARow);
        } else {
            toggled = ToggleAtCell(RCol, ARow, true);
        }
        if (toggled && ShowModified()->Enabled()) {
            SetRowModified(RealRowIndex(ARow), true);
            RepaintCell(0, ARow);
        }
        bool state = false;
        GetCheckBoxState(RCol, ARow, state);
        if (!Navigation()->AlwaysEdit() && !fixed && (ACol != Col() || ARow != Row()))
            MoveColRow(ACol, ARow, true, true);
        // The real column, as for Space: one kind of index for every toggle.
        if (toggled && ctype != ctRadioButton)
            NotifyCheckBoxClick(RCol, ARow, state);
        RepaintCell(ACol, ARow);
        if (fixed && toggled && MouseActions()->CheckAllCheck() && ctype != ctRadioButton) {
            for (int r = FixedRows(); r < RowCount() - FixedFooters(); ++r)
                if (HasCheckBox(RCol, r))
                    SetCheckBoxState(RCol, r, state);
            Invalidate();
        }
        if (OnMouseDown)
            OnMouseDown(this, mbLeft, KeyShiftState(), x, y);
        Click();
        return;
    }

    const bool dropDown = ControlLook()->DropDownAlwaysVisible() && !fixed && HasComboBox(RCol, ARow);
    const bool editable = canEdit || (MouseActions()->EditOnDblClickOnly() && dropDown);
    if (!fixed && editable && (MouseActions()->DirectEdit() || dropDown)) {
        HideInplaceEdit();
        if (CanFocus())
            SetFocus();
    }
    const TGridRect sel = Selection();
    const bool inSelection =
        sel.Left == sel.Right && sel.Top == sel.Bottom && sel.Left == ACol && sel.Top == ARow;
    bool forceSelecting = false;
    if (!inSelection && MouseActions()->RangeSelectAndEdit() && !fixed && !canEdit) {
        SetOptions(Options() - goEditing);
        forceSelecting = true;
    }

    if (extraFixed) {
        const bool footerRow = FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow
                               && ARow == RowCount() - 1;
        if (!footerRow && OnClickCell)
            OnClickCell(this, ARow, ACol);
        return;
    }

    // The platform press: plain and range selection, sizing, moving, editor.
    if (!FSelHidden) {
        // A press on a cell the grid shows only in part scrolls it into view
        // (the row or column just past the visible ones, or the left column
        // while the grid is scrolled to the right); measured before the
        // press, which does that scrolling.
        const int oldTop = TopRow();
        const bool pastEdge = ARow == TopRow() + VisibleRowCount() || ACol == LeftCol() + VisibleColCount()
                              || (ACol == LeftCol() && LeftCol() > FixedCols());
        // A row-select press puts the current cell in the first column, which
        // would scroll the grid back to the left; the user asked to keep the
        // columns where they are.
        const bool keepLeft = Options().Contains(goRowSelect) && Navigation()->KeepHorizScroll();
        const int oldLeft = LeftCol();
        if (keepLeft)
            StartUpdate();
        const bool always = Navigation()->AlwaysEdit();
        Navigation()->SetAlwaysEdit(false);
        try {
            PlatformMessage(Message);
        } catch (...) {
            Navigation()->SetAlwaysEdit(always);
            if (keepLeft)
                FUpdateCount = std::max(0, FUpdateCount - 1);
            throw;
        }
        Navigation()->SetAlwaysEdit(always);
        if (keepLeft) {
            if (!Destroying() && LeftCol() != oldLeft && oldLeft >= FixedCols() && oldLeft < ColCount())
                SetLeftCol(oldLeft);
            FUpdateCount = std::max(0, FUpdateCount - 1);
        }
        if (Destroying())
            return;
        if (GridState() == gsSelecting && pastEdge && MouseActions()->NoAutoRangeScroll())
            SetGridState(gsNormal);
        // The rows stay where the user saw them; the release ends the press
        // at once, so that the pointer resting there starts no range drag.
        if (TopRow() != oldTop && MouseActions()->NoScrollOnPartialRow()) {
            SetTopRow(oldTop);
            Perform(WM_LBUTTONUP, 0, 0);
            if (Destroying())
                return;
        }
    }

    // A press on a header border is a sizing press, not a click on the cell.
    const bool borderPress = ARow < FixedRows() && Options().Contains(goColSizing)
                             && (x - cellR.Left < 4 || cellR.Right - x < 4);
    if (!borderPress && OnClickCell)
        OnClickCell(this, ARow, ACol);
    if (OnCellValidate) {
        FEntered = false;
        BeginCellEdit();
    }

    // Direct editing opens the editor on the pressed cell at once.
    if (!fixed && editable && (MouseActions()->DirectEdit() || dropDown) && x - cellR.Left >= 4
        && cellR.Right - x >= 4 && !IsClickableCell(RCol, ARow)) {
        if (MouseActions()->EditOnDblClickOnly() && dropDown && !Options().Contains(goEditing)) {
            SetOptions(Options() + goEditing);
            if (CanFocus())
                SetFocus();
        }
        bool allow = true;
        if (ARow != Row() && OnRowChanging)
            OnRowChanging(this, Row(), ARow, allow);
        if (ACol != Col() && OnColChanging)
            OnColChanging(this, Col(), ACol, allow);
        if ((ARow != Row() || ACol != Col()) && OnCellChanging)
            OnCellChanging(this, Row(), Col(), ARow, ACol, allow);
        if (allow) {
            if (ACol != Col() || ARow != Row())
                MoveColRow(ACol, ARow, true, true);
            BeginCellEdit();
            ShowInplaceEdit();
        }
    }
    if (forceSelecting)
        SetGridState(gsSelecting);
}

// ---- the dynamic press and release (inside the platform's) ------------------------------------

void TLoomStringGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    // Only with caret positioning does the editor a press opens put its caret
    // under the pointer; otherwise a flag left over from a plain click would
    // move the caret of an edit that typing starts later.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && MouseActions()->CaretPositioning())
        FLButFlg = true;

    if (Button == mbLeft && !Shift.Contains(ssDouble) && MouseActions()->RangeSelectAndEdit()
        && !MouseActions()->EditOnDblClickOnly() && c >= 0 && r >= 0) {
        if (c == Col() && r == Row() && !Options().Contains(goEditing) && IsEditable(c, r)) {
            SetOptions(Options() + goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            ShowInplaceEdit();
            return;
        }
        if ((c != Col() || r != Row()) && Shift.Contains(ssShift) && Options().Contains(goEditing)) {
            SetOptions(Options() - goEditing);
            TBaseGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
    }

    // A press on a node's glyph opens or closes the node and does nothing else.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && GridHasNodes() && NodeGlyphPress(c, r, X))
        return;

    // The drop-down button at the right of a hover-covered header cell.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && c >= 0 && r >= 0 && ControlLook()->FixedDropDownButton()) {
        const bool inRow = r < FixedRows(), inCol = c < FixedCols();
        const bool covered = (FHoverFixedCells == hfAll && (inRow || inCol))
                             || (FHoverFixedCells == hfFixedRows && inRow)
                             || (FHoverFixedCells == hfFixedColumns && inCol);
        const TRect R = CellRect(c, r);
        const int right = Options().Contains(goColSizing) ? R.Right - 2 : R.Right;
        if (covered && X > R.Right - 16 && X < right) {
            HandleFixedDropDownPress(c, r);
            return;
        }
    }

    TBaseGrid::MouseDown(Button, Shift, X, Y);
    if (Destroying() || Shift.Contains(ssDouble))
        return;

    // Fixed cells edited by a click.
    if (c >= 0 && r >= 0) {
        const TFixedCellEdit rowEdit = MouseActions()->FixedRowsEdit();
        const TFixedCellEdit colEdit = MouseActions()->FixedColsEdit();
        const bool inFixedRow = r < FixedRows();
        const bool inFixedCol = c < FixedCols();
        if (Button == mbLeft && ((inFixedRow && rowEdit == fceLeftClick) || (inFixedCol && colEdit == fceLeftClick))) {
            const TRect R = CellRect(c, r);
            const bool sizing = (inFixedRow && Options().Contains(goColSizing))
                                || (inFixedCol && Options().Contains(goRowSizing));
            if (!sizing || (X >= R.Left + 4 && X < R.Right - 4 && Y >= R.Top + 4 && Y < R.Bottom - 4)) {
                SetGridState(gsNormal);
                ShowFixedCellEditor(c, r);
            }
            return;
        }
        if (Button == mbRight
            && ((inFixedRow && rowEdit == fceRightClick) || (inFixedCol && colEdit == fceRightClick))) {
            ShowFixedCellEditor(c, r);
            return;
        }
    }

    if (Button == mbLeft)
        SyncSelection();
}

void TLoomStringGrid::HandleFixedDropDownPress(int ACol, int ARow)
{
    if (!FFixedDropDownMenu && !OnFixedDropDownClick)
        return;
    TPopupMenu *menu = FFixedDropDownMenu;
    if (menu)
        menu->SetTag(ACol);
    bool keepHighlighted = false;
    if (OnFixedDropDownClick)
        OnFixedDropDownClick(this, ACol, ARow, menu, keepHighlighted);
    if (!menu)
        return;
    // The cell keeps its hover look while its menu is open.
    SetHoverFixedCell(ACol, ARow);
    RepaintCell(ACol, ARow);
    const TRect R = CellRect(ACol, ARow);
    // Under the cell's drop-down button, wherever the cell shows.
    const TRect at = ClientRectToScreen(TRect(R.Right - 16, R.Bottom, R.Right, R.Bottom));
    menu->Popup(at.Left, at.Top);
    if (!keepHighlighted) {
        SetHoverFixedCell(-1, -1);
        RepaintCell(ACol, ARow);
    }
}

void TLoomStringGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A sizing drag released outside the cells sizes nothing.
    if ((GridState() == gsColSizing && X > ClientRect().Width())
        || (GridState() == gsRowSizing && Y > ClientRect().Height())) {
        SetGridState(gsNormal);
        Invalidate();
        return;
    }
    if (Button == mbLeft)
        FilterDropDownRelease(X, Y);
    if (Button == mbLeft && MouseActions()->DisjunctCellSelect() && !DisjunctCellRelease(Shift, X, Y))
        return;
    TBaseGrid::MouseUp(Button, Shift, X, Y);
}

// ---- left release ----------------------------------------------------------------------------

void TLoomStringGrid::WMLButtonUp(TMessage &Message)
{
    const int x = GET_X_LPARAM(Message.LParam);
    const int y = GET_Y_LPARAM(Message.LParam);
    // A release without a press of ours (the press went to another window,
    // or the grid was busy) still ends whatever state the grid is in.
    const bool pressed = FMouseKeepDown;
    ColMoveFlg = false;
    ColSizeFlg = false;
    FMouseKeepDown = false;
    FMouseSelectMode = msNormal;
    FMouseDownMove = false;
    FMouseSelectStart = -1;
    HideMoveArrows();

    int ACol = -1;
    int ARow = -1;
    MouseToCell(x, y, ACol, ARow);

    if (FCtrlDown) {
        FCtrlDown = false;
        const int d = DisplColIndex(FCtrlXY.X);
        if (d >= 0 && d < ColCount() && FCtrlXY.Y >= 0 && FCtrlXY.Y < RowCount())
            RepaintCell(d, FCtrlXY.Y);
    }
    // The end of a drag of a fixed column's or row's border.
    bool fixedSized = false;
    if (FSizingFixed || FSizingFixedR) {
        EndFixedSizing(x, y);
        fixedSized = true;
    }
    // A pushed cell button comes up; released over itself it is clicked.
    if (!FFixedCellPushed && FPushedCellButton.X >= 0) {
        const TPoint p = FPushedCellButton;
        FPushedCellButton = TPoint(-1, -1);
        if (p.X < ColCount() && p.Y < RowCount()) {
            PushButton(p.X, p.Y, false);
            if (HasExpand(RealColIndex(p.X), p.Y)) {
                // The glyph toggles whether or not the cell is editable.
                if (ACol == p.X && ARow == p.Y && InExpandGlyph(ACol, ARow, x, y))
                    DoExpandClick(p.X, p.Y, ToggleExpand(RealColIndex(p.X), p.Y));
                return;
            }
            const bool enabled = ControlLook()->NoDisabledButtonLook() || IsEditable(p.X, p.Y);
            if (enabled && ACol == p.X && ARow == p.Y && InCellButton(ACol, ARow, x, y))
                DoButtonClick(RealColIndex(p.X), p.Y);
            return;
        }
    }
    // A fixed cell shown as a button comes up again and is clicked.
    if (FFixedCellPushed) {
        FFixedCellPushed = false;
        const TPoint p = FPushedCellButton;
        FPushedCellButton = TPoint(-1, -1);
        if (p.X >= 0 && p.Y >= 0 && p.X < ColCount() && p.Y < RowCount()) {
            RepaintCell(p.X, p.Y);
            if (ACol == p.X && ARow == p.Y)
                DoButtonClick(p.X, p.Y);
        }
    }
    HideSizeHint();

    const bool colSizingRelease = GridState() == gsColSizing;
    if (OnClick && FDoOnClick && ACol >= 0 && ARow >= 0 && (ACol < FixedCols() || ARow < FixedRows())
        && !(ARow < FixedRows() && colSizingRelease))
        OnClick(this);
    FDoOnClick = false;

    // An armed drag that never started.
    if (FSelectionClick && OleArmedRelease(x, y, ACol, ARow))
        return;
    // Disjunct rows and columns take the selection the press and drag made.
    const bool rowDeselected = pressed ? DisjunctRelease(ACol, ARow) : false;
    FDeselectState = false;
    FMouseDownClear = false;

    // The end of an enhanced column or row move: the move happens here.
    bool moved = false;
    if ((GridState() == gsColMoving || GridState() == gsRowMoving) && FEnhRowColMove) {
        const bool cols = GridState() == gsColMoving;
        KillTimer(1);
        SetGridState(gsNormal);
        DoEndBlockFocus(ACol, ARow);
        ViewportCursorReset();
        const bool allowed = FMoveAllowed;
        FMoveAllowed = true;
        if (allowed && Movecell >= 0) {
            if (cols && ACol >= FixedCols() && ACol < ColCount() && ACol != Movecell && Movecell < ColCount()) {
                MoveColumn(Movecell, ACol);
                moved = true;
            } else if (!cols && ARow >= FixedRows() && ARow < RowCount() && ARow != Movecell
                       && Movecell < RowCount()) {
                MoveRow(Movecell, ARow);
                moved = true;
            }
        }
        Invalidate();
        // Only a header that was dragged ended a move; a plain header click
        // (goColMoving on, no movement) may still sort.
        FEnhMoveEnded = FMoveColInd >= 0 || FMoveRowInd >= 0;
    }

    const bool sizingRelease = GridState() == gsColSizing || GridState() == gsRowSizing;
    const TGridRect before = Selection();
    PlatformMessage(Message);
    if (Destroying())
        return;
    if (rowDeselected)
        FSelChange = false;
    if (GridState() == gsSelecting)
        SetGridState(gsNormal);
    if (sizingRelease || fixedSized)
        ColSizeFlg = true;
    // A resize of the selection by its corner ends: the cells taken along at
    // the press are pasted over the new range when the grid allows editing.
    if (FMouseResize) {
        FMouseResize = false;
        const TGridRect now = Selection();
        if (OnSelectionResize)
            OnSelectionResize(this, FDropSelection, now);
        // An editing grid, also one whose current cell switched editing off.
        if (Options().Contains(goEditing) || FEditDisable)
            PasteSelectionFromClipboard();
        if (OnSelectionResized)
            OnSelectionResized(this, FDropSelection, Selection());
        Invalidate();
    }
    // A click on the row of an expanded group's node (not on its glyph
    // column) selects the group; after the platform's release, which would
    // stretch a range from the pressed cell to the release point.
    if (pressed && !sizingRelease && !moved && ACol > 0 && ARow >= FixedRows() && ACol < ColCount()
        && ARow < RowCount() && Grouping()->AutoSelectGroup() && IsNode(ARow) && !GetNodeState(ARow))
        SelectGroup(ARow);
    const TGridRect after = Selection();
    if (!(after == before) || (pressed && !(after == FPressSelection)))
        DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);

    if (moved || ColMoveFlg || ColSizeFlg || ACol < 0 || ARow < 0 || !pressed)
        return;

    const int RCol = RealColIndex(ACol);
    if (ACol >= FixedCols()) {
        const TCellType t = GetCellType(RCol, ARow);
        if (IsCheckOrRadio(t) && t != ctRadioButton && OnCheckBoxMouseUp) {
            bool state = false;
            GetCheckBoxState(RCol, ARow, state);
            OnCheckBoxMouseUp(this, RCol, ARow, state);
        } else if (t == ctRadio && OnRadioMouseUp) {
            const TCellGraphic *g = GetCellGraphic(RCol, ARow);
            OnRadioMouseUp(this, RCol, ARow, g ? g->CellIndex() : -1);
        }
    }
    SortClick(ACol, ARow, x, y);
}

void TLoomStringGrid::SelectGroup(int ANode)
{
    // The group's last row in sight: nested groups that are contracted keep
    // rows of the span out of sight.
    const int last = GroupLastShownRow(ANode);
    if (MouseActions()->DisjunctRowSelect()) {
        // The rows of the group join the selected rows; the node row keeps
        // whatever the click made of it.
        for (int r = ANode + 1; r <= last; ++r)
            SetRowSelect(r, true);
        Invalidate();
        return;
    }
    const int right = std::max(FixedCols(), ColCount() - 1 - FFixedRightCols);
    SetSelection(TGridRect{FixedCols(), ANode, right, std::max(ANode, last)});
}

bool TLoomStringGrid::SortClick(int ACol, int ARow, int X, int Y)
{
    if (FDblClk) {
        // The release of a double click that sized a column is no sort click.
        FDblClk = false;
        return false;
    }
    const TRect R = CellRect(ACol, ARow);
    if (ARow == 0 && Options().Contains(goColSizing) && (X - R.Left < 4 || R.Right - X < 4))
        return false;
    int pc = -1;
    int pr = -1;
    MouseToCell(Clickposx, Clickposy, pc, pr);
    const int RCol = RealColIndex(ACol);
    // The drop-down button of a header, or its filter button, is no sort click.
    if (R.Right - X < 16
        && ((ControlLook()->FixedDropDownButton() && DoCanShowFixedDropDown(ACol, ARow))
            || BuildFilterList(RCol)))
        return false;
    if (ARow != FSortSettings->Row() || pr != FSortSettings->Row() || FixedRows() < 1 || !FSortSettings->Show()
        || FEnhMoveEnded || RowCount() <= 2 || IsInCheckBox(RCol, ARow, X, Y) || ACol < FixedCols())
        return false;
    bool doSort = !IsIgnoredColumn(RCol);
    if (OnCanSort)
        OnCanSort(this, RCol, doSort);
    if (!doSort) {
        RepaintCell(ACol, FSortSettings->Row());
        return false;
    }
    // Moving the current row after the sort must not scroll a row-select
    // grid back to its first column when the user asked to keep it.
    const int keepLeft = LeftCol();
    HeaderSortClick(RCol);
    if (Options().Contains(goRowSelect) && Navigation()->KeepHorizScroll() && LeftCol() != keepLeft
        && keepLeft >= FixedCols() && keepLeft < ColCount())
        SetLeftCol(keepLeft);
    if (FControlList->Count() > 0)
        CellControlsUpdate(false);
    DoClickSort(FSortSettings->Column());
    Invalidate();
    return true;
}

// ---- double click -------------------------------------------------------------------------------

void TLoomStringGrid::WMLButtonDblClk(TMessage &Message)
{
    const int x = GET_X_LPARAM(Message.LParam);
    const int y = GET_Y_LPARAM(Message.LParam);
    // The second press of a double click: its release is this press's.
    FMouseKeepDown = true;
    int ACol = -1;
    int ARow = -1;
    MouseToCell(x, y, ACol, ARow);
    if (MouseActions()->RangeSelectAndEdit() && !IsClickableCell(RealColIndex(ACol), ARow))
        FForceSel = true;
    struct TForceOff
    {
        bool &f;
        ~TForceOff() { f = false; }
    } forceOff{FForceSel};

    if (ACol < 0) {
        if (FFixedRowAlways || ColCount() == 0) {
            PlatformMessage(Message);
            return;
        }
        // Right of the last column: the header border of the last column.
        ACol = ColCount() - 1;
        ARow = 0;
    }
    if (ARow < 0) {
        PlatformMessage(Message);
        return;
    }

    if (ARow < FixedRows() && Options().Contains(goColSizing) && MouseActions()->AutoSizeColOnDblClick()) {
        const TRect R = CellRect(ACol, ARow);
        int sized = -1;
        if (x - R.Left <= 3 && x >= R.Left - 3 && ACol - 1 >= FixedCols())
            sized = ACol - 1;
        else if (R.Right - x <= 3 && x <= R.Right + 3 && ACol >= FixedCols())
            sized = ACol;
        if (sized >= 0) {
            FDblClk = true;
            bool allow = true;
            if (OnColumnSize)
                OnColumnSize(this, sized, allow);
            if (allow) {
                AutoSizeCol(sized);
                if (OnEndColumnSize)
                    OnEndColumnSize(this, sized);
            }
            FForceSel = false;
            PlatformMessage(Message);
            return;
        }
    }

    const int RCol = RealColIndex(ACol);
    if (ACol >= ColCount() || ARow >= RowCount()) {
        PlatformMessage(Message);
        return;
    }
    if (IsClickableCell(RCol, ARow)) {
        PlatformMessage(Message);
        return;
    }
    PlatformMessage(Message);
    if (Destroying())
        return;
    if (OnDblClickCell)
        OnDblClickCell(this, ARow, ACol);
    if (ACol >= ColCount() || ARow >= RowCount())
        return;

    if (MouseActions()->EditOnDblClickOnly()) {
        const bool keep = MouseActions()->RangeSelectAndEdit();
        MouseActions()->SetRangeSelectAndEdit(true);
        if (IsEditable(ACol, ARow)) {
            SetOptions(Options() + goEditing);
            FOldCol = ACol;
            FOldRow = ARow;
            ShowInplaceEdit();
        }
        MouseActions()->SetRangeSelectAndEdit(keep);
    } else if (MouseActions()->RangeSelectAndEdit() && IsEditable(ACol, ARow)) {
        SetOptions(Options() + goEditing);
        const TPoint b = BaseCell(RCol, ARow);
        const TRect br = CellRect(DisplColIndex(b.X), b.Y);
        MouseDown(mbLeft, TShiftState(), br.Left + 4, br.Top + 4);
    }
    FForceSel = false;
    if ((ARow < FixedRows() && MouseActions()->FixedRowsEdit() == fceDblClick)
        || (ACol < FixedCols() && MouseActions()->FixedColsEdit() == fceDblClick))
        ShowFixedCellEditor(ACol, ARow);
}

// ---- right button ----------------------------------------------------------------------------

void TLoomStringGrid::WMRButtonDown(TMessage &Message)
{
    const int x = GET_X_LPARAM(Message.LParam);
    const int y = GET_Y_LPARAM(Message.LParam);
    PlatformMessage(Message);
    if (Destroying())
        return;
    int ACol = -1;
    int ARow = -1;
    MouseToCell(x, y, ACol, ARow);
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    const int RCol = RealColIndex(ACol);
    const bool listedCell = MouseActions()->DisjunctCellSelect() && GetSelectedCells(ACol, ARow);
    if (MouseActions()->SelectOnRightClick() && !IsFixed(ACol, ARow) && ACol >= FixedCols() && ARow >= FixedRows()
        && GridState() == gsNormal && !listedCell) {
        // Focusing or clicking the row would scroll a row-select grid back to
        // its first column; the user may have asked to keep it.
        const int keepLeft = LeftCol();
        if (!IsClickableCell(RCol, ARow) && OnRightClickCell) {
            if (ACol != Col() || ARow != Row())
                FocusCell(ACol, ARow);
        } else if (!OnRightClickCell) {
            // Without a handler of its own the right press is a left click at
            // the point, with all of a left click's effects (OnClickCell, a
            // check box's toggle, a cell button's push...): those live in the
            // left press and release, not only in the platform's MouseDown.
            const LPARAM at = MAKELPARAM(x, y);
            Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
            if (Destroying())
                return;
            Perform(WM_LBUTTONUP, 0, at);
            if (Destroying())
                return;
        }
        if (ACol < ColCount() && ARow < RowCount()) {
            if (IsSelected(ACol, ARow)) {
                bool can = true;
                if (OnSelectCell)
                    OnSelectCell(this, ACol, ARow, can);
            } else {
                const TPoint b = BaseCell(RCol, ARow);
                const int d = DisplColIndex(b.X);
                if (d >= 0 && d < ColCount() && b.Y < RowCount())
                    MoveColRow(d, b.Y, true, true);
            }
        }
        if (Options().Contains(goRowSelect) && Navigation()->KeepHorizScroll() && LeftCol() != keepLeft
            && keepLeft >= FixedCols() && keepLeft < ColCount())
            SetLeftCol(keepLeft);
        // Disjunct rows: Ctrl flips the row; a right press inside a multi-row
        // selection that has a popup menu keeps it for the menu; otherwise
        // the row alone is selected.
        if (MouseActions()->DisjunctRowSelect() && ARow < RowCount()) {
            const int rr = MouseActions()->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
            const bool ctrl = GetKeyState(VK_CONTROL) < 0;
            if (ctrl || MouseActions()->DisjunctRowSelectNoCtrl()) {
                SetRowSelect(rr, !RowSelect(rr));
            } else if (RowSelectCount() > 1 && PopupMenu()) {
                if (!RowSelect(rr)) {
                    ClearRowSelect();
                    SetRowSelect(rr, true);
                }
            } else {
                ClearRowSelect();
                SetRowSelect(rr, true);
            }
        }
    }
    if (OnRightClickCell)
        OnRightClickCell(this, ARow, ACol);
    // A link cell opens on a left click; the right click edits its text.
    if (FURLShow && FURLEdit && !Destroying() && ACol < ColCount() && ARow < RowCount()
        && ACol >= FixedCols() && ARow >= FixedRows() && gridtext::IsURL(Cells(RCol, ARow))) {
        if (ACol != Col() || ARow != Row())
            MoveColRow(ACol, ARow, true, true);
        if (Col() == ACol && Row() == ARow)
            ShowEditor();
    }
}

void TLoomStringGrid::WMRButtonUp(TMessage &Message)
{
    // The right button must not end or disturb an enhanced move in progress.
    if ((GridState() == gsColMoving || GridState() == gsRowMoving) && FEnhRowColMove) {
        Message.Result = 0;
        return;
    }
    PlatformMessage(Message);
}

// ---- fixed-cell editors --------------------------------------------------------------------------

TWinControl *TLoomStringGrid::FixedCellEditor() const
{
    if (FFixedEdit && FFixedEdit->Visible())
        return FFixedEdit;
    if (FFixedCombo && FFixedCombo->Visible())
        return FFixedCombo;
    return nullptr;
}

bool TLoomStringGrid::EndFixedCellEdit(bool Store)
{
    TWinControl *ed = FixedCellEditor();
    if (!ed)
        return true;
    const int c = FFixedColEdit;
    const int r = FFixedRowEdit;
    QString value = ed == FFixedEdit ? FFixedEdit->Text() : FFixedCombo->Text();
    if (Store && c >= 0 && r >= 0 && c < ColCount() && r < RowCount()) {
        bool valid = true;
        if (OnCellValidate)
            OnCellValidate(this, RealColIndex(c), r, value, valid);
        if (!valid) {
            // The editor stays with the focus on the header it edits.
            if (ed->CanFocus() && !ed->Focused())
                ed->SetFocus();
            return false;
        }
        if (OnEditingDone)
            OnEditingDone(this);
        SetCells(RealColIndex(c), r, value);
    }
    FFixedColEdit = FFixedRowEdit = -1;
    ed->Hide();
    if (CanFocus() && !Destroying())
        SetFocus();
    return true;
}

void TLoomStringGrid::ShowFixedCellEditor(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    if (!EndFixedCellEdit(true))
        return;
    bool canEdit = true;
    DoCanEditCell(RealColIndex(ACol), ARow, canEdit);
    if (!canEdit)
        return;
    FFixedColEdit = ACol;
    FFixedRowEdit = ARow;
    // A fixed column edits with the column editor, a fixed row (and the
    // corner, which belongs to both) with the row editor.
    const bool inFixedRow = ARow < FixedRows();
    const TFixedCellEditor kind =
        inFixedRow ? MouseActions()->FixedRowsEditor() : MouseActions()->FixedColsEditor();
    TStringList items;
    items.Assign(MouseActions()->FixedComboValues());
    bool allow = true;
    DoFixedEdit(ACol, ARow, allow);
    if (OnFixedEdit)
        OnFixedEdit(this, ACol, ARow, kind, &items);
    TRect R = CellRect(ACol, ARow);
    R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    const QString text = Cells(RealColIndex(ACol), ARow);
    auto keyHandler = [this](TObject *, WORD &Key, TShiftState) {
        if (Key == VK_RETURN) {
            Key = 0;
            EndFixedCellEdit(true);
        } else if (Key == VK_ESCAPE) {
            Key = 0;
            EndFixedCellEdit(false);
        }
    };
    if (kind == fceEdit) {
        if (!FFixedEdit) {
            FFixedEdit = new TEdit(this);
            FFixedEdit->SetParent(this);
            FFixedEdit->OnKeyDown = keyHandler;
            FFixedEdit->OnExit = [this](TObject *) { EndFixedCellEdit(true); };
            FFixedEdit->OnChange = [this](TObject *) {
                if (OnEditChange && FFixedColEdit >= 0)
                    OnEditChange(this, FFixedColEdit, FFixedRowEdit, FFixedEdit->Text());
            };
        }
        FFixedEdit->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        FFixedEdit->SetText(text);
        FFixedEdit->Show();
        FFixedEdit->BringToFront();
        if (FFixedEdit->CanFocus())
            FFixedEdit->SetFocus();
    } else {
        if (!FFixedCombo) {
            FFixedCombo = new TComboBox(this);
            FFixedCombo->SetParent(this);
            FFixedCombo->OnKeyDown = keyHandler;
            FFixedCombo->OnExit = [this](TObject *) { EndFixedCellEdit(true); };
            FFixedCombo->OnChange = [this](TObject *) {
                if (OnEditChange && FFixedColEdit >= 0)
                    OnEditChange(this, FFixedColEdit, FFixedRowEdit, FFixedCombo->Text());
            };
        }
        FFixedCombo->SetStyle(kind == fceComboList ? csDropDownList : csDropDown);
        FFixedCombo->Items()->Assign(&items);
        FFixedCombo->SetBounds(R.Left - 1, R.Top - 1, R.Width() + 1, R.Height());
        const int at = items.IndexOf(text);
        FFixedCombo->SetItemIndex(at);
        if (kind != fceComboList || at >= 0)
            FFixedCombo->SetText(text);
        FFixedCombo->Show();
        FFixedCombo->BringToFront();
        if (FFixedCombo->CanFocus())
            FFixedCombo->SetFocus();
    }
}

// ---- radio groups ---------------------------------------------------------------------------

void TLoomStringGrid::RadioGroupClick(int ACol, int ARow, int XOffset, int YOffset)
{
    const int RCol = RealColIndex(ACol);
    TCellGraphic *g = GetCellGraphic(RCol, ARow);
    if (!g || g->CellType() != ctRadio || !g->CellBitmap())
        return;
    const auto *items = static_cast<const TStrings *>(g->CellBitmap());
    if (!IsFixed(ACol, ARow) && (ACol != Col() || ARow != Row()))
        MoveColRow(ACol, ARow, true, true);
    TCanvas &c = *Canvas();
    c.Font()->Assign(*Font());
    const TGridControlStyle style = ControlLook()->ControlStyle();
    const int glyph = style == TGridControlStyle::csClassic || style == TGridControlStyle::csFlat
                          ? ControlLook()->RadioSize()
                          : 16;
    const bool horizontal = g->CellBoolean();
    const int itemHeight = std::max(glyph, c.TextHeight(QStringLiteral("gh")));
    int end = 0;
    for (int i = 0; i < items->Count(); ++i) {
        const int prev = end;
        end = horizontal ? end + c.TextWidth(items->Get(i)) + glyph : end + itemHeight;
        const int at = horizontal ? XOffset : YOffset;
        if (prev < at && at < end) {
            if (g->CellIndex() != -1)
                g->SetCellIndex(i);
            else
                SetCells(RCol, ARow, items->Get(i));
            RepaintCell(ACol, ARow);
            if (OnRadioClick)
                OnRadioClick(this, ACol, ARow, i);
            return;
        }
    }
}
