// Windows as a user meets them: Escape closes a dialog as its close box
// would, no window opens larger than the screen, dialogs belong to the main
// window, and an error while painting is reported after the paint.

#include "ui_test_util.h"

#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"

#include "support/fake_services.h"

#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

using namespace uitest;

namespace {

// A dialog without a Cancel button: only the layer can make Escape close it.
class TPlainDialog : public TForm
{
public:
    explicit TPlainDialog(TComponent *owner) : TForm(owner)
    {
        SetBorderStyle(bsSingle);
        SetClientWidth(200);
        SetClientHeight(100);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(10, 10, 120, 21);
    }
    TEdit *Edit;
};

class WindowMends : public UiTest
{
};

void Escape(QWidget *target) { Press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), target); }

} // namespace

TEST_F(WindowMends, EscapeClosesADialogAsItsCloseBoxWouldAndOnCloseQueryMayKeepIt)
{
    TScopedModalRunner runner;
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    int queries = 0;
    bool allow = false;
    dlg->OnCloseQuery = [&](TObject *, bool &canClose) {
        ++queries;
        canClose = allow;
    };
    // The question says no: the dialog stays (the fake runner then reports Cancel
    // as if closed, but the close query ran exactly once).
    runner.Script = [&](QWidget *) { Escape(dlg->Edit->Handle()); };
    dlg->ShowModal();
    EXPECT_EQ(queries, 1);

    allow = true;
    runner.Script = [&](QWidget *) {
        Escape(dlg->Edit->Handle());
        EXPECT_EQ(dlg->ModalResult(), mrCancel);
    };
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);

    // Not modal: Escape hides it like the close box.
    dlg->Show();
    ASSERT_TRUE(dlg->Visible());
    Escape(dlg->Edit->Handle());
    EXPECT_FALSE(dlg->Visible());
    delete dlg;
}

TEST_F(WindowMends, EscapeWithARealModalLoopEndsIt)
{
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    QTimer::singleShot(0, [dlg] { Escape(dlg->Edit->Handle()); });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_FALSE(dlg->Handle()->isVisible());
    delete dlg;
}

TEST_F(WindowMends, EscapeLeavesTheMainFormOpenAndACancelButtonStillDecides)
{
    TPlainDialog *main = nullptr;
    Application->CreateForm(main);
    ShowActive(main);
    Escape(main->Edit->Handle());
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());

    // A Cancel button that takes Escape runs its own click, not Close.
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    auto *cancel = new TButton(dlg);
    cancel->SetParent(dlg);
    cancel->SetCancel(true);
    int clicks = 0;
    cancel->OnClick = [&](TObject *) { ++clicks; };
    ShowActive(dlg);
    Escape(dlg->Edit->Handle());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dlg->Visible()) << "the button had no modal result and did not close";
    delete dlg;
}

// A shown window moved above or left of the screen's work area (a position
// kept from a larger screen) stays in it: its title bar is where the user
// can take it.
TEST_F(WindowMends, AShownWindowPlacedAboveTheWorkAreaStaysInIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    dlg->SetClientHeight(200);
    ShowActive(dlg);
    dlg->SetBounds(area.left() - 60, area.top() - 40, dlg->Width(), dlg->Height());
    EXPECT_EQ(dlg->Top(), area.top());
    EXPECT_EQ(dlg->Left(), area.left());
    // Inside the area it goes where it is put.
    dlg->SetBounds(area.left() + 30, area.top() + 20, dlg->Width(), dlg->Height());
    EXPECT_EQ(dlg->Top(), area.top() + 20);
    EXPECT_EQ(dlg->Left(), area.left() + 30);
    delete dlg;
}

TEST_F(WindowMends, AWindowTallerThanTheScreenIsCutAndItsClientScrolls)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    dlg->SetPosition(poScreenCenter);
    dlg->SetClientHeight(area.height() + 400);
    auto *bottom = new TEdit(dlg);
    bottom->SetParent(dlg);
    bottom->SetBounds(10, area.height() + 350, 120, 21);
    ShowActive(dlg);

    // The program still sees its own size and places.
    EXPECT_EQ(dlg->ClientHeight(), area.height() + 400);
    EXPECT_EQ(bottom->Top(), area.height() + 350);
    // The window fits and starts at the top of the area.
    QWidget *w = dlg->Handle();
    EXPECT_LE(w->height(), area.height());
    EXPECT_GE(w->y(), area.top());
    EXPECT_LE(w->y() + w->height(), area.bottom() + 1);
    auto *bar = w->findChild<QScrollBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), dlg->Height() - w->height());

    // Focusing the control below the fold brings it into view.
    bottom->SetFocus();
    const QRect shown = bottom->Handle()->geometry();
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), w->height());
    EXPECT_EQ(bottom->Top(), area.height() + 350);
    EXPECT_GT(dlg->ClientScrollY(), 0);

    // Back to the top by the scroll bar; a form that fits again has no bar.
    bar->setValue(0);
    EXPECT_EQ(dlg->Edit->Handle()->geometry().top(), 10);
    dlg->SetClientHeight(100);
    EXPECT_EQ(w->height(), 100);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(dlg->ClientScrollY(), 0);
    delete dlg;
}

