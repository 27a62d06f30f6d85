/*
 * Keeps an edit text, a selected index and a pop-up item selector in step. BeforeDropDown copies
 * the items into the selector, and a choice there comes back through SelectorSelect and
 * SetItemIndex to the text. For typing, KeyDown sets FWorkMode to allow or stop completion, Change
 * completes the text and notes the match, and KeyUp restores the selection of the completed tail.
 * Dispatch offers key messages to RawKeyDown before the inherited handling. FInternalCall is
 * raised around selector moves made by keys or the wheel, so that they do not close the list.
 */
#include "controls/editors/lists/detail_dropdown.h"

#include "controls/editors/dropdown/list_moves.h"
#include "controls/editors/lists/dropdown_table.h"
#include "controls/html/html_draw.h"

#include "platform/services/clock_service.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QLineEdit>
#include <algorithm>

namespace {
// The border the list's item width leaves room for (beside the scroll bar).
constexpr int kBorderWidth = 1;
constexpr int kSearchPauseMs = 500;
} // namespace

// ---------------------------------------------------------------- items

void TDetailItem::Assign(const TPersistent *Source)
{
    // Any other kind of source is left to the base class.
    const auto *src = dynamic_cast<const TDetailItem *>(Source);
    if (!src) {
        TCollectionItem::Assign(Source);
        return;
    }
    AssignCaptionImage(*src);
    FTag = src->FTag;
    // Only the pointer is copied, so both items then refer to the same object.
    FItemObject = src->FItemObject;
    FNotes = src->FNotes;
}

TDetailItems::TDetailItems(TPersistent *AOwner) : TCollection(ItemClass<TDetailItem>(), AOwner) {}

int TDetailItems::IndexOf(const QString &AValue) const
{
    // Case counts here even when FMatchCase is off, and of several equal captions the lowest index
    // wins.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Caption() == AValue)
            return i;
    return -1;
}

void TDetailItems::Update(TCollectionItem *Item)
{
    TCollection::Update(Item);
    if (OnChange)
        OnChange(this);
}

// ---------------------------------------------------------------- the drop-down

TLoomDetailDropDown::TLoomDetailDropDown(TComponent *AOwner)
    : TSelectorListDropDown(AOwner), FItems(std::make_unique<TDetailItems>(nullptr))
{
    // Both fonts start as copies of the control's font and can then be set apart from it.
    FCaptionFont.Assign(*Font());
    FNotesFont.Assign(*Font());
    SetEditorEnabled(true);
    SetDropDownEnabled(true);
    // Changes to the items trigger nothing here: the selector is refilled when the list opens, or
    // by RawKeyDown when the counts differ.
    FItems->OnChange = [](TObject *) {};
    Init();
}

TLoomDetailDropDown::~TLoomDetailDropDown()
{
    // The timer's callback captures this object, so it must not be left to fire after the object
    // is gone.
    StopKeyTimer();
    // Detached before the members are destroyed, in case taking down the items calls Update.
    FItems->OnChange = nullptr;
}

void TLoomDetailDropDown::StopKeyTimer()
{
    if (FKeyTimer)
        Timers().Stop(FKeyTimer);
    // 0 stands for no running timer.
    FKeyTimer = 0;
}

void TLoomDetailDropDown::SetItemIndex(int Value)
{
    // An unchanged index or one out of range is ignored, so OnSelect is raised only for a real
    // change. With 3 items, 0 to 2 are accepted, 3 and -2 do nothing, and -1 clears the choice
    // below.
    if (Value != FItemIndex && Value < FItems->Count() && Value >= 0) {
        FItemIndex = Value;
        const QString caption = FItems->Items(Value)->Caption();
        ShowText(caption, 0, int(caption.size()));
        Invalidate();
        if (FItemSelector)
            FItemSelector->Invalidate();
        if (OnSelect)
            OnSelect(this);
    } else if (Value == -1 && Value != FItemIndex) {
        // Clearing the choice empties the text but does not raise OnSelect.
        ShowText(QString(), 0, 0);
        FItemIndex = -1;
    }
}

// ---- the pop-up

void TLoomDetailDropDown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    // The selector and its handlers are set up once; when a later call finds it, only its colour,
    // panel and place in the form are renewed.
    if (!FItemSelector) {
        MakeSelector(stImage, std::max(DropDownWidth(), Width()));
        FItemSelector->OnDrawItem = [this](TObject *, TCanvas *Canvas, const TRect &R, int Index) {
            DrawListItem(Canvas, R, Index);
        };
        FItemSelector->OnItemSize = [this](TObject *, TSize &Size) { ListItemSize(Size); };
        FItemSelector->OnResize = [this](TObject *) {
            if (FItemSelector)
                FItemSelector->UpdateSelectorPanel();
        };
        FItemSelector->UpdateSelectorPanel();
    }
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetDropDownControl(FItemSelector);
}

