// Tree and node properties of TBaseNodeTree with their setter rules, and the
// assignment of another tree's properties.

#include "controls/tree/base_tree.h"

#include <algorithm>

namespace {

// Shared text for the setters and getters that reject a null node or the internal root by
// throwing.
const QString InvalidParameter = QStringLiteral("Invalid parameter.");

} // namespace

// ---------------------------------------------------------------------------
// Child counts, heights, visibility and filtering

void TBaseNodeTree::SetChildCount(PTreeNode node, uint32_t newChildCount)
{
    // Brings a child list to an exact length by working at its tail, so the children that remain
    // keep their positions. A null node stands for the internal root. Zero goes to DeleteChildren
    // and growth to AppendChildren. Shrinking removes the last child repeatedly: from 5 to 3 the
    // loop runs for i = 5 and i = 4.
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return;
    if (!node)
        node = FRoot;
    if (newChildCount == 0) {
        DeleteChildren(node, false);
        return;
    }
    const uint32_t old = node->ChildCount;
    if (newChildCount == old)
        return;
    // The permission check precedes the first change, so if it throws, the child list is still as
    // it was.
    if (newChildCount > old)
        CheckCanAddNodes();
    else
        CheckCanFreeNodes();
    StopCacheValidation();
    if (newChildCount > old) {
        AppendChildren(node, newChildCount - old);
    } else {
        // LastChildOf is asked again on each pass, because the node it gave before has just been
        // deleted.
        for (uint32_t i = old; i > newChildCount; --i)
            DeleteNode(LastChildOf(node));
    }
    // With FUpdateCount above zero the refresh is skipped, so a batch of changes does not
    // recompute the scroll bars and repaint for each one.
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateAll();
    }
    // The internal root is reported as null, the same form in which NodeParent returns it.
    NoteStructureChange(node == FRoot ? nullptr : node, crChildAdded);
}

// Links new records behind the present last child and then settles the node's totals once for the
// whole batch. With children 0 to 2 and a delta of 2, the new ones get indexes 3 and 4 and
// ChildCount becomes 5. It neither validates the node nor repaints; SetChildCount does both around
// the call.
void TBaseNodeTree::AppendChildren(PTreeNode node, uint32_t delta)
{
    PTreeNode last = LastChildOf(node);
    uint32_t index = last ? last->Index + 1 : 0;
    node->States.Include(vsHasChildren);
    // The new children count as visible below, so a flag saying that all children are hidden can
    // no longer hold.
    node->States.Exclude(vsAllChildrenHidden).Exclude(vsHeightMeasured);
    // New children add to the visible count only if the node is expanded and itself fully visible.
    // Each adds exactly one, as it has no children yet.
    if (node->States.Contains(vsExpanded) && FullyVisibleRaw(node))
        FVisibleCount += delta;
    // Records refer to one another by 32-bit store links, not pointers, so every neighbour has to
    // be translated with LinkOf before it is stored.
    const uint32_t nodeLink = FStore.LinkOf(node);
    int64_t sum = node->TotalHeight;
    for (uint32_t i = 0; i < delta; ++i) {
        PTreeNode child = NewNodeRecord();
        const uint32_t childLink = FStore.LinkOf(child);
        child->Index = index++;
        child->FParent = nodeLink;
        child->FPrevSibling = node->FLastChild;
        // A null last means the list was empty, and only then is FFirstChild written. From the
        // second pass on, last is the child linked just before.
        if (last)
            last->FNextSibling = childLink;
        else
            node->FFirstChild = childLink;
        node->FLastChild = childLink;
        last = child;
        sum += child->TotalHeight;
    }
    // sum began at the node's own TotalHeight, so it is the complete new height and is passed as
    // an absolute value (false). For a node of 18 with two new children of 18 it is 54. A
    // collapsed node does not include its children's heights, so nothing is changed then.
    if (node->States.Contains(vsExpanded))
        ChangeTotalHeight(node, sum, false);
    ChangeTotalCount(node, delta, true);
    node->ChildCount += delta;
    InvalidatePositionCacheState();
}

uint32_t TBaseNodeTree::ChildCount(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node ? node->ChildCount : FRoot->ChildCount;
}

