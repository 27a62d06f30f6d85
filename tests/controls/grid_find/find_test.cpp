// Finding text in the table: the match rule of one cell under every flag, the
// order in which cells are visited, the ranges the flags choose, FindFirst /
// FindNext, Replace and the type-ahead search.

#include "controls/grid/grid_fixture.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/grid/data/filter_match.h"
#include "support/cost_growth.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <random>

using namespace cgridtest;

namespace {

TEST(FindCellMatcher, MatchRuleTable)
{
    struct Case
    {
        const char *search;
        TFindParameters params;
        const char *cell;
        bool match;
    } cases[] = {
        {"ab", {}, "abc", true},
        {"ab", {}, "cab", true},
        {"ab", {fnMatchStart}, "abc", true},
        {"ab", {fnMatchStart}, "cab", false},
        {"ab", {fnMatchFull}, "abc", false},
        {"ab", {fnMatchFull}, "ab", true},
        {"ab", {}, "xABy", true},
        {"ab", {fnMatchCase}, "xABy", false},
        {"AB", {fnMatchCase}, "xABy", true},
        {"\"\"", {}, "", true},
        {"\"\"", {}, "x", false},
        {"", {}, "x", false},
        {"", {}, "", false},
        {"a*c", {fnMatchRegular}, "abbc", true},
        {"a?c", {fnMatchRegular}, "abbc", false},
        {"a??c", {fnMatchRegular}, "ABBC", true},
        {"a??c", {fnMatchRegular, fnMatchCase}, "ABBC", false},
        {"***", {fnMatchRegular}, "", true},
        {"*b", {fnMatchRegular}, "abc", false},
        {"x", {fnMatchFull, fnIgnoreHTMLTags}, "<b>X</b>", true},
        {"x", {fnMatchFull}, "<b>X</b>", false},
        {"ü", {}, "Grün", true},
        {"GRÜN", {fnMatchFull}, "grün", true},
        {"strasse", {}, "Straße", true}, // upper-casing, not a per-letter compare
        {"AB", {fnMatchFull}, "ab", true},
        {"ab", {fnMatchStart}, "ABc", true},
        // Cells beyond ASCII are upper-cased whole: letters that become
        // ASCII ones on the way still match an ASCII search text.
        {"id", {}, "\xC4\xB1" "d", true},             // dotless i
        {"id", {fnMatchStart}, "x\xC4\xB1" "d", false},
        {"SS", {fnMatchFull}, "\xC3\x9F", true},       // sharp s
        {"ss", {fnMatchFull, fnMatchCase}, "\xC3\x9F", false},
        {"needle", {}, "a needle", true},
        {"needle", {}, "a needl", false},
        {"needle", {}, "NEEDLE", true},
        {"nEEdle", {fnMatchCase}, "a nEEdle", true},
        {"nEEdle", {fnMatchCase}, "a needle", false},
        {"a[", {}, "A[", true}, // only letters change with case
        {"a@", {}, "A`", false},
    };
    for (const Case &c : cases) {
        const TFindCellMatcher m(QString::fromUtf8(c.search), c.params);
        EXPECT_EQ(m.Matches(QString::fromUtf8(c.cell)), c.match) << c.search << " in " << c.cell;
    }
}

TEST(FindCellMatcher, ConditionMatcherDecidesRegularSearches)
{
    QString seenCondition, seenCell;
    bool seenCase = true;
    const TFindCellMatcher m(QStringLiteral(">5"), {fnMatchRegular}, [&](const QString &cond, const QString &cell, bool cs) {
        seenCondition = cond;
        seenCell = cell;
        seenCase = cs;
        return true;
    });
    EXPECT_TRUE(m.Matches(QStringLiteral("seven")));
    EXPECT_EQ(seenCondition, QStringLiteral(">5"));
    EXPECT_EQ(seenCell, QStringLiteral("SEVEN"));
    EXPECT_FALSE(seenCase);
}

TEST(FindWildcard, HugeAndStarRunPatternsStayCheap)
{
    // The work grows as the text and the pattern do, not faster: sixteen
    // times either, about sixteen times the steps and the bytes allocated (a
    // back-tracking matcher grows with a power of the text per star, and a
    // run of stars walked again at each retry with the run times the text).
    const QString text(2'000, u'a');
    const auto longerText = [](int n) {
        const QString as(n, u'a');
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(FindWildcardMatch(QStringLiteral("*a*a*a*a*a*a*a*a*b*"), as + u'b', true));
            EXPECT_FALSE(FindWildcardMatch(QStringLiteral("*a*a*a*a*a*a*a*a*b*"), as, true));
            EXPECT_FALSE(FindWildcardMatch(QStringLiteral("*a?b*"), as, false));
        }
    };
    const auto longerPattern = [](int n) {
        const QString shorter(n / 2, u'a'); // shorter than the pattern needs
        QString pattern;
        for (int i = 0; i < n; ++i)
            pattern += i % 3 == 0 ? QStringLiteral("**?") : QStringLiteral("*a");
        EXPECT_FALSE(FindWildcardMatch(pattern, shorter, false));
        EXPECT_TRUE(FindWildcardMatch(QString(n * 4, u'*'), shorter, false));
        EXPECT_FALSE(FindWildcardMatch(QString(n, u'a'), QString(n, u'a') + u'b', true));
        // Every retry after the run of stars starts behind it.
        EXPECT_FALSE(FindWildcardMatch(QString(n, u'*') + u'b', QString(n, u'a'), true));
        EXPECT_TRUE(FindWildcardMatch(QString(n, u'*') + QStringLiteral("a?"), QString(n, u'a'), false));
    };
    for (const auto &[name, work] : {std::pair<const char *, std::function<void(int)>>{"longer text", longerText},
                                     {"longer pattern", longerPattern}}) {
        SCOPED_TRACE(name);
        const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(&FindWildcardSteps, work, 2'000);
        EXPECT_GT(growth.Work.Small, 2'000u);
        ASSERT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit)
            << growth.Work.Small << " steps against " << growth.Work.Large;
        ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
            << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;
    }

    QString stars(1'000'000, u'*');
    QString runs;
    for (int i = 0; i < 200'000; ++i)
        runs += QStringLiteral("*a");
    EXPECT_TRUE(FindWildcardMatch(stars, text, false));
    EXPECT_FALSE(FindWildcardMatch(runs, text, false)); // needs 200,000 a's
    EXPECT_TRUE(FindWildcardMatch(QStringLiteral("*a*a*a*a*a*a*a*a*b*"), text + u'b', true));
    EXPECT_FALSE(FindWildcardMatch(QStringLiteral("*a*a*a*a*a*a*a*a*b*"), text, true));
}

TEST(FindReplaceAll, OnePassNeverSearchesInsertedText)
{
    EXPECT_EQ(FindReplaceAll(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("b"), false), QStringLiteral("bb"));
    EXPECT_EQ(FindReplaceAll(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("b"), true), QStringLiteral("Ab"));
    EXPECT_EQ(FindReplaceAll(QStringLiteral("aXa"), QStringLiteral("a"), QStringLiteral("aa"), false), QStringLiteral("aaXaa"));
    EXPECT_EQ(FindReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("z"), false), QStringLiteral("abc"));
}

// A column's copy kept between searches: after rows are written only those
// rows are read again (from the grid, whatever their copied text said), and
// the column is read whole again once the watch has ended. A column read by
// one thread and a long one read in pieces by several, whose copy has many parts.
TEST(FindColumnCopy, AWrittenRowIsReadAgainAndTheOthersComeFromTheCopy)
{
    for (const int rows : {1000, 60'000}) {
        SCOPED_TRACE(rows);
        std::vector<QString> cells(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r)
            cells[std::size_t(r)] = QStringLiteral("row %1").arg(r);
        std::atomic<int> stored{0};
        int read = 0;
        std::vector<int> written;
        std::uint64_t watch = 0;
        bool ended = false;
        TFindColumnCopy copy;
        TFindScan scan;
        scan.Params << fnFindInPresetCol;
        scan.FromCol = scan.ToCol = scan.PresetCol = 0;
        scan.FromRow = 0;
        scan.ToRow = rows - 1;
        scan.CellText = [&](int, int r, QString &) -> QStringView {
            ++read;
            return cells[std::size_t(r)];
        };
        scan.StoredRow = [](int, TGridCellStore::RowTexts &) { return false; };
        scan.StoredCells = [&](int, int r, int count, QStringView *texts, std::uint8_t *inPlace) {
            for (int i = 0; i < count; ++i) {
                texts[i] = cells[std::size_t(r + i)];
                inPlace[i] = 1;
            }
            stored += count; // several threads add up only after they joined
        };
        scan.StoredCellsConcurrent = rows > 1000;
        scan.ColumnCopy = &copy;
        scan.Watch.Start = [&](int) {
            written.clear();
            ended = false;
            return ++watch;
        };
        scan.Watch.Written = [&](std::uint64_t w) { return w == watch && !ended ? &written : nullptr; };
        auto write = [&](int r, const char *text) {
            cells[std::size_t(r)] = QString::fromLatin1(text);
            written.push_back(r);
        };
        auto find = [&](const char *text, TFindParameters more = {}) {
            stored = read = 0;
            TFindParameters params = scan.Params;
            for (const TFindParameter p : {fnMatchFull, fnMatchStart, fnMatchCase})
                if (more.Contains(p))
                    params << p;
            return FindInRange(scan, TPoint{-1, -1}, TFindCellMatcher(QString::fromLatin1(text), params)).Y;
        };
        // Threads may read a piece twice over nothing; a whole column is at least its rows.
        EXPECT_EQ(find("needle"), -1);
        EXPECT_GE(stored, rows);

        write(7, "a needle");
        write(rows - 2, "NEEDLE");
        write(7, "a needle"); // a row written twice is read once
        EXPECT_EQ(find("needle"), 7);
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(read, 1);
        EXPECT_EQ(find("NEEDLE", {fnMatchCase}), rows - 2);
        EXPECT_EQ(stored, 0);
        EXPECT_EQ(read, 2);

        // The old text of a written row is no longer found, in any match mode.
        write(7, "gone");
        EXPECT_EQ(find("row 7", {fnMatchFull}), -1);
        EXPECT_EQ(find("row 7", {fnMatchStart}), 70);
        EXPECT_EQ(find("w 7"), 70);
        EXPECT_EQ(find("GONE", {fnMatchFull}), 7);
        EXPECT_EQ(find("needle", {fnMatchFull}), rows - 2);
        EXPECT_EQ(stored, 0);
        // The last row, written after the whole column was copied.
        write(rows - 1, "last");
        EXPECT_EQ(find("last"), rows - 1);

        // The watch ended (rows moved, say): the column is read again.
        ended = true;
        cells[3] = QStringLiteral("moved here");
        EXPECT_EQ(find("moved"), 3);
        EXPECT_EQ(find("needle", {fnMatchFull}), rows - 2);
        EXPECT_GE(stored, rows / 2);
    }
}

// 5 columns x 6 rows with one fixed row and column; normal cells start empty
// unless a test writes them.
class GridFind : public GridTest<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        Grid->SetBounds(0, 0, 500, 300);
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
    }
    void Normal(const QString &text)
    {
        for (int c = 1; c < 5; ++c)
            for (int r = 1; r < 6; ++r)
                Grid->SetCells(c, r, text);
    }
    TPoint Find(TPoint start, const char *s, TFindParameters p) { return Grid->Find(start, QString::fromUtf8(s), p); }
    static TPoint None() { return TPoint{-1, -1}; }
};

::testing::AssertionResult At(TPoint p, int c, int r)
{
    if (p.X == c && p.Y == r)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.X << "," << p.Y << ") instead of (" << c << "," << r << ")";
}

TEST_F(GridFind, StartCellAndDirectionChooseTheFirstCellVisited)
{
    Normal(QStringLiteral("x"));
    EXPECT_TRUE(At(Find(None(), "x", {}), 1, 1));
    EXPECT_TRUE(At(Find(None(), "x", {fnBackward}), 4, 5));
    EXPECT_TRUE(At(Find(None(), "x", {fnBackward, fnDirectionLeftRight}), 4, 5));
    // Column by column the next cell is below, row by row to the right.
    EXPECT_TRUE(At(Find(TPoint{1, 1}, "x", {}), 1, 2));
    EXPECT_TRUE(At(Find(TPoint{1, 1}, "x", {fnDirectionLeftRight}), 2, 1));
    EXPECT_TRUE(At(Find(TPoint{1, 5}, "x", {}), 2, 1));
    EXPECT_TRUE(At(Find(TPoint{4, 1}, "x", {fnDirectionLeftRight}), 1, 2));
    EXPECT_TRUE(At(Find(TPoint{2, 1}, "x", {fnBackward}), 1, 5));
    EXPECT_TRUE(At(Find(TPoint{1, 2}, "x", {fnBackward, fnDirectionLeftRight}), 4, 1));
    // The last cell has no successor and the first no predecessor: no wrap.
    EXPECT_TRUE(At(Find(TPoint{4, 5}, "x", {}), -1, -1));
    EXPECT_TRUE(At(Find(TPoint{1, 1}, "x", {fnBackward}), -1, -1));
}

TEST_F(GridFind, ScanOrderDecidesWhichHitComesFirst)
{
    Grid->SetCells(3, 1, QStringLiteral("key"));
    Grid->SetCells(1, 3, QStringLiteral("key"));
    EXPECT_TRUE(At(Find(None(), "key", {}), 1, 3));
    EXPECT_TRUE(At(Find(None(), "key", {fnDirectionLeftRight}), 3, 1));
}

TEST_F(GridFind, QuotedEmptyTextFindsTheFirstEmptyCell)
{
    Normal(QStringLiteral("v"));
    Grid->SetCells(2, 4, QString());
    Grid->SetCells(3, 2, QString());
    EXPECT_TRUE(At(Find(None(), "\"\"", {}), 2, 4));
    EXPECT_TRUE(At(Find(None(), "\"\"", {fnDirectionLeftRight}), 3, 2));
    EXPECT_TRUE(At(Find(None(), "", {}), -1, -1));
}

TEST_F(GridFind, FindNextWalksEveryHitOnceThenStaysOut)
{
    Grid->SetCells(1, 2, QStringLiteral("abc"));
    Grid->SetCells(2, 1, QStringLiteral("cab"));
    Grid->SetCells(4, 5, QStringLiteral("ab"));
    Grid->SetCells(3, 3, QStringLiteral("xyz"));
    const TPoint first = Grid->FindFirst(QStringLiteral("ab"), {});
    EXPECT_TRUE(At(first, 1, 2));
    EXPECT_TRUE(At(Grid->SearchCell(), 1, 2));
    EXPECT_TRUE(At(Grid->FindNext(), 2, 1));
    EXPECT_TRUE(At(Grid->FindNext(), 4, 5));
    EXPECT_TRUE(At(Grid->FindNext(), -1, -1));
    EXPECT_TRUE(At(Grid->FindNext(), -1, -1));
    EXPECT_TRUE(At(Grid->FindFirst(QStringLiteral("ab"), {fnMatchStart}), 1, 2));
    EXPECT_TRUE(At(Grid->FindNext(), 4, 5));
    EXPECT_TRUE(At(Grid->FindFirst(QStringLiteral("ab"), {fnMatchFull}), 4, 5));
    EXPECT_TRUE(At(Grid->FindNext(), -1, -1));
    EXPECT_EQ(Grid->SearchCache(), QStringLiteral("AB"));
}

TEST_F(GridFind, IgnoredColumnsAreSkippedOnlyRowByRow)
{
    Grid->SetCells(2, 1, QStringLiteral("hit"));
    Grid->SetCells(3, 1, QStringLiteral("hit"));
    Grid->IgnoreColumns()->Add(2);
    EXPECT_TRUE(At(Find(None(), "hit", {fnDirectionLeftRight}), 3, 1));
    EXPECT_TRUE(At(Find(None(), "hit", {}), 2, 1));
}

TEST_F(GridFind, RowsWithAndWithoutCellPropertiesGiveTheSameHits)
{
    // Rows 2 and 4 carry cell properties (a colour, a merged pair showing
    // its base cell's text); the others are plain.
    Grid->SetCells(1, 1, QStringLiteral("key 1"));
    Grid->SetCells(4, 1, QStringLiteral("key 2"));
    Grid->SetCells(3, 2, QStringLiteral("a KEY"));
    Grid->SetColors(1, 2, clRed);
    Grid->SetCells(1, 4, QStringLiteral("key 3"));
    Grid->MergeCells(1, 4, 2, 1);
    Grid->SetCells(4, 5, QStringLiteral("keys"));
    Grid->IgnoreColumns()->Add(4);
    const std::vector<TPoint> forward{{1, 1}, {3, 2}, {1, 4}, {2, 4}};
    std::vector<TPoint> seen;
    for (TPoint p = Grid->FindFirst(QStringLiteral("key"), {fnDirectionLeftRight}); p.X != -1; p = Grid->FindNext())
        seen.push_back(p);
    ASSERT_EQ(seen.size(), forward.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(At(seen[i], forward[i].X, forward[i].Y)) << i;
    seen.clear();
    for (TPoint p = Grid->FindFirst(QStringLiteral("key"), {fnDirectionLeftRight, fnBackward}); p.X != -1;
         p = Grid->FindNext())
        seen.push_back(p);
    ASSERT_EQ(seen.size(), forward.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(At(seen[i], forward[forward.size() - 1 - i].X, forward[forward.size() - 1 - i].Y)) << i;
    // Started inside a row, the scan goes on from the next cell of that row.
    EXPECT_TRUE(At(Find(TPoint{1, 4}, "key", {fnDirectionLeftRight}), 2, 4));
    EXPECT_TRUE(At(Find(TPoint{2, 1}, "key", {fnDirectionLeftRight}), 3, 2));
    EXPECT_TRUE(At(Find(TPoint{3, 2}, "key", {fnDirectionLeftRight, fnBackward}), 1, 1));
}

TEST_F(GridFind, RangeFlags)
{
    Grid->SetCells(0, 3, QStringLiteral("fixed"));
    Grid->SetCells(2, 0, QStringLiteral("fixed"));
    Grid->SetCells(3, 2, QStringLiteral("t"));
    Grid->SetCells(3, 4, QStringLiteral("t"));
    Grid->SetCells(1, 4, QStringLiteral("t"));
    EXPECT_TRUE(At(Find(None(), "fixed", {}), -1, -1));
    EXPECT_TRUE(At(Find(None(), "fixed", {fnIncludeFixed}), 0, 3));
    EXPECT_TRUE(At(Find(None(), "fixed", {fnIncludeFixed, fnDirectionLeftRight}), 2, 0));

    Grid->SetCol(3);
    Grid->SetRow(4);
    EXPECT_TRUE(At(Find(None(), "t", {fnFindInCurrentRow}), 1, 4));
    EXPECT_TRUE(At(Find(TPoint{1, 4}, "t", {fnFindInCurrentRow}), 3, 4));
    EXPECT_TRUE(At(Find(TPoint{3, 4}, "t", {fnFindInCurrentRow}), -1, -1));
    EXPECT_TRUE(At(Find(None(), "t", {fnFindInCurrentCol}), 3, 2));
    EXPECT_TRUE(At(Find(TPoint{3, 4}, "t", {fnFindInCurrentCol}), -1, -1));

    Grid->SetFindCol(1);
    EXPECT_TRUE(At(Find(None(), "t", {fnFindInPresetCol}), 1, 4));
    Grid->SetFindRow(2);
    EXPECT_TRUE(At(Find(None(), "t", {fnFindInPresetRow}), 3, 2));
    EXPECT_TRUE(At(Find(None(), "t", {fnFindInPresetRow, fnFindInPresetCol}), -1, -1));

    Grid->SetSelection(GridRect(2, 3, 4, 5));
    EXPECT_TRUE(At(Find(None(), "t", {fnSelectedCells}), 3, 4));
}

// A fixed right column and a footer row frame the cells a search visits
// like the fixed column and row on the other sides: text standing only there
// is found with fnIncludeFixed alone, while the last normal column and row
// next to them are searched.
TEST_F(GridFind, FixedRightColumnsAndFootersAreLeftOutLikeTheOtherFixedCells)
{
    Grid->SetFixedRightCols(1);
    Grid->SetFixedFooters(1);
    Grid->SetCells(4, 2, QStringLiteral("right"));  // fixed right column
    Grid->SetCells(2, 5, QStringLiteral("foot"));   // footer row
    Grid->SetCells(3, 3, QStringLiteral("edge"));   // last normal column
    Grid->SetCells(2, 4, QStringLiteral("bottom")); // last normal row
    struct Case
    {
        const char *text;
        TFindParameters params;
        int col, row;
    };
    const Case cases[] = {
        {"right", {}, -1, -1},
        {"right", {fnDirectionLeftRight}, -1, -1},
        {"right", {fnBackward}, -1, -1},
        {"right", {fnIncludeFixed}, 4, 2},
        {"foot", {}, -1, -1},
        {"foot", {fnDirectionLeftRight}, -1, -1},
        {"foot", {fnIncludeFixed}, 2, 5},
        {"edge", {}, 3, 3},
        {"edge", {fnDirectionLeftRight}, 3, 3},
        {"edge", {fnBackward}, 3, 3},
        {"bottom", {}, 2, 4},
        {"bottom", {fnDirectionLeftRight}, 2, 4},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(At(Find(None(), c.text, c.params), c.col, c.row)) << c.text;
    // A search for text in every column walks past the fixed right one.
    Normal(QStringLiteral("all")); // the fixed right column and the footer too
    std::vector<int> cols;
    for (TPoint p = Find(None(), "all", {fnDirectionLeftRight}); p.X >= 0 && cols.size() < 40;
         p = Find(p, "all", {fnDirectionLeftRight}))
        cols.push_back(p.X);
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(*std::max_element(cols.begin(), cols.end()), 3);
    EXPECT_EQ(cols.size(), 3u * 4u) << "columns 1..3 of rows 1..4";
}

TEST_F(GridFind, HiddenColumnsAndRowsOnlyWithTheirFlags)
{
    Grid->SetCells(2, 3, QStringLiteral("secret"));
    Grid->SetCells(4, 2, QStringLiteral("late"));
    Grid->HideColumn(2);
    // Display column 3 now shows real column 4.
    EXPECT_TRUE(At(Find(None(), "late", {}), 3, 2));
    EXPECT_TRUE(At(Find(None(), "secret", {}), -1, -1));
    EXPECT_TRUE(At(Find(None(), "secret", {fnIncludeHiddenColumns}), 2, 3));
    Grid->UnHideColumnsAll();

    Grid->HideRow(3);
    EXPECT_TRUE(At(Find(None(), "secret", {}), -1, -1));
    EXPECT_TRUE(At(Find(None(), "secret", {fnIncludeHiddenRows}), 2, 3));
}

TEST_F(GridFind, SearchesWhatTheCellsShow)
{
    Grid->SetCells(2, 2, QStringLiteral("raw"));
    Grid->SetCells(3, 4, QStringLiteral("merged"));
    Grid->MergeCells(3, 4, 2, 2);
    // The merged area's other cells show the base cell's text.
    EXPECT_TRUE(At(Find(TPoint{3, 4}, "merged", {}), 3, 5));
    Grid->OnGetDisplText = [](TObject *, int, int, QString &Value) {
        if (Value == QLatin1String("raw"))
            Value = QStringLiteral("shown");
    };
    EXPECT_TRUE(At(Find(None(), "shown", {}), 2, 2));
    EXPECT_TRUE(At(Find(None(), "raw", {}), -1, -1));
}

TEST_F(GridFind, AutoGotoMakesTheFoundCellCurrent)
{
    Grid->SetCells(3, 4, QStringLiteral("there"));
    Grid->SetCol(1);
    Grid->SetRow(1);
    Find(None(), "there", {});
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->Row(), 1);
    Find(None(), "there", {fnAutoGoto});
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_EQ(Grid->Row(), 4);
}

TEST_F(GridFind, ProgressIsAnnouncedAndAnEmptyGridFindsNothing)
{
    struct Recorder : TLoomStringGrid
    {
        using TLoomStringGrid::TLoomStringGrid;
        std::vector<std::pair<int, int>> States;
        void ExportNotification(int AState, int ARow) override { States.push_back({AState, ARow}); }
    };
    auto *g = new Recorder(Form.get());
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetCells(2, 2, QStringLiteral("z"));
    EXPECT_TRUE(At(g->Find(None(), QStringLiteral("z"), {}), 2, 2));
    ASSERT_GE(g->States.size(), 3u);
    EXPECT_EQ(g->States.front().first, 0);
    EXPECT_EQ(g->States.back().first, 4); // found
    g->States.clear();
    g->Find(None(), QStringLiteral("nowhere"), {});
    EXPECT_EQ(g->States.back().first, 2); // done, nothing found
    g->SetColCount(1);
    EXPECT_TRUE(At(g->Find(None(), QStringLiteral("z"), {}), -1, -1));
}

// A grid that records the rows a search announces as visited, in order.
struct RowRecorder : TLoomStringGrid
{
    using TLoomStringGrid::TLoomStringGrid;
    std::vector<int> Rows;
    void ExportNotification(int AState, int ARow) override
    {
        if (AState == 1)
            Rows.push_back(ARow);
    }
};

// Down a tall column a search reads many rows in one go: hits at the first
// and last rows of such a stretch, rows with cell properties (a colour, a
// merged pair showing its base cell's text) between plain ones, a footer
// left out and hidden rows, each searched forward and back, must give the
// hits the cells show, in column order, and announce every row visited once.
TEST_F(GridFind, ATallColumnGivesTheHitsItsCellsShowInOrder)
{
    constexpr int Rows = 150;
    auto *g = new RowRecorder(Form.get());
    g->SetColCount(4);
    g->SetRowCount(Rows);
    g->SetFixedFooters(1);
    for (int r = 1; r < Rows; ++r)
        for (int c = 1; c < 4; ++c)
            g->SetCells(c, r, r % 7 == 0 || r == 1 || r == 32 || r == 33 || r == 64 ? QStringLiteral("a Key %1").arg(r)
                                                                                  : QStringLiteral("plain"));
    g->SetCells(2, Rows - 1, QStringLiteral("key in the footer"));
    g->SetColors(2, 40, clRed);
    g->SetCells(1, 95, QStringLiteral("key merged"));
    g->MergeCells(1, 95, 2, 1); // cell (2, 95) shows "key merged" too
    g->SetCells(2, 96, QStringLiteral("merged away"));
    g->MergeCells(1, 96, 2, 1); // and (2, 96) shows "plain"
    g->HideRow(50);             // display rows from 50 on show the next real row

    // The hits as the cells show them, column by column (column 2 only with
    // the preset column), the footer row left out.
    auto expected = [&](bool oneColumn) {
        std::vector<TPoint> hits;
        for (int c = oneColumn ? 2 : 1; c <= (oneColumn ? 2 : 3); ++c)
            for (int r = 1; r < g->RowCount() - 1; ++r)
                if (g->Cells(c, r).contains(QStringLiteral("key"), Qt::CaseInsensitive))
                    hits.push_back(TPoint{c, r});
        return hits;
    };
    g->SetFindCol(2);
    for (const bool oneColumn : {true, false}) {
        for (const bool back : {false, true}) {
            TFindParameters params;
            if (oneColumn)
                params << fnFindInPresetCol;
            if (back)
                params << fnBackward;
            std::vector<TPoint> want = expected(oneColumn);
            ASSERT_GT(want.size(), 20u);
            if (back)
                std::reverse(want.begin(), want.end());
            std::vector<TPoint> seen;
            g->Rows.clear();
            for (TPoint p = g->FindFirst(QStringLiteral("key"), params); p.X != -1 && seen.size() < 200;
                 p = g->FindNext())
                seen.push_back(p);
            const std::string what = std::string(oneColumn ? "one column" : "all columns") + (back ? ", back" : "");
            ASSERT_EQ(seen.size(), want.size()) << what;
            for (std::size_t i = 0; i < seen.size(); ++i)
                EXPECT_TRUE(At(seen[i], want[i].X, want[i].Y)) << what << ", hit " << i;
            if (oneColumn) {
                // Each row of the column once, in scan order, and no row twice.
                std::vector<int> rows(g->Rows);
                ASSERT_EQ(rows.size(), std::size_t(g->RowCount() - 2)) << what;
                std::sort(rows.begin(), rows.end());
                EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << what;
                EXPECT_EQ(rows.front(), 1) << what;
                EXPECT_EQ(rows.back(), g->RowCount() - 2) << what;
            }
        }
    }
}

TEST_F(GridFind, HugeSearchTextFindsNothingQuickly)
{
    Normal(QStringLiteral("aaaa"));
    // The cost of a search that cannot match grows with its text and the
    // cells' no faster than they do: sixteen times both, about sixteen times
    // the wildcard steps and the bytes allocated.
    const auto search = [this](int n) {
        Grid->SetCells(4, 5, QString(n, u'b'));
        const QString text(n, u'a');
        EXPECT_TRUE(At(Grid->Find(None(), text, {}), -1, -1));
        EXPECT_TRUE(At(Grid->Find(None(), text, {fnMatchRegular}), -1, -1));
        EXPECT_TRUE(At(Grid->Find(None(), text + u'*', {fnMatchRegular, fnMatchCase}), -1, -1));
        EXPECT_TRUE(At(Grid->Find(None(), QString(n, u'*'), {fnMatchRegular}), 1, 1));
        // Each retry against the long cell starts behind the run of stars.
        EXPECT_TRUE(At(Grid->Find(None(), QString(n, u'*') + u'c', {fnMatchRegular}), -1, -1));
        EXPECT_TRUE(At(Grid->Find(None(), QString(n, u'*') + QStringLiteral("b?"), {fnMatchRegular}), 4, 5));
    };
    const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(&FilterWildcardSteps, search, 2'000);
    EXPECT_GT(growth.Work.Small, 2'000u);
    ASSERT_LT(growth.Work.Ratio(), lw_test::LinearWorkLimit)
        << growth.Work.Small << " steps against " << growth.Work.Large;
    ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;
    Grid->SetCells(4, 5, QStringLiteral("aaaa"));

    const QString huge(1'000'000, u'a');
    EXPECT_TRUE(At(Grid->Find(None(), huge, {}), -1, -1));
    EXPECT_TRUE(At(Grid->Find(None(), huge, {fnMatchRegular}), -1, -1));
    EXPECT_TRUE(At(Grid->Find(None(), QString(1'000'000, u'*'), {fnMatchRegular}), 1, 1));
}

TEST_F(GridFind, ReplaceChangesEveryMatchingCellOnce)
{
    Grid->SetCells(1, 1, QStringLiteral("Aa"));
    Grid->SetCells(2, 3, QStringLiteral("banana"));
    Grid->SetCells(4, 5, QStringLiteral("a"));
    Grid->SetCells(3, 3, QStringLiteral("xyz"));
    EXPECT_EQ(Grid->Replace(QStringLiteral("a"), QStringLiteral("b"), {}), 3);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("bb"));
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("bbnbnb"));
    EXPECT_EQ(Grid->Cells(4, 5), QStringLiteral("b"));
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("xyz"));
}

TEST_F(GridFind, ReplacementHoldingTheSearchTextEnds)
{
    Grid->SetCells(1, 1, QStringLiteral("a"));
    Grid->SetCells(4, 5, QStringLiteral("a"));
    EXPECT_EQ(Grid->Replace(QStringLiteral("a"), QStringLiteral("aa"), {}), 2);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("aa"));
    EXPECT_EQ(Grid->Cells(4, 5), QStringLiteral("aa"));
    EXPECT_EQ(Grid->Replace(QStringLiteral("a"), QStringLiteral("Xa"), {fnBackward, fnDirectionLeftRight}), 2);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("XaXa"));
}

