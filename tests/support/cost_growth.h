#pragma once

// How the work of a piece of code grows with its size, for tests that guard
// against runaway cost: the same work runs at a size and at sixteen times
// that size, and the test compares what it cost at each. A walk linear in its
// input costs about sixteen times as much, a quadratic one some two hundred
// and fifty times.
//
// The cost is never time: time depends on the machine, and on a machine
// whose every core is busy even the processor time of one thread is
// stretched now and then, by more at one size than at the other. It is work
// that the code counts itself (steps taken, characters looked through, links
// followed) and the bytes it asks the allocator for, neither of which depends
// on the machine. How fast the same work runs is a benchmark's figure
// (bench/cost_growth_bench.cpp).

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
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#if LW_TEST_ASAN
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, std::size_t),
                                                         void (*)(const volatile void *));
#endif

namespace lw_test {

inline constexpr int GrowthFactor = 16;
// Sixteen times the input gives sixteen times the count, plus what does not
// grow (and a little for containers that grow in steps): the limit between
// linear and quadratic can be tight.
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

// A count the code keeps and the bytes allocated, both from the same runs of
// the work at Size and at Size * GrowthFactor. Prepare(n) sets the work up for
// size n, outside the counts (a grid filled, a tree built), and returns it;
// the work runs once at Size before it is counted: what is made on first use
// (a cache, a font's metrics) would otherwise add to the small size alone
// and hide a faster growth. Counter may be empty (the bytes alone);
// Allocated stays 0 where the build does not count them (CountsAllocations()).
struct TCountedGrowth
{
    TWorkGrowth Work;
    TWorkGrowth Allocated;
};

inline TCountedGrowth MeasurePreparedCountedGrowth(const std::function<std::uint64_t()> &Counter,
                                                   const std::function<std::function<void()>(int)> &Prepare, int Size)
{
    CountsAllocations();
    Prepare(Size)();
    const auto measure = [&](int n, std::uint64_t &work, std::uint64_t &bytes) {
        const std::function<void()> run = Prepare(n);
        const std::uint64_t workBefore = Counter ? Counter() : 0;
        const std::uint64_t bytesBefore = AllocatedBytes();
        run();
        bytes = AllocatedBytes() - bytesBefore;
        work = (Counter ? Counter() : 0) - workBefore;
    };
    TCountedGrowth g;
    measure(Size, g.Work.Small, g.Allocated.Small);
    measure(Size * GrowthFactor, g.Work.Large, g.Allocated.Large);
    if (std::getenv("LW_COST_GROWTH_LOG"))
        std::fprintf(stderr, "counted growth: %d -> %d: work %llu -> %llu (%.2f), bytes %llu -> %llu (%.2f)\n", Size,
                     Size * GrowthFactor, static_cast<unsigned long long>(g.Work.Small),
                     static_cast<unsigned long long>(g.Work.Large), g.Work.Ratio(),
                     static_cast<unsigned long long>(g.Allocated.Small),
                     static_cast<unsigned long long>(g.Allocated.Large), g.Allocated.Ratio());
    return g;
}

// The same for work that needs no setting up: Work(n) is counted.
inline TCountedGrowth MeasureCountedGrowth(const std::function<std::uint64_t()> &Counter,
                                           const std::function<void(int)> &Work, int Size)
{
    return MeasurePreparedCountedGrowth(
        Counter, [&Work](int n) -> std::function<void()> { return [&Work, n] { Work(n); }; }, Size);
}

} // namespace lw_test
