// TLoomInplaceEdit: key filtering by editor kind, validation on the keys that
// leave the cell, Escape, paste and the end of an edit.

#include "controls/grid/edit/loom_inplace_edit.h"

#include "controls/grid/core/grid_text.h"
#include "controls/grid/loom_string_grid.h"
#include "controls/proper_case.h"

#include "platform/rtl/formatsettings.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

namespace {

// These are the kinds in which Enter types a line break when the grid has LineFeedOnEnter set. In
// the number and password kinds WMChar passes the Enter character on to the kind's filter instead.
bool IsTextKind(TEditorType k)
{
    return k == edNormal || k == edCapital || k == edMixedCase || k == edLowerCase || k == edUpperCase
           || k == edValidChars;
}

// A WM_CHAR message carries no modifier state, so WMChar asks the keyboard itself.
bool CtrlDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

} // namespace

TLoomInplaceEdit::TLoomInplaceEdit(TLoomStringGrid *AGrid) : TInplaceEdit(AGrid), FGrid(AGrid) {}

// The kind is read from the grid on each call, so a changed EditControl applies from the next key
// on. After Detach it falls back to edNormal.
TEditorType TLoomInplaceEdit::Kind() const { return FGrid ? FGrid->EditControl : edNormal; }

// The flag governs the horizontal alignment: true puts the text at the right edge, false at the
// left.
void TLoomInplaceEdit::SetVAlign(bool Value)
{
    FValign = Value;
    SetAlignment(Value ? taRightJustify : taLeftJustify);
}

void TLoomInplaceEdit::UpdateContents()
{
    if (!FGrid) {
        TInplaceEdit::UpdateContents();
        return;
    }
    // While this flag is set, Change returns before it tells the grid or writes to the cell, so
    // loading the contents does not count as typing.
    FGrid->FNoEditChange = true;
    TInplaceEdit::UpdateContents();
    // A cell in the wide form is edited as its characters; the grid keeps
    // its form as the text goes back. Any other text is edited as it
    // stands, whatever it reads like.
    const TPoint b = FGrid->BaseCell(FGrid->RealCol(), FGrid->Row());
    // The base class must have loaded the cell by now, since the test reads Text(). Both the
    // cell's form and the loaded text have to be wide.
    FGrid->FEditWide = FGrid->CellWideForm(b.X, b.Y) && gridtext::IsWideText(Text());
    if (FGrid->FEditWide) {
        SetText(FGrid->EditorTextOf(Text()));
        // Text() now returns the plain characters, so the original text is kept in the same form
        // as the text being edited.
        SetOriginalText(Text());
    }
    FGrid->FNoEditChange = false;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    FGrid->GetCellAlignment(FGrid->RealCol(), FGrid->Row(), ha, va);
    SetVAlign(ha == taRightJustify);
    SetPasswordChar(Kind() == edPassword || FGrid->IsPassword(FGrid->RealCol(), FGrid->Row()) ? FGrid->PasswordChar()
                                                                                              : QChar());
    Colorize();
    // The loaded cell is remembered apart from the grid's current one: Change writes to it, and
    // the focus loss reports the edit as done for it.
    FColE = FGrid->Col();
    FRowE = FGrid->Row();
    FLengthLimit = FGrid->GetEditLimit();
    FSwallowEnterChar = false;
    FGrid->QueryEditorProp(FGrid->RealCol(), FGrid->Row(), nullptr);
}

// The editor looks like the cell it covers: the cell's colour (as painted
// when not selected) and font.
void TLoomInplaceEdit::Colorize()
{
    TGridDrawState state;
    TBrush brush;
    TFont font;
    TColor colorTo = clNone;
    TColor mirror = clNone;
    TColor mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TCellGradientDirection gd{};
    // Brush and font start from the grid's own, so whatever GetVisualProperties leaves untouched
    // keeps the grid's look.
    brush.SetColor(FGrid->Color());
    font.Assign(*FGrid->Font());
    FGrid->GetVisualProperties(FGrid->Col(), FGrid->Row(), state, false, false, true, &brush, colorTo, mirror,
                               mirrorTo, &font, ha, va, ww, gd);
    SetColor(brush.Color() == clNone ? FGrid->Color() : brush.Color());
    Font()->Assign(font);
}

// ---- the kind table ----------------------------------------------------------------------------------

