#pragma once

// How the cost of a piece of work grows with its size, for tests that guard
// against runaway cost without a bound on time: the same work runs at a size
// and at sixteen times that size, and the test compares the two costs. A walk
// linear in its input costs about sixteen times as much, a quadratic one some
// two hundred and fifty times; the limit between them leaves a linear walk
// room for the larger input outgrowing the processor's caches (which costs
// more per byte for no fault of the code).
//
// The cost is the processor time of the calling thread, not wall time. Even
// that is stretched on a machine whose every core is busy (a neighbour on the
// same core, the caches emptied by other programs, a virtual machine's
// processor lent elsewhere), and not alike for both sizes: a run of the large
// size slowed by three times would put a linear walk above the limit. So the
// work is not judged by its own two times alone. Beside it runs a peer known
// to be linear (a walk over a buffer of so many words per unit of size, as
// many passes as make it cost about what the work costs), call for call in
// turn with the work, at both sizes. Whatever slows the machine slows the
// work and the peer next to it alike, and cancels in the work's cost divided
// by the peer's; what stays is how much faster the work grew than the peer:
//
//     ratio = (work large / peer large) / (work small / peer small) * 16
//
// which is about sixteen for linear work, however busy the machine, and
// about two hundred and fifty for quadratic work.
//
// Each size runs a few rounds, the two sizes in turn, and the round with the
// lowest ratio counts. Work that takes less than a few milliseconds at the
// small size is repeated (as often at both sizes) until it takes forty:
// shorter runs are mostly noise. A ratio above the limit is not believed at
// once: rounds are added until one falls below the limit or many have not
// brought one there. Linear work gets there within a round or two; quadratic
// work stays far above its limit however often it runs, and still fails.

#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
#define LW_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LW_TEST_ASAN 1
#endif
#endif
#ifndef LW_TEST_ASAN
#define LW_TEST_ASAN 0
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#if LW_TEST_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                                         void (*)(const volatile void *));
#endif

namespace lw_test {

inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline constexpr int GrowthFactor = 16;
// Linear growth is 16, quadratic 256 (both against a linear peer).
inline constexpr double LinearGrowthLimit = 64.0;

struct TCostGrowth
{
    double Small = 0; // seconds of processor time at the small size
    double Large = 0; // and at GrowthFactor times that size
    double PeerSmall = 0; // the linear peer's, in the same round at the same sizes
    double PeerLarge = 0;
    int Rounds = 0;
    // The work's growth against the peer's, scaled to the peer's size step:
    // about GrowthFactor for linear work.
    double Ratio() const { return WorkRatio() / std::max(PeerRatio(), 1e-6) * GrowthFactor; }
    double WorkRatio() const { return Large / std::max(Small, 1e-9); }
    double PeerRatio() const { return PeerLarge / std::max(PeerSmall, 1e-9); }
    // The figures, for a failure's message.
    std::string Text() const
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "ratio %.1f: %.4f s -> %.4f s (%.1f times), the peer %.4f s -> %.4f s (%.1f times)", Ratio(),
                      Small, Large, WorkRatio(), PeerSmall, PeerLarge, PeerRatio());
        return text;
    }
};

// The linear peer: `passes` walks over a buffer of so many words per unit of
// size, each word mixed into a running sum and written back, so that it
// touches its memory as work on data does. What it computes is kept where the
// compiler cannot drop it.
class TLinearPeer
{
public:
    static constexpr int WordsPerUnit = 4;

    TLinearPeer(int Size, int Passes) : FWords(std::size_t(std::max(Size, 1)) * WordsPerUnit, 1), FPasses(Passes) {}

    void operator()()
    {
        std::uint64_t sum = FSum;
        for (int p = 0; p < FPasses; ++p)
            for (std::uint64_t &w : FWords) {
                sum = (sum ^ w) * 0x100000001b3ull;
                w = sum >> 7;
            }
        FSum = sum;
        Sink = sum;
    }

