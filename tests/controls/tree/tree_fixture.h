/*
 * Checks a tree's stored bookkeeping by walking it from the root and turns node lists into
 * readable names. The walk recurses through the children, compares links on the way down and
 * totals on the way back, and sums the shown rows in one counter shared by the whole recursion.
 * Mismatches are reported with EXPECT, so one run can show several.
 */
#pragma once

// Helpers shared by the tree tests: a consistency check of every count, link
// and height of a tree, and the small trees most tests start from.

#include "controls/tree/base_tree.h"
#include "controls/tree/string_tree.h"

#include <gtest/gtest.h>

#include <QString>
#include <vector>

namespace tree_test {

// Recomputes everything the tree keeps incrementally and compares.
inline void ExpectConsistent(TBaseNodeTree &tree)
{
    PTreeNode root = tree.RootNode();
    uint32_t visibleRows = 0;
    std::function<void(PTreeNode, bool)> check = [&](PTreeNode node, bool shown) {
        uint32_t count = 0;
        uint32_t totalCount = 1;
        // A filtered node loses its own height but still adds its children's; the root is exempt
        // from the filter.
        uint64_t height = node == root ? node->NodeHeight : (tree.GetEffectivelyFiltered(node) ? 0 : node->NodeHeight);
        PTreeNode prev = nullptr;
        for (PTreeNode child = tree.FirstChildOf(node); child; child = tree.NextSiblingOf(child)) {
            EXPECT_EQ(child->Index, count);
            EXPECT_EQ(tree.ParentOf(child), node);
            EXPECT_EQ(tree.PrevSiblingOf(child), prev);
            // Being shown depends on all ancestors, whereas the height below looks only at this
            // node and its child.
            const bool childShown = shown && node->States.Contains(vsExpanded) && child->States.Contains(vsVisible);
            if (childShown && !tree.GetEffectivelyFiltered(child))
                ++visibleRows;
            check(child, childShown);
            totalCount += child->TotalCount;
            if (node->States.Contains(vsExpanded) && child->States.Contains(vsVisible))
                height += child->TotalHeight;
            prev = child;
            ++count;
        }
        EXPECT_EQ(tree.LastChildOf(node), prev);
        EXPECT_EQ(node->ChildCount, count);
        EXPECT_EQ(node->TotalCount, totalCount);
        EXPECT_EQ(node->TotalHeight, height);
    };
    check(root, true);
    EXPECT_EQ(tree.VisibleCount(), visibleRows);
}

inline std::vector<QString> Names(TBaseNodeTree &tree, const std::vector<PTreeNode> &nodes,
                                  const std::map<PTreeNode, QString> &names)
{
    std::vector<QString> result;
    // A null node becomes "nil"; a node missing from the map makes at() throw.
    for (PTreeNode n : nodes)
        result.push_back(n ? names.at(n) : QStringLiteral("nil"));
    return result;
}

} // namespace tree_test
