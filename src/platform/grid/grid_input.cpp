// TCustomGrid: messages, keys, mouse (selection, sizing, moving) and wheel.

#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/inplace_edit.h"

#include <QPaintEvent>

#include <algorithm>
#include <cstdlib>

namespace {
// The timer that scrolls while a drag (selection or move) leaves the cells.
constexpr UINT_PTR ScrollTimer = 1;
// A timer tick moves a drag by at most one cell per axis, so this interval sets how fast the grid
// scrolls while the pointer rests outside the cells.
constexpr int ScrollTimerInterval = 60;
} // namespace

// ---- messages ---------------------------------------------------------------------------

void TCustomGrid::Dispatch(TMessage &m)
{
    // A case that returns has dealt with the message completely; one that breaks goes on to the
    // inherited Dispatch at the end. Cases that call the inherited Dispatch themselves do it
    // first, so their own steps work on the state it leaves.
    switch (m.Msg) {
    case WM_PAINT: {
        // The Qt event behind the message decides the path: a paint event of the viewport draws
        // the cells, another event gets Qt's default handling, and with no event at all the
        // message becomes a plain Repaint.
        QEvent *e = TakeNativeEvent(m);
        if (e && e->type() == QEvent::Paint && FGridWidget->IsViewportEvent(e)) {
            PaintViewport(e);
            return;
        }
        if (e) {
            FGridWidget->CallDefault(e); // the border around the cells
            return;
        }
        Repaint();
        return;
    }
    case WM_GETDLGCODE:
        WMGetDlgCode(m);
        return;
    case WM_CHAR:
        WMChar(m);
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(m);
        Relayout();
        UpdateScrollRange();
        InvalidateDrawInfo();
        // The editor follows the current cell as after any layout change: when
        // code moved the current cell, what was typed is stored in its own cell
        // first instead of the editor sliding over a cell it does not edit.
        if (FInplaceEdit && FInplaceEdit->Visible() && FInplaceCol >= 0)
            UpdateEdit();
        return;
    case WM_SETFOCUS: {
        TCustomControl::Dispatch(m);
        const auto from = reinterpret_cast<HWND>(m.WParam);
        // WParam is the window that lost the focus. When that is the grid's own editor, the focus
        // only moved within the grid, so neither the selection nor the editor is refreshed.
        if (!FInplaceEdit || from != FInplaceEdit->Handle()) {
            InvalidateRect(Selection());
            UpdateEdit();
        }
        return;
    }
    case WM_KILLFOCUS: {
        TCustomControl::Dispatch(m);
        // A drag does not outlive the focus (a window popping up takes the
        // mouse too); the focus going to the grid's own editor is no loss.
        const auto to = reinterpret_cast<HWND>(m.WParam);
        if (!FInplaceEdit || to != FInplaceEdit->Handle())
            CancelMode();
        InvalidateRect(Selection());
        return;
    }
    case WM_HSCROLL:
        HandleScrollMessage(m, SB_HORZ);
        return;
    case WM_VSCROLL:
        HandleScrollMessage(m, SB_VERT);
        return;
    case WM_TIMER:
        // Timers with another id are not the grid's and go on to the inherited Dispatch.
        if (m.WParam == ScrollTimer) {
            TimedScroll();
            return;
        }
        break;
    case WM_SETREDRAW:
        // What changed while updates were off was not painted, so switching them back on repaints
        // the whole grid.
        FGridWidget->setUpdatesEnabled(m.WParam != 0);
        if (m.WParam != 0)
            InvalidateGrid();
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        CancelMode();
        // This breaks instead of returning, so the base class can end its own modes as well.
        break;
    case CM_FONTCHANGED:
        TCustomControl::Dispatch(m);
        InvalidateGrid();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(m);
}

void TCustomGrid::DefaultHandler(TMessage &m)
{
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // The keys are the grid's alone: the scroll area underneath would
        // scroll by itself on the arrows and page keys.
        TakeNativeEvent(m);
        return;
    default:
        TCustomControl::DefaultHandler(m);
        return;
    }
}

