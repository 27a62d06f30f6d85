/*
 * Searches a grid for the first cell whose text XML cannot hold, and moves the cursor to it. The
 * search records a real column, counted with hidden ones, and the selection converts it to a
 * displayed one. A refusal with Col -1 means nothing was found, and selecting it does nothing.
 */
#include "app/table_cell_refusal.h"

#include "controls/grid/loom_string_grid.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

TCell_Refusal Find_Unkept_Cell(const QString &table, const TLoomStringGrid &grid, int lastRow, const QString &what)
{
    TCell_Refusal refusal;
    const int cols = grid.AllColCount();
    // A lastRow beyond the grid is cut to its last row; one below 1 checks nothing.
    lastRow = std::min(lastRow, grid.RowCount() - 1);
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c < cols; ++c) {
            const QString why = Xml_Unkept_Text(grid.AllCells(c, r), what);
            if (why.isEmpty())
                continue;
            // A header of two lines is named on one.
            const QString header = grid.AllCells(c, 0).replace(u'\r', u' ').replace(u'\n', u' ').simplified();
            const QString where = table.isEmpty()
                                      ? QStringLiteral("Row %1, column \"%2\"").arg(r).arg(header)
                                      : QStringLiteral("%1, row %2, column \"%3\"").arg(table).arg(r).arg(header);
            refusal.Col = c;
            refusal.Row = r;
            refusal.Text = where + QStringLiteral(": ") + why;
            return refusal;
        }
    }
    return refusal;
}

void Select_Unkept_Cell(TLoomStringGrid *grid, const TCell_Refusal &refusal)
{
    if (refusal.Col < 0 || refusal.Row < grid->FixedRows() || refusal.Row >= grid->RowCount())
        return;
    const int col = grid->DisplColIndex(refusal.Col);
    // A column of zero width or outside the displayed data columns leaves the cursor where it was.
    if (col >= grid->FixedCols() && col < grid->ColCount() && grid->ColWidths(col) > 0)
        grid->MoveColRow(col, refusal.Row, true, true);
}