// A cut form with a footer (its OK row): the footer shows at the window's
// bottom whatever the scroll position, and what scrolls is brought into view
// above it, never behind it.
TEST_F(WindowMends, ACutFormKeepsItsFooterInSightAndScrollsAboveIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    dlg->SetPosition(poScreenCenter);
    const int height = area.height() + 400;
    dlg->SetClientHeight(height);
    auto *low = new TEdit(dlg);   // the last field above the footer
    low->SetParent(dlg);
    low->SetBounds(10, height - 54 - 30, 120, 21);
    auto *ok = new TButton(dlg);
    ok->SetParent(dlg);
    ok->SetBounds(74, height - 41, 112, 28);
    dlg->SetScrollFooter(54);
    ShowActive(dlg);
    QWidget *w = dlg->Handle();
    ASSERT_LT(w->height(), height);
    // At the top: OK whole in the window, 13 pixels above its bottom edge.
    EXPECT_EQ(dlg->ClientScrollY(), 0);
    EXPECT_EQ(ok->Handle()->geometry().top(), w->height() - 41);
    EXPECT_EQ(ok->Top(), height - 41);
    auto *bar = w->findChild<QScrollBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(bar->geometry().bottom(), w->height() - 54) << "the scroll bar reaches into the footer";

    // The field just above the footer, focused, shows above the footer.
    low->SetFocus();
    EXPECT_GT(dlg->ClientScrollY(), 0);
    EXPECT_GE(low->Handle()->geometry().top(), 0);
    EXPECT_LE(low->Handle()->geometry().bottom(), w->height() - 54);
    EXPECT_EQ(ok->Handle()->geometry().top(), w->height() - 41);
    // Focusing OK scrolls nothing: it is in sight.
    const int scrolled = dlg->ClientScrollY();
    ok->SetFocus();
    EXPECT_EQ(dlg->ClientScrollY(), scrolled);
    // A footer taller than half the window takes half of it: the rest still scrolls.
    dlg->SetScrollFooter(height);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().height(), w->height() - w->height() / 2);
    dlg->SetScrollFooter(54);

    // A form that fits again shows its footer where it stands.
    dlg->SetClientHeight(300);
    ok->SetTop(300 - 41);
    EXPECT_EQ(dlg->ClientScrollY(), 0);
    EXPECT_EQ(ok->Handle()->geometry().top(), 300 - 41);
    delete dlg;
}

TEST_F(WindowMends, DialogsShownWhileTheMainFormIsOnScreenAreItsTransients)
{
    TPlainDialog *main = nullptr;
    Application->CreateForm(main);
    ShowActive(main);
    auto *dlg = CreateNewForm<TPlainDialog>(nullptr);
    dlg->Show();
    ASSERT_NE(dlg->Handle()->windowHandle(), nullptr);
    EXPECT_EQ(dlg->Handle()->windowHandle()->transientParent(), main->Handle()->windowHandle());
    dlg->Hide();

    TScopedModalRunner runner;
    auto *modal = CreateNewForm<TPlainDialog>(nullptr);
    QWindow *parent = nullptr;
    runner.Script = [&](QWidget *window) { parent = window->windowHandle()->transientParent(); };
    modal->ShowModal();
    EXPECT_EQ(parent, main->Handle()->windowHandle());
    delete modal;
    delete dlg;
}

namespace {

// Paints by throwing while Fail is set.
class TFailingPaint : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    bool Fail = true;
    int Boxes_During_Paint = -1;
    TFakeMessageBoxes *Boxes = nullptr;

protected:
    void Paint() override
    {
        if (!Fail)
            return;
        Boxes_During_Paint = int(Boxes->Calls.size());
        throw Exception(QStringLiteral("cannot draw"));
    }
};

} // namespace

TEST_F(WindowMends, AnErrorWhilePaintingIsReportedAfterThePaintAndOnce)
{
    TScopedMessageBoxes boxes;
    auto *form = CreateNewForm<TPlainDialog>(nullptr);
    auto *control = new TFailingPaint(form);
    control->Boxes = &boxes;
    control->SetParent(form);
    control->SetBounds(0, 40, 100, 40);
    ShowActive(form);
    control->Handle()->repaint();
    EXPECT_EQ(control->Boxes_During_Paint, 0);
    EXPECT_TRUE(boxes.Calls.empty()) << "no error box inside the paint event";

    // Painting again before the report and after it: still one box.
    control->Handle()->repaint();
    QCoreApplication::processEvents();
    control->Handle()->repaint();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("cannot draw"));
    EXPECT_EQ(boxes.Calls[0].Icon, TMsgIcon::Error);

    // Once it paints again, a new failure is a new report.
    control->Fail = false;
    control->Handle()->repaint();
    control->Fail = true;
    control->Handle()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Calls.size(), 2u);
    delete form;
}

TEST_F(WindowMends, ALabelTakesItsParentsLookUnlessItHasItsOwnColour)
{
    auto *form = CreateNewForm<TPlainDialog>(nullptr);
    auto *panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 40, 200, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    auto *plain = new TLabel(form);
    plain->SetParent(panel);
    plain->SetAutoSize(false);
    plain->SetBounds(10, 10, 80, 16);
    plain->SetCaption(QStringLiteral("i"));
    auto *own = new TLabel(form);
    own->SetParent(panel);
    own->SetAutoSize(false);
    own->SetBounds(100, 10, 80, 16);
    own->SetCaption(QStringLiteral("i"));
    own->SetColor(clRed);
    // The parent's colour changes after the labels were made.
    panel->SetColor(clYellow);
    ShowActive(form);

    const QImage image = panel->Handle()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(85, 20)), QColor(Qt::yellow)) << "a plain label shows its parent";
    EXPECT_EQ(QColor(image.pixel(175, 20)), QColor(Qt::red)) << "a label with its own colour fills it";
    delete form;
}
