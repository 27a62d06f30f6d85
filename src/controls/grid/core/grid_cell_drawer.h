#pragma once

// What an object put into a cell with AddInterfacedCell implements to be
// painted: the grid asks it for its size (to place text beside it) and lets it
// draw into the cell, beneath the text or over it.

#include "platform/gfx/types.h"

class TCanvas;
class TPicture;
class TLoomStringGrid;

class IGridCellDrawer
{
public:
    virtual ~IGridCellDrawer() = default;
    // Width and height the object needs; a side of 0 takes the cell's side.
    virtual TPoint CellDrawSize(int ACol, int ARow) = 0;
    // True to be painted before the cell text, so the text shows over it.
    virtual bool DrawsBeneathText() { return false; }
    // A picture the object holds; the HTML export writes it as the cell's image.
    virtual TPicture *CellPicture() { return nullptr; }
    virtual void DrawCell(TCanvas *Canvas, const TRect &R, TLoomStringGrid *Grid, bool Selected, int ACol,
                          int ARow) = 0;
};