    static inline volatile std::uint64_t Sink = 0;

private:
    std::vector<std::uint64_t> FWords;
    int FPasses;
    std::uint64_t FSum = 0xcbf29ce484222325ull;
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
    constexpr double MostSeconds = 30.0;
    const std::function<void()> small = Prepare(Size);
    small(); // the first run also pays for what is set up on first use
    // The repeats follow from the cheapest of a few runs: one run slowed by
    // the machine would leave the small size at a few milliseconds, where a
    // pause of the machine decides the ratio.
    const auto cheapest = [](const std::function<void()> &work) {
        double once = std::numeric_limits<double>::max();
        for (int i = 0; i < 3; ++i) {
            const double t = ThreadCpuSeconds();
            work();
            once = std::min(once, ThreadCpuSeconds() - t);
        }
        return once;
    };
    const double once = cheapest(small);
    // The peer costs about what the work costs at the small size, so that
    // both sample the machine for as long.
    TLinearPeer probe(Size, 1);
    const double peerOnce = cheapest(std::ref(probe));
    const int passes = int(std::clamp(std::round(once / std::max(peerOnce, 1e-7)), 1.0, 100000.0));
    TLinearPeer peerSmall(Size, passes), peerLarge(Size * GrowthFactor, passes);
    const auto repeatsFor = [](double seconds) {
        return int(std::clamp(std::ceil(ShortestRun / std::max(seconds, 1e-6)), 1.0, 4000.0));
    };
    int repeats = repeatsFor(once);
    const std::function<void()> large = Prepare(Size * GrowthFactor);
    // Work and peer call for call in turn, each timed on its own.
    const auto run = [&repeats](const std::function<void()> &work, TLinearPeer &peer, double &workSeconds,
                                double &peerSeconds) {
        workSeconds = peerSeconds = 0;
        for (int r = 0; r < repeats; ++r) {
            const double a = ThreadCpuSeconds();
            work();
            const double b = ThreadCpuSeconds();
            peer();
            const double c = ThreadCpuSeconds();
            workSeconds += b - a;
            peerSeconds += c - b;
        }
    };
    TCostGrowth best;
    int rounds = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        best = TCostGrowth{};
        double bestRatio = std::numeric_limits<double>::max(), smallest = std::numeric_limits<double>::max();
        rounds = 0;
        double spent = 0;
        while (rounds < Runs || (bestRatio >= LinearGrowthLimit && rounds < MostRounds && spent < MostSeconds)) {
            TCostGrowth g;
            run(small, peerSmall, g.Small, g.PeerSmall);
            run(large, peerLarge, g.Large, g.PeerLarge);
            spent += g.Small + g.PeerSmall + g.Large + g.PeerLarge;
            smallest = std::min(smallest, g.Small);
            ++rounds;
            if (g.Ratio() < bestRatio) {
                bestRatio = g.Ratio();
                best = g;
            }
        }
        // The first runs that chose the repeats may all have been slowed:
        // when the cheapest small run proves far shorter than meant, the
        // repeats are chosen again from it and the sizes measured anew.
        if (smallest >= ShortestRun / 2 || repeats >= 4000)
            break;
        repeats = std::max(repeats + 1, repeatsFor(smallest / repeats));
    }
    best.Rounds = rounds;
    // LW_COST_GROWTH_LOG=1 prints the figures, for choosing sizes.
    if (std::getenv("LW_COST_GROWTH_LOG"))
        std::fprintf(stderr,
                     "cost growth: %d -> %d, %d times, peer %d passes, %d rounds: %.4f s -> %.4f s (%.2f), "
                     "peer %.4f s -> %.4f s (%.2f), ratio %.2f\n",
                     Size, Size * GrowthFactor, repeats, passes, rounds, best.Small, best.Large, best.WorkRatio(),
                     best.PeerSmall, best.PeerLarge, best.PeerRatio(), best.Ratio());
    return best;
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

// Bytes the program asks the allocator for, over every thread, counted where
// the build's allocator tells (the AddressSanitizer builds the tests run in):
// a copy the code makes but does not count as work (the whole text copied
// for every piece read) shows here as it does in no count of steps, and as
// a count it does not depend on the machine. CountsAllocations() says
// whether the count is kept; without it AllocatedBytes() stays 0.
inline std::atomic<std::uint64_t> &AllocatedBytesCounter()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter;
}

inline bool CountsAllocations()
{
#if LW_TEST_ASAN
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(
            [](const volatile void *, std::size_t size) {
                AllocatedBytesCounter().fetch_add(size, std::memory_order_relaxed);
            },
            [](const volatile void *) {})
        != 0;
    return installed;
#else
    return false;
#endif
}

inline std::uint64_t AllocatedBytes()
{
    return AllocatedBytesCounter().load(std::memory_order_relaxed);
}

} // namespace lw_test