bool TBaseNodeTree::ChildrenInitialized(PTreeNode node) const
{
    // A node flagged as having children while ChildCount is 0 still has to get them. A node
    // without the flag gives true, since there is nothing to create.
    CheckNode(node, false, true);
    return !(node->States.Contains(vsHasChildren) && node->ChildCount == 0);
}

uint32_t TBaseNodeTree::GetNodeHeight(PTreeNode node) const
{
    CheckNode(node, true, true);
    // The root does hold a NodeHeight for the range arithmetic, but it has no row, so callers get
    // 0.
    if (!node || node == FRoot)
        return 0;
    return node->NodeHeight;
}

void TBaseNodeTree::SetNodeHeight(PTreeNode node, uint32_t value)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || node == FRoot || FOptions->MiscOptions().Contains(toReadOnly))
        return;
    // The field has 16 bits. Limiting the value first turns 70000 into 65535 instead of letting it
    // wrap, and makes the comparison below use the value that will be stored.
    value = std::min<uint32_t>(value, 0xFFFF);
    if (value == node->NodeHeight)
        return;
    // Signed on purpose: going from 30 to 18 gives -12, which ChangeTotalHeight applies as a
    // relative change.
    const int64_t difference = int64_t(value) - node->NodeHeight;
    node->NodeHeight = uint16_t(value);
    // A node that is effectively filtered has no height in the totals. The new height is only
    // stored here, and SetIsFiltered adds it when the filter is removed.
    if (EffectivelyFilteredRaw(node))
        return;
    ChangeTotalHeight(node, difference, true);
    InvalidatePositionCacheState();
    // The totals are already correct at this point. Only display work remains, and it is left out
    // when the node is off view, when an update is open, or when the tree is validating, painting
    // or sizing.
    if (FStates.Contains(tsValidating) || !FullyVisibleRaw(node) || FUpdateCount > 0 ||
        FStates.Contains(tsPainting) || FStates.Contains(tsSizing))
        return;
    InvalidatePositionCache();
    InvalidateToBottom(node);
    UpdateScrollBars(true);
}

bool TBaseNodeTree::IsVisible(PTreeNode node)
{
    CheckNode(node, true, true);
    if (!node)
        node = FRoot;
    // The node is initialised before its flag is read, which is why this getter is not const,
    // unlike IsFiltered.
    EnsureInitialized(node);
    return node->States.Contains(vsVisible);
}

void TBaseNodeTree::SetIsVisible(PTreeNode node, bool value)
{
    // Shows or hides a node together with everything below it. Showing sets the flag first and
    // then counts, while hiding counts first and then clears the flag, so both directions measure
    // the same visible state and cancel out. If VisibleChildCount gives 3 and the node itself is
    // effectively visible, FVisibleCount moves by 4 either way.
    ReleaseFromWorker();
    if (!node || node == FRoot)
        throw ETreeAssertion(InvalidParameter);
    CheckNode(node, false, false);
    if (node->States.Contains(vsVisible) == value)
        return;
    StopCacheValidation();
    PTreeNode parent = ParentOf(node);
    bool changed = false;
    if (value) {
        node->States.Include(vsVisible);
        // A collapsed parent does not include its children's heights, so only an expanded one is
        // adjusted.
        if (parent->States.Contains(vsExpanded))
            ChangeTotalHeight(parent, node->TotalHeight, true);
        if (VisiblePathRaw(node)) {
            FVisibleCount += VisibleChildCount(node) + (EffectivelyVisibleRaw(node) ? 1 : 0);
            changed = true;
        }
        // One visible, unfiltered child is enough to disprove the flag, so no other child needs to
        // be looked at.
        if (!EffectivelyFilteredRaw(node))
            parent->States.Exclude(vsAllChildrenHidden);
    } else {
        // The height is widened before it is negated. Negating 54 as an unsigned 32-bit value
        // would give 4294967242 instead of -54.
        if (parent->States.Contains(vsExpanded))
            ChangeTotalHeight(parent, -int64_t(node->TotalHeight), true);
        if (VisiblePathRaw(node)) {
            FVisibleCount -= VisibleChildCount(node) + (EffectivelyVisibleRaw(node) ? 1 : 0);
            changed = true;
        }
        node->States.Exclude(vsVisible);
        // This may have been the last shown child, so the parent's flag has to be worked out
        // again, and only after vsVisible is cleared. During an update just the need for it is
        // recorded.
        if (FUpdateCount > 0)
            ChangeStates({tsUpdateHiddenChildrenNeeded}, {});
        else if (parent != FRoot)
            UpdateHiddenChildrenFlag(parent);
    }
    InvalidatePositionCacheState();
    if (changed && FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateAll();
    }
}

