/*
 * Lets the user pick a colour from one of four pop-up controls: a list of named items, a grid of
 * colours, a cube or a spectrum. The control for the current style is made when first needed, then
 * kept and hidden while another style is in use. Before each opening it is loaded with the current
 * colour and given a select handler, which brings the choice back. The selected colour and the
 * item index are kept in step by two setters that call each other, with a flag to stop the loop.
 * Wheel and key moves raise a flag of their own so that they do not close the pop-up.
 */
#include "controls/editors/pickers/color_picker.h"

#include "controls/editors/dropdown/dropdown_bars.h"

#include "platform/services/clock_service.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QColor>
#include <algorithm>

namespace {

// Pads to two digits, so 10 becomes "0A" and colour strings keep a fixed length.
QString Hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QChar(u'0')).toUpper(); }
} // namespace

// System colours are resolved to RGB first, then looked up by value. Pure red gives "clWebRed"; a
// colour without a name falls back to the "#RRGGBB" form.
QString ColorToWebColorName(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    const QColor q(GetRValue(c), GetGValue(c), GetBValue(c));
    // Qt's table of the web's named colours; the first name of a colour wins.
    static const QStringList names = QColor::colorNames();
    for (const QString &name : names) {
        const QColor n = QColor::fromString(name);
        // rgb() leaves out the alpha value, so "transparent" would otherwise compare equal to
        // black.
        if (n.rgb() == q.rgb() && name != QStringLiteral("transparent")) {
            QString id = name;
            id[0] = id[0].toUpper();
            return QStringLiteral("clWeb") + id;
        }
    }
    return QStringLiteral("#") + Hex2(GetRValue(c)) + Hex2(GetGValue(c)) + Hex2(GetBValue(c));
}

QString ColorValueTextOf(TColor Color, TColorValueText Kind)
{
    switch (Kind) {
    case cvtNone: return QString();
    case cvtHex:
        // Formats the stored value as it is, without ColorToRGB, so a system colour is not
        // resolved here as it is for the RGB and HTML kinds. Six digits is a minimum: a value with
        // its top byte set prints eight.
        return QStringLiteral("%1").arg(static_cast<std::uint32_t>(Color), 6, 16, QChar(u'0')).toUpper();
    case cvtWebName: return ColorToWebColorName(Color);
    case cvtRGB: {
        const TColor c = ColorToRGB(Color);
        return QStringLiteral("Red:%1,Green:%2,Blue:%3").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
    }
    case cvtHTML: {
        const TColor c = ColorToRGB(Color);
        return QStringLiteral("#") + Hex2(GetRValue(c)) + Hex2(GetGValue(c)) + Hex2(GetBValue(c));
    }
    }
    return QString();
}

// ---------------------------------------------------------------- items

void TColorItem::SetCaption(const QString &Value)
{
    // Setting the same caption again sends no change notice.
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(false);
}

void TColorItem::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed(false);
}

void TColorItem::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TColorItem *>(Source);
    // A source of another class is left to the base. For a colour item, caption and colour go
    // through their setters, so a notice is sent only for what differs.
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(src->FCaption);
    SetColor(src->FColor);
    FEnabled = src->FEnabled;
    FHint = src->FHint;
}

// ---------------------------------------------------------------- the drop-down

TLoomColorPickerDropDown::TLoomColorPickerDropDown(TComponent *AOwner)
    : TSelectorListDropDown(AOwner), FColors(std::make_unique<TColorItems>(nullptr))
{
    FColors->OnChange = [](TObject *) {};
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    // As this is not below 1, SizeListDropDown keeps the list's own height instead of stretching
    // it to the whole panel.
    SetDropDownHeight(200);
    DropDownHeader()->SetVisible(false);
    DropDownFooter()->SetVisible(false);
    SetCursor(crArrow);
    Init();
}

TLoomColorPickerDropDown::~TLoomColorPickerDropDown()
{
    // Makes DropDownFormDestroyed return before it touches the control pointers.
    FDestroying = true;
    FColors->OnChange = nullptr;
}

