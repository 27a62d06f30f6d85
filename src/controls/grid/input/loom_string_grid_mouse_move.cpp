// TLoomStringGrid: the mouse moving over the grid (hover, the mouse-select
// mode of the next press, the cursor, sizing feedback with its size hint and
// veto, row and column selection drags, enhanced move feedback), the cell
// hints, the mouse leaving, and the wheel.

#include "controls/grid/core/grid_text.h"
#include "controls/grid/windows/grid_windows.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/html/html_text.h"

#include "platform/grid/inplace_edit.h"
#include "platform/rtl/floatconv.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>

namespace {

// The grid's own cursors: row select, column select, select all (and the
// selection resizer), cell selector.
constexpr TCursor crRowSelect = 8010;
constexpr TCursor crColSelect = 8011;
constexpr TCursor crSelectAll = 8012;

constexpr UINT_PTR CellHintTimer = 113;
constexpr int CellHintPause = 500;

// What a cell hint can show of a text: a hint is at most 1008 pixels wide
// (or the look's maximum, if wider) and is laid out in 4096 pixels of
// height, with at most two characters a pixel of a line (as a cell's paint
// counts them). A cell of megabytes gives its hint only that start:
// stripping, escaping, measuring and drawing the rest would stall the
// program for text no hint shows.
qsizetype HintShownCharacters(int MaxWidth, int LineHeight)
{
    const qsizetype lines = 4096 / std::max(1, LineHeight) + 2;
    return lines * (2 * qsizetype(std::max(MaxWidth, 1008)) + 64);
}

Qt::CursorShape ShapeOf(TCursor c)
{
    switch (c) {
    case crRowSelect:
    case crColSelect:
        return Qt::PointingHandCursor;
    case crSelectAll:
        return Qt::CrossCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crDrag:
        return Qt::DragMoveCursor;
    case crNoDrop:
        return Qt::ForbiddenCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crCross:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

// ---- sizing veto -------------------------------------------------------------------

void TLoomStringGrid::CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs,
                                      TGridDrawInfo &FixedInfo)
{
    TBaseGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
    // The application may make a border inert; asked on every call, whatever
    // the platform found, as the handlers expect.
    int c = -1;
    int r = -1;
    MouseToCell(X - 6, Y, c, r);
    if (r >= 0 && r < FixedRows() && c >= 0 && OnColumnSize) {
        bool allow = true;
        OnColumnSize(this, c, allow);
        if (!allow && State == gsColSizing)
            State = gsNormal;
    }
    MouseToCell(X, Y - 6, c, r);
    if (c >= 0 && c < FixedCols() && r >= 0 && OnRowSize) {
        bool allow = true;
        OnRowSize(this, r, allow);
        if (!allow && State == gsRowSizing)
            State = gsNormal;
    }
}

// ---- moving ---------------------------------------------------------------------------------

void TLoomStringGrid::ViewportCursorReset()
{
    FGridCursor = crDefault;
    if (QAbstractScrollArea *a = ScrollArea())
        a->viewport()->unsetCursor();
}

void TLoomStringGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    int ACol = -1;
    int ARow = -1;
    MouseToCell(X, Y, ACol, ARow);
    const TGridRect before = Selection();
    FLastMousePos = TPoint(X, Y);
    const bool valid = ACol >= 0 && ARow >= 0;

    if (FMouseDownMove && MouseActions()->RangeSelectAndEdit() && Options().Contains(goEditing) && !EditorMode())
        SetOptions(Options() - goEditing);

    if (valid && HoverRow() && ARow != FHoverRowIdx)
        SetHoverRowIdx(ARow);
    if (FHoverFixedCells != hfNone)
        UpdateHoverFixedCell(ACol, ARow);
    FixedSizingHover(X, Y, valid);

    // Row and column selection drags from the fixed cells.
    if (FMouseSelectStart >= 0 && FMouseDownMove) {
        if (FMouseSelectMode == msRow && MouseActions()->RowSelect() && ARow >= 0
            && ARow < RowCount() - FixedFooters()) {
            const int r = std::max(FixedRows(), ARow);
            SetSelection(TGridRect{FixedCols(), std::min(FMouseSelectStart, r), ColCount() - 1,
                                   std::max(FMouseSelectStart, r)});
            if (Y >= ClientRect().Height() - 4 && TopRow() + VisibleRowCount() < RowCount())
                SetTopRow(TopRow() + 1);
            else if (FixedRows() > 0 && Y < RowHeights(0) && TopRow() > FixedRows())
                SetTopRow(TopRow() - 1);
        } else if (FMouseSelectMode == msColumn && ACol >= 0) {
            const int c = std::max(FixedCols(), ACol);
            SetSelection(TGridRect{std::min(FMouseSelectStart, c), FixedRows(), std::max(FMouseSelectStart, c),
                                   std::max(FixedRows(), RowCount() - 1)});
        }
    }

    // A drag armed by the press starts once the mouse has moved far enough;
    // it runs to its drop inside this call.
    if (FSelectionClick && OleMouseDragStart(X, Y, ACol, ARow))
        return;

    // The platform's sizing and moving, watched by the application.
    if (!Designing()) {
        if (GridState() == gsColMoving && OnColumnMove) {
            bool allow = true;
            OnColumnMove(this, Movecell, allow);
            if (!allow)
                SetGridState(gsNormal);
        } else if (GridState() == gsRowMoving && OnRowMove) {
            bool allow = true;
            OnRowMove(this, Movecell, allow);
            if (!allow)
                SetGridState(gsNormal);
        }
    }

    // Enhanced move feedback: the target under the mouse, which the release takes.
    if ((GridState() == gsColMoving || GridState() == gsRowMoving) && FEnhRowColMove && RowCount() > 1
        && (X != Clickposx || Y != Clickposy)) {
        bool allow = true;
        DoStartBlockFocus(ACol, ARow);
        if (GridState() == gsColMoving) {
            FMoveColInd = ACol;
            FMoveRowInd = 0;
            if (OnColumnMoving)
                OnColumnMoving(this, ACol, allow);
        } else {
            const bool footer = FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow
                                && ARow == RowCount() - 1;
            if (footer)
                allow = false;
            FMoveColInd = 0;
            FMoveRowInd = ARow;
            if (!footer && OnRowMoving)
                OnRowMoving(this, ARow, allow);
        }
        // The arrows mark the target the release would take: the one under
        // the mouse now.
        ShowMoveArrows(ACol, ARow);
        FMoveAllowed = allow;
        FGridCursor = allow ? crDrag : crNoDrop;
        if (QAbstractScrollArea *a = ScrollArea())
            a->viewport()->setCursor(ShapeOf(FGridCursor));
    }

    // What the next press does over the fixed cells.
    if (!Designing() && !FMouseDownMove) {
        TMouseSelectMode mode = msNormal;
        if (InSelectionResizer(X, Y))
            mode = msResize;
        else if (valid) {
            const int lastRow = RowCount() - 1 - (FFloatingFooter->Visible() && FFloatingFooter->FooterStyle() == fsFixedLastRow ? 1 : 0);
            if (ACol < FixedCols() && ARow < FixedRows() && MouseActions()->AllSelect())
                mode = msAll;
            else if (ARow < FixedRows() && ACol >= FixedCols() && MouseActions()->ColSelect() && !InSizingZone(X, Y))
                mode = msColumn;
            else if (ACol < FixedCols() && ARow >= FixedRows() && ARow <= lastRow && MouseActions()->RowSelect()
                     && !InSizingZone(X, Y))
                mode = msRow;
        }
        FMouseSelectMode = mode;
    }

    if (valid)
        PlaceCellScrollBar(ACol, ARow);
    UpdateHoverButton(valid ? ACol : -1, ARow, X, Y);

    // The cell hint follows the base cell under the mouse.
    {
        TPoint base(-1, -1);
        if (valid && ACol < ColCount() && ARow < RowCount()) {
            const TPoint b = BaseCell(RealColIndex(ACol), ARow);
            base = TPoint(DisplColIndex(b.X), b.Y);
        }
        if (FLastHintPos.X >= 0 && base != FLastHintPos)
            CancelCellHint();
        BalloonHover(base.X, base.Y, X, Y);
        if (base != FHintCell) {
            FHintCell = base;
            if (FHintTimerID) {
                KillTimer(FHintTimerID);
                FHintTimerID = 0;
            }
            const bool note = base.X >= 0 && !CellNoteHint(RealColIndex(base.X), base.Y).isEmpty();
            // Every source a cell hint may come from starts the pause: a text
            // too large for its cell shows on its own, without HintShowCells.
            const bool hinted = FHintShowCells || FHintShowLargeText || OnGridHint || OnGridWideHint || note;
            if (base.X >= 0 && hinted && !FMouseDownMove) {
                FHintTimerID = CellHintTimer;
                SetTimer(FHintTimerID, CellHintPause);
            }
        }
    }

    // A resize by the selection's corner is ours alone: the platform's range
    // drag would move the wrong end of the selection.
    if (FMouseResize && GridState() == gsSelecting)
        SelectionResizeMove(X, Y);
    else
        TBaseGrid::MouseMove(Shift, X, Y);
    if (Destroying())
        return;
    if (Navigation()->KeepHorizScroll() && FMouseDownMove && GridState() != gsColMoving && LeftCol() != FOldKeepLeftCol
        && FOldKeepLeftCol >= FixedCols() && FOldKeepLeftCol < ColCount())
        SetLeftCol(FOldKeepLeftCol);

    // Sizing: the running size, told and shown.
    if (GridState() == gsColSizing) {
        if (Colclicked >= 0 && Rowclicked >= 0 && OnColumnSizing) {
            const TRect cr = CellRect(Colclicked, Rowclicked);
            OnColumnSizing(this, Colclicked, X - cr.Left - Clickposdx);
        }
    } else if (GridState() == gsRowSizing && Colclicked >= 0 && Rowclicked >= 0 && OnRowSizing) {
        const TRect cr = CellRect(Colclicked, Rowclicked);
        OnRowSizing(this, Rowclicked, Y - cr.Top - Clickposdy);
    }
    if (FSizingFixed && OnColumnSizing)
        OnColumnSizing(this, 0, FSizeFixedX);
    if (FSizingFixedR && OnRowSizing)
        OnRowSizing(this, 0, FSizeFixedY);
    if ((GridState() == gsColSizing || GridState() == gsRowSizing || FSizingFixed || FSizingFixedR)
        && FHintShowSizing)
        ShowSizeHint(X, Y);

    FOverAnchor = false;
    if (!FMouseDownMove)
        TrackAnchor(ACol, ARow, X, Y);
    UpdateMouseCursor(X, Y, ACol, ARow);

    const TGridRect after = Selection();
    if (!(after == before))
        DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
}

void TLoomStringGrid::UpdateHoverFixedCell(int ACol, int ARow)
{
    bool covered = false;
    if (ACol >= 0 && ARow >= 0) {
        const bool inRow = ARow < FixedRows();
        const bool inCol = ACol < FixedCols();
        switch (FHoverFixedCells) {
        case hfAll: covered = inRow || inCol; break;
        case hfFixedRows: covered = inRow; break;
        case hfFixedColumns: covered = inCol; break;
        default: break;
        }
    }
    if (covered)
        SetHoverFixedCell(ACol, ARow);
    else
        SetHoverFixedCell(-1, -1);
}

void TLoomStringGrid::UpdateMouseCursor(int X, int Y, int ACol, int ARow)
{
    QAbstractScrollArea *area = ScrollArea();
    if (!area || GridState() == gsColMoving || GridState() == gsRowMoving)
        return;
    TCursor want = crDefault;
    if (FSizeFixed || FSizingFixed) {
        want = crHSplit;
    } else if (FSizeFixedR || FSizingFixedR) {
        want = crVSplit;
    } else if (GridState() == gsColSizing) {
        want = crHSplit;
    } else if (GridState() == gsRowSizing) {
        want = crVSplit;
    } else {
        TGridState state = gsNormal;
        int index = -1, pos = 0, ofs = 0;
        TGridDrawInfo di;
        CalcDrawInfo(di);
        if (GridState() == gsNormal)
            CalcSizingState(X, Y, state, index, pos, ofs, di);
        if (state == gsColSizing)
            want = crHSplit;
        else if (state == gsRowSizing)
            want = crVSplit;
        else if (FMouseSelectMode == msColumn)
            want = crColSelect;
        else if (FMouseSelectMode == msRow)
            want = crRowSelect;
        else if (FMouseSelectMode == msAll || FMouseSelectMode == msResize)
            want = crSelectAll;
        else if (FOverAnchor)
            want = crHandPoint;
        else if (ACol >= 0 && ARow >= 0 && OnGetCellCursor) {
            TCursor c = Cursor();
            OnGetCellCursor(this, ACol, ARow, X, Y, c);
            want = c;
        }
    }
    if (want == FGridCursor)
        return;
    FGridCursor = want;
    if (want == crDefault)
        area->viewport()->unsetCursor();
    else
        area->viewport()->setCursor(ShapeOf(want));
}

// ---- size hint -----------------------------------------------------------------------------

void TLoomStringGrid::ShowSizeHint(int X, int Y)
{
    QString text;
    TRect anchor;
    if (FSizingFixed || FSizingFixedR) {
        // A fixed border tells where its line is, at the grid's top-left cell.
        anchor = CellRect(0, 0);
        text = FSizingFixed ? QStringLiteral("cw=<b>%1</b>").arg(FSizeFixedX)
                            : QStringLiteral("rh=<b>%1</b>").arg(FSizeFixedY);
    } else if (GridState() == gsColSizing) {
        const int c = Colclicked >= 0 ? Colclicked : ColCount() - 1;
        const int r = Colclicked >= 0 ? std::max(Rowclicked, 0) : 0;
        anchor = CellRect(c, r);
        text = QStringLiteral("cw=<b>%1</b>").arg(X - anchor.Left - Clickposdx);
    } else {
        const int c = Rowclicked >= 0 ? std::max(Colclicked, 0) : 0;
        const int r = Rowclicked >= 0 ? Rowclicked : RowCount() - 1;
        anchor = CellRect(c, r);
        text = QStringLiteral("rh=<b>%1</b>").arg(Y - anchor.Top - Clickposdy);
    }
    if (!FScrollHintWnd) {
        FScrollHintWnd = new THTMLHintWindow(this);
    }
    const TPoint p = ClientRectToScreen(anchor).TopLeft();
    TRect r = FScrollHintWnd->CalcHintRect(200, text);
    r = TRect(p.X, p.Y, p.X + r.Width(), p.Y + r.Height());
    FScrollHintWnd->SetColor(FHintColor);
    if (FScrollHintWnd->HintText() != text || !FScrollHintShow)
        FScrollHintWnd->ActivateHint(r, text);
    if (!FScrollHintShow)
        FScrollHintWnd->Show();
    FScrollHintShow = true;
}

void TLoomStringGrid::HideSizeHint()
{
    if (FScrollHintShow && FScrollHintWnd)
        FScrollHintWnd->Hide();
    FScrollHintShow = false;
}

// ---- cell hints ----------------------------------------------------------------------------

void TLoomStringGrid::SetUseHTMLHints(bool Value)
{
    FUseHTMLHints = Value;
    Application->SetHintWindowClass(Value ? &THTMLHintWindow::Create : nullptr);
}

void TLoomStringGrid::FillCellHint(TCellHintInfo &Info)
{
    // A wide hint shows in the font of the grid that asks for it.
    SetWideHintFontName(Font()->Name());
    if (ControlLook()->HintMaxWidth() > 0)
        Info.HintMaxWidth = ControlLook()->HintMaxWidth();
    Info.Color = FHintColor;
    int ACol = -1;
    int ARow = -1;
    MouseToCell(Info.CursorPos.X, Info.CursorPos.Y, ACol, ARow);
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) {
        Info.HintPos = ClientToScreen(Info.CursorPos);
        return;
    }
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    const int bc = DisplColIndex(b.X);
    ACol = bc >= 0 ? bc : ACol;
    ARow = b.Y;
    FLastHintPos = TPoint(ACol, ARow);
    const TRect R = CellRect(ACol, ARow);
    const int RCol = RealColIndex(ACol);
    TPoint pos(Info.CursorPos.X, R.Bottom + 6);

