// The drop-down edit base: the pop-up's life, keys, text rules and looks.

#include "controls/editors/dropdown/dropdown_edit.h"

#include "controls/editors/dropdown/dropdown_bars.h"
#include "controls/grid/files/formats/cell_stream/grid_bin_codec.h"

#include "controls/style/loom_draw.h"

#include "platform/services/clock_service.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// The drop-down edit's top layer: content painting and the custom border,
// drawn over the platform edit; it takes no input.
class TDropDownEditLayer : public QWidget
{
public:
    using TPaint = std::function<void(TCanvas &)>;
    TDropDownEditLayer(QWidget *parent, TPaint paint) : QWidget(parent), FPaint(std::move(paint))
    {
        // Clicks pass through to the edit below, so the layer can cover the whole edit without
        // blocking the caret, the selection or the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With no background of its own the layer leaves the edit's text visible wherever FPaint
        // draws nothing.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TCanvas canvas(&painter);
        FPaint(canvas);
    }

private:
    TPaint FPaint;
};

// While a pop-up is open: a mouse press on any window that is neither the
// pop-up nor its edit, or the program losing the activation, takes the
// activation from the pop-up.
class TPopUpWatch : public QObject
{
public:
    TPopUpWatch(QWidget *edit, TDropDownForm *form) : FEdit(edit), FForm(form) {}

protected:
    // Installed on the application object, so it sees the events of the program's objects before
    // they do. It returns false on every path: the press that closes the pop-up still reaches the
    // widget it was aimed at.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationDeactivate) {
            // No window of this program takes over, so there is none to name.
            Lost(nullptr);
        } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            // The isWidgetType test above makes this cast valid; a native QWindow also receives
            // mouse presses and must not be cast.
            auto *w = static_cast<QWidget *>(watched);
            // Climbs the parents, so a press on a list inside the pop-up, or on the button inside
            // the edit, counts as a press on its owner. The button closes the pop-up itself in
            // ButtonPressed.
            for (QWidget *p = w; p; p = p->parentWidget())
                if (p == FEdit || p == FForm->Handle())
                    return false;
            Lost(w);
        }
        return false;
    }

private:
    void Lost(QWidget *active)
    {
        // The filter stays installed for the whole opening, but a press that arrives when the form
        // is already hidden has nothing to take away.
        if (FForm->Visible())
            GuardedCall(FForm, [this, active] { FForm->ActivationLost(active); });
    }
    QWidget *FEdit;
    TDropDownForm *FForm;
};

// Key data of a key message: only Alt travels in it.
LPARAM AltKeyData(TShiftState Shift) { return Shift.Contains(ssAlt) ? LPARAM(KF_ALTDOWN_BIT) : 0; }

} // namespace

// The two values may come from different monitors: Height is the primary screen's, WorkArea
// belongs to the screen that contains the point. With no screen at all the result is a height of 0
// and an empty area.
TDropDownScreen QueryDropDownScreen(TPoint ScreenPoint)
{
    TDropDownScreen s;
    const QScreen *primary = QGuiApplication::primaryScreen();
    s.Height = primary ? primary->geometry().height() : 0;
    // screenAt gives null for a point outside every screen, such as an edit dragged partly off the
    // desktop; the primary screen then stands in.
    const QScreen *near = QGuiApplication::screenAt(QPoint(ScreenPoint.X, ScreenPoint.Y));
    if (!near)
        near = primary;
    if (near) {
        const QRect a = near->availableGeometry();
        // Right and bottom are built from the width and height because QRect::right() is one less
        // than left + width. An area starting at 0 and 1920 wide gets Right = 1920, just past its
        // last pixel.
        s.WorkArea = TRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
    }
    return s;
}

