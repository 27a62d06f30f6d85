// The row filter: joins of the condition list, the texts tested, applying
// it as hidden rows that come back unchanged, narrowing down, and the
// choices of the filter drop-down.

#include "../grid/grid_fixture.h"

#include "controls/grid/loom_string_grid.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <thread>

namespace {

// The filter hooks the grid keeps for itself, reachable from the tests.
class TFilterGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    using TLoomStringGrid::BuildFilterList;
    using TLoomStringGrid::FilterCheckSelect;
    using TLoomStringGrid::FilterSelect;
    using TLoomStringGrid::RowPassesFilter;
};

class GridFilterTest : public cgridtest::GridTest<TFilterGrid>
{
protected:
    QStringList Column(int col)
    {
        QStringList out;
        for (int r = Grid->FixedRows(); r < Grid->RowCount(); ++r)
            out << Grid->Cells(col, r);
        return out;
    }
    void Rows(const QList<QStringList> &rows)
    {
        Grid->SetColCount(3);
        Grid->SetRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                Grid->SetCells(c, r + 1, rows[r][c]);
    }
};

TEST_F(GridFilterTest, ConditionsJoinInListOrder)
{
    Rows({{"x", "1", "a"}, {"y", "2", "b"}, {"z", "1", "b"}});
    TFilter *f = Grid->Filter();
    EXPECT_TRUE(Grid->RowPassesFilter(1)); // no conditions
    TFilterData *a = f->Add();
    TFilterData *b = f->Add();
    EXPECT_EQ(a->Operation(), foNONE);
    EXPECT_EQ(b->Operation(), foAND);
    a->SetColumn(1);
    a->SetCondition(QStringLiteral("1"));
    b->SetColumn(2);
    b->SetCondition(QStringLiteral("b"));
    EXPECT_FALSE(Grid->RowPassesFilter(1));
    EXPECT_FALSE(Grid->RowPassesFilter(2));
    EXPECT_TRUE(Grid->RowPassesFilter(3));
    b->SetOperation(foOR);
    EXPECT_TRUE(Grid->RowPassesFilter(1));
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    b->SetOperation(foXOR);
    EXPECT_FALSE(Grid->RowPassesFilter(3));
    // A failing short condition ends the test, whatever follows.
    a->SetOperation(foSHORT);
    b->SetOperation(foOR);
    EXPECT_FALSE(Grid->RowPassesFilter(2));
    int custom = 0;
    Grid->OnCustomFilter = [&](TObject *, int, bool &Allow) {
        ++custom;
        Allow = true;
    };
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    EXPECT_EQ(custom, 1);
}

TEST_F(GridFilterTest, TextsTestedPerCondition)
{
    Rows({{"", "$12", "12$"}, {"", "<b>bold</b>", "  pad  "}});
    TFilterData *d = Grid->Filter()->Add();
    d->SetColumn(1);
    d->SetPrefix(QStringLiteral("$"));
    d->SetCondition(QStringLiteral("12"));
    EXPECT_TRUE(Grid->RowPassesFilter(1));
    d->SetColumn(2); // "12$" keeps its dollar: the prefix is not at the start
    EXPECT_FALSE(Grid->RowPassesFilter(1));
    d->SetSuffix(QStringLiteral("$"));
    EXPECT_TRUE(Grid->RowPassesFilter(1));
    d->SetPrefix(QString());
    d->SetSuffix(QString());
    d->SetCondition(QStringLiteral("pad"));
    EXPECT_TRUE(Grid->RowPassesFilter(2)); // trimmed
    d->SetColumn(1);
    d->SetData(fcStripHTML);
    d->SetCondition(QStringLiteral("bold"));
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    d->SetData(fcRow);
    d->SetCondition(QStringLiteral("PAD"));
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    EXPECT_FALSE(Grid->RowPassesFilter(1));
    d->SetData(fcNormal);
    d->SetMethod(fmLiteral);
    d->SetCondition(QStringLiteral("<b>bold</b>"));
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    d->SetCondition(QStringLiteral("<B>bold</b>"));
    EXPECT_FALSE(Grid->RowPassesFilter(2));
}

