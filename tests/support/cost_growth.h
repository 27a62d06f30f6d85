#pragma once

// How the cost of a piece of work grows with its size, for tests that guard
// against runaway cost without a bound on time: the same work runs at a size
// and at sixteen times that size, and the test compares the two costs. A walk
// linear in its input costs about sixteen times as much, a quadratic one some
// two hundred and fifty times; the limit between them leaves a linear walk
// room for the larger input outgrowing the processor's caches (which costs
// more per byte for no fault of the code) and for a noisy machine.
//
// The cost is the processor time of the calling thread, not wall time: a busy
// or slow machine stretches both sizes alike. Each size runs a few times,
// the two sizes in turn, and the cheapest run of each counts, so that a pause
// of the machine in one run does not decide. Work that takes less than a few
// milliseconds at the small size is repeated (as often at both sizes) until
// it takes forty: shorter runs are mostly noise.
//
// On a machine whose every core is busy, even processor time is stretched
// now and then (a neighbour on the same core, the caches emptied by another
// program), and a run of the large size that happens to be slowed can put a
// linear walk above the limit. So a ratio above the limit is not believed at
// once: the sizes run again, in turn, until the cheapest runs fall below the
// limit or many rounds have not brought them there. A linear walk gets there
// within a round or two; a quadratic one stays some sixteen times above its
// limit however often it runs, and still fails.

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

inline constexpr int GrowthFactor = 16;
// Linear growth is 16, quadratic 256.
inline constexpr double LinearGrowthLimit = 64.0;

struct TCostGrowth
{
    double Small = 0; // seconds of processor time at the small size
    double Large = 0; // and at GrowthFactor times that size
    double Ratio() const { return Large / std::max(Small, 1e-6); }
};

// Prepare(n) sets up the work for size n (not measured) and returns it; the
// returned work is what is measured, at Size and at Size * GrowthFactor.
inline TCostGrowth MeasurePreparedGrowth(const std::function<std::function<void()>(int)> &Prepare, int Size,
                                         int Runs = 3)
{
    constexpr double ShortestRun = 0.04;
    // Rounds taken at most while the ratio stays above the limit, and the
    // processor time after which no more are begun (a quadratic walk's large
    // size can take seconds a round, and its ratio is no closer then).
    constexpr int MostRounds = 24;
    constexpr double MostSeconds = 20.0;
    const std::function<void()> small = Prepare(Size);
    small(); // the first run also pays for what is set up on first use
    // The repeats follow from the cheapest of a few runs: one run slowed by
    // the machine would leave the small size at a few milliseconds, where a
    // pause of the machine decides the ratio.
    double once = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const double t = ThreadCpuSeconds();
        small();
        once = std::min(once, ThreadCpuSeconds() - t);
    }
    const auto repeatsFor = [](double seconds) {
        return int(std::clamp(std::ceil(ShortestRun / std::max(seconds, 1e-6)), 1.0, 4000.0));
    };
    int repeats = repeatsFor(once);
    const std::function<void()> large = Prepare(Size * GrowthFactor);
    const auto run = [&repeats](const std::function<void()> &work) {
        const double start = ThreadCpuSeconds();
        for (int r = 0; r < repeats; ++r)
            work();
        return ThreadCpuSeconds() - start;
    };
    TCostGrowth g;
    int rounds = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        g = TCostGrowth{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        rounds = 0;
        double spent = 0;
        while (rounds < Runs || (g.Ratio() >= LinearGrowthLimit && rounds < MostRounds && spent < MostSeconds)) {
            const double s = run(small);
            const double l = run(large);
            g.Small = std::min(g.Small, s);
            g.Large = std::min(g.Large, l);
            spent += s + l;
            ++rounds;
        }
        // The first runs that chose the repeats may all have been slowed:
        // when the cheapest small run proves far shorter than meant, the
        // repeats are chosen again from it and the sizes measured anew.
        if (g.Small >= ShortestRun / 2 || repeats >= 4000)
            break;
        repeats = std::max(repeats + 1, repeatsFor(g.Small / repeats));
    }
    // LW_COST_GROWTH_LOG=1 prints the figures, for choosing sizes.
    if (std::getenv("LW_COST_GROWTH_LOG"))
        std::fprintf(stderr, "cost growth: %d -> %d, %d times, %d rounds: %.4f s -> %.4f s, ratio %.2f\n", Size,
                     Size * GrowthFactor, repeats, rounds, g.Small, g.Large, g.Ratio());
    return g;
}

// The same for work that needs no setting up: Work(n) is measured.
inline TCostGrowth MeasureCostGrowth(const std::function<void(int)> &Work, int Size, int Runs = 3)
{
    return MeasurePreparedGrowth([&Work](int n) -> std::function<void()> { return [&Work, n] { Work(n); }; }, Size,
                                 Runs);
}

// Work that the code under test counts itself (steps taken, characters
// looked through) grows the same way, but its counts do not depend on the
// machine, so the limit between linear and quadratic can be tight: sixteen
// times the input gives sixteen times the count, plus what does not grow.
inline constexpr double LinearWorkLimit = 24.0;

struct TWorkGrowth
{
    std::uint64_t Small = 0; // the count at the small size
    std::uint64_t Large = 0; // and at GrowthFactor times that size
    double Ratio() const { return double(Large) / double(std::max<std::uint64_t>(Small, 1)); }
};

// Counter() is read before and after Work(n), at Size and at Size * GrowthFactor.
inline TWorkGrowth MeasureWorkGrowth(const std::function<std::uint64_t()> &Counter, const std::function<void(int)> &Work,
                                     int Size)
{
    const auto count = [&](int n) {
        const std::uint64_t before = Counter();
        Work(n);
        return Counter() - before;
    };
    TWorkGrowth g;
    g.Small = count(Size);
    g.Large = count(Size * GrowthFactor);
    if (std::getenv("LW_COST_GROWTH_LOG"))
        std::fprintf(stderr, "work growth: %d -> %d: %llu -> %llu, ratio %.2f\n", Size, Size * GrowthFactor,
                     static_cast<unsigned long long>(g.Small), static_cast<unsigned long long>(g.Large), g.Ratio());
    return g;
}

} // namespace lw_test
