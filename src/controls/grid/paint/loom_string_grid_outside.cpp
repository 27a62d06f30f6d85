// What the grid paints outside its cells: the client area right of the last
// column and below the last row (from BackGround), and the outer border of
// the looks that draw one. Also the alignment switches that decide how a
// cell's text sits (AutoNumAlign) and the spreadsheet switch.

#include "controls/grid/loom_string_grid.h"
#include "controls/grid/core/grid_text.h"

#include "controls/style/loom_draw.h"

#include "platform/gfx/canvas.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>

// ---- empty area -------------------------------------------------------------------------------

void TLoomStringGrid::PaintEmptyArea(TCanvas &C)
{
    TBackGround &bg = *FBackGround;
    const bool gradient = bg.Display() == bdGradientHorz || bg.Display() == bdGradientVert;
    if (gradient && bg.ColorTo() == clNone)
        return;
    const int clientW = ClientWidth(), clientH = ClientHeight();
    const int cellsW = std::min(GridWidth(), clientW);
    const int cellsH = std::min(GridHeight(), clientH);
    if (cellsW >= clientW && cellsH >= clientH)
        return;

    // A footer bar sits over the bottom of the client; the area stops above it.
    int bottom = clientH;
    if (FSearchFooter && FSearchFooter->Visible())
        bottom -= 32;
    if (FFloatingFooter && FFloatingFooter->Visible())
        bottom -= FFloatingFooter->Height();
    QRegion region;
    const bool lastColShown = LeftCol() + VisibleColCount() >= ColCount();
    const bool lastRowShown = TopRow() + VisibleRowCount() >= RowCount();
    if (lastColShown && cellsW < clientW)
        region += QRect(cellsW, 0, clientW - cellsW, std::max(0, bottom));
    if (lastRowShown && cellsH < bottom)
        region += QRect(0, cellsH, clientW, bottom - cellsH);
    if (region.isEmpty())
        return;

    TBitmap &bmp = *bg.Bitmap();
    const bool hasBitmap = bmp.Width() > 0 && bmp.Height() > 0;
    if (!hasBitmap && !gradient)
        return;
    if (hasBitmap && bg.Display() == bdTile && bg.Cells() == bcFixed)
        return;
    C.Save();
    C.IntersectClipRect(TRect(0, 0, clientW, bottom));
    QPainter *qp = C.Painter();
    qp->setClipRegion(region, Qt::IntersectClip);
    const TRect whole(0, 0, clientW, std::max(0, bottom));
    if (!hasBitmap) {
        DrawGradient(C, bg.Color(), bg.ColorTo(), 128, whole, bg.Display() == bdGradientHorz);
    } else if (bg.Display() != bdTile) {
        C.Draw(bg.Left(), bg.Top(), bmp);
    } else {
        // Tiles line up with the ones painted in the cells: they start at the
        // first normal cell (or the client corner), moved by XYOffset.
        int x0 = FXYOffset.X, y0 = FXYOffset.Y;
        if (bg.Cells() == bcNormal) {
            x0 += FixedColsWidth() + FixedCols() * GridLineWidth();
            y0 += FixedRowsHeight() + FixedRows() * GridLineWidth();
        }
        const int bw = bmp.Width(), bh = bmp.Height();
        x0 -= ((x0 + bw - 1) / bw) * bw;
        y0 -= ((y0 + bh - 1) / bh) * bh;
        for (int y = y0; y < bottom; y += bh)
            for (int x = x0; x < clientW; x += bw)
                C.Draw(x, y, bmp);
    }
    C.Restore();
}

// ---- outer border -----------------------------------------------------------------------------

// Paints the border after the scroll area drew its own frame: the paint event
// is handed on first (re-entering this filter, which then lets it through).
class TLoomStringGrid::TOuterBorderPainter : public QObject
{
public:
    TOuterBorderPainter(TLoomStringGrid *grid, QObject *parent) : QObject(parent), FGrid(grid) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || FInside || watched != FGrid->ScrollArea())
            return false;
        FInside = true;
        QCoreApplication::sendEvent(watched, event);
        FInside = false;
        if (FGrid->UpdateCount() == 0)
            FGrid->PaintOuterBorder();
        return true;
    }

private:
    TLoomStringGrid *FGrid;
    bool FInside = false;
};

void TLoomStringGrid::PaintOuterBorder()
{
    const bool look = FLook == glSoft || (FLook >= glLoom && FLook <= glOffice2007);
    if (!look || BorderStyle() == bsNone || FBorderColor == clNone || FIsFlat)
        return;
    QAbstractScrollArea *area = ScrollArea();
    if (!area->testAttribute(Qt::WA_WState_InPaintEvent))
        return;
    QPainter painter(area);
    const int w = area->width(), h = area->height();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(TColorToQColor(ColorToRGB(FBorderColor)));
    // Classic rectangle outlines: the pen covers the pixels from (l, t) to
    // (r, b) inclusive.
    if (FFitCellsInGrid) {
        painter.drawRect(1, 1, w - 3, h - 3);
        if (TWinControl *parent = Parent()) {
            painter.setPen(TColorToQColor(ColorToRGB(parent->Color())));
            painter.drawRect(0, 0, w - 1, h - 1);
        }
    } else {
        painter.drawRect(0, 0, w - 1, h - 1);
    }
}

void TLoomStringGrid::InstallOuterBorderPainter()
{
    QAbstractScrollArea *area = ScrollArea();
    area->installEventFilter(new TOuterBorderPainter(this, area));
}

// ---- alignment and spreadsheet switches ---------------------------------------------------------

void TLoomStringGrid::SetAutoNumAlign(bool Value)
{
    if (FAutoNumAlign == Value)
        return;
    FAutoNumAlign = Value;
    Invalidate();
}

bool TLoomStringGrid::IsNumberCell(int ACol, int ARow)
{
    QString text = GridCells(ACol, ARow);
    if (text.startsWith(u'=') || (text.size() > 3 && text.at(3) == u'='))
        text = GetCellValue(ACol, ARow);
    const int kind = gridtext::ClassifyNumber(QStringView(text).trimmed());
    return kind == 0 || kind == 1 || kind == 5;
}

void TLoomStringGrid::SetSpreadSheet(bool Value)
{
    // Writing False leaves the settings as they are: the switch only turns
    // the spreadsheet behaviour on.
    FSpreadSheet = Value;
    if (!Value)
        return;
    SetSelectionRectangle(true);
    SetSelectionResizer(true);
    FNavigation->SetAllowSmartClipboard(true);
    SetOptions(Options() + goRangeSelect + goEditing);
    FMouseActions->SetRangeSelectAndEdit(true);
}
