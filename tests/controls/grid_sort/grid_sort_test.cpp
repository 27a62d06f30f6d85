// Sorting the table: comparisons per style, the quicksort's exact order,
// the frame (fixed rows, footers, column 0), undo, the settings text, and
// rows that carry their flags along.

#include "../grid/grid_fixture.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"

#include <algorithm>
#include <vector>

namespace {

// Runs a string grid's sort on small tables and compares the rows, read back cell by cell, with an
// order written out or computed separately. The fixture gives each test a grid and US-style
// separators in the shared format settings, and puts the settings back afterwards. A typical test
// sizes the grid, fills columns, sorts and reads a column back; the expected lists rely on the
// header row staying outside the sorted range. Where one sort follows another, the second starts
// from the order the first left, so the steps inside a test cannot be swapped.
class GridSortTest : public cgridtest::GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // FormatSettings() hands out the shared object itself, so the copy must be taken before
        // the lines below overwrite its fields. Taken later, TearDown would restore the test
        // values.
        Saved = FormatSettings();
        FormatSettings().DateSeparator = u'/';
        FormatSettings().ThousandSeparator = u',';
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
    }
    void TearDown() override
    {
        // Puts back the whole structure, not just the four fields set in SetUp, so a test may
        // change others, as the one for times does with TimeSeparator.
        FormatSettings() = Saved;
        GridTest::TearDown();
    }
    // Column `col` of the normal rows, top to bottom.
    QStringList Column(int col)
    {
        QStringList out;
        // Header and footer rows fall outside the range. With 6 rows, one of them fixed, and no
        // footer, this reads rows 1 to 5 and gives five values.
        for (int r = Grid->FixedRows(); r < Grid->RowCount() - Grid->FixedFooters(); ++r)
            out << Grid->Cells(col, r);
        return out;
    }
    // Writes over existing rows and does not enlarge the grid itself, so callers set the row count
    // first: five values from row 1 need a count of 6.
    void SetColumn(int col, const QStringList &values, int firstRow = 1)
    {
        for (int i = 0; i < values.size(); ++i)
            Grid->SetCells(col, firstRow + i, values[i]);
    }
    TFormatSettings Saved;
};

// The texts are UTF-8 and go through fromUtf8. The expected result is the exact value -1, 0 or 1,
// because it is checked for equality and not just for its sign.
struct CompareCase
{
    TSortStyle style;
    const char *prefix;
    const char *t1;
    const char *t2;
    int expected;
};

