// TCustomGrid: hosting the inplace editor.
//
// Editor mode is the wish to edit; the editor shows when CanEditShow agrees
// (goEditing without goRowSelect, and the grid has the focus unless
// goAlwaysShowEditor). The editor remembers the cell it was loaded for, and
// its text goes back to that cell through SetEditText whenever it is hidden
// or moved to another cell.

#include "platform/grid/custom_grid.h"
#include "platform/grid/inplace_edit.h"

#include <chrono>

bool TCustomGrid::CanEditShow()
{
    return (FOptions * TGridOptions{goRowSelect, goEditing}) == TGridOptions{goEditing} && FEditorMode
           && !HasState(csDesigning) && Handle() && (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

bool TCustomGrid::CanEditAcceptKey(QChar) { return true; }
bool TCustomGrid::CanEditModify() { return true; }
bool TCustomGrid::CanGridAcceptKey(WORD, TShiftState) { return true; }

TInplaceEdit *TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

QString TCustomGrid::GetEditText(int, int) { return QString(); }
void TCustomGrid::SetEditText(int, int, const QString &) {}
QString TCustomGrid::GetEditMask(int, int) { return QString(); }
int TCustomGrid::GetEditLimit() { return 0; }

bool TCustomGrid::IsActiveControl() const
{
    if (Focused() || (FInplaceEdit && FInplaceEdit->Focused()))
        return true;
    if (TCustomForm *form = GetParentForm()) {
        TWinControl *active = form->ActiveControl();
        return active && (active == this || ContainsControl(active));
    }
    return false;
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (!value) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (FInplaceEdit)
        FInplaceEdit->Deselect();
}

void TCustomGrid::ShowEditor()
{
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    FEditorMode = false;
    HideEdit();
}

void TCustomGrid::ShowEditorChar(QChar ch)
{
    ShowEditor();
    // Typed into the editor at once rather than posted: a key typed right
    // after it goes straight to the editor and must not overtake it.
    if (FInplaceEdit && FInplaceEdit->Visible() && FEditorMode)
        FInplaceEdit->Perform(WM_CHAR, ch.unicode(), 0);
}

void TCustomGrid::InvalidateEditor()
{
    FInplaceCol = -1;
    FInplaceRow = -1;
    UpdateEdit();
}

void TCustomGrid::UpdateText()
{
    if (FInplaceEdit && FInplaceCol >= 0 && FInplaceRow >= 0)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGrid::HideEdit()
{
    if (!FInplaceEdit)
        return;
    try {
        UpdateText();
    } catch (...) {
        FInplaceCol = -1;
        FInplaceRow = -1;
        FInplaceEdit->Hide();
        throw;
    }
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->Hide();
}

void TCustomGrid::UpdateEditor()
{
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->UpdateContents();
    FInplaceEdit->SelectAll();
}

void TCustomGrid::UpdateEdit()
{
    if (FDestroying || FInEditUpdate || !CanEditShow())
        return;
    // Loading the editor runs the derived grid's text hooks, which may move
    // things around; one update at a time.
    FInEditUpdate = true;
    struct TReset
    {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{FInEditUpdate};
    if (!FInplaceEdit) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->FreeNotification(this);
        FInplaceEdit->SetParent(this);
        UpdateEditor();
    } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
        HideEdit();
        UpdateEditor();
    }
    if (FInplaceEdit && CanEditShow())
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

void TCustomGrid::EditorKeyEscape()
{
    // Escape while editing: the text the editor opened with goes back, into the
    // editor and (as the editor closes) into the cell.
    if (!FInplaceEdit || !FInplaceEdit->Visible() || FInplaceCol < 0)
        return;
    FInplaceEdit->SetText(FInplaceEdit->OriginalText());
    if (FOptions.Contains(goAlwaysShowEditor)) {
        UpdateText();
        FInplaceEdit->SelectAll();
    } else {
        HideEditor();
    }
}

void TCustomGrid::NoteEditorClick()
{
    if (FInplaceEdit) {
        using namespace std::chrono;
        FInplaceEdit->FClickTime = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
}
