#pragma once

// Scans of UTF-16 text eight characters at a time, for the delimited text
// writer and reader: whether a stretch holds any of a few characters, where
// the first of a few characters stands, and ASCII text narrowed to bytes; and
// for the sort's keys: a text's first units as ordered words and the classes
// of its characters. Each has a plain loop for machines without SSE2 and for
// the tail.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gridscan {

// Whether text[0, n) holds a character from 0x80 on or one of a .. e.
inline bool AnyWideOr(const char16_t *text, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c, char16_t d,
                      char16_t e)
{
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c)),
                  vd = _mm_set1_epi16(short(d)), ve = _mm_set1_epi16(short(e));
    const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    __m128i hit = zero, wide = zero;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)),
                                             _mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd))));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, ve));
        wide = _mm_or_si128(wide, _mm_and_si128(v, high));
    }
    hit = _mm_or_si128(hit, _mm_xor_si128(_mm_cmpeq_epi16(wide, zero), _mm_set1_epi16(-1)));
    if (_mm_movemask_epi8(hit))
        return true;
#endif
    bool any = false;
    for (; i < n; ++i) {
        const char16_t u = text[i];
        any |= (u >= 0x80) | (u == a) | (u == b) | (u == c) | (u == d) | (u == e);
    }
    return any;
}

// In one pass: whether text[0, n) holds a character from 0x80 on or one of
// a, b (Wide), and whether it holds one of c .. f (Listed).
struct TTwoSets
{
    bool Wide = false, Listed = false;
};
inline TTwoSets AnyWideOrTwoSets(const char16_t *text, std::ptrdiff_t n, char16_t a, char16_t b, char16_t c,
                                 char16_t d, char16_t e, char16_t f)
{
    std::ptrdiff_t i = 0;
    TTwoSets r;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c)),
                  vd = _mm_set1_epi16(short(d)), ve = _mm_set1_epi16(short(e)), vf = _mm_set1_epi16(short(f));
    const __m128i high = _mm_set1_epi16(short(0xFF80)), zero = _mm_setzero_si128();
    __m128i first = zero, second = zero, wide = zero;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        first = _mm_or_si128(first, _mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)));
        second = _mm_or_si128(second, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, vc), _mm_cmpeq_epi16(v, vd)),
                                                   _mm_or_si128(_mm_cmpeq_epi16(v, ve), _mm_cmpeq_epi16(v, vf))));
        wide = _mm_or_si128(wide, _mm_and_si128(v, high));
    }
    first = _mm_or_si128(first, _mm_xor_si128(_mm_cmpeq_epi16(wide, zero), _mm_set1_epi16(-1)));
    r.Wide = _mm_movemask_epi8(first) != 0;
    r.Listed = _mm_movemask_epi8(second) != 0;
#endif
    for (; i < n; ++i) {
        const char16_t u = text[i];
        r.Wide |= (u >= 0x80) | (u == a) | (u == b);
        r.Listed |= (u == c) | (u == d) | (u == e) | (u == f);
    }
    return r;
}

// Where the first of a, b, c stands in text[from, n), or n.
inline std::ptrdiff_t FindFirstOf(const char16_t *text, std::ptrdiff_t from, std::ptrdiff_t n, char16_t a,
                                  char16_t b, char16_t c)
{
    std::ptrdiff_t i = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a)), vb = _mm_set1_epi16(short(b)), vc = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vc));
        if (const int mask = _mm_movemask_epi8(hit))
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < n; ++i) {
        const char16_t u = text[i];
        if (u == a || u == b || u == c)
            return i;
    }
    return n;
}

// Calls at(i) for every i in [0, n) where text[i] == c, in order.
template <class F>
inline void ForEach(const char16_t *text, std::ptrdiff_t n, char16_t c, F &&at)
{
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i vc = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i eq = _mm_cmpeq_epi16(v, vc);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_packs_epi16(eq, _mm_setzero_si128())));
        while (mask) {
            at(i + __builtin_ctz(mask));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i)
        if (text[i] == c)
            at(i);
}

// How many times c stands in text[0, n).
inline std::ptrdiff_t Count(const char16_t *text, std::ptrdiff_t n, char16_t c)
{
    std::ptrdiff_t i = 0, count = 0;
#if defined(__SSE2__)
    // Eight counters, one per lane (a match is -1), summed before they
    // could overflow.
    const __m128i vc = _mm_set1_epi16(short(c));
    while (i + 8 <= n) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 4096 && i + 8 <= n; ++k, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(v, vc));
        }
        alignas(16) unsigned short sums[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), lanes);
        for (unsigned short s : sums)
            count += s;
    }
#endif
    for (; i < n; ++i)
        count += text[i] == c;
    return count;
}

// text[0, n), all below 0x80, as bytes at to.
inline void NarrowAscii(const char16_t *text, std::ptrdiff_t n, char *to)
{
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(lo, hi));
    }
    if (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(v, v));
        i += 8;
    }
#endif
    for (; i < n; ++i)
        to[i] = char(text[i]);
}

// ---- sort keys --------------------------------------------------------------------------------