// The shown text (the default) is what a condition tests: a merged cell
// shows its area's text, and a display hook's text wins over the stored one.
TEST_F(GridFilterTest, ShownTextsAreTested)
{
    Rows({{"", "alpha", ""}, {"", "beta", ""}, {"", "gamma", ""}});
    TFilterData *d = Grid->Filter()->Add();
    d->SetColumn(1);
    d->SetCondition(QStringLiteral("*lph*"));
    EXPECT_TRUE(Grid->RowPassesFilter(1));
    EXPECT_FALSE(Grid->RowPassesFilter(2));
    Grid->MergeCells(1, 1, 1, 2); // row 2 now shows "alpha"
    EXPECT_TRUE(Grid->RowPassesFilter(2));
    EXPECT_FALSE(Grid->RowPassesFilter(3));
    Grid->OnGetDisplText = [](TObject *, int ACol, int, QString &Value) {
        if (ACol == 1)
            Value = Value.toUpper();
    };
    EXPECT_FALSE(Grid->RowPassesFilter(1));
    d->SetCondition(QStringLiteral("*AMM*"));
    EXPECT_TRUE(Grid->RowPassesFilter(3));
    d->SetData(fcNormal); // the stored text
    EXPECT_FALSE(Grid->RowPassesFilter(3));
}

TEST_F(GridFilterTest, FilteredRowsComeBackUnchanged)
{
    Rows({{"r1", "apple", "1"}, {"r2", "pear", "2"}, {"r3", "apricot", "3"}, {"r4", "plum", "4"}});
    Grid->SetRowHeights(2, 33);
    Grid->SetRowHeights(4, 44);
    Grid->SetColors(2, 2, clRed);
    TFilterData *d = Grid->Filter()->GetColFilter(1);
    EXPECT_TRUE(Grid->Filter()->HasFilter(1));
    d->SetCondition(QStringLiteral("ap*"));
    Grid->SetFilterActive(true);
    EXPECT_EQ(Column(0), (QStringList{"r1", "r3"}));
    EXPECT_EQ(Grid->NumHiddenRows(), 2);
    Grid->RemoveAllFilters();
    EXPECT_FALSE(Grid->FilterActive());
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2", "r3", "r4"}));
    EXPECT_EQ(Column(1), (QStringList{"apple", "pear", "apricot", "plum"}));
    EXPECT_EQ(Grid->RowHeights(2), 33);
    EXPECT_EQ(Grid->RowHeights(4), 44);
    EXPECT_EQ(Grid->Colors(2, 2), clRed);
    EXPECT_EQ(Grid->NumHiddenRows(), 0);
    // Switching on again works from a clean level count.
    Grid->SetFilterActive(true);
    EXPECT_EQ(Column(0), (QStringList{"r1", "r3"}));
    Grid->SetFilterActive(false);
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2", "r3", "r4"}));
}

class TRowTag : public TObject
{
};