TEST_F(GridFind, CaseSensitiveReplaceChangesOnlyWhatItFound)
{
    Grid->SetCells(1, 1, QStringLiteral("Aa"));
    Grid->SetCells(1, 2, QStringLiteral("AA"));
    EXPECT_EQ(Grid->Replace(QStringLiteral("a"), QStringLiteral("b"), {fnMatchCase}), 1);
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Ab"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("AA"));
}

TEST_F(GridFind, ReplaceFlagsModifiedRows)
{
    Grid->ShowModified()->SetEnabled(true);
    Grid->SetCells(2, 3, QStringLiteral("old"));
    EXPECT_EQ(Grid->Replace(QStringLiteral("old"), QStringLiteral("new"), {}), 1);
    EXPECT_TRUE(Grid->RowModified(3));
    EXPECT_FALSE(Grid->RowModified(2));
}

TEST_F(GridFind, TypeAheadSearchComparesTheStartOfTheSortColumn)
{
    Grid->SetCells(1, 1, QStringLiteral("Berlin"));
    Grid->SetCells(1, 2, QStringLiteral("<b>Bonn</b>"));
    Grid->SetCells(1, 3, QStringLiteral("bochum"));
    Grid->SetCells(2, 1, QStringLiteral("Bochum"));
    EXPECT_EQ(Grid->Search(QStringLiteral("BO")), 2);
    EXPECT_EQ(Grid->Search(QStringLiteral("BOC")), 3);
    EXPECT_EQ(Grid->Search(QStringLiteral("BX")), -1);
    Grid->SortSettings()->SetShow(true);
    Grid->SortSettings()->SetColumn(2);
    EXPECT_EQ(Grid->Search(QStringLiteral("BOC")), 1);
    Grid->SortSettings()->SetColumn(-1);
    EXPECT_EQ(Grid->Search(QStringLiteral("B")), -1);
    Grid->SetRowCount(1);
    EXPECT_EQ(Grid->Search(QStringLiteral("B")), -1);
}

