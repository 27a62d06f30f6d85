// The drop-down edit base: placement, the re-open rule, the user's size,
// the keys of the pop-up, typing disabled, the label and the looks.

#include "dropdown_test_util.h"

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/grid/files/formats/cell_stream/grid_bin_codec.h"

#include "platform/rtl/formatsettings.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "support/cost_growth.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Turns 0xRRGGBB, the order the expected colours are written in, into a TColor, which keeps red in
// the low byte. Red and blue swap and green stays: 0xDAE5F3 becomes 0xF3E5DA. Colours written here
// as plain TColor literals are already in that order, so 0x0000FF is red.
constexpr TColor Rgb(unsigned rgb)
{
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

TEST(DropDownPlacement, OpensWhereTheScreenHasRoom)
{
    const TRect work(0, 0, 1024, 768);
    struct Case {
        TDropPosition pos;
        int editY, height;
        int top, shownHeight;
    };
    // The edit is 21 pixels high and the pop-up overlaps its last row, so opening below starts at
    // editY + 20. At 668 that is 688, which leaves 768 - 688 = 80 pixels; opening above starts at
    // 668 - 200 = 468. At 740 only 8 pixels are left below, too few even for dpDown, so the pop-up
    // goes above to 740 - 200 = 540, written as 468 + 72.
    const Case cases[] = {
        {dpAuto, 668, 200, 468, 200}, // 100 px above the bottom: above the edit
        {dpUp, 668, 200, 468, 200},
        {dpDown, 668, 200, 688, 80},  // below as asked, cut to the screen
        {dpAuto, 100, 200, 120, 200}, // room below: one pixel over the edit's bottom
        {dpUp, 100, 200, 0, 100},     // above as asked, cut at the screen's top
        {dpDown, 740, 200, 468 + 72, 200}, // no room below at all: the other side
    };
    for (const Case &c : cases) {
        const TDropDownPlacement p = PlaceDropDown(c.pos, TPoint(10, c.editY), 21, 150, c.height, 768, work);
        // A clipped pop-up still counts as fitting. Fits turns false when neither side has room
        // for the minimum size, as in the last check of this test, where the edit at 40 on a
        // 100-pixel screen has 40 pixels above it and 100 - 60 = 40 below.
        EXPECT_TRUE(p.Fits);
        EXPECT_EQ(p.Bounds.Top, c.top) << int(c.pos) << " at " << c.editY;
        EXPECT_EQ(p.Bounds.Height(), c.shownHeight) << int(c.pos) << " at " << c.editY;
    }
    // Past the right edge: moved to end there; on a monitor left of the
    // primary one (negative work area) it is not moved.
    EXPECT_EQ(PlaceDropDown(dpDown, TPoint(950, 10), 21, 150, 100, 768, work).Bounds.Left, 874);
    // A left edge of -200 is valid here because the work area starts at -1024. Clamping to zero
    // instead of to the work area's own left edge would throw the pop-up onto the other monitor.
    EXPECT_EQ(PlaceDropDown(dpDown, TPoint(-200, 10), 21, 150, 100, 768, TRect(-1024, 0, 0, 768)).Bounds.Left,
              -200);
    // A screen with no room for the minimum size on either side: refused.
    EXPECT_FALSE(PlaceDropDown(dpAuto, TPoint(0, 40), 21, 150, 200, 100, TRect(0, 0, 300, 100)).Fits);
}

// Sweeps edits that lie partly or wholly outside the work area, with pop-ups from 20 to 900 pixels
// high on a 480-pixel screen. Whatever side is chosen, clipping and shifting together must keep
// all four edges inside.
TEST(DropDownPlacement, NeverLeavesTheWorkArea)
{
    const TRect work(0, 0, 640, 480);
    for (TDropPosition pos : {dpAuto, dpDown, dpUp})
        for (int y = -30; y <= 500; y += 7)
            for (int x = -50; x <= 700; x += 53)
                for (int h : {20, 60, 300, 900}) {
                    // The step sizes 7 and 53 share no factor with the screen or pop-up sizes used
                    // here, so the edges land on many different offsets instead of the same few.
                    const TDropDownPlacement p = PlaceDropDown(pos, TPoint(x, y), 21, 200, h, 480, work);
                    if (!p.Fits)
                        continue;
                    const TRect b = p.Bounds;
                    // ASSERT rather than EXPECT, so that a broken rule stops at its first
                    // combination and does not print thousands of failures.
                    ASSERT_TRUE(b.Top >= work.Top && b.Bottom <= work.Bottom && b.Left >= work.Left &&
                                b.Right <= work.Right)
                        << int(pos) << " " << x << "," << y << " h " << h;
                }
}

TEST(DropDownPlacement, LabelPositions)
{
    const TRect edit(100, 50, 300, 71); // 200 x 21
    using P = TDropLabelPosition;
    // The label is 30 wide and 13 high with a gap of 4, beside an edit spanning 100 to 300 and 50
    // to 71. Left of the edit gives 100 - 30 - 4 = 66, above gives 50 - 13 - 4 = 33, below 71 + 4
    // = 75. Centring gives 50 + (21 - 13) / 2 = 54 down and 100 + (200 - 30) / 2 = 185 across. The
    // three lpLeft...Left positions subtract the gap alone: 100 - 4 = 96.
    const struct { P pos; int x, y; } cases[] = {
        {P::lpLeftTop, 66, 50},     {P::lpLeftCenter, 66, 54},    {P::lpLeftBottom, 66, 58},
        {P::lpTopLeft, 100, 33},    {P::lpBottomLeft, 100, 75},   {P::lpLeftTopLeft, 96, 50},
        {P::lpLeftCenterLeft, 96, 54}, {P::lpLeftBottomLeft, 96, 58}, {P::lpTopCenter, 185, 33},
        {P::lpBottomCenter, 185, 75}, {P::lpRightTop, 304, 50},   {P::lpRightCenter, 304, 54},
        {P::lpRighBottom, 304, 58}, {P::lpTopRight, 270, 33},     {P::lpBottomRight, 270, 75},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DropLabelOrigin(c.pos, edit, 30, 30, 13, 4), TPoint(c.x, c.y)) << int(c.pos);
}

TEST(DropDownPlacement, BorderColourRules)
{
    const TColor red = 0x0000FF, blue = 0xFF0000;
    // With the first flag false and the second true, a fixed grey replaces the given colours. With
    // both false the normal colour comes through again.
    EXPECT_EQ(DropDownBorderFor(false, true, red, blue, false), TColor(0xC0C0C0));
    EXPECT_EQ(DropDownBorderFor(false, false, red, blue, false), red);
    EXPECT_EQ(DropDownBorderFor(true, true, red, blue, false), red);
    // The last argument selects the second colour, but a clNone there falls back to the first, as
    // the next line shows.
    EXPECT_EQ(DropDownBorderFor(true, true, red, blue, true), blue);
    EXPECT_EQ(DropDownBorderFor(true, true, red, clNone, true), red);
    // No normal colour and no use of the second one yields an empty optional, which callers must
    // tell apart from a real colour value such as black.
    EXPECT_EQ(DropDownBorderFor(true, true, clNone, blue, false), std::nullopt);
    EXPECT_EQ(DropDownBorderFor(true, true, clNone, clNone, true), std::nullopt);
}

// Shared set-up for the tests of a live edit: a shown form, an edit at (20, 40) with a 150 x 200
// pop-up, and a simulated screen placed relative to the edit, so expected positions do not depend
// on the desktop the tests run on.
class DropDownEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Edit = new TLoomDropDownEdit(Form);
        Edit->SetParent(Form);
        Edit->SetLeft(20);
        Edit->SetTop(40);
        Edit->SetDropDownWidth(150);
        Edit->SetDropDownHeight(200);
        Form->Show();
        // The edit's top left corner in screen coordinates, read after Show. The ScreenQuery
        // lambda below uses it on each call through the captured fixture, so a change to the
        // edit's position in SetUp must be made here too.
        Origin = Form->ClientToScreen(TPoint(20, 40));
        // The edit's top 100 pixels above the bottom of a 768-pixel screen.
        Edit->ScreenQuery = [this](TPoint) {
            return TDropDownScreen{Origin.Y + 100, TRect(0, Origin.Y + 100 - 768, 1024, Origin.Y + 100)};
        };
        Edit->OnDropUp = [this](TObject *, bool cancelled) { DropUps.push_back(cancelled); };
    }
    // The form owns the edit and the other controls created with it as owner, so deleting the form
    // releases them all.
    void TearDown() override { delete Form; }
    // Checks both the edit's own state and the window, so a pop-up that is marked open but not
    // shown counts as closed. DropDownForm() is not asked for when the edit says it is closed.
    bool Open() const { return Edit->DroppedDown() && Edit->DropDownForm()->Visible(); }

    // Tests add milliseconds to Tick to let time pass, which keeps the re-open rule testable
    // without sleeping.
    TStillClock Clock;
    TForm *Form = nullptr;
    TLoomDropDownEdit *Edit = nullptr;
    TPoint Origin;
    // One entry per OnDropUp, in order, holding its cancelled flag. The size therefore tells how
    // often the pop-up reported closing, and the values tell how.
    std::vector<bool> DropUps;
};

