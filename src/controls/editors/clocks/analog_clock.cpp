/*
 * Shows an analog clock and turns clicks, keys and timer ticks into changes of one stored time. A
 * manual change ends in InternalSetTime, which stores the time and updates the half of the day,
 * and the pointers are then repainted. With animation on, SetHour and SetMinute record only a
 * target; AnimationTick then calls them again with FInternalCall set, one step per tick, until the
 * target is reached. Paint copies a cached picture of the face and draws the pointers over it, so
 * code that alters the face has to clear FCacheValid. In automatic mode the pointers follow the
 * clock service through CurrentTime, not the stored time.
 */
#include "controls/editors/clocks/analog_clock.h"

#include "controls/editors/dropdown/dropdown_draw.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floatconv.h"
#include "platform/services/clock_service.h"
#include "platform/ui/messages.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Ties go to the even neighbour: 1.5 gives 2, but 2.5 also gives 2. The pixel positions and
// animation steps below depend on this.
int Rnd(double v) { return int(RoundHalfEven(v)); }
// A cache bigger than this is not kept: the face is drawn straight on the
// control instead of holding hundreds of megabytes.
constexpr qint64 MaxCachePixels = 4096LL * 4096;

} // namespace

// Subtracting the floor removes the day and also folds negative times: 00:30 less an hour is about
// -0.021, which becomes 0.979 and decodes as 23:30. The modulo keeps the hour within 0 to 23.
void DecodeTimeOfDay(TDateTime T, int &H, int &M, int &S, int &MS)
{
    DecodeTime(T - std::floor(T), H, M, S, MS);
    H %= 24;
}

TWatchAppearance::TWatchAppearance()
{
    HourFont.SetName(QStringLiteral("Tahoma"));
    HourFont.SetSize(8);
    AMPMFont.SetName(QStringLiteral("Tahoma"));
    AMPMFont.SetSize(10);
}

// The default client of 180 by 180 gives a face of 160, since FaceRect takes 20 off when no size
// is set.
TLoomWatch::TLoomWatch(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(Left(), Top(), 180, 180); }

// Both timer callbacks capture this, so the timers have to stop before the object goes.
TLoomWatch::~TLoomWatch()
{
    StopAnimation();
    if (FWatchTimer)
        Timers().Stop(FWatchTimer);
}

// Appearance() hands out a plain reference, so no setter notices an edit. Without this call Paint
// would go on copying the old face from the cache.
void TLoomWatch::AppearanceChanged()
{
    FCacheValid = false;
    Invalidate();
}

TRect TLoomWatch::FaceRect() const
{
    const TRect c = ClientRect();
    const int w = c.Width(), h = c.Height();
    // A set size is limited to the client, so the face cannot stick out of it. With size 0, a 180
    // by 120 client gives 120 - 20 = 100, centred at left 40 and top 10.
    int s = FAppearance.Size > 0 ? std::min({FAppearance.Size, w, h}) : std::min(w, h) - 20;
    s = std::max(s, 0); // a client smaller than the margins has an empty face
    const int left = c.Left + (w - s) / 2, top = c.Top + (h - s) / 2;
    return TRect(left, top, left + s, top + s);
}

TPoint TLoomWatch::FaceCenter() const
{
    const TRect f = FaceRect();
    return TPoint(f.Left + f.Width() / 2, f.Top + f.Height() / 2);
}

// The division is between integers, so an odd width loses its half pixel: 161 gives 80.
double TLoomWatch::FaceRadius() const { return FaceRect().Width() / 2; }

TRect TLoomWatch::AMPMRect()
{
    // A hidden box becomes a rectangle of no extent outside the client, so callers can test points
    // against it without checking FShowAMPM first.
    if (!FShowAMPM)
        return TRect(-1, -1, -1, -1);
    // The text is measured on a throwaway bitmap, so the box can be found outside painting, as
    // MouseUp and Dispatch need. "AM" alone sets the size, which keeps the box in place when the
    // text changes to "PM".
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(FAppearance.AMPMFont);
    TRect r(0, 0, 200, 200);
    probe.Canvas()->DrawText(QStringLiteral("AM"), r, DT_SINGLELINE | DT_CALCRECT);
    const int w = r.Width() + 8, h = r.Height();
    const TPoint c = FaceCenter();
    // The top lies below the centre by a third of the radius left over after the text height:
    // radius 80 and height 17 give 21 pixels.
    const int left = c.X - w / 2, top = c.Y + Rnd((FaceRadius() - h) / 3);
    return TRect(left, top, left + w, top + h);
}