// A search down one column keeps a copy of the column's texts for the next
// search. Whatever happens to the grid between two searches (cells written
// in and beside the column, rows inserted, removed, moved, sorted, hidden,
// cell properties set), every search must answer what the cells show now:
// checked against the match rule applied to Cells() row by row, for every
// match mode, from the top and on from the last hit, over a column tall
// enough to be read in several batches, with texts beyond ASCII, texts
// holding a zero character, a sharp s that upper-cases to two ASCII letters
// and texts whose end and the next text's start
// would together hold the search text.
TEST_F(GridFind, ASearchedColumnAnswersAsItsCellsStandNow)
{
    constexpr int Rows = 300;
    Grid->SetColCount(4);
    Grid->SetRowCount(Rows);
    Grid->SetFixedFooters(1);
    Grid->SetOptions(Grid->Options() + goEditing); // pastes write
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("B"),
                              QStringLiteral("x"), QStringLiteral("s"),
                              // u umlaut, sharp s (upper-cased "SS") and a zero
                              QString::fromUtf8("\xC3\xBC"), QString::fromUtf8("\xC3\x9F"), QString(QChar(0))};
    auto text = [&] {
        QString t;
        for (int k = pick(5); k > 0; --k)
            t += pieces[pick(int(std::size(pieces)) - (pick(10) ? 3 : 0))];
        return t;
    };
    for (int r = 1; r < Rows; ++r)
        for (int c = 1; c < 4; ++c)
            Grid->SetCells(c, r, text());
    const char *words[] = {"a", "ab", "ba", "AB", "aba", "x", "bx", "ss", "SS", "xs"};
    const TFindParameters modes[] = {{}, {fnMatchStart}, {fnMatchFull}, {fnMatchCase}, {fnMatchCase, fnMatchStart}};

    std::vector<TPoint> merged; // split again before the next change
    for (int step = 0; step < 240; ++step) {
        const int rows = Grid->RowCount();
        for (const TPoint p : merged)
            Grid->SplitCells(p.X, p.Y);
        merged.clear();
        switch (pick(16)) {
        case 0: Grid->SetCells(2, 1 + pick(rows - 2), text()); break;
        case 1: Grid->SetCells(1 + 2 * pick(2), 1 + pick(rows - 2), text()); break;
        case 2: Grid->InsertRows(1 + pick(rows - 2), 1 + pick(3)); break;
        case 3:
            if (rows > 60)
                Grid->RemoveRows(1 + pick(rows - 40), 1 + pick(3));
            break;
        case 4: Grid->MoveRow(1 + pick(rows - 2), 1 + pick(rows - 2)); break;
        case 5: Grid->SortByColumn(1 + pick(3)); break;
        case 6: Grid->SetColors(2, 1 + pick(rows - 2), clRed); break;
        case 7:
            if (Grid->NumHiddenRows() < 20)
                Grid->HideRow(1 + pick(rows - 3));
            else
                Grid->UnHideRowsAll();
            break;
        case 8: Grid->SetColors(1 + 2 * pick(2), 1 + pick(rows - 2), clBlue); break;
        case 9: {
            const int from = 1 + pick(rows - 2);
            Grid->ClearRect(1 + pick(2), from, 2 + pick(2), std::min(from + pick(4), rows - 2));
            break;
        }
        case 10: {
            TStringList row;
            for (int c = 0; c < 4; ++c)
                row.Add(c ? text() : QString());
            Grid->SetRows(1 + pick(rows - 2), row);
            break;
        }
        case 11: // the column shows its left neighbour's text
            merged.push_back(TPoint{1, 1 + pick(rows - 2)});
            Grid->MergeCells(1, merged.back().Y, 2, 1);
            break;
        case 12: {
            int pastedRows = 0, pastedCols = 0;
            Grid->PasteTextAtCell(1 + pick(2), 1 + pick(rows - 4), pastedRows, pastedCols,
                                  text() + u'\t' + text() + u'\n' + text() + u'\t' + text());
            break;
        }
        default: break; // the unchanged column searched again
        }
        const QString word = QString::fromLatin1(words[pick(int(std::size(words)))]);
        TFindParameters params = modes[pick(int(std::size(modes)))];
        params << fnFindInPresetCol;
        Grid->SetFindCol(2);
        const TFindCellMatcher rule(word, params);
        std::vector<int> want;
        for (int r = 1; r < Grid->RowCount() - 1; ++r)
            if (rule.Matches(Grid->Cells(2, r)))
                want.push_back(r);
        // From the top and on from each hit, or from a row in the middle.
        std::vector<int> seen;
        if (pick(2)) {
            for (TPoint p = Grid->FindFirst(word, params); p.X != -1 && seen.size() < 400; p = Grid->FindNext()) {
                ASSERT_EQ(p.X, 2);
                seen.push_back(p.Y);
            }
        } else {
            const int from = 1 + pick(Grid->RowCount() - 2);
            const TPoint p = Grid->Find(TPoint{2, from}, word, params);
            want.erase(want.begin(), std::upper_bound(want.begin(), want.end(), from));
            // A search from a row gives the first hit after it only.
            if (want.size() > 1)
                want.erase(want.begin() + 1, want.end());
            if (p.X != -1)
                seen.push_back(p.Y);
        }
        ASSERT_EQ(seen, want) << "step " << step << ", search \"" << word.toStdString() << "\"";
    }
}

