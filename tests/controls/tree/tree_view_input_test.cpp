// Keys, mouse and wheel on a tree view, driven through its window messages.

#include "tree_view_fixture.h"

#include "platform/grid/grid_types.h"

using namespace tree_test;

namespace {

// 30 top-level rows of 18 pixels in a client area 100 pixels high.
struct KeyTableCase
{
    const char *Name;
    int From;       // focused row before the key (-1: none)
    WORD Key;
    int Expected;   // focused row afterwards
};

} // namespace

TEST(TreeViewKeys, NavigationTargetsOnThirtyRowsInAHundredPixels)
{
    // Page Down adds row heights until they reach the client height: from row
    // 0 the sum passes 100 after six rows, so row 5 is the target; Page Up
    // walks back while the sum stays below 100 (10 -> 5).
    const KeyTableCase cases[] = {
        {"Down", 3, VK_DOWN, 4},       {"Up", 3, VK_UP, 2},          {"Up at the top", 0, VK_UP, 0},
        {"Down at the end", 29, VK_DOWN, 29}, {"Home", 12, VK_HOME, 0}, {"End", 12, VK_END, 29},
        {"Page Down", 0, VK_NEXT, 5},  {"Page Up", 10, VK_PRIOR, 5}, {"Page Down near the end", 27, VK_NEXT, 29},
        {"Page Up near the top", 2, VK_PRIOR, 0}, {"Down without focus", -1, VK_DOWN, 0},
        {"Up without focus", -1, VK_UP, 29},
    };
    for (const KeyTableCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TViewFixture f(180, 100);
        f.AddTopLevel(30);
        ASSERT_EQ(f.View->ClientRect().Height(), 100);
        if (c.From >= 0)
            f.Tree().SetFocusedNode(f.Top[size_t(c.From)]);
        f.Key(c.Key);
        EXPECT_EQ(f.IndexOf(f.Tree().FocusedNode()), c.Expected);
        // The single selection follows the focus.
        EXPECT_EQ(f.Tree().SelectedCount(), 1);
        EXPECT_TRUE(f.Tree().Selected(f.Tree().FocusedNode()));
        // A focus that moved is scrolled into view.
        if (c.From == c.Expected)
            continue;
        const TRect r = f.View->GetDisplayRect(f.Tree().FocusedNode(), NoColumn, false);
        EXPECT_GE(r.Top, 0);
        EXPECT_LE(r.Bottom, 100);
    }

    // Rows that exactly fill the client area (five rows of 18 in 90 pixels):
    // Page Down from row 0 stops at row 4, the last row fully in view.
    TViewFixture f(180, 90);
    f.AddTopLevel(30);
    ASSERT_EQ(f.View->ClientRect().Height(), 90);
    f.Tree().SetFocusedNode(f.Top[0]);
    f.Key(VK_NEXT);
    EXPECT_EQ(f.IndexOf(f.Tree().FocusedNode()), 4);
}

TEST(TreeViewKeys, ShiftPageDownSelectsTheRangeWithMultiSelect)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    f.Tree().SetFocusedNode(f.Top[2]);
    f.Tree().SetSelected(f.Top[2], true);
    f.Key(VK_NEXT, {ssShift});
    EXPECT_EQ(f.IndexOf(f.Tree().FocusedNode()), 7);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(f.Tree().Selected(f.Top[size_t(i)]), i >= 2 && i <= 7) << "row " << i;
    // Without multi-select the focus moves and the old selection goes.
    TViewFixture g(180, 100);
    g.AddTopLevel(30);
    g.Tree().SetFocusedNode(g.Top[2]);
    g.Tree().SetSelected(g.Top[2], true);
    g.Key(VK_NEXT, {ssShift});
    EXPECT_EQ(g.IndexOf(g.Tree().FocusedNode()), 7);
    EXPECT_EQ(g.Tree().SelectedCount(), 1);
    EXPECT_TRUE(g.Tree().Selected(g.Top[7]));
}

