// The table control's window messages besides keys and mouse: size (with
// stretched and proportional columns), scroll messages with scroll hints and
// synchronous scrolling, focus, zoom, the reaction to scrolling, column and
// row size changes, drag scrolling and the flat-bar settings.
//
// Flat scroll bars are a look the window system offers on some desktops
// only; this one has none, so the flat types paint and behave as the normal
// bars, as the grid does wherever the flat-bar functions are missing. Their
// settings are kept.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/windows/grid_windows.h"
#include "controls/grid/edit/loom_inplace_edit.h"
#include "controls/grid/paint/flat_scroll_style.h"

#include "platform/rtl/floatconv.h"
#include "platform/ui/keys.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The grid's own timer for scrolling while something is dragged over it.
constexpr UINT_PTR DragScrollTimerID = 0x4453;
// The panning timer and its interval.
constexpr UINT_PTR PanTimerID = 999;
constexpr int PanTimerInterval = 10;

} // namespace

// A true result means the message is finished here, in several cases because the base WndProc has
// already run inside the case. False means nothing in this method has passed the message on. A new
// case must keep to one of the two, or the base handling runs twice or not at all.
bool TLoomStringGrid::KeysWndProc(TMessage &Message)
{
    // While panning, this switch sees each message first. A middle click ends the pan and is
    // swallowed, so the same click cannot act further. A left or right click or a key ends it too
    // but falls through to the second switch, so the key still reaches WMKeyDown. Ticks of other
    // timers fall through as well.
    if (FWheelPan) {
        switch (Message.Msg) {
        case WM_TIMER:
            if (Message.WParam == PanTimerID) {
                // A timer message carries no mouse position, so the pointer is read afresh and
                // turned into client coordinates, the same system in which StartPanning received
                // its origin.
                const TPoint p = ScreenToClient(TPoint(QCursor::pos().x(), QCursor::pos().y()));
                PanStep(p);
                return true;
            }
            break;
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_KEYDOWN:
            StopPanning();
            if (Message.Msg == WM_MBUTTONDOWN)
                return true;
            break;
        default:
            break;
        }
    } else if (Message.Msg == WM_MBUTTONDOWN && FIntelliPan != ipNone && RowCount() > FixedRows()) {
        // Each half of LParam is a signed 16-bit coordinate. The cast to short keeps a position
        // left of or above the client area negative: 0xFFFF becomes -1, not 65535.
        StartPanning(TPoint(short(Message.LParam & 0xFFFF), short((Message.LParam >> 16) & 0xFFFF)));
        return true;
    }
    switch (Message.Msg) {
    case WM_KEYDOWN:
        WMKeyDown(Message);
        return true;
    case CM_ENABLEDCHANGED:
        TBaseGrid::WndProc(Message);
        Invalidate();
        return true;
    case WM_SIZE:
        WMSize(Message);
        return true;
    case WM_HSCROLL:
        WMScroll(Message, true);
        return true;
    case WM_VSCROLL:
        WMScroll(Message, false);
        return true;
    case WM_GETDLGCODE:
        TBaseGrid::WndProc(Message);
        // Typed characters reach the grid for its own search too.
        if (Navigation()->AutoGotoWhenSorted() || !Options().Contains(goEditing))
            Message.Result |= DLGC_WANTCHARS;
        return true;
    case WM_TIMER:
        // The test of FDragScrollTimer drops a tick that arrives after the drag scrolling was
        // stopped, because stopping sets the field back to 0.
        if (Message.WParam == DragScrollTimerID && FDragScrollTimer != 0) {
            DragScrollTick();
            return true;
        }
        return false;
    case WM_KILLFOCUS:
        // The editors hand the focus around and ask the grid to ignore it.
        if (FBlockKill) {
            Message.Result = 1;
            return true;
        }
        return false;
    case WM_SETFOCUS: {
        if (FInvokedFocusChange) {
            // The focus comes back from a pop-up edit link whose form closed
            // and ended its edit: no editor opens again for it (AlwaysEdit
            // would reopen one). The window still notes where its focus is.
            FInvokedFocusChange = false;
            TCustomControl::Dispatch(Message);
            InvalidateRect(Selection());
            return true;
        }
        TBaseGrid::WndProc(Message);
        if (Destroying())
            return true;
        const int rc = RealCol();
        if (rc < 0 || Row() < 0 || Row() >= RowCount() || HasCheckBox(rc, Row()))
            return true;
        // WM_SETFOCUS names in WParam the window that loses the focus. When that is the grid's own
        // in-place editor, AlwaysEdit must not open it again, or closing the editor would reopen
        // it at once.
        const auto from = reinterpret_cast<HWND>(Message.WParam);
        const bool fromEditor = InplaceEditor() && from == InplaceEditor()->Handle();
        if (Navigation()->AlwaysEdit() && !fromEditor && GridState() != gsRowMoving && GridState() != gsColMoving
            && !EditorMode() && !FSpecialEditor) {
            bool canEdit = true;
            CanEditCellQuery(rc, Row(), canEdit);
            // Both upper bounds are inclusive, so one column and one row past the visible count
            // still pass. With LeftCol 1 and 5 visible columns, columns 1 to 6 are accepted.
            const bool visible = Col() >= LeftCol() && Col() <= LeftCol() + VisibleColCount() && Row() >= TopRow()
                                 && Row() <= TopRow() + VisibleRowCount();
            if (canEdit && visible && IsEditable(Col(), Row()) && !IsClickableCell(rc, Row())) {
                ShowInplaceEdit();
                Message.Result = 0;
            }
        }
        return true;
    }
    case WM_LBUTTONUP:
    case CM_UIACTIVATE:
        // Releasing the button or activating the window puts the proportional ranges back on the
        // bars. The case then returns false, so the message still gets its normal handling.
        if (FScrollProportional && !Designing()) {
            UpdateVScrollBar();
            UpdateHScrollBar();
        }
        return false;
    default:
        return false;
    }
}

