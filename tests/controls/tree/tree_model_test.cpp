// Node records, creation and deletion with user data, update blocks, change
// notification and the property setters of the tree model.

#include "tree_fixture.h"

#include <cstring>
#include <functional>

using namespace tree_test;

// Runs the tree model on its own, mostly without a window: a case builds a TBaseNodeTree, changes
// it, and then reads node records directly, looks at events recorded by lambdas, or lets
// ExpectConsistent check the whole tree. How a node is reached matters, because GetFirst, Nodes
// and IsVisible initialise what they touch, while the NoInit calls leave nodes as they were
// created. Much of the behaviour is deferred between paired calls such as BeginUpdate and
// EndUpdate or BeginLoading and EndLoading, so the checks are placed before, inside and after such
// blocks. Some calls throw away and rebuild nodes, after which earlier node pointers must not be
// used.
TEST(TreeModel, NewNodesAndTheRootHaveTheirDefaults)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode root = tree.RootNode();
    EXPECT_EQ(root->States, (TTreeNodeStates{vsInitialized, vsExpanded, vsHasChildren, vsVisible}));
    // A node counts itself in TotalCount, so the root of an empty tree has 1 and not 0.
    EXPECT_EQ(root->TotalCount, 1u);
    EXPECT_EQ(root->NodeHeight, 18);
    EXPECT_EQ(root->Align, 50);
    EXPECT_EQ(tree.NodeDataSize(), -1);
    // The root's record holds a height of 18, yet the getter answers 0 for it, the same as for no
    // node at all.
    EXPECT_EQ(tree.GetNodeHeight(root), 0u);
    EXPECT_EQ(tree.GetNodeHeight(nullptr), 0u);

    PTreeNode node = tree.AddChild(nullptr);
    EXPECT_EQ(tree.NodeDataSize(), 4); // fixed by the first node
    EXPECT_EQ(node->States, TTreeNodeStates{vsVisible});
    EXPECT_EQ(node->TotalCount, 1u);
    EXPECT_EQ(node->TotalHeight, 18u);
    EXPECT_EQ(node->Align, 50);
    // Asking for the data has a side effect. The states were just vsVisible above, and this call
    // adds vsOnFreeNodeCallRequired, since the program may now have stored something that
    // OnFreeNode must release.
    const unsigned char *data = tree.GetNodeData(node);
    EXPECT_EQ(std::memcmp(data, "\0\0\0\0", 4), 0);
    EXPECT_TRUE(node->States.Contains(vsOnFreeNodeCallRequired));
    EXPECT_EQ(tree.GetNodeData(nullptr), nullptr);
    // The root carries no user data, so it gets null just as a null node does.
    EXPECT_EQ(tree.GetNodeData(root), nullptr);
    EXPECT_EQ(TBaseNodeTree::TreeFromNode(node), &tree);
    // The way back from a node to its tree must work for the root too, which has no parent to
    // climb to.
    EXPECT_EQ(TBaseNodeTree::TreeFromNode(root), &tree);
}

TEST(TreeModel, ATreeBuiltWhereAnotherOneWasStartsFromCleanNodes)
{
    // A new tree takes over the memory of the last tree that went: every node
    // it makes must still start as a new node does, whatever the old tree
    // left in those bytes, whether the slots grow, shrink or stay.
    struct Row
    {
        int OldData, NewData;
        bool InUpdate; // the way a program adds many nodes
    };
    // The pairs cover equal, shrinking and growing data sizes, and the last two rows repeat equal
    // and growing sizes inside an update block.
    for (const Row row : {Row{16, 16, false}, Row{40, 4, false}, Row{4, 40, false}, Row{16, 16, true}, Row{8, 24, true}}) {
        SCOPED_TRACE(testing::Message() << row.OldData << " -> " << row.NewData << (row.InUpdate ? " in an update" : ""));
        constexpr int nodes = 30000;
        {
            // Lives in its own scope, so it is destroyed before the fresh tree is made.
            TBaseNodeTree old(nullptr);
            old.SetNodeDataSize(row.OldData);
            for (int i = 0; i < nodes; ++i) {
                // Every third node goes to the top level and the two after it go below the last
                // top-level node. With 30000 nodes that gives 10000 parents with two children
                // each, so links and counts are left dirty as well.
                PTreeNode n = old.AddChild(i % 3 == 0 ? nullptr : old.GetLastChildNoInit(nullptr));
                // From here to the end of the loop body, data, check state, states and index get
                // values no new node has. A field the fresh tree forgets to reset then shows.
                std::memset(old.GetNodeData(n), 0xAB, size_t(row.OldData));
                n->CheckState = csCheckedNormal;
                n->States.Include(vsSelected);
                n->Index = 0xFFFFFF;
            }
        }
        TBaseNodeTree fresh(nullptr);
        fresh.SetNodeDataSize(row.NewData);
        if (row.InUpdate)
            fresh.BeginUpdate();
        int clean = 0;
        const std::vector<unsigned char> zero(size_t(row.NewData), 0);
        for (int i = 0; i < nodes; ++i) {
            PTreeNode n = fresh.AddChild(nullptr);
            // Matches are counted and compared once after the loop, so a fault common to all nodes
            // gives one failure instead of thousands.
            clean += n->States == TTreeNodeStates{vsVisible} && n->CheckState == csUncheckedNormal &&
                     n->ChildCount == 0 && n->Index == uint32_t(i) && fresh.FirstChildOf(n) == nullptr &&
                     std::memcmp(fresh.GetNodeData(n), zero.data(), zero.size()) == 0;
        }
        if (row.InUpdate)
            fresh.EndUpdate();
        EXPECT_EQ(clean, nodes);
        // One more than the nodes made, because the root counts itself.
        EXPECT_EQ(fresh.RootNode()->TotalCount, uint32_t(nodes) + 1);
    }
}

