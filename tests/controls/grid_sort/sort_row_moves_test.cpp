// A sort that moves every row once at the end must leave the table exactly
// as a sort that exchanges the rows one by one through SortSwapRows: same
// order (duplicates included), cells, objects, cell properties, heights,
// selection flags, current row, counters, and the same undo afterwards.

#include "../grid/grid_fixture.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/formatsettings.h"

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace {

// Every exchange goes through this override, so this grid sorts row by row.
class TSwapByRowGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    void SortSwapRows(int ARow1, int ARow2) override
    {
        ++Calls;
        TLoomStringGrid::SortSwapRows(ARow1, ARow2);
    }
    long Calls = 0;
};

class TTag : public TObject
{
};

struct SortCase
{
    const char *name;
    std::function<void(TLoomStringGrid &)> configure;
    std::function<void(TLoomStringGrid &)> sort;
};

void PrintTo(const SortCase &c, std::ostream *os) { *os << c.name; }

constexpr int Cols = 6;
constexpr int Rows = 400;

class SortRowMoves : public ::testing::TestWithParam<SortCase>
{
protected:
    void SetUp() override
    {
        TFormatSettings &fs = FormatSettings();
        fs.DateSeparator = u'/';
        fs.DecimalSeparator = u'.';
        fs.ThousandSeparator = u',';
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 600, 400);
        Plain = new TLoomStringGrid(Form.get());
        ByRow = new TSwapByRowGrid(Form.get());
        for (TLoomStringGrid *g : {Plain, static_cast<TLoomStringGrid *>(ByRow)}) {
            g->SetParent(Form.get());
            FillGrid(*g);
        }
    }
    void TearDown() override { Form.reset(); }

    // Few distinct values per column, blanks among them, so that ties and
    // the cascade decide much of the order.
    void FillGrid(TLoomStringGrid &g)
    {
        static const char *const words[] = {"pear", "Apple", "apple", "fig", "", "kiwi", "Fig"};
        g.SetColCount(Cols);
        g.SetRowCount(Rows + 2);
        g.SetFixedRows(1);
        std::mt19937 rng(1234);
        for (int r = 1; r <= Rows + 1; ++r) {
            g.SetCells(0, r, QStringLiteral("id%1").arg(r));
            g.SetCells(1, r, rng() % 9 == 0 ? QString() : QString::number(int(rng() % 12)));
            g.SetCells(2, r, QString::fromLatin1(words[rng() % 7]));
            g.SetCells(3, r, QStringLiteral("%1/%2/2020").arg(1 + rng() % 3).arg(1 + rng() % 2));
            g.SetCells(4, r, rng() % 2 ? QString::number(rng() % 5) : QStringLiteral("x%1").arg(rng() % 3));
            g.SetCells(5, r, QString::number(double(rng() % 7) / 4, 'f', 2));
            if (r % 7 == 0)
                g.SetRowHeights(r, 20 + r % 13);
            if (r % 11 == 0)
                g.SetColors(2, r, clRed);
        }
        // Row objects: the same tag per id in both grids.
        for (int r = 1; r <= Rows; r += 5) {
            if (Tags.size() < std::size_t(Rows))
                Tags.push_back(std::make_unique<TTag>());
            g.SetObjects(4, r, Tags[std::size_t(r / 5)].get());
        }
        g.MouseActions()->SetDisjunctRowSelect(true);
        for (int r = 3; r <= Rows; r += 17)
            g.SetRowSelect(r, true);
        g.SetRow(123);
    }

    // Everything a row carries, per row, top to bottom.
    static std::vector<QString> Snapshot(TLoomStringGrid &g)
    {
        std::vector<QString> rows;
        for (int r = 0; r < g.RowCount(); ++r) {
            QString line;
            for (int c = 0; c < g.ColCount(); ++c)
                line += g.Cells(c, r) + u'|';
            line += QStringLiteral("h%1 o%2 c%3 s%4")
                        .arg(g.RowHeights(r))
                        .arg(quintptr(g.Objects(4, r)))
                        .arg(g.Colors(2, r))
                        .arg(g.RowSelect(r));
            rows.push_back(line);
        }
        return rows;
    }

    void ExpectSame(const char *step)
    {
        EXPECT_EQ(Snapshot(*Plain), Snapshot(*ByRow)) << step;
        EXPECT_EQ(Plain->Row(), ByRow->Row()) << step;
        EXPECT_EQ(Plain->Swaps(), ByRow->Swaps()) << step;
        EXPECT_EQ(Plain->Compares(), ByRow->Compares()) << step;
    }

    // The regional settings as they were, put back when the test ends.
    struct TSettingsBack
    {
        TFormatSettings saved = FormatSettings();
        ~TSettingsBack() { FormatSettings() = saved; }
    } SettingsBack;
    std::unique_ptr<TForm> Form;
    TLoomStringGrid *Plain = nullptr;
    TSwapByRowGrid *ByRow = nullptr;
    std::vector<std::unique_ptr<TTag>> Tags;
};

