// The calculator keypad and the calculator drop-down: the keypad's layout and
// click rule, chains of keys with their shown results, the error states,
// memory, typing in the edit, and input far beyond what a number can hold.

#include "controls/dropdown/dropdown_test_util.h"

#include "controls/editors/calculator/calculator.h"

#include "platform/rtl/formatsettings.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace dropdowntest;

namespace {

// Key codes of the keypad by the character a user would read on the key.
int TagOf(QChar c)
{
    // Letters here are shorthand for keys without a one-character name, and case matters: C is 16
    // while c is 33. Digits reach the default branch, where '7' minus '0' gives 7, the digit's own
    // code. An unlisted character also lands there and gives a number that belongs to no digit, so
    // a new key needs its own case.
    switch (c.unicode()) {
    case u'+': return 10;
    case u'-': return 11;
    case u'*': return 12;
    case u'/': return 13;
    case u'~': return 14; // +/-
    case u'.': return 15;
    case u'C': return 16;
    case u'=': return 17;
    case u'%': return 18;
    case u'E': return 32; // CE
    case u'B': return 31; // Back
    case u'c': return 33; // MC
    case u'r': return 34; // MR
    case u's': return 35; // MS
    case u'p': return 36; // M+
    case u'q': return 37; // sqrt
    case u'i': return 38; // 1/x
    default: return c.unicode() - u'0';
    }
}

// Each test gets a fresh form with one calculator on it. The form owns the calculator, so TearDown
// deletes the form alone; deleting Calc as well would free it twice.
class Calculator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Calc = new TLoomCalculatorDropdown(Form);
        Calc->SetParent(Form);
        Calc->SetBounds(10, 10, 120, 21);
        Form->Show();
    }
    void TearDown() override { delete Form; }
    // Sends key codes straight to PressKey, so neither focus nor the keyboard path is involved.
    // Nothing is reset between calls: Keys("123"), Keys("+") and Keys("7=") make one sum, 130.
    void Keys(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            Calc->PressKey(TagOf(QChar(*k)));
    }

    // The expected texts use a point for decimals and a comma for thousands. As a member this is
    // built before SetUp runs, so the calculator is created under these settings whatever the
    // machine's locale.
    FormatSettingsGuard Guard{TFormatSettings::Invariant()};
    TStillClock Clock;
    TForm *Form = nullptr;
    TLoomCalculatorDropdown *Calc = nullptr;
};

TEST(CalculatorKeypad, CalculatorLayoutFromThePopupSize)
{
    TCustomButtonPanel panel(nullptr);
    panel.SetBounds(0, 0, 230, 150);
    panel.BuildButtons();
    // Row 0 has four keys and the four rows below have six each: 4 + 4 * 6 = 28. The assertion
    // stops the test before the fixed indexes further down could run past the end.
    ASSERT_EQ(panel.Buttons().size(), 28u);
    // Cells of (214 - 8) div 6 = 34 by (134 - 4) div 5 = 26; 4-pixel gaps
    // after column 0 and column 3, neighbours overlapping by one otherwise.
    const int cols[] = {8, 46, 79, 112, 150, 183};
    // Rows follow the same rule as columns, with the one gap after row 0: 8 + 26 + 4 = 38, then
    // steps of 26 - 1 = 25 down to 113.
    const int rows[] = {8, 38, 63, 88, 113};
    const struct { const char *name; int col, row; } keys[] = {
        {"BTN_ON", 0, 0}, {"BTN_MC", 0, 1}, {"BTN_7", 1, 1}, {"BTN_9", 3, 1}, {"BTN_/", 4, 1},
        {"BTN_sqrt", 5, 1}, {"BTN_%", 5, 2}, {"BTN_1/x", 5, 3}, {"BTN_M+", 0, 4}, {"BTN_0", 1, 4},
        {"BTN_+/-", 2, 4}, {"BTN_.", 3, 4}, {"BTN_+", 4, 4}, {"BTN_=", 5, 4},
    };
    for (const auto &k : keys) {
        // Keys are looked up by name, so this part does not depend on the order in which the panel
        // builds them.
        const auto it = std::find_if(panel.Buttons().begin(), panel.Buttons().end(),
                                     [&](const TButtonItem &b) { return b.Name == QLatin1String(k.name); });
        ASSERT_NE(it, panel.Buttons().end()) << k.name;
        EXPECT_EQ(it->Left, cols[k.col]) << k.name;
        EXPECT_EQ(it->Top, rows[k.row]) << k.name;
        EXPECT_EQ(it->Width, 34) << k.name;
        EXPECT_EQ(it->Height, 26) << k.name;
    }
    // Back, CE and C share the rest of row 0: (span - 8) div 3 each, C the rest.
    const int spanLeft = 8 + 34 + 4, span = cols[5] + 34 - spanLeft, l = (span - 8) / 3;
    // Here spanLeft is 46, span is 217 - 46 = 171 and l is 163 / 3 = 54, with one pixel over. C
    // takes up that pixel, so its right edge at 217 is checked instead of a width of l.
    EXPECT_EQ(panel.Buttons()[1].Left, spanLeft);
    EXPECT_EQ(panel.Buttons()[1].Width, l);
    EXPECT_EQ(panel.Buttons()[2].Left, spanLeft + l + 4);
    EXPECT_EQ(panel.Buttons()[3].Left + panel.Buttons()[3].Width, cols[5] + 34);
    EXPECT_TRUE(panel.Buttons()[3].Special);
    EXPECT_FALSE(panel.Buttons()[8].Special);
}