#if defined(__SSE2__)
// Units [0, min(n, 8)) of text in the lanes of a register, 0 in the lanes
// past n; reads only inside the text, whole words where they lie there (a
// short text built in registers, not through a buffer in memory, which
// would stall the load behind the stores).
inline __m128i LoadUpTo8(const char16_t *text, std::ptrdiff_t n)
{
    if (n >= 8)
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    std::uint64_t lo = 0, hi = 0;
    if (n >= 4) {
        std::memcpy(&lo, text, 8);
        if (n > 4) {
            // The last four units, of which the first 8 - n are lo's.
            std::memcpy(&hi, text + n - 4, 8);
            hi >>= 16 * (8 - n);
        }
    } else if (n >= 2) {
        std::uint32_t two;
        std::memcpy(&two, text, 4);
        lo = n == 3 ? two | std::uint64_t(text[2]) << 32 : two;
    } else if (n == 1) {
        lo = text[0];
    }
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}
#endif

// The first 16 units of text[0, n) as four words of four units each, the
// first unit in the top bits, 0 past the end of the text; with upper, the
// ASCII letters a-z upper-cased. Two texts whose words differ order as the
// words do. Reads only inside the text.
inline void HeadWords(const char16_t *text, std::ptrdiff_t n, bool upper, std::uint64_t words[4])
{
#if defined(__SSE2__)
    __m128i lo = LoadUpTo8(text, n);
    __m128i hi = n > 8 ? LoadUpTo8(text + 8, n - 8) : _mm_setzero_si128();
    if (upper) {
        // a-z as signed lanes: units from 0x8000 on are negative and stay.
        const __m128i below = _mm_set1_epi16(short(u'a' - 1)), above = _mm_set1_epi16(short(u'z' + 1));
        const __m128i step = _mm_set1_epi16(short(u'a' - u'A'));
        lo = _mm_sub_epi16(lo, _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(lo, below), _mm_cmplt_epi16(lo, above)),
                                             step));
        hi = _mm_sub_epi16(hi, _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(hi, below), _mm_cmplt_epi16(hi, above)),
                                             step));
    }
    // Each word's four units in reverse lane order: the first on top.
    constexpr int Reverse = (0 << 6) | (1 << 4) | (2 << 2) | 3;
    lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, Reverse), Reverse);
    hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, Reverse), Reverse);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(words), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(words + 2), hi);
#else
    for (std::ptrdiff_t w = 0; w < 4; ++w) {
        std::uint64_t word = 0;
        for (std::ptrdiff_t i = w * 4; i < w * 4 + 4; ++i) {
            std::uint32_t u = i < n ? text[i] : 0u;
            if (upper && u >= u'a' && u <= u'z')
                u -= u'a' - u'A';
            word = (word << 16) | u;
        }
        words[w] = word;
    }
#endif
}

// What the automatic sort style needs to know of a text's characters.
struct TCharClasses
{
    // Where the first date and the first time separator stand (-1: nowhere).
    std::ptrdiff_t dateAt = -1, timeAt = -1;
    // Every unit is a digit, "-", "+", "e", "E", the thousand or the
    // decimal separator.
    bool numberChars = true;
    // Some unit lies beyond ASCII (it may be a number character of another
    // script: only the full reading can tell).
    bool nonAscii = false;
    // Only digits, at most one "-" (first) and at most one decimal separator:
    // 0 without the separator, 1 with it, -1 any other text (the empty one
    // too). Meant for separators that are neither digits nor other number
    // characters and differ from each other.
    int plainNumber = -1;
};

#if defined(__SSE2__)
// c in every lane, built in registers (the compiler's own broadcast of a
// 16-bit value may go through a narrow store and a wide load, which stalls).
inline __m128i Broadcast16(char16_t c)
{
    return _mm_shuffle_epi32(_mm_shufflelo_epi16(_mm_cvtsi32_si128(int(c)), 0), 0);
}

// The state of a CharClasses scan: masks of two bits per unit (the movemask
// of 16-bit lanes).
struct TCharClassScan
{
    __m128i date, time, thousand, decimal, zero, nine, minus, plus, e, bigE, high;
    unsigned notNumber = 0, other = 0, nonAscii = 0;
    int decimals = 0;
    std::ptrdiff_t dateAt = -1, timeAt = -1;