// A long column is read in stretches, the later ones in pieces of 8,192 rows
// taken by several threads at once, each piece into its own part of the
// copy. A search from the top after a change reads the first 16,384 rows
// alone and the rest in pieces; searched again, the copy is searched part by
// part. Hits on either side of the pieces' borders, rows read from the grid
// (beyond ASCII, with cell properties) inside the pieces, and changes
// between searches must give the hits the cells show, with every row up to
// the hit announced once, in order.
// Ignoring case folds the letters only: the brackets, braces and the other
// signs around the alphabet stay what they are, in a column long enough to be
// searched from its copy as in a short one.
TEST_F(GridFind, IgnoringCaseInOneColumnFoldsOnlyLetters)
{
    for (const int rows : {40, 20'000}) {
        SCOPED_TRACE(rows);
        auto *g = new TLoomStringGrid(Form.get());
        g->SetColCount(3);
        g->SetRowCount(rows);
        for (int r = 1; r < rows; ++r)
            g->SetCells(2, r, QStringLiteral("row %1").arg(r));
        const int brace = rows - 20, bracket = rows - 10, caret = rows - 5;
        g->SetCells(2, brace, QStringLiteral("a{b} @"));
        g->SetCells(2, bracket, QStringLiteral("x[y] `"));
        g->SetCells(2, caret, QStringLiteral("~^_|"));
        g->SetFindCol(2);
        TFindParameters params;
        params << fnFindInPresetCol;
        // Twice each: the second search of a long column reads its copy.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("{"), params), 2, brace)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("A{B}"), params), 2, brace)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("["), params), 2, bracket)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("X[Y]"), params), 2, bracket)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("`"), params), 2, bracket)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("@"), params), 2, brace)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("^"), params), 2, caret)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("~"), params), 2, caret)) << pass;
            EXPECT_TRUE(At(g->FindFirst(QStringLiteral("|"), params), 2, caret)) << pass;
        }
        delete g;
    }
}