TEST(CalculatorKeypad, CustomPanelBuildsNothingAndClicksNeedPressAndReleaseOnOneKey)
{
    TCustomButtonPanel custom(nullptr);
    custom.SetButtonPanelType(plCustom);
    custom.BuildButtons();
    EXPECT_TRUE(custom.Buttons().empty());

    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *panel = new TCustomButtonPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 230, 150);
    panel->BuildButtons();
    form->Show();
    std::vector<int> clicks;
    panel->OnButtonClick = [&](TObject *, int i) { clicks.push_back(i); };
    // These are copies. They keep the positions for the mouse messages, while the Enabled change
    // further down has to go through panel->Buttons() to reach the panel's own item.
    const TButtonItem seven = panel->Buttons()[11], eight = panel->Buttons()[12];
    // Neighbouring keys overlap by one pixel, so a point five pixels inside the corner belongs to
    // one key only.
    auto at = [](const TButtonItem &b) { return MAKELPARAM(b.Left + 5, b.Top + 5); };
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at(seven));
    panel->Perform(WM_LBUTTONUP, 0, at(eight));
    EXPECT_TRUE(clicks.empty());
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at(seven));
    EXPECT_EQ(panel->ButtonDown(), 11);
    panel->Perform(WM_LBUTTONUP, 0, at(seven));
    EXPECT_EQ(clicks, std::vector<int>{11});
    EXPECT_EQ(panel->ButtonDown(), -1);
    // A disabled key swallows a full press and release: the count stays at the one click made on 7
    // before.
    panel->Buttons()[12].Enabled = false;
    panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at(eight));
    panel->Perform(WM_LBUTTONUP, 0, at(eight));
    EXPECT_EQ(clicks.size(), 1u);
    delete form;
}

TEST_F(Calculator, ChainsOfKeysShowTheirResults)
{
    // Some traces: in 200+10% the percent is taken of the first operand, so 20 is shown and = adds
    // it to 200. In 1.5E3 one decimal place is already used, so 3 lands in the second and gives
    // 0.03. In 5/0*3= the error drops the pending operation, so 3 stands alone instead of being
    // multiplied.
    const struct { const char *keys, *shown; } cases[] = {
        {"7+3=", "10.00"},
        {"2+3*4=", "20.00"}, // left to right
        {"9-12=", "-3.00"},
        {"5/0=", "Error"},
        {"5/0=2", "2.00"}, // a digit after the error starts anew
        {"5/0=+4=", "4.00"},
        {"200+10%", "20.00"},
        {"200+10%=", "220.00"},
        {".25", "0.25"},
        {".257", "0.26"},  // the shown value is rounded to two decimals
        {"1.5E3", "0.03"}, // CE keeps the decimal entry state
        {"1.5C3", "3.00"}, // C resets it
        {"9q", "3.00"},
        {"9~q", "Error"},
        {"4i", "0.25"},
        {"0i", "Error"},
        {"7~", "-7.00"},
        {"7~~", "7.00"},
        {"12B", "1.00"},
        {"12+B", "12.00"}, // Back with a pending operation does nothing
        {"7s2crr", "0.00"},
        {"7s2r", "7.00"},
        {"7s3p2r", "80.00"}, // MS does not end the entry: 3 extends 7
        {"7sC3p2r", "10.00"},
        {"5/0*3=", "3.00"},
    };
    for (const auto &c : cases) {
        // C clears the entry and the pending operation but not the memory, as 7sC3p2r shows with 7
        // + 3 = 10. The memory therefore carries over between cases, and a case that recalls it
        // has to store a value first.
        Keys("C");
        Keys(c.keys);
        EXPECT_EQ(Calc->Text().toStdString(), c.shown) << c.keys;
    }
}

