// The drop-down edit base: the pop-up's life, keys, text rules and looks.

#include "controls/editors/dropdown_edit.h"

#include "controls/editors/dropdown_bars.h"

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
#include <QScreen>

namespace {

// Key data of a key message: only Alt travels in it.
LPARAM AltKeyData(TShiftState Shift) { return Shift.Contains(ssAlt) ? LPARAM(KF_ALTDOWN_BIT) : 0; }

} // namespace

// The two fields can come from different screens: Height is that of the primary screen, while
// WorkArea belongs to the screen under ScreenPoint, or to the primary one when the point lies on
// no screen. With no screen at all Height is 0 and WorkArea keeps its default.
TDropDownScreen QueryDropDownScreen(TPoint ScreenPoint)
{
    TDropDownScreen s;
    const QScreen *primary = QGuiApplication::primaryScreen();
    s.Height = primary ? primary->geometry().height() : 0;
    const QScreen *near = QGuiApplication::screenAt(QPoint(ScreenPoint.X, ScreenPoint.Y));
    if (!near)
        near = primary;
    if (near) {
        const QRect a = near->availableGeometry();
        // The right and bottom edges are built from the size because QRect::right() is left +
        // width - 1: a screen 1920 wide at 0 gives 1920 here, where right() would give 1919.
        s.WorkArea = TRect(a.left(), a.top(), a.left() + a.width(), a.top() + a.height());
    }
    return s;
}

// The order of the tests decides: the disabled grey wins, then BorderColor, which gives way to a
// set FocusBorderColor while focused. With red and blue set, the edit is red at rest and blue in
// focus; with clNone and blue it is blue in focus and gives nullopt at rest. A nullopt means no
// border colour of its own.
std::optional<TColor> DropDownBorderFor(bool Enabled, bool DisabledBorder, TColor BorderColor,
                                        TColor FocusBorderColor, bool Focused)
{
    if (!Enabled && DisabledBorder)
        return TColor(0xC0C0C0);
    if (BorderColor != clNone && (!Focused || FocusBorderColor == clNone))
        return BorderColor;
    if (FocusBorderColor != clNone)
        return Focused ? std::optional<TColor>(FocusBorderColor) : std::nullopt;
    return std::nullopt;
}

// The pop-up and the button are not made here but in Init, so the methods below must cope with a
// null FDropDownForm or FButton.
TLoomCustomDropDown::TLoomCustomDropDown(TComponent *AOwner)
    : TEdit(AOwner),
      FDropDownHeader(std::make_unique<THeaderAppearance>(this)),
      FDropDownFooter(std::make_unique<TFooterAppearance>(this)),
      FButtonAppearance(std::make_unique<TLoomButtonAppearance>())
{
    FControlStyle >> csSetCaption;
    TEdit::SetBounds(Left(), Top(), 200, 21);
    FDropDownHeader->OnChange = [this](TObject *) { HeaderChanged(); };
    FDropDownHeader->OnButtonsChanged = [this](TObject *) { HeaderChanged(); };
    FDropDownFooter->OnChange = [this](TObject *) { HeaderChanged(); };
    FDropDownFooter->OnButtonsChanged = [this](TObject *) { HeaderChanged(); };
    FLabelFont.OnChange = [this] { UpdateLabel(); };
    SetSelectionColorStyle(scOffice2007);
    SetComponentStyle(tsOffice2007Luna);
    // The pop-up closes when the focus goes to a window that is not its own.
    QObject::connect(qApp, &QApplication::focusChanged, Widget(), [this](QWidget *, QWidget *now) {
        // Qt passes a null widget when the focus leaves the application altogether; this handler
        // then leaves the pop-up as it is.
        if (!FDroppedDown || !FDropDownForm || !now)
            return;
        // The walk goes up through the parents, so focus on a child of the edit or of the pop-up
        // counts as inside. parentWidget() also crosses window borders, so a dialog parented to
        // the pop-up does not close it either.
        for (QWidget *w = now; w; w = w->parentWidget())
            if (w == Widget() || w == FDropDownForm->Handle())
                return;
        GuardedCall(this, [this, now] { FDropDownForm->ActivationLost(now); });
    });
}

// The handlers are cleared before the delete, so that hiding the form on its way out cannot run
// DoHideDropDown or DropDownHidden on a half-destroyed edit. FDestroying also keeps DropDownHidden
// from giving the focus to a control that is going away.
TLoomCustomDropDown::~TLoomCustomDropDown()
{
    FDestroying = true;
    if (FDropDownForm) {
        FDropDownForm->OnHide = nullptr;
        FDropDownForm->OnHideDropDown = nullptr;
        delete FDropDownForm;
        FDropDownForm = nullptr;
    }
}

// Makes the pop-up and the button once; later calls return at once. Until it has run, DoDropDown
// finds no form and does nothing. ResizeControls comes last because it places the button and
// reserves the text margin for it, so the button must exist by then.
void TLoomCustomDropDown::Init()
{
    if (FInitDone)
        return;
    FInitDone = true;
    CreateDropDownForm();
    CreateDropDownButton();
    SetText(QString());
    ResizeControls();
}

