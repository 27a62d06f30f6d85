// The filter condition evaluator on conditions and cell texts a user types
// or a file brings. The first byte chooses the case switch; the rest is
// "condition\0cell" (UTF-8). Invariants:
//  - every call returns (no exception, bounded work);
//  - a condition read once answers as the one-shot call does;
//  - a case-insensitive match does not depend on the case of an ASCII cell;
//  - "!" before a plain pattern negates it.

#include "controls/grid/data/filter_match.h"
#include "fuzz_target.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace filter_condition_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &cond, const QString &cell)
{
    std::fprintf(stderr, "filter condition invariant failed: %s [%s] [%s]\n", what, qPrintable(cond.left(200)),
                 qPrintable(cell.left(200)));
    std::abort();
}

} // namespace

extern "C" int LW_FUZZ_TEST(filter_condition)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool caseSensitive = (data[0] & 1) != 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString condition = QString::fromUtf8(nul < 0 ? rest : rest.left(nul));
    const QString cell = nul < 0 ? QString() : QString::fromUtf8(rest.mid(nul + 1));
    try {
        const bool once = MatchFilter(condition, cell, caseSensitive);
        const TFilterCondition compiled(condition, caseSensitive);
        if (compiled.Matches(cell) != once)
            Fail("compiled and one-shot differ", condition, cell);
        bool ascii = true;
        for (const QChar c : cell)
            ascii = ascii && c.unicode() < 128;
        if (!caseSensitive && ascii && MatchFilter(condition, cell.toLower(), false) != MatchFilter(condition, cell.toUpper(), false))
            Fail("case-insensitive match depends on case", condition, cell);
        // A pattern of letters and stars only: "!" negates it.
        bool plain = !condition.isEmpty() && condition.size() < 64;
        for (const QChar c : condition)
            plain = plain && (c.isLetterOrNumber() || c == u'*') && c.unicode() < 128;
        if (plain && MatchFilter(QStringLiteral("!") + condition, cell, true) == MatchFilter(condition, cell, true))
            Fail("negation", condition, cell);
    } catch (...) {
        Fail("exception", condition, cell);
    }
    return 0;
}

} // namespace filter_condition_fuzz