    const bool normal = ACol >= FixedCols() && ARow >= FixedRows() && !IsFixed(ACol, ARow);
    QString text = Cells(RCol, ARow);
    const bool html = LongTextFacts().Kind(text, FEnableHTML) == 1;
    TCanvas &c = *Canvas();
    if ((FHintShowCells || FHintShowLargeText) && normal) {
        c.Font()->Assign(*Font());
        const qsizetype most = HintShownCharacters(Info.HintMaxWidth, c.TextHeight(QStringLiteral("hg")));
        if (text.size() > most)
            text.truncate(most);
    }
    if (FHintShowCells && normal) {
        pos.Y = R.Top;
        if (html && !FHTMLHint)
            Info.HintStr = HTMLStripTags(text);
        else
            Info.HintStr = text;
    }
    if (FHintShowLargeText && normal) {
        // Wider than the cell: a line of more characters than two a pixel
        // of the cell's width is, and is measured no further.
        const QString shown = html ? HTMLStripTags(text) : text;
        const qsizetype room = 2 * qsizetype(std::max(0, R.Width())) + 64;
        const QString measured = shown.size() > room ? shown.left(room + 1) : shown;
        const bool large =
            c.TextWidth(measured) > R.Width() - 2 * FXYOffset.X || c.TextHeight(measured) > R.Height();
        if (large) {
            if (FHintShowLargeTextPos == hpCell)
                pos = TPoint(R.Left, R.Top);
            Info.HintStr = FHTMLHint || !html ? text : HTMLStripTags(text);
        }
    }
    // A comment or a balloon speaks first; the hint events may still change it.
    if (const QString note = CellNoteHint(RCol, ARow); !note.isEmpty()) {
        Info.HintStr = note;
        pos = TPoint(R.Right, R.Top);
    }
    // While a floating footer shows, whatever its style, OnGridHint on the
    // last row is the footer panel's question (it asks with the last row for
    // its own hints); the cell keeps its own hint text unasked.
    const bool footerRow = FFloatingFooter->Visible() && ARow == RowCount() - 1;
    if (!footerRow) {
        QString wide;
        DoGridHint(RCol, ARow, Info.HintStr, wide);
    }
    // The hint window reads a hint that starts with "|\\" as the wide form
    // of its text (its own convention for hint texts): such a hint goes to
    // it unescaped, as an HTML one does.
    const int kind = gridtext::GetCellTextKind(Info.HintStr, true);
    Info.HTMLWindow = FUseInternalHintClass && (kind == 1 || Info.HintStr.startsWith(u"|\\"));
    Info.HintPos = ClientToScreen(pos);
}

