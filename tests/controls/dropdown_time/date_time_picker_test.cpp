// The date and time picker: the value split over the picker and its time
// part, whole seconds, the time part's life with the kind and the check box,
// and AutoTab moving on after a digit that changed a field.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/pickers/date_time_picker.h"

#include "platform/rtl/datetime.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Opens the steps a typed digit runs, to drive them one by one.
class TProbePicker : public TLoomDateTimePicker
{
public:
    using TLoomDateTimePicker::BeginDigit;
    using TLoomDateTimePicker::TLoomDateTimePicker;
};

class DateTimePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Picker = new TProbePicker(Form);
        Picker->SetParent(Form);
        Picker->SetBounds(10, 10, 220, 21);
        Form->Show();
        Form->Handle()->activateWindow();
        QApplication::processEvents();
        Picker->SetFocus();
    }
    void TearDown() override { delete Form; }
    static QString Clock(TDateTime t)
    {
        int h, m, s, ms;
        DecodeTime(t - std::floor(t), h, m, s, ms);
        return QString::asprintf("%02d:%02d:%02d.%03d", h, m, s, ms);
    }

    TStillClock Still;
    TForm *Form = nullptr;
    TProbePicker *Picker = nullptr;
};

TEST_F(DateTimePicker, ValueIsTheDateOfThePickerAndTheTimeOfTheTimePart)
{
    const TDateTime d = EncodeDate(2024, 6, 15);
    Picker->SetDateTime(d + 0.75);
    ASSERT_NE(Picker->TimePart(), nullptr);
    EXPECT_EQ(Picker->TimePart()->Widget()->time(), QTime(18, 0, 0));
    EXPECT_EQ(Picker->Widget()->date(), QDate(2024, 6, 15));
    EXPECT_DOUBLE_EQ(Picker->DateTime(), d + 0.75);
    EXPECT_EQ(Clock(Picker->LoomTime()), QStringLiteral("18:00:00.000"));
    EXPECT_DOUBLE_EQ(Picker->LoomDate(), d);
    // Milliseconds are dropped in both parts.
    Picker->SetDateTime(d + EncodeTime(12, 0, 0, 789));
    EXPECT_EQ(Clock(Picker->DateTime()), QStringLiteral("12:00:00.000"));
    EXPECT_EQ(Picker->TimePart()->Widget()->time(), QTime(12, 0, 0));
    // A new date keeps the time; the time part's own change reaches the value.
    Picker->SetLoomDate(EncodeDate(2025, 1, 2) + 0.3);
    EXPECT_DOUBLE_EQ(Picker->DateTime(), EncodeDate(2025, 1, 2) + 0.5);
    Picker->TimePart()->Widget()->setTime(QTime(7, 30, 0));
    EXPECT_EQ(Clock(Picker->DateTime()), QStringLiteral("07:30:00.000"));
}

TEST_F(DateTimePicker, TimePartLivesOnlyForDateAndTime)
{
    ASSERT_NE(Picker->TimePart(), nullptr);
    EXPECT_TRUE(Picker->TimePart()->Visible());
    EXPECT_GT(Picker->TimePart()->Left(), 0);
    EXPECT_LE(Picker->TimePart()->Left() + Picker->TimePart()->Width(), Picker->Width());
    Picker->SetLoomKind(dkDate);
    EXPECT_EQ(Picker->TimePart(), nullptr);
    Picker->SetLoomKind(dkTime);
    EXPECT_EQ(Picker->TimePart(), nullptr);
    Picker->SetTimeFormat(QStringLiteral("HH:mm"));
    EXPECT_EQ(Picker->Widget()->displayFormat(), QStringLiteral("HH:mm"));
    Picker->SetLoomKind(dkDateTime);
    ASSERT_NE(Picker->TimePart(), nullptr);
    Picker->SetShowCheckbox(true);
    Picker->SetChecked(false);
    EXPECT_FALSE(Picker->TimePart()->Enabled());
    Picker->SetChecked(true);
    EXPECT_TRUE(Picker->TimePart()->Enabled());
    Picker->SetEnabled(false);
    EXPECT_FALSE(Picker->TimePart()->Enabled());
}

