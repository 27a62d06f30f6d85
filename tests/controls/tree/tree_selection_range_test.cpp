// Searching the selection, unselecting a range of visible nodes and making
// sure a node has the focus.

#include "tree_view_fixture.h"

#include <thread>

using namespace tree_test;

namespace {

struct TSelTree : TViewFixture
{
    TSelTree() : TViewFixture(200, 200)
    {
        AddTopLevel(8);
        Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        for (size_t i = 0; i < Top.size(); ++i)
            if (Tree().Selected(Top[i]))
                out.push_back(int(i));
        return out;
    }
};

} // namespace

TEST(TreeSelectionRange, UnselectRangeTable)
{
    struct Case
    {
        int start;  // -1: nil
        int end;
        std::vector<int> left;
    };
    const Case cases[] = {
        {2, 5, {0, 1, 6, 7}},
        {5, 2, {0, 1, 6, 7}},   // either order
        {-1, 3, {4, 5, 6, 7}},  // nil starts at the first node
        {7, 7, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case &c : cases) {
        TSelTree f;
        f.View->SelectAll(false);
        ASSERT_EQ(f.Tree().SelectedCount(), 8);
        f.View->UnselectRange(c.start < 0 ? nullptr : f.Top[size_t(c.start)], f.Top[size_t(c.end)]);
        EXPECT_EQ(f.Selected(), c.left) << c.start << ".." << c.end;
        EXPECT_EQ(f.Tree().SelectedCount(), int(c.left.size()));
        // The selection array stays searchable: every remaining node is found.
        for (int i : c.left) {
            int index = -1;
            EXPECT_TRUE(f.View->FindInSelection(f.Top[size_t(i)], index));
        }
    }
    TSelTree f;
    EXPECT_THROW(f.View->UnselectRange(f.Top[0], nullptr), ETreeAssertion);
}

TEST(TreeSelectionRange, FindInSelectionGivesPlaceOrInsertionPoint)
{
    TSelTree f;
    for (int i : {1, 3, 5})
        f.Tree().AddToSelection(f.Top[size_t(i)]);
    // The selection is kept sorted by address: sort the nodes the same way.
    std::vector<PTreeNode> sorted = {f.Top[1], f.Top[3], f.Top[5]};
    std::sort(sorted.begin(), sorted.end(), std::less<PTreeNode>());
    for (int i = 0; i < 3; ++i) {
        int index = -1;
        EXPECT_TRUE(f.View->FindInSelection(sorted[size_t(i)], index));
        EXPECT_EQ(index, i);
    }
    for (int i : {0, 2, 4, 6, 7}) {
        PTreeNode n = f.Top[size_t(i)];
        int index = -1;
        EXPECT_FALSE(f.View->FindInSelection(n, index));
        const auto expected = std::lower_bound(sorted.begin(), sorted.end(), n, std::less<PTreeNode>()) - sorted.begin();
        EXPECT_EQ(index, int(expected));
    }
    // Bounds limit the search.
    int index = -1;
    EXPECT_FALSE(f.View->FindInSelection(sorted[2], index, 1, 0));
    EXPECT_EQ(index, 2);
}

TEST(TreeSelectionRange, EnsureNodeFocused)
{
    TSelTree f;
    f.View->EnsureNodeFocused();
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);
    TSelTree g;
    g.Tree().AddToSelection(g.Top[4]);
    g.View->EnsureNodeFocused();
    EXPECT_EQ(g.Tree().FocusedNode(), g.Top[4]);
    // A focused node stays.
    g.Tree().SetFocusedNode(g.Top[6]);
    g.View->EnsureNodeFocused();
    EXPECT_EQ(g.Tree().FocusedNode(), g.Top[6]);
}

// The selection belongs to the window's thread: a worker that tries to
// change it is refused, naming the tree's class, and the selection stays.
TEST(TreeSelectionRange, AnotherThreadCannotRemoveFromTheSelection)
{
    TNodeStringTree tree(nullptr);
    tree.TreeOptions().SetSelectionOptions({toMultiSelect});
    PTreeNode a = tree.AddChild(nullptr);
    PTreeNode b = tree.AddChild(nullptr);
    tree.AddToSelection(a);
    tree.AddToSelection(b);
    QString message;
    std::thread worker([&] {
        try {
            tree.RemoveFromSelection(a);
        } catch (const ETreeAssertion &e) {
            message = e.Message();
        }
    });
    worker.join();
    EXPECT_EQ(message, QStringLiteral("TNodeStringTree.RemoveFromSelection() must only be called from UI thread."));
    EXPECT_EQ(tree.SelectedCount(), 2);
    EXPECT_TRUE(tree.Selected(a));
    // On the window's thread it goes on as before.
    tree.RemoveFromSelection(a);
    EXPECT_EQ(tree.SelectedCount(), 1);
}
