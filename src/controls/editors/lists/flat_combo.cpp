// TLsgComboBox: the flat combo's settings, focus colours and caption label.

#include "controls/editors/lists/flat_combo.h"

#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QPainter>
#include <QRect>

namespace {

// Draws the combo's own border and button over the platform combo; takes no input.
class TComboOverlay : public QWidget
{
public:
    // The overlay is a child of the combo's widget, so Qt deletes it with that widget; FCombo is
    // only a back reference.
    TComboOverlay(QWidget *parent, TLsgComboBox *combo) : QWidget(parent), FCombo(combo)
    {
        // Clicks and moves must reach the platform combo underneath, which does the real work.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // With no background filled in, the platform combo stays visible wherever nothing is
        // painted over it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The look is gathered afresh at each paint, so a state change needs no more than an
        // update() of the overlay to show.
        const TComboLook look = FCombo->Look();
        if (!ComboPaintsItself(look))
            return;
        QPainter painter(this);
        TCanvas canvas(&painter);
        PaintFlatCombo(canvas, look);
    }

private:
    TLsgComboBox *FCombo;
};

} // namespace

TLsgComboBox::TLsgComboBox(TComponent *AOwner) : TComboBox(AOwner)
{
    // The system's vertical scroll-bar width + 2 at the standard metric.
    FButtonWidth = 19;
    FNormalColor = Color();
    FOverlay = new TComboOverlay(Widget(), this);
    // A SetBounds call made by the base constructor cannot reach this class's override, so the
    // overlay gets its first size here.
    FOverlay->setGeometry(0, 0, Width(), Height());
}

// Copies settings and momentary state into a plain value, so that the drawing code needs no access
// to the control.
TComboLook TLsgComboBox::Look() const
{
    TComboLook l;
    l.Width = Width();
    l.Height = Height();
    l.ButtonWidth = FButtonWidth;
    l.Enabled = Enabled();
    l.Focused = FHasFocus;
    l.MouseInControl = FMouseInControl;
    l.ButtonHover = FButtonHover;
    // Read live from the application, so a button pressed outside this combo counts as well.
    l.MouseDown = QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton);
    l.Flat = FFlat;
    l.Simple = Style() == TComboBoxStyle::csSimple;
    l.IsVista = IsVista;
    l.DisabledBorder = FDisabledBorder;
    l.FocusBorder = FFocusBorder;
    l.Color = Color();
    l.ParentColor = Parent() ? Parent()->Color() : clBtnFace;
    l.BorderColor = FBorderColor;
    l.FocusBorderColor = FFocusBorderColor;
    l.FlatLineColor = FFlatLineColor;
    l.ButtonColor = ButtonColor;
    l.ButtonColorHot = ButtonColorHot;
    l.ButtonColorDown = ButtonColorDown;
    l.ButtonBorderColor = ButtonBorderColor;
    l.ButtonTextColor = ButtonTextColor;
    l.ButtonTextColorDown = ButtonTextColorDown;
    return l;
}

void TLsgComboBox::SetAutoComplete(bool Value)
{
    FAutoComplete = Value;
    // Only an editable combo has a completer to switch. Inline completion writes the rest of the
    // match into the edit; the popup mode merely offers it in a list.
    if (Widget()->isEditable() && Widget()->completer())
        Widget()->completer()->setCompletionMode(Value ? QCompleter::InlineCompletion
                                                       : QCompleter::UnfilteredPopupCompletion);
}

// Updates the two mouse flags and repaints only when one of them really changed, since move
// messages arrive in great numbers.
void TLsgComboBox::TrackMouse(UINT Msg, LPARAM LParam)
{
    const bool hover = FButtonHover;
    const bool inside = FMouseInControl;
    if (Msg == CM_MOUSEENTER && Enabled()) {
        FMouseInControl = true;
    } else if (Msg == CM_MOUSELEAVE) {
        if (Enabled())
            FMouseInControl = false;
        FButtonHover = false;
    } else if (Msg == WM_MOUSEMOVE) {
        const int x = GET_X_LPARAM(LParam);
        // Only x is tested. With a width of 100 and a button of 19, x from 82 to 99 counts as over
        // the button.
        FButtonHover = Width() - FButtonWidth < x && x < Width();
    }
    if (hover != FButtonHover || inside != FMouseInControl)
        FOverlay->update();
}

