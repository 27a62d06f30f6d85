// The drop-down edit's keys, typing, clipboard and text values.

#include "controls/editors/dropdown/dropdown_edit.h"

#include "platform/rtl/formatsettings.h"
#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalBlocker>

// ---- keys and typing ------------------------------------------------------------------------------

void TLoomCustomDropDown::SetEditorEnabled(bool Value)
{
    // FRules keeps its own copy of the flag because its key handling consults that copy, not the
    // control's field. The repaint matters because PaintEditContent draws the focused text itself
    // while typing is off.
    FEditorEnabled = Value;
    FRules.EditorEnabled = Value;
    UpdateBorders();
}

void TLoomCustomDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    // Remembers whether the list was open before this key acted. Enter or Escape may close it
    // here, and the matching character reaches KeyPress afterwards, where FPopUpKey stops it from
    // also going to the parent.
    FPopUpKey = FDroppedDown;
    TEdit::KeyDown(Key, Shift);
    // The base handler can consume the key by zeroing it; nothing below may then act on it.
    if (Key == 0)
        return;
    const bool alt = Shift.Contains(ssAlt);
    // Alt+Up, Alt+Down and plain F4 toggle the list, while Alt+F4 and Ctrl+F4 fall through. A
    // read-only edit still swallows the toggle keys.
    if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == VK_F4 && !alt && !Shift.Contains(ssCtrl))) {
        if (!ReadOnly())
            ToggleDropDown();
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        // With the list closed, Enter turns into Tab: the caller sees the changed Key, and a
        // visible edit also posts itself a Tab key-down. An open list takes precedence, so Enter
        // closes it instead.
        if (FReturnIsTab && !FDroppedDown) {
            Key = VK_TAB;
            if (Visible())
                PostMessage(WM_KEYDOWN, VK_TAB, 0);
            return;
        }
        if (FDroppedDown) {
            if (!ReadOnly())
                DoHideDropDown(false);
        } else if (FDefaultHandling) {
            // KeyDown passes Enter on only when FDefaultHandling is set, and KeyPress only when it
            // is clear, so one keystroke doesn't reach the parent twice.
            PassKeyToParent(VK_RETURN);
        }
        return;
    }
    if (Key == VK_ESCAPE) {
        if (FDroppedDown) {
            if (!ReadOnly())
                DoHideDropDown(true);
            // An Escape spent on the open list ends here, so it can't also trigger the form's
            // cancel button.
            Key = 0;
            return;
        }
        if (FCanUndo && FEditorEnabled) {
            SelectAll();
            SetModifiedFlag(false);
        }
        if (FDefaultHandling)
            PassKeyToParent(VK_ESCAPE);
        return;
    }
    // The list keys, Enter and Escape are dealt with above, so they work even when typing is off;
    // everything else is swallowed.
    if (!FEditorEnabled) {
        Key = 0;
        return;
    }
    PullRules();
    // Drop discards the key without touching the widget, Handled writes the rules' new state back,
    // and Pass leaves a non-zero Key for the normal handling.
    switch (FRules.KeyDown(Key, Shift.Contains(ssShift))) {
    case TDropDownTextRules::TKeyResult::Drop: Key = 0; return;
    case TDropDownTextRules::TKeyResult::Handled:
        PushRules();
        Key = 0;
        return;
    case TDropDownTextRules::TKeyResult::Pass: break;
    }
    // Delete goes through the rules only if EditClipboardKey returns 0 for it; otherwise Key keeps
    // its value and isn't treated as a plain deletion here.
    if (Key == VK_DELETE && EditClipboardKey(Key, Shift) == 0) {
        FRules.DeleteForward();
        FRules.AfterKey(Key);
        PushRules();
        Key = 0;
    }
}

