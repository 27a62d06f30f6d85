#include "controls/grid/data/filter_match.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/strutils.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int OperandLimit = 255;

// The condition's operators; "(" opens a group.
const QString &OperatorChars()
{
    static const QString chars = QStringLiteral("(;^&|");
    return chars;
}

// The characters of conditions looked through while reading them, over
// every condition read in this process (see FilterConditionCharsRead).
std::atomic<std::uint64_t> ConditionCharsRead{0};

void CountCharsRead(qsizetype n) { ConditionCharsRead.fetch_add(std::uint64_t(n), std::memory_order_relaxed); }

// Position (0-based, from `from`) of the first character of `chars` with an
// even number of double quotes between `from` and it; -1 when none.
qsizetype FindOperatorFrom(const QString &chars, QStringView text, qsizetype from)
{
    bool inQuotes = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && chars.contains(c)) {
            CountCharsRead(i - from + 1);
            return i;
        }
    }
    CountCharsRead(text.size() - from);
    return -1;
}

// 0-based index of the ")" closing the "(" at `from`; -1 when none.
qsizetype MatchingParenFrom(QStringView text, qsizetype from)
{
    int open = 0;
    int close = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'(')
            ++open;
        else if (text[i] == u')') {
            ++close;
            if (open == close) {
                CountCharsRead(i - from + 1);
                return i;
            }
        }
    }
    CountCharsRead(text.size() - from);
    return -1;
}

// The view without leading and trailing blanks and control characters.
QStringView TrimmedView(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    CountCharsRead(first + (text.size() - last));
    return text.mid(first, last - first);
}

bool IsDateText(const QString &text, TDateTime &value) { return TryStrToDate(text, value); }

// A number in the locale's format; a text that reads as a date is no number.
bool IsNumberText(const QString &text, double &value)
{
    if (text.isEmpty())
        return false;
    TDateTime d = 0;
    if (IsDateText(text, d))
        return false;
    QString t = text;
    const QChar thousand = FormatSettings().ThousandSeparator;
    if (thousand != FormatSettings().DecimalSeparator)
        t.remove(thousand);
    return TryStrToFloat(t, value);
}

// The operand of a relational sign at 0-based index `at` (the sign's first
// character): after the sign and an optional "=", blanks skipped, up to the
// end, a blank, or "&" or "|" outside quotes; a leading double quote is
// skipped and a trailing one dropped; at most 255 characters.
QString RelationalOperand(const QString &term, qsizetype at, bool &inclusive)
{
    qsizetype p = at + 1;
    inclusive = p < term.size() && term[p] == u'=';
    if (inclusive)
        ++p;
    while (p < term.size() && term[p] == u' ')
        ++p;
    if (p < term.size() && term[p] == u'"')
        ++p;
    bool inQuotes = false;
    qsizetype e = p;
    for (; e < term.size(); ++e) {
        const QChar c = term[e];
        if (c == u'"')
            inQuotes = !inQuotes;
        if (c == u' ' || (!inQuotes && (c == u'&' || c == u'|')))
            break;
    }
    QString operand = term.mid(p, e - p);
    if (operand.endsWith(u'"'))
        operand.chop(1);
    return operand.left(OperandLimit);
}