// ---- focus --------------------------------------------------------------------------------------

void TLoomStringGrid::DoEnter()
{
    // FBlockFocus suppresses the whole entry, the base call included, so neither a cell selection
    // nor an edit starts while it is set.
    if (FBlockFocus)
        return;
    TBaseGrid::DoEnter();
    if (Destroying())
        return;
    if ((Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit()) && Col() >= 0 && Row() >= 0)
        SelectCell(Col(), Row());
    BeginCellEdit();
}

void TLoomStringGrid::DoExit()
{
    // Leaving while FBlockKill is set does nothing at all, and FSelChange stays pending for the
    // next real exit. On that exit a changed selection is turned into selected rows once, and the
    // flag is then cleared so that the same change is not converted again.
    if (FBlockKill)
        return;
    if (FSelChange && MouseActions()->DisjunctRowSelect())
        SelectionToRowSelect(true);
    FSelChange = false;
    TBaseGrid::DoExit();
}

// ---- size --------------------------------------------------------------------------------------

void TLoomStringGrid::WMSize(TMessage &Message)
{
    // Setting column widths below can bring another size message while this one is still being
    // handled. Such a nested message goes to the base only. The guard object clears the flag on
    // every way out, early returns and exceptions included.
    if (FDisableSize) {
        TBaseGrid::WndProc(Message);
        return;
    }
    FDisableSize = true;
    struct TGuard
    {
        bool &flag;
        ~TGuard() { flag = false; }
    } guard{FDisableSize};
    // The platform lays the cells out for the new size first: the widths
    // below are measured against the new client area.
    TBaseGrid::WndProc(Message);
    if (Destroying() || Designing())
        return;
    const int cw = ClientRect().Width();
    if (cw <= 0 || ClientRect().Height() <= 0)
        return; // a window of no size has nothing to fit
    // Widths are scaled from FOrigColSizes and FOldSize, neither of which changes here, and not
    // from the present widths, so truncation does not add up over many resizes. With FOldSize 400
    // and a new width of 600 the factor is 1.5, and a recorded width of 75 becomes 112.
    if (FOldSize > 0 && FColumnSize->SynchWithGrid() && FOrigColSizes->Count() > 0) {
        HideInplaceEdit();
        const double factor = BorderStyle() == bsSingle ? double(Width()) / FOldSize : double(cw) / FOldSize;
        const bool normalOnly = FColumnSize->SynchNormalCellsOnly();
        // With 10 columns, 1 fixed on the left and 2 on the right, only columns 1 to 7 are scaled.
        // The loop also ends at the last recorded width, so columns without a record keep their
        // size.
        const int from = normalOnly ? FixedCols() : 0;
        const int to = normalOnly ? ColCount() - FixedRightCols() - 1 : ColCount() - 1;
        for (int c = from; c <= to && c < FOrigColSizes->Count(); ++c)
            SetColWidths(c, std::max(0, int(std::trunc(FOrigColSizes->Items(c) * factor))));
    }
    if (FColumnSize->Stretch() && (FScrollBarAlways == saNone || FScrollBarAlways == saVert)) {
        int s = FColumnSize->StretchColumn();
        if (s < 0 || s >= ColCount())
            s = ColCount() - 1;
        // Narrower than the other columns, the stretched one falls back to
        // the default width while the grid is not scrolled.
        StretchColumn(s);
    }
    if (FScrollProportional) {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
    FlatShowScrollBars();
}

// Gives one column the room the others leave; -1 means the last column. The index is checked
// before the Stretch option, so a bad index throws even when stretching is off. Callers that hold
// a possibly outdated column setting therefore replace it before the call.
void TLoomStringGrid::StretchColumn(int ACol)
{
    if (Loading() || Destroying())
        return;
    int index = ACol == -1 ? ColCount() - 1 : ACol;
    // A negative index other than "the last" would write outside the widths.
    if (index >= ColCount() || index < 0)
        throw ELoomGridError(QStringLiteral("Stretch column index out of range"));
    if (ColCount() == 0 || !FColumnSize->Stretch() || FIsColChanging)
        return;
    // Setting a width can lead back into ColWidthsChanged, which stretches only when ColchgFlg is
    // set and FIsColChanging is clear. Both are switched here so that the stretch does not start
    // itself again.
    FIsColChanging = true;
    ColchgFlg = false;
    struct TGuard
    {
        TLoomStringGrid *g;
        ~TGuard() { g->FIsColChanging = false; }
    } guard{this};
    const int cw = ClientRect().Width();
    if (ColCount() == 1) {
        SetColWidths(0, std::max(cw, 0));
    } else {
        int sum = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != index)
                sum += ColWidths(c);
        // With a client width of 500 and 380 taken by the others, the column gets 119. At 499
        // taken it gets 0. When the others already fill the client area there is no room to hand
        // out: the default width is used if the grid is at its leftmost position, and a scrolled
        // grid keeps the width it has.
        if (sum < cw)
            SetColWidths(index, cw - sum - 1);
        else if (LeftCol() == FixedCols())
            SetColWidths(index, DefaultColWidth());
    }
    ColchgFlg = true;
}

void TLoomStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    const bool ready = Parent() && !Loading() && !Destroying();
    // The column count is tested first because an empty grid has no valid index and StretchColumn
    // would throw. A setting of 7 in a grid that now has 5 columns is passed as -1 and stretches
    // column 4.
    if (ready && FColumnSize->Stretch() && ColCount() > 0) {
        const int s = FColumnSize->StretchColumn();
        StretchColumn(s >= ColCount() || s < -1 ? -1 : s);
    }
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    if (ready)
        FlatShowScrollBars();
}

// Reacts to any width change and finds out whether the user dragged a column. If so, it scales the
// other columns on request, tells the event and clamps the result. The widths it sets can call it
// again, so the flags below decide which call does the work.
void TLoomStringGrid::ColWidthsChanged()
{
    if (ColchgFlg && FColumnSize->Stretch() && !FIsColChanging && ColCount() > 0) {
        const int s = FColumnSize->StretchColumn();
        StretchColumn(s >= ColCount() || s < -1 ? -1 : s);
    }
    if (Designing())
        HideScrollHint();
    TBaseGrid::ColWidthsChanged();
    // A width the user dragged: found by comparing with the widths known
    // before, while the platform is still in its sizing state.
    std::vector<int> now(std::size_t(std::max(ColCount(), 0)));
    for (int c = 0; c < ColCount(); ++c)
        now[std::size_t(c)] = ColWidths(c);
    // The comparison needs two lists of equal length; after a change of the column count the old
    // widths say nothing about a drag. It is skipped when NoteUserColSizing has already named the
    // column, and while FSizingOthers shows that the grid itself is setting widths. The first
    // column that differs is taken as the dragged one.
    if (GridState() == gsColSizing && !FColSized && !FSizingOthers && now.size() == FKnownColWidths.size()) {
        for (int c = 0; c < ColCount(); ++c)
            if (now[std::size_t(c)] != FKnownColWidths[std::size_t(c)]) {
                Colclicked = c;
                Colclickedsize = FKnownColWidths[std::size_t(c)];
                FColSized = true;
                break;
            }
    }
    // The known widths are renewed on each pass, also for changes made by code, so that a later
    // drag is not blamed on a column that changed earlier.
    FKnownColWidths = now;
    if (FColSized && Colclicked >= 0 && Colclicked < ColCount()) {
        const int sized = Colclicked;
        const int before = Colclickedsize;
        // The note is cleared before any width is set or event called. A nested call then finds no
        // sizing to finish and does not scale the columns a second time.
        FColSized = false;
        Colclicked = -1;
        Rowclicked = -1;
        // Only the call that raised FSizingOthers lowers it again. A nested call that lowered it
        // would let the remaining width changes pass for user drags.
        const bool outer = !FSizingOthers;
        FSizingOthers = true;
        if (MouseActions()->AllColumnSize() && before > 0) {
            // A column dragged from 80 to 120 gives a factor of 1.5, so a neighbour of 50 becomes
            // 75. The dragged column is left out because it already has its new width, and the
            // test of the old width avoids a division by zero when a column is pulled open from
            // width 0.
            const double factor = double(ColWidths(sized)) / before;
            for (int c = FixedCols(); c < ColCount(); ++c)
                if (c != sized)
                    SetColWidths(c, int(RoundHalfEven(ColWidths(c) * factor)));
        }
        if (OnEndColumnSize)
            OnEndColumnSize(this, sized);
        // The width is read after the event, so a width set by the handler is clamped too. Only
        // the dragged column goes through ClampColSize here, not the ones scaled along with it.
        int w = ColWidths(sized);
        ClampColSize(sized, w);
        if (w != ColWidths(sized))
            SetColWidths(sized, w);
        if (outer)
            FSizingOthers = false;
        // Scaling, the event and the clamp may have changed widths, and the handler even the
        // column count, since the list was stored above. Without this second snapshot the next
        // drag could be put down to one of those columns.
        FKnownColWidths.assign(std::size_t(std::max(ColCount(), 0)), 0);
        for (int c = 0; c < ColCount(); ++c)
            FKnownColWidths[std::size_t(c)] = ColWidths(c);
    }
    // A note whose column no longer exists was not used above; it is dropped here so that it
    // cannot attach itself to a later width change.
    FColSized = false;
    if (EditorMode() || FSpecialEditor) {
        if (EditCtrl && FSpecialEditor) {
            const TRect r = CellRect(Col(), Row());
            if (!r.IsEmpty())
                EditCtrl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        }
    }
    UpdateFooter();
    CellControlsUpdate(false);
    if (FColumnSize->Stretch() && FScrollProportional)
        UpdateVScrollBar();
}

