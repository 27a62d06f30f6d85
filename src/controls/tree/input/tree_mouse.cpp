// TNodeTreeView: mouse buttons, moves, the wheel and hot tracking.

#include "controls/tree/tree_view.h"

#include "platform/ui/keys.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

namespace {

// Shift and Ctrl come from the key word of the mouse message. That word has no bit for Alt, so Alt
// is asked from the keyboard state, where a negative value means the key is down.
TShiftState ShiftOf(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT)
        shift << ssShift;
    if (keys & MK_CONTROL)
        shift << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    return shift;
}

// Used for the rubber band only. The start of an OLE drag is measured in MouseMove against
// FDragThreshold instead.
int SystemDragThreshold()
{
    return QGuiApplication::styleHints()->startDragDistance();
}

} // namespace

// ---- the button messages

void TNodeTreeView::HandleButtonMessage(TMessage &m)
{
    TBaseNodeTree &t = *FTree;
    const int x = GET_X_LPARAM(m.LParam);
    const int y = GET_Y_LPARAM(m.LParam);
    THitInfo hit;
    auto inherited = [&] { TCustomControl::Dispatch(m); };
    // A copy taken before inherited() runs, so options changed by a handler during this message
    // take effect with the next one.
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
        // A column drag or a splitter drag of the header owns the mouse.
        if (!FHeader->States().Empty()) {
            t.ChangeStates({tsLeftButtonDown}, {});
            return;
        }
        // The header looks at every press first: below it, the edge between
        // the fixed and the scrolled columns sizes the fixed column.
        if (FHeader->HandleMouseDown(TMouseButton::mbLeft, ShiftOf(m.WParam), TPoint(x, y)))
            return;
        t.ChangeStates({tsLeftButtonDown}, {});
        inherited();
        // The hit test comes after inherited(), so it describes the tree as the inherited handling
        // left it. The node in hit is tested again with IsLive further on, because more program
        // code may run before it is used.
        GetHitTestInfoAt(x, y, true, hit);
        ProcessMouseDown(m, hit);
        return;
    case WM_LBUTTONUP:
        // The states go before the header gets its chance to return early. Otherwise a release
        // taken by the header would leave tsLeftButtonDown set, and MouseCheckPress relies on that
        // state.
        t.ChangeStates({}, {tsNodeHeightTracking, tsNodeHeightTrackPending, tsLeftButtonDown});
        // The release that ends a splitter drag begun in the rows is the header's.
        if (!FHeader->States().Empty()) {
            FHeader->HandleMouseUp(TMouseButton::mbLeft, ShiftOf(m.WParam), TPoint(x, y));
            return;
        }
        GetHitTestInfoAt(x, y, true, hit);
        ProcessMouseUp(m, hit);
        inherited();
        return;
    case WM_LBUTTONDBLCLK: {
        // A double click on the fixed columns' edge fits the fixed column.
        if (FHeader->States().Empty() && FHeader->HandleDblClick(TMouseButton::mbLeft, ShiftOf(m.WParam), TPoint(x, y)))
            return;
        t.ChangeStates({tsLeftDblClick}, {});
        // Clears tsLeftDblClick on every way out of this case, also when a handler throws.
        // ProcessMouseDblClick and the inherited handling run while the state is set.
        struct TLeave
        {
            TBaseNodeTree *t;
            ~TLeave() { t->ChangeStates({}, {tsLeftDblClick}); }
        } leave{&t};
        inherited();
        GetHitTestInfoAt(x, y, true, hit);
        ProcessMouseDblClick(m, hit);
        return;
    }
    case WM_RBUTTONDOWN:
        t.ChangeStates({tsRightButtonDown}, {});
        inherited();
        if (so.Contains(toRightClickSelect)) {
            GetHitTestInfoAt(x, y, true, hit);
            ProcessMouseDown(m, hit);
        }
        return;
    case WM_RBUTTONUP:
        t.ChangeStates({}, {tsPopupMenuShown, tsRightButtonDown});
        inherited();
        GetHitTestInfoAt(x, y, true, hit);
        if (so.Contains(toRightClickSelect))
            ProcessMouseUp(m, hit);
        // A menu of the tree's own shows through the platform; else the
        // program may give one for the node under the pointer.
        if (!PopupMenu())
            ShowPopupMenu(hit.HitNode, hit.HitColumn, TPoint(x, y));
        return;
    case WM_RBUTTONDBLCLK:
        t.ChangeStates({tsRightDblClick}, {});
        inherited();
        if (so.Contains(toRightClickSelect)) {
            GetHitTestInfoAt(x, y, true, hit);
            ProcessMouseDblClick(m, hit);
        }
        t.ChangeStates({}, {tsRightDblClick});
        return;
    case WM_MBUTTONDOWN: {
        t.ChangeStates({tsMiddleButtonDown}, {});
        inherited();
        const TRect client = ClientRect();
        // Panning starts only when there is something to pan: the content must exceed the client
        // area in at least one direction. With a client of 400 x 300 and ranges of 400 x 1200 the
        // width test fails but 300 < 1200 holds, so it starts. The press then selects nothing.
        if (t.FOptions->MiscOptions().Contains(toWheelPanning) && !t.FStates.Contains(tsWheelPanning) &&
            !t.FStates.Contains(tsWheelScrolling) &&
            (int64_t(client.Width()) < int64_t(t.FRangeX) || int64_t(client.Height()) < int64_t(t.FRangeY))) {
            FLastClickPos = TPoint(x, y);
            StartWheelPanning(FLastClickPos);
            return;
        }
        // A press that starts no panning ends one still running. This is how the next middle click
        // stops a panning that outlived its first release.
        StopWheelPanning();
        if (so.Contains(toMiddleClickSelect)) {
            GetHitTestInfoAt(x, y, true, hit);
            ProcessMouseDown(m, hit);
        }
        return;
    }
    case WM_MBUTTONUP:
        t.ChangeStates({}, {tsMiddleButtonDown});
        if (t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling)) {
            // A click without a move keeps panning until the next click; a
            // release after moving the mouse ends it.
            if (t.FStates.Contains(tsWheelScrolling))
                t.ChangeStates({}, {tsWheelPanning});
            else
                StopWheelPanning();
            return;
        }
        inherited();
        if (so.Contains(toMiddleClickSelect)) {
            GetHitTestInfoAt(x, y, true, hit);
            ProcessMouseUp(m, hit);
        }
        return;
    case WM_MBUTTONDBLCLK:
        t.ChangeStates({tsMiddleDblClick}, {});
        inherited();
        if (so.Contains(toMiddleClickSelect)) {
            GetHitTestInfoAt(x, y, true, hit);
            ProcessMouseDblClick(m, hit);
        }
        t.ChangeStates({}, {tsMiddleDblClick});
        return;
    default:
        inherited();
        return;
    }
}