bool TBaseNodeTree::IsFiltered(PTreeNode node) const
{
    CheckNode(node, false, true);
    return node->States.Contains(vsFiltered);
}

void TBaseNodeTree::SetIsFiltered(PTreeNode node, bool value)
{
    // Filtering removes only the node's own row: the height changes by NodeHeight and the count by
    // one, whereas SetIsVisible moves the whole TotalHeight. With toShowFilteredNodes set the row
    // stays, so the flags change but the totals do not.
    ReleaseFromWorker();
    if (!node || node == FRoot)
        throw ETreeAssertion(InvalidParameter);
    CheckNode(node, false, false);
    EnsureInitialized(node);
    if (node->States.Contains(vsFiltered) == value)
        return;
    StopCacheValidation();
    PTreeNode parent = ParentOf(node);
    const bool showFiltered = FOptions->PaintOptions().Contains(toShowFilteredNodes);
    bool changed = false;
    if (value) {
        // Taken before vsFiltered is set; afterwards the node would already count as filtered and
        // the visible count would never be lowered.
        const bool wasShown = FullyVisibleRaw(node) && !EffectivelyFilteredRaw(node);
        node->States.Include(vsFiltered);
        if (!showFiltered) {
            // A childless node filtered while it is still initialising has its total set outright
            // to 0; otherwise its own height is subtracted.
            if (node->States.Contains(vsInitializing) && node->ChildCount == 0)
                ChangeTotalHeight(node, 0, false);
            else
                ChangeTotalHeight(node, -int64_t(node->NodeHeight), true);
            if (wasShown) {
                --FVisibleCount;
                changed = true;
            }
        }
        if (FUpdateCount > 0)
            ChangeStates({tsUpdateHiddenChildrenNeeded}, {});
        else if (parent != FRoot)
            UpdateHiddenChildrenFlag(parent);
    } else {
        node->States.Exclude(vsFiltered);
        if (!showFiltered) {
            // Uses the present NodeHeight, so a height set while the node was filtered enters the
            // totals here.
            ChangeTotalHeight(node, node->NodeHeight, true);
            if (FullyVisibleRaw(node)) {
                ++FVisibleCount;
                changed = true;
            }
        }
        // Removing the filter is not enough to show a child that is also hidden, so the parent's
        // flag is cleared only for a visible one.
        if (node->States.Contains(vsVisible))
            parent->States.Exclude(vsAllChildrenHidden);
    }
    InvalidatePositionCacheState();
    if (changed && FUpdateCount == 0) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateAll();
    }
}

bool TBaseNodeTree::Expanded(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node && node->States.Contains(vsExpanded);
}

void TBaseNodeTree::SetExpanded(PTreeNode node, bool value)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    // ToggleNode takes no target state, so it may be called only when the present state differs
    // from the wanted one. Null and the root are ignored without an error.
    if (!node || node == FRoot || node->States.Contains(vsExpanded) == value)
        return;
    ToggleNode(node);
}

bool TBaseNodeTree::FullyVisible(PTreeNode node) const
{
    if (!node)
        throw ETreeAssertion(InvalidParameter);
    CheckNode(node, false, true);
    return FullyVisibleRaw(node);
}

void TBaseNodeTree::SetFullyVisible(PTreeNode node, bool value)
{
    // The two directions are not symmetrical: true shows the node and then expands and shows its
    // ancestors, while false hides only the node and leaves the ancestors alone.
    ReleaseFromWorker();
    if (!node || node == FRoot)
        throw ETreeAssertion(InvalidParameter);
    CheckNode(node, false, false);
    SetIsVisible(node, value);
    if (!value)
        return;
    for (PTreeNode run = ParentOf(node); run != FRoot; run = ParentOf(run)) {
        // Without this test an ancestor that is already expanded would be collapsed by the toggle.
        if (!run->States.Contains(vsExpanded))
            ToggleNode(run);
        if (!run->States.Contains(vsVisible))
            SetIsVisible(run, true);
    }
}

bool TBaseNodeTree::VisiblePath(PTreeNode node) const
{
    if (!node || node == FRoot)
        throw ETreeAssertion(QStringLiteral("Invalid parameters."));
    CheckNode(node, false, false);
    return VisiblePathRaw(node);
}