TEST_F(DropDownEdit, ANewEditAndItsButton)
{
    // Created without a parent, so the defaults checked below are those the constructor leaves,
    // untouched by the sizes SetUp gives to Edit.
    auto *plain = new TLoomDropDownEdit(Form);
    EXPECT_EQ(plain->Width(), 200);
    EXPECT_EQ(plain->Height(), 21);
    ASSERT_NE(plain->DropDownButton(), nullptr);
    EXPECT_EQ(plain->DropDownButton()->Width(), 17);
    plain->SetDropDownButtonWidth(30);
    EXPECT_EQ(plain->DropDownButton()->Width(), 30);
    // Lower than its font needs: it grows back.
    plain->SetHeight(5);
    EXPECT_EQ(plain->Height(), plain->GetMinHeight());
    // The Luna look of a new edit.
    EXPECT_EQ(plain->DropDownColor(), Rgb(0xDAE5F3));
    EXPECT_EQ(plain->DropDownColorTo(), Rgb(0xD0DEF0));
    EXPECT_EQ(plain->DropDownBorderColor(), clNone);
    EXPECT_EQ(plain->DropDownHeader()->Color(), Rgb(0xE3EFFF));
    EXPECT_EQ(plain->DropDownFooter()->ColorTo(), Rgb(0xAFD2FF));
    EXPECT_EQ(plain->DropDownHeader()->Font()->Color(), Rgb(0x083772));
    EXPECT_EQ(plain->DropDownHeader()->BorderColor(), Rgb(0xAFD2FF));
    EXPECT_EQ(plain->SelectionColor(), Rgb(0xFDFFD7));
    EXPECT_EQ(plain->ButtonAppearance()->Get(TLoomButtonAppearance::ColorTo), Rgb(0xC4DDFF));
    // The styles are set one after another on the same edit, so each group of checks also relies
    // on what the earlier styles left behind. Changing their order changes what the unchanged
    // colours prove.
    plain->SetComponentStyle(tsCustom);
    EXPECT_EQ(plain->GetComponentStyle(), tsCustom);
    EXPECT_EQ(plain->DropDownColor(), Rgb(0xDAE5F3)) << "the custom style changes no colour";
    plain->SetComponentStyle(tsOffice2003Blue);
    EXPECT_EQ(plain->DropDownHeader()->BorderColor(), Rgb(0x000000));
    EXPECT_EQ(plain->DropDownFooter()->BorderColor(), Rgb(0x002D96));
    EXPECT_EQ(plain->DropDownBorderColor(), clNone) << "2003 blue leaves the pop-up border";
    plain->SetComponentStyle(tsWindowsVista);
    EXPECT_EQ(plain->DropDownFooter()->Color(), Rgb(0xF0FAFF)) << "the footer runs the header's pair backwards";
    EXPECT_EQ(plain->Version(), QStringLiteral("1.0.0.0"));
}

