/*
 * Paints a tool button in one of seven colour looks and runs its push, check and group behaviour.
 * The mouse handlers move FState between up, down and exclusive while FDragging marks a press in
 * progress; FDown is the lasting state, which SetDown changes under the group's rules before
 * telling the siblings. Paint first brings FState in line with Enabled and FDown, then draws face,
 * frame, glyph and caption, the last two placed by PlaceGlyphAndCaption. The action link passes on
 * an action's caption, checked state and group index only while button and action still agree.
 */
#include "controls/grid/windows/loom_grid_button.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

#include <QCursor>
#include <QWidget>

#include <array>
#include <cmath>

namespace {

// The colours SetLook copies into the button. Each face colour is paired with the colour its
// gradient runs to; clNone as the second gives a plain fill, and clNone as a border gives no
// border.
struct TLookRow
{
    TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown, BorderHot;
    bool Rounded;
};

constexpr TColor N = clNone;
// Looks 3 and 4 take look 2's colours past their face.
constexpr std::array<TLookRow, 7> Looks{{
    {TColor(0xEDF1F1), TColor(0xDFEBEB), TColor(0xFAFCFC), TColor(0xE5ECED), TColor(0xE0E6E7), TColor(0xD8E0E1),
     TColor(0xFFFFFF), N, TColor(0xAF987A), TColor(0xC3CECE), true},
    {clBtnFace, N, TColor(0xEED2C1), N, TColor(0xE2B598), N, TColor(0xE8E6E1), N, TColor(0xC56A31), TColor(0xC56A31),
     false},
    {TColor(0xFDEADA), TColor(0xE4AE88), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
     TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000), false},
    {TColor(0xCFF0EA), TColor(0x8CC0B1), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
     TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000), false},
    {TColor(0xECE2E1), TColor(0xB39698), TColor(0xCCF4FF), TColor(0x91D0FF), TColor(0x4E91FE), TColor(0x8ED3FF),
     TColor(0x8ED3FF), TColor(0x55ADFF), TColor(0x000000), TColor(0x000000), false},
    {clBtnFace, N, clBtnFace, N, TColor(0xD8D3D2), N, TColor(0xCAC7C7), N, N, N, false},
    {TColor(0xCAFFFF), TColor(0xA6FFFF), TColor(0xA8F0FD), TColor(0x7CE9FC), TColor(0x4DE0FB), TColor(0x7AE9FC),
     TColor(0xB5E6F2), TColor(0x9CDDED), TColor(0x808080), TColor(0x808080), false},
}};

} // namespace

TLoomGridButton::TLoomGridButton(TComponent *AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 23, 22);
    // MouseUp clicks itself (only for a press released on the button): the
    // layer's own click on the release would tell every click twice.
    FControlStyle >> csClickEvents;
}

TLoomGridButton::~TLoomGridButton() = default;

