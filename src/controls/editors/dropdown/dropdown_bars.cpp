// The header and footer bars of a drop-down pop-up and their buttons.

#include "controls/editors/dropdown/dropdown_bars.h"

#include "controls/editors/dropdown/dropdown_draw.h"
#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/html/html_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/services/clock_service.h"
#include "platform/ui/form.h"

#include <QCursor>
#include <QWidget>
#include <QWindow>

namespace {
// The closing results past "no" (the classic values).
constexpr TModalResult mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;
} // namespace

// ---- the list -------------------------------------------------------------------------------------

void TDbgList::AssignList(const TList &Source)
{
    // The list is emptied before Source is read, so Source must be a different list. Only the
    // pointers are copied; both lists then refer to the same objects.
    Clear();
    for (int i = 0; i < Source.Count(); ++i)
        Add(Source.Items(i));
}

void *TDbgList::GetItemsEx(int Index) const
{
    // With three entries, index 2 is read and index 3 raises the error.
    if (Index >= Count())
        throw EListError(QStringLiteral("Index out of bounds in list read access"));
    return Items(Index);
}

void TDbgList::SetItemsEx(int Index, void *Value)
{
    if (Index >= Count())
        throw EListError(QStringLiteral("Index out of bounds in list write access"));
    SetItems(Index, Value);
}

// ---- the button -----------------------------------------------------------------------------------

TLoomButton::TLoomButton(TComponent *AOwner) : TCustomControl(AOwner)
{
    // The qualified call sets the starting size without virtual dispatch, which a constructor
    // should not rely on.
    TCustomControl::SetBounds(0, 0, 23, 22);
    // The font is changed in a copy and handed back whole through SetFont. AutoSizeButton and
    // DrawButton use the appearance's font instead of this one.
    TFont f = *Font();
    f.SetName(QStringLiteral("Tahoma"));
    SetFont(f);
}

// The timer's callback captures this button, so a running timer has to be stopped before the
// button goes away.
TLoomButton::~TLoomButton()
{
    if (FUnHotTimer)
        Timers().Stop(FUnHotTimer);
}

// Passes ModalResult to the parent form, then closes the drop-down, then runs the inherited click.
// The button is still used after HideDropDown returns, so hiding the pop-up must not destroy it at
// once.
void TLoomButton::Click()
{
    if (TCustomForm *form = GetParentForm())
        form->SetModalResult(ModalResult);
    if (DropDown) {
        // The argument of HideDropDown is true for the cancelling results and false for the
        // accepting ones. Other results, mrNone among them, leave the pop-up open.
        switch (ModalResult) {
        case mrCancel:
        case mrAbort:
        case mrIgnore:
        case mrNo:
        case mrNoToAll: DropDown->HideDropDown(true); break;
        case mrOk:
        case mrYes:
        case mrAll:
        case mrYesToAll: DropDown->HideDropDown(false); break;
        default: break;
        }
    }
    // KeyDown sets FInternalClick around its own call, so a key press gets the modal result and
    // the closing but not the inherited click.
    if (!FInternalClick)
        TCustomControl::Click();
}

void TLoomButton::SetDown(bool Value)
{
    if (HasState(csLoading))
        return;
    // A plain button outside a group cannot stay down, so a request to press it becomes a request
    // for up.
    if (GroupIndex == 0 && Style == tasButton) {
        Value = false;
    }
    // A check button toggles freely: it skips the group rules below and shows its checked state as
    // absDown.
    if (Style == tasCheck) {
        FDown = Value;
        FState = Value ? absDown : absUp;
        Invalidate();
        return;
    }
    // Past the first test the value differs, so a button that is down here is being asked to go
    // up. Without AllowAllUp that is refused, which keeps one button of the group pressed.
    if (Value == FDown || (FDown && !AllowAllUp))
        return;
    // FDown has to be set before the siblings are told, because GroupPressed reads it from the
    // sender.
    FDown = Value;
    if (Value) {
        FState = absExclusive;
        if (GroupIndex != 0 && Parent())
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto *b = dynamic_cast<TLoomButton *>(Parent()->Controls(i)))
                    b->GroupPressed(this);
    } else {
        FState = absUp;
    }
    Invalidate();
}

