#pragma once

// Scans of UTF-16 text eight characters at a time, for the delimited text
// writer and reader: whether a stretch holds any of a few characters, where
// the first of a few characters stands, and ASCII text narrowed to bytes.
// Each has a plain loop for machines without SSE2 and for the tail.

#include <cstddef>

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

} // namespace gridscan