// ---- check boxes by mouse

void TNodeTreeView::MouseCheckPress(PTreeNode node)
{
    // First half of a check by mouse: the box is drawn pressed and the new state is only noted in
    // FPendingCheckState. MouseCheckRelease applies or drops it. One check at a time may be
    // pending, whether begun by key or by mouse, and disabled nodes take none.
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsKeyCheckPending) || t.FStates.Contains(tsMouseCheckPending) ||
        node->States.Contains(vsDisabled))
        return;
    TCheckState newState = TBaseNodeTree::NextCheckState(node->CheckType, node->CheckState);
    // ProcessMouseDown also runs for the right and middle buttons when they select, so the left
    // button is asked for here. DoChecking may still refuse the new state; then nothing has been
    // changed yet.
    if (!(t.FStates.Contains(tsLeftButtonDown)) || !t.DoChecking(node, newState))
        return;
    t.ChangeStates({tsMouseCheckPending}, {});
    t.FCheckNode = node;
    t.FPendingCheckState = newState;
    node->CheckState = PressedStateOf(node->CheckState);
    InvalidateNode(node);
}

void TNodeTreeView::MouseCheckRelease(const THitInfo &hit)
{
    // Second half of the check begun by MouseCheckPress. State and node are reset before anything
    // else, so the pending check is over even if the node died between press and release.
    TBaseNodeTree &t = *FTree;
    t.ChangeStates({}, {tsMouseCheckPending});
    PTreeNode node = t.FCheckNode;
    t.FCheckNode = nullptr;
    if (!node || !t.FStore.IsLive(node))
        return;
    // A release anywhere on the item of the same node counts, not just on the box. Released
    // elsewhere, the node gets its unpressed look back and keeps its old check state.
    if (hit.HitNode == node && hit.HitPositions.Contains(hiOnItem)) {
        node->CheckState = UnpressedStateOf(node->CheckState);
        t.ApplyCheckClick(node, t.FPendingCheckState);
    } else {
        node->CheckState = UnpressedStateOf(node->CheckState);
    }
    // Asked again because ApplyCheckClick ran in between and the node may be gone.
    if (t.FStore.IsLive(node))
        InvalidateNode(node);
}

// ---- press, release, double click

