#include "platform/ui/form.h"

#include "platform/services/modal_runner.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TCustomForm::TCustomForm(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QWidget>())
{
    FVisible = false;
    FParentFont = false;
    QWidget *w = Handle();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setAutoFillBackground(true);
    ApplyWindowFlags();
    SetBounds(0, 0, 320, 240);
    ApplyColor();
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    FDestroyingControl = true;
    if (OnDestroy) {
        GuardedCall(this, [this] { OnDestroy(this); });
    }
    Screen->RemoveForm(this);
    if (QWidget *w = Handle())
        w->hide();
}

void TCustomForm::AfterConstruction()
{
    if (FCreated)
        return;
    FCreated = true;
    // An error in FormCreate is shown and the form is still made, as the
    // program expects every form to exist after start-up.
    GuardedCall(this, [this] { DoCreate(); });
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction &action)
{
    if (OnClose)
        OnClose(this, action);
}

void TCustomForm::DoActivate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::DoDeactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

// ---- window look ------------------------------------------------------------------------

void TCustomForm::ApplyWindowFlags()
{
    QWidget *w = Handle();
    if (!w)
        return;
    Qt::WindowFlags flags;
    switch (FBorderStyle) {
    case bsNone: flags = Qt::Window | Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint; break;
    case bsSingle: flags = Qt::Window | Qt::MSWindowsFixedSizeDialogHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    case bsSizeable: flags = Qt::Window; break;
    }
    if (FBorderStyle != bsNone) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (FBorderIcons.Contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons.Contains(biMinimize) && FBorderStyle != bsDialog)
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons.Contains(biMaximize) && FBorderStyle != bsDialog)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (FFormStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = w->isVisible();
    w->setWindowFlags(flags);
    if (wasVisible)
        w->show();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == FBorderStyle)
        return;
    FBorderStyle = style;
    ApplyWindowFlags();
    ApplyBounds();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    FBorderIcons = icons;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle style)
{
    FFormStyle = style;
    ApplyWindowFlags();
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
    QWidget *w = Handle();
    if (!w)
        return;
    // Fixed borders keep the size the program gave; the user cannot drag it.
    if (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow
        || FBorderStyle == bsNone)
        w->setFixedSize(Width(), Height());
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TCustomForm::PlaceWindow()
{
    QRect area;
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm *host = nullptr;
        if (FPosition == poOwnerFormCenter)
            host = dynamic_cast<TCustomForm *>(Owner());
        else
            host = static_cast<TCustomForm *>(Application->MainForm());
        if (host && host != this && host->Handle() && host->Handle()->isVisible())
            area = host->Handle()->frameGeometry();
        else if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    }
    default:
        return;
    }
    if (area.isEmpty())
        return;
    SetBounds(area.left() + (area.width() - Width()) / 2, area.top() + (area.height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::ApplyBounds()
{
    // Left and Top place the window (its frame); the size is the client area.
    if (QWidget *w = Handle()) {
        w->resize(Width(), Height());
        w->move(Left(), Top());
    }
}

// ---- showing and closing -------------------------------------------------------------

void TCustomForm::SetVisible(bool visible)
{
    QWidget *w = Handle();
    if (!w)
        return;
    if (visible) {
        AfterConstruction();
        w->show(); // the Show event runs OnShow
        w->activateWindow();
    } else {
        w->hide();
    }
}

TModalResult TCustomForm::ShowModal()
{
    QWidget *w = Handle();
    if (FInModal || (w && w->isVisible()))
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    AfterConstruction();
    FModalResult = mrNone;
    FInModal = true;
    QPointer<QWidget> alive(w);
    w->setWindowModality(Qt::ApplicationModal);
    TModalResult result = mrCancel;
    auto finish = [&] {
        if (!alive)
            return;
        FInModal = false;
        w->hide();
        w->setWindowModality(Qt::NonModal);
    };
    try {
        result = ModalRunner().Run(w, [this, alive]() -> TModalResult { return alive ? PollModal() : mrCancel; });
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (alive)
        FModalResult = result;
    return result;
}

TModalResult TCustomForm::PollModal()
{
    try {
        if (Application->Terminated() && FModalResult == mrNone)
            FModalResult = mrCancel;
        if (FModalResult != mrNone)
            CloseModal();
    } catch (...) {
        FModalResult = mrNone;
        Application->HandleException(this);
    }
    return FModalResult;
}

void TCustomForm::CloseModal()
{
    TCloseAction action = caHide;
    if (!CloseQuery())
        action = caNone;
    else
        DoClose(action);
    if (action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Release();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (FInModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (static_cast<TCustomForm *>(Application->MainForm()) == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize:
        if (QWidget *w = Handle())
            w->showMinimized();
        break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release()
{
    if (FReleasing)
        return;
    FReleasing = true;
    if (QWidget *w = Handle())
        w->hide();
    // Destroyed from the event loop, never from inside one of its own handlers.
    QPointer<QWidget> alive(Handle());
    QMetaObject::invokeMethod(
        qApp,
        [this, alive] {
            if (alive)
                delete this;
        },
        Qt::QueuedConnection);
}

void TCustomForm::SetTextBuf(const QString &text)
{
    TWinControl::SetTextBuf(text);
    if (QWidget *w = Handle())
        w->setWindowTitle(text);
}

bool TCustomForm::Active() const
{
    const QWidget *w = Handle();
    return w && w->isActiveWindow();
}

// ---- focus -------------------------------------------------------------------------------

void TCustomForm::SetActiveControl(TWinControl *control)
{
    if (control == FActiveControl)
        return;
    if (control && (!control->CanFocus() || control->GetParentForm() != this))
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    FocusControl(control);
}

void TCustomForm::FocusControl(TWinControl *control, Qt::FocusReason reason)
{
    FActiveControl = control;
    QWidget *w = Handle();
    if (control && w && w->isVisible() && control->Handle())
        control->Handle()->setFocus(reason);
}

void TCustomForm::SelectFirst()
{
    if (TWinControl *first = FindNextControl(nullptr, true, true, false))
        FocusControl(first, Qt::TabFocusReason);
}

void TCustomForm::FocusControlChanged(TWinControl *control)
{
    if (control == this)
        control = nullptr;
    FActiveControl = control;
    if (control == FFocusedControl) {
        Screen->SetActive(this, control);
        return;
    }
    TWinControl *old = FFocusedControl;
    FFocusedControl = control;
    // Exits run from the old control outwards up to the first container that
    // also holds the new one; enters from that container inwards.
    for (TWinControl *x = old; x && x != this && !(control && x->ContainsControl(control)); x = x->Parent())
        x->Perform(CM_EXIT);
    std::vector<TWinControl *> chain;
    for (TWinControl *x = control; x && x != this && !(old && x->ContainsControl(old)); x = x->Parent())
        chain.push_back(x);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->Perform(CM_ENTER);
    Screen->SetActive(this, control);
    TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control), 0};
    Broadcast(m);
}

void TCustomForm::ControlDestroying(TControl *control)
{
    if (static_cast<TControl *>(FActiveControl) == control)
        FActiveControl = nullptr;
    if (static_cast<TControl *>(FFocusedControl) == control)
        FFocusedControl = nullptr;
    if (static_cast<TControl *>(Screen->FActiveControl) == control)
        Screen->FActiveControl = nullptr;
}

// ---- messages and events -------------------------------------------------------------

void TCustomForm::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case CM_DIALOGKEY:
        CMDialogKey(m);
        return;
    default:
        TWinControl::Dispatch(m);
        return;
    }
}

void TCustomForm::CMDialogKey(TMessage &m)
{
    const TShiftState shift = KeyDataToShiftState(m.LParam);
    const WORD key = WORD(m.WParam);
    switch (key) {
    case VK_TAB:
        if (!shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
            SelectNext(FActiveControl, !shift.Contains(ssShift), true);
            m.Result = 1;
            return;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
            FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
            m.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

bool TCustomForm::HandleNativeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show: {
        const bool result = FBridge->CallDefault(event);
        if (event->spontaneous())
            return result;
        FVisible = true;
        if (!FShowing) {
            FShowing = true;
            AfterConstruction();
            PlaceWindow();
            DoShow();
            if (FActiveControl && FActiveControl->CanFocus())
                FocusControl(FActiveControl);
            else
                SelectFirst();
        }
        return result;
    }
    case QEvent::Hide: {
        const bool result = FBridge->CallDefault(event);
        if (event->spontaneous())
            return result;
        FVisible = false;
        if (FShowing) {
            FShowing = false;
            DoHide();
        }
        return result;
    }
    case QEvent::Close:
        // The close box: the form decides (OnCloseQuery, OnClose).
        event->ignore();
        Close();
        return true;
    case QEvent::WindowActivate: {
        const bool result = FBridge->CallDefault(event);
        Screen->SetActive(this, FActiveControl);
        DoActivate();
        return result;
    }
    case QEvent::WindowDeactivate: {
        const bool result = FBridge->CallDefault(event);
        DoDeactivate();
        return result;
    }
    default:
        return TWinControl::HandleNativeEvent(event);
    }
}