void TLoomCustomDropDown::KeyPress(QChar &Key)
{
    TEdit::KeyPress(Key);
    const char16_t c = Key.unicode();
    if (c == 0)
        return;
    if (c == u'\r' || c == 27 || c == u'\n') {
        Key = QChar(); // Enter and Escape act on key-down; no character, no beep
        // A line feed is swallowed but never passed on; only carriage return and Escape can reach
        // the parent, and not when the list was open at key-down.
        if (!FDefaultHandling && !FPopUpKey && c != u'\n')
            PassKeyToParent(c == 27 ? VK_ESCAPE : VK_RETURN);
        return;
    }
    if (c == 9)
        return;
    if (!FEditorEnabled || ReadOnly()) {
        Key = QChar();
        return;
    }
    switch (c) {
    // Codes 3, 22, 24 and 1 are the characters that Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+A produce. Key
    // is cleared first so the code isn't typed as text.
    case 3: Key = QChar(); Perform(WM_COPY); return;
    case 22: Key = QChar(); Perform(WM_PASTE); return;
    case 24: Key = QChar(); Perform(WM_CUT); return;
    case 1: Key = QChar(); SelectAll(); return;
    default: break;
    }
    // Backspace (8) is the one remaining control character that TypeChar receives.
    if (c < 32 && c != 8) {
        Key = QChar();
        return;
    }
    PullRules();
    FRules.TypeChar(Key);
    PushRules();
    // Key is cleared whether or not the rules accepted the character. The text has already been
    // written by PushRules, so leaving Key set would let the edit insert it again.
    Key = QChar();
}

void TLoomCustomDropDown::Dispatch(TMessage &Message)
{
    // The keypad's decimal key types the locale's separator when asked.
    if (Message.Msg == WM_CHAR && FExcelStyleDecimalSeparator && (Message.LParam & KF_KEYPAD_BIT) &&
        (Message.WParam == u'.' || Message.WParam == u','))
        Message.WParam = FormatSettings().DecimalSeparator.unicode();
    // Enter and Escape are the edit's, open or closed: closed, Escape first
    // takes back the typing and both reach the form's default and cancel
    // buttons through the parent (PassKeyToParent), not as dialog keys.
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    // A rewritten WParam travels on from here, so later handlers see only the locale's separator:
    // a keypad '.' arrives as ',' where DecimalSeparator is ','.
    TEdit::Dispatch(Message);
}

void TLoomCustomDropDown::PassKeyToParent(WORD Key)
{
    TWinControl *parent = Parent();
    if (!parent)
        return;
    // A form with KeyPreview sees its controls' keys before they do, so posting this one would
    // hand it over a second time.
    if (TCustomForm *form = GetParentForm(); form && form->KeyPreview())
        return;
    // Posting rather than sending lets the current key handler finish before the parent acts,
    // which may close the form.
    parent->PostMessage(WM_KEYDOWN, Key, 0);
    parent->PostMessage(WM_KEYUP, Key, 0);
}

void TLoomCustomDropDown::NativeClipboard(UINT Msg)
{
    QClipboard *clip = QGuiApplication::clipboard();
    PullRules();
    // The positions index the raw text, so a selection that spans the prefix or suffix copies
    // those characters too.
    const QString selected = FRules.Raw().mid(FRules.SelStart(), FRules.SelLength());
    switch (Msg) {
    case WM_CUT: {
        if (!FEditorEnabled || ReadOnly())
            return;
        // While the cut handler runs, a copy it starts won't raise OnClipboardCopy as well; the
        // WM_COPY branch tests this flag and then clears it.
        FBlockCopy = true;
        bool allow = true;
        if (OnClipboardCut)
            OnClipboardCut(this, selected, allow);
        // An empty selection leaves both clipboard and text alone. This test also keeps
        // DeleteForward from running without a selection.
        if (allow && !selected.isEmpty()) {
            clip->setText(selected);
            FRules.DeleteForward();
            FRules.Modified = true;
            PushRules();
        }
        FBlockCopy = false;
        return;
    }
    case WM_COPY: {
        bool allow = true;
        if (OnClipboardCopy && !FBlockCopy)
            OnClipboardCopy(this, selected, allow);
        FBlockCopy = false;
        if (allow && !selected.isEmpty())
            clip->setText(selected);
        return;
    }
    case WM_PASTE: {
        if (ReadOnly() || !FEditorEnabled)
            return;
        const QString text = clip->text();
        if (text.isEmpty())
            return;
        if (OnClipboardPaste) {
            // The handler sees the value the paste would give.
            TDropDownTextRules probe = FRules;
            const QString t = probe.GetText();
            // Moves the raw selection into the coordinates of the value without its prefix. With
            // prefix "$", raw "$120" and the "2" selected, SelStart 2 becomes s = 1 and l = 1, so
            // pasting "5" previews "150". The clamps hold a caret inside the prefix at 0 and cut
            // off a selection that runs into the suffix.
            const int s = std::clamp(probe.SelStart() - int(probe.Prefix.size()), 0, int(t.size()));
            const int l = std::clamp(probe.SelLength(), 0, int(t.size()) - s);
            bool allow = true;
            OnClipboardPaste(this, t.left(s) + text + t.mid(s + l), allow);
            if (!allow)
                return;
        }
        // The handler can only allow or refuse. Its preview string isn't used here; the clipboard
        // text goes through the rules on its own.
        FRules.Paste(text);
        PushRules();
        return;
    }
    default: TEdit::NativeClipboard(Msg); return;
    }
}

