// Navigation and iteration of TBaseNodeTree: first/next/previous/last of every
// kind, in an initialising form (fires OnInitNode / OnInitChildren on the way)
// and a no-init form that follows only the links that exist.

#include "controls/tree/base_tree.h"

namespace {

// A QStringLiteral keeps its characters in static data, so making this constant allocates nothing.
const QString RootMessage = QStringLiteral("Node must not be the hidden root node.");

// Names for the bool direction arguments below. EdgeChildOf takes the same values as its parameter
// first, so forward also means the first child.
constexpr bool WalkForward = true;
constexpr bool WalkBackward = false;

} // namespace

// ---------------------------------------------------------------------------
// Raw helpers

bool TBaseNodeTree::VisiblePathRaw(PTreeNode node) const
{
    // Asks about the ancestors only: each must be expanded and visible itself. The node's own
    // state does not matter here, and the hidden root is left out because it is never shown.
    for (PTreeNode run = ParentOf(node); run && run != FRoot; run = ParentOf(run))
        if (!run->States.Contains(vsExpanded) || !run->States.Contains(vsVisible))
            return false;
    return true;
}

bool TBaseNodeTree::FullyVisibleRaw(PTreeNode node) const
{
    // The root counts as shown. The loops further down that climb to the nearest shown ancestor
    // depend on this to come to an end there.
    if (node == FRoot)
        return true;
    return node->States.Contains(vsVisible) && VisiblePathRaw(node);
}

bool TBaseNodeTree::GetEffectivelyFiltered(PTreeNode node) const
{
    CheckNode(node, true, true);
    return node && EffectivelyFilteredRaw(node);
}

bool TBaseNodeTree::GetEffectivelyVisible(PTreeNode node) const
{
    CheckNode(node, false, true);
    return EffectivelyVisibleRaw(node);
}

PTreeNode TBaseNodeTree::NextAfterSubtree(PTreeNode node) const
{
    // The first node after the whole subtree: the node's next sibling, else that of its nearest
    // ancestor having one. For the last child of the last top-level node the climb reaches the
    // root and gives null. It creates and initialises nothing.
    for (PTreeNode run = node; run && run != FRoot; run = ParentOf(run))
        if (PTreeNode next = NextSiblingOf(run))
            return next;
    return nullptr;
}

PTreeNode TBaseNodeTree::NextInOrder(PTreeNode node, bool considerChildrenAbove, bool init)
{
    PTreeNode result = nullptr;
    // Parents first: go down to the first child, or on past the subtree. Children and
    // initialisation must come before FirstChildOf, as children not yet created would otherwise be
    // skipped.
    if (!ChildrenAbove(considerChildrenAbove)) {
        if (init) {
            EnsureInitialized(node);
            EnsureChildren(node);
        }
        result = FirstChildOf(node);
        if (!result)
            result = NextAfterSubtree(node);
    } else {
        // Children first: the next node is the deepest first child below the next sibling. Without
        // a next sibling all children of the parent are done, so the parent follows. The hidden
        // root is not returned; it ends the walk.
        result = NextSiblingOf(node);
        if (result) {
            for (;;) {
                if (init) {
                    EnsureInitialized(result);
                    EnsureChildren(result);
                }
                PTreeNode child = FirstChildOf(result);
                if (!child)
                    break;
                result = child;
            }
        } else {
            PTreeNode parent = ParentOf(node);
            result = parent == FRoot ? nullptr : parent;
        }
    }
    // Reached with null too, at the end of the walk.
    if (init)
        EnsureInitialized(result);
    return result;
}

PTreeNode TBaseNodeTree::LastInSubtree(PTreeNode node, bool considerChildrenAbove, bool init)
{
    // Repeated last child down to a childless node; children above: the last child only.
    auto lastChild = [&](PTreeNode n) -> PTreeNode {
        // Initialising comes before the test of vsHasChildren, since it is the initialisation that
        // can decide whether a node has children. The root is exempt from the test.
        if (init) {
            EnsureInitialized(n);
            if (n != FRoot && !n->States.Contains(vsHasChildren))
                return nullptr;
            EnsureChildren(n);
        } else if (n != FRoot && !n->States.Contains(vsHasChildren))
            return nullptr;
        PTreeNode c = LastChildOf(n);
        if (init)
            EnsureInitialized(c);
        return c;
    };
    // Null means that there is nothing below the node; the node itself is not returned.
    // PreviousInOrder therefore falls back on the sibling it started from.
    PTreeNode result = lastChild(node);
    if (!ChildrenAbove(considerChildrenAbove))
        while (result) {
            PTreeNode next = lastChild(result);
            if (!next)
                break;
            result = next;
        }
    return result;
}

PTreeNode TBaseNodeTree::PreviousInOrder(PTreeNode node, bool considerChildrenAbove, bool init)
{
    PTreeNode result = nullptr;
    if (!ChildrenAbove(considerChildrenAbove)) {
        // Parents first, read backwards: the last node below the previous sibling, or that sibling
        // if it is childless, else the parent. With A holding A1 and A2 and followed by B, the one
        // before B is A2 and the one before A1 is A.
        result = PrevSiblingOf(node);
        if (result) {
            if (init)
                EnsureInitialized(result);
            if (PTreeNode last = LastInSubtree(result, false, init))
                result = last;
        } else {
            PTreeNode parent = ParentOf(node);
            result = parent == FRoot ? nullptr : parent;
        }
    } else {
        if (init)
            EnsureChildren(node);
        // Children first, read backwards: the last child precedes its parent directly. A childless
        // node is preceded by the nearest previous sibling of itself or of an ancestor.
        result = LastChildOf(node);
        if (!result) {
            for (PTreeNode run = node; run && run != FRoot; run = ParentOf(run))
                if ((result = PrevSiblingOf(run)))
                    break;
        }
    }
    if (init)
        EnsureInitialized(result);
    return result;
}

PTreeNode TBaseNodeTree::StepInOrder(PTreeNode node, bool forward, bool considerChildrenAbove)
{
    // The step used by the searches for a state. It initialises nothing, so looking for a selected
    // or checked node does not load the whole tree.
    return forward ? NextInOrder(node, considerChildrenAbove, false) : PreviousInOrder(node, considerChildrenAbove, false);
}

