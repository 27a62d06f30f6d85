/*
 * Draws the calculator keypad and turns mouse presses into button clicks. A fixed table supplies
 * the keys, and ArrangeButtons gives them rectangles by their index, which painting and hit
 * testing then share. The mouse handlers keep the hot and the pressed index, where -1 stands for
 * none, and a release on the pressed button reports its index through OnButtonClick. Inside a
 * drop-down the owner builds the keys and hands over the colours; a panel on its own builds its
 * keys once loaded and repaints itself when a colour changes.
 */
#include "controls/editors/calculator/calculator_keypad.h"

#include "controls/editors/dropdown/dropdown_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/ui/messages.h"

#include <algorithm>

// The rectangle and Special are not copied and stay as the target has them.
void TButtonItem::Assign(const TButtonItem &Source)
{
    Caption = Source.Caption;
    CaptionColor = Source.CaptionColor;
    Tag = Source.Tag;
    ImageIndex = Source.ImageIndex;
    Enabled = Source.Enabled;
    Name = Source.Name;
}

TButtonAppearance::TButtonAppearance()
{
    // Swaps red and blue, because the constants are written as RRGGBB and TColor keeps red in the
    // lowest byte: 0x5F919A becomes 0x9A915F.
    auto rgb = [](unsigned v) { return TColor(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF)); };
    FColors[Color] = rgb(0x5F919A);
    FColors[ColorTo] = rgb(0x70A1B0);
    FColors[ColorHot] = rgb(0x1C6F9F);
    FColors[ColorHotTo] = rgb(0x44C2D5);
    FColors[ColorDown] = rgb(0x082F4B);
    FColors[ColorDownTo] = rgb(0x14B5AD);
    FColors[ColorChecked] = AdjustColorComponents(rgb(0xE1F0F5), -10, -10, 0);
    FColors[ColorCheckedTo] = AdjustColorComponents(rgb(0xB2D2F9), -10, -10, 0);
    FColors[ColorDisabled] = AdjustColorComponents(rgb(0xFFFFFF), -5, -5, -5);
    FColors[ColorDisabledTo] = FColors[ColorDisabled];
    FColors[BorderColor] = FColors[BorderColorHot] = FColors[BorderColorDown] = 0;
    FColors[BorderColorChecked] = rgb(0x0000FF);
    FColors[TextColor] = 0;
    // Written directly as a TColor, without the swap, so this is a dark red.
    FColors[SpecialTextColor] = 0x80;
    FFont.SetSize(10);
    FFont.SetStyle(TFontStyles() << TFontStyle::fsBold);
}

void TButtonAppearance::Set(TColorSlot Slot, TColor Value)
{
    // An unchanged colour raises no OnChange, so setting the same style again causes no repaint.
    if (FColors[Slot] == Value)
        return;
    FColors[Slot] = Value;
    if (OnChange)
        OnChange(this);
}

void TButtonAppearance::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TButtonAppearance *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Going through Set raises OnChange once for each slot that differs. The shine and glow
    // colours and the font are copied after that, without a notification from here.
    for (int s = 0; s < SlotCount; ++s)
        Set(TColorSlot(s), src->FColors[s]);
    ShineColor = src->ShineColor;
    GlowColorHot = src->GlowColorHot;
    GlowColorDown = src->GlowColorDown;
    FFont.Assign(src->FFont);
}

namespace {

// The calculator keypad in creation order: caption, name, tag, special.
struct TKeyRow
{
    const char *Caption;
    const char *Name;
    int Tag;
    bool Special;
};
// The order is part of the layout: KeypadGrid and ArrangeButtons address these rows by index, so a
// key added or moved here needs the same change there. The tags are what the calculator's PressKey
// acts on.
constexpr TKeyRow KeypadKeys[] = {
    {"", "BTN_ON", 30, false},      {"Back", "BTN_BACK", 31, true}, {"CE", "BTN_CE", 32, true},
    {"C", "BTN_C", 16, true},       {"MC", "BTN_MC", 33, true},     {"MR", "BTN_MR", 34, true},
    {"MS", "BTN_MS", 35, true},     {"M+", "BTN_M+", 36, true},     {"0", "BTN_0", 0, false},
    {"1", "BTN_1", 1, false},       {"4", "BTN_4", 4, false},       {"7", "BTN_7", 7, false},
    {"8", "BTN_8", 8, false},       {"5", "BTN_5", 5, false},       {"2", "BTN_2", 2, false},
    {"+/-", "BTN_+/-", 14, false},  {".", "BTN_.", 15, false},      {"3", "BTN_3", 3, false},
    {"6", "BTN_6", 6, false},       {"9", "BTN_9", 9, false},       {"/", "BTN_/", 13, true},
    {"*", "BTN_*", 12, true},       {"-", "BTN_-", 11, true},       {"+", "BTN_+", 10, true},
    {"=", "BTN_=", 17, true},       {"1/x", "BTN_1/x", 38, false},  {"%", "BTN_%", 18, false},
    {"sqrt", "BTN_sqrt", 37, true},
};

// Rows 1 to 4 of the keypad, columns 0 to 5, by button index.
constexpr int KeypadGrid[4][6] = {
    {4, 11, 12, 19, 20, 27}, // MC 7 8 9 / sqrt
    {5, 10, 13, 18, 21, 26}, // MR 4 5 6 * %
    {6, 9, 14, 17, 22, 25},  // MS 1 2 3 - 1/x
    {7, 8, 15, 16, 23, 24},  // M+ 0 +/- . + =
};

} // namespace

