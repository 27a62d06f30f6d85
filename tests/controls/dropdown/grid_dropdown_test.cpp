// The grid drop-down: its table, the value and its completion, the keys in
// the closed edit and in the open table (lookup and narrow-down), cancelling,
// sorting that keeps the chosen item, and handlers that open dialogs.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"

#include "platform/ui/keys.h"

#include <QLineEdit>
#include <functional>
#include <string_view>
#include <vector>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Drives the grid drop-down through its closed edit and its open table and compares the chosen
// item, the edit's text and the table's rows. Each test gets a fresh form with one drop-down; it
// adds columns and items, calls EndUpdate and usually opens the table before sending keys. Key
// types into the closed edit, GridChar and Type into the table, and Shown and
// ExpectRowsShowTheirItems read the rows back. Row 0 is the header, so in an unsorted, unfiltered
// table item i stands in row i + 1. Sorting and narrowing break that link, and ItemOfRow then has
// to supply the item.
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
        // A fixed answer for the screen keeps the pop-up's size and place independent of the
        // monitor the tests run on.
        Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{2000, TRect(0, 0, 2000, 2000)}; };
        // Counts the choices reported, so a test can tell a real choice from a mere move of the
        // current row.
        Edit->OnSelect = [this](TObject *) { ++Selects; };
        Form->Show();
    }
    void TearDown() override { delete Form; }
    // Appends to the items already there and adds columns only until the wanted number is reached.
    // The "row" numbers start at 0 on each call, whatever the item's index. With one column the
    // second text is still stored in the item but has no column to show it.
    void Fill(std::initializer_list<const char *> lookups, int columns = 2)
    {
        // Add runs before the argument of SetHeader is worked out (the order C++ has guaranteed
        // since C++17), so Count already includes the new column: the first one gets 1 - 1 = 0 and
        // is called "C0".
        while (Edit->Columns()->Count() < columns)
            Edit->Columns()->Add()->SetHeader(QStringLiteral("C%1").arg(Edit->Columns()->Count() - 1));
        int i = 0;
        for (const char *t : lookups)
            Edit->Items()->AddTexts({QString::fromUtf8(t), QStringLiteral("row %1").arg(i++)});
        // Needed after the items change: until EndUpdate or Loaded runs, the lookup list is stale
        // and typing would search the old entries.
        Edit->EndUpdate();
    }
    // Sends a full press and release. The release matters, because only after it does the edit
    // hold the item's own spelling instead of the letters as typed. The key code is the upper-case
    // character, which matches the virtual key codes for letters and digits but not for
    // punctuation.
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
        // Only the press is sent, unlike in Key, so a search in the table has to be finished by
        // the press alone.
        g->KeyStroke(WORD(ch.toUpper().unicode()), 0, ch, nullptr);
    }
    griddropdown::TLoomColGrid *Grid() const { return Edit->Grid(); }
    // Widens each byte to one character by itself, so the text must be plain ASCII; a UTF-8 letter
    // of two bytes would arrive as two wrong characters.
    void Type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            GridChar(QChar(char16_t(*c)));
    }
    // The texts of one column over the data rows shown.
    QStringList Shown(int col = 0) const
    {
        QStringList texts;
        // Starting at FixedRows skips the header. In a table that loads its rows late, reading a
        // cell also brings in its row, so calling this changes RowsToLoad.
        for (int r = Grid()->FixedRows(); r < Grid()->RowCount(); ++r)
            texts << Grid()->Cells(col, r);
        return texts;
    }
    // Every data row shown belongs to the item whose texts it shows.
    void ExpectRowsShowTheirItems() const
    {
        for (int r = Grid()->FixedRows(); r < Grid()->RowCount(); ++r) {
            const int item = Edit->ItemOfRow(r);
            // The range is checked first because the index is used on Items below. A failing
            // ASSERT leaves only this helper; the calling test carries on with its next statement.
            ASSERT_GE(item, 0) << "row " << r;
            ASSERT_LT(item, Edit->Items()->Count()) << "row " << r;
            EXPECT_EQ(Grid()->Cells(0, r), Edit->Items()->Items(item)->TextAt(0)) << "row " << r;
            EXPECT_EQ(Grid()->Cells(1, r), Edit->Items()->Items(item)->TextAt(1)) << "row " << r;
        }
    }

    // Lives in the base fixture, so it is built before and destroyed after the Timers of the
    // derived fixture, which are constructed from it.
    TStillClock Clock;
    TForm *Form = nullptr;
    TCustomLoomGridDropDown *Edit = nullptr;
    // Starts at 0 for each test, but SetUp does not reset it, so a test that calls SetUp again
    // itself keeps the old count.
    int Selects = 0;
};

TEST_F(GridDropDown, TheTableHasOneHeaderRowAndRowSelection)
{
    griddropdown::TLoomColGrid *g = Grid();
    ASSERT_NE(g, nullptr);
    // The row arithmetic in the other tests rests on these two numbers: one fixed row puts item i
    // in row i + 1, and no fixed column makes table column and text index the same.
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
    // The third column comes after the items were given two texts each, so no item has a text for
    // it. EndUpdate then has to bring both the new column and the ragged item into the table.
    Edit->Columns()->Add()->SetHeader(QStringLiteral("C2"));
    Edit->EndUpdate();
    Edit->ShowDropDown();
    griddropdown::TLoomColGrid *g = Grid();
    // Four items and the header make five rows. Row 3 holds item 2, hence "row 2", and row 4 holds
    // Cherry, which has a single text and so nothing in column 1.
    ASSERT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("C0"));
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(g->Cells(1, 3), QStringLiteral("row 2"));
    EXPECT_EQ(g->Cells(1, 4), QString()) << "missing texts are empty cells";
    EXPECT_EQ(g->Cells(2, 1), QString());
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g->ItemOfRowObject(r), r - 1);
}

