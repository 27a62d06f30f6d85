#pragma once

// TLoomInplaceEdit: the text editor of the table control for the plain text
// editor kinds (edNormal, the number, case, password and valid-character
// kinds). On top of the platform's inplace edit it filters typed and pasted
// characters by the editor kind, validates the value on the keys that leave
// the cell (Enter, Tab, the arrows at the text's edges), restores the text
// the cell had on Escape, completes from the grid's lookup list, and tells
// the grid when the edit is done.

#include "controls/grid/core/grid_defs.h"

#include "platform/grid/inplace_edit.h"

class TLoomStringGrid;

class TLoomInplaceEdit : public TInplaceEdit
{
public:
    explicit TLoomInplaceEdit(TLoomStringGrid *AGrid);

    int LengthLimit() const { return FLengthLimit; }
    void SetLengthLimit(int Value) { FLengthLimit = Value; }
    bool VAlign() const { return FValign; }
    void SetVAlign(bool Value);
    // The cell the contents were loaded for (display column, row).
    int ColE() const { return FColE; }
    int RowE() const { return FRowE; }

    void UpdateContents() override;

    // The per-kind character rule: the character to insert, or a null
    // character when the kind refuses it. Beep tells whether the refusal
    // sounds. Exposed for the paste rule and the tests.
    static QChar FilterChar(TEditorType Kind, QChar Ch, const QString &Text, int SelStart, int SelLength,
                            bool Ctrl, const QString &ValidChars, bool &Beep);
    // Whether a pasted text may replace the editor text for the kind.
    static bool PasteAllowed(TEditorType Kind, const QString &NewText, const QString &ValidChars);

protected:
    void WndProc(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void Change() override;

private:
    bool WMKeyDown(TMessage &Message);
    bool WMChar(TMessage &Message);
    void Paste();
    void Revert(const QString &SavedOldCellText);
    void DoLookup();
    bool WalkOut(WORD Key, TShiftState Shift);
    // The value asked about as a walk leaves the cell; an accepted one is
    // what the editor then holds.
    bool ValidateLeaving();
    void SizeWhileTyping();
    void Colorize();
    TEditorType Kind() const;

public:
    // Before the grid goes away: no more calls into it.
    void Detach() { FGrid = nullptr; }

private:

    TLoomStringGrid *FGrid;
    int FSelKeyDown = 0;
    int FOldSelStart = 0;
    int FLengthLimit = 0;
    bool FValign = false;
    bool FGotFocus = false;
    bool Workmode = true;
    int FColE = -1;
    int FRowE = -1;
    bool FSwallowEnterChar = false; // a refused Enter: its character must not validate again
    bool FAltBack = false;          // Alt+Backspace held: the focus loss it causes ends nothing
};
