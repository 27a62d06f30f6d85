#pragma once

// Kinds, colour schemes and the face painter of the push button.
//
// The painter draws one complete face (background, edges, caption, glyph and
// popup arrow) for one set of state values onto any canvas, so the button can
// paint into an off-screen bitmap and tests can paint faces without a widget.

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"
#include "platform/gfx/graphics.h"
#include "platform/services/modal_result.h"
#include "platform/ui/control.h"

#include <QString>

enum class TPbColorStyle {
    lcsCustom,
    lcsGold,
    lcsChrome,
    lcsBlue,
    lcsRed,
    lcsUltraFlat1,
    lcsUltraFlat2,
    lcsUltraFlatXP,
    lcsAqua,
    lcsDefault,
    lcsQuicken
};
using enum TPbColorStyle;

enum class TPbButtonKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
using enum TPbButtonKind;

enum class TPbButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using enum TPbButtonLayout;

enum class TPbButtonStyle { bsNormal, bsEncarta, bsModern, bsOld, bsShape, bsQuicken };
using enum TPbButtonStyle;

// Magenta: the colour the transparent styles leave for the parent to show through.
inline constexpr TColor clPbTransparent = 0xFF00FF;

// The values a colour scheme sets on a button.
struct TPbColorScheme
{
    TColor Color;
    TColor LightColor;
    TColor ShadowColor;
    TColor ColorWhenDown;
    TColor HotTrackColor;
    TPbButtonStyle Style;
    TColor FontColor;
    bool Flat;
};
// The scheme of a colour style; lcsCustom has none (null).
const TPbColorScheme *PbColorScheme(TPbColorStyle style);

// What a predefined kind sets on a button.
struct TPbKindInfo
{
    TModalResult ModalResult;
    const char *Resource; // name of the glyph strip among the button bitmaps
    QString Caption;
};
// The settings of a kind; bkCustom has none (null).
const TPbKindInfo *PbKindInfo(TPbButtonKind kind);

// The button bitmaps by name: the glyph strips "LBOK" ... "LBALL" (two 18-pixel
// images, normal and disabled) and the popup arrow "LBARROW" (5 x 3). False
// (bitmap untouched) for an unknown name.
bool PbLoadButtonBitmap(const char *name, TBitmap &bitmap);

// Everything one face depends on.
struct TPbFace
{
    int W = 0;
    int H = 0;
    int HotTrackStep = 0;         // 0 (plain Color) .. 8 (full HotTrackColor)
    int NumGlyphs = 0;
    const TBitmap *Glyph = nullptr; // the glyph strip; may be null or empty
    bool Down = false;
    bool Hot = false;              // mouse over the button, or the button focused
    bool Transparent = false;      // leave the background unfilled
    bool Enabled = true;
    bool Flat = false;
    bool WordWrap = false;
    bool HasPopup = false;
    TPbButtonStyle Style = bsNormal;
    TColor Color = clBtnFace;
    TColor ColorWhenDown = clNone;
    TColor HotTrackColor = clNone;
    TColor LightColor = clWhite;
    TColor ShadowColor = clGray;
    const TFont *Font = nullptr;    // null: the canvas keeps its font
    TPbButtonLayout Layout = blGlyphLeft;
    QString Caption;
    TAlignment Alignment = taCenter;
};

// The width the face gives its caption: the face less its margins and the glyph beside it.
int PbCaptionWidth(const TPbFace &face);
// The caption as the face draws it: on one line it loses characters at its end
// until it fits its width (measured with the canvas's font); a word-wrapped
// caption is drawn whole.
QString PbFitCaption(TCanvas &canvas, const TPbFace &face);

// Draws the face onto the canvas, with (0, 0) as its top-left corner.
void PbDrawButtonFace(TCanvas &canvas, const TPbFace &face);

// Fills (left, top, right, bottom) with 32 bands from c1 towards c2, top to bottom.
void PbVerticalGradient(TCanvas &canvas, TColor c1, TColor c2, int left, int top, int right, int bottom);

// The face colour at a hot-track step: step 8 gives hotTrackColor, 0 gives color;
// each channel is truncated.
TColor PbHotTrackBlend(TColor color, TColor hotTrackColor, int hotTrackStep);
