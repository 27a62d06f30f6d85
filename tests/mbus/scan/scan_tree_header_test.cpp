// The scan window's trees keep a hidden header without columns: every row is
// one cell of the whole width, as before columns existed.

#include "mbus/scan/scan_tree.h"

#include "controls/tree/tree_view.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

TEST(ScanTreeHeader, HiddenAndWithoutColumns)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    {
        // The inner block destroys the tree before the form it was built on is deleted below.
        TScan_Tree tree(form, form, QStringLiteral("VST"), nullptr);
        TScan_Tree::TNode meter = tree.Add(nullptr, QStringLiteral("Primary Address = 5"), true, true);
        tree.Add(meter, QStringLiteral("Value = 1"), true, true);
        TNodeTreeView *view = tree.View();
        view->SetBounds(0, 0, 300, 200);
        const TTreeHeader &h = view->Header();
        EXPECT_FALSE(h.Options().Contains(hoVisible));
        EXPECT_EQ(h.Columns()->Count(), 0);
        EXPECT_EQ(h.MainColumn(), NoColumn);
        EXPECT_EQ(h.AutoSizeIndex(), 0);
        EXPECT_EQ(h.Font().Name(), QStringLiteral("Tahoma"));
        EXPECT_EQ(h.Font().Height(), -11);
        EXPECT_EQ(view->HeaderHeight(), 0);
        // isVisibleTo tells whether the header would show once the form does, so the check holds
        // although the test never shows the form.
        EXPECT_FALSE(view->HeaderWidget()->isVisibleTo(form->Handle()));
        // The rows start at the very top of the parent's contents, so the hidden header leaves no
        // gap above them.
        EXPECT_EQ(view->ClientWidget()->geometry().top(), view->ClientWidget()->parentWidget()->contentsRect().top());
        THitInfo hit;
        // The point (80, 9) falls on the first row, the meter's: the hit names its node but no
        // column.
        view->GetHitTestInfoAt(80, 9, true, hit);
        EXPECT_EQ(hit.HitColumn, NoColumn);
        EXPECT_EQ(hit.HitNode, static_cast<PTreeNode>(meter));
        // Asked for without a column, the row's rectangle starts at the left edge.
        EXPECT_EQ(view->GetDisplayRect(static_cast<PTreeNode>(meter), NoColumn, false).Left, 0);
    }
    delete form;
    Application->Reset();
}
