// The edit with a button and the unit edit.

#include "controls/editors/edits/edit_button.h"

#include "platform/ui/menus.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

// ---- the painted button ---------------------------------------------------------------------------

TLoomSpeedButton::TLoomSpeedButton(TLsgEditButton *AOwner) : TCustomControl(AOwner), FOwnerButton(AOwner)
{
    SetParent(AOwner);
}

// ButtonColor picks between two looks: a plain coloured face without edges, or the button face
// with a bevel when it is clNone.
void TLoomSpeedButton::Paint()
{
    TCanvas &c = *Canvas();
    TRect r = ClientRect();
    if (FOwnerButton->ButtonColor != clNone) {
        // Pressed outranks hot. Only ButtonColor was tested, so the hot and pressed colours are
        // used as they stand and need to be set together with it.
        const TColor face = FDown ? FOwnerButton->ButtonColorDown
                            : FHot ? FOwnerButton->ButtonColorHot
                                   : FOwnerButton->ButtonColor;
        c.Brush()->SetColor(face);
        c.Pen()->SetColor(face);
        c.FillRect(r);
    } else {
        c.Brush()->SetColor(clBtnFace);
        c.FillRect(r);
        // A flat button gets its edges only while the pointer is over it or it is pressed.
        if (!Flat || FHot || FDown) {
            // The first pen draws the left and top edges, the second the right and bottom ones;
            // swapping light and shadow makes the button look sunken.
            c.Pen()->SetColor(FDown ? clBtnShadow : clBtnHighlight);
            c.MoveTo(0, r.Bottom - 1);
            c.LineTo(0, 0);
            c.LineTo(r.Right - 1, 0);
            c.Pen()->SetColor(FDown ? clBtnHighlight : clBtnShadow);
            c.LineTo(r.Right - 1, r.Bottom - 1);
            c.LineTo(0, r.Bottom - 1);
        }
    }
    if (!Caption.isEmpty()) {
        if (FDown)
            OffsetRect(r, 1, 1);
        // The clear brush keeps the text from painting a box over the face; it is set back to
        // solid for later fills.
        c.Brush()->SetStyle(bsClear);
        c.Font()->SetColor(clBlack);
        c.DrawText(Caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        c.Brush()->SetStyle(bsSolid);
    }
}

void TLoomSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        FDown = true;
        Invalidate();
    }
}

void TLoomSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    const bool wasDown = FDown;
    // Cleared on the release of any button, so letting go of the right one while the left is held
    // cancels the click. It is also done before ButtonReleased, whose handlers may open a menu, so
    // the button is no longer marked as pressed by then.
    FDown = false;
    Invalidate();
    if (Button == mbLeft && wasDown)
        FOwnerButton->ButtonReleased();
}

void TLoomSpeedButton::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        FHot = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TCustomControl::Dispatch(Message);
}

TLsgEditButton::TLsgEditButton(TComponent *AOwner) : TWinControl(AOwner)
{
    // Made first, because the caption, flat and bounds methods all go through FButton.
    FButton = new TLoomSpeedButton(this);
    TWinControl::SetBounds(0, 0, 20, 25);
    FButton->SetBounds(0, 0, 20, 25);
}

void TLsgEditButton::SetButtonCaption(const QString &Value)
{
    FButton->Caption = Value;
    FButton->Invalidate();
}

void TLsgEditButton::SetFlat(bool Value)
{
    FButton->Flat = Value;
    FButton->Invalidate();
}

void TLsgEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The painted button fills the whole control, except while csLoading is set, when only the
    // outer bounds change.
    if (FButton && !HasState(csLoading))
        FButton->SetBounds(0, 0, AWidth, AHeight);
}

void TLsgEditButton::ButtonReleased()
{
    // The handler runs first, so the focus tests below see the state it leaves behind.
    if (OnButtonClick)
        OnButtonClick(this);
    if (FocusControl && FocusControl->TabStop() && FocusControl->CanFocus() && !FocusControl->Focused())
        FocusControl->SetFocus();
    else if (TabStop() && !Focused() && CanFocus())
        SetFocus();
}

// ---- the edit with a button -----------------------------------------------------------------------