void TLoomColorPickerDropDown::AddDefaultColors()
{
    static const std::pair<const char *, std::uint32_t> defaults[] = {
        {"Black", 0x000000}, {"Maroon", 0x800000}, {"Green", 0x008000},   {"Olive", 0x808000},
        {"Navy", 0x000080},  {"Purple", 0x800080}, {"Teal", 0x008080},    {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},   {"Lime", 0x00FF00},    {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},   {"White", 0xFFFFFF},
    };
    // Adds to whatever the list already holds; a second call would append the same 16 colours
    // again.
    for (const auto &[name, rgb] : defaults) {
        TColorItem *it = FColors->Add();
        it->SetCaption(QString::fromLatin1(name));
        // The table holds red in the high byte: Maroon, 0x800000, splits into 128, 0, 0.
        it->SetColor(RGB(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
    }
}

void TLoomColorPickerDropDown::SetItemIndex(int Value)
{
    // An index past the end is ignored, while a negative one is accepted and means no item; the
    // selected colour then stays as it is.
    if (Value >= FColors->Count())
        return;
    FItemIndex = Value;
    // The colour's own look-up of its item comes back here: one notice for
    // one assignment.
    if (FSettingIndex)
        return;
    // Say items 2 and 5 share a colour and 5 is chosen. SetSelectedColor finds item 2 first and
    // calls back with 2, which only stores the index and returns. The line after it puts 5 back,
    // and OnSelect runs once.
    FSettingIndex = true;
    if (Value >= 0)
        SetSelectedColor(FColors->Items(Value)->Color());
    // Two items of one colour: the chosen one stays chosen.
    FItemIndex = Value;
    FSettingIndex = false;
    Invalidate();
    UpdateBorders();
    if (OnSelect)
        OnSelect(this);
}

void TLoomColorPickerDropDown::SetSelectedColor(TColor Value)
{
    // Besides saving work, this ends the call from SetItemIndex early when the chosen item already
    // has the current colour.
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    int found = -1;
    for (int i = 0; i < FColors->Count(); ++i)
        if (FColors->Items(i)->Color() == Value) {
            found = i;
            break;
        }
    // The first item with this colour becomes the selected one, or none (-1) if the list lacks it.
    // OnSelect is sent from there in both cases.
    SetItemIndex(found);
    Invalidate();
    UpdateBorders();
}

QString TLoomColorPickerDropDown::GetSelectedColorText() const
{
    // The upper bound covers an index left behind after items were removed; the text then comes
    // from the colour value.
    if (FColorSelectionStyle == csList && FItemIndex >= 0 && FItemIndex < FColors->Count())
        return FColors->Items(FItemIndex)->Caption();
    return ColorValueTextOf(FSelectedColor, FColorValueText);
}

void TLoomColorPickerDropDown::SetShowText(bool Value)
{
    if (FShowText == Value)
        return;
    FShowText = Value;
    UpdateBorders();
}

void TLoomColorPickerDropDown::SetColorValueText(TColorValueText Value)
{
    FColorValueText = Value;
    UpdateBorders();
}

// ---- the pop-up's controls

TControl *TLoomColorPickerDropDown::StyleControl() const
{
    // The result is null until CreateStyleControl has made the control for the current style.
    switch (FColorSelectionStyle) {
    case csList: return FItemSelector;
    case csDiscrete: return FColorSelector;
    case csColorCube: return FColorCubePanel;
    case csSpectrum: return FSpectrumPanel;
    }
    return nullptr;
}

void TLoomColorPickerDropDown::CreateStyleControl()
{
    TDropDownForm *form = DropDownForm();
    if (!form)
        return;
    // Stays null when the control already exists, so the position and colour below are set only
    // once, at creation.
    TControl *made = nullptr;
    switch (FColorSelectionStyle) {
    case csList:
        if (!FItemSelector) {
            MakeSelector(stColor, std::max(Width(), 100));
            FItemSelector->UpdateSelectorPanel();
            made = FItemSelector;
        }
        break;
    case csDiscrete:
        if (!FColorSelector) {
            FColorSelector = new TCustomColorSelector(form);
            FColorSelector->SetParent(form);
            FColorSelector->SetDefaultColors();
            FColorSelector->ArrangeItems();
            made = FColorSelector;
        }
        break;
    case csColorCube:
        if (!FColorCubePanel) {
            FColorCubePanel = new TLoomColorCubePanel(form);
            FColorCubePanel->SetParent(form);
            made = FColorCubePanel;
        }
        break;
    case csSpectrum:
        if (!FSpectrumPanel) {
            FSpectrumPanel = new TLoomColorSpectrumPanel(form);
            FSpectrumPanel->SetParent(form);
            made = FSpectrumPanel;
        }
        break;
    }
    if (made) {
        made->SetBounds(0, 0, made->Width(), made->Height());
        made->SetColor(DropDownColor());
    }
    // Runs for existing controls too, because a change of style must hand the pop-up a different
    // control.
    if (TControl *c = StyleControl())
        SetDropDownControl(c);
}

void TLoomColorPickerDropDown::CreateDropDownForm()
{
    // The base has to make the form first; CreateStyleControl returns at once without one.
    TLoomCustomDropDown::CreateDropDownForm();
    CreateStyleControl();
}

void TLoomColorPickerDropDown::HideOtherControls(TControl *Keep)
{
    // Controls not yet made are null and skipped. The others are only hidden, so going back to
    // their style reuses them.
    for (TControl *c : {static_cast<TControl *>(FItemSelector), static_cast<TControl *>(FColorSelector),
                        static_cast<TControl *>(FColorCubePanel), static_cast<TControl *>(FSpectrumPanel)})
        if (c && c != Keep)
            c->SetVisible(false);
    if (Keep)
        Keep->SetVisible(true);
}

void TLoomColorPickerDropDown::UpdateList()
{
    if (!FItemSelector)
        return;
    // Silences the select handler until ShowSelectorChoice sets it again, so both calls must stay
    // around the refill. The box sizes and the appearance go in between, before the panel is laid
    // out.
    PrepareSelector(FColumns);
    FillSelector([this](TSelectorItem &it, int i) {
        const TColorItem *c = FColors->Items(i);
        it.SetCaption(c->Caption());
        it.SetColor(c->Color());
        it.SetHint(c->Hint());
    });
    FItemSelector->SetColorBoxHeight(FColorBoxHeight);
    FItemSelector->SetColorBoxWidth(FColorBoxWidth);
    FItemSelector->ItemAppearance()->Assign(FItemAppearance.get());
    ShowSelectorChoice();
    if (OnDrawColor)
        FItemSelector->OnDrawItem = [this](TObject *s, TCanvas *c, const TRect &r, int i) {
            // Tested again at each draw, since OnDrawColor may have been cleared after the list
            // was filled.
            if (OnDrawColor)
                OnDrawColor(s, c, r, i);
        };
    else
        FItemSelector->OnDrawItem = nullptr;
    // DoHideDropDown goes back to this item when the pop-up is cancelled.
    FOldItemIndex = FItemIndex;
}

void TLoomColorPickerDropDown::Choose(TColor Colour, bool Close)
{
    SetSelectedColor(Colour);
    // A colour picked outside the list belongs to no item, even if one has the same value. This
    // also sends OnSelect when the current colour is picked again, where SetSelectedColor returns
    // early.
    SetItemIndex(-1);
    if (Close)
        DoHideDropDown(false);
}

void TLoomColorPickerDropDown::PrepareStyle()
{
    // The pop-up form must exist before this call; otherwise no control is made and the cases
    // below would use null pointers.
    CreateStyleControl();
    switch (FColorSelectionStyle) {
    case csList:
        HideOtherControls(FItemSelector);
        UpdateList();
        break;
    case csDiscrete:
        HideOtherControls(FColorSelector);
        // Detached while the current colour is loaded, so that loading it is not taken for a
        // choice.
        FColorSelector->OnItemSelect = nullptr;
        FColorSelector->SetSelectedColor(FSelectedColor);
        FColorSelector->ArrangeItems();
        // FInternalCall is read when the choice happens: a click closes the pop-up, a wheel or key
        // move leaves it open.
        FColorSelector->OnItemSelect = [this](TObject *) { Choose(FColorSelector->SelectedColor(), !FInternalCall); };
        FColorSelector->SetItemColorStyle(SelectionColorStyle());
        break;
    case csColorCube:
        HideOtherControls(FColorCubePanel);
        FColorCubePanel->SetSelectedColor(FSelectedColor);
        FColorCubePanel->InitCells();
        FColorCubePanel->ResetSize();
        // The cube and the spectrum get no moves from the wheel or key code here, so a choice in
        // them closes the pop-up without testing the flag.
        FColorCubePanel->OnSelect = [this](TObject *) { Choose(FColorCubePanel->SelectedColor(), true); };
        break;
    case csSpectrum:
        HideOtherControls(FSpectrumPanel);
        FSpectrumPanel->SetSelectedColor(FSelectedColor);
        FSpectrumPanel->Layout();
        FSpectrumPanel->OnSelect = [this](TObject *) { Choose(FSpectrumPanel->SelectedColor(), true); };
        break;
    }
}

void TLoomColorPickerDropDown::SetColorSelectionStyle(TColorSelectionStyle Value)
{
    if (FColorSelectionStyle == Value)
        return;
    FColorSelectionStyle = Value;
    // Without a form only the style is stored, and BeforeDropDown prepares the control later. With
    // one, the pop-up is switched and resized on the spot.
    if (HasState(csDesigning) || !DropDownForm())
        return;
    PrepareStyle();
    SizeDropDown();
    DropDownForm()->Invalidate();
    FOldSelectedColor = FSelectedColor;
}

void TLoomColorPickerDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    PrepareStyle();
    // Kept for a cancel in the grid style; the list style goes back by item index instead.
    FOldSelectedColor = FSelectedColor;
}

void TLoomColorPickerDropDown::SizeDropDown()
{
    TDropDownForm *form = DropDownForm();
    if (FColorSelectionStyle != csList) {
        TControl *c = StyleControl();
        if (!form)
            return;
        const int border = DropDownBorderWidth();
        int bars = 0;
        if (form->Header && DropDownHeader()->Visible())
            bars += form->Header->Height();
        if (form->Footer && DropDownFooter()->Visible())
            bars += form->Footer->Height();
        const bool shown = c && c->Visible();
        // The form wraps the control: one of 200 by 150 with a border of 1 and a visible header 20
        // high gives 202 by 172. If the control is hidden, the width comes from the edit.
        form->SetBounds(form->Left(), form->Top(), (shown ? c->Width() : Width()) + 2 * border,
                        2 * border + bars + (c ? c->Height() : 0));
        return;
    }
    SizeListDropDown();
}

void TLoomColorPickerDropDown::PlaceDropDownControl()
{
    TLoomCustomDropDown::PlaceDropDownControl();
    // These controls set the size of the form, so the user may not drag it; the list style keeps
    // what the base chose.
    if (FColorSelectionStyle != csList && DropDownForm())
        DropDownForm()->Sizeable = false;
}

void TLoomColorPickerDropDown::DoHideDropDown(bool CancelChanges)
{
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    // An accepted choice has already been stored by the select handlers, so only a cancel has
    // something to undo. The cube and the spectrum are left out because a choice in them closes
    // the pop-up at once.
    if (!CancelChanges)
        return;
    if (FColorSelectionStyle == csList)
        SetItemIndex(FOldItemIndex);
    else if (FColorSelectionStyle == csDiscrete && FColorSelector)
        FColorSelector->SetSelectedColor(FOldSelectedColor);
}

void TLoomColorPickerDropDown::DropDownFormDestroyed()
{
    TLoomCustomDropDown::DropDownFormDestroyed();
    if (FDestroying)
        return;
    // The form owned these controls. With the pointers null, CreateStyleControl makes new ones for
    // the next form.
    FItemSelector = nullptr;
    FColorSelector = nullptr;
    FColorCubePanel = nullptr;
    FSpectrumPanel = nullptr;
}

// ---- wheel and keys

void TLoomColorPickerDropDown::Wheel(bool Down)
{
    if (!Enabled() || ReadOnly())
        return;
    // Tells the select handlers that the move came from the wheel, so the pop-up stays open.
    FInternalCall = true;
    if (FColorSelectionStyle == csList && FItemSelector) {
        WheelList(Down);
    } else if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        // While open, the wheel moves only the highlight, and Enter then takes it; while closed,
        // it changes the selection directly.
        if (DroppedDown())
            Down ? FColorSelector->HotNext() : FColorSelector->HotPrevious();
        else
            Down ? FColorSelector->SelectNext() : FColorSelector->SelectPrevious();
    }
    FInternalCall = false;
}

