// The tree view is the model's window: delayed change notices run on its timers.

#include "tree_fixture.h"

#include "controls/tree/tree_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Selecting a node under a 20 ms change delay sets tsChangePending and leaves OnChange uncalled.
// Only pumping the event loop lets the notice arrive, once, and clear the state.
TEST(TreeView, DelayedChangeArrivesThroughTheWindowTimer)
{
    TNodeTreeView view(nullptr, std::make_unique<TNodeStringTree>(nullptr));
    TBaseNodeTree &tree = view.Tree();
    EXPECT_EQ(tree.Window(), &view);
    int changes = 0;
    tree.OnChange = [&](TBaseNodeTree *, PTreeNode) { ++changes; };
    tree.SetRootNodeCount(2);
    tree.SetChangeDelay(20);
    tree.SetSelected(tree.GetFirst(), true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(tree.TreeStates().Contains(tsChangePending));
    QElapsedTimer clock;
    clock.start();
    // The 30 s cap turns a notice that never comes into a failure instead of a hang.
    while (changes == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(tree.TreeStates().Contains(tsChangePending));
}