TEST_F(GridDropDown, LoadingRebuildsTheLookupListAndTheRows)
{
    // The using lines inherit the constructors and make Loaded public, so the test can call it
    // directly.
    struct Probe : TCustomLoomGridDropDown
    {
        using TCustomLoomGridDropDown::TCustomLoomGridDropDown;
        using TCustomLoomGridDropDown::Loaded;
    };
    auto *probe = new Probe(Form);
    probe->SetParent(Form);
    probe->Columns()->Add()->SetHeader(QStringLiteral("Name"));
    probe->Items()->AddTexts({QStringLiteral("Apple")});
    probe->Items()->AddTexts({QStringLiteral("Banana")});
    EXPECT_EQ(probe->LookupList().Count(), 0) << "stale until loaded or EndUpdate";
    // The pop-up is never opened here: Loaded alone has to build the lookup list and fill the
    // rows, which puts Banana, item 1, in row 2.
    probe->Loaded();
    EXPECT_EQ(probe->LookupList().Count(), 2);
    EXPECT_EQ(probe->Grid()->Cells(0, 2), QStringLiteral("Banana"));
    EXPECT_EQ(probe->ItemOfRow(2), 1);
}

TEST_F(GridDropDown, TypingCompletesFromTheLookupColumn)
{
    Fill({"Apple", "apricot", "Banana"});
    Key(QChar(u'a'));
    Key(QChar(u'p'));
    // "ap" finds Apple first when case is ignored. The typed letters take the item's capital, and
    // the added "ple" stays selected so that the next key replaces it.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apple")) << "released: the item's own text";
    EXPECT_EQ(Edit->Widget()->selectedText(), QStringLiteral("ple"));
    EXPECT_EQ(Edit->ItemIndex(), 0);
    // The x overwrites the selected "ple", giving "Apx". Nothing starts with that, so no
    // completion is added.
    Key(QChar(u'x'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Apx")) << "no match: cut back to what was typed";

    // Clears the edit, so the next two keys form a new entry instead of going on from "Apx".
    Edit->SetItemIndex(-1);
    // With case respected, "ap" passes over "Apple" and finds "apricot", item 1. The rule is set
    // through SetMatchCase here and through SetCaseSensitive in the next test, with the same
    // effect on the search.
    Edit->SetMatchCase(true);
    Key(QChar(u'a'));
    Key(QChar(u'p'));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

TEST_F(GridDropDown, LookupTextFollowsTheCaseRule)
{
    Fill({"Apple", "apricot", "Banana"});
    // Neither an item index nor the -1 that means no match, so a first call that left the variable
    // alone would be noticed.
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
    // Padding to two digits gives "item 00" to "item 14", so the last index is 14.
    for (int i = 0; i < 15; ++i)
        Edit->Items()->AddTexts({QStringLiteral("item %1").arg(i, 2, 10, QChar(u'0'))});
    Edit->EndUpdate();
    Press(Edit, VK_DOWN);
    EXPECT_EQ(Edit->ItemIndex(), 0);
    // Each step starts from the index the step before left, so the order counts. Page Down adds 10
    // and stops at the last item: 0, 10, then 14 instead of 20. Page Up goes 14, 4, then 0 instead
    // of -6. End leaves the index at 0, because in this style the text can be typed in and the key
    // is not used for stepping.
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
    // 15 is one past the last index and must leave the choice alone, while -1 is a valid value
    // that means no item and empties the edit.
    Edit->SetItemIndex(15);
    EXPECT_EQ(Edit->ItemIndex(), 14) << "past the items: ignored";
    Edit->SetItemIndex(-1);
    EXPECT_EQ(Edit->RawText(), QString());
}

TEST_F(GridDropDown, HeightsAndWidthsOfThePopUp)
{
    // Makes AdjustDropDownHeight public for a direct call; it changes the height passed to it in
    // place.
    struct Probe : TCustomLoomGridDropDown
    {
        using TCustomLoomGridDropDown::TCustomLoomGridDropDown;
        using TCustomLoomGridDropDown::AdjustDropDownHeight;
    };
    auto *probe = new Probe(Form);
    probe->SetParent(Form);
    // With header and footer hidden, their heights do not enter into the expected number.
    probe->DropDownHeader()->SetVisible(false);
    probe->DropDownFooter()->SetVisible(false);
    int h = 200;
    probe->AdjustDropDownHeight(h);
    EXPECT_EQ(h, 185);
    // Widths grow in proportion: 50, 50, 100 become 75, 75, 150. Equal columns may end up one
    // apart, the last taking the remainder, as in 51, 51, 52. The sums, 154 of 157 and 300 of 302,
    // stay within the width given.
    EXPECT_EQ(SpreadColumnWidths({20, 20, 20}, 157), (std::vector<int>{51, 51, 52}));
    EXPECT_EQ(SpreadColumnWidths({50, 50, 100}, 302), (std::vector<int>{75, 75, 150}));
    // The fourth argument is the row height. With 22 the height shrinks from 200 to 181; with 0
    // there is nothing to divide by, and the height comes back unchanged.
    EXPECT_EQ(SnapDropDownHeight(200, 0, 25, 22, 0), 181);
    EXPECT_EQ(SnapDropDownHeight(200, 0, 25, 0, 4), 200) << "no row height: no division";
}

TEST_F(GridDropDown, TypingInTheOpenTableFindsTheRow)
{
    std::vector<const char *> names = {"Apple", "apricot", "Banana"};
    // Thirty items go in front, so the row searched for lies far below the first page and finding
    // it has to scroll the table.
    for (int i = 0; i < 30; ++i)
        Edit->Items()->AddTexts({QStringLiteral("Zed %1").arg(i)});
    Fill({"Apple", "apricot", "Banana"}, 1);
    Edit->SetItemIndex(0);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    GridChar(QChar(u'b'));
    // Banana is item 30 + 2 = 32 and so stands in row 33.
    EXPECT_EQ(Grid()->Row(), 33);
    // The row found goes to the top unless that would leave space below the last row. There are 34
    // rows, so with 10 visible, for example, the top row would be 34 - 10 = 24 and not 33.
    EXPECT_EQ(Grid()->TopRow(), std::min(33, Grid()->RowCount() - Grid()->VisibleRowCount()));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Banana"));
    EXPECT_TRUE(Edit->DroppedDown());
    Press(Grid(), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 32);
    // The search already moved the edit to Banana, and that move must not have been reported as a
    // choice.
    EXPECT_EQ(Selects, 1) << "Enter chooses once";
}

// In a list that takes only its items, a key that makes the typed entry
// match nothing starts a new search with that key alone: "a" finds Apple,
// then "b" finds Banana (not nothing), and the search goes on from "b".
// A list that can be typed in keeps the current row instead.
TEST_F(GridDropDown, AListOnlyTableStartsANewSearchWithAKeyThatEndsTheMatch)
{
    Fill({"Apple", "apricot", "Banana", "Blueberry", "Cherry"}, 1);
    // A table that may be typed in: the failed search keeps Apple.
    ASSERT_EQ(Edit->Style(), dsDropDown);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    Type("ab");
    EXPECT_EQ(Edit->ItemIndex(), 0);
    EXPECT_EQ(Grid()->Row(), Grid()->FixedRows());
    // The true cancels the opening, so the search above leaves no choice behind for the second
    // half.
    Edit->HideDropDown(true);

    Edit->SetStyle(dsDropDownList);
    Edit->SetItemIndex(-1);
    Edit->ShowDropDown();
    ASSERT_TRUE(Edit->DroppedDown());
    struct Step
    {
        char key;
        int item;
        const char *text;
    };
    // The entry grows key by key: "a" finds Apple; "ab" fails, so "b" alone finds Banana; "bl"
    // finds Blueberry; "blc" fails and "c" finds Cherry; "ch" still fits Cherry. At the end "chx"
    // fails, and so does "x" alone, so the current row stays where it is.
    const Step steps[] = {{'a', 0, "Apple"}, {'b', 2, "Banana"}, {'l', 3, "Blueberry"}, {'c', 4, "Cherry"},
                          {'h', 4, "Cherry"}, {'x', 4, "Cherry"}};
    for (const Step &s : steps) {
        GridChar(QChar(char16_t(s.key)));
        EXPECT_EQ(Edit->ItemIndex(), s.item) << s.key;
        EXPECT_EQ(Grid()->Row(), Grid()->FixedRows() + s.item) << s.key;
        EXPECT_EQ(Edit->RawText(), QString::fromLatin1(s.text)) << s.key;
    }
    Press(Grid(), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 4);

    // Closed, the keys typed on the edit search the same way.
    Edit->SetItemIndex(-1);
    Key(QChar(u'a'));
    EXPECT_EQ(Edit->ItemIndex(), 0);
    // "ab" matches nothing, so the search starts again with "b" and reaches Banana, item 2.
    Key(QChar(u'b'));
    EXPECT_EQ(Edit->ItemIndex(), 2);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Banana"));

}

TEST_F(GridDropDown, NarrowDownFiltersTheRows)
{
    Fill({"Apple", "apricot", "Banana", "Grape"});
    // Narrowing keeps the rows that contain the typed text anywhere, while the incremental lookup
    // of the other tests matches the start.
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    GridChar(QChar(u'a'));
    EXPECT_EQ(Grid()->RowCount(), 1 + 4) << "every lookup text holds an a";
    GridChar(QChar(u'p'));
    // "ap" is in Apple, apricot and Grape but not in Banana; with the header that makes four rows.
    ASSERT_EQ(Grid()->RowCount(), 1 + 3);
    EXPECT_EQ(Grid()->Cells(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(Grid()->Cells(0, 3), QStringLiteral("Grape"));
    EXPECT_EQ(Grid()->Row(), 1);
    GridChar(QChar(u'r'));
    ASSERT_EQ(Grid()->RowCount(), 1 + 1);
    // By its place, row 1 would mean item 0. The row has to carry its item along, or Enter would
    // choose Apple.
    EXPECT_EQ(Grid()->ItemOfRowObject(1), 1) << "apricot keeps its item";
    Press(Grid(), VK_RETURN);
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));

    // lmNone: typing does nothing.
    Edit->SetLookupMethod(lmNone);
    Edit->ShowDropDown();
    // Taken after the opening, because the opening itself sets the current row.
    const int row = Grid()->Row();
    GridChar(QChar(u'b'));
    EXPECT_EQ(Grid()->Row(), row);
}

TEST_F(GridDropDown, NarrowDownFiltersRowsTheCallerPutIntoTheTable)
{
    // The rows now belong to the caller and no items are added, so filter and completion have only
    // the table's cells to work with.
    Edit->SetUseItems(false);
    Edit->SetLookupMethod(lmNarrowDown);
    griddropdown::TLoomColGrid *g = Grid();
    g->SetColCount(2);
    g->SetRowCount(5);
    const char *rows[][2] = {{"1", "Apple"}, {"2", "apricot"}, {"3", "Banana"}, {"4", "GRAPE"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            g->SetCells(c, r + 1, QString::fromUtf8(rows[r][c]));
    struct Case
    {
        int LookupColumn;
        const char *Typed;
        QStringList Remaining; // column 0 of the rows left
    };
    // The lookup column's text contains the typed text in any letter case;
    // without a lookup column the whole row is searched.
    const Case cases[] = {
        {1, "ap", {"1", "2", "4"}},
        {1, "APE", {"4"}},
        {0, "3", {"3"}},
        {-1, "an", {"3"}},
        {-1, "4", {"4"}},
        {1, "zz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        // The cases share one table, so the rows hidden by the case before have to come back
        // before this one starts.
        g->RemoveAllFilters();
        Edit->SetLookupColumn(c.LookupColumn);
        Edit->ShowDropDown();
        ASSERT_EQ(Shown(), (QStringList{"1", "2", "3", "4"}));
        Press(g, VK_HOME); // a move in the table starts a new lookup
        Type(c.Typed);
        EXPECT_EQ(Shown(), c.Remaining);
        EXPECT_EQ(g->FixedRows(), 1) << "the header stays";
        // After "zz" no data row is left, so there is no current row or completion to check.
        if (!c.Remaining.isEmpty()) {
            EXPECT_EQ(g->Row(), 1);
            // Without a lookup column the edit shows no value.
            const QString first = c.LookupColumn >= 0 ? g->Cells(c.LookupColumn, 1) : QString();
            EXPECT_EQ(Edit->RawText(), first) << "the first row left completes the edit";
        }
        Edit->HideDropDown(true);
    }

    // Enter takes the row shown, counted among the rows left.
    g->RemoveAllFilters();
    Edit->SetLookupColumn(1);
    Edit->ShowDropDown();
    Press(g, VK_HOME);
    Type("ap");
    // "ap" leaves Apple, apricot and GRAPE in rows 1 to 3. Down goes to row 2, and less the header
    // row that gives index 1.
    Press(g, VK_DOWN);
    Press(g, VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->RawText(), QStringLiteral("apricot"));
    EXPECT_EQ(Edit->ItemIndex(), 1);
}

TEST_F(GridDropDown, RowsKeepTheirItemsThroughNarrowingAndSorting)
{
    Fill({"Cherry", "Apple", "Banana", "apricot", "Grape", "Papaya", "Pear", "Plum"});
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    Grid()->Sort(0, sdDescending);
    ExpectRowsShowTheirItems();
    const QStringList sorted = Shown();
    // Works out the expected rows by filtering the whole sorted list, so the comparison covers the
    // order of the rows as well as which ones remain.
    auto holding = [&sorted](const char *part) {
        QStringList kept;
        for (const QString &t : sorted)
            if (t.contains(QLatin1String(part), Qt::CaseInsensitive))
                kept << t;
        return kept;
    };
    Type("a");
    const QStringList afterA = Shown();
    EXPECT_EQ(afterA, holding("a")) << "the sorted order is kept";
    ExpectRowsShowTheirItems();
    Type("p");
    EXPECT_EQ(Shown(), holding("ap"));
    // Apple, apricot, Grape and Papaya contain "ap"; Pear has both letters, but not next to each
    // other in that order.
    EXPECT_EQ(Shown().size(), 4);
    ExpectRowsShowTheirItems();
    // Sorting while narrowed, then stepping back one level.
    Grid()->Sort(0, sdAscending);
    ExpectRowsShowTheirItems();
    // "a" is a wider filter than the "ap" in force, so rows already hidden must return: from four
    // back to six. Only the number is compared, because the sort in between has changed the order.
    Grid()->NarrowDown(QStringLiteral("a"), 0);
    EXPECT_EQ(Shown().size(), afterA.size());
    ExpectRowsShowTheirItems();
    Grid()->RemoveAllFilters();
    EXPECT_EQ(Grid()->RowCount(), 1 + 8);
    ExpectRowsShowTheirItems();

    // Choosing in a narrowed table takes the item of the row, not its place.
    Edit->HideDropDown(true);
    Edit->ShowDropDown();
    Press(Grid(), VK_HOME); // a move in the table starts a new lookup
    // Only Pear contains "ea". It stands in row 1, whose place would give item 0, while its real
    // index is 6.
    Type("ea");
    ASSERT_EQ(Shown(), (QStringList{"Pear"}));
    Press(Grid(), VK_RETURN);
    EXPECT_EQ(Edit->ItemIndex(), 6);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Pear"));
}

// The narrowing removed from outside (as re-entering the edit does) and a
// new lookup: the first letter typed narrows the table again, even when it
// is the start of the text narrowed before.
TEST_F(GridDropDown, NarrowingAgainAfterTheFiltersWereRemoved)
{
    Fill({"kalo", "milo", "kilo", "Kami"});
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    Type("ka");
    ASSERT_EQ(Shown(), (QStringList{"kalo", "Kami"}));
    Grid()->RemoveAllFilters();
    Press(Grid(), VK_HOME); // a move in the table starts a new lookup
    ASSERT_EQ(Shown().size(), 4);
    Type("k");
    // The return of kilo shows that "k" was tried on all four rows and not just on the two that
    // "ka" had left; milo has no k and stays out.
    EXPECT_EQ(Shown(), (QStringList{"kalo", "kilo", "Kami"}));
    ExpectRowsShowTheirItems();
    Type("i");
    EXPECT_EQ(Shown(), (QStringList{"kilo"}));
    ExpectRowsShowTheirItems();
}

TEST_F(GridDropDown, ClosingANarrowedTableTakesTheItemOfTheRowShown)
{
    Fill({"Date", "Apple", "Banana", "Cherry"});
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    // With nothing chosen the table opens on row 1, so two steps down reach row 3, which is
    // Banana, item 2.
    Press(Grid(), VK_DOWN);
    Press(Grid(), VK_DOWN);
    ASSERT_EQ(Edit->ItemIndex(), 2);
    Type("d"); // the current row is now the only one left
    ASSERT_EQ(Shown(), (QStringList{"Date"}));
    // Closed without Enter and without cancelling (the focus went elsewhere).
    Edit->HideDropDown(false);
    EXPECT_EQ(Edit->ItemIndex(), 0);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("Date"));
}

TEST_F(GridDropDown, ReopeningANarrowedTableShowsEveryItemOnce)
{
    Fill({"Apple", "Banana", "Cherry"});
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    Type("b");
    Press(Grid(), VK_RETURN);
    ASSERT_FALSE(Edit->DroppedDown());
    ASSERT_EQ(Edit->ItemIndex(), 1);
    // The focus never left the edit, so nothing removed the narrowing before
    // the next opening reloads the rows.
    Edit->ShowDropDown();
    EXPECT_EQ(Shown(), (QStringList{"Apple", "Banana", "Cherry"}));
    EXPECT_EQ(Grid()->Row(), 2) << "the chosen item is current";
    // The reload has already written every item. If the rows hidden by "b" were still kept aside,
    // removing the filter would add Apple and Cherry a second time.
    Grid()->RemoveAllFilters();
    EXPECT_EQ(Shown(), (QStringList{"Apple", "Banana", "Cherry"})) << "no hidden row comes back twice";
    ExpectRowsShowTheirItems();
}

// Whatever changed between two openings, the table shows the items as they
// are now: the items, their texts, the columns, or the table's own cells.
TEST_F(GridDropDown, EveryChangeBetweenOpeningsShowsInTheNextOne)
{
    struct Case
    {
        const char *name;
        // Gets both the drop-down and its table, since some changes go through the items or
        // columns and others straight to the cells.
        std::function<void(TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g)> change;
    };
    const std::vector<Case> cases = {
        {"an item added", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->AddTexts({QStringLiteral("Elder"), QStringLiteral("e")}); }},
        {"an item inserted", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->Insert(1)->Text()->Add(QStringLiteral("Fig")); }},
        {"an item deleted", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->Delete(0); }},
        {"an item moved", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->Items(2)->SetIndex(0); }},
        {"the items cleared and refilled",
         [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) {
             e.Items()->Clear();
             for (const char *x : {"Kiwi", "Lime", "Mango"})
                 e.Items()->AddTexts({QString::fromLatin1(x), QStringLiteral("new")});
         }},
        {"the items cleared and refilled inside an update",
         [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) {
             e.Items()->BeginUpdate();
             e.Items()->Clear();
             for (const char *x : {"Kiwi", "Lime", "Mango"})
                 e.Items()->AddTexts({QString::fromLatin1(x), QStringLiteral("new")});
             e.Items()->EndUpdate();
         }},
        {"other items assigned",
         [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) {
             // This list is gone when the lambda returns, but the items are read again afterwards,
             // so the drop-down has to hold items of its own.
             TDropDownItems other;
             other.AddTexts({QStringLiteral("x")});
             other.AddTexts({QStringLiteral("y")});
             e.SetItems(other);
         }},
        {"a text of an item rewritten", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->Items(1)->Text()->Put(0, QStringLiteral("Blueberry")); }},
        {"a text of an item rewritten inside its update",
         [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) {
             TStringList *texts = e.Items()->Items(1)->Text();
             texts->BeginUpdate();
             texts->Put(1, QStringLiteral("second"));
             texts->EndUpdate();
         }},
        {"the texts of an item assigned",
         [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) {
             TStringList texts;
             texts.Add(QStringLiteral("Quince"));
             e.Items()->Items(0)->SetText(texts);
         }},
        {"a second text cleared", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Items()->Items(2)->Text()->Delete(1); }},
        {"a column added", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Columns()->Add()->SetHeader(QStringLiteral("C2")); }},
        {"a header renamed", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { e.Columns()->Items(0)->SetHeader(QStringLiteral("Fruit")); }},
        {"the table sorted", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { g.Sort(0, sdDescending); }},
        {"the table narrowed", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { g.NarrowDown(QStringLiteral("an"), 0); }},
        {"a cell of the table edited", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { g.SetCells(0, 2, QStringLiteral("typed")); }},
        {"rows of the table moved", [](TCustomLoomGridDropDown &e, griddropdown::TLoomColGrid &g) { g.MoveRow(1, 3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new form, so no change carries over to the next. TearDown has to come
        // first, because SetUp overwrites the Form pointer without deleting the old form.
        TearDown();
        SetUp();
        Fill({"Apple", "Banana", "Cherry"});
        Edit->ShowDropDown();
        ASSERT_EQ(Shown(), (QStringList{"Apple", "Banana", "Cherry"}));
        // The start of the name decides when the change runs: names beginning with "the table", "a
        // cell" or "rows" run while the pop-up is open, the others after it has closed. Renaming a
        // case can therefore change what it tests.
        const bool whileOpen = std::string_view(c.name).starts_with("the table") ||
                               std::string_view(c.name).starts_with("a cell") ||
                               std::string_view(c.name).starts_with("rows");
        if (!whileOpen)
            Edit->HideDropDown(true);
        c.change(*Edit, *Grid());
        if (whileOpen)
            Edit->HideDropDown(true);
        Edit->EndUpdate();
        Edit->ShowDropDown();
        // The expected cells are read from the items and columns as they are after the change, so
        // one set of checks fits every case. A sorted, narrowed or edited table must therefore
        // come back in item order with the items' texts.
        const TDropDownItems &items = *Edit->Items();
        ASSERT_EQ(Grid()->RowCount(), Grid()->FixedRows() + items.Count());
        for (int col = 0; col < Edit->Columns()->Count(); ++col) {
            EXPECT_EQ(Grid()->Cells(col, 0), Edit->Columns()->Items(col)->Header()) << "column " << col;
            QStringList expected;
            for (int i = 0; i < items.Count(); ++i)
                expected << items.Items(i)->TextAt(col);
            EXPECT_EQ(Shown(col), expected) << "column " << col;
        }
        ExpectRowsShowTheirItems();
        Edit->HideDropDown(true);
    }
}

// An opening after one that changed nothing keeps the cells it has: the
// reload of every item was most of the time an opening took.
TEST_F(GridDropDown, ReopeningUnchangedItemsWritesNoCell)
{
    Fill({"Apple", "Banana", "Cherry"});
    Edit->ShowDropDown();
    Edit->HideDropDown(true);
    // An equal number after the second opening means no cell was written in between. The first
    // opening is needed beforehand, because it may still have to fill the table.
    const std::uint64_t cells = Grid()->CellsGeneration();
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->CellsGeneration(), cells);
    EXPECT_EQ(Shown(), (QStringList{"Apple", "Banana", "Cherry"}));
    ExpectRowsShowTheirItems();
}

