// Bad node arguments and structural changes at the wrong time: the tree
// refuses them with its error and never touches freed memory (these tests
// run under AddressSanitizer, which poisons every freed node slot).

#include "tree_view_fixture.h"

using namespace tree_test;

namespace {

// Turns the outcome of a call into a string, so one EXPECT_EQ checks both that the call was
// refused and with which message. Only ENodeTreeError is caught; an exception of another type
// passes through and fails the test.
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ENodeTreeError &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(TreeSafety, ForeignDeletedAndNilNodesAreRefused)
{
    TBaseNodeTree tree(nullptr);
    TBaseNodeTree other(nullptr);
    PTreeNode mine = tree.AddChild(nullptr);
    PTreeNode foreign = other.AddChild(nullptr);
    // The pointer is kept after its node is gone. The rows below hand it back to the tree, which
    // has to recognise it as a former node of its own and not as a foreign one.
    PTreeNode deleted = tree.AddChild(nullptr);
    tree.DeleteNode(deleted);
    int local = 0;
    // The address of a plain int was never a node. The tree has to reject it without reading node
    // fields through it, since such a read would run past the int.
    auto *stack = reinterpret_cast<PTreeNode>(&local);

    const QString notMine = QStringLiteral("Node does not belong to this tree.");
    const QString gone = QStringLiteral("Node has been deleted.");
    struct Row
    {
        const char *What;
        std::function<void()> Call;
        QString Expected;
    };
    // The calls are only stored here and run later, in this order, on the same tree, so the
    // effects of one row carry over to the next. The GetNodeData row changes the node data size,
    // which rebuilds the nodes; the SetChildCount row after it thus also checks that a node
    // deleted before the rebuild is still reported as deleted.
    const std::vector<Row> rows = {
        {"GetNext foreign", [&] { tree.GetNext(foreign); }, notMine},
        {"GetNext deleted", [&] { tree.GetNext(deleted); }, gone},
        {"AddChild under a foreign parent", [&] { tree.AddChild(foreign); }, notMine},
        {"DeleteNode deleted", [&] { tree.DeleteNode(deleted); }, gone},
        {"DeleteNode foreign", [&] { tree.DeleteNode(foreign); }, notMine},
        {"SetCheckState deleted", [&] { tree.SetCheckState(deleted, csCheckedNormal); }, gone},
        {"GetNodeData foreign", [&] { tree.SetNodeDataSize(8); tree.GetNodeData(foreign); }, notMine},
        {"AbsoluteIndex of a stack address", [&] { tree.AbsoluteIndex(stack); }, notMine},
        {"SetChildCount deleted", [&] { tree.SetChildCount(deleted, 3); }, gone},
        {"InsertNode foreign", [&] { tree.InsertNode(foreign, amInsertAfter); }, notMine},
        {"SetFocusedNode foreign", [&] { tree.SetFocusedNode(foreign); }, notMine},
        {"CheckState nil", [&] { tree.CheckState(nullptr); }, QStringLiteral("Node must not be nil.")},
        {"IsVisible := of nil", [&] { tree.SetIsVisible(nullptr, true); }, QStringLiteral("Invalid parameter.")},
        {"IsFiltered := of the root", [&] { tree.SetIsFiltered(tree.RootNode(), true); }, QStringLiteral("Invalid parameter.")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MessageOf(row.Call), row.Expected) << row.What;
    // mine was rebuilt by the NodeDataSize change; the tree is still whole.
    (void)mine;
    ExpectConsistent(tree);
    ExpectConsistent(other);
    // Asking for the owner raises nothing: a live node gives its own tree, whichever tree that is,
    // and an address that is no node gives nullptr.
    EXPECT_EQ(TBaseNodeTree::TreeFromNode(foreign), &other);
    EXPECT_EQ(TBaseNodeTree::TreeFromNode(stack), nullptr);
}

TEST(TreeSafety, NodesFromBeforeAClearAreReportedDeleted)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(3);
    PTreeNode old = tree.GetFirst();
    // Clear has to leave the same trace as DeleteNode: a pointer from before it is reported as
    // deleted, not as belonging to no tree.
    tree.Clear();
    EXPECT_EQ(MessageOf([&] { tree.GetNext(old); }), QStringLiteral("Node has been deleted."));
    EXPECT_EQ(MessageOf([&] { tree.Expanded(old); }), QStringLiteral("Node has been deleted."));
}

TEST(TreeSafety, DeletingFromEventHandlersIsRefusedAndTheTreeStaysWhole)
{
    TBaseNodeTree tree(nullptr);
    tree.TreeOptions().SetMiscOptions({toCheckSupport});
    tree.SetRootNodeCount(4);
    PTreeNode a = tree.GetFirst();
    PTreeNode b = tree.GetNext(a);
    a->CheckType = TCheckType::ctCheckBox;
    const QString refused = QStringLiteral("Nodes must not be deleted from inside an event handler of the tree.");

    // Arm installs a handler that tries the forbidden deletion, and Trigger performs an ordinary
    // operation that fires it. The handler catches the refusal itself through MessageOf, so the
    // error never travels through the triggering operation, which can run to its end.
    struct Row
    {
        const char *What;
        std::function<void()> Arm;
        std::function<void()> Trigger;
    };
    // Shared by all rows: the handlers write the refusal here and the loop compares it after each
    // trigger.
    QString seen;
    auto tryDelete = [&](PTreeNode victim) {
        seen = MessageOf([&] { tree.DeleteNode(victim); });
    };
    auto tryClear = [&] { seen = MessageOf([&] { tree.Clear(); }); };
    // The order matters. The first row checks node a, so the second has a real change when it
    // unchecks it. GetLast fires OnInitNode because only the first two of the four nodes have been
    // visited so far. The OnStructureChange row adds a fifth node at the end, and the last row
    // deletes that one, so a and b survive the table.
    const std::vector<Row> rows = {
        {"OnChecked deletes its own node", [&] { tree.OnChecked = [&](TBaseNodeTree *, PTreeNode n) { tryDelete(n); }; },
         [&] { tree.SetCheckState(a, csCheckedNormal); }},
        {"OnChecked clears the tree", [&] { tree.OnChecked = [&](TBaseNodeTree *, PTreeNode) { tryClear(); }; },
         [&] { tree.SetCheckState(a, csUncheckedNormal); }},
        {"OnInitNode deletes its node",
         [&] { tree.OnInitNode = [&](TBaseNodeTree *, PTreeNode, PTreeNode n, TTreeNodeInitStates &) { tryDelete(n); }; },
         [&] { tree.GetLast(); }},
        {"OnChange deletes a sibling", [&] { tree.OnChange = [&](TBaseNodeTree *, PTreeNode) { tryDelete(b); }; },
         [&] { tree.SetSelected(a, true); }},
        {"OnStructureChange clears", [&] { tree.OnStructureChange = [&](TBaseNodeTree *, PTreeNode, TChangeReason) { tryClear(); }; },
         [&] { tree.AddChild(nullptr); }},
        {"OnFreeNode deletes another node", [&] { tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode) { tryDelete(b); }; },
         [&] { tree.DeleteNode(tree.GetLast()); }},
    };
    for (const Row &row : rows) {
        // Without this, a handler that never fires would pass on the message left by the row
        // before it.
        seen.clear();
        row.Arm();
        row.Trigger();
        EXPECT_EQ(seen, refused) << row.What;
        // The handlers are taken off so that the trigger of a later row meets only its own, and so
        // that the deletions after the loop run without one.
        tree.OnChecked = nullptr;
        tree.OnInitNode = nullptr;
        tree.OnChange = nullptr;
        tree.OnStructureChange = nullptr;
        tree.OnFreeNode = nullptr;
        ExpectConsistent(tree);
    }
    EXPECT_TRUE(tree.IsNodeOf(a));
    EXPECT_TRUE(tree.IsNodeOf(b));
    // Outside handlers the same deletions work.
    tree.DeleteNode(b);
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
}

