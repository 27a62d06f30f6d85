/*
 * Shows one printed page of a grid in a window whose client area is a white sheet. The pane reads
 * the page number through a pointer into the form, so SetPage has only to store the number and
 * invalidate; the next paint selects that page on the grid and lets the grid draw it with a margin
 * of four pixels.
 */
#include "controls/grid/print/grid_print_preview.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/wincontrol.h"

// The white sheet the page is drawn on.
class TGridPreviewPane : public TCustomControl
{
public:
    TGridPreviewPane(TComponent *owner, TLoomStringGrid *grid, const int *page)
        : TCustomControl(owner), FGrid(grid), FPage(page)
    {
    }

protected:
    void Paint() override
    {
        TCanvas *c = Canvas();
        const TRect r = ClientRect();
        c->Brush()->SetColor(clWhite);
        c->FillRect(r);
        if (!FGrid || r.Width() < 8 || r.Height() < 8)
            return;
        FGrid->SelectPreviewPage(*FPage);
        try {
            FGrid->PrintPreview(c, TRect(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4));
        } catch (const Exception &) {
            // A grid that cannot be laid out leaves an empty sheet.
        }
    }

private:
    TLoomStringGrid *FGrid;
    const int *FPage;
};

TGridPrintPreviewForm::TGridPrintPreviewForm(TComponent *owner, TLoomStringGrid *grid)
    : TForm(owner), FGrid(grid)
{
    SetCaption(QStringLiteral("Print preview"));
    SetClientWidth(420);
    SetClientHeight(594);
    FPane = new TGridPreviewPane(this, grid, &FPage);
    FPane->SetParent(this);
    FPane->SetAlign(alClient);
}

int TGridPrintPreviewForm::PageCount() const { return FGrid ? std::max(1, FGrid->PrintPageCount()) : 1; }

void TGridPrintPreviewForm::SetPage(int page)
{
    // PageCount is at least 1, which keeps the bounds of the clamp in order: with 3 pages, 0
    // becomes 1 and 9 becomes 3.
    FPage = std::clamp(page, 1, PageCount());
    FPane->Invalidate();
}
