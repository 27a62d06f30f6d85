// Printing and print preview of the grid: the thin members over the print
// job of grid_print_render.

#include "controls/grid/print/grid_print_render.h"
#include "controls/grid/paint/grid_cell_paint.h"
#include "controls/grid/loom_string_grid.h"

#include "controls/style/loom_draw.h"

#include "platform/gfx/canvas.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <climits>
#include <cmath>

using namespace gridprint;

namespace {

// Keeps the export notifications paired also when drawing fails.
class TExportBracket
{
public:
    // State 0 goes out here and 2 when the scope is left, both with -1 in place of a row. An early
    // return, as when OnPrintStart yields an empty range, therefore still sends the closing 2.
    explicit TExportBracket(std::function<void(int, int)> notify) : FNotify(std::move(notify)) { FNotify(0, -1); }
    ~TExportBracket() { FNotify(2, -1); }
    TExportBracket(const TExportBracket &) = delete;
    TExportBracket &operator=(const TExportBracket &) = delete;

private:
    std::function<void(int, int)> FNotify;
};

TGridRect WholeGrid(const TLoomStringGrid &g) { return {0, 0, g.ColCount() - 1, g.RowCount() - 1}; }

// The state each laid-out row reports: a print of part of the rows (starting
// below the fixed rows or ending before the last row above the footers) tells
// its rows apart from a print of the whole grid.
int RowNotificationState(const TLoomStringGrid &g, const TGridRect &cells)
{
    // With 20 rows, one fixed row and one footer row, the last body row is 20 - 1 - 1 = 18: a
    // range of rows 1 to 18 is whole, one starting at 2 or ending at 17 is partial. Columns left
    // out make no difference.
    const bool partial = cells.Top > g.FixedRows() || cells.Bottom < g.RowCount() - 1 - g.FixedFooters();
    return partial ? TLoomStringGrid::esExportSelRow : TLoomStringGrid::esExportNewRow;
}

// The events around one output page, with a canvas over the page's painter.
class TPageEvents
{
public:
    TPageEvents(TLoomStringGrid &grid, QPainter *painter, const TPrintLayout &layout, int pw, int ph, int rowState,
                std::function<void(int, int)> notify)
        : FGrid(grid), FPainter(painter), FLayout(layout), FWidth(pw), FHeight(ph), FRowState(rowState),
          FNotify(std::move(notify))
    {
    }
    void Start(int page)
    {
        if (FGrid.OnPrintPage)
            WithCanvas([&](TCanvas *c) { FGrid.OnPrintPage(&FGrid, c, page + 1, FWidth, FHeight); });
    }
    void Done(int page)
    {
        const TPrintPage &pg = FLayout.Pages[static_cast<size_t>(page)];
        int next = -1;
        for (const TPrintRow &r : pg.Rows)
            if (!r.Repeated) {
                // Repeated rows are passed over, so a heading shown again is neither reported
                // twice nor taken for progress. With rows 0 (repeated), 12 and 13 on the page, 12
                // and 13 are notified and next ends as 14; a page without rows of its own leaves
                // it at -1.
                next = r.Row + 1;
                FNotify(FRowState, r.Row);
            }
        if (FGrid.OnPrintPageDone)
            WithCanvas([&](TCanvas *c) {
                FGrid.OnPrintPageDone(&FGrid, c, next, pg.BottomY, page + 1, FWidth, FHeight);
            });
    }

    // After a page's OnPrintPageDone: whether OnPrintCancel stops the
    // output there.
    bool Cancelled(int page)
    {
        bool cancel = false;
        if (FGrid.OnPrintCancel)
            FGrid.OnPrintCancel(&FGrid, page + 1, cancel);
        return cancel;
    }

private:
    template <typename F> void WithCanvas(F &&f)
    {
        // A handler may change pen, font, clipping or transform; the saved state brings them back,
        // so that DrawPage and the next handler start from the same painter. The canvas lives for
        // one call only, so a handler must not keep the pointer.
        FPainter->save();
        TCanvas canvas;
        canvas.Attach(FPainter);
        f(&canvas);
        canvas.Detach();
        FPainter->restore();
    }
    TLoomStringGrid &FGrid;
    QPainter *FPainter;
    // A reference into the TGridPrintJob, which has to outlive this object and must not be laid
    // out again meanwhile.
    const TPrintLayout &FLayout;
    int FWidth, FHeight;
    int FRowState;
    std::function<void(int, int)> FNotify;
};

} // namespace

int TLoomStringGrid::MapFontHeight(int PointSize) const { return gridprint::MapFontHeight(PointSize); }

int TLoomStringGrid::MapFontSize(int Height) const { return gridprint::MapFontSize(Height); }

QPrinter *TLoomStringGrid::Printer()
{
    // Made at the first request and then kept, so page size and output set on it by a caller still
    // hold when PrintGridRect fetches it. The grid keeps ownership of the returned pointer.
    if (!FPrinter)
        FPrinter = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return FPrinter.get();
}