TEST_F(Calculator, FullTextBlocksDigitsSignAndPointButNotOperators)
{
    Keys("123");
    // The shown text 123.00 has six characters, so a limit of six makes it exactly full.
    Calc->SetMaxLength(int(Calc->Text().size()));
    Keys("4~.");
    EXPECT_EQ(Calc->Text(), QLatin1String("123.00"));
    Keys("+");
    EXPECT_EQ(Calc->Text(), QLatin1String("123.00"));
    // After + the text is still six characters long, so the limit is lifted before 7 is typed. The
    // 130.00 then proves that + was accepted while the text was full.
    Calc->SetMaxLength(0);
    Keys("7=");
    EXPECT_EQ(Calc->Text(), QLatin1String("130.00"));
}

TEST_F(Calculator, TenThousandDigitsEndInErrorAndTheNextKeyStartsAfresh)
{
    bool sawError = false;
    for (int i = 0; i < 10000; ++i) {
        Calc->PressKey(9);
        // The flag has to latch, because the next digit after an error starts a new number and the
        // word disappears again. Value must stay finite at each step, error or not.
        sawError = sawError || Calc->Text() == QLatin1String("Error");
        ASSERT_TRUE(std::isfinite(Calc->Value()));
    }
    EXPECT_TRUE(sawError);
    Keys("C4+5=");
    EXPECT_EQ(Calc->Text(), QLatin1String("9.00"));
    // Products past the largest number end in "Error" as well.
    Keys("C");
    sawError = false;
    // Each round multiplies by nearly 1e11, so a double would overflow by the 29th round and 100
    // is ample. The loop stops at the error itself, so that 3= below is the first input after it
    // and shows that no multiplication is left pending.
    for (int i = 0; i < 100 && !sawError; ++i) {
        Keys("99999999999*");
        sawError = Calc->Text() == QLatin1String("Error");
    }
    EXPECT_TRUE(sawError);
    Keys("3=");
    EXPECT_EQ(Calc->Text(), QLatin1String("3.00"));
    // Decimals far past the number's precision stay bounded.
    Keys("C1.");
    for (int i = 0; i < 10000; ++i)
        Calc->PressKey(1);
    EXPECT_EQ(Calc->Text(), QLatin1String("1.11"));
}

TEST_F(Calculator, TypedKeysInTheClosedEditCalculate)
{
    Calc->SetFocus();
    TypeText(Calc, QStringLiteral("7+3"));
    // Return acts as = in the closed edit. The c typed next is a plain character that clears the
    // display, not the shorthand TagOf uses for MC, and x is ignored.
    Type(Calc, u'\r', VK_RETURN);
    EXPECT_EQ(Calc->Text(), QLatin1String("10.00"));
    TypeText(Calc, QStringLiteral("c"));
    EXPECT_EQ(Calc->Text(), QLatin1String("0.00"));
    TypeText(Calc, QStringLiteral("x"));
    EXPECT_EQ(Calc->Text(), QLatin1String("0.00"));
}

TEST_F(Calculator, ThousandSeparatorsAreReadBackByOperatorsAndMemory)
{
    Calc->SetShowThousandSeparator(true);
    Keys("1234567");
    EXPECT_EQ(Calc->Text(), QLatin1String("1,234,567.00"));
    // Both MS and + have to read 1,234,567.00 back from the text. A parse that stopped at the
    // first comma would store 1 and show 2.00.
    Keys("s+1=");
    EXPECT_EQ(Calc->Text(), QLatin1String("1,234,568.00"));
    Keys("r");
    EXPECT_EQ(Calc->Text(), QLatin1String("1,234,567.00"));
    EXPECT_DOUBLE_EQ(Calc->Value(), 1234567.0);
}

TEST_F(Calculator, UnreadableTextCountsAsZero)
{
    Calc->SetPlainText(QStringLiteral("-"));
    Keys("+5=");
    EXPECT_EQ(Calc->Text(), QLatin1String("5.00"));
    Calc->SetPlainText(QStringLiteral("-"));
    Keys("s%");
    EXPECT_EQ(Calc->Memory(), 0.0);
}

TEST_F(Calculator, PopupHoldsTheKeypadAndEnterKeepsTheResult)
{
    Calc->ShowDropDown();
    ASSERT_NE(Calc->ButtonPanel(), nullptr);
    EXPECT_EQ(Calc->ButtonPanel()->Buttons().size(), 28u);
    // ButtonClick takes a position in Buttons(), not a key code: 11 is the 7 key here, whereas
    // PressKey(11) would be minus.
    Calc->ButtonClick(11); // 7
    Calc->ButtonClick(23); // +
    Calc->ButtonClick(17); // 3
    QChar enter(u'\r');
    // No = was pressed, so Enter itself has to finish 7+3 before it closes the pop-up.
    Calc->DropDownForm()->OnKeyPress(Calc->DropDownForm(), enter);
    EXPECT_FALSE(Calc->DroppedDown());
    EXPECT_EQ(Calc->Text(), QLatin1String("10.00"));
}