// Called on each button of the parent, the sender included, when one goes down. It writes the
// fields directly instead of calling SetDown, which would refuse the release without AllowAllUp.
void TLoomButton::GroupPressed(TLoomButton *Sender)
{
    if (Sender == this || Sender->GroupIndex != GroupIndex)
        return;
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = absUp;
        Invalidate();
    }
    // The whole group takes over the setting of the button pressed last.
    AllowAllUp = Sender->AllowAllUp;
}

// Keeps the position and changes only the size. Without an appearance there is no font to measure
// with, so the size stays as it is.
void TLoomButton::AutoSizeButton()
{
    if (!Appearance)
        return;
    TCanvas &c = *Canvas();
    c.SetFont(*Appearance->Font());
    const TPoint size = MeasureText(c, Caption);
    int w = size.X + 8, h = size.Y + 4;
    // The image sets a minimum and is not added to the text. A caption of 40 by 13 gives 48 by 17;
    // an image of 16 by 24 then raises only the height, to 24.
    if (Images && ImageIndex >= 0) {
        w = std::max(w, Images->Width());
        h = std::max(h, Images->Height());
    }
    SetBounds(Left(), Top(), w, h);
}

// Tracks the hot state from the enter and leave messages, then passes every message on to the base
// class.
void TLoomButton::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_MOUSEENTER && !HasState(csDesigning)) {
        FMouseInControl = true;
        // A second enter without a leave in between must not start another timer, as the first
        // one's id would be lost.
        if (!FUnHotTimer)
            FUnHotTimer = Timers().Start(1, true, [this] { UnHotTick(); });
        Invalidate();
        if (OnMouseEnterButton)
            OnMouseEnterButton(this);
    } else if (Message.Msg == CM_MOUSELEAVE) {
        if (FUnHotTimer)
            Timers().Stop(FUnHotTimer);
        // Zero means no timer is running; the next enter tests for it and starts a new one.
        FUnHotTimer = 0;
        FMouseInControl = false;
        Invalidate();
        if (OnMouseLeaveButton)
            OnMouseLeaveButton(this);
    }
    TCustomControl::Dispatch(Message);
}

// Ends the hot state when the pointer has left without a leave message reaching the button.
// OnMouseLeaveButton is not raised on this path.
void TLoomButton::UnHotTick()
{
    // The cursor position is global and has to be mapped into the button before it is compared
    // with its own rectangle.
    const QPoint p = Handle()->mapFromGlobal(QCursor::pos());
    if (!Handle()->rect().contains(p)) {
        Timers().Stop(FUnHotTimer);
        FUnHotTimer = 0;
        FMouseInControl = false;
        Invalidate();
    }
}

void TLoomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    FMouseDownInControl = true;
    // Only the look changes on the press; FDown is left for MouseUp to decide. A button that is
    // already down keeps its look.
    if (!FDown) {
        FState = absDown;
        Invalidate();
    }
    FDragging = true;
}

// While the left button is held, a button that is up looks pressed only as long as the pointer is
// over it.
void TLoomButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    const bool inside = X >= 0 && Y >= 0 && X < Width() && Y < Height();
    TLoomButtonState s = FDown ? absExclusive : absUp;
    if (inside)
        s = FDown ? absExclusive : absDown;
    // A checked check button is shown as absDown, the same state that SetDown and Paint give it.
    if (FDown && Style == tasCheck)
        s = absDown;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TLoomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseDownInControl = false;
    // The flag is saved because it is cleared before the release is handled; a release without a
    // preceding press changes no state.
    const bool wasDragging = FDragging;
    FDragging = false;
    const bool inside = X >= 0 && Y >= 0 && X < Width() && Y < Height();
    if (wasDragging) {
        // A group button toggles only when released inside. SetDown may refuse the change, and the
        // button then keeps the down look it had.
        if (GroupIndex != 0) {
            if (inside)
                SetDown(!FDown);
            else if (FDown)
                FState = absExclusive;
        } else {
            FState = absUp;
            if (Style == tasCheck)
                SetDown(!FDown);
        }
    }
    Invalidate();
    // The platform raises the click for a release over the control.
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TLoomButton::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (!FDown) {
            FState = absDown;
            Invalidate();
        }
        FInternalClick = true;
        Click();
        FInternalClick = false;
        // Click does not change FDown, so a button that is not held down returns to the up look
        // after the key.
        FState = FDown ? FState : absUp;
    }
    TCustomControl::KeyDown(Key, Shift);
}

