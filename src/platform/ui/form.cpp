#include "platform/ui/form.h"

#include "platform/services/modal_runner.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/keys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

namespace {

// The screen area a window of this widget may take, and the frame a window
// manager adds (known once the window is on screen).
struct TScreenRoom
{
    QRect Area;
    QSize Frame;
};

// The frame a window manager put around the last framed window seen on
// screen. A window is placed and cut before it is shown, while its own frame
// is not known yet: with this one it fits the first time.
QSize gLastFrame(0, 0);

// The window with the frame its window manager drew, as the window system
// says now. QWidget::frameGeometry keeps the frame of the window's last move
// or resize: a frame told later (a busy window manager, a title bar that grew
// with a new theme) is not in it until the window moves again.
QRect Frame_Geometry(const QWidget *w)
{
    if (const QWindow *window = w->windowHandle())
        return window->frameGeometry();
    return w->frameGeometry();
}

// A border the user cannot drag: only the program sizes such a window.
bool Fixed_Border(TFormBorderStyle style)
{
    return style == bsSingle || style == bsDialog || style == bsToolWindow || style == bsNone;
}

bool Framed(const QWidget *w)
{
    return w && !(w->windowFlags() & Qt::FramelessWindowHint) && w->windowType() != Qt::Popup
           && w->windowType() != Qt::ToolTip;
}

TScreenRoom Screen_Room(const QWidget *w)
{
    TScreenRoom room;
    QScreen *screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen)
        room.Area = screen->availableGeometry();
    if (!Framed(w))
        return room;
    QSize measured(0, 0);
    if (w->isVisible()) {
        const QRect frame = Frame_Geometry(w);
        measured = QSize(std::max(0, frame.width() - w->width()), std::max(0, frame.height() - w->height()));
    }
    if (measured.width() > 0 || measured.height() > 0)
        gLastFrame = measured;
    room.Frame = measured.width() > 0 || measured.height() > 0 ? measured : gLastFrame;
    return room;
}

// Width x height cut to the room (plus a scroll bar's width when the height is cut).
QSize Window_Size_In(const TScreenRoom &room, const QWidget *w, int width, int height)
{
    QSize size(width, height);
    if (room.Area.isEmpty())
        return size;
    const int maxHeight = room.Area.height() - room.Frame.height();
    if (maxHeight > 0 && size.height() > maxHeight) {
        size.setHeight(maxHeight);
        size.setWidth(size.width() + (w ? w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16));
    }
    const int maxWidth = room.Area.width() - room.Frame.width();
    if (maxWidth > 0 && size.width() > maxWidth)
        size.setWidth(maxWidth);
    return size;
}

} // namespace

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    // A window on screen that grows keeps all of itself inside the screen's
    // available area (a dialog whose group boxes open moves up).
    if (const QWidget *shownWindow = Handle(); shownWindow && shownWindow->isVisible()) {
        const TScreenRoom room = Screen_Room(shownWindow);
        if (!room.Area.isEmpty()) {
            const QSize shown = Window_Size_In(room, shownWindow, std::max(width, 0), std::max(height, 0));
            const int outerHeight = shown.height() + room.Frame.height();
            const int outerWidth = shown.width() + room.Frame.width();
            if (top + outerHeight > room.Area.bottom() + 1)
                top = std::max(room.Area.top(), room.Area.bottom() + 1 - outerHeight);
            if (left + outerWidth > room.Area.right() + 1)
                left = std::max(room.Area.left(), room.Area.right() + 1 - outerWidth);
            // Nor does its title bar leave the top of the screen.
            top = std::max(top, room.Area.top());
            left = std::max(left, room.Area.left());
        }
    }
    TWinControl::SetBounds(left, top, width, height);
    QWidget *w = Handle();
    if (!w)
        return;
    // Fixed borders keep the size the program gave; the user cannot drag it.
    if (Fixed_Border(FBorderStyle))
        w->setFixedSize(WindowSize());
    else {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    UpdateClientScroll();
}