// Compares the cell with the operand: -1, 0 or 1 for cell below, equal to or
// above the operand; numbers first, then dates, then ordinal text.
int CompareWithOperand(const QString &cell, const QString &operand)
{
    double a = 0;
    double b = 0;
    if (IsNumberText(cell, a) && IsNumberText(operand, b))
        return a < b ? -1 : (a > b ? 1 : 0);
    TDateTime da = 0;
    TDateTime db = 0;
    if (IsDateText(cell, da) && IsDateText(operand, db))
        return da < db ? -1 : (da > db ? 1 : 0);
    const int c = QStringView(cell).left(OperandLimit).compare(QStringView(operand).left(OperandLimit));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The wildcard match with its step budget. A "*" asks whether the rest of
// the pattern matches any suffix of the remaining cell text; the answers are
// kept per (pattern position, cell position), so a pattern like "*a*a*a*b"
// costs stars times cell length steps instead of a power of the length.
std::atomic<std::uint64_t> FilterStepsTaken{0};

class TWildcardMatch
{
public:
    TWildcardMatch(const QString &pattern, const QString &cell) : P(pattern), C(cell) {}

    // A match that ran out of steps is no match, whatever "!" would make of it.
    bool Run()
    {
        const bool r = Match(0, 0, 0);
        FilterStepsTaken.fetch_add(std::uint64_t(Steps), std::memory_order_relaxed);
        return Steps > MaxFilterSteps ? false : r;
    }

private:
    bool Exhausted() { return ++Steps > MaxFilterSteps; }

    bool Match(qsizetype pi, qsizetype ci, int depth)
    {
        bool negate = false;
        bool ok = true;
        while (ok && !(pi == P.size() && ci == C.size())) {
            if (Exhausted())
                return false;
            const QChar p = pi < P.size() ? P[pi] : QChar();
            if (pi < P.size() && p == u'!') {
                negate = true;
                ++pi;
            } else if (pi < P.size() && p == u'"') {
                ++pi;
            } else if (pi < P.size() && p == u'*') {
                while (pi < P.size() && P[pi] == u'*')
                    ++pi;
                return AnySuffix(pi, ci, depth + 1) != negate;
            } else if (pi < P.size() && p == u'?') {
                if (ci < C.size())
                    ++pi, ++ci;
                else
                    ok = false;
            } else if (pi < P.size() && ci < C.size() && p == C[ci]) {
                ++pi;
                ++ci;
            } else {
                ok = false;
            }
        }
        return ok != negate;
    }

    // Whether the pattern from pi matches C from some k >= ci.
    bool AnySuffix(qsizetype pi, qsizetype ci, int depth)
    {
        if (depth > MaxFilterDepth) {
            Steps = MaxFilterSteps + 1;
            return false;
        }
        auto &memo = Memo[pi];
        if (!memo)
            memo = std::make_unique<TSuffixAnswers>();
        const qsizetype n = C.size();
        if (memo->from < 0) {
            memo->any.assign(std::size_t(n + 2), 0);
            memo->from = n + 1;
        }
        // Extend the answers downwards from the lowest position known: each
        // answer is "this position matches, or a later one does".
        while (memo->from > ci) {
            if (Exhausted())
                return false;
            const qsizetype k = memo->from - 1;
            const bool here = Match(pi, k, depth);
            if (Steps > MaxFilterSteps)
                return false;
            memo->any[std::size_t(k)] = static_cast<char>(here || memo->any[std::size_t(k + 1)] != 0);
            memo->from = k;
        }
        return memo->any[std::size_t(ci)] != 0;
    }

    struct TSuffixAnswers
    {
        qsizetype from = -1; // answers known for every position from here on
        std::vector<char> any;
    };

    const QString &P;
    const QString &C;
    long Steps = 0;
    std::unordered_map<qsizetype, std::unique_ptr<TSuffixAnswers>> Memo;
};

} // namespace

std::uint64_t FilterWildcardSteps() { return FilterStepsTaken.load(std::memory_order_relaxed); }

std::uint64_t FilterConditionCharsRead() { return ConditionCharsRead.load(std::memory_order_relaxed); }

QString RemoveBlanksOutsideQuotes(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    CountCharsRead(Text.size());
    bool inQuotes = false;
    for (const QChar c : Text) {
        if (c == u'"')
            inQuotes = !inQuotes;
        if (c == u' ' && !inQuotes)
            continue;
        out.append(c);
    }
    return out;
}

QChar FindOperatorOutsideQuotes(const QString &Chars, const QString &Text, int &Position)
{
    const qsizetype k = FindOperatorFrom(Chars, Text, 0);
    Position = k < 0 ? -1 : int(k + 1);
    return k < 0 ? QChar() : Text[k];
}

int MatchingParenPos(const QString &Text)
{
    const qsizetype k = MatchingParenFrom(Text, 0);
    return k < 0 ? 0 : int(k + 1);
}

namespace {

// Patterns without "!" and double quotes are plain globs: the classic
// backtracking-to-the-last-star walk gives the same answer in linear time
// for the usual patterns ("*abc*").
bool IsPlainGlob(const QString &pattern)
{
    return !pattern.contains(u'!') && !pattern.contains(u'"');
}

bool GlobMatch(QStringView p, QStringView c)
{
    qsizetype pi = 0, ci = 0, star = -1, mark = 0;
    long steps = 0;
    const auto done = [&steps](bool matched) {
        FilterStepsTaken.fetch_add(std::uint64_t(steps), std::memory_order_relaxed);
        return matched;
    };
    while (ci < c.size()) {
        if (++steps > MaxFilterSteps)
            return done(false);
        // A star in the pattern is always a wildcard, also against a star in the text.
        if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ci;
        } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == c[ci])) {
            ++pi;
            ++ci;
        } else if (star >= 0) {
            pi = star + 1;
            ci = ++mark;
        } else {
            return done(false);
        }
    }
    while (pi < p.size() && p[pi] == u'*') {
        ++pi;
        ++steps;
    }
    return done(pi == p.size());
}

