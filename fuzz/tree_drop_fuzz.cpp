// The drop and clipboard reader: ProcessDrop of the tree's own data format
// into a string tree. The first byte chooses the drop effect, the attach
// mode, the target and whether the data names a source tree of this process
// (whose nodes then move directly); the rest is the format's bytes (a byte
// count and node records). Invariants:
//  - ProcessDrop never raises;
//  - afterwards both trees are whole: every link, index, count and height
//    agrees with the nodes, and the selections hold only selected nodes.

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_clipboard.h"
#include "controls/tree/tree_stream.h"
#include "platform/rtl/streams.h"

#include <QGuiApplication>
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
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    const uint8_t options = data[0];
    TFuzzTree source(1);
    PTreeNode s1 = source.AddChild(nullptr);
    source.AddChild(s1);
    PTreeNode s2 = source.AddChild(nullptr);
    source.AddToSelection(s1);
    source.AddToSelection(s2);
    if (options & 0x40)
        source.CutToClipboard();
    TFuzzTree target(options & 1);
    PTreeNode t1 = target.AddChild(nullptr);
    target.AddChild(t1);
    target.SetExpanded(t1, true);
    QMimeData mime;
    mime.setData(tree_clipboard::NativeMime, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (options & 0x80)
        mime.setData(tree_clipboard::ReferenceMime, tree_clipboard::TreeReference(&source));
    TDragOperations effect = TDragOperations::FromBits(uint8_t((options >> 1) & 7));
    const TTreeNodeAttachMode mode = TTreeNodeAttachMode((options >> 4) % 5);
    PTreeNode targetNode = (options & 0x20) ? target.GetLastNoInit() : nullptr;
    try {
        if (options & 0x08)
            source.ProcessDrop(&mime, source.GetLastNoInit(), effect, mode); // a drop into the source itself
        else
            target.ProcessDrop(&mime, targetNode, effect, mode);
    } catch (...) {
        Fail("ProcessDrop raised");
    }
    CheckWhole(source);
    CheckWhole(target);
    return 0;
}
