// The grid drop-down: its table, the value and its completion, the keys in
// the closed edit and in the open table (lookup and narrow-down), cancelling,
// sorting that keeps the chosen item, and handlers that open dialogs.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown_form.h"
#include "controls/editors/grid_dropdown.h"

#include "platform/ui/keys.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

class GridDropDown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TCustomLoomGridDropDown(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 200, 21);
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        Edit->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    void TearDown() override { delete Form; }
    void Fill(std::initializer_list<const char *> lookups, int columns = 2)
    {
        while (Edit->Columns()->Count() < columns)
            Edit->Columns()->Add()->SetHeader(QStringLiteral("C%1").arg(Edit->Columns()->Count() - 1));
        int i = 0;
        for (const char *t : lookups)
            Edit->Items()->AddTexts({QString::fromUtf8(t), QStringLiteral("row %1").arg(i++)});
        Edit->EndUpdate();
    }
    void Key(QChar ch)
    {
        const WORD vk = WORD(ch.toUpper().unicode());
        Edit->KeyStroke(vk, 0, ch, nullptr);
        Edit->KeyRelease(vk, 0, nullptr);
    }
    // A character typed while the table has the focus.
    void GridChar(QChar ch)
    {
        TLoomStringGrid *g = Edit->Grid();
        g->KeyStroke(WORD(ch.toUpper().unicode()), 0, ch, nullptr);
    }
    griddropdown::TLoomColGrid *Grid() const { return Edit->Grid(); }

    TStillClock Clock;
    TForm *Form = nullptr;
    TCustomLoomGridDropDown *Edit = nullptr;
    int Selects = 0;
};

TEST_F(GridDropDown, TheTableHasOneHeaderRowAndRowSelection)
{
    griddropdown::TLoomColGrid *g = Grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->FixedRows(), 1);
    EXPECT_EQ(g->FixedCols(), 0);
    EXPECT_TRUE(g->Options().Contains(goRowSelect));
    EXPECT_TRUE(g->Options().Contains(goHorzLine));
    EXPECT_FALSE(g->Options().Contains(goRangeSelect));
}

TEST_F(GridDropDown, LoadItemsFillsRowsAndKeepsTheItemOfEachRow)
{
    Fill({"Apple", "apricot", "Banana"});
    // A ragged item: fewer texts than columns.
    Edit->Items()->Add()->Text()->Add(QStringLiteral("Cherry"));
    Edit->Columns()->Add()->SetHeader(QStringLiteral("C2"));
    Edit->EndUpdate();
    Edit->ShowDropDown();
    griddropdown::TLoomColGrid *g = Grid();
    ASSERT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("C0"));
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("row 2"));
    EXPECT_EQ(g->Cells(1, 4), QString()) << "missing texts are empty cells";
    EXPECT_EQ(g->Cells(2, 1), QString());
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g->ItemOfRowObject(r), r - 1);
}