TEST_F(Calculator, PopupKeysCalculateAndEscapeReturnsToTheOpeningText)
{
    Keys("5");
    Calc->ShowDropDown();
    auto press = [&](QChar c) { Calc->DropDownForm()->OnKeyPress(Calc->DropDownForm(), c); };
    for (QChar c : QStringLiteral("7*6="))
        press(c);
    EXPECT_EQ(Calc->Text(), QLatin1String("42.00"));
    WORD back = VK_BACK;
    Calc->DropDownForm()->OnKeyDown(Calc->DropDownForm(), back, TShiftState());
    EXPECT_EQ(Calc->Text(), QLatin1String("42.00")); // "42.0" is written back with two decimals
    press(QChar(27));
    EXPECT_FALSE(Calc->DroppedDown());
    EXPECT_EQ(Calc->Text(), QLatin1String("5.00"));
    Calc->ShowDropDown();
    for (QChar c : QStringLiteral("9+1"))
        press(c);
    // Unlike Enter, Tab does not finish the pending sum: 9+1 would otherwise leave 10.00.
    WORD tab = VK_TAB;
    Calc->DropDownForm()->OnKeyDown(Calc->DropDownForm(), tab, TShiftState());
    EXPECT_FALSE(Calc->DroppedDown());
    EXPECT_EQ(Calc->Text(), QLatin1String("1.00")); // Tab keeps the text as it stands
}

// The pad open while the edit keeps the keyboard: characters typed into the
// edit work the pad, operators included. A pad cancelled in the middle of a
// sum leaves no pending operation behind for the next one.
TEST_F(Calculator, KeysTypedIntoTheEditWorkTheOpenPad)
{
    Keys("5");
    Calc->ShowDropDown();
    TypeText(Calc, QStringLiteral("7*6"));
    EXPECT_TRUE(Calc->DroppedDown());
    EXPECT_EQ(Calc->Text(), QLatin1String("6.00"));
    TypeText(Calc, QStringLiteral("="));
    EXPECT_EQ(Calc->Text(), QLatin1String("42.00"));
    // The cancel comes while 42 + is pending and 1 is shown. If that sum survived, the +3= after
    // reopening would work on 42 as well as on the restored 5 and could not give 8.
    TypeText(Calc, QStringLiteral("+1"));
    Calc->HideDropDown(true);
    EXPECT_EQ(Calc->Text(), QLatin1String("5.00"));
    Calc->ShowDropDown();
    TypeText(Calc, QStringLiteral("+3="));
    EXPECT_EQ(Calc->Text(), QLatin1String("8.00")) << "5 + 3, not a sum left from the cancelled pad";
}

TEST(CalculatorKeypad, SpecialKeysAreDrawnInTheirOwnColour)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *panel = new TCustomButtonPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 230, 150);
    panel->BuildButtons();
    form->Show();
    // Counts the pixels in a key's rectangle that match the colour exactly, ignoring alpha.
    // Smoothed glyph edges do not match, so the checks ask for some or none rather than a fixed
    // number. Each call grabs the panel again and so sees a colour changed in between.
    auto inked = [&](const TButtonItem &b, QRgb colour) {
        const QImage img = panel->Handle()->grab().toImage();
        int n = 0;
        for (int y = b.Top; y < b.Top + b.Height; ++y)
            for (int x = b.Left; x < b.Left + b.Width; ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    };
    const QRgb maroon = qRgb(0x80, 0, 0), black = qRgb(0, 0, 0);
    EXPECT_GT(inked(panel->Buttons()[3], maroon), 0);  // "C"
    EXPECT_EQ(inked(panel->Buttons()[11], maroon), 0); // "7"
    EXPECT_GT(inked(panel->Buttons()[11], black), 0);
    // 0x00FF00 has only its middle byte set, so it is green whether red is the low or the high
    // byte.
    panel->ButtonAppearance()->Set(TButtonAppearance::SpecialTextColor, 0x00FF00);
    EXPECT_EQ(inked(panel->Buttons()[3], maroon), 0);
    EXPECT_GT(inked(panel->Buttons()[3], qRgb(0, 0xFF, 0)), 0);
    delete form;
}

TEST_F(Calculator, ValueReadsAndWritesTheShownNumber)
{
    Calc->SetValue(2.5);
    EXPECT_EQ(Calc->Text(), QLatin1String("2.50"));
    EXPECT_DOUBLE_EQ(Calc->Value(), 2.5);
    // Value is read from the text, and text that is no number, empty or the word Error, gives 0.
    // This is why Value stays finite in the overflow test.
    Calc->SetPlainText(QString());
    EXPECT_EQ(Calc->Value(), 0.0);
    Calc->SetPlainText(QStringLiteral("Error"));
    EXPECT_EQ(Calc->Value(), 0.0);
}

} // namespace