// Each opening gives the rows the drop-down's row height and the header its
// own, whatever the last opening left (a row sized with the mouse).
TEST_F(GridDropDown, EachOpeningGivesTheRowsTheirHeightsAgain)
{
    Fill({"Apple", "Banana", "Cherry"});
    Edit->SetRowSizing(true);
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->RowHeights(0), Edit->HeaderHeight());
    EXPECT_EQ(Grid()->RowHeights(2), Edit->DropDownRowHeight());
    // Stands in for dragging the row's edge with the mouse. The 50 must be gone at the next
    // opening.
    Grid()->SetRowHeights(2, 50);
    Edit->HideDropDown(true);
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->RowHeights(2), Edit->DropDownRowHeight());
    EXPECT_EQ(Grid()->RowHeights(0), Edit->HeaderHeight());
    Edit->HideDropDown(true);
    Edit->SetDropDownRowHeight(30);
    Edit->SetHeaderHeight(28);
    Edit->ShowDropDown();
    for (int r = 1; r < Grid()->RowCount(); ++r)
        EXPECT_EQ(Grid()->RowHeights(r), 30) << "row " << r;
    EXPECT_EQ(Grid()->RowHeights(0), 28);
}

// Needs no form or pop-up: the plain string grid supplies the expected result, and the drop-down's
// table gets the same texts and the same calls.
TEST(GridDropDownNarrowing, TheTablesRuleHoldsForEveryText)
{
    // The drop-down's table answers the common narrowing shape itself; the
    // rows it keeps must be those the plain table keeps.
    const QStringList texts = {QStringLiteral("Apple"),       QStringLiteral("  apple pie "),
                               QStringLiteral("APPLESAUCE"),  QString::fromUtf8("Äpfel"),
                               QString::fromUtf8("crab äpple"), QStringLiteral("|\0A\0P"),
                               QStringLiteral("a\tp"),        QStringLiteral("ap*"),
                               QString(),                     QStringLiteral("x1y"),
                               QString::fromUtf8("straße"),   QStringLiteral("AP AP"),
                               QStringLiteral("aaP"),         QStringLiteral("xpA"),
                               QStringLiteral("1aP")};
    const QStringList needles = {QStringLiteral("ap"),  QStringLiteral("AP"),  QStringLiteral("pple"),
                                 QString::fromUtf8("äp"), QStringLiteral("1"),   QStringLiteral("ss"),
                                 QStringLiteral("p*"),  QStringLiteral("a p"), QStringLiteral("=ap"),
                                 QStringLiteral("p a")};
    auto fill = [&](TLoomStringGrid &g) {
        g.SetColCount(1);
        // Fixed rows go to 0 before the row count is set and back to 1 afterwards, so the header
        // never takes up all the rows, whatever counts the grid began with.
        g.SetFixedRows(0);
        g.SetRowCount(1 + int(texts.size()));
        g.SetFixedRows(1);
        for (int r = 0; r < texts.size(); ++r)
            g.SetCells(0, r + 1, texts[r]);
    };
    auto left = [](TLoomStringGrid &g) {
        QStringList shown;
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            shown << g.Cells(0, r);
        return shown;
    };
    for (const QString &needle : needles) {
        SCOPED_TRACE(needle.toStdString());
        // New grids for every needle, so narrowing by one cannot affect the next.
        TLoomStringGrid plain(nullptr);
        griddropdown::TLoomColGrid table(nullptr);
        fill(plain);
        fill(table);
        // The first step and the incremental one build the condition apart.
        for (int n = 1; n <= needle.size(); ++n) {
            plain.NarrowDown(needle.left(n), 0);
            table.NarrowDown(needle.left(n), 0);
            EXPECT_EQ(left(table), left(plain)) << n;
        }
    }
}