// Hidden rows are kept whole: read and written through the real-row
// accessors while hidden, they come back with their objects, cell
// properties and heights; a grid freed with a filter on frees them too.
TEST_F(GridFilterTest, HiddenRowsKeepObjectsAndPropertiesAndStayReachable)
{
    Rows({{"r1", "apple", "1"}, {"r2", "pear", "2"}, {"r3", "apricot", "3"}, {"r4", "plum", "4"}, {"r5", "kiwi"}});
    TRowTag tags[5];
    for (int r = 1; r <= 5; ++r)
        Grid->SetObjects(2, r, &tags[r - 1]);
    Grid->SetColors(1, 2, clRed);
    Grid->SetColors(0, 5, clBlue);
    Grid->SetRowHeights(4, 41);
    // Cells of columns the grid no longer shows are kept by the store; a
    // filtered row keeps them too.
    Grid->SetColCount(6);
    Grid->SetCells(5, 2, QStringLiteral("kept"));
    Grid->SetCells(5, 5, QStringLiteral("kept too"));
    Grid->SetColCount(3);
    Grid->Filter()->GetColFilter(1)->SetCondition(QStringLiteral("ap*"));
    Grid->SetFilterActive(true);
    ASSERT_EQ(Column(0), (QStringList{"r1", "r3"}));
    // Real rows 2 and 4 are hidden: one is only read, the other written.
    EXPECT_EQ(Grid->AllCells(1, 2), QStringLiteral("pear"));
    EXPECT_EQ(Grid->AllObjects(2, 2), &tags[1]);
    Grid->SetAllCells(1, 4, QStringLiteral("plums"));
    Grid->SetFilterActive(false);
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
    EXPECT_EQ(Column(1), (QStringList{"apple", "pear", "apricot", "plums", "kiwi"}));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(Grid->Objects(2, r), &tags[r - 1]) << r;
    EXPECT_EQ(Grid->Colors(1, 2), clRed);
    EXPECT_EQ(Grid->Colors(0, 5), clBlue);
    EXPECT_EQ(Grid->RowHeights(4), 41);
    Grid->SetColCount(6);
    EXPECT_EQ(Grid->Cells(5, 2), QStringLiteral("kept")); // read while hidden
    EXPECT_EQ(Grid->Cells(5, 5), QStringLiteral("kept too"));
    Grid->SetColCount(3);
    // Filtered again and left so: the hidden rows' cell properties go with the grid.
    Grid->SetFilterActive(true);
    EXPECT_EQ(Grid->NumHiddenRows(), 3);
    Form.reset();
}

// A condition that ignores case upper-cases both sides: the letters at the
// ends of the alphabet ("a", "z") change like the others, in texts that are
// plain ASCII and in texts beyond it.
TEST_F(GridFilterTest, ConditionsIgnoringCaseMatchEveryLetter)
{
    Rows({{"r1", "zebra"}, {"r2", "Zulu"}, {"r3", "azure"}, {"r4", "Yak"}, {"r5", "z\u00e4h"},
          {"r6", "apple"}, {"r7", "Ant"}, {"r8", "lazy"}});
    struct Case
    {
        const char *condition;
        bool caseSensitive;
        QStringList shown; // column 0 of the rows the filter keeps
    };
    const Case cases[] = {
        {"Z*", false, {"r1", "r2", "r5"}},
        {"z*", false, {"r1", "r2", "r5"}},
        {"*Z*", false, {"r1", "r2", "r3", "r5", "r8"}},
        {"A*", false, {"r3", "r6", "r7"}},
        {"*A", false, {"r1"}},
        {"Z*", true, {"r2"}},
        {"a*", true, {"r3", "r6"}},
    };
    for (const Case &c : cases) {
        Grid->RemoveAllFilters();
        TFilterData *d = Grid->Filter()->GetColFilter(1);
        d->SetCaseSensitive(c.caseSensitive);
        d->SetCondition(QString::fromUtf8(c.condition));
        Grid->SetFilterActive(true);
        EXPECT_EQ(Column(0), c.shown) << c.condition << " case sensitive " << c.caseSensitive;
    }
}

