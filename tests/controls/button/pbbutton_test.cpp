// The push button on a form: clicking by mouse and keys, Default / Cancel,
// accelerators, modal results, enabling, hot tracking and the fade, the
// property rules, and the painted control.

#include "button_test_util.h"

#include "controls/button/pbbutton.h"
#include "platform/ui/action.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/ui_test_util.h"
#include "support/fake_services.h"
#include "support/render_png.h"

#include <gtest/gtest.h>

using namespace uitest;
using namespace pbtest;

namespace {

// Each test gets a fresh 400 x 200 form, built in SetUp and deleted in TearDown. The helpers
// create controls owned by that form, so a test deletes a button itself only when the deletion is
// part of what it checks or makes room for the next one.
class PbButtonTest : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        // An unusual form colour, so that a pixel where the parent shows through a button cannot
        // be mistaken for a face or edge colour.
        Form->SetColor(0x00A0B0);
    }
    void TearDown() override
    {
        // The form goes before the base class cleans up, and takes along the controls it still
        // owns.
        delete Form;
        UiTest::TearDown();
    }

    // Returns a 110 x 28 button owned by the form. The default place and size matter: render tests
    // use fixed pixels such as (109, 27), the last one of the control, and a second button at left
    // 130 clears the first, which ends at 120. A counter passed in must live as long as the button
    // can still be clicked.
    TPbButton *AddButton(const QString &caption, int left = 10, int top = 10, int *clicks = nullptr)
    {
        auto *b = new TPbButton(Form);
        b->SetParent(Form);
        b->SetBounds(left, top, 110, 28);
        b->SetCaption(caption);
        // The pointer is captured by value, so the handler writes to the caller's variable and not
        // to a copy of the count.
        if (clicks)
            b->OnClick = [clicks](TObject *) { ++*clicks; };
        return b;
    }
    template <class T>
    T *Add(int left, int top)
    {
        auto *c = new T(Form);
        c->SetParent(Form);
        c->SetBounds(left, top, 100, 24);
        return c;
    }
    // Call it after ShowActive, as the tests here do. The ASSERT ends only this helper: after a
    // failure the calling test still runs on, with the focus somewhere else.
    void Focus(TWinControl *c)
    {
        c->SetFocus();
        // Lets queued focus and activation events arrive before the check.
        QApplication::processEvents();
        ASSERT_TRUE(c->Focused());
    }

    TForm *Form = nullptr;
};

// ---- construction and properties ----------------------------------------------------

TEST_F(PbButtonTest, StartsAsAPlainButton)
{
    TPbButton *b = AddButton(QString());
    // Built without AddButton, so nothing has touched its size, caption or parent: the values
    // below are the constructor's own, for example 100 x 23 instead of the helper's 110 x 28.
    auto *fresh = new TPbButton(Form);
    EXPECT_EQ(fresh->Width(), 100);
    EXPECT_EQ(fresh->Height(), 23);
    // The whole set is compared, so any added flag fails here too. The mouse tests lean on it:
    // csCaptureMouse brings the release to the button even outside its bounds, and the missing
    // csDoubleClicks fits two quick clicks counting as two.
    EXPECT_EQ(fresh->ControlStyle(), TControlStyle({csCaptureMouse, csSetCaption}));
    EXPECT_TRUE(fresh->TabStop());
    EXPECT_EQ(fresh->Style(), bsNormal);
    EXPECT_EQ(fresh->Kind(), bkCustom);
    EXPECT_EQ(fresh->ColorStyle(), lcsCustom);
    EXPECT_EQ(fresh->Color(), clBtnFace);
    EXPECT_EQ(fresh->LightColor(), clWhite);
    EXPECT_EQ(fresh->ShadowColor(), clGray);
    EXPECT_EQ(fresh->ColorWhenDown(), clNone);
    EXPECT_EQ(fresh->HotTrackColor(), clNone);
    EXPECT_EQ(fresh->Alignment(), taCenter);
    EXPECT_EQ(fresh->NumGlyphs(), 0);
    EXPECT_EQ(fresh->ModalResult(), mrNone);
    EXPECT_FALSE(fresh->Default() || fresh->Cancel() || fresh->Flat() || fresh->WordWrap() || fresh->SlowDecease());
    EXPECT_FALSE(fresh->Fading());
    EXPECT_EQ(fresh->ClassName(), QStringLiteral("TPbButton"));
    (void)b;
}