void TNodeTreeView::ProcessMouseDown(TMessage &message, THitInfo &hit)
{
    TBaseNodeTree &t = *FTree;
    // A press during wheel panning only ends the panning; it neither selects nor moves the focus.
    if (t.FStates.Contains(tsWheelPanning) || t.FStates.Contains(tsWheelScrolling)) {
        StopWheelPanning();
        return;
    }
    // A pending edit start is dropped; an open edit ends first and may refuse.
    FDblClickEditPending = false;
    if (t.FStates.Contains(tsEditPending)) {
        KillTimer(2);
        t.ChangeStates({}, {tsEditPending});
    }
    if (t.FStates.Contains(tsEditing) && !FinishEditing())
        return;
    // The hit was computed before the control took the focus, so it is taken afresh afterwards.
    if (!Focused() && CanFocus()) {
        SetFocus();
        GetHitTestInfoAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam), true, hit);
    }
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    const TTreeMiscOptions mo = t.FOptions->MiscOptions();
    TShiftState shift = ShiftOf(message.WParam);
    // Alt is kept apart in FAltPressed and removed from shift, so the selection code below sees
    // only Shift and Ctrl. With Alt down neither labelHit nor cellHit can be true, which leaves
    // the press to the rubber band where that is enabled.
    FAltPressed = shift.Contains(ssAlt);
    shift >> ssAlt;
    const bool modifier = shift.Contains(ssShift) || shift.Contains(ssCtrl);
    const bool multi = so.Contains(toMultiSelect);
    PTreeNode node = hit.HitNode;
    if (node && !t.FStore.IsLive(node))
        node = hit.HitNode = nullptr;

    const bool labelHit = !FAltPressed && !so.Contains(toSimpleDrawSelection) &&
                          (hit.HitPositions.Contains(hiOnItemLabel) || hit.HitPositions.Contains(hiOnNormalIcon));
    // A hit on the rest of the row counts only with full row selection, and not on the button or
    // the check box, which have branches of their own below. It excludes labelHit, so at most one
    // of the two is true.
    const bool cellHit = !FAltPressed && !labelHit && node && !hit.HitPositions.Contains(hiNowhere) &&
                         !hit.HitPositions.Contains(hiOnItemButton) && !hit.HitPositions.Contains(hiOnItemCheckbox) &&
                         so.Contains(toFullRowSelect);
    const bool anyHit = labelHit || cellHit;
    // The column the click focuses; the header remembers it for the release.
    if (UseColumns())
        FHeader->Columns()->FClickIndex = hit.HitColumn;
    const TColumnIndex newColumn = ClickFocusColumn(hit, labelHit);
    const bool columnChanged = newColumn != t.FFocusedColumn;
    const bool nodeSelected = anyHit && node->States.Contains(vsSelected);
    // Tells whether a press outside the label may drag the row. Where a rubber band is possible
    // too (multi selection with draw selection enabled), the row must already be selected. A press
    // on an unselected row then starts a band instead.
    const bool fullRowDrag = (!multi || so.Contains(toDisableDrawSelection))
                                 ? mo.Contains(toFullRowDrag)
                                 : cellHit && mo.Contains(toFullRowDrag) && !hit.HitPositions.Contains(hiNowhere) &&
                                       (nodeSelected || labelHit);
    const bool dragPossible = anyHit && node && !t.FOptions->MiscOptions().Contains(toReadOnly) &&
                              DragAllowedAt(node, NoColumn);

    // A press on a row's upper or lower edge may start dragging a node's height.
    if (message.Msg == WM_LBUTTONDOWN && node &&
        (hit.HitPositions.Contains(hiUpperSplitter) || hit.HitPositions.Contains(hiLowerSplitter))) {
        // The upper edge of a row is the lower edge of the row above, so that node is the one to
        // size. Above the first row there is none, and NodeSplitterAllowed then starts from a
        // refusal.
        PTreeNode tracked = hit.HitPositions.Contains(hiUpperSplitter) ? t.GetPreviousVisible(node, true) : node;
        const TPoint p(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
        if (NodeSplitterAllowed(p, tracked, hit.HitColumn)) {
            FHeightTrackNode = tracked;
            FHeightTrackColumn = hit.HitColumn;
            const TRect cell = GetDisplayRect(tracked, hit.HitColumn, false);
            // The top of the row is the zero point of the drag: MouseMove takes the distance from
            // here to the mouse as the new height. The state stays pending until the first move.
            FHeightTrackPoint = TPoint(cell.Left, cell.Top);
            t.ChangeStates({tsNodeHeightTrackPending}, {});
            return;
        }
    }
    // A press on the button toggles and ends here, so focus and selection stay as they are.
    if (node && hit.HitPositions.Contains(hiOnItemButton) && node->States.Contains(vsHasChildren)) {
        t.ToggleNode(node);
        return;
    }
    if (node && hit.HitPositions.Contains(hiOnItemCheckbox)) {
        if (mo.Contains(toCheckSupport))
            MouseCheckPress(node);
        return;
    }
    // Notes the level at which this selection starts. A press on empty space takes the level of
    // the last visible node, and -1 stands for no node at all. With Shift or Ctrl held the level
    // is renewed only when nothing is selected.
    if ((!modifier && !t.IsEmpty()) || t.FSelectionCount == 0) {
        PTreeNode levelNode = node ? node : t.GetLastVisible();
        t.FLastSelectionLevel = levelNode ? int(t.GetNodeLevel(levelNode)) : -1;
    }
    // A press on a node that is already selected must not clear the others at once, since the
    // whole selection may be about to be dragged. The clearing waits for ProcessMouseUp, or for
    // the moment a rubber band starts.
    if (multi && !modifier && anyHit && dragPossible && nodeSelected && !t.FSelectionLocked)
        t.ChangeStates({tsClearPending}, {});
    const bool selectNow = !dragPossible;
    if (!so.Contains(toDisableDrawSelection) && !labelHit && !fullRowDrag && multi) {
        t.ChangeStates({tsDrawSelPending}, {});
        FDrawSelShiftState = shift;
        // The band is kept in content coordinates, so it stays with the rows while the view
        // scrolls. With y = 50 and FOffsetY = -200 its corner lies at 250. Left and Top remain
        // this anchor; UpdateSelectionRect moves only Right and Bottom.
        const int ax = GET_X_LPARAM(message.LParam) + FEffectiveOffsetX;
        const int ay = GET_Y_LPARAM(message.LParam) - t.FOffsetY;
        FNewSelRect = TRect(ax, ay, ax, ay);
        FLastSelRect = TRect();
    }
    // The selection is cleared at once in two cases: a plain press beside any node hit in multi
    // selection, and a press on a node that is unselected or cannot be dragged. In the second case
    // Shift and Ctrl prevent the clearing only with multi selection.
    if (!t.FSelectionLocked &&
        ((multi && !cellHit && !labelHit && !fullRowDrag && !modifier) ||
         (anyHit && (!nodeSelected || selectNow) && (!modifier || !multi)))) {
        // tsClearPending above needs a selected node that can be dragged, while the direct
        // clearing needs the opposite or no hit at all. Both together mean that a pending state
        // was left over from an earlier press.
        if (t.FStates.Contains(tsClearPending))
            throw ETreeAssertion(QStringLiteral("Pending and direct clearance are mutual exclusive!"));
        // The pressed node stays selected, so it is cleared with the others and put back. Only
        // when more than one node was selected has anything changed, and only then is there a
        // repaint and a change notice.
        if (nodeSelected || (FAltPressed && node && !hit.HitPositions.Contains(hiNowhere))) {
            const bool several = t.FSelectionCount > 1;
            t.ClearSelectionInternally();
            t.AddToSelectionInternally(node, false);
            if (several) {
                TreeInvalidate();
                t.NoteChange(nullptr);
            }
        } else if (!(hit.HitPositions.Contains(hiNowhere) && so.Contains(toAlwaysSelectNode))) {
            ClearSelectionEx(false);
        }
    }
    // A second click on the label of the selected node may start editing on release.
    if (Focused() && node && nodeSelected && !modifier &&
        (hit.HitPositions.Contains(hiOnItemLabel) || (mo.Contains(toGridExtensions) && hit.HitPositions.Contains(hiOnItem))))
        t.ChangeStates({tsEditPending}, {});
    // A press that may begin a rubber band leaves the focus alone. In single selection this holds
    // for a press on no node.
    if (!so.Contains(toDisableDrawSelection) && !labelHit && !fullRowDrag &&
        (multi || hit.HitPositions.Contains(hiNowhere)) && !cellHit)
        return;
    FLastClickPos = TPoint(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
    // DoFocusChanging may refuse, and then neither focus nor selection moves.
    if (anyHit && node && t.DoFocusChanging(t.FFocusedNode, node, t.FFocusedColumn, newColumn)) {
        // Kept now because ApplyFocusChange replaces FFocusedNode, and ApplyClickSelection needs
        // the node that had the focus before.
        PTreeNode lastFocused = t.FFocusedNode;
        const bool changed = node != t.FFocusedNode || columnChanged;
        if (columnChanged) {
            InvalidateColumn(t.FFocusedColumn);
            t.FFocusedColumn = newColumn;
            InvalidateColumn(newColumn);
        }
        if (changed) {
            t.ApplyFocusChange(node);
            // The focus change can end with the node deleted or the focus elsewhere; then the rest
            // of the click no longer applies.
            if (!t.FStore.IsLive(node) || t.FFocusedNode != node)
                return;
            InvalidateNode(node);
        }
        if (multi && modifier) {
            ApplyClickSelection(lastFocused, node, shift, dragPossible);
        } else {
            // A plain click sets the anchor of later range selections. With Shift or Ctrl held in
            // single selection it stays where it was.
            if (!modifier)
                t.FRangeAnchor = node;
            if (!node->States.Contains(vsSelected)) {
                t.AddToSelection(node);
                InvalidateNode(node);
            }
        }
        if (changed) {
            ScrollIntoView(node, so.Contains(toCenterScrollIntoView),
                           !t.FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus) &&
                               !so.Contains(toFullRowSelect));
            t.DoFocusChanged(node, t.FFocusedColumn);
        }
    }
    if (t.FSelectionCount == 0)
        t.NoteChange(nullptr);
    // The drag is started last, when focus and selection are settled, and only if the node
    // outlived the handlers called above.
    if (dragPossible && node && t.FStore.IsLive(node))
        BeginDrag(false);
}