// Asks the menu to report its own destruction, which Notification needs to clear the pointer
// before MouseDown could use it again.
void TLoomGridButton::SetDropDownMenu(TPopupMenu *Value)
{
    FDropDownMenu = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TLoomGridButton::Notification(TComponent *AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
}

// SetShaded builds no shade while the component is loading, since the glyph may still be to come;
// it is made up for here.
void TLoomGridButton::Loaded()
{
    TGraphicControl::Loaded();
    if (FShaded)
        BuildShade();
}

void TLoomGridButton::SetShaded(bool Value)
{
    FShaded = Value;
    if (Value && !HasState(csLoading))
        BuildShade();
    Invalidate();
}

// Makes the shadow that Paint draws under a raised glyph. It must be rebuilt whenever FGlyph
// changes, as SetGlyph does. Without a glyph the shade is emptied, and Paint then skips it.
void TLoomGridButton::BuildShade()
{
    // Every glyph pixel that is not the glyph's transparent colour (its
    // bottom-left pixel) becomes grey 0x808080; the rest is left out.
    if (FGlyph.Empty()) {
        FGlyphShade.SetSize(0, 0);
        return;
    }
    const QImage glyph = FGlyph.ToImage().convertToFormat(QImage::Format_RGB32);
    // The mask drops the alpha byte, so pixels are compared by their red, green and blue alone.
    const QRgb key = glyph.pixel(0, glyph.height() - 1) & 0xFFFFFF;
    const QRgb grey = qRgb(0x80, 0x80, 0x80);
    // The left-out pixels take a colour that no shade pixel has.
    const QRgb hole = qRgb(0xFF, 0x00, 0xFF);
    QImage shade(glyph.size(), QImage::Format_RGB32);
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            shade.setPixel(x, y, (glyph.pixel(x, y) & 0xFFFFFF) == key ? hole : grey);
    FGlyphShade.LoadFromImage(shade);
    // Magenta has equal red and blue parts, so the value is the same in the red-first order of
    // QRgb and the blue-first order of TColor.
    FGlyphShade.SetTransparentColor(TColor(0xFF00FF));
    FGlyphShade.SetTransparent(true);
}

void TLoomGridButton::SetGlyph(const TBitmap &Value)
{
    FGlyph.Assign(Value);
    // Runs only while there is no disabled glyph, so one that is already set is kept. Black
    // becomes 0 / 2 + 96 = 96 and white 255 / 2 + 96 = 223, which keeps the copy in the middle
    // greys. Equal colours give equal greys, so the background still matches the bottom-left
    // pixel, by which Paint leaves it out.
    if (FGlyphDisabled.Empty() && !FGlyph.Empty()) {
        // A grey copy: each pixel becomes its mean halved, lifted by 96.
        QImage img = FGlyph.ToImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int g = ((qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3) / 2 + 96;
                line[x] = qRgb(g, g, g);
            }
        }
        FGlyphDisabled.LoadFromImage(img);
    }
    // A new glyph needs its own shade: the old one would show the former
    // glyph's outline under the new one.
    if (FShaded)
        BuildShade();
    Invalidate();
}

// A margin of -1 asks PlaceGlyphAndCaption to work the margin out; anything lower is ignored.
void TLoomGridButton::SetMargin(int v)
{
    if (v >= -1) {
        FMargin = v;
        Invalidate();
    }
}

// A value outside 0 to 6 is remembered in FLook but leaves the present colours as they are. A
// valid one overwrites the single colours, so colours set by hand must be set after the look. It
// also makes the button flat and removes the border at rest.
void TLoomGridButton::SetLook(int Value)
{
    FLook = Value;
    if (Value < 0 || Value > 6)
        return;
    const TLookRow &l = Looks[size_t(Value)];
    FColor = l.Color;
    FColorTo = l.ColorTo;
    FColorHot = l.Hot;
    FColorHotTo = l.HotTo;
    FColorDown = l.Down;
    FColorDownTo = l.DownTo;
    FColorChecked = l.Checked;
    FColorCheckedTo = l.CheckedTo;
    FBorderDownColor = l.BorderDown;
    FBorderHotColor = l.BorderHot;
    FRounded = l.Rounded;
    FBorderColor = clNone;
    FFlat = true;
    Invalidate();
}

// The buttons of a group share this setting. GroupPressed writes the field directly instead of
// calling this setter, so the message does not bounce between the siblings.
void TLoomGridButton::SetAllowAllUp(bool v)
{
    if (v != FAllowAllUp) {
        FAllowAllUp = v;
        TellGroup();
    }
}

// A button that has neither a group nor the check style cannot stay down. A check button takes any
// value and leaves its siblings alone. In a group, a button that is down can be raised through
// here only with FAllowAllUp, so without it a second click on the pressed button changes nothing.
void TLoomGridButton::SetDown(bool Value)
{
    if (FGroupIndex == 0 && FStyle != tasCheck)
        Value = false;
    if (FStyle == tasCheck) {
        FDown = Value;
        Invalidate();
        return;
    }
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    // FDown must be set before TellGroup, because GroupPressed reads it from the sender to decide
    // whether to come up.
    FDown = Value;
    if (Value) {
        FState = TGridButtonState::bsExclusive;
        Invalidate();
        TellGroup();
    } else {
        FState = TGridButtonState::bsUp;
        Invalidate();
    }
}

