// The analog clock used with the real mouse through the X server: the
// minute hand is pressed, dragged round to a quarter to and let go in the
// margin beside the face, which sets the minute (with its animation on the
// real timers).

#include "support/real_display.h"
#include "support/time_editors_demo.h"

#include "controls/editors/clocks/analog_clock.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/form.h"

#include <QCursor>
#include <QTimer>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayClock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayClock, DraggingTheMinuteHandToTheMarginSetsTheMinute)
{
    // No world of fake services: the animation runs on the real timers.
    TTimeEditorsDemo demo = CreateTimeEditorsDemo();
    std::unique_ptr<TForm> owned(demo.Form);
    TLoomWatch *clock = demo.Clock;
    int changes = 0;
    clock->OnChange = [&changes](TObject *) { ++changes; };
    // A point of the face at a minute and a distance from the centre.
    auto at = [clock](double minute, double radii) {
        const TPoint c = clock->FaceCenter();
        const double t = minute * 6 * 3.14159265358979 / 180, r = clock->FaceRadius() * radii;
        const TPoint p = clock->ClientToScreen(TPoint(c.X + int(std::lround(std::sin(t) * r)),
                                                      c.Y - int(std::lround(std::cos(t) * r))));
        return QPoint(p.X, p.Y);
    };
    auto clockShows = [clock](int h, int m) {
        int hh, mm, ss, ms;
        DecodeTime(clock->Time(), hh, mm, ss, ms);
        return hh == h && mm == m && !clock->Animating();
    };

    auto pressed = std::make_shared<bool>(false), released = std::make_shared<bool>(false);
    clock->OnMouseDown = [pressed](TObject *, TMouseButton, TShiftState, int, int) { *pressed = true; };
    clock->OnMouseUp = [released](TObject *, TMouseButton, TShiftState, int, int) { *released = true; };
    // Let go straight left of the centre, outside the face: minute 45.
    auto margin = [clock] {
        const TPoint c = clock->ClientToScreen(TPoint(clock->FaceRect().Left - 5, clock->FaceCenter().Y));
        return QPoint(c.X, c.Y);
    };

    TRoad road;
    road.When(QStringLiteral("the clock on screen at 10:20"),
              [=] { return Exposed(demo.Form->Handle()) && clockShows(10, 20); })
        .Do([=] {
            Move_To(at(20, 0.6)); // on the minute hand
            Button_Down(1);
        })
        .When(QStringLiteral("the minute hand pressed"), [=] { return *pressed; })
        .Do([=] {
            Move_To(at(30, 0.8));
            Move_To(at(40, 0.95));
            Move_To(margin());
        })
        .When(QStringLiteral("the pointer in the margin"), [=] { return QCursor::pos() == margin(); })
        .Do([] { Button_Up(1); })
        .When(QStringLiteral("the minute hand ran to 10:45"),
              [=, &changes] { return *released && clockShows(10, 45) && changes == 1; })
        .Do([=] { demo.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(20000, demo.Form->Handle(), [form = demo.Form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(demo.Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " with "
                                            << FormatDateTime(QStringLiteral("hh:nn:ss"), clock->Time()).toStdString()
                                            << " after " << changes << " changes, released " << *released;
}

} // namespace