void TCustomGrid::WMGetDlgCode(TMessage &m)
{
    // The arrows are wanted in every case. With goRowSelect nothing more is added, even if goTabs
    // or goEditing is set; without it, goTabs and goEditing together give arrows, Tab and
    // characters.
    m.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goRowSelect))
        return;
    if (FOptions.Contains(goTabs))
        m.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing))
        m.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMChar(TMessage &m)
{
    const char16_t ch = char16_t(m.WParam);
    // 8 is Backspace and 127 is Delete. Other control characters, such as Enter (13) and Escape
    // (27), do not open the editor here and take the inherited way.
    if (FOptions.Contains(goEditing) && (ch == 8 || (ch >= 32 && ch != 127))) {
        // A typed character opens the editor with itself; the grid's own
        // KeyPress sees it through the editor.
        TakeNativeEvent(m);
        ShowEditorChar(QChar(ch));
        return;
    }
    TCustomControl::Dispatch(m);
}

void TCustomGrid::CancelMode()
{
    // A cancelled drag changes no size and moves no column or row: MouseUp chooses its work by
    // FGridState, which is gsNormal again by then. With no drag running there is nothing to stop
    // or repaint.
    if (FGridState == gsNormal)
        return;
    KillTimer(ScrollTimer);
    FGridState = gsNormal;
    InvalidateGrid();
}

// ---- keys ---------------------------------------------------------------------------------

