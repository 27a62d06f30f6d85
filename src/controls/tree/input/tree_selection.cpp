// TNodeTreeView: the order of nodes, click and range selection, the rubber
// band and moving the focus.

#include "controls/tree/tree_view.h"

// Decides which of two nodes comes first and builds on that order to select, toggle and unselect
// nodes by click, range or rubber band. The range methods sort their two ends, collect the visible
// nodes between them and hand those to AddNodesToSelection, which applies the selection
// constraints and leaves the notification to its caller. FRangeAnchor is the shared fixed end of a
// range, set by clicks and put back after a range is selected. FSelectionLocked stops the bulk
// changes, and FocusNode moves the focus apart from the selection.
int TNodeTreeView::CompareNodeOrder(TBaseNodeTree &t, PTreeNode node1, PTreeNode node2, bool considerChildrenAbove)
{
    if (!node1 || !node2)
        throw ETreeAssertion(QStringLiteral("Nodes must never be nil."));
    if (node1 == node2)
        return 0;
    const bool above = considerChildrenAbove && t.TreeOptions().PaintOptions().Contains(toChildrenAbove);
    // An ancestor and its descendant have no sibling pair to compare, so they are settled here:
    // the descendant comes later, or earlier when children are drawn above their parent.
    if (t.HasAsParent(node1, node2))
        return above ? -1 : 1;
    if (t.HasAsParent(node2, node1))
        return above ? 1 : -1;
    uint32_t level1 = t.GetNodeLevel(node1);
    uint32_t level2 = t.GetNodeLevel(node2);
    PTreeNode run1 = node1;
    PTreeNode run2 = node2;
    // The deeper node climbs to the other's level: levels 3 and 1 take two climbs. Both then climb
    // together until they share a parent.
    while (level1 > level2) {
        run1 = t.ParentOf(run1);
        --level1;
    }
    while (level2 > level1) {
        run2 = t.ParentOf(run2);
        --level2;
    }
    while (t.ParentOf(run1) != t.ParentOf(run2)) {
        run1 = t.ParentOf(run1);
        run2 = t.ParentOf(run2);
    }
    // Siblings are ordered by index: 2 against 5 gives -3, so the first node comes earlier.
    return int32_t(run1->Index - run2->Index);
}

bool TNodeTreeView::IsMouseSelecting() const
{
    return FTree->FStates.Contains(tsDrawSelPending) || FTree->FStates.Contains(tsDrawSelecting);
}

bool TNodeTreeView::AddNodesToSelection(const TNodeArray &nodes)
{
    TBaseNodeTree &t = *FTree;
    const TTreeSelectionOptions so = t.FOptions->SelectionOptions();
    if (nodes.empty() || t.FSelectionLocked)
        return false;
    // Without a level so far, the first node of the batch sets the one that the rest must match;
    // the sibling constraint below takes its anchor the same way.
    if (so.Contains(toLevelSelectConstraint) && t.FLastSelectionLevel < 0)
        t.FLastSelectionLevel = int(t.GetNodeLevel(nodes.front()));
    if (so.Contains(toSiblingSelectConstraint) && !t.FRangeAnchor)
        t.FRangeAnchor = nodes.front();
    bool added = false;
    for (PTreeNode node : nodes) {
        // Dead, disabled and already selected nodes are passed over, so the result is true only if
        // some node was really added.
        if (!t.FStore.IsLive(node) || node->States.Contains(vsDisabled) || node->States.Contains(vsSelected))
            continue;
        if (so.Contains(toLevelSelectConstraint) && int(t.GetNodeLevel(node)) != t.FLastSelectionLevel)
            continue;
        if (so.Contains(toSiblingSelectConstraint) && t.FRangeAnchor &&
            t.ParentOf(node) != t.ParentOf(t.FRangeAnchor))
            continue;
        // A level that was set before the call is put back after it; a negative one gives way to
        // what the call leaves.
        const int level = t.FLastSelectionLevel;
        t.AddToSelectionInternally(node, false);
        t.FLastSelectionLevel = level < 0 ? t.FLastSelectionLevel : level;
        added = true;
    }
    return added;
}

