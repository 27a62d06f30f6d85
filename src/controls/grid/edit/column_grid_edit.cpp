// The column grid's part of editing: a combo edit takes its column's items.

#include "controls/grid/core/column_grid.h"

#include "platform/ui/stdctrls.h"

void TLoomColumnGrid::LoadComboItems(int ACol, int ARow)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (!item || !IsNormalCell(ACol, ARow)) {
        TLoomStringGrid::LoadComboItems(ACol, ARow);
        return;
    }
    ComboItems()->Assign(item->ComboItems());
    if (TComboBox *combo = EditComboBox())
        combo->SetDropDownCount(item->DropDownCount());
}
