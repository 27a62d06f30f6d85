// The time-picker drop-down: its mask and text, the parse of typed text, Up
// and Down on the part under the caret, and the clock in the pop-up.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/pickers/time_picker.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include <QDateTimeEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

class TimePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Picker = new TLoomTimePickerDropDown(Form);
        Picker->SetParent(Form);
        Picker->SetBounds(10, 10, 100, 21);
        Form->Show();
    }
    void TearDown() override { delete Form; }
    QString Stored() const
    {
        int h, m, s, ms;
        DecodeTime(Picker->Time(), h, m, s, ms);
        return QString::asprintf("%02d:%02d:%02d.%03d", h, m, s, ms);
    }

    FormatSettingsGuard Guard{TFormatSettings::Invariant()};
    TStillClock Clock;
    TStepTimers Steps{Clock};
    TForm *Form = nullptr;
    TLoomTimePickerDropDown *Picker = nullptr;
};

TEST_F(TimePicker, NewControlShowsMidnightUnderItsMask)
{
    EXPECT_EQ(Picker->Text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(Picker->EditMask(), QStringLiteral("!90:00:00;1; "));
    EXPECT_EQ(Picker->Time(), 0.0);
    EXPECT_FALSE(Picker->EditorEnabled());
    FormatSettings().TimeSeparator = u'.';
    TLoomTimePickerDropDown dotted(nullptr);
    EXPECT_EQ(dotted.Text(), QStringLiteral("00.00.00"));
    EXPECT_EQ(dotted.EditMask(), QStringLiteral("!90.00.00;1; "));
}

TEST_F(TimePicker, UpAndDownChangeThePartUnderTheCaret)
{
    const struct { int caret; WORD key; const char *text, *after; bool seconds; } cases[] = {
        {0, VK_UP, "12:34:56", "11:34:56", true},   {1, VK_UP, "12:34:56", "11:34:56", true},
        {2, VK_UP, "12:34:56", "11:34:56", true},   {3, VK_UP, "12:34:56", "12:33:56", true},
        {5, VK_UP, "12:34:56", "12:33:56", true},   {6, VK_UP, "12:34:56", "12:34:55", true},
        {8, VK_DOWN, "12:34:56", "12:34:57", true}, {0, VK_DOWN, "23:59:59", "00:59:59", true},
        {7, VK_UP, "10:20:00", "10:20:59", true},   {4, VK_DOWN, "10:59:00", "10:00:00", true},
        {0, VK_UP, "00:10:00", "23:10:00", true},   {5, VK_UP, "12:34", "12:33", false},
    };
    for (const auto &c : cases) {
        Picker->SetShowSeconds(c.seconds);
        Picker->SetPlainText(QString::fromLatin1(c.text));
        Picker->SetSelStart(c.caret);
        int changes = 0;
        Picker->OnTimeChange = [&](TObject *) { ++changes; };
        WORD key = c.key;
        Picker->Perform(WM_KEYDOWN, key, 0);
        EXPECT_EQ(Picker->Text().toStdString(), c.after) << c.text << " caret " << c.caret;
        EXPECT_EQ(changes, 1) << c.text;
        EXPECT_EQ(Picker->SelStart(), c.caret);
        Picker->OnTimeChange = nullptr;
    }
}

TEST_F(TimePicker, TextParsesBackAndBadTextKeepsTheTime)
{
    Picker->SetTime(EncodeTime(12, 34, 56, 789));
    EXPECT_EQ(Picker->Text(), QStringLiteral("12:34:56"));
    EXPECT_EQ(Stored(), QStringLiteral("12:34:56.000"));
    const char *bad[] = {"25:00:00", "12:61:00", "12:00:75", "1a:2b:3c", "12:34", "12-34-56", "12:34:56:7"};
    for (const char *t : bad) {
        EXPECT_NO_THROW(Picker->SetPlainText(QString::fromLatin1(t))) << t;
        EXPECT_EQ(Stored(), QStringLiteral("12:34:56.000")) << t;
    }
    Picker->SetPlainText(QStringLiteral(" 7:05:09")); // short of the mask's length: ignored
    EXPECT_EQ(Stored(), QStringLiteral("12:34:56.000"));
    Picker->SetPlainText(QStringLiteral("07: 5: 9")); // blanks inside read as zeros
    EXPECT_EQ(Stored(), QStringLiteral("07:05:09.000"));
}

TEST_F(TimePicker, SwitchingSecondsOffRewritesTextAndTime)
{
    Picker->SetTime(EncodeTime(12, 34, 56, 0));
    Picker->SetShowSeconds(false);
    EXPECT_EQ(Picker->Text(), QStringLiteral("12:34"));
    EXPECT_EQ(Picker->EditMask(), QStringLiteral("!90:00;1; "));
    EXPECT_EQ(Stored(), QStringLiteral("12:34:00.000"));
    Picker->SetShowSeconds(true);
    EXPECT_EQ(Picker->Text(), QStringLiteral("12:34:00"));
}

TEST_F(TimePicker, PopupClockIsAWorkingCopyTakenBackOnClose)
{
    Picker->SetTime(EncodeTime(23, 15, 0, 0));
    Picker->SetAnimation(false);
    Picker->WatchAppearance().HourMarkLength = 12;
    Picker->ShowDropDown();
    ASSERT_TRUE(Picker->DroppedDown());
    TLoomWatch *watch = Picker->Watch();
    EXPECT_EQ(watch->Appearance().HourMarkLength, 12);
    WORD key = VK_PRIOR; // Page Up on the pop-up: the clock wraps to 00:15
    Picker->DropDownForm()->OnKeyDown(Picker->DropDownForm(), key, TShiftState());
    EXPECT_EQ(Picker->Text(), QStringLiteral("00:15:00"));
    Picker->HideDropDown(true);
    EXPECT_EQ(Picker->Text(), QStringLiteral("00:15:00")); // the clock's change already reached the value
    watch->Appearance().HourMarkLength = 3;
    Picker->ShowDropDown();
    EXPECT_EQ(watch->Appearance().HourMarkLength, 12); // copied again at each opening
    watch->SetTime(EncodeTime(8, 0, 0, 0));            // a working change without OnChange
    Picker->HideDropDown(true);
    EXPECT_EQ(Picker->Text(), QStringLiteral("00:15:00"));
    EXPECT_EQ(Stored(), QStringLiteral("00:15:00.000"));
}

} // namespace

