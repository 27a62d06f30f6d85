// Navigation and iteration over A(a1(x)), B (filtered), C (hidden), in tree
// order and with children above their parent.

#include "tree_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

using namespace tree_test;

namespace {

// The fixture is built anew for each test, so a test may expand, hide or select nodes without
// affecting the others.
class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        A = tree.AddChild(nullptr);
        a1 = tree.AddChild(A);
        x = tree.AddChild(a1);
        B = tree.AddChild(nullptr);
        C = tree.AddChild(nullptr);
        // Both levels are expanded so that x, two levels down, counts as visible. B and C are kept
        // out of the visible walks by different means, which lets the tests tell filtering from
        // hiding.
        tree.SetExpanded(A, true);
        tree.SetExpanded(a1, true);
        tree.SetIsFiltered(B, true);
        tree.SetIsVisible(C, false);
        // Every node created above needs an entry: the helpers look names up with at(), which
        // throws for an unknown node, so a walk that returned the hidden root would fail instead
        // of passing unnoticed.
        names = {{A, "A"}, {a1, "a1"}, {x, "x"}, {B, "B"}, {C, "C"}};
    }

    // Changes this one option and writes the others back as they were, so it can be called before
    // each table row in any order.
    void SetChildrenAbove(bool on)
    {
        TTreePaintOptions paint = tree.TreeOptions().PaintOptions();
        if (on)
            paint.Include(toChildrenAbove);
        else
            paint.Exclude(toChildrenAbove);
        tree.TreeOptions().SetPaintOptions(paint);
    }

    QStringList Walk(TTreeNodeEnumeration e)
    {
        QStringList result;
        for (PTreeNode n : e)
            result << names.at(n);
        return result;
    }

    // Follows next from the node first gives until it gets null; a null start yields an empty
    // list. A step that returned its own argument would never end.
    template <typename First, typename Next>
    QStringList Chain(First first, Next next)
    {
        QStringList result;
        for (PTreeNode n = first(); n; n = next(n))
            result << names.at(n);
        return result;
    }

    TBaseNodeTree tree{nullptr};
    // Set in SetUp before a test body runs; they have no value until then.
    PTreeNode A, a1, x, B, C;
    std::map<PTreeNode, QString> names;
};

QStringList L(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *s : items)
        l << QString::fromLatin1(s);
    return l;
}

} // namespace

