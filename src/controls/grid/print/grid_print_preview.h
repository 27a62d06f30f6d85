#pragma once

// A window that shows the printed pages of a grid, one page at a time, as
// PrintPreview draws them (the page is the window's client area).

#include "platform/ui/form.h"

class TLoomStringGrid;
class TGridPreviewPane;

class TGridPrintPreviewForm : public TForm
{
public:
    // The grid is not owned and must outlive the window.
    TGridPrintPreviewForm(TComponent *owner, TLoomStringGrid *grid);

    int Page() const { return FPage; }
    // Shows a page (one-based), kept within the pages there are.
    void SetPage(int page);
    int PageCount() const;

private:
    TLoomStringGrid *FGrid;
    TGridPreviewPane *FPane;
    int FPage = 1;
};