// Follows the same plan as ColWidthsChanged, with no clamp at the end. The heights are stored
// once, after all scaling, so no second snapshot is needed.
void TLoomStringGrid::RowHeightsChanged()
{
    if (Designing())
        HideScrollHint();
    TBaseGrid::RowHeightsChanged();
    const int n = std::max(RowCount(), 0);
    // Only the user's sizing is compared; a million rows are not copied on
    // every height change made by code.
    if (GridState() == gsRowSizing && !FRowSized && !FSizingOthers && int(FKnownRowHeights.size()) == n) {
        for (int r = 0; r < n; ++r)
            if (RowHeights(r) != FKnownRowHeights[std::size_t(r)]) {
                Rowclicked = r;
                Rowclickedsize = FKnownRowHeights[std::size_t(r)];
                FRowSized = true;
                break;
            }
    }
    if (FRowSized && Rowclicked >= 0 && Rowclicked < RowCount()) {
        const int sized = Rowclicked;
        const int before = Rowclickedsize;
        FRowSized = false;
        Colclicked = -1;
        Rowclicked = -1;
        const bool outer = !FSizingOthers;
        FSizingOthers = true;
        if (MouseActions()->AllRowSize() && before > 0) {
            const double factor = double(RowHeights(sized)) / before;
            for (int r = FixedRows(); r < RowCount(); ++r)
                if (r != sized)
                    SetRowHeights(r, int(RoundHalfEven(RowHeights(r) * factor)));
        }
        if (OnEndRowSize)
            OnEndRowSize(this, sized);
        if (outer)
            FSizingOthers = false;
    }
    FRowSized = false;
    // Above 4096 rows the list is emptied, its length no longer matches the row count, and the
    // comparison at the top is skipped. In such a grid a row sizing is recognised only through
    // NoteUserRowSizing.
    if (n <= 4096) {
        FKnownRowHeights.resize(std::size_t(n));
        for (int r = 0; r < n; ++r)
            FKnownRowHeights[std::size_t(r)] = RowHeights(r);
    } else {
        FKnownRowHeights.clear();
    }
    CellControlsUpdate(false);
}

// Names the sized column and its old width directly, so the next ColWidthsChanged need not search
// for it. A negative index cancels a note that is still waiting.
void TLoomStringGrid::NoteUserColSizing(int Index, int OldSize)
{
    Colclicked = Index;
    Colclickedsize = OldSize;
    FColSized = Index >= 0;
}

void TLoomStringGrid::NoteUserRowSizing(int Index, int OldSize)
{
    Rowclicked = Index;
    Rowclickedsize = OldSize;
    FRowSized = Index >= 0;
}

// ---- zoom --------------------------------------------------------------------------------------