// A group is made of the buttons with the same non-zero index under the same parent; equal indexes
// under different parents do not affect each other.
void TLoomGridButton::TellGroup()
{
    if (FGroupIndex == 0 || !Parent())
        return;
    TWinControl *p = Parent();
    for (int i = 0; i < p->ControlCount(); ++i)
        if (auto *b = dynamic_cast<TLoomGridButton *>(p->Controls(i)); b && b != this && b->FGroupIndex == FGroupIndex)
            b->GroupPressed(this);
}

// Called by a sibling through TellGroup. FDown is cleared directly because SetDown would refuse to
// raise the button when FAllowAllUp is false. The button's action is unchecked as well, so that
// the two do not drift apart. When the sender is not down, only its FAllowAllUp is taken over.
void TLoomGridButton::GroupPressed(TLoomGridButton *Sender)
{
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = TGridButtonState::bsUp;
        if (TAction *a = Action())
            a->SetChecked(false);
        Invalidate();
    }
    FAllowAllUp = Sender->FAllowAllUp;
}

TAction *TLoomGridButton::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// The link is created on the first action and reused for later ones; a null action destroys it,
// after which Action returns null.
void TLoomGridButton::SetAction(TAction *Value)
{
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TLoomGridButtonActionLink>(this);
    FActionLink->SetAction(Value);
}

// A button given a caption of its own no longer matches the action, so SetCaption leaves that
// caption alone.
bool TLoomGridButtonActionLink::IsCaptionLinked() const
{
    return Action() && FClient && FClient->Caption() == Action()->Caption();
}

// Besides matching states this needs a group with FAllowAllUp: without a group SetDown turns true
// into false for a plain button, and without FAllowAllUp it refuses to raise one, so the button
// could not follow the action.
bool TLoomGridButtonActionLink::IsCheckedLinked() const
{
    return Action() && FClient && FClient->GroupIndex() != 0 && FClient->AllowAllUp()
           && FClient->Down() == Action()->Checked();
}

bool TLoomGridButtonActionLink::IsGroupIndexLinked() const
{
    return Action() && FClient && FClient->GroupIndex() == Action()->GroupIndex();
}

