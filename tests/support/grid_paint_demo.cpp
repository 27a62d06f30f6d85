/*
 * Builds a small table that brings the painting cases together: fixed cells, check boxes, progress
 * bars, tagged text and a merged area. General settings come first, then a loop fills the rows,
 * and the special cells are written last over the loop's plain values. The form variant sizes its
 * client area from the same constants.
 */
#include "grid_paint_demo.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/column_grid.h"

#include "platform/ui/form.h"

TLoomColumnGrid *CreateGridPaintDemo(TComponent *owner, TWinControl *parent, TGridLook look)
{
    auto *grid = new TLoomColumnGrid(owner);
    grid->SetParent(parent);
    grid->SetColCount(GridPaintDemoCols);
    grid->SetRowCount(GridPaintDemoRows);
    grid->SetDefaultColWidth(GridPaintDemoColWidth);
    grid->SetDefaultRowHeight(GridPaintDemoRowHeight);
    grid->SetScrollBars(ssNone);
    grid->SetLook(look);
    grid->Columns()->Items(GridPaintDemoCheckCol)->SetEditor(edDataCheckBox);
    for (int c = 1; c < GridPaintDemoCols; ++c)
        grid->SetCells(c, 0, QStringLiteral("Col %1").arg(c));
    for (int r = 1; r < GridPaintDemoRows; ++r) {
        grid->SetCells(0, r, QString::number(r));
        grid->SetCells(1, r, QStringLiteral("R%1").arg(r));
        grid->SetCells(2, r, QString::number(r * 11));
        grid->SetCells(GridPaintDemoCheckCol, r, r % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
        // One value for each of the data rows 1 to 7, read at r - 1; raising GridPaintDemoRows
        // needs more values here.
        static const int progress[] = {0, 25, 50, 75, 100, 60, 10};
        grid->SetCells(GridPaintDemoProgressCol, r, QString::number(progress[r - 1]));
        TCellGraphic *g = grid->CreateCellGraphic(GridPaintDemoProgressCol, r);
        g->SetProgress(0x00C000, clWhite);
        grid->SetCells(GridPaintDemoTaggedCol, r, QStringLiteral("plain %1").arg(r));
    }
    // Replaces the "plain 1" written by the loop, so it has to come after it.
    grid->SetCells(GridPaintDemoTaggedCol, 1, QStringLiteral("a <B>bold</B> word"));
    grid->MergeCells(1, 2, 2, 2);
    // The text goes to the merged area's top left cell, replacing "R2".
    grid->SetCells(1, 2, QStringLiteral("Merged"));
    grid->SetCol(1);
    grid->SetRow(1);
    return grid;
}

TForm *CreateGridPaintDemoForm(TGridLook look)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetCaption(QStringLiteral("Table painting"));
    TLoomColumnGrid *grid = CreateGridPaintDemo(form, form, look);
    // Room for every cell and the grid's border: no scroll bars, no empty area.
    const int border = 2;
    // 6 * 60 + 4 gives 364 pixels of width, and 8 * 22 + 4 gives 180 of height.
    form->SetClientWidth(GridPaintDemoCols * GridPaintDemoColWidth + border * 2);
    form->SetClientHeight(GridPaintDemoRows * GridPaintDemoRowHeight + border * 2);
    grid->SetAlign(alClient);
    return form;
}