TEST_F(DropDownEdit, PlacementOnTheScreen)
{
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    // Below the edit there are 100 - 20 = 80 pixels, too few for 200, while 668 pixels are free
    // above it, so dpAuto goes up.
    EXPECT_EQ(Edit->DropDownForm()->Top(), Origin.Y - 200) << "no room below: above the edit";
    EXPECT_EQ(Edit->DropDownForm()->Left(), Origin.X);
    EXPECT_EQ(Edit->DropDownForm()->Height(), 200);
    Edit->HideDropDown(false);
    Edit->SetDropPosition(dpDown);
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    // The pop-up covers the edit's bottom row, hence the minus one. From Origin.Y + 20 to the
    // screen's end at Origin.Y + 100 remain the 80 pixels expected next.
    EXPECT_EQ(Edit->DropDownForm()->Top(), Origin.Y + 21 - 1);
    EXPECT_EQ(Edit->DropDownForm()->Height(), 80) << "cut at the screen's bottom";
    Edit->HideDropDown(false);
    // Reopened below, it still asks for its whole height.
    Edit->SetDropPosition(dpAuto);
    Edit->ShowDropDown();
    // The height cut to 80 must not be remembered as a size chosen by the user, or this opening
    // would be 80 high as well.
    EXPECT_EQ(Edit->DropDownForm()->Height(), 200);
}

TEST_F(DropDownEdit, TheButtonWaitsAQuarterSecondAfterTheLossOfActivation)
{
    Edit->DropDownButtonClick();
    ASSERT_TRUE(Open());
    // SetText sets the value a cancel goes back to, while SetPlainText changes just the shown
    // text. Two different strings are needed to see that the close below restored the first one.
    Edit->SetText(QStringLiteral("kept"));
    Edit->SetPlainText(QStringLiteral("typed"));
    // The press on the button takes the activation: closed, cancelling.
    Edit->DropDownForm()->ActivationLost(Edit->DropDownButton()->Handle());
    EXPECT_FALSE(Open());
    EXPECT_EQ(DropUps, std::vector<bool>{true});
    EXPECT_EQ(Edit->Text(), QStringLiteral("kept"));
    // 100 ms after the close is inside the quarter second, so the click is taken as the tail of
    // the press that closed the pop-up. Without this rule the button would close and at once
    // reopen it. The next step brings the total to 300 ms, past the limit.
    Clock.Tick += 100;
    Edit->DropDownButtonClick();
    EXPECT_FALSE(Open()) << "the click of the press that closed it";
    Clock.Tick += 200;
    Edit->DropDownButtonClick();
    EXPECT_TRUE(Open()) << "300 ms later it opens";
    // A window of the pop-up's own does not close it.
    auto *inner = new TEdit(Edit->DropDownForm());
    inner->SetParent(Edit->DropDownForm());
    Edit->DropDownForm()->ActivationLost(inner->Handle());
    EXPECT_TRUE(Open());
}

TEST_F(DropDownEdit, APressElsewhereClosesThePopUp)
{
    // Sends a full left click straight to the widget. sendEvent delivers synchronously, so the
    // pop-up's state can be checked right after the call without running the event loop.
    auto press = [](QWidget *w) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &r);
    };
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    press(Edit->DropDownForm()->Handle());
    EXPECT_TRUE(Open()) << "a press on the pop-up itself";
    press(Edit->Widget());
    EXPECT_TRUE(Open()) << "a press in the edit";
    press(Form->Handle());
    EXPECT_FALSE(Open()) << "a press on the owner form";
    EXPECT_EQ(DropUps, std::vector<bool>{true});
    // With the pop-up already closed, another press must not report a second drop-up.
    press(Form->Handle());
    EXPECT_EQ(DropUps.size(), 1u);
}

TEST_F(DropDownEdit, TheUserSizeIsKeptUntilTheWidthChanges)
{
    // Opening upwards leaves room for both sizes used here, so no clipping can disturb the
    // remembered size.
    Edit->SetDropPosition(dpUp);
    Edit->ShowDropDown();
    // Changing the bounds of the open form stands for the user dragging its border. The size is
    // read back after closing as UserDropDownSize.
    Edit->DropDownForm()->SetBounds(Edit->DropDownForm()->Left(), Edit->DropDownForm()->Top(), 250, 180);
    Edit->HideDropDown(false);
    EXPECT_EQ(Edit->UserDropDownSize(), TSize(250, 180));
    Edit->ShowDropDown();
    EXPECT_EQ(Edit->DropDownForm()->Width(), 250);
    EXPECT_EQ(Edit->DropDownForm()->Height(), 180);
    Edit->HideDropDown(false);
    Edit->SetDropDownWidth(150);
    Edit->ShowDropDown();
    EXPECT_EQ(Edit->DropDownForm()->Width(), 250) << "the same width is no change";
    Edit->HideDropDown(false);
    // A width that really differs drops the whole user size, not just its width: the height goes
    // back from 180 to the 200 set in SetUp.
    Edit->SetDropDownWidth(300);
    Edit->ShowDropDown();
    EXPECT_EQ(Edit->DropDownForm()->Width(), 300);
    EXPECT_EQ(Edit->DropDownForm()->Height(), 200);
}