void TNodeTreeView::ProcessMouseUp(TMessage &message, const THitInfo &hit)
{
    TBaseNodeTree &t = *FTree;
    // Ending a band also drops tsToggleFocusedSelection, so the toggling below does not undo for
    // one node what the band has just selected.
    if (t.FStates.Contains(tsDrawSelPending) || t.FStates.Contains(tsDrawSelecting)) {
        t.ChangeStates({}, {tsDrawSelPending, tsDrawSelecting, tsToggleFocusedSelection});
        TreeInvalidate();
    }
    if (t.FStates.Contains(tsClearPending)) {
        // Read before ClearSelection, which takes vsSelected away. This is the clearing put off at
        // the press: of several selected nodes the focused one remains.
        const bool wasSelected = t.FFocusedNode && t.FFocusedNode->States.Contains(vsSelected);
        t.ClearSelection();
        if (wasSelected && t.FFocusedNode)
            t.AddToSelection(t.FFocusedNode);
    }
    if (t.FStates.Contains(tsToggleFocusedSelection) && hit.HitNode == t.FFocusedNode && hit.HitNode) {
        PTreeNode node = hit.HitNode;
        if (!node->States.Contains(vsSelected))
            t.AddToSelection(node);
        else if (!(t.FOptions->SelectionOptions().Contains(toAlwaysSelectNode) && t.FSelectionCount == 1))
            t.RemoveFromSelection(node);
        InvalidateNode(node);
    }
    t.ChangeStates({}, {tsOLEDragPending, tsOLEDragging, tsClearPending, tsDrawSelPending, tsToggleFocusedSelection,
                        tsScrollPending, tsScrolling});
    KillTimer(4);
    if (t.FStates.Contains(tsMouseCheckPending))
        MouseCheckRelease(hit);
    // ProcessMouseDown left the pressed column in FClickIndex. A column click is reported only if
    // the button went up over the same column.
    if (UseColumns() && hit.HitColumn >= 0 && FHeader->Columns()->ClickIndex() == hit.HitColumn && OnColumnClick) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnColumnClick(this, hit.HitColumn, ShiftOf(message.WParam));
    }
    // The column handler just called may have deleted the node.
    if (hit.HitNode && t.FStore.IsLive(hit.HitNode) && OnNodeClick) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnNodeClick(this, hit);
    }
    if (t.FStates.Contains(tsEditPending) && FDblClickEditPending) {
        // The release that ends a double click leaves the edit it asked for:
        // its timer may not have come round before the button went up.
        FDblClickEditPending = false;
    } else if (t.FStates.Contains(tsEditPending)) {
        // The edit does not open at the release but after FEditDelay. A double click within that
        // time finds tsEditPending in ProcessMouseDblClick and stops the timer.
        if (hit.HitNode && hit.HitNode == t.FFocusedNode && hit.HitPositions.Contains(hiOnItem) &&
            t.FOptions->MiscOptions().Contains(toEditOnClick) && CanEdit(t.FFocusedNode, t.FFocusedColumn)) {
            FEditColumn = t.FFocusedColumn;
            SetTimer(2, int(t.FEditDelay));
        } else {
            t.ChangeStates({}, {tsEditPending});
        }
    }
}

