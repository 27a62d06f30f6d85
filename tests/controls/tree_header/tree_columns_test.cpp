// Columns: the width rule, positions and the position map, lookups, the
// auto-size column and the bookkeeping when columns are deleted.

#include "header_fixture.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

using namespace header_test;

// Positions count from 0, so the fourth column gets position 3, and its left edge is the sum of
// the widths before it: 60 + 70 + 80 = 210. The default width is changed after the first three
// exist and applies to the new one.
TEST(TreeColumn, NewColumnTakesDefaultsAndGoesToTheRightEnd)
{
    THeaderFixture f;
    f.AddColumns({60, 70, 80});
    f.Columns().SetDefaultWidth(42);
    TNodeTreeColumn *c = f.Columns().Add();
    EXPECT_EQ(c->Position(), 3u);
    EXPECT_EQ(c->Width(), 42);
    EXPECT_EQ(c->Color(), f.Host.HeaderHostColor());
    EXPECT_EQ(c->Options(), DefaultColumnOptions);
    // The check above would pass with whatever value the constant has; this one pins the bits
    // themselves.
    EXPECT_EQ(c->Options().Bits(), 0x88FF);
    EXPECT_EQ(c->RawLeft(), 210);
}

// A width is limited to the range from minimum to maximum, whatever was asked for. Negative values
// and the largest int must end at a limit without overflowing.
TEST(TreeColumn, WidthRuleTable)
{
    struct Case
    {
        const char *name;
        int minW, maxW, set, expected;
    } cases[] = {
        {"below the minimum", 10, 10000, 5, 10},
        {"above the maximum", 10, 300, 500, 300},
        {"inside", 10, 300, 120, 120},
        {"minus one", 10, 300, -1, 10},
        {"2^31 - 1", 10, 10000, 2147483647, 10000},
        {"minimum zero, minus one", 0, 300, -1, 0},
    };
    for (const Case &c : cases) {
        THeaderFixture f;
        f.AddColumns({50});
        // Both limits are set before the width, so the setter under test works with the limits of
        // the case.
        f.Col(0)->SetMinWidth(c.minW);
        f.Col(0)->SetMaxWidth(c.maxW);
        f.Col(0)->SetWidth(c.set);
        EXPECT_EQ(f.Col(0)->Width(), c.expected) << c.name;
    }
}

TEST(TreeColumn, WidthLimitsCorrectThemselvesAndTheWidth)
{
    THeaderFixture f;
    f.AddColumns({50});
    TNodeTreeColumn *c = f.Col(0);
    c->SetMinWidth(-3);
    EXPECT_EQ(c->MinWidth(), 0);
    c->SetMinWidth(40);
    c->SetMaxWidth(20); // below the minimum: becomes the minimum
    EXPECT_EQ(c->MaxWidth(), 40);
    EXPECT_EQ(c->Width(), 40); // limited again at once
    // A negative margin falls back to 4, unlike the negative minimum width above, which becomes 0.
    c->SetMargin(-1);
    EXPECT_EQ(c->Margin(), 4);
    // A huge maximum never lets a width beyond what coordinates hold.
    c->SetMaxWidth(2147483647);
    c->SetWidth(2147483647);
    // Only a range is checked: the width must have grown, but stay within 2^24.
    EXPECT_GT(c->Width(), 40);
    EXPECT_LE(c->Width(), 1 << 24);
}

TEST(TreeColumn, FixedAreaPercentLimitsFixedColumns)
{
    // 400 pixels wide, the fixed area may take at most 50 %: a fixed column
    // next to a 60-pixel fixed column grows to 200 - 60 at most.
    THeaderFixture f;
    f.Host.ClientWidth = 400;
    f.AddColumns({60, 50, 50});
    for (int i : {0, 1})
        f.Col(i)->SetOptions(f.Col(i)->Options() + TTreeColumnOptions{coFixed});
    f.Header->FixedAreaConstraints().SetMaxWidthPercent(50);
    f.Col(1)->SetWidth(500);
    EXPECT_EQ(f.Col(1)->Width(), 140);
    // A column that is not fixed is limited by its own limits only.
    f.Col(2)->SetWidth(500);
    EXPECT_EQ(f.Col(2)->Width(), 500);
    // With a minimum of 30 %, the fixed area cannot shrink below 120.
    f.Header->FixedAreaConstraints().SetMinWidthPercent(30);
    // 30 per cent of 400 is 120; the other fixed column has 60 of it, so 10 is raised to 120 - 60
    // = 60.
    f.Col(1)->SetWidth(10);
    EXPECT_EQ(f.Col(1)->Width(), 60);
}

