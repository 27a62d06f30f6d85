// The analog clock: face geometry, the minute and hour under a point, the
// keyboard, clicks on the face and on the AM/PM box, the animation on the
// injectable timers, and sizes and factors that must not break it.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/clocks/analog_clock.h"

#include "platform/gfx/canvas.h"
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Builds a 180 by 180 clock, so the fixed points in the tests are pixels of that size: centre at
// (90, 90), radius 80. The tests send it messages, keys and setters directly and read the result
// back as a time. Animation and refresh run on Steps, which moves only when a test advances it.
class Watch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Clock = new TLoomWatch(Form);
        Clock->SetParent(Form);
        Clock->SetBounds(0, 0, 180, 180);
        Form->Show();
    }
    void TearDown() override { delete Form; }
    QString Shown() const
    {
        int h, m, s, ms;
        DecodeTime(Clock->Time(), h, m, s, ms);
        return QString::asprintf("%02d:%02d:%02d", h, m, s);
    }
    // Press and release at the same point, sent straight to the control, so neither the mouse nor
    // the window's focus matters.
    void Click(int x, int y)
    {
        Clock->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Clock->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    // Must stay declared before Steps, which is initialised with it; members are built in the
    // order of their declaration.
    TStillClock Still;
    TStepTimers Steps{Still};
    TForm *Form = nullptr;
    TLoomWatch *Clock = nullptr;
};

TEST_F(Watch, FaceGeometryOfA180PixelClient)
{
    // A margin of 10 on each side leaves a face of 160 pixels, which gives the radius of 80.
    EXPECT_EQ(Clock->FaceRect(), TRect(10, 10, 170, 170));
    EXPECT_EQ(Clock->FaceCenter(), TPoint(90, 90));
    EXPECT_EQ(Clock->FaceRadius(), 80);
    const TRect box = Clock->AMPMRect();
    EXPECT_GT(box.Top, 90);
    EXPECT_EQ(box.Left + box.Width() / 2, 90);
    Clock->SetShowAMPM(false);
    // With the box hidden its rectangle is empty and lies outside the client, so no click can land
    // in it.
    EXPECT_EQ(Clock->AMPMRect(), TRect(-1, -1, -1, -1));
}

TEST_F(Watch, MinuteAndHourUnderAPoint)
{
    // Minutes run clockwise from the top, 6 degrees each. For (160, 50) the point is 70 right of
    // and 40 above the centre, about 60 degrees, which is minute 10. Just left of the top, at (89,
    // 20), the angle is about 359 degrees; it rounds to minute 60 and has to wrap to 0.
    const struct { int x, y, minute; } cases[] = {
        {90, 20, 0},  {89, 20, 0},  {91, 20, 0}, // straight above, either side of the mark
        {20, 90, 45}, {90, 160, 30}, {160, 90, 15},
        {160, 50, 10}, {20, 130, 40}, {20, 50, 50}, {160, 130, 20},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Clock->MinuteAtPoint(c.x, c.y), c.minute) << c.x << "," << c.y;
    EXPECT_EQ(Clock->HourAtPoint(89, 20), 0);
    EXPECT_EQ(Clock->HourAtPoint(91, 20), 0);
    EXPECT_EQ(Clock->HourAtPoint(160, 90), 3);
    // The point gives an hour on the dial, and the current half of the day decides which of the
    // two it means. After 15:00 the top reads 12 and the left side 21, where the morning gives 0
    // and 9.
    Clock->SetTime(EncodeTime(15, 0, 0, 0));
    EXPECT_FALSE(Clock->AM());
    EXPECT_EQ(Clock->HourAtPoint(89, 20), 12);
    EXPECT_EQ(Clock->HourAtPoint(20, 90), 21);
}