TDateTime TLoomWatch::CurrentTime() const
{
    if (!FAuto)
        return FTime;
    const QTime now = Clock().Now().time();
    // The offset is in minutes and a day is 1.0, hence 1440. The sum may leave the current day, so
    // callers decode it with DecodeTimeOfDay.
    return EncodeTime(now.hour(), now.minute(), now.second(), now.msec()) + FTimeOffset / 1440.0;
}

// Finds the angle to the horizontal within a quarter of the face, in units of 6 degrees, and then
// counts it from the 15 or 45 minute mark. The result is always 0 to 59, so SetMinute accepts it
// without throwing.
int TLoomWatch::MinuteAtPoint(int X, int Y) const
{
    const TPoint c = FaceCenter();
    double dy = std::fabs(double(c.Y - Y)), dx = std::fabs(double(c.X - X));
    // Zero distances become 1, which avoids dividing by zero and hardly moves the angle. Straight
    // below the centre by 80 pixels, atan(80 / 1) is 89.3 degrees, so f is 15 and the minute is
    // 30.
    if (dy == 0)
        dy = 1;
    if (dx == 0)
        dx = 1;
    const int f = Rnd(std::atan(dy / dx) * 180 / Pi / 6);
    int m;
    if (X >= c.X && Y >= c.Y)
        m = f + 15;
    else if (X <= c.X && Y >= c.Y)
        m = 45 - f;
    else if (X <= c.X && Y <= c.Y)
        m = f + 45;
    else
        m = 15 - f;
    // Straight above the centre f is 15 and the sum is 60, which wraps to 0 here.
    return m < 0 || m > 59 ? 0 : m;
}

// Rounds to the nearest hour mark and keeps the present half of the day. Minute 23 gives 4.6, so
// hour 5, or 17 in the afternoon; minute 58 gives 12, which wraps to 0 or 12.
int TLoomWatch::HourAtPoint(int X, int Y) const
{
    const int h = Rnd(MinuteAtPoint(X, Y) / 5.0) % 12;
    return FAM ? h : h + 12;
}

// Applies the time at once, without animation and without raising OnChange.
void TLoomWatch::SetTime(TDateTime Value)
{
    if (Value == FTime)
        return;
    InternalSetTime(Value);
    RedrawPointers();
}

void TLoomWatch::InternalSetTime(TDateTime T)
{
    if (T == FTime)
        return;
    FTime = T;
    int h, m, s, ms;
    DecodeTimeOfDay(T, h, m, s, ms);
    // The flag keeps SetAM from sliding the box when the half of the day merely follows a new
    // time. Only the click on the box in MouseUp calls SetAM without it.
    FInternalSet = true;
    SetAM(h < 12);
    FInternalSet = false;
}

void TLoomWatch::SetAM(bool Value)
{
    if (FAM == Value)
        return;
    FAM = Value;
    if (FAnimation && FShowAMPM && FAppearance.AMPMColor != clNone && !FInternalSet)
        SlideAMPM(Value);
    // The AM/PM text is part of the cached face, and the slide paints from its own bitmaps, so the
    // cache still holds the old text at this point.
    FCacheValid = false;
    Invalidate();
}