QSize TCustomForm::WindowSize() const
{
    const QWidget *w = Handle();
    return Window_Size_In(Screen_Room(w), w, Width(), Height());
}

void TCustomForm::SetScrollFooter(int height)
{
    FFooter = std::max(height, 0);
    UpdateClientScroll();
}

int TCustomForm::ShownFooter() const
{
    const int shown = WindowSize().height();
    if (FFooter <= 0 || Height() <= shown)
        return 0;
    // The footer never takes more than half of what shows.
    return std::min(FFooter, shown / 2);
}

bool TCustomForm::InFooter(const TControl *control) const
{
    const int footer = ShownFooter();
    if (footer <= 0)
        return false;
    // The form's own child that holds the control.
    while (control && control->Parent() != this)
        control = control->Parent();
    return control && control->Top() >= Height() - footer;
}

int TCustomForm::ChildScrollY(const TControl *child) const
{
    // A footer control shows where it would with the form scrolled to its end.
    if (InFooter(child))
        return std::max(0, Height() - WindowSize().height());
    return FScrollY;
}

void TCustomForm::UpdateClientScroll()
{
    QWidget *w = Handle();
    if (!w)
        return;
    const QSize shown = WindowSize();
    const int overflow = Height() - shown.height();
    const int footer = ShownFooter();
    if (FFooterStrip && footer <= 0)
        FFooterStrip->hide();
    // Footer controls move with the cut (they stand at its bottom edge).
    if (FFooter > 0)
        for (TControl *child : FControls)
            if (child->Top() >= Height() - FFooter)
                child->ApplyBounds();
    if (overflow <= 0) {
        if (FScrollBar)
            FScrollBar->hide();
        SetClientScrollY(0);
        return;
    }
    if (!FScrollBar) {
        FScrollBar = new QScrollBar(Qt::Vertical, w);
        FScrollBar->setObjectName(QStringLiteral("FormScrollBar"));
        FScrollBar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(FScrollBar, &QScrollBar::valueChanged, FScrollBar,
                         [this](int value) { GuardedCall(this, [this, value] { SetClientScrollY(value); }); });
    }
    const int extent = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int scrolled = shown.height() - footer;
    FScrollBar->setGeometry(shown.width() - extent, 0, extent, scrolled);
    FScrollBar->setRange(0, overflow);
    FScrollBar->setPageStep(scrolled);
    FScrollBar->setSingleStep(20);
    FScrollBar->show();
    if (footer > 0) {
        // A strip of the form's own background over whatever scrolls below
        // the footer, under the footer's controls.
        if (!FFooterStrip) {
            FFooterStrip = new QWidget(w);
            FFooterStrip->setObjectName(QStringLiteral("FormFooter"));
            FFooterStrip->setAutoFillBackground(true);
            FFooterStrip->setFocusPolicy(Qt::NoFocus);
        }
        FFooterStrip->setGeometry(0, scrolled, shown.width(), footer);
        FFooterStrip->show();
        FFooterStrip->raise();
        for (TControl *child : FControls)
            if (InFooter(child) && child->Handle())
                child->Handle()->raise();
    }
    FScrollBar->raise();
    if (FScrollY > overflow)
        SetClientScrollY(overflow);
}

void TCustomForm::SetClientScrollY(int y)
{
    y = std::clamp(y, 0, std::max(0, Height() - WindowSize().height()));
    if (FScrollBar && FScrollBar->value() != y) {
        const QSignalBlocker block(FScrollBar);
        FScrollBar->setValue(y);
    }
    if (y == FScrollY)
        return;
    FScrollY = y;
    for (TControl *child : FControls)
        child->ApplyBounds();
    if (FScrollBar && FScrollBar->isVisible())
        FScrollBar->raise();
}

