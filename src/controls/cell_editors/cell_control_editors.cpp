// The CONTROL tag editors: the keys that end them and the masked edit.

#include "controls/cell_editors/cell_control_editors.h"

#include "controls/grid/loom_string_grid.h"

#include <QLineEdit>

// Translates a masked-edit mask into the line edit's input mask and gives both CONTROL editors
// their Enter and Tab handling. Dispatch claims Tab for the editor; KeyPress then offers each
// character to ControlEditorKey, passing DoExit as the step that ends the edit. What that function
// declines goes on to the base class.
QString ControlEditInputMask(const QString &EditMask)
{
    const QStringList parts = EditMask.split(u';');
    const QString mask = parts.value(0);
    if (mask.isEmpty())
        return QString();
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // An escaped character is copied with its backslash, so "\C" stays a literal C and misses
        // the translations below.
        if (c == u'\\' && i + 1 < mask.size()) {
            out += c;
            out += mask[++i];
        } else if (c == u'!') {
            continue; // leading blanks are a matter of storing, not of typing
        } else if (c == u'C') {
            out += u'X';
        } else if (c == u'c') {
            out += u'x';
        } else if (c == u'_') {
            out += QStringLiteral("\\_");
        } else {
            out += c;
        }
    }
    // The third field is the blank character; a mask without one gets a space, so "99;1" becomes
    // "99; ".
    const QString blank = parts.value(2);
    return out + u';' + (blank.isEmpty() ? QStringLiteral(" ") : blank.left(1));
}

namespace {

// Enter and Tab typed into a CONTROL editor: the value goes into the cell
// text (the editor's exit), then the grid takes the focus or Tab opens the
// cell's next control.
bool ControlEditorKey(TLoomStringGrid *Grid, TWinControl &Editor, QChar &Key, const std::function<void()> &Exit)
{
    // After Detach the grid is null, and the key is then left to the base class.
    if (!Grid || Editor.Parent() != Grid || (Key != u'\r' && Key != u'\t'))
        return false;
    const bool tab = Key == u'\t';
    Key = QChar();
    // Cell and ID are read before Exit runs, so that Tab continues from the control just edited
    // whatever the exit changes.
    const TPoint cell = Grid->ControlEditCell();
    const QString id = Grid->ControlEditID();
    Exit();
    if (!tab) {
        if (Grid->CanFocus())
            Grid->SetFocus();
        return true;
    }
    if (Grid->Navigation()->AdvanceAuto()) {
        if (Grid->CanFocus())
            Grid->SetFocus();
        Grid->AdvanceEditCell(Grid->Col(), Grid->Row(), false, false, true, false, true);
    } else {
        Grid->FocusNextCellControl(cell.X, cell.Y, id);
    }
    return true;
}

} // namespace

TControlEdit::TControlEdit(TLoomStringGrid *AGrid) : TEdit(AGrid), FGrid(AGrid) {}

void TControlEdit::SetEditMask(const QString &Value)
{
    FEditMask = Value;
    // Only the widget gets the translated mask; FEditMask keeps the text as it was set.
    Widget()->setInputMask(ControlEditInputMask(Value));
}

void TControlEdit::Dispatch(TMessage &Message)
{
    if (Message.Msg == CM_WANTSPECIALKEY) {
        if (Message.WParam == VK_RETURN) {
            Message.Result = 0;
            return;
        }
        if (Message.WParam == VK_TAB) {
            Message.Result = 1;
            return;
        }
    }
    TEdit::Dispatch(Message);
}

void TControlEdit::KeyPress(QChar &Key)
{
    if (ControlEditorKey(FGrid, *this, Key, [this] { DoExit(); }))
        return;
    TEdit::KeyPress(Key);
}

TControlCombo::TControlCombo(TLoomStringGrid *AGrid) : TLsgComboBox(AGrid), FGrid(AGrid) {}

void TControlCombo::Dispatch(TMessage &Message)
{
    // Unlike TControlEdit, only Tab is answered here; Enter goes to the combo's base class.
    if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_TAB) {
        Message.Result = 1;
        return;
    }
    TLsgComboBox::Dispatch(Message);
}

void TControlCombo::KeyPress(QChar &Key)
{
    if (ControlEditorKey(FGrid, *this, Key, [this] { DoExit(); }))
        return;
    TLsgComboBox::KeyPress(Key);
}