namespace {

// A tree of three levels filled the way a program fills one: parents are
// expanded, hidden or left collapsed between their children, the first and
// the later children of a parent come in different states of the tree, and
// some nodes get a data pointer. `beforeAdd` runs before every AddChild.
void FillMixedTree(TBaseNodeTree &tree, std::vector<int> &owned, const std::function<void()> &beforeAdd)
{
    // The size has to be set before the first node, and 16 bytes leave room for the data pointer
    // that some nodes get.
    tree.SetNodeDataSize(16);
    auto add = [&](PTreeNode parent, void *data) {
        beforeAdd();
        return tree.AddChild(parent, data);
    };
    // Seven top nodes get 40 children each. Of those 40, the ones with b = 5, 18 and 31 get 25
    // children of their own.
    for (int a = 0; a < 7; ++a) {
        PTreeNode top = add(nullptr, nullptr);
        for (int b = 0; b < 40; ++b) {
            // Children 0, 9, 18, 27 and 36 point into `owned`, which therefore needs at least 40
            // elements and must not be resized while the tree uses it.
            PTreeNode mid = add(top, b % 9 == 0 ? &owned[size_t(b)] : nullptr);
            // Top nodes 0, 3 and 6 are expanded after their first child, so that child joins a
            // collapsed parent and the other 39 an expanded one.
            if (b == 0 && a % 3 == 0)
                tree.SetExpanded(top, true);
            // Top nodes 1, 3 and 4 are hidden after their second child. Number 3 is then both
            // expanded and hidden, so its later children must add nothing to the visible rows.
            if (b == 1 && (a % 3 == 1 || a == 3))
                tree.SetIsVisible(top, false);
            if (b % 13 == 5) {
                for (int c = 0; c < 25; ++c) {
                    add(mid, nullptr);
                    // Of the three deep parents, 5 and 31 are expanded after one child, and 18
                    // stays collapsed.
                    if (c == 0 && b % 2 == 1)
                        tree.SetExpanded(mid, true);
                    // Hidden after the fourth child, so the remaining 21 are added below a hidden
                    // parent.
                    if (c == 3 && a % 3 == 0)
                        tree.SetIsVisible(mid, false);
                }
            }
        }
        if (a == 5)
            tree.SetExpanded(top, true); // expanded once all its children are there
    }
}

} // namespace

TEST(TreeModel, ManyNodesAddedInsideAnUpdateEndAsTheGeneralWayBuildsThem)
{
    // Inside an update AddChild leaves out the state changes that change
    // nothing any more after the first node. The reference tree takes the
    // general way at every node (a state it leaves is taken away before each
    // call): both must end as the very same tree, every count, height, state
    // and link, the visible rows, the scroll range and the data included, and
    // the structure change is reported once at the end, the same way.
    std::vector<int> owned(40);
    struct TBuild
    {
        std::vector<TChangeReason> Reasons;
        std::vector<PTreeNode> ReportedNodes;
        int StateEvents = 0;
        TBaseNodeTree Tree{nullptr}; // after what its handlers write to: its end still fires them
    };
    TBuild reference, quick;
    for (TBuild *build : {&reference, &quick}) {
        // The handlers are attached before the update block opens, so the events of the opening
        // are counted too.
        build->Tree.OnStructureChange = [build](TBaseNodeTree *, PTreeNode node, TChangeReason r) {
            build->Reasons.push_back(r);
            build->ReportedNodes.push_back(node);
        };
        build->Tree.OnStateChange = [build](TBaseNodeTree *, TNodeTreeStates, TNodeTreeStates) { ++build->StateEvents; };
        build->Tree.BeginUpdate();
    }
    FillMixedTree(reference.Tree, owned, [&] { reference.Tree.ChangeStates({}, {tsStopValidation}); });
    // The same `owned` vector serves both trees, which makes the stored pointers equal and lets
    // the comparison below look at the raw data bytes.
    FillMixedTree(quick.Tree, owned, [] {});
    // Nothing may be reported while the block is open.
    EXPECT_TRUE(quick.Reasons.empty());
    for (TBuild *build : {&reference, &quick})
        build->Tree.EndUpdate();
    EXPECT_EQ(quick.Reasons, std::vector<TChangeReason>{crAccumulated});
    EXPECT_EQ(quick.Reasons, reference.Reasons);
    // Element 0 is read next, so the case has to stop here when the size is wrong.
    ASSERT_EQ(quick.ReportedNodes.size(), 1u);
    // The nodes belong to different trees and their pointers can never match, so their positions
    // are compared.
    EXPECT_EQ(quick.Tree.AbsoluteIndex(quick.ReportedNodes[0]), reference.Tree.AbsoluteIndex(reference.ReportedNodes[0]));
    // The state handler hears a state change once, not once per node.
    EXPECT_LT(quick.StateEvents, 40);

    TBaseNodeTree &a = quick.Tree, &b = reference.Tree;
    // Checked one by one first: two trees that are wrong in the same way would still pass the
    // comparison with each other.
    ExpectConsistent(a);
    ExpectConsistent(b);
    EXPECT_EQ(a.VisibleCount(), b.VisibleCount());
    EXPECT_EQ(a.RangeY(), b.RangeY());
    EXPECT_EQ(a.RootNode()->TotalCount, b.RootNode()->TotalCount);
    EXPECT_EQ(a.RootNode()->TotalHeight, b.RootNode()->TotalHeight);
    int same = 0, nodes = 0;
    // Both trees are walked in step without initialising anything, since initialising would alter
    // the very states being compared.
    PTreeNode q = a.GetFirstNoInit();
    for (PTreeNode r = b.GetFirstNoInit(); r; r = b.GetNextNoInit(r), q = a.GetNextNoInit(q)) {
        // Stops when the quick tree runs out of nodes first. The null check after the loop catches
        // the opposite, a quick tree with nodes left over.
        ASSERT_NE(q, nullptr);
        ++nodes;
        same += q->Index == r->Index && q->ChildCount == r->ChildCount && q->TotalCount == r->TotalCount &&
                q->TotalHeight == r->TotalHeight && q->NodeHeight == r->NodeHeight && q->States == r->States &&
                q->Align == r->Align && q->CheckState == r->CheckState && a.GetNodeLevel(q) == b.GetNodeLevel(r) &&
                std::memcmp(q->Data(), r->Data(), 16) == 0;
    }
    EXPECT_EQ(q, nullptr);
    // 7 top nodes, 280 children and 525 grandchildren make 812, which shows that the walk reached
    // all of them.
    EXPECT_EQ(nodes, 7 + 7 * 40 + 7 * 3 * 25);
    EXPECT_EQ(same, nodes);
}