TEST_F(PbButtonTest, HotTrackFontStartsAsACopyOfTheFormsFont)
{
    // The form's font has to be set before the button is created, because the hot track font takes
    // its values then and does not follow later changes.
    Form->Font()->SetName(QStringLiteral("Verdana"));
    Form->Font()->SetHeight(-13);
    TPbButton *b = AddButton(QStringLiteral("x"));
    EXPECT_EQ(b->HotTrackFont()->Name(), QStringLiteral("Verdana"));
    EXPECT_EQ(b->HotTrackFont()->Height(), -13);
    Form->Font()->SetHeight(-20);
    EXPECT_EQ(b->HotTrackFont()->Height(), -13) << "a copy, not a link";
}

TEST_F(PbButtonTest, ColorStyleAppliesItsSchemeAndReadsBackAsCustom)
{
    TPbButton *b = AddButton(QStringLiteral("x"));
    b->SetColorStyle(lcsRed);
    // TColor holds blue, green, red from the high byte to the low one: 0x0000FF is pure red,
    // 0xC0C0FF a light red and 0x0000C0 a darker one.
    EXPECT_EQ(b->Color(), 0x0000FF);
    EXPECT_EQ(b->LightColor(), 0xC0C0FF);
    EXPECT_EQ(b->ShadowColor(), 0x0000C0);
    EXPECT_EQ(b->ColorWhenDown(), clNone);
    EXPECT_EQ(b->HotTrackColor(), clNone);
    EXPECT_EQ(b->Style(), bsModern);
    EXPECT_FALSE(b->Flat());
    EXPECT_EQ(b->Font()->Color(), clBlack);
    // A scheme is applied once and not remembered. The property reads lcsCustom right after lcsRed
    // was set, so the current scheme cannot be asked for later.
    EXPECT_EQ(b->ColorStyle(), lcsCustom);

    // The same button goes from scheme to scheme, so each one has to overwrite what the one before
    // it left: the font turns from black to white and ColorWhenDown from clNone to a colour.
    b->SetColorStyle(lcsQuicken);
    EXPECT_EQ(b->Style(), bsQuicken);
    EXPECT_EQ(b->Font()->Color(), clWhite);
    EXPECT_EQ(b->ColorWhenDown(), 0xAD6529);
    b->SetColorStyle(lcsUltraFlat2);
    EXPECT_TRUE(b->Flat());
    EXPECT_EQ(b->Color(), clBtnFace);
    EXPECT_EQ(b->HotTrackColor(), 0x8CF6E4);

    // lcsCustom changes nothing at all.
    b->SetColor(0x123456);
    // The face colour set by hand survives, and Flat stays true from lcsUltraFlat2: choosing
    // lcsCustom is no reset to the defaults.
    b->SetColorStyle(lcsCustom);
    EXPECT_EQ(b->Color(), 0x123456);
    EXPECT_TRUE(b->Flat());
}

TEST_F(PbButtonTest, KindSetsCaptionModalResultAndGlyphs)
{
    // One row per kind. The captions are UTF-8, hence fromUtf8 below. bkCancel and bkAbort share a
    // caption and differ only in their result, so the caption alone does not identify a kind.
    struct Case
    {
        TPbButtonKind Kind;
        const char *Caption;
        TModalResult Result;
    };
    const Case cases[] = {
        {bkOK, "OK", mrOk},           {bkCancel, "Abbrechen", mrCancel}, {bkHelp, "Hilfe", mrNone},
        {bkYes, "Ja", mrYes},         {bkNo, "Nein", mrNo},              {bkClose, "Schlie\u00dfen", mrNone},
        {bkAbort, "Abbrechen", mrAbort}, {bkRetry, "Wiederholen", mrRetry}, {bkIgnore, "Ignorieren", mrIgnore},
        {bkAll, "Alle", 12},
    };
    TPbButton *b = AddButton(QString());
    // One button runs through all the rows, so a value left over from the previous kind would
    // show: bkHelp follows bkCancel and must put mrCancel back to mrNone.
    for (const Case &c : cases) {
        b->SetKind(c.Kind);
        EXPECT_EQ(b->Kind(), c.Kind);
        EXPECT_EQ(b->Caption(), QString::fromUtf8(c.Caption));
        EXPECT_EQ(b->ModalResult(), c.Result) << c.Caption;
        EXPECT_EQ(b->NumGlyphs(), 2);
        // The built-in picture is a strip of two glyphs, 36 / 2 = 18 pixels each.
        EXPECT_EQ(b->Glyph()->Width(), 36);
    }
    b->SetKind(bkCancel);
    // Changing a value that the kind had set turns the kind into bkCustom without undoing the
    // rest.
    b->SetModalResult(mrOk);
    EXPECT_EQ(b->Kind(), bkCustom);
    EXPECT_EQ(b->Caption(), QStringLiteral("Abbrechen")) << "the caption stays";

    b->SetCaption(QStringLiteral("Keep"));
    b->SetKind(bkCustom);
    EXPECT_EQ(b->Caption(), QStringLiteral("Keep"));
}

