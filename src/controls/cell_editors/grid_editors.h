#pragma once

// The combo and check-box cell editors of the table control. Each grid makes
// one of each on first use and keeps it hidden between edits; the grid places
// it over the cell, loads it and stores its value when the edit ends.
//
// TGridCombo serves edComboEdit (free text with a list) and edComboList
// (items only): Enter, Tab, Escape and the arrows that leave the cell are
// its own, it completes typed text from its items and the grid's lookup
// list, and it reports selection changes to the grid.
//
// Its list dropping down and closing up are told to the grid
// (OnComboDropDown, OnComboCloseUp). The close-up is handled once the list
// has closed and the picked item is the combo's: with MouseActions'
// DirectComboClose the pick then ends the edit, as Enter would.
//
// TGridCheckBox serves edCheckBox: Space and a click toggle it, the closing
// keys end the edit; the cell keeps its text.

#include "controls/editors/lists/flat_combo.h"

#include "platform/ui/stdctrls.h"

#include <QObject>
#include <QPointer>

class TLoomStringGrid;

class TGridCombo : public TLsgComboBox
{
public:
    explicit TGridCombo(TLoomStringGrid *AGrid);

    // Widens the dropped list to the widest item.
    void SizeDropDownWidth();
    // Completes the text from the items (then the grid's lookup list).
    void DoChange();
    // Before the grid goes away: no more calls into it.
    void Detach() { FGrid = nullptr; }
    // The value the edit gives the cell: the text, or for a list without a
    // selected item (an empty list) the cell's own text, so that such a list
    // never erases it.
    QString EditValue() const;
    // Forgets the characters typed so far; each edit starts a new search.
    // OnCellValue: the list opened on the cell's own text (not on an item
    // put there because the cell holds none).
    void ResetTypeAhead(bool OnCellValue = true);
    // Characters closer together than this search as one text.
    static constexpr int Type_Ahead_Interval_Ms = 1000;

    bool WorkMode = true;
    TNotifyEvent OnReturnKey;

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void Change() override;
    void Select() override;
    void DoExit() override;
    void Dispatch(TMessage &Message) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos) override;

private:
    void ListClosedUp(const TMessage &Message);
    void CloseWithList();
    void Revalidated(bool Accepted);
    bool WalkOut(WORD Key, TShiftState Shift);
    // The value asked about as the edit leaves the cell other than by a key
    // of its own (a walk, the focus going elsewhere), as Enter asks: written
    // into the cell first, and what the validation left shown.
    bool ValidateLeaving();
    void TypeAhead(QChar Key);
    TLoomStringGrid *FGrid;
    int FIndexAtKey = -1;
    QString FTyped;      // the characters of the current type-ahead run
    qint64 FTypedAt = 0; // tick of its last character
    int FTypedFrom = -1; // the item selected before the run began
    bool FFromNothing = false; // the list shows an item the cell does not hold
    int FOpenIndex = -1;       // the item the list opened on
    bool FEnterInList = false; // Enter closed the open list (picking its item)
    QPointer<QObject> FListWatch; // watches the open list for Enter; owned by the list
};

class TGridCheckBox : public TCheckBox
{
public:
    explicit TGridCheckBox(TLoomStringGrid *AGrid);
    void ReCreate() {}
    void Detach() { FGrid = nullptr; }
    // The state as the user changes it (a click, or Space).
    void ToggleByUser() { Toggle(); }

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    // The Space character is not passed on: the key down toggled the box
    // already, and the platform box would toggle it back on the key up.
    void KeyPress(QChar &Key) override;
    void DoExit() override;
    void Dispatch(TMessage &Message) override;

private:
    TLoomStringGrid *FGrid;
};
