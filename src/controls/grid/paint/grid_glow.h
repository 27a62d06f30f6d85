#pragma once

// The soft glow the grid can show around its current cell: a 24-bit mask
// (a white rounded frame, blurred), merged with a colour into a 32-bit
// bitmap of pre-multiplied alpha, shown at an overall opacity.

#include "platform/gfx/bitmap.h"

#include <QString>

// A 32-bit bitmap with per-pixel alpha and an overall opacity.
class TGridAlphaMask : public TBitmap
{
public:
    TGridAlphaMask();
    quint8 Opacity() const { return FOpacity; }
    void SetOpacity(quint8 v) { FOpacity = v; }
    // From another mask: its opacity and, row by row, as many pixels as this
    // mask is wide; from any other bitmap: a plain copy. Always 32 bits after.
    void AssignMask(const TBitmap &Source);
    // Every pixel takes the red byte of Mask as alpha and Bitmap's colour
    // pre-multiplied by it. Nothing unless Bitmap has 24 bits per pixel.
    // Color is not used: the colour comes from Bitmap.
    void MergeMask(const TBitmap &Mask, const TBitmap &Bitmap, TColor Color);

private:
    quint8 FOpacity = 255;
};

// Bitmap becomes a 24-bit W x H black picture with a white rounded frame of
// PenWidth (a filled white rounded rectangle when PenWidth < 1), blurred
// by Radius when Radius > 0.
void MakeGlowMask(TBitmap &Bitmap, int W, int H, int PenWidth, int Corner, int Radius);

// A separable Gaussian blur of a 24-bit bitmap; the middle of the picture,
// away from 20 pixels of each edge, is taken as uniform and copied from
// row and column 15. Other formats raise EInvalidGraphicOperation with
// "Blur only works for 24-bit bitmaps".
void BlurBitmap(TBitmap &Bitmap, double Radius);
