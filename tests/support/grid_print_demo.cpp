/*
 * Fills a grid with numbered cells, sets its page number, title and repeated header rows, and
 * hands it to a preview window that takes over its lifetime.
 */
#include "grid_print_demo.h"

#include "controls/grid/print/grid_print_preview.h"
#include "controls/grid/loom_string_grid.h"

namespace {

// The preview window owning the grid it shows.
class TPreviewDemo : public TGridPrintPreviewForm
{
public:
    explicit TPreviewDemo(TLoomStringGrid *grid) : TGridPrintPreviewForm(nullptr, grid), FGrid(grid) {}
    // The grid is created with a null owner, so the window has to delete it.
    ~TPreviewDemo() override { delete FGrid; }

private:
    TLoomStringGrid *FGrid;
};

} // namespace

TForm *CreateGridPrintPreviewDemoForm()
{
    auto *grid = new TLoomStringGrid(nullptr);
    grid->SetColCount(4);
    grid->SetRowCount(60);
    for (int c = 0; c < 4; ++c)
        grid->SetCells(c, 0, QStringLiteral("Column %1").arg(c));
    for (int r = 1; r < 60; ++r)
        for (int c = 0; c < 4; ++c)
            grid->SetCells(c, r, QStringLiteral("R%1 C%2").arg(r).arg(c));
    grid->PrintSettings()->SetPageNr(ppBottomCenter);
    grid->PrintSettings()->SetTitle(ppTopLeft);
    grid->PrintSettings()->SetTitleText(QStringLiteral("Preview"));
    grid->PrintSettings()->SetRepeatFixedRows(true);
    // The print settings are complete before the preview is constructed on the grid.
    return CreateNewForm<TPreviewDemo>(grid);
}