TEST(TreeModel, NodeDataSizeFromTheEventAndUserDataChecks)
{
    TBaseNodeTree tree(nullptr);
    // Asked when the first node is made, as no size has been set before; the 24 it gives then
    // stays the size of the tree.
    tree.OnGetNodeDataSize = [](TBaseNodeTree *, int &size) { size = 24; };
    int marker = 7;
    PTreeNode node = tree.AddChild(nullptr, &marker);
    EXPECT_EQ(tree.NodeDataSize(), 24);
    // The initial data is the pointer itself, stored at the start of the node's data, and not a
    // copy of what it points to.
    EXPECT_EQ(*tree.GetNodeData<int *>(node), &marker);

    TBaseNodeTree small(nullptr);
    // Four bytes cannot hold a pointer in a 64-bit build.
    small.SetNodeDataSize(4);
    try {
        small.AddChild(nullptr, &marker);
        FAIL();
    } catch (const ETreeAssertion &e) {
        // The message carries a prefix before the colon, so its end is compared.
        EXPECT_TRUE(e.Message().endsWith(
            QStringLiteral(": Cannot set initial user data because there is not enough user data space allocated.")));
    }
    EXPECT_EQ(small.RootNodeCount(), 0u); // the refused call left no node behind

    TBaseNodeTree none(nullptr);
    // Zero is a valid choice, unlike the undecided -1: nodes can be added, but asking for their
    // data throws.
    none.SetNodeDataSize(0);
    none.AddChild(nullptr);
    try {
        none.GetNodeData(none.GetFirst());
        FAIL();
    } catch (const ETreeAssertion &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("NodeDataSize not initialized."));
    }
}

TEST(TreeModel, ClearFreesChildrenBeforeParentsLastSiblingFirst)
{
    TBaseNodeTree tree(nullptr);
    tree.SetNodeDataSize(8);
    QStringList freed;
    std::map<PTreeNode, QString> names;
    // The names are looked up when the event fires, so the map can be filled after the handler is
    // set.
    tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode n) { freed << names[n]; };
    PTreeNode A = tree.AddChild(nullptr);
    PTreeNode B = tree.AddChild(nullptr);
    PTreeNode a1 = tree.AddChild(A);
    PTreeNode a2 = tree.AddChild(A);
    PTreeNode b1 = tree.AddChild(B);
    names = {{A, "A"}, {B, "B"}, {a1, "a1"}, {a2, "a2"}, {b1, "b1"}};
    // Touching the data marks each node as needing OnFreeNode. These nodes were never initialised,
    // so without this loop the event would pass them by.
    for (auto &[n, name] : names)
        tree.GetNodeData(n);
    // The focus sits on a node that is about to go, so Clear must also let go of that pointer.
    tree.SetFocusedNode(a2);
    tree.Clear();
    // B is the last top-level node and goes first, after its child b1. Then A's children go from
    // the back, a2 before a1, and A comes last.
    EXPECT_EQ(freed, (QStringList{"b1", "B", "a2", "a1", "A"}));
    EXPECT_EQ(tree.RootNode()->TotalCount, 1u);
    EXPECT_EQ(tree.FocusedNode(), nullptr);
    EXPECT_EQ(tree.OffsetX(), 0);
    EXPECT_EQ(tree.OffsetY(), 0);
    ExpectConsistent(tree);

    // An empty tree's Clear does nothing, not even an update notice.
    int updates = 0;
    tree.OnUpdating = [&](TBaseNodeTree *, TTreeUpdateState) { ++updates; };
    tree.Clear();
    EXPECT_EQ(updates, 0);
}

