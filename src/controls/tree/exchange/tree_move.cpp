// Moving and copying nodes with their subtrees, inside one tree (relinking)
// or between trees (through node records, see tree_stream.h).

#include "controls/tree/base_tree.h"
#include "controls/tree/exchange/tree_stream.h"

#include "platform/rtl/streams.h"

// A null target is the start of this tree's top level; a top-level
// neighbour is the root itself, whose first or last child the node becomes.
TBaseNodeTree *TBaseNodeTree::ResolveTarget(PTreeNode &target, TTreeNodeAttachMode &mode)
{
    TBaseNodeTree *targetTree = this;
    if (!target) {
        target = FRoot;
        mode = amAddChildFirst;
    } else {
        targetTree = TreeFromNode(target);
        if (!targetTree)
            throw ETreeAssertion(QStringLiteral("Target node must be a node of a tree."));
    }
    if (target == targetTree->FRoot) {
        if (mode == amInsertBefore)
            mode = amAddChildFirst;
        else if (mode == amInsertAfter)
            mode = amAddChildLast;
    }
    return targetTree;
}

// The records a move to another tree or a copy carries: the source with its
// subtree, or each of its children with theirs.
void TBaseNodeTree::WriteMoveRecords(TStream &stream, PTreeNode source, bool childrenOnly)
{
    if (childrenOnly) {
        for (PTreeNode child = FirstChildOf(source); child; child = NextSiblingOf(child))
            WriteNodeToStream(stream, child);
    } else
        WriteNodeToStream(stream, source);
}

bool TBaseNodeTree::DoNodeMoving(PTreeNode node, PTreeNode target)
{
    bool allowed = true;
    Fire(OnNodeMoving, this, node, target, allowed);
    return allowed;
}

bool TBaseNodeTree::DoNodeCopying(PTreeNode node, PTreeNode target)
{
    bool allowed = true;
    Fire(OnNodeCopying, this, node, target, allowed);
    return allowed;
}

void TBaseNodeTree::MoveTo(PTreeNode node, TBaseNodeTree *tree, TTreeNodeAttachMode mode, bool childrenOnly)
{
    if (!tree)
        throw ETreeAssertion(QStringLiteral("Tree must not be nil."));
    MoveTo(node, tree->RootNode(), mode, childrenOnly);
}

PTreeNode TBaseNodeTree::CopyTo(PTreeNode source, TBaseNodeTree *tree, TTreeNodeAttachMode mode, bool childrenOnly)
{
    if (!tree)
        throw ETreeAssertion(QStringLiteral("Tree must not be nil."));
    return CopyTo(source, tree->RootNode(), mode, childrenOnly);
}