TEST_F(DropDownEdit, AVetoKeepsItClosedWithoutADropUp)
{
    int before = 0;
    Edit->OnBeforeDropDown = [&](TObject *) { ++before; };
    Edit->OnDropDown = [](TObject *, bool &accept) { accept = false; };
    Edit->ShowDropDown();
    // OnBeforeDropDown has already run when OnDropDown refuses, so a handler that prepares data
    // there must cope with an opening that does not follow.
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(Open());
    // Closing what was never opened must stay silent, so that drop-ups and accepted openings keep
    // matching in number.
    Edit->HideDropDown(true);
    EXPECT_TRUE(DropUps.empty());
    // Disabled or read-only edits do not open.
    Edit->OnDropDown = nullptr;
    Edit->SetReadOnly(true);
    Edit->ShowDropDown();
    EXPECT_FALSE(Open());
}

TEST_F(DropDownEdit, KeysOfThePopUp)
{
    Edit->SetFocus();
    // This is the text Escape returns to below. What is typed afterwards changes the shown text
    // but not this restore point.
    Edit->SetText(QStringLiteral("abc"));
    Press(Edit, VK_DOWN, true);
    ASSERT_TRUE(Open()) << "Alt+Down opens";
    // The caret is put behind the text explicitly, so the typed characters append instead of
    // depending on where focusing or opening left it.
    Edit->Widget()->setCursorPosition(3);
    TypeText(Edit, QStringLiteral("xy"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("abcxy"));
    Press(Edit, VK_ESCAPE);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->Text(), QStringLiteral("abc")) << "Escape restores the text last set";
    Press(Edit, VK_F4);
    ASSERT_TRUE(Open()) << "F4 opens";
    Edit->Widget()->setCursorPosition(3);
    TypeText(Edit, QStringLiteral("d"));
    Edit->KeyStroke(VK_RETURN, 0, QChar(u'\r'), nullptr);
    EXPECT_FALSE(Open());
    EXPECT_EQ(Edit->Text(), QStringLiteral("abcd")) << "Enter keeps the text";
    Press(Edit, VK_UP, true);
    EXPECT_TRUE(Open()) << "Alt+Up opens too";
    Press(Edit, VK_UP, true);
    EXPECT_FALSE(Open()) << "and closes";
    // Three closings in order: Escape cancels, Enter and the second Alt+Up accept.
    EXPECT_EQ(DropUps, (std::vector<bool>{true, false, false}));
    // Keys typed in the pop-up form arrive in the edit.
    Edit->ShowDropDown();
    // The handler takes the key by reference, so it needs a variable rather than the constant
    // itself.
    WORD key = VK_ESCAPE;
    Edit->DropDownForm()->OnKeyDown(Edit->DropDownForm(), key, TShiftState());
    EXPECT_FALSE(Open());
}

TEST_F(DropDownEdit, WithTypingDisabledAClickOpensThePopUp)
{
    Edit->SetText(QStringLiteral("v"));
    Edit->SetEditorEnabled(false);
    TypeText(Edit, QStringLiteral("abc"));
    Press(Edit, VK_DELETE);
    // Neither characters nor Delete get through: both inserting and removing are blocked, not just
    // the typing of letters.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("v"));
    // The pop-up is checked after button down and button up, the pair a real click sends, at a
    // point inside the text area rather than on the button.
    Edit->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    Edit->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(Open());
}

TEST_F(DropDownEdit, TypingFollowsTheEditType)
{
    // Fixes the point as decimal separator and the comma as thousands separator. The literals
    // below would fail under a machine's own regional settings.
    FormatSettingsGuard guard(TFormatSettings::Invariant());
    Edit->SetEditType(etFloat);
    Edit->SetPrecision(2);
    Edit->SetPlainText(QString());
    int changes = 0;
    Edit->OnChange = [&](TObject *) { ++changes; };
    Type(Edit, u'.', 0xBE);
    // A separator typed into an empty float edit gets a leading zero, and the caret goes behind
    // both characters so that the next digit lands in the fraction.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("0."));
    EXPECT_EQ(Edit->Widget()->cursorPosition(), 2);
    TypeText(Edit, QStringLiteral("5x7"));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("0.57"));
    // The point, the 5 and the 7 count once each. The refused x and the automatic zero add
    // nothing.
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(Edit->Modified());
    Edit->SetEditType(etMoney);
    changes = 0;
    Edit->SetFloatValue(1234567.5);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1,234,567.50"));
    EXPECT_DOUBLE_EQ(Edit->GetFloatValue(), 1234567.5);
    EXPECT_EQ(changes, 1);
    // Each typed digit is one change, its regrouping none more.
    Edit->Widget()->setCursorPosition(1);
    TypeText(Edit, QStringLiteral("98"));
    EXPECT_EQ(Edit->RawText(), QStringLiteral("198,234,567.50"));
    EXPECT_EQ(changes, 3);
    // Prefix and suffix around the value; Text() is the value.
    Edit->SetEditType(etNumeric);
    Edit->SetPrefix(QStringLiteral("$"));
    Edit->SetSuffix(QStringLiteral(" kg"));
    Edit->SetText(QStringLiteral("12"));
    // The shown text and the value part here: RawText includes the prefix and suffix, Text leaves
    // them out. Code that parses the number must use the latter.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("$12 kg"));
    EXPECT_EQ(Edit->Text(), QStringLiteral("12"));
}