TEST(TreeViewKeys, ShiftArrowsExtendAndShrinkTheRange)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(10);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    f.Tree().SetFocusedNode(f.Top[4]);
    f.Key(VK_DOWN); // plain: focus 5, anchor 5
    f.Key(VK_DOWN, {ssShift});
    f.Key(VK_DOWN, {ssShift});
    EXPECT_EQ(f.Tree().SelectedCount(), 3);
    f.Key(VK_UP, {ssShift});
    EXPECT_EQ(f.Tree().SelectedCount(), 2);
    EXPECT_TRUE(f.Tree().Selected(f.Top[5]));
    EXPECT_TRUE(f.Tree().Selected(f.Top[6]));
}

TEST(TreeViewKeys, CtrlDownScrollsOneRowAndKeepsTheFocus)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    f.Tree().SetFocusedNode(f.Top[0]);
    f.Key(VK_DOWN, {ssCtrl});
    EXPECT_EQ(f.Tree().OffsetY(), -18);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[0]);
    f.Key(VK_NEXT, {ssCtrl});
    EXPECT_EQ(f.Tree().OffsetY(), -118);
}

TEST(TreeViewKeys, PlusMinusAndRightLeftExpandAndCollapse)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(3);
    f.Tree().SetChildCount(f.Top[1], 4);
    f.Tree().SetFocusedNode(f.Top[1]);
    f.Key(VK_ADD);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[1]));
    f.Key(VK_SUBTRACT);
    EXPECT_FALSE(f.Tree().Expanded(f.Top[1]));
    f.Key(VK_RIGHT);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[1]));
    f.Key(VK_RIGHT); // into the first child
    EXPECT_EQ(f.Tree().NodeParent(f.Tree().FocusedNode()), f.Top[1]);
    f.Key(VK_LEFT); // back to the parent
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]);
    f.Key(VK_LEFT);
    EXPECT_FALSE(f.Tree().Expanded(f.Top[1]));
    ExpectConsistent(f.Tree());
}

TEST(TreeViewKeys, SpaceTogglesTheCheckBoxThroughThePressedState)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(3);
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
    f.Tree().SetCheckType(f.Top[1], TCheckType::ctCheckBox);
    int checked = 0;
    f.Tree().OnChecked = [&](TBaseNodeTree *, PTreeNode) { ++checked; };
    f.Tree().SetFocusedNode(f.Top[1]);
    f.KeyDownOnly(VK_SPACE);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csUncheckedPressed);
    EXPECT_EQ(checked, 0);
    f.KeyUpOnly(VK_SPACE);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csCheckedNormal);
    EXPECT_EQ(checked, 1);
    // Another key in between abandons the click.
    f.KeyDownOnly(VK_SPACE);
    f.KeyDownOnly(VK_DOWN);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csCheckedNormal);
    f.KeyUpOnly(VK_SPACE);
    EXPECT_EQ(checked, 1);
    // A disabled node does nothing.
    f.Tree().SetIsDisabled(f.Top[1], true);
    f.Tree().SetFocusedNode(f.Top[1]);
    f.Key(VK_SPACE);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csCheckedNormal);
}

TEST(TreeViewKeys, KeysOnAnEmptyTreeAreHarmless)
{
    TViewFixture f(180, 100);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    for (WORD k : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_LEFT, VK_RIGHT, VK_BACK, VK_SPACE, VK_ADD,
                   VK_SUBTRACT, VK_MULTIPLY, VK_DIVIDE, WORD('A')}) {
        f.Key(k);
        f.Key(k, {ssShift});
        f.Key(k, {ssCtrl});
    }
    EXPECT_EQ(f.Tree().FocusedNode(), nullptr);
    EXPECT_EQ(f.Tree().SelectedCount(), 0);
}

// ---- mouse