void TLoomCustomDropDown::CutToClipboard() { Perform(WM_CUT); }
void TLoomCustomDropDown::CopyToClipboard() { Perform(WM_COPY); }
void TLoomCustomDropDown::PasteFromClipboard() { Perform(WM_PASTE); }

void TLoomCustomDropDown::PullRules()
{
    // Call this before working on FRules: keys passed through and mouse selection change the
    // widget directly. Without it, the rules would edit stale text and PushRules would overwrite
    // the newer content.
    QLineEdit *e = Widget();
    // QLineEdit reports a selectionStart of -1 when nothing is selected, so the caret position
    // stands in for it.
    const int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int length = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    FRules.SetState(e->text(), start, length);
    FRules.ReadOnly = ReadOnly();
    FRules.EditorEnabled = FEditorEnabled;
    FRules.MaxLength = MaxLength();
    FRules.Modified = Modified();
}

void TLoomCustomDropDown::ShowText(const QString &Raw, int SelStart, int SelLength)
{
    QLineEdit *e = Widget();
    {
        const QSignalBlocker block(e);
        e->setText(Raw);
        // Tests for non-zero rather than positive because QLineEdit accepts a negative length,
        // which selects backwards from SelStart.
        if (SelLength != 0)
            e->setSelection(SelStart, SelLength);
        else
            e->setCursorPosition(SelStart);
    }
    PullRules();
}

void TLoomCustomDropDown::PushRules()
{
    QLineEdit *e = Widget();
    // Compared before the write, since afterwards both texts are equal. Skipping setText for
    // unchanged text also keeps the widget's undo history.
    const bool changed = e->text() != FRules.Raw();
    {
        const QSignalBlocker block(e);
        if (changed)
            e->setText(FRules.Raw());
        if (FRules.SelLength() > 0)
            e->setSelection(FRules.SelStart(), FRules.SelLength());
        else
            e->setCursorPosition(FRules.SelStart());
    }
    // Must follow setText, which resets QLineEdit's own modified flag.
    SetModified(FRules.Modified);
    if (changed) {
        // BlockChange suppresses a single notification and is used up only when the text really
        // changed.
        if (FRules.BlockChange)
            FRules.BlockChange = false;
        else
            Change();
    }
}

void TLoomCustomDropDown::SetModifiedFlag(bool Value)
{
    if (HasState(csLoading) || !FEditorEnabled || ReadOnly())
        return;
    SetModified(Value);
    FRules.Modified = Value;
}

QString TLoomCustomDropDown::RawText() const { return Widget()->text(); }

QString TLoomCustomDropDown::GetText() const
{
    // Works on a copy so that a const read leaves the shared rules' text and selection untouched.
    TDropDownTextRules probe = FRules;
    probe.SetPlainText(Widget()->text());
    return probe.GetText();
}

void TLoomCustomDropDown::SetText(const QString &Value)
{
    // Like any new text of the edit window, a changed text tells OnChange.
    const QString before = Widget()->text();
    PullRules();
    FRules.SetText(Value);
    // The qualified base call bypasses this class's SetTextBuf, which would run the rules over the
    // value a second time.
    TEdit::SetTextBuf(FRules.Raw());
    SetModified(false);
    if (Widget()->text() != before)
        Change();
}

void TLoomCustomDropDown::SetTextBuf(const QString &Text)
{
    // Text written through the platform's text property follows the same rules.
    PullRules();
    FRules.SetText(Text);
    TEdit::SetTextBuf(FRules.Raw());
}

