// The header's mouse handling: hot-tracking, pressing and clicking columns,
// the splitters (column width and header height), double clicks on them, and
// dragging a column to another position. Points are tree client coordinates
// with the header above y = 0.

#include "controls/tree/header/tree_header.h"

#include "controls/tree/exchange/tree_drag_image.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Turns mouse points into splitter tracking, column drags, clicks and hover changes for the header
// strip. A left press picks one pending state in FStates, later moves promote it to the active
// state and do the resizing or dragging, and the release finishes the work, raises the closing
// events and clears the state. The column collection shares its track, down, hover, drag and drop
// indexes with these methods, so the order in which they are set and cleared decides what a later
// call does. While a state is set, moves go to the interaction and not to hover handling. Escape,
// or losing the focus, ends a drag or tracking early.
constexpr THeaderStates TrackingStates{hsColumnWidthTracking, hsColumnWidthTrackPending, hsHeightTracking,
                                       hsHeightTrackPending};

} // namespace

// Walks the columns from the last position to the first, moving a running right edge left by each
// visible width, and stops at the first splitter near p. A hit leaves its result in FTrackIndex
// and FTrackPoint, so even a cursor query changes them.
bool TTreeHeader::LocateColumnSplitter(TPoint p)
{
    TNodeTreeColumns &cols = *FColumns;
    if (cols.Count() == 0)
        return false;
    cols.FTrackIndex = NoColumn;
    const int tol = FSplitterHitTolerance;
    // Tol * 0.6 rounded, halves to even.
    const int nearZone = int(std::nearbyint(tol * 0.6));
    // The edge starts in scrolled client coordinates; a fixed column does not scroll, so the
    // offset is added back for it below.
    const int offset = FHost->HeaderHostEffectiveOffsetX();
    const int fixedWidth = cols.GetVisibleFixedWidth();
    int64_t edge = int64_t(std::max(FHost->HeaderHostRangeX(), cols.TotalWidth())) - offset;
    for (int p2 = int(cols.FPositionToIndex.size()) - 1; p2 >= 0; --p2) {
        const TColumnIndex index = cols.FPositionToIndex[size_t(p2)];
        TNodeTreeColumn *c = cols.Items(index);
        if (!c->FOptions.Contains(coVisible))
            continue;
        const bool fixed = c->FOptions.Contains(coFixed);
        const int64_t e = fixed ? edge + offset : edge;
        // The zone reaches further right of the edge than left. With a tolerance of 8, nearZone is
        // 5, so an edge at 100 is hit from 98 to 104. Splitters of scrolling columns do not count
        // at or left of fixedWidth, where the fixed columns lie over them.
        const bool inZone = e - (tol - nearZone) < p.X && p.X < e + nearZone && (fixed || p.X > fixedWidth);
        if (inZone && cols.CanResizeColumnAt(p, index)) {
            cols.FTrackIndex = index;
            // X is the column's left edge, so during tracking the new width is simply the mouse X
            // minus this value: a left edge at 100 and the mouse at 180 give 80.
            FTrackPoint = TPoint(int(e - c->FWidth), p.Y);
            return true;
        }
        edge -= c->FWidth;
    }
    return false;
}

// On success FTrackIndex names the column whose splitter was hit; callers read it straight
// afterwards.
bool TTreeHeader::CanTrackColumnWidth(TPoint p)
{
    if (!FOptions.Contains(hoColumnResize) || !LocateColumnSplitter(p))
        return false;
    if (InHeader(p))
        return true;
    // Below the header only the border between the last fixed column and the first scrolling one
    // can be dragged, and only down to the end of the tree's content.
    const TColumnIndex track = FColumns->FTrackIndex;
    if (!FColumns->Items(track)->FOptions.Contains(coFixed))
        return false;
    const TColumnIndex next = FColumns->GetNextVisibleColumn(track);
    return next >= 0 && !FColumns->Items(next)->FOptions.Contains(coFixed) && p.Y <= FHost->HeaderHostRangeY() &&
           p.Y >= 0;
}