TEST_F(GridDropDown, TypingCompletesFromTheLookupColumn)
{
    Fill({"Apple", "apricot", "Banana"});
    Key(QChar(u'a'));
    Key(QChar(u'p'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apple")) << "released: the item's own text";
    EXPECT_EQ(Edit->Widget()->selectedText(), QStringLiteral("ple"));
    EXPECT_EQ(Edit->ItemIndex(), 0);
    Key(QChar(u'x'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apx")) << "no match: cut back to what was typed";

    Edit->SetItemIndex(-1);
    Edit->SetMatchCase(true);
    Key(QChar(u'a'));
    Key(QChar(u'p'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

TEST_F(GridDropDown, LookupTextFollowsTheCaseRule)
{
    Fill({"Apple", "apricot", "Banana"});
    int row = -2;
    EXPECT_EQ(Edit->LookupText(QStringLiteral("ap"), row), QStringLiteral("Apple"));
    EXPECT_EQ(row, 0);
    Edit->SetCaseSensitive(true);
    EXPECT_EQ(Edit->LookupText(QStringLiteral("ap"), row), QStringLiteral("apricot"));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(Edit->LookupText(QStringLiteral("x"), row), QString());
    EXPECT_EQ(row, -1);
    EXPECT_EQ(Edit->LookupText(QString(), row), QString());
    EXPECT_EQ(row, -1);
}

TEST_F(GridDropDown, ClosedKeysStepThroughTheItems)
{
    for (int i = 0; i < 15; ++i)
        Edit->Items()->AddTexts({QStringLiteral("item %1").arg(i, 2, 10, QChar(u'0'))});
    Edit->EndUpdate();
    Press(Edit, VK_DOWN);
    EXPECT_EQ(Edit->ItemIndex(), 0);
    const std::pair<WORD, int> steps[] = {{VK_NEXT, 10}, {VK_NEXT, 14}, {VK_PRIOR, 4}, {VK_PRIOR, 0},
                                          {VK_HOME, 0},  {VK_END, 0},   {VK_DOWN, 1},  {VK_UP, 0}};
    for (const auto &[key, index] : steps) {
        Press(Edit, key);
        EXPECT_EQ(Edit->ItemIndex(), index) << key;
    }
    Edit->SetStyle(dsDropDownList);
    Press(Edit, VK_END);
    EXPECT_EQ(Edit->ItemIndex(), 14) << "End steps only in a list that cannot be typed in";
    EXPECT_EQ(Edit->RawText(), QStringLiteral("item 14"));
    Edit->SetItemIndex(15);
    EXPECT_EQ(Edit->ItemIndex(), 14) << "past the items: ignored";
    Edit->SetItemIndex(-1);
    EXPECT_EQ(Edit->RawText(), QString());
}

TEST_F(GridDropDown, HeightsAndWidthsOfThePopUp)
{
    struct Probe : TCustomLoomGridDropDown
    {
        using TCustomLoomGridDropDown::TCustomLoomGridDropDown;
        using TCustomLoomGridDropDown::AdjustDropDownHeight;
    };
    auto *probe = new Probe(Form);
    probe->SetParent(Form);
    probe->DropDownHeader()->SetVisible(false);
    probe->DropDownFooter()->SetVisible(false);
    int h = 200;
    probe->AdjustDropDownHeight(h);
    EXPECT_EQ(h, 185);
    EXPECT_EQ(SpreadColumnWidths({20, 20, 20}, 157), (std::vector<int>{51, 51, 52}));
    EXPECT_EQ(SpreadColumnWidths({50, 50, 100}, 302), (std::vector<int>{75, 75, 150}));
    EXPECT_EQ(SnapDropDownHeight(200, 0, 25, 22, 0), 181);
    EXPECT_EQ(SnapDropDownHeight(200, 0, 25, 0, 4), 200) << "no row height: no division";
}

TEST_F(GridDropDown, TypingInTheOpenTableFindsTheRow)
{
    std::vector<const char *> names = {"Apple", "apricot", "Banana"};
    for (int i = 0; i < 30; ++i)
        Edit->Items()->AddTexts({QStringLiteral("Zed %1").arg(i)});
    Fill({"Apple", "apricot", "Banana"}, 1);
    Edit->SetItemIndex(0);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    GridChar(QChar(u'b'));
    EXPECT_EQ(Grid()->Row(), 33);
    EXPECT_EQ(Grid()->TopRow(), std::min(33, Grid()->RowCount() - Grid()->VisibleRowCount()));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Banana"));
    EXPECT_TRUE(Edit->DroppedDown());
    Press(Grid(), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 32);
    EXPECT_EQ(Selects, 1) << "Enter chooses once";
}

TEST_F(GridDropDown, NarrowDownFiltersTheRows)
{
    Fill({"Apple", "apricot", "Banana", "Grape"});
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    GridChar(QChar(u'a'));
    EXPECT_EQ(Grid()->RowCount(), 1 + 4) << "every lookup text holds an a";
    GridChar(QChar(u'p'));
    ASSERT_EQ(Grid()->RowCount(), 1 + 3);
    EXPECT_EQ(Grid()->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(Grid()->Cells(0, 3), QStringLiteral("Grape"));
    EXPECT_EQ(Grid()->Row(), 1);
    GridChar(QChar(u'r'));
    ASSERT_EQ(Grid()->RowCount(), 1 + 1);
    EXPECT_EQ(Grid()->ItemOfRowObject(1), 1) << "apricot keeps its item";
    Press(Grid(), VK_RETURN);
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));

    // lmNone: typing does nothing.
    Edit->SetLookupMethod(lmNone);
    Edit->ShowDropDown();
    const int row = Grid()->Row();
    GridChar(QChar(u'b'));
    EXPECT_EQ(Grid()->Row(), row);
}

TEST_F(GridDropDown, EscapeRestoresTheItemOfTheOpening)
{
    Fill({"Apple", "apricot", "Banana"});
    Edit->SetItemIndex(1);
    Edit->ShowDropDown();
    Press(Grid(), VK_DOWN);
    EXPECT_EQ(Edit->ItemIndex(), 2) << "the edit follows the table";
    Press(Grid(), VK_ESCAPE);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));
}

TEST_F(GridDropDown, WheelMovesWithoutChoosingAndTabIsSwallowed)
{
    Fill({"Apple", "apricot", "Banana"});
    Edit->SetItemIndex(0);
    Edit->ShowDropDown();
    Grid()->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(5, 40));
    EXPECT_FALSE(Grid()->ConfirmSelection());
    EXPECT_EQ(Edit->ItemIndex(), 0) << "a wheel step is no choice";
    Grid()->Perform(WM_KEYDOWN, VK_TAB, 0);
    EXPECT_TRUE(Edit->DroppedDown());
    // A click on the header chooses nothing.
    Grid()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Grid()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Selects, 0);
    EXPECT_TRUE(Edit->DroppedDown());
}

TEST_F(GridDropDown, SortingKeepsTheChosenItem)
{
    Fill({"Cherry", "Apple", "Banana"});
    Edit->SetItemIndex(2);
    Edit->ShowDropDown();
    ASSERT_EQ(Grid()->Row(), 3);
    // Reverse the rows as a sort would, between the two hooks.
    Edit->BeforeGridSort();
    Grid()->SortSwapRows(1, 3);
    Edit->AfterGridSort();
    EXPECT_EQ(Grid()->Row(), 1);
    EXPECT_EQ(Edit->RowOfItem(2), 1);
    EXPECT_EQ(Edit->ItemOfRow(1), 2);
    EXPECT_EQ(Edit->ItemIndex(), 2);
}

TEST_F(GridDropDown, AHandlersDialogDoesNotCloseThePopUp)
{
    Fill({"Apple", "Banana"});
    Edit->ShowDropDown();
    bool blockedDuringHandler = false;
    Edit->OnGridButtonClick = [this, &blockedDuringHandler](TObject *, int, int) {
        blockedDuringHandler = Edit->DropDownForm()->BlockActivate;
        // What a modal dialog does to the pop-up: it takes the activation.
        Edit->DropDownForm()->ActivationLost(nullptr);
    };
    ASSERT_TRUE(Grid()->OnButtonClick);
    Grid()->OnButtonClick(Grid(), 0, 1);
    EXPECT_TRUE(blockedDuringHandler);
    EXPECT_TRUE(Edit->DroppedDown());
    EXPECT_FALSE(Edit->DropDownForm()->BlockActivate) << "the block ends with the handler";
}

TEST_F(GridDropDown, EditableTableKeepsThePopUpOpenOnChoosing)
{
    Fill({"Apple", "Banana"});
    Edit->SetGridEditable(true);
    Edit->ShowDropDown();
    EXPECT_TRUE(Grid()->Options().Contains(goEditing));
    Grid()->SetConfirmSelection(true);
    Grid()->OnSelect(Grid());
    EXPECT_TRUE(Edit->DroppedDown());
    EXPECT_EQ(Selects, 1);
}

TEST_F(GridDropDown, HugeAndRaggedItemsAreSafe)
{
    Edit->Columns()->Add();
    Edit->Columns()->Add();
    Edit->Columns()->Add();
    Edit->Items()->Add();   // no texts at all
    Edit->Items()->AddTexts({QString(1 << 20, u'x')});
    Edit->EndUpdate();
    int row = -1;
    EXPECT_EQ(Edit->LookupText(QStringLiteral("xx"), row).size(), 1 << 20);
    EXPECT_EQ(row, 1);
    Key(QChar(u'x'));
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText().size(), 1 << 20) << "the released key writes the item's own text";
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->RowCount(), 3);
    EXPECT_EQ(Grid()->Cells(2, 1), QString());
}

} // namespace
