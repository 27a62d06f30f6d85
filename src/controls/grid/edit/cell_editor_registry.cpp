// The one factory of cell editor sets, filled from above the grid.

#include "controls/grid/edit/cell_editor_registry.h"

namespace {

TCellEditorFactory &RegisteredFactory()
{
    static TCellEditorFactory factory = nullptr;
    return factory;
}

} // namespace

void RegisterCellEditorFactory(TCellEditorFactory Factory) { RegisteredFactory() = Factory; }

bool CellEditorsRegistered() { return RegisteredFactory() != nullptr; }

std::unique_ptr<TCellEditorSet> MakeCellEditorSet(TLoomStringGrid &Grid)
{
    const TCellEditorFactory factory = RegisteredFactory();
    return factory ? factory(Grid) : nullptr;
}