// Runs the whole slide before returning: one frame per pixel of the box's inner height, each
// followed by a 10 ms sleep. If it returns early, SetAM still repaints the box with its new text.
void TLoomWatch::SlideAMPM(bool ToAM)
{
    const TRect box = AMPMRect();
    const TRect inner(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
    const int w = inner.Width(), h = inner.Height();
    if (w <= 0 || h <= 0 || ClientWidth() <= 0 || ClientHeight() <= 0 ||
        qint64(ClientWidth()) * ClientHeight() > MaxCachePixels)
        return;
    // "AM" above "PM" in one strip; each frame shows a window of it one
    // pixel further on, so the new text slides into the box.
    TBitmap strip;
    strip.SetSize(w, 2 * h);
    TCanvas &sc = *strip.Canvas();
    sc.Brush()->SetStyle(TBrushStyle::bsSolid);
    sc.Brush()->SetColor(FAppearance.AMPMColor);
    sc.FillRect(TRect(0, 0, w, 2 * h));
    sc.Font()->Assign(FAppearance.AMPMFont);
    sc.Brush()->SetStyle(TBrushStyle::bsClear);
    sc.DrawText(QStringLiteral("AM"), TRect(0, 0, w, h), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    sc.DrawText(QStringLiteral("PM"), TRect(0, h, w, 2 * h), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    TBitmap face, frame;
    face.SetSize(ClientWidth(), ClientHeight());
    face.Canvas()->Brush()->SetColor(Color());
    face.Canvas()->FillRect(ClientRect());
    // The face is drawn once and reused for each frame. It already holds the new AM/PM text, but
    // the strip covers that area.
    DrawFace(*face.Canvas());
    frame.SetSize(ClientWidth(), ClientHeight());
    for (int i = 0; i < h; ++i) {
        // For an inner height of 14 the window runs from 13 up to 0 towards "AM" and from 1 down
        // to 14 towards "PM", so the last frame shows exactly one whole word.
        const int offset = ToAM ? h - 1 - i : i + 1;
        TCanvas &fc = *frame.Canvas();
        fc.Draw(0, 0, face);
        fc.CopyRect(inner, sc, TRect(0, offset, w, offset + h));
        fc.Brush()->SetStyle(TBrushStyle::bsClear);
        fc.Pen()->SetColor(FAppearance.AMPMBorderColor == clNone ? FAppearance.AMPMColor : FAppearance.AMPMBorderColor);
        if (FAppearance.AMPMFrame == apRect)
            fc.Rectangle(box);
        else
            fc.RoundRect(box, 5, 5);
        DrawPointers(fc);
        // Paint shows this bitmap while the pointer is set. It points to a local, so it is cleared
        // right after the repaint and never outlives the frame.
        FSlideFrame = &frame;
        Repaint();
        FSlideFrame = nullptr;
        ++FSlideFrames;
        Clock().Sleep(10);
    }
}

void TLoomWatch::SetAuto(bool Value)
{
    if (FAuto == Value)
        return;
    FAuto = Value;
    if (FWatchTimer)
        Timers().Stop(FWatchTimer);
    FWatchTimer = 0;
    if (FAuto) {
        // The timer only asks for a repaint ten times a second; DrawPointers reads the current
        // time itself.
        FWatchTimer = Timers().Start(100, true, [this] { RedrawPointers(); });
        const QTime now = Clock().Now().time();
        InternalSetTime(EncodeTime(now.hour(), now.minute(), now.second(), now.msec()));
    }
    Invalidate();
}

// SetAuto returns early if the mode stays the same. A new offset then shows at the next repaint,
// which in automatic mode the timer requests; in manual mode CurrentTime does not use the offset.
void TLoomWatch::SetSettings(const TWatchSettings &Value)
{
    FSeconds = Value.Second;
    FTimeOffset = Value.TimeOffset;
    SetAuto(Value.Auto);
}

void TLoomWatch::SetShowAMPM(bool Value)
{
    if (Value != FShowAMPM) {
        FShowAMPM = Value;
        AppearanceChanged();
    }
}

void TLoomWatch::SetShowNumbers(bool Value)
{
    if (Value != FShowNumbers) {
        FShowNumbers = Value;
        AppearanceChanged();
    }
}

// Raises OnChange only when the value reached is the recorded target, so the steps in the middle
// of an animation stay silent.
void TLoomWatch::Changed(int Value, int Target)
{
    if (OnChange && Value == Target)
        OnChange(this);
}

// An hour out of range or equal to the present one is ignored without an error, unlike in
// SetMinute, which throws for a minute out of range.
void TLoomWatch::SetHour(int Value)
{
    int h, m, s, ms;
    DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
    if (Value < 0 || Value > 23 || Value == h)
        return;
    // FInternalCall marks calls that must take effect at once: animation steps, key wraps and the
    // click on the box. They leave FCurrentHourTo alone, because Changed compares the new hour
    // with it.
    if (!FAnimation || FInternalCall || HasState(csLoading)) {
        // A change of the user's own without animation is complete at once.
        if (!FInternalCall)
            FCurrentHourTo = Value;
        InternalSetTime(EncodeTime(Value, m, s, ms));
        RedrawPointers();
        Changed(Value, FCurrentHourTo);
        return;
    }
    FCurrentHourTo = Value;
    FHourAnimating = true;
    StartAnimation();
}

void TLoomWatch::SetMinute(int Value)
{
    if (Value >= 60 || Value < 0)
        throw EConvertError(QStringLiteral("Invalid time"));
    int h, m, s, ms;
    DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
    if (Value == m)
        return;
    if (!FAnimation || FInternalCall || HasState(csLoading)) {
        if (!FInternalCall)
            FCurrentMinuteTo = Value;
        if (!FAnimation)
            FMinuteFrom = m;
        // Reaching 0 from the second half of the hour counts as passing the full hour. FMinuteFrom
        // holds the minute where the change began, not the last step: 10:45 animated to 0 ends at
        // 11:00, while 10:20 goes back to 10:00. Clearing it prevents a second carry.
        if (Value == 0 && FMinuteFrom > 30) {
            h = (h + 1) % 24;
            FMinuteFrom = 0;
        }
        InternalSetTime(EncodeTime(h, Value, s, ms));
        RedrawPointers();
        Changed(Value, FCurrentMinuteTo);
        return;
    }
    FCurrentMinuteTo = Value;
    FHourAnimating = false;
    // Kept for the whole run, since the internal steps do not overwrite it while animation is on.
    FMinuteFrom = m;
    StartAnimation();
}

// Hour and minute share one timer, and FHourAnimating tells which of them it moves. A running
// timer is kept, so a new target takes over from the present position.
void TLoomWatch::StartAnimation()
{
    if (!FAnimationTimer)
        FAnimationTimer = Timers().Start(1, true, [this] { AnimationTick(); });
}

void TLoomWatch::StopAnimation()
{
    if (FAnimationTimer)
        Timers().Stop(FAnimationTimer);
    FAnimationTimer = 0;
}

void TLoomWatch::AnimationTick()
{
    if (!FAnimation || HasState(csLoading)) {
        StopAnimation();
        return;
    }
    int h, m, s, ms;
    DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
    // A factor below 1 would give an endless or undefined step: one step then.
    const int factor = std::max(FAnimationFactor, 1);
    FInternalCall = true;
    if (FHourAnimating) {
        const int target = FCurrentHourTo;
        // The step is a share of the distance still left, so the pointer slows down near the
        // target. From 23 to 0 with factor 10 the first step is 2.3, rounded to 2.
        int step = Rnd(std::abs(target - h) / double(factor));
        if (target - 1 < h && h < target + 1) {
            SetHour(target);
            StopAnimation();
        } else {
            // Short distances round to 0, which would never arrive, so at least one hour is moved.
            // The clamp then stops the step from overshooting the target.
            step = std::max(step, 1);
            h = h < target ? std::min(h + step, target) : std::max(h - step, target);
            SetHour(h);
            if (h == target)
                StopAnimation();
        }
    } else {
        const int target = FCurrentMinuteTo;
        // Must agree with the carry test in SetMinute: above 30 the pointer runs forward through
        // 60 to reach 0. From 45 with factor 10 the step is 15 / 10 = 1.5, rounded to 2, giving
        // 47.
        const bool forward = target == 0 && m > 30;
        int step = Rnd((forward ? 60 - m : std::abs(target - m)) / double(factor));
        if (target - 1 < m && m < target + 1) {
            SetMinute(target);
            StopAnimation();
        } else {
            step = std::max(step, 1);
            int next = forward || m < target ? m + step : m - step;
            if (!forward)
                next = m < target ? std::min(next, target) : std::max(next, target);
            // A forward run is not clamped to its target of 0; passing 59 is its arrival, and
            // SetMinute(0) then moves the hour on.
            if (next >= 60)
                next = 0;
            SetMinute(next);
            if (next == target)
                StopAnimation();
        }
    }
    FInternalCall = false;
}

void TLoomWatch::HandleKey(WORD Key)
{
    if (FAuto)
        return;
    int h, m, s, ms;
    DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
    // Sets the hour without animation. The target is stored by hand because internal calls do not
    // store it, and without it Changed would stay silent.
    auto internalHour = [this](int v) {
        FInternalCall = true;
        FCurrentHourTo = v;
        SetHour(v);
        FInternalCall = false;
    };
    // Codes 65 and 97 move an afternoon hour to the morning, 80 and 112 do the reverse: 15 becomes
    // 3, and 3 becomes 15. The tests share the hour read above, so at most one applies.
    if ((Key == 65 || Key == 97) && h >= 12)
        SetHour(h - 12);
    if ((Key == 80 || Key == 112) && h < 12)
        SetHour(h + 12);
    switch (Key) {
    // The wraps between 23 and 0 jump, since an animated SetHour would turn the pointer back
    // through all the hours between.
    case VK_PRIOR: h == 23 ? internalHour(0) : SetHour(h + 1); break;
    case VK_NEXT: h == 0 ? internalHour(23) : SetHour(h - 1); break;
    case VK_END: SetMinute(0); break;
    case VK_HOME: internalHour(12); break;
    case VK_LEFT:
        // The hour has to go back along with the minute, as from 13:00 to 12:59. SetMinute(59)
        // would keep the hour and run the pointer forward.
        if (m == 0)
            SetTime(EncodeTime(h == 0 ? 23 : h - 1, 59, s, 0));
        else
            SetMinute(m - 1);
        break;
    // From 59 the minute goes to 0, and the carry in SetMinute moves the hour on.
    case VK_RIGHT: SetMinute(m == 59 ? 0 : m + 1); break;
    default: break;
    }
}

void TLoomWatch::KeyDown(WORD &Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    HandleKey(Key);
}

void TLoomWatch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FAuto)
        return;
    const TRect f = FaceRect();
    const double r = f.Width() / 2.0;
    const double dx = X - (f.Left + r), dy = Y - (f.Top + r);
    // Tests the circle inscribed in FaceRect, whatever the shape of the background. With an empty
    // face each click counts as outside and sets the minute.
    const bool inFace = r > 0 && dx * dx + dy * dy <= r * r;
    if (!inFace) {
        SetMinute(MinuteAtPoint(X, Y));
        return;
    }
    // The box lies on the face, so it is tested before the click is taken as an hour.
    if (AMPMRect().Contains(TPoint(X, Y))) {
        // The slide runs first, while the stored time is still the old one. SetHour then finds FAM
        // already correct, so InternalSetTime does not change it again.
        if (FAnimation)
            SetAM(!FAM);
        int h, m, s, ms;
        DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
        FInternalCall = true;
        // Moves the time by exactly half a day, as from 9 to 21, at once and not by turning the
        // pointer through twelve hours. The target is set so that OnChange is raised.
        FCurrentHourTo = h >= 12 ? h - 12 : h + 12;
        SetHour(FCurrentHourTo);
        FInternalCall = false;
        return;
    }
    SetHour(HourAtPoint(X, Y));
}

void TLoomWatch::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // A nonzero answer asks the dialog to leave keys such as the arrows to this control, where
        // HandleKey needs them. It is given only while the control is a tab stop.
        Message.Result = TabStop() ? 5 : 0;
        return;
    }
    TCustomControl::Dispatch(Message);
    if (Message.Msg == WM_MOUSEMOVE && !HasState(csDesigning)) {
        // The coordinates are signed 16-bit halves; the casts keep a position left of or above the
        // client negative, so 0xFFFF is -1 and not 65535.
        const TPoint p(int16_t(Message.LParam & 0xFFFF), int16_t((Message.LParam >> 16) & 0xFFFF));
        SetCursor(AMPMRect().Contains(p) ? crHandPoint : crDefault);
    }
}

