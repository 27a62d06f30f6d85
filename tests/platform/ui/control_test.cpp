// Messages, mouse, focus, timers, painting, alignment and the exception guard
// of the control base classes.

#include "ui_test_util.h"

#include "platform/ui/keys.h"
#include "platform/ui/stdctrls.h"

#include "support/fake_services.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QThread>
#include <QWheelEvent>

using namespace uitest;

namespace {

// Records every message it sees (by number) and counts paints.
class TProbe : public TCustomControl
{
public:
    // The size matters to the mouse tests: (5, 6) lies inside 50 by 40, (500, 5) outside.
    explicit TProbe(TComponent *owner) : TCustomControl(owner) { SetBounds(0, 0, 50, 40); }
    std::vector<UINT> Messages;
    std::vector<QString> Log;
    int Paints = 0;
    // Runs before the inherited handling, so a test can set the message's result or throw before
    // the control has acted on it.
    std::function<void(TMessage &)> OnMessage;

protected:
    void Dispatch(TMessage &m) override
    {
        Messages.push_back(m.Msg);
        if (OnMessage)
            OnMessage(m);
        // The inherited Dispatch has to run as well, as it turns messages into the calls of
        // MouseDown, Click and the others below.
        TCustomControl::Dispatch(m);
    }
    void Paint() override
    {
        // The red square covers only a corner, so a test can tell what Paint drew from the erased
        // background around it.
        ++Paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, 10, 10));
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        // Gives for instance "down 0 5,6", with " dbl" added when the shift state marks the second
        // press of a double click. Logging comes before the inherited call, so the log keeps the
        // order in which the methods were entered.
        Log.push_back(QStringLiteral("down %1 %2,%3%4").arg(int(b)).arg(x).arg(y).arg(s.Contains(ssDouble) ? " dbl" : ""));
        TCustomControl::MouseDown(b, s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override
    {
        Log.push_back(QStringLiteral("up %1").arg(int(b)));
        TCustomControl::MouseUp(b, s, x, y);
    }
    void Click() override
    {
        Log.push_back(QStringLiteral("click"));
        TCustomControl::Click();
    }
    void DblClick() override
    {
        Log.push_back(QStringLiteral("dblclick"));
        TCustomControl::DblClick();
    }
};

class Controls : public UiTest
{
protected:
    void SetUp() override
    {
        // The alignment tests compute their rectangles from this 300 by 200 form.
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        // Destroys the controls made by Add too, as the form owns them, before the base class
        // cleans up.
        delete Form;
        UiTest::TearDown();
    }
    // The form is both owner and parent of the new control, so tests don't delete it themselves;
    // the pointer holds until TearDown.
    template <class T>
    T *Add()
    {
        T *c = new T(Form);
        c->SetParent(Form);
        return c;
    }
    TForm *Form = nullptr;
};

TEST(MessageNumbers, HaveTheirClassicValues)
{
    EXPECT_EQ(WM_KEYDOWN, 0x100u);
    EXPECT_EQ(WM_CHAR, 0x102u);
    EXPECT_EQ(WM_SYSKEYDOWN, 0x104u);
    EXPECT_EQ(WM_TIMER, 0x113u);
    EXPECT_EQ(WM_LBUTTONDOWN, 513u);
    EXPECT_EQ(WM_RBUTTONUP, 517u);
    EXPECT_EQ(WM_MOUSEWHEEL, 522u);
    EXPECT_EQ(WM_GETDLGCODE, 0x87u);
    EXPECT_EQ(WM_USER, 0x400u);
    EXPECT_EQ(CM_BASE, 0xB000u);
    EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
    EXPECT_EQ(CM_WANTSPECIALKEY, 0xB01Eu);
    EXPECT_EQ(CM_MOUSEWHEEL, 0xB043u);
    EXPECT_EQ(CN_KEYDOWN, 0xBD00u);
    EXPECT_EQ(CN_CHAR, 0xBD02u);
    // The three flags are 1, 2 and 0x80, which together give 0x83.
    EXPECT_EQ(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS, 0x83);
    EXPECT_EQ(VK_DECIMAL, 110);
    EXPECT_EQ(VK_F12, 123);
}

TEST(MessageNumbers, RegisteredMessagesAreStablePerName)
{
    const UINT a = RegisterWindowMessage(QStringLiteral("GridEditDone"));
    // Registered numbers start at 0xC000, above the WM_USER, CM_ and CN_ values checked in the
    // test before, so they can't collide with those.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("GridEditDone")), a);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("DTPShiftFocus")), a);
}

TEST_F(Controls, PerformRunsWindowProcAndReturnsTheResult)
{
    auto *p = Add<TProbe>();
    // Answers with the sum of both parameters, so a right result proves that both went in and the
    // result came back: 40 + 2 = 42.
    p->OnMessage = [](TMessage &m) {
        if (m.Msg == WM_USER + 1)
            m.Result = LRESULT(m.WParam + m.LParam);
    };
    EXPECT_EQ(p->Perform(WM_USER + 1, 40, 2), 42);
    // A replaced WindowProc sees the message first and may pass it on.
    std::vector<UINT> hooked;
    p->WindowProc = [&, p](TMessage &m) {
        hooked.push_back(m.Msg);
        // Calls WndProc and not WindowProc, which now holds this very function and would call
        // itself without end.
        p->WndProc(m);
    };
    EXPECT_EQ(p->Perform(WM_USER + 1, 1, 1), 2);
    // Compared before SendMessage runs, so exactly one message has passed the hook.
    EXPECT_EQ(hooked, std::vector<UINT>{WM_USER + 1});
    EXPECT_EQ(SendMessage(p->Handle(), WM_USER + 1, 5, 5), 10);
}

TEST_F(Controls, PostedMessageArrivesAfterTheCurrentHandlerReturns)
{
    auto *p = Add<TProbe>();
    const UINT done = RegisterWindowMessage(QStringLiteral("GridEditDone"));
    QStringList log;
    p->OnMessage = [&](TMessage &m) {
        if (m.Msg == WM_USER) {
            // Posting only queues the message. Were it sent at once, "done 3 4" would stand in the
            // log before "handler end".
            p->PostMessage(done, 3, 4);
            log << QStringLiteral("handler end");
        } else if (m.Msg == done) {
            log << QStringLiteral("done %1 %2").arg(m.WParam).arg(m.LParam);
        }
    };
    p->Perform(WM_USER);
    EXPECT_EQ(log, QStringList{"handler end"});
    QApplication::processEvents();
    EXPECT_EQ(log, (QStringList{"handler end", "done 3 4"}));
    // The free function, given only the window handle, has to reach the same control as the method
    // did.
    EXPECT_TRUE(PostMessage(p->Handle(), done, 1, 2));
    QApplication::processEvents();
    EXPECT_EQ(log.last(), QStringLiteral("done 1 2"));
}

TEST_F(Controls, TimersSendWmTimerWithTheirIdUntilKilled)
{
    auto *p = Add<TProbe>();
    std::vector<WPARAM> ticks;
    p->OnMessage = [&](TMessage &m) {
        if (m.Msg == WM_TIMER)
            ticks.push_back(m.WParam);
    };
    // Timer 111 fires every 5 ms; the id comes back as WParam of each WM_TIMER.
    p->SetTimer(111, 5);
    QElapsedTimer elapsed;
    elapsed.start();
    // Timers need a running event loop, so events are handled in slices of at most 10 ms until two
    // ticks came or 30 seconds have passed.
    while (ticks.size() < 2 && elapsed.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], 111u);
    EXPECT_TRUE(p->KillTimer(111));
    // A second kill finds no such timer and says so.
    EXPECT_FALSE(p->KillTimer(111));
    const size_t seen = ticks.size();
    // Four periods of the timer: had it survived, a tick would be due when the events are handled
    // next.
    QThread::msleep(20);
    QApplication::processEvents();
    EXPECT_EQ(ticks.size(), seen);
}

