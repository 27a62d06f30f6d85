#pragma once

// The font a cell's text is measured in: the grid's font (or fixed font)
// with the cell's own size, style and name over it.

#include "controls/grid/core/base_grid.h"

#include "platform/gfx/graphics.h"

#include <QFont>

// True when the cell's properties change the font at all.
inline bool HasOwnFont(const TCellProperties *p)
{
    return p && (p->FontSize() != 0 || !p->FontStyle().Empty() || !p->FontName().isEmpty());
}

inline QFont CellFontOf(const TFont &Base, const TCellProperties *p)
{
    if (!HasOwnFont(p))
        return Base.ToQFont();
    TFont f;
    f.Assign(Base);
    if (p->FontSize() != 0)
        f.SetSize(p->FontSize());
    if (!p->FontStyle().Empty())
        f.SetStyle(p->FontStyle());
    if (!p->FontName().isEmpty())
        f.SetName(p->FontName());
    return f.ToQFont();
}