void TBaseNodeTree::SetVisiblePath(PTreeNode node, bool value)
{
    ReleaseFromWorker();
    if (!node || node == FRoot)
        throw ETreeAssertion(InvalidParameter);
    CheckNode(node, false, false);
    // A false value is accepted but collapses nothing. A true value expands the ancestors and,
    // unlike SetFullyVisible, does not touch their vsVisible flags.
    if (!value)
        return;
    for (PTreeNode run = ParentOf(node); run != FRoot; run = ParentOf(run))
        if (!run->States.Contains(vsExpanded))
            ToggleNode(run);
}

bool TBaseNodeTree::HasChildren(PTreeNode node) const
{
    CheckNode(node, true, true);
    return (node ? node : FRoot)->States.Contains(vsHasChildren);
}

void TBaseNodeTree::SetHasChildren(PTreeNode node, bool value)
{
    // Setting the flag creates no children; it leaves a ChildCount of 0 as it is, the state for
    // which ChildrenInitialized returns false. Clearing the flag also deletes the children that
    // exist.
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || FOptions->MiscOptions().Contains(toReadOnly))
        return;
    if (value)
        node->States.Include(vsHasChildren);
    else if (node->States.Contains(vsHasChildren) || node->ChildCount > 0) {
        // Asked while the flag and the children are still in place, so a throw leaves the two
        // consistent.
        if (node->ChildCount > 0)
            CheckCanFreeNodes();
        node->States.Exclude(vsHasChildren);
        DeleteChildren(node, true);
    }
}

bool TBaseNodeTree::IsDisabled(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node && node->States.Contains(vsDisabled);
}

void TBaseNodeTree::SetIsDisabled(PTreeNode node, bool value)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || node->States.Contains(vsDisabled) == value)
        return;
    if (value)
        node->States.Include(vsDisabled);
    else
        node->States.Exclude(vsDisabled);
    if (FUpdateCount == 0)
        InvalidateNode(node);
}

bool TBaseNodeTree::MultiLine(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node && node != FRoot && node->States.Contains(vsMultiline);
}

void TBaseNodeTree::SetMultiLine(PTreeNode node, bool value)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node || node == FRoot || node->States.Contains(vsMultiline) == value)
        return;
    if (value)
        node->States.Include(vsMultiline);
    else
        node->States.Exclude(vsMultiline);
    if (FUpdateCount == 0)
        InvalidateNode(node);
}

PTreeNode TBaseNodeTree::NodeParent(PTreeNode node) const
{
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return nullptr;
    PTreeNode parent = ParentOf(node);
    // A top-level node gives null, so a loop that climbs with NodeParent ends there and does not
    // reach the internal root.
    return parent == FRoot ? nullptr : parent;
}

bool TBaseNodeTree::Selected(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node && node->States.Contains(vsSelected);
}

void TBaseNodeTree::SetSelected(PTreeNode node, bool value)
{
    // Applies the single or multiple selection rule and keeps the range anchor in step. A locked
    // selection, a null node, the root or an unchanged state makes the call return without effect.
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (FSelectionLocked || !node || node == FRoot || node->States.Contains(vsSelected) == value)
        return;
    const bool multi = FOptions->SelectionOptions().Contains(toMultiSelect);
    if (value) {
        // The first selected node becomes the anchor. If something is selected already, single
        // selection clears it before the new node is added, so two nodes are not left selected.
        if (FSelectionCount == 0)
            FRangeAnchor = node;
        else if (!multi)
            ClearSelection();
        AddToSelection(node);
        // The selection has just been changed, so the node is checked to be still live before it
        // is used again; the same test guards the repaint at the end.
        if (!multi && FStore.IsLive(node))
            SetFocusedNode(node);
        // Covers the case where the selection was not empty on entry and yet no anchor is set.
        if (!FRangeAnchor)
            FRangeAnchor = node;
    } else {
        RemoveFromSelection(node);
        if (FSelectionCount == 0)
            ResetRangeAnchor();
    }
    if (FStore.IsLive(node) && FullyVisibleRaw(node) && !EffectivelyFilteredRaw(node))
        InvalidateNode(node);
}

uint8_t TBaseNodeTree::VerticalAlignment(PTreeNode node) const
{
    CheckNode(node, false, true);
    return node->Align;
}