void TNodeTreeView::ProcessMouseDblClick(TMessage &message, const THitInfo &hit)
{
    TBaseNodeTree &t = *FTree;
    // Read before FinishEditing below, so a double click that closes an open edit does not open
    // the next one.
    bool editAfter = !t.FStates.Contains(tsEditing) && t.FOptions->MiscOptions().Contains(toEditOnDblClick);
    if (t.FStates.Contains(tsEditPending)) {
        KillTimer(EditTimer);
        t.ChangeStates({}, {tsEditPending});
    }
    if (t.FStates.Contains(tsEditing) && !FinishEditing())
        return;
    if (UseColumns() && hit.HitColumn >= 0 && OnColumnDblClick) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnColumnDblClick(this, hit.HitColumn, ShiftOf(message.WParam));
    }
    PTreeNode node = hit.HitNode;
    if (node && !t.FStore.IsLive(node))
        return;
    if (node && OnNodeDblClick) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnNodeDblClick(this, hit);
    }
    // OnNodeDblClick may have deleted the node, so it is tested once more before its states are
    // used.
    if (!node || !t.FStore.IsLive(node))
        return;
    const THitPositions p = hit.HitPositions;
    const bool toggleOnDbl = t.FOptions->MiscOptions().Contains(toToggleOnDblClick);
    if ((p.Contains(hiUpperSplitter) || p.Contains(hiLowerSplitter)) &&
        t.FOptions->MiscOptions().Contains(toNodeHeightDblClickResize) && UseColumns() &&
        FHeader->Columns()->IsValidColumn(hit.HitColumn) &&
        FHeader->Columns()->Items(hit.HitColumn)->Options().Contains(coFixed)) {
        // A double click on a fixed column's row edge returns the node to the
        // default height.
        PTreeNode sized = p.Contains(hiUpperSplitter) ? t.GetPreviousVisible(node, true) : node;
        const TPoint at(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
        // The handler may refuse or delete the node. Only a live node gets the default height.
        if (sized && DoNodeHeightDblClickResize(sized, hit.HitColumn, ShiftOf(message.WParam), at) &&
            t.FStore.IsLive(sized)) {
            t.SetNodeHeight(sized, t.FDefaultNodeHeight);
            Update();
        }
        editAfter = false;
    } else if (p.Contains(hiOnItemCheckbox)) {
        if (!t.FStates.Contains(tsKeyCheckPending) && !t.FStates.Contains(tsMouseCheckPending) &&
            !node->States.Contains(vsDisabled) && t.FOptions->MiscOptions().Contains(toCheckSupport)) {
            MouseCheckPress(node);
            editAfter = false;
        }
    } else if (p.Contains(hiOnItemButton) ||
               (toggleOnDbl &&
                (p.Contains(hiOnItemLabel) || p.Contains(hiOnNormalIcon) || p.Contains(hiOnStateIcon) ||
                 (t.FOptions->SelectionOptions().Contains(toFullRowSelect) && p.Contains(hiOnItem))))) {
        t.ToggleNode(node);
        editAfter = false;
    }
    // The edit opens from the message loop, once the double click is over.
    if (editAfter && t.FStore.IsLive(node) && node == t.FFocusedNode && hit.HitColumn == t.FFocusedColumn &&
        CanEdit(t.FFocusedNode, t.FFocusedColumn)) {
        t.ChangeStates({tsEditPending}, {});
        FEditColumn = t.FFocusedColumn;
        // Tells ProcessMouseUp that this pending edit comes from a double click, so the release
        // that follows neither cancels it nor restarts its timer with the click delay.
        FDblClickEditPending = true;
        SetTimer(EditTimer, 0);
    }
}