// The column's width is what the others leave: 300 - 100 - 80 = 120, and 300 - 100 = 200 once the
// 80 is hidden. The 50 it was added with is lost as soon as hoAutoResize is on.
TEST(TreeColumn, AutoSizeColumnIgnoresItsWidthSetter)
{
    THeaderFixture f;
    f.Host.ClientWidth = 300;
    f.AddColumns({100, 80, 50});
    f.Header->SetAutoSizeIndex(2);
    f.Header->SetOptions(f.Header->Options() + TTreeHeaderOptions{hoAutoResize});
    EXPECT_EQ(f.Col(2)->Width(), 120);
    f.Col(2)->SetWidth(40);
    EXPECT_EQ(f.Col(2)->Width(), 120);
    // Hiding another column widens it.
    f.Col(1)->SetOptions(f.Col(1)->Options() - TTreeColumnOptions{coVisible});
    EXPECT_EQ(f.Col(2)->Width(), 200);
}

// An index change renumbers the map's values but keeps the display order of the columns. For index
// 3 to 1, old 3 becomes 1, old 1 becomes 2 and old 2 becomes 3, so 3, 1, 2, 0 turns into 1, 2, 3,
// 0. A new index of -1 means deletion: the entry goes and higher values drop by one.
TEST(TreeColumns, PositionMapTable)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t> before;
        int oldIndex, newIndex;
        std::vector<int32_t> after;
    } cases[] = {
        {"delete index 0", {2, 0, 1}, 0, -1, {1, 0}},
        {"index 3 to 1", {3, 1, 2, 0}, 3, 1, {1, 2, 3, 0}},
        {"index 1 to 3", {1, 2, 3, 0}, 1, 3, {3, 1, 2, 0}},
        {"delete the last index", {2, 0, 1}, 2, -1, {0, 1}},
    };
    for (const Case &c : cases) {
        THeaderFixture f;
        for (size_t i = 0; i < c.before.size(); ++i)
            f.Columns().Add();
        f.Columns().BeginUpdate();
        // The map is written directly so that each case starts from an exact order; this happens
        // inside an update.
        const_cast<std::vector<int32_t> &>(f.Columns().PositionToIndex()) = c.before;
        f.Columns().AdjustPositionsForIndexChange(c.oldIndex, c.newIndex);
        EXPECT_EQ(f.Columns().PositionToIndex(), c.after) << c.name;
        // After a deletion case the map has one entry fewer than there are columns, so it is made
        // to fit them again before the update ends.
        const_cast<std::vector<int32_t> &>(f.Columns().PositionToIndex()) = c.before;
        f.Columns().EndUpdate();
    }
}