std::optional<TColor> DropDownBorderFor(bool Enabled, bool DisabledBorder, TColor BorderColor,
                                        TColor FocusBorderColor, bool Focused)
{
    // The disabled frame comes first and wins over both custom colours.
    if (!Enabled && DisabledBorder)
        return TColor(0xC0C0C0);
    // With both colours set, an unfocused edit stops here with BorderColor and a focused one falls
    // through to the focus colour. With BorderColor alone, focus makes no difference.
    if (BorderColor != clNone && (!Focused || FocusBorderColor == clNone))
        return BorderColor;
    // Reached without focus only when BorderColor is clNone, so an edit with just a focus colour
    // shows the platform border until it is focused.
    if (FocusBorderColor != clNone)
        return Focused ? std::optional<TColor>(FocusBorderColor) : std::nullopt;
    return std::nullopt;
}

TLoomCustomDropDown::TLoomCustomDropDown(TComponent *AOwner)
    : TEdit(AOwner),
      FDropDownHeader(std::make_unique<THeaderAppearance>(this)),
      FDropDownFooter(std::make_unique<TFooterAppearance>(this)),
      FButtonAppearance(std::make_unique<TLoomButtonAppearance>())
{
    FControlStyle >> csSetCaption;
    // Runs before the layer and the button exist, so whatever a resize reaches from here has to
    // cope with null pointers, as Resize and SetEditRect do.
    TEdit::SetBounds(Left(), Top(), 200, 21);
    FDropDownHeader->OnChange = [this](TObject *) { HeaderChanged(); };
    FDropDownHeader->OnButtonsChanged = [this](TObject *) { HeaderChanged(); };
    FDropDownFooter->OnChange = [this](TObject *) { HeaderChanged(); };
    FDropDownFooter->OnButtonsChanged = [this](TObject *) { HeaderChanged(); };
    FLabelFont.OnChange = [this] { UpdateLabel(); };
    // A child of the edit's widget, which therefore deletes it; the destructor leaves it alone.
    FOverlay = new TDropDownEditLayer(Widget(), [this](TCanvas &c) { PaintOverlay(c); });
    FOverlay->setGeometry(0, 0, Width(), Height());
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
    // The pop-up closes when the focus goes to a window that is not its own.
    QObject::connect(qApp, &QApplication::focusChanged, Widget(), [this](QWidget *, QWidget *now) {
        // A null widget means that nothing in the program has the focus. That is no move to
        // another window, and TPopUpWatch covers the loss of the whole program's activation.
        if (!FDroppedDown || !FDropDownForm || !now)
            return;
        for (QWidget *w = now; w; w = w->parentWidget())
            if (w == Widget() || w == FDropDownForm->Handle())
                return;
        GuardedCall(this, [this, now] { FDropDownForm->ActivationLost(now); });
    });
}

TLoomCustomDropDown::~TLoomCustomDropDown()
{
    // Set first, so that a late DropDownHidden does not give the focus to an edit that is going
    // away.
    FDestroying = true;
    // No more focus notices while the edit goes.
    QObject::disconnect(qApp, nullptr, Widget(), nullptr);
    // The watch keeps plain pointers to the edit and the form, so it must stop receiving events
    // before the form is deleted below.
    if (FWatch)
        qApp->removeEventFilter(FWatch.get());
    if (FDropDownForm) {
        // Both handlers capture this edit. Clearing them before the delete keeps a hide during the
        // form's destruction from running the closing code here.
        FDropDownForm->OnHide = nullptr;
        FDropDownForm->OnHideDropDown = nullptr;
        delete FDropDownForm;
        FDropDownForm = nullptr;
    }
}

void TLoomCustomDropDown::Init()
{
    if (FInitDone)
        return;
    // Set before the virtual calls, so a descendant's override that reaches Init again returns at
    // once instead of building twice.
    FInitDone = true;
    CreateDropDownForm();
    CreateDropDownButton();
    SetText(QString());
    // Comes after the button is created, because the button's place and the text margin that keeps
    // clear of it are both worked out here.
    ResizeControls();
}

// ---- the pop-up -----------------------------------------------------------------------------------

