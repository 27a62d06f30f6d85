// Initialising nodes ahead of need (ValidateNode, ValidateChildren), again
// (ReinitChildren) and back to the untouched state (ResetNode), including
// handlers that delete or clear while a walk runs.

#include "tree_fixture.h"

#include "support/cost_growth.h"

using namespace tree_test;

namespace {

// Three top-level nodes; every node above level 2 has `Children` children.
struct TLazyTree
{
    TNodeStringTree Tree{nullptr};
    // The handler reads this at each request, so a test can change it after construction and the
    // next request for a count gets the new value.
    uint32_t Children = 2;
    // Counts first and repeated initialisations alike; ReInits counts just the repeated ones.
    int Inits = 0;
    int ReInits = 0;
    int ChildAsks = 0;

    // The handlers capture this, so the object must stay where it was built. They are set before
    // the root count, so no node can be initialised without them.
    TLazyTree()
    {
        Tree.OnInitNode = [this](TBaseNodeTree *t, PTreeNode, PTreeNode n, TTreeNodeInitStates &states) {
            ++Inits;
            if (states.Contains(ivsReInit))
                ++ReInits;
            // Levels 0 and 1 get children and level 2 does not, which ends the tree: with two
            // children each, 3 + 6 + 12 = 21 nodes.
            if (t->GetNodeLevel(n) < 2)
                states.Include(ivsHasChildren);
        };
        Tree.OnInitChildren = [this](TBaseNodeTree *, PTreeNode, uint32_t &count) {
            ++ChildAsks;
            count = Children;
        };
        // This creates the three top-level nodes but leaves them uninitialised, which the tests
        // below rely on.
        Tree.SetRootNodeCount(3);
    }
    int Initialised()
    {
        // A raw walk: the tree's own iterators would initialise on the way.
        int n = 0;
        // The lambda calls itself, so it needs a named std::function it can capture by reference.
        std::function<void(PTreeNode)> walk = [&](PTreeNode parent) {
            for (PTreeNode c = Tree.FirstChildOf(parent); c; c = Tree.NextSiblingOf(c)) {
                n += c->States.Contains(vsInitialized) ? 1 : 0;
                walk(c);
            }
        };
        walk(Tree.RootNode());
        return n;
    }
};

} // namespace

TEST(TreeValidation, ValidateNodeAndChildrenTable)
{
    // Total and initialised differ because a node's children come into being when it is
    // initialised for its children, yet wait for their own turn. Validating one node recursively
    // initialises 1 + 2 + 4 = 7 nodes, and the two untouched siblings bring the total to 9.
    // Validating the children of one node initialises that node too: 1 + 2 = 3 of 5.
    struct Case
    {
        const char *what;
        std::function<void(TLazyTree &)> run;
        uint32_t totalNodes;  // without the root
        int initialised;
    };
    const Case cases[] = {
        {"children of the root, recursive", [](TLazyTree &f) { f.Tree.ValidateChildren(nullptr, true); }, 21, 21},
        {"children of the root only", [](TLazyTree &f) { f.Tree.ValidateChildren(nullptr, false); }, 3, 3},
        {"the root alone", [](TLazyTree &f) { f.Tree.ValidateNode(nullptr, false); }, 3, 0},
        {"the root, recursive", [](TLazyTree &f) { f.Tree.ValidateNode(nullptr, true); }, 21, 21},
        {"one node", [](TLazyTree &f) { f.Tree.ValidateNode(f.Tree.FirstChildOf(f.Tree.RootNode()), false); }, 3, 1},
        {"one node, recursive", [](TLazyTree &f) { f.Tree.ValidateNode(f.Tree.FirstChildOf(f.Tree.RootNode()), true); }, 9, 7},
        {"children of one node", [](TLazyTree &f) { f.Tree.ValidateChildren(f.Tree.FirstChildOf(f.Tree.RootNode()), false); }, 5, 3},
    };
    for (const Case &c : cases) {
        TLazyTree f;
        c.run(f);
        // TotalCount of the root includes the root itself, hence the subtraction.
        EXPECT_EQ(f.Tree.RootNode()->TotalCount - 1, c.totalNodes) << c.what;
        EXPECT_EQ(f.Initialised(), c.initialised) << c.what;
        ExpectConsistent(f.Tree);
    }
}

