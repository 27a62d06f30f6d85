// Forms: creation order, FormCreate, OnShow, modal results, closing, placement.

#include "ui_test_util.h"

#include "platform/ui/stdctrls.h"

#include "support/fake_services.h"

#include <QScreen>
#include <QTimer>

using namespace uitest;

namespace {

// Handlers that capture nothing write here, so the list has to outlive the forms. The Forms
// fixture empties it before a test, which lets a test compare the whole list with just its own
// entries.
QStringList gLog;

// A dialog with an edit and OK / Cancel buttons, built in its constructor.
class TDialog : public TForm
{
public:
    // The form is both owner and parent of its controls, so the tests delete only the form. The
    // handlers can be set here because the creation event comes after the constructor:
    // CreateNewForm still gets its "create" entry into the log.
    explicit TDialog(TComponent *owner) : TForm(owner)
    {
        SetCaption(QStringLiteral("Dialog"));
        SetBorderStyle(bsSingle);
        SetClientWidth(240);
        SetClientHeight(120);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Ok = new TButton(this);
        Ok->SetParent(this);
        // Both buttons lie inside the 240 x 120 client area: x runs 40 to 115 here and 120 to 195
        // for Cancel, y from 80 to 105.
        Ok->SetBounds(40, 80, 75, 25);
        Ok->SetCaption(QStringLiteral("OK"));
        Ok->SetModalResult(mrOk);
        Ok->SetDefault(true);
        Cancel = new TButton(this);
        Cancel->SetParent(this);
        Cancel->SetBounds(120, 80, 75, 25);
        Cancel->SetCaption(QStringLiteral("Cancel"));
        Cancel->SetModalResult(mrCancel);
        Cancel->SetCancel(true);
        OnCreate = [this](TObject *) { gLog << QStringLiteral("create %1").arg(Name()); };
        OnShow = [](TObject *) { gLog << QStringLiteral("show"); };
        // The action is left as it came in, so closing follows the default. The close test
        // replaces this handler to choose the action itself.
        OnClose = [](TObject *, TCloseAction &) { gLog << QStringLiteral("close"); };
    }
    TEdit *Edit;
    TButton *Ok;
    TButton *Cancel;
};

class TSecond;
// Declared ahead of the class because the handler in its constructor reads it.
TSecond *gSecond = nullptr;
class TSecond : public TForm
{
public:
    explicit TSecond(TComponent *owner) : TForm(owner)
    {
        // The reference is already set while FormCreate runs.
        OnCreate = [](TObject *) { gLog << QStringLiteral("second %1").arg(gSecond != nullptr); };
    }
};

class Forms : public UiTest
{
protected:
    void SetUp() override { gLog.clear(); }
};

TEST_F(Forms, CreateFormRunsFormCreateInOrderAndTheFirstIsTheMainForm)
{
    class TFirst : public TForm
    {
    public:
        explicit TFirst(TComponent *owner) : TForm(owner)
        {
            OnCreate = [](TObject *) { gLog << QStringLiteral("first"); };
        }
    };
    TFirst *first = nullptr;
    Application->CreateForm(first);
    Application->CreateForm(gSecond);
    EXPECT_EQ(gLog, (QStringList{"first", "second 1"}));
    EXPECT_EQ(Application->MainForm(), first);
    // The local pointer ends with the test, but gSecond is a global and would carry this form's
    // address into later tests, hence the reset by hand.
    Application->Reset();
    gSecond = nullptr;
}

TEST_F(Forms, ErrorInFormCreateIsShownAndTheFormStillExists)
{
    // Has to exist before CreateForm, since the error is raised and reported inside that call.
    TScopedMessageBoxes boxes;
    class TBroken : public TForm
    {
    public:
        explicit TBroken(TComponent *owner) : TForm(owner)
        {
            OnCreate = [](TObject *) { throw Exception(QStringLiteral("missing file")); };
        }
    };
    TBroken *form = nullptr;
    Application->CreateForm(form);
    ASSERT_NE(form, nullptr);
    // Fatal on purpose: with no recorded box, the index below would read past the end of the
    // vector.
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, QStringLiteral("missing file"));
}

TEST_F(Forms, ShowModalReturnsTheClickedButtonsModalResultWithTheFakeRunner)
{
    TScopedModalRunner runner;
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    // Runs inside ShowModal, while the form is up, so the checks see the modal state and the click
    // supplies the result ShowModal returns.
    runner.Script = [dlg](QWidget *window) {
        EXPECT_EQ(window, dlg->Handle());
        EXPECT_TRUE(dlg->Visible());
        Click(dlg->Cancel->Handle());
    };
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(dlg->ModalResult(), 2);
    EXPECT_FALSE(dlg->Visible());
    // The name is empty, hence the trailing space in "create ". A form ended by a modal result
    // still runs OnClose, so "close" follows "show".
    EXPECT_EQ(gLog, (QStringList{"create ", "show", "close"}));
    delete dlg;
}

TEST_F(Forms, ShowModalReturnsTheResultWithTheRealRunner)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    TButton *cancel = dlg->Cancel;
    // ShowModal blocks, so the click is queued beforehand; the zero timer fires once the modal
    // loop handles events.
    QTimer::singleShot(0, [cancel] { Click(cancel->Handle()); });
    EXPECT_EQ(dlg->ShowModal(), 2);
    EXPECT_FALSE(dlg->Handle()->isVisible());
    EXPECT_FALSE(dlg->InModal());
    // A second time: the form can be shown again.
    TEdit *edit = dlg->Edit;
    // The window is made active first because focus only takes hold in an active window. Enter
    // then goes from the edit to OK, whose result is mrOk.
    QTimer::singleShot(0, [dlg, edit] {
        QApplication::setActiveWindow(dlg->Handle());
        edit->SetFocus();
        Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), edit->Handle());
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk) << "Enter reaches the Default button";
    delete dlg;
}

