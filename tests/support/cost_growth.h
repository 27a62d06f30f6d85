#pragma once

// How the cost of a piece of work grows with its size, for tests that guard
// against runaway cost without a bound on time: the same work runs at a size
// and at Factor times that size, and the test compares the two costs. A walk
// linear in its input costs about Factor times as much, a quadratic one
// Factor squared times.
//
// The cost is the processor time of the calling thread, not wall time: a busy
// or slow machine stretches both sizes alike. Each size runs a few times,
// the two sizes in turn, and the cheapest run of each counts, so that a pause
// of the machine in one run does not decide.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace lw_test {

inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct TCostGrowth
{
    double Small = 0; // seconds of processor time at the small size
    double Large = 0; // and at Factor times that size
    double Ratio() const { return Large / std::max(Small, 1e-6); }
};

// Runs Work(Size) and Work(Size * Factor) Runs times each, in turn. Work
// returns the processor seconds of the part that counts (a difference of
// ThreadCpuSeconds()), so that what it sets up first is left out.
inline TCostGrowth MeasureTimedGrowth(const std::function<double(int)> &Work, int Size, int Factor = 4, int Runs = 3)
{
    TCostGrowth g{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int i = 0; i < Runs; ++i) {
        g.Small = std::min(g.Small, Work(Size));
        g.Large = std::min(g.Large, Work(Size * Factor));
    }
    // LW_COST_GROWTH_LOG=1 prints the figures, for choosing sizes.
    if (std::getenv("LW_COST_GROWTH_LOG"))
        std::fprintf(stderr, "cost growth: %d -> %d: %.4f s -> %.4f s, ratio %.2f\n", Size, Size * Factor, g.Small,
                     g.Large, g.Ratio());
    return g;
}

// The same for work that counts as a whole.
inline TCostGrowth MeasureCostGrowth(const std::function<void(int)> &Work, int Size, int Factor = 4, int Runs = 3)
{
    return MeasureTimedGrowth(
        [&Work](int n) {
            const double t = ThreadCpuSeconds();
            Work(n);
            return ThreadCpuSeconds() - t;
        },
        Size, Factor, Runs);
}

// The most a linear walk may grow for four times the input: four, with room
// for caches that the larger size outgrows and for a noisy machine; a
// quadratic walk grows sixteen times.
inline constexpr double LinearGrowthLimit = 9.0;

} // namespace lw_test
