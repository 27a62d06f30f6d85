// The spin edit: steps of each kind (dates across month ends, times through
// midnight), ranges, the key filter, the button layout and looks, the text's
// alignment and the auto-repeat.

#include "dropdown_test_util.h"

#include "controls/editors/edits/spin_edit.h"

#include "platform/rtl/exceptions.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Dates here are day first with dots, and numbers use a comma for decimals and a dot for
// thousands. The "/" in ShortDateFormat stands for DateSeparator, so 31 January 2024 appears as
// "31.01.2024". The literal texts in the tests below depend on these settings.
TFormatSettings DayFirst()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.TimeSeparator = u':';
    s.LongTimeFormat = QStringLiteral("h:nn:ss");
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
}

class SpinEdit : public ::testing::Test
{
protected:
    // The form is passed to the spin edit as its owner, so TearDown deletes the form and never the
    // edit itself.
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Spin = new TLsgSpinEdit(Form);
        Spin->SetParent(Form);
        Spin->SetBounds(10, 10, 120, 21);
        Form->Show();
    }
    void TearDown() override { delete Form; }

    // A member, not a local of SetUp: it is built before SetUp creates the edit and destroyed
    // after TearDown has deleted it, so the settings hold for the edit's whole life.
    FormatSettingsGuard Guard{DayFirst()};
    TStillClock Clock;
    TForm *Form = nullptr;
    TLsgSpinEdit *Spin = nullptr;
};

// The caret picks the field that a step changes. In "31.01.2024" positions 0 and 1 belong to the
// day, 3 and 4 to the month, and 8 lies in the year. A month step keeps the day if it can and
// otherwise takes the last day of the new month, while a day step simply moves to the neighbouring
// date.
TEST_F(SpinEdit, DateStepsFollowTheCaretAcrossMonthEnds)
{
    const struct { const char *text; int caret, dir; const char *after; } cases[] = {
        {"31.01.2024", 4, +1, "29.02.2024"}, // month: the day clips to February's end
        {"31.03.2024", 3, -1, "29.02.2024"},
        {"31.01.2023", 4, +1, "28.02.2023"},
        {"31.12.2024", 4, +1, "31.01.2025"}, // the year carries
        {"31.01.2024", 0, +1, "01.02.2024"}, // day: +1 day carries into the month
        {"01.03.2024", 1, -1, "29.02.2024"},
        {"15.06.2024", 8, +1, "15.06.2025"}, // year
    };
    Spin->SetSpinType(sptDate);
    for (const auto &c : cases) {
        Spin->SetText(QString::fromLatin1(c.text));
        Spin->SetSelStart(c.caret);
        if (c.dir > 0)
            Spin->StepUp(false);
        else
            Spin->StepDown(false);
        EXPECT_EQ(Spin->Text(), QString::fromLatin1(c.after)) << c.text << " caret " << c.caret;
        EXPECT_EQ(Spin->SelStart(), c.caret) << "the caret stays in its field";
    }
    // 29 February into a year without one: the error, and the value stays.
    Spin->SetText(QStringLiteral("29.02.2024"));
    // A year step does not clip the day as a month step does: 29.02.2025 does not exist, so the
    // step raises instead of giving 28.02.2025.
    Spin->SetSelStart(8);
    EXPECT_THROW(Spin->StepUp(false), EConvertError);
    EXPECT_EQ(Spin->Text(), QStringLiteral("29.02.2024"));
    // Month first: the first field is the month.
    TFormatSettings us = DayFirst();
    us.ShortDateFormat = QStringLiteral("mm/dd/yyyy");
    // This second guard stays in force to the end of the test, so the invalid texts further down
    // are read month first as well: "31.02.2024" fails on month 31 and "00.01.2024" on month 0.
    // The separator is still the dot, since us is a copy of DayFirst() with another field order.
    FormatSettingsGuard g(us);
    Spin->SetText(QStringLiteral("01.31.2024"));
    Spin->SetSelStart(0);
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Text(), QStringLiteral("02.29.2024"));
    // Texts that are no date read as the lower bound.
    for (const char *bad : {"31.02.2024", "00.01.2024", "01.01.0000", "garbage"}) {
        Spin->SetText(QString::fromLatin1(bad));
        EXPECT_EQ(Spin->DateValue(), Spin->MinDateValue) << bad;
    }
    Spin->SetText(QStringLiteral("0"));
    // Date values count days, so 5.0 / 86400 is five seconds. It allows for the time that passes
    // between the edit's reading of the clock and this one.
    EXPECT_NEAR(Spin->DateValue(), Now(), 5.0 / 86400) << "\"0\" is today, now";
}