// The handler receives the option as its starting answer and may overrule it either way, so the
// height can be tracked even with hoHeightResize off. It is asked only for points inside the
// splitter area.
bool TTreeHeader::CanResizeHeaderAt(TPoint p)
{
    if (!InHeaderSplitterArea(p))
        return false;
    bool allowed = FOptions.Contains(hoHeightResize);
    if (OnCanSplitterResizeHeader)
        OnCanSplitterResizeHeader(this, p, allowed);
    return allowed;
}

// Tests height before column width, the same order as HandleMouseDown, so the cursor shown matches
// what a press would start. During an interaction, or in any other header state, the default is
// returned.
int TTreeHeader::CursorAt(TPoint p)
{
    if (!FStates.Empty())
        return crDefault;
    const bool height = CanResizeHeaderAt(p);
    const bool column = !height && CanTrackColumnWidth(p);
    if (!height && !column)
        return crDefault;
    TCursor cursor = height ? crHeaderHeightSplit : crHeaderSplit;
    if (OnGetHeaderCursor)
        OnGetHeaderCursor(this, cursor);
    return cursor;
}

// Left presses can start an interaction; other buttons only raise the event. Header events get Y
// in header coordinates: with a height of 19, client Y -19 becomes 0.
bool TTreeHeader::HandleMouseDown(TMouseButton button, TShiftState shift, TPoint p)
{
    if (button != TMouseButton::mbLeft) {
        if (InHeader(p) && OnHeaderMouseDown)
            OnHeaderMouseDown(this, button, shift, p.X, p.Y + FHeight);
        return InHeader(p);
    }
    // Kept in screen coordinates because the drag threshold is later measured against screen
    // points.
    FDragStart = FHost->HeaderHostClientToScreen(p);
    const bool height = CanResizeHeaderAt(p);
    if (height || CanTrackColumnWidth(p)) {
        FTrackStart = p;
        FColumns->FHoverIndex = NoColumn;
        if (height) {
            if (OnBeforeHeaderHeightTracking)
                OnBeforeHeaderHeightTracking(this, shift);
            // Only pending for now: the closing event is raised for the active state alone, so a
            // press and release without a move does not raise it.
            FStates << hsHeightTrackPending;
        } else {
            if (OnBeforeColumnWidthTracking)
                OnBeforeColumnWidthTracking(this, FColumns->FTrackIndex, shift);
            FStates << hsColumnWidthTrackPending;
        }
        // Capture keeps the moves and the release coming when the pointer leaves the window.
        FHost->HeaderHostSetCapture(true);
        return true;
    }
    bool handled = false;
    if (InHeader(p)) {
        const TColumnIndex pressed = FColumns->PressColumnAt(p);
        // Both the header option and the column must permit dragging. The drag stays pending until
        // the pointer passes the threshold, so a release before that is still an ordinary click.
        if (pressed >= 0 && FOptions.Contains(hoDrag) && FColumns->Items(pressed)->FOptions.Contains(coDraggable)) {
            FStates << hsDragPending;
            FHost->HeaderHostSetCapture(true);
            handled = true;
        }
        if (OnHeaderMouseDown)
            OnHeaderMouseDown(this, button, shift, p.X, p.Y + FHeight);
        // A press in the header never reaches the nodes below.
        handled = true;
    }
    return handled;
}