// ---- the pop-up -----------------------------------------------------------------------------------

void TLoomCustomDropDown::CreateDropDownForm()
{
    if (FDropDownForm)
        return;
    FDropDownForm = new TDropDownForm(this);
    FDropDownForm->SetVisible(false);
    // A width or height of 0 stands for an automatic size, which SizeDropDown works out at
    // opening; the form gets at least 1 by 1 until then.
    FDropDownForm->SetBounds(0, 0, std::max(FDropDownWidth, 1), std::max(FDropDownHeight, 1));
    FDropDownForm->OnHideDropDown = [this](bool Cancel) { DoHideDropDown(Cancel); };
    FDropDownForm->OnHide = [this](TObject *) { DropDownHidden(); };
    // Keys that arrive while the pop-up itself has the focus are sent back to the edit, so the key
    // rules live in one place, KeyDown and KeyPress.
    FDropDownForm->OnKeyPress = [this](TObject *, QChar &Key) { FormKeyPress(Key); };
    FDropDownForm->OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    FDropDownForm->OnKeyUp = [this](TObject *, WORD &Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
    FDropDownForm->OnSizing = [this](TObject *) { DropDownResized(); };
    FDropDownForm->OnDestroy = [this](TObject *) { DropDownFormDestroyed(); };
}

// Press and release have separate jobs: the press closes an open pop-up through ButtonPressed, the
// release opens a closed one through DropDownButtonClick.
void TLoomCustomDropDown::CreateDropDownButton()
{
    if (FButton)
        return;
    FButton = new TDropDownEditButton(this);
    FButton->SetParent(this);
    FButton->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int, int) {
        if (Button == mbLeft)
            ButtonPressed();
    };
    FButton->OnMouseUp = [this](TObject *, TMouseButton Button, TShiftState, int X, int Y) {
        // The release counts if the pointer is still over the button, so a press can be called off
        // by dragging away before letting go.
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
    // This height is a stopgap: ResizeControls fits the button to the edit's height less 2.
    FButton->SetHeight(17);
    FButton->SetVisible(true);
    FButton->FocusControl = this;
    // A click on the button must not take the focus from the edit, and the arrow replaces the text
    // cursor that the button would inherit from the line edit.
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

// Opens but does not close. The time of the last deactivation is compared with the clock, so the
// click that has just closed the pop-up does not bring it back. MouseDown comes here too when
// typing is off.
void TLoomCustomDropDown::DropDownButtonClick()
{
    if (!FDropDownForm || FDropDownForm->Visible())
        return;
    if (!DropDownMayOpen(Clock().TickMs(), FDropDownForm->DeActivateTime()))
        return;
    DoDropDown();
}

// The keyboard's way in and out. It skips the time check of DropDownButtonClick, since a key press
// does not first deactivate the pop-up as a mouse press does; closing this way keeps the changes.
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
        // The control is not owned here; the notification lets Notification clear FControl when it
        // is freed elsewhere.
        FControl->FreeNotification(this);
        PlaceDropDownControl();
        if (auto *w = dynamic_cast<TWinControl *>(FControl)) {
            // These replace handlers the control had for the same events. They echo its keys to
            // the edit, so Alt+Up, F4, Enter and Escape reach KeyDown while the focus is in the
            // pop-up.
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

// Does nothing before Init has made the form. DoDropDown calls it at each opening that gets that
// far, so a control set earlier is placed then, and a header shown or hidden since is allowed for.
void TLoomCustomDropDown::PlaceDropDownControl()
{
    if (!FDropDownForm || !FControl)
        return;
    FControl->SetParent(FDropDownForm);
    FControl->SetTop(FDropDownHeader->Visible() ? FDropDownHeader->Height() + 2 : FDropDownBorderWidth);
    FControl->SetAlign(TAlign::alClient);
}

// A positive set width wins, then that of the visible hosted control, then the edit's own. An
// automatic height adds up the parts: borders of 1, a header of 20, a footer of 20 and a control
// of 100 give 2 + 20 + 20 + 100 = 142.
void TLoomCustomDropDown::SizeDropDown()
{
    if (!FDropDownForm)
        return;
    int w = Width();
    if (FDropDownWidth > 0)
        w = FDropDownWidth;
    else if (FControl && FControl->Visible())
        w = FControl->Width();
    int h = FDropDownHeight;
    if (h <= 0) {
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

// Opens in a fixed order: BeforeDropDown runs first so that what it changes is still copied to the
// form, then bars, size and control are set, then OnDropDown may refuse. A refusal, or a screen
// with no room, returns before FDroppedDown is set, so the edit still counts as closed.
void TLoomCustomDropDown::DoDropDown()
{
    if (!FDropDownForm || FDropDownForm->Visible() || !Enabled() || ReadOnly())
        return;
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
    // Left and Top are in the parent's coordinates, so the parent converts them; an edit without a
    // parent converts its own origin instead.
    const TPoint P = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : ClientToScreen(TPoint(0, 0));
    FDropDownForm->SetBounds(P.X, P.Y, FDropDownForm->Width(), FDropDownForm->Height());
    SizeDropDown();
    PlaceDropDownControl();

    bool accept = true;
    if (OnDropDown)
        OnDropDown(this, accept);
    if (!accept)
        return;

    // The size is read after OnDropDown, so a handler that resizes the form is respected, unless a
    // size remembered from the last closing replaces it below.
    int w = FDropDownForm->Width(), h = FDropDownForm->Height();
    // A value of -1 means no remembered size. Both fields are set together in DoHideDropDown and
    // reset together by the width and height setters.
    if (FUserDropDownWidth != -1 && FUserDropDownHeight != -1) {
        w = FUserDropDownWidth;
        h = FUserDropDownHeight;
    }
    // The minimum applies to a remembered size as well as to a computed one.
    w = std::max(w, kDropDownMinWidth);
    h = std::max(h, kDropDownMinHeight);
    AdjustDropDownHeight(h);
    const TDropDownScreen screen = ScreenQuery ? ScreenQuery(P) : TDropDownScreen{};
    const TDropDownPlacement place = PlaceDropDown(FDropPosition, P, Height(), w, h, screen.Height, screen.WorkArea);
    if (!place.Fits)
        return; // no room for the pop-up on this screen: it stays closed
    // The wanted size is kept next to the placed one, so that DoHideDropDown can tell a cut made
    // by the screen from a resize made by the user.
    FWantedSize = TSize(w, h);
    // Set before Show, because showing the form and moving the focus can already run the focus
    // handler and the key methods, which test this flag.
    FDroppedDown = true;
    FDropDownForm->SetBounds(place.Bounds.Left, place.Bounds.Top, place.Bounds.Width(), place.Bounds.Height());
    FPlacedSize = TSize(place.Bounds.Width(), place.Bounds.Height());
    FDropDownForm->Show();
    FDropDownForm->Handle()->raise();
    FocusDropDownControl();
}

// OnBeforeDropUp runs while the pop-up is still visible, and OnDropUp once it is hidden and a
// cancelled text has been put back. A call on a closed pop-up does nothing, so the events are not
// raised twice.
void TLoomCustomDropDown::DoHideDropDown(bool CancelChanges)
{
    if (!FDropDownForm || !FDropDownForm->Visible())
        return;
    if (OnBeforeDropUp)
        OnBeforeDropUp(this);
    // A pop-up cut to the screen remembers the size it wanted, not the cut one.
    const TSize now(FDropDownForm->Width(), FDropDownForm->Height());
    // Wanted 200 by 300 but placed at 200 by 180: closing at 200 by 180 remembers 300 again, while
    // closing at 220 by 180 shows that the user resized it, and that size is kept.
    const TSize keep = now == FPlacedSize ? FWantedSize : now;
    FUserDropDownWidth = keep.cx;
    FUserDropDownHeight = keep.cy;
    FDropDownForm->Hide();
    // Hide may already have come through OnHide to DropDownHidden, which clears the flag; the test
    // keeps it from running a second time.
    if (FDroppedDown)
        DropDownHidden();
    if (CancelChanges)
        SetText(FRules.OldText());
    if (OnDropUp)
        OnDropUp(this, CancelChanges);
}

// Hands the focus back to the edit, if it is a tab stop, can take the focus and does not have it
// yet.
void TLoomCustomDropDown::DropDownHidden()
{
    FDroppedDown = false;
    if (!FDestroying && TabStop() && CanFocus() && !Focused())
        SetFocus();
}

// The three Form handlers clear the key after passing it on, so the pop-up does nothing more with
// it. The Control handlers below leave it, so the hosted control acts on the key as well.
void TLoomCustomDropDown::FormKeyPress(QChar &Key) { Perform(WM_CHAR, Key.unicode(), 0); Key = QChar(); }
void TLoomCustomDropDown::FormKeyDown(WORD &Key, TShiftState Shift)
{
    // A key pressed with Alt travels as WM_SYSKEYDOWN, as on Windows. Alt has to survive the trip,
    // since KeyDown must tell Alt+Down, which toggles the pop-up, from a plain Down.
    Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, AltKeyData(Shift));
    Key = 0;
}
void TLoomCustomDropDown::FormKeyUp(WORD &Key, TShiftState Shift)
{
    Perform(WM_KEYUP, Key, AltKeyData(Shift));
    Key = 0;
}
void TLoomCustomDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    Perform(Shift.Contains(ssAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, AltKeyData(Shift));
}
void TLoomCustomDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    Perform(WM_KEYUP, Key, AltKeyData(Shift));
}
void TLoomCustomDropDown::ControlKeyPress(QChar &Key) { Perform(WM_CHAR, Key.unicode(), 0); }

// A closed pop-up needs no update, because DoDropDown runs InitializeBars before it shows the
// form.
void TLoomCustomDropDown::HeaderChanged()
{
    if (FDropDownForm && FDroppedDown)
        InitializeBars();
}

// Brings the bars in line with their settings. A bar is made the first time its settings are
// visible, then kept and merely hidden when they are not. The event handlers are copied on each
// pass, so one assigned while the pop-up is closed takes effect at the next opening.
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
    if (!form->Header && FDropDownHeader->Visible()) {
        form->Header = new TLoomHeader(form);
        form->Header->SetParent(form);
    }
    if (form->Header) {
        bind(form->Header, FDropDownHeader.get(), TAlign::alTop);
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
    // A newly set width overrides a size the user dragged. Both remembered values go, as they are
    // used as a pair.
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
    if (!FButton || Value == FButtonWidth)
        return;
    FButtonWidth = Value;
    FButton->SetButtonWidth(Value);
    // The button's left edge and the text margin both depend on its width.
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

// ---- keys and typing ------------------------------------------------------------------------------

void TLoomCustomDropDown::SetEditorEnabled(bool Value)
{
    FEditorEnabled = Value;
    FRules.EditorEnabled = Value;
    // Turning typing off in a focused edit shows the value as selected at once.
    PaintEditContent();
}

// The base runs first, so a handler can swallow the key by setting it to 0. The pop-up's keys come
// next and work even when typing is off; the text rules see what is left. A key handled here is
// set to 0 to keep the line edit from acting on it too.
void TLoomCustomDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool alt = Shift.Contains(ssAlt);
    // F4 counts without Alt and Ctrl, which leaves Alt+F4 and Ctrl+F4 to the window. In a
    // read-only edit these keys are swallowed without opening anything.
    if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == VK_F4 && !alt && !Shift.Contains(ssCtrl))) {
        if (!ReadOnly())
            ToggleDropDown();
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        // Enter stands in for Tab while the pop-up is closed. With it open, Enter closes it and
        // keeps the changes.
        if (FReturnIsTab && !FDroppedDown) {
            Key = VK_TAB;
            if (Visible())
                PostMessage(WM_KEYDOWN, VK_TAB, 0);
            return;
        }
        if (FDroppedDown && !ReadOnly())
            DoHideDropDown(false);
        return;
    }
    if (Key == VK_ESCAPE) {
        // Escape on an open pop-up cancels: DoHideDropDown puts the old text back.
        if (FDroppedDown && !ReadOnly()) {
            DoHideDropDown(true);
            Key = 0;
        } else if (FCanUndo && FEditorEnabled) {
            SelectAll();
            SetModifiedFlag(false);
        }
        return;
    }
    if (!FEditorEnabled) {
        Key = 0;
        return;
    }
    PullRules();
    // Drop discards the key without pushing, so the edit stays untouched; Handled writes the new
    // state back; Pass leaves the key to the code below.
    switch (FRules.KeyDown(Key, Shift.Contains(ssShift))) {
    case TDropDownTextRules::TKeyResult::Drop: Key = 0; return;
    case TDropDownTextRules::TKeyResult::Handled:
        PushRules();
        Key = 0;
        return;
    case TDropDownTextRules::TKeyResult::Pass: break;
    }
    // Deletion goes through the rules rather than the line edit. The key is then cleared, or the
    // line edit would delete once more.
    if (Key == VK_DELETE) {
        FRules.DeleteForward();
        FRules.AfterKey(Key);
        PushRules();
        Key = 0;
    }
}

// No typed character is left for the line edit to insert: a character that gets through the tests
// goes to FRules.TypeChar, the result is pushed back and the key is cleared.
void TLoomCustomDropDown::KeyPress(QChar &Key)
{
    TEdit::KeyPress(Key);
    const char16_t c = Key.unicode();
    if (c == 0)
        return;
    if (c == u'\r' || c == 27 || c == u'\n') {
        Key = QChar(); // Enter and Escape act on key-down; no character, no beep
        return;
    }
    // Tab is left alone, for moving the focus.
    if (c == 9)
        return;
    if (!FEditorEnabled || ReadOnly()) {
        Key = QChar();
        return;
    }
    // Ctrl with a letter arrives as the letter's place in the alphabet: Ctrl+A is 1, Ctrl+C 3,
    // Ctrl+V 22 and Ctrl+X 24.
    switch (c) {
    case 3: Key = QChar(); Perform(WM_COPY); return;
    case 22: Key = QChar(); Perform(WM_PASTE); return;
    case 24: Key = QChar(); Perform(WM_CUT); return;
    case 1: Key = QChar(); SelectAll(); return;
    default: break;
    }
    // Backspace, 8, is the one control character that goes on to the rules.
    if (c < 32 && c != 8) {
        Key = QChar();
        return;
    }
    PullRules();
    FRules.TypeChar(Key);
    PushRules();
    Key = QChar();
}

// While the pop-up is open the edit claims Enter and Escape, so they reach KeyDown and close the
// pop-up instead of setting off the form's default or cancel button.
void TLoomCustomDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY && FDroppedDown &&
        (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    TEdit::Dispatch(Message);
}

void TLoomCustomDropDown::NativeClipboard(UINT Msg)
{
    QClipboard *clip = QGuiApplication::clipboard();
    PullRules();
    const QString selected = FRules.Raw().mid(FRules.SelStart(), FRules.SelLength());
    switch (Msg) {
    case WM_CUT: {
        if (!FEditorEnabled || ReadOnly())
            return;
        // While this is set, a WM_COPY handled from inside OnClipboardCut does not raise
        // OnClipboardCopy. The copy resets the flag itself.
        FBlockCopy = true;
        bool allow = true;
        if (OnClipboardCut)
            OnClipboardCut(this, selected, allow);
        if (allow && !selected.isEmpty()) {
            clip->setText(selected);
            FRules.DeleteForward();
            FRules.Modified = true;
            PushRules();
        }
        FBlockCopy = false;
        return;
    }
    // Unlike cut and paste, this case does not test for read-only or for typing turned off, as
    // copying leaves the text alone.
    case WM_COPY: {
        bool allow = true;
        if (OnClipboardCopy && !FBlockCopy)
            OnClipboardCopy(this, selected, allow);
        FBlockCopy = false;
        if (allow && !selected.isEmpty())
            clip->setText(selected);
        return;
    }
    case WM_PASTE: {
        if (ReadOnly() || !FEditorEnabled)
            return;
        const QString text = clip->text();
        if (text.isEmpty())
            return;
        if (OnClipboardPaste) {
            // The handler sees the value the paste would give.
            TDropDownTextRules probe = FRules;
            const QString t = probe.GetText();
            // The selection is counted in the raw text, the value without the prefix, so the
            // prefix length is taken off. With prefix "$ " and raw "$ 1234", a selection of "23"
            // starts at 3 and gives s = 1, l = 2; pasting "9" offers the handler "194". The clamps
            // cut off a selection that reaches into the prefix or suffix.
            const int s = std::clamp(probe.SelStart() - int(probe.Prefix.size()), 0, int(t.size()));
            const int l = std::clamp(probe.SelLength(), 0, int(t.size()) - s);
            bool allow = true;
            OnClipboardPaste(this, t.left(s) + text + t.mid(s + l), allow);
            if (!allow)
                return;
        }
        FRules.Paste(text);
        PushRules();
        return;
    }
    default: TEdit::NativeClipboard(Msg); return;
    }
}

// The three methods send the same messages as Ctrl+X, Ctrl+C and Ctrl+V in KeyPress, so both ways
// meet the same checks and events.
void TLoomCustomDropDown::CutToClipboard() { Perform(WM_CUT); }
void TLoomCustomDropDown::CopyToClipboard() { Perform(WM_COPY); }
void TLoomCustomDropDown::PasteFromClipboard() { Perform(WM_PASTE); }

// The line edit holds the real text and selection, and FRules works on a copy. Call this before an
// operation on FRules that builds on the current state, and PushRules after it; without it the
// rules would work on a stale text or caret.
void TLoomCustomDropDown::PullRules()
{
    QLineEdit *e = Widget();
    // With a selection, the cursor may stand at its right end, so the start must come from
    // selectionStart().
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int length = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    FRules.SetState(e->text(), start, length);
    FRules.ReadOnly = ReadOnly();
    FRules.EditorEnabled = FEditorEnabled;
    FRules.MaxLength = MaxLength();
    FRules.Modified = Modified();
}

// Writes the state of the rules back to the line edit. Qt's signals are blocked meanwhile, so a
// changed text is announced once, by Change, and a mere move of the caret or selection not at all.
void TLoomCustomDropDown::PushRules()
{
    QLineEdit *e = Widget();
    const bool changed = e->text() != FRules.Raw();
    {
        const QSignalBlocker block(e);
        if (changed)
            e->setText(FRules.Raw());
        if (FRules.SelLength() > 0)
            e->setSelection(FRules.SelStart(), FRules.SelLength());
        else
            e->setCursorPosition(FRules.SelStart());
    }
    // QLineEdit::setText clears the modified state, so the flag has to be written after the text.
    SetModified(FRules.Modified);
    if (changed) {
        // BlockChange silences one change of text and is used up by it; DoExit sets it.
        if (FRules.BlockChange)
            FRules.BlockChange = false;
        else
            Change();
    }
}

// Ignored while loading and when the user cannot type, so these cases do not touch the modified
// state.
void TLoomCustomDropDown::SetModifiedFlag(bool Value)
{
    if (HasState(csLoading) || !FEditorEnabled || ReadOnly())
        return;
    SetModified(Value);
    FRules.Modified = Value;
}

QString TLoomCustomDropDown::RawText() const { return Widget()->text(); }

// Reads the text from the widget, not from the last pull. It works on a copy of the rules because
// SetPlainText would alter them, and this method is const.
QString TLoomCustomDropDown::GetText() const
{
    TDropDownTextRules probe = FRules;
    probe.SetPlainText(Widget()->text());
    return probe.GetText();
}

void TLoomCustomDropDown::SetText(const QString &Value)
{
    PullRules();
    FRules.SetText(Value);
    // The base version is named outright: this class's own SetTextBuf would run the rules a second
    // time over text they have already shaped.
    TEdit::SetTextBuf(FRules.Raw());
    // A text set by the program does not count as an edit by the user.
    SetModified(false);
}

void TLoomCustomDropDown::SetTextBuf(const QString &Text)
{
    // Text written through the platform's text property follows the same rules.
    PullRules();
    FRules.SetText(Text);
    TEdit::SetTextBuf(FRules.Raw());
}

// Writes the raw text to the edit as given, without FRules.SetText, and tells the rules about it
// so that both agree.
void TLoomCustomDropDown::SetPlainText(const QString &Raw)
{
    TEdit::SetTextBuf(Raw);
    FRules.SetPlainText(Raw);
}

void TLoomCustomDropDown::SetEditType(TDropDownEditType Value)
{
    PullRules();
    FRules.SetEditType(Value);
    SetPasswordChar(Value == etPassword ? QChar(u'*') : QChar());
    // Without FCanUndo, Escape on a closed pop-up no longer selects the text or resets the
    // modified flag.
    if (Value == etPassword)
        FCanUndo = false;
    PushRules();
}

void TLoomCustomDropDown::SetPrecision(int Value)
{
    PullRules();
    FRules.SetPrecision(Value);
    PushRules();
}

// The value is read under the old prefix and written under the new one. In the other order,
// changing "$5" to another prefix could leave the "$" as part of the value. Being a SetText, this
// also clears the modified flag.
void TLoomCustomDropDown::SetPrefix(const QString &Value)
{
    const QString v = Text();
    FRules.Prefix = Value;
    SetText(v);
}

void TLoomCustomDropDown::SetSuffix(const QString &Value)
{
    // As with the prefix, the value must be read before the suffix changes.
    const QString v = Text();
    FRules.Suffix = Value;
    SetText(v);
}

// Pulls first, so that text just typed counts; that is why this getter is not const.
double TLoomCustomDropDown::GetFloatValue()
{
    PullRules();
    return FRules.GetFloatValue();
}

void TLoomCustomDropDown::SetFloatValue(double Value)
{
    PullRules();
    FRules.SetFloatValue(Value);
    PushRules();
}

void TLoomCustomDropDown::SetIntValue(int64_t Value)
{
    PullRules();
    FRules.SetIntValue(Value);
    PushRules();
}

void TLoomCustomDropDown::SelectAll()
{
    PullRules();
    FRules.SelectAll();
    PushRules();
}

void TLoomCustomDropDown::SelectAfterDecimal()
{
    PullRules();
    FRules.SelectAfterDecimal();
    PushRules();
}

void TLoomCustomDropDown::SelectBeforeDecimal()
{
    PullRules();
    FRules.SelectBeforeDecimal();
    PushRules();
}

void TLoomCustomDropDown::DoEnter()
{
    TEdit::DoEnter();
    if (FEditorEnabled) {
        // A left button held down means that the focus came from a click, which places the caret
        // itself, so the whole text is not selected then.
        if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            SelectAll();
        else if (EditType() == etFloat || EditType() == etMoney)
            SelectBeforeDecimal();
    }
    PaintEditContent();
    UpdateBorders();
}

// Tidies a number when the focus leaves: an empty value becomes 0 unless AllowNumericNullValue
// permits it, and a float or money value with a precision is written back through SetFloatValue.
// etNumeric values that are not empty stay as typed.
void TLoomCustomDropDown::DoExit()
{
    if (!HasState(csLoading) && (EditType() == etFloat || EditType() == etMoney || EditType() == etNumeric)) {
        PullRules();
        const bool modified = FRules.Modified;
        const QString t = FRules.GetText();
        if (t.isEmpty()) {
            if (!FRules.AllowNumericNullValue) {
                if (EditType() == etNumeric)
                    FRules.SetText(QStringLiteral("0"));
                else
                    FRules.SetFloatValue(0);
            }
        } else if (Precision() > 0 && EditType() != etNumeric) {
            FRules.SetFloatValue(FRules.GetFloatValue());
        }
        // The tidying is not an edit by the user, so the modified flag gets back the state it had
        // before.
        FRules.Modified = modified;
        FRules.BlockChange = true;
        PushRules();
    }
    TEdit::DoExit();
    UpdateBorders();
}

// With typing off, the whole face of the edit works like the button, including its time check.
void TLoomCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TEdit::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && !FEditorEnabled)
        DropDownButtonClick();
}

void TLoomCustomDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TEdit::MouseUp(Button, Shift, X, Y);
    // The click may have changed the selection in the line edit; with typing off, the whole value
    // is selected again.
    PaintEditContent();
}

// The wheel hooks run whether or not the base has handled the event, and the base's answer is
// returned unchanged. A delta of 0 calls neither hook.
bool TLoomCustomDropDown::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos)
{
    const bool handled = TEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    if (WheelDelta < 0)
        WheelDown();
    else if (WheelDelta > 0)
        WheelUp();
    return handled;
}

// With typing off, focus is shown by selecting the value without its prefix and suffix: for prefix
// "$" and value "50" the selection starts at 1 and is 2 long.
void TLoomCustomDropDown::PaintEditContent()
{
    if (FEditorEnabled || !FFocusDraw || !Focused())
        return;
    QLineEdit *e = Widget();
    const QSignalBlocker block(e);
    e->setSelection(int(Prefix().size()), int(Text().size()));
}

// ---- geometry -------------------------------------------------------------------------------------

int TLoomCustomDropDown::GetMinHeight() const
{
    const int h = QFontMetrics(Widget()->font()).height();
    const int sys = QFontMetrics(QApplication::font()).height();
    // The padding is a quarter of the smaller font height, so a large font does not inflate it:
    // heights of 16 here and 13 for the system font give 16 + 13 / 4 = 19.
    return h + std::min(sys, h) / 4;
}