// ---- moves

bool TNodeTreeView::UpdateSelectionRect(int x, int y)
{
    // Moves the free corner of the band to the mouse and tells whether the band changed. The
    // corner is kept within the larger of client area and content: with a content width of 800, x
    // = 350 and an offset of 500 give 850, cut to 800. Right may be less than Left when the mouse
    // goes back past the anchor.
    TBaseNodeTree &t = *FTree;
    if (t.FStates.Contains(tsDrawSelecting))
        FLastSelRect = FNewSelRect;
    const TRect client = ClientRect();
    const int maxX = std::max(client.Width(), int(t.FRangeX));
    const int maxY = std::max(client.Height(), int(t.FRangeY));
    FNewSelRect.Right = std::clamp(x + FEffectiveOffsetX, 0, maxX);
    FNewSelRect.Bottom = std::clamp(y - t.FOffsetY, 0, maxY);
    return !(FNewSelRect == FLastSelRect);
}

void TNodeTreeView::MouseMove(TShiftState shift, int x, int y)
{
    TBaseNodeTree &t = *FTree;
    // A splitter taken in the rows follows the mouse.
    if (!FHeader->States().Empty() && FHeader->HandleMouseMove(shift, TPoint(x, y)))
        return;
    // A hint is valid only over the area it was shown for.
    if (!FLastHintRect.IsEmpty() && !FLastHintRect.Contains(TPoint(x, y)))
        CancelHint();
    if (t.FStates.Contains(tsNodeHeightTrackPending)) {
        // The drag of a node's height begins: everything else that runs ends.
        CancelHint();
        EndTimedWork();
        t.ChangeStates({tsNodeHeightTracking}, {tsNodeHeightTrackPending, tsIncrementalSearching, tsScrollPending,
                                                tsScrolling, tsEditPending, tsVCLDragPending, tsOLEDragPending});
    }
    if (!t.FStates.Contains(tsDrawSelPending)) {
        if (t.FStates.Contains(tsNodeHeightTracking)) {
            // The node may have been deleted during the drag. The moves are then swallowed until
            // the release ends the tracking.
            PTreeNode tracked = FHeightTrackNode && t.FStore.IsLive(FHeightTrackNode) ? FHeightTrackNode : nullptr;
            if (tracked && DoNodeHeightTracking(tracked, FHeightTrackColumn, shift, FHeightTrackPoint, TPoint(x, y)) &&
                t.FStore.IsLive(tracked)) {
                // The height is the distance from the top of the row to the mouse, at least 1 and
                // at most 65535. A row top of 100 and a mouse at 130 give 30; a mouse above the
                // row gives 1.
                t.SetNodeHeight(tracked, uint32_t(std::clamp(y - FHeightTrackPoint.Y, 1, 0xFFFF)));
                Update();
            }
            return;
        }
        // Enough movement along one axis starts the drag. The distance counts from FLastClickPos,
        // which ProcessMouseDown sets.
        if (t.FStates.Contains(tsOLEDragPending) &&
            (std::abs(x - FLastClickPos.X) >= FDragThreshold || std::abs(y - FLastClickPos.Y) >= FDragThreshold)) {
            StartOleDrag();
            return;
        }
        PanningMouseMove(x, y);
        if (!t.FStates.Contains(tsDrawSelecting)) {
            UpdateHotTrack(x, y);
            UpdateCursor(x, y);
            TCustomControl::MouseMove(shift, x, y);
        } else if (!t.FStates.Contains(tsScrolling) && UpdateSelectionRect(x, y)) {
            if (ApplyRubberBand())
                TreeInvalidate();
            else
                TreeInvalidate();
        }
        return;
    }
    // A rubber band waiting for the drag threshold.
    if (UpdateSelectionRect(x, y)) {
        const TRect r = FNewSelRect;
        // The band must exceed the threshold in one direction before it selects anything, so a
        // click with a slight tremble remains a click.
        if (std::abs(r.Right - r.Left) > SystemDragThreshold() || std::abs(r.Bottom - r.Top) > SystemDragThreshold()) {
            // The clearing put off at the press is done now, before the band selects. Left
            // pending, it would wipe out the band's selection at the release.
            if (t.FStates.Contains(tsClearPending)) {
                t.ChangeStates({}, {tsClearPending});
                t.ClearSelection();
            }
            t.ChangeStates({tsDrawSelecting}, {tsDrawSelPending});
            ApplyRubberBand();
            TreeInvalidate();
        }
    }
}