// Advances the current interaction by one mouse move; HandleMouseMove calls it whenever FStates is
// not empty. States not tested here give false.
bool TTreeHeader::TrackMouseMove(TShiftState shift, TPoint p)
{
    // The first move after the press only promotes the state; sizes change from the second move
    // on.
    if (FStates.Contains(hsColumnWidthTrackPending)) {
        FStates >> hsColumnWidthTrackPending;
        FStates << hsColumnWidthTracking;
        return true;
    }
    if (FStates.Contains(hsHeightTrackPending)) {
        FStates >> hsHeightTrackPending;
        FStates << hsHeightTracking;
        return true;
    }
    if (FStates.Contains(hsColumnWidthTracking)) {
        const TColumnIndex track = FColumns->FTrackIndex;
        if (!FColumns->IsValidColumn(track))
            return true;
        bool allowed = true;
        if (OnColumnWidthTracking)
            OnColumnWidthTracking(this, track, shift, FTrackPoint, p, allowed);
        if (allowed) {
            const int newWidth = p.X - FTrackPoint.X;
            const TColumnIndex neighbour = FColumns->GetNextVisibleColumn(track);
            TNodeTreeColumn *c = FColumns->Items(track);
            // The auto-size column's own splitter moves the neighbour by the opposite amount:
            // widths 100 and 50 with a new width of 120 set the neighbour to 30. At or beyond the
            // column's limits, or without a resizable neighbour, the column's width is set
            // directly.
            if (FOptions.Contains(hoAutoResize) && track == FAutoSizeIndex && neighbour >= 0 &&
                FColumns->Items(neighbour)->FOptions.Contains(coResizable) && newWidth > c->FMinWidth &&
                newWidth < c->FMaxWidth) {
                TNodeTreeColumn *n = FColumns->Items(neighbour);
                n->SetWidth(n->FWidth + c->FWidth - newWidth);
            } else {
                c->SetWidth(newWidth);
            }
        }
        return true;
    }
    if (FStates.Contains(hsHeightTracking)) {
        bool allowed = true;
        // A copy, because the handler may change the point that decides the height. With a height
        // of 19, a Y of 5 gives 24 and a Y of -4 gives 15.
        TPoint q = p;
        if (OnHeaderHeightTracking)
            OnHeaderHeightTracking(this, q, shift, allowed);
        if (allowed) {
            // The bottom edge follows the mouse (client y = 0 is the edge).
            SetHeight(FHeight + q.Y);
        }
        return true;
    }
    if (FStates.Contains(hsDragPending)) {
        const TPoint screen = FHost->HeaderHostClientToScreen(p);
        if (!FOptions.Contains(hoDrag))
            return false;
        bool allowed = true;
        // Asked on each move while the drag is pending, before the distance is tested, so a
        // handler can run several times for one drag.
        if (OnHeaderDragging)
            OnHeaderDragging(this, FColumns->FDownIndex, allowed);
        const int threshold = FHost->HeaderHostDragThreshold();
        // Either axis can start the drag, but only by more than the threshold: with 5, a distance
        // of 5 still waits and 6 starts it.
        if (!allowed ||
            (std::abs(screen.X - FDragStart.X) <= threshold && std::abs(screen.Y - FDragStart.Y) <= threshold))
            return false;
        // The index is saved for the repaint and then cleared. HandleMouseUp processes a click
        // only while FDownIndex is set, so the release that ends a drag does not also click the
        // column.
        const TColumnIndex down = FColumns->FDownIndex;
        FColumns->FDownIndex = NoColumn;
        FColumns->FHoverIndex = NoColumn;
        FColumns->InvalidateColumnCell(down);
        BeginColumnDrag(screen, FDragStart);
        FStates >> hsDragPending;
        FStates << hsDragging;
        return true;
    }
    if (FStates.Contains(hsDragging)) {
        DragColumnTo(FHost->HeaderHostClientToScreen(p));
        return true;
    }
    return false;
}

// Any state sends the move to TrackMouseMove, so hover does not follow the mouse during a drag or
// a tracking.
bool TTreeHeader::HandleMouseMove(TShiftState shift, TPoint p)
{
    if (!FStates.Empty())
        return TrackMouseMove(shift, p);
    if (!InHeader(p))
        return false;
    if (OnHeaderMouseMove)
        OnHeaderMouseMove(this, shift, p.X, p.Y + FHeight);
    FColumns->HoverColumnAt(p);
    return true;
}

void TTreeHeader::HoverEnded()
{
    if (FColumns->FHoverIndex == NoColumn && FColumns->FDownIndex == NoColumn)
        return;
    FColumns->FHoverIndex = NoColumn;
    FColumns->FClickIndex = NoColumn;
    // A pressed column is kept while a state is set, because a pending drag still needs it when
    // the mouse has left the header.
    if (FStates.Empty())
        FColumns->FDownIndex = NoColumn;
    FColumns->FCheckBoxHit = false;
    Invalidate(nullptr);
}

