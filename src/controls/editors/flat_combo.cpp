// TLsgComboBox: the flat combo's settings, focus colours and caption label.

#include "controls/editors/flat_combo.h"

#include "platform/ui/wincontrol.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>

// Ties a combo box's colours and a caption label beside it to the combo's own state. The label is
// made when a caption is first set, sits on the combo's parent and is placed by UpdateLabel, which
// runs after moves and after changes of caption, position or margin. Entering the combo can swap
// in a focus colour and a bold label; leaving puts FNormalColor back. That colour is taken from
// Color() in the constructor and again by Init at the end of Loaded, so it must be read when no
// focus colour is showing.
TLsgComboBox::TLsgComboBox(TComponent *AOwner) : TComboBox(AOwner)
{
    // The system's vertical scroll-bar width + 2 at the standard metric.
    FButtonWidth = 19;
    FNormalColor = Color();
}

TLsgComboBox::~TLsgComboBox()
{
    // The label is created without an owner, so the combo has to free it. If the parent freed it
    // first, Notification has already set the pointer to null and this delete does nothing.
    delete FLabel;
    FLabel = nullptr;
}

void TLsgComboBox::Notification(TComponent *AComponent, TOperation Operation)
{
    TComboBox::Notification(AComponent, Operation);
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
    // Widths outside 14 to 32 are ignored, not clamped: 40 leaves the present width in place.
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
    // The parent's colour is used only when turning flat with FFlatParentColor set and a parent
    // present; otherwise the combo goes back to FLoadedColor.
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
    // Zero or less is stored but leaves a minimum width set earlier on the list as it is.
    if (Value > 0) {
        FDroppedWidth = Value;
        if (QComboBox *box = Widget(); box && box->view())
            box->view()->setMinimumWidth(Value);
    }
}

void TLsgComboBox::SelectItem(const QString &Text)
{
    const int i = Items()->IndexOf(Text);
    // A text that is not in the list leaves the current choice alone instead of clearing it.
    if (i >= 0)
        SetItemIndex(i);
}

void TLsgComboBox::Init() { FNormalColor = Color(); }

void TLsgComboBox::Loaded()
{
    TComboBox::Loaded();
    if (FDropWidth > 0)
        SetDropWidth(FDropWidth);
    // The stored colour is put back except in a combo that is not flat but has FFlatParentColor
    // set.
    if (!(FFlatParentColor && !FFlat))
        SetColor(FLoadedColor);
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(Enabled());
    UpdateLabel();
    // Must come after the colour is set above, since DoExit restores what Init stores here.
    Init();
}

void TLsgComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    // During destruction the label may already be on its way out, so bounds changes then leave it
    // alone.
    if (!HasState(csDestroying))
        UpdateLabel();
}

void TLsgComboBox::SetEnabled(bool Value)
{
    // Compared before the base call, which changes what Enabled() returns. While loading, the
    // label is left to Loaded.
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
    // Later calls reuse the label and change only its text and place.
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
    // Turning the setting off makes the label follow the combo's present state at once.
    if (FLabel)
        FLabel->SetEnabled(Value || Enabled());
}

void TLsgComboBox::UpdateLabel()
{
    if (!FLabel)
        return;
    // The combo may have had no parent, or another one, when the label was made; coordinates only
    // fit if both share the same parent.
    if (FLabel->Parent() != Parent())
        FLabel->SetParent(Parent());
    FLabel->SetTransparent(FLabelTransparent);
    const QFontMetrics fm(FLabel->Widget() ? FLabel->Widget()->font() : QFont());
    // The "&" marks the access key and is not drawn, so it must not count towards the width.
    const int w = fm.horizontalAdvance(FLabel->Text().remove(u'&'));
    const int h = FLabel->Height();
    int top = Top();
    // The default puts the end of the text FLabelMargin before the combo: with the combo at 100, a
    // text 40 wide and a margin of 4, the label starts at 56.
    int left = Left() - w - FLabelMargin;
    switch (FLabelPosition) {
    case lpLeftTop: break;
    case lpLeftCenter: top = Top() + (Height() - h) / 2; break;
    case lpLeftBottom: top = Top() + Height() - h; break;
    case lpTopLeft: top = Top() - h - FLabelMargin; left = Left(); break;
    case lpBottomLeft: top = Top() + Height() + FLabelMargin; left = Left(); break;
    // In the three positions of this kind the margin runs from the combo's left edge to the
    // label's left edge, whatever the text width. With one common margin, labels of different
    // length line up on the left.
    case lpLeftTopLeft: left = Left() - FLabelMargin; break;
    case lpLeftCenterLeft: top = Top() + (Height() - h) / 2; left = Left() - FLabelMargin; break;
    case lpLeftBottomLeft: top = Top() + Height() - h; left = Left() - FLabelMargin; break;
    case lpTopCenter:
        top = Top() - h - FLabelMargin;
        // Centring uses the label's own width, not the measured text: a 120 wide combo with a 40
        // wide label shifts it by 40.
        left = Left() + (Width() - FLabel->Width()) / 2;
        break;
    case lpBottomCenter:
        top = Top() + Height() + FLabelMargin;
        left = Left() + (Width() - FLabel->Width()) / 2;
        break;
    case lpRightTop: left = Left() + Width() + FLabelMargin; break;
    case lpRightCenter:
        top = Top() + (Height() - h) / 2;
        left = Left() + Width() + FLabelMargin;
        break;
    case lpRighBottom:
        top = Top() + Height() - h;
        left = Left() + Width() + FLabelMargin;
        break;
    }
    FLabel->SetBounds(left, top, FLabel->Width(), h);
    FLabel->SetVisible(Visible());
}

void TLsgComboBox::DoEnter()
{
    TComboBox::DoEnter();
    FHasFocus = true;
    // clNone means no focus colour, and the combo then keeps its present one.
    if (FFocusColor != clNone)
        SetColor(FFocusColor);
    if (FFocusLabel && FLabel) {
        TFontStyles s = FLabel->Font()->Style();
        // Only bold is added, so other styles such as italic stay; DoExit takes off bold alone in
        // the same way.
        s << fsBold;
        FLabel->Font()->SetStyle(s);
    }
}

void TLsgComboBox::DoExit()
{
    TComboBox::DoExit();
    FHasFocus = false;
    if (FFocusColor != clNone && FNormalColor != clNone)
        SetColor(FNormalColor);
    if (FFocusLabel && FLabel) {
        TFontStyles s = FLabel->Font()->Style();
        s >> fsBold;
        FLabel->Font()->SetStyle(s);
    }
}
