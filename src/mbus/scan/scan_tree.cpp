/*
 * Wraps the tree control behind opaque handles, casting them back to node pointers on each call.
 * Add makes a heap record for the node and leaves its pointer in the node's data; the caption
 * callback reads the record from there and the free callback deletes it. The ticks live in the
 * control's own check states, which Is_Ticked reads. Add and the check callback share FFilling, so
 * a state set while the tree is being filled does not reach On_Checked.
 */
#include "mbus/scan/scan_tree.h"

#include "controls/tree/string_tree.h"
#include "controls/tree/tree_view.h"

#include <algorithm>

namespace {

// The data of a node: its caption. The tree holds a pointer to it.
struct TMyRec
{
    QString Caption;
    bool Check = false;
};

// Node data is a slot holding one pointer. The result is null both when the node has no data and
// when its slot is empty, so callers test it before use.
TMyRec *Rec(TBaseNodeTree &t, PTreeNode node)
{
    auto **rec = t.GetNodeData<TMyRec *>(node);
    return rec ? *rec : nullptr;
}

} // namespace

TScan_Tree::TScan_Tree(TComponent *owner, TWinControl *parent, const QString &name, TImageList *images)
    : FView(new TNodeTreeView(owner, std::make_unique<TNodeStringTree>(nullptr)))
{
    FView->SetName(name);
    FView->SetParent(parent);
    TBaseNodeTree &t = FView->Tree();
    // The size must match the type that Rec and the free callback read the data as: a pointer to
    // the record, not the record itself.
    t.SetNodeDataSize(int(sizeof(TMyRec *)));
    // The result trees' own option set (the meters fold open with the animation).
    t.TreeOptions().SetAnimationOptions({toAnimatedToggle});
    t.TreeOptions().SetAutoOptions({toAutoDropExpand, toAutoTristateTracking});
    t.TreeOptions().SetMiscOptions({toCheckSupport, toFullRepaintOnResize, toInitOnSave, toToggleOnDblClick,
                                    toWheelPanning});
    t.TreeOptions().SetPaintOptions(
        {toShowButtons, toShowRoot, toShowTreeLines, toThemeAware, toUseBlendedImages});
    t.TreeOptions().SetSelectionOptions({toMultiSelect, toCenterScrollIntoView});
    t.SetImages(images);
    // The header stays hidden and without columns; its stored font is kept.
    TFont headerFont;
    headerFont.SetName(QStringLiteral("Tahoma"));
    headerFont.SetHeight(-11);
    FView->Header().SetFont(headerFont);
    FView->Header().SetAutoSizeIndex(0);
    FView->Header().SetMainColumn(NoColumn);
    // The cast relies on the TNodeStringTree given to the view in the initialiser list. A node
    // without a record leaves the text as it came in.
    static_cast<TNodeStringTree &>(t).OnGetText = [](TBaseNodeTree *sender, PTreeNode node, TColumnIndex,
                                                     TVSTTextType, QString &text) {
        if (TMyRec *rec = Rec(*sender, node))
            text = rec->Caption;
    };
    // The nodes own their records, so this is where a record ends. Emptying the slot makes Rec
    // return null afterwards instead of a dangling pointer.
    t.OnFreeNode = [](TBaseNodeTree *sender, PTreeNode node) {
        if (auto **rec = sender->GetNodeData<TMyRec *>(node)) {
            delete *rec;
            *rec = nullptr;
        }
    };
    t.OnGetImageIndexEx = [](TBaseNodeTree *sender, PTreeNode node, TTreeImageKind kind, TColumnIndex, bool &,
                             TImageIndex &index, TImageList *&) {
        // The level picks the picture: 0 and 1 use their own number, and level 2 or deeper shares
        // picture 2.
        if (kind == TTreeImageKind::ikNormal || kind == TTreeImageKind::ikSelected)
            index = TImageIndex(std::min<uint32_t>(sender->GetNodeLevel(node), 2));
    };
    t.OnChecking = [](TBaseNodeTree *, PTreeNode, TCheckState &, bool &) {};
    t.OnChecked = [this](TBaseNodeTree *sender, PTreeNode node) {
        if (FFilling || !On_Checked)
            return;
        const TCheckState state = sender->CheckState(node);
        // Only the two settled states are passed on; any other state is ignored.
        if (state == csCheckedNormal || state == csUncheckedNormal)
            On_Checked(node, state == csCheckedNormal);
    };
}