TEST_F(GridFilterTest, NarrowDownStepsAndStepsBack)
{
    Rows({{"", "a"}, {"", "ab"}, {"", "abc"}, {"", "b"}, {"", "xab c"}});
    Grid->NarrowDown(QStringLiteral("a"), 1);
    EXPECT_EQ(Column(1), (QStringList{"a", "ab", "abc", "xab c"}));
    Grid->NarrowDown(QStringLiteral("ab"), 1);
    EXPECT_EQ(Column(1), (QStringList{"ab", "abc", "xab c"}));
    Grid->NarrowDown(QStringLiteral("abc"), 1);
    EXPECT_EQ(Column(1), (QStringList{"abc"}));
    Grid->NarrowDown(QStringLiteral("ab"), 1);
    EXPECT_EQ(Column(1), (QStringList{"ab", "abc", "xab c"}));
    Grid->NarrowDown(QStringLiteral("ab "), 1);
    EXPECT_EQ(Grid->Filter()->Items(0)->Condition(), QStringLiteral("\"*ab *\""));
    EXPECT_EQ(Column(1), (QStringList{"xab c"}));
    Grid->NarrowDown(QString(), 1);
    EXPECT_EQ(Column(1), (QStringList{"a", "ab", "abc", "b", "xab c"}));
}

// A filter over many rows, applied and removed again and again: every row
// hidden keeps its cells, every row comes back in its place. In one round a
// hidden row is read while the level is hidden, which turns the level's
// block into more entries than one block of the entry pool holds.
TEST_F(GridFilterTest, LargeFiltersKeepEveryCellThroughRepeatedHiding)
{
    constexpr int kRows = 40000;
    Grid->SetColCount(2);
    Grid->SetRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r) {
        Grid->SetCells(0, r, QString::number(r));
        Grid->SetCells(1, r, r % 3 == 0 ? QStringLiteral("keep %1").arg(r) : QStringLiteral("drop %1").arg(r));
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Grid->NarrowDown(QStringLiteral("kee"), 1);
        ASSERT_EQ(Grid->RowCount(), 1 + kRows / 3);
        ASSERT_EQ(Grid->NumHiddenRows(), kRows - kRows / 3);
        if (round == 1) {
            ASSERT_EQ(Grid->AllCells(1, kRows - 2), QStringLiteral("drop %1").arg(kRows - 2));
        }
        for (int r = 1; r < Grid->RowCount(); ++r)
            ASSERT_EQ(Grid->Cells(0, r), QString::number(3 * r)) << r;
        Grid->NarrowDown(QStringLiteral("keep"), 1);
        ASSERT_EQ(Grid->RowCount(), 1 + kRows / 3);
        Grid->RemoveAllFilters();
        ASSERT_EQ(Grid->RowCount(), kRows + 1);
        ASSERT_EQ(Grid->NumHiddenRows(), 0);
        for (int r = 1; r <= kRows; ++r) {
            ASSERT_EQ(Grid->Cells(0, r), QString::number(r)) << r;
            ASSERT_EQ(Grid->Cells(1, r).startsWith(QLatin1String("keep")), r % 3 == 0) << r;
        }
    }
}

