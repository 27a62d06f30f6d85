#pragma once

// The flat combo box's own drawing: its border (a colour, a focus colour,
// or the flat two-tone frame with an optional underline) and its drop-down
// button (own colours, or the classic flat arrow button). Drawn over the
// platform combo, and only when the combo's settings ask for it: with every
// colour at clNone, Flat off and the combo enabled, nothing is drawn.

#include "platform/gfx/canvas.h"

struct TComboLook
{
    int Width = 0, Height = 0;
    int ButtonWidth = 19;
    bool Enabled = true;
    bool Focused = false;
    bool MouseInControl = false;
    bool ButtonHover = false;
    bool MouseDown = false;
    bool DroppedDown = false;
    bool Flat = false;
    bool Simple = false;       // a combo without a drop-down button
    bool Themed = false;       // visual styles active (never on this platform)
    bool IsVista = false;
    bool DisabledBorder = false;
    bool FocusBorder = false;
    TColor Color = clWindow, ParentColor = clBtnFace;
    TColor BorderColor = clNone, FocusBorderColor = clNone, FlatLineColor = clNone;
    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone, ButtonBorderColor = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorDown = clNone;
};

// The combo paints anything of its own (the paint rule).
bool ComboPaintsItself(const TComboLook &Look);
// The border step runs (disabled, flat or a border colour; on Vista only
// with a border colour).
bool ComboDrawsBorders(const TComboLook &Look);
// The drop-down button at the right edge.
void PaintDropButton(TCanvas &Canvas, const TComboLook &Look);
// The control's border, then the classic button frame.
void DrawBorders(TCanvas &Canvas, const TComboLook &Look);
// The classic button area: flattened (button face) while the combo is not active.
void DrawButtonFrame(TCanvas &Canvas, const TComboLook &Look);
// Everything, in the paint order: the button, then the borders.
void PaintFlatCombo(TCanvas &Canvas, const TComboLook &Look);
