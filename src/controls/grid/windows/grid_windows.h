#pragma once

// The small windows the table control owns besides its cells:
//  - TScrollControl: the thin owner-drawn scroll indicator of the flat
//    ("metro") look, one vertical and one horizontal, 6 pixels wide;
//  - THTMLHintWindow: the hint window that draws mini-HTML and wide texts,
//    sized to its text and kept inside the monitor;
//  - THeaderDragButton: the floating header shown while a column is dragged.
// Their geometry is plain arithmetic on the grid, so it is testable without
// a screen.

#include "controls/grid/core/grid_defs.h"

#include "platform/gfx/types.h"
#include "platform/ui/hint_window.h"
#include "platform/ui/wincontrol.h"
#include "platform/gfx/bitmap.h"

class TLoomStringGrid;
class TImageList;

enum class TScrollControlDirection { sdVertical, sdHorizontal };
using enum TScrollControlDirection;

class TScrollControl : public TCustomControl
{
public:
    explicit TScrollControl(TComponent *AOwner);

    // The parent when it is a string grid; every operation does nothing without one.
    TLoomStringGrid *GetGrid() const;
    int GetTrackLength() const;
    int GetTrackStart() const;
    // The thumb's start and length in pixels along the track.
    void GetThumb(int &Start, int &Length) const;
    // True when there is something to scroll (the thumb is drawn).
    bool HasThumb() const;

    TColor ThumbColor() const { return FColor; }
    void SetThumbColor(TColor Value);
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value) { FScrollWidth = Value; }
    TScrollControlDirection Direction() const { return FDirection; }
    void SetDirection(TScrollControlDirection Value) { FDirection = Value; }
    bool Dragging() const { return FDownOnScroller; }

    // Public so that tests and the grid can drive it with client coordinates.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    void Paint() override;

private:
    int Extent() const; // the control's length along its direction
    int VisibleCount() const;
    int Count() const;
    int Fixed() const;
    int First() const;
    void SetFirst(int Value);

    TColor FColor = 0xC0C0C0;
    int FScrollWidth = 4;
    TScrollControlDirection FDirection = sdVertical;
    bool FDownOnScroller = false;
    int FDownPos = 0;
    int FDownRow = 0;
};

// The font name a wide hint (a text in the "|\\" form) is shown in: the name
// of the font of the grid that asked for a hint last. One hint shows at a
// time, so one name serves every grid; empty keeps the hint window's font.
void SetWideHintFontName(const QString &Name);
QString WideHintFontName();

// Where a hint window of the text's size goes: the rectangle (Rect.Left,
// Rect.Top) sized text + margins, moved left/up to end 2 pixels inside the
// monitor when it would leave it.
TRect PlaceHintRect(const TRect &Rect, int TextWidth, int TextHeight, int MarginX, int MarginY, const TRect &Monitor);

class THTMLHintWindow : public THintWindow
{
public:
    explicit THTMLHintWindow(TComponent *AOwner);
    // The application's hint window class that shows every hint through this window.
    static THintWindow *Create(TComponent *AOwner);
    // Measures without margins: (0, 0, width, height).
    TRect CalcHintRect(int MaxWidth, const QString &AHint) override;
    // Sizes and places the window for the hint at Rect (screen coordinates) and shows it.
    void ActivateHint(const TRect &Rect, const QString &AHint) override;
    // The monitor used for placement; the screen holding Rect's top-left by default.
    void SetMonitorRect(const TRect &Monitor) { FMonitor = Monitor; FMonitorSet = true; }
    TRect HintBounds() const { return FBounds; }
    QString HintText() const { return FText; }
    void SetImages(TImageList *Images) { FImages = Images; }
    int TextWidth() const { return FTextWidth; }
    int TextHeight() const { return FTextHeight; }

protected:
    void Paint() override;

private:
    TImageListLink FImages; // not owned: nil once the list is freed
    QString FText;
    QString FWideCaption;
    bool FWide = false;
    int FTextWidth = 0;
    int FTextHeight = 0;
    TRect FBounds;
    TRect FMonitor;
    bool FMonitorSet = false;
};

class THeaderDragButton : public TCustomControl
{
public:
    THeaderDragButton(TComponent *AOwner, TLoomStringGrid *AGrid);
    QString Caption() const { return FCaption; }
    void SetHeaderCaption(const QString &Value);

protected:
    void Paint() override;

private:
    TLoomStringGrid *FGrid;
    QString FCaption;
};