TEST_F(GridFind, ALongColumnReadInStretchesGivesTheHitsInOrder)
{
    constexpr int Rows = 70'003; // rows 1 .. 70,002 below the fixed row
    auto *g = new RowRecorder(Form.get());
    g->SetColCount(3);
    g->SetRowCount(Rows);
    for (int r = 1; r < Rows; ++r)
        g->SetCells(2, r, QStringLiteral("row %1").arg(r));
    // Pieces start at 16,385 + k * 8,192; the last one is short.
    std::vector<int> marks{1, 24'578, 70'001, 70'002};
    for (int border = 16'385; border < 70'002; border += 8'192) {
        marks.push_back(border - 1);
        marks.push_back(border);
    }
    for (const int r : marks)
        g->SetCells(2, r, QStringLiteral("mark %1 here").arg(r));
    g->SetCells(2, 20'000, QString::fromUtf8("cl\xC3\xA9 mark 20000 here"));
    g->SetCells(2, 45'000, QStringLiteral("mark 45000 here"));
    g->SetColors(2, 45'000, clRed);
    g->SetFindCol(2);
    TFindParameters params;
    params << fnFindInPresetCol;
    std::vector<int> all(marks);
    all.push_back(20'000);
    all.push_back(45'000);

    auto upTo = [](int last) {
        std::vector<int> rows;
        rows.resize(static_cast<std::size_t>(last));
        std::iota(rows.begin(), rows.end(), 1);
        return rows;
    };
    for (const bool changed : {true, false}) {
        for (const int m : all) {
            if (changed) // another column's cell: the column is read again
                g->SetCells(1, 1, QStringLiteral("touched %1").arg(m));
            g->Rows.clear();
            const TPoint p = g->FindFirst(QStringLiteral("MARK %1 ").arg(m), params);
            EXPECT_TRUE(At(p, 2, m)) << (changed ? "read again" : "from the copy");
            EXPECT_TRUE(g->Rows == upTo(m)) << m << ": " << g->Rows.size() << " rows announced";
        }
        g->Rows.clear();
        EXPECT_TRUE(At(g->FindFirst(QStringLiteral("nowhere"), params), -1, -1));
        EXPECT_TRUE(g->Rows == upTo(Rows - 1)) << g->Rows.size() << " rows announced";
    }

    // Every hit, in order, after changes, through Find Next.
    g->SetCells(2, 60'000, QStringLiteral("a new MARK"));
    g->SetCells(2, 24'577, QStringLiteral("no longer"));
    g->RemoveRows(3, 1);
    std::vector<int> want, seen;
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->Cells(2, r).contains(QStringLiteral("mark"), Qt::CaseInsensitive))
            want.push_back(r);
    for (TPoint p = g->FindFirst(QStringLiteral("mark"), params); p.X != -1 && seen.size() < 100; p = g->FindNext())
        seen.push_back(p.Y);
    EXPECT_EQ(seen, want);
}

} // namespace