void TLoomStringGrid::Zoom(int x)
{
    // Each step adds x pixels to every shown column and row, and the sum of the steps stays within
    // -10 to 10. From 8, a step of 3 is refused as a whole; a step of 2 is taken and a width of 64
    // becomes 66.
    const int next = FZoomFactor + x;
    if (next < -10 || next > 10)
        return;
    // The lock makes both bar updates return at once while the sizes change one by one. It has to
    // be released before the updates at the end, or they would do nothing.
    FScrollLock = true;
    FZoomFactor = next;
    BeginUpdate();
    // A width of 0 stays 0, so hidden columns do not appear through zooming. A size that would
    // drop to 0 or below is left as it is: 3 stays 3 for a step of -3.
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) > 0 && ColWidths(c) + x > 0)
            SetColWidths(c, ColWidths(c) + x);
    for (int r = 0; r < RowCount(); ++r)
        if (RowHeights(r) > 0 && RowHeights(r) + x > 0)
            SetRowHeights(r, RowHeights(r) + x);
    EndUpdate();
    FScrollLock = false;
    if (FScrollProportional) {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
}

// ---- scrolling --------------------------------------------------------------------------------

void TLoomStringGrid::TopLeftChanged()
{
    TBaseGrid::TopLeftChanged();
    if (Destroying())
        return;
    if (SelectionRectangle()) {
        const TGridRect s = Selection();
        if (s.Top != s.Bottom)
            Invalidate();
    }
    // A drop-down editor does not float over cells that scrolled away.
    if (EditMode && EditControl != edNormal && FSpecialEditor)
        HideInplaceEdit();
    FlatShowScrollBars();
    UpdateFooter();
    CellControlsUpdate(false);
    FOldLeftCol = LeftCol();
    FOldTopRow = TopRow();
    // Two grids that scroll each other stop after one round, also when the
    // other grid cannot take the same top row and answers with its own.
    if (TLoomStringGrid *other = FSyncGrid->Grid(); other && other != this && !FScrollSyncing && !other->FScrollSyncing) {
        // The other grid's own TopLeftChanged runs inside these calls. If it is linked back, it
        // finds this flag set and does not answer. Were this grid at row 20 and the other only
        // able to show 15, the answer would pull this one back to 15.
        FScrollSyncing = true;
        try {
            if (FSyncGrid->ScrollVertical() && other->TopRow() != TopRow() && TopRow() < other->RowCount())
                other->SetTopRow(TopRow());
            if (FSyncGrid->ScrollHorizontal() && other->LeftCol() != LeftCol() && LeftCol() < other->ColCount())
                other->SetLeftCol(LeftCol());
        } catch (...) {
            FScrollSyncing = false;
            throw;
        }
        FScrollSyncing = false;
    }
    if (FScrollVert)
        FScrollVert->Invalidate();
    if (FScrollHorz)
        FScrollHorz->Invalidate();
}

void TLoomStringGrid::WMScroll(TMessage &Message, bool Horz)
{
    if (Designing()) {
        TBaseGrid::WndProc(Message);
        return;
    }
    const int code = Message.WParamLo();
    // The bar reports positions from 0 to 127, the scale that UpdateHScrollBar and
    // UpdateVScrollBar set up. With 1 fixed row, 101 rows and 20 visible, position 64 gives row 41
    // and position 127 gives row 81. Dividing 80 by 127 first would give row 1 at every position.
    const int pos = std::clamp(int(Message.WParamHi()), 0, 127);
    const int fixed = Horz ? FixedCols() : FixedRows();
    const int count = Horz ? ColCount() : RowCount();
    const int visible = Horz ? VisibleColCount() : VisibleRowCount();
    // The multiplication comes first, so that every position reaches a cell.
    const int target = fixed + pos * std::max(count - visible - fixed, 0) / 127;
    const bool hints = Horz ? (FScrollHints == shHorizontal || FScrollHints == shBoth)
                            : (FScrollHints == shVertical || FScrollHints == shBoth);
    if (hints) {
        if (code == SB_ENDSCROLL)
            HideScrollHint();
        else if (code == SB_THUMBTRACK)
            ShowScrollHint(Horz, target);
    }
    if (code == SB_THUMBTRACK && FScrollSynch) {
        // The upper limit is never below the fixed count, which std::clamp requires; a grid that
        // fits its window would otherwise pass crossed bounds.
        const int last = std::max(fixed, count - visible);
        if (Horz)
            SetLeftCol(std::clamp(target, fixed, last));
        else
            SetTopRow(std::clamp(target, fixed, last));
    }
    if (Horz && FixedCols() == 0 && target >= Col() && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION))
        HideInplaceEdit();
    TBaseGrid::WndProc(Message);
    if (Destroying())
        return;
    if (Horz && code == SB_ENDSCROLL && ColCount() == 1)
        Invalidate();
    CopyScrollInfoToFlat();
    if (EditorMode() && HasCheckBox(RealCol(), Row()))
        HideEditor();
    if (Horz)
        UpdateFooter();
}

