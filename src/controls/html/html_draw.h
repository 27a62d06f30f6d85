#pragma once

// The mini-HTML renderer: one routine that draws, measures and hit-tests the
// small tag language used by cell texts, hints, captions and printed cells.
// Inputs and outputs are grouped in two records so callers name only what
// they use; the defaults are what a plain caller wants.

#include "platform/gfx/color.h"
#include "platform/gfx/types.h"

#include <QString>
#include <cstdint>

class TBitmap;
class TCanvas;
class TImageList;
class TPictureContainer;
class THTMLPictureCache;
using TPictureCache = THTMLPictureCache;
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
    // Resolution of the canvas, for pictures from image lists, shell icons and
    // pictures: their sizes are given at 96 dpi and scaled to it.
    int PixelsPerInchX = 96;
    int PixelsPerInchY = 96;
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

// The characters the renderer has looked through, in this process, for the
// next tag or blank of the texts it drew: the work a hostile text costs
// shows in it whatever the machine's speed.
std::uint64_t HTMLTextSearched();

// The colours of the HI tag (background, text), shared by every caller;
// clHighlight and clHighlightText until set.
void SetHTMLHighlightColors(TColor backColor, TColor textColor);
TColor HTMLHighlightBackColor();
TColor HTMLHighlightTextColor();

// Drawing flags for a reading order: on a right-to-left system locale, order 1
// flips the horizontal alignment, and any order but 0 adds DT_RTLREADING.
unsigned BiDiDrawTextFlags(unsigned flags, uint8_t readingOrder);

// Stretches the whole bitmap into r.
void HTMLStretchBitmap(TCanvas &canvas, const TRect &r, const TBitmap &bitmap);

// Draws the desktop's icon for a file or folder name (a number is taken as an
// icon of the generic kinds) at (x, y) and gives its size (16 x 16 small,
// 32 x 32 large). Printing stretches it by scale. Headless desktops may have
// no icons: then only the size is given.
TSize HTMLDrawShellIcon(TCanvas &canvas, int x, int y, double scale, bool printing, bool draw, bool large,
                        const QString &name);

// True when the path names an existing folder.
bool IsFolderPath(const QString &path);
