// The rest of selection and focus: searching the sorted selection, removing
// a range of visible nodes from it, and making sure some node has the focus.

#include "controls/tree/tree_view.h"

// Looks nodes up in the selection, takes a visible range out of it and gives the focus to a node
// when none has it. The lookup is a binary search that relies on FSelection being sorted by node
// address, not by place in the tree. UnselectRange works in tree order instead, with the ordering
// from CompareNodeOrder.
bool TNodeTreeView::FindInSelection(PTreeNode node, int &index, int upper, int lower) const
{
    const TBaseNodeTree &t = *FTree;
    if (upper < 0)
        upper = t.FSelectionCount - 1;
    if (lower < 0)
        lower = 0;
    upper = std::min(upper, t.FSelectionCount - 1);
    bool found = false;
    while (upper >= lower) {
        const int middle = (upper + lower) / 2;
        if (std::less<PTreeNode>()(t.FSelection[size_t(middle)], node)) {
            lower = middle + 1;
        } else {
            // After a hit, lower is above upper, which ends the loop.
            upper = middle - 1;
            if (t.FSelection[size_t(middle)] == node) {
                lower = middle;
                found = true;
            }
        }
    }
    // On a miss this is the insertion place: 25 in {10, 20, 30} gives 2, and an empty selection
    // gives 0.
    index = lower;
    return found;
}

void TNodeTreeView::UnselectRange(PTreeNode startNode, PTreeNode endNode)
{
    TBaseNodeTree &t = *FTree;
    if (t.FSelectionLocked)
        return;
    if (!endNode)
        throw ETreeAssertion(QStringLiteral("EndNode must not be nil!"));
    if (!startNode || !t.FullyVisibleRaw(startNode)) {
        PTreeNode prev = startNode ? t.GetPreviousVisible(startNode, true) : nullptr;
        startNode = prev ? prev : t.FirstChildOf(t.FRoot);
    }
    if (!startNode)
        return;
    if (CompareNodeOrder(t, startNode, endNode, true) > 0)
        std::swap(startNode, endNode);
    TNodeArray nodes;
    for (PTreeNode run = startNode; run; run = t.GetNextVisible(run, true)) {
        nodes.push_back(run);
        if (run == endNode)
            break;
    }
    bool changed = false;
    // Removal comes first in the "or", so one success does not stop the rest.
    for (PTreeNode n : nodes)
        if (t.FStore.IsLive(n))
            changed = t.RemoveFromSelectionInternally(n) || changed;
    if (changed)
        t.NoteChange(nullptr);
}

void TNodeTreeView::EnsureNodeFocused()
{
    TBaseNodeTree &t = *FTree;
    if (t.FocusedNode())
        return;
    // A selected node is preferred to the first visible one.
    PTreeNode node = t.GetFirstSelected();
    if (!node)
        node = t.GetFirstVisible();
    if (node)
        t.SetFocusedNode(node);
}
