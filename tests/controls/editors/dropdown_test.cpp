// The drop-down family's settings and drawing routines, and the flat combo's
// own rules; numbers from the settings' stated defaults and formulas.

#include "controls/editors/dropdown/dropdown_appearance.h"
#include "controls/editors/dropdown/dropdown_draw.h"
#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/lists/flat_combo.h"

#include "platform/gfx/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(DropDownSettings, DefaultsAndNotifications)
{
    THeaderAppearance header(nullptr);
    TFooterAppearance footer(nullptr);
    EXPECT_EQ(header.Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(footer.Font()->Name(), TFont().Name()) << "the footer keeps the default font";
    EXPECT_TRUE(header.Visible());
    EXPECT_EQ(header.Height(), 22);
    EXPECT_EQ(header.BorderWidth(), 1);
    EXPECT_EQ(header.ImageIndex(), -1);
    EXPECT_EQ(header.Color(), TColor(0xC0C0C0));
    EXPECT_EQ(header.ColorTo(), TColor(0xFFFFFF));
    EXPECT_EQ(header.ButtonAlignment(), baRight);
    EXPECT_TRUE(footer.SizeGrip());

    int changes = 0;
    header.OnChange = [&](TObject *) { ++changes; };
    header.SetColor(clRed);
    header.SetHeight(30);
    header.SetCaption(QStringLiteral("x"));
    header.SetVisible(true);
    EXPECT_EQ(changes, 0);
    header.SetVisible(false);
    EXPECT_EQ(changes, 1);

    int buttonChanges = 0;
    header.OnButtonsChanged = [&](TObject *) { ++buttonChanges; };
    THeaderButton *b = header.Buttons()->Add();
    const int afterAdd = buttonChanges;
    b->SetHeight(12);
    EXPECT_EQ(buttonChanges, afterAdd) << "a button's height tells nothing";
    b->SetWidth(40);
    EXPECT_EQ(buttonChanges, afterAdd + 1);
    b->SetWidth(40);
    EXPECT_EQ(buttonChanges, afterAdd + 1);

    // Copies only from its own class; anything else is ignored.
    THeaderAppearance copy(nullptr);
    copy.Assign(&header);
    EXPECT_FALSE(copy.Visible());
    EXPECT_EQ(copy.Height(), 30);
    EXPECT_EQ(copy.Buttons()->Count(), 1);
    EXPECT_EQ(copy.Buttons()->Items(0)->Width(), 40);
    copy.Assign(&footer);
    EXPECT_EQ(copy.Height(), 30);
}

TEST(DropDownSettings, ButtonAppearanceColoursAndCopy)
{
    TLoomButtonAppearance a;
    // #E1F0F5 / #B2D2F9 with red and green lowered by 10 %: #CAD8F5 / #A0BDF9.
    EXPECT_EQ(a.Get(TLoomButtonAppearance::ColorChecked), TColor(0xF5D8CA));
    EXPECT_EQ(a.Get(TLoomButtonAppearance::ColorCheckedTo), TColor(0xF9BDA0));
    EXPECT_EQ(a.Get(TLoomButtonAppearance::BorderColorDown), TColor(0x800000));
    int changes = 0;
    a.OnChange = [&](TObject *) { ++changes; };
    a.Set(TLoomButtonAppearance::Color, clRed);
    a.Set(TLoomButtonAppearance::Color, clRed);
    EXPECT_EQ(changes, 1);
    TLoomButtonAppearance b;
    b.Font()->SetName(QStringLiteral("Courier"));
    b.Assign(&a);
    EXPECT_EQ(b.Get(TLoomButtonAppearance::Color), clRed);
    EXPECT_EQ(b.Font()->Name(), QStringLiteral("Courier")) << "the font is not copied";
}

TEST(DropDownDrawing, BlendAndAdjust)
{
    // 20 % of a black border over white: #CCCCCC.
    EXPECT_EQ(BlendColor(clBlack, clWhite, 20), TColor(0xCCCCCC));
    EXPECT_EQ(BlendColor(clRed, clWhite, 100), clRed);
    EXPECT_EQ(BlendColor(clRed, clWhite, 0), clWhite);
    // Positive percents leave non-zero components; zero ones take the percent.
    EXPECT_EQ(AdjustColorComponents(RGB(100, 0, 50), 20, 30, -50), RGB(100, 30, 25));
}

TEST(DropDownDrawing, SteppedGradientAndText)
{
    TBitmap bmp;
    bmp.SetSize(20, 10);
    TCanvas &c = *bmp.Canvas();
    c.Brush()->SetColor(clWhite);
    c.FillRect(TRect(0, 0, 20, 10));
    // Two steps: the second band starts at the middle with the halfway colour.
    DrawSteppedGradient(c, clBlack, RGB(200, 0, 0), 2, TRect(0, 0, 20, 10), true);
    EXPECT_EQ(c.Pixels(0, 5), clBlack);
    EXPECT_EQ(c.Pixels(12, 5), RGB(100, 0, 0));

    EXPECT_EQ(MeasureText(c, QString()), TPoint(0, 0));
    const QString text = QStringLiteral("a rather long caption");
    const int w = MeasureText(c, text).X / 2;
    const QString cut = CropText(c, text, w, true);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("...")));
    EXPECT_LT(MeasureText(c, cut).X, w);
    const QString longer = text.left(cut.size() - 3 + 1) + QStringLiteral("...");
    EXPECT_GE(MeasureText(c, longer).X, w) << "the longest cut that fits";
    EXPECT_EQ(CropText(c, QStringLiteral("ab"), 1000, true), QStringLiteral("ab"));
}

