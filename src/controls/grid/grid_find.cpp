/*
 * Searches a range of grid cells for a text and replaces text within a string. A matcher is
 * prepared once from the search text and options, then FindInRange walks the cells in scan order
 * and asks it about each one until a cell matches or the range ends. The matcher takes a short
 * path for plain ASCII searches and otherwise normalises the cell text first. Pattern searches go
 * to the caller's condition when there is one, else to the wildcard matcher. The matcher does not
 * change while matching, so one can serve many cells.
 */
#include "controls/grid/grid_find.h"

#include "controls/html/html_text.h"

#include <algorithm>

// "*" stands for any run of characters, even none, and "?" for exactly one. The pattern must cover
// the whole text: "b" does not match "abc", but "*b*" does.
bool FindWildcardMatch(const QString &Pattern, const QString &Text, bool CaseSensitive)
{
    const QString p = CaseSensitive ? Pattern : Pattern.toUpper();
    // Upper-casing can lengthen a text ("ß" becomes "SS"), so the length test below has to use the
    // converted strings.
    const QString t = CaseSensitive ? Text : Text.toUpper();
    // A pattern needing more characters than the text holds can never match;
    // this keeps huge patterns against short cells cheap.
    qsizetype needed = 0;
    for (QChar ch : p)
        if (ch != u'*')
            ++needed;
    if (needed > t.size())
        return false;
    // Greedy walk with one back-track point: the last "*" seen. Each text
    // position is retried at most once per "*", so the work stays bounded.
    qsizetype pi = 0, ti = 0, star = -1, mark = 0;
    // Example: "a*bc" against "abbc". After "a", star is 2 and mark 1; "b" matches at 1 but "c"
    // fails at 2, so mark moves to 2 and "bc" is tried again there, which reaches the end.
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == u'*') {
            while (pi < p.size() && p[pi] == u'*')
                ++pi;
            if (pi == p.size())
                return true;
            star = pi;
            mark = ti;
        } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars may remain: "ab*" matches "ab".
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