QChar TLoomInplaceEdit::FilterChar(TEditorType Kind, QChar Ch, const QString &Text, int SelStart, int SelLength,
                                   bool Ctrl, const QString &ValidChars, bool &Beep)
{
    // Backspace, Tab, Enter and Escape (8, 9, 13, 27) count as control characters, which the
    // number and case kinds let through unchanged.
    Beep = false;
    const char16_t c = Ch.unicode();
    const bool control = c == 8 || c == 9 || c == 13 || c == 27;
    // The character typed replaces the selection, so a separator or minus inside it does not count
    // as already present in the float kinds.
    const QString sel = Text.mid(SelStart, SelLength);
    switch (Kind) {
    case edNumeric:
        if (control || (c >= '0' && c <= '9'))
            return Ch;
        // A minus is taken only at the very start of a text without one: "12" with the caret at 0
        // accepts it, "1" with the caret at 1 does not.
        if (c == '-' && !Text.contains(u'-') && SelStart == 0)
            return Ch;
        Beep = true;
        return QChar();
    case edPositiveNumeric:
        if (control || (c >= '0' && c <= '9'))
            return Ch;
        Beep = true;
        return QChar();
    case edFloat:
    case edPositiveFloat: {
        const TFormatSettings &fs = FormatSettings();
        const bool accepted = control || (c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-';
        // With Ctrl held the character is returned as it is, so Ctrl+V, which arrives as 22,
        // reaches the branch of WMChar that leaves such characters to the platform edit. Otherwise
        // the refusal is silent.
        if (!accepted || (c == '-' && Kind == edPositiveFloat))
            return Ctrl ? Ch : QChar();
        // With "." as the decimal separator, "1.5" refuses a second one, unless the selection
        // about to be replaced holds the first.
        if (Ch == fs.DecimalSeparator && Text.contains(fs.DecimalSeparator) && !sel.contains(fs.DecimalSeparator))
            return QChar();
        // Both "," and "." passed the test above. Whichever of them the format settings use for
        // thousands is dropped here.
        if (Ch == fs.ThousandSeparator)
            return QChar();
        // A minus inside the selection lifts both conditions: "-12" wholly selected accepts a new
        // "-", while "-12" with only the caret at 0 beeps.
        if (c == '-' && (SelStart != 0 || Text.contains(u'-')) && !sel.contains(u'-')) {
            Beep = true;
            return QChar();
        }
        return Ch;
    }
    case edCapital:
    case edUpperCase:
        return control ? Ch : Ch.toUpper();
    case edLowerCase:
        return control ? Ch : Ch.toLower();
    case edValidChars:
        // Only Backspace and Enter bypass the list here. Tab and Escape are looked up in it like
        // any other character, and without a list the accepted range is 32 to 255.
        if (c == 8 || c == 13)
            return Ch;
        if (!ValidChars.isEmpty() ? ValidChars.contains(Ch) : (c >= 32 && c <= 255)) {
            return Ch;
        }
        Beep = true;
        return QChar();
    // The remaining kinds take every character. For edMixedCase the case is put right after the
    // insertion, as it depends on the whole text.
    default:
        return Ch;
    }
}

// NewText is the whole text the editor would hold after the paste, not just the pasted piece: a
// lone "-" pasted before "12" is judged as "-12". The integer kinds accept only class 0 of
// ClassifyNumber, the float kinds also class 1.
bool TLoomInplaceEdit::PasteAllowed(TEditorType Kind, const QString &NewText, const QString &ValidChars)
{
    const int n = gridtext::ClassifyNumber(NewText);
    switch (Kind) {
    case edNumeric: return n == 0;
    case edPositiveNumeric: return n == 0 && !NewText.contains(u'-');
    case edFloat: return n == 0 || n == 1;
    case edPositiveFloat: return (n == 0 || n == 1) && !NewText.contains(u'-');
    case edValidChars:
        if (ValidChars.isEmpty())
            return false;
        for (QChar c : NewText)
            if (!ValidChars.contains(c))
                return false;
        return true;
    default: return true;
    }
}

// ---- messages ----------------------------------------------------------------------------------------

void TLoomInplaceEdit::WndProc(TMessage &Message)
{
    // Once the grid is detached or being destroyed, every message goes straight to the base class,
    // because the cases below call into the grid.
    if (!FGrid || FGrid->Destroying()) {
        TInplaceEdit::WndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_KEYDOWN:
        // A true result means the key is used up: the native event is taken and the base class
        // does not see the message. On false it continues to the call at the end.
        if (WMKeyDown(Message)) {
            TakeNativeEvent(Message);
            Message.Result = 1;
            return;
        }
        break;
    case WM_CHAR:
        if (WMChar(Message)) {
            TakeNativeEvent(Message);
            Message.Result = 1;
            return;
        }
        break;
    case WM_PASTE:
        Paste();
        Message.Result = 0;
        return;
    case WM_COPY:
    case WM_CUT: {
        // Without a handler the copy or cut goes ahead. A handler stops it by clearing this flag.
        bool allow = true;
        const auto &event = Message.Msg == WM_COPY ? FGrid->OnClipboardCopy : FGrid->OnClipboardCut;
        if (event)
            event(this, allow);
        if (allow)
            TInplaceEdit::WndProc(Message);
        return;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (Message.WParam == VK_BACK)
            FAltBack = Message.Msg == WM_SYSKEYDOWN;
        break;
    case WM_LBUTTONDBLCLK: {
        TInplaceEdit::WndProc(Message);
        // The grid is tested again, since handling the message may have detached the editor or
        // begun the grid's destruction. The event takes the row before the column.
        if (FGrid && !FGrid->Destroying() && FGrid->OnDblClickCell)
            FGrid->OnDblClickCell(FGrid, FGrid->Row(), FGrid->Col());
        return;
    }
    case WM_KILLFOCUS: {
        TInplaceEdit::WndProc(Message);
        if (!FGrid || FGrid->Destroying())
            return;
        FGrid->FStartEditChar = QChar();
        // With a lookup history, each non-empty text not yet in the list is added as the editor
        // loses focus, and DoLookup can offer it from then on.
        if (FGrid->LookupHistory() && !Text().isEmpty() && FGrid->LookupItems()->IndexOf(Text()) < 0)
            FGrid->LookupItems()->Add(Text());
        FGrid->SpareHook2(false);
        // WParam holds the window that receives the focus and is null when there is none. A null
        // counts as leaving the grid.
        const auto to = reinterpret_cast<HWND>(Message.WParam);
        const bool toGrid = to && to == FGrid->Handle();
        FGrid->InplaceEditKeyUp(Text(), -1);
        // This comes before validation, closing and the report, so a focus loss while
        // Alt+Backspace is held leaves the edit open.
        if (FAltBack)
            return;
        if (!toGrid && Visible()) {
            // The focus went to another window: the value is validated and the
            // editor closed, whatever the answer. Closing stores the editor's
            // text, so it takes first what the validation left: the value a
            // handler corrected, or the cell's own text for a refused value.
            const bool asked = FGrid->FEditing && !FGrid->FValidating;
            const bool valid = FGrid->ValidateEditorValue(Text());
            if (asked) {
                // The text is replaced by the program here, so Change must not report it as the
                // user's typing.
                FGrid->FNoEditChange = true;
                SetText(valid ? FGrid->FNewCellText : FGrid->EditorTextOf(FGrid->CurrentCell()));
                FGrid->FNoEditChange = false;
            }
            FGrid->FEditing = false;
            FGrid->HideInplaceEdit();
        }
        // The report is paired with a focus gained earlier: a second focus loss without a
        // WM_SETFOCUS between posts nothing. It names the cell loaded, as the current cell may
        // have moved on.
        if (FGotFocus) {
            FGotFocus = false;
            FGrid->PostEditingDone(FGrid->RealColIndex(FColE), FRowE);
        }
        return;
    }
    case WM_SETFOCUS:
        TInplaceEdit::WndProc(Message);
        FGotFocus = true;
        FGrid->FNoEditChange = false;
        // The limit is read again from the grid, so one changed since the contents were loaded is
        // in force before the first key.
        FLengthLimit = FGrid->GetEditLimit();
        SetMaxLength(FLengthLimit);
        // A masked editor starts with its first character selected and skips the caret placement
        // below.
        if (!EditMask().isEmpty() && !FGrid->LButFlg() && FGrid->Navigation()->ImproveMaskSel()) {
            SetSelStart(0);
            SetSelLength(1);
            return;
        }
        if (!FGrid->Navigation()->EditSelectAll())
            Deselect();
        if (FGrid->LButFlg()) {
            // Opened by a click: the caret goes where the pointer is.
            const TPoint p = ScreenToClient(TPoint(QCursor::pos().x(), QCursor::pos().y()));
            // The click flag is cleared only when the pointer really lies inside the editor.
            if (p.X >= 0 && p.Y >= 0 && p.X < Width() && p.Y < Height()) {
                SetSelStart(CharFromPos(p));
                SetSelLength(0);
                FGrid->SetLButFlg(false);
            }
        }
        return;
    case WM_GETDLGCODE:
        TInplaceEdit::WndProc(Message);
        // Without this flag a dialog's keyboard handling would take Tab to move the focus, and
        // WMKeyDown would not receive it.
        if (FGrid->WantsEditorTab())
            Message.Result |= DLGC_WANTTAB;
        return;
    case CM_WANTSPECIALKEY:
        TInplaceEdit::WndProc(Message);
        if (Message.WParam == VK_TAB && FGrid->WantsEditorTab())
            Message.Result = 1;
        return;
    default:
        break;
    }
    TInplaceEdit::WndProc(Message);
}

void TLoomInplaceEdit::Revert(const QString &SavedOldCellText)
{
    // The refused value stays in the editor only; the cell keeps its text.
    FGrid->FNoEditChange = true;
    SetText(FGrid->FNewCellText);
    FGrid->FNoEditChange = false;
    if (FGrid->Navigation()->EditSelectAll())
        SelectAll();
    else
        Deselect();
    // The callers save the grid's old text before they validate and hand it back here, so a
    // refused attempt leaves it as it was.
    FGrid->FOldCellText = SavedOldCellText;
}

// Returns true when the key is used up. Escape comes before every validating branch, so an edit
// can be abandoned even when its value would be refused.
bool TLoomInplaceEdit::WMKeyDown(TMessage &Message)
{
    WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    FGrid->InplaceEditWMKeyDown(key, shift);
    // This is the caret before the key moves it. On key up WalkOut compares it with the end of the
    // text.
    FOldSelStart = SelStart();
    TNavigation *nav = FGrid->Navigation();
    const bool multi = FGrid->WordWrap() || FGrid->Multilinecells();
    if (key == VK_ESCAPE) {
        // The text the cell had when the edit began goes back, into the editor
        // and, as the editor closes, into the cell.
        SetText(FGrid->EditorTextOf(FGrid->FCellCache));
        FGrid->FEditing = false;
        FGrid->HideInplaceEdit();
        return true;
    }
    // Alt is excluded because AltGr arrives as Ctrl+Alt on Windows, and a character typed with it
    // must not select the text.
    if (key == 'A' && shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        SelectAll();
        return true;
    }
    // Ctrl+Enter is swallowed unless the grid allows it and its cells can hold several lines.
    if (key == VK_RETURN && shift.Contains(ssCtrl) && !(nav->AllowCtrlEnter() && multi))
        return true;
    const QString text = Text();
    const QString saved = FGrid->FOldCellText;
    if (key == VK_TAB && FGrid->WantsEditorTab()) {
        if (!FGrid->ValidateEditorValue(text)) {
            Revert(saved);
            return true;
        }
        // The accepted value goes into the editor before it closes, because closing stores the
        // editor's text.
        SetText(FGrid->FNewCellText);
        FGrid->HideInplaceEdit();
        // With goTabs the grid advances by itself, backwards with Shift. Otherwise Tab is posted
        // to the grid's window as a key of its own, after the editor has closed.
        if (FGrid->Options().Contains(goTabs))
            FGrid->TabAdvance(shift.Contains(ssShift));
        else
            FGrid->PostMessage(WM_KEYDOWN, VK_TAB, 0);
        return true;
    }
    // Shift with an arrow leaves only at the text's edge: in "abc" Shift+Right needs the caret at
    // 3, Shift+Left at 0. Elsewhere it extends the selection as usual.
    const bool shiftWalk = shift.Contains(ssShift) && nav->CursorWalkEditor()
                           && ((key == VK_LEFT && CaretPos() == 0) || (key == VK_RIGHT && CaretPos() == TextLength()));
    // In a single-line text both tests hold, so Up and Down leave at once. In a longer one they
    // leave from the first and last line only.
    const bool arrowExit = (key == VK_UP && CaretOnFirstLine()) || (key == VK_DOWN && CaretOnLastLine());
    if (shiftWalk || arrowExit) {
        // The flag covers the store that comes before the validation. A focus loss during it finds
        // the flag set and does not replace the editor's text.
        FGrid->FValidating = true;
        FGrid->SetCurrentCell(FGrid->CellTextOf(text));
        FGrid->FValidating = false;
        if (!FGrid->ValidateEditorValue(text)) {
            Revert(saved);
            Invalidate();
            return true;
        }
        SetText(FGrid->FNewCellText);
        // The walk with Shift only closes the editor and gives the grid the focus. It does not
        // change the current cell itself.
        if (shiftWalk) {
            FGrid->HideInplaceEdit();
            if (FGrid->CanFocus())
                FGrid->SetFocus();
            return true;
        }
        // The base class handles the arrow here, ahead of the row selection below, which needs the
        // row the grid has reached. Returning true then keeps the key from being handled twice.
        TInplaceEdit::WndProc(Message);
        if (FGrid && FGrid->MouseActions()->DisjunctRowSelect()) {
            FGrid->ClearRowSelect();
            FGrid->SetRowSelect(FGrid->Row(), true);
        }
        TakeNativeEvent(Message);
        return true;
    }
    if (key == VK_RETURN && !shift.Contains(ssCtrl) && !nav->LineFeedOnEnter()) {
        if (!FGrid->ValidateEditorValue(text)) {
            Revert(saved);
            // The WM_CHAR for this Enter is still to come, and without the flag KeyPress would
            // validate the refused value a second time.
            FSwallowEnterChar = true;
            return true;
        }
        if (Text() != FGrid->FNewCellText)
            SetText(FGrid->FNewCellText);
        // An accepted Enter is not used up: it goes on to the base class, which carries on with
        // the usual key handling.
        return false;
    }
    if (key == VK_RETURN && shift.Contains(ssCtrl) && nav->LineFeedOnEnter()) {
        SetSelText(QStringLiteral("\r\n"));
        return true;
    }
    return false;
}

bool TLoomInplaceEdit::WMChar(TMessage &Message)
{
    QChar ch(char16_t(Message.WParam));
    const char16_t c = ch.unicode();
    const bool ctrl = CtrlDown();
    TNavigation *nav = FGrid->Navigation();
    const bool multi = FGrid->WordWrap() || FGrid->Multilinecells();
    if (c == 13 && FSwallowEnterChar) {
        FSwallowEnterChar = false;
        return true;
    }
    // Bit 22 belongs to the scan code in LParam. The keypad's decimal key (0x53) has it set and
    // the period of the main keys (0x34) has not, so only the keypad key yields the local
    // separator.
    if (FGrid->ExcelStyleDecimalSeparator() && c == '.' && (Message.LParam & (1 << 22)))
        ch = FormatSettings().DecimalSeparator;
    // Ctrl+A arrives as character 1 and was already dealt with as a key in WMKeyDown.
    if (c == 1 && ctrl)
        return true;
    if (c == 10 && ctrl && !(nav->AllowCtrlEnter() && multi))
        return true;
    // At the limit a character is dropped unless it replaces a selection: with a limit of 5,
    // "hello" refuses "x", but takes it when the "o" is selected.
    if (FLengthLimit > 0 && TextLength() >= FLengthLimit && SelLength() == 0 && c != 8 && c != 27 && c != 13)
        return true;
    if (c == 13 && nav->LineFeedOnEnter() && IsTextKind(Kind())) {
        SetSelText(QStringLiteral("\r\n"));
        return true;
    }
    // Copying changes no text: it is the platform edit's own in every kind.
    if (c == 3)
        return false;
    // The other control characters pass the kind's rule too: Ctrl+V and
    // Ctrl+X would otherwise paste or cut past it, so a number cell beeps at
    // them as at any other character it does not take.
    bool beep = false;
    const QChar out = FilterChar(Kind(), ch, Text(), SelStart(), SelLength(), ctrl, FGrid->ValidChars(), beep);
    if (out.isNull()) {
        if (beep)
            QApplication::beep();
        return true;
    }
    if (out.unicode() < 32 && out.unicode() != 8 && out.unicode() != 9 && out.unicode() != 13
        && out.unicode() != 27)
        return false; // clipboard and other control characters: the platform edit's own
    // The message now carries the filtered character, for instance the upper-case letter, and that
    // is what the base class inserts.
    Message.WParam = out.unicode();
    if (Kind() == edMixedCase && out.unicode() >= 32) {
        // The caret is noted before the insertion, because resetting the whole text would lose it.
        // A letter typed at 6 leaves it at 7.
        const int pos = SelStart();
        TInplaceEdit::WndProc(Message);
        const QString proper = ProperCase(Text());
        if (proper != Text())
            SetText(proper);
        SetSelStart(pos + 1);
        SetSelLength(0);
        return true;
    }
    if (out.unicode() >= 32 && nav->AdvanceAuto() && nav->AdvanceOnEnter() && FGrid->MaxEditLength() > 0) {
        TInplaceEdit::WndProc(Message);
        // The grid is sent an Enter once the text is exactly full and the caret is at its end.
        // With a length of 4, typing "4" after "123" advances, while filling a gap in the middle
        // does not.
        if (TextLength() == FGrid->MaxEditLength() && SelLength() == 0 && CaretPos() == TextLength()) {
            QChar enter(u'\r');
            FGrid->KeyPress(enter);
        }
        return true;
    }
    return false;
}

void TLoomInplaceEdit::Paste()
{
    QString text = QApplication::clipboard()->text();
    // An empty clipboard starts as refused, but OnClipboardPaste is still called and has the last
    // word on it.
    bool allow = !text.isEmpty();
    if (FGrid->OnClipboardPaste)
        FGrid->OnClipboardPaste(this, allow);
    if (!allow)
        return;
    if (FGrid->OnClipboardBeforePasteCell)
        FGrid->OnClipboardBeforePasteCell(this, FGrid->Col(), FGrid->Row(), text, allow);
    // A handler may have detached the editor or started the grid's destruction, so both are tested
    // before going on.
    if (!allow || !FGrid || FGrid->Destroying())
        return;
    // The editor holds its line breaks as CR LF: a lone CR or LF from
    // another program's clipboard would grow into two characters once in
    // the editor, past the length limit checked below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The pairs had to be reduced first, or each CR LF would end up as two breaks. CR LF, CR and
    // LF now all count as one.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    if (FLengthLimit > 0 && text.size() > FLengthLimit)
        return;
    // A single break at the very end is cut, so a copied line pastes as plain text. Text with
    // further breaks keeps them all.
    if (text.endsWith(QStringLiteral("\r\n")) && text.count(QStringLiteral("\r\n")) == 1)
        text.chop(2);
    const QString old = Text();
    const int start = SelStart();
    const int len = SelLength();
    // The pasted text takes the place of the selection: "hello" with start 1 and length 3 becomes
    // "hXYo" when "XY" is pasted.
    const QString newText = old.left(start) + text + old.mid(start + len);
    if (FLengthLimit > 0 && newText.size() > FLengthLimit)
        return;
    const TEditorType kind = Kind();
    if (PasteAllowed(kind, newText, FGrid->ValidChars())) {
        QString applied = newText;
        if (kind == edMixedCase)
            applied = ProperCase(newText);
        else if (kind == edLowerCase)
            applied = newText.toLower();
        else if (kind == edUpperCase)
            applied = newText.toUpper();
        SetText(applied);
        // Text pasted over a selection is itself selected afterwards. Otherwise the caret goes
        // behind it.
        if (len > 0) {
            SetSelStart(start);
            SetSelLength(int(text.size()));
        } else {
            SetSelStart(start + int(text.size()));
            SetSelLength(0);
        }
    }
    // This runs for a text the kind refused too. The editor is unchanged then, and its present
    // text is written to the cell.
    FGrid->SetCurrentCellText(FGrid->CellTextOf(Text()));
    if (FGrid->OnClipboardAfterPasteCell)
        FGrid->OnClipboardAfterPasteCell(this, FGrid->Col(), FGrid->Row(), Text());
}

// ---- key overrides -----------------------------------------------------------------------------------

void TLoomInplaceEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    if (!FGrid || FGrid->Destroying()) {
        TInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    FSelKeyDown = SelStart();
    // Completion is off after Backspace and Delete. Otherwise DoLookup would put the deleted
    // characters back as the key is released.
    Workmode = !(Key == VK_BACK || Key == VK_DELETE);
    // Between the lines of a multi-line text the arrows move the caret only.
    if ((Key == VK_UP && !CaretOnFirstLine()) || (Key == VK_DOWN && !CaretOnLastLine())) {
        // This calls past the inplace edit's own KeyDown and leaves the grid uninformed, so
        // neither can treat the arrow as a move to another cell.
        TWinControl::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_RETURN && !FGrid->Navigation()->AllowCtrlEnter() && (FGrid->WordWrap() || FGrid->Multilinecells()))
        FGrid->FEditing = false;
    if (Key == VK_RETURN && (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) && FGrid->SizeWhileTyping()->Height()
        && FGrid->Multilinecells()) {
        // The row grows for the line about to be added.
        const bool synch = FGrid->ColumnSize()->SynchWithGrid();
        FGrid->ColumnSize()->SetSynchWithGrid(false);
        // The lines are counted with a break and a space appended, as though the new line were
        // already there.
        const int lines = gridtext::CountLines(Text() + QStringLiteral("\r\n "), true);
        FGrid->SetRowHeightForLines(FGrid->Row(), lines, 0);
        FGrid->ColumnSize()->SetSynchWithGrid(synch);
        if (FGrid->OnEndRowSize)
            FGrid->OnEndRowSize(FGrid, FGrid->Row());
    }
    FGrid->InplaceEditKeyDown(Key, Shift);
    TInplaceEdit::KeyDown(Key, Shift);
}

void TLoomInplaceEdit::KeyPress(QChar &Key)
{
    if (FGrid && !FGrid->Destroying() && Key.unicode() == 13 && !FGrid->Navigation()->LineFeedOnEnter()) {
        if (!FGrid->ValidateEditorValue(Text())) {
            // A refused Enter brings back the cell's own text. The key is cleared and the base
            // class is not called, so the Enter has no further effect.
            SetText(FGrid->EditorTextOf(FGrid->CurrentCell()));
            Key = QChar();
            return;
        }
    }
    TInplaceEdit::KeyPress(Key);
}

bool TLoomInplaceEdit::ValidateLeaving()
{
    // FNewCellText is taken over only if an edit was running and no validation was under way
    // before the call. In other cases the editor keeps its text.
    const bool asked = FGrid->FEditing && !FGrid->FValidating;
    if (!FGrid->ValidateEditorValue(Text()))
        return false;
    // Closing stores the editor's text: it takes the value as the validation
    // left it (a handler may have corrected it).
    if (asked && Text() != FGrid->FNewCellText)
        SetText(FGrid->FNewCellText);
    return true;
}

// Left at the start of the text, or Right at its end, leaves the cell to that
// side when the grid walks with the cursor: a check-box cell beside it
// becomes current (it opens no editor), any other cell is reached as Enter
// would advance.
bool TLoomInplaceEdit::WalkOut(WORD Key, TShiftState Shift)
{
    TNavigation *nav = FGrid->Navigation();
    // A selection or any of the three modifiers rules the walk out, as the arrow then has another
    // meaning in the text.
    if ((Key != VK_LEFT && Key != VK_RIGHT) || !nav->CursorWalkEditor() || SelLength() > 0
        || Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return false;
    const bool rightKey = Key == VK_RIGHT;
    // This runs on key up, when the caret has already moved, so the position before the press
    // decides. In "abc" a Right from 2 to 3 stays in the cell, and only the next one leaves it.
    if (rightKey ? FOldSelStart != TextLength() : (CaretPos() != 0 || FSelKeyDown != 0))
        return false;
    TLoomStringGrid *grid = FGrid;
    // Right to left the cell on the left of the editor is the next one.
    const bool forward = rightKey != grid->UseRightToLeftOrientation();
    const int col = grid->Col();
    const int row = grid->Row();
    // A merged cell is stepped over whole: from column 2 with a span of 1 the next one is 2 + 1 +
    // 1 = 4.
    const int next = forward ? col + grid->CellSpan(grid->RealCol(), row).X + 1 : col - 1;
    // The fixed columns on both sides are out of reach: with 6 columns and 1 fixed at the right,
    // the last step forward starts from column 3.
    const bool nextInGrid = forward ? col < grid->ColCount() - 1 - grid->FixedRightCols() : col > grid->FixedCols();
    if (nextInGrid && grid->IsClickableCell(grid->RealColIndex(next), row)) {
        if (ValidateLeaving()) {
            grid->HideInplaceEdit();
            grid->SetCol(next);
        }
        // The key counts as used even when the validation refused the value. The editor then stays
        // open on its cell.
        return true;
    }
    if (!forward) {
        if (!ValidateLeaving())
            return true;
        grid->HideInplaceEdit();
    }
    const TAdvanceDirection dir = nav->AdvanceDirection();
    // The walk goes along the row whatever direction Enter advances in. The grid's own setting is
    // put back right after the step.
    nav->SetAdvanceDirection(adLeftRight);
    grid->AdvanceEditCell(col, row, true, false, forward, true, true);
    nav->SetAdvanceDirection(dir);
    if (!nav->CursorWalkAlwaysEdit())
        grid->HideInplaceEdit();
    return true;
}

void TLoomInplaceEdit::KeyUp(WORD &Key, TShiftState Shift)
{
    if (!FGrid || FGrid->Destroying() || !Visible()) {
        TInplaceEdit::KeyUp(Key, Shift);
        return;
    }
    // Left and Right end here even when they do not leave the cell, so moving the caret never
    // triggers a completion or a resize.
    if (WalkOut(Key, Shift) || Key == VK_LEFT || Key == VK_RIGHT) {
        Key = 0;
        return;
    }
    TInplaceEdit::KeyUp(Key, Shift);
    // The base class may have closed the editor or lost the grid, so the conditions are tested
    // again before the steps below.
    if (!FGrid || FGrid->Destroying() || !Visible())
        return;
    if (CaretPos() > 0)
        FGrid->InplaceEditKeyUp(Text(), CaretPos());
    FGrid->SpareHook2(Text().startsWith(u'='));
    // Completion comes before sizing, so that the sizing follows the completed text.
    DoLookup();
    SizeWhileTyping();
}

void TLoomInplaceEdit::SizeWhileTyping()
{
    TSizeWhileTyping *sw = FGrid->SizeWhileTyping();
    if (sw->Width())
        FGrid->SizeColToContent(FGrid->Col(), true);
    if (sw->Height() && FGrid->WordWrap()) {
        const bool synch = FGrid->ColumnSize()->SynchWithGrid();
        FGrid->ColumnSize()->SetSynchWithGrid(false);
        FGrid->AutoSizeRow(FGrid->Row());
        FGrid->ColumnSize()->SetSynchWithGrid(synch);
        if (FGrid->OnEndRowSize)
            FGrid->OnEndRowSize(FGrid, FGrid->Row());
    }
}

void TLoomInplaceEdit::DoLookup()
{
    // A selection stops the completion, so one just made is not completed again until the user
    // types over it or moves on.
    if (!Workmode || SelLength() > 0 || !FGrid->Lookup() || FGrid->LookupItems()->Count() == 0)
        return;
    const bool cs = FGrid->LookupCaseSensitive();
    const QString text = Text();
    QString prefix = text.left(CaretPos());
    if (prefix.isEmpty())
        return;
    if (!cs)
        prefix = prefix.toUpper();
    const TStringList &items = *FGrid->LookupItems();
    // The first match in list order wins. Without a match the text stays as typed.
    for (int i = 0; i < items.Count(); ++i) {
        const QString item = items.Get(i);
        if (!(cs ? item : item.toUpper()).startsWith(prefix))
            continue;
        // The typed letters keep their case and only the rest comes from the item: "ber" with
        // "Berlin" gives "berlin". Anything that stood behind the caret is replaced.
        const QString done = text.left(prefix.size()) + item.mid(prefix.size(), 255);
        SetText(done);
        // The added part is selected, so the next character typed replaces it: in "berlin" that is
        // "lin", from 3 with length 3.
        SetSelStart(int(prefix.size()));
        SetSelLength(int(done.size() - prefix.size()));
        return;
    }
}

void TLoomInplaceEdit::Change()
{
    TInplaceEdit::Change();
    if (!FGrid || FGrid->Destroying() || FGrid->FNoEditChange)
        return;
    FGrid->EditTextChanged(Text());
    // The text reaches the cell while it is typed, so that the cell never
    // shows other text than its editor.
    if (FGrid->FShowEditProcess && FGrid->EditMode && Visible() && FColE >= 0 && FRowE >= 0)
        FGrid->SetEditText(FColE, FRowE, Text());
}
