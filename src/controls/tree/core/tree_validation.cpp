// Initialising nodes ahead of need, initialising them again, and returning a
// node to the state before its first use. The walks are iterative: a chain of
// a million nested nodes must not exhaust the stack.

#include "controls/tree/base_tree.h"

PTreeNode TBaseNodeTree::NextWithin(PTreeNode n, PTreeNode top) const
{
    while (n && n != top) {
        if (PTreeNode sibling = NextSiblingOf(n))
            return sibling;
        n = ParentOf(n);
    }
    return nullptr;
}

void TBaseNodeTree::ValidateNode(PTreeNode node, bool recursive)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node)
        node = FRoot;
    EnsureInitialized(node);
    if (recursive)
        ValidateChildren(node, true);
}

void TBaseNodeTree::ValidateChildren(PTreeNode node, bool recursive)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node)
        node = FRoot;
    EnsureInitialized(node);
    EnsureChildren(node);
    PTreeNode child = FirstChildOf(node);
    while (child) {
        // A handler may have deleted the node being initialised; the walk
        // then stops rather than follow a freed record.
        EnsureInitialized(child);
        if (!FStore.IsLive(child))
            return;
        if (recursive) {
            EnsureChildren(child);
            if (!FStore.IsLive(child))
                return;
            if (PTreeNode first = FirstChildOf(child)) {
                child = first;
                continue;
            }
        }
        child = recursive ? NextWithin(child, node) : NextSiblingOf(child);
    }
}

void TBaseNodeTree::ReinitChildren(PTreeNode node, bool recursive)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (!node)
        node = FRoot;
    InitNodeChildren(node);
    for (PTreeNode child = FirstChildOf(node); child;) {
        PTreeNode next = NextSiblingOf(child);
        ReinitNode(child, recursive);
        child = FStore.IsLive(next) ? next : nullptr;
    }
}

void TBaseNodeTree::ResetNode(PTreeNode node)
{
    ReleaseFromWorker();
    CheckNode(node, true, true);
    if (FWindow)
        FWindow->TreeCancelEdit();
    if (!node || node == FRoot) {
        Clear();
        return;
    }
    DoResetNode(node);
    if (!FStore.IsLive(node))
        return;
    DeleteChildren(node, false);
    node->States.Exclude(vsInitialized);
    node->States.Exclude(vsChecking);
    node->States.Exclude(vsCutOrCopy);
    node->States.Exclude(vsDeleting);
    node->States.Exclude(vsExpanded);
    node->States.Exclude(vsHasChildren);
    node->States.Exclude(vsHeightMeasured);
    InvalidateNode(node);
}

void TBaseNodeTree::MeasureItemHeight(TCanvas *canvas, PTreeNode node)
{
    CheckNode(node, false, false);
    if (node->States.Contains(vsHeightMeasured))
        return;
    node->States.Include(vsHeightMeasured);
    if (!FOptions->MiscOptions().Contains(toVariableNodeHeight) || !OnMeasureItem)
        return;
    EnsureInitialized(node);
    if (!FStore.IsLive(node))
        return;
    int height = node->NodeHeight;
    Fire(OnMeasureItem, this, canvas, node, height);
    // A height that does not fit the row's record is refused, not wrapped.
    if (FStore.IsLive(node) && height >= 0 && height <= 0xFFFF)
        SetNodeHeight(node, uint32_t(height));
}
