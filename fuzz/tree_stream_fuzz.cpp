// The tree stream reader: LoadFromStream and AddFromStream of a string tree
// whose nodes save a number and a caption. The first byte chooses the
// options (multi-select, the target of AddFromStream, captions); the rest is
// the stream. Invariants:
//  - only tree and stream errors escape a load;
//  - after every load, failed or not, every link, index, count and height
//    of the tree agrees with its nodes, and the selection holds only
//    selected live nodes;
//  - a tree that loaded saves bytes that load into the same tree again.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_stream.h"
#include "platform/rtl/streams.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "tree stream invariant failed: %s\n", what);
    std::abort();
}

void Check(bool ok, const char *what)
{
    if (!ok)
        Fail(what);
}

void CheckWhole(TBaseNodeTree &tree)
{
    PTreeNode root = tree.RootNode();
    uint32_t visibleRows = 0;
    uint32_t selected = 0;
    std::function<void(PTreeNode, bool)> walk = [&](PTreeNode node, bool shown) {
        uint32_t count = 0, total = 1;
        uint64_t height = node == root ? node->NodeHeight : (tree.GetEffectivelyFiltered(node) ? 0 : node->NodeHeight);
        PTreeNode prev = nullptr;
        if (node != root && node->States.Contains(vsSelected))
            ++selected;
        for (PTreeNode child = tree.FirstChildOf(node); child; child = tree.NextSiblingOf(child)) {
            Check(tree.IsNodeOf(child), "live child");
            Check(child->Index == count, "index");
            Check(tree.ParentOf(child) == node, "parent");
            Check(tree.PrevSiblingOf(child) == prev, "previous sibling");
            const bool childShown = shown && node->States.Contains(vsExpanded) && child->States.Contains(vsVisible);
            if (childShown && !tree.GetEffectivelyFiltered(child))
                ++visibleRows;
            walk(child, childShown);
            total += child->TotalCount;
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
        Check(uint8_t(node->CheckType) <= uint8_t(ctButton), "check type");
    };
    walk(root, true);
    Check(tree.VisibleCount() == visibleRows, "visible count");
    Check(uint32_t(tree.SelectedCount()) == selected, "selection");
    for (PTreeNode n : tree.SelectedNodes())
        Check(n->States.Contains(vsSelected), "selected node");
}

class TFuzzTree : public TNodeStringTree
{
public:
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
        OnNewText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex, const QString &text) {
            *sender->GetNodeData<int>(node) = text.toInt();
        };
        OnSaveNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
            tree_stream::WriteInt32(stream, *sender->GetNodeData<int>(node));
        };
        OnLoadNode = [](TBaseNodeTree *sender, PTreeNode node, TStream &stream) {
            *sender->GetNodeData<int>(node) = tree_stream::ReadInt32(stream);
        };
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t options = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TFuzzTree tree(options);
    bool loaded = false;
    try {
        TMemoryStream stream(bytes);
        if (options & 4) {
            PTreeNode a = tree.AddChild(nullptr);
            tree.AddChild(a);
            tree.SetExpanded(a, true);
            tree.AddFromStream(stream, (options & 8) ? tree.GetLastNoInit() : a);
        } else
            tree.LoadFromStream(stream);
        loaded = true;
    } catch (const Exception &) {
    }
    CheckWhole(tree);
    if (loaded) {
        TMemoryStream once;
        tree.SaveToStream(once);
        TFuzzTree again(options & 3);
        TMemoryStream in(once.Data());
        again.LoadFromStream(in);
        CheckWhole(again);
        TMemoryStream twice;
        again.SaveToStream(twice);
        Check(twice.Data() == once.Data(), "save, load and save again give the same bytes");
    }
    return 0;
}