TEST_F(GridSortTest, CellComparisonPerStyle)
{
    Grid->SetColCount(2);
    Grid->SetRowCount(3);
    // Several pairs differ only in style, to show that the style decides. "$12" against "$9" is 12
    // over 9 once the prefix is dropped, but as text "1" sorts before "9". "1/2/2020" against
    // "2/1/2020" is 1 February after 2 January in the EU reading, and 2 January before 1 February
    // in the US one. With ssAlphaNumeric, "10" against "9" compares as numbers, while "9x" turns
    // the pair into texts. In the HTML case the tag must not count, since "<" would sort before
    // "a".
    const CompareCase cases[] = {
        {ssNumeric, "$", "$12", "$9", 1},
        {ssAlphabetic, "", "$12", "$9", -1},
        {ssFinancial, "", "1,200", "950", 1},
        {ssNumeric, "", "", "5", -1},
        {ssNumeric, "", "12abc", "9", 1},
        {ssNumeric, "", "abc", "xyz", 0},
        {ssAutomatic, "", "12/05", "3/07", 1},  // dates: December after March
        {ssAutomatic, "", "123/4", "3/07", -1}, // separator at position 4: text
        // The same dates in Arabic-Indic digits are dates too (as texts the
        // second would come after the first).
        {ssAutomatic, "", "\u0661\u0662/\u0660\u0665", "\u0663/\u0660\u0667", 1},
        {ssAutomatic, "", "\u0661\u0660:\u0663\u0660", "\u0669:\u0661\u0665", 1},
        {ssAutomatic, "", "10", "9", 1},
        {ssAutomatic, "", "b", "a", 1},
        {ssAutomatic, "", "10:30", "9:15", 1},
        {ssAutomatic, "", "10:30:15", "9:15:59", 1},
        {ssAutomatic, "", "10:30:05", "10:30:15", -1},
        {ssAutomatic, "", "1/2/2024 10:30:15", "1/2/2024 9:00", 1},
        {ssTime, "", "0:00:01", "0:00", 1},
        {ssAlphaNoCase, "", "abc", "ABD", -1},
        {ssAlphaNoCase, "", "\u00e9", "\u00c9", 1}, // ASCII letters only
        {ssAlphaCase, "", "a", "B", 1},
        {ssShortDateEU, "", "1/2/2020", "2/1/2020", 1},
        {ssShortDateUS, "", "1/2/2020", "2/1/2020", -1},
        {ssAlphaNumeric, "", "10", "9", 1},
        {ssAlphaNumeric, "", "10", "9x", -1},
        {ssHTML, "", "<b>b</b>", "a", 1},
    };
    for (const CompareCase &c : cases) {
        // Style and prefix arrive by reference, so the hook dictates them for this case. It is
        // replaced on each round, before the two cells are compared.
        Grid->OnGetFormat = [&](TObject *, int, TSortStyle &s, QString &prefix, QString &) {
            s = c.style;
            prefix = QString::fromUtf8(c.prefix);
        };
        Grid->SetCells(1, 1, QString::fromUtf8(c.t1));
        Grid->SetCells(1, 2, QString::fromUtf8(c.t2));
        EXPECT_EQ(Grid->CompareCells(1, 1, 2, false), c.expected) << c.t1 << " vs " << c.t2 << " style " << int(c.style);
    }
}

TEST_F(GridSortTest, BlanksStayLastInBothDirections)
{
    Grid->SetColCount(2);
    Grid->SetRowCount(6);
    SetColumn(1, {QStringLiteral("3"), QString(), QStringLiteral("1"), QString(), QStringLiteral("2")});
    Grid->SortSettings()->SetIgnoreBlanks(true);
    Grid->SortSettings()->SetBlankPos(blLast);
    // Both directions are needed. A blank that merely counted as the smallest value would already
    // end up last here, but would come first in the ascending sort below; a blank rule that turned
    // with the direction would fail one of the two.
    Grid->Sort(1, sdDescending);
    EXPECT_EQ(Column(1), (QStringList{"3", "2", "1", "", ""}));
    Grid->Sort(1, sdAscending);
    EXPECT_EQ(Column(1), (QStringList{"1", "2", "3", "", ""}));
}

// The order of rows with equal keys is the quicksort's own (not stable); an
// independent run of the same algorithm over the same keys gives it.
std::vector<int> ReferenceSort(std::vector<int> keys, std::vector<int> ids, int dir)
{
    // Returns exactly -1, 0 or 1, because the scans below compare the result with dir, which is 1
    // for ascending and -1 for descending.
    auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
    // A lambda cannot name itself, so it receives itself as the first argument in order to
    // recurse.
    auto rec = [&](auto &self, int L, int R) -> void {
        // The pivot is a copy: the swaps may move another key into the middle position while the
        // scans still need the old value.
        const int pivot = keys[std::size_t((L + R) / 2)];
        int I = L, J = R;
        do {
            // Passes over keys that belong strictly before the pivot in the chosen direction. A
            // key equal to the pivot stops the scan, which is what lets equal rows change places.
            while (cmp(pivot, keys[std::size_t(I)]) == dir && I < R)
                ++I;
            while (cmp(keys[std::size_t(J)], pivot) == dir && L < J)
                --J;
            if (I <= J) {
                // Equal keys are not swapped, though both cursors still move on. Keys 2, 2, 1 with
                // ids 0, 1, 2 show the instability: the pivot is the middle 2, the outer pair is
                // swapped, and the ids end as 2, 1, 0, with the two equal rows turned round.
                // Leaving out the equality test would give other orders for ties.
                if (I != J && cmp(keys[std::size_t(I)], keys[std::size_t(J)]) != 0) {
                    std::swap(keys[std::size_t(I)], keys[std::size_t(J)]);
                    std::swap(ids[std::size_t(I)], ids[std::size_t(J)]);
                }
                ++I;
                --J;
            }
        } while (I <= J);
        // The cursors have crossed, so L..J and I..R are separate parts, and one element may lie
        // finished between them. Parts of a single element need no further pass.
        if (L < J)
            self(self, L, J);
        if (I < R)
            self(self, I, R);
    };
    // The keys must not be empty, since the first step already reads a pivot, and ids must be as
    // long as keys because the two are swapped together.
    rec(rec, 0, int(keys.size()) - 1);
    return ids;
}

