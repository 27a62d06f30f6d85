// The cache-validation thread against a main thread that keeps changing the
// tree: built under ThreadSanitizer (scripts/tsan.sh) this shows that the
// worker never reads a node record while the main thread writes it. In the
// normal test build it is one more consistency test.

#include "controls/tree/base_tree.h"
#include "controls/tree/string_tree.h"
#include "controls/tree/core/tree_worker.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

struct TNoNotifier
{
    TNoNotifier() { tree_worker::SetResultNotifier(nullptr); }
    ~TNoNotifier() { tree_worker::SetResultNotifier(&tree_worker::PostResultToEventLoop); }
};

PTreeNode LinearNodeAt(TBaseNodeTree &tree, int y)
{
    int top = 0;
    for (PTreeNode n = tree.GetFirstVisibleNoInit(); n; n = tree.GetNextVisibleNoInit(n)) {
        if (y < top + int(tree.GetNodeHeight(n)))
            return n;
        top += int(tree.GetNodeHeight(n));
    }
    return nullptr;
}

} // namespace

TEST(TreeWorkerStress, ChangesRaceTheWorkerWithoutSharingANode)
{
    TNoNotifier quiet;
    TNodeStringTree tree(nullptr);
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    tree.SetRootNodeCount(60);
    for (PTreeNode top = tree.GetFirst(); top; top = tree.GetNextSibling(top))
    {
        tree.SetChildCount(top, 60);
        tree.SetExpanded(top, true);
    }
    std::mt19937 random(1234);
    int usedCaches = 0;
    for (int step = 0; step < 800; ++step) {
        tree.StartBackgroundValidation();
        // Give the worker a moment now and then, so both sides run at once.
        if (step % 5 == 0)
            std::this_thread::yield();
        PTreeNode top = tree.GetFirst();
        for (uint32_t k = random() % tree.RootNodeCount(); k > 0 && top; --k)
            top = tree.GetNextSibling(top);
        if (!top)
            continue;
        switch (random() % 8) {
        case 0: tree.ToggleNode(top); break;
        case 1: tree.SetNodeHeight(top, 10 + random() % 30); break;
        case 2: tree.AddChild(top); break;
        case 3:
            if (PTreeNode child = tree.GetLastChild(top))
                tree.DeleteNode(child);
            break;
        case 4: tree.SetSelected(top, !tree.Selected(top)); break;
        case 5: tree.SetIsVisible(top, !tree.IsVisible(top)); break;
        case 6: tree.SetFocusedNode(top); break;
        default:
            if (tree.TakeWorkerResult() || tree.TreeStates().Contains(tsUseCache)) {
                ++usedCaches;
                const int y = int(random() % std::max<uint32_t>(tree.RangeY(), 1));
                int nodeTop = 0;
                ASSERT_EQ(tree.GetNodeAt(0, y, false, nodeTop), LinearNodeAt(tree, y)) << "step " << step;
            }
            break;
        }
    }
    // Finally let a build finish and check it.
    tree.InvalidatePositionCache();
    if (tree.StartBackgroundValidation()) {
        while (tree.WorkerHoldsTree())
            std::this_thread::yield();
        tree.TakeWorkerResult();
    }
    RecordProperty("CachesUsed", usedCaches);
}
