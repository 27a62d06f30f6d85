// The search bar: where its controls sit, which buttons are enabled, the
// edit's colour on a miss, Enter / Ctrl+Enter, the highlight toggle and the
// close button.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/grid_settings.h"
#include "controls/grid/windows/search_panel.h"

#include "platform/ui/messages.h"

using namespace cgridtest;

namespace {

class SearchBar : public GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetBounds(0, 0, 560, 300);
        Grid->SetColCount(4);
        Grid->SetRowCount(8);
        Grid->SetCells(2, 2, QStringLiteral("alpha"));
        Grid->SetCells(1, 5, QStringLiteral("Alpha beta"));
        Grid->SetCells(3, 6, QStringLiteral("gamma"));
        Grid->SearchFooter()->SetFindNextCaption(QStringLiteral("Find &next"));
        Grid->SearchFooter()->SetVisible(true);
        Panel = Grid->SearchPanel();
        ASSERT_NE(Panel, nullptr);
    }
    void TypeIn(const QString &text) { Panel->Edit()->SetText(text); }
    void Enter(bool ctrl)
    {
        WORD key = VK_RETURN;
        Panel->Edit()->KeyDownFor(key, ctrl ? TShiftState{ssCtrl} : TShiftState{});
    }
    TSearchPanel *Panel = nullptr;
};

TEST_F(SearchBar, ControlsSitWhereTheBarPutsThem)
{
    struct Where
    {
        TControl *control;
        int left, top, width;
    } table[] = {
        {Panel->Edit(), 25, 6, 110},          {Panel->ForwardButton(), 140, 5, 90},
        {Panel->BackwardButton(), 235, 5, 90}, {Panel->ExitButton(), 5, 7, 14},
        {Panel->HiliteButton(), 330, 5, 90},   {Panel->MatchCase(), 425, 8, -1},
    };
    for (const Where &w : table) {
        EXPECT_EQ(w.control->Left(), w.left);
        EXPECT_EQ(w.control->Top(), w.top);
        if (w.width > 0) {
            EXPECT_EQ(w.control->Width(), w.width);
        }
    }
    EXPECT_EQ(Panel->ForwardButton()->Caption(), QStringLiteral("Find &next"));
    Grid->SearchFooter()->SetShowHighLight(false);
    EXPECT_EQ(Panel->MatchCase()->Left(), 330);
}

TEST_F(SearchBar, ButtonsFollowTheEditAndAMissTurnsItRed)
{
    EXPECT_FALSE(Panel->ForwardButton()->Enabled());
    TypeIn(QStringLiteral("alp"));
    EXPECT_TRUE(Panel->ForwardButton()->Enabled());
    EXPECT_TRUE(Panel->BackwardButton()->Enabled());
    EXPECT_TRUE(Panel->HiliteButton()->Enabled());
    // Column by column: (1,5) comes before (2,2).
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(Panel->Edit()->Color(), clWindow);
    TypeIn(QStringLiteral("zzz"));
    EXPECT_EQ(Panel->Edit()->Color(), TColor(0x0000FF));
    TypeIn(QString());
    EXPECT_EQ(Panel->Edit()->Color(), clWindow);
    EXPECT_FALSE(Panel->ForwardButton()->Enabled());
}

TEST_F(SearchBar, EnterFindsNextAndCtrlEnterPrevious)
{
    std::vector<TSearchAction> actions;
    Grid->OnSearchFooterAction = [&](TObject *, const QString &, int, int, TSearchAction a) { actions.push_back(a); };
    TypeIn(QStringLiteral("alpha"));
    EXPECT_EQ(Grid->Row(), 5);
    Enter(false);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 2);
    Enter(true);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 5);
    EXPECT_EQ(actions, (std::vector<TSearchAction>{saFindFirst, saFindNext, saFindPrevious}));
    Panel->MatchCase()->SetChecked(true);
    TypeIn(QStringLiteral("Alpha"));
    Enter(false);
    EXPECT_EQ(Grid->SearchCell().X, -1);
}

TEST_F(SearchBar, HighlightToggleAndClose)
{
    TypeIn(QStringLiteral("mm"));
    Panel->HiliteButton()->OnClick(Panel->HiliteButton());
    EXPECT_TRUE(Panel->HiliteDown());
    EXPECT_EQ(Grid->Cells(3, 6), QStringLiteral("ga<hi>mm</hi>a"));
    Panel->HiliteButton()->OnClick(Panel->HiliteButton());
    EXPECT_EQ(Grid->Cells(3, 6), QStringLiteral("gamma"));
    bool closed = false;
    Grid->OnSearchFooterClose = [&](TObject *) { closed = true; };
    Panel->ExitButton()->OnClick(Panel->ExitButton());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Grid->SearchFooter()->Visible());
    EXPECT_FALSE(Panel->Visible());
}

} // namespace