void TNodeTreeView::UpdateHotTrack(int x, int y)
{
    TBaseNodeTree &t = *FTree;
    THitInfo hit;
    GetHitTestInfoAt(x, y, true, hit);
    // A node is hot when the mouse is over its check box or label, or anywhere on its row with
    // full row selection.
    PTreeNode hot = nullptr;
    if (hit.HitNode && (hit.HitPositions.Contains(hiOnItemCheckbox) || hit.HitPositions.Contains(hiOnItemLabel) ||
                        (t.FOptions->SelectionOptions().Contains(toFullRowSelect) &&
                         !hit.HitPositions.Contains(hiNowhere))))
        hot = hit.HitNode;
    const bool repaint = t.FOptions->PaintOptions().Contains(toHotTrack) ||
                         t.FOptions->MiscOptions().Contains(toCheckSupport);
    PTreeNode old = t.FCurrentHotNode;
    // A move to another column of the same node is a change too: a handler
    // that shows something per cell hears of it.
    const bool changed = hot != old || hit.HitColumn != FCurrentHotColumn;
    if (changed) {
        // The handler runs before FCurrentHotNode is replaced. The old node is tested with IsLive
        // afterwards, because it may be long gone or deleted by the handler.
        if (t.OnHotChange) {
            TBaseNodeTree::TEventGuard guard(&t);
            t.OnHotChange(&t, old, hot);
        }
        if (old && repaint && t.FStore.IsLive(old))
            InvalidateNode(old);
        t.FCurrentHotNode = hot;
        FCurrentHotColumn = hit.HitColumn;
    }
    const bool buttonHit = hot && hit.HitPositions.Contains(hiOnItemButtonExact);
    // The new hot node is redrawn when the mouse enters or leaves its button, even if no option
    // asks for hot painting.
    if (hot && (buttonHit != FHotNodeButtonHit || (changed && repaint))) {
        FHotNodeButtonHit = buttonHit;
        InvalidateNode(hot);
    } else if (!hot) {
        FHotNodeButtonHit = false;
    }
}