void TLoomCustomDropDown::CreateDropDownForm()
{
    if (FDropDownForm)
        return;
    FDropDownForm = new TDropDownForm(this);
    FDropDownForm->SetVisible(false);
    // A width or height setting of 0 means automatic, so the form starts at no less than 1 x 1;
    // SizeDropDown gives the real size before the form is shown.
    FDropDownForm->SetBounds(0, 0, std::max(FDropDownWidth, 1), std::max(FDropDownHeight, 1));
    // OnHideDropDown is the form asking to be closed and runs the full closing sequence; OnHide
    // only reports that it is hidden and updates the state.
    FDropDownForm->OnHideDropDown = [this](bool Cancel) { DoHideDropDown(Cancel); };
    FDropDownForm->OnHide = [this](TObject *) { DropDownHidden(); };
    FDropDownForm->OnKeyPress = [this](TObject *, QChar &Key) { FormKeyPress(Key); };
    FDropDownForm->OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    FDropDownForm->OnKeyUp = [this](TObject *, WORD &Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
    FDropDownForm->OnSizing = [this](TObject *) { DropDownResized(); };
    FDropDownForm->OnDestroy = [this](TObject *) { DropDownFormDestroyed(); };
}

void TLoomCustomDropDown::CreateDropDownButton()
{
    if (FButton)
        return;
    FButton = new TDropDownEditButton(this);
    FButton->SetParent(this);
    // The press closes an open pop-up and the release opens a closed one, so both halves of a
    // click matter.
    FButton->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbLeft)
            ButtonPressed();
    };
    FButton->OnMouseUp = [this](TObject *, TMouseButton Button, TShiftState, int X, int Y) {
        // A release counts as a click only inside the button. On one 17 wide, X from 0 to 16 is
        // accepted and 17 is not, so dragging off the button cancels.
        if (Button == mbLeft && X >= 0 && Y >= 0 && X < FButton->Width() && Y < FButton->Height())
            DropDownButtonClick();
    };
    UpdateDropDownButton();
}

void TLoomCustomDropDown::UpdateDropDownButton()
{
    if (!FButton)
        return;
    FButton->SetButtonWidth(FButtonWidth);
    FButton->SetHeight(17);
    FButton->SetVisible(true);
    FButton->FocusControl = this;
    // The button must not take the focus: the keyboard stays with the edit while it is clicked.
    FButton->Handle()->setFocusPolicy(Qt::NoFocus);
    FButton->Handle()->setCursor(Qt::ArrowCursor);
}

void TLoomCustomDropDown::ButtonPressed()
{
    // A press on the button of an open pop-up takes the activation from it:
    // the pop-up closes, and the click that follows finds it closed too
    // recently to open it again.
    if (FDropDownForm && FDropDownForm->Visible())
        FDropDownForm->ActivationLost(FButton ? FButton->Handle() : nullptr);
}

void TLoomCustomDropDown::DropDownButtonClick()
{
    if (!FDropDownForm || FDropDownForm->Visible())
        return;
    // With the pop-up deactivated at tick 10000, a release at 10120 is refused and one at 10300
    // opens it. Without this test, clicking the button of an open pop-up would close it and open
    // it again.
    if (!DropDownMayOpen(Clock().TickMs(), FDropDownForm->DeActivateTime()))
        return;
    DoDropDown();
}

// Unlike the button's click this has no waiting time, and closing this way keeps the text.
void TLoomCustomDropDown::ToggleDropDown()
{
    if (FDropDownForm && FDropDownForm->Visible())
        DoHideDropDown(false);
    else
        DoDropDown();
}

void TLoomCustomDropDown::SetDropDownControl(TControl *Value)
{
    if (Value == FControl)
        return;
    FControl = Value;
    if (FControl) {
        // Asks to be told when the control is freed, so that Notification can clear FControl
        // before it dangles.
        FControl->FreeNotification(this);
        // The form first takes the control's own size, so that filling the
        // form keeps that size rather than shrinking the control into a form
        // that was never shown.
        SizeDropDown();
        PlaceDropDownControl();
        // Only a windowed control has key events; a purely graphical one is hosted without them.
        if (auto *w = dynamic_cast<TWinControl *>(FControl)) {
            w->OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) { ControlKeyDown(Key, Shift); };
            w->OnKeyUp = [this](TObject *, WORD &Key, TShiftState Shift) { ControlKeyUp(Key, Shift); };
            w->OnKeyPress = [this](TObject *, QChar &Key) { ControlKeyPress(Key); };
        }
    }
}

