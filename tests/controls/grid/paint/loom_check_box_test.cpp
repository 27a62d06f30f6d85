// The self-painted check box: states, mouse and keys, read-only, the
// painted box.

#include "paint_fixture.h"

#include "controls/grid/windows/loom_check_box.h"

#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

using namespace painttest;

namespace {

// Lifts the mouse and key handlers to public, so that a test can call them directly with chosen
// coordinates and keys.
class TProbeBox : public TLoomCheckBox
{
public:
    using TLoomCheckBox::TLoomCheckBox;
    using TLoomCheckBox::KeyDown;
    using TLoomCheckBox::KeyUp;
    using TLoomCheckBox::MouseDown;
    using TLoomCheckBox::MouseMove;
    using TLoomCheckBox::MouseUp;
};

class LoomCheckBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(CreateNewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 200, 100);
        Box = new TProbeBox(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(10, 10, 120, 24);
        Box->SetCaption(QStringLiteral("Match case"));
        // Each click event adds one to Clicks, so a test can tell a missing click from a doubled
        // one.
        Box->OnClick = [this](TObject *) { ++Clicks; };
        Next = new TProbeBox(Form.get());
        Next->SetParent(Form.get());
        Next->SetBounds(10, 40, 120, 24);
        Form->Show();
        QApplication::processEvents();
        // Focus is asked for only once the form is shown and its events have run; the key tests
        // and the focus check below build on it.
        Box->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Form.reset();
        Application->Reset();
    }
    // Coordinates are the box's own: with its bounds of 120 by 24, (5, 8) lies inside and x = 300
    // far outside.
    void Press(int x, int y) { Box->MouseDown(mbLeft, TShiftState(), x, y); }
    void Release(int x, int y) { Box->MouseUp(mbLeft, TShiftState(), x, y); }

    std::unique_ptr<TForm> Form;
    TProbeBox *Box = nullptr;
    TProbeBox *Next = nullptr;
    int Clicks = 0;
};

TEST_F(LoomCheckBox, StartsAsSpecifiedAndGrayedIsNotChecked)
{
    TLoomCheckBox plain(nullptr);
    EXPECT_EQ(plain.Width(), 98);
    EXPECT_EQ(plain.Height(), 20);
    EXPECT_EQ(plain.Caption(), QStringLiteral("TLoomCheckBox"));
    EXPECT_EQ(plain.State(), cbUnchecked);
    plain.SetState(cbGrayed);
    EXPECT_FALSE(plain.Checked());
    // Toggled from cbGrayed, so this pins that a grayed box goes to checked, not to unchecked.
    plain.Toggle();
    EXPECT_TRUE(plain.Checked());
}

TEST_F(LoomCheckBox, AClickInsideTogglesAndAReleaseOutsideDoesNot)
{
    ASSERT_TRUE(Box->Focused());
    Press(5, 8);
    EXPECT_TRUE(Box->Down());
    Release(5, 8);
    EXPECT_TRUE(Box->Checked());
    EXPECT_FALSE(Box->Down());
    EXPECT_EQ(Clicks, 1);
    // Pressed inside, dragged out and released: nothing.
    Press(5, 8);
    Box->MouseMove(TShiftState(), 300, 8);
    EXPECT_FALSE(Box->Down());
    Release(300, 8);
    // Still checked from the first click; a toggle on this release would have cleared it.
    EXPECT_TRUE(Box->Checked());
    EXPECT_EQ(Clicks, 1);
}

// A click as the window system delivers it (press and release messages on
// the box's window), and the space bar as a key typed on it: each tells the
// click event once, whether the box may change or is read-only.
TEST_F(LoomCheckBox, EachClickAndSpaceIsToldOnce)
{
    struct TCase
    {
        const char *name;
        bool readOnly, byMouse;
        bool checkedAfter;
    } const cases[] = {
        {"click", false, true, true},
        {"click on a read-only box", true, true, false},
        {"space", false, false, true},
        {"space on a read-only box", true, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        Box->SetChecked(false);
        Box->SetReadOnly(c.readOnly);
        // Zeroed after the two setters, so nothing they might tell counts towards the click under
        // test.
        Clicks = 0;
        QWidget *w = Box->Handle();
        if (c.byMouse) {
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // Qt's buttons argument gives the state after the event: left is held on the
                // press, none on the release.
                QMouseEvent e(t, QPointF(5, 8), w->mapToGlobal(QPointF(5, 8)), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w, &e);
            }
        } else {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QApplication::sendEvent(w, &e);
            }
        }
        // Runs what is still queued before counting, so a second click told late would show up
        // too.
        QApplication::processEvents();
        EXPECT_EQ(Clicks, 1);
        EXPECT_EQ(Box->Checked(), c.checkedAfter);
    }
}

TEST_F(LoomCheckBox, ReadOnlyKeepsItsStateButTellsItsClicks)
{
    Box->SetReadOnly(true);
    Press(5, 8);
    Release(5, 8);
    WORD space = VK_SPACE;
    Box->KeyDown(space, TShiftState());
    EXPECT_TRUE(Box->Down());
    // Set afresh, so that KeyUp gets the space whatever KeyDown left in the variable.
    space = VK_SPACE;
    Box->KeyUp(space, TShiftState());
    EXPECT_FALSE(Box->Checked());
    // One click from the mouse and one from the space bar, though the state never changed.
    EXPECT_EQ(Clicks, 2);
}

TEST_F(LoomCheckBox, SpaceTogglesAndEnterMovesOnWhenReturnIsTab)
{
    WORD key = VK_SPACE;
    Box->KeyDown(key, TShiftState());
    key = VK_SPACE;
    Box->KeyUp(key, TShiftState());
    EXPECT_TRUE(Box->Checked());
    Box->SetReturnIsTab(true);
    key = VK_RETURN;
    Box->KeyDown(key, TShiftState());
    QApplication::processEvents();
    EXPECT_TRUE(Next->Focused());
}

TEST_F(LoomCheckBox, TheBoxIsDrawnWhereItsAlignmentPutsIt)
{
    Box->SetChecked(true);
    const struct
    {
        TAlignment Align;
        TButtonVertAlign V;
        // For a 13 pixel box in 120 by 24: right-justified starts at 107, top spans 4 to 17,
        // centre starts at 6, and bottom spans 7 to 20, which leaves 4 pixels below as top leaves
        // above.
        int X, Y;
    } cases[] = {{taLeftJustify, tvaTop, 0, 4}, {taRightJustify, tvaTop, 120 - 13, 4},
                 {taLeftJustify, tvaCenter, 0, 12 - 6}, {taLeftJustify, tvaBottom, 0, 24 - 17}};
    for (const auto &c : cases) {
        Box->SetAlignment(c.Align);
        Box->SetButtonVertAlign(c.V);
        EXPECT_EQ(Box->BoxRect(), TRect(c.X, c.Y, c.X + 13, c.Y + 13));
        // The box's own widget is rendered, not the form, so picture coordinates match BoxRect
        // without an offset.
        const QImage img = RenderWidget(*Box->Handle());
        // The check mark: dark pixels in the middle of the box.
        int dark = 0;
        // Skips three pixels on each side, leaving 7 by 7 = 49 pixels, so the frame can't pass for
        // a check mark. Luma is the sum of three channels, up to 765, so under 200 is clearly
        // dark.
        for (int y = c.Y + 3; y < c.Y + 10; ++y)
            for (int x = c.X + 3; x < c.X + 10; ++x)
                dark += Luma(Px(img, x, y)) < 200;
        EXPECT_GT(dark, 5) << int(c.Align) << "/" << int(c.V);
    }
}

} // namespace