TEST_F(Forms, OnClickMayCancelTheModalResultAndCloseQueryMayVeto)
{
    TScopedModalRunner runner;
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    bool valid = false;
    // The button has already passed its result to the form when this runs. That is why setting
    // mrNone here sticks and the check after the first click finds it.
    dlg->Ok->OnClick = [&](TObject *) {
        if (!valid)
            dlg->SetModalResult(mrNone);
    };
    int queries = 0;
    // The first query gives 1 > 1, a veto; the second gives 2 > 1 and lets the form close.
    dlg->OnCloseQuery = [&](TObject *, bool &canClose) {
        ++queries;
        canClose = queries > 1;
    };
    runner.Script = [&](QWidget *) {
        Click(dlg->Ok->Handle());                  // refused by OnClick
        EXPECT_EQ(dlg->ModalResult(), mrNone);
        valid = true;
        Click(dlg->Ok->Handle());                  // accepted, but the first query vetoes
    };
    // The fake runner polls once: the veto leaves no result, so it reports Cancel.
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    // Two clicks but one query: the click refused by OnClick left no result, so there was nothing
    // to ask about.
    EXPECT_EQ(queries, 1);
    // valid is still true, so OnClick leaves mrOk alone, and this close meets query number 2,
    // which agrees.
    runner.Script = [&](QWidget *) { Click(dlg->Ok->Handle()); };
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    delete dlg;
}

TEST_F(Forms, SettingModalResultInCodeEndsTheModalLoop)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    // Neither button carries 7, so the returned value can only come from this call.
    QTimer::singleShot(0, [dlg] { dlg->SetModalResult(7); });
    EXPECT_EQ(dlg->ShowModal(), 7);
    delete dlg;
}

TEST_F(Forms, ShowModalOfAVisibleFormRaises)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    dlg->Show();
    EXPECT_THROW(dlg->ShowModal(), EInvalidOperation);
    delete dlg;
}

TEST_F(Forms, CloseRunsCloseQueryAndOnCloseWithItsAction)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    ShowActive(dlg);
    TCloseAction chosen = caNone;
    // The action is passed by reference and what the handler leaves in it decides the close.
    // Capturing chosen by reference lets one handler serve all three closes.
    dlg->OnClose = [&](TObject *, TCloseAction &action) { action = chosen; };
    dlg->Close();
    EXPECT_TRUE(dlg->Visible()) << "caNone keeps the form open";
    chosen = caHide;
    dlg->Close();
    EXPECT_FALSE(dlg->Visible());

    // caFree destroys the form from the event loop.
    ShowActive(dlg);
    chosen = caFree;
    // Taken before Close because the form must not be touched once it has destroyed itself.
    // QPointer turns null when the widget dies, and for the same reason no delete follows.
    QPointer<QWidget> widget(dlg->Handle());
    dlg->Close();
    QApplication::processEvents();
    EXPECT_TRUE(widget.isNull());
}

TEST_F(Forms, ClosingTheMainFormTerminatesTheApplication)
{
    TDialog *main = nullptr;
    Application->CreateForm(main);
    ShowActive(main);
    main->Close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Forms, FixedBorderKeepsTheClientSizeAndPositionCentres)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    dlg->SetPosition(poScreenCenter);
    ShowActive(dlg);
    EXPECT_EQ(dlg->ClientWidth(), 240);
    EXPECT_EQ(dlg->ClientHeight(), 120);
    // Equal minimum and maximum sizes are what stop the user from resizing a bsSingle form.
    EXPECT_EQ(dlg->Handle()->minimumSize(), QSize(240, 120));
    EXPECT_EQ(dlg->Handle()->maximumSize(), QSize(240, 120));
    // Centred with its frame: Left and Top are the frame's.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize outer = dlg->Handle()->frameGeometry().size();
    // Integer division drops an odd pixel: with a 1000 wide screen starting at 0 and a 251 wide
    // frame, Left is 749 / 2 = 374.
    EXPECT_EQ(dlg->Left(), screen.left() + (screen.width() - outer.width()) / 2);
    EXPECT_EQ(dlg->Top(), screen.top() + (screen.height() - outer.height()) / 2);
    EXPECT_EQ(dlg->Handle()->windowTitle(), QStringLiteral("Dialog"));
    delete dlg;
}

TEST_F(Forms, ShowFocusesTheActiveControlOrTheFirstInTabOrder)
{
    auto *dlg = CreateNewForm<TDialog>(nullptr);
    ShowActive(dlg);
    // No active control was set, so the edit gets the focus as the first control created.
    EXPECT_TRUE(dlg->Edit->Focused());
    EXPECT_EQ(dlg->ActiveControl(), dlg->Edit);
    dlg->Hide();
    // Set while the form is hidden, so that the next show has to pick Cancel over the edit, which
    // still comes first in tab order.
    dlg->SetActiveControl(dlg->Cancel);
    ShowActive(dlg);
    EXPECT_TRUE(dlg->Cancel->Focused());
    EXPECT_EQ(Screen->ActiveForm(), dlg);
    delete dlg;
    // Screen must drop its pointer when the active form is deleted, or it would hand out a
    // dangling one.
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

} // namespace