void TLoomCustomDropDown::BeforeDropDown()
{
    if (OnBeforeDropDown)
        OnBeforeDropDown(this);
}

void TLoomCustomDropDown::FocusDropDownControl()
{
    if (FFocusControl && FFocusControl->CanFocus() && FFocusControl->TabStop() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
}

void TLoomCustomDropDown::PlaceDropDownControl()
{
    if (!FDropDownForm || !FControl)
        return;
    FControl->SetParent(FDropDownForm);
    // A visible header of height 24 puts the control's top at 26, below the bar; without a header
    // it starts just inside the border.
    FControl->SetTop(FDropDownHeader->Visible() ? FDropDownHeader->Height() + 2 : FDropDownBorderWidth);
    FControl->SetAlign(TAlign::alClient);
}

// An explicit width or height wins over the automatic one, each decided on its own. The automatic
// width is the visible control's plus the border, or the edit's own width when there is no such
// control.
void TLoomCustomDropDown::SizeDropDown()
{
    if (!FDropDownForm)
        return;
    int w = Width();
    if (FDropDownWidth > 0)
        w = FDropDownWidth;
    else if (FControl && FControl->Visible())
        // The control fills the form inside its border: counting the border
        // keeps the width from shrinking at every opening.
        w = FControl->Width() + 2 * FDropDownBorderWidth;
    int h = FDropDownHeight;
    if (h <= 0) {
        // Adds up the parts that are visible: a border of 1, a header of 24, a footer of 20 and a
        // control of 100 give 2 + 24 + 20 + 100 = 146.
        h = 2 * FDropDownBorderWidth;
        if (FDropDownHeader->Visible())
            h += FDropDownHeader->Height();
        if (FDropDownFooter->Visible())
            h += FDropDownFooter->Height();
        if (FControl && FControl->Visible())
            h += FControl->Height();
    }
    FDropDownForm->SetBounds(FDropDownForm->Left(), FDropDownForm->Top(), w, h);
}

// The order matters: settings go to the form, then bars, size and hosted control, then OnDropDown
// may refuse, then the final size is fitted to the screen and the form shown. Each early return
// leaves the pop-up hidden and FDroppedDown false.
void TLoomCustomDropDown::DoDropDown()
{
    if (!FDropDownForm || FDropDownForm->Visible() || !Enabled() || ReadOnly())
        return;
    // Called before the settings are copied to the form, so a handler can still change colours,
    // sizes or content for this opening.
    BeforeDropDown();
    FDropDownForm->Shadow = FDropDownShadow;
    FDropDownForm->Sizeable = FDropDownSizeable;
    FDropDownForm->DropDownColor = FDropDownColor;
    FDropDownForm->DropDownColorTo = FDropDownColorTo;
    FDropDownForm->DropDownBorderColor = FDropDownBorderColor;
    FDropDownForm->DropDownBorderWidth = FDropDownBorderWidth;
    FDropDownForm->DropDownGradient = FDropDownGradient;
    FDropDownForm->ClientInset = FDropDownBorderWidth;
    InitializeBars();
    // The edit's top left corner in screen coordinates, which placement and the choice of monitor
    // both start from.
    const TPoint P = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : ClientToScreen(TPoint(0, 0));
    FDropDownForm->SetBounds(P.X, P.Y, FDropDownForm->Width(), FDropDownForm->Height());
    SizeDropDown();
    PlaceDropDownControl();

    bool accept = true;
    // The form already has its size and content here but is not yet visible, so a handler can
    // inspect it and refuse without any flicker.
    if (OnDropDown)
        OnDropDown(this, accept);
    if (!accept)
        return;

    int w = FDropDownForm->Width(), h = FDropDownForm->Height();
    // The size kept from the last closing replaces the one SizeDropDown worked out. The two values
    // count only as a pair; -1 in either means there is none.
    if (FUserDropDownWidth != -1 && FUserDropDownHeight != -1) {
        w = FUserDropDownWidth;
        h = FUserDropDownHeight;
    }
    w = std::max(w, kDropDownMinWidth);
    h = std::max(h, kDropDownMinHeight);
    // Runs after the minimum is applied, so a descendant has the last word on the height and may
    // go below it.
    AdjustDropDownHeight(h);
    const TDropDownScreen screen = ScreenQuery ? ScreenQuery(P) : TDropDownScreen{};
    const TDropDownPlacement place = PlaceDropDown(FDropPosition, P, Height(), w, h, screen.Height, screen.WorkArea);
    if (!place.Fits)
        return; // no room for the pop-up on this screen: it stays closed
    // The wanted size and the placed size are kept side by side so that DoHideDropDown can tell a
    // cut made by the screen from a resize made by the user.
    FWantedSize = TSize(w, h);
    // Set before Show, because showing can move the focus, and the focus handler ignores changes
    // while this is false.
    FDroppedDown = true;
    FDropDownForm->SetBounds(place.Bounds.Left, place.Bounds.Top, place.Bounds.Width(), place.Bounds.Height());
    FPlacedSize = TSize(place.Bounds.Width(), place.Bounds.Height());
    // The pop-up belongs to the edit's window: a window of its own under a
    // modal dialog counts as blocked, and a keyboard given to it bounces back
    // to the dialog, losing the keys typed meanwhile.
    if (QWidget *popup = FDropDownForm->Handle(), *own = Widget() ? Widget()->window() : nullptr; popup && own) {
        // winId creates the native window if there is none yet; until then windowHandle returns
        // null and the transient parent could not be set.
        popup->winId();
        own->winId();
        if (popup->windowHandle() && popup->windowHandle()->transientParent() != own->windowHandle())
            popup->windowHandle()->setTransientParent(own->windowHandle());
    }
    FDropDownForm->Show();
    // Qt raises a tool window (the pop-up's kind) as it shows it; a second
    // raise would only repeat that request to the window system.
    if (QWidget *popup = FDropDownForm->Handle(); popup) {
        const Qt::WindowType kind = popup->windowType();
        if (kind != Qt::Tool && kind != Qt::Popup && kind != Qt::ToolTip)
            popup->raise();
    }
    if (!FWatch)
        FWatch = std::make_unique<TPopUpWatch>(Widget(), FDropDownForm);
    // Installed at each opening and removed at each closing, so the program's events are filtered
    // only while the pop-up is up.
    qApp->installEventFilter(FWatch.get());
    // Must follow Show: a control in a hidden window cannot take the focus.
    FocusDropDownControl();
    // With no control of its own taking the keys, the pop-up window takes
    // them while it has the keyboard, and hands them to the edit.
    if (QWidget *popup = FDropDownForm->Handle(); popup && !popup->focusWidget())
        popup->setFocus(Qt::PopupFocusReason);
}

// The pop-up is still visible for OnBeforeDropUp and already hidden for OnDropUp. A second call
// finds the form hidden and returns, so neither event fires twice.
void TLoomCustomDropDown::DoHideDropDown(bool CancelChanges)
{
    if (!FDropDownForm || !FDropDownForm->Visible())
        return;
    if (OnBeforeDropUp)
        OnBeforeDropUp(this);
    // A pop-up cut to the screen remembers the size it wanted, not the cut one.
    const TSize now(FDropDownForm->Width(), FDropDownForm->Height());
    // Wanted 300 x 400 but cut to 300 x 250: closing at 300 x 250 keeps 300 x 400, so a roomier
    // screen gives the full height back. If the user dragged it to 280 x 200, that is kept
    // instead.
    const TSize keep = now == FPlacedSize ? FWantedSize : now;
    FUserDropDownWidth = keep.cx;
    FUserDropDownHeight = keep.cy;
    if (FWatch)
        qApp->removeEventFilter(FWatch.get());
    // A pop-up that had the keyboard gives it back to the edit's window: a
    // hidden active window leaves no window active, and the next key would
    // reach nothing. Closed because another window took the activation, it
    // leaves that window alone.
    QWidget *popup = FDropDownForm->Handle();
    // Read before Hide, since a hidden window is no longer the active one.
    const bool hadKeyboard = popup && popup->isActiveWindow();
    FDropDownForm->Hide();
    if (QWidget *own = Widget() ? Widget()->window() : nullptr; hadKeyboard && own && own->isVisible())
        own->activateWindow();
    // Hide may already have run DropDownHidden through the form's OnHide, which clears the flag;
    // this covers the case where it has not.
    if (FDroppedDown)
        DropDownHidden();
    // Restored before OnDropUp, so a handler of a cancelled closing reads the old value.
    if (CancelChanges)
        SetText(FRules.OldText());
    if (OnDropUp)
        OnDropUp(this, CancelChanges);
}

void TLoomCustomDropDown::DropDownHidden()
{
    FDroppedDown = false;
    if (!FDestroying && TabStop() && CanFocus() && !Focused())
        SetFocus();
}

// The edit handles the character and the key is then cleared, so the form does not act on it as
// well. The other two Form handlers follow the same rule.
void TLoomCustomDropDown::FormKeyPress(QChar &Key) { Perform(WM_CHAR, Key.unicode(), 0); Key = QChar(); }
void TLoomCustomDropDown::FormKeyDown(WORD &Key, TShiftState Shift)
{
    // With Alt held a key arrives as a system key message, so Alt+Down must be sent that way, with
    // the Alt bit in its data, to look like real typing.
    Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, AltKeyData(Shift));
    Key = 0;
}
void TLoomCustomDropDown::FormKeyUp(WORD &Key, TShiftState Shift)
{
    Perform(WM_KEYUP, Key, AltKeyData(Shift));
    Key = 0;
}
// The Control handlers leave Key untouched, unlike the Form ones: the edit sees the key and the
// hosted control still handles it, for instance to move a list's selection.
void TLoomCustomDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, AltKeyData(Shift));
}
void TLoomCustomDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    Perform(WM_KEYUP, Key, AltKeyData(Shift));
}
void TLoomCustomDropDown::ControlKeyPress(QChar &Key) { Perform(WM_CHAR, Key.unicode(), 0); }