void TBaseNodeTree::SetVerticalAlignment(PTreeNode node, int value)
{
    ReleaseFromWorker();
    CheckNode(node, false, true);
    // Clamping to 0 to 100 comes before the comparison, so 120 on a node already at 100 is no
    // change, and the result fits the 8-bit field.
    value = std::clamp(value, 0, 100);
    if (node->Align == value)
        return;
    node->Align = uint8_t(value);
    if (node != FRoot && FullyVisibleRaw(node) && !EffectivelyFilteredRaw(node))
        InvalidateNode(node);
}

// ---------------------------------------------------------------------------
// Tree properties

void TBaseNodeTree::SetDefaultNodeHeight(uint32_t value)
{
    // Changes the height used as the default and shifts the root's own figures with it; no other
    // node is touched here. Going from 18 to 24 with a root total of 198 gives a difference of 6,
    // a total of 204 and a root height of 24.
    ReleaseFromWorker();
    if (value == 0)
        value = 18;
    if (value == FDefaultNodeHeight)
        return;
    const int64_t difference = int64_t(value) - FDefaultNodeHeight;
    FRoot->TotalHeight = uint32_t(int64_t(FRoot->TotalHeight) + difference);
    FRoot->NodeHeight = uint16_t(int64_t(FRoot->NodeHeight) + difference);
    FDefaultNodeHeight = value;
    // The root's own height is part of its total but has no row, so it is taken out. In the
    // example above the content stays at 204 - 24 = 180 plus the bottom space.
    FRangeY = FRoot->TotalHeight + FBottomSpace - FRoot->NodeHeight;
    InvalidatePositionCacheState();
    if (FUpdateCount == 0 && HasWindow()) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        // The focused node is scrolled to only after the scroll bars have been updated to the new
        // range.
        if (FFocusedNode)
            ScrollIntoView(FFocusedNode, FOptions->SelectionOptions().Contains(toCenterScrollIntoView), true);
        InvalidateAll();
    }
}

void TBaseNodeTree::SetNodeDataSize(int value)
{
    // Existing records were made for the old size, so a change discards them and creates the same
    // number of top-level nodes again. Deeper levels are not rebuilt here. Values below -1 are
    // treated as -1.
    ReleaseFromWorker();
    if (value < -1)
        value = -1;
    if (value == FNodeDataSize)
        return;
    if (FRoot->ChildCount > 0)
        CheckCanFreeNodes();
    FNodeDataSize = value;
    // While loading or designing only the number is stored, and the nodes are left alone.
    if (HasState(csLoading) || HasState(csDesigning))
        return;
    // Read before Clear, which empties the tree and would leave nothing to restore.
    const uint32_t count = FRoot->ChildCount;
    Clear();
    SetRootNodeCount(count);
}

void TBaseNodeTree::SetRootNodeCount(uint32_t value)
{
    ReleaseFromWorker();
    if (HasState(csLoading)) {
        // The streamed properties are not all read yet (NodeDataSize, the
        // options): the nodes are made once loading has ended.
        FLoadedRootCount = value;
        FStates.Include(tsNeedRootCountUpdate);
        return;
    }
    if (value == FRoot->ChildCount)
        return;
    // Checked before the update scope opens, so a throw happens before any update has begun.
    if (value < FRoot->ChildCount)
        CheckCanFreeNodes();
    TUpdateScope update(this);
    StopCacheValidation();
    SetChildCount(FRoot, value);
}

void TBaseNodeTree::Loaded()
{
    TComponent::Loaded();
    // Nothing is left to do unless SetRootNodeCount postponed a count. The base call comes first
    // because SetRootNodeCount would merely postpone it again while csLoading is set.
    if (!FStates.Contains(tsNeedRootCountUpdate))
        return;
    FStates.Exclude(tsNeedRootCountUpdate);
    const uint32_t count = FLoadedRootCount;
    FLoadedRootCount = 0;
    if (count == 0)
        return;
    // The count came from the stored form: a read-only tree gets its nodes too.
    const TTreeMiscOptions misc = FOptions->MiscOptions();
    // SetChildCount returns at once for a read-only tree, so the option is taken out for the
    // duration. misc keeps the original set, which is put back on both the normal and the throwing
    // path.
    FOptions->SetMiscOptions(misc - TTreeMiscOptions{toReadOnly});
    try {
        // Empties the tree first, so that no node made before the properties were complete is
        // kept.
        SetRootNodeCount(0);
        TUpdateScope update(this);
        SetRootNodeCount(count);
    } catch (...) {
        FOptions->SetMiscOptions(misc);
        throw;
    }
    FOptions->SetMiscOptions(misc);
}

