#pragma once

// The settings of the header bar above and the footer bar below a drop-down
// pop-up (colours, border, caption, image, font, visibility, height and a
// set of buttons), and the colours of those buttons. The table control keeps
// one header and one footer settings object and copies them into a
// drop-down cell editor before showing it.

#include "controls/style/gradient_direction.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/control.h"

#include <memory>

enum class TButtonAlignment { baLeft, baRight };
using enum TButtonAlignment;

// A header button; a change of Caption, Enabled or Width tells its collection.
class THeaderButton : public TCollectionItem
{
public:
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    void Assign(const TPersistent *Source) override;

protected:
    QString FCaption;
    int FImageIndex = -1;
    bool FEnabled = true;
    int FHeight = 0;
    int FWidth = 0;
};

class TFooterButton : public THeaderButton
{
public:
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    void Assign(const TPersistent *Source) override;

private:
    int FModalResult = 0;
};

// The buttons of a bar; OnChange hears every change of an item.
class TBarButtons : public TCollection
{
public:
    TBarButtons(TItemFactory Factory, TPersistent *AOwner) : TCollection(std::move(Factory), AOwner) {}
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem *Item) override;
};

class THeaderButtons : public TBarButtons
{
public:
    explicit THeaderButtons(TPersistent *AOwner) : TBarButtons(ItemClass<THeaderButton>(), AOwner) {}
    THeaderButton *Add() { return static_cast<THeaderButton *>(TCollection::Add()); }
    THeaderButton *Insert(int Index) { return static_cast<THeaderButton *>(TCollection::Insert(Index)); }
    THeaderButton *Items(int Index) const { return static_cast<THeaderButton *>(TCollection::Items(Index)); }
};

class TFooterButtons : public TBarButtons
{
public:
    explicit TFooterButtons(TPersistent *AOwner) : TBarButtons(ItemClass<TFooterButton>(), AOwner) {}
    TFooterButton *Add() { return static_cast<TFooterButton *>(TCollection::Add()); }
    TFooterButton *Insert(int Index) { return static_cast<TFooterButton *>(TCollection::Insert(Index)); }
    TFooterButton *Items(int Index) const { return static_cast<TFooterButton *>(TCollection::Items(Index)); }
};

// What the header and the footer settings share. Only Visible tells OnChange;
// a change of a button tells OnButtonsChanged.
class TBarAppearance : public TPersistent
{
public:
    ~TBarAppearance() override;

    TPersistent *Owner() const { return FOwner; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { FColorTo = Value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value) { FBorderColor = Value; }
    TFont *Font() { return &FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }
    TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TGradientDirection Value) { FGradientDirection = Value; }
    TButtonAlignment ButtonAlignment() const { return FButtonAlignment; }
    void SetButtonAlignment(TButtonAlignment Value) { FButtonAlignment = Value; }
    TBarButtons *Buttons() const { return FButtons.get(); }
    void SetButtons(const TBarButtons &Value) { FButtons->Assign(&Value); }

    TNotifyEvent OnChange;
    TNotifyEvent OnButtonsChanged;

protected:
    TBarAppearance(TPersistent *AOwner, std::unique_ptr<TBarButtons> AButtons);
    void CopyColors(const TBarAppearance &S);
    void CopyAll(const TBarAppearance &S);

    TPersistent *FOwner;
    bool FVisible = true;
    int FHeight = 22;
    int FBorderWidth = 1;
    int FImageIndex = -1;
    QString FCaption;
    TColor FColorTo = 0xFFFFFF;
    TColor FColor = 0xC0C0C0;
    TColor FBorderColor = clBlack;
    TFont FFont;
    TGradientDirection FGradientDirection = gdVertical;
    TButtonAlignment FButtonAlignment = baRight;
    std::unique_ptr<TBarButtons> FButtons;
};

class THeaderAppearance : public TBarAppearance
{
public:
    explicit THeaderAppearance(TPersistent *AOwner);
    THeaderButtons *Buttons() const { return static_cast<THeaderButtons *>(FButtons.get()); }
    // Only from another header's settings; anything else is ignored.
    void Assign(const TPersistent *Source) override;
    void AssignColors(const TPersistent *Source);
};

class TFooterAppearance : public TBarAppearance
{
public:
    explicit TFooterAppearance(TPersistent *AOwner);
    TFooterButtons *Buttons() const { return static_cast<TFooterButtons *>(FButtons.get()); }
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value) { FSizeGrip = Value; }
    void Assign(const TPersistent *Source) override;
    void AssignColors(const TPersistent *Source);

private:
    bool FSizeGrip = true;
};

// The colours of the bar buttons in their states. Every colour and the
// gradient tell OnChange when they change; the font tells nothing.
class TLoomButtonAppearance : public TPersistent
{
public:
    TLoomButtonAppearance();

    enum TColorSlot {
        BorderColor, BorderColorHot, BorderColorDown, BorderColorDisabled, BorderColorChecked, Color, ColorTo,
        ColorDown, ColorDownTo, ColorHot, ColorHotTo, ColorChecked, ColorCheckedTo, ColorDisabled,
        ColorDisabledTo, SlotCount
    };
    TColor Get(TColorSlot Slot) const { return FColors[Slot]; }
    void Set(TColorSlot Slot, TColor Value);
    TGradientDirection Gradient() const { return FGradient; }
    void SetGradient(TGradientDirection Value);
    TFont *Font() { return &FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }
    // From another button appearance, colour by colour; the font stays.
    void Assign(const TPersistent *Source) override;

    TNotifyEvent OnChange;

private:
    TColor FColors[SlotCount];
    TGradientDirection FGradient = gdVertical;
    TFont FFont;
};
