/*
 * Passes node drawing, node width and cell margin queries to optional event handlers, each call
 * made under a TEventGuard, and uses a plain fallback when no handler is set.
 */
#include "controls/tree/draw_tree.h"

void TCustomNodeDrawTree::DoDrawNode(const TTreePaintInfo &info)
{
    if (!OnDrawNode)
        return;
    TEventGuard guard(this);
    OnDrawNode(this, info);
}

int TCustomNodeDrawTree::DoGetNodeWidth(TCanvas *canvas, PTreeNode node, TColumnIndex column)
{
    // The handler starts from twice the text margin, so a margin of 4 gives 8 when none is set.
    int width = 2 * TextMargin();
    if (OnGetNodeWidth) {
        TEventGuard guard(this);
        OnGetNodeWidth(this, canvas, node, column, width);
    }
    return width;
}

TPoint TCustomNodeDrawTree::DoGetCellContentMargin(TCanvas *canvas, PTreeNode node, TColumnIndex column,
                                                   TTreeCellContentMarginType type)
{
    TPoint margin(0, 0);
    if (OnGetCellContentMargin) {
        TEventGuard guard(this);
        OnGetCellContentMargin(this, canvas, node, column, type, margin);
    }
    return margin;
}