TEST(TreeSafety, AddingFromOnFreeNodeIsRefused)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(2);
    // Visiting the first node initialises it. OnFreeNode goes to initialised nodes, so without
    // this call Clear would fire no handler and seen would stay empty.
    tree.GetFirst();
    QString seen;
    tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode) { seen = MessageOf([&] { tree.AddChild(nullptr); }); };
    tree.Clear();
    EXPECT_EQ(seen, QStringLiteral("Nodes must not be added while nodes are being deleted."));
    EXPECT_TRUE(tree.IsEmpty());
    ExpectConsistent(tree);
}

TEST(TreeSafety, ClearingWhileIteratingIsRefused)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(5);
    const QString iterating = QStringLiteral("Deleting nodes during tree iteration leads to invalid pointers.");
    QString seen;
    // The refusal is caught inside the callback, and abort then ends the walk at the first node,
    // as one attempt is enough here.
    tree.IterateSubtree(nullptr, [&](TBaseNodeTree *, PTreeNode, void *, bool &abort) {
        seen = MessageOf([&] { tree.Clear(); });
        abort = true;
    }, nullptr);
    EXPECT_EQ(seen, iterating);

    int visited = 0;
    // Both deletions are tried at every node. The count of 5 afterwards shows that ten refused
    // calls neither cut the loop short nor made it skip a node.
    for (PTreeNode n : tree.Nodes()) {
        ++visited;
        EXPECT_EQ(MessageOf([&] { tree.Clear(); }), iterating);
        EXPECT_EQ(MessageOf([&] { tree.DeleteNode(n); }), iterating);
    }
    EXPECT_EQ(visited, 5);
    // Breaking out of a loop ends the iteration too.
    for (PTreeNode n : tree.Nodes()) {
        (void)n;
        break;
    }
    // This also proves that the three iterations above have ended: if one still counted as
    // running, Clear would raise the iteration error.
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
}

