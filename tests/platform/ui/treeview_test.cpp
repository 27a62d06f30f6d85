// The tree view: items and their children, selection with its change event,
// deleting items with their children.

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/treeview.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

TEST(TreeView, ItemsSelectionAndDelete)
{
    auto *form = new TForm(nullptr);
    auto *tree = new TTreeView(form);
    tree->SetParent(form);
    std::vector<TTreeNode *> changes;
    tree->OnChange = [&](TObject *, TTreeNode *node) { changes.push_back(node); };

    TTreeNode *root = tree->Items()->Add(nullptr, QStringLiteral("root"));
    TTreeNode *a = tree->Items()->AddChild(root, QStringLiteral("a"));
    TTreeNode *b = tree->Items()->AddChild(root, QStringLiteral("b"));
    TTreeNode *a1 = tree->Items()->AddChild(a, QStringLiteral("a1"));
    EXPECT_EQ(tree->Items()->Count(), 4);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(a1->Level(), 2);
    EXPECT_EQ(root->Item(0), a);
    EXPECT_THROW(root->Item(2), EListError);
    EXPECT_TRUE(changes.empty());   // adding selects nothing

    tree->SetSelected(a1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), a1);
    EXPECT_EQ(tree->Selected(), a1);
    // The user's choice reaches the handler as well.
    tree->Widget()->setCurrentItem(tree->Widget()->topLevelItem(0)->child(1));
    EXPECT_EQ(changes.back(), b);

    // Deleting the selected node's parent takes its children and moves the selection.
    tree->SetSelected(a1);
    changes.clear();
    a->Delete();
    EXPECT_EQ(root->Count(), 1);
    EXPECT_EQ(tree->Items()->Count(), 2);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), tree->Selected());

    tree->Items()->Clear();
    EXPECT_EQ(tree->Items()->Count(), 0);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(changes.back(), nullptr);
    delete form;
    Application->Reset();
}
