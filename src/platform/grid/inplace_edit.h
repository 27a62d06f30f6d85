#pragma once

// TInplaceEdit: the text editor a grid lays over its current cell.
//
// A multi-line edit: word wrap (or one long line), Ctrl+Enter breaks a line,
// line queries for a derived editor's Up/Down rules, a formatting rectangle
// (the margins around the text), alignment, a maximum length, selection and
// point/character mapping. With a password character it becomes a
// single-line edit that shows that character for every character typed.
//
// Text and positions follow the classic edit: a line break is CR LF in Text
// and counts as two characters in every position and length.
//
// The grid drives it: UpdateContents loads the grid's edit text, Move places
// and shows it over a cell, Hide hides it (the focus goes back to the grid).
// Keys go to the grid as the grid's navigation needs them (see KeyDown and
// KeyPress); clipboard keys become WM_CUT / WM_COPY / WM_PASTE so a derived
// editor can take part.

#include "platform/grid/grid_types.h"

#include "platform/ui/control.h"
#include "platform/ui/wincontrol.h"

class QPlainTextEdit;
class TCustomGrid;

class TInplaceEdit : public TWinControl
{
public:
    explicit TInplaceEdit(TComponent *owner);
    ~TInplaceEdit() override;

    TCustomGrid *Grid() const { return FGrid; }
    void SetGrid(TCustomGrid *grid) { FGrid = grid; }

    // ---- placement
    // Places the editor on `loc` (client coordinates of the grid) and shows
    // it; takes the focus when the grid has it. An empty rectangle hides it.
    void Move(const TRect &loc);
    // The same for a cell that moved on the screen.
    void UpdateLoc(const TRect &loc);
    // Hides the editor; the focus goes back to the grid when the editor had it.
    void Hide();
    // Loads the grid's edit text, mask and limit for the current cell.
    virtual void UpdateContents();
    // The text the last UpdateContents loaded.
    QString OriginalText() const { return FOriginalText; }

    // ---- text and selection (positions in Text, CR LF counting two)
    int TextLength() const { return int(Text().size()); }
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Replaces the selection (inserts at the caret), as typing would.
    void SetSelText(const QString &text);
    void SelectAll();
    // Nothing selected, the caret at the end.
    void Deselect();
    int CaretPos() const;
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    int MaxLength() const { return FMaxLength; }
    // 0 or less: no limit. Typing and pasting stop at the limit; a longer
    // text set by code stays as it is.
    void SetMaxLength(int value);
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &mask) { FEditMask = mask; }
    QChar PasswordChar() const { return FPasswordChar; }
    // A character other than null: single line, every character shown as it.
    void SetPasswordChar(QChar value);
    bool MultiLine() const { return FPasswordChar.isNull(); }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Where the text lies inside the editor (client coordinates).
    TRect FormatRect() const { return FFormatRect; }
    void SetFormatRect(const TRect &rect);

    // ---- lines (visual lines: a wrapped line counts as several)
    int LineCount() const;
    // The line holding the character at `index`; -1: the caret's line.
    int LineFromChar(int index = -1) const;
    // The position of the first character of `line`; -1 for a line beyond the last.
    int LineIndex(int line) const;
    bool CaretOnFirstLine() const { return LineFromChar(-1) == 0; }
    bool CaretOnLastLine() const { return LineFromChar(-1) == LineCount() - 1; }
    // The character nearest to a client point, and the top-left of a character.
    int CharFromPos(const TPoint &point) const;
    TPoint PosFromChar(int index) const;

    TNotifyEvent OnChange;
    QPlainTextEdit *Widget() const;

protected:
    friend class TCustomGrid;

    // An editor that shows a cell's text in another form than it is kept
    // goes back to that form on Escape.
    void SetOriginalText(const QString &text) { FOriginalText = text; }

    // Called after every move: sets the formatting rectangle to (2, 2, Width - 2, Height).
    virtual void BoundsChanged();
    // The grid's own key handling, for an editor that hands a key on to it
    // as if typed on the grid (nothing without a grid).
    void GridKeyDown(WORD &key, TShiftState shift);
    void GridKeyPress(QChar &key);
    void GridKeyUp(WORD &key, TShiftState shift);
    virtual void Change();

    void KeyDown(WORD &key, TShiftState shift) override;
    void KeyPress(QChar &key) override;
    void KeyUp(WORD &key, TShiftState shift) override;
    void WndProc(TMessage &message) override;
    void Dispatch(TMessage &message) override;
    void DefaultHandler(TMessage &message) override;
    void NativeClipboard(UINT msg) override;
    QString GetText() const override;
    void SetTextBuf(const QString &text) override;
    void TextChanged() override;
    int ColorRole() const override;

    // When the grid showed the editor by a click: a press in the editor soon
    // after counts as the second click of a double click.
    qint64 FClickTime = -1;

private:
    class TEditWidget;

    void InternalMove(const TRect &loc);
    void ReplaceSelection(const QString &text);
    void DeleteChar(bool forward);
    void ApplyTextOption();
    void ApplyFormatRect();
    void RelayoutText();
    int DocToText(int docPos) const;
    int TextToDoc(int textPos) const;
    QString DocText() const;
    bool RoomFor(int count) const;

    TCustomGrid *FGrid = nullptr;
    TEditWidget *FEdit = nullptr;
    QString FOriginalText;
    QString FPassword; // the real text while a password character is set
    QString FEditMask;
    QChar FPasswordChar;
    int FMaxLength = 0;
    bool FWordWrap = true;
    TAlignment FAlignment = taLeftJustify;
    TRect FFormatRect;
    bool FModified = false;
    bool FSyncing = false;
};
