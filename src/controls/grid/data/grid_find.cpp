#include "controls/grid/data/grid_find.h"

#include "controls/html/html_text.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
std::atomic<std::uint64_t> WildcardSteps{0};
} // namespace

std::uint64_t FindWildcardSteps() { return WildcardSteps.load(std::memory_order_relaxed); }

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
    std::uint64_t steps = 0;
    const auto done = [&steps](bool matched) {
        WildcardSteps.fetch_add(steps, std::memory_order_relaxed);
        return matched;
    };
    qsizetype pi = 0, ti = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        ++steps;
        if (pi < p.size() && p[pi] == u'*') {
            while (pi < p.size() && p[pi] == u'*') {
                ++pi;
                ++steps;
            }
            if (pi == p.size())
                return done(true);
            star = pi;
            mark = ti;
        } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star;
            ti = ++mark;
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

void TFindColumnCopy::Keep(int Col, const TFindColumnWatch &Watch)
{
    if (Col == FCol && FWatch != 0) {
        if (const std::vector<int> *written = Watch.Written(FWatch)) {
            Forget(*written, FSeen);
            FSeen = written->size();
            return;
        }
    }
    FCol = Col;
    FWatch = Watch.Start(Col);
    FSeen = 0;
    Restart(0);
}

void TFindColumnCopy::Forget(const std::vector<int> &Written, std::size_t Seen)
{
    if (Seen >= Written.size())
        return;
    std::vector<int> rows(Written.begin() + std::ptrdiff_t(Seen), Written.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (TPart &p : FParts) {
        const int *end = rows.data() + rows.size();
        const int *first = std::lower_bound(static_cast<const int *>(rows.data()), end, p.FirstRow);
        const int *last = std::lower_bound(first, end, p.EndRow());
        if (first != last)
            p.Forget(first, last);
    }
}

void TFindColumnCopy::TPart::Forget(const int *First, const int *Last)
{
    // The written rows' copied texts become zeros, which no search text
    // holds, so only the grid's cell can match them now.
    for (const int *r = First; r != Last; ++r) {
        const std::size_t i = std::size_t(*r - FirstRow);
        std::memset(Bytes.get() + Starts[i], 0, Starts[i + 1] - Starts[i]);
    }
    std::vector<int> listed;
    listed.reserve(Listed.size() + std::size_t(Last - First));
    std::set_union(Listed.begin(), Listed.end(), First, Last, std::back_inserter(listed));
    Listed.swap(listed);
}

void TFindColumnCopy::Restart(int Row)
{
    // The parts keep their memory for the next rows.
    for (std::size_t k = 1; k < FParts.size(); ++k)
        FSpare.push_back(std::move(FParts[k]));
    FParts.erase(FParts.begin() + 1, FParts.end());
    FParts.front().Reset(Row, 0, 0);
    FBytes = 0;
    FFull = false;
}

void TFindColumnCopy::ReserveRows(int Rows)
{
    std::vector<std::uint32_t> &starts = FParts.back().Starts;
    starts.reserve(starts.size() + std::size_t(std::max(Rows, 0)));
}

bool TFindColumnCopy::Add(const QStringView *Texts, const std::uint8_t *InPlace, int Count)
{
    TPart &p = FParts.back();
    const std::size_t before = p.Size;
    if (!p.Add(Texts, InPlace, Count)) {
        FFull = true;
        return false;
    }
    FBytes += p.Size - before;
    return true;
}

bool TFindColumnCopy::AddAtOnce(int Count, int Threads, const TReader &Read, const TFindCellMatcher &Matcher,
                                const QByteArray &Word, int &Added, int &Hit)
{
    // Pieces of a few thousand rows, taken in turn by whichever thread is
    // free, this one included: on a busy machine a thread that gets no
    // processor holds up at most the piece it took, not a share of the rows.
    constexpr int PieceRows = 8192;
    const int pieces = std::max((Count + PieceRows - 1) / PieceRows, 1);
    Threads = std::clamp(Threads, 1, pieces);
    std::vector<TPart> parts;
    std::vector<int> rows;
    parts.reserve(std::size_t(pieces));
    // Room for as many bytes a row as the rows so far took, and some.
    const double perRow = double(FBytes + std::size_t(EndRow() - FirstRow())) / std::max(EndRow() - FirstRow(), 1);
    for (int k = 0, from = EndRow(); k < pieces; ++k) {
        rows.push_back(std::min(PieceRows, Count - k * PieceRows));
        if (FSpare.empty()) {
            parts.emplace_back(from);
        } else {
            parts.push_back(std::move(FSpare.back()));
            FSpare.pop_back();
        }
        parts.back().Reset(from, rows.back(), std::size_t(perRow * 1.125 * rows.back()) + 64);
        from += rows.back();
    }
    std::vector<char> ok(parts.size(), 0);
    std::vector<int> hits(parts.size(), -1);
    std::atomic<std::size_t> next{0};
    // The first piece with a copied hit: the pieces after it are not needed.
    std::atomic<std::size_t> firstHit{parts.size()};
    auto fill = [&] {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < parts.size();) {
            if (k > firstHit.load(std::memory_order_relaxed))
                continue;
            try {
                ok[k] = parts[k].AddRows(rows[k], Read);
                if (ok[k])
                    hits[k] = parts[k].FindCopied(parts[k].FirstRow, parts[k].EndRow() - 1, Matcher, Word);
            } catch (...) {
                ok[k] = 0; // out of memory: the rows are read as before
            }
            if (hits[k] != -1) {
                std::size_t seen = firstHit.load(std::memory_order_relaxed);
                while (k < seen && !firstHit.compare_exchange_weak(seen, k, std::memory_order_relaxed)) {
                }
            }
        }
    };
    {
        std::vector<std::thread> helpers;
        try {
            for (int k = 1; k < Threads; ++k)
                helpers.emplace_back(fill);
        } catch (...) {
            // Fewer threads to be had: the others take their pieces.
        }
        fill();
        for (std::thread &t : helpers)
            t.join();
    }
    // The pieces up to the first hit join the copy, the others wait as spares.
    const std::size_t used = std::min(firstHit.load() + 1, parts.size());
    if (std::find(ok.begin(), ok.begin() + std::ptrdiff_t(used), 0) != ok.begin() + std::ptrdiff_t(used)) {
        for (TPart &p : parts)
            FSpare.push_back(std::move(p));
        FFull = true;
        return false;
    }
    Added = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k < used) {
            Added += rows[k];
            FBytes += parts[k].Size;
            FParts.push_back(std::move(parts[k]));
        } else {
            FSpare.push_back(std::move(parts[k]));
        }
    }
    Hit = used > 0 ? hits[used - 1] : -1;
    return true;
}