// Asked for no steps, the gradient is one band of the start colour over the
// rectangle less its far column (horizontal) or far row (vertical), which
// keeps what was there; with the pen in any style. One step asked for is a
// band one pixel longer than its step, as every band is: it reaches the far
// edge.
TEST(DropDownDrawing, SteppedGradientWithoutStepsLeavesTheFarEdge)
{
    const struct
    {
        int Steps;
        bool Horizontal;
        TPenStyle Pen;
        QPoint LastPainted, FarEdge;
        TColor FarEdgeAfter;
    } cases[] = {
        {0, true, psSolid, QPoint(18, 5), QPoint(19, 5), clWhite},
        {0, false, psSolid, QPoint(5, 8), QPoint(5, 9), clWhite},
        {0, true, psInsideFrame, QPoint(18, 5), QPoint(19, 5), clWhite},
        {0, false, psInsideFrame, QPoint(5, 8), QPoint(5, 9), clWhite},
        {1, true, psSolid, QPoint(18, 5), QPoint(19, 5), clRed},
        {1, false, psInsideFrame, QPoint(5, 8), QPoint(5, 9), clRed},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Steps << (k.Horizontal ? " horizontal" : " vertical"));
        TBitmap bmp;
        bmp.SetSize(22, 12);
        TCanvas &c = *bmp.Canvas();
        c.Brush()->SetColor(clWhite);
        c.FillRect(TRect(0, 0, 22, 12));
        c.Pen()->SetStyle(k.Pen);
        DrawSteppedGradient(c, clRed, clBlue, k.Steps, TRect(0, 0, 20, 10), k.Horizontal);
        EXPECT_EQ(c.Pixels(0, 0), clRed);
        EXPECT_EQ(c.Pixels(k.LastPainted.x(), k.LastPainted.y()), clRed);
        EXPECT_EQ(c.Pixels(k.FarEdge.x(), k.FarEdge.y()), k.FarEdgeAfter) << "the far edge";
        EXPECT_EQ(c.Pixels(20, 10), clWhite);
    }
}

// Bars and pop-up backgrounds take the gradient with a plain one-pixel pen
// and a solid brush: those steps are painted as fills, and a step the next
// one covers whole is left out. The picture must be the one every step's
// rectangle gives (an inside-frame pen of one pixel draws the same
// rectangles but goes the general way), over wide and narrow bands, in both
// directions, with more steps than pixels and fewer.
TEST(DropDownDrawing, SteppedGradientFillsMatchTheStepRectangles)
{
    struct TCase
    {
        TRect R;
        int Steps;
        bool Horizontal;
        TColor From, To;
    };
    const TCase cases[] = {
        {TRect(0, 0, 257, 22), 80, false, RGB(0xE3, 0xEF, 0xFF), RGB(0xAF, 0xD2, 0xFF)}, // a header bar
        {TRect(3, 2, 260, 24), 80, true, clWhite, RGB(0x80, 0x80, 0x80)},
        {TRect(0, 0, 40, 300), 80, false, clRed, clBlue}, // bands of several pixels
        {TRect(5, 5, 15, 9), 3, true, clBlack, clWhite},
        {TRect(0, 0, 7, 2), 80, true, RGB(10, 20, 30), RGB(250, 240, 230)},
    };
    auto paint = [](const TCase &k, TPenStyle pen) {
        TBitmap bmp;
        bmp.SetSize(270, 310);
        TCanvas &c = *bmp.Canvas();
        c.Brush()->SetColor(clFuchsia);
        c.FillRect(TRect(0, 0, 270, 310));
        c.Pen()->SetStyle(pen);
        DrawSteppedGradient(c, k.From, k.To, k.Steps, k.R, k.Horizontal);
        EXPECT_EQ(c.Pen()->Color(), c.Brush()->Color()) << "both end in the last step's colour";
        return bmp.Image().copy();
    };
    for (const TCase &k : cases) {
        const QImage fast = paint(k, psSolid);
        EXPECT_EQ(fast, paint(k, psInsideFrame)) << k.R.Left << "," << k.R.Top << " " << k.R.Width() << "x"
                                                 << k.R.Height() << " steps " << k.Steps;
        // Painted from end to end in more than one colour.
        const QColor fuchsia(255, 0, 255);
        const QPoint last = k.Horizontal ? QPoint(k.R.Right - 2, k.R.Top) : QPoint(k.R.Left, k.R.Bottom - 2);
        EXPECT_NE(fast.pixelColor(k.R.Left, k.R.Top), fuchsia);
        EXPECT_NE(fast.pixelColor(last), fuchsia);
        if (k.R.Width() > 1 && k.R.Height() > 1) {
            EXPECT_NE(fast.pixelColor(k.R.Left, k.R.Top), fast.pixelColor(last));
        }
    }
}