TEST_F(GridDropDown, EscapeRestoresTheItemOfTheOpening)
{
    Fill({"Apple", "apricot", "Banana"});
    Edit->SetItemIndex(1);
    Edit->ShowDropDown();
    Press(Grid(), VK_DOWN);
    // Moving in the table already changes the edit, so Escape has to put back the item of the
    // opening and cannot simply close.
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
    // The high word carries the wheel movement, and -120 is one notch towards the user. The table
    // may move, but the move must not be marked as a choice, or the wheel would choose an item and
    // close the pop-up.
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
    // The swap puts Banana, item 2, in row 1 and Cherry in row 3. The current row has to follow
    // Banana from 3 to 1 while ItemIndex stays 2, since sorting the rows does not reorder the
    // items.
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
    // The lambda holds a reference to a local variable, so it may only be called before the test
    // body ends.
    Edit->OnGridButtonClick = [this, &blockedDuringHandler](TObject *, int, int) {
        blockedDuringHandler = Edit->DropDownForm()->BlockActivate;
        // What a modal dialog does to the pop-up: it takes the activation.
        Edit->DropDownForm()->ActivationLost(nullptr);
    };
    // The table's own event must already be set by the drop-down, because that is the way the
    // click gets to OnGridButtonClick and the activation is blocked around it.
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
    // Marks the selection as a choice, and calling OnSelect then stands in for the click. In an
    // editable table the choice is reported once, but the pop-up stays open.
    Grid()->SetConfirmSelection(true);
    Grid()->OnSelect(Grid());
    EXPECT_TRUE(Edit->DroppedDown());
    EXPECT_EQ(Selects, 1);
}