// Runs forward and backward walks over one tree, with the option off and on. With children above,
// a parent comes after its whole branch (x, a1, A), while the siblings A, B, C keep their order.
// The backward chains must give the exact reverse, so the last visible node is x without the
// option and A with it.
TEST_F(NavigationTest, IterationTableWithAndWithoutChildrenAbove)
{
    ExpectConsistent(tree);
    EXPECT_EQ(tree.VisibleCount(), 3u); // A, a1, x: B is filtered, C hidden

    // The Walk member is a stored call. The lambdas in the rows are written outside this struct,
    // so the Walk they use is the fixture's helper.
    struct Row
    {
        const char *What;
        bool ChildrenAbove;
        std::function<QStringList()> Walk;
        QStringList Expected;
    };
    // Building the table walks nothing; each lambda runs later, when its row is checked, and so
    // sees the option that row asks for. The plain walks list B and C too; the visible ones drop
    // both, and asking for filtered nodes brings back B but never C.
    const std::vector<Row> rows = {
        {"Nodes", false, [&] { return Walk(tree.Nodes(true)); }, L({"A", "a1", "x", "B", "C"})},
        {"Nodes", true, [&] { return Walk(tree.Nodes(true)); }, L({"x", "a1", "A", "B", "C"})},
        {"Nodes ignoring the option", true, [&] { return Walk(tree.Nodes(false)); }, L({"A", "a1", "x", "B", "C"})},
        {"NoInitNodes", false, [&] { return Walk(tree.NoInitNodes(true)); }, L({"A", "a1", "x", "B", "C"})},
        {"NoInitNodes", true, [&] { return Walk(tree.NoInitNodes(true)); }, L({"x", "a1", "A", "B", "C"})},
        {"VisibleNodes", false, [&] { return Walk(tree.VisibleNodes(nullptr, true, false)); }, L({"A", "a1", "x"})},
        {"VisibleNodes", true, [&] { return Walk(tree.VisibleNodes(nullptr, true, false)); }, L({"x", "a1", "A"})},
        {"VisibleNoInitNodes", false, [&] { return Walk(tree.VisibleNoInitNodes(nullptr, true, false)); },
         L({"A", "a1", "x"})},
        {"VisibleNoInitNodes", true, [&] { return Walk(tree.VisibleNoInitNodes(nullptr, true, false)); },
         L({"x", "a1", "A"})},
        {"GetLast/GetPrevious", false,
         [&] { return Chain([&] { return tree.GetLast(nullptr, true); }, [&](PTreeNode n) { return tree.GetPrevious(n, true); }); },
         L({"C", "B", "x", "a1", "A"})},
        {"GetLast/GetPrevious", true,
         [&] { return Chain([&] { return tree.GetLast(nullptr, true); }, [&](PTreeNode n) { return tree.GetPrevious(n, true); }); },
         L({"C", "B", "A", "a1", "x"})},
        {"GetPreviousNoInit", true,
         [&] { return Chain([&] { return tree.GetLastNoInit(nullptr, true); }, [&](PTreeNode n) { return tree.GetPreviousNoInit(n, true); }); },
         L({"C", "B", "A", "a1", "x"})},
        {"GetLastVisible/GetPreviousVisible", false,
         [&] { return Chain([&] { return tree.GetLastVisible(nullptr, true); }, [&](PTreeNode n) { return tree.GetPreviousVisible(n, true); }); },
         L({"x", "a1", "A"})},
        {"GetLastVisible/GetPreviousVisible", true,
         [&] { return Chain([&] { return tree.GetLastVisible(nullptr, true); }, [&](PTreeNode n) { return tree.GetPreviousVisible(n, true); }); },
         L({"A", "a1", "x"})},
        {"LevelNodes(1)", false, [&] { return Walk(tree.LevelNodes(1)); }, L({"a1"})},
        {"LevelNodes(0)", false, [&] { return Walk(tree.LevelNodes(0)); }, L({"A", "B", "C"})},
        {"LeafNodes", false, [&] { return Walk(tree.LeafNodes()); }, L({"x", "B", "C"})},
        {"ChildNodes(nil)", false, [&] { return Walk(tree.ChildNodes(nullptr)); }, L({"A", "B", "C"})},
        {"VisibleChildNodes(nil)", false, [&] { return Walk(tree.VisibleChildNodes(nullptr)); }, L({"A"})},
        {"VisibleChildNodes(nil) with filtered", false, [&] { return Walk(tree.VisibleChildNodes(nullptr, true)); },
         L({"A", "B"})},
    };
    for (const Row &row : rows) {
        // Must come before the row's walk, since the previous row may have left the option the
        // other way.
        SetChildrenAbove(row.ChildrenAbove);
        EXPECT_EQ(row.Walk(), row.Expected) << row.What << (row.ChildrenAbove ? " (children above)" : "");
    }
}

TEST_F(NavigationTest, CollapsingAndShowingFilteredChangeTheVisibleWalk)
{
    // Collapsing A takes a1 and x out of view, so the visible count falls from 3 to 1 although
    // neither node was changed itself.
    tree.SetExpanded(A, false);
    ExpectConsistent(tree);
    EXPECT_EQ(Walk(tree.VisibleNodes()), L({"A"}));
    EXPECT_EQ(tree.VisibleCount(), 1u);

    TTreePaintOptions paint = tree.TreeOptions().PaintOptions();
    // Adds the option to those already set. Only B returns, because showing filtered nodes does
    // not affect a node hidden through its visibility: the count becomes 2, not 3.
    tree.TreeOptions().SetPaintOptions(paint + TTreePaintOptions{toShowFilteredNodes});
    ExpectConsistent(tree);
    EXPECT_EQ(Walk(tree.VisibleNodes()), L({"A", "B"}));
    EXPECT_EQ(tree.VisibleCount(), 2u);

    tree.SetIsVisible(C, true);
    // Expanding A is enough to show x again, because a1 kept its own expanded state while A was
    // collapsed.
    tree.SetExpanded(A, true);
    ExpectConsistent(tree);
    EXPECT_EQ(Walk(tree.VisibleNodes()), L({"A", "a1", "x", "B", "C"}));
}

