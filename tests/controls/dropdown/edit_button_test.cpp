// The edit with a button, the unit edit and the flat date picker's look.

#include "dropdown_test_util.h"

#include "controls/editors/edits/edit_button.h"
#include "controls/editors/pickers/flat_date_picker.h"

#include "platform/ui/menus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// A form with a unit edit offering m, mm and km, whose events are recorded in the members below.
// The edit is created with the form as owner, so TearDown deletes the form alone.
class EditButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Unit = new TLsgUnitEditBtn(Form);
        Unit->SetParent(Form);
        Unit->SetBounds(10, 10, 150, 21);
        Unit->Units()->Add(QStringLiteral("m"));
        Unit->Units()->Add(QStringLiteral("mm"));
        Unit->Units()->Add(QStringLiteral("km"));
        // Standing in for the real pop-up, this keeps the menu in Shown so that a test can click
        // its items without a menu loop.
        Unit->PopupUnitMenu = [this](TPopupMenu *menu, int, int) { ++MenusShown, Shown = menu; };
        Unit->OnClickBtn = [this](TObject *sender) { Senders.push_back(sender); };
        Unit->OnUnitChanged = [this](TObject *, const QString &u) { Changes.push_back(u); };
        Form->Show();
    }
    void TearDown() override { delete Form; }

    TForm *Form = nullptr;
    TLsgUnitEditBtn *Unit = nullptr;
    int MenusShown = 0;
    TPopupMenu *Shown = nullptr;
    std::vector<TObject *> Senders;
    std::vector<QString> Changes;
};

TEST_F(EditButtons, F4AndTheButtonRaiseTheClick)
{
    auto *edit = new TLsgEditBtn(Form);
    edit->SetParent(Form);
    std::vector<TObject *> senders;
    edit->OnClickBtn = [&](TObject *s) { senders.push_back(s); };
    Press(edit, VK_F4);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], edit) << "F4: the edit is the sender";
    TControl *button = edit->Button()->SpeedButton();
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(300, 3));
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], edit->Button()) << "a click: the button, wherever the release lands";
    Press(edit, VK_F4, true);
    EXPECT_EQ(senders.size(), 2u) << "Alt+F4 is not the button";
    // Typing disabled: no typing, no paste, but F4 still works.
    edit->SetText(QStringLiteral("v"));
    // The text is set before typing is disabled, so "v" must survive both the typed letters and
    // the paste.
    edit->SetEditorEnabled(false);
    TypeText(edit, QStringLiteral("abc"));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), QStringLiteral("v"));
    Press(edit, VK_F4);
    EXPECT_EQ(senders.size(), 3u);
}

TEST_F(EditButtons, UnitsChosenFromTheMenu)
{
    // One F4 does two things here: it brings up the unit menu and raises OnClickBtn with the edit
    // as sender.
    Unit->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(MenusShown, 1);
    ASSERT_NE(Shown, nullptr);
    ASSERT_EQ(Shown->Items()->Count(), 3);
    EXPECT_EQ(Senders, std::vector<TObject *>{Unit});
    Shown->Items()->Items(1)->Click();
    EXPECT_EQ(Unit->UnitID(), QStringLiteral("mm"));
    EXPECT_EQ(Changes, std::vector<QString>{QStringLiteral("mm")});
    // Menu items count from 0 but unit commands from 1: Items(1) and UnitCommand(2) both mean
    // "mm", and UnitCommand(3) means "km". With three units, 0 and 4 fall outside the range.
    Unit->UnitCommand(2);
    EXPECT_EQ(Changes.size(), 1u) << "the unit already shown: no change event";
    Unit->UnitCommand(0);
    Unit->UnitCommand(4);
    EXPECT_EQ(Unit->UnitID(), QStringLiteral("mm")) << "other command numbers are ignored";
    Unit->UnitCommand(3);
    EXPECT_EQ(Changes, (std::vector<QString>{QStringLiteral("mm"), QStringLiteral("km")}));
}