// A long list: the first opening writes the rows it shows, the others take
// their item's texts when something first reaches them, or while the
// program is idle (the timers here fire only when moved on).
class GridDropDownLong : public GridDropDown
{
protected:
    // Five padded digits make the order of the texts the same as the order of the numbers, which
    // the sorting test relies on.
    static QString Name(int i) { return QStringLiteral("item %1").arg(i, 5, 10, QChar(u'0')); }
    void FillLong()
    {
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Name"));
        Edit->Columns()->Add()->SetHeader(QStringLiteral("Code"));
        // The second text, i * 7, differs from the name, so a cell of column 1 shows by itself
        // whether the right item was loaded.
        for (int i = 0; i < kItems; ++i)
            Edit->Items()->AddTexts({Name(i), QString::number(i * 7)});
        Edit->EndUpdate();
    }
    // The end is not included, and the sign of the step chooses the comparison: Names(2999, -1,
    // -1) runs down to item 0. A step of 0 must not be passed, as the loop might never end.
    QStringList Names(int from, int to, int step = 1) const
    {
        QStringList names;
        for (int i = from; step > 0 ? i < to : i > to; i += step)
            names << Name(i);
        return names;
    }
    static constexpr int kItems = 3000;
    TStepTimers Timers{Clock};
};

TEST_F(GridDropDownLong, TheFirstOpeningLeavesTheRowsOutOfViewForLater)
{
    FillLong();
    Edit->ShowDropDown();
    ASSERT_EQ(Grid()->RowCount(), 1 + kItems);
    // Fewer than 100 of the 3000 rows may have been written by the opening.
    EXPECT_GT(Grid()->RowsToLoad(), kItems - 100) << "the opening copied rows nobody sees";
    for (int r = Grid()->TopRow(); r < Grid()->TopRow() + Grid()->VisibleRowCount(); ++r)
        EXPECT_EQ(Grid()->Cells(0, r), Name(r - 1)) << "row " << r;
    // A row reached early and closing: the next opening keeps what is in.
    EXPECT_EQ(Grid()->Cells(1, 1500), QString::number(1499 * 7));
    // Taken only after the reads above, because reading a cell loads its row and lowers the
    // number. Row 1500, for instance, came in through the check of its code.
    const int waiting = Grid()->RowsToLoad();
    const std::uint64_t cells = Grid()->CellsGeneration();
    Edit->HideDropDown(true);
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->RowsToLoad(), waiting);
    EXPECT_EQ(Grid()->CellsGeneration(), cells);
    // Idle time loads the rest in slices.
    Timers.Advance(1000);
    // Has to be checked before Shown, which reads every row and would load whatever the timers had
    // left.
    EXPECT_EQ(Grid()->RowsToLoad(), 0);
    EXPECT_EQ(Shown(), Names(0, kItems));
    ExpectRowsShowTheirItems();
}