void TBaseNodeTree::SetIndent(uint32_t value)
{
    ReleaseFromWorker();
    if (value == FIndent)
        return;
    FIndent = value;
    if (FUpdateCount == 0 && HasWindow()) {
        UpdateScrollBars(true);
        InvalidateAll();
    }
}

void TBaseNodeTree::SetMargin(int value)
{
    ReleaseFromWorker();
    if (value == FMargin)
        return;
    FMargin = value;
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetTextMargin(int value)
{
    ReleaseFromWorker();
    if (value == FTextMargin)
        return;
    FTextMargin = value;
    InvalidateAll();
}

void TBaseNodeTree::SetAnimationDuration(uint32_t value)
{
    ReleaseFromWorker();
    FAnimationDuration = value;
    // Keeps the option in line with the duration: 0 removes toAnimatedToggle and any other value
    // adds it. The change is made on a copy of the set, so the other animation option survives.
    TTreeAnimationOptions options = FOptions->AnimationOptions();
    if (value != 0)
        options.Include(toAnimatedToggle);
    else
        options.Exclude(toAnimatedToggle);
    FOptions->SetAnimationOptions(options);
}

void TBaseNodeTree::SetAutoScrollInterval(int value)
{
    ReleaseFromWorker();
    // The clamp keeps the interval from being 0 and within the 16-bit field: 0 becomes 1 and 5000
    // becomes 1000.
    FAutoScrollInterval = uint16_t(std::clamp(value, 1, 1000));
}

void TBaseNodeTree::SetBottomSpace(uint32_t value)
{
    ReleaseFromWorker();
    if (value == FBottomSpace)
        return;
    FBottomSpace = value;
    // The same formula as in SetDefaultNodeHeight, and the two must stay alike. A root total of
    // 198, a bottom space of 10 and a root height of 18 give 190.
    FRangeY = FRoot->TotalHeight + FBottomSpace - FRoot->NodeHeight;
    UpdateVerticalScrollBar(true);
}

void TBaseNodeTree::SetNodeAlignment(TTreeNodeAlignment value)
{
    ReleaseFromWorker();
    if (value == FNodeAlignment)
        return;
    FNodeAlignment = value;
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetButtonStyle(TTreeButtonStyle value)
{
    ReleaseFromWorker();
    if (value == FButtonStyle)
        return;
    FButtonStyle = value;
    // Rebuilt before the repaint, so that the repaint finds the new images, and also without a
    // window, because the style is already stored and a later call with the same value returns
    // early. The fill mode and line style setters do the same.
    RebuildButtonImages();
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetButtonFillMode(TTreeButtonFillMode value)
{
    ReleaseFromWorker();
    if (value == FButtonFillMode)
        return;
    FButtonFillMode = value;
    RebuildButtonImages();
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetLineStyle(TTreeLineStyle value)
{
    ReleaseFromWorker();
    if (value == FLineStyle)
        return;
    FLineStyle = value;
    RebuildButtonImages();
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetLineMode(TTreeLineMode value)
{
    ReleaseFromWorker();
    if (value == FLineMode)
        return;
    FLineMode = value;
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetSelectionCurveRadius(uint32_t value)
{
    ReleaseFromWorker();
    if (value == FSelectionCurveRadius)
        return;
    FSelectionCurveRadius = value;
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetEmptyListMessage(const QString &value)
{
    ReleaseFromWorker();
    if (value == FEmptyListMessage)
        return;
    FEmptyListMessage = value;
    InvalidateAll();
}

void TBaseNodeTree::SetIncrementalSearch(TTreeIncrementalSearch value)
{
    ReleaseFromWorker();
    if (value == FIncrementalSearch)
        return;
    FIncrementalSearch = value;
    // Switching the search off also stops its timer and drops the buffer and the last node found,
    // so that switching it on later does not continue an old search.
    if (value == TTreeIncrementalSearch::isNone) {
        KillTreeTimer(7);
        FSearchBuffer.clear();
        FLastSearchNode = nullptr;
    }
}

void TBaseNodeTree::SetCheckImageKind(TCheckImageKind value)
{
    ReleaseFromWorker();
    if (value == FCheckImageKind)
        return;
    FCheckImageKind = value;
    if (HasWindow() && FUpdateCount == 0)
        InvalidateAll();
}

void TBaseNodeTree::SetImages(TImageList *value)
{
    ReleaseFromWorker();
    if (value == FImages)
        return;
    // Only the pointer is taken over, so after Assign both trees refer to the same image list.
    FImages = value;
    InvalidateAll();
}

void TBaseNodeTree::SetStateImages(TImageList *value)
{
    ReleaseFromWorker();
    if (value == FStateImages)
        return;
    FStateImages = value;
    if (HasWindow())
        InvalidateAll();
}

void TBaseNodeTree::SetCustomCheckImages(TImageList *value)
{
    ReleaseFromWorker();
    if (value == FCustomCheckImages)
        return;
    FCustomCheckImages = value;
    InvalidateAll();
}

uint32_t TBaseNodeTree::TotalCount()
{
    {
        // Raises FUpdateCount directly for the length of the walk, which makes the setters above
        // skip their refresh work. The destructor lowers it again even if the walk throws.
        struct TPrivateUpdate
        {
            uint32_t &Count;
            explicit TPrivateUpdate(uint32_t &c) : Count(c) { ++Count; }
            ~TPrivateUpdate() { --Count; }
        } bracket(FUpdateCount);
        // The body is empty because the walk matters only for what GetFirst and GetNext do to the
        // nodes they pass. The count itself is read from the root afterwards.
        for (PTreeNode run = GetFirst(); run; run = GetNext(run)) {
        }
    }
    // The root's total includes the root itself, so an empty tree gives 1 - 1 = 0.
    return FRoot->TotalCount - 1;
}

int TBaseNodeTree::CheckedCount()
{
    // Counted afresh by a full walk on each call, so code that needs the number repeatedly should
    // keep it. CutCopyCount works the same way.
    int count = 0;
    for (PTreeNode run = GetFirstChecked(); run; run = GetNextChecked(run))
        ++count;
    return count;
}

int TBaseNodeTree::CutCopyCount()
{
    int count = 0;
    for (PTreeNode run = GetFirstCutCopy(); run; run = GetNextCutCopy(run))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------
// Assignment

void TBaseNodeTree::Assign(const TPersistent *source)
{
    // The cast gives null for a null source or one that is not a tree. Those cases, and a
    // read-only target, are handed to TComponent::Assign. Otherwise the values go through the
    // setters, so their limits and refresh steps apply here too.
    const auto *tree = dynamic_cast<const TBaseNodeTree *>(source);
    if (!tree || FOptions->MiscOptions().Contains(toReadOnly)) {
        TComponent::Assign(source);
        return;
    }
    SetAutoScrollDelay(tree->FAutoScrollDelay);
    SetAutoScrollInterval(tree->FAutoScrollInterval);
    SetChangeDelay(tree->FChangeDelay);
    SetCheckImageKind(tree->FCheckImageKind);
    SetColors(*tree->FColors);
    SetDefaultNodeHeight(tree->FDefaultNodeHeight);
    SetDefaultPasteMode(tree->FDefaultPasteMode);
    SetDragImageKind(tree->FDragImageKind);
    SetHintAnimation(tree->FAnimationType);
    SetHintMode(tree->FHintMode);
    SetImages(tree->FImages);
    SetIndent(tree->FIndent);
    SetMargin(tree->FMargin);
    SetNodeAlignment(tree->FNodeAlignment);
    // Comes before the root count because a changed data size clears the tree and builds its old
    // number of nodes again; in the reverse order the newly made nodes would be thrown away and
    // recreated.
    SetNodeDataSize(tree->FNodeDataSize);
    SetTreeOptions(*tree->FOptions);
    // Carries over only the number of top-level nodes, not their data, states or children.
    SetRootNodeCount(tree->FRoot->ChildCount);
    SetScrollBarOptions(*tree->FScrollBarOptions);
    SetStateImages(tree->FStateImages);
    SetSelectionCurveRadius(tree->FSelectionCurveRadius);
    SetSelectionBlendFactor(tree->FSelectionBlendFactor);
    SetEmptyListMessage(tree->FEmptyListMessage);
}