TEST(TreeModel, UninitialisedNodesWithoutDataReachNoFreeEvent)
{
    TBaseNodeTree tree(nullptr);
    int freed = 0;
    tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode) { ++freed; };
    // Creates the three nodes without initialising them.
    tree.SetRootNodeCount(3);
    tree.GetFirst(); // initialises the first only
    tree.Clear();
    // The two others were neither initialised nor asked for their data, so the program has nothing
    // to release for them.
    EXPECT_EQ(freed, 1);
}

TEST(TreeModel, InsertNodeRenumbersAndReadOnlyRefuses)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode first = tree.AddChild(nullptr);
    PTreeNode second = tree.AddChild(nullptr);
    PTreeNode before = tree.InsertNode(first, amInsertBefore);
    // The siblings behind the new node move up by one at once, giving 0, 1, 2.
    EXPECT_EQ(before->Index, 0u);
    EXPECT_EQ(first->Index, 1u);
    EXPECT_EQ(second->Index, 2u);
    // The root has no siblings, so inserting after it becomes adding a last top-level node.
    PTreeNode appended = tree.InsertNode(tree.RootNode(), amInsertAfter);
    EXPECT_EQ(tree.LastChildOf(tree.RootNode()), appended);
    // amNoWhere makes no node, and callers must be ready for the null.
    EXPECT_EQ(tree.InsertNode(first, amNoWhere), nullptr);
    PTreeNode child = tree.InsertNode(first, amAddChildFirst);
    EXPECT_EQ(tree.NodeParent(child), first);
    ExpectConsistent(tree);

    tree.DeleteNode(first);
    // The node takes its child with it. The remaining top-level nodes close the gap, and second
    // falls from 2 to 1.
    EXPECT_EQ(second->Index, 1u);
    ExpectConsistent(tree);

    TTreeMiscOptions misc = tree.TreeOptions().MiscOptions();
    tree.TreeOptions().SetMiscOptions(misc + TTreeMiscOptions{toReadOnly});
    EXPECT_EQ(tree.AddChild(nullptr), nullptr);
    const uint32_t count = tree.RootNodeCount();
    // Neither deletion throws on a read-only tree. Nothing happens, and the unchanged count below
    // is the sole sign of the refusal.
    tree.DeleteNode(second);
    tree.Clear();
    EXPECT_EQ(tree.RootNodeCount(), count);
}

TEST(TreeModel, ChildCountGrowsAndShrinksWithStructureChanges)
{
    TBaseNodeTree tree(nullptr);
    std::vector<TChangeReason> reasons;
    tree.OnStructureChange = [&](TBaseNodeTree *, PTreeNode, TChangeReason r) { reasons.push_back(r); };
    PTreeNode P = tree.AddChild(nullptr);
    // Drops the report of P's own creation, so the first reason seen below comes from
    // SetChildCount.
    reasons.clear();
    tree.SetChildCount(P, 5);
    tree.SetExpanded(P, true);
    // P itself and its five children.
    EXPECT_EQ(tree.VisibleCount(), 6u);
    ExpectConsistent(tree);
    tree.SetChildCount(P, 2);
    ExpectConsistent(tree);
    EXPECT_EQ(P->ChildCount, 2u);
    // Shrinking is reported with crChildAdded, after the deletions.
    ASSERT_FALSE(reasons.empty());
    EXPECT_EQ(reasons.front(), crChildAdded);
    EXPECT_EQ(reasons.back(), crChildAdded);
    // Setting the count to 0 collapses P but keeps vsHasChildren, whereas deleting the last child
    // further down clears both. Code that relies on the flag has to know which of the two ways was
    // taken.
    tree.SetChildCount(P, 0);
    EXPECT_FALSE(P->States.Contains(vsExpanded));
    EXPECT_TRUE(P->States.Contains(vsHasChildren)); // kept: children can come again on demand
    PTreeNode only = tree.AddChild(P);
    tree.SetExpanded(P, true);
    tree.DeleteNode(only); // the last child: the parent collapses and has no children
    EXPECT_FALSE(P->States.Contains(vsExpanded));
    EXPECT_FALSE(P->States.Contains(vsHasChildren));
    ExpectConsistent(tree);
}

TEST(TreeModel, UpdateBlocksDeferAndMergeNotifications)
{
    TBaseNodeTree tree(nullptr);
    std::vector<TTreeUpdateState> updates;
    std::vector<TChangeReason> reasons;
    tree.OnUpdating = [&](TBaseNodeTree *, TTreeUpdateState s) { updates.push_back(s); };
    tree.OnStructureChange = [&](TBaseNodeTree *, PTreeNode, TChangeReason r) { reasons.push_back(r); };
    PTreeNode keep = tree.AddChild(nullptr);
    PTreeNode gone = tree.AddChild(nullptr);
    // The two nodes were made outside a block and reported at once; those reports are cleared
    // away.
    reasons.clear();

    tree.BeginUpdate();
    tree.BeginUpdate();
    tree.AddChild(keep);
    tree.DeleteNode(gone);
    tree.EndUpdate();
    // The outer begin reports usBegin. The nested begin and its end both report usUpdate, because
    // the block remains open after them.
    EXPECT_EQ(updates, (std::vector<TTreeUpdateState>{usBegin, usUpdate, usUpdate}));
    EXPECT_TRUE(tree.TreeStates().Contains(tsUpdating));
    EXPECT_EQ(tree.UpdateCount(), 1u);
    // The inner EndUpdate must deliver nothing yet, since one block is still open.
    EXPECT_TRUE(reasons.empty());

    tree.EndUpdate();
    EXPECT_EQ(updates.back(), usEnd);
    EXPECT_FALSE(tree.TreeStates().Contains(tsUpdating));
    // An addition and a deletion merge into a single crAccumulated report.
    EXPECT_EQ(reasons, std::vector<TChangeReason>{crAccumulated});

    updates.clear();
    // An end without a begin still sends usEnd, but there is no pending change, so the count of
    // structure reports stays at 1.
    tree.EndUpdate(); // without an open block
    EXPECT_EQ(updates, std::vector<TTreeUpdateState>{usEnd});
    EXPECT_EQ(reasons.size(), 1u);
}