void TLoomStringGrid::ShowScrollHint(bool Horz, int Target)
{
    QString text = (Horz ? QStringLiteral("Col : ") : QStringLiteral("Row : ")) + QString::number(Target);
    // The text is stored and measured only after the event, so a change the handler makes to it is
    // what the hint shows and is sized for.
    if (OnScrollHint)
        OnScrollHint(this, Target, text);
    FScrollHintText = text;
    if (!FScrollHintWnd) {
        FScrollHintWnd = new THTMLHintWindow(this);
        FScrollHintWnd->SetColor(FHintColor);
    }
    const TRect r = FScrollHintWnd->CalcHintRect(100, text);
    const QPoint p = QCursor::pos();
    FScrollHintWnd->SetColor(FHintColor);
    FScrollHintWnd->ActivateHint(TRect(p.x() + 10, p.y(), p.x() + 10 + r.Width(), p.y() + r.Height()), text);
    FScrollHintShow = true;
}

void TLoomStringGrid::HideScrollHint()
{
    if (FScrollHintWnd)
        FScrollHintWnd->Hide();
    FScrollHintShow = false;
}

// ---- flat and proportional bars -------------------------------------------------------------------

void TLoomStringGrid::SetScrollColor(TColor Value)
{
    FScrollColor = Value;
    ApplyFlatBarProps();
}

void TLoomStringGrid::SetScrollWidth(int Value)
{
    FScrollWidth = Value;
    ApplyFlatBarProps();
}

void TLoomStringGrid::ApplyFlatBarProps()
{
    QAbstractScrollArea *area = ScrollArea();
    if (!area)
        return;
    // The flat looks are drawn by a style of the grid's own on its two bars;
    // the normal look gives them back to the application's style. The style
    // is made after the bars, so it outlives them when the grid goes.
    const bool flat = FScrollType == ssFlat || FScrollType == ssEncarta;
    // No field points to the style; it is found again as a direct child of the scroll area. A bar
    // does not take ownership of a style given by setStyle, so the parent is what frees it.
    auto *style = area->findChild<TFlatScrollBarStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!flat && !style)
        return;
    if (!style) {
        style = new TFlatScrollBarStyle;
        style->setParent(area);
    }
    style->SetEncarta(FScrollType == ssEncarta);
    style->SetGrooveColor(FScrollColor);
    style->SetExtent(std::max(FScrollWidth, 0));
    for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
        if (!bar)
            continue;
        if (flat) {
            bar->setStyle(style);
            bar->setAttribute(Qt::WA_Hover);
        } else if (bar->style() == style) {
            // The bar is reset only when it still carries this style, so a style set by other code
            // is left alone.
            bar->setStyle(nullptr);
        }
        bar->updateGeometry();
        bar->update();
    }
    // A new bar width changes the room the cells have.
    QEvent relayout(QEvent::LayoutRequest);
    // sendEvent delivers at once and does not take ownership, which is why the event may live on
    // the stack; a posted event would have to be allocated.
    QCoreApplication::sendEvent(area, &relayout);
}

// There is nothing to copy: the flat look is a style on the same two scroll bars, not a second
// pair with positions of its own.
void TLoomStringGrid::CopyScrollInfoToFlat() {}

void TLoomStringGrid::FlatShowScrollBars() { CopyScrollInfoToFlat(); }

void TLoomStringGrid::SetScrollProportional(bool Value)
{
    if (FScrollProportional == Value)
        return;
    FScrollProportional = Value;
    if (Value) {
        UpdateVScrollBar();
        UpdateHScrollBar();
    }
}

void TLoomStringGrid::UpdateHScrollBar()
{
    if (Loading() || Designing() || FScrollLock || !FScrollProportional)
        return;
    const int lw = GridLineWidth();
    int fixed = lw;
    for (int c = 0; c < FixedCols(); ++c)
        fixed += ColWidths(c) + lw;
    int total = lw;
    int before = 0;
    for (int c = FixedCols(); c < ColCount(); ++c) {
        total += ColWidths(c) + lw;
        if (c < LeftCol())
            before += ColWidths(c) + lw;
    }
    if (total <= 0)
        return;
    // This is the share of the scrollable width that fits beside the fixed columns. With a width
    // of 420, 20 fixed and 800 scrollable it is 0.5. Values near 1 are turned away below, because
    // the next formula divides by 1 - e.
    const float e = float(Width() - fixed) / float(total);
    if (e >= 0.9999f || fixed + total - Width() < 5)
        return;
    TGridScrollInfo info = GetScrollInfo(SB_HORZ);
    // For a share of 0.5 this gives a maximum of 255 and a page of 129. A bar can go no further
    // than maximum - page + 1, which is 127, the top of the range WMScroll reads. The thumb covers
    // 129 of 256 steps, about the visible half.
    const int max = int((e + 127.0f) / (1.0f - e));
    info.Min = 0;
    info.Max = max;
    info.Page = max - 126;
    // With 190 of 380 pixels scrolled away the position is 64. If the grid is at least as wide as
    // the scrollable columns, the divisor would be zero or negative, so the present position is
    // kept.
    info.Pos = Width() < total ? int(float(before) / float(total - Width()) * 128.0f) : info.Pos;
    SetScrollInfo(SB_HORZ, info);
    CopyScrollInfoToFlat();
}