TEST_F(Watch, KeysStepHoursAndMinutesAcrossTheirEnds)
{
    Clock->SetAnimation(false);
    // Page Up and Page Down move the hour and wrap within the day without touching the minute.
    // Left and Right move the minute and carry into the hour, so 0:00 goes back to 23:59. End
    // clears the minutes, "A" and "P" choose the half of the day, and Up does nothing.
    const struct { int h, m; WORD key; const char *after; } cases[] = {
        {23, 15, VK_PRIOR, "00:15:00"}, {0, 15, VK_NEXT, "23:15:00"}, {10, 0, VK_LEFT, "09:59:00"},
        {0, 0, VK_LEFT, "23:59:00"},    {10, 59, VK_RIGHT, "11:00:00"}, {10, 20, VK_END, "10:00:00"},
        {10, 20, VK_HOME, "12:20:00"},  {14, 20, 'A', "02:20:00"},   {2, 20, 'P', "14:20:00"},
        {10, 20, VK_UP, "10:20:00"},
    };
    for (const auto &c : cases) {
        Clock->SetTime(EncodeTime(c.h, c.m, 0, 0));
        Clock->HandleKey(c.key);
        EXPECT_EQ(Shown().toStdString(), c.after) << c.h << ":" << c.m << " key " << c.key;
    }
    Clock->SetAnimation(true);
    Clock->SetTime(EncodeTime(23, 15, 0, 0));
    // The result is read without advancing Steps, so a running animation would show as a wrong
    // time here.
    Clock->HandleKey(VK_PRIOR); // wraps at once, without animation
    EXPECT_EQ(Shown(), QStringLiteral("00:15:00"));
    EXPECT_THROW(Clock->SetMinute(60), Exception);
}

// The place of the click decides what it sets: outside the face the minute, on the face the hour,
// in the AM/PM box the half of the day.
TEST_F(Watch, ClicksSetMinuteHourAndHalfOfTheDay)
{
    Clock->SetAnimation(false);
    Clock->SetTime(EncodeTime(10, 20, 0, 0));
    int changes = 0;
    Clock->OnChange = [&](TObject *) { ++changes; };
    // x = 2 lies outside the face, which begins at 10. The direction from the centre still counts,
    // and straight left is 45.
    Click(2, 90); // the margin left of the face: minute 45
    EXPECT_EQ(Shown(), QStringLiteral("10:45:00"));
    // 70 pixels from the centre, within the radius of 80. The hour changes to 3 and not 15 because
    // the clock is in the morning half, and the minutes stay.
    Click(160, 90); // on the face at three o'clock
    EXPECT_EQ(Shown(), QStringLiteral("03:45:00"));
    EXPECT_EQ(changes, 2); // without animation each change is complete at once
    changes = 0;
    const TRect box = Clock->AMPMRect();
    Click(box.Left + 2, box.Top + 2);
    EXPECT_EQ(Shown(), QStringLiteral("15:45:00"));
    EXPECT_FALSE(Clock->AM());
    EXPECT_EQ(changes, 1);
    Clock->SetAuto(true);
    Click(2, 90);
    EXPECT_EQ(Shown().left(2), QStringLiteral("10")); // the system time, untouched by the click
}

TEST_F(Watch, AnimatedMinuteRunsInShrinkingStepsAndForwardThroughTheHour)
{
    Clock->SetAnimation(false);
    // Set with the animation off, so that the start time is in place at once and the later run has
    // a known distance.
    Clock->SetTime(EncodeTime(8, 5, 0, 0));
    Clock->SetAnimation(true);
    int changes = 0;
    Clock->OnChange = [&](TObject *) { ++changes; };
    std::vector<int> seen;
    Clock->SetMinute(50);
    // The limit of 100 steps ends the test with a failure instead of a hang if the animation never
    // finishes.
    while (Clock->Animating() && seen.size() < 100) {
        Steps.Advance(1);
        int h, m, s, ms;
        DecodeTime(Clock->Time(), h, m, s, ms);
        seen.push_back(m);
    }
    ASSERT_FALSE(seen.empty());
    // From 5 to 50 there are 45 minutes to go. 4.5 rounds to the even 4, so the first step lands
    // on 9; the steps shrink as the distance does.
    EXPECT_EQ(seen.front(), 9); // Round(45 / 10) = 4
    EXPECT_EQ(seen.back(), 50);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // OnChange fires once for the whole run, not for each step on the way.
    EXPECT_EQ(changes, 1);
    // The hand goes on from 50 through the full hour and not backwards, so the hour is carried
    // from 8 to 9.
    Clock->SetMinute(0);
    for (int i = 0; i < 100 && Clock->Animating(); ++i)
        Steps.Advance(1);
    EXPECT_EQ(Shown(), QStringLiteral("09:00:00"));
}

// The factor divides the remaining distance, so 0 would divide by zero and a negative one would
// send the hand away from its target. With either, the clock must still arrive within 50 ms of
// stepped time.
TEST_F(Watch, ZeroAnimationFactorStillArrives)
{
    Clock->SetAnimation(false);
    Clock->SetTime(EncodeTime(3, 10, 0, 0));
    Clock->SetAnimation(true);
    Clock->SetAnimationFactor(0);
    Clock->SetHour(9);
    for (int i = 0; i < 50 && Clock->Animating(); ++i)
        Steps.Advance(1);
    EXPECT_FALSE(Clock->Animating());
    EXPECT_EQ(Shown(), QStringLiteral("09:10:00"));
    Clock->SetAnimationFactor(-5);
    Clock->SetMinute(40);
    for (int i = 0; i < 50 && Clock->Animating(); ++i)
        Steps.Advance(1);
    EXPECT_EQ(Shown(), QStringLiteral("09:40:00"));
}

