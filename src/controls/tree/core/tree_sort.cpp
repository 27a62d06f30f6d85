// Sorting of sibling lists: a stable top-down merge sort that relinks the
// node records in place.

#include "controls/tree/base_tree.h"
#include "controls/tree/core/tree_walk.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Keeps a long operation open for the duration of a scope.
struct TOperationScope
{
    TOperationScope(TBaseNodeTree *tree, TTreeOperationKind kind) : Tree(tree), Kind(kind)
    {
        Tree->StartOperation(kind);
    }
    ~TOperationScope() { Tree->EndOperation(Kind); }
    TBaseNodeTree *Tree;
    TTreeOperationKind Kind;
};

} // namespace

int TBaseNodeTree::DoCompareNodes(PTreeNode node1, PTreeNode node2, TColumnIndex column)
{
    int result = 0;
    Fire(OnCompareNodes, this, node1, node2, column, result);
    return result;
}

bool TBaseNodeTree::EndEditForStructureChange()
{
    if (FStates.Contains(tsEditPending)) {
        KillTreeTimer(2);
        ChangeStates({}, {tsEditPending});
    }
    return FWindow ? FWindow->TreeFinishEditing() : true;
}

// The merge takes from the front of the two lists; equal nodes keep their
// order. A cancelled operation compares everything as equal, so the merge
// still runs to the end but keeps the current order.
PTreeNode TBaseNodeTree::MergeChains(PTreeNode a, PTreeNode b, TColumnIndex column, bool ascending)
{
    TTreeNode head{};
    PTreeNode tail = &head;
    uint32_t headLink = 0;
    auto append = [&](PTreeNode n) {
        if (tail == &head)
            headLink = FStore.LinkOf(n);
        else
            tail->FNextSibling = FStore.LinkOf(n);
        tail = n;
    };
    while (a && b) {
        const int c = OperationCanceled() ? 0 : DoCompareNodes(a, b, column);
        if (ascending ? c > 0 : c < 0) {
            PTreeNode next = NextSiblingOf(b);
            append(b);
            b = next;
        } else {
            PTreeNode next = NextSiblingOf(a);
            append(a);
            a = next;
        }
    }
    PTreeNode rest = a ? a : b;
    if (rest)
        append(rest);
    return FStore.At(headLink);
}

PTreeNode TBaseNodeTree::MergeAscending(PTreeNode a, PTreeNode b, TColumnIndex column)
{
    return MergeChains(a, b, column, true);
}

PTreeNode TBaseNodeTree::MergeDescending(PTreeNode a, PTreeNode b, TColumnIndex column)
{
    return MergeChains(a, b, column, false);
}

// Sorts the first `count` nodes of `chain` and advances `chain` past them.
PTreeNode TBaseNodeTree::MergeSortChain(PTreeNode &chain, uint32_t count, TColumnIndex column, bool ascending)
{
    if (count <= 1) {
        PTreeNode result = chain;
        chain = NextSiblingOf(chain);
        result->FNextSibling = 0;
        return result;
    }
    PTreeNode a = MergeSortChain(chain, count / 2, column, ascending);
    PTreeNode b = MergeSortChain(chain, (count + 1) / 2, column, ascending);
    return MergeChains(a, b, column, ascending);
}

PTreeNode TBaseNodeTree::MergeSortAscending(PTreeNode &chain, uint32_t count, TColumnIndex column)
{
    return MergeSortChain(chain, count, column, true);
}

PTreeNode TBaseNodeTree::MergeSortDescending(PTreeNode &chain, uint32_t count, TColumnIndex column)
{
    return MergeSortChain(chain, count, column, false);
}

// Sorts `count` nodes at `nodes`; `scratch` has room for as many. The first
// count / 2 nodes are sorted, then the rest, then both are merged: equal
// nodes keep their order, a cancelled operation compares all as equal.
void TBaseNodeTree::SortNodeRange(PTreeNode *nodes, PTreeNode *scratch, size_t count, TColumnIndex column,
                                  bool ascending)
{
    if (count <= 1)
        return;
    const size_t half = count / 2;
    SortNodeRange(nodes, scratch, half, column, ascending);
    SortNodeRange(nodes + half, scratch, count - half, column, ascending);
    std::copy(nodes, nodes + half, scratch);
    PTreeNode *a = scratch, *aEnd = scratch + half;
    PTreeNode *b = nodes + half, *bEnd = nodes + count;
    PTreeNode *out = nodes;
    while (a != aEnd && b != bEnd) {
        const int c = OperationCanceled() ? 0 : DoCompareNodes(*a, *b, column);
        // Without a branch on the outcome: for keys in no order it is a coin
        // toss that the processor guesses wrong half of the time.
        const bool takeB = ascending ? c > 0 : c < 0;
        *out++ = takeB ? *b : *a;
        b += takeB;
        a += !takeB;
    }
    // What is left of the second half is already in place.
    out = std::copy(a, aEnd, out);
}