void TLoomStringGrid::Print() { PrintGridRect(WholeGrid(*this), false); }

void TLoomStringGrid::PrintRect(const TGridRect &Rect) { PrintGridRect(Rect, false); }

void TLoomStringGrid::PrintSelection() { PrintGridRect(Selection(), false); }

void TLoomStringGrid::PrintSelectedRows() { PrintGridRect(WholeGrid(*this), true); }

// The same call as PrintSelectedRows: SelectedOnly does not tell rows from columns.
void TLoomStringGrid::PrintSelectedCols() { PrintGridRect(WholeGrid(*this), true); }

bool TLoomStringGrid::IsRowPrinted(int ARow)
{
    // Fixed rows answer by FixedCellsAlways alone, whether selected or not, so this test has to
    // come first.
    if (ARow < FixedRows())
        return FPrintSettings->FixedCellsAlways();
    if (FMouseActions->DisjunctRowSelect())
        return RowSelect(FMouseActions->RowSelectPersistent() ? RealRowIndex(ARow) : ARow);
    // The selection's ends may stand in either order: Top 8 with Bottom 3 prints rows 3 to 8.
    const TGridRect s = Selection();
    return ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

bool TLoomStringGrid::IsColPrinted(int ACol)
{
    if (ACol < FixedCols())
        return FPrintSettings->FixedCellsAlways();
    // Where single rows are picked, the choice narrows the rows only and every column past the
    // fixed ones stays.
    if (FMouseActions->DisjunctRowSelect())
        return true;
    if (FMouseActions->DisjunctColSelect())
        return ColSelect(ACol);
    const TGridRect s = Selection();
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right);
}

void TLoomStringGrid::PrintGridRect(const TGridRect &Rect, bool SelectedOnly)
{
    TGridPrintJob job(*this, Rect, SelectedOnly);
    TExportBracket bracket([this](int s, int r) { ExportNotification(s, r); });
    QPrinter *printer = Printer();
    // The orientation has to be set before the paint rectangle is read, since turning the page
    // swaps its width and height and the layout is built from them.
    if (!FPrintSettings->UseDefaultOrientation())
        printer->setPageOrientation(FPrintSettings->Orientation() == poLandscape ? QPageLayout::Landscape
                                                                                  : QPageLayout::Portrait);
    printer->setDocName(FPrintSettings->JobName());
    const QRect paint = printer->pageLayout().paintRectPixels(printer->resolution());
    const double dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    // An inch is 254 tenths of a millimetre: 4800 pixels at 600 dpi make 254 / 600 x 4800 = 2032.
    const int pw = static_cast<int>(std::lround(254.0 / dpiX * paint.width()));
    const int ph = static_cast<int>(std::lround(254.0 / dpiY * paint.height()));

    // The pages are counted before any job is opened, so that an empty range
    // from OnPrintStart leaves no empty job behind.
    const TPrintLayout &layout = job.Layout(pw, ph);
    // In fast print the page total is withheld: the handler sees INT_MAX, the pages get 0 for the
    // count, and the loop below stops at the layout's own page count.
    const int count = FFastPrint ? INT_MAX : layout.PageCount();
    int from = 1, to = count;
    if (OnPrintStart) {
        OnPrintStart(this, count, from, to);
        if (from == 0 || to == 0 || to < from)
            return;
    }
    FPrintPageFrom = from;
    FPrintPageTo = to;
    FPrintPageNum = to;
    const int shownCount = FFastPrint ? 0 : count;

    KeepPdfPageBuffersInHeap();
    QPainter painter;
    if (!painter.begin(printer))
        throw ELoomGridError(QStringLiteral("Printer could not be opened"));
    TLoMetricPainter p(&painter, QPointF(0, 0), dpiX / 254.0, dpiY / 254.0);
    TPageEvents events(*this, &painter, layout, pw, ph, RowNotificationState(*this, Rect),
                       [this](int st, int r) { ExportNotification(st, r); });
    bool first = true;
    for (int page = from - 1; page < std::min(to, layout.PageCount()); ++page) {
        // begin() has already opened the first page, so newPage() belongs between pages only;
        // before the first it would leave a blank sheet.
        if (!first)
            printer->newPage();
        first = false;
        events.Start(page);
        job.DrawPage(p, page, shownCount);
        events.Done(page);
        // Asked after the page is finished and before newPage(), so stopping here leaves no blank
        // sheet behind.
        if (events.Cancelled(page))
            break;
    }
    painter.end();
}