void TLoomCustomDropDown::SetEditRect()
{
    // Keeps the text from running under the button. The extra 1 is the gap that ResizeControls
    // leaves at the right edge.
    Widget()->setTextMargins(0, 0, FButton ? FButtonWidth + 1 : 0, 0);
}

void TLoomCustomDropDown::ResizeControls()
{
    // An edit that is too low is first raised to the minimum; the new height leads back here
    // through Resize, and that pass does the placing.
    if (Height() < GetMinHeight()) {
        SetHeight(GetMinHeight());
        return;
    }
    // The button sits 1 inside the edge to leave the border visible: in an edit of 200 by 21 with
    // a button width of 17 it starts at 200 - 17 - 1 = 182 and is 19 high.
    if (FButton)
        FButton->SetBounds(Width() - FButtonWidth - 1, 1, FButtonWidth, Height() - 2);
    SetEditRect();
    Invalidate();
}

void TLoomCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label is a separate control beside the edit, so it has to be moved along.
    UpdateLabel();
}

void TLoomCustomDropDown::Resize()
{
    TEdit::Resize();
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
    if (FLabel && !FLabel->Text().isEmpty())
        FLabel->SetVisible(Value);
}

// These pointers may refer to components that are freed elsewhere; clearing them here is what the
// null tests in the other methods rely on. The tests are not chained with else because FControl
// and FFocusControl can be the same control.
void TLoomCustomDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TEdit::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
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