TEST_F(NavigationTest, HiddenBranchIsSkippedFromInside)
{
    // From a node inside a hidden branch the next shown node follows the branch.
    tree.SetIsVisible(a1, false);
    ExpectConsistent(tree);
    // The start node x is not hidden itself, only its parent a1 is. The search leaves the branch
    // and then finds nothing to show among the top-level nodes.
    EXPECT_EQ(tree.GetNextVisible(x), nullptr); // B filtered, C hidden
    tree.SetIsVisible(C, true);
    EXPECT_EQ(tree.GetNextVisible(x), C);
    // Going back from C passes the filtered B and must not enter the hidden a1, although x below
    // it is expanded into and not hidden itself.
    EXPECT_EQ(tree.GetPreviousVisible(C), A);
}

TEST_F(NavigationTest, PositionsAndHitTest)
{
    // The index counts nodes by structure, whether shown or not: the filtered B has a place and
    // the hidden C follows it at 4. A nil node gives 0, the same value as the first node, so 0
    // alone does not identify A.
    EXPECT_EQ(tree.AbsoluteIndex(A), 0u);
    EXPECT_EQ(tree.AbsoluteIndex(a1), 1u);
    EXPECT_EQ(tree.AbsoluteIndex(B), 3u); // 1 + A's two descendants
    EXPECT_EQ(tree.AbsoluteIndex(C), 4u);
    EXPECT_EQ(tree.AbsoluteIndex(nullptr), 0u);

    // The rows are 18 high: A covers 0 to 17, a1 18 to 35 and x 36 to 53. Thus 20 falls in a1,
    // whose top is 18, and 53 is the last position with a node. A position above the first row
    // gives the first node.
    int top = -1;
    EXPECT_EQ(tree.GetNodeAt(0, 0, false, top), A);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(tree.GetNodeAt(0, 20, false, top), a1);
    EXPECT_EQ(top, 18);
    EXPECT_EQ(tree.GetNodeAt(0, 53), x);
    EXPECT_EQ(tree.GetNodeAt(0, -7), A);
    // Reset to a value no row can have, so the check below can tell an untouched variable from a
    // written one.
    top = -1;
    EXPECT_EQ(tree.GetNodeAt(0, 54, false, top), nullptr);
    EXPECT_EQ(top, -1); // not written past the last row

    // Levels count from 0 at the top: A is 0, a1 is 1 and x is 2.
    EXPECT_EQ(tree.GetNodeLevel(x), 2u);
    // Ancestors at any distance count, including the hidden root, but a node is not its own
    // parent.
    EXPECT_TRUE(tree.HasAsParent(x, A));
    EXPECT_TRUE(tree.HasAsParent(C, tree.RootNode()));
    EXPECT_FALSE(tree.HasAsParent(tree.RootNode(), tree.RootNode()));
    EXPECT_FALSE(tree.HasAsParent(A, x));
    // Searches onward in tree order for the given level, not only among siblings: from a1 it
    // passes x at level 2 and stops at B, filtered or not. Backward from B to level 1 it likewise
    // passes x and stops at a1.
    EXPECT_EQ(tree.GetNextLevel(a1, 0), B);
    EXPECT_EQ(tree.GetNextLevel(A, 2), x);
    EXPECT_EQ(tree.GetPreviousLevel(B, 1), a1);
    EXPECT_EQ(tree.GetPreviousLevel(x, 0), A);
}