namespace {

TEST_F(TimePicker, PlatformTimePickerUnderTheClockFollowsIt)
{
    Picker->SetTime(EncodeTime(9, 5, 0, 0));
    Picker->SetAnimation(false);
    Picker->SetShowTimePicker(true);
    Picker->ShowDropDown();
    TLsgDateTimePicker *native = Picker->DateTimePicker();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->Visible());
    EXPECT_EQ(native->Widget()->time(), QTime(9, 5, 0));
    EXPECT_EQ(native->Widget()->displayFormat(), QStringLiteral("HH:mm:ss"));
    int changes = 0;
    Picker->OnTimeChange = [&](TObject *) { ++changes; };
    Picker->Watch()->HandleKey(VK_RIGHT); // the clock moves: the picker and the value follow
    EXPECT_EQ(native->Widget()->time(), QTime(9, 6, 0));
    EXPECT_EQ(Picker->Text(), QStringLiteral("09:06:00"));
    EXPECT_EQ(changes, 1);
    native->Widget()->setTime(QTime(14, 30, 0)); // the picker moves the clock only
    int h, m, s, ms;
    DecodeTime(Picker->Watch()->Time(), h, m, s, ms);
    EXPECT_EQ(h * 100 + m, 1430);
    EXPECT_EQ(Picker->Text(), QStringLiteral("09:06:00"));
    Picker->HideDropDown(false); // closing takes the clock's time
    EXPECT_EQ(Picker->Text(), QStringLiteral("14:30:00"));
    Picker->SetShowTimePicker(false);
    Picker->ShowDropDown();
    EXPECT_FALSE(native->Visible());
    Picker->HideDropDown(true);
}

} // namespace