// The two dates are themselves valid values; it is the step beyond them that must raise. Each end
// is tried with the caret in the day, the month and the year, because each field reaches the end
// by its own arithmetic.
TEST_F(SpinEdit, StepsPastTheCalendarsEndsRaiseAndKeepTheValue)
{
    Spin->SetSpinType(sptDate);
    const struct { const char *text; int caret, dir; } cases[] = {
        {"01.01.0001", 0, -1}, {"01.01.0001", 4, -1}, {"01.01.0001", 8, -1},
        {"31.12.9999", 0, +1}, {"31.12.9999", 4, +1}, {"31.12.9999", 8, +1},
    };
    for (const auto &c : cases) {
        Spin->SetText(QString::fromLatin1(c.text));
        Spin->SetSelStart(c.caret);
        EXPECT_THROW(c.dir > 0 ? Spin->StepUp(false) : Spin->StepDown(false), EConvertError) << c.text << " " << c.caret;
        // The text is compared after the exception, so a step that fails must not leave a
        // half-changed date behind.
        EXPECT_EQ(Spin->Text(), QString::fromLatin1(c.text));
    }
}

// The caret picks hours or minutes by its side of the colon. A minute step carries into the hour
// (12:59 gives 13:00), and both fields wrap at midnight instead of raising: one minute below 0:00
// is 23:59. The caret is not compared here, as the hour can grow from one digit to two, as in 0:30
// to 23:30.
TEST_F(SpinEdit, TimeStepsWrapThroughMidnight)
{
    Spin->SetShowSeconds(false);
    Spin->SetSpinType(sptTime);
    const struct { const char *text; int caret, dir; const char *after; } cases[] = {
        {"0:30", 0, -1, "23:30"},  {"23:30", 1, +1, "0:30"}, {"0:30", 3, +1, "0:31"},
        {"0:00", 3, -1, "23:59"},  {"12:59", 4, +1, "13:00"},
    };
    for (const auto &c : cases) {
        Spin->SetText(QString::fromLatin1(c.text));
        Spin->SetSelStart(c.caret);
        if (c.dir > 0)
            Spin->StepUp(false);
        else
            Spin->StepDown(false);
        EXPECT_EQ(Spin->Text(), QString::fromLatin1(c.after)) << c.text << " caret " << c.caret;
    }
    Spin->SetShowSeconds(true);
    // The step size is added to the whole time, not just to the field: 50 + 15 = 65 seconds, which
    // is one minute and five seconds, so 10:00:50 becomes 10:01:05.
    Spin->IncrementSeconds = 15;
    Spin->SetText(QStringLiteral("10:00:50"));
    Spin->SetSelStart(7);
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Text(), QStringLiteral("10:01:05"));
    Spin->IncrementHours = 24;
    Spin->SetSelStart(0);
    EXPECT_THROW(Spin->StepUp(false), EConvertError) << "a whole day is no step";
    Spin->SetText(QStringLiteral("25:00"));
    EXPECT_DOUBLE_EQ(Spin->TimeValue(), 0) << "no time reads as 0";
}

