#include "controls/grid/data/grid_find.h"

#include "controls/html/html_text.h"

#include <algorithm>

bool FindWildcardMatch(const QString &Pattern, const QString &Text, bool CaseSensitive)
{
    const QString p = CaseSensitive ? Pattern : Pattern.toUpper();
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
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

namespace {

bool IsAscii(QStringView Text)
{
    char16_t any = 0;
    for (QChar ch : Text)
        any |= ch.unicode();
    return any < 0x80;
}

// ASCII upper case of one code unit below 0x80.
inline char16_t AsciiUpper(char16_t c) { return char16_t(c - u'a') < 26 ? char16_t(c - 32) : c; }

// Whether Text (ASCII) holds Word (ASCII, already upper-cased unless
// CaseSensitive) at At.
inline bool AsciiEqualAt(QStringView Text, qsizetype At, QStringView Word, bool CaseSensitive)
{
    const char16_t *t = reinterpret_cast<const char16_t *>(Text.data()) + At;
    const char16_t *w = reinterpret_cast<const char16_t *>(Word.data());
    const qsizetype n = Word.size();
    if (CaseSensitive)
        return std::equal(w, w + n, t);
    for (qsizetype i = 0; i < n; ++i)
        if (AsciiUpper(t[i]) != w[i])
            return false;
    return true;
}

} // namespace

bool AsciiFindMatch(QStringView Text, QStringView Word, bool CaseSensitive, TAsciiMatch How)
{
    const qsizetype n = Word.size(), m = Text.size();
    if (n > m || (How == TAsciiMatch::Whole && n != m))
        return false;
    if (How != TAsciiMatch::Anywhere)
        return AsciiEqualAt(Text, 0, Word, CaseSensitive);
    if (n == 0)
        return true;
    // Look for the first character (in either case), then compare the rest.
    const char16_t first = Word[0].unicode();
    const char16_t other = !CaseSensitive && char16_t(first - u'A') < 26 ? char16_t(first + 32) : first;
    const char16_t *t = reinterpret_cast<const char16_t *>(Text.data());
    for (qsizetype i = 0; i + n <= m; ++i)
        if ((t[i] == first || t[i] == other) && AsciiEqualAt(Text, i, Word, CaseSensitive))
            return true;
    return false;
}

TTextContains::TTextContains(const QString &Word, bool CaseSensitive)
    : FWord(Word), FCaseSensitive(CaseSensitive), FAscii(IsAscii(Word))
{
    FUpper = FAscii && !CaseSensitive ? Word.toUpper() : Word;
}

bool TTextContains::In(QStringView Text) const
{
    if (FAscii && IsAscii(Text))
        return AsciiFindMatch(Text, FUpper, FCaseSensitive, TAsciiMatch::Anywhere);
    return Text.contains(FWord, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

TFindCellMatcher::TFindCellMatcher(const QString &S, TFindParameters Params, TFindConditionMatch Condition)
    : FText(Params.Contains(fnMatchCase) ? S : S.toUpper()), FParams(Params), FCondition(std::move(Condition))
{
    FEmptyCells = S == QStringLiteral("\"\"");
    FPlainAscii = !Params.Contains(fnMatchRegular) && !Params.Contains(fnIgnoreHTMLTags) && IsAscii(S);
    FHow = Params.Contains(fnMatchFull)    ? TAsciiMatch::Whole
           : Params.Contains(fnMatchStart) ? TAsciiMatch::Start
                                           : TAsciiMatch::Anywhere;
}

bool TFindCellMatcher::Matches(QStringView CellText) const
{
    // Plain searches in ASCII texts compare without upper-cased copies:
    // for ASCII, ignoring case and upper-casing both sides agree.
    if (FPlainAscii && !FEmptyCells && IsAscii(CellText)) {
        if (FText.isEmpty())
            return false;
        return AsciiFindMatch(CellText, FText, FParams.Contains(fnMatchCase), FHow);
    }
    QString text = FParams.Contains(fnMatchCase) ? CellText.toString() : CellText.toString().toUpper();
    if (FParams.Contains(fnIgnoreHTMLTags))
        text = HTMLStripTags(text);
    if (FEmptyCells)
        return text.isEmpty();
    const bool caseSensitive = FParams.Contains(fnMatchCase);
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
        TGridCellStore::RowTexts row;
        if (rowWise && s.StoredRow && s.StoredRow(P.Y, row)) {
            // The rest of this row in one go, its texts read in place.
            const int step = back ? -1 : 1;
            const int stop = back ? s.FromCol - 1 : s.ToCol + 1;
            for (int c = P.X; c != stop; c += step) {
                if (s.IgnoredColumn && s.IgnoredColumn(c))
                    continue;
                if (s.Visited)
                    s.Visited(P.Y);
                if (Matcher.Matches(row.Text(c)))
                    return TPoint{c, P.Y};
            }
            P.X = back ? s.FromCol : s.ToCol; // the row's last cell in scan order
            if (!StepCell(s, P))
                return none;
            continue;
        }
        if (!rowWise && s.StoredRow) {
            // The rest of this column in one go, each row's cell read in
            // place where the row allows it; going down, a batch of rows at
            // a time, the next ones fetched meanwhile (the rows lie all over
            // memory: waiting for each in turn would be most of the time).
            if (!back && s.StoredCells) {
                constexpr int Batch = 32;
                QStringView texts[Batch];
                std::uint8_t inPlace[Batch];
                for (int r = P.Y; r <= s.ToRow; r += Batch) {
                    const int n = std::min(Batch, s.ToRow + 1 - r);
                    s.StoredCells(P.X, r, n, texts, inPlace);
                    for (int i = 0; i < n; ++i) {
                        if (s.Visited)
                            s.Visited(r + i);
                        if (Matcher.Matches(inPlace[i] ? texts[i] : s.CellText(P.X, r + i, scratch)))
                            return TPoint{P.X, r + i};
                    }
                }
            } else {
                const int step = back ? -1 : 1;
                const int stop = back ? s.FromRow - 1 : s.ToRow + 1;
                for (int r = P.Y; r != stop; r += step) {
                    if (s.Visited)
                        s.Visited(r);
                    TGridCellStore::RowTexts row;
                    if (Matcher.Matches(s.StoredRow(r, row) ? row.Text(P.X) : s.CellText(P.X, r, scratch)))
                        return TPoint{P.X, r};
                }
            }
            P.Y = back ? s.FromRow : s.ToRow; // the column's last cell in scan order
            if (!StepCell(s, P))
                return none;
            continue;
        }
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
