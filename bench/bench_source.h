// Every benchmark program without a main of its own names itself below its
// includes, and keeps everything it defines in a namespace of that name:
//
//     namespace grid_ops_bench {
//     LW_BENCH_SOURCE(grid_ops_bench)
//     ...
//     } // namespace grid_ops_bench
//
// The name is the file's (bench/grid_ops_bench.cpp); bench/CMakeLists.txt
// refuses a source that names itself otherwise.
//
// A benchmark build (LOOMWRIGHT_BENCH) makes one program of every source and
// the mark does nothing there. The test build only runs each benchmark once
// (CTest label "bench"): it compiles the sources together, in unity batches,
// into one program, bench_smoke, and links that once. Its benchmarks are
// registered source by source (a source's static objects are made in their
// order, after its mark); the smoke run of one source sets LW_BENCH_SOURCE to
// its name, and the benchmarks of every other source are then left out.
#pragma once

#ifdef LW_BENCH_SMOKE_PROGRAM
namespace lw_bench {
bool SourceBegins(const char *name); // bench_select.cpp
}
#define LW_BENCH_SOURCE(name) \
    [[maybe_unused]] static const bool lw_bench_source_begins = ::lw_bench::SourceBegins(#name);
#else
#define LW_BENCH_SOURCE(name)
#endif