// Takes screen points: start, where the button went down, selects the column, since the pointer
// may already be over another one; p is where the picture begins to follow.
void TTreeHeader::BeginColumnDrag(TPoint p, TPoint start)
{
    TNodeTreeColumns &cols = *FColumns;
    cols.FDropTarget = NoColumn;
    const TPoint client = FHost->HeaderHostScreenToClient(start);
    cols.FDragIndex = cols.ColumnFromPosition(TPoint(client.X, client.Y + FHeight), true);
    if (!cols.IsValidColumn(cols.FDragIndex))
        return;
    TNodeTreeColumn *c = cols.Items(cols.FDragIndex);
    TBitmap bitmap;
    // Both sides at once: a bitmap given one side while the other is still 0
    // stays empty.
    bitmap.SetSize(std::max(c->FWidth, 1), std::max(FHeight, 1));
    bitmap.Canvas()->Brush()->SetColor(clBtnFace);
    bitmap.Canvas()->FillRect(TRect(0, 0, c->FWidth, FHeight));
    PaintHeader(*bitmap.Canvas(), TRect(c->FLeft, 0, c->FLeft + c->FWidth, FHeight), TPoint(0, 0));
    FDragImage = bitmap.ToImage();
    FDragImagePos = TPoint(c->Left(), -FHeight);
    // The pressed spot within the picture, so that the column does not jump under the pointer.
    // With the picture at X 100 and a press at 130, it is 30.
    FDragHotSpot = TPoint(client.X - FDragImagePos.X, client.Y - FDragImagePos.Y);
    // The tree's drag picture carries the column wherever the pointer goes
    // (only sideways with hoRestrictDrag); the strip then draws no copy.
    if (TTreeDragImage *image = FHost->HeaderHostDragImage()) {
        // Ends a picture still in use first; otherwise the restriction saved next could be the
        // header's own and not the tree's.
        EndColumnDragImage();
        FColumnDragImage = image;
        FSavedDragRestriction = int(image->MoveRestriction());
        image->SetMoveRestriction(FOptions.Contains(hoRestrictDrag) ? dmrHorizontalOnly : dmrNone);
        // The column is shown whole: no colour of it is see-through (a node
        // drag keys out the tree's background).
        image->SetColorKey(clNone);
        image->PrepareDrag(FDragImage, FHost->HeaderHostClientToScreen(FDragImagePos), p, nullptr);
        image->ShowDragImage();
        FDragImage = QImage();
    }
}

// Does nothing when no host picture is in use, so the ways a drag can end all call it without a
// test.
void TTreeHeader::EndColumnDragImage()
{
    if (!FColumnDragImage)
        return;
    FColumnDragImage->EndDrag();
    FColumnDragImage->SetMoveRestriction(TTreeDragMoveRestriction(FSavedDragRestriction));
    FColumnDragImage = nullptr;
}

// Takes a screen point, updates the drop target and side, and moves the picture. Where no column
// lies under the pointer, the last target stays.
void TTreeHeader::DragColumnTo(TPoint p)
{
    TNodeTreeColumns &cols = *FColumns;
    const TPoint client = FHost->HeaderHostScreenToClient(p);
    const TColumnIndex column = cols.ColumnFromPosition(TPoint(client.X, client.Y + FHeight), true);
    bool repaint = column >= 0 && column != cols.FDropTarget;
    if (column >= 0) {
        int left = 0, right = 0;
        cols.GetColumnBounds(column, left, right);
        // The half of the column under the pointer chooses the side: with bounds 100 and 200, X
        // 149 drops before it and 150 after it.
        const bool before = client.X < (left + right) / 2;
        if (before != cols.FDropBefore) {
            cols.FDropBefore = before;
            repaint = true;
        }
    }
    if (repaint) {
        // Both the old and the new target cell are repainted, so the drop mark leaves one and
        // appears in the other.
        cols.InvalidateColumnCell(cols.FDropTarget);
        cols.FDropTarget = NoColumn;
        cols.InvalidateColumnCell(column);
        cols.FDropTarget = column;
    }
    // The picture follows the mouse (only sideways with hoRestrictDrag).
    FDragImagePos.X = client.X - FDragHotSpot.X;
    if (!FOptions.Contains(hoRestrictDrag))
        FDragImagePos.Y = client.Y - FDragHotSpot.Y;
    // Without a host picture the strip shows the column itself, so the whole header is repainted
    // on each move.
    if (FColumnDragImage)
        FColumnDragImage->DragTo(p, repaint);
    else
        Invalidate(nullptr);
}

