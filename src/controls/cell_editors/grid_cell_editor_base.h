#pragma once

// The wrapper every special cell editor of the table control is: a
// stand-alone edit control tied to its grid. Enter, Tab (when the grid wants
// it) and the keys that leave the cell validate and store; Escape closes
// without storing so the cell keeps its text; losing the focus stores and
// closes. The drop-down kinds leave their own keys to an open list.

#include "controls/editors/dropdown/dropdown_edit.h"
#include "controls/grid/core/grid_defs.h"
#include "controls/grid/edit/grid_editor_protocol.h"

class TLoomStringGrid;

// The shared part of every wrapper: the grid it serves (cleared before the
// grid goes) and the key and focus protocol.
template <class TBase>
class TGridCellEditor : public TBase
{
public:
    explicit TGridCellEditor(TLoomStringGrid *AGrid);
    void Detach() { FGrid = nullptr; }
    TLoomStringGrid *Grid() const { return FGrid; }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
    // Claims Enter, Escape and the arrows from the form's dialog keys, and
    // Tab when the grid wants it, so that they reach the editor.
    void Dispatch(TMessage &Message) override;
    // The keys that end the edit besides Enter, Escape and Tab.
    virtual bool LeavesCell(WORD Key) const { return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN; }
    TLoomStringGrid *FGrid;
};

// The kinds with a text the user changes (typing, stepping, picking): the
// grid hears each change the user makes (OnEditChange) with the editor's
// text, not the value the grid loads into it.
template <class TBase>
class TGridTextEditor : public TGridCellEditor<TBase>
{
public:
    using TGridCellEditor<TBase>::TGridCellEditor;

protected:
    void Change() override;
};

// The drop-down kinds: Alt+Up and Alt+Down open and close the list without
// leaving the cell; while the list is open its own keys work in it, and
// Enter (take the value) or Escape (put back the cell's) closes the list and
// ends the edit in the same press; closed, the shared protocol ends the
// edit. A pop-up that keeps Enter for itself (the memo's new line) is only
// closed by an Enter that reaches the edit: what it holds is kept, and the
// next Enter stores it. The edit keeps its cell while the focus is in its
// drop-down.
template <class TBase>
class TGridDropDownEditor : public TGridTextEditor<TBase>
{
public:
    using TGridTextEditor<TBase>::TGridTextEditor;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoExit() override;
    // Makes the open list's value the edit's text before Enter stores it.
    virtual void TakeDropDownValue() {}
    // Enter belongs to the open pop-up's own control.
    virtual bool DropDownKeepsEnter() const { return false; }
};

// ---- the wrappers' protocol, shared by every kind -----------------------------------------------

template <class TBase>
TGridCellEditor<TBase>::TGridCellEditor(TLoomStringGrid *AGrid) : TBase(AGrid), FGrid(AGrid)
{
}

template <class TBase>
void TGridCellEditor<TBase>::KeyDown(WORD &Key, TShiftState Shift)
{
    if (FGrid && TGridEditorProtocol::EditorKey(*FGrid, Key, Shift, LeavesCell(Key)))
        return;
    TBase::KeyDown(Key, Shift);
}

template <class TBase>
void TGridCellEditor<TBase>::DoExit()
{
    if (FGrid)
        TGridEditorProtocol::EditorExit(*FGrid);
    TBase::DoExit();
}

template <class TBase>
void TGridCellEditor<TBase>::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE && FGrid) {
        Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        if (TGridEditorProtocol::WantsTab(*FGrid))
            Message.Result |= DLGC_WANTTAB;
        return;
    }
    TBase::Dispatch(Message);
}

template <class TBase>
void TGridTextEditor<TBase>::Change()
{
    TBase::Change();
    if (this->FGrid && this->Visible())
        TGridEditorProtocol::EditorTextChanged(*this->FGrid, this->Text());
}

template <class TBase>
void TGridDropDownEditor<TBase>::KeyDown(WORD &Key, TShiftState Shift)
{
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
        TBase::KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (!this->DroppedDown()) {
        TGridCellEditor<TBase>::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_RETURN && DropDownKeepsEnter()) {
        // The drop-down's own Enter: closes the pop-up keeping its value.
        TBase::KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && this->FGrid) {
        const bool take = Key == VK_RETURN;
        if (take)
            TakeDropDownValue();
        this->HideDropDown(!take);
        if (!this->DroppedDown()) {
            TGridCellEditor<TBase>::KeyDown(Key, Shift);
            Key = 0;
            return;
        }
    }
    TBase::KeyDown(Key, Shift);
}

template <class TBase>
void TGridDropDownEditor<TBase>::DoExit()
{
    if (this->DroppedDown()) {
        TBase::DoExit();
        return;
    }
    TGridCellEditor<TBase>::DoExit();
}
