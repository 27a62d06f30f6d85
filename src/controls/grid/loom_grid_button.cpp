/*
 * Implements a button that paints its own face, glyph, caption and drop-down arrow, in colours
 * that can come from a table of seven looks. The mouse handlers share FState and FDragging: a
 * press arms the button, moves follow the pointer, and a release toggles FDown through SetDown
 * before raising Click. SetDown has TellGroup call GroupPressed on the siblings with the same
 * group index, which keeps one button of a group down. Paint does more than read this state: it
 * first brings FState into line with Enabled and the check style, then picks the colours for
 * FillFace.
 */
#include "controls/grid/loom_grid_button.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/messages.h"
#include "platform/ui/wincontrol.h"

#include <array>
#include <cmath>

namespace {

// One look. Each colour and its To partner are the two ends of a vertical gradient; clNone as the
// To colour gives a plain fill, and as a border colour no border.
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
}

void TLoomGridButton::SetGlyph(const TBitmap &Value)
{
    FGlyph.Assign(Value);
    if (FGlyphDisabled.Empty() && !FGlyph.Empty()) {
        // A grey copy: each pixel becomes its mean halved, lifted by 96.
        QImage img = FGlyph.ToImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // The result stays within 96 to 223: black gives 0 / 2 + 96 = 96, white gives 255
                // / 2 + 96 = 223.
                const int g = ((qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3) / 2 + 96;
                line[x] = qRgb(g, g, g);
            }
        }
        FGlyphDisabled.LoadFromImage(img);
    }
    Invalidate();
}

void TLoomGridButton::SetMargin(int v)
{
    // -1 centres the content and 0 or more is a distance from the left edge; smaller values are
    // ignored and the old margin stays.
    if (v >= -1) {
        FMargin = v;
        Invalidate();
    }
}

void TLoomGridButton::SetLook(int Value)
{
    FLook = Value;
    if (Value < 0 || Value > 6)
        return;
    // The range check above is what keeps this index inside the seven rows.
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

void TLoomGridButton::SetAllowAllUp(bool v)
{
    if (v != FAllowAllUp) {
        FAllowAllUp = v;
        // The siblings take over the flag in GroupPressed, which writes their field directly, so
        // the call does not come back here.
        TellGroup();
    }
}

void TLoomGridButton::SetDown(bool Value)
{
    // A plain button outside any group cannot stay down, so a request for down becomes a request
    // for up.
    if (FGroupIndex == 0 && FStyle != tasCheck)
        Value = false;
    // A check button toggles freely: neither its group nor AllowAllUp is consulted.
    if (FStyle == tasCheck) {
        FDown = Value;
        Invalidate();
        return;
    }
    // Without AllowAllUp a group button that is down refuses to come up by itself; it is released
    // when a sibling goes down and calls GroupPressed.
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = Value;
    if (Value) {
        FState = TGridButtonState::bsExclusive;
        Invalidate();
        // FDown must already be set here, because GroupPressed reads it from the sender to decide
        // whether to come up.
        TellGroup();
    } else {
        FState = TGridButtonState::bsUp;
        Invalidate();
    }
}

void TLoomGridButton::TellGroup()
{
    // Group index 0 means no group, and a group reaches only as far as the children of one parent.
    if (FGroupIndex == 0 || !Parent())
        return;
    TWinControl *p = Parent();
    for (int i = 0; i < p->ControlCount(); ++i)
        if (auto *b = dynamic_cast<TLoomGridButton *>(p->Controls(i)); b && b != this && b->FGroupIndex == FGroupIndex)
            b->GroupPressed(this);
}

void TLoomGridButton::GroupPressed(TLoomGridButton *Sender)
{
    // The sender may only be passing on a changed AllowAllUp while it is up itself, so both
    // buttons must be down before this one gives way.
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = TGridButtonState::bsUp;
        Invalidate();
    }
    FAllowAllUp = Sender->FAllowAllUp;
}

void TLoomGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The right 12 pixels belong to the arrow, the same width Paint takes off the content; at
    // width 23 that is X from 11 on. Returning before FDragging is set means the release neither
    // toggles the button nor raises Click.
    if (FDropDownButton && X >= Width() - 12) {
        FState = TGridButtonState::bsUp;
        if (OnDropDown)
            OnDropDown(this);
        return;
    }
    // A group button that is already down keeps its bsExclusive state through the press.
    if (!FDown || FStyle == tasCheck) {
        FState = TGridButtonState::bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TLoomGridButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const bool inside = ClientRect().Contains(TPoint(X, Y));
    TGridButtonState s = inside ? TGridButtonState::bsDown : TGridButtonState::bsUp;
    // A button that is down keeps its held state wherever the pointer goes; only one that is up
    // follows the pointer in and out.
    if (FDown)
        s = FStyle == tasCheck ? TGridButtonState::bsDown : TGridButtonState::bsExclusive;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TLoomGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = ClientRect().Contains(TPoint(X, Y));
    if (FGroupIndex == 0) {
        FState = TGridButtonState::bsUp;
        if (FStyle == tasCheck && inside)
            SetDown(!FDown);
        Invalidate();
    } else if (inside) {
        // For a down button without AllowAllUp this call changes nothing, so pressing it again
        // leaves it down but still raises Click.
        SetDown(!FDown);
    } else if (FDown) {
        FState = TGridButtonState::bsExclusive;
        Invalidate();
    }
    // Click comes after SetDown, so a handler reads the new Down value. A release outside raises
    // no click.
    if (inside)
        Click();
}