void TLoomStringGrid::ShowCellHint()
{
    if (Destroying() || !Visible())
        return;
    TCellHintInfo info;
    info.CursorPos = FLastMousePos;
    FillCellHint(info);
    if (info.HintStr.isEmpty()) {
        CancelCellHint();
        return;
    }
    if (!FCellHintWnd) {
        FCellHintWnd = new THTMLHintWindow(this);
    }
    QString shown = info.HintStr;
    if (!info.HTMLWindow)
        shown = shown.toHtmlEscaped();
    const int maxWidth = info.HintMaxWidth > 0 ? info.HintMaxWidth : 1008;
    TRect r = FCellHintWnd->CalcHintRect(maxWidth, shown);
    r = TRect(info.HintPos.X, info.HintPos.Y, info.HintPos.X + r.Width(), info.HintPos.Y + r.Height());
    FCellHintWnd->SetColor(info.Color);
    FCellHintWnd->ActivateHint(r, shown);
    FCellHintWnd->Show();
}

void TLoomStringGrid::CancelCellHint()
{
    if (FCellHintWnd && FCellHintWnd->Visible())
        FCellHintWnd->Hide();
    FLastHintPos = TPoint(-1, -1);
}

// ---- mouse leave ---------------------------------------------------------------------------

void TLoomStringGrid::CMMouseLeave(TMessage &Message)
{
    PlatformMessage(Message);
    FMouseSelectMode = msNormal;
    FSizeFixed = false;
    FSizeFixedR = false;
    if (FHoverFixedCells != hfNone)
        SetHoverFixedCell(-1, -1);
    if (HoverRow() && FHoverRowIdx >= 0)
        SetHoverRowIdx(-1);
    if (FHintTimerID) {
        KillTimer(FHintTimerID);
        FHintTimerID = 0;
    }
    FHintCell = TPoint(-1, -1);
    CancelCellHint();
    BalloonLeave();
    UpdateHoverButton(-1, -1, 0, 0);
}