// Brings FState in line with Enabled at paint time, so enabling or disabling needs no state change
// of its own. Disabling also ends a press in progress.
void TLoomButton::Paint()
{
    if (!Enabled()) {
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        FState = FDown && GroupIndex != 0 ? absExclusive : absUp;
    }
    if (Style == tasCheck && FDown)
        FState = absDown;
    DrawButton();
}

// The first matching case picks the colours: disabled, pressed under the pointer, down, hot or
// focused, then normal. A group button that is down therefore keeps its checked colours when the
// pointer is over it.
void TLoomButton::DrawButton()
{
    if (!Appearance)
        return;
    using A = TLoomButtonAppearance;
    TCanvas &c = *Canvas();
    TColor from, to, border;
    if (!Enabled()) {
        from = Appearance->Get(A::ColorDisabled);
        to = Appearance->Get(A::ColorDisabledTo);
        border = Appearance->Get(A::BorderColorDisabled);
    } else if (FState == absDown && FMouseInControl) {
        from = to = Appearance->Get(A::ColorDown);
        border = Appearance->Get(A::BorderColorDown);
    } else if (FDown) {
        from = to = Appearance->Get(A::ColorChecked);
        border = Appearance->Get(A::BorderColorChecked);
    } else if (FMouseInControl || Focused()) {
        from = to = Appearance->Get(A::ColorHot);
        border = Appearance->Get(A::BorderColorHot);
    } else {
        from = Appearance->Get(A::Color);
        to = Appearance->Get(A::ColorTo);
        border = Appearance->Get(A::BorderColor);
    }
    // Equal colours need no gradient; clNone makes DrawButtonBackground do one plain fill, or none
    // if the start colour is clNone too.
    if (from == to)
        to = clNone;
    DrawButtonBackground(&c, ClientRect(), from, to, border, 1, Appearance->Gradient());
    c.Brush()->SetStyle(bsClear);
    c.SetFont(*Appearance->Font());
    DrawImageAndText(&c, ClientRect(), Caption, Images, ImageIndex);
    // DrawImageAndText returns early for an empty caption without restoring the brush, so it is
    // set back here.
    c.Brush()->SetStyle(bsSolid);
}

// ---- the bars -------------------------------------------------------------------------------------

TLoomBar::TLoomBar(TComponent *AOwner, std::unique_ptr<TBarAppearance> AAppearance)
    : TCustomControl(AOwner), FAppearance(std::move(AAppearance))
{
    // The bar owns the appearance, so the captured pointer stays valid as long as the appearance
    // does.
    FAppearance->OnChange = [this](TObject *) {
        SetVisible(FAppearance->Visible());
        SetHeight(FAppearance->Height());
    };
    // A change to the button items rebuilds nothing by itself; CreateButtons or UpdateButtons has
    // to be called to show it.
    FAppearance->OnButtonsChanged = [](TObject *) {};
    // OnChange reports later changes only, so the starting height is applied here.
    SetHeight(FAppearance->Height());
}

TLoomBar::~TLoomBar() { ClearButtons(); }

void TLoomBar::ClearButtons()
{
    // The list holds untyped pointers and does not destroy what they point to, so each button is
    // deleted before the list is cleared.
    for (int i = FButtonList.Count() - 1; i >= 0; --i)
        delete static_cast<TLoomButton *>(FButtonList.Items(i));
    FButtonList.Clear();
}

