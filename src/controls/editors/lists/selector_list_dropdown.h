#pragma once

// The drop-downs that list their items in an item selector in the pop-up: the
// colour picker (in its list style), the image picker and the detail
// drop-down. They share the selected item's index, the selector with its
// appearance and layout, the moves of the selection, the look that follows
// the component style, the filling of the selector from their own items and,
// for the pickers, the sizing, the wheel and the keys of the list.

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/editors/lists/item_selector.h"
#include "controls/editors/lists/selector_list_keys.h"

#include <functional>

class TSelectorListDropDown : public TLoomCustomDropDown
{
public:
    int ItemIndex() const { return FItemIndex; }
    // Each kind selects in its own way (texts, events, redraws).
    virtual void SetItemIndex(int Value) = 0;
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    TItemAppearance *ItemAppearance() const { return FItemAppearance.get(); }
    // The pop-up's list (created on demand; null before).
    TLoomCustomItemSelector *ItemSelector() const { return FItemSelector; }

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    void SetComponentStyle(TLoomStyle AStyle) override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;

    TNotifyEvent OnSelect;

protected:
    explicit TSelectorListDropDown(TComponent *AOwner);
    ~TSelectorListDropDown() override;

    // The number of the kind's own items.
    virtual int ListCount() const = 0;
    // Fills the selector again from the kind's items.
    virtual void RefreshList() = 0;

    // The selector in the pop-up, made once, Width wide.
    void MakeSelector(TSelectorType Type, int Width);
    // The settings every refill starts with; the selector stays quiet until
    // its select handler is set again.
    void PrepareSelector(int Columns);
    // The selector's items anew, one per own item, each filled by Fill.
    void FillSelector(const std::function<void(TSelectorItem &Item, int Index)> &Fill);
    // The panel laid out again on the selected item; a choice made in the
    // list selects it and closes the pop-up unless a wheel or key moved it.
    void ShowSelectorChoice();
    // The pickers' list as large as its panel (unless the pop-up has a size
    // of its own), widened for a vertical scroll bar.
    void SizeListDropDown();
    // The wheel: moves the hot item while open, else the selection.
    void WheelList(bool Down);
    // The keys after the edit's own handling: Enter tells OnSelect (unless it
    // took the hot item), the others move in the list.
    void ListKeysAfterBase(WORD Key, TShiftState Shift, bool Handled, int Columns);
    // Enter on the open list takes its hot item; true when it did.
    bool TakeHotItem();

    std::unique_ptr<TItemAppearance> FItemAppearance;
    TLoomCustomItemSelector *FItemSelector = nullptr;
    int FItemIndex = -1;
    int FOldItemIndex = -1;
    TItemLayout FLayout = ilCaptionRight;
    bool FInternalCall = false;
    TSelectorListKeys FListKeys;
};