void TLoomGridButtonActionLink::SetCaption(const QString &Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TLoomGridButtonActionLink::SetChecked(bool Value)
{
    if (IsCheckedLinked())
        FClient->SetDown(Value);
}

void TLoomGridButtonActionLink::SetGroupIndex(int Value)
{
    if (IsGroupIndexLinked())
        FClient->SetGroupIndex(Value);
}

// Works along one axis, across for left and right layouts and down for top and bottom, and centres
// both parts on the other axis. A Margin or Spacing of -1 is worked out from the free room. A 16
// by 16 glyph without caption in a 23 by 22 client area gets Margin (23 - 16 + 1) / 2 = 4 and
// cross offset (22 - 16 + 1) / 2 = 3, so it lands at (4, 3).
TGridButtonPlacement PlaceGlyphAndCaption(const TRect &Client, TPoint GlyphSize, TPoint CaptionSize,
                                          TGridButtonLayout Layout, int Margin, int Spacing, bool RightToLeft)
{
    using enum TGridButtonLayout;
    if (RightToLeft && Layout == blGlyphLeft)
        Layout = blGlyphRight;
    else if (RightToLeft && Layout == blGlyphRight)
        Layout = blGlyphLeft;
    // With only one part there is nothing to keep apart; a spacing left at -1 would be worked out
    // as a gap and push a lone glyph off centre.
    if (GlyphSize.X == 0 || GlyphSize.Y == 0 || CaptionSize.X == 0 || CaptionSize.Y == 0)
        Spacing = 0;
    const bool across = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int room = across ? Client.Width() : Client.Height();
    const int glyph = across ? GlyphSize.X : GlyphSize.Y;
    const int caption = across ? CaptionSize.X : CaptionSize.Y;
    if (Margin == -1 && Spacing == -1) {
        // Margin, glyph, spacing and caption spread evenly.
        const int third = (room - glyph - caption) / 3;
        // With room 100, glyph 16 and caption 30 the third is 54 / 3 = 18: the glyph starts at 18,
        // the caption at 52, and 18 pixels remain after it.
        Margin = third;
        Spacing = third;
    } else if (Margin == -1) {
        // Glyph, spacing and caption centred together.
        Margin = (room - (glyph + Spacing + caption) + 1) / 2;
    } else if (Spacing == -1) {
        // The caption centred in the room after the glyph.
        Spacing = (room - (Margin + glyph) - caption + 1) / 2;
    }
    int glyphAt = 0, captionAt = 0;
    // For right and bottom the margin is counted from the far edge and the caption comes before
    // the glyph: with room 100, margin 4, glyph 16, spacing 4 and caption 30 the glyph starts at
    // 80 and the caption at 46.
    if (Layout == blGlyphLeft || Layout == blGlyphTop) {
        glyphAt = Margin;
        captionAt = glyphAt + glyph + Spacing;
    } else {
        glyphAt = room - Margin - glyph;
        captionAt = glyphAt - Spacing - caption;
    }
    const int glyphCross = ((across ? Client.Height() : Client.Width()) - (across ? GlyphSize.Y : GlyphSize.X) + 1) / 2;
    const int captionCross =
        ((across ? Client.Height() : Client.Width()) - (across ? CaptionSize.Y : CaptionSize.X) + 1) / 2;
    TGridButtonPlacement out;
    if (across) {
        out.Glyph = TPoint(Client.Left + glyphAt, Client.Top + glyphCross);
        out.Caption = TRect(Client.Left + captionAt, Client.Top + captionCross, Client.Left + captionAt + CaptionSize.X,
                            Client.Top + captionCross + CaptionSize.Y);
    } else {
        out.Glyph = TPoint(Client.Left + glyphCross, Client.Top + glyphAt);
        out.Caption = TRect(Client.Left + captionCross, Client.Top + captionAt, Client.Left + captionCross + CaptionSize.X,
                            Client.Top + captionAt + CaptionSize.Y);
    }
    return out;
}

void TLoomGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The last 12 pixels are the arrow's strip, the same width Paint takes off the content. A
    // press there returns before FDragging is set, so its release does not click. OnDropDown runs
    // before the menu is read, so a handler can still fill or set it.
    if (FDropDownButton && X >= Width() - 12) {
        FState = TGridButtonState::bsUp;
        if (OnDropDown)
            OnDropDown(this);
        if (FDropDownMenu) {
            const TPoint at = ClientToScreen(TPoint(0, Height()));
            FDropDownMenu->Popup(at.X, at.Y);
        }
        return;
    }
    // A group button that is already down keeps its exclusive state during the press.
    if (!FDown || FStyle == tasCheck) {
        FState = TGridButtonState::bsDown;
        Invalidate();
    }
    FDragging = true;
}

// While pressed, the button looks down only with the pointer over it. One that is already down
// keeps its look wherever the pointer goes.
void TLoomGridButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const bool inside = ClientRect().Contains(TPoint(X, Y));
    TGridButtonState s = inside ? TGridButtonState::bsDown : TGridButtonState::bsUp;
    if (FDown)
        s = FStyle == tasCheck ? TGridButtonState::bsDown : TGridButtonState::bsExclusive;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

// Ends a press begun in MouseDown; a release without one is ignored. The state is settled before
// Click, so a handler reads the new Down value.
void TLoomGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = ClientRect().Contains(TPoint(X, Y));
    // Without a group the button springs back up, and only the check style toggles, when released
    // inside. In a group SetDown decides; a release outside just restores the exclusive state of a
    // button that is down.
    if (FGroupIndex == 0) {
        FState = TGridButtonState::bsUp;
        if (FStyle == tasCheck && inside)
            SetDown(!FDown);
        Invalidate();
    } else if (inside) {
        SetDown(!FDown);
    } else if (FDown) {
        FState = TGridButtonState::bsExclusive;
        Invalidate();
    }
    if (inside)
        Click();
}