void TLoomGridButton::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        if (Enabled() && !MouseCapture()) {
            FMouseInControl = true;
            Invalidate();
        }
        break;
    case CM_MOUSELEAVE:
        // Leaving during a press is ignored, since Paint uses the pressed colours only while
        // FMouseInControl is set.
        if (!FDragging) {
            FMouseInControl = false;
            Invalidate();
        }
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

void TLoomGridButton::FillFace(TCanvas &C, const TRect &R, TColor From, TColor To, TColor Border)
{
    // The border code below leaves the brush clear, so the style has to be set again for each
    // fill.
    C.Brush()->SetStyle(bsSolid);
    if (To == clNone) {
        C.Brush()->SetColor(From);
        C.FillRect(R);
    } else {
        // Sixteen bands from top to bottom.
        const TColor a = ColorToRGB(From), b = ColorToRGB(To);
        const int h = R.Height();
        for (int i = 0; i < 16; ++i) {
            // Band i lies i/16 of the way to the end colour, so the last band stops at 15/16: from
            // 0 to 160 the bands run 0, 10, 20 up to 150.
            auto mix = [&](int ca, int cb) { return int(std::lround(ca + i * (cb - ca) / 16.0)); };
            C.Brush()->SetColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                    mix(GetBValue(a), GetBValue(b))));
            // Multiplying before dividing makes each band start where the previous one ended and
            // the last end at h. With h = 22 the first edges are 0, 1, 2, 4; below 16 pixels some
            // bands are empty.
            C.FillRect(TRect(R.Left, R.Top + i * h / 16, R.Right, R.Top + (i + 1) * h / 16));
        }
    }
    if (Border != clNone) {
        // A clear brush makes the shape an outline only; a solid one would paint over the face
        // just filled.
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
    // Disabling ends a running press as well. Once enabled again, a group button that was down
    // returns to bsExclusive and others to bsUp.
    if (!Enabled()) {
        FState = TGridButtonState::bsDisabled;
        FDragging = false;
    } else if (FState == TGridButtonState::bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? TGridButtonState::bsExclusive : TGridButtonState::bsUp;
    }
    if (FStyle == tasCheck && FDown)
        FState = TGridButtonState::bsDown;
    TRect R = ClientRect();
    // The face shrinks by one pixel on each side for rounded looks and for those without a down
    // border.
    if (FBorderDownColor == clNone || FRounded)
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    const bool hot = FMouseInControl && Enabled();
    const bool checkDown = FStyle == tasCheck && FDown;
    // Without the mouse over it, a pressed button that is not down shows its normal face. Under
    // the mouse, a group button held down shows the hot colours instead of the checked ones.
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
    TRect content = ClientRect();
    if (FDropDownButton) {
        const int x = content.Right - 8, y = content.Height() / 2;
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(Font()->Color());
        C.Pen()->SetColor(Font()->Color());
        // A triangle five pixels wide and three high pointing down; at width 23 it spans x 15 to
        // 19.
        C.Polygon({TPoint(x, y - 1), TPoint(x + 4, y - 1), TPoint(x + 2, y + 1)});
        content.Right -= 12;
    }
    // Glyph at the left (or centred when alone), caption after it.
    const TBitmap &glyph = !Enabled() && !FGlyphDisabled.Empty() ? FGlyphDisabled : FGlyph;
    const int gw = glyph.Empty() ? 0 : glyph.Width();
    const int gh = glyph.Empty() ? 0 : glyph.Height();
    // Assigned before measuring, so that TextWidth uses the button's font; it also resets the
    // colour a disabled caption left on the canvas.
    C.Font()->Assign(*Font());
    const int tw = FShowCaption && !FCaption.isEmpty() ? C.TextWidth(FCaption) : 0;
    // The gap counts only when there is both a glyph and a caption to separate.
    const int spacing = gw > 0 && tw > 0 ? FSpacing : 0;
    const int total = gw + spacing + tw;
    // With margin -1 the glyph, gap and caption are centred as one block: width 80 with 16 + 4 +
    // 30 gives (80 - 50 + 1) / 2 = 15. Content wider than the room can give a negative offset and
    // start left of it.
    int x = FMargin >= 0 ? content.Left + FMargin : content.Left + (content.Width() - total + 1) / 2;
    if (FState == TGridButtonState::bsDown || FState == TGridButtonState::bsExclusive)
        x += FFlat ? 0 : 1;
    if (gw > 0)
        C.Draw(x, (content.Height() - gh + 1) / 2, glyph);
    if (tw > 0) {
        TRect tr(x + gw + spacing, 0, x + gw + spacing + tw, content.Height());
        C.Brush()->SetStyle(bsClear);
        if (!Enabled()) {
            // The highlight copy, one pixel right and down, must come first so that the
            // shadow-coloured text drawn over it looks engraved.
            C.Font()->SetColor(clBtnHighlight);
            TRect s = tr;
            OffsetRect(s, 1, 1);
            C.DrawText(FCaption, s, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            C.Font()->SetColor(clBtnShadow);
        }
        C.DrawText(FCaption, tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
}