TEST_F(PbButtonTest, GlyphSetsNumGlyphsFromItsShape)
{
    TPbButton *b = AddButton(QString());
    b->SetKind(bkOK);
    // The count comes from width / height: 60 / 20 = 3 square glyphs. Starting from bkOK, with its
    // two glyphs, shows that the old count is replaced and that a glyph of one's own makes the
    // kind custom.
    const auto strip = MakeStrip({clRed, clLime, clBlue}, 20); // 60 x 20
    b->SetGlyph(strip.get());
    EXPECT_EQ(b->NumGlyphs(), 3);
    EXPECT_EQ(b->Kind(), bkCustom);
    EXPECT_EQ(b->Glyph()->Width(), 60);
    // An explicit count wins over the derived one, but only when it is set after the glyph, since
    // SetGlyph works the count out anew.
    b->SetNumGlyphs(1); // as the window files do after the glyph
    EXPECT_EQ(b->NumGlyphs(), 1);
    b->SetGlyph(nullptr);
    EXPECT_EQ(b->NumGlyphs(), 0);
    EXPECT_TRUE(b->Glyph()->Empty());
}

// An action of an action list with images gives a button without a glyph
// its picture: one glyph, the image on magenta, which the face leaves
// transparent; a button with a glyph of its own keeps it.
TEST_F(PbButtonTest, AnActionsImageBecomesTheGlyphOfAButtonWithoutOne)
{
    // The list, its images and the action live on the stack and end before TearDown deletes the
    // form that owns them. The images are declared first, so they outlast the action list that
    // points to them.
    TImageList images(16, 16);
    // Index 0 is red and index 1 lime, so a single pixel tells which image was copied.
    for (TColor c : {clRed, clLime}) {
        TBitmap picture(16, 16);
        picture.Canvas()->Brush()->SetColor(c);
        picture.Canvas()->FillRect(TRect(0, 0, 16, 16));
        images.Add(picture);
    }
    TActionList list(Form);
    list.SetImages(&images);
    TAction action(Form);
    action.SetCaption(QStringLiteral("Save"));
    action.SetActionList(&list);
    action.SetImageIndex(7); // beyond the list: nothing to copy

    TPbButton *b = AddButton(QString());
    b->SetColor(0xEDF7F8);
    b->SetAction(&action);
    EXPECT_EQ(b->Caption(), QStringLiteral("Save"));
    EXPECT_TRUE(b->Glyph()->Empty());
    EXPECT_EQ(b->NumGlyphs(), 0);

    action.SetImageIndex(1); // the action changes: the button follows
    ASSERT_EQ(b->Glyph()->Width(), 16);
    ASSERT_EQ(b->Glyph()->Height(), 16);
    EXPECT_EQ(b->NumGlyphs(), 1);
    const QImage glyph = b->Glyph()->Image();
    // A corner and the centre are both lime, so the picture fills the glyph and is not merely
    // drawn somewhere in it.
    EXPECT_EQ(PixelAt(glyph, 0, 15), clLime);
    EXPECT_EQ(PixelAt(glyph, 8, 8), clLime);

    // Now the glyph is the button's: a later image stays out.
    action.SetImageIndex(0);
    // Still lime and not the red of index 0: the copy made above counts as a glyph of the button's
    // own, so the action no longer replaces it.
    EXPECT_EQ(PixelAt(b->Glyph()->Image(), 0, 15), clLime);

    // An image with a transparent margin: the glyph has magenta there, and
    // the painted face shows the picture without it.
    TImageList small(16, 16);
    TBitmap dot(16, 16);
    dot.Canvas()->Brush()->SetColor(TColor(0xFF00FF));
    dot.Canvas()->FillRect(TRect(0, 0, 16, 16));
    dot.Canvas()->Brush()->SetColor(clBlue);
    // FillRect leaves out the right and bottom edge, so the blue square is 12 - 4 = 8 pixels wide,
    // the width looked for in the painted face below.
    dot.Canvas()->FillRect(TRect(4, 4, 12, 12));
    small.AddMasked(dot, TColor(0xFF00FF));
    TActionList list2(Form);
    list2.SetImages(&small);
    TAction second(Form);
    second.SetActionList(&list2);
    second.SetImageIndex(0);
    TPbButton *c = AddButton(QStringLiteral("Go"), 10, 50);
    c->SetColor(0xEDF7F8);
    c->SetAction(&second);
    EXPECT_EQ(PixelAt(c->Glyph()->Image(), 0, 0), TColor(0xFF00FF));
    const QImage face2 = RenderControl(*c);
    EXPECT_EQ(FindBox(face2, Is(clBlue)).Width(), 8);
    EXPECT_TRUE(FindBox(face2, Is(TColor(0xFF00FF))).Empty());

    // A button given a glyph first keeps it.
    TPbButton *d = AddButton(QString(), 10, 90);
    const auto strip = MakeStrip({clRed}, 20);
    d->SetGlyph(strip.get());
    d->SetAction(&action);
    // 20 is the width of the button's own strip; the action's image would have made it 16.
    EXPECT_EQ(d->Glyph()->Width(), 20);
}