PTreeNode TBaseNodeTree::StepInOrderOrEdge(PTreeNode node, bool forward, bool considerChildrenAbove)
{
    // Null stands for the position before the first or after the last node, so the step from it
    // gives the first or the last one. The "next" and "previous" searches can thus begin without a
    // node.
    if (node)
        return StepInOrder(node, forward, considerChildrenAbove);
    return forward ? GetFirstNoInit(considerChildrenAbove) : GetLastNoInit(nullptr, considerChildrenAbove);
}

template <class TFound>
PTreeNode TBaseNodeTree::SeekInOrder(PTreeNode run, bool forward, bool considerChildrenAbove, TFound found)
{
    // The start node is tested too. To find the one after a given node the caller must step first,
    // or it would get the same node again.
    while (run && !found(run))
        run = StepInOrder(run, forward, considerChildrenAbove);
    return run;
}

PTreeNode TBaseNodeTree::SiblingOf(PTreeNode node, bool forward, bool init)
{
    // The result alone is initialised; a null node gives null.
    CheckNode(node, true, false);
    PTreeNode result = node ? (forward ? NextSiblingOf(node) : PrevSiblingOf(node)) : nullptr;
    if (init)
        EnsureInitialized(result);
    return result;
}

PTreeNode TBaseNodeTree::VisibleSiblingOf(PTreeNode node, bool forward, bool includeFiltered, bool init)
{
    if (!node || node == FRoot)
        throw ETreeAssertion(QStringLiteral("Invalid parameter."));
    CheckNode(node, false, false);
    PTreeNode run = node;
    // Steps before it tests, so the given node is never the answer. Each sibling is initialised
    // before the test, because only then do its visible and filtered states count.
    do {
        run = forward ? NextSiblingOf(run) : PrevSiblingOf(run);
        if (init)
            EnsureInitialized(run);
    } while (run && HiddenOrFiltered(run, includeFiltered));
    return run;
}

PTreeNode TBaseNodeTree::EdgeChildOf(PTreeNode node, bool first, bool init)
{
    CheckNode(node, true, true);
    // Null and the root both mean the top-level nodes. Any other node is initialised before
    // vsHasChildren is read, and its children are created only if it claims to have some.
    if (node && node != FRoot) {
        if (init)
            EnsureInitialized(node);
        if (!node->States.Contains(vsHasChildren))
            return nullptr;
        if (init)
            EnsureChildren(node);
    } else {
        node = FRoot;
    }
    PTreeNode result = first ? FirstChildOf(node) : LastChildOf(node);
    if (init)
        EnsureInitialized(result);
    return result;
}

PTreeNode TBaseNodeTree::LeafInOrder(PTreeNode node, bool forward)
{
    CheckNode(node, true, false);
    auto step = [&](PTreeNode n) { return forward ? GetNext(n) : GetPrevious(n); };
    // A leaf is a node without vsHasChildren. That is reliable only after initialisation, so this
    // walk uses GetNext and GetPrevious, which initialise what they pass. Looking for a distant
    // leaf may therefore load many nodes.
    PTreeNode run = node ? step(node) : (forward ? GetFirst() : GetLast());
    while (run && run->States.Contains(vsHasChildren))
        run = step(run);
    return run;
}

namespace {

bool NodeInitialized(PTreeNode n) { return n->States.Contains(vsInitialized); }
bool NodeCutOrCopy(PTreeNode n) { return n->States.Contains(vsCutOrCopy); }
bool NodeSelected(PTreeNode n) { return n->States.Contains(vsSelected); }

} // namespace

// ---------------------------------------------------------------------------
// Forward family

PTreeNode TBaseNodeTree::GetFirst(bool considerChildrenAbove)
{
    // Children first: the first node is the deepest one along the first children. Every node on
    // that way is initialised and gets its children before the next step down. The root itself is
    // not an answer.
    if (ChildrenAbove(considerChildrenAbove)) {
        if (!FRoot->States.Contains(vsHasChildren))
            return nullptr;
        PTreeNode run = FRoot;
        for (;;) {
            EnsureInitialized(run);
            EnsureChildren(run);
            PTreeNode child = FirstChildOf(run);
            if (!child)
                break;
            run = child;
        }
        return run == FRoot ? nullptr : run;
    }
    return GetFirstChild(nullptr);
}

PTreeNode TBaseNodeTree::GetFirstNoInit(bool considerChildrenAbove)
{
    // Goes only as deep as children exist already. Nodes whose children are not created yet count
    // as childless here, so the result can differ from that of GetFirst.
    PTreeNode run = FirstChildOf(FRoot);
    if (run && ChildrenAbove(considerChildrenAbove))
        while (PTreeNode child = FirstChildOf(run))
            run = child;
    return run;
}

PTreeNode TBaseNodeTree::GetNext(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? NextInOrder(node, considerChildrenAbove, true) : nullptr;
}

PTreeNode TBaseNodeTree::GetNextNoInit(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? NextInOrder(node, considerChildrenAbove, false) : nullptr;
}

PTreeNode TBaseNodeTree::GetFirstInitialized(bool considerChildrenAbove)
{
    return SeekInOrder(GetFirstNoInit(considerChildrenAbove), WalkForward, considerChildrenAbove, NodeInitialized);
}

PTreeNode TBaseNodeTree::GetNextInitialized(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    // Without a node there is nothing after it (unlike the backward walk).
    PTreeNode run = node ? StepInOrder(node, WalkForward, considerChildrenAbove) : nullptr;
    return SeekInOrder(run, WalkForward, considerChildrenAbove, NodeInitialized);
}

PTreeNode TBaseNodeTree::GetFirstChecked(TCheckState state, bool considerChildrenAbove)
{
    // The walk compares the states as they stand and initialises only the node found. Nodes passed
    // over stay untouched.
    PTreeNode run = SeekInOrder(GetFirstNoInit(considerChildrenAbove), WalkForward, considerChildrenAbove,
                                [state](PTreeNode n) { return n->CheckState == state; });
    EnsureInitialized(run);
    return run;
}

PTreeNode TBaseNodeTree::CheckedInOrder(PTreeNode node, TCheckState state, bool forward, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    // Serves both directions. StepInOrderOrEdge moves off the given node first, so a node in the
    // wanted state does not find itself.
    PTreeNode run = SeekInOrder(StepInOrderOrEdge(node, forward, considerChildrenAbove), forward, considerChildrenAbove,
                                [state](PTreeNode n) { return n->CheckState == state; });
    EnsureInitialized(run);
    return run;
}