TEST(TreeValidation, ReinitChildrenAsksTheCountAgain)
{
    TLazyTree f;
    f.Tree.ValidateChildren(nullptr, true);
    PTreeNode first = f.Tree.FirstChildOf(f.Tree.RootNode());
    // The tree is already fully built with two children per node, so the new count shows up only
    // where the tree asks again.
    f.Children = 4;
    f.ReInits = 0;
    f.Tree.ReinitChildren(first, false);
    EXPECT_EQ(first->ChildCount, 4u);
    // The two old children are initialised again; the new ones wait for use.
    EXPECT_EQ(f.ReInits, 2);
    f.ReInits = 0;
    f.Tree.ReinitChildren(nullptr, true);
    // A loose lower bound: all 21 nodes had been initialised before, so a recursive pass over the
    // whole tree must repeat far more than the top level.
    EXPECT_GT(f.ReInits, 10);
    ExpectConsistent(f.Tree);
}

TEST(TreeValidation, ResetNodeReturnsItToFirstUse)
{
    TLazyTree f;
    f.Tree.ValidateChildren(nullptr, true);
    PTreeNode first = f.Tree.FirstChildOf(f.Tree.RootNode());
    // Expanded first, so that the check for a cleared vsExpanded below has something to prove.
    f.Tree.SetExpanded(first, true);
    std::vector<PTreeNode> reset;
    f.Tree.OnResetNode = [&](TBaseNodeTree *, PTreeNode n) { reset.push_back(n); };
    f.Tree.ResetNode(first);
    // One event for the node itself; the children that vanish with it are not reported.
    EXPECT_EQ(reset, std::vector<PTreeNode>{first});
    EXPECT_EQ(first->ChildCount, 0u);
    EXPECT_FALSE(first->States.Contains(vsInitialized));
    EXPECT_FALSE(first->States.Contains(vsExpanded));
    EXPECT_FALSE(first->States.Contains(vsHasChildren));
    ExpectConsistent(f.Tree);
    // The next use initialises it again, children and all.
    const int before = f.Inits;
    f.Tree.ValidateNode(first, true);
    // The node, its two children and their four children: 1 + 2 + 4 = 7.
    EXPECT_EQ(f.Inits, before + 7);
    EXPECT_EQ(first->ChildCount, 2u);
    // Nil resets the whole tree.
    f.Tree.ResetNode(nullptr);
    // Only the root is left, so the top-level nodes are removed as well and not merely returned to
    // first use.
    EXPECT_EQ(f.Tree.RootNode()->TotalCount, 1u);
}