void TLoomStringGrid::UpdateVScrollBar()
{
    if (Loading() || Designing() || FScrollLock || !FScrollProportional)
        return;
    if (VisibleRowCount() + FixedRows() >= RowCount())
        return;
    const int lw = GridLineWidth();
    int fixed = lw;
    for (int r = 0; r < FixedRows(); ++r)
        fixed += RowHeights(r) + lw;
    // The sums are 64 bits wide because row heights can exceed an int in a very long grid: 100
    // million rows of 24 pixels make 2.4 billion.
    long long total = lw;
    long long before = 0;
    for (int r = FixedRows(); r < RowCount(); ++r) {
        total += RowHeights(r) + lw;
        if (r < TopRow())
            before += RowHeights(r) + lw;
    }
    if (total <= 0)
        return;
    const float e = float(Height() - fixed) / float(total);
    if (e >= 0.9999f)
        return;
    TGridScrollInfo info = GetScrollInfo(SB_VERT);
    const int max = int((e + 127.0f) / (1.0f - e));
    info.Min = 0;
    info.Max = max;
    info.Page = max - 126;
    info.Pos = Height() < total ? int(float(before) / float(total - Height()) * 128.0f) : 127;
    SetScrollInfo(SB_VERT, info);
    CopyScrollInfoToFlat();
}

// ---- drag scrolling ------------------------------------------------------------------------------

void TLoomStringGrid::DragScrollOver(int X, int Y, int State)
{
    TDragScrollOptions *o = FDragScrollOptions.get();
    auto stop = [&] {
        if (FDragScrollTimer != 0)
            KillTimer(FDragScrollTimer);
        FDragScrollTimer = 0;
    };
    if (!o->Active() || State == 1) {
        stop();
        FDragScrollDir = TDragScrollDirections();
        FDragScrollWasEmpty = true;
        return;
    }
    TDragScrollDirections dir;
    // The two axes are judged apart, so a corner gives two directions. With a height of 300 and
    // margins of 16, a Y of 10 scrolls up and a Y of 290 scrolls down.
    if (Y < o->MarginTop())
        dir << dsUp;
    else if (Y > Height() - o->MarginBottom())
        dir << dsDown;
    if (X < o->MarginLeft())
        dir << dsLeft;
    else if (X > Width() - o->MarginRight())
        dir << dsRight;
    const bool empty = dir == TDragScrollDirections();
    if (!empty) {
        if (FDragScrollTimer == 0) {
            SetTimer(DragScrollTimerID, std::max(o->InitialDelay(), 1));
            FDragScrollTimer = DragScrollTimerID;
        } else if (!FDragScrollWasEmpty) {
            // Each further move inside a margin starts the initial delay again, so scrolling
            // begins once the pointer rests there. From the first tick on, DragScrollTick sets the
            // repeat delay instead.
            SetTimer(DragScrollTimerID, std::max(o->InitialDelay(), 1));
        }
    } else {
        stop();
    }
    FDragScrollDir = dir;
    FDragScrollWasEmpty = empty;
}

void TLoomStringGrid::DragScrollTick()
{
    TDragScrollOptions *o = FDragScrollOptions.get();
    if (!o->Active()) {
        if (FDragScrollTimer != 0)
            KillTimer(FDragScrollTimer);
        FDragScrollTimer = 0;
        return;
    }
    // The timer is set again before the event is called, so a handler that refuses holds back this
    // one step and is asked again at the next tick. The directions are a copy, and changing them
    // does not affect later ticks.
    SetTimer(DragScrollTimerID, std::max(o->RepeatDelay(), 1));
    TDragScrollDirections dir = FDragScrollDir;
    bool can = true;
    if (OnDragScroll)
        OnDragScroll(this, TopRow(), LeftCol(), dir, can);
    if (!can)
        return;
    if (dir.Contains(dsUp) && TopRow() > FixedRows())
        SetTopRow(TopRow() - 1);
    // With 100 rows and 20 visible, the step from 79 to 80 is the last one taken, as 80 + 20 is no
    // longer below 100.
    if (dir.Contains(dsDown) && TopRow() + VisibleRowCount() < RowCount())
        SetTopRow(TopRow() + 1);
    if (dir.Contains(dsLeft) && LeftCol() > FixedCols())
        SetLeftCol(LeftCol() - 1);
    if (dir.Contains(dsRight) && LeftCol() + VisibleColCount() < ColCount())
        SetLeftCol(LeftCol() + 1);
}