TEST_F(DropDownEdit, TheKeypadDecimalKeyTypesTheLocaleSeparator)
{
    TFormatSettings comma = TFormatSettings::Invariant();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u' ';
    FormatSettingsGuard guard(comma);
    Edit->SetEditType(etFloat);
    Edit->SetPrecision(2);
    Edit->SetPlainText(QStringLiteral("1"));
    Edit->Widget()->setCursorPosition(1);
    // The keypad's decimal key arrives as a point whatever the locale. The keypad flag and key
    // code tell it from the main keyboard's point, and it is turned into the locale's separator
    // only while ExcelStyleDecimalSeparator is on.
    Edit->KeyStroke(0x6E, KF_KEYPAD_BIT, QChar(u'.'), nullptr);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1")) << "a point is no separator here";
    Edit->SetExcelStyleDecimalSeparator(true);
    Edit->KeyStroke(0x6E, KF_KEYPAD_BIT, QChar(u'.'), nullptr);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1,"));
    Edit->KeyStroke(0xBE, 0, QChar(u'.'), nullptr);
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1,")) << "the main keyboard's point stays a point";
}

TEST_F(DropDownEdit, SizedFromItsBarsAndHostedControl)
{
    // With both sizes at zero the pop-up takes its size from the hosted control, so the list's
    // bounds are set before it is handed over.
    Edit->SetDropDownWidth(0);
    Edit->SetDropDownHeight(0);
    auto *hosted = new TListBox(Edit->DropDownForm());
    hosted->SetBounds(0, 0, 170, 100);
    Edit->SetDropDownControl(hosted);
    Edit->SetDropPosition(dpUp);
    // Opening three times shows that the size does not creep. If the list were measured after
    // being fitted, or the border counted again, the sizes would drift from one opening to the
    // next.
    for (int opening = 0; opening < 3; ++opening) {
        Edit->ShowDropDown();
        ASSERT_TRUE(Open());
        EXPECT_EQ(hosted->Parent(), Edit->DropDownForm());
        EXPECT_EQ(hosted->Width(), 170);
        EXPECT_EQ(hosted->Height(), 100);
        EXPECT_EQ(Edit->DropDownForm()->Width(), 172) << "the list inside a one-pixel border";
        // 2 + 22 + 22 + 100 = 146 pixels; the list keeps its own 100.
        EXPECT_EQ(Edit->DropDownForm()->Height(), 2 * 1 + 22 + 22 + 100) << "border, header, footer and the list";
        Edit->HideDropDown(false);
        // A value different from the last is needed each time, -1, -2 and then -3, because setting
        // the same one again may count as no change. Values below zero size from the list just as
        // zero does.
        Edit->SetDropDownHeight(-1 - opening); // forget the user size: sized from the list again
    }
    Edit->DropDownHeader()->SetVisible(false);
    Edit->DropDownFooter()->SetVisible(false);
    Edit->SetDropDownHeight(0);
    Edit->ShowDropDown();
    // The total stays 146 although the bars are gone, so the pop-up does not shrink when they are
    // hidden; the list gets 100 + 44 = 144.
    EXPECT_EQ(Edit->DropDownForm()->Height(), 2 + 100 + 44) << "the list takes over the space the hidden bars left";
}

TEST_F(DropDownEdit, AScreenTooSmallForThePopUpKeepsItClosed)
{
    Edit->ScreenQuery = [](TPoint) { return TDropDownScreen{40, TRect(0, 0, 60, 40)}; };
    Edit->ShowDropDown();
    EXPECT_FALSE(Open());
    // A refused placement must also leave the edit's own state closed. A flag left set would make
    // the next button click try to close a pop-up that was not shown.
    EXPECT_FALSE(Edit->DroppedDown());
    EXPECT_TRUE(DropUps.empty());
}

TEST_F(DropDownEdit, AMegabyteOfPastedText)
{
    // The paste's checks are linear in the text: sixteen times the digits,
    // about sixteen times the bytes allocated (a check that copied the text
    // read so far for every character would allocate the text times over).
    Edit->SetEditType(etNumeric);
    // Runs the paste for a small and a sixteen times larger text, starting at 2048 digits, and
    // compares counted allocations instead of time, which does not vary with the load on the
    // machine.
    const lw_test::TCountedGrowth growth = lw_test::MeasureCountedGrowth(
        {},
        [this](int n) {
            QGuiApplication::clipboard()->setText(QString(n, u'7'));
            // Puts the edit back to one digit before each run. The paste adds n digits to it,
            // hence the n + 1 expected below.
            Edit->SetText(QStringLiteral("1"));
            Edit->PasteFromClipboard();
            ASSERT_EQ(Edit->RawText().size(), n + 1);
        },
        1 << 11);
    ASSERT_LT(growth.Allocated.Ratio(), lw_test::LinearWorkLimit)
        << growth.Allocated.Small << " bytes allocated against " << growth.Allocated.Large;

    // 1,048,576 digits fit no integer type, so the check has to look at the characters and must
    // not convert the text to a number.
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'7'));
    Edit->SetText(QStringLiteral("1"));
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->RawText().size(), (1 << 20) + 1) << "a long integer is still an integer";
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'x'));
    Edit->SetText(QStringLiteral("1"));
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1")) << "letters are refused";
    Edit->SetMaxLength(100);
    // The clipboard still holds the letters. As etString accepts them, the length limit is what
    // refuses the paste, and it refuses the whole text rather than cutting it to fit.
    Edit->SetEditType(etString);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->RawText(), QStringLiteral("1")) << "longer than the maximum: refused";
}