TEST_F(DateTimePicker, AutoTabMovesOnAfterTheChangedField)
{
    Picker->SetFormat(QStringLiteral("dd.MM.yyyy"));
    Picker->SetAutoTab(true);
    Picker->SetDateTime(EncodeDate(2024, 6, 15) + 0.5);
    QDateTimeEdit *w = Picker->Widget();
    // A change of the day moves on to the month.
    w->setCurrentSectionIndex(0);
    Picker->BeginDigit();
    w->setDate(QDate(2024, 6, 12));
    Picker->ShiftFocus();
    EXPECT_EQ(w->currentSectionIndex(), 1);
    // A change of the year, the format's last field, focuses the time part.
    w->setCurrentSectionIndex(2);
    Picker->BeginDigit();
    w->setDate(QDate(2025, 6, 12));
    Picker->ShiftFocus();
    EXPECT_TRUE(Picker->TimePart()->CanFocus());
    QApplication::processEvents();
    EXPECT_TRUE(Picker->TimePart()->Focused());
    // Nothing changed: nothing moves.
    Picker->SetFocus();
    w->setCurrentSectionIndex(0);
    Picker->BeginDigit();
    Picker->ShiftFocus();
    EXPECT_EQ(w->currentSectionIndex(), 0);
    // A digit typed on the picker runs the same steps.
    Picker->SetFocus();
    w->setSelectedSection(QDateTimeEdit::DaySection);
    Type(Picker, u'4'); // no day of 40 or more: the 4 is complete
    EXPECT_EQ(w->date().day(), 4);
    EXPECT_EQ(w->currentSectionIndex(), 1);
}

TEST_F(DateTimePicker, TimePickerAutoTabMovesToTheNextTimeField)
{
    TCustomDateTimePicker *time = Picker->TimePart();
    ASSERT_NE(time, nullptr);
    time->SetFocus();
    time->Widget()->setTime(QTime(10, 20, 30));
    time->Widget()->setSelectedSection(QDateTimeEdit::HourSection);
    Type(time, u'0'); // "0" alone leaves the hour; no move
    Type(time, u'8');
    EXPECT_EQ(time->Widget()->time().hour(), 8);
    EXPECT_EQ(time->Widget()->currentSectionIndex(), 1);
}

} // namespace

namespace {

TEST_F(DateTimePicker, CaptionLabelSitsBesideAndFollowsThePicker)
{
    Picker->SetLabelCaption(QStringLiteral("Next reading"));
    TLabel *label = Picker->PickerLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), Form);
    EXPECT_EQ(label->Top(), Picker->Top());
    EXPECT_LT(label->Left(), Picker->Left() - 4 - 20); // left of it by the text width and the margin
    Picker->SetLabelPosition(lpTopLeft);
    EXPECT_EQ(label->Left(), Picker->Left());
    EXPECT_EQ(label->Top() + label->Height() + 4, Picker->Top());
    Picker->SetBounds(40, 80, 220, 21);
    EXPECT_EQ(label->Left(), 40);
    Picker->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    Picker->SetLabelAlwaysEnabled(true);
    EXPECT_TRUE(label->Enabled());
    Picker->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    int clicks = 0;
    Picker->OnLabelClick = [&](TObject *) { ++clicks; };
    label->OnClick(label);
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {

TEST(AttachedLabel, ThirteenPlacesBesideTheControl)
{
    // A control at (100, 50) of 200 x 21, a label of 60 x 15 whose text is 50 wide, margin 4.
    const TRect control(100, 50, 300, 71);
    const struct { TLabelPosition position; int x, y; } cases[] = {
        {lpLeftTop, 46, 50},      {lpLeftCenter, 46, 53},      {lpLeftBottom, 46, 56},
        {lpTopLeft, 100, 31},     {lpBottomLeft, 100, 75},     {lpLeftTopLeft, 96, 50},
        {lpLeftCenterLeft, 96, 53}, {lpLeftBottomLeft, 96, 56}, {lpTopCenter, 170, 31},
        {lpBottomCenter, 170, 75}, {lpRightTop, 304, 50},      {lpRightCenter, 304, 53},
        {lpRighBottom, 304, 56},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceAttachedLabel(c.position, control, TSize(60, 15), 50, 4), TPoint(c.x, c.y))
            << int(c.position);
}

} // namespace
