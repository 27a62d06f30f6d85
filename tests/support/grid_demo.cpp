/*
 * Builds a string grid whose cell texts name their own position, so a wrong cell shows by its
 * text, and optionally a form that it fills.
 */
#include "grid_demo.h"

#include "platform/grid/string_grid.h"
#include "platform/ui/form.h"

TStringGrid *CreateGridDemo(TComponent *owner, TWinControl *parent)
{
    auto *grid = new TStringGrid(owner);
    grid->SetParent(parent);
    grid->SetColCount(GridDemoCols);
    grid->SetRowCount(GridDemoRows);
    grid->SetCells(0, 0, QString());
    for (int c = 1; c < GridDemoCols; ++c)
        grid->SetCells(c, 0, QStringLiteral("Col %1").arg(c));
    for (int r = 1; r < GridDemoRows; ++r) {
        grid->SetCells(0, r, QString::number(r));
        // SetCells takes the column first but the text names the row first: column 3, row 2 holds
        // "R2C3".
        for (int c = 1; c < GridDemoCols; ++c)
            grid->SetCells(c, r, QStringLiteral("R%1C%2").arg(r).arg(c));
    }
    grid->SetColWidths(0, 40);
    return grid;
}

TForm *CreateGridDemoForm()
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Grid demo"));
    form->SetBounds(0, 0, 640, 400);
    // The form is both owner and parent, so the grid is destroyed with it.
    TStringGrid *grid = CreateGridDemo(form, form);
    grid->SetAlign(alClient);
    return form;
}
