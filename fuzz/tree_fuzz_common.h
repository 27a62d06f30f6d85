// What the tree fuzz targets share: the check that a tree is whole after
// a fuzzed input (every link, index, count and height agrees with the nodes,
// the selection holds only selected nodes) and a small string tree whose
// nodes carry one integer.
#pragma once

#include "controls/tree/string_tree.h"
#include "controls/tree/exchange/tree_stream.h"
#include "platform/rtl/streams.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tree_fuzz {

// Recomputes a tree's bookkeeping from its links and aborts at the first disagreement with the
// stored values. CheckWhole walks depth-first from the root and sends its comparisons through
// Check, which ends in Fail; being an abort, that cannot be swallowed by a caller's catch block.
// TFuzzTree supplies trees to walk: its handlers turn the integer in a node's data into text or
// stream bytes and back.
[[noreturn]] inline void Fail(const char *what)
{
    std::fprintf(stderr, "tree invariant failed: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

inline void CheckWhole(TBaseNodeTree &tree)
{
    PTreeNode root = tree.RootNode();
    uint32_t visibleRows = 0;
    uint32_t selected = 0;
    // Recursion reaches the children first, so the child totals added up here have already been
    // checked. Branches that are not shown are still walked, because their links and counts must
    // hold too.
    std::function<void(PTreeNode, bool)> walk = [&](PTreeNode node, bool shown) {
        uint32_t count = 0, total = 1;
        // A filtered node adds no height of its own, though its children's heights still count;
        // the root skips the filter test.
        uint64_t height = node == root ? node->NodeHeight : (tree.GetEffectivelyFiltered(node) ? 0 : node->NodeHeight);
        PTreeNode prev = nullptr;
        if (node != root && node->States.Contains(vsSelected))
            ++selected;
        for (PTreeNode child = tree.FirstChildOf(node); child; child = tree.NextSiblingOf(child)) {
            Check(tree.IsNodeOf(child), "live child");
            Check(child->Index == count, "index");
            Check(tree.ParentOf(child) == node, "parent");
            Check(tree.PrevSiblingOf(child) == prev, "previous sibling");
            // The filter is left out on purpose: a filtered node takes no row, but its descendants
            // still may.
            const bool childShown = shown && node->States.Contains(vsExpanded) && child->States.Contains(vsVisible);
            if (childShown && !tree.GetEffectivelyFiltered(child))
                ++visibleRows;
            walk(child, childShown);
            total += child->TotalCount;
            // With 18 per unfiltered node, an expanded parent of two visible leaves totals 54, a
            // collapsed one 18.
            if (node->States.Contains(vsExpanded) && child->States.Contains(vsVisible))
                height += child->TotalHeight;
            prev = child;
            ++count;
        }
        Check(tree.LastChildOf(node) == prev, "last child");
        Check(node->ChildCount == count, "child count");
        Check(node->TotalCount == total, "total count");
        Check(node->TotalHeight == height, "total height");
        Check(uint8_t(node->CheckState) <= uint8_t(csMixedDisabled), "check state");
        Check(uint8_t(node->CheckType) <= uint8_t(TCheckType::ctButton), "check type");
    };
    walk(root, true);
    Check(tree.VisibleCount() == visibleRows, "visible count");
    // Equal counts alone would let an unflagged node stand in for a flagged one, hence the loop
    // that follows.
    Check(uint32_t(tree.SelectedCount()) == selected, "selection");
    for (PTreeNode n : tree.SelectedNodes())
        Check(n->States.Contains(vsSelected), "selected node");
}

class TFuzzTree : public TNodeStringTree
{
public:
    // Bit 0 adds multi-selection, bit 1 drops captions from saved data; 3 does both.
    explicit TFuzzTree(uint8_t options) : TNodeStringTree(nullptr)
    {
        SetNodeDataSize(4);
        if (options & 1) {
            TTreeSelectionOptions s = TreeOptions().SelectionOptions();
            s.Include(toMultiSelect);
            TreeOptions().SetSelectionOptions(s);
        }
        if (options & 2) {
            TTreeStringOptions s = TreeOptions().StringOptions();
            s.Exclude(toSaveCaptions);
            TreeOptions().SetStringOptions(s);
        }
        OnGetText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, TVSTTextType type, QString &text) {
            if (type == ttNormal)
                text = QString::number(*sender->GetNodeData<int>(node));
        };
        // Text that is not a number stores 0, as toInt returns that on failure.
        OnNewText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, const QString &text) {
            *sender->GetNodeData<int>(node) = text.toInt();
        };
        // Must write exactly what OnLoadNode reads, or loading would lose its place in the stream.
        OnSaveNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
            tree_stream::WriteInt32(stream, *sender->GetNodeData<int>(node));
        };
        OnLoadNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
            *sender->GetNodeData<int>(node) = tree_stream::ReadInt32(stream);
        };
    }
};

} // namespace tree_fuzz