// Rebuilds the buttons from the settings, one for each item. The present buttons are deleted, so
// this must not run from inside a button's own click.
void TLoomBar::CreateButtons()
{
    if (!FDropDown || !FAppearance->Buttons())
        return;
    ClearButtons();
    const int h = ButtonRect().Height();
    TBarButtons *items = FAppearance->Buttons();
    for (int i = 0; i < items->Count(); ++i) {
        auto *item = static_cast<THeaderButton *>(items->Items(i));
        auto *b = new TLoomButton(this);
        b->SetParent(this);
        b->Appearance = FDropDown->ButtonAppearance();
        b->Caption = item->Caption();
        b->Images = Images;
        b->ImageIndex = item->ImageIndex();
        b->SetEnabled(item->Enabled());
        // Only footer buttons get the drop-down and a modal result, so a click on a header button
        // does not close the pop-up.
        if (IsFooter()) {
            b->DropDown = FDropDown;
            if (auto *f = dynamic_cast<TFooterButton *>(item))
                b->ModalResult = f->ModalResult();
        }
        b->AutoSizeButton();
        int w = b->Width(), bh = b->Height();
        // A positive size in the item replaces the measured one, but the height is limited to the
        // button area. In a header 25 pixels high that area is 20, so an item height of 30 becomes
        // 20.
        if (item->Width() > 0)
            w = item->Width();
        if (item->Height() > 0)
            bh = item->Height();
        b->SetBounds(b->Left(), b->Top(), w, std::min(bh, h));
        // The tag carries the item's index to ButtonClicked, which passes it to the event.
        b->SetTag(i);
        b->OnClick = [this](TObject *Sender) { ButtonClicked(Sender); };
        FButtonList.Add(b);
    }
    ArrangeButtons();
}

// Refreshes the existing buttons in place and neither adds nor removes any. Items beyond the
// button count get no button until CreateButtons runs.
void TLoomBar::UpdateButtons()
{
    if (!FDropDown || !FAppearance->Buttons())
        return;
    TBarButtons *items = FAppearance->Buttons();
    for (int i = 0; i < FButtonList.Count(); ++i) {
        auto *b = static_cast<TLoomButton *>(FButtonList.Items(i));
        b->Appearance = FDropDown->ButtonAppearance();
        b->Images = Images;
        if (i < items->Count()) {
            auto *item = static_cast<THeaderButton *>(items->Items(i));
            b->Caption = item->Caption();
            b->ImageIndex = item->ImageIndex();
            b->SetEnabled(item->Enabled());
        }
        b->AutoSizeButton();
    }
    ArrangeButtons();
}

void TLoomBar::ArrangeButtons()
{
    // Leaving early also matters during construction: a Resize raised by the constructor's
    // SetHeight must not reach ButtonRect, which is still pure virtual then.
    if (FButtonList.Count() == 0)
        return;
    const TRect r = ButtonRect();
    // Right-aligned buttons are placed from the right edge inwards, so the first item is the
    // rightmost. From 198, widths of 40 and 50 give left edges of 158 and 108.
    int x = FAppearance->ButtonAlignment() == baRight ? r.Right : r.Left;
    for (int i = 0; i < FButtonList.Count(); ++i) {
        auto *b = static_cast<TLoomButton *>(FButtonList.Items(i));
        // For an area from 2 to 22, a button 16 high starts at 3; one 20 high would start at 1 and
        // is held at 2.
        const int top = std::max(r.Top, (r.Bottom - b->Height()) / 2);
        if (FAppearance->ButtonAlignment() == baRight) {
            x -= b->Width();
            b->SetBounds(x, top, b->Width(), b->Height());
        } else {
            b->SetBounds(x, top, b->Width(), b->Height());
            x += b->Width();
        }
    }
}

void TLoomBar::Resize()
{
    TCustomControl::Resize();
    ArrangeButtons();
}

// Runs from the inherited click, so for a footer button with a closing result HideDropDown has
// already been called when the event is raised.
void TLoomBar::ButtonClicked(TObject *Sender)
{
    auto *b = dynamic_cast<TLoomButton *>(Sender);
    if (!b || !FDropDown)
        return;
    const auto &event = IsFooter() ? FDropDown->OnDropDownFooterButtonClick : FDropDown->OnDropDownHeaderButtonClick;
    if (event)
        event(FDropDown, b->Tag());
}

void TLoomBar::Paint() { PaintBar(*Canvas()); }