TEST(TreeColumns, DeletingAColumnKeepsTheMapAndTheIndexesInLine)
{
    THeaderFixture f;
    f.AddColumns({50, 50, 50});
    f.Col(2)->SetPosition(0); // map (2, 0, 1)
    ASSERT_EQ(f.Columns().PositionToIndex(), (std::vector<int32_t>{2, 0, 1}));
    f.Header->SetSortColumn(2);
    f.Header->SetMainColumn(2);
    // Indexes 1 and 2 become 0 and 1, so the map 2, 0, 1 turns into 1, 0, and the sort and main
    // column indexes go from 2 to 1.
    f.Columns().Delete(0);
    EXPECT_EQ(f.Columns().PositionToIndex(), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(f.Header->SortColumn(), 1);
    EXPECT_EQ(f.Header->MainColumn(), 1); // still the same column
    EXPECT_EQ(f.Col(1)->Position(), 0u);
    EXPECT_EQ(f.Col(0)->Position(), 1u);
    // Deleting the sort column clears it; the main column gives way to index 0.
    f.Columns().Delete(1);
    EXPECT_EQ(f.Header->SortColumn(), -1);
    EXPECT_EQ(f.Header->MainColumn(), 0);
    f.Columns().Delete(0);
    // With no column left there is no index 0 to give way to.
    EXPECT_EQ(f.Header->MainColumn(), -1);
}

TEST(TreeColumns, HiddenColumnTakesNoSpace)
{
    THeaderFixture f;
    f.AddColumns({50, 60, 70});
    f.Col(1)->SetOptions(f.Col(1)->Options() - TTreeColumnOptions{coVisible});
    EXPECT_EQ(f.Col(0)->RawLeft(), 0);
    // A hidden column still has a left edge, the same as that of the next visible one, since it
    // adds no width.
    EXPECT_EQ(f.Col(1)->RawLeft(), 50);
    EXPECT_EQ(f.Col(2)->RawLeft(), 50);
    EXPECT_EQ(f.Columns().TotalWidth(), 120);
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(55, 5)), 2);
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(-1, 5)), InvalidColumn);
    // y 120 is past the client height of 100 plus the header height of 19.
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(10, 100 + 19 + 1)), InvalidColumn);
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(500, 5)), InvalidColumn);
    EXPECT_EQ(f.Columns().GetNextVisibleColumn(0), 2);
    EXPECT_EQ(f.Columns().GetPreviousVisibleColumn(2), 0);
}

TEST(TreeColumns, LookupsWithoutColumnsAndWithBadIndexes)
{
    THeaderFixture f;
    EXPECT_EQ(f.Columns().GetFirstColumn(), InvalidColumn);
    EXPECT_EQ(f.Columns().GetFirstVisibleColumn(), InvalidColumn);
    EXPECT_EQ(f.Columns().GetLastVisibleColumn(), InvalidColumn);
    EXPECT_EQ(f.Columns().TotalWidth(), 0);
    EXPECT_EQ(f.Columns().GetScrollWidth(), 18);
    // The argument type picks the lookup by position, which answers NoColumn, while the lookup by
    // point answers InvalidColumn.
    EXPECT_EQ(f.Columns().ColumnFromPosition(TColumnPosition(0)), NoColumn);
    f.AddColumns({50, 60});
    for (int bad : {-2, -1, 2, 1000000, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(f.Columns().GetNextColumn(bad), InvalidColumn) << bad;
        EXPECT_EQ(f.Columns().GetPreviousColumn(bad), InvalidColumn) << bad;
        EXPECT_EQ(f.Columns().GetNextVisibleColumn(bad), InvalidColumn) << bad;
        EXPECT_FALSE(f.Header->AllowFocus(bad)) << bad;
        f.Columns().AnimatedResize(bad, 100); // ignored
        f.Header->SetMainColumn(bad);
        // A bad index must leave a main column that exists; which of the two is left open.
        EXPECT_TRUE(f.Header->MainColumn() == 0 || f.Header->MainColumn() == 1) << bad;
        f.Header->SetSortColumn(bad);
        EXPECT_GE(f.Header->SortColumn(), -1) << bad;
        EXPECT_LT(f.Header->SortColumn(), 2) << bad;
        // Start values that differ from both expected results, so the call must write both.
        int l = 7, r = 7;
        f.Columns().GetColumnBounds(bad, l, r);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(r, f.Host.ClientWidth);
        // The cast makes negative numbers into very large positions, which are past the end like
        // the others.
        EXPECT_EQ(f.Columns().ColumnFromPosition(TColumnPosition(bad)), bad >= 0 && bad < 2 ? bad : NoColumn);
    }
    // Direct access throws, where the lookups above answer with a special index.
    EXPECT_THROW(f.Columns().Items(5), EListError);
    EXPECT_EQ(f.Header->ResizeColumns(10, -5, 99), 10); // clamped to the columns
    // A range whose start is after its end changes nothing and reports 0.
    EXPECT_EQ(f.Header->ResizeColumns(10, 1, 0), 0);
    // Positions beyond the end become the last position.
    f.Col(0)->SetPosition(TColumnPosition(4000000000u));
    EXPECT_EQ(f.Col(0)->Position(), 1u);
    EXPECT_EQ(f.Columns().PositionToIndex(), (std::vector<int32_t>{1, 0}));
}

// The scroll width is the average column width: 101 / 2 = 50.5 and 103 / 2 = 51.5. Both cases are
// needed: rounding up would fail the first, cutting off the second.
TEST(TreeColumns, ScrollWidthRoundsHalvesToEven)
{
    THeaderFixture f;
    f.AddColumns({50, 51}); // 50.5 -> 50
    EXPECT_EQ(f.Columns().GetScrollWidth(), 50);
    f.Col(0)->SetWidth(52); // 51.5 -> 52
    EXPECT_EQ(f.Columns().GetScrollWidth(), 52);
}

TEST(TreeColumns, FixedColumnsStayTogetherAtTheLeft)
{
    THeaderFixture f;
    f.AddColumns({50, 50, 50});
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    // A column moved in front of a fixed column becomes fixed.
    f.Col(2)->SetPosition(0);
    EXPECT_TRUE(f.Col(2)->Options().Contains(coFixed));
    // A fixed column moved behind a column that is not fixed loses it.
    f.Col(0)->SetPosition(2);
    // The order before this move was 2, 0, 1, so position 2 is behind column 1, which is not
    // fixed.
    EXPECT_FALSE(f.Col(0)->Options().Contains(coFixed));
}

TEST(TreeColumns, FixedColumnsDoNotScrollInLookups)
{
    THeaderFixture f;
    f.AddColumns({40, 100, 100, 100});
    f.Col(0)->SetOptions(f.Col(0)->Options() + TTreeColumnOptions{coFixed});
    f.Host.OffsetX = 90;
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(10, 5)), 0);
    // x = 45 is right of the fixed area: 45 + 90 = 135 unscrolled -> column 1.
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(45, 5)), 1);
    // 60 + 90 = 150 unscrolled. Column 1 covers 40 to 139, so this is column 2.
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(60, 5)), 2);
    EXPECT_EQ(f.Col(0)->Left(), 0);
    // A scrolling column's Left has the offset taken off, 40 - 90, while a fixed one keeps its
    // place.
    EXPECT_EQ(f.Col(1)->Left(), -50);
}

