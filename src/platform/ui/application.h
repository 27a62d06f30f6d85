#pragma once

// TApplication (the global `Application`) and TScreen (the global `Screen`).
//
// Start-up, in the program's main:
//     QApplication qt(argc, argv);
//     Application->Initialize();
//     Application->SetTitle("...");
//     Application->CreateForm(MainForm);   // the first form is the main form
//     Application->CreateForm(OtherForm);  // FormCreate runs inside, in this order
//     Application->Run();                  // until the main form closes or Terminate
// Run destroys the created forms when it returns, while Qt still runs.
//
// Exceptions: HandleException shows the exception's message in an error box
// (error icon, OK) through the message-box service, or hands it to
// OnException when set. Every dispatcher of the layer (Qt events, timers,
// posted messages, widget signals) ends in it, so no exception crosses Qt's
// event loop. EAbort-style silent exceptions (ESilentAbort) show nothing.

#include "platform/ui/control.h"
#include "platform/rtl/exceptions.h"

#include <QCursor>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <vector>

class TCustomForm;
class TForm;
class THintWindow;

// Makes a hint window of one kind, owned by AOwner (see platform/ui/hint_window.h).
using THintWindowClass = THintWindow *(*)(TComponent *AOwner);

// An exception that ends the current operation without any message.
class ESilentAbort : public Exception
{
public:
    ESilentAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
// Raises the silent exception.
[[noreturn]] void Abort();

// A control operation that is not possible now ("Cannot focus a disabled or
// invisible window").
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

using TExceptionEvent = std::function<void(TObject *Sender, const std::exception &E)>;
// Command, data (the context number for HELP_CONTEXT), and whether the help
// system should still be called; the result tells whether the help was shown.
using THelpEvent = std::function<bool(WORD Command, intptr_t Data, bool &CallHelp)>;
inline constexpr WORD HELP_CONTEXT = 0x0001;

class TApplication : public TComponent
{
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}

    // Creates a form of class T owned by the application, stores it in
    // `reference` and then runs its FormCreate/OnCreate, so the reference is
    // already set while FormCreate runs. The first form created is the main form.
    template <class T>
    void CreateForm(T *&reference)
    {
        T *form = new T(this);
        reference = form;
        RegisterForm(form);
    }

    TForm *MainForm() const { return FMainForm; }
    // Shows the main form and processes events until it closes or Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    // Destroys every form the application owns (last created first).
    void DestroyForms();

    QString Title() const { return FTitle; }
    void SetTitle(const QString &title) { FTitle = title; }
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool value) { FShowMainForm = value; }

    // Call from inside a catch block (or with the exception): shows it.
    void HandleException(TObject *sender);
    void HandleException(TObject *sender, const std::exception &e);
    void ShowException(const std::exception &e);
    // Reports the exception from the event loop, after the current event (for
    // errors raised where no window may open, as in a paint pass). The
    // sender is passed on only while it still exists.
    void HandleExceptionLater(TControl *sender, std::exception_ptr error);
    TExceptionEvent OnException;

    // The help. The program has no help file: a request reaches only OnHelp
    // (with HELP_CONTEXT and the context number), whose answer is returned;
    // without a handler nothing is shown and the answer is false.
    bool HelpContext(int context);
    THelpEvent OnHelp;

    // The kind of window that shows the hints of controls (a control's Hint
    // with ShowHint on). None (the default) leaves them to the platform's own
    // tooltip. Changing it takes down a hint that is showing.
    THintWindowClass HintWindowClass() const { return FHintWindowClass; }
    void SetHintWindowClass(THintWindowClass value);
    // The window of the application's hint window class showing a control's
    // hint now, or none.
    THintWindow *HintWindow() const;
    // Takes down the control's hint that is showing, whichever window shows it.
    void CancelHint();

    // Test support: forget the main form, clear Terminated, destroy the forms.
    void Reset();

private:
    void RegisterForm(TForm *form);

    TForm *FMainForm = nullptr;
    bool FTerminated = false;
    bool FRunning = false;
    bool FShowMainForm = true;
    QString FTitle;
    THintWindowClass FHintWindowClass = nullptr;
};

extern TApplication *const Application;

// Runs `fn`; an exception goes to Application->HandleException. For every
// callback the layer gets from Qt (signals, timers, queued calls).
template <class F>
void GuardedCall(TObject *sender, F &&fn) noexcept
{
    try {
        fn();
    } catch (...) {
        Application->HandleException(sender);
    }
}

class TScreen
{
public:
    // The application-wide cursor; anything but crDefault overrides every
    // control's own cursor until set back to crDefault.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    // The program's own pointers by number (Screen.Cursors): a control whose
    // Cursor is such a number shows the picture. A number without one shows
    // its standard shape.
    void SetCursors(TCursor index, const QCursor &cursor);
    bool HasCursor(TCursor index) const;
    QCursor Cursors(TCursor index) const;

    TCustomForm *ActiveForm() const;
    TWinControl *ActiveControl() const;
    int FormCount() const { return int(FForms.size()); }
    TCustomForm *Forms(int index) const { return FForms.at(index); }
    int Width() const;
    int Height() const;

private:
    friend class TCustomForm;
    void AddForm(TCustomForm *form);
    void RemoveForm(TCustomForm *form);
    void SetActive(TCustomForm *form, TWinControl *control);

    TCursor FCursor = crDefault;
    std::map<TCursor, QCursor> FCursors;
    bool FOverride = false;
    TCustomForm *FActiveForm = nullptr;
    TWinControl *FActiveControl = nullptr;
    std::vector<TCustomForm *> FForms;
};

extern TScreen *const Screen;
