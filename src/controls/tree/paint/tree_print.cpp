// Printing a tree: the whole tree area (with the header above it when asked)
// spread over as many printer pages as it needs, scaled so that text keeps
// its screen size relative to the printer's font.
//
// Each page is painted on its own rather than cut from one picture of the
// whole tree: a tree of a hundred thousand rows would otherwise need a
// picture of gigabytes. Pages are counted by rounding up, so a tree that
// fills pages exactly gets no empty page after it.

#include "controls/tree/header/tree_header.h"
#include "controls/tree/tree_view.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/rtl/int_math.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {

int RoundHalfEvenPositive(double v) { return std::max(1, int(std::nearbyint(v))); }

} // namespace

bool TNodeTreeView::Print(QPrinter *printer, bool printHeader)
{
    if (!printer)
        return false;
    TBaseNodeTree &t = *FTree;
    t.BeginUpdate();
    const TColor oldColor = Color();
    struct TRestore
    {
        TNodeTreeView *View;
        TColor Color;
        ~TRestore()
        {
            View->SetColor(Color);
            View->FTree->EndUpdate();
        }
    } restore{this, oldColor};

    const TRect tree = GetTreeRect();
    const int headerHeight = printHeader && FHeader->Options().Contains(hoVisible) ? HeaderHeight() : 0;
    const int totalWidth = tree.Width();
    const int totalHeight = tree.Height() + headerHeight;

    QImage header;
    if (headerHeight > 0) {
        TBitmap bitmap(totalWidth, headerHeight);
        FHeader->PaintHeader(*bitmap.Canvas(), TRect(0, 0, totalWidth, headerHeight), 0);
        header = bitmap.ToImage();
    }

    QPainter printerPainter;
    if (!printerPainter.begin(printer))
        return false;
    // The scale: the text height on the printer over that on the screen.
    // The printer's canvas takes the tree font at its size in points, so on
    // a printer of 1,200 dpi its letters are some twelve times as many
    // pixels high as on the screen, and so is the tree.
    TFont printerFont(*Font());
    printerFont.SetHeight(-MulDiv(Font()->Size(), printer->logicalDpiY(), 72));
    TCanvas printerCanvas(&printerPainter);
    printerCanvas.SetFont(printerFont);
    TBitmap screen(1, 1);
    screen.Canvas()->SetFont(*Font());
    const int screenHeight = screen.Canvas()->TextHeight(QStringLiteral("Tj"));
    const int printerHeight = printerCanvas.TextHeight(QStringLiteral("Tj"));
    const double scale = screenHeight > 0 && printerHeight > 0 ? double(printerHeight) / screenHeight : 1.0;
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int pageWidth = RoundHalfEvenPositive(page.width() / scale);
    const int pageHeight = RoundHalfEvenPositive(page.height() / scale);
    const int columns = std::max(1, (totalWidth + pageWidth - 1) / pageWidth);
    const int rows = std::max(1, (totalHeight + pageHeight - 1) / pageHeight);

    SetColor(clWhite);
    QImage piece(pageWidth, pageHeight, QImage::Format_RGB32);
    bool first = true;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!first && !printer->newPage())
                return false;
            first = false;
            const int x0 = column * pageWidth;
            const int y0 = row * pageHeight;
            piece.fill(Qt::white);
            {
                QPainter p(&piece);
                if (!header.isNull() && y0 < headerHeight)
                    p.drawImage(QPoint(0, 0), header, QRect(x0, y0, pageWidth, headerHeight - y0));
                const int treeTop = std::max(y0 - headerHeight, 0);
                const int targetY = std::max(headerHeight - y0, 0);
                const int treeBottom = y0 + pageHeight - headerHeight;
                if (treeBottom > treeTop) {
                    TCanvas canvas(&p);
                    canvas.SetFont(*Font());
                    PaintTree(canvas, TRect(x0, treeTop, x0 + pageWidth, treeBottom), TPoint(0, targetY),
                              {poGridLines});
                }
            }
            // Only the part of the page the tree covers goes out: the rest
            // is the page's own white, and every pixel sent costs encoding.
            const int usedWidth = std::min(pageWidth, totalWidth - x0);
            const int usedHeight = std::min(pageHeight, totalHeight - y0);
            const QRectF onPage(0, 0, double(page.width()) * usedWidth / pageWidth,
                                double(page.height() - 1) * usedHeight / pageHeight);
            printerPainter.drawImage(onPage, piece, QRectF(0, 0, usedWidth, usedHeight));
        }
    }
    return printerPainter.end();
}