bool WildcardMatch(const QString &pattern, const QString &cell)
{
    if (IsPlainGlob(pattern))
        return GlobMatch(pattern, cell);
    return TWildcardMatch(pattern, cell).Run();
}

} // namespace

bool MatchTermPattern(const QString &Term, const QString &Cell)
{
    const qsizetype gt = Term.indexOf(u'>');
    const qsizetype lt = Term.indexOf(u'<');
    if (gt >= 0) {
        bool inclusive = false;
        const QString operand = RelationalOperand(Term, gt, inclusive);
        const int c = CompareWithOperand(Cell, operand);
        if (c > 0 || (inclusive && c == 0))
            return true;
    }
    if (lt >= 0) {
        bool inclusive = false;
        const QString operand = RelationalOperand(Term, lt, inclusive);
        const int c = CompareWithOperand(Cell, operand);
        if (c < 0 || (inclusive && c == 0))
            return true;
    }
    // A relational term that failed is still tried as a literal pattern.
    return WildcardMatch(Term, Cell);
}

bool MatchFilterTerm(const QString &Term, const QString &Cell, bool CaseSensitive)
{
    if (CaseSensitive)
        return MatchTermPattern(Term, Cell);
    return MatchTermPattern(Term.toUpper(), Cell.toUpper());
}

// ---- a condition read once -----------------------------------------------------------------

// The condition as a left-to-right list of operands, each with the operator
// that joins it to the result so far. A term right after a group (the empty
// term between ")" and the next operator) takes no part and is left out.
struct TFilterCondition::TNode
{
    enum class TJoin { First, And, Or };
    struct TOperand
    {
        TJoin join = TJoin::First;
        std::unique_ptr<TNode> group; // or the term:
        QString term;
        bool hasGreater = false, greaterInclusive = false;
        bool hasLess = false, lessInclusive = false;
        QString greater, less;
        bool plainGlob = true;
        // A plain "*text*" (no other wildcard): a search for the text.
        bool contains = false;
        QString inner;
    };
    std::vector<TOperand> operands;
    bool depthExceeded = false;
    // Some term takes the cell as a string (see TermMatches).
    bool needsString = false;
};