void TLoomDetailDropDown::UpdateSelector()
{
    if (!FItemSelector)
        return;
    PrepareSelector(1);
    FItemSelector->ItemAppearance()->Assign(FItemAppearance.get());
    // Entry i takes its caption and image from item i. The notes are not copied: DrawListItem
    // reads them from FItems by the same index, so both lists must keep the same order.
    FillSelector([this](TSelectorItem &it, int i) {
        const TDetailItem *d = FItems->Items(i);
        it.SetCaption(d->Caption());
        it.SetImage(*d->Image());
        it.SetImageIndex(d->ImageIndex());
    });
    FItemSelector->UpdateSelectorPanel();
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject *) { SelectorSelect(); };
}

void TLoomDetailDropDown::SelectorSelect()
{
    SetItemIndex(FItemSelector->ItemIndex());
    // SetItemIndex does nothing when the same item is picked again, so the caption is shown once
    // more to replace whatever was typed since.
    if (FItemIndex >= 0 && FItemIndex < FItems->Count()) {
        const QString caption = FItems->Items(FItemIndex)->Caption();
        ShowText(caption, 0, int(caption.size()));
    }
    // A pick by the user closes the list and keeps the choice; a move made by a key or the wheel
    // leaves it open.
    if (!FInternalCall)
        DoHideDropDown(false);
}

void TLoomDetailDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    UpdateSelector();
    // Remembered before the open list can change it, so that DoHideDropDown can go back to it on
    // cancel.
    FOldItemIndex = FItemIndex;
}

void TLoomDetailDropDown::SizeDropDown()
{
    if (FItemSelector) {
        // Alignment is switched off so that it does not override the bounds set next. A width or
        // height that is not positive falls back to the control's width or to 100, and the
        // inherited call must come after this to see the new size.
        FItemSelector->SetAlign(alNone);
        FItemSelector->SetBounds(FItemSelector->Left(), FItemSelector->Top(),
                                 DropDownWidth() <= 0 ? Width() : FItemSelector->Width(),
                                 DropDownHeight() <= 0 ? 100 : FItemSelector->Height());
    }
    TLoomCustomDropDown::SizeDropDown();
}

void TLoomDetailDropDown::DoDropDown()
{
    TLoomCustomDropDown::DoDropDown();
    if (FItemSelector && DroppedDown() && FItemSelector->CanFocus())
        FItemSelector->SetFocus();
}

void TLoomDetailDropDown::DoHideDropDown(bool CancelChanges)
{
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    // -1 means that nothing was selected on opening; the current choice then stays.
    if (CancelChanges && FItemSelector && FOldItemIndex != -1)
        SetItemIndex(FOldItemIndex);
}

void TLoomDetailDropDown::DropDownResized()
{
    TLoomCustomDropDown::DropDownResized();
    if (FItemSelector)
        FItemSelector->UpdateSelectorPanel();
}

void TLoomDetailDropDown::ListItemSize(TSize &Size)
{
    // The first known width is used: the set drop-down width, then the form's, then the control's.
    // At 200 with no scroll bar the item is 200 - 2 - 4 = 194 wide.
    int w = DropDownWidth() > 0 ? DropDownWidth() : (DropDownForm() ? DropDownForm()->Width() : Width());
    if (FItemSelector && FItemSelector->VertScrollBarVisible())
        w -= kScrollBarWidth;
    Size.cx = w - 2 * kBorderWidth - 4;
    Size.cy = FItemHeight;
}

void TLoomDetailDropDown::DrawListItem(TCanvas *Canvas, TRect R, int Index)
{
    // A handler takes over the whole drawing of the entry, and it is asked before the index is
    // checked.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, Canvas, R);
        return;
    }
    if (Index < 0 || Index >= FItems->Count() || !Canvas)
        return;
    const TDetailItem *it = FItems->Items(Index);
    const bool hasCaption = !it->Caption().isEmpty();
    // Beside a caption the image stands at the left, otherwise it is centred: an image 20 wide in
    // a row of 100 starts 40 from the left.
    auto placeX = [&](int w) { return hasCaption ? R.Left + 2 : R.Left + (R.Width() - w) / 2; };
    // The item's own image goes before the image list. Either one moves R.Left past itself, so the
    // caption and notes start to its right.
    if (it->Image()->Empty()) {
        if (Images() && it->ImageIndex() >= 0) {
            const int w = Images()->Width(), h = Images()->Height();
            Images()->Draw(*Canvas, placeX(w), R.Top + (R.Height() - h) / 2, it->ImageIndex());
            R.Left += w + 4;
        }
    } else {
        const int w = it->Image()->Width(), h = it->Image()->Height();
        Canvas->Draw(placeX(w), R.Top + (R.Height() - h) / 2, *it->Image()->Graphic());
        R.Left += w + 4;
    }
    auto stateColour = [&](TFont &f) {
        if (FItemSelector && Index == FItemSelector->ItemHot())
            f.SetColor(FItemAppearance->ColorHotText);
        // Tested last, so the selected colour wins when the pointer is also over the selected
        // item.
        if (Index == FItemIndex)
            f.SetColor(FItemAppearance->ColorSelectedText);
    };
    Canvas->SetFont(FCaptionFont);
    stateColour(*Canvas->Font());
    Canvas->Brush()->SetStyle(bsClear);
    TRect t(R.Left + 4, R.Top + 2, R.Right - 4, R.Bottom);
    Canvas->DrawText(it->Caption(), t, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (!it->Notes().isEmpty()) {
        // The notes start one caption line lower. The height must be measured before the notes
        // font is set, and "gh" has both a tall and a hanging letter.
        R.Top += Canvas->TextHeight(QStringLiteral("gh"));
        Canvas->SetFont(FNotesFont);
        stateColour(*Canvas->Font());
        THTMLDrawArgs args;
        args.ImageList = Images();
        args.Window = this;
        THTMLDrawResult out;
        HTMLDrawText(*Canvas, it->Notes(), R, args, out);
    }
}