// Expanding a node nobody has looked at yet (never painted, never walked):
// once OnExpanding allows it, the node is initialised, and what OnInitNode
// and OnInitChildren say decides whether it opens. A node returned to first
// use by ResetNode is such a node again.
TEST(TreeValidation, ExpandingANodeNeverInitialised)
{
    struct Case
    {
        const char *what;
        bool allow;
        uint32_t children;
        bool reset;  // the node was used, then reset
        QStringList events;
        bool expanded;
    };
    const Case cases[] = {
        {"allowed, two children", true, 2, false, {"expanding", "init", "children", "expanded"}, true},
        {"after ResetNode", true, 2, true, {"expanding", "init", "children", "expanded"}, true},
        {"refused by OnExpanding", false, 2, false, {"expanding"}, false},
        {"OnInitChildren gives none", true, 0, false, {"expanding", "init", "children"}, false},
    };
    for (const Case &c : cases) {
        TLazyTree f;
        f.Children = c.children;
        PTreeNode first = f.Tree.FirstChildOf(f.Tree.RootNode());
        // Expanding initialises the node and creates its children, and the reset undoes both. This
        // runs before the logging handlers are set, so its events stay out of the list.
        if (c.reset) {
            f.Tree.SetExpanded(first, true);
            f.Tree.ResetNode(first);
        }
        ASSERT_FALSE(first->States.Contains(vsInitialized)) << c.what;
        QStringList events;
        // The fixture's handler is copied before it is replaced, so the wrapper can still call it;
        // without that call no node would be given children.
        const auto init = f.Tree.OnInitNode;
        f.Tree.OnInitNode = [&](TBaseNodeTree *t, PTreeNode p, PTreeNode n, TTreeNodeInitStates &states) {
            if (n == first)
                events << "init";
            init(t, p, n, states);
        };
        const auto children = f.Tree.OnInitChildren;
        f.Tree.OnInitChildren = [&](TBaseNodeTree *t, PTreeNode n, uint32_t &count) {
            if (n == first)
                events << "children";
            children(t, n, count);
        };
        f.Tree.OnExpanding = [&](TBaseNodeTree *, PTreeNode n, bool &allowed) {
            if (n == first)
                events << "expanding";
            allowed = c.allow;
        };
        f.Tree.OnExpanded = [&](TBaseNodeTree *, PTreeNode n) {
            if (n == first)
                events << "expanded";
        };
        f.Tree.SetExpanded(first, true);
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(f.Tree.Expanded(first), c.expanded) << c.what;
        // Initialisation depends on OnExpanding alone: a refused node stays untouched, while one
        // that turns out to have no children is initialised but stays closed.
        EXPECT_EQ(first->States.Contains(vsInitialized), c.allow) << c.what;
        EXPECT_EQ(first->ChildCount, c.expanded ? c.children : 0u) << c.what;
        // The three top-level nodes always show; an opened node adds its two children, giving 5.
        EXPECT_EQ(f.Tree.VisibleCount(), 3u + (c.expanded ? c.children : 0u)) << c.what;
        ExpectConsistent(f.Tree);
    }
}

TEST(TreeValidation, DeepAndWideTrees)
{
    // A chain 3,000 levels deep: the walk needs no stack per level.
    TNodeStringTree deep(nullptr);
    int depth = 0;
    deep.OnInitNode = [&](TBaseNodeTree *, PTreeNode, PTreeNode, TTreeNodeInitStates &states) {
        // Calls 1 to 2999 ask for a child and call 3000 does not, so the chain has 3000 nodes, and
        // the root makes 3001. This counts on one call per node.
        if (++depth < 3000)
            states.Include(ivsHasChildren);
    };
    deep.OnInitChildren = [](TBaseNodeTree *, PTreeNode, uint32_t &count) { count = 1; };
    deep.SetRootNodeCount(1);
    deep.ValidateChildren(nullptr, true);
    EXPECT_EQ(deep.RootNode()->TotalCount, 3001u);

    // The walk is linear in the nodes: sixteen times the nodes, about
    // sixteen times the links it follows and the bytes it allocates (the
    // benchmark keeps the speed figure itself).
    uint64_t followed = 0;
    const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(
        [&followed] { return followed; },
        [&followed](int n) {
            TNodeStringTree t(nullptr);
            t.SetRootNodeCount(uint32_t(n));
            // Read after the nodes are created, so that only the links followed by the walk are
            // counted.
            const uint64_t before = t.Store().LinksFollowed();
            t.ValidateChildren(nullptr, true);
            followed += t.Store().LinksFollowed() - before;
        },
        2500);
    // More than one link per node in the small run shows that the counter really ran; a ratio
    // built on a count near zero would prove nothing.
    EXPECT_GT(growth.Work.Small, 2500u);
    ASSERT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit)
        << growth.Work.Small << " links followed against " << growth.Work.Large;
    ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;

    TNodeStringTree wide(nullptr);
    wide.SetRootNodeCount(1000000);
    wide.ValidateChildren(nullptr, true);
    // The last of the million nodes being initialised shows that the walk reached the end. No
    // OnInitNode handler is needed for a node to be marked.
    EXPECT_TRUE(wide.LastChildOf(wide.RootNode())->States.Contains(vsInitialized));
}