void TCustomForm::ScrollIntoView(TWinControl *control)
{
    if (!control || Height() <= WindowSize().height() || InFooter(control))
        return;
    int top = 0;
    for (TControl *c = control; c && c != this; c = c->Parent())
        top += c->Top();
    // What scrolls shows above the footer.
    const int visible = WindowSize().height() - ShownFooter();
    constexpr int margin = 8;
    // A control taller than the window that already shows in it stays where
    // it is: scrolling to its far edge would move what the user works on (a
    // grid getting the focus back from its cell editor) out of sight.
    if (control->Height() >= visible && top < FScrollY + visible && top + control->Height() > FScrollY)
        return;
    if (top < FScrollY)
        SetClientScrollY(top - margin);
    else if (top + control->Height() > FScrollY + visible)
        SetClientScrollY(top + control->Height() + margin - visible);
}

void TCustomForm::FitToScreen(bool onActivation)
{
    // The window manager's frame came (or changed) after the window was
    // placed and cut without it: a window reaching past the screen's work
    // area is placed and cut again. A window manager that will not have it
    // there is not argued with for ever.
    QWidget *w = Handle();
    if (!w || !w->isWindow() || !w->isVisible() || FFits >= 8)
        return;
    const TScreenRoom room = Screen_Room(w);
    if (room.Area.isEmpty())
        return;
    // A window the user moved partly off the screen stays there: only a new
    // frame (or a size not yet cut) places it again, or, on its activation,
    // reaching out of the work area.
    const bool newFrame = room.Frame != FFitFrame;
    if (!newFrame && w->size() == WindowSize() && !(onActivation && !room.Area.contains(Frame_Geometry(w))))
        return;
    ++FFits;
    FFitFrame = room.Frame;
    SetBounds(Left(), Top(), Width(), Height());
    // Where the frame stands now may not be where Left and Top say (the
    // frame came around a window placed without it).
    ApplyBounds();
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
            area = Frame_Geometry(host->Handle());
        else if (QScreen *s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        break;
    }
    default:
        return;
    }
    if (area.isEmpty())
        return;
    // Centred with its frame (as far as it is known yet).
    const TScreenRoom room = Screen_Room(Handle());
    FFitFrame = room.Frame;
    const QSize outer = WindowSize() + room.Frame;
    SetBounds(area.left() + (area.width() - outer.width()) / 2,
              std::max(area.top(), area.top() + (area.height() - outer.height()) / 2), Width(), Height());
    // Placed on the server as well when the bounds did not change.
    ApplyBounds();
}

void TCustomForm::LinkToMainForm()
{
    // A window manager keeps a transient above its main window and lists it
    // with it; dialogs shown while the main form is on screen belong to it.
    TCustomForm *main = Application->MainForm();
    QWidget *w = Handle();
    if (!main || main == this || !w || !main->Handle() || !main->Handle()->isVisible())
        return;
    w->winId();
    // A window that already belongs to another one (a pop-up to the window
    // of its edit) stays with it.
    if (QWindow *window = w->windowHandle(); window && !window->transientParent())
        window->setTransientParent(main->Handle()->windowHandle());
}

void TCustomForm::ApplyBounds()
{
    // Left and Top place the window (its frame); the size is the client area,
    // cut to the screen.
    if (QWidget *w = Handle()) {
        w->resize(WindowSize());
        // QWidget::move places the client area inside the frame the widget
        // heard of with the window system's last move or resize of it. A
        // frame told after that (the window manager framed a window that
        // stood still, or its title bar grew) is only in the window's own
        // margins: placed by the widget's, the frame would stand off by the
        // difference, and creep by it again at every placing (the move is
        // read back as the new Left and Top).
        QPoint clientShift(0, 0);
        QWindow *window = w->isWindow() ? w->windowHandle() : nullptr;
        if (window && w->testAttribute(Qt::WA_WState_Created)) {
            const QMargins margins = window->frameMargins();
            clientShift = QPoint(margins.left(), margins.top()) - (w->geometry().topLeft() - w->pos());
        }
        w->move(QPoint(Left(), Top()) + clientShift);
        // Left and Top are the frame's even where the window was placed
        // before it existed on the server (a position given then counts as
        // the client area's, and the window manager puts its title bar
        // above it: off the screen for a window at the top).
        if (window && window->framePosition() != QPoint(Left(), Top()))
            window->setFramePosition(QPoint(Left(), Top()));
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
        LinkToMainForm();
        w->show(); // the Show event runs OnShow
        // A window meant to show without the activation (a pop-up beside the
        // window that keeps the keyboard) must not ask for it either.
        if (!w->testAttribute(Qt::WA_ShowWithoutActivating))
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
    LinkToMainForm();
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
    ScrollIntoView(control);
    TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control), 0};
    Broadcast(m);
}

