// The filter condition evaluator: operators, grouping, relational tests,
// wildcards, and its bounds on hostile conditions.

#include "controls/grid/data/filter_match.h"

#include "platform/rtl/formatsettings.h"
#include "support/cost_growth.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class FilterMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Saved = FormatSettings();
        FormatSettings().DecimalSeparator = u'.';
        FormatSettings().ThousandSeparator = u',';
        FormatSettings().DateSeparator = u'/';
        FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    }
    void TearDown() override { FormatSettings() = Saved; }
    TFormatSettings Saved;
};

struct Case
{
    const char *condition;
    const char *cell;
    bool caseSensitive;
    bool expected;
};

TEST_F(FilterMatchTest, ConditionsMatchLeftToRight)
{
    const Case cases[] = {
        {">=10&<20", "10", true, true},
        {">=10&<20", "19.5", true, true},
        {">=10&<20", "20", true, false},
        {">=10&<20", "abc", true, false},
        {"1|3;5^7", "1", true, true},
        {"1|3;5^7", "3", true, true},
        {"1|3;5^7", "5", true, true},
        {"1|3;5^7", "7", true, true},
        {"1|3;5^7", "2", true, false},
        {"A*", "Apple", true, true},
        {"A*", "apple", true, false},
        {"A*", "apple", false, true},
        {"A*", "Banana", false, false},
        {"!*test*", "Contest", true, false},
        {"!*test*", "Context", true, true},
        {"?b", "ab", true, true},
        {"?b", "b", true, false},
        {"?b", "abc", true, false},
        {">31/12/2023", "01/01/2024", true, true},
        {">31/12/2023", "1", true, false},
        {">b", "c", true, true},
        {">b", "a", true, false},
        {">b", "A", false, false},
        {">B", "c", false, true},
        {"=5", "5", true, true},
        {"", "", true, true},
        {"", "x", true, false},
        {"(>5&<9)|42", "6", true, true},
        {"(>5&<9)|42", "42", true, true},
        {"(>5&<9)|42", "9", true, false},
        {"(>5&<9)|=42", "42", true, false},
        {"\"a b\"", "a b", true, true},
        {"a b", "ab", true, true},
        {"a|b&c", "a", true, false},
        {"<5", "7", true, false},
        {"<5", "<5", true, true},
        {"1,000", "1,000", true, true},
        {"*a*", "a*b", true, true}, // a star in the text is an ordinary character
        {"*a*b", "a*a*b", true, true},
        {"a*", "a*", true, true},
        {">999", "1,000", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchFilter(QString::fromUtf8(c.condition), QString::fromUtf8(c.cell), c.caseSensitive), c.expected)
            << c.condition << " on " << c.cell << " case " << c.caseSensitive;
}

TEST_F(FilterMatchTest, HelpersFollowQuotes)
{
    EXPECT_EQ(RemoveBlanksOutsideQuotes(QStringLiteral("a b \"c d\" e")), QStringLiteral("ab\"c d\"e"));
    int pos = 0;
    EXPECT_EQ(FindOperatorOutsideQuotes(QStringLiteral("&|"), QStringLiteral("\"a&b\"|c"), pos), QChar(u'|'));
    EXPECT_EQ(pos, 6);
    EXPECT_TRUE(FindOperatorOutsideQuotes(QStringLiteral("&"), QStringLiteral("abc"), pos).isNull());
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(MatchingParenPos(QStringLiteral("(a(b))c")), 6);
    EXPECT_EQ(MatchingParenPos(QStringLiteral("((a)")), 0);
}

TEST_F(FilterMatchTest, CompiledConditionAgreesWithOneShotCalls)
{
    const QString conditions[] = {QStringLiteral("*ab*"), QStringLiteral("!a?c"), QStringLiteral(">3&<8|x*"),
                                  QStringLiteral("(a|b)&!*z")};
    const QString cells[] = {QStringLiteral("xaby"), QStringLiteral("abc"), QStringLiteral("5"),
                             QStringLiteral("x9"), QStringLiteral("bz"), QStringLiteral("")};
    for (const QString &cond : conditions) {
        const TFilterCondition compiled(cond, false);
        for (const QString &cell : cells)
            EXPECT_EQ(compiled.Matches(cell), MatchFilter(cond, cell, false)) << qPrintable(cond) << " " << qPrintable(cell);
    }
}

// A "*text*" term is a search for the text: through both ways of handing
// over the cell, alone and beside terms that need more than a search.
TEST_F(FilterMatchTest, ContainsTermsMatchAsWildcards)
{
    const Case cases[] = {
        {"*lph*", "alpha", true, true},
        {"*LPH*", "alpha", true, false},
        {"*LPH*", "alpha", false, true},
        {"*lph*", "ALPHA", false, true},
        {"*\u00e4r*", "B\u00c4R", false, true}, // beyond ASCII: the full upper-casing
        {"**", "", true, true},
        {"*x*", "", true, false},
        {"*alpha*", "alph", true, false},
        {"*a?c*", "zabcz", true, true},
        {"*a*c*", "zabz", true, false},
        {"!*lph*", "alpha", true, false},
        {"*lph*|>5", "7", true, true},
        {"*lph*&<5", "alpha", true, false},
        {"*\"a b\"*", "xa by", true, true},
        {"*a b*", "xa by", true, false}, // the blank outside quotes goes
        {"*a b*", "xaby", true, true},
    };
    for (const Case &c : cases) {
        const QString cond = QString::fromUtf8(c.condition);
        const QString cell = QString::fromUtf8(c.cell);
        const TFilterCondition compiled(cond, c.caseSensitive);
        QString scratch = QStringLiteral("left over from another cell");
        EXPECT_EQ(compiled.Matches(cell), c.expected) << c.condition << " " << c.cell;
        EXPECT_EQ(compiled.Matches(QStringView(cell), scratch), c.expected) << c.condition << " " << c.cell;
    }
}

// Hostile conditions end with an answer, and their work grows with their
// size no faster than the size: backtracking stars, huge conditions, deep or
// unbalanced brackets and quotes. The work is what the filter counts itself
// (wildcard steps and the characters of the condition looked through) and
// the bytes allocated, so the check holds on a busy machine (the processor
// time is a benchmark's figure).
TEST_F(FilterMatchTest, HostileConditionsEndInWorkBoundedByTheirSize)
{
    // The answers at full size; `n` scales every case (n = 10000 is the largest).
    const std::pair<const char *, std::function<void(int)>> cases[] = {
        {"stars", [](int n) {
             const QString as(n, u'a');
             EXPECT_FALSE(MatchFilter(QStringLiteral("*a*a*a*a*a*a*b"), as, true));
             EXPECT_TRUE(MatchFilter(QStringLiteral("*a*a*a*a*a*a*"), as, true));
             EXPECT_TRUE(MatchFilter(QStringLiteral("!*a*a*a*a*a*a*b"), as, true));
         }},
        {"long condition", [](int n) { EXPECT_FALSE(MatchFilter(QString(n * 10, u'a'), QStringLiteral("a"), true)); }},
        {"many terms", [](int n) {
             QString ors;
             for (int i = 0; i < n * 5 / 2; ++i)
                 ors += QStringLiteral("x|");
             ors += QStringLiteral("y");
             EXPECT_TRUE(MatchFilter(ors, QStringLiteral("y"), true));
         }},
        // Nested deeper than the filter reads: each level is read in place,
        // not copied (the copies held depth times the condition at once).
        {"open brackets", [](int n) { EXPECT_FALSE(MatchFilter(QString(n * 10, u'('), QStringLiteral("a"), true)); }},
        {"closed brackets", [](int n) {
             EXPECT_FALSE(MatchFilter(QString(n * 5, u'(') + QString(n * 5, u')'), QStringLiteral("a"), true));
         }},
        {"quotes", [](int n) { EXPECT_FALSE(MatchFilter(QString(n * 10, u'"'), QStringLiteral("a"), true)); }},
        {"long operand", [](int n) {
             EXPECT_FALSE(MatchFilter(QStringLiteral(">") + QString(n * 10, u'9'), QStringLiteral("5"), true));
         }},
    };
    const auto work = [] { return FilterWildcardSteps() + FilterConditionCharsRead(); };
    for (const auto &[name, hostile] : cases) {
        SCOPED_TRACE(name);
        // Sixteen times the size, about sixteen times the work; what the
        // filter does not count, copies of the condition made while reading
        // it, shows in the bytes allocated.
        const lw_test::TCountedGrowth counted = lw_test::MeasureCountedGrowth(work, hostile, 500);
        EXPECT_GT(counted.Work.Small, 500u);
        // A quadratic reading fails here, before the full size below takes it minutes.
        ASSERT_LT(counted.Work.Ratio(), lw_test::LinearWorkLimit)
            << counted.Work.Small << " against " << counted.Work.Large;
        ASSERT_LT(counted.Allocated.Ratio(), lw_test::LinearWorkLimit)
            << counted.Allocated.Small << " bytes allocated against " << counted.Allocated.Large;
        hostile(10000);
    }

    EXPECT_FALSE(MatchFilter(QStringLiteral("(a|b"), QStringLiteral("c"), true));
    EXPECT_TRUE(MatchFilter(QStringLiteral("(a|b"), QStringLiteral("a"), true));
}

} // namespace
