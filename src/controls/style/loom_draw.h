#pragma once

// Drawing routines of the controls: colour arithmetic, banded gradients for
// cell and header backgrounds, the rounded selection bar, in-cell progress
// bars and shapes, buttons inside cells and bitmaps with a replaced
// background. Stateless; every routine draws on the canvas it is given and
// leaves its font, pen and brush as it found them unless a comment says so.
//
// Rounding: "nearest" halves go to the even neighbour throughout.

#include "controls/style/loomstyle.h"

#include "platform/gfx/color.h"
#include "platform/gfx/types.h"

#include <QString>

class TCanvas;
class TBitmap;
class TFont;

// ---- colours
// Color + nearest((ColorTo - Color) / (Max - Min) x Pos) per byte; Color when
// ColorTo is clNone or the range is empty.
TColor InterpolateColor(TColor Color, TColor ColorTo, int Min, int Max, int Pos);
TColor HalveColor(TColor Color);
// Each byte c becomes c + nearest(c x Percent / 100), kept in 0..255.
TColor ScaleColor(TColor Color, int Percent);
// Color at Percent >= 100; Color2 below 1 or when Color is clNone; Color when
// Color2 is clNone; otherwise the per-byte mix Percent% Color + rest Color2.
TColor BlendColors(TColor Color, TColor Color2, int Percent);

// ---- gradients
// Bands of a gradient in Steps equal parts (the stepped look of the
// drop-down controls and the grid background).
void DrawGradient(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect &R, bool Horizontal);
void FillGradientRect(TCanvas &Canvas, const TRect &R, TColor Color, TColor ColorTo, TColor MirrorColor,
                      TColor MirrorColorTo, bool Vertical, TColor BorderColor, bool LinesOnly, bool Fill = true);
// EndKind: 0 single cell, 1 left end, 2 right end, 3 middle piece.
void DrawSelectionGradient(TCanvas &Canvas, TColor Color, TColor ColorTo, TColor MirrorColor, TColor MirrorColorTo,
                           TColor UpperLineColor, TColor LowerLineColor, TColor BorderColor, TColor InnerCornerColor,
                           TColor OuterCornerColor, const TRect &Rect, int EndKind);

// ---- cell indicators
void DrawProgressBar(TCanvas &Canvas, TRect R, TColor CompleteColor, TColor CompleteFontColor,
                     TColor UncompleteColor, TColor UncompleteFontColor, double Value, int MarginX, int MarginY,
                     double Min, double Max, const QString &FormatText, TColor BorderColor, bool UpwardY = false);
void DrawDownTriangle(TCanvas &Canvas, int X, int Y, TColor Color);

// A round progress indicator in R: a circle outlined in Color with the sector
// of Value percent (clamped to 0..100) filled in Color, clockwise from twelve
// o'clock; the rest of the disc white.
void DrawProgressPie(TCanvas &Canvas, const TRect &R, TColor Color, int Value);

// A bar from R's horizontal middle: a positive Value to the right in
// ColorPositive, a negative one to the left in ColorNegative, its length
// |Value| / Maximum of half the width (Value clamped to +-Maximum; nothing for
// a Maximum of 0 or less). With ZeroLine a one-pixel grey line marks the middle.
void DrawCenteredBar(TCanvas &Canvas, const TRect &R, int Value, TColor ColorPositive, TColor ColorNegative,
                     bool ZeroLine, int Maximum);

// The look of a multi-level progress bar.
struct TLevelProgressLook
{
    // Level 0 below Level1Perc, level 1 from Level1Perc, level 2 from
    // Level2Perc, level 3 at 100 percent; each From to To (a vertical
    // gradient when Gradient is on, else From alone).
    TColor LevelColor[4] = {0x00FF00, 0x00FFFF, 0x53A9FF, 0x0000FF};
    TColor LevelColorTo[4] = {0xE1FFE1, 0xCAFFFF, 0xA8D3FF, 0xCACAFF};
    int Level1Perc = 70;
    int Level2Perc = 90;
    bool ShowBorder = false;
    TColor BorderColor = 0;
    // Stacked: the done part shows each level it passed in that level's
    // colour; otherwise all of it takes the colour of the level reached.
    bool Stacked = false;
    bool ShowPercentage = true;
    // Off: the done part grows in Steps equal blocks.
    bool CompletionSmooth = true;
    bool Gradient = true;
    int Steps = 11;
    TColor FontColor = 0xFF0000;
    TColor UnCompleteColor = clWhite;
};
// A multi-level progress bar of Percentage (clamped to 0..100) in R, with the
// percentage text centred in the canvas font.
void DrawLevelProgressBar(TCanvas &Canvas, const TRect &R, int Percentage, const TLevelProgressLook &Look);

enum class TCellShape {
    csRectangle,
    csCircle,
    csSquare,
    csRoundRect,
    csRoundSquare,
    csEllips,
    csTriangleLeft,
    csTriangleRight,
    csTriangleUp,
    csTriangleDown,
    csDiamond,
    csLineVert,
    csLineHorz,
    csStar,
    csHalfStar,
    csArrowUp,
    csArrowDown,
    csArrowLeft,
    csArrowRight
};
using enum TCellShape;

void DrawCellShape(TCanvas &Canvas, int X, int Y, int W, int H, TCellShape Shape, TColor BrushColor,
                   TColor PenColor);

// ---- buttons inside cells. State 0 normal, 1 hot, 2 pressed, 3 disabled;
// Manner 0 themed, 1 classic, 2 flat, 3 coloured from the tones. There are no
// desktop themes here: the themed manner draws the classic face.
void DrawComboButton(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones);
void DrawPushButton(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones);
void DrawSpinButtons(TCanvas &Canvas, const TRect &R, int Manner, int State, const TColorTones &Tones);

// ---- bitmaps
// The bitmap at its size at R's top-left, every pixel of its top-left pixel's
// colour replaced by BackColor.
void DrawTransparentBitmap(TCanvas &Canvas, const TBitmap &Bitmap, TColor BackColor, const TRect &R);
// A built-in bitmap by name (see controls/style/resource_bitmaps.h), drawn as above;
// nothing for an unknown name.
void DrawResourceBitmap(TCanvas &Canvas, TColor BackColor, const TRect &R, const QString &ResourceName);

// A red zigzag under the characters Start .. Start + Length - 1 of a single
// line of Text drawn at R's left edge with the canvas font.
void DrawErrorUnderline(TCanvas &Canvas, const QString &Text, const TRect &R, int YOffset, int Start, int Length);
