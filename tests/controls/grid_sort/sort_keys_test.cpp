// The sorter compares the usual styles by keys read once per cell; the
// general comparison must give the same answer for every pair of cells. Many
// small random tables, sorted once by keys and once by the general path, must
// end in the same permutation after the same comparisons and exchanges.

#include "controls/grid/data/grid_sort.h"

#include "platform/rtl/formatsettings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A table held in memory: cells by column and row, and what the grid would
// answer for them.
class TFakeRows : public TSortRows
{
public:
    struct TColumn
    {
        TSortStyle style = ssAutomatic;
        QString prefix, suffix;
        bool ignored = false;
        bool inPlace = true; // texts handed out in place (else as copies)
        bool oneLook = false; // text and check box asked together
    };
    std::vector<TColumn> columns;
    std::vector<std::vector<QString>> cells;   // [col][row]
    std::vector<std::vector<char>> checks;     // [col][row]: 0 no check box, 1 unchecked, 2 checked
    std::vector<std::vector<char>> noDisplay;  // [col][row]: the cell shows nothing
    int swaps = 0;

    int SortColumnCount() override { return int(columns.size()); }
    QString SortText(int ACol, int ARow) override { return cells[std::size_t(ACol)][std::size_t(ARow)]; }
    bool SortTextInPlace(int ACol, int ARow, QStringView &Text) override
    {
        if (!columns[std::size_t(ACol)].inPlace)
            return false;
        Text = cells[std::size_t(ACol)][std::size_t(ARow)];
        return true;
    }
    bool SortCellInPlace(int ACol, int ARow, QStringView &Text, bool &Check) override
    {
        if (!columns[std::size_t(ACol)].oneLook || ARow % 3 == 0) // some rows not
            return false;
        Text = cells[std::size_t(ACol)][std::size_t(ARow)];
        Check = SortIsCheckCell(ACol, ARow);
        return true;
    }
    QString SortDisplayText(int ACol, int ARow) override
    {
        return noDisplay[std::size_t(ACol)][std::size_t(ARow)] ? QString() : SortText(ACol, ARow);
    }
    bool SortIsCheckCell(int ACol, int ARow) override { return checks[std::size_t(ACol)][std::size_t(ARow)] != 0; }
    bool SortCheckState(int ACol, int ARow) override { return checks[std::size_t(ACol)][std::size_t(ARow)] == 2; }
    int SortImageHandle(int, int) override { return -1; }
    QString SortStrippedText(int ACol, int ARow) override { return SortText(ACol, ARow); }
    void SortFormat(int ACol, TSortStyle &AStyle, QString &APrefix, QString &ASuffix) override
    {
        const TColumn &c = columns[std::size_t(ACol)];
        if (AStyle == ssAutomatic || c.style != ssAutomatic)
            AStyle = c.style;
        APrefix = c.prefix;
        ASuffix = c.suffix;
    }
    bool SortIgnoredColumn(int ACol) override { return columns[std::size_t(ACol)].ignored; }
    bool SortHasCompareEvents() override { return false; }
    bool SortCustomCompare(const QString &, const QString &, int &) override { return false; }
    bool SortRawCompare(int, int, int, int &) override { return false; }
    void SortSwap(int, int) override { ++swaps; }
};