// ---- wheel ---------------------------------------------------------------------------------

int TLoomStringGrid::WheelScrollLines() const
{
    const int lines = QApplication::wheelScrollLines();
    return lines < 0 ? VisibleRowCount() : std::max(lines, 1);
}

bool TLoomStringGrid::WMMouseWheel(TMessage &Message)
{
    // The parent may take the wheel; the platform's one-row step runs then.
    if (Parent() && Parent()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0)
        return false;
    const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    const bool ctrl = (Message.WParam & MK_CONTROL) != 0;
    Message.Result = 1;
    // Ctrl with IntelliZoom zooms instead; the rows stay where they are.
    if (ctrl && FIntelliZoom) {
        const int step = WheelScrollLines();
        Zoom(delta < 0 ? step : -step);
        // Every cell fits its text again at the new size.
        AutoSizeColumns(true, 4);
        AutoSizeRows(true, 4);
        return true;
    }
    if (!FEnableWheel || (FFixedRowAlways && RowCount() == 1))
        return true;
    // A drag in progress keeps its rows: the wheel waits until the release.
    if (GridState() != gsNormal || RowCount() <= FixedRows() || ColCount() <= FixedCols())
        return true;
    FWheelRest += delta;
    int notches = FWheelRest / WHEEL_DELTA;
    FWheelRest -= notches * WHEEL_DELTA;
    const TGridRect before = Selection();
    const TShiftState shift = KeyShiftState();
    while (notches != 0 && !Destroying()) {
        const bool down = notches < 0; // towards the user
        notches += down ? 1 : -1;
        int n = MouseActions()->WheelIncrement();
        if (n < 1)
            n = WheelScrollLines();
        int target = Row();
        const bool scroll = MouseActions()->WheelAction() == waScroll;
        if (scroll) {
            if (down) {
                // A hidden last row stays out of view, as it does for the keys.
                const int maxTop = RowCount() - VisibleRowCount() - (HideLastRow() ? 1 : 0);
                if (TopRow() < maxTop && TopRow() + n >= FixedRows())
                    SetTopRow(std::min(TopRow() + n, HideLastRow() ? maxTop : RowCount() - 1));
            } else {
                if (TopRow() - n < FixedRows())
                    n = TopRow() - FixedRows();
                if (TopRow() > FixedRows() && TopRow() - n >= FixedRows())
                    SetTopRow(TopRow() - n);
            }
        } else {
            target = down ? Row() + n : Row() - n;
        }
        // The footer rows, or a hidden last row, are no place for the wheel to stop.
        const int below = std::max(FFixedFooters, HideLastRow() ? 1 : 0);
        const int lastNormal = std::max(FixedRows(), RowCount() - below - 1);
        target = std::clamp(target, FixedRows(), lastNormal);
        if (Col() > ColCount() - 1 && Row() > RowCount() - 1)
            TBaseGrid::FocusCell(ColCount() - 1, RowCount() - 1, true);
        if (Col() < FixedCols() || Col() > ColCount() - 1)
            SetCol(std::clamp(Col(), FixedCols(), ColCount() - 1));
        const int keepLeft = LeftCol();
        int wheelDelta = 0;
        if (target >= 0 && target < RowCount()) {
            StartUpdate();
            struct TEnd
            {
                TLoomStringGrid *g;
                ~TEnd() { g->FUpdateCount = std::max(0, g->FUpdateCount - 1); }
            } end{this};
            if (UsesDisjunctRows() && !scroll)
                ClearRowSelect();
            wheelDelta = target - Row();
            if (!scroll) {
                SetRow(target);
                if (Row() != target) {
                    // A refused or disabled row: try half the way.
                    const int half = int(RoundHalfEven(double(target - Row()) / 2.0));
                    const int next = std::clamp(Row() + half, FixedRows(), lastNormal);
                    if (next != Row())
                        SetRow(next);
                    if (!down && TopRow() > FixedRows())
                        SetTopRow(TopRow() - 1);
                }
            }
            if (Options().Contains(goRowSelect) && Navigation()->KeepHorizScroll() && LeftCol() != keepLeft)
                SetLeftCol(keepLeft);
        }
        WheelHook(wheelDelta);
        if (MouseActions()->WheelIncrement() != 0 || UsesDisjunctRows()) {
            bool handled = false;
            const TPoint pos = UsesDisjunctRows() ? TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam))
                                                  : TPoint(0, 0);
            const TShiftState s = UsesDisjunctRows() ? shift : TShiftState();
            if (down && OnMouseWheelDown)
                OnMouseWheelDown(this, s, pos, handled);
            else if (!down && OnMouseWheelUp)
                OnMouseWheelUp(this, s, pos, handled);
        }
    }
    const TGridRect after = Selection();
    if (!(after == before))
        DoSelectionChanged(after.Left, after.Top, after.Right, after.Bottom);
    return true;
}