TCustomButtonPanel::TCustomButtonPanel(TComponent *AOwner) : TCustomControl(AOwner)
{
    FButtonAppearance.OnChange = [this](TObject *) {
        // Inside a drop-down no repaint is needed here, as the owner sets the appearance each time
        // before the pop-up opens.
        if (!FLoomDropDown)
            Invalidate();
    };
    SetBounds(Left(), Top(), 230, 150);
}

void TCustomButtonPanel::SetButtons(const std::vector<TButtonItem> &Value)
{
    FButtons.clear();
    for (const TButtonItem &b : Value) {
        FButtons.emplace_back();
        FButtons.back().Assign(b);
    }
}

void TCustomButtonPanel::SetButtonPanelType(TButtonPanelType Value)
{
    if (Value == FButtonPanelType)
        return;
    FButtonPanelType = Value;
    ArrangeButtons();
}

void TCustomButtonPanel::SetImages(TImageList *Value)
{
    if (Value == FImages)
        return;
    FImages = Value;
    ArrangeButtons();
}

void TCustomButtonPanel::ResetButtons()
{
    // Must come first, because BuildButtons leaves a filled list alone. A custom panel ends up
    // empty.
    ClearButtons();
    BuildButtons();
}

void TCustomButtonPanel::BuildButtons()
{
    // Keeps a second call from doubling the keys, and leaves the buttons of a custom panel to its
    // user.
    if (!FButtons.empty() || FButtonPanelType == plCustom)
        return;
    for (const TKeyRow &k : KeypadKeys) {
        TButtonItem b;
        b.Caption = QString::fromLatin1(k.Caption);
        b.Name = QString::fromLatin1(k.Name);
        b.Tag = k.Tag;
        if (k.Special) {
            b.Special = true;
            b.CaptionColor = 0x80;
        }
        FButtons.push_back(b);
    }
    ArrangeButtons();
}

TRect TCustomButtonPanel::GetButtonsRect() const
{
    const TRect c = ClientRect();
    // The offsets are taken off on both sides, so an offset of 3 makes the area 6 narrower.
    return TRect(c.Left + FOffSetX, c.Top + FOffSetY, c.Right - FOffSetX, c.Bottom - FOffSetY);
}