TEST(TreeModel, SynchModeDeliversPendingAndUpdatingFromAnotherThreadIsRefused)
{
    TBaseNodeTree tree(nullptr);
    std::vector<TTreeUpdateState> updates;
    int structure = 0;
    tree.OnUpdating = [&](TBaseNodeTree *, TTreeUpdateState s) { updates.push_back(s); };
    tree.OnStructureChange = [&](TBaseNodeTree *, PTreeNode, TChangeReason) { ++structure; };
    tree.BeginUpdate();
    tree.AddChild(nullptr);
    EXPECT_EQ(structure, 0);
    // Synch mode delivers the waiting structure change at once, even though the update block is
    // still open.
    tree.BeginSynch();
    EXPECT_EQ(structure, 1);
    tree.BeginSynch();
    tree.EndSynch();
    tree.EndSynch();
    EXPECT_FALSE(tree.TreeStates().Contains(tsSynchMode));
    tree.EndUpdate();
    // Nesting works as with updates: the second BeginSynch and the first EndSynch both give
    // usSynch. usEnd comes last because the update block encloses the whole synch part.
    EXPECT_EQ(updates, (std::vector<TTreeUpdateState>{usBegin, usBeginSynch, usSynch, usSynch, usEndSynch, usEnd}));

    QString message;
    std::thread worker([&] {
        // The exception must be caught inside the thread, as one that leaves a thread function
        // ends the program.
        try {
            tree.BeginUpdate();
        } catch (const ETreeAssertion &e) {
            message = e.Message();
        }
    });
    // Joining first makes it certain that the worker has finished writing `message` before it is
    // read.
    worker.join();
    EXPECT_EQ(message, QStringLiteral("UI controls like TBaseNodeTree should only be manipulated through the main thread."));
}

TEST(TreeModel, StateChangesFireOnlyWhenEffective)
{
    TBaseNodeTree tree(nullptr);
    int fired = 0;
    tree.OnStateChange = [&](TBaseNodeTree *, TNodeTreeStates, TNodeTreeStates) { ++fired; };
    tree.ChangeStates({tsHint}, {});
    // tsHint is already set and tsEditing is not, so this call changes nothing and the count stays
    // at 1.
    tree.ChangeStates({tsHint}, {tsEditing});
    EXPECT_EQ(fired, 1);
    tree.ChangeStates({tsEditing}, {tsEditing}); // named in both: ends cleared
    EXPECT_FALSE(tree.TreeStates().Contains(tsEditing));
    // No export has been started, so ending one is refused with an exception.
    EXPECT_THROW(tree.EndOperation(okExport), ETreeAssertion);
    tree.StartOperation(okExport);
    // Cancelling sets a flag that lasts until the operation is ended, which clears it for the next
    // one.
    tree.CancelOperation();
    EXPECT_TRUE(tree.OperationCanceled());
    tree.EndOperation(okExport);
    EXPECT_FALSE(tree.OperationCanceled());
}