void TLoomCustomDropDown::SetPlainText(const QString &Raw)
{
    const QString before = Widget()->text();
    TEdit::SetTextBuf(Raw);
    // Raw text is stored as given on both sides, without the formatting that FRules.SetText
    // applies.
    FRules.SetPlainText(Raw);
    if (Raw != before)
        Change();
}

void TLoomCustomDropDown::SetEditType(TDropDownEditType Value)
{
    PullRules();
    FRules.SetEditType(Value);
    SetPasswordChar(Value == etPassword ? QChar(u'*') : QChar());
    // Turns off the select-all step that Escape performs in KeyDown.
    if (Value == etPassword)
        FCanUndo = false;
    PushRules();
}

void TLoomCustomDropDown::SetPrecision(int Value)
{
    PullRules();
    FRules.SetPrecision(Value);
    PushRules();
}

void TLoomCustomDropDown::SetPrefix(const QString &Value)
{
    // The value must be read before the prefix changes, because GetText uses the current prefix to
    // separate it from the raw text. SetText then rebuilds the raw text around the same value.
    const QString v = Text();
    FRules.Prefix = Value;
    SetText(v);
}

void TLoomCustomDropDown::SetSuffix(const QString &Value)
{
    const QString v = Text();
    FRules.Suffix = Value;
    SetText(v);
}

double TLoomCustomDropDown::GetFloatValue()
{
    PullRules();
    return FRules.GetFloatValue();
}

void TLoomCustomDropDown::SetFloatValue(double Value)
{
    PullRules();
    FRules.SetFloatValue(Value);
    PushRules();
}

void TLoomCustomDropDown::SetIntValue(int64_t Value)
{
    PullRules();
    FRules.SetIntValue(Value);
    PushRules();
}

void TLoomCustomDropDown::SelectAll()
{
    PullRules();
    FRules.SelectAll();
    PushRules();
}

void TLoomCustomDropDown::SelectAfterDecimal()
{
    PullRules();
    FRules.SelectAfterDecimal();
    PushRules();
}

void TLoomCustomDropDown::SelectBeforeDecimal()
{
    PullRules();
    FRules.SelectBeforeDecimal();
    PushRules();
}

void TLoomCustomDropDown::DoEnter()
{
    TEdit::DoEnter();
    if (FEditorEnabled) {
        // When a left click brings the focus, selecting everything would fight with the caret the
        // click places.
        if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            SelectAll();
        else if (EditType() == etFloat || EditType() == etMoney)
            SelectBeforeDecimal();
    }
    UpdateBorders();
    UpdateBorders();
}

void TLoomCustomDropDown::DoExit()
{
    if (!HasState(csLoading) && (EditType() == etFloat || EditType() == etMoney || EditType() == etNumeric)) {
        PullRules();
        // Tidying the number on exit isn't a user edit, so the flag is saved here and put back
        // before PushRules. Change can still fire if the text differs.
        const bool modified = FRules.Modified;
        const QString t = FRules.GetText();
        if (t.isEmpty()) {
            if (!FRules.AllowNumericNullValue) {
                if (EditType() == etNumeric)
                    FRules.SetText(QStringLiteral("0"));
                else
                    FRules.SetFloatValue(0);
            }
        } else if (Precision() > 0 && EditType() != etNumeric) {
            // Reading the number and setting it again lets the rules rewrite what was typed in
            // their own format.
            FRules.SetFloatValue(FRules.GetFloatValue());
        }
        FRules.Modified = modified;
        PushRules();
    }
    TEdit::DoExit();
    UpdateBorders();
}

void TLoomCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TEdit::MouseDown(Button, Shift, X, Y);
    // With typing disabled, the whole field acts as the drop-down button.
    if (Button == mbLeft && !FEditorEnabled)
        DropDownButtonClick();
}

void TLoomCustomDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TEdit::MouseUp(Button, Shift, X, Y);
    UpdateBorders();
}

bool TLoomCustomDropDown::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos)
{
    const bool handled = TEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Runs whatever the base class returned; a zero delta calls neither method.
    if (WheelDelta < 0)
        WheelDown();
    else if (WheelDelta > 0)
        WheelUp();
    return handled;
}