TEST_F(Watch, EmptyAndHugeClientsAreGuarded)
{
    Clock->SetBounds(0, 0, 0, 0);
    // Taking the margin of 10 from both sides of an empty client would give a negative width; it
    // has to stop at 0.
    EXPECT_EQ(Clock->FaceRect().Width(), 0);
    const int m = Clock->MinuteAtPoint(5, 5);
    // With no face to measure from, the exact minute does not matter, but it must be one that a
    // clock can have.
    EXPECT_TRUE(m >= 0 && m < 60);
    Clock->Repaint();
    Click(3, 3);
    Form->Hide(); // no 10,000-pixel window on the test screen
    Clock->SetBounds(0, 0, 10000, 10000);
    EXPECT_EQ(Clock->FaceRect(), TRect(10, 10, 9990, 9990));
    EXPECT_EQ(Clock->FaceRadius(), 4990);
    EXPECT_EQ(Clock->MinuteAtPoint(5000, 20), 0);
    Clock->SetAnimation(false);
    // 4000 pixels below the centre and so within the radius of 4990: a click on the face at six
    // o'clock.
    Click(5000, 9000);
    EXPECT_EQ(Shown(), QStringLiteral("06:00:00"));
}

TEST_F(Watch, MarksAndNumbersFollowTickMarks)
{
    // Draws the face on a white bitmap and counts the pixels that are clearly darker. The AM/PM
    // box and the border are switched off because they would add ink that has nothing to do with
    // marks or numbers.
    auto inked = [&](TTickMarks marks, bool numbers) {
        Clock->Appearance().TickMarks = marks;
        Clock->SetShowNumbers(numbers);
        Clock->SetShowAMPM(false);
        Clock->Appearance().BorderColor = clNone;
        TBitmap b;
        b.SetSize(180, 180);
        b.Canvas()->Brush()->SetColor(0xFFFFFF);
        b.Canvas()->FillRect(TRect(0, 0, 180, 180));
        Clock->DrawFace(*b.Canvas());
        int dark = 0;
        const QImage *img = b.Canvas()->Image();
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 180; ++x)
                dark += qGray(img->pixel(x, y)) < 200;
        return dark;
    };
    const int none = inked(tmNone, true), quarters = inked(tmQuartHours, false),
              quarterNumbers = inked(tmQuartHours, true), hours = inked(tmHours, true),
              all = inked(tmAll, true);
    // Numbers were asked for in this run too, so the zero shows that they are drawn only together
    // with their marks.
    EXPECT_EQ(none, 0);
    EXPECT_GT(quarterNumbers, quarters);
    EXPECT_GT(hours, quarters);
    EXPECT_GT(all, hours);
}

} // namespace