TEST_F(DropDownEdit, BorderAndContentDrawnOverTheEdit)
{
    // Renders the edit anew on each call, so a pixel shows the current state without waiting for a
    // paint event.
    auto pixel = [this](int x, int y) { return QColor(Edit->Handle()->grab().toImage().pixel(x, y)); };
    const QColor red(255, 0, 0), blue(0, 0, 255);
    EXPECT_NE(pixel(0, 0), red);
    Edit->SetBorderColor(0x0000FF);
    EXPECT_EQ(pixel(0, 0), red);
    EXPECT_EQ(pixel(Edit->Width() - 1, Edit->Height() - 1), red);
    Edit->SetFocusBorderColor(0xFF0000);
    // Focus is given only within an active window, and both changes arrive through the event loop.
    // Without these steps Focused() could still be false when the colour is read.
    Form->Handle()->activateWindow();
    QApplication::processEvents();
    Edit->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Edit->Focused());
    EXPECT_EQ(pixel(0, 0), blue) << "the focus colour while focused";
    // Typing disabled, focused: the value drawn in a highlight box.
    Edit->SetText(QStringLiteral("value"));
    Edit->SetEditorEnabled(false);
    const QColor highlight = TColorToQColor(clHighlight);
    EXPECT_EQ(pixel(4, Edit->Height() / 2), highlight);
    EXPECT_EQ(pixel(2, 2), QColor(0, 0, 0)) << "its black frame";
    Edit->SetEditorEnabled(true);
    EXPECT_NE(pixel(4, Edit->Height() / 2), highlight);
}

TEST_F(DropDownEdit, LeavingTheEditFormatsItsNumber)
{
    FormatSettingsGuard guard(TFormatSettings::Invariant());
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(20, 100, 80, 21);
    Form->Handle()->activateWindow();
    QApplication::processEvents();
    Edit->SetEditType(etFloat);
    Edit->SetPrecision(2);
    Edit->SetFocus();
    Edit->SetPlainText(QStringLiteral("3.1"));
    int changes = 0;
    // Attached after SetPlainText, so the counter sees just the change made by formatting 3.1 to
    // 3.10 on leaving.
    Edit->OnChange = [&](TObject *) { ++changes; };
    other->SetFocus();
    // Lets pending focus events run before the text is read, since the formatting hangs on the
    // edit losing the focus.
    QApplication::processEvents();
    EXPECT_EQ(Edit->RawText(), QStringLiteral("3.10"));
    EXPECT_EQ(changes, 1) << "the new text tells OnChange once";
    Edit->SetEditType(etNumeric);
    Edit->SetFocus();
    Edit->SetPlainText(QString());
    other->SetFocus();
    QApplication::processEvents();
    // An empty numeric edit becomes 0 on leaving, unless AllowNumericNullValue is set, as the last
    // part checks.
    EXPECT_EQ(Edit->RawText(), QStringLiteral("0"));
    Edit->SetAllowNumericNullValue(true);
    Edit->SetFocus();
    Edit->SetPlainText(QString());
    other->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Edit->RawText(), QString()) << "allowed to stay empty";
}

TEST_F(DropDownEdit, GoingAwayWhileOpen)
{
    auto *hosted = new TListBox(Edit->DropDownForm());
    Edit->SetDropDownControl(hosted);
    Edit->SetFocusControl(hosted);
    Edit->ShowDropDown();
    ASSERT_TRUE(Open());
    delete hosted;
    // The edit does not own the hosted list here, so it has to drop both of its pointers when the
    // list is deleted. A pointer left behind would be used again at the next opening.
    EXPECT_EQ(Edit->DropDownControl(), nullptr);
    EXPECT_EQ(Edit->FocusControl(), nullptr);
    Edit->HideDropDown(false);
    Edit->ShowDropDown();
    EXPECT_TRUE(Open()) << "opens without its control";
    // The edit goes with its pop-up open; nothing of it is called afterwards.
    delete Edit;
    Edit = nullptr;
    QApplication::processEvents();
    // The one entry comes from HideDropDown above. Deleting the edit with its pop-up open does not
    // fire OnDropUp.
    EXPECT_EQ(DropUps.size(), 1u);
}

// Makes the protected DropDownResized hook countable. Init is called in this constructor's body,
// when Resized is already zero and virtual calls reach this class.
class TResizeCounting : public TLoomCustomDropDown
{
public:
    explicit TResizeCounting(TComponent *owner) : TLoomCustomDropDown(owner) { Init(); }
    int Resized = 0;

protected:
    void DropDownResized() override { ++Resized; }
};

TEST_F(DropDownEdit, SizingTheOpenPopUpIsTold)
{
    auto *edit = new TResizeCounting(Form);
    edit->SetParent(Form);
    // The copied lambda ignores the point it is given and describes the screen around the
    // fixture's edit, so this second edit opens on the same simulated screen.
    edit->ScreenQuery = Edit->ScreenQuery;
    edit->ShowDropDown();
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(edit->Resized, 0) << "placing the pop-up is no sizing by the user";
    TDropDownForm *f = edit->DropDownForm();
    // Width and height change in one call and must be reported once, not once per dimension.
    f->SetBounds(f->Left(), f->Top(), f->Width() + 30, f->Height() + 20);
    EXPECT_EQ(edit->Resized, 1);
    // Five pixels in from both edges still counts as the sizing corner. With sizing switched off,
    // the same point must hit nothing after the next opening.
    EXPECT_EQ(f->HitTest(TPoint(f->Width() - 5, f->Height() - 5)), TDropDownForm::THit::BottomRight);
    edit->SetDropDownSizeable(false);
    edit->HideDropDown(false);
    edit->ShowDropDown();
    EXPECT_EQ(f->HitTest(TPoint(f->Width() - 5, f->Height() - 5)), TDropDownForm::THit::Nowhere);
}