namespace {

// Row `row` of the check-box tree: the check box's middle and the label's.
struct TCheckTree : TViewFixture
{
    std::vector<int> Checked;
    TCheckTree() : TViewFixture(200, 100)
    {
        AddTopLevel(4);
        Tree().TreeOptions().SetMiscOptions(Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toCheckSupport});
        for (PTreeNode n : Top)
            Tree().SetCheckType(n, TCheckType::ctCheckBox);
        Tree().OnChecked = [this](TBaseNodeTree *, PTreeNode n) { Checked.push_back(IndexOf(n)); };
    }
    // Margin 4 + one level (show root) 18: the 16-pixel box starts at x 21.
    static TPoint Box(int row) { return TPoint(4 + 18 + 8, row * 18 + 9); }
    static TPoint Label(int row) { return TPoint(4 + 18 + 18 + 6, row * 18 + 9); }
};

} // namespace

TEST(TreeViewMouse, PressAndReleaseOnACheckBoxTogglesItOnce)
{
    TCheckTree f;
    const TPoint p = TCheckTree::Box(1);
    THitInfo hit;
    f.View->GetHitTestInfoAt(p.X, p.Y, true, hit);
    EXPECT_EQ(hit.HitNode, f.Top[1]);
    EXPECT_TRUE(hit.HitPositions.Contains(hiOnItemCheckbox));
    f.Press(p.X, p.Y);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csUncheckedPressed);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsMouseCheckPending));
    EXPECT_TRUE(f.Checked.empty());
    f.Release(p.X, p.Y);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csCheckedNormal);
    EXPECT_EQ(f.Checked, std::vector<int>{1});
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsMouseCheckPending));
    // A press on the box neither selects nor focuses.
    EXPECT_EQ(f.Tree().SelectedCount(), 0);
}

TEST(TreeViewMouse, AReleaseOutsideTheRowRestoresTheCheckBox)
{
    TCheckTree f;
    const TPoint p = TCheckTree::Box(1);
    f.Press(p.X, p.Y);
    const TPoint away = TCheckTree::Box(3);
    f.Release(away.X, away.Y);
    EXPECT_EQ(f.Tree().CheckState(f.Top[1]), csUncheckedNormal);
    EXPECT_EQ(f.Tree().CheckState(f.Top[3]), csUncheckedNormal);
    EXPECT_TRUE(f.Checked.empty());
}

TEST(TreeViewMouse, AClickOnTheLabelFocusesAndSelects)
{
    TCheckTree f;
    const TPoint p = TCheckTree::Label(2);
    f.Click(p.X, p.Y);
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
    EXPECT_TRUE(f.Tree().Selected(f.Top[2]));
    EXPECT_TRUE(f.Checked.empty());
}

TEST(TreeViewMouse, ButtonClickAndDoubleClickToggle)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    f.Tree().SetChildCount(f.Top[0], 2);
    // The button of a top-level node lies in the first indent level.
    f.Click(9, 9);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[0]));
    f.Click(9, 9);
    EXPECT_FALSE(f.Tree().Expanded(f.Top[0]));
    // A double click on the label toggles with toToggleOnDblClick (a default).
    f.Press(30, 9);
    f.Release(30, 9);
    f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 9));
    f.Release(30, 9);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[0]));
    ExpectConsistent(f.Tree());
}

TEST(TreeViewMouse, CtrlAndShiftClicksWithMultiSelect)
{
    TViewFixture f(200, 120);
    f.AddTopLevel(6);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    auto label = [](int row) { return TPoint(4 + 18 + 6, row * 18 + 9); };
    f.Click(label(1).X, label(1).Y);
    f.Click(label(3).X, label(3).Y, MK_CONTROL);
    EXPECT_EQ(f.Tree().SelectedCount(), 2);
    f.Click(label(3).X, label(3).Y, MK_CONTROL); // removes it again
    EXPECT_EQ(f.Tree().SelectedCount(), 1);
    // The Ctrl click made row 3 the anchor: Shift selects 3 .. 5 instead of the rest.
    f.Click(label(5).X, label(5).Y, MK_SHIFT);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.Tree().Selected(f.Top[size_t(i)]), i >= 3 && i <= 5) << i;
    // A plain click makes row 1 the anchor; Shift then selects 1 .. 4.
    f.Click(label(1).X, label(1).Y);
    f.Click(label(4).X, label(4).Y, MK_SHIFT);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.Tree().Selected(f.Top[size_t(i)]), i >= 1 && i <= 4) << i;
    // Ctrl+Shift adds a range to the selection.
    f.Click(label(5).X, label(5).Y, MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(f.Tree().SelectedCount(), 5);
}