TEST_F(Controls, MouseClickOrderAndDoubleClickInTheClassicOrder)
{
    auto *p = Add<TProbe>();
    ShowActive(Form);
    QWidget *w = p->Handle();
    // Windows order: down, up, dblclk, up.
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 1000);
    // The last argument is the event's time stamp in milliseconds. The test sets it itself, so the
    // result doesn't depend on how fast the machine runs.
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 1010);
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 1100);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 1110);
    // Click comes before its "up", and DblClick before the second "down". The second release adds
    // no further click.
    const std::vector<QString> expected{"down 0 5,6", "click", "up 0", "dblclick", "down 0 5,6 dbl", "up 0"};
    EXPECT_EQ(p->Log, expected);

    // Qt's own order sends a second press right before its double click: it is dropped.
    p->Log.clear();
    // Starts almost four seconds after the last release, so this press can't pair with the clicks
    // above.
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 5000);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 5010);
    // Carries the same time, 5100, as the double click that follows. It leaves no entry of its
    // own, or the log would hold three "down" lines instead of two.
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 5100);
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 5100);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 5110);
    EXPECT_EQ(p->Log, expected);

    // Two quick clicks that Qt did not make a double click stay two clicks.
    p->Log.clear();
    Click(w, QPoint(5, 6), 9000);
    Click(w, QPoint(5, 6), 9050);
    // Lets anything the control has put off run before the log is compared: the second press has
    // to show up although no double click followed it.
    QApplication::processEvents();
    EXPECT_EQ(p->Log, (std::vector<QString>{"down 0 5,6", "click", "up 0", "down 0 5,6", "click", "up 0"}));
}

