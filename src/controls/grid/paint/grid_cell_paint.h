#pragma once

// The state of one cell while the string grid paints it: shared by the
// steps of the content painter, the text painter and the graphic painter.

#include "controls/grid/loom_string_grid.h"

struct TLoomStringGrid::TCellPaint
{
    int DCol = 0;   // display column
    int RCol = 0;   // real column
    int Row = 0;
    int SelRow = 0; // the row the selection flags are kept for
    TRect Cell;     // the rectangle the call brought
    TRect R;        // the working rectangle of the steps
    TGridDrawState State;
    TColor ColorTo = clNone;
    TColor Mirror = clNone;
    TColor MirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = true;
    TCellGradientDirection GD = TCellGradientDirection::GradientVertical;
    // The graphic and its layout.
    TCellGraphic *Graphic = nullptr;
    int GW = 0;
    int GH = 0;
    TCellHAlign GHA = haLeft;
    TCellVAlign GVA = vaTop;
    bool DrawText = true;
    bool FixedLook = false;
    bool FilterGlyph = false;
    int ScrollOffset = 0;
    // Width of the text drawn, for placing a graphic beside it (0: no text).
    int TextWidth = 0;
};
