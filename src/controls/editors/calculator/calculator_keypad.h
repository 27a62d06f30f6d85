#pragma once

// TCustomButtonPanel: a custom-painted panel of push buttons described by a
// collection; its standard set is the 28-key calculator keypad. A click on a
// button is reported by the button's index (OnButtonClick). The calculator
// drop-down (calculator.h) hosts one in its pop-up.

#include "controls/editors/dropdown/item_layout.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/control.h"
#include "platform/ui/wincontrol.h"
#include "platform/gfx/bitmap.h"

#include <functional>
#include <vector>

class TCanvas;
class TImageList;
class TLoomCustomDropDown;

enum TButtonPanelType { plCalculator, plCustom };

// One key of the panel. Tag carries the calculator's key code.
struct TButtonItem
{
    QString Caption;
    int ImageIndex = -1;
    bool Enabled = true;
    int Tag = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    QString Name;
    TColor CaptionColor = 0xFFFFFF; // kept and copied; painting does not read it
    bool Special = false;           // drawn in SpecialTextColor

    TRect Rect() const { return TRect(Left, Top, Left + Width, Top + Height); }
    // Caption, CaptionColor, Tag, ImageIndex, Enabled and Name; not Special
    // and not the geometry.
    void Assign(const TButtonItem &Source);
};

// The keypad's colours. Painting reads only Font, TextColor and
// SpecialTextColor; the others are carried for the calculator's styles.
class TButtonAppearance : public TPersistent
{
public:
    TButtonAppearance();
    enum TColorSlot {
        Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked, ColorCheckedTo,
        ColorDisabled, ColorDisabledTo, BorderColor, BorderColorHot, BorderColorDown, BorderColorChecked,
        TextColor, SpecialTextColor, SlotCount
    };
    TColor Get(TColorSlot Slot) const { return FColors[Slot]; }
    // Stores a changed colour and tells OnChange.
    void Set(TColorSlot Slot, TColor Value);
    TColor ShineColor = 0xFFFFFF;
    TColor GlowColorHot = 0xD5C244;  // #44C2D5
    TColor GlowColorDown = 0xD5C244; // #44C2D5
    TFont *Font() { return &FFont; }
    void SetFont(const TFont &Value) { FFont.Assign(Value); }
    void Assign(const TPersistent *Source) override;
    TNotifyEvent OnChange;

private:
    TColor FColors[SlotCount];
    TFont FFont;
};

class TCustomButtonPanel : public TCustomControl
{
public:
    using TButtonClickEvent = std::function<void(TObject *Sender, int ButtonIndex)>;

    explicit TCustomButtonPanel(TComponent *AOwner);

    std::vector<TButtonItem> &Buttons() { return FButtons; }
    void SetButtons(const std::vector<TButtonItem> &Value);
    TItemLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TItemLayout Value) { FButtonLayout = Value; }
    TButtonPanelType ButtonPanelType() const { return FButtonPanelType; }
    void SetButtonPanelType(TButtonPanelType Value);
    TButtonAppearance *ButtonAppearance() { return &FButtonAppearance; }
    void SetButtonAppearance(const TButtonAppearance &Value) { FButtonAppearance.Assign(&Value); }
    int ItemColorStyle() const { return FItemColorStyle; }
    void SetItemColorStyle(int Value) { FItemColorStyle = Value; }
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);
    TWinControl *Edit() const { return FEdit; }
    void SetEdit(TWinControl *Value) { FEdit = Value; }
    // Set once by the calculator that hosts the panel.
    void SetLoomDropDown(TLoomCustomDropDown *Value) { FLoomDropDown = Value; }
    int ButtonHot() const { return FButtonHot; }
    int ButtonDown() const { return FButtonDown; }
    // The first button whose rectangle holds the point, else -1.
    int ButtonAtPoint(int X, int Y) const;

    virtual void DrawButton(int Index, TCanvas *ACanvas);
    virtual TRect GetButtonsRect() const;
    virtual TSize GetButtonsMaxSize();
    virtual void ClearButtons() { FButtons.clear(); }
    virtual void ResetButtons();
    virtual void BuildButtons();
    virtual void ArrangeButtons();
    virtual void InvalidateButton(int Index);
    virtual void DoButtonClick(int Index);

    void Loaded() override;

    TButtonClickEvent OnButtonClick;

protected:
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void SetButtonHot(int Index);
    void SetButtonDown(int Index);
    void ChangeIndex(int &Field, int Index);

    std::vector<TButtonItem> FButtons;
    TItemLayout FButtonLayout = ilCaptionRight;
    int FItemColorStyle = 0;
    int FButtonHot = -1, FButtonDown = -1;
    int FOffSetX = 8, FOffSetY = 8;
    int FButtonOffSetX = 4, FButtonOffSetY = 4;
    TImageListLink FImages; // not owned: nil once the list is freed
    int FCaptionGap = 0;
    TWinControl *FEdit = nullptr;
    TButtonPanelType FButtonPanelType = plCalculator;
    TButtonAppearance FButtonAppearance;
    TLoomCustomDropDown *FLoomDropDown = nullptr;
};