// A filter level keeps its rows as one block until something other than the
// levels themselves needs the hidden rows one by one. Through either form,
// and through levels of few and of most rows, the mappings answer alike and
// every row comes back whole (texts, objects, heights) in its place.
TEST_F(GridFilterTest, FilterLevelsAsBlocksOrEntriesGiveTheSameRowsBack)
{
    struct Case
    {
        const char *name;
        QStringList narrowing; // typed texts, one level each
        int entriesAfter;      // levels made when the store is first read row by row (-1: never)
    };
    const Case cases[] = {
        {"few rows hidden", {"1"}, -1},
        {"most rows hidden", {"7"}, -1},
        {"two levels as blocks", {"1", "17"}, -1},
        {"entries, then a block above them", {"1", "17"}, 1},
        {"both levels as entries", {"1", "17"}, 2},
        {"most then few", {"7", "77"}, 1},
    };
    constexpr int kRows = 300;
    TRowTag tags[3];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid->RemoveAllFilters();
        Grid->SetColCount(3);
        Grid->SetRowCount(kRows + 1);
        Grid->SetFixedRows(1);
        for (int r = 1; r <= kRows; ++r) {
            // Column 1: "1" in most rows, "7" in few.
            Grid->SetCells(0, r, QString::number(r));
            Grid->SetCells(1, r, QStringLiteral("v%1").arg(r % 10 == 7 ? r : r * 10 + 1));
            Grid->SetObjects(2, r, &tags[r % 3]);
            Grid->SetRowHeights(r, 20 + r % 5);
        }
        auto shownRows = [&] {
            QList<int> rows;
            for (int r = 1; r < Grid->RowCount(); ++r)
                rows << Grid->Cells(0, r).toInt();
            return rows;
        };
        QList<QList<int>> shownPerLevel;
        for (int level = 0; level < c.narrowing.size(); ++level) {
            Grid->NarrowDown(c.narrowing[level], 1);
            // Each text extends the one before: the rows holding it stay.
            QList<int> expected;
            for (int r = 1; r <= kRows; ++r)
                if (QStringLiteral("v%1").arg(r % 10 == 7 ? r : r * 10 + 1).contains(c.narrowing[level]))
                    expected << r;
            ASSERT_EQ(shownRows(), expected) << level;
            shownPerLevel << expected;
            ASSERT_EQ(Grid->NumHiddenRows(), kRows - int(expected.size()));
            // The mappings see the block rows as hidden rows (one level:
            // hidden and shown rows share one index space).
            for (int k = 0; level == 0 && k < expected.size(); ++k) {
                ASSERT_EQ(Grid->RealRowIndex(k + 1), expected[k]);
                ASSERT_EQ(Grid->DisplRowIndex(expected[k]), k + 1);
                ASSERT_FALSE(Grid->IsHiddenRow(expected[k]));
                if (k > 0 && expected[k] > expected[k - 1] + 1) {
                    ASSERT_TRUE(Grid->IsHiddenRow(expected[k] - 1));
                }
            }
            if (level + 1 == c.entriesAfter) {
                // Read row by row: one entry per hidden row, in the order the rows were hidden.
                const TCollection &entries = *Grid->GridItems();
                ASSERT_EQ(entries.Count(), Grid->NumHiddenRows());
                int levelSeen = 1;
                int lastIdx = -1;
                for (int i = 0; i < entries.Count(); ++i) {
                    const TGridItem *e = GridItemAt(entries, i);
                    if (e->Level() != levelSeen) {
                        ASSERT_EQ(e->Level(), levelSeen + 1);
                        levelSeen = e->Level();
                        lastIdx = -1;
                    }
                    ASSERT_GT(e->Idx(), lastIdx);
                    lastIdx = e->Idx();
                }
            }
        }
        // One level back, then all.
        if (c.narrowing.size() > 1) {
            Grid->NarrowDown(c.narrowing[0], 1);
            EXPECT_EQ(shownRows(), shownPerLevel[0]);
        }
        Grid->NarrowDown(QString(), 1);
        ASSERT_EQ(Grid->RowCount(), kRows + 1);
        EXPECT_EQ(Grid->NumHiddenRows(), 0);
        for (int r = 1; r <= kRows; ++r) {
            ASSERT_EQ(Grid->Cells(0, r), QString::number(r));
            ASSERT_EQ(Grid->Cells(1, r), QStringLiteral("v%1").arg(r % 10 == 7 ? r : r * 10 + 1));
            ASSERT_EQ(Grid->Objects(2, r), &tags[r % 3]) << r;
            ASSERT_EQ(Grid->RowHeights(r), 20 + r % 5) << r;
        }
    }
}

// Rows the grid gains while a level is hidden as a block: the level's rows
// still come back in their places, and the new rows stay after them.
TEST_F(GridFilterTest, RowsAddedUnderABlockLevelStayAndTheHiddenRowsReturn)
{
    Rows({{"r1", "apple"}, {"r2", "pear"}, {"r3", "apricot"}, {"r4", "plum"}, {"r5", "peach"}});
    Grid->NarrowDown(QStringLiteral("ap"), 1);
    ASSERT_EQ(Column(0), (QStringList{"r1", "r3"}));
    Grid->SetRowCount(Grid->RowCount() + 1);
    Grid->SetCells(0, Grid->RowCount() - 1, QStringLiteral("new"));
    Grid->RemoveAllFilters();
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2", "r3", "r4", "r5", "new"}));
    EXPECT_EQ(Column(1), (QStringList{"apple", "pear", "apricot", "plum", "peach", ""}));
}