namespace {

// A preset is applied when the style changes. It starts from the defaults and then sets its own
// values, so changes made by hand are lost.
TEST_F(Watch, LookPresetsSetTheirValues)
{
    Clock->Appearance().HourMarkLength = 33;
    Clock->SetStyle(wsClassic); // already recorded: nothing happens
    EXPECT_EQ(Clock->Appearance().HourMarkLength, 33);
    // 40 and 60 belong to a radius of 80. The lengths are worked out from the clock's size when
    // the style is set, which is why the bounds are changed first in the last check.
    Clock->SetStyle(wsSuperNova);
    EXPECT_EQ(Clock->Appearance().HourMarkLength, 40);
    EXPECT_EQ(Clock->Appearance().MinuteMarkLength, 60);
    EXPECT_EQ(Clock->Appearance().BorderColor, clNone);
    EXPECT_FALSE(Clock->ShowAMPM());
    EXPECT_FALSE(Clock->ShowNumbers());
    Clock->SetStyle(wsSports);
    EXPECT_EQ(Clock->Appearance().CenterPointSize, 50);
    EXPECT_EQ(Clock->Appearance().HourMarkLength, 0); // reset to the defaults first
    Clock->SetStyle(wsGray);
    Clock->SetStyle(wsClassic);
    EXPECT_EQ(Clock->Appearance().HourMarkLength, 8);
    EXPECT_EQ(Clock->Appearance().HourPointerSize, 5);
    EXPECT_TRUE(Clock->ShowAMPM());
    // Mark lengths stay within a byte on a huge clock.
    Clock->SetBounds(0, 0, 10000, 10000);
    // The style is wsClassic at this point, so this counts as a change; setting the same style
    // twice would leave the old lengths.
    Clock->SetStyle(wsSuperNova);
    EXPECT_EQ(Clock->Appearance().MinuteMarkLength, 255);
}

TEST_F(Watch, ComponentStylesColourTheClock)
{
    Clock->Appearance().HourPointer = 0x123456;
    // The custom style keeps the colours that were set by hand, while the others replace them.
    Clock->SetComponentStyle(tsCustom);
    EXPECT_EQ(Clock->Appearance().HourPointer, TColor(0x123456));
    EXPECT_EQ(Clock->Appearance().CenterPointOuterBorderColor, clBlack);
    Clock->SetComponentStyle(tsOffice2010Silver);
    EXPECT_EQ(Clock->Appearance().HourPointerShadow, TColor(0xC0C0C0));
    EXPECT_EQ(Clock->Appearance().BackgroundColor, TColor(0xFFFFFF));
    // The bytes of a TColor run blue, green, red, the reverse of the web notation given beside it.
    EXPECT_EQ(Clock->Appearance().HourPointer, TColor(0xD2CDC8)); // #C8CDD2
    Clock->SetComponentStyle(tsWindows7);
    EXPECT_EQ(Clock->Appearance().MinutePointerShadow, TColor(0xFFFFFF));
    EXPECT_EQ(Clock->Appearance().BackgroundColorTo, TColor(0xFDF3EB)); // #EBF3FD
    Clock->SetComponentStyle(tsTerminal);
    EXPECT_EQ(Clock->Appearance().AMPMColor, clBtnFace);
}

} // namespace

namespace {

TEST_F(Watch, AMPMBoxSlidesOneFramePerPixelOnTheInjectedClock)
{
    Clock->SetAnimation(false);
    Clock->SetTime(EncodeTime(9, 10, 0, 0));
    Clock->SetAnimation(true);
    int changes = 0;
    Clock->OnChange = [&](TObject *) { ++changes; };
    const TRect box = Clock->AMPMRect();
    // The slide waits on the still clock inside the click itself. Its tick has moved on by 10 ms
    // per frame when Click returns, with no call to Steps.Advance.
    const qint64 before = Still.Tick;
    Click(box.Left + 3, box.Top + 3);
    EXPECT_EQ(Shown(), QStringLiteral("21:10:00"));
    EXPECT_FALSE(Clock->AM());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Clock->SlideFrames(), box.Height() - 2);
    EXPECT_EQ(Still.Tick - before, 10 * (box.Height() - 2));
    // A programmatic change follows the half of the day without sliding.
    Clock->SetTime(EncodeTime(8, 0, 0, 0));
    EXPECT_TRUE(Clock->AM());
    EXPECT_EQ(Clock->SlideFrames(), box.Height() - 2);
    // No box colour: nothing slides.
    Clock->Appearance().AMPMColor = clNone;
    // The click still switches the half of the day, from 8:00 to 20:00; just the slide is left
    // out, so the frame count stays as it was.
    Click(box.Left + 3, box.Top + 3);
    EXPECT_EQ(Clock->SlideFrames(), box.Height() - 2);
    EXPECT_EQ(Shown(), QStringLiteral("20:00:00"));
}

} // namespace

namespace {

TEST_F(Watch, AutomaticModeShowsTheSystemTimePlusTheOffset)
{
    // The first value turns the automatic mode on and the 30 is added in minutes. The injected
    // system time is 10:00, so the clock shows 10:30, written as 1030 in the check.
    Clock->SetSettings({true, true, 30});
    int h, m, s, ms;
    DecodeTime(Clock->CurrentTime(), h, m, s, ms);
    EXPECT_EQ(h * 100 + m, 1030);
    EXPECT_EQ(Steps.Active(), 1); // the refresh
    Clock->HandleKey(VK_PRIOR); // the user cannot set it
    DecodeTime(Clock->CurrentTime(), h, m, s, ms);
    EXPECT_EQ(h * 100 + m, 1030);
    // 61 seconds, a little over a minute, so the shown minute must have moved on by one.
    Steps.Advance(61000);
    DecodeTime(Clock->CurrentTime(), h, m, s, ms);
    EXPECT_EQ(h * 100 + m, 1031);
    Clock->SetSettings({false, true, 0});
    // Leaving the automatic mode must stop the refresh timer as well.
    EXPECT_EQ(Steps.Active(), 0);
}

} // namespace
