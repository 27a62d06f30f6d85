// Making and dropping the grid's calculator editor.

#include "controls/cell_editors/grid_calculator_editor.h"

#include "controls/grid/loom_string_grid.h"

// Makes the calculator editor as a hidden, disabled child of the grid, and drops or styles it,
// accepting a null editor.
TGridCalculatorDropDown *MakeGridCalculator(TLoomStringGrid &Grid)
{
    auto *c = new TGridCalculatorDropDown(&Grid);
    c->SetParent(&Grid);
    c->SetVisible(false);
    c->SetEnabled(false);
    return c;
}

void DropGridCalculator(TGridCalculatorDropDown *&Editor)
{
    if (Editor) {
        // Detached first, so that a focus exit during destruction finds no grid to store into.
        Editor->Detach();
        delete Editor;
        Editor = nullptr;
    }
}

TWinControl *AsControl(TGridCalculatorDropDown *Editor) { return Editor; }

void SetGridCalculatorStyle(TGridCalculatorDropDown *Editor, TLoomStyle AStyle)
{
    if (Editor)
        Editor->SetComponentStyle(AStyle);
}