TEST_P(SortRowMoves, OnceAtTheEndEqualsRowByRow)
{
    const SortCase &c = GetParam();
    const std::vector<QString> original = Snapshot(*Plain);
    for (TLoomStringGrid *g : {Plain, static_cast<TLoomStringGrid *>(ByRow)}) {
        c.configure(*g);
        c.sort(*g);
    }
    EXPECT_GT(ByRow->Calls, 0); // the override saw every exchange
    EXPECT_EQ(ByRow->Calls, ByRow->Swaps());
    EXPECT_NE(Snapshot(*Plain), original); // the rows did move
    ExpectSame("after the sort");
    for (TLoomStringGrid *g : {Plain, static_cast<TLoomStringGrid *>(ByRow)})
        g->QUnSort();
    ExpectSame("after the undo");
    EXPECT_EQ(Snapshot(*Plain), original);
}

void NoChange(TLoomStringGrid &) {}

void TwoKeys(TLoomStringGrid &g)
{
    g.SortIndexList()->Clear();
    g.SortIndexList()->AddIndex(2, true);
    g.SortIndexList()->AddIndex(1, false);
    g.SortIndexList()->AddIndex(3, true);
    g.QSortIndexed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortRowMoves,
    ::testing::Values(
        SortCase{"NumbersWithTiesAscending", NoChange, [](TLoomStringGrid &g) { g.Sort(1, sdAscending); }},
        SortCase{"TextDescending", NoChange, [](TLoomStringGrid &g) { g.Sort(2, sdDescending); }},
        SortCase{"DatesWithTheCurrentRowFollowing",
                 [](TLoomStringGrid &g) { g.Navigation()->SetMoveRowOnSort(true); },
                 [](TLoomStringGrid &g) { g.Sort(3, sdAscending); }},
        SortCase{"BlanksLastDescending",
                 [](TLoomStringGrid &g) {
                     g.SortSettings()->SetIgnoreBlanks(true);
                     g.SortSettings()->SetBlankPos(blLast);
                 },
                 [](TLoomStringGrid &g) { g.Sort(1, sdDescending); }},
        SortCase{"NoCaseWithoutCascade",
                 [](TLoomStringGrid &g) {
                     g.SortSettings()->SetAutoFormat(false);
                     g.SortSettings()->SetIgnoreCase(true);
                     g.SortSettings()->SetFull(false);
                 },
                 [](TLoomStringGrid &g) { g.Sort(2, sdAscending); }},
        SortCase{"MixedTextAndNumbers", NoChange, [](TLoomStringGrid &g) { g.Sort(4, sdAscending); }},
        SortCase{"SortKeys", NoChange, TwoKeys},
        SortCase{"TwoSortsInARow", NoChange,
                 [](TLoomStringGrid &g) {
                     g.Sort(5, sdAscending);
                     g.Sort(2, sdAscending);
                 }},
        SortCase{"PartOfTheRows", NoChange,
                 [](TLoomStringGrid &g) {
                     g.InitSortXRef();
                     g.QuickSort(1, 40, 300);
                 }},
        SortCase{"CustomCompareOnTexts",
                 [](TLoomStringGrid &g) {
                     g.SortSettings()->SetAutoFormat(false);
                     g.OnGetFormat = [](TObject *, int, TSortStyle &AStyle, QString &, QString &) {
                         AStyle = ssCustom;
                     };
                     g.OnCustomCompare = [](TObject *, const QString &a, const QString &b, int &res) {
                         res = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
                     };
                 },
                 [](TLoomStringGrid &g) { g.Sort(2, sdAscending); }}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

// Row numbers handed to an event are those of the rows where they are at
// that moment, as when the rows move at every exchange.
TEST(SortRowMovesEvents, RawCompareSeesTheRowsWhereTheyAre)
{
    std::unique_ptr<TForm> form(CreateNewForm<TForm>(nullptr));
    auto *g = new TLoomStringGrid(form.get());
    g->SetParent(form.get());
    g->SetColCount(2);
    g->SetRowCount(30);
    for (int r = 1; r < 30; ++r)
        g->SetCells(1, r, QString::number((r * 7) % 29));
    g->SortSettings()->SetAutoFormat(false);
    g->OnGetFormat = [](TObject *, int, TSortStyle &AStyle, QString &, QString &) { AStyle = ssRaw; };
    // The cells read at the numbers handed over must be the compared rows'
    // own, or the result is not in order.
    g->OnRawCompare = [&](TObject *, int ACol, int R1, int R2, int &res) {
        const int a = g->Cells(ACol, R1).toInt();
        const int b = g->Cells(ACol, R2).toInt();
        res = a < b ? -1 : (a > b ? 1 : 0);
    };
    g->Sort(1, sdAscending);
    for (int r = 2; r < 30; ++r)
        EXPECT_LE(g->Cells(1, r - 1).toInt(), g->Cells(1, r).toInt()) << r;
}

TEST(IntListPermute, EntriesFollowTheirRowsAndGrowOnlyForValues)
{
    TIntList list(0, 0);
    for (int v : {9, 1, 0, 3})
        list.Add(v);
    // Rows 1..5 reordered; entries past the end count as 0.
    list.Permute(1, {4, 0, 2, 3, 1});
    EXPECT_EQ(list.StrValue(), QStringLiteral("9,0,1,3"));
    TIntList zeros(0, 0);
    zeros.Add(5);
    zeros.Add(0);
    zeros.Permute(1, {2, 1, 0}); // only zeros move: the list stays as long
    EXPECT_EQ(zeros.StrValue(), QStringLiteral("5,0"));
}

} // namespace