// The stages build on one another: bounds, type and text set in one are still in force in the
// next, so moving a line changes what the later checks see.
TEST_F(SpinEdit, NumbersAndRanges)
{
    Spin->SetValue(100);
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Value(), 100) << "0..100 stops at the top";
    // MinValue is still 0, so both bounds are now 0. That switches the limit off rather than
    // pinning the value to 0.
    Spin->MaxValue = 0;
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Value(), 101) << "equal bounds: no limit";
    Spin->SetText(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(Spin->Value(), 0) << "past the integer range: the lower bound";
    Spin->MinValue = 5;
    Spin->MaxValue = 50;
    // The float bound is set to 1 and the integer bound to 5 so that the result tells which of
    // them was used for the unreadable text.
    Spin->MinFloatValue = 1;
    Spin->SetText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(Spin->FloatValue(), 5) << "the integer lower bound, as the float reading always gave";
    Spin->SetSpinType(sptFloat);
    Spin->SetPrecision(2);
    // 2.5 lies below the integer MinValue of 5 and is still taken: a float edit is held to the
    // float range, not to the integer one.
    Spin->SetFloatValue(2.5);
    EXPECT_EQ(Spin->Text(), QStringLiteral("2,50"));
    // The argument chooses the step size. With true the float value moves by 1 (2,50 to 3,50),
    // with false by a tenth (3,50 to 3,40).
    Spin->StepUp(true);
    EXPECT_EQ(Spin->Text(), QStringLiteral("3,50"));
    Spin->StepDown(false);
    EXPECT_EQ(Spin->Text(), QStringLiteral("3,40"));
    // NaN compares false with any bound, so clamping alone would not catch it; the call has to
    // leave the text as it was.
    Spin->SetFloatValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Spin->Text(), QStringLiteral("3,40"));
    Spin->SetFloatValue(1e308);
    EXPECT_EQ(Spin->Text(), QStringLiteral("100,00")) << "clamped to the float range";
    Spin->SetReadOnly(true);
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Text(), QStringLiteral("100,00"));
}

// Most checks call SpinIsValidChar directly with a hand-made context, which needs no control. The
// last ones type into the real edit to show that it obeys the filter.
TEST_F(SpinEdit, TheKeyFilter)
{
    struct Case {
        TLsgSpinType type;
        const char *text;
        int selStart, selLength, precision;
        char16_t key;
        bool kept;
    };
    // A minus is kept at the start only, and over an existing one only when that is selected.
    // "1,23" with precision 2 refuses a further digit at the end but takes one over a selected
    // decimal. The dot is refused in a float because it is the thousand separator here, and a time
    // takes no third colon.
    const Case cases[] = {
        {sptNormal, "12", 2, 0, 0, u'3', true},   {sptNormal, "12", 1, 0, 0, u'-', false},
        {sptNormal, "12", 0, 0, 0, u'-', true},   {sptNormal, "-12", 0, 0, 0, u'-', false},
        {sptNormal, "-12", 0, 1, 0, u'-', true},  {sptNormal, "12", 2, 0, 0, u'a', false},
        {sptNormal, "12", 2, 0, 0, u',', false},  {sptFloat, "1,23", 4, 0, 2, u'4', false},
        {sptFloat, "1,23", 3, 1, 2, u'4', true},  {sptFloat, "1,2", 3, 0, 2, u',', false},
        {sptFloat, "1", 1, 0, 2, u'.', false},    {sptTime, "1:2:3", 5, 0, 0, u':', false},
        {sptTime, "1:2", 3, 0, 0, u':', true},    {sptDate, "1.2", 3, 0, 0, u'.', true},
        {sptNormal, "1", 1, 0, 0, u'\r', false},  {sptNormal, "1", 1, 0, 0, u'\b', true},
        {sptNormal, "1", 1, 0, 0, u'\x0663', true},
    };
    for (const Case &c : cases) {
        TSpinKeyContext k;
        k.SpinType = c.type;
        k.Text = QString::fromLatin1(c.text);
        k.SelStart = c.selStart;
        k.SelLength = c.selLength;
        k.Precision = c.precision;
        EXPECT_EQ(SpinIsValidChar(QChar(c.key), k, FormatSettings()), c.kept)
            << int(c.type) << " " << c.text << " + " << int(c.key);
    }
    // With EditorEnabled off even Backspace is refused, although the table above shows it kept in
    // an enabled editor.
    TSpinKeyContext off;
    off.EditorEnabled = false;
    EXPECT_FALSE(SpinIsValidChar(u'1', off, FormatSettings()));
    EXPECT_FALSE(SpinIsValidChar(QChar(8), off, FormatSettings()));
    // Through the keyboard: a refused key changes nothing.
    Spin->SetText(QStringLiteral("12"));
    Spin->SetSelStart(2);
    TypeText(Spin, QStringLiteral("a3"));
    EXPECT_EQ(Spin->Text(), QStringLiteral("123"));
    // Typing does not clamp, so 123 could stand above the top of 100. The step does: 123 + 1 is
    // over the limit and ends at 100.
    Press(Spin, VK_UP);
    EXPECT_EQ(Spin->Text(), QStringLiteral("100")) << "Up steps (clamped to 100)";
}