TLsgEditBtn::TLsgEditBtn(TComponent *AOwner) : TEdit(AOwner)
{
    // Without this the control's name would be put into the text when the name is set.
    FControlStyle >> csSetCaption;
    FButton = new TLsgEditButton(this);
    FButton->SetParent(this);
    FButton->SetBounds(0, 0, 18, 18);
    FButton->FocusControl = this;
    // A click on the button must not take the keyboard from the edit.
    FButton->Handle()->setFocusPolicy(Qt::NoFocus);
    FButton->Handle()->setCursor(Qt::ArrowCursor);
    // ClickButton is virtual, so a mouse click also reaches the override in TLsgUnitEditBtn.
    FButton->OnButtonClick = [this](TObject *Sender) { ClickButton(Sender); };
    TEdit::SetTextBuf(QStringLiteral("0"));
    Relayout();
}

void TLsgEditBtn::ClickButton(TObject *Sender)
{
    if (OnClickBtn)
        OnClickBtn(Sender);
}

void TLsgEditBtn::SetButtonWidth(int Value)
{
    FButtonWidth = Value;
    FButton->SetWidth(Value);
    Relayout();
}

void TLsgEditBtn::SetRightAlign(bool Value)
{
    if (Value == FRightAlign)
        return;
    FRightAlign = Value;
    Widget()->setAlignment(Value ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void TLsgEditBtn::SetIsWinXP(bool Value)
{
    FIsWinXP = Value;
    FButton->SpeedButton()->IsWinXP = Value;
}

void TLsgEditBtn::KeyDown(WORD &Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    // The base goes first and gets Key by reference; if a handler there clears it, F4 does nothing
    // here. Alt+F4 and Ctrl+F4 are left alone.
    if (Key == VK_F4 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
        ClickButton(this);
}

void TLsgEditBtn::KeyPress(QChar &Key)
{
    TEdit::KeyPress(Key);
    // With the editor disabled every character except Tab is swallowed, Backspace included, after
    // the base has seen it.
    if (!FEditorEnabled && !Key.isNull() && Key != QChar(9))
        Key = QChar();
}

void TLsgEditBtn::NativeClipboard(UINT Msg)
{
    // Paste and cut change the text without passing through KeyPress, so they are stopped here;
    // copying still works.
    if ((Msg == WM_PASTE || Msg == WM_CUT) && (!FEditorEnabled || ReadOnly()))
        return;
    TEdit::NativeClipboard(Msg);
}

void TLsgEditBtn::DoEnter()
{
    // With the left button down the edit is being entered by a click, and selecting everything
    // would interfere with placing the caret.
    if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        TEdit::SelectAll();
    TEdit::DoEnter();
}

int TLsgEditBtn::GetMinHeight() const
{
    const int h = QFontMetrics(Widget()->font()).height();
    const int sys = QFontMetrics(QApplication::font()).height();
    // A font height of 16 with a system font of 13 gives 16 + 13 / 4 = 19.
    return h + std::min(h, sys) / 4;
}

void TLsgEditBtn::Resize()
{
    TEdit::Resize();
    Relayout();
}

void TLsgEditBtn::Relayout()
{
    if (!FButton)
        return;
    // The return relies on the height change coming back through Resize, which calls this method
    // again with enough height.
    if (Height() < GetMinHeight()) {
        SetHeight(GetMinHeight());
        return;
    }
    // One pixel stays free around the button: in an edit 100 wide and 22 high, an 18 wide button
    // starts at 81 and is 20 high.
    FButton->SetBounds(Width() - FButtonWidth - 1, 1, FButtonWidth, Height() - 2);
    SetEditRect();
}

void TLsgEditBtn::SetEditRect()
{
    // Space kept free of text: 18 + 2 = 20 without a unit, 18 + 20 + 2 + 3 = 43 with a unit space
    // of 20.
    const int right = FButtonWidth + FUnitSize + 2 + (FUnitSize > 0 ? 3 : 0);
    Widget()->setTextMargins(0, 0, right, 0);
}

// ---- the unit edit --------------------------------------------------------------------------------

TLsgUnitEditBtn::TLsgUnitEditBtn(TComponent *AOwner)
    : TLsgEditBtn(AOwner), FUnits(std::make_unique<TStringList>())
{
    FUnitSize = 20;
    SetRightAlign(true);
    FUnitLabel = new QLabel(Widget());
    FUnitLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FUnitLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PopupUnitMenu = [](TPopupMenu *Menu, int X, int Y) { Menu->Popup(X, Y); };
    // The base constructor's Relayout ran with a unit size of 0 and could not reach this class's
    // SetEditRect, so the layout is done again.
    Relayout();
    UpdateUnitLabel();
}

TLsgUnitEditBtn::~TLsgUnitEditBtn() = default;

void TLsgUnitEditBtn::SetUnits(const TStringList *Value)
{
    // The lines are copied into the own list; null leaves the list as it is.
    if (Value)
        FUnits->Assign(Value);
}

void TLsgUnitEditBtn::SetUnitID(const QString &Value)
{
    // Value is not checked against the unit list, and OnUnitChanged is not raised; only
    // UnitCommand does that.
    FUnitID = Value;
    UpdateUnitLabel();
}

void TLsgUnitEditBtn::SetUnitSpace(int Value)
{
    FUnitSize = Value;
    SetEditRect();
    UpdateUnitLabel();
}

void TLsgUnitEditBtn::SetEditRect()
{
    TLsgEditBtn::SetEditRect();
    UpdateUnitLabel();
}

void TLsgUnitEditBtn::UpdateUnitLabel()
{
    if (!FUnitLabel)
        return;
    // At width 100 with an 18 wide button this is 79, so a unit space of 20 puts the label at 59,
    // just after the text area, which ends at 57.
    const int right = Width() - ButtonWidth() - 3;
    FUnitLabel->setGeometry(right - FUnitSize, 2, std::max(FUnitSize, 0), std::max(Height() - 4, 0));
    FUnitLabel->setFont(Widget()->font());
    FUnitLabel->setText(FUnitID);
    FUnitLabel->setVisible(FUnitSize > 0);
}

void TLsgUnitEditBtn::SetTextAndUnit(const QString &Value)
{
    // The longest unit ending the text wins, so that "12.5mm" with the units
    // m and mm reads 12.5 mm, not 12.5m m.
    int best = -1;
    for (int i = 0; i < FUnits->Count(); ++i) {
        const QString u = FUnits->Strings(i);
        // Empty entries are skipped because every text ends with an empty string. The comparison
        // is case-sensitive, so "5MM" does not match mm.
        if (!u.isEmpty() && Value.endsWith(u) && (best < 0 || u.size() > FUnits->Strings(best).size()))
            best = i;
    }
    if (best < 0)
        return;
    const QString u = FUnits->Strings(best);
    // Only the unit is cut off; a space before it stays in the text.
    SetText(Value.left(Value.size() - u.size()));
    SetUnitID(u);
}

void TLsgUnitEditBtn::ClickButton(TObject *Sender)
{
    // The edit itself is passed on as the sender, for mouse clicks too. OnClickBtn runs before the
    // menu is built, so units it adds already appear.
    TLsgEditBtn::ClickButton(this);
    (void)Sender;
    // The old menu is deleted at the next click, not after use, so UnitMenu() stays valid in
    // between.
    delete FMenu;
    FMenu = new TPopupMenu(this);
    for (int i = 0; i < FUnits->Count(); ++i) {
        auto *item = new TMenuItem(FMenu);
        item->SetCaption(FUnits->Strings(i));
        // The number is captured by value and counts from 1, as UnitCommand expects.
        item->OnClick = [this, n = i + 1](TObject *) { UnitCommand(n); };
        FMenu->Items()->Add(item);
    }
    const TPoint at = ClientToScreen(TPoint(ClientWidth() - 15, ClientHeight()));
    if (PopupUnitMenu)
        PopupUnitMenu(FMenu, at.X, at.Y);
}

void TLsgUnitEditBtn::UnitCommand(int N)
{
    // The list may have changed since the menu was built, so the number is checked again.
    if (N < 1 || N > FUnits->Count())
        return;
    const QString u = FUnits->Strings(N - 1);
    // Compared before SetUnitID overwrites the old unit. The event is raised only for a real
    // change, and the number in the text is not converted.
    const bool changed = u != FUnitID;
    SetUnitID(u);
    if (changed && OnUnitChanged)
        OnUnitChanged(this, u);
}