void TBaseNodeTree::Sort(PTreeNode node, TColumnIndex column, TSortDirection direction, bool doInit)
{
    CheckNode(node, true, true);
    StopCacheValidation();
    if (!EndEditForStructureChange())
        return;
    if (!node)
        node = FRoot;
    if (node != FRoot && !node->States.Contains(vsHasChildren))
        return;
    if (doInit) {
        if (node->ChildCount == 0)
            InitNodeChildren(node);
        else
            for (PTreeNode child = FirstChildOf(node); child; child = NextSiblingOf(child))
                EnsureInitialized(child);
    }
    if (node->ChildCount > 1) {
        CheckCanAddNodes(); // no sort inside a sort or a read
        ReleaseFromWorker();
        TOperationScope operation(this, okSortNode);
        // The children are gathered from both ends at once: each step waits
        // for the node before it to come from memory, and two chains of such
        // steps wait side by side.
        std::vector<PTreeNode> nodes(node->ChildCount);
        {
            // Children made one after another lie side by side in the store,
            // in whatever order earlier sorts left their links: the memory
            // around the first child is asked for ahead, all at once, instead
            // of one node after the other as the links lead there.
            const size_t span = std::min<size_t>(size_t(node->ChildCount) * FStore.SlotSize(), size_t(256) << 10);
            const uintptr_t first = reinterpret_cast<uintptr_t>(FirstChildOf(node));
            for (size_t offset = 0; offset < span; offset += 64)
                for (const uintptr_t at : {first + offset, first - offset})
                    if (FStore.InRange(reinterpret_cast<const void *>(at)))
                        __builtin_prefetch(reinterpret_cast<const void *>(at));
        }
        {
            size_t front = 0, back = nodes.size();
            PTreeNode head = FirstChildOf(node), tail = LastChildOf(node);
            while (front + 1 < back) {
                nodes[front++] = head;
                nodes[--back] = tail;
                head = NextSiblingOf(head);
                tail = PrevSiblingOf(tail);
            }
            if (front < back)
                nodes[front] = head;
        }
        {
            struct TSortDepth
            {
                int &Depth;
                explicit TSortDepth(int &d) : Depth(d) { ++Depth; }
                ~TSortDepth() { --Depth; }
            } depth(FSortDepth);
            // The same top-down merge sort as on the sibling chain (the same
            // halves, the same comparisons in the same order), run on an
            // array of the nodes: kinder to the cache, and the links change
            // only once it is done, so a comparison that raises leaves the
            // children as they were.
            std::vector<PTreeNode> scratch(nodes.size());
            SortNodeRange(nodes.data(), scratch.data(), nodes.size(), column, direction == sdAscending);
        }
        PTreeNode prev = nullptr;
        uint32_t index = 0;
        for (PTreeNode run : nodes) {
            run->FPrevSibling = FStore.LinkOf(prev);
            if (prev)
                prev->FNextSibling = FStore.LinkOf(run);
            run->Index = index++;
            prev = run;
        }
        prev->FNextSibling = 0;
        node->FFirstChild = FStore.LinkOf(nodes.front());
        node->FLastChild = FStore.LinkOf(prev);
        ++FCacheGeneration;
        InvalidatePositionCacheState();
    }
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        InvalidateAll();
    }
}

void TBaseNodeTree::SortSubtree(PTreeNode node, TColumnIndex column, TSortDirection direction, bool doInit)
{
    Sort(node, column, direction, doInit);
    const bool autoSort = FOptions->AutoOptions().Contains(toAutoSort);
    WalkBelow(
        *this, node,
        [&](PTreeNode child, size_t) {
            if (doInit && !child->States.Contains(vsInitialized))
                InitializeNode(child);
            if (!child->States.Contains(vsInitialized) || (autoSort && !child->States.Contains(vsExpanded)))
                return false;
            Sort(child, column, direction, doInit);
            return true;
        },
        [](PTreeNode) {}, [this] { return OperationCanceled(); });
}

void TBaseNodeTree::SortTree(TColumnIndex column, TSortDirection direction, bool doInit)
{
    if (FRoot->TotalCount <= 2)
        return;
    struct TUpdateCountScope
    {
        TBaseNodeTree *Tree;
        explicit TUpdateCountScope(TBaseNodeTree *t) : Tree(t) { ++Tree->FUpdateCount; }
        ~TUpdateCountScope() { --Tree->FUpdateCount; }
    };
    {
        TUpdateCountScope update(this);
        if (column >= NoColumn) {
            TOperationScope operation(this, okSortTree);
            SortSubtree(FRoot, column, direction, doInit);
        }
        InvalidatePositionCacheState();
    }
    if (FUpdateCount == 0) {
        InvalidatePositionCache();
        InvalidateAll();
    }
}
