// The column grid's part of editing: a combo edit takes its column's items.

#include "controls/grid/core/column_grid.h"

#include "controls/cell_editors/grid_editors.h"

void TLoomColumnGrid::LoadComboItems(int ACol, int ARow)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (!item || !IsNormalCell(ACol, ARow)) {
        TLoomStringGrid::LoadComboItems(ACol, ARow);
        return;
    }
    TGridCombo *combo = EditComboBox();
    combo->Items()->Assign(item->ComboItems());
    combo->SetDropDownCount(item->DropDownCount());
}