void TLoomColorPickerDropDown::WheelDown()
{
    TLoomCustomDropDown::WheelDown();
    Wheel(true);
}

void TLoomColorPickerDropDown::WheelUp()
{
    TLoomCustomDropDown::WheelUp();
    Wheel(false);
}

void TLoomColorPickerDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg != WM_KEYDOWN) {
        TLoomCustomDropDown::Dispatch(Message);
        return;
    }
    const WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    bool handled = false;
    // The highlighted item has to be taken before the base sees Enter, as its handling may close
    // the pop-up. The result is passed on so that RawKeyDown does not send OnSelect for the same
    // key.
    if (Enabled() && DroppedDown() && key == VK_RETURN) {
        if (FColorSelectionStyle == csList && TakeHotItem()) {
            handled = true;
        } else if (FColorSelectionStyle == csDiscrete && FColorSelector && FColorSelector->ItemHot() >= 0) {
            FColorSelector->SetItemIndex(FColorSelector->ItemHot());
            handled = true;
        }
    }
    TLoomCustomDropDown::Dispatch(Message);
    // Keys pressed with Alt are left to the base and do not move the selection.
    if (Enabled() && !shift.Contains(ssAlt))
        RawKeyDown(key, shift, handled);
}

void TLoomColorPickerDropDown::RawKeyDown(WORD Key, TShiftState Shift, bool Handled)
{
    if (FColorSelectionStyle == csDiscrete && FColorSelector) {
        // A selection made by this key must not close the pop-up, so the flag covers just this
        // call.
        FInternalCall = true;
        FColorSelector->HandleKey(Key, EditorEnabled(), DroppedDown());
        FInternalCall = false;
        if (Key == VK_RETURN && !Handled && OnSelect)
            OnSelect(this);
        return;
    }
    if (FColorSelectionStyle != csList || !FItemSelector)
        return;
    ListKeysAfterBase(Key, Shift, Handled, FColumns);
}

