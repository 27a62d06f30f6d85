#include "tables/frames/column_colors.h"

#include "controls/grid/column_grid.h"

void Color_Columns(TLoomColumnGrid *grid, std::initializer_list<std::pair<int, std::uint32_t>> colors)
{
    for (const auto &[col, rgb] : colors) {
        // TColor keeps blue in the high byte and red in the low one.
        const std::uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        grid->Columns()->Items(col)->SetColor(static_cast<TColor>(bgr));
    }
}