TEST(TreeModel, SetterTable)
{
    TBaseNodeTree tree(nullptr);
    TBaseNodeTree empty(nullptr);
    PTreeNode node = tree.AddChild(nullptr);
    struct Row
    {
        const char *What;
        std::function<void()> Set;
        std::function<long long()> Get;
        long long Expected;
    };
    // The rows share one tree and run from top to bottom, so their order matters: the root height
    // row reads what the row before it set, and the last row counts on the 18 from there. Setting
    // the data size of the populated tree rebuilds its nodes, so rows after it fetch the node with
    // GetFirst and must not use `node`.
    const std::vector<Row> rows = {
        {"DefaultNodeHeight 25", [&] { tree.SetDefaultNodeHeight(25); }, [&] { return tree.DefaultNodeHeight(); }, 25},
        {"DefaultNodeHeight 0", [&] { tree.SetDefaultNodeHeight(0); }, [&] { return tree.DefaultNodeHeight(); }, 18},
        {"root height follows", [] {}, [&] { return tree.RootNode()->NodeHeight; }, 18},
        {"NodeDataSize -5 on an empty tree", [&] { empty.SetNodeDataSize(12); empty.SetNodeDataSize(-5); },
         [&] { return empty.NodeDataSize(); }, -1},
        {"NodeDataSize -5 on a populated tree: the rebuilt nodes fix it again", [&] { tree.SetNodeDataSize(-5); },
         [&] { return tree.NodeDataSize(); }, 4},
        {"VerticalAlignment 200", [&] { tree.SetVerticalAlignment(tree.GetFirst(), 200); },
         [&] { return tree.VerticalAlignment(tree.GetFirst()); }, 100},
        {"AutoScrollInterval 0", [&] { tree.SetAutoScrollInterval(0); }, [&] { return tree.AutoScrollInterval(); }, 1},
        {"AutoScrollInterval 5000", [&] { tree.SetAutoScrollInterval(5000); }, [&] { return tree.AutoScrollInterval(); }, 1000},
        {"VerticalIncrement 0", [&] { tree.ScrollBarOptions().SetVerticalIncrement(0); },
         [&] { return tree.ScrollBarOptions().VerticalIncrement(); }, 1},
        {"AnimationDuration 0 drops the animation", [&] { tree.SetAnimationDuration(0); },
         [&] { return tree.TreeOptions().AnimationOptions().Contains(toAnimatedToggle); }, 0},
        {"AnimationDuration 100 adds it", [&] { tree.SetAnimationDuration(100); },
         [&] { return tree.TreeOptions().AnimationOptions().Contains(toAnimatedToggle); }, 1},
        {"NodeHeight of a node", [&] { tree.SetNodeHeight(tree.GetFirst(), 30); },
         [&] { return tree.RootNode()->TotalHeight; }, 18 + 30},
    };
    (void)node;
    for (const Row &row : rows) {
        // Set has to run before Get, also for the row that sets nothing and checks a side effect
        // of the one above.
        row.Set();
        EXPECT_EQ(row.Get(), row.Expected) << row.What;
    }
    ExpectConsistent(tree);
}

TEST(TreeModel, RootNodeCountSetWhileLoadingMakesTheNodesAfterwards)
{
    // A stored form sets the count before the rest of the tree's properties
    // (here NodeDataSize and toReadOnly come after it): the nodes are made
    // with the final settings once loading ends, a read-only tree included.
    struct Row
    {
        const char *What;
        uint32_t Count;
        bool ReadOnly;
    };
    for (const Row &row : {Row{"three nodes", 3, false}, Row{"read-only", 2, true}, Row{"none", 0, false}}) {
        SCOPED_TRACE(row.What);
        TBaseNodeTree tree(nullptr);
        int structureChanges = 0;
        tree.OnStructureChange = [&](TBaseNodeTree *, PTreeNode, TChangeReason) { ++structureChanges; };
        // Must come before the count is set, otherwise the nodes would be made at once with the
        // old data size.
        tree.BeginLoading();
        tree.SetRootNodeCount(row.Count);
        tree.SetNodeDataSize(12);
        if (row.ReadOnly)
            tree.TreeOptions().SetMiscOptions(tree.TreeOptions().MiscOptions() + TTreeMiscOptions{toReadOnly});
        // The count already answers with the stored value while no node exists, so it cannot prove
        // that nodes were made.
        EXPECT_EQ(tree.RootNodeCount(), row.Count);
        EXPECT_EQ(tree.GetFirstNoInit(), nullptr) << "no node while loading";
        EXPECT_EQ(structureChanges, 0);
        tree.EndLoading();
        EXPECT_EQ(tree.RootNodeCount(), row.Count);
        uint32_t made = 0;
        // The nodes are counted by walking them, because RootNodeCount gave the right number
        // before there were any.
        for (PTreeNode n : tree.NoInitNodes())
            made += n != nullptr;
        EXPECT_EQ(made, row.Count);
        EXPECT_FALSE(tree.TreeStates().Contains(tsNeedRootCountUpdate));
        // Making the nodes must not leave the option changed: a read-only tree is still read-only
        // after loading.
        EXPECT_EQ(tree.TreeOptions().MiscOptions().Contains(toReadOnly), row.ReadOnly);
        // With a count of 0 there is no first node whose data could be looked at.
        if (row.Count > 0) {
            EXPECT_EQ(tree.NodeDataSize(), 12);
            // Counts the zero bytes among the first 12 of the data; 12 of 12 means that all are
            // zero.
            EXPECT_EQ(std::count(tree.GetNodeData(tree.GetFirstNoInit()), tree.GetNodeData(tree.GetFirstNoInit()) + 12, 0), 12);
        }
        ExpectConsistent(tree);
    }
}

TEST(TreeModel, NodeDataSizeChangeRebuildsTheTopLevel)
{
    TBaseNodeTree tree(nullptr);
    int freed = 0;
    tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode) { ++freed; };
    tree.SetRootNodeCount(3);
    for (PTreeNode n : tree.Nodes())
        (void)n; // initialise all three
    // The data is part of the node's memory, so a new size means freeing the nodes and making as
    // many again. Pointers to the old nodes are no longer valid after this.
    tree.SetNodeDataSize(16);
    // All three were initialised by the loop above, so each of them owes the program its free
    // event.
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(tree.RootNodeCount(), 3u);
    // Walked without initialising, because a plain walk would set the very flag that must be
    // absent.
    for (PTreeNode n : tree.NoInitNodes())
        EXPECT_FALSE(n->States.Contains(vsInitialized));
    // The new nodes carry 16 bytes of user data, zero-filled.
    unsigned char *data = tree.GetNodeData(tree.GetFirstNoInit());
    EXPECT_EQ(std::count(data, data + 16, 0), 16);
    ExpectConsistent(tree);
}

