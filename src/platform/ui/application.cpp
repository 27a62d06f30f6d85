/*
 * Carries the program from start-up to its end: forms are registered as they are created, Run
 * shows the first of them and turns Qt's event loop, and the forms are destroyed when the loop
 * returns. Exceptions caught around callbacks come here to be sorted by type and then go to
 * OnException or an error box. The screen object beside it holds the application-wide cursor, the
 * program's own cursors, the list of forms and the active form and control. Both objects are
 * static, so they are constructed before main creates the QApplication; code that needs Qt
 * therefore checks for its instance first.
 */
#include "platform/ui/application.h"

#include "platform/services/message_box_service.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
TApplication gApplication;
TScreen gScreen;
} // namespace

TApplication *const Application = &gApplication;
TScreen *const Screen = &gScreen;

void Abort() { throw ESilentAbort(); }

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Forms are widgets: they can only go while Qt still runs. After that the
    // process is ending and the memory goes with it.
    if (QCoreApplication::instance())
        DestroyForms();
}

void TApplication::RegisterForm(TForm *form)
{
    // Set before AfterConstruction, so code that runs there already finds the main form.
    if (!FMainForm)
        FMainForm = form;
    form->AfterConstruction();
}

// A Terminate that came before Run, for example while a form was created, skips both the showing
// and the loop, but the forms are still destroyed.
void TApplication::Run()
{
    FRunning = true;
    if (FMainForm && FShowMainForm && !FTerminated)
        FMainForm->Show();
    if (!FTerminated)
        QApplication::exec();
    FRunning = false;
    DestroyForms();
}

void TApplication::Terminate()
{
    FTerminated = true;
    // Only Run's loop is ended; a modal wait sees Terminated and ends itself.
    if (FRunning)
        QCoreApplication::exit(0);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::DestroyForms()
{
    // Forgotten first, so that code running while the forms are destroyed gets null from MainForm
    // and not a dying form.
    FMainForm = nullptr;
    DestroyComponents();
}

void TApplication::Reset()
{
    DestroyForms();
    FTerminated = false;
    OnException = nullptr;
    OnHelp = nullptr;
    SetHintWindowClass(nullptr);
}

bool TApplication::HelpContext(int context)
{
    if (!OnHelp)
        return false;
    bool callHelp = true;
    return OnHelp(HELP_CONTEXT, context, callHelp);
}

void TApplication::HandleException(TObject *sender)
{
    try {
        // Rethrows the exception being handled to learn its type. Outside a catch block there is
        // none, and the throw would end the process.
        throw;
    } catch (const ESilentAbort &) {
        // Abort ends an operation without a word.
    } catch (const std::exception &e) {
        HandleException(sender, e);
    } catch (...) {
        HandleException(sender, Exception(QStringLiteral("Unknown error")));
    }
}

void TApplication::HandleException(TObject *sender, const std::exception &e)
{
    // Callers that pass the exception directly have not been through the catch clauses above, so
    // the silent one is filtered here too.
    if (dynamic_cast<const ESilentAbort *>(&e))
        return;
    try {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (...) {
        // The error box itself failed: nothing sensible is left to tell.
        qWarning("Error while showing an exception: %s", e.what());
    }
}

void TApplication::HandleExceptionLater(TControl *sender, std::exception_ptr error)
{
    // A control deletes its widget in its destructor, so a null pointer here later means that the
    // sender must not be used.
    QPointer<QWidget> alive(sender ? sender->Handle() : nullptr);
    QMetaObject::invokeMethod(
        qApp,
        [this, sender, alive, error] {
            try {
                // Makes the stored exception the current one again, which the one-argument
                // HandleException needs for its bare throw.
                std::rethrow_exception(error);
            } catch (...) {
                HandleException(alive ? sender : nullptr);
            }
        },
        Qt::QueuedConnection);
}

void TApplication::ShowException(const std::exception &e)
{
    QString text;
    if (auto *ex = dynamic_cast<const Exception *>(&e))
        text = ex->Message();
    else
        text = QString::fromUtf8(e.what());
    QString caption = FTitle;
    if (caption.isEmpty())
        caption = QCoreApplication::applicationName();
    MessageBoxes().Show(text, caption, TMsgIcon::Error, TMsgButtons::OK);
}

// ---- TScreen ---------------------------------------------------------------------------

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    FCursor = cursor;
    if (!QGuiApplication::instance())
        return;
    // Qt stacks override cursors, and FOverride keeps at most one of ours on the stack. From
    // crDefault, crHourGlass pushes one, crCross then replaces it, and crDefault pops it again.
    if (cursor == crDefault) {
        if (FOverride)
            QGuiApplication::restoreOverrideCursor();
        FOverride = false;
    } else if (FOverride) {
        QGuiApplication::changeOverrideCursor(CursorOf(cursor));
    } else {
        QGuiApplication::setOverrideCursor(CursorOf(cursor));
        FOverride = true;
    }
}

void TScreen::SetCursors(TCursor index, const QCursor &cursor)
{
    FCursors[index] = cursor;
}

bool TScreen::HasCursor(TCursor index) const { return FCursors.contains(index); }

QCursor TScreen::Cursors(TCursor index) const
{
    const auto it = FCursors.find(index);
    return it != FCursors.end() ? it->second : QCursor(CursorShapeOf(index));
}

TCustomForm *TScreen::ActiveForm() const { return FActiveForm; }

TWinControl *TScreen::ActiveControl() const { return FActiveControl; }

int TScreen::Width() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

void TScreen::AddForm(TCustomForm *form) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm *form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    // The active control goes with the active form, so neither pointer outlives the form's
    // removal.
    if (FActiveForm == form) {
        FActiveForm = nullptr;
        FActiveControl = nullptr;
    }
}

void TScreen::SetActive(TCustomForm *form, TWinControl *control)
{
    FActiveForm = form;
    FActiveControl = control;
}
