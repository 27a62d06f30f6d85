// The control look and the background settings of the table control: their
// setters repaint the grid, the gradient colours reach the grid's own.

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/loom_string_grid.h"

// Keeps the look settings of a grid and passes part of them on to it. The constructor stores the
// owner before Init runs, because Init already calls SetHover and SetDown, which reach for the
// owner. Glyph setters store the picture and then invalidate the grid through Repaint, while
// gradient setters store the colour and hand it to the grid's matching setter. With a null grid
// pointer the values are still stored and nothing is sent. The background's bitmap takes the same
// path of storing first and invalidating after.
TControlLook::TControlLook(TLoomStringGrid *AOwner) : FOwner(AOwner) { Init(); }

void TControlLook::Repaint()
{
    if (FOwner)
        FOwner->Invalidate();
}

void TControlLook::Init()
{
    FColor = clBlack;
    FCommentColor = clRed;
    FProgressBorderColor = clGray;
    FFixedGradientFrom = clNone;
    FFixedGradientTo = clNone;
    FFixedGradientMirrorFrom = clNone;
    FFixedGradientMirrorTo = clNone;
    // Written straight to the array: SetHover would send these colours on to the grid, since they
    // are not clNone.
    FHover[0] = 0x808080;
    FHover[1] = 0xFFFFFF;
    FHover[4] = 0xC0C0C0;
    FDown[0] = 0x808080;
    FDown[1] = 0xC0C0C0;
    FDown[4] = 0x808080;
    // The hover and pressed mirrors go through their setters, so the grid's follow.
    SetHover(2, clNone);
    SetHover(3, clNone);
    SetDown(2, clNone);
    SetDown(3, clNone);
}

void TControlLook::Assign(const TPersistent *Source)
{
    // The cast yields null for a null Source as well as for another class, and the object then
    // stays as it was. FOwner is not copied, so the target keeps its own grid.
    const auto *s = dynamic_cast<const TControlLook *>(Source);
    if (s == nullptr)
        return;
    FCheckSize = s->FCheckSize;
    FRadioSize = s->FRadioSize;
    FControlStyle = s->FControlStyle;
    FCheckedGlyph.Assign(s->FCheckedGlyph);
    FUnCheckedGlyph.Assign(s->FUnCheckedGlyph);
    FRadioOnGlyph.Assign(s->FRadioOnGlyph);
    FRadioOffGlyph.Assign(s->FRadioOffGlyph);
    FProgressMarginX = s->FProgressMarginX;
    FProgressMarginY = s->FProgressMarginY;
    FCommentColor = s->FCommentColor;
    FColor = s->FColor;
    FProgressBorderColor = s->FProgressBorderColor;
    FCheckAlwaysActive = s->FCheckAlwaysActive;
    FRadioAlwaysActive = s->FRadioAlwaysActive;
    FFixedGradientFrom = s->FFixedGradientFrom;
    FFixedGradientTo = s->FFixedGradientTo;
    FFixedGradientMirrorFrom = s->FFixedGradientMirrorFrom;
    FFixedGradientMirrorTo = s->FFixedGradientMirrorTo;
    // Entries 2 and 3 are the mirrors, 0, 1 and 4 the other colours. They are copied as plain
    // fields, so no setter runs here.
    for (int i = 0; i < 5; ++i) {
        FHover[i] = s->FHover[i];
        FDown[i] = s->FDown[i];
    }
    FDropDownAlwaysVisible = s->FDropDownAlwaysVisible;
    FSpinButtonsAlwaysVisible = s->FSpinButtonsAlwaysVisible;
    FDropDownCount = s->FDropDownCount;
    FHintMaxWidth = s->FHintMaxWidth;
}

void TControlLook::SetCheckedGlyph(const TBitmap &v)
{
    FCheckedGlyph.Assign(v);
    Repaint();
}

void TControlLook::SetUnCheckedGlyph(const TBitmap &v)
{
    FUnCheckedGlyph.Assign(v);
    Repaint();
}

void TControlLook::SetRadioOnGlyph(const TBitmap &v)
{
    FRadioOnGlyph.Assign(v);
    Repaint();
}

void TControlLook::SetRadioOffGlyph(const TBitmap &v)
{
    FRadioOffGlyph.Assign(v);
    Repaint();
}

void TControlLook::SetFixedGradientFrom(TColor v)
{
    FFixedGradientFrom = v;
    // clNone is remembered here but not sent. After red and then clNone, this field holds clNone
    // while the grid was last given red.
    if (v != clNone && FOwner)
        FOwner->SetLoomGradientFrom(v);
}

void TControlLook::SetFixedGradientTo(TColor v)
{
    FFixedGradientTo = v;
    if (v != clNone && FOwner)
        FOwner->SetLoomGradientTo(v);
}

void TControlLook::SetFixedGradientMirrorFrom(TColor v)
{
    FFixedGradientMirrorFrom = v;
    if (FOwner)
        FOwner->SetLoomGradientMirrorFrom(v);
}

void TControlLook::SetFixedGradientMirrorTo(TColor v)
{
    FFixedGradientMirrorTo = v;
    if (FOwner)
        FOwner->SetLoomGradientMirrorTo(v);
}

// From, To and Border reach the grid only when set; the mirrors always.
void TControlLook::SetHover(int i, TColor v)
{
    // The index must lie within 0 to 4, the entries that Assign copies.
    FHover[i] = v;
    if (FOwner && (v != clNone || i == 2 || i == 3))
        FOwner->SetLoomGradientHover(i, v);
}

void TControlLook::SetDown(int i, TColor v)
{
    FDown[i] = v;
    if (FOwner && (v != clNone || i == 2 || i == 3))
        FOwner->SetLoomGradientDown(i, v);
}

void TBackGround::Repaint()
{
    if (FGrid)
        FGrid->Invalidate();
}

void TBackGround::SetBitmap(const TBitmap &value)
{
    FBitmap.Assign(value);
    Repaint();
}