TEST(TreeViewMouse, RubberBandSelectsTheRowsItTouches)
{
    TViewFixture f(200, 120);
    f.AddTopLevel(6);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    // Press in empty space right of the texts, drag over rows 1 to 3.
    f.Press(150, 20);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsDrawSelPending));
    f.Move(30, 60);
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsDrawSelecting));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(f.Tree().Selected(f.Top[size_t(i)]), i >= 1 && i <= 3) << i;
    // Shrinking the band deselects.
    f.Move(30, 40);
    EXPECT_FALSE(f.Tree().Selected(f.Top[3]));
    EXPECT_TRUE(f.Tree().Selected(f.Top[2]));
    f.Release(30, 40);
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsDrawSelecting));
}

TEST(TreeViewMouse, OddEventOrdersKeepTheTreeConsistent)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(40);
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    // A release without a press, a move with the button up, a wheel during a band.
    f.Release(30, 30);
    f.Move(30, 50, 0);
    f.Press(150, 10);
    f.Move(30, 80);
    f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -120), 0);
    f.Move(30, 95);
    f.Release(30, 95);
    f.Release(30, 95);
    f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(-5, -5));
    f.View->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(f.Tree().HotNode(), nullptr);
    ExpectConsistent(f.Tree());
    if (PTreeNode n = f.Tree().FocusedNode()) {
        EXPECT_TRUE(f.Tree().IsNodeOf(n));
    }
}

TEST(TreeViewMouse, DeletingInOnExpandingIsRefusedAndLeavesTheTreeWhole)
{
    TViewFixture f(200, 100);
    f.AddTopLevel(3);
    f.Tree().SetChildCount(f.Top[1], 3);
    f.Tree().SetFocusedNode(f.Top[1]);
    f.Tree().OnExpanding = [&](TBaseNodeTree *t, PTreeNode n, bool &) { t->DeleteNode(n); };
    EXPECT_THROW(f.Key(VK_ADD), ETreeAssertion);
    EXPECT_FALSE(f.Tree().Expanded(f.Top[1]));
    EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]);
    ExpectConsistent(f.Tree());
    // The toggle guard was released: the next expand works.
    f.Tree().OnExpanding = nullptr;
    f.Key(VK_ADD);
    EXPECT_TRUE(f.Tree().Expanded(f.Top[1]));
}

// ---- wheel and scrolling

