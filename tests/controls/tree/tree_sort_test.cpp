// Sorting sibling lists: stable in both directions, cancellable, and whole
// when the comparison raises.

#include "tree_data_fixture.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>

using namespace tree_test;

namespace {

// Compares by number / 10, so 10..19 are all equal and keep their order.
void CompareByTens(TBaseNodeTree &tree)
{
    // The handler gives the ascending difference and knows nothing of the direction, so turning
    // the order round for sdDescending is left to the sort. Integer division drops the ones digit:
    // 21 against 13 gives 2 - 1 = 1, while 13 against 17 gives 0.
    tree.OnCompareNodes = [](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
        result = *sender->GetNodeData<int>(a) / 10 - *sender->GetNodeData<int>(b) / 10;
    };
}

} // namespace

TEST(TreeSort, StableInBothDirectionsForEveryLength)
{
    // For lists of 0..40 children with many equal keys, the order equals a
    // stable sort's; descending reverses the key order but keeps equal
    // nodes in their order.
    for (int length = 0; length <= 40; ++length) {
        for (TSortDirection direction : {sdAscending, sdDescending}) {
            TNumberTree tree;
            CompareByTens(tree);
            std::vector<int> numbers;
            // The keys run 0, 2, 4, 1, 3 and repeat, so the first numbers are 0, 21, 42, 13, 34,
            // then 5. From six nodes on, 0 and 5 share key 0, and their ones digits show whether
            // they kept their order.
            for (int i = 0; i < length; ++i)
                numbers.push_back((i * 37 % 5) * 10 + i % 10); // key = tens digit, order = ones digit
            for (int n : numbers)
                tree.Add(nullptr, n);
            std::vector<int> expected = numbers;
            // Descending swaps the comparison instead of reversing an ascending result. Reversing
            // would also turn equal keys round and put 5 before 0, which is not the order the tree
            // must give.
            std::stable_sort(expected.begin(), expected.end(), [direction](int a, int b) {
                return direction == sdAscending ? a / 10 < b / 10 : a / 10 > b / 10;
            });
            // A null node stands for the top-level list here. Lengths 0 and 1 go through the same
            // call, so an empty list must come out empty and consistent.
            tree.Sort(nullptr, NoColumn, direction);
            EXPECT_EQ(tree.Children(), expected) << "length " << length;
            ExpectConsistent(tree);
        }
    }
}

TEST(TreeSort, AllEqualKeepsOrderAndOneChildStillInvalidates)
{
    TNumberTree tree;
    tree.OnCompareNodes = [](TBaseNodeTree *, PTreeNode, PTreeNode, TColumnIndex, int &result) { result = 0; };
    for (int n : {3, 1, 2})
        tree.Add(nullptr, n);
    // The second pass sorts the list the first one left, so both directions must leave 3, 1, 2
    // untouched when each comparison gives 0.
    for (TSortDirection direction : {sdAscending, sdDescending}) {
        tree.Sort(nullptr, NoColumn, direction);
        EXPECT_EQ(tree.Children(), (std::vector<int>{3, 1, 2}));
    }
    PTreeNode parent = tree.GetFirst();
    tree.Add(parent, 9);
    int compares = 0;
    // This handler counts and leaves the result alone. A list with one child has no pair to
    // compare, so the count must stay 0.
    tree.OnCompareNodes = [&](TBaseNodeTree *, PTreeNode, PTreeNode, TColumnIndex, int &) { ++compares; };
    tree.Sort(parent, NoColumn, sdAscending);
    EXPECT_EQ(compares, 0);
    ExpectConsistent(tree);
}