void TCustomGrid::KeyDown(WORD &key, TShiftState shift)
{
    // The key is passed by reference, so the inherited handling can set it to 0 to swallow it. A
    // key refused by CanGridAcceptKey is zeroed too, and 0 ends the method before anything moves.
    TCustomControl::KeyDown(key, shift);
    if (!CanGridAcceptKey(key, shift))
        key = 0;
    if (key == 0)
        return;
    const TGridDrawInfo di = DrawInfo();
    // A page is one less than the number of whole cells shown, so one cell stays in view as a
    // landmark: with rows 5 to 14 visible, pageHeight is 9 and row 14 becomes the top row. The
    // minimum of 1 keeps the page keys moving when at most one cell fits.
    const int pageWidth = std::max(di.Horz.LastFullVisibleCell - FTopLeft.X, 1);
    const int pageHeight = std::max(di.Vert.LastFullVisibleCell - FTopLeft.Y, 1);
    const bool rowSelect = FOptions.Contains(goRowSelect);
    // The switches below only note where the current cell and the top left cell should go. They
    // may overshoot the grid freely, since both are clamped before anything is moved.
    TGridCoord newCurrent = FCurrent;
    TGridCoord newTopLeft = FTopLeft;
    // The arrows move on the screen: right to left, Left goes to the next column.
    const WORD navKey = NavigationKey(key);
    if (shift.Contains(ssCtrl)) {
        // Ctrl with Up or Down scrolls the view by one row and leaves the current cell alone. Ctrl
        // with the page keys does the opposite: it moves the current cell to the first or last
        // whole row shown without asking for a scroll.
        switch (navKey) {
        case VK_UP: --newTopLeft.Y; break;
        case VK_DOWN: ++newTopLeft.Y; break;
        case VK_LEFT:
            if (!rowSelect) {
                newCurrent.X -= pageWidth;
                newTopLeft.X -= pageWidth;
            }
            break;
        case VK_RIGHT:
            if (!rowSelect) {
                newCurrent.X += pageWidth;
                newTopLeft.X += pageWidth;
            }
            break;
        case VK_PRIOR: newCurrent.Y = FTopLeft.Y; break;
        case VK_NEXT: newCurrent.Y = di.Vert.LastFullVisibleCell; break;
        case VK_HOME: newCurrent = TGridCoord{FFixedCols, FFixedRows}; break;
        case VK_END: newCurrent = TGridCoord{FColCount - 1, FRowCount - 1}; break;
        default: break;
        }
    } else {
        switch (navKey) {
        case VK_UP: --newCurrent.Y; break;
        case VK_DOWN: ++newCurrent.Y; break;
        case VK_LEFT:
            // With goRowSelect a single column cannot be chosen, so Left and Right scroll the view
            // sideways instead of moving the current cell.
            if (rowSelect)
                --newTopLeft.X;
            else
                --newCurrent.X;
            break;
        case VK_RIGHT:
            if (rowSelect)
                ++newTopLeft.X;
            else
                ++newCurrent.X;
            break;
        case VK_NEXT:
            // View and current cell move by the same amount, so the current row keeps its place on
            // the screen unless one of them is clamped at an end of the grid.
            newCurrent.Y += pageHeight;
            newTopLeft.Y += pageHeight;
            break;
        case VK_PRIOR:
            newCurrent.Y -= pageHeight;
            newTopLeft.Y -= pageHeight;
            break;
        case VK_HOME:
            if (rowSelect)
                newCurrent.Y = FFixedRows;
            else
                newCurrent.X = FFixedCols;
            break;
        case VK_END:
            if (rowSelect)
                newCurrent.Y = FRowCount - 1;
            else
                newCurrent.X = FColCount - 1;
            break;
        case VK_TAB:
            if (!shift.Contains(ssAlt)) {
                // One cell on, wrapping into the next (previous) row and round
                // the whole grid; the anchor always follows.
                if (shift.Contains(ssShift)) {
                    // With 4 columns and 1 fixed column and row, Shift+Tab from column 1, row 3
                    // gives column 3, row 2; from column 1, row 1 it wraps to the last cell of the
                    // grid.
                    --newCurrent.X;
                    if (newCurrent.X < FFixedCols) {
                        newCurrent.X = FColCount - 1;
                        --newCurrent.Y;
                        if (newCurrent.Y < FFixedRows)
                            newCurrent.Y = FRowCount - 1;
                    }
                    // Shift only gave the direction here. Left in the set, it would make the
                    // FocusCell call at the end extend the selection instead of moving it.
                    shift = TShiftState();
                } else {
                    ++newCurrent.X;
                    if (newCurrent.X >= FColCount) {
                        newCurrent.X = FFixedCols;
                        ++newCurrent.Y;
                        if (newCurrent.Y >= FRowCount)
                            newCurrent.Y = FFixedRows;
                    }
                }
            }
            break;
        case VK_F2:
            // F2 and Escape leave both wanted positions as they were, so the code after the switch
            // moves nothing for them.
            SetEditorMode(true);
            break;
        case VK_ESCAPE:
            EditorKeyEscape();
            break;
        default:
            break;
        }
    }
    const TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, di);
    // std::clamp needs a lower bound that is not above the upper one. The inner std::max ensures
    // this when maxTopLeft comes out smaller than the number of fixed cells.
    newTopLeft.X = std::clamp(newTopLeft.X, FFixedCols, std::max(FFixedCols, maxTopLeft.X));
    newTopLeft.Y = std::clamp(newTopLeft.Y, FFixedRows, std::max(FFixedRows, maxTopLeft.Y));
    if (newTopLeft != FTopLeft)
        MoveTopLeft(newTopLeft.X, newTopLeft.Y);
    // The current cell never enters the fixed cells. The bounds are valid only while the grid has
    // at least one column and one row beyond the fixed ones.
    newCurrent.X = std::clamp(newCurrent.X, FFixedCols, FColCount - 1);
    newCurrent.Y = std::clamp(newCurrent.Y, FFixedRows, FRowCount - 1);
    // Without Shift the last argument is true and the anchor goes along with the current cell;
    // with Shift it is false, which leaves a range between the two.
    if (newCurrent != FCurrent)
        FocusCell(newCurrent.X, newCurrent.Y, !shift.Contains(ssShift));
}

void TCustomGrid::KeyPress(QChar &key)
{
    TCustomControl::KeyPress(key);
    // Enter (13) toggles the editor. The inherited call comes first, so a key changed there is no
    // longer seen as Enter, and the key is cleared afterwards so that the caller does not use it
    // again. With goAlwaysShowEditor there is nothing to toggle and Enter passes through.
    if (key.unicode() == 13 && !FOptions.Contains(goAlwaysShowEditor)) {
        if (FEditorMode)
            HideEditor();
        else
            ShowEditor();
        key = QChar();
    }
}

void TCustomGrid::KeyUp(WORD &key, TShiftState shift) { TCustomControl::KeyUp(key, shift); }