namespace {

using TNode = TFilterCondition::TNode;

void PrepareTerm(TNode::TOperand &o, const QString &term)
{
    o.term = term;
    const qsizetype gt = term.indexOf(u'>');
    const qsizetype lt = term.indexOf(u'<');
    if ((o.hasGreater = gt >= 0))
        o.greater = RelationalOperand(term, gt, o.greaterInclusive);
    if ((o.hasLess = lt >= 0))
        o.less = RelationalOperand(term, lt, o.lessInclusive);
    o.plainGlob = IsPlainGlob(term);
    if (o.plainGlob && term.size() >= 2 && term.startsWith(u'*') && term.endsWith(u'*')) {
        const QStringView inner = QStringView(term).mid(1, term.size() - 2);
        if (!inner.contains(u'*') && !inner.contains(u'?')) {
            o.contains = true;
            o.inner = inner.toString();
        }
    }
}

TNode::TJoin JoinOf(QChar previous)
{
    if (previous.isNull())
        return TNode::TJoin::First;
    return previous == u'&' ? TNode::TJoin::And : TNode::TJoin::Or;
}

// A group is read in place within the whole condition: copying its text
// for every level kept the nesting depth times the condition in memory.
// The blanks go once for the whole condition: a group starts outside
// quotes, so each of its characters is inside or outside quotes as it is in
// the whole.
std::unique_ptr<TNode> Compile(QStringView condition, bool caseSensitive, int depth)
{
    auto node = std::make_unique<TNode>();
    if (depth > MaxFilterDepth) {
        node->depthExceeded = true;
        return node;
    }
    const QStringView s = TrimmedView(condition);
    qsizetype at = s.startsWith(u'=') ? 1 : 0;
    QChar previous;
    auto add = [&](TNode::TOperand &&o) {
        // The value after a group is dropped.
        if (previous == u'(')
            return;
        o.join = JoinOf(previous);
        if (o.group ? o.group->needsString : o.hasGreater || o.hasLess || !o.plainGlob)
            node->needsString = true;
        node->operands.push_back(std::move(o));
    };
    auto term = [&](QStringView t) {
        TNode::TOperand o;
        PrepareTerm(o, caseSensitive ? t.toString() : t.toString().toUpper());
        add(std::move(o));
    };
    for (;;) {
        const qsizetype k = FindOperatorFrom(OperatorChars(), s, at);
        if (k < 0)
            break;
        const QChar op = s[k];
        if (s[at] == u'(') {
            // A group without its closing bracket runs to the end.
            const qsizetype e = MatchingParenFrom(s, at);
            const qsizetype end = e < 0 ? s.size() : e;
            TNode::TOperand o;
            o.group = Compile(s.mid(at + 1, end - at - 1), caseSensitive, depth + 1);
            if (o.group->depthExceeded)
                node->depthExceeded = true;
            add(std::move(o));
            at = e < 0 ? s.size() : e + 1;
        } else {
            term(s.mid(at, k - at));
            at = k + 1;
        }
        previous = op;
    }
    term(s.mid(at));
    return node;
}

// The cell is seen in place; `whole` is the same text as a string when the
// caller has one (the relational tests and the full wildcard walk take one).
bool TermMatches(const TNode::TOperand &o, QStringView view, const QString *whole)
{
    if (!o.hasGreater && !o.hasLess && o.plainGlob)
        return o.contains ? view.contains(o.inner) : GlobMatch(o.term, view);
    QString copy;
    if (!whole) {
        copy = view.toString();
        whole = &copy;
    }
    const QString &cell = *whole;
    if (o.hasGreater) {
        const int c = CompareWithOperand(cell, o.greater);
        if (c > 0 || (o.greaterInclusive && c == 0))
            return true;
    }
    if (o.hasLess) {
        const int c = CompareWithOperand(cell, o.less);
        if (c < 0 || (o.lessInclusive && c == 0))
            return true;
    }
    return o.plainGlob ? GlobMatch(o.term, cell) : TWildcardMatch(o.term, cell).Run();
}

bool Evaluate(const TNode &node, QStringView cell, const QString *whole)
{
    if (node.depthExceeded)
        return false;
    bool result = true;
    for (const TNode::TOperand &o : node.operands) {
        // Strictly left to right: no short cut changes a result, so an "and"
        // after a false result and an "or" after a true one need no work.
        if (o.join == TNode::TJoin::And && !result)
            continue;
        if (o.join == TNode::TJoin::Or && result)
            continue;
        result = o.group ? Evaluate(*o.group, cell, whole) : TermMatches(o, cell, whole);
    }
    return result;
}

} // namespace

TFilterCondition::TFilterCondition(const QString &Condition, bool CaseSensitive)
    : FRoot(Compile(RemoveBlanksOutsideQuotes(Condition), CaseSensitive, 0)), FCaseSensitive(CaseSensitive)
{
}

TFilterCondition::~TFilterCondition() = default;
TFilterCondition::TFilterCondition(TFilterCondition &&) noexcept = default;
TFilterCondition &TFilterCondition::operator=(TFilterCondition &&) noexcept = default;

bool TFilterCondition::Matches(const QString &Cell) const
{
    const QString cell = FCaseSensitive ? Cell : Cell.toUpper();
    return Evaluate(*FRoot, cell, &cell);
}

bool TFilterCondition::Matches(QStringView Cell, QString &Scratch) const
{
    if (FCaseSensitive) {
        if (!FRoot->needsString)
            return Evaluate(*FRoot, Cell, nullptr);
        Scratch.resize(Cell.size());
        std::copy(Cell.begin(), Cell.end(), Scratch.begin());
        return Evaluate(*FRoot, Scratch, &Scratch);
    }
    const qsizetype n = Cell.size();
    Scratch.resize(n);
    QChar *out = Scratch.data();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = Cell[i].unicode();
        if (c >= 0x80) {
            // Beyond ASCII upper-casing may change the length: the full rule.
            Scratch = Cell.toString().toUpper();
            return Evaluate(*FRoot, Scratch, &Scratch);
        }
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        out[i] = QChar(c);
    }
    return Evaluate(*FRoot, Scratch, &Scratch);
}

bool MatchFilter(const QString &Condition, const QString &Cell, bool CaseSensitive)
{
    return TFilterCondition(Condition, CaseSensitive).Matches(Cell);
}
