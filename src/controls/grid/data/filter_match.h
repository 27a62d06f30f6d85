#pragma once

// The filter conditions users type into a table's filter: ">=10&<20",
// "A*|B*", "!*test*", "(>5&<9)|42". A condition is split into terms joined by
// "&" (and) and "|", ";", "^" (or), evaluated strictly from left to right;
// parentheses group. A term is a relational test (">", ">=", "<", "<=" with a
// numeric, date or text operand) or a wildcard pattern ("*", "?", "!" negates,
// double quotes protect blanks and operator characters).
//
// Conditions come from users and from files, so the evaluator is bounded: a
// condition nested deeper than MaxFilterDepth, or a wildcard match that needs
// more than MaxFilterSteps steps, ends as "no match" instead of running on.
// Stateless; the regional settings are read at each call.

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int MaxFilterDepth = 200;
inline constexpr long MaxFilterSteps = 4'000'000;

// The wildcard steps the filter has taken in this process, over every match:
// the work of hostile conditions shows in it whatever the machine's speed.
std::uint64_t FilterWildcardSteps();
// The characters of conditions the filter has looked through while reading
// them (for operators, brackets, blanks), over every condition read.
std::uint64_t FilterConditionCharsRead();

// A condition read once and tested against many cell texts (a filter runs
// one condition over every row). Matches(cell) == MatchFilter(condition,
// cell, CaseSensitive).
class TFilterCondition
{
public:
    TFilterCondition(const QString &Condition, bool CaseSensitive);
    ~TFilterCondition();
    TFilterCondition(TFilterCondition &&) noexcept;
    TFilterCondition &operator=(TFilterCondition &&) noexcept;
    bool Matches(const QString &Cell) const;
    // The same, for a text seen in place; Scratch is a buffer the caller
    // keeps between calls, so that testing many cells makes no allocation.
    bool Matches(QStringView Cell, QString &Scratch) const;

    struct TNode;

private:
    std::unique_ptr<TNode> FRoot;
    bool FCaseSensitive;
};

// True when the cell text satisfies the condition.
bool MatchFilter(const QString &Condition, const QString &Cell, bool CaseSensitive);
// One term: unless CaseSensitive, both texts are upper-cased first.
bool MatchFilterTerm(const QString &Term, const QString &Cell, bool CaseSensitive);
// The relational tests, then the wildcard match of the whole term.
bool MatchTermPattern(const QString &Term, const QString &Cell);

// The text without every blank that is not inside double quotes.
QString RemoveBlanksOutsideQuotes(const QString &Text);
// The first character of Chars with an even number of double quotes before
// it, and its 1-based position; character 0 and position -1 when none.
QChar FindOperatorOutsideQuotes(const QString &Chars, const QString &Text, int &Position);
// The 1-based position of the ")" that closes the text's first "(" (counting
// brackets only); 0 when there is none.
int MatchingParenPos(const QString &Text);