TEST_F(DropDownEdit, TheLabelFollowsTheEdit)
{
    Edit->SetBounds(100, 50, 200, 21);
    Edit->SetLabelCaption(QStringLiteral("Name"));
    ASSERT_NE(Edit->EditLabel(), nullptr);
    TLabel *label = Edit->EditLabel();
    EXPECT_EQ(label->Parent(), Form);
    Edit->SetLabelPosition(TDropLabelPosition::lpTopRight);
    // The edit spans 100 to 300, so the label's right edge lines up with 300. Its size depends on
    // the font, which is why the expectation is built from Width() and Height() instead of fixed
    // numbers.
    EXPECT_EQ(label->Left(), 300 - label->Width());
    EXPECT_EQ(label->Top(), 50 - label->Height() - 4);
    Edit->SetBounds(120, 80, 200, 21);
    EXPECT_EQ(label->Top(), 80 - label->Height() - 4) << "moves with the edit";
    Edit->SetVisible(false);
    EXPECT_FALSE(label->Visible());
}

// Enter and Escape on a closed drop-down reach the dialog's default and
// cancel buttons through the edit's parent, once each, whichever way
// DefaultHandling sends them; an open pop-up keeps them.
TEST_F(DropDownEdit, EnterAndEscapeReachTheDialogsButtonsWhileClosed)
{
    auto *panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(0, 0, 400, 120);
    // The panel puts a level between the edit and the form that holds the buttons, so the keys
    // have to travel up through a parent that does not answer them itself.
    Edit->SetParent(panel);
    auto *ok = new TButton(Form);
    ok->SetParent(Form);
    ok->SetBounds(20, 200, 75, 25);
    ok->SetDefault(true);
    auto *cancel = new TButton(Form);
    cancel->SetParent(Form);
    cancel->SetBounds(120, 200, 75, 25);
    cancel->SetCancel(true);
    int oks = 0, cancels = 0;
    ok->OnClick = [&](TObject *) { ++oks; };
    cancel->OnClick = [&](TObject *) { ++cancels; };
    Edit->SetFocus();
    // Sends press and release and then runs the event loop, so that a click delivered later would
    // also be counted before the checks, and a key passed on twice would show as 2.
    auto stroke = [this](WORD vk, char16_t ch) {
        Edit->KeyStroke(vk, 0, QChar(ch), nullptr);
        Edit->KeyRelease(vk, 0, nullptr);
        QApplication::processEvents();
    };
    for (bool defaultHandling : {true, false}) {
        SCOPED_TRACE(defaultHandling ? "DefaultHandling" : "no DefaultHandling");
        Edit->SetDefaultHandling(defaultHandling);
        oks = cancels = 0;
        Edit->SetText(QStringLiteral("abc"));
        Edit->Widget()->setCursorPosition(3);
        TypeText(Edit, QStringLiteral("d"));
        ASSERT_TRUE(Edit->Modified());
        stroke(VK_ESCAPE, 27);
        EXPECT_EQ(cancels, 1) << "the cancel button answers Escape";
        EXPECT_EQ(oks, 0);
        // This differs from Escape on an open pop-up, which goes back to the text last set.
        // Closed, there is no drop-down choice to cancel, so the typed text stays.
        EXPECT_EQ(Edit->Text(), QStringLiteral("abcd")) << "closed, Escape keeps what was typed";
        EXPECT_EQ(Edit->Widget()->selectedText(), QStringLiteral("abcd")) << "and selects it";
        EXPECT_FALSE(Edit->Modified());
        stroke(VK_RETURN, u'\r');
        EXPECT_EQ(oks, 1) << "the default button answers Enter";
        EXPECT_EQ(cancels, 1);
        // Open, the keys close the pop-up and go no further.
        Edit->ShowDropDown();
        ASSERT_TRUE(Open());
        // The counters are not reset before this part: both must still be 1 afterwards, which
        // shows that the keys which closed the pop-up did not reach the buttons.
        stroke(VK_ESCAPE, 27);
        EXPECT_FALSE(Open());
        Edit->ShowDropDown();
        stroke(VK_RETURN, u'\r');
        EXPECT_FALSE(Open());
        EXPECT_EQ(oks, 1);
        EXPECT_EQ(cancels, 1);
    }
    // A form that previews keys has heard them already: nothing is passed on.
    Edit->SetDefaultHandling(true);
    oks = cancels = 0;
    int previewed = 0;
    Form->SetKeyPreview(true);
    // The handler counts the keys but leaves them unchanged, so the form does not swallow them.
    // The buttons stay silent because the edit passes nothing on to a form with KeyPreview.
    Form->OnKeyDown = [&](TObject *, WORD &key, TShiftState) {
        if (key == VK_ESCAPE || key == VK_RETURN)
            ++previewed;
    };
    stroke(VK_ESCAPE, 27);
    stroke(VK_RETURN, u'\r');
    EXPECT_EQ(previewed, 2);
    EXPECT_EQ(oks + cancels, 0);
}