// Hidden-row entries made on one thread may be deleted on another, and the
// blocks freed there serve that thread's next entries.
TEST(HiddenRowEntries, MadeAndDeletedOnDifferentThreads)
{
    TCollection store(TCollection::ItemClass<TGridItem>());
    std::thread maker([&store] {
        for (int i = 0; i < 5000; ++i)
            static_cast<TGridItem *>(store.Add())->SetIdx(i);
    });
    maker.join();
    ASSERT_EQ(store.Count(), 5000);
    // Every other entry goes on this thread; new ones take the blocks freed.
    for (int i = store.Count() - 2; i >= 0; i -= 2)
        store.Delete(i);
    for (int i = 0; i < 2500; ++i)
        static_cast<TGridItem *>(store.Add())->SetIdx(5000 + i);
    ASSERT_EQ(store.Count(), 5000);
    for (int i = 0; i < 2500; ++i) {
        EXPECT_EQ(GridItemAt(store, i)->Idx(), 2 * i + 1);
        EXPECT_EQ(GridItemAt(store, 2500 + i)->Idx(), 5000 + i);
    }
    std::thread remover([&store] { store.Clear(); });
    remover.join();
    EXPECT_EQ(store.Count(), 0);
}

// After the narrowing levels were removed from outside, a text one character
// shorter than the last has no level to step back to: it narrows afresh
// rather than leaving every row shown.
TEST_F(GridFilterTest, NarrowingAfterTheLevelsWereRemovedStartsAfresh)
{
    Rows({{"", "ka"}, {"", "lo"}, {"", "kilo"}, {"", "Ka"}});
    Grid->NarrowDown(QStringLiteral("ka"), 1);
    ASSERT_EQ(Column(1), (QStringList{"ka", "Ka"}));
    Grid->RemoveAllFilters();
    ASSERT_EQ(Column(1), (QStringList{"ka", "lo", "kilo", "Ka"}));
    Grid->NarrowDown(QStringLiteral("k"), 1);
    EXPECT_EQ(Column(1), (QStringList{"ka", "kilo", "Ka"}));
    EXPECT_EQ(Grid->FilterLevel(), 1);
    // The next letter narrows on from there, and stepping back still works.
    Grid->NarrowDown(QStringLiteral("ki"), 1);
    EXPECT_EQ(Column(1), (QStringList{"kilo"}));
    Grid->NarrowDown(QStringLiteral("k"), 1);
    EXPECT_EQ(Column(1), (QStringList{"ka", "kilo", "Ka"}));
    Grid->NarrowDown(QString(), 1);
    EXPECT_EQ(Column(1), (QStringList{"ka", "lo", "kilo", "Ka"}));
}

TEST_F(GridFilterTest, DropDownChoicesSetAndClearTheColumnsCondition)
{
    Rows({{"", "red"}, {"", "blue"}, {"", "red"}, {"", "dark red"}});
    Grid->SetFilterDropDownAuto(true);
    Grid->SetAutoFilterUpdate(true);
    ASSERT_TRUE(Grid->BuildFilterList(1));
    const QStringList entries = Grid->FilterList()->ToStringList();
    EXPECT_EQ(entries, (QStringList{"(All)", "blue", "dark red=\"dark red\"", "red"}));
    Grid->SetFilterCol(1);
    Grid->FilterSelect(3);
    EXPECT_EQ(Column(1), (QStringList{"red", "red"}));
    EXPECT_EQ(Grid->FilterCol(), -1);
    Grid->SetFilterCol(1);
    Grid->FilterSelect(2);
    EXPECT_EQ(Column(1), (QStringList{"dark red"}));
    Grid->SetFilterCol(1);
    Grid->FilterSelect(0); // "(All)"
    EXPECT_FALSE(Grid->Filter()->HasFilter(1));
    EXPECT_EQ(Column(1), (QStringList{"red", "blue", "red", "dark red"}));
    // Out of range: nothing.
    Grid->SetFilterCol(1);
    Grid->FilterSelect(17);
    EXPECT_EQ(Grid->Filter()->Count(), 0);
}