void TNodeTreeView::SelectRange(PTreeNode startNode, PTreeNode endNode, bool addOnly)
{
    TBaseNodeTree &t = *FTree;
    if (!endNode)
        throw ETreeAssertion(QStringLiteral("EndNode must not be nil!"));
    if (t.FSelectionLocked)
        return;
    // A start node that is not visible gives way to the visible node before it, or to the first
    // visible one.
    if (!startNode || !t.FullyVisibleRaw(startNode)) {
        PTreeNode prev = startNode ? t.GetPreviousVisible(startNode, true) : nullptr;
        startNode = prev ? prev : t.GetFirstVisible();
    }
    if (!startNode)
        return;
    // The walk below only goes forward, so the earlier node has to be the start.
    if (CompareNodeOrder(t, startNode, endNode, true) > 0)
        std::swap(startNode, endNode);
    // Remembered before the selection is cleared and refilled, and put back afterwards if the node
    // is still alive and selected, so that the next range starts from the same node.
    PTreeNode anchor = t.FRangeAnchor;
    if (!addOnly)
        t.ClearSelectionInternally();
    TNodeArray nodes;
    for (PTreeNode run = startNode; run; run = t.GetNextVisible(run, true)) {
        nodes.push_back(run);
        if (run == endNode)
            break;
    }
    const bool changed = AddNodesToSelection(nodes);
    if (anchor && t.FStore.IsLive(anchor) && anchor->States.Contains(vsSelected))
        t.FRangeAnchor = anchor;
    // Clearing counts as a change even when no node was added afterwards.
    if (changed || !addOnly)
        t.NoteChange(nullptr);
}

void TNodeTreeView::ToggleRangeSelection(PTreeNode startNode, PTreeNode endNode)
{
    TBaseNodeTree &t = *FTree;
    if (!endNode)
        throw ETreeAssertion(QStringLiteral("EndNode must not be nil!"));
    if (t.FSelectionLocked)
        return;
    if (!startNode)
        startNode = t.FirstChildOf(t.FRoot);
    else if (!t.FullyVisibleRaw(startNode))
        startNode = t.GetPreviousVisible(startNode, true);
    if (!startNode || startNode == endNode)
        return;
    PTreeNode first = startNode, last = endNode;
    if (CompareNodeOrder(t, first, last, true) > 0)
        std::swap(first, last);
    PTreeNode anchor = t.FRangeAnchor && t.FStore.IsLive(t.FRangeAnchor) ? t.FRangeAnchor : nullptr;
    TNodeArray toAdd;
    // Removals happen at once, while additions are collected and go through AddNodesToSelection
    // together, under its constraints.
    auto toggle = [&](PTreeNode n) {
        if (n->States.Contains(vsSelected))
            t.RemoveFromSelectionInternally(n);
        else
            toAdd.push_back(n);
    };
    // An end is toggled only when it lies beyond the anchor. With the anchor at A and a range from
    // A to D, A is left out here, B and C are toggled in the loop, and D is toggled after it.
    if (anchor && CompareNodeOrder(t, first, anchor, true) < 0)
        toggle(first);
    for (PTreeNode run = t.GetNextVisible(first, true); run && run != last; run = t.GetNextVisible(run, true))
        toggle(run);
    if (anchor && CompareNodeOrder(t, last, anchor, true) > 0)
        toggle(last);
    // The anchor itself ends up selected if the constraints allow it.
    if (anchor && !anchor->States.Contains(vsSelected))
        toAdd.push_back(anchor);
    AddNodesToSelection(toAdd);
    t.NoteChange(nullptr);
}

void TNodeTreeView::ApplyClickSelection(PTreeNode lastFocused, PTreeNode newNode, TShiftState shift, bool dragPending)
{
    (void)lastFocused;
    TBaseNodeTree &t = *FTree;
    if (shift.Contains(ssCtrl)) {
        if (shift.Contains(ssShift)) {
            SelectRange(t.FRangeAnchor, newNode, true);
        } else {
            // Under the sibling constraint the anchor's parent decides which nodes may join, so a
            // Ctrl click does not move it.
            if (!t.FOptions->SelectionOptions().Contains(toSiblingSelectConstraint))
                t.FRangeAnchor = newNode;
            // While a drag may still begin, the toggle is only noted as a state and the selection
            // stays as it is.
            if (dragPending)
                t.ChangeStates({tsToggleFocusedSelection}, {});
            else if (newNode->States.Contains(vsSelected))
                t.RemoveFromSelection(newNode);
            else
                t.AddToSelection(newNode);
        }
        TreeInvalidate();
    } else if (shift.Contains(ssShift)) {
        // A missing or dead anchor is replaced by the first top-level node, so the range has a
        // fixed end.
        if (!t.FRangeAnchor || !t.FStore.IsLive(t.FRangeAnchor))
            t.FRangeAnchor = t.FirstChildOf(t.FRoot);
        if (t.FRangeAnchor)
            SelectRange(t.FRangeAnchor, newNode, false);
        TreeInvalidate();
    } else {
        // Adds the clicked node but does not clear the others; that is not done here.
        if (!newNode->States.Contains(vsSelected)) {
            t.AddToSelection(newNode);
            InvalidateNode(newNode);
        }
        t.FRangeAnchor = newNode;
    }
}