TEST_F(DropDownEdit, TheButtonsGlyph)
{
    TDropDownEditButton *button = Edit->DropDownButton();
    auto pixel = [button](int x, int y) { return QColor(button->Handle()->grab().toImage().pixel(x, y)); };
    const QColor black(0, 0, 0), red(255, 0, 0);
    EXPECT_EQ(pixel(8, 8), black) << "the arrow without a glyph";
    EXPECT_TRUE(Edit->DropDownButtonGlyph()->Empty());
    // A solid red 8 x 8 glyph, with green at (0, 7) to define the transparent colour and at (0, 6)
    // and (1, 6) as places to look through it.
    TBitmap glyph(8, 8);
    glyph.Canvas()->Brush()->SetColor(0x0000FF);
    glyph.Canvas()->FillRect(TRect(0, 0, 8, 8));
    // The bottom-left pixel's green is the transparent colour.
    for (TPoint p : {TPoint(0, 7), TPoint(0, 6), TPoint(1, 6)})
        glyph.Canvas()->SetPixels(p.X, p.Y, 0x00FF00);
    Edit->SetDropDownButtonGlyph(glyph);
    // Shrinking the source afterwards proves the copy: a shared bitmap would now report a width of
    // 2.
    glyph.SetSize(2, 2); // copied in, not shared
    EXPECT_EQ(Edit->DropDownButtonGlyph()->Width(), 8);
    EXPECT_EQ(pixel(4, 4), red) << "the glyph at the top-left corner";
    EXPECT_NE(pixel(8, 9), black) << "no arrow";
    // The glyph is drawn from the button's corner, so its column 0 lies on the button's outline
    // and column 1 on the face. The two green pixels therefore show two different colours beneath.
    EXPECT_EQ(pixel(0, 6), QColor(0x80, 0x80, 0x80)) << "the outline shows through the glyph's transparent colour";
    EXPECT_EQ(pixel(1, 6), TColorToQColor(clBtnFace)) << "and so does the face";
    // Copied with the other settings of the edit.
    Edit->SetDefaultHandling(false);
    auto *other = new TLoomDropDownEdit(Form);
    other->Assign(Edit);
    EXPECT_EQ(other->DropDownButtonGlyph()->Width(), 8);
    EXPECT_FALSE(other->DefaultHandling());
    // An empty bitmap brings the arrow back.
    Edit->SetDropDownButtonGlyph(TBitmap());
    EXPECT_EQ(pixel(8, 8), black);
}

// The two settings streamed beside the published properties come back as
// the same ordinals without running the presets they stand for; a damaged
// ordinal is refused.
TEST_F(DropDownEdit, StreamedStyleSettings)
{
    Edit->SetComponentStyle(tsOffice2003Olive);
    Edit->SetSelectionColorStyle(scWindows7);
    gridbin::TBinRecordWriter writer(QStringLiteral("TLoomDropDownEdit"));
    Edit->DefineProperties(writer);
    const QByteArray bytes = writer.Finish();
    qsizetype pos = 0;
    const gridbin::TBinRecord record = gridbin::ReadRecord(bytes, pos);
    ASSERT_NE(record.Find(QStringLiteral("SelectionColorStyle")), nullptr);
    // The stored value is the enumerator's ordinal, so reordering the enumeration would change the
    // meaning of data already written.
    EXPECT_EQ(record.Find(QStringLiteral("SelectionColorStyle"))->Value.Int, 3);
    EXPECT_EQ(record.Find(QStringLiteral("ComponentStyle"))->Value.Int, int(tsOffice2003Olive));

    auto *read = new TLoomDropDownEdit(Form); // Luna, scOffice2007
    const TColor dropColour = read->DropDownColor(), selection = read->SelectionColor();
    // Each record must be claimed by the edit: a true result means the property was one of its own
    // and was taken over.
    for (const gridbin::TBinProperty &p : record.Properties)
        EXPECT_TRUE(read->ReadDefinedProperty(p)) << p.Name.toStdString();
    EXPECT_EQ(read->GetComponentStyle(), tsOffice2003Olive);
    EXPECT_EQ(read->SelectionColorStyle(), scWindows7);
    // Unlike SetComponentStyle, reading stores just the setting. Running the preset here would
    // overwrite colours that are streamed as properties of their own.
    EXPECT_EQ(read->DropDownColor(), dropColour) << "no style applied";
    EXPECT_EQ(read->SelectionColor(), selection) << "no preset applied";

    // Written always, defaults too.
    gridbin::TBinRecordWriter plain(QStringLiteral("TLoomDropDownEdit"));
    // Back to the defaults, for the check that both are written even then. It is also the state
    // each refused value below must leave untouched.
    read->SetComponentStyle(tsOffice2007Luna);
    read->SetSelectionColorStyle(scOffice2007);
    read->DefineProperties(plain);
    pos = 0;
    EXPECT_EQ(gridbin::ReadRecord(plain.Finish(), pos).Properties.size(), 2u);

    // 4 is one past scWindows7, and -1 lies below the first ordinal. 300 does not fit in a byte
    // and would turn into 44 if it were narrowed before the range check. The string shows that a
    // value of the wrong kind is refused too.
    const struct { const char *name; gridbin::TBinValue value; } bad[] = {
        {"SelectionColorStyle", {gridbin::vaInt8, 4}},
        {"SelectionColorStyle", {gridbin::vaInt8, -1}},
        {"ComponentStyle", {gridbin::vaInt16, 300}},
        {"ComponentStyle", {gridbin::vaString, 0, 0, QStringLiteral("tsTerminal")}},
    };
    for (const auto &b : bad) {
        EXPECT_THROW(read->ReadDefinedProperty({QString::fromLatin1(b.name), b.value}), EReadError) << b.name;
        EXPECT_EQ(read->GetComponentStyle(), tsOffice2007Luna);
        EXPECT_EQ(read->SelectionColorStyle(), scOffice2007);
    }
    // A foreign name gives false and no exception, so the caller can tell a property meant for
    // someone else from a damaged one.
    EXPECT_FALSE(read->ReadDefinedProperty({QStringLiteral("Text"), {gridbin::vaString, 0, 0, QStringLiteral("x")}}))
        << "other properties are not these two";
}

} // namespace