void TLsgComboBox::Dispatch(TMessage &Message)
{
    // The mouse flags are brought up to date before the base class handles the message.
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE || Message.Msg == WM_MOUSEMOVE)
        TrackMouse(Message.Msg, Message.LParam);
    if (Message.Msg == CM_ENABLEDCHANGED && FFlat && !HasState(csLoading)) {
        // A disabled flat combo melts into its parent; enabled again it gets
        // back the colour it had.
        if (Enabled()) {
            SetColor(FOldColor);
            SetParentColor(FOldParentColor);
        } else {
            // Both values must be saved before SetParentColor(true), which lets the parent's
            // colour take over.
            FOldColor = Color();
            FOldParentColor = ParentColor();
            SetParentColor(true);
        }
    }
    TComboBox::Dispatch(Message);
    // Comes after the base class has handled the entry, and never at design time, when the pointer
    // must not move the focus.
    if (Message.Msg == CM_MOUSEENTER && FAutoFocus && !HasState(csDesigning))
        FocusOnMouseEnter();
    if (Message.Msg == CN_COMMAND && (Message.WParamHi() == CBN_DROPDOWN || Message.WParamHi() == CBN_CLOSEUP)) {
        // The own button shows the list's state: drawn again either way.
        FOverlay->update(QRect(Width() - FButtonWidth, 0, FButtonWidth, Height()));
        // Raised for closing only, once the base class has dealt with the notification.
        if (Message.WParamHi() == CBN_CLOSEUP && OnDropUp)
            OnDropUp(this);
    }
}

void TLsgComboBox::FocusOnMouseEnter()
{
    // The pointer passing over a window in the background must not pull that
    // window forward: only a combo on the active form (or on no form) takes
    // the focus.
    const TCustomForm *form = GetParentForm();
    if (Focused() || (form && !form->Active()))
        return;
    if (form) {
        if (CanFocus())
            SetFocus();
        return;
    }
    // Outside any form (a combo in a window of its own) the native window
    // takes the focus itself, as the form would have given it.
    QWidget *w = Handle();
    // These tests do for the native window what CanFocus does inside a form.
    if (w && w->isVisible() && w->isEnabled())
        w->setFocus(Qt::MouseFocusReason);
}

TLsgComboBox::~TLsgComboBox()
{
    // The label has no owner, so the combo frees it. If the label's parent freed it earlier,
    // Notification has already cleared the pointer and the delete does nothing.
    delete FLabel;
    FLabel = nullptr;
}

void TLsgComboBox::Notification(TComponent *AComponent, TOperation Operation)
{
    TComboBox::Notification(AComponent, Operation);
    // Clearing the pointer prevents a second delete in the destructor and keeps the label methods,
    // which test FLabel, off a freed object.
    if (Operation == TOperation::opRemove && AComponent == FLabel)
        FLabel = nullptr;
}

void TLsgComboBox::SetBorderColor(TColor Value)
{
    if (FBorderColor == Value)
        return;
    FBorderColor = Value;
    Invalidate();
}

void TLsgComboBox::SetButtonWidth(int Value)
{
    // Rejected, not clamped: asking for 40 while the width is 19 leaves 19.
    if (Value < 14 || Value > 32)
        return;
    FButtonWidth = Value;
    Invalidate();
}

void TLsgComboBox::SetFlat(bool Value)
{
    if (FFlat == Value)
        return;
    FFlat = Value;
    // The parent's colour is taken only when turning flat with FFlatParentColor set and a parent
    // present; otherwise FLoadedColor replaces the current colour.
    if (FFlatParentColor && Value && Parent())
        SetColor(Parent()->Color());
    else
        SetColor(FLoadedColor);
    Invalidate();
}

void TLsgComboBox::SetFlatLineColor(TColor Value)
{
    FFlatLineColor = Value;
    Invalidate();
}

void TLsgComboBox::SetFlatParentColor(bool Value)
{
    // Only the flag changes here; the colour follows when SetFlat or Loaded next reads it.
    FFlatParentColor = Value;
    Invalidate();
}

void TLsgComboBox::SetEtched(bool Value)
{
    FEtched = Value;
    Invalidate();
}

void TLsgComboBox::SetDropWidth(int Value)
{
    FDropWidth = Value;
    // Zero or less is stored but leaves the list as it was: after 200 and then 0, DropWidth()
    // gives 0 and DroppedWidth() still 200. The value is a minimum for the view, which may be
    // wider.
    if (Value > 0) {
        FDroppedWidth = Value;
        if (QComboBox *box = Widget(); box && box->view())
            box->view()->setMinimumWidth(Value);
    }
}

void TLsgComboBox::SelectItem(const QString &Text)
{
    const int i = Items()->IndexOf(Text);
    // Without the test, a missing text would pass -1 and clear the selection.
    if (i >= 0)
        SetItemIndex(i);
}

// Call it while the combo shows its ordinary colour. Called under the focus colour, it would make
// DoExit "restore" that colour.
void TLsgComboBox::Init() { FNormalColor = Color(); }

void TLsgComboBox::Loaded()
{
    TComboBox::Loaded();
    if (FDropWidth > 0)
        SetDropWidth(FDropWidth);
    // With the defaults, FFlatParentColor on and FFlat off, the colour is left alone.
    if (!(FFlatParentColor && !FFlat))
        SetColor(FLoadedColor);
    // SetEnabled skips the label during loading, so its state is caught up here.
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Enabled());
    UpdateLabel();
    // Must stay last, after the colour has been settled above.
    Init();
}

void TLsgComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The size is read back, as the base class may have settled on other values than those asked
    // for.
    if (FOverlay)
        FOverlay->setGeometry(0, 0, Width(), Height());
    if (!HasState(csDestroying))
        UpdateLabel();
}

