/*
 * Applies web colours to numbered columns, in a table shape or directly on a grid.
 */
#include "tables/frames/column_colors.h"

#include "controls/grid/core/column_grid.h"

void Color_Shape(TTable_Shape &shape, std::initializer_list<std::pair<int, std::uint32_t>> colors)
{
    // Column 1 is Columns[0]; numbers outside the shape are skipped.
    for (const auto &[col, rgb] : colors)
        if (col >= 1 && col <= int(shape.Columns.size()))
            shape.Columns[size_t(col) - 1].Color = Web_Color(rgb);
}

void Color_Columns(TLoomColumnGrid *grid, std::initializer_list<std::pair<int, std::uint32_t>> colors)
{
    for (const auto &[col, rgb] : colors)
        grid->Columns()->Items(col)->SetColor(Web_Color(rgb));
}