namespace {

bool IsAscii(QStringView Text)
{
    return std::all_of(Text.cbegin(), Text.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
}

} // namespace

TFindCellMatcher::TFindCellMatcher(const QString &S, TFindParameters Params, TFindConditionMatch Condition)
    : FText(Params.Contains(fnMatchCase) ? S : S.toUpper()), FParams(Params), FCondition(std::move(Condition))
{
    // A search text of just two double quotes asks for empty cells and takes precedence over the
    // other match options.
    FEmptyCells = S == QStringLiteral("\"\"");
    FPlainAscii = !Params.Contains(fnMatchRegular) && !Params.Contains(fnIgnoreHTMLTags) && IsAscii(S);
}

bool TFindCellMatcher::Matches(QStringView CellText) const
{
    // Plain searches in ASCII texts compare without upper-cased copies:
    // for ASCII, ignoring case and upper-casing both sides agree.
    if (FPlainAscii && !FEmptyCells && IsAscii(CellText)) {
        // Qt finds an empty string in any text, so this case has to be answered before the
        // comparisons.
        if (FText.isEmpty())
            return false;
        const Qt::CaseSensitivity cs = FParams.Contains(fnMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (FParams.Contains(fnMatchFull))
            return CellText.compare(FText, cs) == 0;
        if (FParams.Contains(fnMatchStart))
            return CellText.startsWith(FText, cs);
        return CellText.contains(FText, cs);
    }
    QString text = FParams.Contains(fnMatchCase) ? CellText.toString() : CellText.toString().toUpper();
    if (FParams.Contains(fnIgnoreHTMLTags))
        text = HTMLStripTags(text);
    // This comes after tag removal, so with fnIgnoreHTMLTags a cell holding nothing but tags
    // counts as empty.
    if (FEmptyCells)
        return text.isEmpty();
    const bool caseSensitive = FParams.Contains(fnMatchCase);
    // Both texts are already upper-cased here unless case matters; a custom condition receives
    // them in that form.
    if (FParams.Contains(fnMatchRegular))
        return FCondition ? FCondition(FText, text, caseSensitive) : FindWildcardMatch(FText, text, caseSensitive);
    // An empty search text occurs nowhere.
    if (FText.isEmpty())
        return false;
    if (FParams.Contains(fnMatchFull))
        return text == FText;
    if (FParams.Contains(fnMatchStart))
        return text.startsWith(FText);
    return text.contains(FText);
}

namespace {

// The cell after (or before, backward) Start in scan order; false past the end.
bool StepCell(const TFindScan &s, TPoint &P)
{
    const bool back = s.Params.Contains(fnBackward);
    const bool rowWise = s.Params.Contains(fnDirectionLeftRight);
    // The references let one piece of code serve both directions. By rows over columns 1 to 3,
    // (3,1) steps to (1,2), and backward (1,2) returns to (3,1). At the last cell P stays
    // unchanged.
    int &inner = rowWise ? P.X : P.Y;
    int &outer = rowWise ? P.Y : P.X;
    const int innerFrom = rowWise ? s.FromCol : s.FromRow, innerTo = rowWise ? s.ToCol : s.ToRow;
    const int outerFrom = rowWise ? s.FromRow : s.FromCol, outerTo = rowWise ? s.ToRow : s.ToCol;
    if (!back) {
        if (inner < innerTo) {
            ++inner;
            return true;
        }
        if (outer < outerTo) {
            ++outer;
            inner = innerFrom;
            return true;
        }
        return false;
    }
    if (inner > innerFrom) {
        --inner;
        return true;
    }
    if (outer > outerFrom) {
        --outer;
        inner = innerTo;
        return true;
    }
    return false;
}

} // namespace

TPoint FindInRange(const TFindScan &Scan, TPoint StartCell, const TFindCellMatcher &Matcher)
{
    const TPoint none{-1, -1};
    TFindScan s = Scan;
    // Restrictions narrow the range first, so stepping past the restricted
    // row or column ends the search instead of starting it over.
    if (s.Params.Contains(fnFindInCurrentRow))
        s.FromRow = s.ToRow = s.CurRow;
    // The preset row and column are applied after the current ones and win when both options are
    // set.
    if (s.Params.Contains(fnFindInPresetRow))
        s.FromRow = s.ToRow = s.PresetRow;
    if (s.Params.Contains(fnFindInCurrentCol))
        s.FromCol = s.ToCol = s.CurCol;
    if (s.Params.Contains(fnFindInPresetCol))
        s.FromCol = s.ToCol = s.PresetCol;
    if (s.FromCol < 0 || s.FromRow < 0 || s.ToCol < s.FromCol || s.ToRow < s.FromRow || !s.CellText)
        return none;

    const bool back = s.Params.Contains(fnBackward);
    TPoint P;
    // A start of (-1,-1) tests the first cell of the scan too, while a start inside the range is
    // skipped, so that repeating a search from the last hit moves on.
    if (StartCell.X == -1 && StartCell.Y == -1) {
        P = back ? TPoint{s.ToCol, s.ToRow} : TPoint{s.FromCol, s.FromRow};
    } else {
        P = StartCell;
        // A start outside the (restricted) range enters it at its edge.
        P.X = std::clamp(P.X, s.FromCol, s.ToCol);
        P.Y = std::clamp(P.Y, s.FromRow, s.ToRow);
        if (P.X == StartCell.X && P.Y == StartCell.Y) {
            if (!StepCell(s, P))
                return none;
        }
    }

    const bool rowWise = s.Params.Contains(fnDirectionLeftRight);
    QString scratch;
    for (;;) {
        const bool ignored = rowWise && s.IgnoredColumn && s.IgnoredColumn(P.X);
        if (!ignored) {
            if (s.Visited)
                s.Visited(P.Y);
            if (Matcher.Matches(s.CellText(P.X, P.Y, scratch)))
                return P;
        }
        if (!StepCell(s, P))
            return none;
    }
}

QString FindReplaceAll(const QString &Text, const QString &OrigStr, const QString &NewStr, bool CaseSensitive)
{
    if (OrigStr.isEmpty())
        return Text;
    QString out;
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    qsizetype from = 0;
    // The search resumes behind each hit in the original text, so inserted text is not searched
    // again: replacing "aa" by "b" in "aaa" gives "ba". An empty OrigStr would never advance,
    // hence the early return.
    for (;;) {
        const qsizetype at = Text.indexOf(OrigStr, from, cs);
        if (at < 0)
            break;
        out += QStringView(Text).mid(from, at - from);
        out += NewStr;
        from = at + OrigStr.size();
    }
    if (from == 0)
        return Text;
    out += QStringView(Text).mid(from);
    return out;
}