void TLoomWatch::Resize()
{
    TCustomControl::Resize();
    FCacheValid = false;
}

// ---- drawing

void TLoomWatch::DrawBackground(TCanvas &Canvas)
{
    const TWatchAppearance &a = FAppearance;
    const TRect client = ClientRect();
    const TRect shape = a.Shape == wsCircle ? FaceRect() : client;
    Canvas.Save();
    // A gradient needs both colours. With only BackgroundColor set the fill is plain, and without
    // it nothing is filled, so the control's own colour stays visible.
    if (a.BackgroundColor != clNone && a.BackgroundColorTo != clNone) {
        // Only a gradient needs the shape as a clip; a plain fill draws the shape itself.
        if (a.Shape == wsCircle)
            Canvas.SetClipRegion(QRegion(shape.Left - 1, shape.Top - 1, shape.Width() + 3, shape.Height() + 3,
                                         QRegion::Ellipse));
        else if (a.Shape == wsRoundRect) {
            QPainterPath path;
            path.addRoundedRect(QRectF(shape.Left, shape.Top, shape.Width(), shape.Height()), 10, 10);
            Canvas.SetClipRegion(QRegion(path.toFillPolygon().toPolygon()));
        }
        DrawSteppedGradient(Canvas, a.BackgroundColor, a.BackgroundColorTo, 80, shape,
                            a.BackgroundGradient == wgRadial);
    } else if (a.BackgroundColor != clNone) {
        Canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        Canvas.Brush()->SetColor(a.BackgroundColor);
        Canvas.Pen()->SetStyle(psClear);
        if (a.Shape == wsCircle)
            Canvas.Ellipse(shape);
        else if (a.Shape == wsRoundRect)
            Canvas.RoundRect(shape, 20, 20);
        else
            Canvas.FillRect(shape);
        Canvas.Pen()->SetStyle(psSolid);
    }
    // Ends the clip before the border is drawn, because a pen wider than one pixel also paints
    // outside the shape.
    Canvas.Restore();
    if (a.BorderColor != clNone && a.BorderWidth > 0) {
        Canvas.Pen()->SetColor(a.BorderColor);
        Canvas.Pen()->SetWidth(a.BorderWidth);
        Canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        if (a.Shape == wsCircle)
            Canvas.Ellipse(FaceRect());
        else if (a.Shape == wsRoundRect)
            Canvas.RoundRect(client, 20, 20);
        else
            Canvas.Rectangle(client);
        Canvas.Pen()->SetWidth(1);
    }
}

