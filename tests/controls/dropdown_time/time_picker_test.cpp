// The time-picker drop-down: its mask and text, the parse of typed text, Up
// and Down on the part under the caret, and the clock in the pop-up.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/dropdown/edit_mask.h"
#include "controls/editors/pickers/time_picker.h"
#include "platform/ui/extctrls.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"

#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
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

// The mask's own rules, place by place: digits overwrite digit places from
// the caret on, literals are passed over, anything else is refused, and
// Backspace and Delete blank places instead of removing them.
TEST(EditMaskTyping, PlacesTakeOnlyWhatTheMaskAllows)
{
    const TEditMask mask(QStringLiteral("!90:00:00;1; "));
    EXPECT_EQ(mask.Length(), 8);
    EXPECT_EQ(mask.Blank(), u' ');
    EXPECT_EQ(mask.Fit(QStringLiteral("12")), QStringLiteral("12:  :  "));
    struct TCase
    {
        const char *Before;
        int Caret, Sel;
        char Typed; // '\b' Backspace, '\x7f' Delete
        bool Taken;
        const char *After;
        int CaretAfter;
    };
    const TCase cases[] = {
        {"12:34:56", 0, 0, '0', true, "02:34:56", 1},
        {"12:34:56", 1, 0, '7', true, "17:34:56", 3},  // past the separator
        {"12:34:56", 2, 0, '5', true, "12:54:56", 4},  // the caret on a literal: the next place
        {"12:34:56", 2, 0, ':', true, "12:34:56", 3},  // the literal itself moves past it
        {"12:34:56", 0, 0, 'a', false, "12:34:56", 0},
        {"12:34:56", 0, 0, '-', false, "12:34:56", 0},
        {"12:34:56", 3, 0, ' ', false, "12:34:56", 3},
        {"12:34:56", 8, 0, '1', false, "12:34:56", 8}, // no place left
        {"12:34:56", 0, 8, '9', true, "9 :  :  ", 1},  // the selection is blanked first
        {"12:34:56", 3, 0, '\b', true, "1 :34:56", 1},
        {"12:34:56", 0, 0, '\b', true, "12:34:56", 0},
        {"12:34:56", 3, 2, '\b', true, "12:  :56", 3},
        {"12:34:56", 4, 0, '\x7f', true, "12:3 :56", 4},
        {"12:34:56", 2, 4, '\x7f', true, "12:  :56", 2},
    };
    for (const TCase &c : cases) {
        QString text = QString::fromLatin1(c.Before);
        int caret = c.Caret;
        bool taken = true;
        if (c.Typed == '\b')
            mask.Backspace(text, caret, c.Sel);
        else if (c.Typed == '\x7f')
            mask.Delete(text, caret, c.Sel);
        else
            taken = mask.Type(text, caret, c.Sel, QChar(c.Typed));
        const std::string label = std::string(c.Before) + " caret " + std::to_string(c.Caret) + " '" + c.Typed + "'";
        EXPECT_EQ(taken, c.Taken) << label;
        EXPECT_EQ(text.toStdString(), c.After) << label;
        EXPECT_EQ(caret, c.CaretAfter) << label;
    }
    // The other picture characters and escaped literals.
    const TEditMask other(QStringLiteral(">LL\\-#A;0;_"));
    EXPECT_EQ(other.Length(), 5);
    EXPECT_EQ(other.Fit(QString()), QStringLiteral("__-__"));
    EXPECT_TRUE(other.Accepts(0, u'x'));
    EXPECT_FALSE(other.Accepts(0, u'1'));
    EXPECT_FALSE(other.IsSlot(2));
    EXPECT_TRUE(other.Accepts(3, u'-'));
    EXPECT_TRUE(other.Accepts(4, u'7'));
    EXPECT_FALSE(other.Accepts(4, u'%'));
}