// Each walk that goes both ways visits the same nodes in opposite orders:
// forward from its first node, backward from its last.
TEST_F(NavigationTest, MirroredWalksVisitTheSameNodesInOppositeOrders)
{
    // Two nodes are to be selected at the same time, which needs multiple selection.
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    tree.SetSelected(a1, true);
    tree.SetSelected(B, true);
    // The checked nodes lie at different depths, and C is hidden, so the checked walk has to cover
    // the whole structure and not just the visible rows.
    tree.SetCheckState(x, csCheckedNormal);
    tree.SetCheckState(C, csCheckedNormal);
    const TCheckState on = csCheckedNormal;
    using TStep = std::function<PTreeNode(PTreeNode)>;
    // Last supplies the start of the backward walk. Where a row has no separate call for it, the
    // previous step is given nil, which means starting from the end.
    struct Row
    {
        const char *What;
        std::function<PTreeNode()> First, Last;
        TStep Next, Previous;
        QStringList Expected;
    };
    const std::vector<Row> rows = {
        {"selected", [&] { return tree.GetFirstSelected(); }, [&] { return tree.GetPreviousSelected(nullptr); },
         [&](PTreeNode n) { return tree.GetNextSelected(n); }, [&](PTreeNode n) { return tree.GetPreviousSelected(n); },
         L({"a1", "B"})},
        {"checked", [&] { return tree.GetFirstChecked(on); }, [&] { return tree.GetPreviousChecked(nullptr, on); },
         [&](PTreeNode n) { return tree.GetNextChecked(n, on); },
         [&](PTreeNode n) { return tree.GetPreviousChecked(n, on); }, L({"x", "C"})},
        {"leaves", [&] { return tree.GetFirstLeaf(); }, [&] { return tree.GetPreviousLeaf(nullptr); },
         [&](PTreeNode n) { return tree.GetNextLeaf(n); }, [&](PTreeNode n) { return tree.GetPreviousLeaf(n); },
         L({"x", "B", "C"})},
        {"siblings", [&] { return tree.GetFirstChild(nullptr); }, [&] { return tree.GetLastChild(nullptr); },
         [&](PTreeNode n) { return tree.GetNextSibling(n); }, [&](PTreeNode n) { return tree.GetPreviousSibling(n); },
         L({"A", "B", "C"})},
        {"siblings without initialising", [&] { return tree.GetFirstChildNoInit(nullptr); },
         [&] { return tree.GetLastChildNoInit(nullptr); }, [&](PTreeNode n) { return tree.GetNextSiblingNoInit(n); },
         [&](PTreeNode n) { return tree.GetPreviousSiblingNoInit(n); }, L({"A", "B", "C"})},
        {"visible siblings, filtered ones too", [&] { return tree.GetFirstVisibleChild(nullptr, true); },
         [&] { return tree.GetLastVisibleChild(nullptr, true); },
         [&](PTreeNode n) { return tree.GetNextVisibleSibling(n, true); },
         [&](PTreeNode n) { return tree.GetPreviousVisibleSibling(n, true); }, L({"A", "B"})},
        {"visible siblings without initialising", [&] { return tree.GetFirstVisibleChildNoInit(nullptr, true); },
         [&] { return tree.GetLastVisibleChildNoInit(nullptr, true); },
         [&](PTreeNode n) { return tree.GetNextVisibleSiblingNoInit(n, true); },
         [&](PTreeNode n) { return tree.GetPreviousVisibleSiblingNoInit(n, true); }, L({"A", "B"})},
        {"initialized", [&] { return tree.GetFirstInitialized(); }, [&] { return tree.GetLastInitialized(); },
         [&](PTreeNode n) { return tree.GetNextInitialized(n); },
         [&](PTreeNode n) { return tree.GetPreviousInitialized(n); }, L({"A", "a1", "x", "B", "C"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        const QStringList forward = Chain(row.First, row.Next);
        QStringList backward = Chain(row.Last, row.Previous);
        // Turned round so that both directions are held against the same expected list; a node
        // missed or repeated in one direction then shows up in that direction's check.
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, row.Expected);
        EXPECT_EQ(backward, row.Expected);
    }
    // Without a node the backward walk starts at the end; the forward one
    // has nothing after nothing.
    EXPECT_EQ(tree.GetNextInitialized(nullptr), nullptr);
    // C is the last node in tree order, and being hidden does not exclude it.
    EXPECT_EQ(tree.GetPreviousInitialized(nullptr), C);
    // A has a single child, so the first and the last are the same node.
    EXPECT_EQ(tree.GetFirstChild(A), a1);
    EXPECT_EQ(tree.GetLastChild(A), a1);
    EXPECT_EQ(tree.GetFirstChildNoInit(x), nullptr) << "a node without children";
}

TEST_F(NavigationTest, SelectionIterationAndSortedSets)
{
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    tree.SetSelected(A, true);
    tree.SetSelected(a1, true);
    // C is hidden, yet it can be selected and counts like the others.
    tree.SetSelected(C, true);
    EXPECT_EQ(tree.SelectedCount(), 3);
    // With true, a selected node below another selected one is left out: a1 is already covered by
    // A. With false all three are listed in tree order.
    EXPECT_EQ(tree.GetSortedSelection(true), (TNodeArray{A, C}));
    EXPECT_EQ(tree.GetSortedSelection(false), (TNodeArray{A, a1, C}));
    EXPECT_EQ(tree.GetPreviousSelected(nullptr), C);
    EXPECT_EQ(Walk(tree.SelectedNodes()), L({"A", "a1", "C"}));

    QStringList visited;
    // A nil start covers the whole tree, and the state filter lets only selected nodes reach the
    // callback. The result is the node at which the callback aborted, so nil means the walk ran to
    // its end.
    PTreeNode aborted = tree.IterateSubtree(
        nullptr, [&](TBaseNodeTree *, PTreeNode n, void *, bool &) { visited << names.at(n); }, nullptr,
        {vsSelected});
    EXPECT_EQ(aborted, nullptr);
    EXPECT_EQ(visited, L({"A", "a1", "C"}));

    visited.clear();
    // The callback asks to stop at a1. That node has been visited and is returned, while x after
    // it is not reached; A, the start node, is visited first.
    aborted = tree.IterateSubtree(
        A, [&](TBaseNodeTree *, PTreeNode n, void *, bool &abort) { visited << names.at(n); abort = n == a1; },
        nullptr);
    EXPECT_EQ(aborted, a1);
    EXPECT_EQ(visited, L({"A", "a1"}));
    // The iterating state must also be cleared when the walk ends early.
    EXPECT_FALSE(tree.TreeStates().Contains(tsIterating));

    visited.clear();
    // The last argument leaves out the start node, so only its descendants a1 and x are visited.
    // The empty filter accepts every node.
    tree.IterateSubtree(A, [&](TBaseNodeTree *, PTreeNode n, void *, bool &) { visited << names.at(n); }, nullptr, {},
                        false, true);
    EXPECT_EQ(visited, L({"a1", "x"}));
}

// Counts the initialisation events to show which calls trigger them. The NoInit forms only follow
// the links between nodes; the plain forms initialise what they return and, where needed, ask for
// children.
TEST(TreeNavigation, InitialisingAndNoInitFormsDiffer)
{
    TBaseNodeTree tree(nullptr);
    int initNodes = 0;
    int initChildren = 0;
    // A top-level node arrives with a nil parent, and only those are marked as having children.
    // Without that condition every child would announce children as well and the tree would keep
    // growing as it is walked.
    tree.OnInitNode = [&](TBaseNodeTree *, PTreeNode parent, PTreeNode, TTreeNodeInitStates &states) {
        ++initNodes;
        if (!parent)
            states << ivsHasChildren;
    };
    tree.OnInitChildren = [&](TBaseNodeTree *, PTreeNode, uint32_t &count) {
        ++initChildren;
        count = 2;
    };
    tree.SetRootNodeCount(2);
    PTreeNode A = tree.GetFirstNoInit();
    EXPECT_EQ(initNodes, 0);
    // A has no children yet and this form does not ask for them, so the next node is the sibling
    // B.
    PTreeNode B = tree.GetNextNoInit(A);
    EXPECT_EQ(B, tree.NextSiblingOf(A));
    EXPECT_EQ(initNodes, 0);
    EXPECT_EQ(initChildren, 0);

    PTreeNode first = tree.GetFirst();
    EXPECT_EQ(first, A);
    // Only the node returned is initialised; B is still untouched.
    EXPECT_EQ(initNodes, 1);
    // A was marked as having children, so finding its successor first asks for their number and
    // then returns the first of the two. The plain form thus gives a child where the NoInit form
    // gave B.
    PTreeNode child = tree.GetNext(A);
    EXPECT_EQ(initChildren, 1);
    EXPECT_EQ(tree.ParentOf(child), A);
    EXPECT_TRUE(child->States.Contains(vsInitialized));

    // Reading TotalCount initialises every node.
    EXPECT_EQ(tree.TotalCount(), 6u);
    // The total is 2 top-level nodes plus 2 children each. The children event came once for A and
    // once for B; the four leaves were not marked and so never caused one.
    EXPECT_EQ(initChildren, 2);
    ExpectConsistent(tree);
}

TEST(TreeNavigation, FilteredParentStillShowsItsVisibleChild)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode P = tree.AddChild(nullptr);
    PTreeNode hidden = tree.AddChild(P);
    PTreeNode shown = tree.AddChild(P);
    tree.SetIsVisible(hidden, false);
    EXPECT_EQ(tree.GetFirstVisibleChild(P), shown);
    // Filtering the parent concerns its own row only; the search among its children gives the same
    // answer as before.
    tree.SetIsFiltered(P, true);
    EXPECT_EQ(tree.GetFirstVisibleChild(P), shown);
    ExpectConsistent(tree);
}

// What nil means depends on the call: GetNext answers nil with nil, while the sibling and parent
// calls below raise. The hidden root is refused even by calls that accept nil, and IterateSubtree
// takes nil, not the root, for the whole tree.
TEST(TreeNavigation, RootAndNilArgumentsFollowTheRules)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode a = tree.AddChild(nullptr);
    EXPECT_EQ(tree.GetNext(nullptr), nullptr);
    EXPECT_EQ(tree.GetNext(a), nullptr);
    EXPECT_THROW(tree.GetNext(tree.RootNode()), ETreeAssertion);
    EXPECT_THROW(tree.GetNextVisibleSibling(nullptr), ETreeAssertion);
    EXPECT_THROW(tree.GetVisibleParent(nullptr), ETreeAssertion);
    EXPECT_THROW(tree.IterateSubtree(tree.RootNode(), nullptr, nullptr), ETreeAssertion);
    try {
        tree.GetPrevious(tree.RootNode());
        // Ends the test if no assertion was raised. The try block is used here because the message
        // is checked as well as the type.
        FAIL();
    } catch (const ETreeAssertion &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Node must not be the hidden root node."));
    }
}

// The tree is A(a1) B(b1 b2), and the test expands nothing, so the leaf walks go by structure and
// enter branches that are not open.
TEST(TreeNavigation, LeavesFromBothEnds)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode A = tree.AddChild(nullptr);
    PTreeNode a1 = tree.AddChild(A);
    PTreeNode B = tree.AddChild(nullptr);
    PTreeNode b1 = tree.AddChild(B);
    PTreeNode b2 = tree.AddChild(B);
    EXPECT_EQ(tree.GetFirstLeaf(), a1);
    // B lies between a1 and b1 in tree order but has children, so both directions pass over it.
    EXPECT_EQ(tree.GetNextLeaf(a1), b1);
    EXPECT_EQ(tree.GetPreviousLeaf(nullptr), b2); // the last top-level node has children
    EXPECT_EQ(tree.GetPreviousLeaf(b1), a1);
    EXPECT_EQ(tree.GetLastChild(B), b2);
    // Looks only at the direct children of the root, so the answer is B and not the deeper b2.
    EXPECT_EQ(tree.GetLastVisibleChild(nullptr), B);
}
