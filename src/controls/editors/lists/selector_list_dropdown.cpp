// The list part the colour picker, the image picker and the detail drop-down
// share.

#include "controls/editors/lists/selector_list_dropdown.h"

#include "controls/editors/dropdown/list_moves.h"
#include "controls/editors/dropdown/dropdown_form.h"

#include "platform/ui/keys.h"

#include <algorithm>

TSelectorListDropDown::TSelectorListDropDown(TComponent *AOwner)
    : TLoomCustomDropDown(AOwner), FItemAppearance(std::make_unique<TItemAppearance>())
{
}

TSelectorListDropDown::~TSelectorListDropDown() = default;

void TSelectorListDropDown::SelectFirst()
{
    // A negative target means there is nowhere to move, so SetItemIndex and the notices it sends
    // are skipped. The other three moves follow the same rule.
    if (const int i = List_Move_Target(TListMove::First, FItemIndex, ListCount()); i >= 0)
        SetItemIndex(i);
}

void TSelectorListDropDown::SelectLast()
{
    if (const int i = List_Move_Target(TListMove::Last, FItemIndex, ListCount()); i >= 0)
        SetItemIndex(i);
}

void TSelectorListDropDown::SelectNext()
{
    if (const int i = List_Move_Target(TListMove::Next, FItemIndex, ListCount()); i >= 0)
        SetItemIndex(i);
}

void TSelectorListDropDown::SelectPrevious()
{
    if (const int i = List_Move_Target(TListMove::Previous, FItemIndex, ListCount()); i >= 0)
        SetItemIndex(i);
}

void TSelectorListDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    TLoomCustomDropDown::SetComponentStyle(AStyle);
    // Only the owner's appearance object changes here. The colour picker copies it into its
    // selector at the next refill, and the list takes the new look then.
    if (FItemAppearance)
        ApplyStyleToItemAppearance(FItemAppearance.get(), AStyle);
}

void TSelectorListDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    TLoomCustomDropDown::SetSelectionColorStyle(Value);
    if (FItemSelector)
        FItemSelector->ItemAppearance()->SetColorStyle(Value);
}

void TSelectorListDropDown::MakeSelector(TSelectorType Type, int Width)
{
    // One selector serves every opening, so later calls do nothing and their Type and Width are
    // ignored. The pop-up form owns it and must exist by now; once that form is destroyed, the
    // pointer has to be cleared before a new selector can be made.
    if (FItemSelector)
        return;
    FItemSelector = new TLoomCustomItemSelector(DropDownForm());
    FItemSelector->SetParent(DropDownForm());
    FItemSelector->SetSelectorType(Type);
    FItemSelector->SetBounds(0, 0, Width, 150);
}

void TSelectorListDropDown::PrepareSelector(int Columns)
{
    // A handler left from the last opening could take the refill for a user's choice and close the
    // pop-up. ShowSelectorChoice sets it again once the list is ready.
    FItemSelector->OnItemSelect = nullptr;
    FItemSelector->SetColumns(Columns);
    FItemSelector->SetImages(Images());
    FItemSelector->SetItemLayout(FLayout);
    FItemSelector->SetColor(DropDownColor());
}

void TSelectorListDropDown::FillSelector(const std::function<void(TSelectorItem &Item, int Index)> &Fill)
{
    TSelectorItems *items = FItemSelector->Items();
    items->BeginUpdate();
    items->Clear();
    // Entry i of the selector stands for own item i; ShowSelectorChoice and the select handler
    // pass indexes across on that basis.
    for (int i = 0; i < ListCount(); ++i)
        Fill(*items->Add(), i);
    items->EndUpdate();
}

void TSelectorListDropDown::ShowSelectorChoice()
{
    FItemSelector->UpdateSelectorPanel();
    // Set before the handler is attached, so showing the current item is not taken for a choice.
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject *) {
        SetItemIndex(FItemSelector->ItemIndex());
        // Either flag marks a move by wheel or key: the item is selected but the pop-up stays
        // open.
        if (!FInternalCall && !FListKeys.InternalCall)
            DoHideDropDown(false);
    };
    FItemSelector->SetShowHint(ShowHint());
}

void TSelectorListDropDown::SizeListDropDown()
{
    if (FItemSelector) {
        FItemSelector->SetAlign(alNone);
        const TSize panel = FItemSelector->GetPanelSize();
        // A width or height below 1 means no fixed size: with width 0 and height 200 the list
        // takes the panel's width and keeps its own height.
        FItemSelector->SetBounds(FItemSelector->Left(), FItemSelector->Top(),
                                 DropDownWidth() < 1 ? panel.cx : FItemSelector->Width(),
                                 DropDownHeight() < 1 ? panel.cy : FItemSelector->Height());
    }
    TLoomCustomDropDown::SizeDropDown();
    if (TDropDownForm *form = DropDownForm(); form && FItemSelector && FItemSelector->VertScrollBarVisible())
        form->SetBounds(form->Left(), form->Top(), form->Width() + kScrollBarWidth, form->Height());
}

void TSelectorListDropDown::WheelList(bool Down)
{
    if (DroppedDown()) {
        Down ? FItemSelector->HotNext() : FItemSelector->HotPrevious();
        return;
    }
    // A closed list may not have been filled since the items changed, and its indexes fit the own
    // items only after a refill.
    if (FItemSelector->Items()->Count() != ListCount())
        RefreshList();
    Down ? FItemSelector->SelectNext() : FItemSelector->SelectPrevious();
}

bool TSelectorListDropDown::TakeHotItem()
{
    if (!FItemSelector || FItemSelector->ItemHot() < 0)
        return false;
    FItemSelector->SetItemIndex(FItemSelector->ItemHot());
    return true;
}

void TSelectorListDropDown::ListKeysAfterBase(WORD Key, TShiftState Shift, bool Handled, int Columns)
{
    if (Key == VK_RETURN) {
        if (!Handled && OnSelect)
            OnSelect(this);
        return;
    }
    TSelectorListKeys::TContext c;
    c.List = FItemSelector;
    c.Open = DroppedDown();
    c.EditorEnabled = EditorEnabled();
    c.Columns = Columns;
    c.ItemCount = ListCount();
    c.RefreshList = [this] { RefreshList(); };
    c.SelectOwnEnd = [this](bool last) { last ? SelectLast() : SelectFirst(); };
    c.SelectOwnStep = [this](bool next) { next ? SelectNext() : SelectPrevious(); };
    FListKeys.KeyDown(Key, Shift, c);
}
