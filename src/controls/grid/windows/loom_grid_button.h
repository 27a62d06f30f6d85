#pragma once

// A flat push button that never takes the focus and paints itself: up to
// four glyphs, a caption, colour looks, a check style, groups of buttons
// of which one is down, and an optional drop-down part at the right.

#include "platform/gfx/bitmap.h"
#include "platform/ui/action.h"
#include "platform/ui/control.h"

#include <memory>

enum class TLoomGridButtonStyle { tasButton, tasCheck };
using enum TLoomGridButtonStyle;
enum class TGridButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
// Where the glyph stands against the caption.
enum class TGridButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TLoomGridButtonActionLink;

// Where glyph and caption go in a button's content rectangle. Margin -1
// centres, Spacing -1 spreads (see TLoomGridButton's Margin and Spacing).
struct TGridButtonPlacement
{
    TPoint Glyph;
    TRect Caption;
};
TGridButtonPlacement PlaceGlyphAndCaption(const TRect &Client, TPoint GlyphSize, TPoint CaptionSize,
                                          TGridButtonLayout Layout, int Margin, int Spacing, bool RightToLeft);

class TLoomGridButton : public TGraphicControl
{
public:
    explicit TLoomGridButton(TComponent *AOwner);
    ~TLoomGridButton() override;
    QString ClassName() const override { return QStringLiteral("TLoomGridButton"); }

    TBitmap *Glyph() { return &FGlyph; }
    // Also makes the grey disabled glyph when none is set, and the shade.
    void SetGlyph(const TBitmap &Value);
    TBitmap *GlyphDisabled() { return &FGlyphDisabled; }
    TBitmap *GlyphHot() { return &FGlyphHot; }
    void SetGlyphHot(const TBitmap &Value) { FGlyphHot.Assign(Value); }
    TBitmap *GlyphDown() { return &FGlyphDown; }
    void SetGlyphDown(const TBitmap &Value) { FGlyphDown.Assign(Value); }
    void SetGlyphDisabled(const TBitmap &Value) { FGlyphDisabled.Assign(Value); }
    // The grey silhouette drawn under the glyph of a hot button.
    const TBitmap &GlyphShade() const { return FGlyphShade; }
    bool Shaded() const { return FShaded; }
    void SetShaded(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v) { FFlat = v; Invalidate(); }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool v) { FShowCaption = v; Invalidate(); }
    TGridButtonLayout Layout() const { return FLayout; }
    void SetLayout(TGridButtonLayout v) { FLayout = v; Invalidate(); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v) { FSpacing = v; Invalidate(); }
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
    // The menu the drop-down part shows under the button; forgotten when it
    // is destroyed.
    TPopupMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu *Value);
    TGridButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }
    TNotifyEvent OnDropDown;

    // A button of the same group went down: this one comes up.
    void GroupPressed(TLoomGridButton *Sender);

    // The action the button follows (caption, checked state, group index);
    // null for none. The action must outlive the link or be unlinked.
    TAction *Action() const;
    void SetAction(TAction *Value);
    // Where glyph and caption were placed by the last paint.
    const TGridButtonPlacement &LastPlacement() const { return FPlacement; }
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;

private:
    void TellGroup();
    void BuildShade();
    void FillFace(TCanvas &C, const TRect &R, TColor From, TColor To, TColor Border);

    TBitmap FGlyph, FGlyphDisabled, FGlyphHot, FGlyphDown, FGlyphShade;
    bool FShaded = true;
    TGridButtonLayout FLayout = TGridButtonLayout::blGlyphLeft;
    TGridButtonPlacement FPlacement;
    std::unique_ptr<TLoomGridButtonActionLink> FActionLink;
    TColor FColor = clBtnFace, FColorTo = clNone, FColorHot = TColor(0xCAC7C7), FColorHotTo = clNone;
    TColor FColorDown = TColor(0xD8D3D2), FColorDownTo = clNone, FColorChecked = TColor(0x808080),
           FColorCheckedTo = clNone;
    TColor FBorderColor = clNone, FBorderDownColor = clNone, FBorderHotColor = clNone;
    bool FFlat = true, FRounded = false, FShowCaption = true;
    QString FCaption;
    int FSpacing = 4, FMargin = -1, FGroupIndex = 0, FLook = 0;
    bool FDown = false, FAllowAllUp = false, FDropDownButton = false;
    TPopupMenu *FDropDownMenu = nullptr;
    TLoomGridButtonStyle FStyle = tasButton;
    TGridButtonState FState = TGridButtonState::bsUp;
    bool FMouseInControl = false, FDragging = false;
    friend class TLoomGridButtonActionLink;
};

// Connects a grid button to an action: the caption is linked while the
// action's caption equals the button's; the checked state while the button
// has a group index, AllowAllUp is set and the action's checked state
// equals Down; the group index while it equals the action's. A linked change
// of the action sets the button's caption, Down or GroupIndex.
class TLoomGridButtonActionLink : public TActionLink
{
public:
    explicit TLoomGridButtonActionLink(TLoomGridButton *Client) { AssignClient(Client); }
    void AssignClient(TLoomGridButton *Client) { FClient = Client; }
    bool IsCaptionLinked() const override;
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetCaption(const QString &Value) override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(int Value) override;

private:
    TLoomGridButton *FClient = nullptr;
};
