// Moving and copying nodes with their subtrees, inside one tree (relinking)
// or between trees (through node records, see tree_stream.h).

#include "controls/tree/base_tree.h"
#include "controls/tree/exchange/tree_stream.h"

#include "platform/rtl/streams.h"

namespace {

struct TMoveUpdateBlock
{
    explicit TMoveUpdateBlock(TBaseNodeTree *tree) : Tree(tree) { Tree->BeginUpdate(); }
    ~TMoveUpdateBlock() { Tree->EndUpdate(); }
    TBaseNodeTree *Tree;
};

} // namespace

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
            } else if (mode == amAddChildFirst) {
                for (PTreeNode child = LastChildOf(source); child;) {
                    PTreeNode prev = PrevSiblingOf(child);
                    UnlinkNode(child, true, false, false);
                    LinkNode(child, target, mode);
                    DoNodeMoved(child);
                    child = prev;
                }
            } else {
                for (PTreeNode child = FirstChildOf(source); child;) {
                    PTreeNode next = NextSiblingOf(child);
                    UnlinkNode(child, true, false, false);
                    LinkNode(child, target, mode);
                    DoNodeMoved(child);
                    child = next;
                }
            }
        } else {
            TMemoryStream stream;
            if (childrenOnly) {
                for (PTreeNode child = FirstChildOf(source); child; child = NextSiblingOf(child))
                    WriteNodeToStream(stream, child);
            } else
                WriteNodeToStream(stream, source);
            stream.SetPosition(0);
            {
                TMoveUpdateBlock update(targetTree);
                while (stream.Position() < stream.Size()) {
                    PTreeNode node = targetTree->NewNodeRecord();
                    targetTree->LinkNode(node, target, mode);
                    targetTree->InsertStreamNode(stream, tree_stream::FormatVersion, node);
                    DoNodeMoved(node);
                }
            }
            {
                TMoveUpdateBlock update(this);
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
    TBaseNodeTree *targetTree = this;
    if (!target) {
        target = FRoot;
        mode = amAddChildFirst;
    } else {
        targetTree = TreeFromNode(target);
        if (!targetTree)
            throw ETreeAssertion(QStringLiteral("Target node must be a node of a tree."));
    }
    if (targetTree->FOptions->MiscOptions().Contains(toReadOnly))
        return nullptr;
    targetTree->CheckCanAddNodes();
    if (target == targetTree->FRoot) {
        if (mode == amInsertBefore)
            mode = amAddChildFirst;
        else if (mode == amInsertAfter)
            mode = amAddChildLast;
    }
    targetTree->EnsureInitialized(target);
    targetTree->EnsureChildren(target);

    // The records are written before anything is added, so a node copied
    // into its own subtree is copied as it was.
    TMemoryStream stream;
    if (childrenOnly) {
        for (PTreeNode child = FirstChildOf(source); child; child = NextSiblingOf(child))
            WriteNodeToStream(stream, child);
    } else
        WriteNodeToStream(stream, source);
    stream.SetPosition(0);
    PTreeNode last = nullptr;
    {
        TMoveUpdateBlock update(targetTree);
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
