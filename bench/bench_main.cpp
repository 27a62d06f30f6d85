// Entry of the benchmark programs that have none of their own: the grids'
// cell editors are registered before any benchmark makes a grid.
#include "controls/cell_editors/register_cell_editors.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    RegisterGridCellEditors();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