// Texts chosen so that the automatic style picks every kind and the keys
// tie often: numbers of several forms, dates and times (with and without
// digits around the separators), blanks, a prefix, case variants, texts
// sharing long heads, a U+0000, letters past ASCII, number characters of
// other scripts (Arabic-Indic digits, a superscript, a vulgar fraction).
const char16_t *const Pool[] = {
    u"", u"", u"0", u"12", u"9", u"-3", u"1.5", u"1e3", u"1,200", u"950", u"12abc", u"$12", u"$9", u"$", u"12$",
    u"apple", u"Apple", u"APPLE", u"apples", u"b", u"B", u"1/2/2020", u"2/1/2020", u"12/05", u"3/07", u"123/4",
    u"a/b", u"10:30", u"9:15", u"1:5x", u"x:10", u"12/05 10:30", u"abcdefghijklmnopq", u"abcdefghijklmnopqr",
    u"abcdefghijklmnopQ", u"ABCDEFGHIJKLMNOPqrs", u"abcdefghijklmnopqrs", u"abcdefghijklmnop",
    u"abcdefghijklmnopqrstuvwxyz1", u"abcdefghijklmnopqrstuvwxyz2", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", u"\u00e9t\u00e9",
    u"\u00c9T\u00c9", u" 12", u"12 ", u"+7", u"inf", u"nan", u"1.2.3", u"0012",
    u"\u0661\u0662", u"\u0663", u"\u00b2", u"1\u00bd", u"\u0661.5", u"-\u0662",
};

// Columns whose texts are all numbers (the lead column's numbers then order
// the sort alone): ties in value written differently, negative zero, huge
// and tiny values, a prefix or suffix, thousand separators, NaN and infinity.
const char16_t *const NumberPool[] = {
    u"0",    u"-0",     u"0.0",     u"-0.0",   u"+0",     u"12",    u"12.0", u"012",  u"1.2e1", u"-12",
    u"3",    u"-3",     u"1e308",   u"-1e308", u"1e309",  u"1e-320", u"5e-324", u"0.1", u"0.10",  u"$12",
    u"12$",  u"$-0",    u"1,200",   u"1200",   u"nan",    u"inf",   u"-inf",  u"7",    u"99999999999999999999",
};

// Columns of texts only: lengths around 4, 8 and 16 units, heads that tie
// there, case variants, units past ASCII below and above 256; now and then
// a U+0000 inside (as in the mixed pool).
const char16_t *const TextPool[] = {
    u"",         u"abc",       u"abcd",        u"abcde",       u"abcdefg",          u"abcdefgh",
    u"abcdefghi", u"abcdefgh ", u"ABCDEFGHI", u"abcd\u00ff", u"abcd\u0100",   u"abc\u0100x",
    u"\u03a9mega", u"\u03a9meg",  u"\u00e9t\u00e9", u"\u00c9T\u00c9", u"abcdefghijklmnop",  u"abcdefghijklmnopq",
    u"abcdefghijklmnopr", u"abcdefghijklmnoP", u"zz", u"Zz", u"a b", u"a",
};

// Numbers that every number style reads: ties in value written differently,
// negative zero, the extremes, infinities and NaN (which ties with anything).
const char16_t *const ReadablePool[] = {
    u"0",    u"-0",  u"0.0", u"12",  u"12.0", u"012", u"1.2e1", u"-12", u"3",   u"-3.5",
    u"1e308", u"-1e308", u"5e-324", u"0.1", u"0.10", u"nan", u"inf", u"-inf", u"7", u"999999",
};

enum class TPool { Mixed, Numbers, Texts };

QString PoolText(std::mt19937 &rng, TPool pool = TPool::Mixed)
{
    if (pool == TPool::Numbers)
        return QString::fromUtf16(NumberPool[rng() % std::size(NumberPool)]);
    QString t = pool == TPool::Texts ? QString::fromUtf16(TextPool[rng() % std::size(TextPool)])
                                     : QString::fromUtf16(Pool[rng() % std::size(Pool)]);
    if (rng() % 40 == 0)
        t.insert(int(rng() % std::uint32_t(t.size() + 1)), QChar(u'\0'));
    return t;
}

const TSortStyle KeyStyles[] = {ssAutomatic, ssAlphabetic, ssAlphaCase,    ssAlphaNoCase,        ssNumeric,
                                ssFinancial, ssAlphaNumeric, ssAlphaNumericNoCase, ssDate,    ssCheckBox};

struct TSortRun
{
    std::vector<int> order;
    long compares = 0, swaps = 0;
    int cellCompare = 0;
};

