#pragma once

// Drawing routines of the drop-down family, its header and footer bars and
// the table control's own painting.

#include "controls/editors/dropdown/dropdown_appearance.h"

#include "platform/gfx/canvas.h"

class TImageList;
class TBitmap;

// Colours are written #RRGGBB in the comments; TColor is $00BBGGRR.
// Percent of 100 or more gives Color1, 0 or less Color2, otherwise each
// component is the nearest integer to p/100 * c1 + (1 - p/100) * c2.
TColor BlendColor(TColor Color1, TColor Color2, int Percent);
// A non-zero component becomes the nearest integer to
// min(100, 100 + percent) / 100 * component; a zero one becomes max(0, percent).
TColor AdjustColorComponents(TColor Color, int RedPercent, int GreenPercent, int BluePercent);
// A gradient in Steps bands (0 counts as 1) from FromColor to ToColor; the
// bands overlap by one pixel and the far edge of the rectangle stays out.
void DrawSteppedGradient(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps, TRect R, bool Horizontal);
// A one-pixel frame around r in the colour.
void FrameInColor(TCanvas &c, const TRect &r, TColor colour);
void DrawButtonBackground(TCanvas *Canvas, const TRect &R, TColor Color, TColor ColorTo, TColor BorderColor,
                          int BorderWidth, TGradientDirection Direction);
void DrawImageAndText(TCanvas *Canvas, const TRect &R, const QString &Text, TImageList *Images, int ImageIndex);
// (0, 0) for an empty text; else the single-line size in a 1000 x 500 box.
TPoint MeasureText(TCanvas &Canvas, const QString &Text);
// The text, or the longest cut of it (with "..." when asked) narrower than Width.
QString CropText(TCanvas &Canvas, const QString &Text, int Width, bool WithEllipsis);