void TLoomCustomDropDown::HeaderChanged()
{
    // A closed pop-up needs no refresh, because DoDropDown rebuilds the bars at every opening.
    if (FDropDownForm && FDroppedDown)
        InitializeBars();
}

void TLoomCustomDropDown::InitializeBars()
{
    TDropDownForm *form = FDropDownForm;
    if (!form)
        return;
    auto bind = [this, form](TLoomBar *bar, TBarAppearance *settings, TAlign align) {
        bar->SetDropDown(this);
        bar->SetHeight(settings->Height());
        bar->CreateButtons();
        bar->SetVisible(settings->Visible());
        bar->SetAlign(align);
        (void)form;
    };
    // A bar is created the first time its settings make it visible. Hiding it later keeps the
    // object and just turns its visibility off.
    if (!form->Header && FDropDownHeader->Visible()) {
        form->Header = new TLoomHeader(form);
        form->Header->SetParent(form);
    }
    if (form->Header) {
        bind(form->Header, FDropDownHeader.get(), TAlign::alTop);
        // Handlers are copied from the edit, so one assigned while the pop-up is open takes effect
        // at the next refresh or opening.
        form->Header->OnDrawBackGround = OnDrawHeader;
        form->Header->OnGetText = OnGetHeaderText;
    }
    if (!form->Footer && FDropDownFooter->Visible()) {
        form->Footer = new TLoomFooter(form);
        form->Footer->SetParent(form);
    }
    if (form->Footer) {
        bind(form->Footer, FDropDownFooter.get(), TAlign::alBottom);
        form->Footer->OnDrawBackGround = OnDrawFooter;
        form->Footer->OnGetText = OnGetFooterText;
    }
}

