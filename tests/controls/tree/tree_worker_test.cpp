// The cache-validation thread: which trees it serves, the cache it builds,
// and that a change of the tree waits for it.

#include "tree_fixture.h"

#include "controls/tree/core/tree_worker.h"

#include <QElapsedTimer>
#include <QThread>
#include <random>

using namespace tree_test;

namespace {

// Trees here take the worker's results themselves (no event loop involved).
struct TNoNotifier
{
    TNoNotifier() { tree_worker::SetResultNotifier(nullptr); }
    // The notifier is shared by all trees, so the event-loop one is put back for later tests.
    // Declared before the trees, this object is destroyed after them.
    ~TNoNotifier() { tree_worker::SetResultNotifier(&tree_worker::PostResultToEventLoop); }
};

// Polls until a result is taken, or until the worker has let go and no validation is pending, when
// tsUseCache decides. False can also mean that the time ran out.
bool WaitForCache(TBaseNodeTree &tree, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (tree.TakeWorkerResult())
            return true;
        if (!tree.WorkerHoldsTree() && !tree.TreeStates().Contains(tsValidating))
            return tree.TreeStates().Contains(tsUseCache);
        QThread::usleep(200);
    }
    return false;
}

// The node at tree y by walking every visible node.
PTreeNode LinearNodeAt(TBaseNodeTree &tree, int y)
{
    int top = 0;
    for (PTreeNode n = tree.GetFirstVisibleNoInit(); n; n = tree.GetNextVisibleNoInit(n)) {
        // A row covers its top but not its bottom edge: with heights 18 and 30, y 17 gives the
        // first node and y 18 the second.
        if (y < top + int(tree.GetNodeHeight(n)))
            return n;
        top += int(tree.GetNodeHeight(n));
    }
    return nullptr;
}

} // namespace

TEST(TreeWorker, BuildsTheCacheOfALargeTreeAndHitTestsAgree)
{
    TNoNotifier quiet;
    TNodeStringTree tree(nullptr);
    tree.SetRootNodeCount(100);
    for (PTreeNode top = tree.GetFirst(); top; top = tree.GetNextSibling(top)) {
        // 100 parents and 100 * 99 children give the 10000 visible rows; children of a collapsed
        // parent would not count.
        tree.SetChildCount(top, 99);
        tree.SetExpanded(top, true);
    }
    // Some rows of other heights so that the cache's tops matter.
    int i = 0;
    for (PTreeNode n = tree.GetFirst(); n; n = tree.GetNext(n))
        if (++i % 7 == 0)
            tree.SetNodeHeight(n, 30);
    ASSERT_EQ(tree.VisibleCount(), 10000u);
    EXPECT_FALSE(tree.TreeStates().Contains(tsUseCache));
    ASSERT_TRUE(tree.StartBackgroundValidation());
    ASSERT_TRUE(WaitForCache(tree));
    EXPECT_TRUE(tree.TreeStates().Contains(tsUseCache));
    EXPECT_FALSE(tree.TreeStates().Contains(tsValidating));
    EXPECT_EQ(tree.PositionCache().size(), 5u); // every 2000th row
    // The fixed seed probes the same rows on each run, so a mismatch can be repeated.
    std::mt19937 random(7);
    const int height = int(tree.RangeY());
    for (int k = 0; k < 50; ++k) {
        const int y = int(random() % uint32_t(height));
        int top = 0;
        EXPECT_EQ(tree.GetNodeAt(0, y, false, top), LinearNodeAt(tree, y)) << y;
    }
    // A structural change drops the cache.
    tree.DeleteNode(tree.GetFirst());
    EXPECT_FALSE(tree.TreeStates().Contains(tsUseCache));
    ExpectConsistent(tree);
}

TEST(TreeWorker, OnlyTreesAboveTheThresholdAreQueued)
{
    TNoNotifier quiet;
    TNodeStringTree small(nullptr);
    // The limit is exclusive: 2000 nodes are refused, 2001 are queued.
    small.SetRootNodeCount(2000);
    small.InvalidatePositionCache();
    EXPECT_FALSE(small.StartBackgroundValidation());
    TNodeStringTree large(nullptr);
    large.SetRootNodeCount(2001);
    large.InvalidatePositionCache();
    EXPECT_TRUE(large.StartBackgroundValidation());
    EXPECT_TRUE(WaitForCache(large));
}

TEST(TreeWorker, ChangingTheTreeWhileItIsBuiltWaitsAndLeavesTheCacheUnused)
{
    TNoNotifier quiet;
    TNodeStringTree tree(nullptr);
    // So many nodes make it likely that the delete lands during the walk, but the checks below
    // must hold whichever finishes first.
    tree.SetRootNodeCount(300000);
    for (int round = 0; round < 20; ++round) {
        tree.InvalidatePositionCache();
        ASSERT_TRUE(tree.StartBackgroundValidation());
        // Delete while the worker may still be walking.
        tree.DeleteNode(tree.GetLast());
        EXPECT_FALSE(tree.WorkerHoldsTree());
        // A result completed just before the delete must not be handed out either, as it describes
        // the tree with the deleted node.
        EXPECT_FALSE(tree.TakeWorkerResult());
        EXPECT_FALSE(tree.TreeStates().Contains(tsUseCache));
    }
    EXPECT_EQ(tree.RootNodeCount(), 300000u - 20u);
    ExpectConsistent(tree);
}

TEST(TreeWorker, TheThreadLivesWhileTreesDo)
{
    {
        TNodeStringTree a(nullptr);
        TNodeStringTree b(nullptr);
        EXPECT_TRUE(tree_worker::WorkerRunning());
    }
    // Both trees are gone at the end of the block, and the thread with them; the next tree has to
    // start it again.
    EXPECT_FALSE(tree_worker::WorkerRunning());
    TNodeStringTree c(nullptr);
    EXPECT_TRUE(tree_worker::WorkerRunning());
}
