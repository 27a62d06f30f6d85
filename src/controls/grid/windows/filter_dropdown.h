#pragma once

// The two pop-up lists of a table's header filter button: a plain list (one
// value chosen, the list closes) and a list with check boxes (several values
// ticked, the list stays open). The grid owns one of each and binds OnSelect.

#include "platform/ui/stdctrls.h"

#include <functional>

class TLoomStringGrid;

using TDropSelectEvent = std::function<void(TObject *Sender, int ItemIndex)>;

class TDropList : public TListBox
{
public:
    explicit TDropList(TComponent *AOwner);
    TLoomStringGrid *Grid = nullptr;
    TDropSelectEvent OnSelect;

protected:
    void Dispatch(TMessage &Message) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;

private:
    void Choose();
};

class TDropCheckList : public TListBox
{
public:
    explicit TDropCheckList(TComponent *AOwner);
    // Replaces the items, every one unticked.
    void SetItemsUnchecked(const QStringList &Items);
    bool Checked(int Index) const;
    void SetChecked(int Index, bool Value);
    TLoomStringGrid *Grid = nullptr;
    TDropSelectEvent OnSelect;

protected:
    void Dispatch(TMessage &Message) override;

private:
    bool FFilling = false;
};

// A list reacts to the cancel mode sent to the active control: with the
// mouse outside it, the grid forgets its open filter column and the list hides.
void DropListCancelMode(TWinControl &List, TLoomStringGrid *Grid);