// Right and middle releases are complete in their own branches; the left release ends the
// interaction. FStates is cleared last because the closing events depend on which state was
// active.
bool TTreeHeader::HandleMouseUp(TMouseButton button, TShiftState shift, TPoint p)
{
    TNodeTreeColumns &cols = *FColumns;
    if (button == TMouseButton::mbRight) {
        if (!InHeader(p))
            return false;
        cols.ProcessHeaderClick(p, TMouseButton::mbRight, false, true);
        if (OnHeaderMouseUp)
            OnHeaderMouseUp(this, button, shift, p.X, p.Y + FHeight);
        cols.FDownIndex = NoColumn;
        cols.FTrackIndex = NoColumn;
        cols.FCheckBoxHit = false;
        TPopupMenu *menu = FPopupMenu;
        // The handler is asked for a menu only when the header has none of its own.
        if (!menu && OnGetPopupMenu)
            OnGetPopupMenu(this, cols.ColumnFromPosition(TPoint(p.X, p.Y + FHeight), true), p, menu);
        if (menu) {
            cols.FHoverIndex = NoColumn;
            FHost->HeaderHostPopupMenu(menu, FHost->HeaderHostClientToScreen(p));
        }
        return true;
    }
    if (button == TMouseButton::mbMiddle) {
        if (!InHeader(p))
            return false;
        cols.ProcessHeaderClick(p, TMouseButton::mbMiddle, false, true);
        if (OnHeaderMouseUp)
            OnHeaderMouseUp(this, button, shift, p.X, p.Y + FHeight);
        cols.FDownIndex = NoColumn;
        cols.FCheckBoxHit = false;
        return true;
    }
    bool handled = false;
    const bool hadState = !FStates.Empty();
    if (hadState) {
        FHost->HeaderHostSetCapture(false);
        if (FStates.Contains(hsDragging)) {
            FDragImage = QImage();
            EndColumnDragImage();
            const TPoint screen = FHost->HeaderHostClientToScreen(p);
            const TColumnIndex drag = cols.FDragIndex;
            const TColumnIndex target = cols.FDropTarget;
            // A move needs a target other than the dragged column and a release inside the host's
            // window rectangle.
            if (cols.IsValidColumn(drag) && cols.IsValidColumn(target) && target != drag &&
                FHost->HeaderHostWindowRect().Contains(screen)) {
                TNodeTreeColumn *d = cols.Items(drag);
                const TColumnPosition old = d->FPosition;
                const TColumnPosition targetPos = cols.Items(target)->FPosition;
                const bool leftOfTarget = old < targetPos;
                TColumnPosition pos;
                // Taking the column out shifts those to its right down by one, hence the different
                // cases. With A B C D at 0 to 3, A dropped before C gets 1 and after C gets 2; D
                // dropped before B gets 1 and after B gets 2.
                if (cols.FDropBefore)
                    pos = leftOfTarget ? (targetPos > 0 ? targetPos - 1 : 0) : targetPos;
                else
                    pos = leftOfTarget ? targetPos : targetPos + 1;
                d->SetPosition(pos);
                if (OnHeaderDragged)
                    OnHeaderDragged(this, drag, int(old));
            } else if (OnHeaderDraggedOut) {
                // Also raised for a release over the dragged column itself or without a drop
                // target, not just outside the window.
                OnHeaderDraggedOut(this, drag, screen);
            }
            cols.FDropTarget = NoColumn;
            Invalidate(nullptr);
        }
        handled = true;
    }
    if (cols.FDownIndex >= 0)
        cols.ProcessHeaderClick(p, TMouseButton::mbLeft, false, false);
    if ((hadState || InHeader(p)) && OnHeaderMouseUp)
        OnHeaderMouseUp(this, button, shift, p.X, p.Y + FHeight);
    if (cols.FTrackIndex >= 0) {
        if (FStates.Contains(hsColumnWidthTracking) && OnAfterColumnWidthTracking)
            OnAfterColumnWidthTracking(this, cols.FTrackIndex);
        cols.InvalidateColumnCell(cols.FTrackIndex);
        cols.FTrackIndex = NoColumn;
    }
    if (cols.FDownIndex >= 0) {
        cols.InvalidateColumnCell(cols.FDownIndex);
        cols.FDownIndex = NoColumn;
    }
    if (FStates.Contains(hsHeightTracking) && OnAfterHeaderHeightTracking)
        OnAfterHeaderHeightTracking(this);
    // Removes the mouse states only; others, such as hsLoading or hsScaling, stay.
    FStates -= THeaderStates{hsDragging, hsDragPending} + TrackingStates;
    return handled || InHeader(p);
}

