#pragma once

// TLoomWatch: an analog clock face with hour, minute and (in automatic mode)
// second pointers, hour and minute marks, hour numbers and an AM/PM box. The
// user sets the time by clicking (outside the face: the minute; on the face:
// the hour; in the box: the half of the day) and with the keyboard (HandleKey).
// Hour and minute changes can run as an animation on the injectable timers.
//
// The face is drawn once into a cache bitmap; every time change copies the
// cache and draws only the pointers over it.

#include "controls/style/loomstyle.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/control.h"
#include "platform/ui/wincontrol.h"

enum TWatchShape { wsCircle, wsRect, wsRoundRect };
enum TTickMarks { tmAll, tmHours, tmQuartHours, tmNone };
enum TPointerStyle { psLine, psShortLine, psPointer, psLineArrow };
enum TAMPMFrame { apRect, apRoundRect };
enum THourMarkStyle { hmsLine, hmsQuartDblLine };
enum TWatchGradient { wgRadial, wgVertical, wgDiagonalForward, wgDiagonalBackward };
enum TWatchStyle {
    wsClassic, wsTower, wsFluorescent, wsEmerald, wsBlueStar, wsFuchsia, wsBlack, wsBlackWhite, wsGray,
    wsSuperNova, wsSports, wsSmooth
};

// The look of the face. Plain values; the owner repaints after a change
// through Changed().
struct TWatchAppearance
{
    TWatchAppearance();
    int Size = 0; // 0 or less: the client's smaller side less 20
    TColor HourPointer = clBlack, MinutePointer = clBlack, SecondPointer = 0x0000FF;
    TColor HourPointerShadow = clBtnShadow, MinutePointerShadow = clBtnShadow;
    TColor BackgroundColor = 0xFFFFFF, BackgroundColorTo = clNone;
    TColor BorderColor = clBlack;
    TFont HourFont, AMPMFont;
    TAMPMFrame AMPMFrame = apRect;
    TWatchShape Shape = wsCircle;
    TPointerStyle PointerStyle = psLine;
    int HourPointerSize = 4, SecondPointerSize = 1, MinutePointerSize = 3;
    TColor HourColor = clBlack, MinuteColor = 0x808080;
    int CenterPointSize = 4;
    TColor CenterPointColor = clBlack, CenterPointBorderColor = clNone, CenterPointOuterBorderColor = clNone;
    TWatchGradient BackgroundGradient = wgVertical;
    int HourMarkLength = 0, HourMarkWidth = 1, MinuteMarkLength = 0, MinuteMarkWidth = 1;
    int BorderWidth = 4;
    TColor AMPMColor = 0xFFFFFF, AMPMBorderColor = clBlack;
    TTickMarks TickMarks = tmAll;
    THourMarkStyle HourMarkStyle = hmsLine;
};

// The clock's mode: the system time plus TimeOffset minutes, refreshed, when
// Auto (the user cannot set it then); the second pointer only in that mode.
struct TWatchSettings
{
    bool Auto = false;
    bool Second = true;
    int TimeOffset = 0;
};

// Hour (0..23), minute, second and millisecond of a time, whatever its day.
void DecodeTimeOfDay(TDateTime T, int &H, int &M, int &S, int &MS);

// The component-style colours of the clock (the drop-down family's sixteen
// styles), written into an appearance; the time-picker drop-down applies
// them to its own appearance too.
void ApplyWatchComponentStyle(TWatchAppearance &Appearance, TLoomStyle AStyle);

class TLoomWatch : public TCustomControl
{
public:
    explicit TLoomWatch(TComponent *AOwner);
    ~TLoomWatch() override;

    TWatchAppearance &Appearance() { return FAppearance; }
    // Redraws the face after the appearance changed.
    void AppearanceChanged();
    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value);
    TWatchSettings Settings() const { return {FAuto, FSeconds, FTimeOffset}; }
    void SetSettings(const TWatchSettings &Value);
    bool Auto() const { return FAuto; }
    void SetAuto(bool Value);
    bool ShowSeconds() const { return FSeconds; }
    void SetShowSeconds(bool Value) { FSeconds = Value; }
    int TimeOffset() const { return FTimeOffset; }
    void SetTimeOffset(int Minutes) { FTimeOffset = Minutes; }
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    int AnimationFactor() const { return FAnimationFactor; }
    void SetAnimationFactor(int Value) { FAnimationFactor = Value; }
    bool ShowAMPM() const { return FShowAMPM; }
    void SetShowAMPM(bool Value);
    bool ShowNumbers() const { return FShowNumbers; }
    void SetShowNumbers(bool Value);
    bool AM() const { return FAM; }
    bool Animating() const { return FAnimationTimer != 0; }
    // Frames the AM/PM box has slid through so far.
    int SlideFrames() const { return FSlideFrames; }
    // One of the twelve complete looks; setting the recorded one does nothing.
    TWatchStyle Style() const { return FStyle; }
    void SetStyle(TWatchStyle Value);
    void SetComponentStyle(TLoomStyle AStyle);

    TRect FaceRect() const;
    TPoint FaceCenter() const;
    double FaceRadius() const;
    TRect AMPMRect();
    TDateTime CurrentTime() const;
    int MinuteAtPoint(int X, int Y) const;
    int HourAtPoint(int X, int Y) const;

    void SetHour(int Value);
    void SetMinute(int Value);
    void HandleKey(WORD Key);

    // The face (background, marks, numbers, AM/PM box) and the pointers, on
    // any canvas of the client's size.
    void DrawFace(TCanvas &Canvas);
    void DrawPointers(TCanvas &Canvas);
    // One animation step (the animation timer's work).
    void AnimationTick();

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;
    void Resize() override;

private:
    void InternalSetTime(TDateTime T);
    void SetAM(bool Value);
    void SlideAMPM(bool ToAM);
    void RedrawPointers();
    void StartAnimation();
    void StopAnimation();
    void Changed(int Value, int Target);
    void DrawBackground(TCanvas &Canvas);
    void DrawTickMarks(TCanvas &Canvas);
    void DrawNumbers(TCanvas &Canvas);
    void DrawAMPM(TCanvas &Canvas);

    TWatchAppearance FAppearance;
    TDateTime FTime = 0;
    TBitmap FBKGCache;
    bool FCacheValid = false;
    bool FAuto = false, FSeconds = true;
    int FTimeOffset = 0;
    bool FAnimation = true;
    int FAnimationFactor = 10;
    int FAnimationTimer = 0, FWatchTimer = 0;
    int FCurrentHourTo = 0, FCurrentMinuteTo = 0, FMinuteFrom = 0;
    bool FHourAnimating = false, FInternalCall = false;
    bool FAM = true, FShowAMPM = true, FShowNumbers = true;
    TWatchStyle FStyle = wsClassic;
    bool FInternalSet = false;
    TBitmap *FSlideFrame = nullptr; // shown by Paint while the AM/PM box slides
    int FSlideFrames = 0;
};
