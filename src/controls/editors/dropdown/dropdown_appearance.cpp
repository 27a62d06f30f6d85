// Header and footer settings of the drop-down pop-ups and their buttons' colours.

#include "controls/editors/dropdown/dropdown_appearance.h"

#include "controls/editors/dropdown/dropdown_draw.h"

// ---- buttons ---------------------------------------------------------------------------------------

void THeaderButton::SetCaption(const QString &Value)
{
    // The equality test keeps an unchanged value quiet, which matters because Assign goes through
    // these setters.
    if (FCaption == Value)
        return;
    FCaption = Value;
    // Starts the chain of notices: the collection's Update, then TBarButtons::OnChange, then
    // OnButtonsChanged of the bar that holds the buttons.
    Changed(false);
}

void THeaderButton::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    Changed(false);
}

void THeaderButton::SetWidth(int Value)
{
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed(false);
}

void THeaderButton::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const THeaderButton *>(Source);
    // The types must match exactly, not just be related: a footer button offered to a header
    // button passes the cast but is handed to the base class. The null test has to come first,
    // because typeid on a null pointer's target throws.
    if (!s || typeid(*s) != typeid(*this)) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(s->FCaption);
    // Image index and height are copied silently, while caption, enabled state and width each give
    // a notice if they differ. One Assign can therefore notify up to three times, or not at all.
    FImageIndex = s->FImageIndex;
    SetEnabled(s->FEnabled);
    SetWidth(s->FWidth);
    SetHeight(s->FHeight);
}

void TFooterButton::Assign(const TPersistent *Source)
{
    // For two footer buttons the exact type test in the base method holds, so it copies the shared
    // fields and only the modal result is left to do here.
    THeaderButton::Assign(Source);
    if (const auto *s = dynamic_cast<const TFooterButton *>(Source))
        FModalResult = s->FModalResult;
}

void TBarButtons::Update(TCollectionItem *Item)
{
    TCollection::Update(Item);
    if (OnChange)
        OnChange(this);
}

// ---- bar settings ----------------------------------------------------------------------------------

TBarAppearance::TBarAppearance(TPersistent *AOwner, std::unique_ptr<TBarButtons> AButtons)
    : FOwner(AOwner), FButtons(std::move(AButtons))
{
    // Passes button changes on with the bar as sender. OnButtonsChanged is looked up at the time
    // of the call, so it may be set after construction; the captured this requires that the object
    // stays at its address.
    FButtons->OnChange = [this](TObject *) {
        if (OnButtonsChanged)
            OnButtonsChanged(this);
    };
}

// Detaches the handler before the members go, so that a notice raised while the buttons are being
// destroyed cannot reach an object that is already coming apart.
TBarAppearance::~TBarAppearance() { FButtons->OnChange = nullptr; }

void TBarAppearance::SetVisible(bool Value)
{
    if (FVisible == Value)
        return;
    FVisible = Value;
    if (OnChange)
        OnChange(this);
}

void TBarAppearance::CopyColors(const TBarAppearance &S)
{
    FColorTo = S.FColorTo;
    FColor = S.FColor;
    FBorderColor = S.FBorderColor;
    FFont.Assign(S.FFont);
    FGradientDirection = S.FGradientDirection;
}

void TBarAppearance::CopyAll(const TBarAppearance &S)
{
    CopyColors(S);
    FCaption = S.FCaption;
    FImageIndex = S.FImageIndex;
    FBorderWidth = S.FBorderWidth;
    FHeight = S.FHeight;
    // The only step here that can fire OnChange, and it does so midway: a handler sees the new
    // colours, caption and height, but still the old button alignment and buttons.
    SetVisible(S.FVisible);
    FButtonAlignment = S.FButtonAlignment;
    FButtons->Assign(S.FButtons.get());
}

THeaderAppearance::THeaderAppearance(TPersistent *AOwner)
    : TBarAppearance(AOwner, std::make_unique<THeaderButtons>(AOwner))
{
    FFont.SetName(QStringLiteral("Tahoma"));
}

void THeaderAppearance::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const THeaderAppearance *>(Source))
        CopyAll(*s);
}

void THeaderAppearance::AssignColors(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const THeaderAppearance *>(Source))
        CopyColors(*s);
}

TFooterAppearance::TFooterAppearance(TPersistent *AOwner)
    : TBarAppearance(AOwner, std::make_unique<TFooterButtons>(AOwner))
{
}

void TFooterAppearance::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TFooterAppearance *>(Source)) {
        // Copied before CopyAll so that a handler called from there already sees the new size
        // grip.
        FSizeGrip = s->FSizeGrip;
        CopyAll(*s);
    }
}

void TFooterAppearance::AssignColors(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TFooterAppearance *>(Source))
        CopyColors(*s);
}

// ---- button colours --------------------------------------------------------------------------------

TLoomButtonAppearance::TLoomButtonAppearance()
{
    // The array has no initialisers, so every slot must be assigned in this constructor, including
    // any slot added later.
    FColors[BorderColor] = clNone;
    FColors[BorderColorHot] = 0x808080;
    FColors[BorderColorDown] = 0x800000;     // #000080
    FColors[BorderColorDisabled] = 0x808080;
    FColors[BorderColorChecked] = 0xFF0000;  // #0000FF
    FColors[Color] = clNone;
    FColors[ColorTo] = clNone;
    FColors[ColorHot] = 0xF5F0E1;            // #E1F0F5
    FColors[ColorHotTo] = 0xF9D2B2;          // #B2D2F9
    FColors[ColorDown] = 0xF5D8CA;           // #CAD8F5
    FColors[ColorDownTo] = 0xF9BDA0;         // #A0BDF9
    // Derived from the hot colours, which therefore have to be assigned first.
    FColors[ColorChecked] = AdjustColorComponents(FColors[ColorHot], -10, -10, 0);
    FColors[ColorCheckedTo] = AdjustColorComponents(FColors[ColorHotTo], -10, -10, 0);
    FColors[ColorDisabled] = 0xF2F2F2;
    FColors[ColorDisabledTo] = clNone;
    FFont.SetName(QStringLiteral("Tahoma"));
}

void TLoomButtonAppearance::Set(TColorSlot Slot, TColor Value)
{
    // Values outside the enum's slots, SlotCount included, are ignored without a notice.
    if (Slot < 0 || Slot >= SlotCount || FColors[Slot] == Value)
        return;
    FColors[Slot] = Value;
    if (OnChange)
        OnChange(this);
}

void TLoomButtonAppearance::SetGradient(TGradientDirection Value)
{
    if (FGradient == Value)
        return;
    FGradient = Value;
    if (OnChange)
        OnChange(this);
}

void TLoomButtonAppearance::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TLoomButtonAppearance *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Copying through Set fires OnChange once for each colour that differs, so a handler may run
    // several times and see a mix of old and new colours.
    for (int i = 0; i < SlotCount; ++i)
        Set(TColorSlot(i), s->FColors[i]);
    SetGradient(s->FGradient);
}