int TFindColumnCopy::FindListed(int From, int Last, const std::function<bool(int Row)> &Listed) const
{
    for (const TPart &p : FParts) {
        if (p.EndRow() <= From || p.FirstRow > Last)
            continue;
        for (auto it = std::lower_bound(p.Listed.begin(), p.Listed.end(), From); it != p.Listed.end() && *it <= Last;
             ++it)
            if (Listed(*it))
                return *it;
    }
    return -1;
}

bool TFindColumnCopy::TPart::AddRows(int Count, const TReader &Read)
{
    constexpr int Batch = 32;
    QStringView texts[Batch];
    std::uint8_t inPlace[Batch];
    for (int done = 0; done < Count; done += Batch) {
        const int n = std::min(Batch, Count - done);
        Read(EndRow(), n, texts, inPlace);
        if (!Add(texts, inPlace, n))
            return false;
    }
    return true;
}

void TFindColumnCopy::TPart::Reset(int Row, int Rows, std::size_t Need)
{
    FirstRow = Row;
    Starts.clear();
    Starts.reserve(std::size_t(Rows) + 1);
    Starts.push_back(0);
    Size = 0;
    Listed.clear();
    Room(std::min(Need, MaxBytes));
}

void TFindColumnCopy::TPart::Room(std::size_t Need)
{
    if (Need <= Capacity)
        return;
    const std::size_t capacity = std::max(Need, Capacity * 2);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (Size)
        std::memcpy(bytes.get(), Bytes.get(), Size);
    Bytes = std::move(bytes);
    Capacity = capacity;
}

bool TFindColumnCopy::TPart::Add(const QStringView *Texts, const std::uint8_t *InPlace, int Count)
{
    std::size_t need = Size + std::size_t(Count);
    for (int i = 0; i < Count; ++i)
        if (InPlace[i])
            need += std::size_t(Texts[i].size());
    // Offsets are 32 bits wide: huge texts stay out (the copy stops growing).
    if (need > MaxBytes + (std::size_t(1) << 31))
        return false;
    Room(need);
    char *out = Bytes.get() + Size;
    for (int i = 0; i < Count; ++i) {
        bool plain = InPlace[i];
        if (plain) {
            const std::size_t n = std::size_t(Texts[i].size());
            const char16_t *in = reinterpret_cast<const char16_t *>(Texts[i].data());
            char16_t any = 0;
            std::size_t k = 0;
#if defined(__SSE2__)
            // Eight characters at a time, inside the text only.
            const __m128i zero = _mm_setzero_si128(), high = _mm_set1_epi16(short(0xFF80));
            for (; k + 8 <= n; k += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + k));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), zero)) != 0xFFFF) {
                    any = 0x80;
                    break;
                }
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(v, v));
            }