// ---- typing

void TLoomDetailDropDown::Change()
{
    // Reset even if nothing is completed below, so that KeyUp acts only on a match from the latest
    // change.
    FItemChange = false;
    TLoomCustomDropDown::Change();
    // FInChange stops the recursion that ShowText could cause by changing the text. FWorkMode is
    // false after Backspace, Delete or Escape, which keeps removed text from being completed again
    // at once.
    if (FInChange || HasState(csDesigning) || !FWorkMode)
        return;
    FInChange = true;
    const QString text = RawText();
    SetModifiedFlag(!text.isEmpty());
    // A selection is taken as the tail of an earlier completion, so only the text before it, or
    // before the caret, counts as typed.
    const int caret = Widget()->hasSelectedText() ? Widget()->selectionStart() : Widget()->cursorPosition();
    const QString typed = text.left(caret);
    const QString key = FMatchCase ? typed : typed.toUpper();
    bool matched = false;
    if (!key.isEmpty()) {
        for (int i = 0; i < FItems->Count(); ++i) {
            const QString caption = FItems->Items(i)->Caption();
            if ((FMatchCase ? caption : caption.toUpper()).startsWith(key)) {
                // The typed letters keep their case and the rest comes from the caption, cut at
                // kCompletionLimit characters. Typing "be" with an item "Berlin" and FMatchCase
                // off gives "berlin", shown with position 6 and length -4, so that "rlin" is
                // selected and the next key replaces it.
                const QString completed = text.left(key.size()) + caption.mid(key.size(), kCompletionLimit);
                // Set directly because SetItemIndex would select the whole caption and raise
                // OnSelect at each typed letter.
                FItemIndex = i;
                FItemIdx = i;
                FItemSel = int(key.size());
                FItemChange = true;
                ShowText(completed, int(completed.size()), -(int(completed.size()) - int(key.size())));
                matched = true;
                break;
            }
        }
    }
    if (!matched && !typed.isEmpty() && typed != text)
        ShowText(typed, int(typed.size()), 0);
    FInChange = false;
}

void TLoomDetailDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    // Without items there is nothing to complete, and the control behaves as a plain edit.
    if (FItems->Count() == 0) {
        TLoomCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE) {
        FWorkMode = false;
    } else if (Key == VK_RETURN) {
        // Enter selects an item only if the text equals its caption exactly; any other text is
        // left as typed.
        const int i = FItems->IndexOf(RawText());
        if (i >= 0) {
            const QString caption = FItems->Items(i)->Caption();
            ShowText(caption, int(caption.size()), 0);
            SetItemIndex(i);
            Change();
        }
    } else {
        FWorkMode = true;
    }
    // Kept because the inherited handler takes Key by reference and may clear it.
    const WORD key = Key;
    TLoomCustomDropDown::KeyDown(Key, Shift);
    if (key == VK_ESCAPE) {
        // Looked up after the inherited call, so that a text it puts back is the one matched to an
        // item.
        const int i = FItems->IndexOf(RawText());
        if (i >= 0)
            SetItemIndex(i);
    }
}

void TLoomDetailDropDown::KeyUp(WORD &Key, TShiftState Shift)
{
    TLoomCustomDropDown::KeyUp(Key, Shift);
    if (!FItemChange)
        return;
    // SetItemIndex may select the whole caption, so the tail is selected again after it: with
    // FItemSel 2 in a text of six letters, the length is -4.
    SetItemIndex(FItemIdx);
    const QString text = RawText();
    // The completed tail stays selected with the caret after the typed part.
    ShowText(text, int(text.size()), -(int(text.size()) - FItemSel));
    FItemChange = false;
}