// Compares the previous and the current rectangle node by node and touches only nodes that entered
// or left the band. Returns true when at least one did.
bool TNodeTreeView::ApplyRubberBand()
{
    TBaseNodeTree &t = *FTree;
    if (t.FRoot->TotalCount <= 1 || !t.FStates.Contains(tsDrawSelecting))
        return false;
    // A band dragged up or to the left has its corners swapped: (50,80)-(20,30) becomes
    // (20,30)-(50,80).
    auto normal = [](const TRect &r) {
        return TRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                     std::max(r.Top, r.Bottom));
    };
    const TRect oldRect = normal(FLastSelRect);
    const TRect newRect = normal(FNewSelRect);
    // The walk covers both rectangles, from the higher top to the lower bottom, so nodes that the
    // band has just left are met as well.
    const int bottom = std::max(oldRect.Bottom, newRect.Bottom);
    const bool toggle = FDrawSelShiftState.Contains(ssCtrl);
    const bool simple = t.FOptions->SelectionOptions().Contains(toSimpleDrawSelection) ||
                        t.FOptions->SelectionOptions().Contains(toFullRowSelect);
    const int checkWidth = ShowsCheckImages() ? CheckImageWidth() + 2 : 0;
    const int stateWidth = t.FStateImages ? t.FStateImages->Width() + 2 : 0;
    // The main column's cell in tree coordinates; read right to left, the
    // content is laid out from its right edge.
    int cellLeft = 0;
    int cellRight = std::max(ClientRect().Width(), int(t.FRangeX));
    const TColumnIndex mainColumn = MainColumn();
    if (UseColumns() && FHeader->Columns()->IsValidColumn(mainColumn)) {
        const TNodeTreeColumn *c = FHeader->Columns()->Items(mainColumn);
        cellLeft = c->RawLeft();
        cellRight = cellLeft + c->Width();
    }
    const bool rightToLeft = CellBiDiMode(mainColumn) != bdLeftToRight;
    int nodeTop = 0;
    const int top = std::min(oldRect.Top, newRect.Top);
    PTreeNode run = t.GetNodeAt(0, top, false, nodeTop);
    if (!run)
        return false;
    // With a margin of 4, an indent of 18 and a node at level 1, nodeLead is 22, or 40 when the
    // root is shown.
    int level = int(t.GetNodeLevel(run)) + (t.FOptions->PaintOptions().Contains(toShowRoot) ? 1 : 0);
    // The room before the content, from the reading side of the cell.
    int nodeLead = t.FMargin + level * int(t.FIndent);
    bool changed = false;
    TNodeArray toAdd;
    auto inRect = [&](const TRect &r, int textLeft, int textRight, int nextTop) {
        // A rectangle without any extent, such as one not yet drawn, hits nothing.
        if (r.IsEmpty() && r.Width() == 0 && r.Height() == 0)
            return false;
        if (!(r.Top < nextTop && nodeTop < r.Bottom))
            return false;
        // In simple mode the text width does not count: left to right, the band only has to reach
        // past the indent; right to left, the vertical overlap is enough.
        if (simple)
            return rightToLeft || cellLeft + nodeLead < r.Right;
        return textLeft <= r.Right && textRight >= r.Left;
    };
    while (run) {
        int lead = nodeLead;
        if (run->CheckType != TCheckType::ctNone)
            lead += checkWidth;
        if (t.FImages && t.NodeHasImage(run, ikNormal, NoColumn))
            lead += t.FImages->Width() + 2;
        if (t.FStateImages && t.NodeHasImage(run, ikState, NoColumn))
            lead += stateWidth;
        const int nextTop = nodeTop + run->NodeHeight;
        const int width = NodeContentWidth(run, NoColumn);
        // With a lead of 40 and a width of 60, the content spans 40 to 100 in a cell starting at
        // 0, or 100 to 160 when read from a right edge of 200.
        const int textLeft = rightToLeft ? cellRight - lead - width : cellLeft + lead;
        const int textRight = textLeft + width;
        const bool inNew = inRect(newRect, textLeft, textRight, nextTop);
        const bool inOld = inRect(oldRect, textLeft, textRight, nextTop);
        if (inNew != inOld) {
            changed = true;
            // With Ctrl held at the start, crossing the edge flips the node either way: a selected
            // node is unselected on entering and wanted again on leaving.
            if (toggle) {
                if (run->States.Contains(vsSelected))
                    t.RemoveFromSelectionInternally(run);
                else
                    toAdd.push_back(run);
            } else if (inNew) {
                toAdd.push_back(run);
            } else {
                t.RemoveFromSelectionInternally(run);
            }
        }
        nodeTop = nextTop;
        if (nodeTop >= bottom)
            break;
        PTreeNode next = t.GetNextVisible(run, true);
        // The lead follows the level from node to node: a child adds one indent, a step from level
        // 3 to level 1 takes two away.
        if (next)
            nodeLead += (int(t.GetNodeLevel(next)) - int(t.GetNodeLevel(run))) * int(t.FIndent);
        run = next;
    }
    if (changed) {
        // Additions wait until the walk is over, and one notification covers the whole band.
        AddNodesToSelection(toAdd);
        t.NoteChange(nullptr);
    }
    return changed;
}