#endif
            for (; k < n && any < 0x80; ++k) {
                any |= in[k];
                out[k] = char(in[k]);
            }
            // A character beyond ASCII: the row is read from the grid (a
            // zero is copied as it is: a search text never holds one, so a
            // match can neither hold it nor run into the next text).
            plain = any < 0x80;
            if (plain)
                out += n;
        }
        if (!plain)
            Listed.push_back(EndRow());
        *out++ = 0;
        Starts.push_back(std::uint32_t(out - Bytes.get()));
    }
    Size = std::size_t(out - Bytes.get());
    return true;
}

namespace {

inline char AsciiUpper8(char c) { return static_cast<unsigned char>(c - 'a') < 26 ? char(c - 32) : c; }

// Whether Bytes[0 .. Word.size()) equals Word (upper-cased already unless
// CaseSensitive); stops at the first difference, so a zero byte ends it.
inline bool CopiedEqualAt(const char *Bytes, const QByteArray &Word, bool CaseSensitive)
{
    const qsizetype n = Word.size();
    if (CaseSensitive)
        return std::memcmp(Bytes, Word.constData(), std::size_t(n)) == 0;
    for (qsizetype i = 0; i < n; ++i)
        if (AsciiUpper8(Bytes[i]) != Word[i])
            return false;
    return true;
}

} // namespace

int TFindColumnCopy::TPart::FindCopied(int From, int Last, const TFindCellMatcher &Matcher,
                                       const QByteArray &word) const
{
    const bool caseSensitive = Matcher.CaseSensitive();
    const std::size_t n = std::size_t(word.size());
    const char *bytes = Bytes.get();
    const std::uint32_t *starts = Starts.data() + (From - FirstRow);
    const int rows = Last - From + 1;
    if (Matcher.How() != TAsciiMatch::Anywhere) {
        const bool whole = Matcher.How() == TAsciiMatch::Whole;
        for (int i = 0; i < rows; ++i) {
            const std::size_t len = starts[i + 1] - starts[i] - 1;
            if (len >= n && (!whole || len == n) && CopiedEqualAt(bytes + starts[i], word, caseSensitive))
                return From + i;
        }
        return -1;
    }
    // Anywhere: one pass over the texts for the first character (either
    // case), each candidate compared in full. The zero after each text keeps
    // a match inside one text.
    const char first = word[0];
    const char other = !caseSensitive && static_cast<unsigned char>(first - 'A') < 26 ? char(first + 32) : first;
    const std::size_t begin = starts[0], end = starts[rows];
    std::size_t at = std::size_t(-1);
    auto candidate = [&](std::size_t p) { return p + n <= end && CopiedEqualAt(bytes + p, word, caseSensitive); };
    std::size_t p = begin;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(first), b = _mm_set1_epi8(other);
    for (; p + 16 <= end && at == std::size_t(-1); p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + p));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b))));
        while (mask) {
            const std::size_t q = p + std::size_t(__builtin_ctz(mask));
            if (candidate(q)) {
                at = q;
                break;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; p < end && at == std::size_t(-1); ++p)
        if ((bytes[p] == first || bytes[p] == other) && candidate(p))
            at = p;
    if (at == std::size_t(-1))
        return -1;
    // The row whose text holds byte `at`: the last start at or before it.
    const std::uint32_t *row = std::upper_bound(starts, starts + rows + 1, std::uint32_t(at)) - 1;
    return From + int(row - starts);
}