// ---- panning ----------------------------------------------------------------------------------

void TLoomStringGrid::StartPanning(const TPoint &Origin)
{
    // A second start would store the hint setting after it was already switched off, and
    // StopPanning would then leave the hints off for good.
    if (FWheelPan)
        return;
    FWheelPan = true;
    FWheelPanPos = Origin;
    FPanHintsWere = ShowHint();
    SetShowHint(false);
    SetTimer(PanTimerID, PanTimerInterval);
    SetMouseCapture(true);
    Handle()->setCursor(Qt::SizeAllCursor);
}

void TLoomStringGrid::StopPanning()
{
    // Without a running pan there is no saved hint setting to restore, so a call at any other time
    // must change nothing.
    if (!FWheelPan)
        return;
    SetMouseCapture(false);
    KillTimer(PanTimerID);
    Handle()->unsetCursor();
    SetShowHint(FPanHintsWere);
    FWheelPan = false;
}

void TLoomStringGrid::PanStep(const TPoint &P)
{
    int v = 0;
    int h = 0;
    // Within 5 pixels of the origin nothing moves: for an origin at Y 100, 95 to 105 stand still,
    // 94 goes up and 106 goes down. Distance does not add speed; each tick moves at most one cell
    // per axis.
    if (FIntelliPan != ipHorizontal) {
        if (P.Y < FWheelPanPos.Y - 5)
            v = -1;
        else if (P.Y > FWheelPanPos.Y + 5)
            v = 1;
    }
    if (FIntelliPan != ipVertical) {
        if (P.X > FWheelPanPos.X + 5)
            h = 1;
        else if (P.X < FWheelPanPos.X - 5)
            h = -1;
    }
    // The cursor shows the direction; the window system's arrows stand in
    // for the program's own pictures.
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (v != 0 && h == 0)
        shape = Qt::SizeVerCursor;
    else if (h != 0 && v == 0)
        shape = Qt::SizeHorCursor;
    else if (h != 0 && v != 0)
        shape = h == v ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    const TGridRect before = Selection();
    // The current cell into the normal area first.
    const int lastRow = RowCount() - FixedFooters() - 1;
    const int lastCol = ColCount() - FixedRightCols() - 1;
    // A grid made up of fixed cells alone has nowhere to pan to. Leaving here also keeps the
    // bounds of the two clamps below in order.
    if (lastRow < FixedRows() || lastCol < FixedCols())
        return;
    const int row = std::clamp(Row(), FixedRows(), lastRow);
    const int col = std::clamp(Col(), FixedCols(), lastCol);
    if (row != Row() || col != Col())
        MoveColRow(col, row, true, false);
    // In scroll mode the view moves and the current cell stays; otherwise the current cell moves
    // one step, and lastRow and lastCol keep it out of the footers and the fixed right columns.
    if (MouseActions()->WheelAction() == waScroll) {
        const int maxLeft = std::max(FixedCols(), ColCount() - VisibleColCount());
        const int maxTop = std::max(FixedRows(), RowCount() - VisibleRowCount());
        const int left = std::clamp(LeftCol() + h, FixedCols(), maxLeft);
        const int top = std::clamp(TopRow() + v, FixedRows(), maxTop);
        if (left != LeftCol())
            SetLeftCol(left);
        if (top != TopRow())
            SetTopRow(top);
    } else {
        int c = Col();
        int r = Row();
        if (h < 0 && c > FixedCols())
            --c;
        else if (h > 0 && c < lastCol)
            ++c;
        if (v < 0 && r > FixedRows())
            --r;
        else if (v > 0 && r < lastRow)
            ++r;
        if (c != Col() || r != Row())
            MoveColRow(c, r, true, true);
    }
    Handle()->setCursor(shape);
    // The selection is compared with the one from before the current cell was brought into the
    // normal area, so both moves of a tick are reported in one call.
    const TGridRect s = Selection();
    if (s != before)
        SelectionChanged(s.Left, s.Top, s.Right, s.Bottom);
}