TEST(TreeViewScroll, WheelScrollsThreeRowsPerNotchAndClamps)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(30);
    f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
    EXPECT_EQ(f.Tree().OffsetY(), -3 * 18);
    f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(f.Tree().OffsetY(), 0);
    // Ctrl scrolls a page per notch.
    f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120), 0);
    EXPECT_EQ(f.Tree().OffsetY(), -100);
    // The offset never passes the end of the content.
    int scrolls = 0;
    f.View->OnScroll = [&](TNodeTreeView *, int, int) { ++scrolls; };
    EXPECT_TRUE(f.View->ScrollToOffset(0, -100000));
    EXPECT_EQ(f.Tree().OffsetY(), 100 - 30 * 18);
    EXPECT_FALSE(f.View->ScrollToOffset(0, -200000));
    EXPECT_EQ(scrolls, 1);
    f.View->Perform(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(f.Tree().OffsetY(), 0);
    f.View->Perform(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    EXPECT_EQ(f.Tree().OffsetY(), 100 - 30 * 18);
    f.View->Perform(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(f.Tree().OffsetY(), 100 - 30 * 18 + 20);
}

TEST(TreeViewScroll, ScrollIntoViewExpandsTheParentsAndTheBarFollowsTheRange)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(2);
    EXPECT_FALSE(f.View->ScrollBarShown(true));
    f.Tree().SetChildCount(f.Top[1], 20);
    PTreeNode last = f.Tree().GetLastChild(f.Top[1]);
    EXPECT_TRUE(f.View->ScrollIntoView(last, false));
    EXPECT_TRUE(f.Tree().Expanded(f.Top[1]));
    EXPECT_TRUE(f.View->ScrollBarShown(true));
    const TRect r = f.View->GetDisplayRect(last, NoColumn, false);
    EXPECT_EQ(r.Bottom, 100);
    f.Tree().Clear();
    EXPECT_FALSE(f.View->ScrollBarShown(true));
    EXPECT_EQ(f.Tree().OffsetY(), 0);
}

// ---- odd input, one table

TEST(TreeViewBadInput, OddOrdersAndRefusedChangesLeaveAWholeTree)
{
    // A tree of 6 meters (the second and fourth with 4 values), check boxes,
    // multi-select; row r's label lies at (48, r * 18 + 9).
    struct TOddTree : TViewFixture
    {
        TOddTree() : TViewFixture(200, 100)
        {
            AddTopLevel(6);
            Tree().SetChildCount(Top[1], 4);
            Tree().SetChildCount(Top[3], 4);
            Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
            Tree().TreeOptions().SetMiscOptions(Tree().TreeOptions().MiscOptions() +
                                                TTreeMiscOptions{toCheckSupport, toToggleOnDblClick});
            for (PTreeNode n : Top)
                Tree().SetCheckType(n, TCheckType::ctCheckBox);
        }
        void DeleteInOnExpanding()
        {
            Tree().OnExpanding = [](TBaseNodeTree *t, PTreeNode n, bool &) { t->DeleteNode(n); };
        }
    };
    struct Row
    {
        const char *Name;
        std::function<void(TOddTree &)> Act;
    };
    const Row rows[] = {
        {"release without press", [](TOddTree &f) { f.Release(30, 27); f.Release(48, 9); f.Release(-3, 500); }},
        {"double click without press", [](TOddTree &f) {
             f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(48, 27));
             f.Release(48, 27);
         }},
        {"wheel and focus loss during a drag", [](TOddTree &f) {
             f.Press(150, 5);
             f.Move(40, 60);
             f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, -120), 0);
             f.View->Perform(WM_KILLFOCUS, 0, 0);
             f.Move(40, 90);
             f.Release(40, 90);
         }},
        {"cancel mode during a rubber band", [](TOddTree &f) {
             f.Press(150, 5);
             f.Move(40, 50);
             f.View->Perform(WM_CANCELMODE, 0, 0);
             f.Move(40, 80);
             f.Release(40, 80);
         }},
        {"check box released after its node was deleted", [](TOddTree &f) {
             f.Press(30, 27);
             f.Tree().DeleteNode(f.Top[1]);
             f.Release(30, 27);
         }},
        {"space released after its node was deleted", [](TOddTree &f) {
             f.Tree().SetFocusedNode(f.Top[2]);
             f.KeyDownOnly(VK_SPACE);
             f.Tree().DeleteNode(f.Top[2]);
             f.KeyUpOnly(VK_SPACE);
         }},
        {"keys on a tree emptied meanwhile", [](TOddTree &f) {
             f.Tree().SetFocusedNode(f.Top[3]);
             f.Tree().Clear();
             for (WORD k : {VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_BACK,
                            VK_SPACE, VK_ADD, VK_SUBTRACT, VK_MULTIPLY, VK_DIVIDE})
                 for (TShiftState s : {TShiftState{}, TShiftState{ssShift}, TShiftState{ssCtrl}})
                     f.Key(k, s);
         }},
        {"expand by key of a node deleted in OnExpanding", [](TOddTree &f) {
             f.Tree().SetFocusedNode(f.Top[1]);
             f.DeleteInOnExpanding();
             f.Key(VK_ADD);
             f.Key(VK_RIGHT);
             f.Key(VK_MULTIPLY);
         }},
        {"expand by double click of a node deleted in OnExpanding", [](TOddTree &f) {
             f.DeleteInOnExpanding();
             f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(48, 27));
             f.Release(48, 27);
         }},
        {"expand by the drop timer of a node deleted in OnExpanding", [](TOddTree &f) {
             f.DeleteInOnExpanding();
             f.Tree().SetDropTargetNode(f.Top[3]);
             f.View->Perform(WM_TIMER, 1, 0);
         }},
        {"full expand with a node deleted in OnExpanding", [](TOddTree &f) {
             f.DeleteInOnExpanding();
             f.Tree().FullExpand();
         }},
        {"every tree timer on an empty tree", [](TOddTree &f) {
             f.Tree().Clear();
             for (WPARAM id = 1; id <= 8; ++id)
                 f.View->Perform(WM_TIMER, id, 0);
             f.View->Perform(WM_THEMECHANGED, 0, 0);
             f.View->Perform(WM_TIMER, 8, 0);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        TOddTree f;
        // A change the tree refuses is reported with its error; nothing else escapes.
        try {
            row.Act(f);
        } catch (const ETreeAssertion &) {
        }
        f.Tree().OnExpanding = nullptr;
        ExpectConsistent(f.Tree());
        if (PTreeNode n = f.Tree().FocusedNode()) {
            EXPECT_TRUE(f.Tree().IsNodeOf(n));
        }
        EXPECT_FALSE(f.Tree().TreeStates().Contains(tsKeyCheckPending));
        // The tree still works: a click focuses the first row, a key moves on.
        f.View->Perform(WM_CANCELMODE, 0, 0);
        if (f.Tree().RootNodeCount() > 0) {
            f.View->ScrollToOffset(0, 0);
            f.Click(48, 9);
            EXPECT_EQ(f.Tree().FocusedNode(), f.Tree().GetFirstVisible());
            f.Key(VK_DOWN);
            EXPECT_EQ(f.Tree().FocusedNode(), f.Tree().GetNextVisible(f.Tree().GetFirstVisible()));
        }
    }
}