int TFindColumnCopy::Find(int From, int Last, const TFindCellMatcher &Matcher, const QByteArray &Word,
                          const std::function<bool(int Row)> &Listed) const
{
    for (const TPart &p : FParts) {
        const int from = std::max(From, p.FirstRow), last = std::min(Last, p.EndRow() - 1);
        if (from > last)
            continue;
        const int copied = p.FindCopied(from, last, Matcher, Word);
        // A listed row before the copied hit comes first.
        const int stop = copied == -1 ? last : copied - 1;
        for (auto it = std::lower_bound(p.Listed.begin(), p.Listed.end(), from); it != p.Listed.end() && *it <= stop;
             ++it)
            if (Listed(*it))
                return *it;
        if (copied != -1)
            return copied;
    }
    return -1;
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

// Down column Col from row From to the scan's last row with the column's
// copy: the rows it holds are searched there; the rows after it are read in
// batches (the next ones fetched meanwhile), added to it and searched there.
// Where the grid allows, the rows after a first stretch are read by several
// threads at once, in growing rounds, and searched after each round: a long
// column is limited by how fast one core waits for memory, not by its work.
// The matching row, or -1.
int FindDownWithCopy(const TFindScan &s, int Col, int From, const TFindCellMatcher &Matcher, TFindColumnCopy &Copy,
                     QString &Scratch)
{
    const QByteArray word = Matcher.SearchText().toLatin1();
    const auto listed = [&](int r) { return Matcher.Matches(s.CellText(Col, r, Scratch)); };
    // Every row up to the hit (or the last) was visited, in order.
    const auto visited = [&](int first, int last, int hit) {
        if (s.Visited)
            s.Visited(first, hit == -1 ? last : hit);
        return hit;
    };
    Copy.Keep(Col, s.Watch);
    if (From < Copy.FirstRow() || From > Copy.EndRow())
        Copy.Restart(From);
    const int held = std::min(Copy.EndRow() - 1, s.ToRow);
    if (From <= held) {
        const int hit = visited(From, held, Copy.Find(From, held, Matcher, word, listed));
        if (hit != -1)
            return hit;
        From = held + 1;
    }
    constexpr int AloneRows = 1 << 14, FirstRound = 1 << 18;
    const int threads = s.StoredCellsConcurrent ? int(std::min(4u, std::thread::hardware_concurrency())) : 1;
    const TFindColumnCopy::TReader read = [&](int row, int count, QStringView *texts, std::uint8_t *inPlace) {
        s.StoredCells(Col, row, count, texts, inPlace);
    };
    Copy.ReserveRows(std::min(s.ToRow + 1 - From, threads > 1 ? AloneRows : INT_MAX));
    constexpr int Batch = 32;
    QStringView texts[Batch];
    std::uint8_t inPlace[Batch];
    int round = FirstRound;
    for (int r = From; r <= s.ToRow;) {
        const bool grow = Copy.EndRow() == r && Copy.Growing();
        if (grow && threads > 1 && r - From >= AloneRows && s.ToRow + 1 - r >= 2 * AloneRows) {
            const int n = std::min(round, s.ToRow + 1 - r);
            round *= 4;
            // The pieces are searched as they are read; a listed row before
            // the first copied hit comes first.
            int added = 0, copied = -1;
            if (Copy.AddAtOnce(n, threads, read, Matcher, word, added, copied)) {
                const int early = Copy.FindListed(r, copied == -1 ? r + added - 1 : copied - 1, listed);
                const int hit = visited(r, r + added - 1, early != -1 ? early : copied);
                if (hit != -1)
                    return hit;
                r += added;
                continue;
            }
        }
        const int n = std::min(Batch, s.ToRow + 1 - r);
        s.StoredCells(Col, r, n, texts, inPlace);
        int hit = -1;
        if (grow && Copy.Add(texts, inPlace, n)) {
            hit = Copy.Find(r, r + n - 1, Matcher, word, listed);
        } else {
            for (int i = 0; i < n && hit == -1; ++i)
                if (Matcher.Matches(inPlace[i] ? texts[i] : s.CellText(Col, r + i, Scratch)))
                    hit = r + i;
        }
        if (visited(r, r + n - 1, hit) != -1)
            return hit;
        r += n;
    }
    return -1;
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
                    s.Visited(P.Y, P.Y);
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
                // A search down one column only keeps a copy of it.
                if (s.ColumnCopy && s.Watch.Start && s.Watch.Written && s.FromCol == s.ToCol
                    && Matcher.PlainAscii()) {
                    const int hit = FindDownWithCopy(s, P.X, P.Y, Matcher, *s.ColumnCopy, scratch);
                    if (hit != -1)
                        return TPoint{P.X, hit};
                } else {
                    constexpr int Batch = 32;
                    QStringView texts[Batch];
                    std::uint8_t inPlace[Batch];
                    for (int r = P.Y; r <= s.ToRow; r += Batch) {
                        const int n = std::min(Batch, s.ToRow + 1 - r);
                        s.StoredCells(P.X, r, n, texts, inPlace);
                        for (int i = 0; i < n; ++i) {
                            if (s.Visited)
                                s.Visited(r + i, r + i);
                            if (Matcher.Matches(inPlace[i] ? texts[i] : s.CellText(P.X, r + i, scratch)))
                                return TPoint{P.X, r + i};
                        }
                    }
                }
            } else {
                const int step = back ? -1 : 1;
                const int stop = back ? s.FromRow - 1 : s.ToRow + 1;
                for (int r = P.Y; r != stop; r += step) {
                    if (s.Visited)
                        s.Visited(r, r);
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
                s.Visited(P.Y, P.Y);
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