void TLoomDetailDropDown::SelectByKey(int Index)
{
    // An index past the last entry is ignored, so Down on the last item changes nothing.
    if (!FItemSelector || Index >= FItemSelector->Items()->Count())
        return;
    FInternalCall = true;
    FItemSelector->SetItemIndex(Index);
    FItemSelector->ScrollItemInView(Index);
    FInternalCall = false;
}

// Acts on the key before the inherited handling sees it. The result is true only for paging and
// arrow keys while the list is open; Home, End and letters do their work here and are still passed
// on.
bool TLoomDetailDropDown::RawKeyDown(WORD Key, TShiftState Shift)
{
    const bool open = DroppedDown() && FItemSelector;
    auto refresh = [this] {
        if (FItemSelector->Items()->Count() != FItems->Count())
            UpdateSelector();
    };
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
        if (FItemSelector) {
            refresh();
            const int n = FItemSelector->GetVisibleItemCount();
            if (n >= 1) {
                const int cur = FItemSelector->ItemIndex();
                // A page is as many entries as are visible, held within the list. With 10 items
                // and 5 visible, Page Up from 3 goes to 0 and Page Down from 7 goes to 9.
                SelectByKey(Key == VK_PRIOR ? std::max(0, cur - n) : std::min(cur + n, FItems->Count() - 1));
            }
        }
        break;
    case VK_END:
    case VK_HOME:
        if (open) {
            FInternalCall = true;
            Key == VK_END ? FItemSelector->SelectLast() : FItemSelector->SelectFirst();
            FInternalCall = false;
        } else if (!EditorEnabled()) {
            // With the list closed, Home and End change the choice only if the text cannot be
            // edited; in an editor they belong to the caret.
            Key == VK_END ? SelectLast() : SelectFirst();
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (open && !EditorEnabled()) {
            FInternalCall = true;
            Key == VK_LEFT ? FItemSelector->SelectPrevious() : FItemSelector->SelectNext();
            FInternalCall = false;
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (open) {
            const int cur = FItemSelector->ItemIndex();
            // With nothing selected either key goes to the first entry. Up on entry 0 gives -1,
            // which is skipped below.
            const int v = cur < 0 ? 0 : (Key == VK_UP ? cur - 1 : cur + 1);
            if (v >= 0)
                SelectByKey(v);
            Invalidate();
        } else {
            Key == VK_UP ? SelectPrevious() : SelectNext();
        }
        break;
    default:
        if (!Shift.Contains(ssCtrl) && FItemSelector) {
            // The key codes of letters equal their capitals, so B and then E within one search
            // looks up "BE".
            FCurSearch += QChar(Key);
            FInternalCall = true;
            FItemSelector->LookupItem(FCurSearch);
            FInternalCall = false;
            // A running search is not restarted: it ends 500 ms after its
            // first key.
            if (!FKeyTimer || !Timers().IsActive(FKeyTimer))
                FKeyTimer = Timers().Start(kSearchPauseMs, false, [this] {
                    // Forgetting the id lets the next key start a new search with its own timer.
                    FKeyTimer = 0;
                    FCurSearch.clear();
                });
        }
        break;
    }
    if (!DroppedDown())
        return false;
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return false;
    }
}

void TLoomDetailDropDown::Dispatch(TMessage &Message)
{
    if ((Message.Msg == WM_KEYDOWN) && Enabled()) {
        // A consumed key ends here and never reaches KeyDown; a disabled control skips this step.
        if (RawKeyDown(WORD(Message.WParam), KeyDataToShiftState(Message.LParam))) {
            Message.Result = 1;
            return;
        }
    }
    TLoomCustomDropDown::Dispatch(Message);
}

// ---- the wheel

void TLoomDetailDropDown::Wheel(int Step)
{
    // With the list closed the wheel changes the choice itself; with it open only the selector is
    // moved, under FInternalCall so that it stays open.
    if (!DroppedDown() || !FItemSelector) {
        Step > 0 ? SelectNext() : SelectPrevious();
        return;
    }
    const int cur = FItemSelector->ItemIndex();
    const int v = cur < 0 ? 0 : cur + Step;
    // A step past either end is dropped and does not wrap round: from entry 0, a step of -1 gives
    // -1 and is ignored.
    if (v >= 0 && v < FItemSelector->Items()->Count()) {
        FInternalCall = true;
        FItemSelector->SetItemIndex(v);
        FItemSelector->ScrollItemInView(v);
        FInternalCall = false;
    }
    Invalidate();
}

void TLoomDetailDropDown::WheelDown()
{
    TLoomCustomDropDown::WheelDown();
    Wheel(1);
}

void TLoomDetailDropDown::WheelUp()
{
    TLoomCustomDropDown::WheelUp();
    Wheel(-1);
}