// Up and Down end an open edit before they move the focus; an editor that
// cannot end now (its text refused) keeps the focus on the edited node.
TEST(TreeViewKeys, UpAndDownWaitForTheEditToEnd)
{
    // The link goes when its edit ends: what it saw is counted outside it.
    struct TLink : ITreeEditLink
    {
        bool Ends = true;
        int *EndCalls = nullptr;
        bool BeginEdit() override { return true; }
        bool CancelEdit() override { return true; }
        bool EndEdit() override
        {
            ++*EndCalls;
            return Ends;
        }
        bool PrepareEdit(TNodeTreeView *, PTreeNode, TColumnIndex) override { return true; }
        TRect GetBounds() override { return TRect(0, 0, 40, 18); }
        void ProcessMessage(TMessage &) override {}
        void SetBounds(const TRect &) override {}
    };
    struct Row
    {
        const char *What;
        WORD Key;
        bool Ends;
        int Focused; // row focused afterwards
    };
    const Row rows[] = {
        {"Down, the edit refuses to end", VK_DOWN, false, 2},
        {"Up, the edit refuses to end", VK_UP, false, 2},
        {"Down, the edit ends", VK_DOWN, true, 3},
        {"Up, the edit ends", VK_UP, true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        TViewFixture f(180, 100);
        f.AddTopLevel(5);
        f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
        int endCalls = 0;
        f.View->OnCreateEditor = [&](TNodeTreeView *, PTreeNode, TColumnIndex, ITreeEditLink *&made) {
            auto *link = new TLink;
            link->Ends = row.Ends;
            link->EndCalls = &endCalls;
            made = link;
        };
        f.Tree().SetFocusedNode(f.Top[2]);
        ASSERT_TRUE(f.View->EditNode(f.Top[2], NoColumn));
        f.Key(row.Key);
        EXPECT_EQ(endCalls, 1);
        EXPECT_EQ(f.IndexOf(f.Tree().FocusedNode()), row.Focused);
        EXPECT_EQ(f.View->IsEditing(), !row.Ends);
        EXPECT_FALSE(f.Tree().Selected(f.Top[row.Ends ? 2 : (row.Key == VK_DOWN ? 3 : 1)]));
        f.View->OnCreateEditor = nullptr;
    }
}