TEST(TreeColumns, TenThousandColumns)
{
    THeaderFixture f;
    f.Columns().BeginUpdate();
    for (int i = 0; i < 10000; ++i)
        f.Columns().Add();
    f.Columns().EndUpdate();
    EXPECT_EQ(f.Columns().TotalWidth(), 500000);
    // The last pixel of 10000 columns of 50. It is far beyond the client width of 400, which does
    // not limit this lookup.
    EXPECT_EQ(f.Columns().ColumnFromPosition(TPoint(499999, 1)), 9999);
    f.Col(9999)->SetPosition(0);
    EXPECT_EQ(f.Columns().PositionToIndex()[0], 9999);
    EXPECT_EQ(f.Col(0)->Position(), 1u);
    f.Columns().Delete(5000);
    EXPECT_EQ(f.Columns().Count(), 9999);
    EXPECT_EQ(f.Columns().TotalWidth(), 499950);
}

TEST(TreeColumn, DisplayNameAndEquals)
{
    THeaderFixture f;
    f.AddColumns({50, 50, 50});
    // U+2103 lies outside Latin-1 and the name falls back to the index; the letters in the next
    // text lie inside it and are kept.
    f.Col(2)->SetText(QString::fromUtf8("Temp \u2103"));
    EXPECT_EQ(f.Col(2)->DisplayName(), QStringLiteral("Column 2"));
    f.Col(1)->SetText(QString::fromUtf8("Gr\u00f6\u00dfe"));
    EXPECT_EQ(f.Col(1)->DisplayName(), QString::fromUtf8("Gr\u00f6\u00dfe"));

    THeaderFixture g;
    g.AddColumns({50, 50, 50});
    g.Columns().Assign(&f.Columns());
    EXPECT_TRUE(g.Columns().Equals(f.Columns()));
    // A different width alone is enough to make two sets of columns unequal.
    g.Col(0)->SetWidth(77);
    EXPECT_FALSE(g.Columns().Equals(f.Columns()));
}
