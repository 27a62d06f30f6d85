#pragma once

// The drawing half of grid printing: measures the cells of a grid in 0.1 mm,
// lays the pages out (grid_print_layout) and draws header, footer, borders
// and cells of a page onto any painter - a printer, a PDF writer or an image.

#include "controls/grid/print/grid_print_layout.h"

#include "platform/gfx/graphics.h"
#include "platform/grid/grid_types.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPointF>
#include <QTransform>

#include <vector>

class QPainter;
class TLoomStringGrid;
class TFont;
class TCanvas;

namespace gridprint {

// Draws in 0.1 mm with y upwards: logical (x, y) lands on the device at
// origin + (x * sx, -y * sy). Text is placed by its top-left corner and is
// always drawn upright (a mirrored transform would turn it upside down).
class TLoMetricPainter
{
public:
    TLoMetricPainter(QPainter *painter, QPointF origin, double sx, double sy)
        : FPainter(painter), FOrigin(origin), FSx(sx), FSy(sy)
    {
    }

    QPointF Map(int x, int y) const { return {FOrigin.x() + x * FSx, FOrigin.y() - y * FSy}; }
    void Line(int x1, int y1, int x2, int y2, const QColor &color, int width);
    // Lines already mapped onto the device, drawn with one pen.
    void Lines(const QLineF *lines, int count, const QColor &color, int width);
    void Frame(int left, int top, int right, int bottom, const QColor &color, int width);
    void Fill(int left, int top, int right, int bottom, const QColor &color);
    // font: a font whose pixel size is in 0.1 mm.
    void Text(int x, int y, const QString &text, const QFont &font, const QColor &color);
    void ClipTo(int left, int top, int right, int bottom);
    void NoClip();
    QPainter *Painter() const { return FPainter; }
    double ScaleX() const { return FSx; }
    double ScaleY() const { return FSy; }

private:
    QPainter *FPainter;
    QPointF FOrigin;
    double FSx, FSy;
};

// Qt's PDF writer compresses every page through two buffers of 16 MB that it
// takes and gives back per page. With glibc's starting thresholds both come
// fresh from the kernel each time, are faulted in and handed back: half the
// time of a long print. Sets the heap once to where glibc's own adaptation
// takes it at most (blocks up to 32 MB from the heap, up to 64 MB of free
// heap kept), so that page after page reuses the same memory.
void KeepPdfPageBuffersInHeap();

// The font height in 0.1 mm of a point size: -(points x 254 / 72 x scale),
// truncated toward zero; and back.
int MapFontHeight(int pointSize, double scale = 1.0);
int MapFontSize(int height);

// A font of the grid sized for 0.1 mm units (pixel size = mapped height).
QFont LoMetricFont(const TFont &font);

// The sides of a page's cells, gathered to be stroked together: one pen per
// colour and width, and the sides that meet on one line as one line.
class TPageLines
{
public:
    // An axis-parallel side in 0.1 mm.
    void Add(int x1, int y1, int x2, int y2, const QColor &color, int width);
    // Strokes what was gathered and forgets it.
    void Draw(TLoMetricPainter &p);

private:
    struct TSegment
    {
        int At, From, To; // the line's x or y; the span along it
    };
    struct TGroup
    {
        QColor Color;
        int Width;
        std::vector<TSegment> Horizontal, Vertical;
    };
    std::vector<TGroup> FGroups;
};

class TGridPrintJob
{
public:
    TGridPrintJob(TLoomStringGrid &grid, const TGridRect &cells, bool selectedOnly);

    // Lays the pages out on a page of this size (0.1 mm); raises for a bad
    // rectangle.
    const TPrintLayout &Layout(int pageWidth, int pageHeight);
    const TPrintLayout &Current() const { return FLayout; }
    int PageWidth() const { return FInput.PageWidth; }
    int PageHeight() const { return FInput.PageHeight; }

    // The six header and footer texts of a page (index = TPrintPosition).
    std::vector<QString> HeaderFooter(int page, int pageCount) const;

    // Draws one page; pageCount 0 = not counted.
    void DrawPage(TLoMetricPainter &p, int page, int pageCount) const;

private:
    int TextWidth(const QString &text) const;
    void MeasureCells() const;
    int MeasureColumn(int col) const;
    int MeasureRow(int row) const;
    QString CellText(int col, int row) const;
    // The cell's font on paper (0.1 mm), as the cell painter will take it.
    QFont CellFont(int col, int row) const;
    void DrawHeaderFooter(TLoMetricPainter &p, int page, int pageCount) const;
    void DrawRow(TLoMetricPainter &p, TCanvas &canvas, TPageLines &sideLines, const TPrintStrip &strip,
                 const TPrintPage &page, size_t rowIndex) const;
    void DrawBorders(TLoMetricPainter &p, const TPrintStrip &strip, const TPrintPage &page) const;

    TLoomStringGrid &FGrid;
    TGridRect FCells;
    bool FSelectedOnly;
    double FScreenDpi = PixelsPerInch; // the screen resolution of grid pixel sizes
    QFont FFont, FHeaderFont, FFooterFont;
    TPrintLayoutInput FInput;
    TPrintLayout FLayout;
    // Measured once per layout: widest cell per column, tallest cell per
    // row (0.1 mm), character advances of the print font.
    mutable std::vector<int> FColWidths, FRowHeights, FAdvance;
    // The painter's transform when the page's cells began.
    mutable QTransform FPageTransform;
};

} // namespace gridprint