void TNodeTreeView::HandleMouseLeave()
{
    TBaseNodeTree &t = *FTree;
    t.ChangeStates({}, {tsHint});
    // No column stays pressed or hot once the mouse is gone.
    FHeader->Columns()->FDownIndex = NoColumn;
    FHeader->Columns()->FHoverIndex = NoColumn;
    FHeader->Columns()->FCheckBoxHit = false;
    // Timer 4 and the scroll states are left alone during wheel panning, so that it goes on while
    // the mouse is outside.
    if (!t.FStates.Contains(tsWheelPanning) && !t.FStates.Contains(tsWheelScrolling)) {
        KillTimer(4);
        t.ChangeStates({}, {tsScrolling, tsScrollPending});
    }
    if (PTreeNode old = t.FCurrentHotNode) {
        if (t.OnHotChange) {
            TBaseNodeTree::TEventGuard guard(&t);
            t.OnHotChange(&t, old, nullptr);
        }
        if ((t.FOptions->PaintOptions().Contains(toHotTrack) || t.FOptions->MiscOptions().Contains(toCheckSupport)) &&
            t.FStore.IsLive(old))
            InvalidateNode(old);
        t.FCurrentHotNode = nullptr;
    }
}

// ---- the wheel

void TNodeTreeView::HandleMouseWheel(TMessage &m)
{
    TBaseNodeTree &t = *FTree;
    StopWheelPanning();
    // The low word holds the keys and the high word the signed wheel distance, so the keys are cut
    // out for ShiftOf.
    const WPARAM keys = m.WParam & 0xFFFF;
    const int delta = GET_WHEEL_DELTA_WPARAM(m.WParam);
    if (OnMouseWheel) {
        bool handled = false;
        TShiftState shift = ShiftOf(keys);
        OnMouseWheel(this, shift, delta, TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)), handled);
        if (handled) {
            m.Result = 1;
            return;
        }
    }
    m.Result = 1;
    // One notch of a usual wheel is 120. Finer devices send smaller steps, hence the fraction.
    const double count = delta / 120.0;
    const TRect client = ClientRect();
    const int lines = std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
    // The wheel scrolls vertically if the rows exceed the client height and Shift is up, otherwise
    // horizontally. With 3 lines per notch and a default height of 18, a delta of -120 changes the
    // offset by -54. Ctrl scrolls by whole client heights.
    if (client.Height() < int(t.FRangeY) && !(keys & MK_SHIFT)) {
        const double distance = (keys & MK_CONTROL) ? client.Height() * count : lines * count * t.FDefaultNodeHeight;
        SetOffsetY(t.FOffsetY + int(std::trunc(distance)));
    } else {
        // The columns' average scrolled width (the indent without columns);
        // a page leaves out the fixed columns.
        TNodeTreeColumns &cols = *FHeader->Columns();
        const double distance = (keys & MK_CONTROL) ? double(client.Width() - cols.GetVisibleFixedWidth()) * count
                                                    : double(cols.GetScrollWidth()) * lines * count;
        SetOffsetX(t.FOffsetX + int(std::trunc(distance)));
    }
}

// ---- node height tracking

bool TNodeTreeView::NodeSplitterAllowed(TPoint p, PTreeNode node, TColumnIndex column)
{
    TBaseNodeTree &t = *FTree;
    // The default answer: the option is on, the node is a real one and the column is a valid fixed
    // column. The handler has the last word and may turn a refusal into consent as well, even for
    // a null node.
    bool allowed = t.FOptions->MiscOptions().Contains(toNodeHeightResize) && node && node != t.FRoot &&
                   column > NoColumn && UseColumns() && FHeader->Columns()->IsValidColumn(column) &&
                   FHeader->Columns()->Items(column)->Options().Contains(coFixed);
    if (OnCanSplitterResizeNode) {
        TBaseNodeTree::TEventGuard guard(&t);
        OnCanSplitterResizeNode(this, p, node, column, allowed);
    }
    return allowed;
}

bool TNodeTreeView::DoNodeHeightTracking(PTreeNode node, TColumnIndex column, TShiftState shift, TPoint &trackPoint,
                                         TPoint p)
{
    // Allowed unless the handler objects. trackPoint is a reference to FHeightTrackPoint, so a
    // handler that changes it also changes the top from which MouseMove measures the height.
    bool allowed = true;
    if (OnNodeHeightTracking) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnNodeHeightTracking(this, node, column, shift, trackPoint, p, allowed);
    }
    return allowed;
}

bool TNodeTreeView::DoNodeHeightDblClickResize(PTreeNode node, TColumnIndex column, TShiftState shift, TPoint p)
{
    // Without a handler the resize goes ahead; a handler can refuse it for this node.
    bool allowed = true;
    if (OnNodeHeightDblClickResize) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnNodeHeightDblClickResize(this, node, column, shift, p, allowed);
    }
    return allowed;
}