// ---- mouse ------------------------------------------------------------------------------

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // At design time the grid does not take the focus. Otherwise, if it is not the form's active
    // control after SetFocus, the capture is given up and the click selects nothing and starts no
    // drag.
    if (!HasState(csDesigning)) {
        if (CanFocus() && !Focused())
            SetFocus();
        if (GetParentForm() && !IsActiveControl()) {
            SetMouseCapture(false);
            return;
        }
    }
    // The second press of a double click starts neither a selection nor a drag, but it still
    // reaches the inherited MouseDown below.
    if (button == mbLeft && shift.Contains(ssDouble)) {
        DblClick();
    } else if (button == mbLeft) {
        TGridDrawInfo di = DrawInfo();
        // Borders are tested before cells because their grab zone overlaps the cells next to them.
        // The call writes straight into the drag fields, so a hit starts the sizing at once; it
        // needs no scroll timer and skips the inherited MouseDown.
        CalcSizingState(x, y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, di);
        if (FGridState != gsNormal) {
            InvalidateGrid();
            return;
        }
        const TGridCoord hit = CalcCoordFromPoint(x, y, di);
        if (hit.X >= FFixedCols && hit.Y >= FFixedRows) {
            if (FOptions.Contains(goEditing)) {
                // In an editing grid the first click makes a cell current and a click on the
                // current cell opens the editor. Dragging selects no range there, so Click is
                // called now and not in MouseUp.
                if (hit == FCurrent) {
                    ShowEditor();
                } else {
                    MoveCurrent(hit.X, hit.Y, true, true);
                    UpdateEdit();
                }
                Click();
            } else {
                // MouseMove and the timer extend the selection from here on by moving the anchor,
                // while the current cell stays. With Shift the press itself already moves only the
                // anchor.
                FGridState = gsSelecting;
                SetTimer(ScrollTimer, ScrollTimerInterval);
                if (shift.Contains(ssShift))
                    MoveAnchor(hit);
                else
                    MoveCurrent(hit.X, hit.Y, true, true);
            }
        } else if (FOptions.Contains(goRowMoving) && hit.X >= 0 && hit.X < FFixedCols && hit.Y >= FFixedRows) {
            FMoveIndex = hit.Y;
            FMovePos = FMoveIndex;
            // BeginRowDrag gets both indices by reference and may change them. If it returns
            // false, the state stays gsNormal and no drag starts.
            if (BeginRowDrag(FMoveIndex, FMovePos, TPoint(x, y))) {
                FGridState = gsRowMoving;
                SetTimer(ScrollTimer, ScrollTimerInterval);
                InvalidateGrid();
            }
        } else if (FOptions.Contains(goColMoving) && hit.Y >= 0 && hit.Y < FFixedRows && hit.X >= FFixedCols) {
            // Columns are dragged by the fixed rows, just as rows are by the fixed columns. The
            // corner where both meet fits neither condition, so a press there drags nothing.
            FMoveIndex = hit.X;
            FMovePos = FMoveIndex;
            if (BeginColumnDrag(FMoveIndex, FMovePos, TPoint(x, y))) {
                FGridState = gsColMoving;
                SetTimer(ScrollTimer, ScrollTimerInterval);
                InvalidateGrid();
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbLeft)
        NoteEditorClick();
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    // A timer tick brings no mouse position, so TimedScroll reads the last one from here.
    FLastMouse = TPoint(x, y);
    const TGridDrawInfo di = DrawInfo();
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord hit = CalcCoordFromPoint(x, y, di);
        // The extra 1 lets the selection reach a cell that is only partly shown at the right or
        // bottom. Comparing with FAnchor skips moves that stay inside one cell.
        if (hit.X >= FFixedCols && hit.Y >= FFixedRows && hit.X <= di.Horz.LastFullVisibleCell + 1
            && hit.Y <= di.Vert.LastFullVisibleCell + 1 && hit != FAnchor)
            MoveAnchor(hit);
        break;
    }
    case gsColMoving:
        MoveAndScroll(x, CalcCoordFromPoint(x, y, di).X, true);
        break;
    case gsRowMoving:
        MoveAndScroll(y, CalcCoordFromPoint(x, y, di).Y, false);
        break;
    case gsColSizing:
    case gsRowSizing: {
        // Only the strips under the old and the new line repaint: a drag
        // across a wide table must not repaint every cell on every move.
        const int old = FSizingPos;
        // FSizingOfs is the distance from the pointer to the line at the press, so the line does
        // not jump to the pointer: a line at 100 grabbed at 98 gives 2, and moving to 120 puts it
        // at 122.
        FSizingPos = (FGridState == gsRowSizing ? y : x) + FSizingOfs;
        if (old != FSizingPos && FGridWidget->isVisible()) {
            QWidget *vp = FGridWidget->viewport();
            for (int pos : {old, FSizingPos}) {
                if (FGridState == gsColSizing)
                    InvalidateClientRect(TRect(pos - 1, 0, pos + 2, vp->height()));
                else
                    InvalidateClientRect(TRect(0, pos - 1, vp->width(), pos + 2));
            }
        }
        break;
    }
    default:
        UpdateSizingCursor(x, y);
        break;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TCustomGrid::UpdateSizingCursor(int x, int y)
{
    TGridState state = gsNormal;
    int index = -1;
    int pos = 0;
    int ofs = 0;
    // The results go into local variables, because the fields FSizingPos and FSizingOfs belong to
    // a drag and mere hovering must not change them.
    TGridDrawInfo di = DrawInfo();
    CalcSizingState(x, y, state, index, pos, ofs, di);
    QWidget *vp = FGridWidget->viewport();
    if (state == gsColSizing || state == gsRowSizing) {
        vp->setCursor(state == gsColSizing ? Qt::SplitHCursor : Qt::SplitVCursor);
        FSizingCursor = true;
    } else if (FSizingCursor) {
        // The cursor is reset only if it was set here, so a cursor from elsewhere is not removed
        // on every mouse move.
        vp->unsetCursor();
        FSizingCursor = false;
    }
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The state returns to gsNormal on every way out, an exception included, but only when the
    // method ends. The hooks, Click and the inherited MouseUp therefore still see the state of the
    // drag.
    struct TNormal
    {
        TGridState &state;
        ~TNormal() { state = gsNormal; }
    } normal{FGridState};
    switch (FGridState) {
    case gsSelecting:
        // The release point is handled as one last move while the state is still gsSelecting, so
        // the selection ends under the pointer.
        MouseMove(shift, x, y);
        KillTimer(ScrollTimer);
        UpdateEdit();
        Click();
        break;
    case gsColSizing:
    case gsRowSizing: {
        const bool cols = FGridState == gsColSizing;
        const TGridDrawInfo di = DrawInfo();
        const TGridAxisDrawInfo &a = cols ? di.Horz : di.Vert;
        // The new size is the distance from the start of the sized cell to the line. With a fixed
        // boundary of 50, line width 1, first cell 3 and cells 64 wide, cell 5 starts at 50 + 65 +
        // 65 = 180, so a line dropped at 260 gives 80.
        int start = a.FixedBoundary;
        for (int i = a.FirstGridCell; i < FSizingIndex; ++i)
            start += Extent(cols, i) + a.EffectiveLineWidth;
        const int newSize = FSizingPos - start;
        InvalidateGrid();
        // A line dropped at or before the start of the cell leaves the old size. The index needs
        // its check because CalcSizingState can return the cell after the last whole one, which
        // need not exist.
        if (newSize > 1 && FSizingIndex >= 0 && FSizingIndex < (cols ? FColCount : FRowCount)) {
            if (cols)
                SetColWidths(FSizingIndex, newSize);
            else
                SetRowHeights(FSizingIndex, newSize);
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        const bool cols = FGridState == gsColMoving;
        KillTimer(ScrollTimer);
        InvalidateGrid();
        const TPoint pt(x, y);
        const bool accept = cols ? EndColumnDrag(FMoveIndex, FMovePos, pt) : EndRowDrag(FMoveIndex, FMovePos, pt);
        // The indices are copied only after the end hook, which may have changed them by
        // reference. The fields are cleared before MoveColumn or MoveRow, so code run by these
        // finds no pending drag.
        const int from = FMoveIndex;
        const int to = FMovePos;
        FMoveIndex = -1;
        FMovePos = -1;
        if (accept && from != to && from >= 0 && to >= 0) {
            if (cols)
                MoveColumn(from, to);
            else
                MoveRow(from, to);
        }
        UpdateEdit();
        break;
    }
    default:
        UpdateEdit();
        break;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::MoveAndScroll(int mouse, int cellHit, bool horz)
{
    const TGridDrawInfo di = DrawInfo();
    const TGridAxisDrawInfo &a = horz ? di.Horz : di.Vert;
    int target = FMovePos;
    if (mouse < a.FixedBoundary) {
        // Over the fixed cells: scroll back one cell and aim at the first shown.
        if (a.FirstGridCell > a.FixedCellCount)
            ModifyScrollBar(horz ? SB_HORZ : SB_VERT, SB_LINEUP, 0, false);
        // FTopLeft is read after the scroll, so the target is the new first cell and not the old
        // one.
        target = horz ? FTopLeft.X : FTopLeft.Y;
    } else if (mouse >= a.FullVisBoundary) {
        // Past the last whole cell: scroll on one cell and aim at the last shown.
        if (FMovePos >= a.LastFullVisibleCell && a.LastFullVisibleCell < a.GridCellCount - 1)
            ModifyScrollBar(horz ? SB_HORZ : SB_VERT, SB_LINEDOWN, 0, false);
        // The info taken at the start describes the view before the scroll, so the last whole cell
        // has to be worked out again.
        const TGridDrawInfo &now = DrawInfo();
        target = horz ? now.Horz.LastFullVisibleCell : now.Vert.LastFullVisibleCell;
    } else if (cellHit >= 0) {
        target = cellHit;
    }
    // A column or row cannot be dropped among the fixed cells or past the end. If no branch above
    // applied, the target is still the old FMovePos and nothing is repainted.
    target = std::clamp(target, a.FixedCellCount, a.GridCellCount - 1);
    if (target != FMovePos) {
        FMovePos = target;
        InvalidateGrid();
    }
}

void TCustomGrid::TimedScroll()
{
    // A tick that arrives when no selection or move is running stops the timer itself.
    if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving) {
        KillTimer(ScrollTimer);
        return;
    }
    const TGridDrawInfo di = DrawInfo();
    const TPoint p = FLastMouse;
    const TGridCoord hit = CalcCoordFromPoint(p.X, p.Y, di);
    switch (FGridState) {
    case gsColMoving:
        MoveAndScroll(p.X, hit.X, true);
        // Moves share MoveAndScroll with MouseMove, so a resting pointer outside the cells keeps
        // scrolling just as a moving one does.
        return;
    case gsRowMoving:
        MoveAndScroll(p.Y, hit.Y, false);
        return;
    default:
        break;
    }
    // Each axis steps by itself, so a pointer past a corner extends the selection diagonally, one
    // column and one row per tick. Between the two boundaries nothing changes, as MouseMove
    // follows the pointer there.
    TGridCoord anchor = FAnchor;
    if (p.X < di.Horz.FixedBoundary && anchor.X > FFixedCols)
        --anchor.X;
    else if (p.X > di.Horz.FullVisBoundary && anchor.X < FColCount - 1)
        ++anchor.X;
    if (p.Y < di.Vert.FixedBoundary && anchor.Y > FFixedRows)
        --anchor.Y;
    else if (p.Y > di.Vert.FullVisBoundary && anchor.Y < FRowCount - 1)
        ++anchor.Y;
    if (anchor != FAnchor)
        MoveAnchor(anchor);
}

void TCustomGrid::CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs,
                                  TGridDrawInfo &FixedInfo)
{
    // State and Index are set before any return, so a miss reads as gsNormal and -1. SizingPos and
    // SizingOfs are written only on a hit, and callers must not rely on them otherwise.
    State = gsNormal;
    Index = -1;
    const bool colSizing = FOptions.Contains(goColSizing);
    const bool rowSizing = FOptions.Contains(goRowSizing);
    if (!colSizing && !rowSizing)
        return;
    auto axisState = [&](const TGridAxisDrawInfo &a, bool horz, int pos, TGridState newState) {
        // The zone reaches from a few pixels before a border to a few after it:
        // 3 left and 4 right of it while the line is thinner than 7 pixels.
        int line = a.FixedBoundary;
        int range = a.EffectiveLineWidth;
        int back = 0;
        // A thin line gets a zone of 7 pixels around it. For a line at 100, width 1 gives back = 3
        // and a zone from 97 to 104; width 3 gives back = 2 and 98 to 105. From 7 pixels on, the
        // zone starts at the line itself.
        if (range < 7) {
            range = 7;
            back = (range - a.EffectiveLineWidth) >> 1;
        }
        for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
            // After adding the extent, line is the end of cell i, so a hit sizes the cell before
            // the border. A cell that ends past GridBoundary shows no border, and the search stops
            // there.
            line += Extent(horz, i);
            if (line > a.GridBoundary)
                break;
            if (pos >= line - back && pos <= line - back + range) {
                State = newState;
                SizingPos = line;
                SizingOfs = line - pos;
                Index = i;
                return;
            }
            line += a.EffectiveLineWidth;
        }
        // When the cells reach the edge of the view, that edge can be grabbed too. It sizes the
        // cell after the last whole one, whose real border lies out of sight.
        if (a.GridBoundary == a.GridExtent && pos >= a.GridExtent - back && pos <= a.GridExtent) {
            State = newState;
            SizingPos = a.GridExtent;
            SizingOfs = a.GridExtent - pos;
            Index = a.LastFullVisibleCell + 1;
        }
    };
    // Columns are sized only within the fixed rows and rows only within the fixed columns. Over
    // the ordinary cells neither applies, so a press there stays a selection.
    if (colSizing && X > FixedInfo.Horz.FixedBoundary) {
        if (Y >= FixedInfo.Vert.FixedBoundary)
            return;
        axisState(FixedInfo.Horz, true, X, gsColSizing);
    } else if (rowSizing && Y > FixedInfo.Vert.FixedBoundary) {
        if (X >= FixedInfo.Horz.FixedBoundary)
            return;
        axisState(FixedInfo.Vert, false, Y, gsRowSizing);
    }
}

// These four accept every drag and leave the indices alone. A false from a Begin method keeps the
// drag from starting; a false from an End method drops the move.
bool TCustomGrid::BeginColumnDrag(int &, int &, const TPoint &) { return true; }
bool TCustomGrid::EndColumnDrag(int &, int &, const TPoint &) { return true; }
bool TCustomGrid::BeginRowDrag(int &, int &, const TPoint &) { return true; }
bool TCustomGrid::EndRowDrag(int &, int &, const TPoint &) { return true; }

// ---- wheel -------------------------------------------------------------------------------

bool TCustomGrid::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    // A wheel message handled by the inherited method does not count towards the grid's own
    // notches.
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // One step per notch; small deltas (fine-grained wheels) add up to a notch.
    // Either way the wheel is the grid's: the scroll area's own wheel handling
    // would scroll by pixels past the grid's rows.
    FWheelAccumulator += wheelDelta;
    // With a WHEEL_DELTA of 120, three deltas of 50 make 150: one step up, and 30 are kept for the
    // next message. A delta of -240 gives two steps down.
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        if (FWheelAccumulator < 0) {
            FWheelAccumulator += WHEEL_DELTA;
            DoMouseWheelDown(shift, mousePos);
        } else {
            FWheelAccumulator -= WHEEL_DELTA;
            DoMouseWheelUp(shift, mousePos);
        }
    }
    return true;
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, const TPoint &mousePos)
{
    // The event handler can set handled to replace the default step. That step moves the current
    // row rather than just the view, and at the last row it does nothing but still counts as
    // handled.
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    if (!handled) {
        if (FCurrent.Y < FRowCount - 1)
            SetRow(FCurrent.Y + 1);
        handled = true;
    }
    return handled;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, const TPoint &mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    if (!handled) {
        // The upward step stops at the first row below the fixed ones, so the wheel never makes a
        // fixed row current.
        if (FCurrent.Y > FFixedRows)
            SetRow(FCurrent.Y - 1);
        handled = true;
    }
    return handled;
}

void TCustomGrid::DoExit()
{
    TCustomControl::DoExit();
    // With goAlwaysShowEditor the editor stays visible even after the grid is left.
    if (!FOptions.Contains(goAlwaysShowEditor))
        HideEditor();
}