void TLoomGridButton::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        // While the mouse is captured, a button is being pressed somewhere, and this one should
        // not light up as the pointer passes over it.
        if (Enabled() && !MouseCapture()) {
            FMouseInControl = true;
            Invalidate();
        }
        break;
    case CM_MOUSELEAVE:
        // The button stays hot during its own press even when the pointer leaves.
        if (!FDragging) {
            FMouseInControl = false;
            Invalidate();
        }
        break;
    // Enabling or disabling does not move the mouse, so no enter or leave message need follow; the
    // cursor's position is asked for instead.
    case CM_ENABLEDCHANGED: {
        // Hot only while enabled with the mouse over the button.
        const TPoint at = ScreenToClient(TPoint(QCursor::pos().x(), QCursor::pos().y()));
        FMouseInControl = Enabled() && ClientRect().Contains(at);
        Invalidate();
        break;
    }
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        // The "&" letter of the caption clicks the button, as a push
        // button's does.
        if (FShowCaption && IsAccel(Message.WParam, FCaption) && Visible() && Enabled() && Handle() && Handle()->isVisible()) {
            // The result of 1 and the early return mark the character as used, so it is not passed
            // on to the inherited handling.
            Click();
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

// Fills R with one colour, or with a gradient when To is not clNone, and then draws the border
// over the edge. The border comes last because the fill would cover it.
void TLoomGridButton::FillFace(TCanvas &C, const TRect &R, TColor From, TColor To, TColor Border)
{
    C.Brush()->SetStyle(bsSolid);
    if (To == clNone) {
        C.Brush()->SetColor(From);
        C.FillRect(R);
    } else {
        // Sixteen bands from top to bottom.
        const TColor a = ColorToRGB(From), b = ColorToRGB(To);
        const int h = R.Height();
        // Each band ends where the next begins, so rounding leaves no gaps: at height 20, band 2
        // covers 2 to 3 and band 3 covers 3 to 5. The last band is mixed at 15/16, so a part
        // running from 0 to 160 ends at 150.
        for (int i = 0; i < 16; ++i) {
            auto mix = [&](int ca, int cb) { return int(std::lround(ca + i * (cb - ca) / 16.0)); };
            C.Brush()->SetColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                    mix(GetBValue(a), GetBValue(b))));
            C.FillRect(TRect(R.Left, R.Top + i * h / 16, R.Right, R.Top + (i + 1) * h / 16));
        }
    }
    if (Border != clNone) {
        C.Brush()->SetStyle(bsClear);
        C.Pen()->SetColor(Border);
        if (FRounded)
            C.RoundRect(R.Left, R.Top, R.Right, R.Bottom, 8, 8);
        else
            C.Rectangle(R);
    }
}