    TCharClassScan(char16_t dateSep, char16_t timeSep, char16_t thousandSep, char16_t decimalSep)
        : date(Broadcast16(dateSep)), time(Broadcast16(timeSep)), thousand(Broadcast16(thousandSep)),
          decimal(Broadcast16(decimalSep)),
          zero(_mm_set1_epi16(short(u'0'))), nine(_mm_set1_epi16(9)), minus(_mm_set1_epi16(short(u'-'))),
          plus(_mm_set1_epi16(short(u'+'))), e(_mm_set1_epi16(short(u'e'))), bigE(_mm_set1_epi16(short(u'E'))),
          high(_mm_set1_epi16(short(0xFF80)))
    {
    }
    // Eight units from text position at; only the lanes in valid count.
    void Block(__m128i v, std::ptrdiff_t at, unsigned valid)
    {
        const unsigned d = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, date))) & valid;
        const unsigned t = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, time))) & valid;
        if (d && dateAt < 0)
            dateAt = at + __builtin_ctz(d) / 2;
        if (t && timeAt < 0)
            timeAt = at + __builtin_ctz(t) / 2;
        // A digit: unit - '0' at most 9 as an unsigned lane.
        const __m128i digit = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, zero), nine), _mm_setzero_si128());
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, minus)));
        const unsigned dec = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, decimal))) & valid;
        const unsigned rest = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, plus), _mm_cmpeq_epi16(v, e)),
            _mm_or_si128(_mm_cmpeq_epi16(v, bigE), _mm_cmpeq_epi16(v, thousand)))));
        notNumber |= ~(unsigned(_mm_movemask_epi8(digit)) | m | dec | rest) & valid;
        nonAscii |= ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128()))) & valid;
        // "-" is plain only as the text's first unit.
        other |= (rest | (at == 0 ? m & ~3u : m)) & valid;
        // Counted up to two (no more is needed): the lowest one's lane out, anything left?
        if (dec)
            decimals += (dec & ~(3u << __builtin_ctz(dec))) ? 2 : 1;
    }
};
#endif

// The classes of text[0, n) (see TCharClasses).
inline TCharClasses CharClasses(const char16_t *text, std::ptrdiff_t n, char16_t dateSep, char16_t timeSep,
                                char16_t thousand, char16_t decimal)
{
    TCharClasses r;
#if defined(__SSE2__)
    TCharClassScan scan(dateSep, timeSep, thousand, decimal);
    // One call of Block, so that it is inlined.
    for (std::ptrdiff_t i = 0; i < n; i += 8) {
        __m128i v;
        std::ptrdiff_t at = i;
        unsigned valid = 0xFFFFu;
        if (i + 8 <= n) {
            v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        } else if (n >= 8) {
            // The last eight units, of which the first 8 - (n - i) were seen.
            at = n - 8;
            v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
            valid = (0xFFFFu << (2 * (8 - (n - i)))) & 0xFFFFu;
        } else {
            v = LoadUpTo8(text, n);
            valid = (1u << (2 * n)) - 1;
        }
        scan.Block(v, at, valid);
    }
    r.dateAt = scan.dateAt;
    r.timeAt = scan.timeAt;
    r.numberChars = scan.notNumber == 0;
    r.nonAscii = scan.nonAscii != 0;
    if (r.numberChars && scan.other == 0 && scan.decimals <= 1 && n > 0)
        r.plainNumber = scan.decimals;
#else
    bool others = false; // a number character other than a digit, a leading "-" or the decimal separator
    int decimals = 0;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == dateSep && r.dateAt < 0)
            r.dateAt = i;
        if (c == timeSep && r.timeAt < 0)
            r.timeAt = i;
        const bool digit = c >= u'0' && c <= u'9';
        if (c >= 0x80)
            r.nonAscii = true;
        if (c == decimal)
            ++decimals;
        else if (!digit && !(c == u'-' && i == 0)) {
            if (!(c == u'-' || c == u'+' || c == u'e' || c == u'E' || c == thousand))
                r.numberChars = false;
            others = true;
        }
    }
    if (r.numberChars && !others && decimals <= 1 && n > 0)
        r.plainNumber = decimals;
#endif
    return r;
}

// A number text of the usual form, [sign]digits[.digits] with "." as the
// point, no blanks and no exponent, whose digits make an integer up to 2^53
// (leading zeros aside) with at most 22 decimals: its value is then that integer, or that integer
// divided by an exact power of ten, both correctly rounded, so the very
// double a full decimal conversion gives. False for any other text (value
// untouched).
inline bool PlainDecimal(const char16_t *text, std::ptrdiff_t n, double &value)
{
    static constexpr double Pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::ptrdiff_t i = 0;
    bool negative = false;
    if (n > 0 && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        i = 1;
    }
    std::uint64_t m = 0;
    int digits = 0;
    // The digits from i on into m; false past 19 of them (m would overflow).
    const auto readDigits = [&] {
        for (; i < n; ++i) {
            const unsigned d = unsigned(text[i]) - u'0';
            if (d > 9)
                break;
            // Leading zeros are not counted: they leave m as it is.
            if ((m != 0 || d != 0) && ++digits > 19)
                return false;
            m = m * 10 + d;
        }
        return true;
    };
    const std::ptrdiff_t intStart = i;
    if (!readDigits() || i == intStart)
        return false;
    int decimals = 0;
    if (i < n && text[i] == u'.') {
        const std::ptrdiff_t fracStart = ++i;
        if (!readDigits())
            return false;
        decimals = int(i - fracStart);
        if (decimals == 0)
            return false;
    }
    if (i != n || decimals > 22 || m > (std::uint64_t(1) << 53))
        return false;
    const double v = decimals == 0 ? double(m) : double(m) / Pow10[decimals];
    value = negative ? -v : v;
    return true;
}

} // namespace gridscan
