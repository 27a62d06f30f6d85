#include "app/header_fit.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/graphics.h"

#include <QFontMetrics>

#include <algorithm>

void Fit_Column_Headers(TLoomStringGrid *grid, int maxLines)
{
    const QFontMetrics fm(grid->FixedFont()->ToQFont());
    const int line = grid->GridLineWidth();
    const TPoint offset = grid->XYOffset();
    // The cell's text area: the grid line and the text offset on the left
    // (and on the right too unless the offset is kept to the top-left).
    const int across = line + offset.X * (grid->XYOffsetTopLeftOnly() ? 1 : 2);
    const int down = line + offset.Y + 1;
    const bool wraps = grid->WordWrap();
    for (int r = 0; r < grid->FixedRows(); ++r) {
        int lines = 1;
        for (int c = 0; c < grid->ColCount(); ++c) {
            const QString text = grid->Cells(c, r);
            const int d = grid->DisplColIndex(c);
            const int width = grid->ColWidths(d);
            if (text.isEmpty() || width <= 0)
                continue;
            // As the grid measures it (its advances keep their fractions).
            const int oneLine = std::max(fm.horizontalAdvance(text), int(grid->GetCellTextSize(c, r, false, false).cx));
            if (oneLine <= width - across)
                continue;
            int room = width - across;
            if (!wraps) {
                grid->SetColWidths(d, oneLine + across);
                continue;
            }
            auto fits = [&](int w, int &used) {
                const QRect r = fm.boundingRect(QRect(0, 0, std::max(w, 1), 100000), Qt::TextWordWrap, text);
                used = std::max(1, (r.height() + fm.height() - 1) / fm.height());
                return r.width() <= w && used <= maxLines;
            };
            int used = 1;
            while (room < oneLine && !fits(room, used))
                ++room;
            if (room >= oneLine)
                used = 1;
            lines = std::max(lines, used);
            if (room + across > width)
                grid->SetColWidths(d, room + across);
        }
        const int height = lines * fm.height() + down;
        if (grid->RowHeights(r) < height)
            grid->SetRowHeights(r, height);
    }
}
