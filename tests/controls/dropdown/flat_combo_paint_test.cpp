// The flat combo's own drawing over the platform combo: when it draws at
// all, its border rules, the underline and the coloured button.

#include "dropdown_test_util.h"

#include "controls/editors/lists/flat_combo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The background (1, 2, 3) is a colour that no look in these tests uses, so every pixel the
// painting reaches can be told from one it left alone.
QImage Paint(const TComboLook &look)
{
    QImage img(look.Width, look.Height, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    QPainter p(&img);
    TCanvas c(&p);
    PaintFlatCombo(c, look);
    return img;
}

// Compares each pixel with the background Paint() fills in, so a single drawn pixel is enough to
// make it false.
bool Untouched(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(1, 2, 3))
                return false;
    return true;
}

// The common starting look: white control, green parent, a 16 pixel button and everything else at
// its default. Each test changes only the settings it is about.
TComboLook Base()
{
    TComboLook l;
    l.Width = 120;
    l.Height = 21;
    l.ButtonWidth = 16;
    l.Color = 0xFFFFFF;
    l.ParentColor = 0x00FF00;
    return l;
}

TEST(FlatComboPaint, DrawsOnlyWhenItsSettingsAsk)
{
    EXPECT_TRUE(Untouched(Paint(Base()))) << "no colours, not flat, enabled: the platform combo alone";
    TComboLook focusOnly = Base();
    focusOnly.FocusBorderColor = 0xFF0000;
    EXPECT_TRUE(Untouched(Paint(focusOnly))) << "a focus colour draws nothing while unfocused";
    // The same look is painted again with only the focus added, so the frame can come from nothing
    // else. (0,0) and (119,20) are opposite corners of the 120 by 21 image.
    focusOnly.Focused = true;
    const QImage focused = Paint(focusOnly);
    EXPECT_EQ(focused.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(focused.pixel(119, 20), qRgb(0, 0, 255));
    // Vista without button colours: the platform's look even with a border colour.
    TComboLook vista = Base();
    vista.IsVista = true;
    // A border colour alone would ask for drawing; with IsVista set and no button colour it must
    // not.
    vista.BorderColor = 0x0000FF;
    EXPECT_TRUE(Untouched(Paint(vista)));
}

TEST(FlatComboPaint, FlatFrameUnderlineAndColouredButton)
{
    TComboLook flat = Base();
    flat.Flat = true;
    flat.FlatLineColor = 0x0000FF;
    // Row 20 is the last of 21. The 16 pixel button begins at x = 104, so x = 10 lies on the red
    // underline and x = 118 beyond its end.
    const QImage img = Paint(flat);
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 255, 0)) << "the parent's colour outside";
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255)) << "the control's colour inside";
    EXPECT_EQ(img.pixel(10, 20), qRgb(255, 0, 0)) << "the underline on the last row";
    EXPECT_NE(img.pixel(118, 20), qRgb(255, 0, 0)) << "the underline stops before the button";

    TComboLook coloured = Base();
    coloured.ButtonColor = 0x00FFFF;       // yellow face
    coloured.ButtonBorderColor = 0xFF0000; // blue line
    coloured.ButtonTextColor = 0x000000;
    const QImage b = Paint(coloured);
    // L is 106 and T is 2, so the arrow's corners are (110,9), (116,9) and (113,12). The black
    // sample at (113,10) lies inside it, and the yellow one at (109,4) on the face to its left.
    const int L = 120 - 16 + 2 + 1 - 1, T = 1 + 1;
    EXPECT_EQ(b.pixel(L, 10), qRgb(0, 0, 255)) << "the line at the button's left edge";
    EXPECT_EQ(b.pixel(L + 3, 4), qRgb(255, 255, 0));
    EXPECT_EQ(b.pixel(L + 7, T + 8), qRgb(0, 0, 0)) << "the arrow (L+4,T+7) (L+10,T+7) (L+7,T+10)";
}

TEST(FlatComboPaint, TheComboReportsItsLook)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *combo = new TLsgComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 150, 21);
    combo->SetButtonWidth(16);
    combo->SetFlat(true);
    combo->SetFlatLineColor(0x0000FF);
    // Look() gathers the control's settings into the structure the painting works from. Flat alone
    // is enough for ComboPaintsItself to answer true.
    const TComboLook l = combo->Look();
    EXPECT_EQ(l.Width, 150);
    EXPECT_EQ(l.ButtonWidth, 16);
    EXPECT_TRUE(l.Flat);
    EXPECT_EQ(l.FlatLineColor, TColor(0x0000FF));
    EXPECT_TRUE(ComboPaintsItself(l));
    combo->SetAutoComplete(false);
    EXPECT_FALSE(combo->AutoComplete());
    delete form;
}

// Disabled, a flat combo takes its parent's colour; enabled again it has its
// own colour back, whether that was its own or its parent's. A combo that is
// not flat keeps its colour either way.
TEST(FlatComboPaint, ADisabledFlatComboShowsItsParentsColourUntilEnabledAgain)
{
    // One combination of settings with the colour expected while disabled, the colour expected
    // once enabled again, and whether the combo then still follows its parent.
    struct Case
    {
        bool Flat;
        bool OwnColour; // false: the combo follows its parent's colour
        TColor WhileDisabled, AfterEnabled;
        bool ParentColorAfter;
    };
    const TColor parent = 0x00FF00, own = 0x0000FF;
    // In the second row the colour is the parent's green throughout, so only ParentColorAfter can
    // tell whether disabling turned a followed colour into one of the combo's own.
    const Case cases[] = {
        {true, true, parent, own, false},
        {true, false, parent, parent, true},
        {false, true, own, own, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "flat " << c.Flat << " own colour " << c.OwnColour);
        TForm *form = CreateNewForm<TForm>(nullptr);
        form->SetColor(parent);
        auto *combo = new TLsgComboBox(form);
        combo->SetParent(form);
        combo->SetFlatParentColor(false);
        combo->SetFlat(c.Flat);
        // Setting a colour makes the combo stop following its parent, which is why the rows with
        // an own colour expect ParentColor to be false at the end.
        if (c.OwnColour)
            combo->SetColor(own);
        else
            combo->SetParentColor(true);
        combo->SetEnabled(false);
        EXPECT_EQ(combo->Color(), c.WhileDisabled);
        combo->SetEnabled(true);
        EXPECT_EQ(combo->Color(), c.AfterEnabled);
        EXPECT_EQ(combo->ParentColor(), c.ParentColorAfter);
        delete form;
    }
}

} // namespace