TEST(TreeSafety, InternalDataOnlyBeforeTheFirstNode)
{
    // The local subclass forwards to the inherited ReserveInternalData so that the test can call
    // it directly.
    struct TReservingTree : TBaseNodeTree
    {
        using TBaseNodeTree::TBaseNodeTree;
        uint32_t Reserve(uint32_t size) { return ReserveInternalData(size); }
    } tree(nullptr);
    // Reservations add up, so the order of these two calls decides the results: the second is 4
    // higher than the first. Both have to come before AddChild, since the first node closes the
    // door to further ones.
    EXPECT_EQ(tree.Reserve(3), 48u);
    EXPECT_EQ(tree.Reserve(4), 52u);
    tree.AddChild(nullptr);
    EXPECT_EQ(MessageOf([&] { tree.Reserve(4); }),
              QStringLiteral("Internal data allocation must be done before any node is created."));
}

TEST(TreeSafety, CompactNodeArrayDropsTaggedEntries)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(4);
    TNodeArray nodes;
    for (PTreeNode n : tree.NoInitNodes())
        nodes.push_back(n);
    TNodeArray copy = nodes;
    // With no tagged entry the array stays as it is and the result is the full count.
    EXPECT_EQ(TBaseNodeTree::CompactNodeArray(copy, 4), 4);
    EXPECT_EQ(copy, nodes);
    // Node addresses are aligned, so their lowest bit is 0 and adding 1 sets it, which marks the
    // entry as tagged. Compacting drops entry 1 and moves the later ones up: old 2 becomes 1, old
    // 3 becomes 2, and the result is the new count, 3.
    copy[1] = reinterpret_cast<PTreeNode>(reinterpret_cast<uintptr_t>(copy[1]) + 1);
    EXPECT_EQ(TBaseNodeTree::CompactNodeArray(copy, 4), 3);
    EXPECT_EQ(copy[0], nodes[0]);
    EXPECT_EQ(copy[1], nodes[2]);
    EXPECT_EQ(copy[2], nodes[3]);
    TNodeArray empty;
    // An empty array gives -1, not 0, so a caller can't treat the result as a plain count without
    // looking at this case.
    EXPECT_EQ(TBaseNodeTree::CompactNodeArray(empty, 0), -1);
}

