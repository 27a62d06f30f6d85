// The flat grid button: looks, groups, check style, the drop-down part, the
// grey disabled glyph and the faces of its states.

#include "paint_fixture.h"

#include "controls/grid/windows/loom_grid_button.h"

#include "platform/ui/action.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QCursor>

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

// A click as the window system delivers it (press and release messages):
// one click event, for a push button, a check button and a grouped one.
TEST_F(LoomGridButton, AClickThroughItsMessagesIsToldOnce)
{
    struct TCase
    {
        const char *name;
        TLoomGridButtonStyle style;
        int group;
        bool downAfter;
    } const cases[] = {
        {"push", tasButton, 0, false},
        {"check", tasCheck, 0, true},
        {"grouped", tasButton, 1, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        B[0]->SetGroupIndex(0);
        B[0]->SetDown(false);
        B[0]->SetStyle(c.style);
        B[0]->SetGroupIndex(c.group);
        Clicks[0] = 0;
        B[0]->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        B[0]->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(Clicks[0], 1);
        EXPECT_EQ(B[0]->Down(), c.downAfter);
    }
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

// A menu that records where it would pop up instead of showing itself.
class TProbeMenu : public TPopupMenu
{
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override { At.push_back(QPoint(x, y)); }
    std::vector<QPoint> At;
};

TEST_F(LoomGridButton, TheDropDownPartShowsItsMenuUnderTheButton)
{
    B[0]->SetDropDownButton(true);
    auto *menu = new TProbeMenu(nullptr);
    B[0]->SetDropDownMenu(menu);
    B[0]->ClickAt(B[0]->Width() - 3, 5);
    ASSERT_EQ(menu->At.size(), 1u);
    const TPoint corner = B[0]->ClientToScreen(TPoint(0, B[0]->Height()));
    EXPECT_EQ(menu->At.front(), QPoint(corner.X, corner.Y));
    EXPECT_EQ(Clicks[0], 0);
    // A menu that goes is forgotten: the next press shows nothing.
    delete menu;
    EXPECT_EQ(B[0]->DropDownMenu(), nullptr);
    B[0]->ClickAt(B[0]->Width() - 3, 5);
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

TEST_F(LoomGridButton, DisablingAHotButtonCoolsIt)
{
    B[0]->SetLook(1);
    QCursor::setPos(QPoint(-100, -100)); // the mouse away from the form
    B[0]->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_TRUE(B[0]->MouseInControl());
    B[0]->SetEnabled(false);
    EXPECT_FALSE(B[0]->MouseInControl());
    B[0]->SetEnabled(true);
    EXPECT_FALSE(B[0]->MouseInControl()) << "the mouse is not over it";
    EXPECT_EQ(Px(RenderWidget(*Form->Handle()), 10 + 3, 10 + 3), ColorToRGB(clBtnFace));
}

// Glyph and caption along each layout, with margin and spacing fixed,
// centred (-1) or spread (-1); the numbers follow the layout rules by hand.
TEST(GridButtonLayout, GlyphAndCaptionTakeTheirPlaces)
{
    using enum TGridButtonLayout;
    struct TCase
    {
        const char *Name;
        TRect Client;
        TPoint Caption;
        TGridButtonLayout Layout;
        int Margin, Spacing;
        bool RightToLeft;
        TPoint Glyph;
        TRect CaptionRect;
    };
    const TPoint glyph(16, 16);
    const TCase cases[] = {
        {"left, centred together", TRect(0, 0, 100, 20), TPoint(30, 12), blGlyphLeft, -1, 4, false, TPoint(25, 2),
         TRect(45, 4, 75, 16)},
        {"right, centred together", TRect(0, 0, 100, 20), TPoint(30, 12), blGlyphRight, -1, 4, false, TPoint(59, 2),
         TRect(25, 4, 55, 16)},
        {"left, spread in thirds", TRect(0, 0, 100, 20), TPoint(30, 12), blGlyphLeft, -1, -1, false, TPoint(18, 2),
         TRect(52, 4, 82, 16)},
        {"left, caption centred after the glyph", TRect(0, 0, 100, 20), TPoint(30, 12), blGlyphLeft, 2, -1, false,
         TPoint(2, 2), TRect(44, 4, 74, 16)},
        {"top", TRect(0, 0, 40, 60), TPoint(30, 12), blGlyphTop, -1, 4, false, TPoint(12, 14), TRect(5, 34, 35, 46)},
        {"bottom", TRect(0, 0, 40, 60), TPoint(30, 12), blGlyphBottom, -1, 4, false, TPoint(12, 30),
         TRect(5, 14, 35, 26)},
        {"no caption: no spacing", TRect(0, 0, 23, 22), TPoint(0, 0), blGlyphLeft, 3, -1, false, TPoint(3, 3),
         TRect(19, 11, 19, 11)},
        {"right to left turns left into right", TRect(0, 0, 100, 20), TPoint(30, 12), blGlyphLeft, -1, 4, true,
         TPoint(59, 2), TRect(25, 4, 55, 16)},
        {"offset client", TRect(10, 5, 110, 25), TPoint(30, 12), blGlyphLeft, 0, 0, false, TPoint(10, 7),
         TRect(26, 9, 56, 21)},
    };
    for (const TCase &c : cases) {
        const TGridButtonPlacement p =
            PlaceGlyphAndCaption(c.Client, glyph, c.Caption, c.Layout, c.Margin, c.Spacing, c.RightToLeft);
        EXPECT_EQ(p.Glyph, c.Glyph) << c.Name;
        EXPECT_EQ(p.Caption, c.CaptionRect) << c.Name;
    }
}

// A black square on white: white (the bottom-left pixel) is transparent.
void SquareGlyph(TBitmap &g, int size, int square)
{
    g.SetSize(size, size);
    g.Canvas()->Brush()->SetColor(clWhite);
    g.Canvas()->FillRect(TRect(0, 0, size, size));
    g.Canvas()->Brush()->SetColor(clBlack);
    g.Canvas()->FillRect(TRect(0, 0, square, square));
}

TEST_F(LoomGridButton, TheShadeIsAGreySilhouetteThatFollowsTheGlyph)
{
    TBitmap g;
    SquareGlyph(g, 8, 6);
    B[0]->SetGlyph(g);
    const TBitmap &shade = B[0]->GlyphShade();
    ASSERT_EQ(shade.Width(), 8);
    const QImage img = shade.ToImage();
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0x808080u);
    EXPECT_TRUE(shade.Transparent());
    EXPECT_NE(img.pixel(7, 7) & 0xFFFFFF, 0x808080u) << "outside the glyph's pixels: left out";
    // A new glyph brings its own shade, not the former glyph's outline.
    TBitmap small;
    SquareGlyph(small, 8, 2);
    B[0]->SetGlyph(small);
    EXPECT_NE(B[0]->GlyphShade().ToImage().pixel(4, 4) & 0xFFFFFF, 0x808080u);
    // Unshaded buttons keep no shade in step with the glyph.
    B[0]->SetShaded(false);
    B[0]->SetGlyph(g);
    EXPECT_NE(B[0]->GlyphShade().ToImage().pixel(4, 4) & 0xFFFFFF, 0x808080u);
}

TEST_F(LoomGridButton, AHotShadedGlyphRisesOverItsShadow)
{
    B[0]->SetBounds(10, 10, 40, 30);
    TBitmap g;
    SquareGlyph(g, 8, 6);
    B[0]->SetGlyph(g);
    auto render = [&] { return RenderWidget(*Form->Handle()); };
    render();
    const TPoint rest = B[0]->LastPlacement().Glyph;
    // Where only the shade lies: right of and below the glyph's square.
    const int sx = 10 + rest.X + 6, sy = 10 + rest.Y + 6;
    EXPECT_NE(Px(render(), sx, sy), TColor(0x808080));
    B[0]->Perform(CM_MOUSEENTER, 0, 0);
    const QImage hot = render();
    EXPECT_EQ(B[0]->LastPlacement().Glyph, TPoint(rest.X - 1, rest.Y - 1));
    EXPECT_EQ(Px(hot, sx, sy), TColor(0x808080));
    // Pressed, the glyph sits down again and the shade goes.
    B[0]->MouseDown(mbLeft, TShiftState(), 5, 5);
    const QImage pressed = render();
    EXPECT_EQ(B[0]->LastPlacement().Glyph, rest);
    EXPECT_NE(Px(pressed, sx, sy), TColor(0x808080));
    B[0]->MouseUp(mbLeft, TShiftState(), 5, 5);
    // The hot and down glyphs stand in for the glyph in their states.
    TBitmap hotGlyph;
    SquareGlyph(hotGlyph, 8, 6);
    hotGlyph.Canvas()->Brush()->SetColor(clRed);
    hotGlyph.Canvas()->FillRect(TRect(0, 0, 6, 6));
    B[0]->SetGlyphHot(hotGlyph);
    const QImage hotNow = render();
    const TPoint at = B[0]->LastPlacement().Glyph;
    EXPECT_EQ(Px(hotNow, 10 + at.X + 3, 10 + at.Y + 3), ColorToRGB(clRed));
}

TEST_F(LoomGridButton, AnActionLeadsCaptionCheckedStateAndGroupIndexWhileTheyAgree)
{
    TAction action(nullptr);
    action.SetCaption(QStringLiteral("Find"));
    action.SetGroupIndex(1);
    B[0]->SetCaption(QStringLiteral("Find"));
    B[0]->SetGroupIndex(1);
    B[0]->SetAllowAllUp(true);
    B[0]->SetAction(&action);
    B[1]->SetCaption(QStringLiteral("Other"));
    B[1]->SetAction(&action);

    action.SetCaption(QStringLiteral("Next"));
    EXPECT_EQ(B[0]->Caption(), QStringLiteral("Next"));
    EXPECT_EQ(B[1]->Caption(), QStringLiteral("Other")) << "a different caption is not linked";
    action.SetChecked(true);
    EXPECT_TRUE(B[0]->Down());
    action.SetChecked(false);
    EXPECT_FALSE(B[0]->Down());

    // Another button of the group going down releases this one and clears
    // its action's checked state.
    B[1]->SetAction(nullptr);
    B[1]->SetGroupIndex(1);
    action.SetChecked(true);
    ASSERT_TRUE(B[0]->Down());
    B[1]->SetDown(true);
    EXPECT_FALSE(B[0]->Down());
    EXPECT_FALSE(action.Checked());

    action.SetGroupIndex(2);
    EXPECT_EQ(B[0]->GroupIndex(), 2);
    // Without a group index the checked state is not linked.
    B[0]->SetGroupIndex(0);
    action.SetChecked(true);
    EXPECT_FALSE(B[0]->Down());
    {
        // An action that goes first leaves no link behind.
        TAction gone(nullptr);
        B[1]->SetAction(&gone);
    }
    EXPECT_EQ(B[1]->Action(), nullptr);
    B[0]->SetAction(nullptr);
    action.SetCaption(QStringLiteral("Again"));
    EXPECT_EQ(B[0]->Caption(), QStringLiteral("Next"));
}

} // namespace
