#pragma once

// The mini-HTML renderer: one routine that draws, measures and hit-tests the
// small tag language used by cell texts, hints, captions and printed cells.
// Inputs and outputs are grouped in two records so callers name only what
// they use; the defaults are what a plain caller wants.

#include "platform/gfx/color.h"
#include "platform/gfx/types.h"

#include <QString>
#include <cstdint>

class TCanvas;
class TImageList;
class TPictureContainer;
class TPictureCache;
class TWinControl;

struct THTMLDrawArgs
{
    TImageList *ImageList = nullptr;
    int HitX = -1;
    int HitY = -1;
    int FocusAnchorIndex = -1;
    int HoverAnchorIndex = 0;
    int ShadowDistance = 1;
    bool HitTestOnly = false;
    bool MeasureOnly = false;
    bool Printing = false;
    bool SelectedCell = false;
    bool BlinkVisible = true;
    bool HoverOnly = false;
    bool WrapWords = true;
    bool ButtonDown = false;
    double PrintScale = 1.0;
    TColor LinkColor = static_cast<TColor>(0x00FF0000);   // blue
    TColor HoverBackColor = clNone;
    TColor HoverTextColor = clNone;
    TColor ShadowColor = static_cast<TColor>(0x00808080);
    TPictureCache *PictureCache = nullptr;
    TPictureContainer *PictureContainer = nullptr;
    TWinControl *Window = nullptr;
    uint8_t ReadingOrder = 0;
};

struct THTMLDrawResult
{
    QString HitAnchor;          // not cleared on entry
    QString PlainText;
    QString FocusedHref;
    QString HitTitle;
    int MaxLineWidth = 0;
    int TotalHeight = 0;
    int AnchorCount = 0;
    int HitAnchorIndex = -1;
    TRect HitAnchorRect;
    TRect HitControlRect;
    QString HitControlID;       // also an input with HitTestOnly
    QString HitControlValue;
    QString HitControlType;
};

// Draws (or only measures / hit-tests) Text inside Area on Canvas. The
// canvas's font, pen and brush are the starting state and are restored on
// exit. Returns true when the hit point lies on anchor text, an image inside
// an anchor, or an in-text control.
bool HTMLDrawText(TCanvas &Canvas, const QString &Text, const TRect &Area,
                  const THTMLDrawArgs &Args, THTMLDrawResult &Out);