TEST(FlatCombo, ButtonWidthRangeSelectItemAndFocusColour)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *combo = new TLsgComboBox(form);
    combo->SetParent(form);
    for (int w : {13, 33})
        combo->SetButtonWidth(w);
    EXPECT_EQ(combo->ButtonWidth(), 19);
    combo->SetButtonWidth(14);
    EXPECT_EQ(combo->ButtonWidth(), 14);
    combo->SetButtonWidth(32);
    EXPECT_EQ(combo->ButtonWidth(), 32);
    combo->Items()->Add(QStringLiteral("one"));
    combo->Items()->Add(QStringLiteral("two"));
    combo->SetItemIndex(0);
    combo->SelectItem(QStringLiteral("zzz"));
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->SelectItem(QStringLiteral("two"));
    EXPECT_EQ(combo->ItemIndex(), 1);
    // A label to the left, its top level with the combo's.
    combo->SetBounds(100, 50, 120, 21);
    combo->SetLabelCaption(QStringLiteral("Name"));
    ASSERT_NE(combo->ComboLabel(), nullptr);
    EXPECT_EQ(combo->ComboLabel()->Top(), 50);
    EXPECT_LT(combo->ComboLabel()->Left(), 100 - 4);
    combo->SetLabelPosition(lpTopLeft);
    EXPECT_EQ(combo->ComboLabel()->Left(), 100);
    EXPECT_EQ(combo->ComboLabel()->Top(), 50 - combo->ComboLabel()->Height() - 4);
    delete form;
    Application->Reset();
}

// DropWidth 0 leaves the open list's width to the platform: as wide as the
// list of a combo that was never given one. A width above 0 is the list's.
TEST(FlatCombo, DropWidthZeroLeavesTheListWidthToThePlatform)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    form->Show();
    const auto openListWidth = [form](std::optional<int> dropWidth) {
        auto *combo = new TLsgComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 120, 21);
        combo->Items()->Add(QStringLiteral("one"));
        combo->Items()->Add(QStringLiteral("two"));
        if (dropWidth)
            combo->SetDropWidth(*dropWidth);
        QComboBox *box = combo->Widget();
        box->showPopup();
        const int width = box->view()->width();
        const bool shown = box->view()->isVisible();
        box->hidePopup();
        delete combo;
        return shown ? width : -1;
    };
    const int platform = openListWidth(std::nullopt);
    ASSERT_GT(platform, 0);
    ASSERT_LT(platform, 300);
    EXPECT_EQ(openListWidth(0), platform);
    EXPECT_GE(openListWidth(300), 300);
    delete form;
    Application->Reset();
}

TEST(DropDownButton, KeepsItsButtonWidth)
{
    TForm *form = CreateNewForm<TForm>(nullptr);
    auto *button = new TDropDownEditButton(form);
    button->SetParent(form);
    button->SetBounds(0, 0, 30, 20);
    EXPECT_EQ(button->Width(), 16);
    EXPECT_EQ(button->Height(), 20);
    auto *drop = new TDropDownForm(form);
    drop->SetBounds(0, 0, 100, 80);
    drop->Sizeable = true;
    EXPECT_EQ(drop->HitTest(TPoint(95, 75)), TDropDownForm::THit::BottomRight);
    EXPECT_EQ(drop->HitTest(TPoint(85, 75)), TDropDownForm::THit::Nowhere);
    delete form;
    Application->Reset();
}

} // namespace