// Tries the height splitter, then a column splitter, then the caption. A double click on a
// splitter counts as handled even if the handler refuses the resize.
bool TTreeHeader::HandleDblClick(TMouseButton button, TShiftState shift, TPoint p)
{
    if (FOptions.Contains(hoHeightDblClickResize) && InHeaderSplitterArea(p) && FDefaultHeight > 0) {
        bool allowed = true;
        if (OnHeaderHeightDblClickResize)
            OnHeaderHeightDblClickResize(this, p, shift, allowed);
        // Tested again because the handler may have changed the default height.
        if (allowed && FDefaultHeight > 0)
            SetHeight(FDefaultHeight);
        return true;
    }
    if (button == TMouseButton::mbLeft && FOptions.Contains(hoDblClickResize) && CanTrackColumnWidth(p) &&
        FColumns->FTrackIndex >= 0) {
        const TColumnIndex track = FColumns->FTrackIndex;
        bool allowed = true;
        if (OnColumnWidthDblClickResize)
            OnColumnWidthDblClickResize(this, track, shift, p, allowed);
        if (allowed) {
            // The range is passed as positions, not column indexes; equal ends limit the fit to
            // this one column.
            const int pos = int(FColumns->Items(track)->FPosition);
            AutoFitColumns(true, smaUseColumnOption, pos, pos);
        }
        return true;
    }
    if (InHeader(p)) {
        // On Windows the second press of a double click arrives as its own message in place of a
        // button-down, so the press is recorded here.
        if (button == TMouseButton::mbLeft)
            FColumns->PressColumnAt(p);
        FColumns->ProcessHeaderClick(p, button, true, true);
        return true;
    }
    return false;
}

// A cancelled drag leaves the column order as it was. A cancelled tracking keeps the size reached
// so far and still raises its closing event. A tracking that is only pending is dropped but gives
// false.
bool TTreeHeader::CancelInteraction()
{
    TNodeTreeColumns &cols = *FColumns;
    if (FStates.Contains(hsDragging)) {
        FHost->HeaderHostSetCapture(false);
        FDragImage = QImage();
        EndColumnDragImage();
        FStates >> hsDragging;
        cols.FDropTarget = NoColumn;
        Invalidate(nullptr);
        return true;
    }
    bool handled = false;
    if (FStates.Contains(hsColumnWidthTracking) || FStates.Contains(hsHeightTracking)) {
        FHost->HeaderHostSetCapture(false);
        if (FStates.Contains(hsColumnWidthTracking) && OnAfterColumnWidthTracking)
            OnAfterColumnWidthTracking(this, cols.FTrackIndex);
        if (FStates.Contains(hsHeightTracking) && OnAfterHeaderHeightTracking)
            OnAfterHeaderHeightTracking(this);
        handled = true;
    }
    FStates -= TrackingStates;
    return handled;
}

// A true result means the message is used up. Focus loss and Escape are claimed only when they
// really cancelled something, so otherwise the tree handles them.
bool TTreeHeader::ProcessHeaderMessage(TMessage &message)
{
    switch (message.Msg) {
    case WM_SIZE:
        // While auto-sizing is already running, a size message must not start another fit; it only
        // applies the area constraints, and not even those during scaling. The message is left
        // unclaimed so that the tree handles the new size too.
        if (!FOptions.Contains(hoAutoResize) || FStates.Contains(hsAutoSizing)) {
            if (!FStates.Contains(hsScaling))
                ApplyFixedAreaConstraints();
        } else {
            FColumns->FitAutoSizeColumn(false);
        }
        Invalidate(nullptr);
        return false;
    case WM_KILLFOCUS:
        if (CancelInteraction()) {
            message.Result = 0;
            return true;
        }
        return false;
    case WM_KEYDOWN:
        if (message.WParamLo() == VK_ESCAPE && CancelInteraction()) {
            message.Result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}