TEST_F(GridDropDownLong, ChoosingFarRowsBeforeTheyAreLoaded)
{
    FillLong();
    // Item 2500 stands in row 2501, far from the first page, so the opening must load the rows
    // around the chosen item and not just the top of the list.
    Edit->SetItemIndex(2500);
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->Row(), 2501);
    EXPECT_EQ(Grid()->Cells(0, Grid()->Row()), Name(2500));
    Press(Grid(), VK_END);
    // The last row was never in view, yet the edit has to show its text at once. Escape then
    // returns to 2500, the item at the opening.
    EXPECT_EQ(Edit->ItemIndex(), kItems - 1);
    EXPECT_EQ(Edit->RawText(), Name(kItems - 1));
    Press(Grid(), VK_ESCAPE);
    EXPECT_EQ(Edit->ItemIndex(), 2500);
    EXPECT_EQ(Edit->RawText(), Name(2500));
    Edit->ShowDropDown();
    Press(Grid(), VK_UP);
    Press(Grid(), VK_RETURN);
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_EQ(Edit->ItemIndex(), 2499);
    EXPECT_EQ(Edit->RawText(), Name(2499));
}

TEST_F(GridDropDownLong, SortingBeforeTheRowsAreLoadedKeepsTheChosenItem)
{
    FillLong();
    Edit->SetItemIndex(10);
    Edit->ShowDropDown();
    // Makes sure rows are still waiting; otherwise the sort would run on a fully loaded table and
    // the test would show nothing.
    ASSERT_GT(Grid()->RowsToLoad(), 0);
    Grid()->Sort(0, sdDescending);
    EXPECT_EQ(Shown(), Names(kItems - 1, -1, -1));
    ExpectRowsShowTheirItems();
    // In descending order item i stands in row 3000 - i, so item 10 has moved from row 11 to row
    // 2990, and the current row must have gone with it.
    EXPECT_EQ(Edit->ItemOfRow(Grid()->Row()), 10);
    Press(Grid(), VK_RETURN);
    EXPECT_EQ(Edit->ItemIndex(), 10);
}

