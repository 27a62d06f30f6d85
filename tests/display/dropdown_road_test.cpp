// A drop-down list used with real keys through the X server: Alt+Down opens
// the pop-up on the screen, Down chooses the next line, Enter closes it with
// that line in the edit; closed, Escape and Enter reach the dialog's buttons.

#include "support/dropdown_demo.h"
#include "support/real_display.h"

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/edits/memo_dropdown.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <QWidget>
#include <gtest/gtest.h>

using namespace display;

namespace {

// Drives drop-downs on real forms with key presses and clicks, then checks what is left in the
// edit. Each test builds its form, lays out a chain of waits and inputs, starts it and blocks in
// ShowModal, where the chain advances. Waits stand before the inputs so that a key does not run
// ahead of the state it needs. A form ends with the result its test expects or, after 20 seconds,
// with mrAbort from a timer, and the failure text then names the wait that did not pass.
class DisplayDropDown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no form is built where there is no
        // display.
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayDropDown, AltDownOpensTheListAndEnterTakesTheChosenLine)
{
    TDisplayWorld world;
    TDropDownDemo demo = CreateDropDownDemo();
    // Declared after the world, so the form is destroyed before it.
    std::unique_ptr<TForm> owned(demo.Form);
    TLoomCustomDropDown *edit = demo.List;
    QWidget *popup = edit->DropDownForm()->Handle();
    int dropUps = 0;
    // Counts only closings that accept the choice; a cancelled one leaves the count at 0 and the
    // last wait of the road would not pass.
    edit->OnDropUp = [&dropUps](TObject *, bool cancelled) {
        if (!cancelled)
            ++dropUps;
    };

    TRoad road;
    road.When(QStringLiteral("the form on screen with the list focused"),
              [=] { return Exposed(demo.Form->Handle()) && edit->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the pop-up on screen below the edit"),
              [=] {
                  // The pop-up must overlap the edit's last pixel row: with the edit's client
                  // origin at screen Y 100 and a height of 21, its top has to be 100 + 21 - 1 =
                  // 120.
                  return edit->DroppedDown() && Exposed(popup) &&
                         popup->geometry().top() == edit->ClientToScreen(TPoint(0, 0)).Y + edit->Height() - 1;
              })
        .Do([] { Key(QStringLiteral("Down")); })
        .When(QStringLiteral("the second line chosen"), [=] { return demo.Items->ItemIndex() == 1; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the pop-up closed with the line in the edit"),
              [=, &dropUps] {
                  // Closed, hidden, accepted exactly once and showing the new text must all hold
                  // in the same check. The text alone would not tell an open list from a closed
                  // one.
                  return !edit->DroppedDown() && !popup->isVisible() && dropUps == 1 &&
                         edit->Text() == QLatin1String("Modbus TCP");
              })
        .Do([=] { demo.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(20000, demo.Form->Handle(), [form = demo.Form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(demo.Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(edit->Text(), QStringLiteral("Modbus TCP"));
}

// Clicks the button three times: to open, to close and to open again. The second click is the
// delicate one, since a single press could close the pop-up and then open it again; the road
// therefore watches that it stays closed before the third click.
TEST_F(DisplayDropDown, TheButtonClosesAnOpenPopUpAndOpensItAgainLater)
{
    TDisplayWorld world;
    TDropDownDemo demo = CreateDropDownDemo();
    std::unique_ptr<TForm> owned(demo.Form);
    TLoomCustomDropDown *edit = demo.List;
    QWidget *popup = edit->DropDownForm()->Handle();
    // Each click lands on another pixel of the button: a pointer that does not
    // move gives xdotool no motion to wait for.
    auto nudge = std::make_shared<int>(0);
    // The button's place is worked out at each click, not when the road is laid out. The lambda is
    // copied into three steps, and the shared counter makes the copies go on from one another: for
    // a button 17 wide the clicks land at x = 6, 7 and 8, and a fifth would be back at 6.
    auto clickButton = [edit, nudge] {
        TControl *b = edit->DropDownButton();
        const TPoint p = b->ClientToScreen(TPoint(b->Width() / 2 - 2 + (*nudge)++ % 4, b->Height() / 2));
        Click_At(QPoint(p.X, p.Y));
    };
    // Shared by two waits: the first starts the clock, the second reads it.
    auto closedAt = std::make_shared<QElapsedTimer>();

    TRoad road;
    road.When(QStringLiteral("the form on screen"), [=] { return Exposed(demo.Form->Handle()); })
        .Do(clickButton)
        .When(QStringLiteral("the pop-up opened by the button"), [=] { return edit->DroppedDown() && Exposed(popup); })
        .Do(clickButton)
        .When(QStringLiteral("the press on the button closed it"),
              [=] {
                  if (edit->DroppedDown())
                      return false;
                  // Started by the check that first sees the list closed, so the half second is
                  // measured from then and not from the click.
                  closedAt->start();
                  return true;
              })
        .When(QStringLiteral("still closed half a second after the click"),
              [=] { return !edit->DroppedDown() && closedAt->elapsed() > 500; })
        .Do(clickButton)
        .When(QStringLiteral("a later click opens it again"), [=] { return edit->DroppedDown() && Exposed(popup); })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("Escape closed it, the form still open"),
              [=] { return !edit->DroppedDown() && demo.Form->InModal(); })
        .Do([=] { demo.Form->SetModalResult(mrOk); });
    road.Start();
    QTimer::singleShot(20000, demo.Form->Handle(), [form = demo.Form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(demo.Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    // The list was opened twice and closed by the button and by Escape, so the text must still be
    // the one the demo began with.
    EXPECT_EQ(edit->Text(), QStringLiteral("Modbus RTU")) << "nothing was chosen";
}

// On a dialog, Escape and Enter typed into a closed drop-down end it through
// its cancel and default buttons; the first Escape only closes an open list.
TEST_F(DisplayDropDown, EscapeAndEnterOnAClosedEditReachTheDialogsButtons)
{
    // The second press of the key ends the form, so each key gets a world, a form and buttons of
    // its own.
    for (const char *key : {"Escape", "Return"}) {
        SCOPED_TRACE(key);
        TDisplayWorld world;
        TDropDownDemo demo = CreateDropDownDemo();
        std::unique_ptr<TForm> owned(demo.Form);
        TLoomCustomDropDown *edit = demo.List;
        auto *ok = new TButton(demo.Form);
        ok->SetParent(demo.Form);
        ok->SetBounds(10, demo.Form->ClientHeight() - 30, 75, 25);
        ok->SetCaption(QStringLiteral("OK"));
        ok->SetDefault(true);
        // The two buttons carry different results, so the value ShowModal returns tells which of
        // them the key reached.
        ok->SetModalResult(mrOk);
        auto *cancel = new TButton(demo.Form);
        cancel->SetParent(demo.Form);
        cancel->SetBounds(95, demo.Form->ClientHeight() - 30, 75, 25);
        cancel->SetCaption(QStringLiteral("Cancel"));
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        const QString name = QString::fromLatin1(key);

        TRoad road;
        // The same key is sent twice: the first press must only close the pop-up, the second must
        // end the dialog. No step sets the modal result, so only a button, or the timer, can end
        // the form.
        road.When(QStringLiteral("the form on screen with the list focused"),
                  [=] { return Exposed(demo.Form->Handle()) && edit->Focused(); })
            .Do([] { Key(QStringLiteral("alt+Down")); })
            .When(QStringLiteral("the pop-up open"), [=] { return edit->DroppedDown(); })
            .Do([name] { Key(name); })
            .When(QStringLiteral("the key closed the pop-up, the form still open"),
                  [=] { return !edit->DroppedDown() && demo.Form->InModal(); })
            .Do([name] { Key(name); });
        road.Start();
        QTimer::singleShot(20000, demo.Form->Handle(), [form = demo.Form] {
            if (form->InModal())
                form->SetModalResult(mrAbort);
        });
        // Escape must give mrCancel and Return mrOk; the timer's mrAbort matches neither.
        EXPECT_EQ(demo.Form->ShowModal(), name == QLatin1String("Escape") ? mrCancel : mrOk)
            << "stopped at: " << road.Waiting_For().toStdString();
    }
}

// A memo drop-down that opens when it gets the focus: Tab onto it opens the
// memo with the keyboard in it, Enter starts a new line there, F4 closes it
// with both lines, and the focus coming back to the edit does not open it
// again.
TEST_F(DisplayDropDown, AnAutoDropMemoTakesTheLinesAndStaysClosedWhenTheFocusComesBack)
{
    TDisplayWorld world;
    auto form = std::unique_ptr<TForm>(CreateNewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 320, 160);
    form->SetPosition(poScreenCenter);
    auto *first = new TEdit(form.get());
    first->SetParent(form.get());
    first->SetBounds(10, 10, 200, 21);
    first->SetTabOrder(0);
    auto *memo = new TLoomMemoDropDown(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(10, 50, 200, 21);
    // Tab order 1 puts the memo right after the plain edit, so one Tab reaches it.
    memo->SetTabOrder(1);
    memo->SetAutoDrop(true);
    // The focus starts on the plain edit, so it is the Tab key that brings it to the memo
    // drop-down and sets off the automatic opening.
    form->SetActiveControl(first);
    // Raised by each check of the last wait, which passes on the 20th. The delay gives a late
    // reopening time to happen before the form is closed.
    int polls = 0;

    TRoad road;
    road.When(QStringLiteral("the form on screen with the first edit focused"),
              [&] { return Exposed(form->Handle()) && first->Focused(); })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("the memo dropped down with the keyboard"),
              [=] { return memo->DroppedDown() && memo->Memo() && memo->Memo()->Focused(); })
        .Do([] {
            // All three inputs go out in one step, so the next wait looks for the end of the
            // typing: after "ab", Enter and "c" there are already two lines, but the second is not
            // yet "cd".
            Type_Text(QStringLiteral("ab"));
            Key(QStringLiteral("Return"));
            Type_Text(QStringLiteral("cd"));
        })
        .When(QStringLiteral("two lines in the memo"),
              [=] { return memo->Memo()->Lines()->Count() == 2 && memo->Memo()->Lines()->Strings(1) == QLatin1String("cd"); })
        .Do([] { Key(QStringLiteral("F4")); })
        .When(QStringLiteral("the memo closed, the edit focused"), [=] { return !memo->DroppedDown() && memo->Focused(); })
        .Do([] {})
        .When(QStringLiteral("twenty more turns of the event loop"), [&] { return ++polls >= 20; })
        .Do([&] { form->SetModalResult(mrOk); });
    road.Start();
    // The timer takes the plain pointer, as the unique_ptr cannot be copied and must go on owning
    // the form.
    QTimer::singleShot(20000, form->Handle(), [f = form.get()] {
        if (f->InModal())
            f->SetModalResult(mrAbort);
    });
    EXPECT_EQ(form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_FALSE(memo->DroppedDown()) << "the returning focus opened the memo again";
    EXPECT_EQ(memo->MemoText()->Count(), 2);
    // Every line ends in CR LF, the last one too, yet the closing break adds no third line to the
    // count above.
    EXPECT_EQ(memo->MemoText()->Text(), QStringLiteral("ab\r\ncd\r\n"));
}

} // namespace