// An open list is a child of the grid: whatever else the mouse presses
// (a cell, the form, another program's window) closes it and leaves no
// column's list recorded as open; a press on the list itself does not.
TEST_F(GridFilterTest, APressOutsideAnOpenListClosesItAndForgetsItsColumn)
{
    Rows({{"", "red"}, {"", "blue"}, {"", "red"}});
    Grid->SetFilterDropDownAuto(true);
    Grid->SetBounds(0, 0, 300, 200);
    Form->Show();
    enum class Where { OnACell, OnTheForm, OnTheList, AnotherProgram };
    struct Case
    {
        bool checkList;
        Where where;
        bool closes;
    };
    const Case cases[] = {
        {false, Where::OnACell, true},   {false, Where::OnTheForm, true},      {false, Where::OnTheList, false},
        {false, Where::AnotherProgram, true}, {true, Where::OnTheForm, true}, {true, Where::OnTheList, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "check list " << c.checkList << " where " << int(c.where));
        Grid->SetFilterDropDownCheck(c.checkList);
        Grid->ShowFilterDropDown(1, 0);
        TWinControl *list = c.checkList ? static_cast<TWinControl *>(Grid->FilterCheckList())
                                        : static_cast<TWinControl *>(Grid->FilterDropList());
        ASSERT_TRUE(list->Visible());
        ASSERT_EQ(Grid->FilterCol(), 1);
        if (c.where == Where::AnotherProgram) {
            QEvent away(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &away);
        } else {
            QWidget *target = c.where == Where::OnTheList ? list->Handle()
                              : c.where == Where::OnACell ? Grid->Handle()
                                                          : Form->Handle();
            const QPoint local = c.where == Where::OnTheList ? QPoint(5, 5)
                                 : c.where == Where::OnACell ? QPoint(280, 180)
                                                             : QPoint(500, 350);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(target->mapToGlobal(local)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        }
        EXPECT_EQ(list->Visible(), !c.closes);
        EXPECT_EQ(Grid->FilterCol(), c.closes ? -1 : 1);
        list->Hide();
        Grid->SetFilterCol(-1);
    }
}

TEST_F(GridFilterTest, CheckListJoinsTickedValuesWithOr)
{
    Rows({{"", "red"}, {"", "blue"}, {"", "green"}});
    Grid->SetFilterDropDownAuto(true);
    Grid->SetFilterDropDownCheck(true);
    Grid->SetFilterDropDownRow(0);
    Form->Show();
    Grid->ShowFilterDropDown(1, 0);
    TDropCheckList *cl = Grid->FilterCheckList();
    ASSERT_TRUE(cl->Visible());
    ASSERT_EQ(cl->Count(), 4);
    // Nothing ticked: filtering on, nothing hidden.
    Grid->FilterCheckSelect(-1);
    EXPECT_TRUE(Grid->FilterActive());
    EXPECT_EQ(Column(1).size(), 3);
    Grid->SetFilterCol(1);
    cl->Widget()->item(1)->setCheckState(Qt::Checked); // blue: the user ticks
    Grid->SetFilterCol(1);
    cl->Widget()->item(3)->setCheckState(Qt::Checked); // red
    EXPECT_EQ(Column(1), (QStringList{"red", "blue"}));
    EXPECT_EQ(Grid->Filter()->Items(1)->Operation(), foOR);
}

} // namespace