TEST_F(SpinEdit, ButtonLayout)
{
    // TRect's right and bottom edges are exclusive, so Up takes rows 0 to 9 and Down begins on row
    // 9. The vertical pair comes out 15 wide although 10 was passed in.
    TSpinButtonLayout v = SpinButtonLayout(spVertical, 10, 21);
    EXPECT_EQ(v.Width, 15);
    EXPECT_EQ(v.Up, TRect(0, 0, 15, 10));
    EXPECT_EQ(v.Down, TRect(0, 9, 15, 21));
    TSpinButtonLayout h = SpinButtonLayout(spHorizontal, 10, 21);
    EXPECT_EQ(h.Width, 20);
    EXPECT_EQ(h.Down, TRect(0, 0, 10, 21));
    EXPECT_EQ(h.Up, TRect(11, 0, 21, 21));
    Spin->SetDirection(spHorizontal);
    EXPECT_GE(Spin->Button()->Width(), 20);
    EXPECT_EQ(Spin->Button()->UpButton()->ButtonDirection(), bdRight);
    EXPECT_EQ(Spin->Button()->DownButton()->ButtonDirection(), bdLeft);
}

TEST_F(SpinEdit, ColouredButtons)
{
    TLsgSpinButton *pair = Spin->Button();
    // TColor holds blue in the high byte and red in the low one, so 0x00FFFF is red plus green and
    // 0xFF0000 is blue.
    pair->ButtonColor = 0x00FFFF;     // yellow
    pair->ButtonColorDown = 0xFF0000; // blue
    TLoomTimerSpeedButton *up = pair->UpButton();
    auto face = [up] { return QColor(up->Handle()->grab().toImage().pixel(1, 1)); };
    EXPECT_EQ(face(), QColor(255, 255, 0));
    // Must exist before the press, because holding the button starts the auto-repeat, which is
    // then driven by these timers and not by real time.
    TStepTimers timers(Clock);
    up->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_EQ(face(), QColor(0, 0, 255)) << "pressed";
    up->Perform(WM_LBUTTONUP, 0, MAKELPARAM(-20, 2));
    EXPECT_EQ(face(), QColor(255, 255, 0));
}