TEST_F(GridDropDownLong, NarrowingBeforeTheRowsAreLoaded)
{
    FillLong();
    Edit->SetLookupMethod(lmNarrowDown);
    Edit->ShowDropDown();
    ASSERT_GT(Grid()->RowsToLoad(), 0);
    Type("0299");
    // "0299" is in 00299 and in 02990 to 02999, eleven names in all, nearly all in rows not loaded
    // when typing began. Down from the first goes to item 2990.
    EXPECT_EQ(Shown(), QStringList{Name(299)} + Names(2990, 3000));
    ExpectRowsShowTheirItems();
    Press(Grid(), VK_DOWN);
    Press(Grid(), VK_RETURN);
    EXPECT_EQ(Edit->ItemIndex(), 2990);
    EXPECT_EQ(Edit->RawText(), Name(2990));
}

// Items deleted while the open table still waits for their rows: the rows
// past the last item show nothing, and the next opening shows the items.
TEST_F(GridDropDownLong, ItemsGoneBeforeTheirRowsWereLoaded)
{
    FillLong();
    Edit->ShowDropDown();
    // Deleting from the end keeps the indexes still to be deleted valid and leaves items 0 to 99.
    for (int i = kItems - 1; i >= 100; --i)
        Edit->Items()->Delete(i);
    EXPECT_EQ(Grid()->Cells(0, 50), Name(49));
    // Row 2000 belonged to item 1999, which no longer exists. The late load has to check the item
    // count and leave the cell empty.
    EXPECT_EQ(Grid()->Cells(0, 2000), QString());
    Edit->HideDropDown(true);
    Edit->EndUpdate();
    Edit->ShowDropDown();
    EXPECT_EQ(Shown(), Names(0, 100));
    ExpectRowsShowTheirItems();
    // The drop-down goes while its table still waits for rows.
    Edit->Items()->AddTexts({Name(100)});
    Edit->HideDropDown(true);
    Edit->ShowDropDown();
    ASSERT_GT(Grid()->RowsToLoad(), 0);
    delete Edit;
    // The drop-down was deleted ahead of its form, so the pointer must not be used again; TearDown
    // then deletes only the form.
    Edit = nullptr;
    // Moves time past the point where idle loading would go on: a timer left over from the deleted
    // table must not fire into it.
    Timers.Advance(100);
}

TEST_F(GridDropDown, HugeAndRaggedItemsAreSafe)
{
    Edit->Columns()->Add();
    Edit->Columns()->Add();
    Edit->Columns()->Add();
    Edit->Items()->Add();   // no texts at all
    // 1 << 20 is 1,048,576 characters, and the text has to pass through lookup and completion
    // without being cut.
    Edit->Items()->AddTexts({QString(1 << 20, u'x')});
    Edit->EndUpdate();
    int row = -1;
    EXPECT_EQ(Edit->LookupText(QStringLiteral("xx"), row).size(), 1 << 20);
    // Item 0 has no text to compare, so the lookup has to step over it and report index 1.
    EXPECT_EQ(row, 1);
    Key(QChar(u'x'));
    EXPECT_EQ(Edit->ItemIndex(), 1);
    EXPECT_EQ(Edit->RawText().size(), 1 << 20) << "the released key writes the item's own text";
    Edit->ShowDropDown();
    EXPECT_EQ(Grid()->RowCount(), 3);
    EXPECT_EQ(Grid()->Cells(2, 1), QString());
}

} // namespace