TEST(TreeModel, InitialStatesFromOnInitNode)
{
    TBaseNodeTree tree(nullptr);
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    std::vector<TTreeNodeInitStates> seen;
    tree.OnInitNode = [&](TBaseNodeTree *, PTreeNode parent, PTreeNode, TTreeNodeInitStates &s) {
        // Recorded before the handler adds its own flags, so `seen` holds what the tree passed in.
        seen.push_back(s);
        // A top-level node reports null as its parent, not the hidden root.
        EXPECT_EQ(parent, nullptr);
        s << ivsDisabled << ivsSelected << ivsFiltered;
    };
    tree.SetRootNodeCount(2);
    PTreeNode n = tree.GetFirstNoInit();
    tree.IsVisible(n); // first access initialises
    // Each ivs flag the handler returned has become the matching state of the node.
    EXPECT_TRUE(n->States.ContainsAll({vsInitialized, vsDisabled, vsSelected, vsFiltered}));
    // This state marks the time while the handler runs and must be gone afterwards.
    EXPECT_FALSE(n->States.Contains(vsInitializing));
    // Selecting by way of the initial states has to keep the selection count right, too.
    EXPECT_EQ(tree.SelectedCount(), 1);
    ExpectConsistent(tree);
    // Re-initialising passes ivsReInit and does not filter twice.
    tree.ReinitNode(n, false);
    // One call for the first access and one for the repeat; the second top-level node was never
    // touched.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].Contains(ivsReInit));
    ExpectConsistent(tree);
}

TEST(TreeModel, ExpandAndCollapseEvents)
{
    TBaseNodeTree tree(nullptr);
    QStringList events;
    bool allowCollapse = false;
    // This promises children without making them. OnInitChildren is asked for their number when
    // they are needed.
    tree.OnInitNode = [](TBaseNodeTree *, PTreeNode, PTreeNode, TTreeNodeInitStates &s) { s << ivsHasChildren; };
    // Two children for a top-level node and none further down, so a child breaks the promise made
    // for it.
    tree.OnInitChildren = [](TBaseNodeTree *t, PTreeNode n, uint32_t &count) { count = t->GetNodeLevel(n) == 0 ? 2 : 0; };
    tree.OnExpanded = [&](TBaseNodeTree *, PTreeNode) { events << "expanded"; };
    tree.OnCollapsing = [&](TBaseNodeTree *, PTreeNode, bool &allowed) { allowed = allowCollapse; };
    tree.OnCollapsed = [&](TBaseNodeTree *, PTreeNode) { events << "collapsed"; };
    tree.SetRootNodeCount(1);
    PTreeNode top = tree.GetFirst();
    tree.SetExpanded(top, true);
    // The top node and the two children that expanding it created.
    EXPECT_EQ(tree.VisibleCount(), 3u);
    PTreeNode child = tree.GetFirstChild(top);
    tree.SetExpanded(child, true); // OnInitChildren gives 0: stays collapsed, no event
    EXPECT_FALSE(tree.Expanded(child));
    EXPECT_FALSE(tree.HasChildren(child));
    // OnCollapsing runs before anything changes, and leaving `allowed` false keeps the node open.
    tree.SetExpanded(top, false); // refused
    EXPECT_TRUE(tree.Expanded(top));
    allowCollapse = true;
    tree.SetExpanded(top, false);
    // The refused collapse and the failed expansion of the child leave no entry.
    EXPECT_EQ(events, (QStringList{"expanded", "collapsed"}));
    EXPECT_EQ(tree.VisibleCount(), 1u);
    ExpectConsistent(tree);
}

TEST(TreeModel, ChangeDelayWithAWindowUsesTheTimer)
{
    // A tree with a window and manual timers: three selection changes in one
    // delay give one OnChange for the last node.
    struct TTimedTree : TBaseNodeTree
    {
        using TBaseNodeTree::TBaseNodeTree;
        // Stands in for a clock: a timer is an entry holding its delay, and nothing runs until the
        // test expires it.
        std::map<int, uint32_t> Timers;
        // Claims a window, so the tree uses the delayed way with a timer.
        bool HasWindow() const override { return true; }
        void StartTreeTimer(int id, uint32_t ms) override { Timers[id] = ms; }
        void KillTreeTimer(int id) override { Timers.erase(id); }
        // Acts on a running timer alone and removes it before the call, so the tree may start it
        // again from inside its own handler.
        void Expire(int id) { if (Timers.erase(id)) TreeTimerExpired(id); }
    } tree(nullptr);
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    std::vector<PTreeNode> changed;
    tree.OnChange = [&](TBaseNodeTree *, PTreeNode n) { changed.push_back(n); };
    tree.SetRootNodeCount(3);
    tree.SetChangeDelay(200);
    PTreeNode a = tree.GetFirst(), b = tree.GetNext(a), c = tree.GetNext(b);
    tree.SetSelected(a, true);
    tree.SetSelected(b, true);
    tree.SetSelected(c, true);
    EXPECT_TRUE(changed.empty());
    // The change timer has the id 5 and runs with the delay set above.
    EXPECT_EQ(tree.Timers[5], 200u);
    tree.Expire(5);
    // The changes of a and b were replaced while waiting, so only the last node is reported.
    EXPECT_EQ(changed, std::vector<PTreeNode>{c});

    tree.SetChangeDelay(0);
    // Without a delay the event comes inside the setter, and no timer has to expire.
    tree.SetSelected(a, false);
    EXPECT_EQ(changed.size(), 2u);
}

