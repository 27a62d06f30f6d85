#include "platform/grid/string_grid.h"

TStringGrid::TStringGrid(TComponent *owner) : TDrawGrid(owner) { FStore.SetColumnHint(ColCount()); }

void TStringGrid::SetCells(int ACol, int ARow, const QString &value)
{
    FStore.SetText(ACol, ARow, value);
    const int shown = ShownCol(ACol);
    if (shown >= 0)
        InvalidateCell(shown, ARow);
}

void TStringGrid::SetObjects(int ACol, int ARow, TObject *value) { FStore.SetObject(ACol, ARow, value); }

std::unique_ptr<TStringList> TStringGrid::Rows(int ARow) const
{
    auto list = std::make_unique<TStringList>();
    for (int c = 0; c < ColCount(); ++c)
        list->AddObject(FStore.Text(c, ARow), FStore.Object(c, ARow));
    return list;
}

void TStringGrid::SetRows(int ARow, const TStrings &value)
{
    for (int c = 0; c < ColCount(); ++c) {
        const bool inList = c < value.Count();
        FStore.SetText(c, ARow, inList ? value.Get(c) : QString());
        FStore.SetObject(c, ARow, inList ? value.GetObject(c) : nullptr);
    }
    InvalidateRow(ARow);
}

std::unique_ptr<TStringList> TStringGrid::Cols(int ACol) const
{
    auto list = std::make_unique<TStringList>();
    for (int r = 0; r < RowCount(); ++r)
        list->AddObject(FStore.Text(ACol, r), FStore.Object(ACol, r));
    return list;
}

void TStringGrid::SetCols(int ACol, const TStrings &value)
{
    for (int r = 0; r < RowCount(); ++r) {
        const bool inList = r < value.Count();
        FStore.SetText(ACol, r, inList ? value.Get(r) : QString());
        FStore.SetObject(ACol, r, inList ? value.GetObject(r) : nullptr);
    }
    InvalidateCol(ACol);
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    if (DefaultDrawing())
        Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, FStore.Text(StoreCol(ACol), ARow));
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TStringGrid::GetEditText(int ACol, int ARow)
{
    QString value = FStore.Text(StoreCol(ACol), ARow);
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // The editor's text goes to the store as it is: a derived grid's cell
    // rules apply to writes through Cells, not to this one.
    const int storeCol = StoreCol(ACol);
    if (Value != FStore.Text(storeCol, ARow)) {
        FStore.SetText(storeCol, ARow, Value);
        InvalidateCell(ACol, ARow);
    }
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    FStore.MoveColumn(StoreCol(FromIndex), StoreCol(ToIndex));
    InvalidateGrid();
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    FStore.MoveRow(FromIndex, ToIndex);
    InvalidateGrid();
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::SizeChanged(int OldColCount, int OldRowCount)
{
    FStore.SetColumnHint(ColCount());
    TDrawGrid::SizeChanged(OldColCount, OldRowCount);
}