// ---- looks ----------------------------------------------------------------------------------------

void TLoomCustomDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    FStyle = AStyle;
    const auto row = DropDownStyleColors(AStyle);
    // A style without a row keeps the present pop-up and bar colours; the button appearance is
    // styled either way.
    if (row) {
        SetDropDownColor(row->DropDownColor);
        FDropDownColorTo = row->DropDownColorTo;
        // The border colour is optional within a row; where it is absent the present one stays.
        if (row->DropDownBorderColor)
            FDropDownBorderColor = *row->DropDownBorderColor;
        FDropDownHeader->SetColor(row->HeaderColor);
        FDropDownHeader->SetColorTo(row->HeaderColorTo);
        FDropDownHeader->Font()->SetColor(row->HeaderFontColor);
        FDropDownHeader->SetBorderColor(row->HeaderBorderColor);
        FDropDownFooter->SetColor(row->FooterColor);
        FDropDownFooter->SetColorTo(row->FooterColorTo);
        FDropDownFooter->Font()->SetColor(row->FooterFontColor);
        FDropDownFooter->SetBorderColor(row->FooterBorderColor);
    }
    ApplyButtonAppearanceStyle(*FButtonAppearance, AStyle);
}

void TLoomCustomDropDown::SetColorTones(const TColorTones &ATones)
{
    if (FButton) {
        FButton->ButtonColor = ATones.Background.BrushColor;
        FButton->ButtonColorHot = ATones.Hover.BrushColor;
        FButton->ButtonColorDown = ATones.Selected.BrushColor;
        FButton->ButtonBorderColor = ATones.Background.BorderColor;
    }
    SetBorderColor(ATones.Background.BorderColor);
}

void TLoomCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    FSelectionColorStyle = Value;
    // A style without a preset leaves both colours as they are.
    if (const auto preset = SelectionColorPreset(Value)) {
        FSelectionColor = preset->first;
        FSelectionColorTo = preset->second;
    }
}

void TLoomCustomDropDown::DrawSelection(TCanvas &Canvas, const TRect &R, TColor BkColor, int EndKind)
{
    // The custom style is a flat fill with FSelectionColor; the second colour, BkColor and EndKind
    // matter to the gradient styles below.
    if (FSelectionColorStyle == scCustom) {
        Canvas.Brush()->SetColor(FSelectionColor);
        Canvas.Pen()->SetColor(FSelectionColor);
        Canvas.FillRect(R);
        return;
    }
    const TSelectionLook look = SelectionLook(FSelectionColorStyle);
    DrawSelectionGradient(Canvas, FSelectionColor, FSelectionColorTo, look.MirrorFrom, look.MirrorTo, look.TopLine,
                          look.BottomLine, look.Border, look.Edge, BkColor, R, EndKind);
}

void TLoomCustomDropDown::DrawGradientBackground(TCanvas &Canvas, TColor FromColor, TColor ToColor, int Steps,
                                                 const TRect &R, bool Vertical)
{
    ::DrawSteppedGradient(Canvas, FromColor, ToColor, Steps, R, !Vertical);
}