void TLoomGridButton::Paint()
{
    TCanvas &C = *Canvas();
    // Enabling and disabling do not touch FState themselves; it is corrected here at the next
    // paint. Disabling also drops a press in progress, and enabling again returns a group button
    // that is down to its exclusive state.
    if (!Enabled()) {
        FState = TGridButtonState::bsDisabled;
        FDragging = false;
    } else if (FState == TGridButtonState::bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? TGridButtonState::bsExclusive : TGridButtonState::bsUp;
    }
    if (FStyle == tasCheck && FDown)
        FState = TGridButtonState::bsDown;
    TRect R = ClientRect();
    if (FBorderDownColor == clNone || FRounded)
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    const bool hot = FMouseInControl && Enabled();
    const bool checkDown = FStyle == tasCheck && FDown;
    if (!hot) {
        if (checkDown || FState == TGridButtonState::bsExclusive)
            FillFace(C, R, FColorChecked, FColorCheckedTo, FBorderDownColor);
        else
            FillFace(C, R, FColor, FColorTo, FDown ? FBorderDownColor : FBorderColor);
    } else if (FState == TGridButtonState::bsDown) {
        FillFace(C, R, FColorDown, FColorDownTo, FBorderDownColor);
    } else if (checkDown) {
        FillFace(C, R, FColorChecked, FColorCheckedTo, FBorderDownColor);
    } else {
        FillFace(C, R, FColorHot, FColorHotTo, FBorderHotColor);
    }
    // An exclusive button counts as down but not as pressed, which matters below for the choice of
    // glyph and for the rising one.
    const bool pressed = FState == TGridButtonState::bsDown;
    const bool down = pressed || FState == TGridButtonState::bsExclusive;
    if (!FFlat) {
        // The classic push-button frame, pushed while down.
        TRect f = ClientRect();
        DrawFrameControl(C, f, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    }
    // Content offset: a pushed classic button's content sinks by a pixel;
    // a flat, hot, shaded glyph rises over its shadow.
    TPoint offset(0, 0);
    if (down) {
        // The classic frame has just been drawn over the face, so the checked colours are filled
        // in again, one pixel wider on each side.
        if (FState == TGridButtonState::bsExclusive && (!FFlat || !hot))
            FillFace(C, TRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1), FColorChecked, FColorCheckedTo,
                     clNone);
        if (!FFlat)
            offset = TPoint(1, 1);
    }
    const bool rises = FFlat && hot && FShaded && Enabled() && !pressed;
    if (rises)
        offset = TPoint(-1, -1);

    TRect content = ClientRect();
    // The arrow is centred in its strip: with a width of 23 the strip starts at 11 and the
    // triangle spans 15 to 19. Narrowing the content keeps glyph and caption out of the strip.
    if (FDropDownButton) {
        const int x = content.Right - 8, y = content.Height() / 2;
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Font()->Color());
        C.Pen()->SetColor(Font()->Color());
        C.Polygon({TPoint(x, y - 1), TPoint(x + 4, y - 1), TPoint(x + 2, y + 1)});
        content.Right -= 12;
    }

    // The glyph of the state, when it has one.
    const TBitmap *glyph = &FGlyph;
    if (hot && !HasState(csDesigning) && !down && !FGlyphHot.Empty())
        glyph = &FGlyphHot;
    else if (down && !FGlyphDown.Empty())
        glyph = &FGlyphDown;
    else if (!Enabled() && !FGlyphDisabled.Empty())
        glyph = &FGlyphDisabled;
    // An empty glyph counts as size zero, which makes PlaceGlyphAndCaption drop the spacing and
    // the drawing below skip it.
    const TPoint gs = glyph->Empty() ? TPoint(0, 0) : TPoint(glyph->Width(), glyph->Height());
    C.Font()->Assign(*Font());
    const bool caption = FShowCaption && !FCaption.isEmpty();
    const TPoint cs = caption ? TPoint(C.TextWidth(FCaption), C.TextHeight(FCaption)) : TPoint(0, 0);
    FPlacement = PlaceGlyphAndCaption(content, gs, cs, FLayout, FMargin, FSpacing, false);
    FPlacement.Glyph.X += offset.X;
    FPlacement.Glyph.Y += offset.Y;
    OffsetRect(FPlacement.Caption, offset.X, offset.Y);

    if (gs.X > 0) {
        // The glyph has already moved up and left by one, so adding 2 puts the shade one pixel
        // below and right of the resting place: a glyph resting at 4 is drawn at 3 and its shade
        // at 5.
        if (rises && !FGlyphShade.Empty())
            C.Draw(FPlacement.Glyph.X + 2, FPlacement.Glyph.Y + 2, FGlyphShade);
        // Glyphs are drawn without their transparent colour (the bottom-left
        // pixel), so the face and the shade show around them.
        TBitmap drawn;
        // The transparency is set on a copy, so the button's stored glyph keeps its own setting.
        drawn.Assign(*glyph);
        drawn.SetTransparent(true);
        C.Draw(FPlacement.Glyph.X, FPlacement.Glyph.Y, drawn);
    }
    if (caption) {
        // Only the glyph rises: the caption stays in its place.
        TRect tr = FPlacement.Caption;
        if (rises)
            OffsetRect(tr, 1, 1);
        C.Brush()->SetStyle(bsClear);
        // The highlight copy is drawn first and the shadow-coloured text over it, for an engraved
        // look. The font takes its own colour again from the Assign in the next paint.
        if (!Enabled()) {
            C.Font()->SetColor(clBtnHighlight);
            TRect s = tr;
            OffsetRect(s, 1, 1);
            C.DrawText(FCaption, s, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            C.Font()->SetColor(clBtnShadow);
        }
        C.DrawText(FCaption, tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}
