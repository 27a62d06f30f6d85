// Entry of the benchmark programs that have none of their own: the grids'
// cell editors are registered before any benchmark makes a grid.
#include "controls/cell_editors/register_cell_editors.h"

#include <benchmark/benchmark.h>

#ifdef LW_BENCH_SMOKE_PROGRAM
namespace lw_bench {
bool CheckSelection(); // bench_select.cpp
}
#endif

int main(int argc, char **argv)
{
    RegisterGridCellEditors();
#ifdef LW_BENCH_SMOKE_PROGRAM
    if (!lw_bench::CheckSelection())
        return 1;
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