TEST_F(EditButtons, TextAndUnitSplitsOffTheUnitThatEndsTheText)
{
    // The list holds "m" before "mm", and both end "12.5mm", so taking the first match would leave
    // "12.5m". The last case leaves an empty text, and the checks after the loop start from its
    // result.
    const struct { const char *in, *text, *unit; } cases[] = {
        {"12.5mm", "12.5", "mm"}, // the longer unit, not 12.5m + m
        {"3km", "3", "km"},
        {"7m", "7", "m"},
        {"m", "", "m"},
    };
    for (const auto &c : cases) {
        Unit->SetTextAndUnit(QString::fromLatin1(c.in));
        EXPECT_EQ(Unit->Text(), QString::fromLatin1(c.text)) << c.in;
        EXPECT_EQ(Unit->UnitID(), QString::fromLatin1(c.unit)) << c.in;
        EXPECT_EQ(Unit->TextAndUnit(), QString::fromLatin1(c.in));
    }
    // Neither m, mm nor km ends "5 kg", so the empty text and the unit "m" left by the last case
    // must both still be there.
    Unit->SetTextAndUnit(QStringLiteral("5 kg"));
    EXPECT_EQ(Unit->Text(), QStringLiteral(""));
    EXPECT_EQ(Unit->UnitID(), QStringLiteral("m")) << "no unit ends the text: nothing changes";
    EXPECT_TRUE(Changes.empty()) << "setting the unit by code raises no event";
}

// Paints a look on a white image without any widget, so a pixel that the painting leaves alone
// reads as white.
QImage PaintLook(const TPickerLook &look)
{
    QImage img(look.Width, look.Height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    TCanvas c(&p);
    PaintPickerMetro(c, look);
    return img;
}

TEST(FlatDatePicker, TheMetroLook)
{
    TPickerLook look;
    look.Width = 120;
    look.Height = 21;
    look.ButtonWidth = 18;
    // TColor holds blue in the high byte and red in the low one, so 0x0000FF is red and 0xFF0000
    // blue, while qRgb takes red first.
    look.BorderColor = 0x0000FF; // red
    look.ButtonColor = 0x00FF00;
    look.ButtonBorderColor = 0xFF0000;
    look.ButtonTextColor = 0x000000;
    const QImage img = PaintLook(look);
    for (QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 20), QPoint(119, 20), QPoint(60, 0), QPoint(60, 20)})
        EXPECT_EQ(img.pixel(p), qRgb(255, 0, 0)) << "frame at " << p.x() << "," << p.y();
    EXPECT_EQ(img.pixel(60, 1), qRgb(255, 255, 255)) << "one pixel wide";
    // The button: its left edge line, its face and the arrow.
    const int L = 120 - 18 + 2 + 1, T = 1;
    EXPECT_EQ(img.pixel(L, 10), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(L + 3, 3), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(L + 8, T + 8), qRgb(0, 0, 0)) << "the arrow (L+5,T+7) (L+11,T+7) (L+8,T+10)";
    EXPECT_EQ(img.pixel(L + 8, T + 5), qRgb(0, 255, 0));
    // A time picker: the frame, no button.
    look.Kind = dtkTime;
    const QImage time = PaintLook(look);
    EXPECT_EQ(time.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(time.pixel(L + 8, T + 8), qRgb(255, 255, 255));
    // Focused with a focus colour: that colour.
    look.Kind = dtkDate;
    look.Focused = true;
    // The border colour is still red, so a blue corner shows that the focus colour takes
    // precedence over it.
    look.FocusBorderColor = 0xFF0000;
    EXPECT_EQ(PaintLook(look).pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(PickerBorderColor(look), TColor(0xFF0000));
    // Focused stays true here, so this also shows that the disabled colour wins over the focus
    // colour.
    look.Enabled = false;
    EXPECT_EQ(PickerBorderColor(look), TColor(0xB99D7F)) << "#7F9DB9 for a disabled picker";
}

TEST(FlatDatePicker, AWidgetOnTheForm)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *picker = new TLsgDateTimePicker(form);
    picker->SetParent(form);
    picker->SetDate(EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(picker->Date(), EncodeDate(2024, 2, 29));
    int changes = 0;
    // The handler is attached after the first date is set, so only the move to March 1 is counted.
    // Unlike the unit edit, the picker does raise its change event when code sets the value.
    picker->OnChange = [&](TObject *) { ++changes; };
    picker->SetDate(EncodeDate(2024, 3, 1));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(picker->MetroStyle());
    picker->SetMetroStyle(true);
    picker->SetBorderColor(0x0000FF);
    EXPECT_EQ(picker->Look().BorderColor, TColor(0x0000FF));
    EXPECT_EQ(picker->Version(), QStringLiteral("1.0.0.0"));
    delete form;
}

} // namespace