void TNodeTreeView::ClearSelectionEx(bool notify)
{
    TBaseNodeTree &t = *FTree;
    // With nothing selected this returns early, so the range anchor is kept.
    if (t.FSelectionCount == 0 || t.FSelectionLocked)
        return;
    t.ClearSelectionInternally();
    t.ResetRangeAnchor();
    TreeInvalidate();
    if (notify)
        t.NoteChange(nullptr);
}

void TNodeTreeView::InvertSelection(bool visibleOnly)
{
    TBaseNodeTree &t = *FTree;
    if (!t.FOptions->SelectionOptions().Contains(toMultiSelect) || t.FSelectionLocked)
        return;
    // Nodes nobody asked for yet stay uninitialised (they cannot be selected).
    TNodeArray toAdd;
    bool changed = false;
    for (PTreeNode run = t.FirstChildOf(t.FRoot); run;
         run = visibleOnly ? t.GetNextVisibleNoInit(run, false) : t.GetNextNoInit(run, false)) {
        if (run->States.Contains(vsSelected))
            changed = t.RemoveFromSelectionInternally(run) || changed;
        else
            toAdd.push_back(run);
    }
    // The call stands before the "or" so that it runs even when a removal has already set changed.
    changed = AddNodesToSelection(toAdd) || changed;
    TreeInvalidate();
    if (changed)
        t.NoteChange(nullptr);
    if (t.FSelectionCount == 0)
        t.FNextNodeToSelect = nullptr;
}

void TNodeTreeView::FocusNode(PTreeNode node, bool scroll)
{
    TBaseNodeTree &t = *FTree;
    if (node == t.FFocusedNode)
        return;
    PTreeNode old = t.FFocusedNode;
    // MoveFocus can refuse, or the focus can end on another node; in both cases nothing is
    // scrolled or reported here.
    if (!t.MoveFocus(node, t.FFocusedColumn) || t.FFocusedNode != node)
        return;
    if (scroll && node)
        ScrollIntoView(node, t.FOptions->SelectionOptions().Contains(toCenterScrollIntoView),
                       !t.FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus));
    // Both rows are invalidated where they stand after the scroll: a scroll
    // moves the picture and only the uncovered strip is painted again.
    if (old && t.FStore.IsLive(old))
        InvalidateNode(old);
    if (node)
        InvalidateNode(node);
    // Reported last, when the scroll and the invalidation are done; node is null when the focus
    // was taken away.
    t.DoFocusChanged(node, t.FFocusedColumn);
}