void TLoomCustomDropDown::SetBorderColor(TColor Value)
{
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    UpdateBorders();
    if (FButton)
        FButton->Invalidate();
}

void TLoomCustomDropDown::SetFocusBorderColor(TColor Value)
{
    FFocusBorderColor = Value;
    UpdateBorders();
}

void TLoomCustomDropDown::SetDisabledBorder(bool Value)
{
    FDisabledBorder = Value;
    UpdateBorders();
}

std::optional<TColor> TLoomCustomDropDown::ShownBorderColor() const
{
    return DropDownBorderFor(Enabled(), FDisabledBorder, FBorderColor, FFocusBorderColor, Focused());
}

// The colour depends on focus and enabled state, so DoEnter, DoExit and EnabledChanged call this
// as well as the setters. With no colour the sheet is empty and the widget's normal border
// returns. Equal sheets are not set again, because Qt restyles the widget each time.
void TLoomCustomDropDown::UpdateBorders()
{
    const auto colour = ShownBorderColor();
    QString sheet;
    if (colour)
        sheet = QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(TColorToQColor(*colour).name());
    if (Widget()->styleSheet() != sheet)
        Widget()->setStyleSheet(sheet);
}

QString TLoomCustomDropDown::Version() const
{
    const uint32_t v = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// ---- label ----------------------------------------------------------------------------------------

QString TLoomCustomDropDown::LabelCaption() const { return FLabel ? FLabel->Text() : QString(); }

void TLoomCustomDropDown::SetLabelCaption(const QString &Value)
{
    // The label is made when a caption is first set, so an edit without one carries no extra
    // control. UpdateLabel gives it a parent.
    if (!FLabel) {
        FLabel = new TLabel(this);
        FLabel->SetFocusControl(this);
        FLabel->SetFont(FLabelFont);
        FLabel->OnClick = [this](TObject *) { DoLabelClick(); };
        FLabel->OnDblClick = [this](TObject *) { DoLabelDblClick(); };
    }
    FLabel->SetText(Value);
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelPosition(TDropLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TLoomCustomDropDown::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    // When the option is switched off, the label falls back to the enabled state of the edit.
    if (FLabel)
        FLabel->SetEnabled(Value || Enabled());
}

void TLoomCustomDropDown::SetLabelFont(const TFont &Value)
{
    // With ParentFont on, the given font is ignored, in line with UpdateLabel, which then uses the
    // edit's own font.
    if (!ParentFont())
        FLabelFont.Assign(Value);
}

// Puts the label in the same parent as the edit and places it anew. It does nothing while there is
// no label or no parent; SetBounds and the label setters call it again later.
void TLoomCustomDropDown::UpdateLabel()
{
    if (!FLabel)
        return;
    if (Parent() && FLabel->Parent() != Parent())
        FLabel->SetParent(Parent());
    if (!FLabel->Parent())
        return;
    FLabel->SetTransparent(FLabelTransparent);
    FLabel->SetFont(ParentFont() ? *Font() : FLabelFont);
    QString caption = FLabel->Text();
    // An ampersand marks the shortcut letter and is not drawn, so "&Name" is measured as "Name".
    // The font must be set before this measuring, as the width is taken from the label widget's
    // font.
    caption.remove(u'&');
    const int tw = QFontMetrics(FLabel->Widget() ? FLabel->Widget()->font() : QFont()).horizontalAdvance(caption);
    const TPoint at =
        DropLabelOrigin(FLabelPosition, BoundsRect(), tw, FLabel->Width(), FLabel->Height(), FLabelMargin);
    FLabel->SetBounds(at.X, at.Y, FLabel->Width(), FLabel->Height());
    FLabel->SetVisible(Visible());
}

void TLoomCustomDropDown::DoLabelClick()
{
    if (OnLabelClick)
        OnLabelClick(this);
}

void TLoomCustomDropDown::DoLabelDblClick()
{
    if (OnLabelDblClick)
        OnLabelDblClick(this);
}

// ---- copy -----------------------------------------------------------------------------------------

void TLoomCustomDropDown::Assign(const TPersistent *Source)
{
    // A source of another type is ignored without an error.
    const auto *s = dynamic_cast<const TLoomCustomDropDown *>(Source);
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
    // The rules are copied whole, and then this edit's own text and selection are put back: the
    // settings travel, the content does not.
    const TDropDownTextRules keep = FRules;
    FRules = s->FRules;
    FRules.SetState(keep.Raw(), keep.SelStart(), keep.SelLength());
    FReturnIsTab = s->FReturnIsTab;
    FCanUndo = s->FCanUndo;
    FExcelStyleDecimalSeparator = s->FExcelStyleDecimalSeparator;
    FButtonAppearance->Assign(s->FButtonAppearance.get());
    FDropDownHeader->Assign(s->FDropDownHeader.get());
    FDropDownFooter->Assign(s->FDropDownFooter.get());
    FDropPosition = s->FDropPosition;
    // Setters are used here because the button, its hint and the text margin must follow the new
    // values; the plain fields above are read at the next opening or key.
    SetDropDownButtonWidth(s->FButtonWidth);
    SetDropDownButtonHint(s->FButtonHint);
    SetEditorEnabled(s->FEditorEnabled);
    FImages = s->FImages;
    // The three fields are copied directly, since SetSelectionColorStyle would replace the
    // source's colours with the preset of the style.
    FSelectionColorStyle = s->FSelectionColorStyle;
    FSelectionColor = s->FSelectionColor;
    FSelectionColorTo = s->FSelectionColorTo;
}