TEST(TreeValidation, HandlersThatChangeTheTreeDuringAWalk)
{
    for (int round = 0; round < 3; ++round) {
        TLazyTree f;
        int calls = 0;
        // Replaces the fixture's counting handler, while its OnInitChildren stays and still
        // supplies two children per node.
        f.Tree.OnInitNode = [&](TBaseNodeTree *t, PTreeNode, PTreeNode n, TTreeNodeInitStates &states) {
            // The level is asked before the tree is changed, since n may no longer exist
            // afterwards.
            if (t->GetNodeLevel(n) < 2)
                states.Include(ivsHasChildren);
            // The counter only grows, so the change happens once, in the middle of the first walk,
            // and cannot strike again in the second.
            if (++calls != 4)
                return;
            // The tree may either carry out the change or refuse it with an exception; the test
            // accepts both, as long as the tree is consistent afterwards.
            try {
                if (round == 0)
                    t->DeleteNode(n);
                else if (round == 1)
                    t->Clear();
                else
                    t->AddChild(nullptr);
            } catch (const std::exception &) {
            }
        };
        EXPECT_NO_FATAL_FAILURE(f.Tree.ValidateChildren(nullptr, true)) << round;
        ExpectConsistent(f.Tree);
        // A second walk shows that the tree is still usable after the disturbed one.
        f.Tree.ValidateChildren(nullptr, true);
        ExpectConsistent(f.Tree);
    }
}

TEST(TreeValidation, VariableNodeHeightsAreMeasuredOncePerNode)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(3);
    PTreeNode first = tree.GetFirst();
    std::vector<PTreeNode> measured;
    tree.OnMeasureItem = [&](TBaseNodeTree *, TCanvas *, PTreeNode n, int &height) {
        measured.push_back(n);
        height = n->Index == 0 ? 30 : 40;
    };
    // Without toVariableNodeHeight the node counts as measured, unasked.
    tree.MeasureItemHeight(nullptr, first);
    EXPECT_TRUE(measured.empty());
    EXPECT_TRUE(first->States.Contains(vsHeightMeasured));
    EXPECT_EQ(first->NodeHeight, 18u);

    tree.TreeOptions().SetMiscOptions(tree.TreeOptions().MiscOptions() + TTreeMiscOptions{toVariableNodeHeight});
    // The node already counts as measured, so without this call the handler would not be asked,
    // even with the option now on.
    tree.ReinitNode(first, false);
    tree.MeasureItemHeight(nullptr, first);
    // The second call must not ask the handler again, which the single entry in the list proves.
    tree.MeasureItemHeight(nullptr, first);
    EXPECT_EQ(measured, std::vector<PTreeNode>{first});
    EXPECT_EQ(first->NodeHeight, 30u);
    // The root's own 18, the measured 30 and 18 for each of the two nodes not measured yet: 84 in
    // all.
    EXPECT_EQ(tree.RootNode()->TotalHeight, 18u + 30 + 18 + 18);
    tree.ReinitNode(first, false);
    tree.MeasureItemHeight(nullptr, first);
    EXPECT_EQ(measured.size(), 2u);

    // Expanding measures the children that show; a height a row cannot hold
    // is refused.
    PTreeNode last = tree.GetLast();
    tree.SetChildCount(last, 2);
    PTreeNode hidden = tree.GetLastChild(last);
    // Hidden before the expansion, so this child must neither be measured nor add to the parent's
    // height.
    tree.SetIsVisible(hidden, false);
    measured.clear();
    tree.SetExpanded(last, true);
    EXPECT_EQ(measured, std::vector<PTreeNode>{tree.GetFirstChild(last)});
    EXPECT_EQ(last->TotalHeight, 18u + 30); // the child is index 0
    tree.OnMeasureItem = [](TBaseNodeTree *, TCanvas *, PTreeNode, int &height) { height = 70000; };
    // The middle node has not been measured yet, so the new handler is really asked; its answer is
    // dropped and the default height stays.
    PTreeNode middle = tree.GetNextSibling(first);
    tree.MeasureItemHeight(nullptr, middle);
    EXPECT_EQ(middle->NodeHeight, 18u);
    ExpectConsistent(tree);
}