TEST(TreeSafety, PositionCacheMatchesALinearWalk)
{
    TBaseNodeTree tree(nullptr);
    tree.BeginUpdate();
    tree.SetRootNodeCount(50);
    TNodeArray topLevel;
    for (PTreeNode n : tree.ChildNodes(nullptr))
        topLevel.push_back(n);
    for (PTreeNode n : topLevel) {
        // Indexes 0, 3, up to 48 match, which makes 17 parents with 120 children each: 2040
        // children plus 50 top-level nodes are 2090 visible rows.
        if (n->Index % 3 == 0) {
            tree.SetChildCount(n, 120);
            tree.SetExpanded(n, true);
        }
    }
    tree.EndUpdate();
    // One cache entry per 2000 visible rows, rounded up: (2090 + 1999) / 2000 gives 2. More than
    // one entry is needed here so that lookups can start from a later one.
    EXPECT_EQ(tree.PositionCacheSize(), (tree.VisibleCount() + 1999) / 2000);
    tree.ValidateCache();
    ASSERT_TRUE(tree.TreeStates().Contains(tsUseCache));
    uint32_t top = 0;
    // The walk adds up the row heights itself and so knows where each row starts, independently of
    // the cache. A point 5 pixels below that start lies inside the row, so GetNodeAt has to return
    // this node and its exact top. ASSERT stops at the first mismatch instead of reporting every
    // row after it.
    for (PTreeNode n = tree.GetFirstVisibleNoInit(); n; n = tree.GetNextVisibleNoInit(n)) {
        int nodeTop = -1;
        ASSERT_EQ(tree.GetNodeAt(0, int(top) + 5, false, nodeTop), n);
        ASSERT_EQ(nodeTop, int(top));
        top += n->NodeHeight;
    }
    // A deletion moves the rows below it, so the cached positions no longer hold and the tree has
    // to stop using them.
    tree.DeleteNode(tree.GetFirst());
    EXPECT_FALSE(tree.TreeStates().Contains(tsUseCache));
    ExpectConsistent(tree);
}

TEST(TreeSafety, AThrowingOnFreeNodeStillFreesEveryNode)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(3);
    for (PTreeNode top : tree.ChildNodes(nullptr))
        tree.SetChildCount(top, 4);
    tree.TotalCount(); // initialises all 15 nodes
    int freed = 0;
    // With 15 nodes the handler throws at the 4th, 8th and 12th call. Clear has to carry on after
    // each one and raise only when all nodes are gone, which is why freed still reaches 15.
    tree.OnFreeNode = [&](TBaseNodeTree *, PTreeNode) {
        if (++freed % 4 == 0)
            throw Exception(QStringLiteral("release failed"));
    };
    EXPECT_THROW(tree.Clear(), Exception);
    EXPECT_EQ(freed, 15);
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.Store().LiveCount(), 1u); // only the root is left
    // The exception must not leave the tree locked in an update.
    EXPECT_EQ(tree.UpdateCount(), 0u);
    ExpectConsistent(tree);
    // The counter stands at 15, so one more call would be the 16th and throw again. The handler
    // goes before the tree is used further.
    tree.OnFreeNode = nullptr;
    tree.AddChild(nullptr);
    ExpectConsistent(tree);
}

TEST(TreeSafety, BelowTheLastRowThereIsNoNodeWithOrWithoutTheCache)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(2500);
    // Rows are 18 pixels high, so 2500 of them end at 45000: y = 44999 is still in the last row
    // and y = 45000 is already below it. The same points are asked before and after ValidateCache,
    // as both ways of searching must agree.
    const int bottom = 2500 * 18;
    EXPECT_EQ(tree.GetNodeAt(0, bottom - 1), tree.GetLastNoInit());
    EXPECT_EQ(tree.GetNodeAt(0, bottom), nullptr);
    tree.ValidateCache();
    EXPECT_EQ(tree.GetNodeAt(0, bottom - 1), tree.GetLastNoInit());
    EXPECT_EQ(tree.GetNodeAt(0, bottom), nullptr);
    EXPECT_EQ(tree.GetNodeAt(0, bottom + 5), nullptr);
    EXPECT_EQ(tree.AbsoluteIndex(tree.GetLastNoInit()), 2499u);
}

