// The flat grid button: looks, groups, check style, the drop-down part, the
// grey disabled glyph and the faces of its states.

#include "paint_fixture.h"

#include "controls/grid/loom_grid_button.h"

#include "platform/ui/form.h"
#include "platform/ui/messages.h"

#include <QApplication>

using namespace painttest;

namespace {

class TProbeButton : public TLoomGridButton
{
public:
    using TLoomGridButton::TLoomGridButton;
    using TLoomGridButton::MouseDown;
    using TLoomGridButton::MouseMove;
    using TLoomGridButton::MouseUp;
    void ClickAt(int x, int y)
    {
        MouseDown(mbLeft, TShiftState(), x, y);
        MouseUp(mbLeft, TShiftState(), x, y);
    }
};

class LoomGridButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 200, 100);
        for (int i = 0; i < 2; ++i) {
            B[i] = new TProbeButton(Form.get());
            B[i]->SetParent(Form.get());
            B[i]->SetBounds(10 + 40 * i, 10, 30, 22);
            B[i]->OnClick = [this, i](TObject *) { ++Clicks[i]; };
        }
        Form->Show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Form.reset();
        Application->Reset();
    }
    std::unique_ptr<TForm> Form;
    TProbeButton *B[2] = {};
    int Clicks[2] = {0, 0};
};

TEST_F(LoomGridButton, LooksSetTheirColoursAndOtherValuesOnlyStore)
{
    TLoomGridButton fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 23);
    EXPECT_EQ(fresh.Height(), 22);
    EXPECT_EQ(fresh.Color(), clBtnFace);
    B[0]->SetLook(2);
    EXPECT_EQ(B[0]->Color(), TColor(0xFDEADA));
    EXPECT_EQ(B[0]->ColorDown(), TColor(0x4E91FE));
    B[0]->SetLook(4);
    EXPECT_EQ(B[0]->Color(), TColor(0xECE2E1));
    EXPECT_EQ(B[0]->ColorHot(), TColor(0xCCF4FF)); // as look 2
    B[0]->SetLook(0);
    EXPECT_TRUE(B[0]->Rounded());
    B[0]->SetLook(7);
    EXPECT_EQ(B[0]->Look(), 7);
    EXPECT_EQ(B[0]->Color(), TColor(0xEDF1F1)); // unchanged
    B[0]->SetMargin(-2);
    EXPECT_EQ(B[0]->Margin(), -1);
}

TEST_F(LoomGridButton, AGroupKeepsOneButtonDown)
{
    for (auto *b : B)
        b->SetGroupIndex(1);
    B[0]->ClickAt(5, 5);
    EXPECT_TRUE(B[0]->Down());
    B[1]->ClickAt(5, 5);
    EXPECT_TRUE(B[1]->Down());
    EXPECT_FALSE(B[0]->Down());
    // Pressing the down one again does nothing without AllowAllUp.
    B[1]->ClickAt(5, 5);
    EXPECT_TRUE(B[1]->Down());
    B[1]->SetAllowAllUp(true);
    EXPECT_TRUE(B[0]->AllowAllUp()); // told to the group
    B[1]->ClickAt(5, 5);
    EXPECT_FALSE(B[1]->Down());
    EXPECT_EQ(Clicks[1], 3);
    // Without a group a push button never stays down.
    B[0]->SetGroupIndex(0);
    B[0]->SetDown(true);
    EXPECT_FALSE(B[0]->Down());
}

TEST_F(LoomGridButton, ACheckButtonTogglesOnlyWhenReleasedInside)
{
    B[0]->SetStyle(tasCheck);
    B[0]->ClickAt(5, 5);
    EXPECT_TRUE(B[0]->Down());
    B[0]->MouseDown(mbLeft, TShiftState(), 5, 5);
    B[0]->MouseMove(TShiftState(), 100, 5);
    B[0]->MouseUp(mbLeft, TShiftState(), 100, 5);
    EXPECT_TRUE(B[0]->Down());
    EXPECT_EQ(Clicks[0], 1);
    B[0]->ClickAt(5, 5);
    EXPECT_FALSE(B[0]->Down());
}

TEST_F(LoomGridButton, TheDropDownPartTellsAndDoesNotClick)
{
    int drops = 0;
    B[0]->SetDropDownButton(true);
    B[0]->OnDropDown = [&](TObject *) { ++drops; };
    B[0]->ClickAt(B[0]->Width() - 3, 5);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(Clicks[0], 0);
    B[0]->ClickAt(3, 5);
    EXPECT_EQ(Clicks[0], 1);
}

TEST_F(LoomGridButton, TheDisabledGlyphIsAGreyCopyUnlessOneIsSet)
{
    TBitmap g(4, 4);
    g.Canvas()->Brush()->SetColor(TColor(0x0000FF)); // red
    g.Canvas()->FillRect(TRect(0, 0, 4, 4));
    B[0]->SetGlyph(g);
    const QRgb px = B[0]->GlyphDisabled()->ToImage().pixel(1, 1);
    EXPECT_EQ(qRed(px), (255 / 3) / 2 + 96);
    EXPECT_EQ(qGreen(px), qRed(px));
    // A second glyph leaves the disabled one as it was.
    TBitmap blue(4, 4);
    blue.Canvas()->Brush()->SetColor(TColor(0xFF0000));
    blue.Canvas()->FillRect(TRect(0, 0, 4, 4));
    B[0]->SetGlyph(blue);
    EXPECT_EQ(B[0]->GlyphDisabled()->ToImage().pixel(1, 1), px);
}

TEST_F(LoomGridButton, FacesFollowTheState)
{
    B[0]->SetLook(1);
    auto face = [&] { return Px(RenderWidget(*Form->Handle()), 10 + 3, 10 + 3); };
    EXPECT_EQ(face(), ColorToRGB(clBtnFace));
    B[0]->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(B[0]->MouseInControl());
    EXPECT_EQ(face(), TColor(0xEED2C1)); // hot
    B[0]->MouseDown(mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(face(), TColor(0xE2B598)); // pressed
    B[0]->MouseUp(mbLeft, TShiftState(), 5, 5);
    B[0]->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(face(), ColorToRGB(clBtnFace));
}

} // namespace