void TLoomCustomDropDown::SetDropDownWidth(int Value)
{
    if (Value == FDropDownWidth)
        return;
    FDropDownWidth = Value;
    // Forgets the size from the last closing, which would otherwise override the new setting in
    // DoDropDown.
    FUserDropDownWidth = FUserDropDownHeight = -1;
}

void TLoomCustomDropDown::SetDropDownHeight(int Value)
{
    if (Value == FDropDownHeight)
        return;
    FDropDownHeight = Value;
    FUserDropDownWidth = FUserDropDownHeight = -1;
}

void TLoomCustomDropDown::SetDropDownButtonWidth(int Value)
{
    // The width can be set only once the button exists, that is after Init.
    if (!FButton || Value == FButtonWidth)
        return;
    FButtonWidth = Value;
    FButton->SetButtonWidth(Value);
    ResizeControls();
}

void TLoomCustomDropDown::SetDropDownButtonHint(const QString &Value)
{
    if (Value == FButtonHint)
        return;
    FButtonHint = Value;
    if (FButton) {
        FButton->SetHint(Value);
        FButton->SetShowHint(!Value.isEmpty());
    }
}

const TBitmap *TLoomCustomDropDown::DropDownButtonGlyph() const { return FButton ? &FButton->Glyph : nullptr; }