// ---- mouse -------------------------------------------------------------------------------

TEST_F(PbButtonTest, MouseClickFiresOnceOnReleaseWhereverItEnds)
{
    int clicks = 0;
    TPbButton *b = AddButton(QStringLiteral("Go"), 10, 10, &clicks);
    ShowActive(Form);
    QWidget *w = b->Handle();

    // The press and the release are sent separately so that the state between them can be checked:
    // down and focused, but not yet clicked.
    Mouse(w, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(b->Focused()) << "a press takes the focus";
    EXPECT_EQ(clicks, 0) << "clicks on release";
    Mouse(w, QEvent::MouseButtonRelease, QPoint(20, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Down());

    Mouse(w, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton, 5000);
    // x = 200 lies well outside the 110 pixel wide button. The last argument sets the presses far
    // apart, in contrast to the quick pair at 20000 and 20050.
    Mouse(w, QEvent::MouseButtonRelease, QPoint(200, 10), Qt::LeftButton, Qt::NoButton, 5000);
    EXPECT_EQ(clicks, 2) << "dragged off before releasing: the captured mouse still clicks";
    EXPECT_FALSE(b->Down());

    Mouse(w, QEvent::MouseButtonPress, QPoint(20, 10), Qt::RightButton, Qt::RightButton, 10000);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::RightButton, Qt::NoButton, 10000);
    EXPECT_EQ(clicks, 2) << "the right button does not click";

    // Two quick clicks are two clicks (no double-click swallowing).
    Click(w, QPoint(5, 5), 20000);
    Click(w, QPoint(5, 5), 20050);
    EXPECT_EQ(clicks, 4);
}

// ---- keys --------------------------------------------------------------------------------

TEST_F(PbButtonTest, EnterOrSpaceOnTheFocusedButtonClicksItOnRelease)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Space)}) {
        // The counter belongs to one pass of the loop, and the button that points to it is deleted
        // at the end of the same pass. Each key therefore starts with a new button and a count of
        // zero.
        int clicks = 0;
        TPbButton *b = AddButton(QStringLiteral("Go"), 10, 10, &clicks);
        ShowActive(Form);
        Focus(b);
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        // The key events go straight to the button's own widget, press and release apart, so the
        // pressed state in between can be seen.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        Send(b->Handle(), down);
        EXPECT_TRUE(b->Down()) << key;
        EXPECT_EQ(clicks, 0) << key;
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        Send(b->Handle(), up);
        EXPECT_EQ(clicks, 1) << key;
        EXPECT_FALSE(b->Down()) << key;
        delete b;
    }
}