void TLsgComboBox::SetEnabled(bool Value)
{
    // Compared before the base call, after which the old state is gone.
    const bool changed = Value != Enabled();
    TComboBox::SetEnabled(Value);
    if (changed && FLabel && !FLabelAlwaysEnabled && !HasState(csLoading)) {
        FLabel->SetEnabled(Value);
        UpdateLabel();
    }
}

void TLsgComboBox::SetVisible(bool Value)
{
    TComboBox::SetVisible(Value);
    if (FLabel)
        FLabel->SetVisible(Value);
}

QString TLsgComboBox::LabelCaption() const { return FLabel ? FLabel->Text() : QString(); }

void TLsgComboBox::SetLabelCaption(const QString &Value)
{
    // The label is made on the first caption, even an empty one. The combo may have no parent yet;
    // UpdateLabel moves the label over later.
    if (!FLabel) {
        FLabel = new TLabel(nullptr);
        FLabel->SetParent(Parent());
        FLabel->SetFocusControl(this);
        // The label lives on the combo's parent, which may free it first.
        FLabel->FreeNotification(this);
    }
    FLabel->SetText(Value);
    UpdateLabel();
}

void TLsgComboBox::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TLsgComboBox::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TLsgComboBox::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TLsgComboBox::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    if (FLabel)
        FLabel->SetEnabled(Value || Enabled());
}

// Starts from the left-top placement and lets each case override what differs. For a control at
// (100, 50) sized 100 by 20, a label of 40 by 14, text width 36 and margin 4, lpLeftCenter gives
// left 100 - 36 - 4 = 60 and top 50 + 3 = 53.
TPoint PlaceAttachedLabel(TLabelPosition Position, const TRect &Control, TSize Label, int TextWidth, int Margin)
{
    const int h = Label.cy;
    int top = Control.Top;
    int left = Control.Left - TextWidth - Margin;
    const int midTop = Control.Top + (Control.Height() - h) / 2, lowTop = Control.Bottom - h;
    // Centring uses the label's full width, not the text width: 100 + (100 - 40) / 2 = 130 in the
    // same example.
    const int centred = Control.Left + (Control.Width() - Label.cx) / 2;
    switch (Position) {
    case lpLeftTop: break;
    case lpLeftCenter: top = midTop; break;
    case lpLeftBottom: top = lowTop; break;
    case lpTopLeft: top = Control.Top - h - Margin; left = Control.Left; break;
    case lpBottomLeft: top = Control.Bottom + Margin; left = Control.Left; break;
    case lpLeftTopLeft: left = Control.Left - Margin; break;
    case lpLeftCenterLeft: top = midTop; left = Control.Left - Margin; break;
    case lpLeftBottomLeft: top = lowTop; left = Control.Left - Margin; break;
    case lpTopCenter: top = Control.Top - h - Margin; left = centred; break;
    case lpBottomCenter: top = Control.Bottom + Margin; left = centred; break;
    case lpRightTop: left = Control.Right + Margin; break;
    case lpRightCenter: top = midTop; left = Control.Right + Margin; break;
    case lpRighBottom: top = lowTop; left = Control.Right + Margin; break;
    }
    return TPoint(left, top);
}

// Brings parent, transparency, position and visibility in line with the combo. It can be called at
// any time and does nothing without a label.
void TLsgComboBox::UpdateLabel()
{
    if (!FLabel)
        return;
    // The label is placed in the coordinates of the combo's parent, so both must share one.
    if (FLabel->Parent() != Parent())
        FLabel->SetParent(Parent());
    FLabel->SetTransparent(FLabelTransparent);
    const QFontMetrics fm(FLabel->Widget() ? FLabel->Widget()->font() : QFont());
    // The & marks an accelerator and is not drawn as a character: "&Name" is measured as "Name".
    const int w = fm.horizontalAdvance(FLabel->Text().remove(u'&'));
    const TPoint at = PlaceAttachedLabel(FLabelPosition, BoundsRect(), TSize(FLabel->Width(), FLabel->Height()), w,
                                         FLabelMargin);
    const int left = at.X, top = at.Y, h = FLabel->Height();
    FLabel->SetBounds(left, top, FLabel->Width(), h);
    FLabel->SetVisible(Visible());
}

void TLsgComboBox::DoEnter()
{
    TComboBox::DoEnter();
    FHasFocus = true;
    // The colour to return to is not taken here but comes from the constructor or Init.
    if (FFocusColor != clNone)
        SetColor(FFocusColor);
    if (FFocusLabel && FLabel) {
        TFontStyles s = FLabel->Font()->Style();
        s << fsBold;
        FLabel->Font()->SetStyle(s);
    }
}

void TLsgComboBox::DoExit()
{
    TComboBox::DoExit();
    FHasFocus = false;
    // clNone in either field means there is no focus colour to undo or no colour to go back to.
    if (FFocusColor != clNone && FNormalColor != clNone)
        SetColor(FNormalColor);
    if (FFocusLabel && FLabel) {
        TFontStyles s = FLabel->Font()->Style();
        s >> fsBold;
        FLabel->Font()->SetStyle(s);
    }
}