namespace {

// A grid made in code (never loaded) keeps its header row fixed, and on
// screen, while a filter choice narrows its rows.
TEST_F(GridFilterTest, AFilterChoiceKeepsTheHeaderRow)
{
    Form->Show();
    Rows({{"", "red"}, {"", "blue"}, {"", "red"}, {"", "dark red"}});
    Grid->SetFilterDropDownAuto(true);
    Grid->SetAutoFilterUpdate(true);
    Grid->SetFilterCol(1);
    Grid->FilterSelect(3); // "red", without the list having been built first
    EXPECT_EQ(Column(1), (QStringList{"red", "red"}));
    EXPECT_EQ(Grid->TCustomGrid::FixedRows(), 1);
    EXPECT_GT(Grid->TCustomGrid::CellRect(2, 0).Width(), 0);
}

} // namespace

namespace {

// A condition inserted at a place lands there and joins like an added one,
// so it cannot end the test of a row early by surprise.
TEST_F(GridFilterTest, InsertedConditionsTakeTheirPlaceAndJoin)
{
    Rows({{"x", "1", "a"}});
    TFilter *f = Grid->Filter();
    TFilterData *a = f->Add();
    a->SetColumn(1);
    a->SetCondition(QStringLiteral("1"));
    TFilterData *b = f->Insert(0);
    b->SetColumn(2);
    b->SetCondition(QStringLiteral("zzz"));
    EXPECT_EQ(f->Items(0), b);
    EXPECT_EQ(b->Operation(), foAND);
    a->SetOperation(foOR);
    EXPECT_TRUE(Grid->RowPassesFilter(1)); // "zzz" fails, "or 1" passes
}

// Ending a narrowing brings back the rows it hid, not rows hidden otherwise.
TEST_F(GridFilterTest, EmptyNarrowingKeepsRowsHiddenByOtherMeans)
{
    Rows({{"r1", "ab"}, {"r2", "b"}, {"r3", "ac"}});
    Grid->HideRow(3);
    Grid->NarrowDown(QStringLiteral("a"), 1);
    EXPECT_EQ(Column(0), (QStringList{"r1"}));
    Grid->NarrowDown(QString(), 1);
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2"}));
    EXPECT_TRUE(Grid->IsHiddenRow(3));
    Grid->UnHideRowsAll();
    EXPECT_EQ(Column(0), (QStringList{"r1", "r2", "r3"}));
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("ac"));
}

} // namespace

namespace {

// With normal cells only (the default) a filter leaves the rows that head
// and close a group in place, and tests the rows inside the group like any
// other; without it every row is tested.
TEST_F(GridFilterTest, NormalCellsOnlyKeepsNodeAndSummaryRows)
{
    struct Case
    {
        bool normalOnly;
        QStringList shown;
    };
    const Case cases[] = {
        {true, {"node", "keep", "sum", "keep"}},
        {false, {"keep", "keep"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.normalOnly);
        // A node over rows 1..3 (two rows inside it), a plain row, a summary
        // row and a plain row.
        Rows({{"", "node"}, {"", "keep"}, {"", "drop"}, {"", "drop"}, {"", "sum"}, {"", "keep"}});
        Grid->AddNode(1, 3);
        Grid->SetSummaryRow(5);
        Grid->SetFilterNormalCellsOnly(c.normalOnly);
        TFilterData *f = Grid->Filter()->Add();
        f->SetColumn(1);
        f->SetCondition(QStringLiteral("keep"));
        Grid->SetFilterActive(true);
        EXPECT_EQ(Column(1), c.shown);
        Grid->SetFilterActive(false);
        EXPECT_EQ(Column(1), (QStringList{"node", "keep", "drop", "drop", "sum", "keep"}));
        Grid->Filter()->Clear();
        Grid->RemoveAllNodes();
    }
}

} // namespace
