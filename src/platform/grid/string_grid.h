#pragma once

// TStringGrid: a draw grid that keeps a text and an object per cell.
//
// The cells live apart from the counts (see TGridCellStore): lowering
// ColCount or RowCount hides cells without losing them, and raising the
// count shows them again. Reading any cell never written (any index) gives
// the empty text and a null object; writing a negative index raises
// EInvalidGridOperation. Objects are not owned.
//
// With DefaultDrawing each cell shows its text 2 pixels in from its
// top-left corner; the editor edits the cell's text.

#include "platform/grid/cell_store.h"
#include "platform/grid/draw_grid.h"

#include "platform/rtl/stringlist.h"

#include <memory>

class TStringGrid : public TDrawGrid
{
public:
    explicit TStringGrid(TComponent *owner);

    QString Cells(int ACol, int ARow) const { return FStore.Text(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString &value);
    TObject *Objects(int ACol, int ARow) const { return FStore.Object(ACol, ARow); }
    void SetObjects(int ACol, int ARow, TObject *value);

    // A copy of row ARow (column ARow): one line per column (row) of the
    // grid, with the cell's object. Writing sets every cell of the row from
    // the list; cells past the list's end become empty.
    std::unique_ptr<TStringList> Rows(int ARow) const;
    void SetRows(int ARow, const TStrings &value);
    std::unique_ptr<TStringList> Cols(int ACol) const;
    void SetCols(int ACol, const TStrings &value);

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;

private:
    TGridCellStore FStore;
};