TEST_F(GridSortTest, OrderOfEqualRowsIsTheQuicksorts)
{
    const int n = 200;
    Grid->SetColCount(3);
    // One header row, n normal rows and one footer: 202 rows, with the data in rows 1 to 200.
    Grid->SetRowCount(n + 2);
    Grid->FloatingFooter()->SetVisible(true); // last row is a footer
    ASSERT_EQ(Grid->FixedFooters(), 1);
    std::vector<int> keys, ids;
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the fixed seed yields the same keys on each
        // run. The remainder by 17 leaves at most 17 different keys for 200 rows, which guarantees
        // ties.
        seed = seed * 1103515245u + 12345u;
        keys.push_back(int((seed >> 16) % 17)); // many duplicates
        ids.push_back(i);
        // Column 0 holds the row's starting index. It travels with the row and is the only way to
        // tell rows with equal keys apart afterwards.
        Grid->SetCells(0, i + 1, QString::number(i));
        Grid->SetCells(1, i + 1, QString::number(keys.back()));
        // The same text throughout, so that a sort that goes on to this column after a tie finds
        // another tie there and the quicksort's own order remains visible.
        Grid->SetCells(2, i + 1, QStringLiteral("same"));
    }
    Grid->SetCells(1, 0, QStringLiteral("header"));
    Grid->SetCells(1, n + 1, QStringLiteral("footer"));
    for (int dir : {1, -1}) {
        // The descending round starts from the ascending result, not from the filled order. As
        // ties depend on the starting order, the reference must be given the rows as they stand
        // now.
        const std::vector<int> before = [&] {
            std::vector<int> v;
            for (int r = 1; r <= n; ++r)
                v.push_back(Grid->Cells(0, r).toInt());
            return v;
        }();
        // The keys in the present row order, looked up through the ids, since the keys vector
        // itself stays in filling order.
        std::vector<int> k;
        for (int id : before)
            k.push_back(keys[std::size_t(id)]);
        const std::vector<int> expected = ReferenceSort(k, before, dir);
        Grid->Sort(1, dir == 1 ? sdAscending : sdDescending);
        std::vector<int> got;
        for (int r = 1; r <= n; ++r)
            got.push_back(Grid->Cells(0, r).toInt());
        EXPECT_EQ(got, expected) << "direction " << dir;
        EXPECT_EQ(Grid->Cells(1, 0), QStringLiteral("header"));
        EXPECT_EQ(Grid->Cells(1, n + 1), QStringLiteral("footer"));
    }
}