TEST(TreeSort, CancelFromTheComparisonKeepsTheRestInOrder)
{
    // Each value must be a comparison the sort really reaches for these ten nodes, because the
    // count is later expected to equal cancelAt exactly. Keep that in mind when changing the list
    // or the values.
    for (int cancelAt : {1, 2, 5, 17}) {
        TNumberTree tree;
        for (int n : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
            tree.Add(nullptr, n);
        int compares = 0;
        int afterCancel = 0;
        tree.OnCompareNodes = [&](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
            // The flag is read before this call can set it, so the cancelling comparison itself is
            // not counted. Only a further call after it would raise afterCancel.
            if (sender->OperationCanceled())
                ++afterCancel;
            if (++compares == cancelAt)
                sender->CancelOperation();
            // The cancelling comparison still gives a proper result, as the cancel is a request to
            // the sort and not an exception.
            result = *sender->GetNodeData<int>(a) - *sender->GetNodeData<int>(b);
        };
        tree.Sort(nullptr, NoColumn, sdAscending);
        EXPECT_EQ(afterCancel, 0) << "no comparison after the cancel";
        EXPECT_EQ(compares, cancelAt);
        // How far the list got sorted is left open. Sorting a copy of the numbers checks that the
        // ten nodes are still there, none lost or linked twice.
        std::vector<int> all = tree.Children();
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // The operation must be ended on the cancelled path as well, or the count would stay above
        // zero.
        EXPECT_EQ(tree.OperationCount(), 0u);
        ExpectConsistent(tree);
    }
}

TEST(TreeSort, ARaisingComparisonLeavesTheOrderFromBefore)
{
    // Raised at every possible comparison of a 12-node list: the list is
    // the one from before, every link and index right, the operation ended.
    const std::vector<int> numbers{5, 11, 3, 8, 0, 9, 1, 7, 2, 10, 4, 6};
    // The comparison count runs on through all sibling lists of one SortTree call, so a higher
    // raiseAt can fall into a later list. When the sort finishes before reaching raiseAt, nothing
    // is raised and the full descending shape is checked instead.
    for (int raiseAt = 1; raiseAt <= 40; ++raiseAt) {
        TNumberTree tree;
        for (int n : numbers)
            tree.Add(nullptr, n);
        // Node 99 is the thirteenth top-level node, and its two children give SortTree a second
        // list in which the comparison can raise. They already stand in descending order, 1 before
        // 0.
        PTreeNode other = tree.Add(nullptr, 99);
        tree.Add(other, 1);
        tree.Add(other, 0);
        int compares = 0;
        tree.OnCompareNodes = [&](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
            if (++compares == raiseAt)
                throw std::runtime_error("compare failed");
            result = *sender->GetNodeData<int>(a) - *sender->GetNodeData<int>(b);
        };
        bool raised = false;
        try {
            tree.SortTree(NoColumn, sdDescending);
        } catch (const std::runtime_error &) {
            raised = true;
        }
        // These checks hold for both outcomes. A count left above zero would mean that the
        // exception skipped the matching end of an operation or update.
        ExpectConsistent(tree);
        EXPECT_EQ(tree.OperationCount(), 0u);
        EXPECT_EQ(tree.UpdateCount(), 0u);
        if (raised) {
            std::vector<int> before = numbers;
            before.push_back(99);
            const std::vector<int> now = tree.Children();
            // Either the top level raised (order from before) or a later list did
            // (top level already sorted).
            std::vector<int> sorted = before;
            // Sorting through reverse iterators gives descending order, 99, 11, 10 down to 0. A
            // half-merged list matches neither this nor the order from before, so it fails the
            // check.
            std::sort(sorted.rbegin(), sorted.rend());
            EXPECT_TRUE(now == before || now == sorted) << "raise at " << raiseAt;
        } else
            EXPECT_EQ(tree.Shape(), QStringLiteral("99(1 0) 11 10 9 8 7 6 5 4 3 2 1 0"));
    }
}

TEST(TreeSort, ChangingTheTreeFromTheComparisonIsRefused)
{
    // Every way of adding or relinking nodes while a list is being merged.
    const std::vector<std::pair<const char *, std::function<void(TNumberTree &, PTreeNode)>>> actions = {
        {"add", [](TNumberTree &t, PTreeNode a) { t.AddChild(t.NodeParent(a)); }},
        {"move", [](TNumberTree &t, PTreeNode a) { t.MoveTo(a, t.GetLastNoInit(), amInsertAfter, false); }},
        {"copy", [](TNumberTree &t, PTreeNode a) { t.CopyTo(a, t.RootNode(), amAddChildLast, false); }},
        {"sort", [](TNumberTree &t, PTreeNode) { t.Sort(nullptr, NoColumn, sdDescending); }},
        {"add from stream", [](TNumberTree &t, PTreeNode) {
             // The stream comes from a separate, properly saved tree, so a refusal is due to the
             // running sort and not to bad stream data.
             TNumberTree other;
             other.Add(nullptr, 9);
             TMemoryStream stream(other.Save());
             t.AddFromStream(stream, nullptr);
         }},
    };
    for (const auto &[name, action] : actions) {
        TNumberTree tree;
        for (int n : {2, 1, 3})
            tree.Add(nullptr, n);
        // The action runs inside the first comparison, and its exception has to pass out through
        // Sort. Were an action let through, nothing would be thrown and the check below would fail
        // under that action's name.
        tree.OnCompareNodes = [&action](TBaseNodeTree *sender, PTreeNode a, PTreeNode, TColumnIndex, int &) {
            action(static_cast<TNumberTree &>(*sender), a);
        };
        EXPECT_THROW(tree.Sort(nullptr, NoColumn, sdAscending), ETreeAssertion) << name;
        // The same three nodes in the old order show both that the action added or moved nothing
        // and that the broken-off sort was undone.
        EXPECT_EQ(tree.Children(), (std::vector<int>{2, 1, 3})) << name;
        ExpectConsistent(tree);
    }
}

TEST(TreeSort, SortTreeLevelsColumnsAndAutoSort)
{
    // Both child lists and the top level start in descending order, so any list that an ascending
    // sort reaches changes visibly. Only node 2 is expanded, which is what tells the two auto sort
    // cases apart.
    auto build = [](TNumberTree &tree) {
        PTreeNode b = tree.Add(nullptr, 2);
        tree.Add(b, 22);
        tree.Add(b, 21);
        PTreeNode a = tree.Add(nullptr, 1);
        tree.Add(a, 12);
        tree.Add(a, 11);
        tree.SetExpanded(b, true);
    };
    auto compare = [](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
        result = *sender->GetNodeData<int>(a) - *sender->GetNodeData<int>(b);
    };
    {
        // A column below NoColumn sorts nothing.
        TNumberTree tree;
        build(tree);
        tree.OnCompareNodes = compare;
        tree.SortTree(InvalidColumn, sdAscending);
        EXPECT_EQ(tree.Shape(), QStringLiteral("2(22 21) 1(12 11)"));
        tree.SortTree(NoColumn, sdAscending);
        ExpectConsistent(tree);
    }
    for (bool autoSort : {false, true}) {
        TNumberTree tree;
        TTreeAutoOptions options = tree.TreeOptions().AutoOptions();
        // The option is set explicitly both ways, so the result doesn't depend on its default.
        autoSort ? options.Include(toAutoSort) : options.Exclude(toAutoSort);
        tree.TreeOptions().SetAutoOptions(options);
        build(tree);
        // The handler is installed after the nodes are added, so nothing done while building can
        // order them through it.
        tree.OnCompareNodes = compare;
        // The top level becomes 1, 2 in both rounds and the expanded node 2 gets 21, 22. The
        // collapsed node 1 keeps 12, 11 with auto sort on and gets 11, 12 with it off.
        tree.SortTree(NoColumn, sdAscending);
        // With auto sort only expanded branches are sorted now.
        EXPECT_EQ(tree.Shape(), autoSort ? QStringLiteral("1(12 11) 2(21 22)") : QStringLiteral("1(11 12) 2(21 22)"));
        ExpectConsistent(tree);
    }
    {
        // One node: nothing to do.
        TNumberTree tree;
        tree.Add(nullptr, 1);
        int compares = 0;
        tree.OnCompareNodes = [&](TBaseNodeTree *, PTreeNode, PTreeNode, TColumnIndex, int &) { ++compares; };
        tree.SortTree(NoColumn, sdAscending);
        EXPECT_EQ(compares, 0);
    }
}

// Sorting the whole tree has nothing to do only for an empty tree or one of
// a single node: two nodes, side by side or a parent with its child's
// sibling list, are sorted like longer lists.
TEST(TreeSort, SortTreeSortsTreesFromTwoNodesOn)
{
    struct Case
    {
        // A parent must be listed before its children, since it is looked up by number and a
        // missing one throws. Number 0 is taken as the mark for the top level.
        std::vector<std::pair<int, int>> nodes; // (parent number or 0, number), in adding order
        QString ascending, descending;
    };
    const Case cases[] = {
        {{{0, 2}, {0, 1}}, "1 2", "2 1"},
        {{{0, 1}, {0, 2}}, "1 2", "2 1"},
        {{{0, 1}, {1, 11}}, "1(11)", "1(11)"},
        {{{0, 5}, {5, 52}, {5, 51}}, "5(51 52)", "5(52 51)"},
        {{{0, 3}, {0, 1}, {0, 2}}, "1 2 3", "3 2 1"},
        {{{0, 7}}, "7", "7"},
    };
    for (const Case &c : cases) {
        TNumberTree tree;
        std::map<int, PTreeNode> byNumber;
        for (const auto &[parent, number] : c.nodes) {
            byNumber[number] = tree.Add(parent ? byNumber.at(parent) : nullptr, number);
            // Parents are expanded so that their child lists are sorted even when auto sort is on,
            // which skips collapsed branches.
            if (parent)
                tree.SetExpanded(byNumber.at(parent), true);
        }
        tree.OnCompareNodes = [](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
            result = *sender->GetNodeData<int>(a) - *sender->GetNodeData<int>(b);
        };
        tree.SortTree(NoColumn, sdAscending);
        EXPECT_EQ(tree.Shape(), c.ascending);
        // This starts from the ascending result, so even a list that was added in descending order
        // must be turned round here.
        tree.SortTree(NoColumn, sdDescending);
        EXPECT_EQ(tree.Shape(), c.descending);
        ExpectConsistent(tree);
    }
}

namespace {

// Reaches the merge sort of a sibling chain directly.
class TChainTree : public TNumberTree
{
public:
    // Runs the merge sort on the root's children, reads the result through the next links, then
    // rebuilds the previous links, the indexes and the root's first and last child from that
    // order. The root needs at least one child, because front() and back() are taken from the
    // collected nodes.
    std::vector<int> SortChain(TSortDirection direction)
    {
        PTreeNode chain = FirstChildOf(RootNode());
        const uint32_t count = RootNode()->ChildCount;
        PTreeNode first = direction == sdAscending ? MergeSortAscending(chain, count, NoColumn)
                                                   : MergeSortDescending(chain, count, NoColumn);
        std::vector<int> result;
        for (PTreeNode n = first; n; n = NextSiblingOf(n))
            result.push_back(Number(n));
        // Put the links back in the sorted order so the tree stays whole.
        std::vector<PTreeNode> nodes;
        for (PTreeNode n = first; n; n = NextSiblingOf(n))
            nodes.push_back(n);
        PTreeNode prev = nullptr;
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->FPrevSibling = Store().LinkOf(prev);
            nodes[i]->Index = uint32_t(i);
            prev = nodes[i];
        }
        RootNode()->FFirstChild = Store().LinkOf(nodes.front());
        RootNode()->FLastChild = Store().LinkOf(nodes.back());
        return result;
    }
};

} // namespace

