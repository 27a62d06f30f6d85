#pragma once

// A flat push button that never takes the focus and paints itself: up to
// four glyphs, a caption, colour looks, a check style, groups of buttons
// of which one is down, and an optional drop-down part at the right.

#include "platform/gfx/bitmap.h"
#include "platform/ui/control.h"

enum class TLoomGridButtonStyle { tasButton, tasCheck };
using enum TLoomGridButtonStyle;
enum class TGridButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TLoomGridButton : public TGraphicControl
{
public:
    explicit TLoomGridButton(TComponent *AOwner);
    QString ClassName() const override { return QStringLiteral("TLoomGridButton"); }

    TBitmap *Glyph() { return &FGlyph; }
    // Also makes the grey disabled glyph when none is set.
    void SetGlyph(const TBitmap &Value);
    TBitmap *GlyphDisabled() { return &FGlyphDisabled; }
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; Invalidate(); }
    TColor ColorTo() const { return FColorTo; }
    TColor ColorHot() const { return FColorHot; }
    TColor ColorDown() const { return FColorDown; }
    TColor ColorChecked() const { return FColorChecked; }
    TColor BorderDownColor() const { return FBorderDownColor; }
    TColor BorderHotColor() const { return FBorderHotColor; }
    bool Rounded() const { return FRounded; }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &v) { FCaption = v; Invalidate(); }
    int Margin() const { return FMargin; }
    void SetMargin(int v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v) { FGroupIndex = v; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v);
    TLoomGridButtonStyle Style() const { return FStyle; }
    void SetStyle(TLoomGridButtonStyle v) { FStyle = v; Invalidate(); }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    // 0 to 6 set the colour presets; other values are only stored.
    int Look() const { return FLook; }
    void SetLook(int Value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool v) { FDropDownButton = v; Invalidate(); }
    TGridButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }
    TNotifyEvent OnDropDown;

    // A button of the same group went down: this one comes up.
    void GroupPressed(TLoomGridButton *Sender);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    void TellGroup();
    void FillFace(TCanvas &C, const TRect &R, TColor From, TColor To, TColor Border);

    TBitmap FGlyph, FGlyphDisabled;
    TColor FColor = clBtnFace, FColorTo = clNone, FColorHot = TColor(0xCAC7C7), FColorHotTo = clNone;
    TColor FColorDown = TColor(0xD8D3D2), FColorDownTo = clNone, FColorChecked = TColor(0x808080),
           FColorCheckedTo = clNone;
    TColor FBorderColor = clNone, FBorderDownColor = clNone, FBorderHotColor = clNone;
    bool FFlat = true, FRounded = false, FShowCaption = true;
    QString FCaption;
    int FSpacing = 4, FMargin = -1, FGroupIndex = 0, FLook = 0;
    bool FDown = false, FAllowAllUp = false, FDropDownButton = false;
    TLoomGridButtonStyle FStyle = tasButton;
    TGridButtonState FState = TGridButtonState::bsUp;
    bool FMouseInControl = false, FDragging = false;
};