// The keyed sort of case `i` did what the general one did: the same order,
// comparisons and exchanges, and the same answer of a single cell comparison.
void ExpectSameRun(const TSortRun &keyed, const TSortRun &general, int i)
{
    ASSERT_EQ(keyed.order, general.order) << "case " << i;
    ASSERT_EQ(keyed.compares, general.compares) << "case " << i;
    ASSERT_EQ(keyed.swaps, general.swaps) << "case " << i;
    ASSERT_EQ(keyed.cellCompare, general.cellCompare) << "case " << i;
}

// One random table and one random sort of it, done either way.
struct TCase
{
    TFakeRows rows;
    TSortOptions options;
    int first = 0, last = -1;
    bool indexed = false;
    int column = 0;
    std::vector<std::uint32_t> indexes;
    // Further ranges sorted after the first (as the sort of grouped rows does).
    std::vector<std::pair<int, int>> more;

    explicit TCase(std::mt19937 &rng)
    {
        const int cols = 1 + int(rng() % 4);
        const int count = 2 + int(rng() % 40);
        rows.columns.resize(std::size_t(cols));
        for (auto &c : rows.columns) {
            c.style = rng() % 3 == 0 ? ssAutomatic : KeyStyles[rng() % std::size(KeyStyles)];
            if (rng() % 5 == 0)
                c.prefix = QStringLiteral("$");
            if (rng() % 9 == 0)
                c.suffix = QStringLiteral("$");
            c.ignored = rng() % 12 == 0;
            c.inPlace = rng() % 4 != 0;
            c.oneLook = c.inPlace && rng() % 2 == 0;
        }
        rows.cells.assign(std::size_t(cols), {});
        rows.checks.assign(std::size_t(cols), {});
        rows.noDisplay.assign(std::size_t(cols), {});
        // A column draws from a few texts (many equal keys) or from all.
        for (int c = 0; c < cols; ++c) {
            const TPool pool = TPool(rng() % 3);
            std::vector<QString> few;
            for (int i = 0; i < 3; ++i)
                few.push_back(PoolText(rng, pool));
            const bool narrow = rng() % 2 == 0;
            const bool withChecks = rng() % 6 == 0;
            for (int r = 0; r < count; ++r) {
                rows.cells[std::size_t(c)].push_back(narrow ? few[rng() % few.size()] : PoolText(rng, pool));
                rows.checks[std::size_t(c)].push_back(withChecks && rng() % 3 == 0 ? char(1 + rng() % 2) : 0);
                rows.noDisplay[std::size_t(c)].push_back(rng() % 7 == 0 ? 1 : 0);
            }
        }
        options.AutoFormat = rng() % 4 != 0;
        options.IgnoreCase = rng() % 2 == 0;
        options.Full = rng() % 4 != 0;
        options.IgnoreBlanks = rng() % 2 == 0;
        options.BlankPos = rng() % 2 ? blLast : blFirst;
        options.Descending = rng() % 2 == 0;
        first = int(rng() % 2);
        last = count - 1 - int(rng() % 2);
        indexed = rng() % 3 == 0;
        column = int(rng() % std::uint32_t(cols + (rng() % 10 == 0 ? 1 : 0))); // now and then past the last
        const int keys = 1 + int(rng() % 3);
        for (int i = 0; i < keys; ++i)
            indexes.push_back(std::uint32_t(rng() % std::uint32_t(cols)) | (rng() % 2 ? 0x80000000u : 0u));
        if (rng() % 5 == 0 && last - first >= 6) {
            // Two disjoint spans instead of one.
            const int mid = first + 2 + int(rng() % std::uint32_t(last - first - 4));
            more.emplace_back(mid + 1, last);
            last = mid;
        }
    }