// ---- painting in the edit

void TLoomColorPickerDropDown::PaintEditContent(TCanvas &Canvas)
{
    TLoomCustomDropDown::PaintEditContent(Canvas);
    TRect r(1, 1, Width() - DropDownButtonWidth() - 2, Height() - 2);
    // A custom handler replaces the colour box and the text, and gets the area left of the button.
    if (OnDrawSelectedColor) {
        OnDrawSelectedColor(this, &Canvas, r);
        return;
    }
    if (FSelectedColor == clNone)
        return;
    // Centres the box: with a height of 24 and a box of 12, y is 1 + 6 = 7.
    const int x = r.Left + 4, y = r.Top + (Height() - FColorBoxHeight) / 2;
    Canvas.Pen()->SetColor(clBlack);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(FSelectedColor);
    Canvas.Rectangle(x, y, x + FColorBoxWidth, y + FColorBoxHeight);
    if (!FShowText)
        return;
    TRect t(x + FColorBoxWidth + 4, r.Top, r.Right, r.Bottom);
    Canvas.SetFont(*Font());
    const bool focused = Focused();
    if (!EditorEnabled() && focused)
        Canvas.Font()->SetColor(clHighlightText);
    // The text area is filled first, in the highlight colour while focused, and the text is then
    // drawn with a clear brush so that this fill shows behind it.
    Canvas.Brush()->SetColor(focused ? clHighlight : Color());
    Canvas.FillRect(t);
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.DrawText(SelectedColorText(), t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Puts the solid style back for whatever is painted next on this canvas.
    Canvas.Brush()->SetStyle(bsSolid);
}