void TCustomForm::KeyboardBackOnActivation()
{
    // Qt gives the keyboard back to the widget that had it when the window
    // was left, if it still shows; else to the next one along the tab chain,
    // which may be a control nobody was in (a page's tabs) or none. A cell
    // editor closes as the keyboard leaves its window, so its grid takes the
    // keyboard back instead.
    QWidget *window = Handle();
    QWidget *had = window ? window->focusWidget() : nullptr;
    if (!had || had == window || (had->isVisible() && had->isEnabled()))
        return;
    for (QWidget *w = had->parentWidget(); w && w != window; w = w->parentWidget()) {
        auto *control = dynamic_cast<TWinControl *>(FindControl(w));
        if (control && control->CanFocus() && control->Handle()) {
            control->Handle()->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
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
    // Escape that no control took (no Cancel button, or it is hidden) does
    // what the close box does; the main form stays.
    if (key == VK_ESCAPE && m.Result == 0 && shift.Empty() && Application->MainForm() != this) {
        Close();
        m.Result = 1;
    }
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
            FFits = 0;
            AfterConstruction();
            // The keyboard's place is marked from the start, not only after
            // the first Tab (a combo box or check box hides its mark until then).
            if (QWidget *w = Handle())
                w->setAttribute(Qt::WA_KeyboardFocusChange);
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
        // A form inside another control (a docked one) that hides with its
        // parent is still Visible, as any control is; only its own hiding
        // makes it invisible.
        const QWidget *w = Handle();
        if (!w || w->isWindow() || w->isHidden())
            FVisible = false;
        if (FShowing) {
            FShowing = false;
            DoHide();
        }
        return result;
    }
    case QEvent::Paint:
    case QEvent::UpdateRequest:
        // A form draws nothing of its own: Qt fills its background and its
        // controls paint themselves. No message round trip for the window.
        return FBridge->CallDefault(event);
    case QEvent::Resize: {
        // The window cut to the screen keeps the size the program set.
        QWidget *w = Handle();
        if (w && w->size() == WindowSize()) {
            UpdateClientScroll();
            return FBridge->CallDefault(event);
        }
        // Another size from the window system for a window the user cannot
        // size is old news: a busy window manager's notice of the size the
        // window had before the program's last resize (a reconfiguration
        // that told the window its size of that moment, queued behind the
        // resize). Taken over, it would become the form's own size: a dialog
        // cut to the screen would lose the rest of its height for good. The
        // window is put back to the program's size instead.
        if (w && event->spontaneous() && Fixed_Border(FBorderStyle)) {
            const bool result = FBridge->CallDefault(event);
            UpdateClientScroll();
            FitToScreen();
            return result;
        }
        const bool result = TWinControl::HandleNativeEvent(event);
        UpdateClientScroll();
        FitToScreen();
        return result;
    }
    case QEvent::Move: {
        // Also where the window manager's frame arrives (the window moves
        // into it).
        const bool result = TWinControl::HandleNativeEvent(event);
        FitToScreen();
        return result;
    }
    case QEvent::Wheel:
        if (FScrollBar && FScrollBar->isVisible()) {
            QCoreApplication::sendEvent(FScrollBar, event);
            return true;
        }
        return TWinControl::HandleNativeEvent(event);
    case QEvent::Close:
        // The close box: the form decides (OnCloseQuery, OnClose).
        event->ignore();
        Close();
        return true;
    case QEvent::WindowActivate: {
        KeyboardBackOnActivation();
        const bool result = FBridge->CallDefault(event);
        // A window manager's frame is known only once the window is on screen:
        // a window placed and cut without it may reach past the screen's
        // bottom edge by the frame's height. Placed again, it fits.
        FitToScreen(true);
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