TEST_F(PbButtonTest, ReleasingAKeyPressedElsewhereDoesNotClick)
{
    int clicks = 0;
    TPbButton *b = AddButton(QStringLiteral("Go"), 10, 10, &clicks);
    ShowActive(Form);
    Focus(b);
    // Only the release arrives, as when Enter was pressed in another control and the focus moved
    // here before the key came up. A click needs both halves on this button.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Send(b->Handle(), up);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PbButtonTest, EnterReachesTheDefaultButtonUnlessAPushButtonHasTheFocus)
{
    // The counters run on through the four parts. The default button goes 1, 2, 2, 3: it gains a
    // click from the edit, the radio button and its own focus, and none while the other push
    // button has the focus.
    int defaultClicks = 0, otherClicks = 0;
    TPbButton *def = AddButton(QStringLiteral("OK"), 10, 10, &defaultClicks);
    def->SetDefault(true);
    TPbButton *other = AddButton(QStringLiteral("Other"), 130, 10, &otherClicks);
    auto *edit = Add<TEdit>(10, 60);
    auto *radio = Add<TRadioButton>(10, 100);
    ShowActive(Form);

    Focus(edit);
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(defaultClicks, 1) << "from an edit";

    Focus(radio);
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(defaultClicks, 2) << "a radio button does not keep Enter";

    Focus(other);
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(defaultClicks, 2) << "a focused push button keeps Enter";
    EXPECT_EQ(otherClicks, 1);

    Focus(def);
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(defaultClicks, 3) << "once, not twice, when the default button has the focus";
}

TEST_F(PbButtonTest, EscapeReachesTheCancelButtonWithoutShift)
{
    int clicks = 0;
    TPbButton *cancel = AddButton(QStringLiteral("Cancel"), 10, 10, &clicks);
    cancel->SetCancel(true);
    auto *edit = Add<TEdit>(10, 60);
    ShowActive(Form);
    Focus(edit);

    Press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(clicks, 1);
    Press(Qt::Key_Escape, Qt::ShiftModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(clicks, 1) << "Shift+Escape";

    // The button keeps its Cancel property; being disabled is enough to stop the click.
    cancel->SetEnabled(false);
    Press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(clicks, 1) << "disabled";
}

TEST_F(PbButtonTest, AcceleratorClicksTheButtonWhoseCaptionMarksIt)
{
    int okClicks = 0, cancelClicks = 0;
    AddButton(QStringLiteral("&Open"), 10, 10, &okClicks);
    AddButton(QStringLiteral("&Cancel"), 130, 10, &cancelClicks);
    // The focus sits in an edit, so the accelerators have to reach the buttons through the form
    // and not through the focused control.
    auto *edit = Add<TEdit>(10, 60);
    ShowActive(Form);
    Focus(edit);

    Press(Qt::Key_O, Qt::AltModifier, QStringLiteral("o"));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 0);
    Press(Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    EXPECT_EQ(cancelClicks, 1);
    Press(Qt::Key_X, Qt::AltModifier, QStringLiteral("x"));
    // No caption marks X, so the sum stays at the two clicks already counted.
    EXPECT_EQ(okClicks + cancelClicks, 2);
}

// ---- modal results -----------------------------------------------------------------------

TEST_F(PbButtonTest, ModalResultClosesTheModalFormAfterOnClick)
{
    TScopedModalRunner runner;
    // Starts at a value that is not mrNone, so the last check also fails if OnClick never ran.
    TModalResult seenInOnClick = -1;
    TPbButton *ok = AddButton(QStringLiteral("OK"));
    ok->SetModalResult(mrOk);
    ok->OnClick = [&](TObject *) { seenInOnClick = Form->ModalResult(); };
    TPbButton *plain = AddButton(QStringLiteral("Apply"), 130, 10);

    // The script does its clicks while ShowModal is running. The plain button comes first, because
    // a click on OK sets the result that ends the modal loop.
    runner.Script = [&](QWidget *) {
        Click(plain->Handle());
        EXPECT_EQ(Form->ModalResult(), mrNone) << "a button without a result leaves the form open";
        Click(ok->Handle(), QPoint(5, 5), 5000);
    };
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(seenInOnClick, mrNone) << "OnClick runs before the result is set";
}

TEST_F(PbButtonTest, ClickOpensThePopupMenuBelowTheButtonAfterOnClick)
{
    // Both handlers write to one list, so the comparison proves their order and that each ran
    // exactly once.
    std::vector<QString> order;
    TPbButton *b = AddButton(QStringLiteral("More"), 30, 40);
    auto *menu = new TPopupMenu(Form);
    auto *item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Entry"));
    menu->Items()->Add(item);
    menu->OnPopup = [&](TObject *) { order.push_back(QStringLiteral("popup")); };
    b->OnClick = [&](TObject *) { order.push_back(QStringLiteral("click")); };
    b->SetPopupMenu(menu);
    ShowActive(Form);

    Click(b->Handle());
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("click"), QStringLiteral("popup")}));
    ASSERT_NE(menu->Menu(), nullptr);
    // The expected place is the button's bottom left corner on the screen. With the button at (30,
    // 40) and 28 high that is (30, 68) in the form.
    const TPoint corner = b->ClientToScreen(TPoint(0, b->Height()));
    EXPECT_EQ(menu->Menu()->pos(), QPoint(corner.X, corner.Y));
    // The popup is still open here and is hidden before TearDown deletes the form that owns the
    // menu.
    menu->Menu()->hide();
}