// Typing is off until EditorEnabled; then the mask rules what is typed into
// the edit, and the time follows the text when it reads as a time.
TEST_F(TimePicker, TypingWithTheEditorEnabledFollowsTheMask)
{
    Picker->SetTime(EncodeTime(12, 34, 56, 0));
    Picker->SetSelStart(0);
    Type(Picker, u'7');
    EXPECT_EQ(Picker->Text(), QStringLiteral("12:34:56")) << "typing is off";

    Picker->SetEditorEnabled(true);
    Picker->SetSelStart(0);
    Picker->SetSelLength(0);
    TypeText(Picker, QStringLiteral("0"));
    EXPECT_EQ(Picker->Text(), QStringLiteral("02:34:56"));
    TypeText(Picker, QStringLiteral("7"));
    EXPECT_EQ(Picker->Text(), QStringLiteral("07:34:56"));
    EXPECT_EQ(Picker->SelStart(), 3) << "past the separator";
    EXPECT_EQ(Stored(), QStringLiteral("07:34:56.000"));
    // Letters, signs and blanks are refused: text and time stay.
    for (QChar c : QStringLiteral("x-+ ;/")) {
        Type(Picker, c);
        EXPECT_EQ(Picker->Text(), QStringLiteral("07:34:56")) << QString(c).toStdString();
    }
    EXPECT_EQ(Picker->SelStart(), 3);
    TypeText(Picker, QStringLiteral("1509"));
    EXPECT_EQ(Picker->Text(), QStringLiteral("07:15:09"));
    EXPECT_EQ(Stored(), QStringLiteral("07:15:09.000"));
    TypeText(Picker, QStringLiteral("1"));
    EXPECT_EQ(Picker->Text(), QStringLiteral("07:15:09")) << "no place after the last";

    // Backspace and Delete blank places; the separators stay.
    Picker->SetSelStart(3);
    Type(Picker, QChar(u'\b'), VK_BACK);
    EXPECT_EQ(Picker->Text(), QStringLiteral("0 :15:09"));
    EXPECT_EQ(Stored(), QStringLiteral("00:15:09.000")) << "a blank reads as a zero";
    Picker->SetSelStart(3);
    Picker->SetSelLength(2);
    Press(Picker, VK_DELETE);
    EXPECT_EQ(Picker->Text(), QStringLiteral("0 :  :09"));

    // A paste is typed as far as the mask takes it.
    QGuiApplication::clipboard()->setText(QStringLiteral("2359x12"));
    Picker->SetSelStart(0);
    Picker->SetSelLength(0);
    Picker->PasteFromClipboard();
    EXPECT_EQ(Picker->Text(), QStringLiteral("23:59:09"));
    EXPECT_EQ(Stored(), QStringLiteral("23:59:09.000"));

    // Read-only: nothing is typed.
    Picker->SetReadOnly(true);
    Picker->SetSelStart(0);
    Type(Picker, u'1');
    EXPECT_EQ(Picker->Text(), QStringLiteral("23:59:09"));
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

namespace {

// The pop-up holds a panel of 170 x 170 for the clock, and below it the
// platform time picker where that is shown: the clock keeps its 170 x 170
// and the panel grows by the picker's height; the pop-up is the panel in its
// border. The same at every opening, whichever state came before, with and
// without seconds.
TEST_F(TimePicker, ThePopUpIsTheClocksPanelAndThePickerBelowIt)
{
    Picker->SetAnimation(false);
    const struct
    {
        bool TimePicker, Seconds;
    } states[] = {{false, true}, {true, true}, {true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto &s : states) {
        SCOPED_TRACE(testing::Message() << "picker " << s.TimePicker << ", seconds " << s.Seconds);
        Picker->SetShowTimePicker(s.TimePicker);
        Picker->SetShowSeconds(s.Seconds);
        Picker->ShowDropDown();
        ASSERT_TRUE(Picker->DroppedDown());
        const int picker = s.TimePicker ? Picker->DateTimePicker()->Height() : 0;
        if (s.TimePicker) {
            EXPECT_GT(picker, 0);
            EXPECT_TRUE(Picker->DateTimePicker()->Visible());
            EXPECT_EQ(Picker->DateTimePicker()->Width(), 170);
            EXPECT_EQ(Picker->DateTimePicker()->Top(), 170) << "under the clock";
        }
        EXPECT_EQ(Picker->PanelCtrl()->Width(), 170);
        EXPECT_EQ(Picker->PanelCtrl()->Height(), 170 + picker);
        EXPECT_EQ(Picker->Watch()->Width(), 170);
        EXPECT_EQ(Picker->Watch()->Height(), 170);
        const int border = Picker->DropDownBorderWidth();
        EXPECT_EQ(Picker->DropDownForm()->Width(), 170 + 2 * border);
        EXPECT_EQ(Picker->DropDownForm()->Height(), 170 + picker + 2 * border);
        Picker->HideDropDown(true);
    }
}

} // namespace
