// The smoke program's choice of benchmarks (bench_source.h): of all the
// sources compiled into bench_smoke, only the one named by LW_BENCH_SOURCE
// registers its benchmarks. Every registration goes through the library's
// RegisterBenchmarkInternal; the program is linked with
// --wrap=<that function>, so it arrives here first, while the source that
// marked itself last is the one making it.

#include "bench_source.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using benchmark::internal::Benchmark;

extern "C" Benchmark *__real__ZN9benchmark8internal25RegisterBenchmarkInternalEPNS0_9BenchmarkE(Benchmark *b);

namespace lw_bench {
namespace {

struct TSelection
{
    std::string Current;                          // the source registering now
    std::vector<std::unique_ptr<Benchmark>> Left; // other sources' benchmarks, never run
    int Chosen = 0;
};

TSelection &Selection()
{
    static TSelection s;
    return s;
}

const char *Wanted()
{
    const char *name = std::getenv("LW_BENCH_SOURCE");
    return name && *name ? name : nullptr;
}

} // namespace

bool SourceBegins(const char *name)
{
    Selection().Current = name;
    return true;
}

// The benchmarks to run: with LW_BENCH_SOURCE set, that source must have
// registered some (a misspelt or lost name must not pass as an empty run).
bool CheckSelection()
{
    const char *wanted = Wanted();
    if (wanted && Selection().Chosen == 0) {
        std::fprintf(stderr, "bench_smoke: no benchmarks of the source \"%s\" (LW_BENCH_SOURCE)\n", wanted);
        return false;
    }
    return true;
}

} // namespace lw_bench

extern "C" Benchmark *__wrap__ZN9benchmark8internal25RegisterBenchmarkInternalEPNS0_9BenchmarkE(Benchmark *b)
{
    auto &s = lw_bench::Selection();
    const char *wanted = lw_bench::Wanted();
    if (wanted && s.Current != wanted) {
        // Kept, not registered: the registration's chained settings
        // (->Arg(...), ->Unit(...)) still need the object.
        s.Left.emplace_back(b);
        return b;
    }
    ++s.Chosen;
    return __real__ZN9benchmark8internal25RegisterBenchmarkInternalEPNS0_9BenchmarkE(b);
}