TEST(TreeSort, TheChainMergeSortAndTheTreeSortAgree)
{
    // Same comparisons in the same order, same result: the sibling chain's
    // merge sort and the one Sort runs.
    for (TSortDirection direction : {sdAscending, sdDescending})
        for (int length : {1, 2, 3, 7, 16, 33}) {
            TChainTree chain;
            TNumberTree tree;
            std::vector<std::pair<int, int>> seenChain, seenTree;
            // Each call makes a handler tied to its own log. The reference leads to the caller's
            // vector, so it stays valid after this function returns.
            auto compare = [](std::vector<std::pair<int, int>> &seen) {
                return [&seen](TBaseNodeTree *sender, PTreeNode a, PTreeNode b, TColumnIndex, int &result) {
                    const int x = *sender->GetNodeData<int>(a), y = *sender->GetNodeData<int>(b);
                    // Numbers are logged instead of node pointers, which differ between the two
                    // trees. The pair keeps which node came first, so swapped operands count as a
                    // difference.
                    seen.emplace_back(x, y);
                    result = x / 10 - y / 10;
                };
            };
            chain.OnCompareNodes = compare(seenChain);
            tree.OnCompareNodes = compare(seenTree);
            for (int i = 0; i < length; ++i) {
                // The numbers start 0, 31, 22, 13, 4, 35, 26, 17 and don't repeat within 33 nodes.
                // Equal keys such as 13 and 17 can therefore be told apart, and a change in their
                // order shows.
                const int n = (i * 7 % 4) * 10 + i;
                chain.Add(nullptr, n);
                tree.Add(nullptr, n);
            }
            const std::vector<int> sorted = chain.SortChain(direction);
            tree.Sort(nullptr, NoColumn, direction);
            EXPECT_EQ(sorted, tree.Children());
            EXPECT_EQ(seenChain, seenTree);
            // This holds because SortChain rebuilt the links and indexes that the direct call to
            // the merge sort leaves to its caller.
            ExpectConsistent(chain);
        }
}
