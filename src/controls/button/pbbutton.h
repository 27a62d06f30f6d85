#pragma once

// TPbButton: the push button of every window.
//
// A self-painting windowed control: one of six face styles, a hot-track
// colour while the mouse is over it (optionally fading back in 8 steps of
// 30 ms), a glyph strip of up to four images (normal, disabled, pressed, hot),
// an optional popup menu, and the Default (Enter) / Cancel (Escape) roles on
// its form. A click runs OnClick, then hands ModalResult (when not 0) to the
// parent form, then opens the popup menu (when set).
//
// Inherited and used as they are: Caption (writing repaints), Color, Font,
// Enabled (SetEnabled also releases a press), Visible, Hint, ShowHint,
// PopupMenu, TabStop, TabOrder, SetBounds/Left/Top/Width/Height, OnClick,
// OnMouseEnter, OnKeyDown/OnKeyPress/OnKeyUp, OnMouseDown/Move/Up, OnEnter/OnExit.
//
// A mouse press clicks only when it is released over the button: dragging off
// the button before releasing cancels the press.
//
// Given an action (SetAction) of an action list with an image list, a button
// without a glyph takes the action's image as its one glyph.

#include "controls/button/pbbuttons.h"

#include "platform/gfx/bitmap.h"
#include "platform/services/modal_result.h"
#include "platform/ui/wincontrol.h"

#include <memory>

class ITimerService;

class TPbButton : public TCustomControl
{
public:
    explicit TPbButton(TComponent *owner);
    ~TPbButton() override;

    // The caption as the face shows it at the button's size and font: cut at
    // its end where the button is too narrow (a button too narrow for even
    // one character shows that first character on its whole face).
    QString ShownCaption();

    // ---- published properties
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    // Reading always gives lcsCustom; setting any other style applies its scheme.
    TPbColorStyle ColorStyle() const { return FDummyStyle; }
    void SetColorStyle(TPbColorStyle value);
    TColor ColorWhenDown() const { return FColorWhenDown; }
    void SetColorWhenDown(TColor value) { FColorWhenDown = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    // The glyph strip (NumGlyphs images side by side). SetGlyph copies the
    // bitmap (null empties it) and sets NumGlyphs to width div height.
    const TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *value);
    TColor HotTrackColor() const { return FHotTrackColor; }
    void SetHotTrackColor(TColor value) { FHotTrackColor = value; }
    TFont *HotTrackFont() { return FHTFont.get(); }
    void SetHotTrackFont(const TFont &value) { FHTFont->Assign(value); }
    TPbButtonKind Kind() const { return FKind; }
    void SetKind(TPbButtonKind value);
    TPbButtonLayout Layout() const { return FLayout; }
    void SetLayout(TPbButtonLayout value);
    TColor LightColor() const { return FLightColor; }
    void SetLightColor(TColor value);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    bool SlowDecease() const { return FSlowDecease; }
    void SetSlowDecease(bool value);
    TPbButtonStyle Style() const { return FStyle; }
    void SetStyle(TPbButtonStyle value);
    bool UseHotTrackFont() const { return FUseHTFont; }
    void SetUseHotTrackFont(bool value) { FUseHTFont = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

    void SetEnabled(bool value) override;

    // Fired when the mouse leaves an enabled, visible button (OnMouseEnter,
    // inherited, when it enters one).
    TNotifyEvent OnMouseExit;

    // ---- state, for painting and for tests
    bool Down() const { return bDown; }
    bool CursorOnButton() const { return bCursorOnButton; }
    int HotTrackStep() const { return FHotTrackStep; }
    bool Fading() const { return FFade != nullptr; }

    // The fade's tick period and step count.
    static constexpr int FadeIntervalMs = 30;
    static constexpr int HotTrackSteps = 8;

protected:
    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Dispatch(TMessage &message) override;
    void EraseBackground(TCanvas &canvas) override;
    void ActionChange(TObject *sender, bool checkDefaults) override;

private:
    void CopyActionImage(const TImageList &images, int index);
    void FireClick();
    void FadeStep();
    void StartFade();
    void StopFade();
    bool ParentShowing() const;
    TCustomForm *FindOwnerForm() const;
    TPbFace FaceState();

    TAlignment FAlignment = taCenter;
    TColor FShadowColor = clGray;
    TColor FColorWhenDown = clNone;
    bool FEnabled = true;
    bool FFlat = false;
    bool FWordWrap = false;
    std::unique_ptr<TBitmap> FGlyph;
    TColor FHotTrackColor = clNone;
    std::unique_ptr<TFont> FHTFont;
    TPbButtonKind FKind = bkCustom;
    TPbButtonLayout FLayout = blGlyphLeft;
    TColor FLightColor = clWhite;
    TModalResult FModalResult = mrNone;
    int FNumGlyphs = 0;
    bool FUseHTFont = false;
    TPbColorStyle FDummyStyle = lcsCustom;
    TPbButtonStyle FStyle = bsNormal;
    bool FDefault = false;
    bool FCancel = false;
    bool FSlowDecease = false;
    bool bDown = false;
    bool bCursorOnButton = false;
    struct TFadeTicker;
    std::shared_ptr<TFadeTicker> FFade; // the running fade ticker; null while idle
    int FHotTrackStep = 0;
};