PTreeNode TBaseNodeTree::GetNextChecked(PTreeNode node, TCheckState state, bool considerChildrenAbove)
{
    return CheckedInOrder(node, state, WalkForward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetFirstCutCopy(bool considerChildrenAbove)
{
    // Without a pending cut or copy the answer is known to be null, and the walk over the tree is
    // spared.
    if (!FStates.Contains(tsCutPending) && !FStates.Contains(tsCopyPending))
        return nullptr;
    return SeekInOrder(GetFirstNoInit(considerChildrenAbove), WalkForward, considerChildrenAbove, NodeCutOrCopy);
}

PTreeNode TBaseNodeTree::CutCopyInOrder(PTreeNode node, bool forward, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    if (!FStates.Contains(tsCutPending) && !FStates.Contains(tsCopyPending))
        return nullptr;
    return SeekInOrder(StepInOrderOrEdge(node, forward, considerChildrenAbove), forward, considerChildrenAbove,
                       NodeCutOrCopy);
}

PTreeNode TBaseNodeTree::GetNextCutCopy(PTreeNode node, bool considerChildrenAbove)
{
    return CutCopyInOrder(node, WalkForward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetFirstSelected(bool considerChildrenAbove)
{
    // The null node makes the search begin at the first node, which is tested as well.
    return GetNextSelected(nullptr, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::SelectedInOrder(PTreeNode node, bool forward, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    // Spares the walk when nothing is selected; otherwise a search without result would visit all
    // nodes that exist.
    if (FSelectionCount == 0)
        return nullptr;
    return SeekInOrder(StepInOrderOrEdge(node, forward, considerChildrenAbove), forward, considerChildrenAbove,
                       NodeSelected);
}

PTreeNode TBaseNodeTree::GetNextSelected(PTreeNode node, bool considerChildrenAbove)
{
    return SelectedInOrder(node, WalkForward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetFirstLeaf()
{
    return GetNextLeaf(nullptr);
}

PTreeNode TBaseNodeTree::GetNextLeaf(PTreeNode node)
{
    return LeafInOrder(node, WalkForward);
}

PTreeNode TBaseNodeTree::GetFirstLevel(uint32_t nodeLevel)
{
    // Looks only among the nodes that exist. A level whose nodes have not been created yet gives
    // null, and just the node found is initialised. GetNextLevel, in contrast, creates children on
    // its way.
    PTreeNode run = GetFirstNoInit(true);
    while (run && GetNodeLevel(run) != nodeLevel)
        run = NextInOrder(run, true, false);
    EnsureInitialized(run);
    return run;
}

PTreeNode TBaseNodeTree::GetNextLevel(PTreeNode node, uint32_t nodeLevel)
{
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return nullptr;
    const uint32_t level = GetNodeLevel(node);
    PTreeNode run;
    if (level >= nodeLevel) {
        // Everything below the ancestor at the wanted level is deeper: go on after it.
        PTreeNode ancestor = node;
        // Climbs to the wanted level: from level 3 to level 1 takes two steps. At equal levels the
        // loop does not run and the node itself is the one to go past.
        for (uint32_t l = level; l > nodeLevel; --l)
            ancestor = ParentOf(ancestor);
        run = NextAfterSubtree(ancestor);
        EnsureInitialized(run);
    } else
        run = GetNext(node);
    while (run) {
        const uint32_t l = GetNodeLevel(run);
        if (l == nodeLevel)
            break;
        // Above the wanted level the walk must go down, so it takes the next node and lets
        // children be created. Below it, the rest of the subtree can hold no match and is skipped
        // whole.
        run = l < nodeLevel ? GetNext(run) : NextAfterSubtree(run);
        EnsureInitialized(run);
    }
    return run;
}

PTreeNode TBaseNodeTree::GetFirstChild(PTreeNode node)
{
    return EdgeChildOf(node, WalkForward, true);
}

PTreeNode TBaseNodeTree::GetFirstChildNoInit(PTreeNode node)
{
    return EdgeChildOf(node, WalkForward, false);
}

PTreeNode TBaseNodeTree::GetNextSibling(PTreeNode node)
{
    return SiblingOf(node, WalkForward, true);
}

PTreeNode TBaseNodeTree::GetNextSiblingNoInit(PTreeNode node)
{
    return SiblingOf(node, WalkForward, false);
}

PTreeNode TBaseNodeTree::GetNextVisibleSibling(PTreeNode node, bool includeFiltered)
{
    return VisibleSiblingOf(node, WalkForward, includeFiltered, true);
}

PTreeNode TBaseNodeTree::GetNextVisibleSiblingNoInit(PTreeNode node, bool includeFiltered)
{
    return VisibleSiblingOf(node, WalkForward, includeFiltered, false);
}

PTreeNode TBaseNodeTree::FirstVisibleChildOf(PTreeNode node, bool includeFiltered, bool init)
{
    // The first child may itself be hidden or filtered, and only then does the search among its
    // siblings begin. VisibleSiblingOf steps before it tests, so the first child has to be tested
    // here.
    PTreeNode result = EdgeChildOf(node, WalkForward, init);
    if (result && HiddenOrFiltered(result, includeFiltered))
        result = VisibleSiblingOf(result, WalkForward, includeFiltered, init);
    return result;
}

PTreeNode TBaseNodeTree::GetFirstVisibleChild(PTreeNode node, bool includeFiltered)
{
    return FirstVisibleChildOf(node, includeFiltered, true);
}

PTreeNode TBaseNodeTree::GetFirstVisibleChildNoInit(PTreeNode node, bool includeFiltered)
{
    return FirstVisibleChildOf(node, includeFiltered, false);
}

PTreeNode TBaseNodeTree::NextVisibleAfter(PTreeNode node, bool init)
{
    // Leaves out the node's own subtree and looks at the later siblings, then at those of each
    // ancestor. It asks only for the sibling's own vsVisible, not for filters or the path above.
    // The callers test the result with EffectivelyVisibleRaw where that matters.
    for (PTreeNode run = node; run && run != FRoot; run = ParentOf(run)) {
        PTreeNode sibling = NextSiblingOf(run);
        while (sibling) {
            if (init)
                EnsureInitialized(sibling);
            if (sibling->States.Contains(vsVisible))
                return sibling;
            sibling = NextSiblingOf(sibling);
        }
    }
    return nullptr;
}

PTreeNode TBaseNodeTree::GetFirstVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool includeFiltered,
                                             bool init)
{
    CheckNode(node, true, true);
    // Null means the whole tree. Whether the given node is itself expanded is not asked.
    if (!node)
        node = FRoot;
    if (!node->States.Contains(vsHasChildren))
        return nullptr;
    if (init)
        EnsureChildren(node);
    PTreeNode result = FirstChildOf(node);
    if (init)
        EnsureInitialized(result);
    if (!result)
        return nullptr;
    if (ChildrenAbove(considerChildrenAbove)) {
        // Children first: go down through expanded nodes as far as there are children, taking the
        // first visible one on each level. parent remembers the level above.
        PTreeNode parent = node;
        PTreeNode run = result;
        for (;;) {
            while (run && !run->States.Contains(vsVisible)) {
                run = NextSiblingOf(run);
                if (init)
                    EnsureInitialized(run);
            }
            // No visible node on this level, so the parent is the first one after all. That can be
            // the node passed in; for the root the answer is null.
            if (!run) {
                result = parent == FRoot ? nullptr : parent;
                break;
            }
            if (run->States.Contains(vsExpanded) && run->States.Contains(vsHasChildren)) {
                if (init)
                    EnsureChildren(run);
                if (PTreeNode child = FirstChildOf(run)) {
                    if (init)
                        EnsureInitialized(child);
                    parent = run;
                    run = child;
                    continue;
                }
            }
            result = run;
            break;
        }
    } else if (!result->States.Contains(vsVisible)) {
        result = NextVisibleAfter(result, init);
    }
    // The search above does not look at filters. A filtered result is only a starting point, from
    // which GetNextVisibleImpl goes on.
    if (result && !includeFiltered && EffectivelyFilteredRaw(result))
        result = GetNextVisibleImpl(result, true, init);
    return result;
}

PTreeNode TBaseNodeTree::GetFirstVisible(PTreeNode node, bool considerChildrenAbove, bool includeFiltered)
{
    return GetFirstVisibleImpl(node, considerChildrenAbove, includeFiltered, true);
}

PTreeNode TBaseNodeTree::GetFirstVisibleNoInit(PTreeNode node, bool considerChildrenAbove, bool includeFiltered)
{
    return GetFirstVisibleImpl(node, considerChildrenAbove, includeFiltered, false);
}

PTreeNode TBaseNodeTree::GetNextVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool init)
{
    // Each round finds one candidate from current by structure and visibility. If the candidate
    // turns out not to be effectively visible, for instance because it is filtered, it becomes
    // current and the next round goes on from there.
    PTreeNode current = node;
    for (;;) {
        PTreeNode candidate = nullptr;
        if (!FullyVisibleRaw(current)) {
            // Continue after the part of the path that is not shown: find the
            // ancestor-or-self whose parent is the nearest shown ancestor.
            PTreeNode shown = ParentOf(current);
            while (shown != FRoot && !FullyVisibleRaw(shown))
                shown = ParentOf(shown);
            // With A shown, its child B hidden and current C below B, shown is A and hidden is B.
            // Nothing below B can be the answer, so the search goes on behind B.
            PTreeNode hidden = current;
            while (ParentOf(hidden) != shown)
                hidden = ParentOf(hidden);
            // Children first: hidden was the last child of an expanded, shown parent, so the
            // parent itself comes next. Otherwise the search continues with the siblings of hidden
            // in the part below.
            if (ChildrenAbove(considerChildrenAbove) && shown != FRoot && !NextSiblingOf(hidden) &&
                shown->States.Contains(vsExpanded))
                candidate = shown;
            else if (ChildrenAbove(considerChildrenAbove))
                current = hidden;
            if (!candidate && !ChildrenAbove(considerChildrenAbove)) {
                // Below a collapsed parent the siblings of hidden are not shown either, so the
                // whole parent is passed. Below an expanded one, or at the top level, the siblings
                // of hidden are next in line.
                if (shown != FRoot && !shown->States.Contains(vsExpanded))
                    candidate = NextVisibleAfter(shown, init);
                else
                    candidate = NextVisibleAfter(hidden, init);
                if (!candidate)
                    return nullptr;
                if (EffectivelyVisibleRaw(candidate))
                    return candidate;
                current = candidate;
                continue;
            }
            if (candidate) {
                if (init)
                    EnsureInitialized(candidate);
                if (EffectivelyVisibleRaw(candidate))
                    return candidate;
                current = candidate;
                continue;
            }
        }
        if (ChildrenAbove(considerChildrenAbove)) {
            // Children first: the next visible sibling, entered as deep as its expanded first
            // children lead. Without such a sibling the parent follows its children, and after the
            // top level the walk ends.
            PTreeNode sibling = NextSiblingOf(current);
            while (sibling) {
                if (init)
                    EnsureInitialized(sibling);
                if (sibling->States.Contains(vsVisible))
                    break;
                sibling = NextSiblingOf(sibling);
            }
            if (sibling) {
                candidate = sibling;
                while (candidate->States.Contains(vsExpanded) && candidate->States.Contains(vsHasChildren)) {
                    if (init)
                        EnsureChildren(candidate);
                    PTreeNode child = FirstChildOf(candidate);
                    if (init)
                        EnsureInitialized(child);
                    if (!child || !child->States.Contains(vsVisible))
                        break;
                    candidate = child;
                }
            } else {
                PTreeNode parent = ParentOf(current);
                candidate = parent == FRoot ? nullptr : parent;
                if (init)
                    EnsureInitialized(candidate);
            }
        } else {
            // Parents first: an expanded node is followed by its first visible child, a collapsed
            // one by what comes after its subtree. If the first child is hidden, NextVisibleAfter
            // looks at its siblings and then climbs, so it also covers the case that no child is
            // visible.
            if (current->States.Contains(vsExpanded)) {
                if (init)
                    EnsureChildren(current);
                PTreeNode child = FirstChildOf(current);
                if (init)
                    EnsureInitialized(child);
                if (child)
                    candidate = child->States.Contains(vsVisible) ? child : NextVisibleAfter(child, init);
                else
                    candidate = NextVisibleAfter(current, init);
            } else
                candidate = NextVisibleAfter(current, init);
        }
        if (!candidate || EffectivelyVisibleRaw(candidate))
            return candidate;
        current = candidate;
    }
}

PTreeNode TBaseNodeTree::GetNextVisible(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? GetNextVisibleImpl(node, considerChildrenAbove, true) : nullptr;
}

PTreeNode TBaseNodeTree::GetNextVisibleNoInit(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? GetNextVisibleImpl(node, considerChildrenAbove, false) : nullptr;
}

// ---------------------------------------------------------------------------
// Backward family

PTreeNode TBaseNodeTree::GetLast(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, true);
    // Null asks for the last node of the tree, which means the last one below the root. For a node
    // without children the result is null, not the node.
    return LastInSubtree(node ? node : FRoot, considerChildrenAbove, true);
}

PTreeNode TBaseNodeTree::GetLastNoInit(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, true);
    return LastInSubtree(node ? node : FRoot, considerChildrenAbove, false);
}

PTreeNode TBaseNodeTree::GetLastChild(PTreeNode node)
{
    return EdgeChildOf(node, WalkBackward, true);
}

PTreeNode TBaseNodeTree::GetLastChildNoInit(PTreeNode node)
{
    return EdgeChildOf(node, WalkBackward, false);
}

PTreeNode TBaseNodeTree::GetLastInitialized(PTreeNode node, bool considerChildrenAbove)
{
    return SeekInOrder(GetLastNoInit(node, considerChildrenAbove), WalkBackward, considerChildrenAbove, NodeInitialized);
}

PTreeNode TBaseNodeTree::GetPrevious(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? PreviousInOrder(node, considerChildrenAbove, true) : nullptr;
}

PTreeNode TBaseNodeTree::GetPreviousNoInit(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? PreviousInOrder(node, considerChildrenAbove, false) : nullptr;
}

PTreeNode TBaseNodeTree::GetPreviousInitialized(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    // A null node starts the search at the last node, whereas GetPrevious returns null for it.
    return SeekInOrder(StepInOrderOrEdge(node, WalkBackward, considerChildrenAbove), WalkBackward, considerChildrenAbove,
                       NodeInitialized);
}

PTreeNode TBaseNodeTree::GetPreviousChecked(PTreeNode node, TCheckState state, bool considerChildrenAbove)
{
    return CheckedInOrder(node, state, WalkBackward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetPreviousCutCopy(PTreeNode node, bool considerChildrenAbove)
{
    return CutCopyInOrder(node, WalkBackward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetPreviousSelected(PTreeNode node, bool considerChildrenAbove)
{
    return SelectedInOrder(node, WalkBackward, considerChildrenAbove);
}

PTreeNode TBaseNodeTree::GetPreviousLeaf(PTreeNode node)
{
    return LeafInOrder(node, WalkBackward);
}

PTreeNode TBaseNodeTree::GetPreviousLevel(PTreeNode node, uint32_t nodeLevel)
{
    CheckNode(node, true, true);
    if (!node || node == FRoot)
        return nullptr;
    PTreeNode run = GetPrevious(node);
    while (run) {
        // Levels are tracked by counting down instead of asking GetNodeLevel again. From a node at
        // level 4 two steps to the parent reach level 2.
        uint32_t level = GetNodeLevel(run);
        if (level == nodeLevel)
            break;
        if (level > nodeLevel) {
            // Everything between an ancestor and this node is its subtree:
            // the ancestor at the wanted level is the nearest one before.
            while (level > nodeLevel) {
                run = ParentOf(run);
                --level;
            }
            break;
        }
        run = GetPrevious(run);
    }
    EnsureInitialized(run);
    return run;
}

PTreeNode TBaseNodeTree::GetPreviousSibling(PTreeNode node)
{
    return SiblingOf(node, WalkBackward, true);
}

PTreeNode TBaseNodeTree::GetPreviousSiblingNoInit(PTreeNode node)
{
    return SiblingOf(node, WalkBackward, false);
}

PTreeNode TBaseNodeTree::GetPreviousVisibleSibling(PTreeNode node, bool includeFiltered)
{
    return VisibleSiblingOf(node, WalkBackward, includeFiltered, true);
}

PTreeNode TBaseNodeTree::GetPreviousVisibleSiblingNoInit(PTreeNode node, bool includeFiltered)
{
    return VisibleSiblingOf(node, WalkBackward, includeFiltered, false);
}

// Unlike the first visible child, the last one is looked for only below a
// node that is shown expanded.
PTreeNode TBaseNodeTree::LastVisibleChildOf(PTreeNode node, bool includeFiltered, bool init)
{
    CheckNode(node, true, true);
    PTreeNode result = nullptr;
    // The top-level nodes have no parent that could be collapsed, so for null and the root the
    // test below is not needed.
    if (!node || node == FRoot)
        result = EdgeChildOf(nullptr, WalkBackward, init);
    else if (FullyVisibleRaw(node) && node->States.Contains(vsExpanded))
        result = EdgeChildOf(node, WalkBackward, init);
    if (result && HiddenOrFiltered(result, includeFiltered))
        result = VisibleSiblingOf(result, WalkBackward, includeFiltered, init);
    return result;
}

PTreeNode TBaseNodeTree::GetLastVisibleChild(PTreeNode node, bool includeFiltered)
{
    return LastVisibleChildOf(node, includeFiltered, true);
}

PTreeNode TBaseNodeTree::GetLastVisibleChildNoInit(PTreeNode node, bool includeFiltered)
{
    return LastVisibleChildOf(node, includeFiltered, false);
}

PTreeNode TBaseNodeTree::GetLastVisibleNoInit(PTreeNode node, bool considerChildrenAbove, bool includeFiltered)
{
    CheckNode(node, true, true);
    PTreeNode start = node ? node : FRoot;
    // Starts at the last existing node below start and goes back over what is not shown or, unless
    // wanted, filtered. Coming back to start means that nothing below it qualifies, which is
    // reported as null.
    PTreeNode run = LastInSubtree(start, considerChildrenAbove, false);
    while (run && run != start &&
           (!FullyVisibleRaw(run) || (!includeFiltered && EffectivelyFilteredRaw(run))))
        run = PreviousInOrder(run, considerChildrenAbove, false);
    return run == start ? nullptr : run;
}

PTreeNode TBaseNodeTree::GetLastVisible(PTreeNode node, bool considerChildrenAbove, bool includeFiltered)
{
    // The search itself initialises nothing. Afterwards the result and its ancestors up to the
    // given node are initialised, so the caller gets a prepared path without the nodes skipped
    // over being loaded.
    PTreeNode result = GetLastVisibleNoInit(node, considerChildrenAbove, includeFiltered);
    PTreeNode stop = node ? node : FRoot;
    for (PTreeNode run = result; run && run != stop && run != FRoot; run = ParentOf(run))
        EnsureInitialized(run);
    return result;
}

PTreeNode TBaseNodeTree::GetPreviousVisibleImpl(PTreeNode node, bool considerChildrenAbove, bool init)
{
    // The counterpart of GetNextVisibleImpl: each round takes a step back, and a candidate that is
    // not effectively visible serves as the start of the next round.
    PTreeNode current = node;
    for (;;) {
        PTreeNode candidate = nullptr;
        if (FullyVisibleRaw(current)) {
            if (ChildrenAbove(considerChildrenAbove)) {
                // Children first, read backwards: the last visible child of an expanded node comes
                // directly before it. If there is none, the nearest visible previous sibling of
                // the node or of an ancestor is taken.
                if (current->States.Contains(vsExpanded)) {
                    if (init)
                        EnsureChildren(current);
                    candidate = LastChildOf(current);
                    while (candidate && !candidate->States.Contains(vsVisible))
                        candidate = PrevSiblingOf(candidate);
                }
                if (!candidate) {
                    for (PTreeNode run = current; run && run != FRoot; run = ParentOf(run)) {
                        PTreeNode sibling = PrevSiblingOf(run);
                        while (sibling && !sibling->States.Contains(vsVisible))
                            sibling = PrevSiblingOf(sibling);
                        if (sibling) {
                            candidate = sibling;
                            break;
                        }
                    }
                }
            } else {
                PTreeNode sibling = PrevSiblingOf(current);
                while (sibling) {
                    if (init)
                        EnsureInitialized(sibling);
                    if (sibling->States.Contains(vsVisible))
                        break;
                    sibling = PrevSiblingOf(sibling);
                }
                if (sibling) {
                    // Filtered nodes are accepted here because the test at the end of the round
                    // skips them one by one. Null means that nothing is shown below the sibling,
                    // so the sibling itself is the row before.
                    PTreeNode last = init ? GetLastVisible(sibling, true, true) : GetLastVisibleNoInit(sibling, true, true);
                    candidate = last ? last : sibling;
                } else {
                    PTreeNode parent = ParentOf(current);
                    candidate = parent == FRoot ? nullptr : parent;
                }
            }
        } else {
            // The node lies in a part that is not shown. The search goes up to the nearest shown
            // ancestor and takes the last visible row below it, or the ancestor itself when there
            // is none.
            PTreeNode shown = ParentOf(current);
            while (shown != FRoot && !FullyVisibleRaw(shown))
                shown = ParentOf(shown);
            if (shown == FRoot)
                return nullptr;
            PTreeNode last = init ? GetLastVisible(shown, true, false) : GetLastVisibleNoInit(shown, true, false);
            candidate = last ? last : shown;
        }
        if (init)
            EnsureInitialized(candidate);
        if (!candidate || EffectivelyVisibleRaw(candidate))
            return candidate;
        current = candidate;
    }
}

PTreeNode TBaseNodeTree::GetPreviousVisible(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? GetPreviousVisibleImpl(node, considerChildrenAbove, true) : nullptr;
}

PTreeNode TBaseNodeTree::GetPreviousVisibleNoInit(PTreeNode node, bool considerChildrenAbove)
{
    CheckNode(node, true, false);
    return node ? GetPreviousVisibleImpl(node, considerChildrenAbove, false) : nullptr;
}

PTreeNode TBaseNodeTree::GetVisibleParent(PTreeNode node, bool includeFiltered)
{
    if (!node)
        throw ETreeAssertion(QStringLiteral("Node must not be nil."));
    CheckNode(node, false, false);
    // Here the climb ends at the root, which is returned as it is. A caller must expect the hidden
    // root, not null, when no ancestor qualifies.
    PTreeNode run = ParentOf(node);
    while (run != FRoot && (!FullyVisibleRaw(run) || (!includeFiltered && EffectivelyFilteredRaw(run))))
        run = ParentOf(run);
    return run;
}

// ---------------------------------------------------------------------------
// Positions

uint32_t TBaseNodeTree::AbsoluteIndex(PTreeNode node)
{
    CheckNode(node, true, true);
    // Counts the nodes before this one: each previous sibling adds its whole subtree, and each
    // step to a parent other than the root adds that parent. For a third child whose siblings have
    // total counts 1 and 3, below the first top-level node, this gives 3 + 1 + 1 = 5. Null and the
    // root give 0, as does the first node.
    uint32_t result = 0;
    PTreeNode run = node;
    while (run && run != FRoot) {
        EnsureInitialized(run);
        if (PTreeNode prev = PrevSiblingOf(run)) {
            result += prev->TotalCount;
            run = prev;
        } else {
            run = ParentOf(run);
            if (run != FRoot)
                ++result;
        }
    }
    return result;
}

PTreeNode TBaseNodeTree::GetNodeAt(int x, int y)
{
    int top = 0;
    return GetNodeAt(x, y, true, top);
}

PTreeNode TBaseNodeTree::GetNodeAt(int, int y, bool relative, int &nodeTop)
{
    if (y < 0)
        y = 0;
    // Positions count from the top of the content. A relative y is a client coordinate: y = 30
    // with FOffsetY = -200 is position 230. Negative values are raised to 0 and so fall on the
    // first row.
    int64_t position = y;
    if (relative)
        position -= FOffsetY;
    if (position < 0)
        position = 0;
    // Below the last row there is no node (the cache's closing entry marks
    // that end and must not be taken for a row).
    if (position >= int64_t(FRoot->TotalHeight) - FRoot->NodeHeight)
        return nullptr;
    PTreeNode run = nullptr;
    uint32_t top = 0;
    if (FStates.Contains(tsUseCache) && !FPositionCache.empty()) {
        // Bisection: the last entry whose top is at or above the position.
        int low = 0;
        int high = int(FPositionCache.size()) - 1;
        // With tops 0, 400, 800 and position 500, the middle entry 400 sends low to 2 and the
        // entry 800 sends high to 1. The loop ends with low = 2, so entry 1 with top 400 is the
        // start.
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (uint32_t(position) < FPositionCache[size_t(middle)].AbsoluteTop)
                high = middle - 1;
            else
                low = middle + 1;
        }
        if (low > 0) {
            run = FPositionCache[size_t(low - 1)].Node;
            top = FPositionCache[size_t(low - 1)].AbsoluteTop;
        }
    }
    // Without a usable cache the walk begins at the first visible row, whose top is 0. This is
    // also the case when no cache entry lies at or above the position.
    if (!run)
        run = GetFirstVisibleNoInit(nullptr, true);
    // Start from the row found last time when it is nearer than the cache's entry.
    if (FNodeAtMemo && FNodeAtMemoGeneration == FCacheGeneration && run) {
        const int64_t memoTop = FNodeAtMemoTop;
        if (position >= memoTop && memoTop > int64_t(top)) {
            run = FNodeAtMemo;
            top = FNodeAtMemoTop;
        } else if (position < memoTop && memoTop - position < position - int64_t(top)) {
            PTreeNode back = FNodeAtMemo;
            uint32_t backTop = FNodeAtMemoTop;
            while (back && int64_t(backTop) > position) {
                back = GetPreviousVisibleImpl(back, true, false);
                if (back)
                    backTop -= back->NodeHeight;
            }
            // If the walk back runs out of rows, the start found before is kept.
            if (back) {
                run = back;
                top = backTop;
            }
        }
    }
    // Adds up row heights until the bottom passes the position. A position exactly on a border
    // belongs to the lower row: a row from 0 to 20 holds 0 to 19. Nothing is initialised, so
    // asking for a position does not load nodes.
    while (run) {
        const uint32_t bottom = top + run->NodeHeight;
        if (int64_t(bottom) > position) {
            // Given back in the same coordinates as the request. It is set only when a row is
            // found, so it must not be read when the result is null.
            nodeTop = relative ? int(top) + FOffsetY : int(top);
            FNodeAtMemo = run;
            FNodeAtMemoTop = top;
            FNodeAtMemoGeneration = FCacheGeneration;
            return run;
        }
        top = bottom;
        run = GetNextVisibleImpl(run, true, false);
    }
    return nullptr;
}

PTreeNode TBaseNodeTree::IterateSubtree(PTreeNode node, const TTreeGetNodeProc &callback, void *data,
                                        TTreeNodeStates filter, bool doInit, bool childNodesOnly)
{
    CheckNode(node, true, false);
    // Only the outermost call sets and clears tsIterating. A nested call, started from a callback,
    // leaves the state to the outer one. The guard object also clears it when the callback throws.
    const bool entered = !FStates.Contains(tsIterating);
    if (entered)
        ChangeStates({tsIterating}, {});
    struct TLeave
    {
        TBaseNodeTree *Tree;
        bool Entered;
        ~TLeave()
        {
            if (Entered)
                Tree->ChangeStates({}, {tsIterating});
        }
    } leave{this, entered};
    PTreeNode stop = nullptr;
    PTreeNode run;
    if (node) {
        if (doInit)
            EnsureInitialized(node);
        // The end is fixed before the first callback runs. Null means that the subtree reaches to
        // the end of the tree, as it does for a null node.
        stop = NextAfterSubtree(node);
        run = node;
    } else {
        run = GetFirstNoInit();
        if (doInit)
            EnsureInitialized(run);
    }
    // Leaves out the node itself but still visits all its descendants, not just the direct
    // children. A node whose ChildCount is 0 gives an empty walk.
    if (childNodesOnly) {
        if (node && node->ChildCount > 0)
            run = NextInOrder(node, false, doInit);
        else if (node)
            run = nullptr;
    }
    while (run && run != stop) {
        // A node must have all the states of the filter to be visited. An empty filter lets every
        // node through.
        if (filter.Empty() || run->States.ContainsAll(filter)) {
            bool abort = false;
            if (callback) {
                TEventGuard guard(this);
                callback(this, run, data, abort);
            }
            // The node at which the callback stopped is the result. Null tells the caller that the
            // walk ran to its end.
            if (abort)
                return run;
        }
        run = NextInOrder(run, false, doInit);
    }
    return nullptr;
}

TNodeArray TBaseNodeTree::GetSortedSelection(bool resolve)
{
    TNodeArray result;
    if (FSelectionCount == 0)
        return result;
    result.reserve(size_t(FSelectionCount));
    PTreeNode run = GetFirstNoInit();
    while (run) {
        if (run->States.Contains(vsSelected)) {
            result.push_back(run);
            // With resolve a selected node stands for its whole subtree, so its descendants are
            // skipped. If A and its child A1 are selected, the result is A alone. Without resolve
            // both are listed, in tree order.
            if (resolve) {
                run = NextAfterSubtree(run);
                continue;
            }
        }
        run = NextInOrder(run, false, false);
    }
    return result;
}

TNodeArray TBaseNodeTree::GetSortedCutCopySet(bool resolve)
{
    TNodeArray result;
    // Goes by vsCutOrCopy alone and does not ask whether a cut or copy is pending, unlike the
    // GetFirstCutCopy family.
    PTreeNode run = GetFirstNoInit();
    while (run) {
        if (run->States.Contains(vsCutOrCopy)) {
            result.push_back(run);
            if (resolve) {
                run = NextAfterSubtree(run);
                continue;
            }
        }
        run = NextInOrder(run, false, false);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Enumerations

namespace {

TTreeNodeEnumeration MakeEnumeration(TBaseNodeTree *tree, TVZTreeNodeEnumerationMode mode)
{
    // Sets only what all modes need. The calling method fills in the fields that NextOf reads for
    // its mode; no node is looked for until begin() is called.
    TTreeNodeEnumeration e;
    e.FTree = tree;
    e.FMode = mode;
    return e;
}

} // namespace

TTreeNodeEnumeration TBaseNodeTree::Nodes(bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneAll);
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::CheckedNodes(TCheckState state, bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneChecked);
    e.FState = state;
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::ChildNodes(PTreeNode node)
{
    // The node is checked when the enumeration is made, not when the loop takes its first step.
    CheckNode(node, true, true);
    auto e = MakeEnumeration(this, vneChild);
    e.FNode = node;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::CutCopyNodes(bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneCutCopy);
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::InitializedNodes(bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneInitialized);
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::LeafNodes()
{
    return MakeEnumeration(this, vneLeaf);
}

TTreeNodeEnumeration TBaseNodeTree::LevelNodes(uint32_t nodeLevel)
{
    // GetFirstLevel searches only existing nodes, while the steps after it may create children. An
    // enumeration of a level not created yet is therefore empty.
    auto e = MakeEnumeration(this, vneLevel);
    e.FNodeLevel = nodeLevel;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::NoInitNodes(bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneNoInit);
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::SelectedNodes(bool considerChildrenAbove)
{
    auto e = MakeEnumeration(this, vneSelected);
    e.FConsiderChildrenAbove = considerChildrenAbove;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::VisibleNodes(PTreeNode node, bool considerChildrenAbove, bool includeFiltered)
{
    CheckNode(node, true, true);
    auto e = MakeEnumeration(this, vneVisible);
    e.FNode = node;
    e.FConsiderChildrenAbove = considerChildrenAbove;
    e.FIncludeFiltered = includeFiltered;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::VisibleChildNodes(PTreeNode node, bool includeFiltered)
{
    CheckNode(node, true, true);
    auto e = MakeEnumeration(this, vneVisibleChild);
    e.FNode = node;
    e.FIncludeFiltered = includeFiltered;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::VisibleChildNoInitNodes(PTreeNode node, bool includeFiltered)
{
    CheckNode(node, true, true);
    auto e = MakeEnumeration(this, vneVisibleNoInitChild);
    e.FNode = node;
    e.FIncludeFiltered = includeFiltered;
    return e;
}

TTreeNodeEnumeration TBaseNodeTree::VisibleNoInitNodes(PTreeNode node, bool considerChildrenAbove,
                                                       bool includeFiltered)
{
    CheckNode(node, true, true);
    auto e = MakeEnumeration(this, vneVisibleNoInit);
    e.FNode = node;
    e.FConsiderChildrenAbove = considerChildrenAbove;
    e.FIncludeFiltered = includeFiltered;
    return e;
}

PTreeNode TTreeNodeEnumeration::NextOf(PTreeNode node) const
{
    // One method serves as start and step: null asks for the first node of the mode, any other
    // node for its successor. The current node must still be in the tree when the step is taken,
    // since the successor is found from its links.
    TBaseNodeTree &t = *FTree;
    const bool flag = FConsiderChildrenAbove;
    // The visible walks can hand over filtered nodes. Unless they are wanted, this steps on until
    // one is not filtered or the walk ends.
    auto skipFiltered = [&](PTreeNode n, auto step) {
        while (n && !FIncludeFiltered && t.EffectivelyFilteredRaw(n))
            n = step(n);
        return n;
    };
    switch (FMode) {
    case vneAll:
        return node ? t.GetNext(node, flag) : t.GetFirst(flag);
    case vneChecked:
        return node ? t.GetNextChecked(node, FState, flag) : t.GetFirstChecked(FState, flag);
    case vneChild:
        return node ? t.GetNextSibling(node) : t.GetFirstChild(FNode);
    case vneCutCopy:
        return node ? t.GetNextCutCopy(node, flag) : t.GetFirstCutCopy(flag);
    case vneInitialized:
        return node ? t.GetNextInitialized(node, flag) : t.GetFirstInitialized(flag);
    case vneLeaf:
        return node ? t.GetNextLeaf(node) : t.GetFirstLeaf();
    case vneLevel:
        return node ? t.GetNextLevel(node, FNodeLevel) : t.GetFirstLevel(FNodeLevel);
    case vneNoInit:
        return node ? t.GetNextNoInit(node, flag) : t.GetFirstNoInit(flag);
    case vneSelected:
        return node ? t.GetNextSelected(node, flag) : t.GetFirstSelected(flag);
    case vneVisible: {
        auto step = [&](PTreeNode n) { return t.GetNextVisible(n, true); };
        return skipFiltered(node ? step(node) : t.GetFirstVisible(FNode, flag, FIncludeFiltered), step);
    }
    case vneVisibleChild:
        return node ? t.GetNextVisibleSibling(node, FIncludeFiltered) : t.GetFirstVisibleChild(FNode, FIncludeFiltered);
    case vneVisibleNoInitChild:
        return node ? t.GetNextVisibleSiblingNoInit(node, FIncludeFiltered)
                    : t.GetFirstVisibleChildNoInit(FNode, FIncludeFiltered);
    case vneVisibleNoInit: {
        auto step = [&](PTreeNode n) { return t.GetNextVisibleNoInit(n, flag); };
        return skipFiltered(node ? step(node) : t.GetFirstVisibleNoInit(FNode, flag, FIncludeFiltered), step);
    }
    }
    return nullptr;
}

TTreeNodeEnumeration::Iterator::Iterator(const TTreeNodeEnumeration *e) : FEnumeration(e), FNode(nullptr)
{
    // FEnumerators counts the iterators at work on the tree. If finding the first node throws, for
    // example from an init handler, the destructor will not run for the unfinished object, so the
    // count is taken back here.
    ++e->FTree->FEnumerators;
    try {
        FNode = e->NextOf(nullptr);
    } catch (...) {
        --e->FTree->FEnumerators;
        throw;
    }
}

TTreeNodeEnumeration::Iterator::~Iterator()
{
    // Goes through the enumeration to reach the tree, so the enumeration and the tree must outlive
    // the iterator.
    --FEnumeration->FTree->FEnumerators;
}

TTreeNodeEnumeration::Iterator &TTreeNodeEnumeration::Iterator::operator++()
{
    // At the end FNode is null. An iterator at its end must not be advanced, because NextOf takes
    // null as a request for the first node and would begin again.
    FNode = FEnumeration->NextOf(FNode);
    return *this;
}

TTreeNodeEnumeration::Iterator TTreeNodeEnumeration::begin() const
{
    // The iterator keeps a pointer to this enumeration. In a range-based for loop the enumeration
    // lives as long as the loop, which is enough.
    return Iterator(this);
}
