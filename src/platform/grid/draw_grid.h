#pragma once

// TDrawGrid: a grid whose slots fire events, for an owner that draws and
// answers for the cells itself.

#include "platform/grid/custom_grid.h"

class TDrawGrid : public TCustomGrid
{
public:
    explicit TDrawGrid(TComponent *owner);

    TDrawCellEvent OnDrawCell;
    // Asked before the current cell moves; CanSelect false keeps it.
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TGetEditEvent OnGetEditMask;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

protected:
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    QString GetEditMask(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    void TopLeftChanged() override;
};
