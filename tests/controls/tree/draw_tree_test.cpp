// The owner-drawn tree: the tree's own elements without any content of its
// own, the owner's drawing of each cell and its width.

#include "tree_view_fixture.h"

#include "controls/tree/draw_tree.h"

using namespace tree_test;

namespace {

// Three top-level nodes, the first with two children (a button), every
// node with a check box, in a 200 x 100 view.
void Populate(TBaseNodeTree &t)
{
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
    t.SetRootNodeCount(3);
    t.SetChildCount(t.GetFirst(), 2);
    for (PTreeNode n = t.GetFirst(); n; n = t.GetNext(n))
        t.SetCheckType(n, TCheckType::ctCheckBox);
}

std::unique_ptr<TNodeTreeView> MakeView(std::unique_ptr<TBaseNodeTree> tree)
{
    auto view = std::make_unique<TNodeTreeView>(nullptr, std::move(tree));
    view->SetBounds(0, 0, 200, 100);
    Populate(view->Tree());
    view->UpdateScrollBars(false);
    return view;
}

} // namespace

TEST(DrawTree, WithoutOnDrawNodeOnlyTheTreesOwnElements)
{
    auto drawn = MakeView(std::make_unique<TNodeDrawTree>(nullptr));
    auto strings = std::make_unique<TNodeStringTree>(nullptr);
    strings->OnGetText = [](TBaseNodeTree *, PTreeNode, TColumnIndex, TVSTTextType, QString &text) { text.clear(); };
    auto empty = MakeView(std::move(strings));
    // The same picture as a string tree whose texts are all empty: lines,
    // buttons and check boxes, nothing else.
    const QImage a = drawn->RenderClient();
    const QImage b = empty->RenderClient();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    int ink = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 60; ++x)
            ink += a.pixelColor(x, y) != a.pixelColor(199, 99) ? 1 : 0;
    EXPECT_GT(ink, 40) << "the button and the check box are drawn";
    // The width without OnGetNodeWidth: two text margins.
    PTreeNode first = drawn->Tree().GetFirst();
    EXPECT_EQ(drawn->NodeContentWidth(first, NoColumn), 2 * drawn->Tree().TextMargin());
    EXPECT_EQ(drawn->DefaultHintKind(), vhkOwnerDraw);
    EXPECT_EQ(empty->DefaultHintKind(), vhkText);
}

TEST(DrawTree, TheOwnerDrawsEachCellAndTellsItsWidth)
{
    auto owned = std::make_unique<TNodeDrawTree>(nullptr);
    TNodeDrawTree *tree = owned.get();
    auto view = MakeView(std::move(owned));
    std::vector<PTreeNode> drawnNodes;
    tree->OnDrawNode = [&](TBaseNodeTree *, const TTreePaintInfo &info) {
        drawnNodes.push_back(info.Node);
        info.Canvas->Brush()->SetColor(TColor(0x0000FF));  // red
        info.Canvas->FillRect(TRect(info.ContentRect.Left, info.ContentRect.Top + 2, info.ContentRect.Left + 30,
                                    info.ContentRect.Bottom - 2));
    };
    tree->OnGetNodeWidth = [](TBaseNodeTree *, TCanvas *, PTreeNode n, TColumnIndex, int &width) {
        width += int(n->Index) * 10;
    };
    const QImage image = view->RenderClient();
    EXPECT_EQ(drawnNodes.size(), 3u) << "the three rows in view (children collapsed)";
    const TRect content = view->GetDisplayRect(tree->GetFirst(), NoColumn, true);
    EXPECT_EQ(image.pixelColor(content.Left + 5, 9), QColor(255, 0, 0));
    PTreeNode third = tree->GetLast();
    EXPECT_EQ(view->NodeContentWidth(third, NoColumn), 2 * tree->TextMargin() + 20);
}