TEST(TreeModel, AssignCopiesPropertiesButNoNodes)
{
    TBaseNodeTree source(nullptr);
    source.SetIndent(30);
    source.SetDefaultNodeHeight(22);
    source.SetEmptyListMessage(QStringLiteral("empty"));
    source.TreeOptions().SetExportMode(emChecked);
    source.TreeOptions().SetMiscOptions({toCheckSupport});
    source.Colors().StoreColor(TTreeColorIndex::HotColor, clHighlight);
    // The inner call makes a top-level node and the outer one gives it a child, so there is a
    // second level that must not be copied.
    source.AddChild(source.AddChild(nullptr));
    TBaseNodeTree dest(nullptr);
    dest.Assign(&source);
    EXPECT_EQ(dest.Indent(), 30u);
    EXPECT_EQ(dest.DefaultNodeHeight(), 22u);
    EXPECT_EQ(dest.EmptyListMessage(), QStringLiteral("empty"));
    EXPECT_EQ(dest.TreeOptions().MiscOptions(), TTreeMiscOptions{toCheckSupport});
    EXPECT_EQ(dest.TreeOptions().ExportMode(), emAll); // not copied
    EXPECT_EQ(dest.Colors().ColorOf(TTreeColorIndex::HotColor), clHighlight);
    // The number of top-level nodes counts as a property and is copied; the child below the
    // source's node is not.
    EXPECT_EQ(dest.RootNodeCount(), 1u); // the top level is rebuilt empty
    EXPECT_EQ(dest.GetFirstNoInit()->ChildCount, 0u);

    TTreeColors colors(&dest);
    // A colour set is no tree, so there is nothing to copy from it, and Assign throws instead of
    // ignoring it.
    EXPECT_THROW(dest.Assign(&colors), EConvertError);
}

TEST(TreeOptions, DefaultsLegacyReaderAndSideEffects)
{
    TBaseNodeTree tree(nullptr);
    const TCustomNodeTreeOptions &o = tree.TreeOptions();
    // Written as bit numbers, the expected sets pin down the order of the options as well as the
    // defaults.
    EXPECT_EQ(o.PaintOptions().Bits(), (1u << 5) | (1u << 6) | (1u << 8) | (1u << 9) | (1u << 11) | (1u << 12));
    EXPECT_EQ(o.AutoOptions().Bits(), (1u << 0) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 8) | (1u << 10));
    EXPECT_EQ(o.MiscOptions().Bits(), (1u << 0) | (1u << 3) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 14));
    EXPECT_TRUE(o.SelectionOptions().Empty());
    EXPECT_TRUE(o.AnimationOptions().Empty());

    tree.TreeOptions().SetPaintOptions({toFixedIndent});
    // Asking for toFixedIndent alone also switches on toShowRoot.
    EXPECT_TRUE(tree.TreeOptions().PaintOptions().Contains(toShowRoot));
    tree.TreeOptions().SetPaintOptions({toShowRoot});
    EXPECT_TRUE(tree.TreeOptions().PaintOptions().Contains(toShowRoot));

    // Each old name goes to the option group it belongs to now, and a name that is not known is
    // skipped.
    ReadLegacyOptions(tree.TreeOptions(), {QStringLiteral("voShowRoot"), QStringLiteral("voMultiSelect"),
                                           QStringLiteral("voNoSuchThing")});
    EXPECT_EQ(tree.TreeOptions().PaintOptions(), TTreePaintOptions{toShowRoot});
    EXPECT_EQ(tree.TreeOptions().SelectionOptions(), TTreeSelectionOptions{toMultiSelect});
    // Groups without a name in the list end up empty, although this one had defaults: the reader
    // replaces options and does not add to them.
    EXPECT_TRUE(tree.TreeOptions().MiscOptions().Empty());

    // Switching multi-select clears the selection.
    PTreeNode n = tree.AddChild(nullptr);
    tree.SetSelected(n, true);
    // Multi-select was still on from the old names read above, so this call switches it off.
    tree.TreeOptions().SetSelectionOptions({});
    EXPECT_EQ(tree.SelectedCount(), 0);
}

TEST(TreeOptions, ColourDefaultsAndIndexChecks)
{
    TBaseNodeTree tree(nullptr);
    // The defaults in the system-colour form: top byte set, index below.
    const uint32_t expected[TreeColorCount] = {16, 13, 13, 13, 15, 16, 15, 15, 8, 13, 15, 13, 13, 13, 16, 14, 15};
    // All 17 indexes are checked, and the index in the failure text tells which colour differs.
    for (int i = 0; i < TreeColorCount; ++i)
        EXPECT_EQ(uint32_t(tree.Colors().ColorOf(i)), 0xFF000000u | expected[i]) << i;
    // Valid indexes run from 0 to 16, so 17 and -1 are the nearest wrong ones on either side, one
    // tried on reading and the other on storing.
    EXPECT_THROW(tree.Colors().ColorOf(17), EListError);
    EXPECT_THROW(tree.Colors().StoreColor(-1, clWindow), EListError);
}
