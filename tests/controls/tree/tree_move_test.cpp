// Moving and copying nodes inside one tree and between trees.

#include "tree_data_fixture.h"

using namespace tree_test;

namespace {

// P(1 2) T  in one tree; returns P and T.
std::pair<PTreeNode, PTreeNode> BuildParentAndTarget(TNumberTree &tree)
{
    PTreeNode p = tree.Add(nullptr, 100);
    tree.Add(p, 1);
    tree.Add(p, 2);
    PTreeNode t = tree.Add(nullptr, 200);
    return {p, t};
}

// Turns the outcome of a call into one number: 0 when it returns normally, -1 for a tree
// assertion, and the help context for an ENodeTreeError. An exception of another type passes
// through to the test.
int ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ETreeAssertion &) {
        return -1;
    } catch (const ENodeTreeError &e) {
        return e.HelpContext();
    }
    return 0;
}

} // namespace

// Each case gets a fresh 100(1 2) 200 and moves only the children of 100; the parent stays where
// it is and ends up empty.
TEST(TreeMove, ChildrenOnlyOrderInOneTree)
{
    struct Case
    {
        TTreeNodeAttachMode mode;
        const char *shape;
    };
    // The children are moved one by one, each placed against the same target. Inserting after 200
    // gives 200 1, then 200 2 1, so the order turns round; inserting before gives 1 200, then 1 2
    // 200. Both child modes are expected to keep 1 2.
    const Case cases[] = {
        {amInsertAfter, "100 200 2 1"},
        {amInsertBefore, "100 1 2 200"},
        {amAddChildFirst, "100 200(1 2)"},
        {amAddChildLast, "100 200(1 2)"},
    };
    for (const Case &c : cases) {
        TNumberTree tree;
        auto [p, t] = BuildParentAndTarget(tree);
        int moved = 0;
        // Counts one event for each moved child; the parent that stays must not be reported, hence
        // exactly 2.
        tree.OnNodeMoved = [&](TBaseNodeTree *, PTreeNode) { ++moved; };
        tree.MoveTo(p, t, c.mode, true);
        EXPECT_EQ(tree.Shape(), QString::fromLatin1(c.shape)) << int(c.mode);
        EXPECT_EQ(moved, 2);
        EXPECT_FALSE(tree.HasChildren(p));
        ExpectConsistent(tree);
    }
    // A move of the children next to their own parent.
    TNumberTree tree;
    auto [p, t] = BuildParentAndTarget(tree);
    // Source and target are the same node here. That is allowed with children only, because 100
    // itself does not move: 1 and then 2 go in front of it.
    tree.MoveTo(p, p, amInsertBefore, true);
    EXPECT_EQ(tree.Shape(), QStringLiteral("1 2 100 200"));
    ExpectConsistent(tree);
}

// A direct child and a grandchild are both tried as the target, in every mode listed. Inserting
// beside a descendant is refused just like adding below it, since either would put node 1 inside
// its own subtree.
TEST(TreeMove, IntoItsOwnSubtreeRaisesAndNothingMoves)
{
    TNumberTree tree;
    PTreeNode a = tree.Add(nullptr, 1);
    PTreeNode a1 = tree.Add(a, 11);
    PTreeNode a11 = tree.Add(a1, 111);
    tree.Add(nullptr, 2);
    tree.SetExpanded(a, true);
    for (PTreeNode target : {a1, a11})
        for (TTreeNodeAttachMode mode : {amAddChildLast, amAddChildFirst, amInsertBefore, amInsertAfter}) {
            try {
                tree.MoveTo(a, target, mode, false);
                // Reached only when MoveTo returns without raising. It records a failure and lets
                // the remaining combinations run.
                ADD_FAILURE() << "no error";
            } catch (const ENodeTreeError &e) {
                EXPECT_EQ(e.HelpContext(), 2001);
                EXPECT_EQ(e.Message(), QStringLiteral("Target node cannot be a child node of the node to be moved."));
            }
            // The same tree serves all eight attempts, so a refusal that left a partial change
            // behind would show up here and in the attempts after it.
            EXPECT_EQ(tree.Shape(), QStringLiteral("1(11(111)) 2"));
            ExpectConsistent(tree);
        }
    // Onto itself: nothing; a refused move: nothing; a plain move: relinked.
    tree.MoveTo(a, a, amInsertAfter, false);
    tree.OnNodeMoving = [](TBaseNodeTree *, PTreeNode, PTreeNode, bool &allowed) { allowed = false; };
    tree.MoveTo(a, tree.GetLastNoInit(), amAddChildLast, false);
    EXPECT_EQ(tree.Shape(), QStringLiteral("1(11(111)) 2"));
    // The refusing handler has to go before the next moves, or they would be turned down as well.
    tree.OnNodeMoving = nullptr;
    // The next sibling of node 1 is node 2, so 111 leaves its depth of two and lands at the end of
    // the top level: 1(11) 2 111. Node 1 is already first there, so the nil-target move that
    // follows keeps this order.
    tree.MoveTo(a11, tree.GetNextSibling(a), amInsertAfter, false);
    tree.MoveTo(a, PTreeNode(nullptr), amAddChildLast, false); // nil target: first child of the root
    EXPECT_EQ(tree.Shape(), QStringLiteral("1(11) 2 111"));
    ExpectConsistent(tree);
    // A node of another tree as source is refused.
    TNumberTree other;
    PTreeNode foreign = other.Add(nullptr, 5);
    // Expects the assertion, -1, and not the help context 2001 of the subtree error.
    EXPECT_EQ(ErrorOf([&] { tree.MoveTo(foreign, a, amAddChildLast, false); }), -1);
    EXPECT_EQ(ErrorOf([&] { tree.CopyTo(foreign, a, amAddChildLast, false); }), -1);
}