void TBaseNodeTree::MoveTo(PTreeNode source, PTreeNode target, TTreeNodeAttachMode mode, bool childrenOnly)
{
    if (source && !IsNodeOf(source))
        throw ETreeAssertion(QStringLiteral("The source tree must contain the source node."));
    const bool sideways = mode == amInsertBefore || mode == amInsertAfter;
    if (!(target != source || (childrenOnly && sideways)) || mode == amNoWhere || !source || source == FRoot ||
        FOptions->MiscOptions().Contains(toReadOnly))
        return;
    TBaseNodeTree *targetTree = ResolveTarget(target, mode);
    // Moving into a read-only tree would change it: refused like a move
    // out of one.
    if (targetTree != this && targetTree->FOptions->MiscOptions().Contains(toReadOnly))
        return;
    // Nothing is relinked while sibling lists are sorted or records read.
    CheckCanAddNodes();
    targetTree->CheckCanAddNodes();
    if (targetTree != this)
        CheckCanFreeNodes(); // the source goes away at the end
    targetTree->EnsureInitialized(target);
    targetTree->EnsureChildren(target);
    ReleaseFromWorker();
    targetTree->ReleaseFromWorker();

    const bool allowed = DoNodeMoving(source, target == targetTree->FRoot ? nullptr : target);
    PTreeNode reported = nullptr;
    if (allowed) {
        if (targetTree == this) {
            if (target != source && HasAsParent(target, source))
                RaiseTreeError(tree_stream::ErrorMoveIntoOwnSubtree(), 2001);
            if (!childrenOnly) {
                UnlinkNode(source, true, false, true);
                LinkNode(source, target, mode);
                DoNodeMoved(source);
                reported = source;
            } else {
                // Put first one after the other, the children go from the
                // last one back, so that they keep their order.
                const bool backward = mode == amAddChildFirst;
                for (PTreeNode child = backward ? LastChildOf(source) : FirstChildOf(source); child;) {
                    PTreeNode following = backward ? PrevSiblingOf(child) : NextSiblingOf(child);
                    UnlinkNode(child, true, false, false);
                    LinkNode(child, target, mode);
                    DoNodeMoved(child);
                    child = following;
                }
            }
        } else {
            TMemoryStream stream;
            WriteMoveRecords(stream, source, childrenOnly);
            stream.SetPosition(0);
            {
                TUpdateScope update(targetTree);
                while (stream.Position() < stream.Size()) {
                    PTreeNode node = targetTree->NewNodeRecord();
                    targetTree->LinkNode(node, target, mode);
                    targetTree->InsertStreamNode(stream, tree_stream::FormatVersion, node);
                    DoNodeMoved(node);
                }
            }
            {
                TUpdateScope update(this);
                if (childrenOnly)
                    DeleteChildren(source, true);
                else
                    DeleteNodeEx(source, true, false);
            }
        }
    }
    InvalidatePositionCacheState();
    if (FUpdateCount == 0 && allowed) {
        InvalidatePositionCache();
        UpdateScrollBars(true);
        InvalidateAll();
        if (targetTree != this)
            targetTree->InvalidateAll();
    }
    NoteStructureChange(reported, crNodeMoved);
}

PTreeNode TBaseNodeTree::CopyTo(PTreeNode source, PTreeNode target, TTreeNodeAttachMode mode, bool childrenOnly)
{
    if (source && !IsNodeOf(source))
        throw ETreeAssertion(QStringLiteral("The source tree must contain the source node."));
    if (mode == amNoWhere || !source || source == FRoot)
        return nullptr;
    TBaseNodeTree *targetTree = ResolveTarget(target, mode);
    if (targetTree->FOptions->MiscOptions().Contains(toReadOnly))
        return nullptr;
    targetTree->CheckCanAddNodes();
    targetTree->EnsureInitialized(target);
    targetTree->EnsureChildren(target);

    // The records are written before anything is added, so a node copied
    // into its own subtree is copied as it was.
    TMemoryStream stream;
    WriteMoveRecords(stream, source, childrenOnly);
    stream.SetPosition(0);
    PTreeNode last = nullptr;
    {
        TUpdateScope update(targetTree);
        while (stream.Position() < stream.Size()) {
            PTreeNode node = targetTree->NewNodeRecord();
            targetTree->LinkNode(node, target, mode);
            targetTree->InsertStreamNode(stream, tree_stream::FormatVersion, node);
            if (DoNodeCopying(node, target == targetTree->FRoot ? nullptr : target)) {
                targetTree->DoNodeCopied(node);
                last = node;
            } else {
                targetTree->DeleteNodeEx(node, true, false);
                last = nullptr;
            }
        }
        targetTree->InvalidatePositionCacheState();
    }
    if (targetTree->FUpdateCount == 0) {
        targetTree->InvalidatePositionCache();
        targetTree->UpdateScrollBars(true);
        targetTree->InvalidateAll();
    }
    targetTree->NoteStructureChange(childrenOnly ? nullptr : (last ? last : nullptr), crNodeCopied);
    if (childrenOnly)
        return target;
    return last;
}
