#pragma once

// The calculator drop-down as a cell editor. Its own unit, because the
// calculator's key pad and the item selector of the other drop-downs declare
// layouts of the same name.

#include "controls/editors/calculator/calculator.h"
#include "controls/cell_editors/grid_cell_editor_base.h"

class TGridCalculatorDropDown : public TGridDropDownEditor<TLoomCalculatorDropdown>
{
public:
    using TGridDropDownEditor::TGridDropDownEditor;

protected:
    // Enter in the open calculator finishes the sum before the cell takes it.
    void TakeDropDownValue() override { CalcResult(); }
};