// ---- enabling ---------------------------------------------------------------------------

TEST_F(PbButtonTest, DisabledButtonIgnoresInputAndReleasesItsPress)
{
    int clicks = 0;
    TPbButton *b = AddButton(QStringLiteral("&Go"), 10, 10, &clicks);
    auto *edit = Add<TEdit>(10, 60);
    b->SetDefault(true);
    b->SetHotTrackColor(clYellow);
    ShowActive(Form);

    Mouse(b->Handle(), QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(b->Down());
    // Disabled in the middle of a press, so the release that follows finds no press to complete
    // and must not click.
    b->SetEnabled(false);
    EXPECT_FALSE(b->Down()) << "disabling releases the press";
    Mouse(b->Handle(), QEvent::MouseButtonRelease, QPoint(20, 10));
    EXPECT_EQ(clicks, 0);

    Click(b->Handle(), QPoint(5, 5), 5000);
    // The message is handed to the button directly, without a real pointer; the hot tracking tests
    // below do the same.
    b->Perform(CM_MOUSEENTER);
    EXPECT_FALSE(b->CursorOnButton());
    EXPECT_EQ(b->HotTrackStep(), 0);
    Focus(edit);
    Press(Qt::Key_G, Qt::AltModifier, QStringLiteral("g"));
    // Enter still reaches a disabled Default button's dialog-key handling, which
    // claims the key but clicks nothing.
    EXPECT_EQ(b->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PbButtonTest, DisabledButtonPaintsGreyCaptionOnItsFace)
{
    TPbButton *b = AddButton(QStringLiteral("Close"));
    b->SetColor(0xEDF7F8);
    // The light edge gets the grey of the disabled caption on purpose; the searches below
    // therefore leave out the two outer pixels on each side, (2, 2) to (108, 26) of 110 x 28.
    b->SetLightColor(clGray);
    b->Font()->SetColor(clBlack);
    b->SetEnabled(false);
    const QImage image = RenderControl(*b);
    ASSERT_EQ(image.width(), 110);
    EXPECT_EQ(PixelAt(image, 0, 0), clGray) << "raised edges stay";
    EXPECT_EQ(PixelAt(image, 2, 2), 0xEDF7F8);
    const TBox inner(FindBox(image, IsNot({0xEDF7F8}), 2, 2, 108, 26));
    ASSERT_FALSE(inner.Empty()) << "a caption";
    // The font is black, yet no black pixel may be left: the disabled caption is drawn in grey
    // instead of the font colour. With the edges left out, the grey found next can only come from
    // inside the face.
    EXPECT_TRUE(FindBox(image, Is(clBlack), 2, 2, 108, 26).Empty());
    EXPECT_FALSE(FindBox(image, Is(clGray), 2, 2, 108, 26).Empty());
}

// ---- hot tracking and the fade -----------------------------------------------------------

TEST_F(PbButtonTest, HotTrackingFollowsTheMouse)
{
    int enters = 0, exits = 0;
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetStyle(bsEncarta);
    b->SetColor(0xEDF7F8);
    b->SetHotTrackColor(clYellow);
    b->OnMouseEnter = [&](TObject *) { ++enters; };
    b->OnMouseExit = [&](TObject *) { ++exits; };
    ShowActive(Form);

    b->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(b->CursorOnButton());
    // Step 8 is the full hot track colour and step 0 the plain face. The pixel at (2, 2) lies just
    // inside the edges and shows the face colour without the caption.
    EXPECT_EQ(b->HotTrackStep(), 8);
    EXPECT_EQ(PixelAt(RenderControl(*b), 2, 2), clYellow);
    b->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(b->CursorOnButton());
    EXPECT_EQ(b->HotTrackStep(), 0) << "at once without SlowDecease";
    EXPECT_FALSE(b->Fading());
    EXPECT_EQ(PixelAt(RenderControl(*b), 2, 2), 0xEDF7F8);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(PbButtonTest, SlowFadeStepsBackToTheFaceColourInEightTicks)
{
    // Replaces real time, so the fade moves only when AdvanceTime is called.
    TScopedTimers timers;
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetStyle(bsEncarta);
    b->SetColor(0xEDF7F8);
    b->SetHotTrackColor(clYellow);
    b->SetSlowDecease(true);
    ShowActive(Form);

    b->Perform(CM_MOUSEENTER);
    b->Perform(CM_MOUSELEAVE);
    EXPECT_EQ(b->HotTrackStep(), 8) << "the fade starts on the next tick";
    EXPECT_TRUE(b->Fading());
    timers.AdvanceTime(29);
    EXPECT_EQ(b->HotTrackStep(), 8);
    for (int step = 7; step >= 0; --step) {
        // The 29 ms already spent count towards the first tick, so the first pass adds only the
        // rest of the interval. Every later pass advances one whole interval, which makes eight
        // ticks from step 7 down to 0.
        timers.AdvanceTime(TPbButton::FadeIntervalMs - (step == 7 ? 29 : 0));
        EXPECT_EQ(b->HotTrackStep(), step);
        EXPECT_EQ(PixelAt(RenderControl(*b), 2, 2), PbHotTrackBlend(0xEDF7F8, clYellow, step)) << "step " << step;
    }
    EXPECT_FALSE(b->Fading()) << "the ticker rests at the end";
    EXPECT_EQ(timers.ActiveCount(), 0);
    timers.AdvanceTime(300);
    EXPECT_EQ(b->HotTrackStep(), 0);
}

TEST_F(PbButtonTest, ComingBackDuringTheFadeStopsIt)
{
    TScopedTimers timers;
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetHotTrackColor(clYellow);
    b->SetSlowDecease(true);
    ShowActive(Form);

    b->Perform(CM_MOUSEENTER);
    b->Perform(CM_MOUSELEAVE);
    timers.AdvanceTime(3 * TPbButton::FadeIntervalMs);
    // Three ticks from the full colour: 8 - 3 = 5.
    EXPECT_EQ(b->HotTrackStep(), 5);
    b->Perform(CM_MOUSEENTER);
    EXPECT_EQ(b->HotTrackStep(), 8);
    // Ten intervals are more than the eight a whole fade takes, so a ticker left running would
    // have brought the step down to 0.
    timers.AdvanceTime(10 * TPbButton::FadeIntervalMs);
    EXPECT_EQ(b->HotTrackStep(), 8) << "no fading while the mouse is over the button";
    EXPECT_EQ(timers.ActiveCount(), 0);
}

TEST_F(PbButtonTest, EndingTheFadeByPropertyOrDestructionStopsTheTicker)
{
    TScopedTimers timers;
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetHotTrackColor(clYellow);
    b->SetSlowDecease(true);
    ShowActive(Form);

    b->Perform(CM_MOUSEENTER);
    b->Perform(CM_MOUSELEAVE);
    // One tick brings the fade to step 7, so the step still has some way to go when the property
    // is switched off and must drop to 0 at once.
    timers.AdvanceTime(TPbButton::FadeIntervalMs);
    b->SetSlowDecease(false);
    EXPECT_EQ(b->HotTrackStep(), 0);
    EXPECT_EQ(timers.ActiveCount(), 0);

    b->SetSlowDecease(true);
    b->Perform(CM_MOUSEENTER);
    b->Perform(CM_MOUSELEAVE);
    // Makes sure that a ticker is running; without it the check after the deletion would prove
    // nothing.
    ASSERT_EQ(timers.ActiveCount(), 1);
    delete b;
    EXPECT_EQ(timers.ActiveCount(), 0);
    timers.AdvanceTime(300); // nothing left to reach the destroyed button
}

TEST_F(PbButtonTest, AFadeOutlivingItsTimerServiceEndsQuietly)
{
    // Held by pointer so that the test decides when this service ends: after the button is gone.
    auto timers = std::make_unique<TScopedTimers>();
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetSlowDecease(true);
    ShowActive(Form);
    b->Perform(CM_MOUSEENTER);
    {
        TScopedTimers other; // another service replaces the one running the fade
        // The fade starts on the inner service, which ends with this block while the ticker is
        // still active. The button then has to be deleted although the service of its ticker no
        // longer exists. Nothing is compared afterwards; the test passes by getting through.
        b->Perform(CM_MOUSELEAVE);
        EXPECT_EQ(other.ActiveCount(), 1);
    }
    delete b;
    timers.reset();
}

// ---- the painted control ------------------------------------------------------------------

TEST_F(PbButtonTest, TransparentStylesShowTheParentInTheirCorners)
{
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetColor(0xC0C0C0);
    b->SetStyle(bsModern);
    ShowActive(Form);
    // The whole form is rendered, because only then is there a parent behind the button. Pixels
    // are therefore counted from the form's corner, offset by the button's Left and Top.
    const QImage form = RenderControl(*Form);
    const int x = b->Left(), y = b->Top();
    EXPECT_EQ(PixelAt(form, x, y), 0x00A0B0) << "the rounded corner shows the form";
    // x + 55 is the middle of the 110 pixel wide top edge, away from the rounded corners. The grey
    // is the default ShadowColor.
    EXPECT_EQ(PixelAt(form, x + 55, y), clGray) << "the outline in ShadowColor";

    b->SetStyle(bsNormal);
    const QImage normal = RenderControl(*Form);
    // The same pixel is now the button's own light edge, in the default white LightColor.
    EXPECT_EQ(PixelAt(normal, x, y), clWhite) << "opaque styles paint their whole area";
}

TEST_F(PbButtonTest, FocusedButtonShowsAFocusRectangleAndClassicFrame)
{
    TPbButton *b = AddButton(QStringLiteral("Go"));
    b->SetColor(0xEDF7F8);
    auto *edit = Add<TEdit>(10, 60);
    ShowActive(Form);
    // The focus is put on the edit first, so that the picture for comparison surely shows the
    // button without it.
    Focus(edit);
    const QImage plain = RenderControl(*b);
    Focus(b);
    const QImage focused = RenderControl(*b);
    // The focus rectangle runs along (4, 4) - (W - 4, H - 4).
    EXPECT_EQ(PixelAt(plain, 4, 4), 0xEDF7F8);
    // Looks along the top line of the rectangle, from x = 4 to 110 - 4 = 106, for any pixel that
    // differs from the face; it does not ask for a certain pattern of dots.
    EXPECT_FALSE(FindBox(focused, IsNot({0xEDF7F8}), 4, 4, 106, 5).Empty());

    b->SetStyle(bsOld);
    const QImage old = RenderControl(*b);
    // With the focus, bsOld has a black frame on its outermost pixels, checked at the first corner
    // and at the last, (110 - 1, 28 - 1). The raised edge moves in by one pixel, so the white of
    // LightColor appears at (1, 1).
    EXPECT_EQ(PixelAt(old, 0, 0), clBlack);
    EXPECT_EQ(PixelAt(old, 109, 27), clBlack);
    EXPECT_EQ(PixelAt(old, 1, 1), clWhite) << "the face one pixel in";
}

} // namespace
