#pragma once
// Small integer helpers that several units share.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// a * b / c with a 64-bit product, rounded to the nearest whole number (halves
// away from zero) and clamped to int; -1 when c is 0, as the classic routine.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = int64_t(a) * b;
    const int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    const int64_t r = (p >= 0) == (c > 0) ? q : -q;
    return int(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The nearest whole number, halves to the even neighbour; values beyond
// a billion (and NaN) are held to the range, so the conversion stays defined.
inline int NearestInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

// A percentage held to 0..100.
inline int ClampPercent(int v)
{
    return std::clamp(v, 0, 100);
}
