#pragma once

// TLsgComboBox: a combo box with a flat look, its own border, focus and
// button colours, a drop-down list width of its own and an optional caption
// label beside it. The table control's combo cell editor derives from it.
//
// The behaviour (colours while focused, the button width's range, the label
// placement) lives here; the platform combo paints itself, and the combo's
// own border and button (flat_combo_paint.h) are drawn over it when its
// settings ask for them.

#include "controls/editors/lists/flat_combo_paint.h"

#include "platform/ui/stdctrls.h"

#include <memory>

enum class TLabelPosition {
    lpLeftTop, lpLeftCenter, lpLeftBottom, lpTopLeft, lpBottomLeft, lpLeftTopLeft, lpLeftCenterLeft,
    lpLeftBottomLeft, lpTopCenter, lpBottomCenter, lpRightTop, lpRightCenter, lpRighBottom
};
using enum TLabelPosition;

// Where an attached caption label goes beside a control's bounds: its top
// left corner for a label of the given size whose text is TextWidth wide.
TPoint PlaceAttachedLabel(TLabelPosition Position, const TRect &Control, TSize Label, int TextWidth, int Margin);

class TLsgComboBox : public TComboBox
{
public:
    explicit TLsgComboBox(TComponent *AOwner);
    ~TLsgComboBox() override;

    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool Value) { FAutoFocus = Value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    // 14 to 32 pixels; other values are ignored.
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    bool DisabledBorder() const { return FDisabledBorder; }
    void SetDisabledBorder(bool Value) { FDisabledBorder = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TColor FlatLineColor() const { return FFlatLineColor; }
    void SetFlatLineColor(TColor Value);
    bool FlatParentColor() const { return FFlatParentColor; }
    void SetFlatParentColor(bool Value);
    bool Etched() const { return FEtched; }
    void SetEtched(bool Value);
    bool FocusBorder() const { return FFocusBorder; }
    void SetFocusBorder(bool Value) { FFocusBorder = Value; }
    TColor FocusBorderColor() const { return FFocusBorderColor; }
    void SetFocusBorderColor(TColor Value) { FFocusBorderColor = Value; }
    TColor FocusColor() const { return FFocusColor; }
    void SetFocusColor(TColor Value) { FFocusColor = Value; }
    bool FocusLabel() const { return FFocusLabel; }
    void SetFocusLabel(bool Value) { FFocusLabel = Value; }
    // Width of the dropped list; applied only when above 0.
    int DropWidth() const { return FDropWidth; }
    void SetDropWidth(int Value);
    int DroppedWidth() const { return FDroppedWidth; }

    QString LabelCaption() const;
    void SetLabelCaption(const QString &Value);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition Value);
    int LabelMargin() const { return FLabelMargin; }
    void SetLabelMargin(int Value);
    bool LabelTransparent() const { return FLabelTransparent; }
    void SetLabelTransparent(bool Value);
    bool LabelAlwaysEnabled() const { return FLabelAlwaysEnabled; }
    void SetLabelAlwaysEnabled(bool Value);
    TLabel *ComboLabel() const { return FLabel; }

    TColor ButtonColor = clNone, ButtonColorHot = clNone, ButtonColorDown = clNone, ButtonBorderColor = clNone;
    TColor ButtonTextColor = clNone, ButtonTextColorHot = clNone, ButtonTextColorDown = clNone;
    bool IsWinXP = false;
    bool IsVista = false;

    // Selects the first item equal to the text; nothing changes without one.
    void SelectItem(const QString &Text);
    // Takes the current colour as the one to return to after the focus colour.
    void Init();
    void Loaded() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetEnabled(bool Value) override;
    void SetVisible(bool Value) override;

    TNotifyEvent OnDropUp;

    // ---- own drawing (flat_combo_paint.h)
    // The look the own drawing uses now.
    TComboLook Look() const;
    // False: the list completes typed text no more.
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void DoEnter() override;
    void DoExit() override;
    void Dispatch(TMessage &Message) override;
    void UpdateLabel();

private:
    bool FAutoFocus = false;
    bool FFlat = false;
    bool FEtched = false;
    bool FFocusBorder = false;
    bool FFlatParentColor = true;
    bool FDisabledBorder = true;
    bool FFocusLabel = false;
    bool FLabelAlwaysEnabled = false;
    bool FLabelTransparent = false;
    bool FHasFocus = false;
    int FButtonWidth = 19;
    int FDropWidth = 0;
    int FDroppedWidth = 0;
    int FLabelMargin = 4;
    TColor FLoadedColor = clWindow;
    // Colour and parent-colour flag kept while a flat combo is disabled.
    TColor FOldColor = clWindow;
    bool FOldParentColor = false;
    TColor FBorderColor = clNone;
    TColor FFocusBorderColor = clNone;
    TColor FFocusColor = clNone;
    TColor FFlatLineColor = clNone;
    // Set at construction (the platform would leave it unset until Init): a
    // combo made by code never runs Loaded, and its focus colour must still
    // be undone when it loses the focus.
    TColor FNormalColor = clWindow;
    TLabelPosition FLabelPosition = lpLeftTop;
    TLabel *FLabel = nullptr;

    // ---- own drawing: the layer over the platform combo, the mouse state it shows
    void TrackMouse(UINT Msg, LPARAM LParam);
    // AutoFocus: the pointer entering the combo gives it the focus.
    void FocusOnMouseEnter();
    QWidget *FOverlay = nullptr;
    bool FMouseInControl = false;
    bool FButtonHover = false;
    bool FAutoComplete = true;
};