TEST_F(SpinEdit, FlatAndTransparentButtons)
{
    auto pixel = [](TLoomTimerSpeedButton *b, int x, int y) {
        return QColor(b->Handle()->grab().toImage().pixel(x, y));
    };
    const QColor face = TColorToQColor(clBtnFace), light = TColorToQColor(clBtnHighlight);
    // If the system colours for face and highlight were equal, the checks below could not tell a
    // raised edge from a flat one, so the test stops here.
    ASSERT_NE(face, light);
    EXPECT_EQ(pixel(Spin->Button()->UpButton(), 0, 0), light) << "raised edge";
    Spin->SetSpinFlat(true);
    EXPECT_TRUE(Spin->SpinFlat());
    EXPECT_EQ(pixel(Spin->Button()->UpButton(), 0, 0), face);
    EXPECT_EQ(pixel(Spin->Button()->DownButton(), 0, 0), face);
    // A change of direction makes new buttons. They are therefore fetched again through
    // Spin->Button() after each change, and a pointer kept from before must not be used.
    Spin->SetDirection(spHorizontal);
    EXPECT_EQ(pixel(Spin->Button()->UpButton(), 0, 0), face) << "new buttons of a new direction stay flat";
    Spin->SetSpinFlat(false);
    Spin->SetColor(0x00FFFF); // yellow
    Spin->SetSpinTransparent(true);
    EXPECT_TRUE(Spin->SpinTransparent());
    for (TLoomTimerSpeedButton *b : {Spin->Button()->UpButton(), Spin->Button()->DownButton()}) {
        EXPECT_EQ(pixel(b, 0, 0), QColor(255, 255, 0)) << "the edit shows through, without an edge";
        EXPECT_EQ(pixel(b, 1, b->Height() - 2), QColor(255, 255, 0));
    }
    Spin->SetDirection(spVertical);
    EXPECT_EQ(pixel(Spin->Button()->UpButton(), 0, 0), QColor(255, 255, 0));
}

TEST_F(SpinEdit, EditAlignPlacesTheText)
{
    Spin->SetBounds(10, 10, 160, 21);
    Spin->SetValue(7);
    // The leftmost column of the edit's text area that holds a dark pixel.
    auto firstInk = [this] {
        const QImage img = Spin->Widget()->grab().toImage();
        // Stops short of the buttons so that their dark arrows are not taken for text; the loops
        // also skip a two-pixel border.
        const int right = Spin->Width() - Spin->Button()->Width() - 4;
        for (int x = 2; x < right; ++x)
            for (int y = 2; y < img.height() - 2; ++y)
                if (qGray(img.pixel(x, y)) < 100)
                    return x;
        // No ink found. ASSERT_GE on the left result catches this before the other positions are
        // compared with it.
        return -1;
    };
    EXPECT_EQ(Spin->EditAlign(), eaLeft);
    const int left = firstInk();
    Spin->SetEditAlign(eaRight);
    const int right = firstInk();
    Spin->SetEditAlign(eaCenter);
    const int centre = firstInk();
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 10);
    EXPECT_GT(right, 100) << "right-aligned ends at the buttons";
    EXPECT_GT(centre, left + 30);
    EXPECT_LT(centre, right - 30);
    Spin->StepUp(false);
    EXPECT_EQ(Spin->Text(), QStringLiteral("8"));
    EXPECT_GT(firstInk(), left + 30) << "stepping keeps the alignment";
}

// Pressing alone does not step. The value first moves after 400 ms, then every 100 ms, and a
// release over the button adds one more click: 5 repeats and the release give 6.
TEST_F(SpinEdit, AutoRepeatOnTheTimerService)
{
    TStepTimers timers(Clock);
    TLoomTimerSpeedButton *up = Spin->Button()->UpButton();
    Spin->MaxValue = 0; // no limit
    up->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    timers.Advance(399);
    EXPECT_EQ(Spin->Value(), 0);
    timers.Advance(1);
    EXPECT_EQ(Spin->Value(), 1) << "the first repeat after 400 ms";
    timers.Advance(99);
    EXPECT_EQ(Spin->Value(), 1);
    timers.Advance(1);
    EXPECT_EQ(Spin->Value(), 2) << "then every 100 ms";
    timers.Advance(300);
    EXPECT_EQ(Spin->Value(), 5);
    up->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Spin->Value(), 6) << "the release over the button clicks once more";
    // The release must also stop the repeat timer, otherwise the next 1000 ms would add further
    // steps.
    EXPECT_EQ(timers.Active(), 0);
    timers.Advance(1000);
    EXPECT_EQ(Spin->Value(), 6);
    // Released outside: no click.
    TLoomTimerSpeedButton *down = Spin->Button()->DownButton();
    down->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    down->Perform(WM_LBUTTONUP, 0, MAKELPARAM(-20, 2));
    EXPECT_EQ(Spin->Value(), 6);
}

} // namespace