// Qt makes a double click of two quick presses on one spot even when the
// first went to another window (a dialog that closed under the pointer): the
// control gets it with no press before it (so on the X server) and takes it
// as a single click.
TEST_F(Controls, ADoubleClickWhoseFirstPressWentElsewhereIsASingleClick)
{
    auto *p = Add<TProbe>();
    QWidget *w = p->Handle();
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 2000);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 2010);
    EXPECT_EQ(p->Log, (std::vector<QString>{"down 0 5,6", "click", "up 0"}));
    // A next quick click on the spot is the second click of a double click.
    p->Log.clear();
    // The press at 2100 is dropped in favour of the double click with the same time, so the log
    // starts with "dblclick" and has no plain "down" before it.
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 2100);
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, 2100);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::LeftButton, Qt::NoButton, 2110);
    EXPECT_EQ(p->Log, (std::vector<QString>{"dblclick", "down 0 5,6 dbl", "up 0"}));
}

TEST_F(Controls, WithoutDoubleClickStyleASecondClickIsAPlainPress)
{
    auto *p = Add<TProbe>();
    // Replaces the whole style set, so the two styles still wanted are named again and the one for
    // double clicks is left out.
    p->SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents});
    QWidget *w = p->Handle();
    Click(w, QPoint(1, 1), 100);
    // Qt still sends its double-click event; the control has to turn it into an ordinary press,
    // without "dbl", and the release into a second click.
    Mouse(w, QEvent::MouseButtonDblClick, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton, 150);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton, 160);
    EXPECT_EQ(p->Log,
              (std::vector<QString>{"down 0 1,1", "click", "up 0", "down 0 1,1", "click", "up 0"}));
}