void TLoomWatch::DrawTickMarks(TCanvas &Canvas)
{
    const TWatchAppearance &a = FAppearance;
    if (a.TickMarks == tmNone)
        return;
    const TPoint c = FaceCenter();
    // The marks end at the middle of the border's width. With the default border of 4 and a face
    // of 160, ro is 80 - 2 = 78.
    const double ro = FaceRadius() - a.BorderWidth / 2;
    // Angles start at 3 o'clock and run clockwise, since y grows downwards. The offsets shift the
    // whole mark, as the double lines need.
    auto mark = [&](double deg, double ri, int ox, int oy) {
        const double t = deg * Pi / 180;
        Canvas.MoveTo(c.X + Rnd(std::cos(t) * ri) + ox, c.Y + Rnd(std::sin(t) * ri) + oy);
        Canvas.LineTo(c.X + Rnd(std::cos(t) * ro) + ox, c.Y + Rnd(std::sin(t) * ro) + oy);
    };
    // A length of 0 means a tenth of the radius: from 78 the mark begins at 70.2. Minute marks
    // take a twentieth in the same way.
    const double hourRi = a.HourMarkLength ? ro - a.HourMarkLength : ro * 0.9;
    Canvas.Pen()->SetColor(a.HourColor);
    Canvas.Pen()->SetWidth(a.HourMarkWidth);
    // The four quarter marks are drawn in each mode but tmNone, so the loops below skip them. A
    // double line is two marks set 2 pixels to either side, across their direction.
    for (int q = 0; q < 4; ++q) {
        if (a.HourMarkStyle == hmsQuartDblLine) {
            const bool horizontal = q % 2 == 0;
            mark(q * 90, hourRi, horizontal ? 0 : -2, horizontal ? -2 : 0);
            mark(q * 90, hourRi, horizontal ? 0 : 2, horizontal ? 2 : 0);
        } else {
            mark(q * 90, hourRi, 0, 0);
        }
    }
    if (a.TickMarks == tmAll || a.TickMarks == tmHours)
        for (int i = 1; i < 12; ++i)
            if (i % 3)
                mark(30 * i, hourRi, 0, 0);
    if (a.TickMarks == tmAll) {
        const double minuteRi = a.MinuteMarkLength ? ro - a.MinuteMarkLength : ro * 0.95;
        Canvas.Pen()->SetColor(a.MinuteColor);
        Canvas.Pen()->SetWidth(a.MinuteMarkWidth);
        for (int i = 0; i < 60; ++i)
            if (i % 5)
                mark(6 * i, minuteRi, 0, 0);
    }
    Canvas.Pen()->SetWidth(1);
}