void TCustomButtonPanel::ArrangeButtons()
{
    // KeypadGrid reaches up to the last row of the key table; with fewer buttons the indexes below
    // would run past the list.
    if (FButtonPanelType != plCalculator || FButtons.size() < std::size(KeypadKeys))
        return;
    const TRect r = GetButtonsRect();
    // Six columns and five rows share the area after the gaps are taken off. An area of 230 by 150
    // gives keys of 37 by 29; the division rounds down, so a few pixels may stay free at the right
    // and bottom.
    const int c = (r.Width() - 8) / 6;
    const int d = (r.Height() - 4) / 5;
    int col[6];
    col[0] = r.Left;
    // Neighbours overlap by one pixel to share a border line, while a gap of 4 sets off the first
    // column and the last two. With keys 37 wide the columns start at 0, 41, 77, 113, 154 and 190.
    for (int i = 1; i < 6; ++i)
        col[i] = col[i - 1] + (i == 1 || i == 4 ? c + 4 : c - 1);
    int row[5];
    row[0] = r.Top;
    row[1] = r.Top + d + 4;
    for (int i = 2; i < 5; ++i)
        row[i] = row[i - 1] + d - 1;
    auto place = [this](int index, int x, int y, int w, int h) {
        TButtonItem &b = FButtons[size_t(index)];
        b.Left = x;
        b.Top = y;
        b.Width = w;
        b.Height = h;
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            place(KeypadGrid[y][x], col[x], row[y + 1], c, d);
    // Row 0: the blank key, then Back, CE and C over the rest of the width.
    place(0, col[0], row[0], c, d);
    const int spanLeft = r.Left + c + 4;
    // Ends at the right edge of the last column, so the top row lines up with the grid below it:
    // from 41 to 227, a span of 186, in the same example.
    const int span = col[5] + c - spanLeft;
    const int l = (span - 8) / 3;
    place(1, spanLeft, row[0], l, d);
    place(2, spanLeft + l + 4, row[0], l, d);
    // The last key takes what the division left over: the span of 186 gives widths of 59, 59 and
    // 60.
    place(3, spanLeft + 2 * (l + 4), row[0], span - 2 * (l + 4), d);
}

TSize TCustomButtonPanel::GetButtonsMaxSize()
{
    TCanvas *cv = Canvas();
    // The captions must be measured in the font DrawButton uses, or the sizes would not fit the
    // painted text.
    cv->Font()->Assign(*FButtonAppearance.Font());
    int cw = 0, ch = 0, iw = 0, ih = 0;
    for (const TButtonItem &b : FButtons) {
        const TSize e = cv->TextExtent(b.Caption);
        // Image and caption maxima are kept apart and may come from different buttons, so the
        // result has room for any pairing of them.
        cw = std::max(cw, e.cx);
        ch = std::max(ch, e.cy);
        if (FImages && b.ImageIndex >= 0) {
            iw = std::max(iw, FImages->Width());
            ih = std::max(ih, FImages->Height());
        }
    }
    // The gap counts only when there is both an image and a caption to separate. With offsets of
    // 2, a gap of 4, images 16 wide and captions up to 30, side by side needs 54 and stacked 34.
    const int gap = iw > 0 && cw > 0 ? FCaptionGap : 0;
    if (FButtonLayout == ilCaptionLeft || FButtonLayout == ilCaptionRight)
        return TSize(2 * FButtonOffSetX + iw + gap + cw, 2 * FButtonOffSetY + std::max(ih, ch));
    return TSize(std::max(iw, cw) + 2 * FButtonOffSetX, 2 * FButtonOffSetY + ih + gap + ch);
}

void TCustomButtonPanel::Paint()
{
    TCanvas *cv = Canvas();
    cv->Brush()->SetColor(Color());
    cv->Brush()->SetStyle(TBrushStyle::bsSolid);
    cv->FillRect(ClientRect());
    // A panel on its own draws a black frame; in a drop-down it does not.
    if (!FLoomDropDown) {
        cv->Brush()->SetStyle(TBrushStyle::bsClear);
        cv->Pen()->SetColor(clBlack);
        cv->Rectangle(ClientRect());
    }
    for (int i = 0; i < int(FButtons.size()); ++i)
        if (i != FButtonHot)
            DrawButton(i, cv);
    // The hot button comes last because neighbours overlap by a pixel, and its border would
    // otherwise be painted over.
    if (FButtonHot >= 0)
        DrawButton(FButtonHot, cv);
}

void TCustomButtonPanel::DrawButton(int Index, TCanvas *ACanvas)
{
    if (Index < 0 || Index >= int(FButtons.size()) || !ACanvas)
        return;
    const TButtonItem &b = FButtons[size_t(Index)];
    // A button that lies wholly to the left of the panel is skipped.
    if (b.Left < 0 && b.Left + b.Width < 0)
        return;
    const TRect r = b.Rect();
    ACanvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(r);
    unsigned state = DFCS_BUTTONPUSH;
    // The order sets the priority: a disabled panel hides both other states, and a pressed button
    // looks pushed even while it is also hot.
    if (!Enabled())
        state |= DFCS_INACTIVE;
    else if (Index == FButtonDown)
        state |= DFCS_PUSHED;
    else if (Index == FButtonHot)
        state |= DFCS_HOT;
    DrawFrameControl(*ACanvas, r, DFC_BUTTON, state);

    TRect content(r.Left + FButtonOffSetX, r.Top + FButtonOffSetY, r.Right - FButtonOffSetX, r.Bottom - FButtonOffSetY);
    ACanvas->Font()->Assign(*FButtonAppearance.Font());
    ACanvas->Font()->SetColor(b.Special ? FButtonAppearance.Get(TButtonAppearance::SpecialTextColor)
                                        : FButtonAppearance.Get(TButtonAppearance::TextColor));
    ACanvas->Brush()->SetStyle(TBrushStyle::bsClear);
    // An image index beyond the list falls back to the centred caption, as if there were no image.
    const bool hasImage = FImages && b.ImageIndex >= 0 && b.ImageIndex < FImages->Count();
    constexpr unsigned line = DT_SINGLELINE | DT_VCENTER;
    if (!hasImage) {
        ACanvas->DrawText(b.Caption, content, line | DT_CENTER);
        return;
    }
    const int iw = FImages->Width(), ih = FImages->Height();
    const bool on = b.Enabled && Enabled();
    const int midY = content.Top + (content.Height() - ih) / 2;
    switch (FButtonLayout) {
    case ilCaptionRight:
        FImages->Draw(*ACanvas, content.Left, midY, b.ImageIndex, on);
        ACanvas->DrawText(b.Caption, TRect(content.Left + iw + FCaptionGap, content.Top, content.Right, content.Bottom),
                          line);
        break;
    case ilCaptionLeft: {
        // The image follows the caption's measured width, so it stands right behind the text and
        // not at the button's edge.
        const int tw = ACanvas->TextWidth(b.Caption);
        ACanvas->DrawText(b.Caption, TRect(content.Left, content.Top, content.Right - iw, content.Bottom), line);
        FImages->Draw(*ACanvas, content.Left + tw + FCaptionGap, midY, b.ImageIndex, on);
        break;
    }
    case ilCaptionTop: {
        const int th = ACanvas->TextHeight(b.Caption);
        ACanvas->DrawText(b.Caption, TRect(content.Left, content.Top, content.Right, content.Top + th),
                          line | DT_CENTER);
        FImages->Draw(*ACanvas, content.Left + (content.Width() - iw) / 2, content.Top + th + FCaptionGap,
                      b.ImageIndex, on);
        break;
    }
    case ilCaptionBottom:
        FImages->Draw(*ACanvas, content.Left + (content.Width() - iw) / 2, content.Top, b.ImageIndex, on);
        ACanvas->DrawText(b.Caption,
                          TRect(content.Left, content.Top + ih + FCaptionGap, content.Right, content.Bottom),
                          line | DT_CENTER);
        break;
    }
}

void TCustomButtonPanel::InvalidateButton(int Index)
{
    if (Index < 0 || Index >= int(FButtons.size()))
        return;
    // Grown by 8 on every side: the themed face may paint past the rectangle.
    Invalidate();
}

void TCustomButtonPanel::DoButtonClick(int Index)
{
    // Passes on the index and not the tag; the receiver looks up the tag in Buttons().
    if (OnButtonClick)
        OnButtonClick(this, Index);
}

void TCustomButtonPanel::Loaded()
{
    TCustomControl::Loaded();
    // In a drop-down, CreateDropDownForm builds the keys instead.
    if (!FLoomDropDown)
        BuildButtons();
}

void TCustomButtonPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Drops the pointer when the edit is removed, so that it does not outlive the edit.
    if (Operation == TOperation::opRemove && !HasState(csDestroying) && AComponent == FEdit)
        FEdit = nullptr;
}