void TLoomBar::PaintBar(TCanvas &C)
{
    const TRect R = ClientRect();
    const TBarAppearance &a = *FAppearance;
    const int bw = a.BorderWidth();
    // A handler replaces both background and border; the image, caption and size grip are still
    // painted over its work.
    if (OnDrawBackGround) {
        OnDrawBackGround(this, &C, R);
    } else {
        if (a.ColorTo() == clNone) {
            if (a.Color() != clNone) {
                C.Brush()->SetStyle(bsSolid);
                C.Brush()->SetColor(a.Color());
                C.FillRect(R);
            }
        } else {
            DrawSteppedGradient(C, a.Color(), a.ColorTo(), 80, R, a.GradientDirection() == gdHorizontal);
        }
        if (a.BorderColor() != clNone && bw > 0) {
            C.Pen()->SetWidth(bw);
            C.Pen()->SetColor(a.BorderColor());
            // When the pop-up has a visible border of its own, the bar draws just the line that
            // separates it from the content: the header's bottom or the footer's top.
            const bool allSides = !FDropDown || FDropDown->DropDownBorderWidth() <= 0 ||
                                  FDropDown->DropDownBorderColor() == clNone;
            if (!IsFooter()) {
                C.MoveTo(R.Left, R.Bottom - 1);
                C.LineTo(R.Right, R.Bottom - 1);
                if (allSides) {
                    C.MoveTo(R.Left, R.Bottom - 1);
                    C.LineTo(R.Left, R.Top);
                    C.LineTo(R.Right, R.Top);
                    C.MoveTo(R.Right, R.Top);
                    C.LineTo(R.Right, R.Bottom - 1);
                }
            } else {
                C.MoveTo(R.Left, R.Top);
                C.LineTo(R.Right, R.Top);
                if (allSides) {
                    C.MoveTo(R.Left, R.Top);
                    C.LineTo(R.Left, R.Bottom);
                    C.LineTo(R.Right, R.Bottom);
                    C.MoveTo(R.Right, R.Bottom);
                    C.LineTo(R.Right, R.Top);
                }
            }
            C.Pen()->SetWidth(1);
            // The inner frame is one fifth border colour and four fifths white; a black border
            // gives 204 in each component.
            C.Pen()->SetColor(BlendColor(a.BorderColor(), clWhite, 20));
            C.Brush()->SetStyle(bsClear);
            // The separating line is left out of the inner frame, which would otherwise paint over
            // it.
            TRect inner = R;
            if (IsFooter())
                inner.Top += bw;
            else
                inner.Bottom -= bw;
            C.Rectangle(inner.Left, inner.Top, inner.Right, inner.Bottom);
            C.Brush()->SetStyle(bsSolid);
        }
    }
    TRect cap(R.Left + bw, R.Top + bw, R.Right - bw, R.Bottom - bw);
    if (Images && a.ImageIndex() >= 0) {
        Images->Draw(C, cap.Left + 4, cap.Top + (cap.Height() - Images->Height()) / 2, a.ImageIndex());
        // The image starts 4 pixels in, so the caption begins 4 pixels after it: a 16-pixel image
        // moves the caption by 24.
        cap.Left += Images->Width() + 8;
    }
    QString caption = a.Caption();
    // The handler edits a local copy, so the settings keep their caption. An image alone is
    // painted if the text ends up empty.
    if (OnGetText)
        OnGetText(this, caption);
    if (!caption.isEmpty()) {
        // With right alignment the last button in the list is the leftmost, so the caption ends 2
        // pixels before it.
        if (FButtonList.Count() > 0)
            cap.Right = static_cast<TLoomButton *>(FButtonList.Items(FButtonList.Count() - 1))->Left() - 2;
        C.SetFont(*const_cast<TBarAppearance &>(a).Font());
        C.Brush()->SetStyle(bsClear);
        THTMLDrawArgs args;
        args.ImageList = Images;
        args.HitX = 0;
        args.HitY = 0;
        args.BlinkVisible = false;
        args.PrintScale = 0;
        args.Window = this;
        // The caption is laid out twice: the first pass only measures, so that the second can draw
        // it centred. A height of 13 in an area of 20 moves it down by 3; taller text stays at the
        // top.
        args.MeasureOnly = true;
        THTMLDrawResult measured;
        HTMLDrawText(C, caption, cap, args, measured);
        if (measured.TotalHeight < cap.Height())
            cap.Top += (cap.Height() - measured.TotalHeight) / 2;
        args.MeasureOnly = false;
        THTMLDrawResult drawn;
        HTMLDrawText(C, caption, cap, args, drawn);
        C.Brush()->SetStyle(bsSolid);
    }
    if (auto *footer = dynamic_cast<TLoomFooter *>(this); footer && footer->ShowsSizeGrip()) {
        const int gl = R.Right - bw - 16, gb = R.Bottom;
        // Six dots form a triangle towards the bottom right corner. Each is drawn in white first
        // and then in the border colour one pixel up and left, which leaves a light edge.
        const TPoint squares[] = {{gl + 5, gb - 4}, {gl + 9, gb - 4},  {gl + 13, gb - 4},
                                  {gl + 13, gb - 8}, {gl + 13, gb - 12}, {gl + 9, gb - 8}};
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(clWhite);
        for (const TPoint &p : squares)
            C.FillRect(TRect(p.X, p.Y, p.X + 2, p.Y + 2));
        C.Brush()->SetColor(a.BorderColor());
        for (const TPoint &p : squares)
            C.FillRect(TRect(p.X - 1, p.Y - 1, p.X + 1, p.Y + 1));
    }
}