    TSortRun Run(bool keys)
    {
        TSortRun out;
        const int lastRow = more.empty() ? last : more.back().second;
        TRowSorter sorter(rows, options, first, lastRow);
        sorter.DeferSwaps();
        sorter.SetKeyCompare(keys);
        if (indexed)
            sorter.SetIndexes(indexes);
        auto sort = [&](int l, int r) {
            if (indexed)
                sorter.QuickSortRowsIndexed(l, r);
            else
                sorter.QuickSortRows(column, l, r);
        };
        sort(first, last);
        for (const auto &[l, r] : more)
            sort(l, r);
        out.order = sorter.RowOrder();
        out.compares = sorter.Compares();
        out.swaps = sorter.Swaps();
        // The single cell comparison of the first two rows, as a caller asks it.
        out.cellCompare = sorter.CompareCells(column, first, lastRow, options.Descending);
        return out;
    }
};

class SortKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFormatSettings &fs = FormatSettings();
        fs.DateSeparator = u'/';
        fs.TimeSeparator = u':';
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
        fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    }
    void TearDown() override { FormatSettings() = Saved; }
    TFormatSettings Saved = FormatSettings();
};

TEST_F(SortKeysTest, KeysGiveTheGeneralPermutation)
{
    std::mt19937 rng(20261213);
    int moved = 0;
    for (int i = 0; i < 4000; ++i) {
        TCase c(rng);
        const TSortRun general = c.Run(false);
        const TSortRun keyed = c.Run(true);
        ASSERT_NO_FATAL_FAILURE(ExpectSameRun(keyed, general, i));
        EXPECT_EQ(c.rows.swaps, 0); // deferred: the table was not written
        moved += general.swaps > 0;
    }
    EXPECT_GT(moved, 2000); // most cases did reorder rows
}

// With a comma as the decimal separator and a dot between thousands, the
// number styles read their texts through the regional settings.
TEST_F(SortKeysTest, RegionalSeparatorsGiveTheGeneralPermutation)
{
    FormatSettings().DecimalSeparator = u',';
    FormatSettings().ThousandSeparator = u'.';
    FormatSettings().DateSeparator = u'.';
    std::mt19937 rng(77);
    for (int i = 0; i < 1500; ++i) {
        TCase c(rng);
        const TSortRun general = c.Run(false);
        const TSortRun keyed = c.Run(true);
        ASSERT_EQ(keyed.order, general.order) << "case " << i;
        ASSERT_EQ(keyed.compares, general.compares) << "case " << i;
    }
}

// Longer tables whose first sort column holds only numbers that read as such,
// or only texts, so that its keys decide every comparison there alone (up to
// ties, long texts whose heads tie, NaN); the other columns as above. A few
// values (many ties, the cascade) or many; either direction of the column.
TEST_F(SortKeysTest, LeadColumnDecidedByKeysGivesTheGeneralPermutation)
{
    const TSortStyle numberStyles[] = {ssAutomatic, ssNumeric, ssFinancial, ssAlphaNumeric};
    const TSortStyle textStyles[] = {ssAutomatic, ssAlphabetic, ssAlphaCase, ssAlphaNoCase, ssAlphaNumericNoCase};
    std::mt19937 rng(4242);
    for (int i = 0; i < 1500; ++i) {
        TCase c(rng);
        const int cols = int(c.rows.columns.size());
        const int count = 2 + int(rng() % 300);
        const int lead = c.indexed ? int(c.indexes[0] & 0x7FFFFFFFu) : std::min(c.column, cols - 1);
        const bool numbers = rng() % 2 == 0;
        for (int col = 0; col < cols; ++col) {
            auto &cells = c.rows.cells[std::size_t(col)];
            cells.clear();
            const TPool pool = TPool(rng() % 3);
            const auto draw = [&] {
                if (col != lead)
                    return PoolText(rng, pool);
                return numbers ? QString::fromUtf16(ReadablePool[rng() % std::size(ReadablePool)])
                               : PoolText(rng, TPool::Texts);
            };
            std::vector<QString> few;
            for (int k = 0; k < 3; ++k)
                few.push_back(draw());
            const bool narrow = rng() % 2 == 0;
            for (int r = 0; r < count; ++r)
                cells.push_back(narrow ? few[rng() % few.size()] : draw());
            c.rows.checks[std::size_t(col)].assign(std::size_t(count), 0);
            c.rows.noDisplay[std::size_t(col)].assign(std::size_t(count), 0);
            for (int r = 0; r < count; ++r)
                c.rows.noDisplay[std::size_t(col)][std::size_t(r)] = rng() % 7 == 0 ? 1 : 0;
        }
        if (lead < cols) {
            TFakeRows::TColumn &lc = c.rows.columns[std::size_t(lead)];
            lc.style = numbers ? numberStyles[rng() % std::size(numberStyles)]
                               : textStyles[rng() % std::size(textStyles)];
            lc.ignored = false;
        }
        c.first = int(rng() % 2);
        c.last = count - 1 - int(rng() % 2);
        c.more.clear();
        if (rng() % 5 == 0 && c.last - c.first >= 6) {
            const int mid = c.first + 2 + int(rng() % std::uint32_t(c.last - c.first - 4));
            c.more.emplace_back(mid + 1, c.last);
            c.last = mid;
        }
        const TSortRun general = c.Run(false);
        const TSortRun keyed = c.Run(true);
        ASSERT_NO_FATAL_FAILURE(ExpectSameRun(keyed, general, i));
    }
}

