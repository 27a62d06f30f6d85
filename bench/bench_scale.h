#pragma once

// The test build runs every benchmark program once as a smoke test (CTest
// label "bench", environment LW_BENCH_SMOKE set): a benchmark that no longer
// runs must fail there, but the sanitizer build has no time for the sizes a
// measurement needs. These two shrink the tables and the repetitions then and
// leave them as written otherwise.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

inline bool BenchSmoke()
{
    static const bool smoke = std::getenv("LW_BENCH_SMOKE") != nullptr;
    return smoke;
}

// A table size: a hundredth in the smoke run, but never below a couple of
// thousand rows (or the size itself when it is smaller), so that paging and
// scrolling still have somewhere to go.
inline int BenchCount(int n)
{
    return BenchSmoke() ? std::max(std::min(n, 2000), n / 100) : n;
}

inline int64_t BenchIterations(int64_t n)
{
    return BenchSmoke() ? 1 : n;
}