TEST(TreeMove, BetweenTreesTheNodesTravelWithTheirData)
{
    for (bool childrenOnly : {false, true}) {
        TNumberTree source;
        auto [p, t] = BuildParentAndTarget(source);
        // Gives node 1 a child of its own, so that a subtree of more than one level has to travel.
        source.Add(source.GetFirstChild(p), 11);
        TNumberTree target;
        PTreeNode x = target.Add(nullptr, 7);
        std::vector<PTreeNode> reported;
        // The handler sits on the source tree although the nodes it receives must already belong
        // to the target.
        source.OnNodeMoved = [&](TBaseNodeTree *, PTreeNode node) { reported.push_back(node); };
        source.MoveTo(p, x, amAddChildLast, childrenOnly);
        if (childrenOnly) {
            EXPECT_EQ(source.Shape(), QStringLiteral("100 200"));
            EXPECT_FALSE(source.HasChildren(p));
            EXPECT_EQ(target.Shape(), QStringLiteral("7(1(11) 2)"));
        } else {
            EXPECT_EQ(source.Shape(), QStringLiteral("200"));
            EXPECT_EQ(target.Shape(), QStringLiteral("7(100(1(11) 2))"));
        }
        for (PTreeNode node : reported)
            EXPECT_TRUE(target.IsNodeOf(node));
        // Only the top node of each moved branch is reported: 1 and 2 with children only,
        // otherwise just 100. Node 11 travels without an event of its own.
        EXPECT_EQ(reported.size(), childrenOnly ? 2u : 1u);
        ExpectConsistent(source);
        ExpectConsistent(target);
    }
    // With amAddChildFirst the moved nodes arrive in reverse order.
    TNumberTree source;
    auto [p, t] = BuildParentAndTarget(source);
    TNumberTree target;
    // The mode passed is amInsertBefore and the target is the root, which has no siblings. Each
    // child is expected at the front of the top level: first 1, then 2 before it, giving 2 1.
    source.MoveTo(p, target.RootNode(), amInsertBefore, true);
    EXPECT_EQ(target.Shape(), QStringLiteral("2 1"));
    ExpectConsistent(target);
}

TEST(TreeMove, AHandlerThatRaisesLeavesTheSourceInPlace)
{
    TNumberTree source;
    auto [p, t] = BuildParentAndTarget(source);
    TNumberTree target;
    // A move between trees loads the nodes in the target, so a throwing load handler interrupts it
    // half way.
    target.OnLoadNode = [](TBaseNodeTree *, PTreeNode, TStream &) { throw Exception(QStringLiteral("refused")); };
    EXPECT_THROW(source.MoveTo(p, target.RootNode(), amAddChildLast, false), Exception);
    EXPECT_EQ(source.Shape(), QStringLiteral("100(1 2) 200"));
    // The update counts of both trees must return to zero even when the exception leaves MoveTo; a
    // count left above zero would mean an update that never ended.
    EXPECT_EQ(target.UpdateCount(), 0u);
    EXPECT_EQ(source.UpdateCount(), 0u);
    ExpectConsistent(source);
    ExpectConsistent(target);
}

TEST(TreeMove, CopyTo)
{
    {
        // Every copy refused: the target is as before and the result nil.
        TNumberTree source;
        auto [p, t] = BuildParentAndTarget(source);
        TNumberTree target;
        target.Add(nullptr, 7);
        source.OnNodeCopying = [](TBaseNodeTree *, PTreeNode, PTreeNode, bool &allowed) { allowed = false; };
        EXPECT_EQ(source.CopyTo(p, target.GetFirst(), amAddChildLast, false), nullptr);
        EXPECT_EQ(target.Shape(), QStringLiteral("7"));
        ExpectConsistent(target);
        EXPECT_EQ(source.Shape(), QStringLiteral("100(1 2) 200"));
    }
    {
        // Nil target, children only: the root, the copies first below it.
        TNumberTree tree;
        auto [p, t] = BuildParentAndTarget(tree);
        int copied = 0;
        tree.OnNodeCopied = [&](TBaseNodeTree *, PTreeNode) { ++copied; };
        EXPECT_EQ(tree.CopyTo(p, PTreeNode(nullptr), amAddChildLast, true), tree.RootNode());
        EXPECT_EQ(tree.Shape(), QStringLiteral("2 1 100(1 2) 200"));
        EXPECT_EQ(copied, 2);
        ExpectConsistent(tree);
    }
    {
        // Into its own subtree: copied as it was, once.
        TNumberTree tree;
        auto [p, t] = BuildParentAndTarget(tree);
        // MoveTo refuses such a target, but a copy may go there. The new branch holds 1 and 2 as
        // they were before the copy, not the copy itself, so the nesting stops after one level.
        PTreeNode copy = tree.CopyTo(p, tree.GetFirstChild(p), amAddChildLast, false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(tree.Number(copy), 100);
        EXPECT_EQ(tree.Shape(), QStringLiteral("100(1(100(1 2)) 2) 200"));
        ExpectConsistent(tree);
    }
    {
        // A read-only target takes nothing.
        TNumberTree source;
        auto [p, t] = BuildParentAndTarget(source);
        TNumberTree target;
        // The options are read into a local set, changed and written back; changing the local set
        // alone would not reach the tree.
        TTreeMiscOptions misc = target.TreeOptions().MiscOptions();
        misc.Include(toReadOnly);
        target.TreeOptions().SetMiscOptions(misc);
        // The target is given as a tree here, not as a node.
        EXPECT_EQ(source.CopyTo(p, &target, amAddChildLast, false), nullptr);
        EXPECT_EQ(target.RootNodeCount(), 0u);
    }
}