TEST_F(GridSortTest, UnsortRestoresTheOrderBeforeTwoSorts)
{
    Fill(3, 8);
    SetColumn(1, {"5", "3", "9", "1", "7", "3", "2"});
    SetColumn(2, {"b", "a", "c", "g", "e", "d", "f"});
    const QStringList before0 = Column(0);
    Grid->Sort(1, sdAscending);
    EXPECT_EQ(Column(1), (QStringList{"1", "2", "3", "3", "5", "7", "9"}));
    Grid->Sort(2, sdDescending);
    EXPECT_EQ(Column(2), (QStringList{"g", "f", "e", "d", "c", "b", "a"}));
    // One call has to go back past both sorts. Undoing just the last one would leave column 1 in
    // ascending order.
    Grid->QUnSort();
    EXPECT_EQ(Column(0), before0);
    EXPECT_EQ(Column(1), (QStringList{"5", "3", "9", "1", "7", "3", "2"}));
}

TEST_F(GridSortTest, ColumnMinusOneAndPastTheEndChangeNothing)
{
    Fill(3, 5);
    SetColumn(1, {"4", "3", "2", "1"});
    Grid->SortSettings()->SetColumn(-1);
    Grid->QSort();
    EXPECT_EQ(Column(1), (QStringList{"4", "3", "2", "1"}));
    Grid->Sort(40, sdAscending); // no such column: every cell compares equal
    EXPECT_EQ(Column(1), (QStringList{"4", "3", "2", "1"}));
    // A sort key naming a column far past the table sorts nothing (and
    // reserves nothing for it).
    Grid->SortSettings()->LoadFromString(QStringLiteral("i;u2000000000;u1"));
    // Loading the text sorts at once, without a call to Sort. The key for the missing column
    // leaves all rows tied, so "u1" decides and the order turns round.
    EXPECT_EQ(Column(1), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(GridSortTest, NormalCellsOnlyKeepsColumnZero)
{
    Fill(3, 5);
    SetColumn(1, {"4", "3", "2", "1"});
    Grid->SortSettings()->SetNormalCellsOnly(true);
    Grid->Sort(1, sdAscending);
    // The labels of column 0 stay in place while column 2 follows its row, so here a label no
    // longer tells where a row came from.
    EXPECT_EQ(Column(0), (QStringList{"c0r1", "c0r2", "c0r3", "c0r4"}));
    EXPECT_EQ(Column(1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(2), (QStringList{"c2r4", "c2r3", "c2r2", "c2r1"}));
}

TEST_F(GridSortTest, SettingsTextForm)
{
    Fill(4, 6);
    SetColumn(1, {"b", "a", "b", "a", "c"});
    SetColumn(2, {"1", "2", "3", "4", "5"});
    SetColumn(3, {"x", "z", "y", "w", "v"});
    TSortSettings *s = Grid->SortSettings();
    // "i" switches the index display on, "u" is ascending and "d" descending, and the keys count
    // in the order written. The "b" rows hold 1 and 3 in column 2, so they come out as 3, 1, and
    // the "a" rows as 4, 2.
    s->LoadFromString(QStringLiteral("i;u1;d2"));
    EXPECT_TRUE(s->IndexShow());
    EXPECT_EQ(Column(1), (QStringList{"a", "a", "b", "b", "c"}));
    EXPECT_EQ(Column(2), (QStringList{"4", "2", "3", "1", "5"}));
    EXPECT_EQ(s->SaveToString(), QStringLiteral("i;u1;d2"));
    // A new text replaces the old settings completely: without "i" the index display goes off
    // again, and the single key becomes the sort column and direction.
    s->LoadFromString(QStringLiteral("d3"));
    EXPECT_FALSE(s->IndexShow());
    EXPECT_EQ(s->Column(), 3);
    EXPECT_EQ(s->Direction(), sdDescending);
    EXPECT_EQ(Column(3), (QStringList{"z", "y", "x", "w", "v"}));
    EXPECT_EQ(s->SaveToString(), QStringLiteral("d3"));

    TSortSettings fresh(Grid);
    try {
        fresh.LoadFromString(QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid sort settings specifier"));
    }
    EXPECT_FALSE(fresh.Show()); // nothing half applied
    fresh.LoadFromString(QString());
    EXPECT_FALSE(fresh.Show());
    EXPECT_THROW(s->SetRow(1), Exception);
    // With no keys in the list an indexed sort is an error and not a silent no-op.
    Grid->SortIndexList()->Clear();
    EXPECT_THROW(Grid->QSortIndexed(), ELoomGridError);
}

TEST_F(GridSortTest, RowsCarryHeightsSelectionAndCurrentRow)
{
    Fill(2, 5);
    SetColumn(1, {"4", "3", "2", "1"});
    Grid->SetRowHeights(1, 40);
    Grid->MouseActions()->SetDisjunctRowSelect(true);
    Grid->SetRowSelect(1, true);
    Grid->Navigation()->SetMoveRowOnSort(true);
    Grid->SetRow(1);
    Grid->Sort(1, sdAscending);
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("4"));
    // The height set on row 1 belongs to the row holding "4" and arrives with it at row 4; row 1
    // now has the default height of the row that moved in.
    EXPECT_EQ(Grid->RowHeights(4), 40);
    EXPECT_EQ(Grid->RowHeights(1), Grid->DefaultRowHeight());
    EXPECT_TRUE(Grid->RowSelect(4));
    EXPECT_FALSE(Grid->RowSelect(1));
    // Without MoveRowOnSort the current row stays, the selection still moves.
    Grid->Navigation()->SetMoveRowOnSort(false);
    Grid->SetRow(2);
    Grid->Sort(1, sdDescending);
    // The row with "2" was current and moves to row 3, yet the current position remains 2. The
    // selected row with "4" goes from row 4 back to row 1.
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_TRUE(Grid->RowSelect(1));
}

// Texts that share long beginnings, embedded U+0000 and lengths around the
// sorter's prefix keys: distinct texts have one ordinal order, whichever way
// the quicksort walks, in both directions and from stored or shown texts.
TEST_F(GridSortTest, LongTextsSortOrdinallyPastTheirFirstCharacters)
{
    // With one more character the text fills 16 units, so "pa" and "pq" differ only at the 17th.
    // The variants ending in U+0000 differ from their shorter partners in length alone, so a key
    // padded with zeros cannot separate them.
    const QString base = QStringLiteral("abcdefghijklmno"); // 15 units
    QStringList values = {base + u'p',
                          base + QStringLiteral("pq"),
                          base + QStringLiteral("pa"),
                          base,
                          base + u'p' + QChar(0),
                          base + QChar(0),
                          base + QChar(0) + u'a',
                          base + QStringLiteral("pqrstuvwxyz"),
                          base + QStringLiteral("pqrstuvwxyY"),
                          base + QStringLiteral("pqrstuvwxy"),
                          base + u'P',
                          base + QStringLiteral("p\u00e9"),
                          base + QStringLiteral("p\uffff"),
                          QStringLiteral("b"),
                          QStringLiteral("a"),
                          QString()};
    std::reverse(values.begin() + 3, values.end() - 4); // no order to start from
    QStringList ascending = values;
    std::sort(ascending.begin(), ascending.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown texts" : "stored texts");
        Grid->SortSettings()->SetSortOnVirtualCells(shown);
        Grid->SetColCount(3);
        Grid->SetRowCount(int(values.size()) + 1);
        // The second pass must write the values again, as the first one left them in descending
        // order.
        SetColumn(1, values);
        Grid->Sort(1, sdAscending);
        EXPECT_EQ(Column(1), ascending);
        Grid->Sort(1, sdDescending);
        EXPECT_EQ(Column(1), descending);
        // Every pair compares as its texts do.
        for (int i = 1; i <= int(values.size()); ++i)
            for (int j = 1; j <= int(values.size()); ++j) {
                // QString's compare promises only a sign, so the result is reduced to -1, 0 or 1
                // before the check. Running both indexes over all rows also covers swapped pairs
                // and a row against itself.
                const int expected = Grid->Cells(1, i).compare(Grid->Cells(1, j));
                ASSERT_EQ(Grid->CompareCells(1, i, j, false), expected < 0 ? -1 : (expected > 0 ? 1 : 0)) << i << " " << j;
            }
    }
}

// A display hook decides the order of the shown texts; the stored texts
// decide when the sort is told to use them.
TEST_F(GridSortTest, DisplayHooksDecideUnlessStoredTextsAreAsked)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(31);
    // 31 is prime, so the values are 1 to 30, each once, in mixed order: 11, 22, 2 and so on.
    for (int r = 1; r <= 30; ++r)
        Grid->SetCells(1, r, QString::number((r * 11) % 31));
    // The shown values run from 70 to 99. All have two digits, so their order is the same whether
    // read as texts or as numbers, and it is the reverse of the stored order.
    Grid->OnGetDisplText = [](TObject *, int ACol, int, QString &Value) {
        if (ACol == 1)
            Value = QString::number(100 - Value.toInt());
    };
    auto stored = [&] {
        std::vector<int> out;
        for (int r = 1; r <= 30; ++r)
            out.push_back(Grid->GridCells(1, r).toInt());
        return out;
    };
    Grid->Sort(1, sdAscending);
    std::vector<int> s = stored();
    EXPECT_TRUE(std::is_sorted(s.rbegin(), s.rend())) << "shown 100 - x ascending: stored descending";
    Grid->SortSettings()->SetSortOnVirtualCells(false);
    Grid->Sort(1, sdAscending);
    s = stored();
    EXPECT_TRUE(std::is_sorted(s.begin(), s.end()));
}

// Many rows tie on the first key: the next keys decide for every one of
// them, by each key's direction, and the undo restores the first order.
TEST_F(GridSortTest, TiesOfALargeTableAreOrderedByTheNextKeys)
{
    constexpr int n = 3000;
    Grid->SetColCount(4);
    Grid->SetRowCount(n + 1);
    std::vector<QString> original;
    for (int r = 1; r <= n; ++r) {
        Grid->SetCells(1, r, QString::number(r % 7));
        // 7919 and 3000 share no factor, so the 3000 texts are distinct. Padding to five digits
        // makes text order match number order: row 1 gives 1919 and so "t01919".
        Grid->SetCells(2, r, QStringLiteral("t%1").arg((r * 7919) % n, 5, 10, QLatin1Char('0')));
        Grid->SetCells(3, r, QString::number(r % 3));
        original.push_back(Grid->Cells(2, r));
    }
    auto check = [&](bool secondDescending) {
        for (int r = 2; r <= n; ++r) {
            const int a = Grid->Cells(1, r - 1).toInt();
            const int b = Grid->Cells(1, r).toInt();
            ASSERT_LE(a, b) << r;
            if (a == b) {
                // Strict comparison is right because no two texts in column 2 are equal. Rows that
                // were left tied or misplaced by the second key fail here.
                const int c = Grid->Cells(2, r - 1).compare(Grid->Cells(2, r));
                ASSERT_TRUE(secondDescending ? c > 0 : c < 0) << r;
            }
        }
    };
    Grid->Sort(1, sdAscending); // the cascade takes column 2 on ties
    check(false);
    Grid->SortIndexList()->Clear();
    // The flag means ascending, so this is column 1 upwards and, within equal values, column 2
    // downwards.
    Grid->SortIndexList()->AddIndex(1, true);
    Grid->SortIndexList()->AddIndex(2, false);
    Grid->QSortIndexed();
    check(true);
    Grid->QUnSort();
    for (int r = 1; r <= n; ++r)
        ASSERT_EQ(Grid->Cells(2, r), original[std::size_t(r - 1)]) << r;
}

// A column of times, some with seconds: each is read as a time of day, so
// "9:05" comes before "10:00:00" and the seconds decide between two times of
// the same minute, whichever style picks the time reading.
TEST_F(GridSortTest, TimesWithAndWithoutSecondsSortAsTimes)
{
    FormatSettings().TimeSeparator = u':';
    const QStringList times{"12:30:15", "9:05", "12:30:05", "0:45", "10:00:00", "23:59:59", "12:30"};
    // As plain texts "10:00:00" would come before "9:05", so this order is reached only if the
    // cells are read as times.
    const QStringList ascending{"0:45", "9:05", "10:00:00", "12:30", "12:30:05", "12:30:15", "23:59:59"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    for (const TSortStyle style : {ssAutomatic, ssTime}) {
        // The style is captured by value, since the hook stays installed after the loop variable
        // has gone.
        Grid->OnGetFormat = [style](TObject *, int, TSortStyle &s, QString &, QString &) { s = style; };
        Grid->SetColCount(2);
        Grid->SetRowCount(int(times.size()) + 1);
        SetColumn(1, times);
        Grid->Sort(1, sdAscending);
        EXPECT_EQ(Column(1), ascending) << "style " << int(style);
        Grid->Sort(1, sdDescending);
        EXPECT_EQ(Column(1), descending) << "style " << int(style);
    }
    // The readings themselves: hours, minutes and seconds, and no more.
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    // Spaces around a time are accepted. A fourth field, an hour of 24, a minute or second of 60,
    // and a lone number without a separator are refused.
    const Case cases[] = {
        {"12:30:15", true, EncodeTime(12, 30, 15, 0)},
        {" 9:05 ", true, EncodeTime(9, 5, 0, 0)},
        {"23:59:59", true, EncodeTime(23, 59, 59, 0)},
        {"1:2:3:4", false, 0},
        {"24:00", false, 0},
        {"12:60", false, 0},
        {"12:30:60", false, 0},
        {"12", false, 0},
    };
    for (const Case &c : cases) {
        double v = -1;
        EXPECT_EQ(SortStrToTime(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    // The month comes first, following the fixture's date format, so this is 7 March. The result
    // is the day number plus the time as a fraction of a day: 12:30:15 is 45015 of 86400 seconds,
    // about 0.521.
    ASSERT_TRUE(SortStrToDateTime(QStringLiteral("3/7/2024 12:30:15"), v));
    EXPECT_DOUBLE_EQ(v, EncodeDate(2024, 3, 7) + EncodeTime(12, 30, 15, 0));
}

} // namespace

// Number characters of other scripts make a cell a number: a float format
// shows the value of another script's digits; characters without a place
// value (a superscript, a fraction) leave the text as it is instead of
// failing the cell's painting.
TEST_F(GridSortTest, FloatFormatsReadTheDigitsOfEveryScript)
{
    Grid->SetColCount(2);
    Grid->SetRowCount(5);
    Grid->SetCells(1, 1, QStringLiteral("\u0661\u0662.\u0665"));
    Grid->SetCells(1, 2, QStringLiteral("\u00bd"));
    Grid->SetCells(1, 3, QStringLiteral("3"));
    Grid->SetCells(1, 4, QStringLiteral("abc"));
    // The hook asks for two decimals in every cell, so whether the format is applied depends on
    // the text alone: "3" becomes "3.00", while "abc" and the fraction stay as they are.
    Grid->OnGetFloatFormat = [](TObject *, int, int, bool &, QString &format) { format = QStringLiteral("%.2f"); };
    EXPECT_EQ(Grid->GetFormattedCell(1, 1), QStringLiteral("12.50"));
    EXPECT_EQ(Grid->GetFormattedCell(1, 2), QStringLiteral("\u00bd"));
    EXPECT_EQ(Grid->GetFormattedCell(1, 3), QStringLiteral("3.00"));
    EXPECT_EQ(Grid->GetFormattedCell(1, 4), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(Grid->Floats(1, 1), 12.5);
    // Asking for the value directly is stricter than formatting: the fraction sign, which is
    // displayed unchanged, raises an error here.
    EXPECT_THROW(Grid->Floats(1, 2), ELoomGridError);
}
