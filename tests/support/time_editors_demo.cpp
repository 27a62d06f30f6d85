/*
 * Builds a form of time and number editors holding fixed values, so each run starts from the same
 * state. A template places the captioned rows on the left, and the clock is set up by hand. The
 * track bar, memo and date picker are not in the returned struct.
 */
#include "support/time_editors_demo.h"

#include "support/dropdown_demo.h"
#include "controls/editors/clocks/analog_clock.h"
#include "controls/editors/calculator/calculator.h"
#include "controls/editors/pickers/date_time_picker.h"
#include "controls/editors/edits/memo_dropdown.h"
#include "controls/editors/pickers/time_picker.h"
#include "controls/editors/pickers/track_bar_dropdown.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

namespace {

// Rows share the left edge at 110 and the height of 21; the callers step `top` by 30, which leaves
// 9 pixels between editors.
template <class T> T *Place(TForm *form, const char *caption, int top, int width = 160)
{
    auto *c = new T(form);
    c->SetParent(form);
    c->SetBounds(110, top, width, 21);
    DemoCaption(form, caption, top, 100);
    return c;
}

} // namespace

TTimeEditorsDemo CreateTimeEditorsDemo()
{
    TTimeEditorsDemo demo;
    TForm *form = CreateNewForm<TForm>(nullptr);
    demo.Form = form;
    form->SetBorderStyle(bsSingle);
    form->SetPosition(poScreenCenter);
    form->SetText(QStringLiteral("Time and number editors"));
    form->SetClientWidth(480);
    form->SetClientHeight(220);

    demo.Calculator = Place<TLoomCalculatorDropdown>(form, "Amount", 12);
    demo.Calculator->SetText(QStringLiteral("125"));

    demo.TimePicker = Place<TLoomTimePickerDropDown>(form, "Start time", 42, 100);
    demo.TimePicker->SetTime(EncodeTime(7, 30, 0, 0));

    auto *track = Place<TLoomTrackBarDropDown>(form, "Level", 72, 100);
    track->SetPosition(4);

    auto *memo = Place<TLoomMemoDropDown>(form, "Notes", 102);
    memo->SetEditorEnabled(false);
    TStringList lines;
    lines.SetText(QStringLiteral("Check the meters\nCall the service"));
    memo->SetMemoText(lines);

    auto *when = Place<TLoomDateTimePicker>(form, "Next reading", 132, 200);
    // A date-time counts days, so the added 0.75 is three quarters of a day: 15 June 2024, 18:00.
    when->SetDateTime(EncodeDate(2024, 6, 15) + 0.75);

    demo.Clock = new TLoomWatch(form);
    demo.Clock->SetParent(form);
    demo.Clock->SetBounds(290, 10, 180, 180);
    // Animation is off only while the time is set, so the clock starts at 10:20 without moving
    // there.
    demo.Clock->SetAnimation(false);
    demo.Clock->SetTime(EncodeTime(10, 20, 0, 0));
    demo.Clock->SetAnimation(true);
    return demo;
}

TForm *CreateTimeEditorsDemoForm() { return CreateTimeEditorsDemo().Form; }