bool TLoomStringGrid::DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos)
{
    return WheelStep(true, Shift, MousePos);
}

bool TLoomStringGrid::DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos)
{
    return WheelStep(false, Shift, MousePos);
}

// One wheel step in either direction: the user's event alone when the wheel
// only scrolls, else the platform's row step without starting a direct edit.
bool TLoomStringGrid::WheelStep(bool Down, TShiftState Shift, const TPoint &MousePos)
{
    if (MouseActions()->WheelAction() == waScroll || !FEnableWheel) {
        bool handled = false;
        const auto &event = Down ? OnMouseWheelDown : OnMouseWheelUp;
        if (event)
            event(this, Shift, MousePos, handled);
        return handled;
    }
    if (!Down && (Row() >= RowCount() || Col() >= ColCount()))
        return true;
    const bool direct = MouseActions()->DirectEdit();
    MouseActions()->SetDirectEdit(false);
    const bool editing = EditorMode();
    bool result = false;
    try {
        const int keepLeft = LeftCol();
        result = Down ? TBaseGrid::DoMouseWheelDown(Shift, MousePos) : TBaseGrid::DoMouseWheelUp(Shift, MousePos);
        if (Options().Contains(goRowSelect) && Navigation()->KeepHorizScroll() && LeftCol() != keepLeft)
            SetLeftCol(keepLeft);
        if (editing && CanFocus())
            SetFocus();
    } catch (...) {
        MouseActions()->SetDirectEdit(direct);
        throw;
    }
    MouseActions()->SetDirectEdit(direct);
    return result;
}
