#pragma once

// Panel, shape, image and timer.

#include "platform/ui/wincontrol.h"

#include "platform/gfx/bitmap.h"
#include "platform/services/clock_service.h"

#include <memory>

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using enum TBevelCut;

// A painted container with an optional caption and raised/lowered bevels.
class TPanel : public TCustomControl
{
public:
    explicit TPanel(TComponent *owner);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);

protected:
    void Paint() override;
    void AdjustClientRect(TRect &rect) const override;

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
    bool FShowCaption = true;
};

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
using enum TShapeType;

class TShape : public TGraphicControl
{
public:
    explicit TShape(TComponent *owner);
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType value);
    TPen *Pen() { return &FPen; }
    TBrush *Brush() { return &FBrush; }

protected:
    void Paint() override;

private:
    TShapeType FShape = stRectangle;
    TPen FPen;
    TBrush FBrush;
};

class TImage : public TGraphicControl
{
public:
    explicit TImage(TComponent *owner);
    TPicture *Picture() { return &FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Where the picture is drawn inside the control.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

// Fires OnTimer every Interval milliseconds while Enabled and Interval > 0,
// through the timer service (a fake one in tests). Changing Enabled or
// Interval restarts the wait; setting the value it already has changes
// nothing (a running timer keeps its phase).
class TTimer : public TComponent
{
public:
    explicit TTimer(TComponent *owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);
    bool Running() const { return FTimerId != 0; }

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    bool FEnabled = true;
    int FInterval = 1000;
    int FTimerId = 0;
    ITimerService *FService = nullptr;
};