TControl *TScan_Tree::Control() const
{
    return FView;
}

void TScan_Tree::Begin_Update()
{
    FView->Tree().BeginUpdate();
}

void TScan_Tree::End_Update()
{
    FView->Tree().EndUpdate();
}

void TScan_Tree::Clear()
{
    FView->Tree().Clear();
}

TScan_Tree::TNode TScan_Tree::Add(TNode parent, const QString &caption, bool checkBox, bool checked)
{
    TBaseNodeTree &t = FView->Tree();
    auto rec = std::make_unique<TMyRec>();
    rec->Caption = caption;
    rec->Check = checked;
    PTreeNode node = t.AddChild(static_cast<PTreeNode>(parent), rec.get());
    // Ownership passes to the node only once AddChild has returned; if it throws, the unique_ptr
    // still frees the record.
    rec.release();
    if (checkBox) {
        // Set when the node is made, so a meter never painted still counts
        // as ticked when the scan is saved.
        FFilling = true;
        // The destructor lowers the flag on leaving the block, also through an exception; a flag
        // left up would silence later clicks.
        struct TEnd
        {
            bool &Flag;
            ~TEnd() { Flag = false; }
        } end{FFilling};
        t.SetCheckType(node, TCheckType::ctCheckBox);
        t.SetCheckState(node, checked ? csCheckedNormal : csUncheckedNormal);
    }
    return node;
}

bool TScan_Tree::Is_Ticked(TNode node) const
{
    const TBaseNodeTree &t = FView->Tree();
    // Membership is tested before the state is read, so a stale handle is not followed. The
    // control's hidden root counts as ticked too.
    if (!node || !t.IsNodeOf(node) || node == t.RootNode())
        return true;
    return t.CheckState(static_cast<PTreeNode>(node)) == csCheckedNormal;
}

void TScan_Tree::Set_Checked(TNode node, bool checked)
{
    // FFilling is left alone here, unlike in Add, so the check callback goes through to
    // On_Checked.
    FView->Tree().SetCheckState(static_cast<PTreeNode>(node), checked ? csCheckedNormal : csUncheckedNormal);
}

unsigned TScan_Tree::Root_Count() const
{
    return FView->Tree().RootNodeCount();
}

unsigned TScan_Tree::Child_Count(TNode node) const
{
    return FView->Tree().ChildCount(static_cast<PTreeNode>(node));
}

TScan_Tree::TNode TScan_Tree::First_Root() const
{
    return FView->Tree().GetFirst();
}

TScan_Tree::TNode TScan_Tree::Child(TNode parent, unsigned index) const
{
    TBaseNodeTree &t = FView->Tree();
    // Walks the siblings, so the cost grows with the index: index 2 takes two steps from the first
    // node. An index past the end gives null.
    PTreeNode n = parent ? t.GetFirstChild(static_cast<PTreeNode>(parent)) : t.GetFirst();
    for (unsigned i = 0; n && i < index; ++i)
        n = t.GetNextSibling(n);
    return n;
}

unsigned TScan_Tree::Level(TNode node) const
{
    return FView->Tree().GetNodeLevel(static_cast<PTreeNode>(node));
}

unsigned TScan_Tree::Index(TNode node) const
{
    // Reads the node directly, so the handle must be non-null and still in the tree.
    return static_cast<PTreeNode>(node)->Index;
}

QString TScan_Tree::Caption(TNode node) const
{
    return static_cast<TNodeStringTree &>(FView->Tree()).GetText(static_cast<PTreeNode>(node));
}