void TLoomWatch::DrawNumbers(TCanvas &Canvas)
{
    const TWatchAppearance &a = FAppearance;
    if (!FShowNumbers || a.TickMarks == tmNone || a.TickMarks == tmHours)
        return;
    Canvas.Font()->Assign(a.HourFont);
    Canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    const TPoint c = FaceCenter();
    const double ro = FaceRadius() - a.BorderWidth / 2;
    // Room for the hour marks. With no length set and ro 78 it is 8 + 2 = 10, so rn is 78 - 12 -
    // 10 = 56, and with f at 5 the numbers are centred 61 pixels from the middle.
    const int m = a.HourMarkLength ? a.HourMarkLength : Rnd(ro - ro * 0.9) + 2;
    const double rn = ro - (m + 2) - m;
    const int f = m / 2;
    for (int i = 1; i <= 12; ++i) {
        if (a.TickMarks == tmQuartHours && i % 3)
            continue;
        const QString text = QString::number(i);
        const TSize e = Canvas.TextExtent(text);
        // 10 and 11 are pulled inwards by a part of their text height: at a height of 14, by 3 and
        // 2 pixels.
        const int d = i == 10 ? Rnd(e.cy * 0.2) : i == 11 ? Rnd(e.cy * 0.15) : 0;
        const double t = i * 30 * Pi / 180;
        const int x = c.X + Rnd(std::sin(t) * (rn - d + f)) + 1;
        const int y = c.Y - Rnd(std::cos(t) * (rn - d + f)) + 1;
        Canvas.TextOut(x - e.cx / 2 - 1, y - e.cy / 2 - 1, text);
    }
}