TEST(TreeSafety, FullExpandOfALeafStaysInItsSubtree)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode leaf = tree.AddChild(nullptr);
    PTreeNode other = tree.AddChild(nullptr);
    tree.AddChild(other);
    // A leaf has nothing to expand. If the walk went on to the next node in the tree, it would
    // reach other, which has a child, and expand it.
    tree.FullExpand(leaf);
    EXPECT_FALSE(tree.Expanded(other));
    tree.FullExpand();
    EXPECT_TRUE(tree.Expanded(other));
    tree.FullCollapse();
    EXPECT_FALSE(tree.Expanded(other));
    ExpectConsistent(tree);
}

TEST(TreeSafety, ChainsAHundredThousandLevelsDeepAreFreedWithoutRecursion)
{
    // Deleting, clearing and destroying a chain walk it without a stack frame
    // per level; so does counting the rows of an expanded one.
    constexpr int depth = 100000;
    enum class TEnd { DeleteTop, DeleteBelowTop, Clear, Destroy };
    struct Row
    {
        const char *What;
        bool Expanded;
        TEnd End;
    };
    const Row rows[] = {
        {"collapsed, DeleteNode", false, TEnd::DeleteTop},
        {"expanded, DeleteNode", true, TEnd::DeleteTop},
        {"expanded, DeleteNode below the top", true, TEnd::DeleteBelowTop},
        {"collapsed, Clear", false, TEnd::Clear},
        {"expanded, destructor", true, TEnd::Destroy},
    };
    for (const Row &row : rows) {
        // Held by pointer so that the Destroy row can run the destructor at a chosen moment, by
        // reset, and then compare the freed count.
        auto tree = std::make_unique<TBaseNodeTree>(nullptr);
        int freed = 0;
        tree->OnFreeNode = [&](TBaseNodeTree *, PTreeNode) { ++freed; };
        // Built from the bottom up: each new top-level node adopts the chain,
        // so no step walks the levels below it.
        std::vector<PTreeNode> chain{tree->AddChild(nullptr)};
        tree->BeginUpdate();
        for (int level = 1; level < depth; ++level) {
            PTreeNode above = tree->AddChild(nullptr);
            tree->MoveTo(chain.back(), above, amAddChildFirst, false);
            chain.push_back(above);
        }
        tree->EndUpdate();
        // Expanded from the bottom up as well: only the last step counts rows.
        if (row.Expanded)
            for (PTreeNode n : chain)
                if (n->ChildCount > 0)
                    tree->SetExpanded(n, true);
        // The total of the root includes the root itself: 100000 chain nodes give 100001. Of
        // these, all 100000 are visible when expanded, but only the top one when collapsed.
        ASSERT_EQ(tree->RootNode()->TotalCount, uint32_t(depth + 1)) << row.What;
        ASSERT_EQ(tree->VisibleCount(), row.Expanded ? uint32_t(depth) : 1u) << row.What;
        // Every initialised node gets its OnFreeNode (the deepest one never was).
        const auto initialised = std::count_if(chain.begin(), chain.end(),
                                               [](PTreeNode n) { return n->States.Contains(vsInitialized); });
        switch (row.End) {
        case TEnd::DeleteTop:
            tree->DeleteNode(chain.back());
            break;
        case TEnd::DeleteBelowTop:
            tree->DeleteNode(chain[chain.size() - 2]);
            // Only the top node is left: one visible row, and count and height of the root each
            // cover two, the root and that node. The top is then deleted too, so that the checks
            // after the switch hold for this row as well.
            EXPECT_EQ(tree->VisibleCount(), 1u) << row.What;
            EXPECT_EQ(tree->RootNode()->TotalCount, 2u) << row.What;
            EXPECT_EQ(tree->RootNode()->TotalHeight, 2u * tree->DefaultNodeHeight()) << row.What;
            tree->DeleteNode(chain.back());
            break;
        case TEnd::Clear:
            tree->Clear();
            break;
        case TEnd::Destroy:
            tree.reset();
            break;
        }
        EXPECT_EQ(freed, initialised) << row.What;
        if (!tree)
            continue;
        EXPECT_TRUE(tree->IsEmpty()) << row.What;
        EXPECT_EQ(tree->Store().LiveCount(), 1u) << row.What;
        EXPECT_EQ(tree->VisibleCount(), 0u) << row.What;
        ExpectConsistent(*tree);
    }
}