void TLoomStringGrid::DrawPreviewPages(TCanvas *Canvas, const TRect &DisplayRect, const TGridRect &Rect,
                                       bool SelectedOnly, bool FirstPageOnly)
{
    // The painter must already have a device, as the resolution is read from it. The test comes
    // before the bracket, so a refused preview notifies nothing.
    QPainter *painter = Canvas ? Canvas->Painter() : nullptr;
    if (!painter || !painter->device())
        throw ELoomGridError(QStringLiteral("No canvas to draw the print preview on"));
    TGridPrintJob job(*this, Rect, SelectedOnly);
    TExportBracket bracket([this](int s, int r) { ExportNotification(s, r); });
    // The display rectangle is the page, in 0.1 mm at the canvas's resolution.
    const double dpiX = painter->device()->logicalDpiX(), dpiY = painter->device()->logicalDpiY();
    const int pw = static_cast<int>(std::lround((DisplayRect.Right - DisplayRect.Left) * 254.0 / dpiX));
    const int ph = static_cast<int>(std::lround((DisplayRect.Bottom - DisplayRect.Top) * 254.0 / dpiY));
    const TPrintLayout &layout = job.Layout(pw, ph);
    const int count = FFastPrint ? 1 : layout.PageCount();
    int from = 1, to = count;
    if (FirstPageOnly) {
        FPrintPageFrom = FPrintPageTo = 1;
    } else if (OnPrintStart) {
        OnPrintStart(this, count, from, to);
        if (from <= 0 || to <= 0 || to < from)
            return;
    }
    // Drawing the grid shows its first page as the only one.
    FPrintPageNum = FirstPageOnly ? 1 : count;
    const int shownCount = FFastPrint ? 0 : FPrintPageNum;
    // The origin is the rectangle's upper left corner and y runs upwards, so the page lies at
    // negative y: at 96 dpi, y = -254 lands 96 pixels below Top.
    TLoMetricPainter p(painter, QPointF(DisplayRect.Left, DisplayRect.Top), dpiX / 254.0, dpiY / 254.0);
    // The painter belongs to the caller and stays open: its state is saved here and put back after
    // the pages, and end() is not called.
    painter->save();
    TPageEvents events(*this, painter, layout, pw, ph, RowNotificationState(*this, Rect),
                       [this](int st, int r) { ExportNotification(st, r); });
    for (int page = FPrintPageFrom - 1; page <= FPrintPageTo - 1 && page < layout.PageCount(); ++page)
        if (page >= 0) {
            events.Start(page);
            job.DrawPage(p, page, shownCount);
            events.Done(page);
            if (events.Cancelled(page))
                break;
        }
    painter->restore();
}

void TLoomStringGrid::PrintPreview(TCanvas *Canvas, const TRect &DisplayRect)
{
    DrawPreviewPages(Canvas, DisplayRect, WholeGrid(*this), false, false);
}

void TLoomStringGrid::PrintPreviewRect(TCanvas *Canvas, const TRect &DisplayRect, const TGridRect &Rect)
{
    DrawPreviewPages(Canvas, DisplayRect, Rect, false, false);
}

void TLoomStringGrid::PrintPreviewSelection(TCanvas *Canvas, const TRect &DisplayRect)
{
    DrawPreviewPages(Canvas, DisplayRect, Selection(), false, false);
}

void TLoomStringGrid::PrintPreviewSelectedRows(TCanvas *Canvas, const TRect &DisplayRect)
{
    DrawPreviewPages(Canvas, DisplayRect, WholeGrid(*this), true, false);
}

void TLoomStringGrid::PrintPreviewSelectedCols(TCanvas *Canvas, const TRect &DisplayRect)
{
    DrawPreviewPages(Canvas, DisplayRect, WholeGrid(*this), true, false);
}

void TLoomStringGrid::PrintDraw(TCanvas *Canvas, const TRect &ARect)
{
    DrawPreviewPages(Canvas, ARect, WholeGrid(*this), false, true);
}

void TLoomStringGrid::PrintDrawRect(TCanvas *Canvas, const TRect &ARect, const TGridRect &Rect)
{
    DrawPreviewPages(Canvas, ARect, Rect, false, true);
}

// ---- cells on paper -----------------------------------------------------------------------

void TLoomStringGrid::PaintCellForPrint(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect)
{
    // Turns FPrintPaint on for this one cell and off again even if painting throws. The flag goes
    // back to false, not to its former value, so these calls must not nest.
    struct TPrintPaintScope
    {
        bool &Flag;
        explicit TPrintPaintScope(bool &f) : Flag(f) { Flag = true; }
        ~TPrintPaintScope() { Flag = false; }
    } scope(FPrintPaint);
    PaintCellContent(ACanvas, ACol, ARow, ARect, TGridDrawState{});
}

void TLoomStringGrid::PaintPrintBackground(TCanvas &C, TCellPaint &P)
{
    const TColor from = C.Brush()->Color();
    // White paper needs no white fill (the most common cell by far).
    if (P.ColorTo == clNone && P.MirrorTo == clNone && ColorToRGB(from) == ColorToRGB(clWhite))
        return;
    // A single plain colour other than white also comes through here, with ColorTo still clNone.
    if (P.MirrorTo == clNone)
        DrawGradient(C, from, P.ColorTo, 64, P.Cell, P.GD == TCellGradientDirection::GradientHorizontal);
    else
        FillGradientRect(C, P.Cell, from, P.ColorTo, P.Mirror, P.MirrorTo, true, clNone, false);
    C.Brush()->SetColor(from);
}