TLoomHeader::TLoomHeader(TComponent *AOwner) : TLoomBar(AOwner, std::make_unique<THeaderAppearance>(nullptr)) {}

// Copies the settings but creates no buttons; UpdateBar has to follow. With null the bar is
// unbound and keeps the settings it copied last.
void TLoomHeader::SetDropDown(TLoomCustomDropDown *Value)
{
    FDropDown = Value;
    Images = Value ? Value->Images() : nullptr;
    if (Value)
        FAppearance->Assign(Value->DropDownHeader());
}

TRect TLoomHeader::ButtonRect() const
{
    const TRect r = ClientRect();
    // A header of 200 by 25 gives an area from 2, 2 to 198, 22; the extra pixel at the bottom
    // leaves room above the separating line.
    return TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 3);
}

TLoomFooter::TLoomFooter(TComponent *AOwner) : TLoomBar(AOwner, std::make_unique<TFooterAppearance>(nullptr)) {}

void TLoomFooter::SetDropDown(TLoomCustomDropDown *Value)
{
    FDropDown = Value;
    Images = Value ? Value->Images() : nullptr;
    if (Value)
        FAppearance->Assign(Value->DropDownFooter());
}

bool TLoomFooter::ShowsSizeGrip() const
{
    return Appearance()->SizeGrip() && FDropDown && FDropDown->DropDownSizeable();
}

TRect TLoomFooter::ButtonRect() const
{
    const TRect r = ClientRect();
    // With the grip shown, 14 pixels stay free on the right, so right-aligned buttons do not cover
    // it.
    return TRect(r.Left + 2, r.Top + 2, r.Right - (ShowsSizeGrip() ? 14 : 2), r.Bottom - 2);
}

void TLoomFooter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomBar::MouseDown(Button, Shift, X, Y);
    // The corner that starts resizing is measured from the current size: in a footer of 200 by 25
    // it is X above 188 and Y above 10.
    if (Button == mbLeft && ShowsSizeGrip() && X > Width() - 12 && Y > Height() - 15 && Parent()) {
        // The mouse capture is given up first so that the window system can take over the drag.
        SetMouseCapture(false);
        // The pop-up form is sized by the window system from its corner.
        if (QWindow *w = Parent()->Handle()->window()->windowHandle())
            w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
    }
}

void TLoomFooter::MouseMove(TShiftState Shift, int X, int Y)
{
    TLoomBar::MouseMove(Shift, X, Y);
    // This has to stay the same area as in MouseDown, so that the resize cursor appears exactly
    // where a press starts resizing.
    const bool grip = ShowsSizeGrip() && X > Width() - 12 && Y > Height() - 15;
    Handle()->setCursor(grip ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}