void TCustomButtonPanel::Resize()
{
    TCustomControl::Resize();
    // Before the keys are built, the size check in ArrangeButtons makes this do nothing.
    ArrangeButtons();
}

int TCustomButtonPanel::ButtonAtPoint(int X, int Y) const
{
    // On the pixel line two keys share, the lower index wins.
    for (int i = 0; i < int(FButtons.size()); ++i)
        if (FButtons[size_t(i)].Rect().Contains(TPoint(X, Y)))
            return i;
    return -1;
}

void TCustomButtonPanel::ChangeIndex(int &Field, int Index)
{
    // A disabled button is refused and Field keeps its old value, so a caller that wants "none"
    // must pass -1 itself.
    if (Index == Field || (Index >= 0 && !FButtons[size_t(Index)].Enabled))
        return;
    // Both the button losing the state and the one gaining it need a repaint; a former value of -1
    // is ignored there.
    InvalidateButton(Field);
    Field = Index;
    if (Index >= 0)
        InvalidateButton(Index);
}

void TCustomButtonPanel::SetButtonHot(int Index) { ChangeIndex(FButtonHot, Index); }
void TCustomButtonPanel::SetButtonDown(int Index) { ChangeIndex(FButtonDown, Index); }

void TCustomButtonPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    int i = ButtonAtPoint(X, Y);
    // Turned into -1 here because ChangeIndex would refuse the disabled button and leave the
    // previous one hot.
    if (i >= 0 && !FButtons[size_t(i)].Enabled)
        i = -1;
    SetButtonHot(i);
}

void TCustomButtonPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ButtonAtPoint(X, Y);
    if (i >= 0 && FButtons[size_t(i)].Enabled)
        SetButtonDown(i);
}

void TCustomButtonPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FButtonDown < 0)
        return;
    int i = ButtonAtPoint(X, Y);
    // Only a release on the button that was pressed counts, so dragging off it before letting go
    // cancels the click.
    if (i != FButtonDown)
        i = -1;
    const int pressed = FButtonDown;
    // Released before the click is reported, so the handler already finds no button held down.
    FButtonDown = -1;
    InvalidateButton(pressed);
    if (i >= 0)
        DoButtonClick(i);
}

void TCustomButtonPanel::Dispatch(TMessage &Message)
{
    TCustomControl::Dispatch(Message);
    // No mouse moves arrive from outside the panel, so without this the last button would stay
    // hot.
    if (Message.Msg == CM_MOUSELEAVE)
        SetButtonHot(-1);
}