// Long columns where most rows share their heads or their numbers: the keys
// of the columns the cascade reaches are read in one pass and move with the
// rows; lead columns of texts only or of numbers only, also when a later
// sort key names the lead column again.
TEST_F(SortKeysTest, LargeTableWithCascadeGivesTheGeneralPermutation)
{
    std::mt19937 rng(5);
    TCase c(rng);
    const int n = 5000;
    c.rows.columns = {{ssAutomatic, {}, {}, false, true, true}, {ssAutomatic, {}, {}, false, true, false},
                      {ssAlphaNoCase, {}, {}, false, false, false}, {ssAutomatic, {}, {}, false, true, false}};
    c.rows.cells.assign(4, {});
    c.rows.checks.assign(4, std::vector<char>(std::size_t(n), 0));
    c.rows.noDisplay.assign(4, std::vector<char>(std::size_t(n), 0));
    const QString zeros[] = {QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("0.00")};
    for (int r = 0; r < n; ++r) {
        c.rows.cells[0].push_back(QStringLiteral("group-with-a-long-head-%1").arg(rng() % 7));
        c.rows.cells[1].push_back(rng() % 5 == 0 ? QString() : QString::number(int(rng() % 50) - 10));
        c.rows.cells[2].push_back(QStringLiteral("Same-Long-Head-Text-%1").arg(QStringLiteral("aBcA")[int(rng() % 4)]));
        c.rows.cells[3].push_back(rng() % 4 == 0 ? zeros[rng() % 3] : QString::number(double(int(rng() % 400) - 200) / 4));
    }
    struct TLead
    {
        bool indexed;
        int column;
        std::vector<std::uint32_t> indexes;
    };
    const TLead leads[] = {{false, 0, {}},
                           {false, 3, {}},
                           {false, 2, {}},
                           {true, 0, {3u | 0x80000000u, 0}},
                           {true, 0, {0u | 0x80000000u, 3, 0}},
                           {true, 0, {2, 1, 2u | 0x80000000u}}};
    for (const TLead &lead : leads)
        for (bool ignoreCase : {false, true})
            for (bool desc : {false, true}) {
                c.options = TSortOptions{};
                c.options.IgnoreCase = ignoreCase;
                c.options.Descending = desc;
                c.first = 0;
                c.last = n - 1;
                c.more.clear();
                c.column = lead.column;
                c.indexed = lead.indexed;
                c.indexes = lead.indexes;
                const TSortRun general = c.Run(false);
                const TSortRun keyed = c.Run(true);
                EXPECT_EQ(keyed.order, general.order) << lead.column << " " << lead.indexed;
                EXPECT_EQ(keyed.compares, general.compares);
                EXPECT_EQ(keyed.swaps, general.swaps);
            }
}

} // namespace
