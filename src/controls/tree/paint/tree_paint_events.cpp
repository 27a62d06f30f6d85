// The paint events a tree fires around rows, cells and the empty area, and
// the background picture drawn behind the rows.

#include "controls/tree/paint/tree_draw_utils.h"
#include "controls/tree/core/tree_options.h"
#include "controls/tree/tree_view.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"

#include <QPainter>

// Passes row, cell and empty-area painting to optional user handlers, and manages the picture
// drawn behind the rows. Each event method does nothing without its handler; otherwise it holds an
// event guard on FTree for the length of the call, and results come back through by-reference
// arguments. The background setters store state and invalidate the tree, UseBackground decides
// whether the picture applies, and PaintBackgroundPicture draws it. CellContentMargin fires the
// cell paint event outside normal painting to measure how far a handler shrinks the content.
bool TNodeTreeView::DoBeforeItemPaint(TCanvas &canvas, PTreeNode node, const TRect &itemRect)
{
    bool customDraw = false;
    if (OnBeforeItemPaint) {
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnBeforeItemPaint(this, &canvas, node, itemRect, customDraw);
    }
    return customDraw;
}

void TNodeTreeView::DoAfterItemPaint(TCanvas &canvas, PTreeNode node, const TRect &itemRect)
{
    if (!OnAfterItemPaint)
        return;
    TBaseNodeTree::TEventGuard guard(FTree.get());
    OnAfterItemPaint(this, &canvas, node, itemRect);
}

void TNodeTreeView::DoAfterItemErase(TCanvas &canvas, PTreeNode node, const TRect &itemRect)
{
    if (!OnAfterItemErase)
        return;
    TBaseNodeTree::TEventGuard guard(FTree.get());
    OnAfterItemErase(this, &canvas, node, itemRect);
}

void TNodeTreeView::DoBeforeCellPaint(TCanvas &canvas, PTreeNode node, TColumnIndex column, TTreeCellPaintMode mode,
                                      const TRect &cellRect, TRect &contentRect)
{
    if (!OnBeforeCellPaint)
        return;
    // Resets the font before each call, so a handler starts from the tree's font whatever was last
    // selected into the canvas.
    canvas.SetFont(*Font());
    const TRect cell = cellRect;
    TBaseNodeTree::TEventGuard guard(FTree.get());
    OnBeforeCellPaint(this, &canvas, node, column, mode, cell, contentRect);
}

bool TNodeTreeView::DoPaintBackground(TCanvas &canvas, const TRect &r)
{
    bool handled = false;
    if (OnPaintBackground) {
        // The handler gets a local copy of the area; only the handled flag carries an answer back,
        // and it stays false without a handler.
        const TRect area = r;
        TBaseNodeTree::TEventGuard guard(FTree.get());
        OnPaintBackground(this, &canvas, area, handled);
    }
    return handled;
}

void TNodeTreeView::SetBackground(const QImage &picture)
{
    FBackground = tree_draw::PrepareBackground(picture);
    TreeInvalidate();
}

void TNodeTreeView::SetBackgroundOffsetX(int value)
{
    if (FBackgroundOffsetX == value)
        return;
    FBackgroundOffsetX = value;
    TreeInvalidate();
}

void TNodeTreeView::SetBackgroundOffsetY(int value)
{
    if (FBackgroundOffsetY == value)
        return;
    FBackgroundOffsetY = value;
    TreeInvalidate();
}

// Needs a picture, the caller's poBackground and the tree's own toShowBackground; any one missing
// turns the background off.
bool TNodeTreeView::UseBackground(TTreeInternalPaintOptions options) const
{
    return !FBackground.isNull() && options.Contains(poBackground) &&
           FTree->TreeOptions().PaintOptions().Contains(toShowBackground);
}

void TNodeTreeView::PaintBackgroundPicture(TCanvas &canvas, const TRect &r, TPoint offset)
{
    QPainter *painter = canvas.Painter();
    if (!painter)
        return;
    const QPoint pictureOffset(FBackgroundOffsetX, FBackgroundOffsetY);
    if (FTree->TreeOptions().PaintOptions().Contains(toStaticBackground))
        tree_draw::DrawBackgroundOnce(*painter, FBackground, r.ToQRect(), QPoint(offset.X, offset.Y), pictureOffset,
                                      TColorToQColor(ColorToRGB(BackgroundColor())));
    else
        tree_draw::DrawBackgroundTiled(*painter, FBackground, r.ToQRect(), QPoint(offset.X, offset.Y),
                                       pictureOffset);
}

TPoint TNodeTreeView::CellContentMargin(PTreeNode node, TColumnIndex column, TTreeCellContentMarginType type,
                                        TCanvas *canvas)
{
    // Declared outside the lambda so the bitmap outlives the canvas pointer handed out; it is
    // created only when the caller passes no canvas.
    std::unique_ptr<TBitmap> scratch;
    auto canvasOrScratch = [&]() -> TCanvas * {
        if (canvas)
            return canvas;
        scratch = std::make_unique<TBitmap>(1, 1);
        scratch->Canvas()->SetFont(*Font());
        return scratch->Canvas();
    };
    // A draw tree answers through its own margin event and never falls back to OnBeforeCellPaint.
    if (auto *drawn = dynamic_cast<TCustomNodeDrawTree *>(FTree.get())) {
        if (!drawn->OnGetCellContentMargin)
            return TPoint(0, 0);
        return drawn->DoGetCellContentMargin(canvasOrScratch(), node, column, type);
    }
    if (!OnBeforeCellPaint || !node)
        return TPoint(0, 0);
    const TRect cell = GetDisplayRect(node, column, false);
    TRect content = cell;
    TCanvas *c = canvasOrScratch();
    c->SetFont(*Font());
    // The content rectangle starts equal to the cell, so an untouched one gives zero margins. For
    // a cell spanning 0 to 100 across, content moved to 4 and 90 gives X = 14 for all sides, 4 for
    // top-left and 10 for bottom-right.
    DoBeforeCellPaint(*c, node, column, TTreeCellPaintMode::cpmGetContentMargin, cell, content);
    switch (type) {
    case ccmtAllSides: return TPoint(cell.Width() - content.Width(), cell.Height() - content.Height());
    case ccmtTopLeftOnly: return TPoint(content.Left - cell.Left, content.Top - cell.Top);
    case ccmtBottomRightOnly: return TPoint(cell.Right - content.Right, cell.Bottom - content.Bottom);
    }
    return TPoint(0, 0);
}