TEST(TreeSafety, SortReinitAndRepaintWalkAChainAHundredThousandLevelsDeep)
{
    // Sorting the whole tree, initialising it to the bottom, initialising it
    // again, forgetting its text widths and repainting it walk every level;
    // a call per level ran a chain this deep out of stack.
    constexpr int depth = 100000;
    TViewFixture f(200, 100);
    TNodeStringTree &tree = *f.Strings;
    int inits = 0;
    PTreeNode lastInit = nullptr;
    tree.OnInitNode = [&](TBaseNodeTree *, PTreeNode, PTreeNode node, TTreeNodeInitStates &) {
        ++inits;
        lastInit = node;
    };
    // A leaf sorts before the node that carries the chain on.
    tree.OnCompareNodes = [](TBaseNodeTree *, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
        // Leaves have 0 children and chain nodes above the bottom have 2, so comparing a leaf with
        // a chain node gives -2 and puts the leaf first.
        result = int(a->ChildCount) - int(b->ChildCount);
    };
    // Each level: the chain first, then a leaf. Built from the bottom up (see
    // above), so no step walks the levels below it.
    std::vector<PTreeNode> chain{tree.AddChild(nullptr)};
    tree.BeginUpdate();
    for (int level = 1; level < depth; ++level) {
        PTreeNode above = tree.AddChild(nullptr);
        tree.MoveTo(chain.back(), above, amAddChildFirst, false);
        tree.AddChild(above);
        chain.push_back(above);
    }
    tree.EndUpdate();
    // 100000 chain nodes plus one leaf for each of the 99999 upper ones make 199999.
    const uint32_t nodes = 2 * depth - 1;
    ASSERT_EQ(tree.RootNode()->TotalCount, nodes + 1);

    // Every node not yet initialised is, once.
    uint32_t uninitialised = 0;
    // The NoInit walk counts without initialising, so the number is still true when InitRecursive
    // runs.
    for (PTreeNode n = tree.GetFirstNoInit(); n; n = tree.GetNextNoInit(n))
        uninitialised += n->States.Contains(vsInitialized) ? 0 : 1;
    ASSERT_GE(uninitialised, uint32_t(depth - 1)); // at least every leaf
    // Building the tree may already have fired OnInitNode, so the counter starts again for the
    // call under test.
    inits = 0;
    tree.InitRecursive(nullptr, 0xFFFFFFFFu, false);
    EXPECT_EQ(uint32_t(inits), uninitialised);

    // Every level sorted: the leaf comes first down to the bottom (at the
    // lowest level both are leaves and keep their order). Without auto-sort
    // the collapsed levels are sorted too.
    TTreeAutoOptions autoOptions = tree.TreeOptions().AutoOptions();
    autoOptions.Exclude(toAutoSort);
    tree.TreeOptions().SetAutoOptions(autoOptions);
    tree.SortTree(NoColumn, sdAscending, true);
    int sortedLevels = 0;
    // chain[1] has two leaves as children, which compare equal, so the check starts at level 2.
    // Levels 2 to 99999 are 99998, the expected depth - 2.
    for (int level = 2; level < depth; ++level) {
        PTreeNode first = tree.FirstChildOf(chain[size_t(level)]);
        // The chain node was placed first when building, so finding the leaf first and the next
        // chain node last shows that this level was really sorted.
        if (first && first->ChildCount == 0 && tree.LastChildOf(chain[size_t(level)]) == chain[size_t(level) - 1])
            ++sortedLevels;
    }
    EXPECT_EQ(sortedLevels, depth - 2);

    // Initialised again, each node after the nodes below it: the top comes last.
    inits = 0;
    tree.ReinitNode(nullptr, true);
    EXPECT_EQ(uint32_t(inits), nodes);
    EXPECT_EQ(lastInit, chain.back());

    tree.ResetCachedWidths(nullptr, true);
    f.View->InvalidateChildren(nullptr, true);
    // The two calls above have no result to compare; reaching this point shows they got through
    // the depth, and the checks show they left the structure alone.
    EXPECT_EQ(tree.RootNode()->TotalCount, nodes + 1);
    EXPECT_EQ(tree.FirstChildOf(tree.RootNode()), chain.back());
}