void TLoomCustomDropDown::SetDropDownButtonGlyph(const TBitmap &Value)
{
    // Assigning the button's own glyph, as obtained from DropDownButtonGlyph, would copy the
    // bitmap onto itself.
    if (!FButton || &Value == &FButton->Glyph)
        return;
    FButton->Glyph.Assign(Value);
    FButton->Invalidate();
}

// ---- geometry -------------------------------------------------------------------------------------

int TLoomCustomDropDown::GetMinHeight() const
{
    const int h = QFontMetrics(Widget()->font()).height();
    const int sys = QFontMetrics(QApplication::font()).height();
    // The line height plus a quarter of the smaller of the two fonts: an edit font 16 high with a
    // system font of 13 gives 16 + 3 = 19, the division dropping the rest.
    return h + std::min(sys, h) / 4;
}

void TLoomCustomDropDown::SetEditRect()
{
    // Keeps typed text out from under the button: a button 17 wide reserves 18 pixels on the
    // right, the extra one matching the gap in ResizeControls.
    Widget()->setTextMargins(0, 0, FButton ? FButtonWidth + 1 : 0, 0);
}

void TLoomCustomDropDown::ResizeControls()
{
    if (Height() < GetMinHeight()) {
        // Growing the edit leads back here through Resize, so the layout is left to that pass,
        // which has the final height.
        SetHeight(GetMinHeight());
        return;
    }
    if (FButton)
        FButton->SetBounds(Width() - FButtonWidth - 1, 1, FButtonWidth, Height() - 2);
    SetEditRect();
    Invalidate();
}

void TLoomCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label is placed relative to the edit, so it has to follow each move or resize.
    UpdateLabel();
}

void TLoomCustomDropDown::Resize()
{
    TEdit::Resize();
    // The base constructor's work can reach this before the layer is created.
    if (FOverlay)
        FOverlay->setGeometry(0, 0, Width(), Height());
    ResizeControls();
}

void TLoomCustomDropDown::FontChanged()
{
    TEdit::FontChanged();
    SetEditRect();
    UpdateLabel();
}

void TLoomCustomDropDown::EnabledChanged()
{
    TEdit::EnabledChanged();
    if (FButton)
        FButton->SetEnabled(Enabled());
    UpdateBorders();
}

void TLoomCustomDropDown::SetEnabled(bool Value)
{
    TEdit::SetEnabled(Value);
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Value);
}

void TLoomCustomDropDown::SetVisible(bool Value)
{
    TEdit::SetVisible(Value);
    // A label with no caption is left as it is, so showing the edit does not bring up an empty
    // one.
    if (FLabel && !FLabel->Text().isEmpty())
        FLabel->SetVisible(Value);
}

void TLoomCustomDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TEdit::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    // Separate tests rather than an else chain, because one component can fill two roles, such as
    // the hosted control that is also the focus control.
    if (AComponent == FControl)
        FControl = nullptr;
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (AComponent == FLabel)
        FLabel = nullptr;
    if (AComponent == FButton)
        FButton = nullptr;
    if (AComponent == FDropDownForm)
        FDropDownForm = nullptr;
}

// ---- streamed settings ----------------------------------------------------------------------------