void TLoomWatch::DrawAMPM(TCanvas &Canvas)
{
    if (!FShowAMPM)
        return;
    const TWatchAppearance &a = FAppearance;
    const TRect r = AMPMRect();
    // The box needs at least one of its two colours, but the text is drawn in either case.
    if (a.AMPMColor != clNone || a.AMPMBorderColor != clNone) {
        Canvas.Brush()->SetStyle(a.AMPMColor == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid);
        if (a.AMPMColor != clNone)
            Canvas.Brush()->SetColor(a.AMPMColor);
        Canvas.Pen()->SetStyle(a.AMPMBorderColor == clNone ? psClear : psSolid);
        Canvas.Pen()->SetColor(a.AMPMBorderColor == clNone ? clBlack : a.AMPMBorderColor);
        if (a.AMPMFrame == apRect)
            Canvas.Rectangle(r);
        else
            Canvas.RoundRect(r, 5, 5);
        Canvas.Pen()->SetStyle(psSolid);
    }
    Canvas.Font()->Assign(a.AMPMFont);
    Canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    Canvas.DrawText(FAM ? QStringLiteral("AM") : QStringLiteral("PM"), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

void TLoomWatch::DrawFace(TCanvas &Canvas)
{
    DrawBackground(Canvas);
    DrawTickMarks(Canvas);
    DrawNumbers(Canvas);
    DrawAMPM(Canvas);
}

void TLoomWatch::DrawPointers(TCanvas &Canvas)
{
    const TWatchAppearance &a = FAppearance;
    int h, m, s, ms;
    DecodeTimeOfDay(CurrentTime(), h, m, s, ms);
    if (FAuto)
        FAM = h < 12;
    h %= 12;
    const TPoint c = FaceCenter();
    const double r = FaceRadius();
    // The hour pointer moves on with the minutes, 6 degrees for each 12: at 3:30 it stands at 90 +
    // 15 = 105 degrees. The minute pointer ignores the seconds.
    const double th = (h * 30 + m / 12.0 * 6) * Pi / 180, tm = m * 6 * Pi / 180, ts = s * 6 * Pi / 180;
    // Angles here start at 12 o'clock and run clockwise, and k is a share of the radius. A
    // negative k lands on the opposite side, which gives the pointers their tails.
    auto at = [&](double t, double k) { return TPoint(c.X + Rnd(std::sin(t) * k * r), c.Y - Rnd(std::cos(t) * k * r)); };
    auto line = [&](TColor color, int width, double t, double back, double fwd, int ox, int oy) {
        Canvas.Pen()->SetColor(color);
        Canvas.Pen()->SetWidth(width);
        const TPoint p = at(t, -back), q = at(t, fwd);
        Canvas.MoveTo(p.X + ox, p.Y + oy);
        Canvas.LineTo(q.X + ox, q.Y + oy);
    };
    auto pointer = [&](TColor color, double t, double tip, int ox, int oy) {
        Canvas.Pen()->SetColor(color);
        Canvas.Pen()->SetWidth(1);
        Canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
        Canvas.Brush()->SetColor(color);
        // A four-cornered shape: tail, right side, tip and left side, with the sides a twentieth
        // of the radius from the centre.
        std::vector<TPoint> pts = {at(t, -0.1), at(t + Pi / 2, 0.05), at(t, tip), at(t - Pi / 2, 0.05)};
        for (TPoint &p : pts)
            p = TPoint(p.X + ox, p.Y + oy);
        Canvas.Polygon(pts);
    };
    if (a.PointerStyle == psLine) {
        // Shadows come before both pointers so that the pointers cover them. They are shifted 3
        // pixels down and end a little shorter.
        if (a.HourPointerShadow != clNone)
            line(a.HourPointerShadow, a.HourPointerSize, th, 0.1, 0.46, -1, 3);
        if (a.MinutePointerShadow != clNone)
            line(a.MinutePointerShadow, a.MinutePointerSize, tm, 0.1, 0.65, 0, 3);
        line(a.HourPointer, a.HourPointerSize, th, 0.1, 0.5, 0, 0);
        line(a.MinutePointer, a.MinutePointerSize, tm, 0.1, 0.7, 0, 0);
        if (FAuto && FSeconds)
            line(a.SecondPointer, a.SecondPointerSize, ts, 0.2, 0.9, 0, 0);
    } else if (a.PointerStyle == psPointer) {
        if (a.HourPointerShadow != clNone)
            pointer(a.HourPointerShadow, th, 0.5, 1, 3);
        pointer(a.HourPointer, th, 0.5, 0, 0);
        if (a.MinutePointerShadow != clNone)
            pointer(a.MinutePointerShadow, tm, 0.7, 1, 3);
        pointer(a.MinutePointer, tm, 0.7, 0, 0);
    }
    Canvas.Pen()->SetWidth(1);
    const int sz = a.CenterPointSize;
    if (sz > 0) {
        int x1 = Rnd(c.X - sz / 2.0), y1 = Rnd(c.Y - sz / 2.0);
        if (a.CenterPointColor != clNone) {
            Canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
            Canvas.Brush()->SetColor(a.CenterPointColor);
            Canvas.Pen()->SetColor(a.CenterPointColor);
            Canvas.Ellipse(x1, y1, x1 + sz, y1 + sz);
        }
        int w = 0;
        Canvas.Brush()->SetStyle(TBrushStyle::bsClear);
        if (a.CenterPointOuterBorderColor != clNone) {
            w = Rnd(sz * 0.2);
            Canvas.Pen()->SetColor(a.CenterPointOuterBorderColor);
            Canvas.Pen()->SetWidth(w);
            Canvas.Ellipse(x1, y1, x1 + sz, y1 + sz);
        }
        if (a.CenterPointBorderColor != clNone) {
            Canvas.Pen()->SetColor(a.CenterPointBorderColor);
            Canvas.Pen()->SetWidth(Rnd(sz * 0.1));
            // The inner ring shrinks by the outer pen's width, half on each side. A size of 20
            // gives w = 4, so the ring is 16 across and starts 8 pixels from the centre.
            x1 = Rnd(c.X - (sz - w) / 2.0);
            y1 = Rnd(c.Y - (sz - w) / 2.0);
            Canvas.Ellipse(x1, y1, x1 + sz - w, y1 + sz - w);
        }
        Canvas.Pen()->SetWidth(1);
    }
}

void TLoomWatch::Paint()
{
    TCanvas *cv = Canvas();
    // Reached through the Repaint in SlideAMPM; the frame already holds face, box and pointers.
    if (FSlideFrame) {
        cv->Draw(0, 0, *FSlideFrame);
        return;
    }
    // Widened before multiplying, so a huge client cannot overflow int and slip under the limit.
    const qint64 pixels = qint64(ClientWidth()) * ClientHeight();
    if (pixels <= 0)
        return;
    if (pixels > MaxCachePixels) {
        DrawFace(*cv);
        DrawPointers(*cv);
        return;
    }
    if (!FCacheValid || FBKGCache.Width() != ClientWidth() || FBKGCache.Height() != ClientHeight()) {
        FBKGCache.SetSize(ClientWidth(), ClientHeight());
        TCanvas *bc = FBKGCache.Canvas();
        bc->Brush()->SetStyle(TBrushStyle::bsSolid);
        bc->Brush()->SetColor(Color());
        bc->FillRect(ClientRect());
        DrawFace(*bc);
        FCacheValid = true;
    }
    cv->Draw(0, 0, FBKGCache);
    // Drawn on the control and not into the cache, which therefore stays usable when the time
    // changes.
    DrawPointers(*cv);
}

// Leaves FCacheValid as it is, so a new time costs one copy of the face and the pointers, unlike
// AppearanceChanged.
void TLoomWatch::RedrawPointers() { Invalidate(); }