TEST_F(Controls, ReleaseOutsideTheControlIsNoClick)
{
    auto *p = Add<TProbe>();
    QWidget *w = p->Handle();
    Mouse(w, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    // The control still gets its "up", which ends the press, but at x = 500 the pointer is beyond
    // its width of 50 and no click follows.
    Mouse(w, QEvent::MouseButtonRelease, QPoint(500, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(p->Log, (std::vector<QString>{"down 0 5,5", "up 0"}));
}

TEST_F(Controls, MouseMessagesCarrySignedClientCoordinates)
{
    auto *p = Add<TProbe>();
    LPARAM pos = 0;
    p->OnMessage = [&](TMessage &m) {
        if (m.Msg == WM_MOUSEMOVE)
            pos = m.LParam;
    };
    // Both coordinates share one LParam as 16-bit halves. Read without a sign, -3 would come out
    // as 65533.
    Mouse(p->Handle(), QEvent::MouseMove, QPoint(-3, 7), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(GET_X_LPARAM(pos), -3);
    EXPECT_EQ(GET_Y_LPARAM(pos), 7);
}

TEST_F(Controls, WheelGoesToOnMouseWheel)
{
    auto *p = Add<TProbe>();
    int delta = 0;
    p->OnMouseWheel = [&](TObject *, TShiftState, int d, TPoint, bool &handled) {
        delta = d;
        handled = true;
    };
    // Only the angle is given, not a pixel distance: 120 units are one notch of a usual wheel, and
    // the minus sign has to survive down to the handler.
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(p->Handle(), &e);
    EXPECT_EQ(delta, -120);
}

TEST_F(Controls, EnterAndLeaveBecomeMouseEnterAndLeave)
{
    auto *p = Add<TProbe>();
    int enters = 0, leaves = 0;
    p->OnMouseEnter = [&](TObject *) { ++enters; };
    p->OnMouseLeave = [&](TObject *) { ++leaves; };
    // The events are sent straight to the widget, so the test needs no real pointer over the
    // window.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(p->Handle(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p->Handle(), &leave);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 1);
    // The handlers ran once each, and so did the messages behind them: neither is raised twice for
    // one Qt event.
    EXPECT_EQ(std::count(p->Messages.begin(), p->Messages.end(), CM_MOUSEENTER), 1);
    EXPECT_EQ(std::count(p->Messages.begin(), p->Messages.end(), CM_MOUSELEAVE), 1);
}

TEST_F(Controls, FocusMessagesNameTheOtherWindow)
{
    auto *a = Add<TProbe>();
    auto *b = Add<TProbe>();
    WPARAM killedFor = 0, setFrom = 0;
    // For the control that loses the focus, WParam is the handle of the window that gets it; for
    // the one that gains it, the handle of the window that had it.
    a->OnMessage = [&](TMessage &m) {
        if (m.Msg == WM_KILLFOCUS)
            killedFor = m.WParam;
    };
    b->OnMessage = [&](TMessage &m) {
        if (m.Msg == WM_SETFOCUS)
            setFrom = m.WParam;
    };
    ShowActive(Form);
    // The first control takes the focus so that the second has a window to take it from; otherwise
    // there would be no handle to name.
    a->SetFocus();
    ASSERT_TRUE(a->Focused());
    b->SetFocus();
    EXPECT_EQ(killedFor, reinterpret_cast<WPARAM>(b->Handle()));
    EXPECT_EQ(setFrom, reinterpret_cast<WPARAM>(a->Handle()));
    EXPECT_EQ(Screen->ActiveControl(), b);
}

TEST_F(Controls, SetFocusOnAHiddenControlRaises)
{
    auto *e = Add<TEdit>();
    e->SetVisible(false);
    EXPECT_THROW(e->SetFocus(), EInvalidOperation);
}

TEST_F(Controls, HandlerExceptionShowsOneErrorBoxAndTheProgramGoesOn)
{
    // Records message boxes instead of opening them; a real one would wait for a user.
    TScopedMessageBoxes boxes;
    Application->SetTitle(QStringLiteral("Loomwright"));
    auto *p = Add<TProbe>();
    int clicks = 0;
    p->OnClick = [&](TObject *) {
        // Counted before the throw, so a count of 2 at the end shows that the handler was entered
        // again after the first error.
        ++clicks;
        throw Exception(QStringLiteral("boom"));
    };
    Click(p->Handle());
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("boom"));
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);
    EXPECT_EQ(boxes.Calls[0].Buttons, TMsgButtons::OK);
    EXPECT_EQ(boxes.Calls[0].Caption, QStringLiteral("Loomwright"));
    // The control still works.
    Click(p->Handle());
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(boxes.Calls.size(), 2u);
}

TEST_F(Controls, ExceptionsFromEveryKindOfDispatcherAreCaught)
{
    TScopedMessageBoxes boxes;
    auto *p = Add<TProbe>();
    // Throws a plain standard exception, not the program's own Exception class: the guard has to
    // catch both and show the text of either.
    p->OnMessage = [](TMessage &m) {
        if (m.Msg == WM_USER + 7 || m.Msg == WM_TIMER)
            throw std::runtime_error("posted");
    };
    // A posted message has no caller waiting for it, so the exception can only end in the guard
    // and its error box.
    p->PostMessage(WM_USER + 7);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("posted"));

    // A widget signal (an edit's change) and a silent abort.
    auto *edit = Add<TEdit>();
    edit->OnChange = [](TObject *) { Abort(); };
    ShowActive(Form);
    // The typed key goes to the widget with the focus. The edit already holds the new text when
    // OnChange runs, so the abort doesn't take the "x" back.
    edit->SetFocus();
    Type(QStringLiteral("x"));
    EXPECT_EQ(boxes.Calls.size(), 1u) << "Abort shows nothing";
    EXPECT_EQ(edit->Text(), QStringLiteral("x"));

    // Perform is like a sent message: the exception reaches its caller.
    EXPECT_THROW(p->Perform(WM_USER + 7), std::runtime_error);
}

TEST_F(Controls, OnExceptionReplacesTheErrorBox)
{
    TScopedMessageBoxes boxes;
    QString seen;
    // With a handler set, the error goes there and no box appears as well.
    Application->OnException = [&](TObject *, const std::exception &e) { seen = QString::fromUtf8(e.what()); };
    auto *p = Add<TProbe>();
    p->OnClick = [](TObject *) { throw Exception(QStringLiteral("handled elsewhere")); };
    Click(p->Handle());
    EXPECT_EQ(seen, QStringLiteral("handled elsewhere"));
    EXPECT_TRUE(boxes.Calls.empty());
}

// A control without a parent is no window of its own until it is made one
// of a kind that stands alone (a hint, a pop-up): then showing it maps it,
// also when its flag already said visible (controls start visible).
TEST_F(Controls, AParentlessWindowOfItsOwnKindShowsAndHides)
{
    TCustomControl loose(nullptr);
    // Hiding first makes the Show that follows a real change of the flag; even then the widget may
    // not appear.
    loose.Hide();
    loose.Show();
    EXPECT_FALSE(loose.Handle()->isVisible()) << "a control waiting for its parent stays unshown";

    for (const Qt::WindowType kind : {Qt::ToolTip, Qt::Popup, Qt::Tool}) {
        SCOPED_TRACE(int(kind));
        TCustomControl tip(nullptr);
        // The flags come before the first Show, because Qt hides a widget whose window flags
        // change.
        tip.Handle()->setWindowFlags(kind | Qt::FramelessWindowHint);
        tip.Handle()->setAttribute(Qt::WA_ShowWithoutActivating);
        tip.SetBounds(10, 10, 40, 20);
        // Makes sure the case is the intended one: Show is called with the flag already set, where
        // returning early because nothing changes would leave the window unmapped.
        ASSERT_TRUE(tip.Visible()) << "created visible";
        tip.Show();
        EXPECT_TRUE(tip.Handle()->isVisible()) << "shown although the flag was already set";
        tip.Hide();
        EXPECT_FALSE(tip.Handle()->isVisible());
        tip.Show();
        EXPECT_TRUE(tip.Handle()->isVisible());
        EXPECT_TRUE(tip.Showing());
    }
}

TEST_F(Controls, PaintRunsWithACanvasOnTheControl)
{
    auto *p = Add<TProbe>();
    p->SetColor(clBlue);
    ShowActive(Form);
    p->Repaint();
    EXPECT_GE(p->Paints, 1);
    // Showing the form may have painted any number of times, so counting starts only here.
    const int before = p->Paints;
    p->Repaint();
    EXPECT_EQ(p->Paints, before + 1) << "Repaint paints at once";
    p->Invalidate();
    EXPECT_EQ(p->Paints, before + 1) << "Invalidate only asks";
    p->Update();
    EXPECT_EQ(p->Paints, before + 2) << "Update paints what is pending";
    // Grabbing renders the widget once more, so the paint count is not compared after this.
    QImage image = p->Handle()->grab().toImage();
    // (2, 2) lies in the red 10 by 10 square that Paint fills, (20, 20) outside it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255)) << "background erased with Color";
}

TEST_F(Controls, AlignLaysOutChildrenAndFollowsParentResize)
{
    auto *top = Add<TProbe>();
    auto *bottom = Add<TProbe>();
    auto *left = Add<TProbe>();
    auto *client = Add<TProbe>();
    // Top and bottom take the full width first: rows 0 to 20 and 170 to 200 of the form's 200.
    // Left gets 40 columns of what remains between them, and the client control the rest, from
    // (40, 20) to (300, 170).
    top->SetHeight(20);
    top->SetAlign(alTop);
    bottom->SetHeight(30);
    bottom->SetAlign(alBottom);
    left->SetWidth(40);
    left->SetAlign(alLeft);
    client->SetAlign(alClient);
    EXPECT_EQ(top->BoundsRect(), TRect(0, 0, 300, 20));
    EXPECT_EQ(bottom->BoundsRect(), TRect(0, 170, 300, 200));
    EXPECT_EQ(left->BoundsRect(), TRect(0, 20, 40, 170));
    EXPECT_EQ(client->BoundsRect(), TRect(40, 20, 300, 170));
    // Bottom keeps its height of 30 and moves to 300 - 30 = 270; the client control takes up all
    // the growth.
    Form->SetBounds(0, 0, 400, 300);
    EXPECT_EQ(bottom->BoundsRect(), TRect(0, 270, 400, 300));
    EXPECT_EQ(client->BoundsRect(), TRect(40, 20, 400, 270));
    // A hidden aligned control gives its room back.
    top->SetVisible(false);
    EXPECT_EQ(client->BoundsRect(), TRect(40, 0, 400, 270));
}

TEST_F(Controls, ParentFontAndColorFollowTheParentUntilSetOwn)
{
    Form->Font()->SetName(QStringLiteral("Verdana"));
    auto *a = Add<TProbe>();
    auto *b = Add<TProbe>();
    EXPECT_EQ(a->Font()->Name(), QStringLiteral("Verdana"));
    // Changing a single property cuts the whole font loose from the parent: the control keeps the
    // name Verdana it had taken over, although only its height was set.
    b->Font()->SetHeight(-20);
    EXPECT_FALSE(b->ParentFont());
    Form->Font()->SetName(QStringLiteral("Arial"));
    EXPECT_EQ(a->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(b->Font()->Name(), QStringLiteral("Verdana"));
    // Unlike the font, the colour has to be asked for here; the other probe, which doesn't ask,
    // keeps clBtnFace.
    a->SetParentColor(true);
    Form->SetColor(RGB(248, 247, 237));
    EXPECT_EQ(a->Color(), RGB(248, 247, 237));
    EXPECT_EQ(b->Color(), clBtnFace);
}

TEST_F(Controls, DestroyingAParentDestroysItsChildrenOnce)
{
    auto *panel = Add<TWinControl>();
    auto *edit = new TEdit(Form); // owned by the form, parented to the panel
    edit->SetParent(panel);
    // Counts the panel and the edit, both owned by the form.
    const int owned = Form->ComponentCount();
    delete panel;
    // The edit goes with its parent and also leaves its owner's list. If it stayed there, deleting
    // the form in TearDown would destroy it a second time.
    EXPECT_EQ(Form->ComponentCount(), owned - 2);
    EXPECT_EQ(Form->ControlCount(), 0);
}

TEST_F(Controls, ControlsAndGraphicControlsShowWithTheirParent)
{
    auto *label = Add<TLabel>();
    auto *edit = Add<TEdit>();
    // Showing depends on the parent as well as on the control's own flag: the label is visible,
    // but its form isn't shown yet.
    EXPECT_FALSE(label->Showing());
    ShowActive(Form);
    EXPECT_TRUE(label->Showing());
    EXPECT_TRUE(edit->Showing());
    edit->SetVisible(false);
    EXPECT_FALSE(edit->Showing());
    // The handle still leads back to its control while that is hidden.
    EXPECT_EQ(FindControl(edit->Handle()), edit);
}

} // namespace