namespace {
// The same two names are used for writing and reading; changing one makes records saved earlier
// unreadable for that setting.
const QString SelectionStyleName = QStringLiteral("SelectionColorStyle");
const QString ComponentStyleName = QStringLiteral("ComponentStyle");

int StreamedOrdinal(const gridbin::TBinProperty &Property, int Last)
{
    // Last itself is allowed. The check comes before the cast and the assignment, so a bad ordinal
    // throws while the field still has its old value.
    if (!Property.Value.IsInteger() || Property.Value.Int < 0 || Property.Value.Int > Last)
        throw EReadError(QStringLiteral("Invalid property value"));
    return Property.Value.Int;
}
} // namespace

void TLoomCustomDropDown::DefineProperties(gridbin::TBinRecordWriter &Writer) const
{
    Writer.Integer(SelectionStyleName, int(FSelectionColorStyle));
    Writer.Integer(ComponentStyleName, int(FStyle));
}

bool TLoomCustomDropDown::ReadDefinedProperty(const gridbin::TBinProperty &Property)
{
    if (Property.Name == SelectionStyleName) {
        // The bound names the last style of the type; a style added after it needs a new bound
        // here or its records will be rejected.
        FSelectionColorStyle = TSelectionColorStyle(StreamedOrdinal(Property, int(scWindows7)));
        return true;
    }
    if (Property.Name == ComponentStyleName) {
        FStyle = TLoomStyle(StreamedOrdinal(Property, int(tsOffice2010Black)));
        return true;
    }
    // Tells the caller that the property is not one of these two and is still unhandled.
    return false;
}

// ---- copy -----------------------------------------------------------------------------------------

void TLoomCustomDropDown::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TLoomCustomDropDown *>(Source);
    // A null source or one of another type changes nothing.
    if (!s)
        return;
    FFocusDraw = s->FFocusDraw;
    FDropDownEnabled = s->FDropDownEnabled;
    FDropDownColor = s->FDropDownColor;
    FDropDownColorTo = s->FDropDownColorTo;
    FDropDownGradient = s->FDropDownGradient;
    FDropDownBorderColor = s->FDropDownBorderColor;
    FDropDownBorderWidth = s->FDropDownBorderWidth;
    FDropDownShadow = s->FDropDownShadow;
    FDropDownWidth = s->FDropDownWidth;
    FDropDownHeight = s->FDropDownHeight;
    FDropDownSizeable = s->FDropDownSizeable;
    // The rules object holds both settings and the current text. The settings are taken from the
    // source, then this edit's own shown text and selection are put back, so copying does not
    // change what the user sees.
    const TDropDownTextRules keep = FRules;
    FRules = s->FRules;
    FRules.SetState(keep.Raw(), keep.SelStart(), keep.SelLength());
    FReturnIsTab = s->FReturnIsTab;
    FCanUndo = s->FCanUndo;
    FDefaultHandling = s->FDefaultHandling;
    FExcelStyleDecimalSeparator = s->FExcelStyleDecimalSeparator;
    // The appearance objects are copied by content and each edit keeps its own, while the image
    // list below is shared, not copied.
    FButtonAppearance->Assign(s->FButtonAppearance.get());
    FDropDownHeader->Assign(s->FDropDownHeader.get());
    FDropDownFooter->Assign(s->FDropDownFooter.get());
    FDropPosition = s->FDropPosition;
    // These go through their setters because the button must be updated too, not just the stored
    // value.
    SetDropDownButtonWidth(s->FButtonWidth);
    SetDropDownButtonHint(s->FButtonHint);
    if (FButton && s->FButton) {
        SetDropDownButtonGlyph(s->FButton->Glyph);
        FButton->Caption = s->FButton->Caption;
    }
    SetEditorEnabled(s->FEditorEnabled);
    FImages = s->FImages;
    // Written straight to the field so that no preset runs; the two selection colours are copied
    // as they are, including ones set by hand.
    FSelectionColorStyle = s->FSelectionColorStyle;
    FSelectionColor = s->FSelectionColor;
    FSelectionColorTo = s->FSelectionColorTo;
}
