// The combo and check-box cell editors: their keys, completion and the
// notifications they give the grid.

#include "controls/cell_editors/grid_editors.h"

#include "controls/grid/edit/grid_editor_protocol.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/services/clock_service.h"
#include "platform/ui/control.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <functional>

namespace {

UINT CloseUpMessage()
{
    static const UINT msg = RegisterWindowMessage(QStringLiteral("GridComboCloseUp"));
    return msg;
}

// Enter pressed in the open list. Qt's list takes the keys while it is
// open (the platform's combo keeps them and handles Enter itself): the list
// picks the item and closes as before, and the combo is told so, so that
// its close-up ends the edit as Enter does.
class TListEnterWatch : public QObject
{
public:
    explicit TListEnterWatch(std::function<void()> OnEnter) : FOnEnter(std::move(OnEnter)) {}

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // The list takes Enter already when it is offered as a shortcut.
        if (Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                FOnEnter();
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FOnEnter;
};

bool InSet(WORD key, std::initializer_list<WORD> keys)
{
    for (WORD k : keys)
        if (k == key)
            return true;
    return false;
}

// Completes Text from the first item starting with the typed part; true when one matched.
bool Complete(TComboBox &box, const TStrings &items, bool caseSensitive, bool setIndex)
{
    const QString text = box.Text();
    const int caret = box.SelStart();
    QString prefix = text.left(caret);
    if (prefix.isEmpty())
        return false;
    if (!caseSensitive)
        prefix = prefix.toUpper();
    for (int i = 0; i < items.Count(); ++i) {
        const QString item = items.Get(i);
        const QString cmp = caseSensitive ? item : item.toUpper();
        if (!cmp.startsWith(prefix))
            continue;
        const QString done = text.left(prefix.size()) + item.mid(prefix.size(), 255);
        if (setIndex) {
            // The item is chosen while the text keeps the case it was typed
            // in: the text setter would drop a choice the text does not equal.
            QComboBox *w = box.Widget();
            const QSignalBlocker block(w);
            const QSignalBlocker blockEdit(w->lineEdit());
            w->setCurrentIndex(i);
            w->setEditText(done);
        } else {
            box.SetText(done);
        }
        box.SetSelStart(int(prefix.size()));
        box.SetSelLength(int(done.size() - prefix.size()));
        return true;
    }
    return false;
}

} // namespace

// ---- TGridCombo ------------------------------------------------------------------------------------

TGridCombo::TGridCombo(TLoomStringGrid *AGrid) : TLsgComboBox(AGrid), FGrid(AGrid)
{
    SetButtonWidth(16);
    OnDropDown = [this](TObject *) {
        FEnterInList = false;
        if (QAbstractItemView *list = Widget()->view()) {
            if (!FListWatch)
                FListWatch = new TListEnterWatch([this] { FEnterInList = DroppedDown(); });
            FListWatch->setParent(list);
            list->installEventFilter(FListWatch);
        }
        if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && Visible())
            TGridEditorProtocol::ComboDroppedDown(*FGrid);
    };
    // The list says it closes before it has closed, and before the item
    // clicked in it is the combo's; the edit may also be ending right now
    // (the grid hiding the combo closes its list). So the close-up is
    // handled from the message queue, with the cell and the setting as
    // they were when the list closed.
    OnCloseUp = [this](TObject *) {
        if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid))
            return;
        const int col = FGrid->RealCol();
        const int row = FGrid->Row();
        if (col < 0 || row < 0)
            return;
        const bool editing = Visible() && FGrid->EditModeActive();
        const bool direct = FGrid->MouseActions()->DirectComboClose() && editing;
        const bool enter = FEnterInList && editing;
        FEnterInList = false;
        PostMessage(CloseUpMessage(), WPARAM(col) * 4 + (enter ? 2 : 0) + (direct ? 1 : 0), LPARAM(row));
    };
}

QString TGridCombo::EditValue() const
{
    if (Style() == csDropDownList && ItemIndex() < 0 && FGrid)
        return TGridEditorProtocol::StoredText(*FGrid);
    return Text();
}

void TGridCombo::SizeDropDownWidth()
{
    int w = Width();
    if (!FGrid)
        return;
    TCanvas *canvas = FGrid->Canvas();
    for (int i = 0; i < Items()->Count(); ++i) {
        const int tw = canvas->TextWidth(Items()->Get(i));
        if (Items()->Count() > DropDownCount() && tw > w - 25)
            w = tw + 25;
        else if (tw > w - 5)
            w = tw + 8;
    }
    SetDropWidth(w);
}

void TGridCombo::DoChange()
{
    if (!FGrid || !WorkMode || !FGrid->Lookup() || Style() != csDropDown)
        return;
    if (!Complete(*this, *Items(), FGrid->LookupCaseSensitive(), true))
        Complete(*this, *FGrid->LookupItems(), FGrid->LookupCaseSensitive(), false);
}

void TGridCombo::Revalidated(bool Accepted)
{
    if (Accepted) {
        if (Style() == csDropDownList)
            SetItemIndex(Items()->IndexOf(TGridEditorProtocol::StoredText(*FGrid)));
        else
            SetText(TGridEditorProtocol::StoredText(*FGrid));
        return;
    }
    const int i = Items()->IndexOf(FGrid->NewCellText());
    if (Style() == csDropDownList)
        SetItemIndex(i);
    else {
        SetText(FGrid->NewCellText());
        SelectAll();
    }
}

void TGridCombo::KeyDown(WORD &Key, TShiftState Shift)
{
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid)) {
        TLsgComboBox::KeyDown(Key, Shift);
        return;
    }
    FIndexAtKey = ItemIndex();
    const bool listLike = DroppedDown() || Style() == csDropDownList;
    bool handled = listLike ? InSet(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT})
                            : InSet(Key, {VK_TAB, VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_UP, VK_DOWN});
    WorkMode = !(Key == VK_BACK || Key == VK_DELETE);
    if ((Key == VK_UP || Key == VK_DOWN) && !DroppedDown() && !FGrid->Navigation()->ComboGetUpDown()
        && !Shift.Contains(ssAlt)) {
        // The value goes to its own cell; the key then moves the grid and is
        // not used again here (the current cell is another one now).
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        TGridEditorProtocol::GridKeyDown(*FGrid, Key, Shift);
        Key = 0;
        return;
    }
    if (Key == VK_DOWN && Shift.Contains(ssAlt))
        handled = false;
    if (!handled) {
        TLsgComboBox::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE) {
        const QString stored = TGridEditorProtocol::StoredText(*FGrid);
        const int i = Items()->IndexOf(stored);
        if (Style() == csDropDownList)
            SetItemIndex(i);
        else
            SetText(stored);
        // Escape cancels: the cell keeps the text it had, also when a list
        // cannot show it.
        TGridEditorProtocol::CancelEdit(*FGrid);
        FGrid->HideInplaceEdit();
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        Key = 0;
        return;
    }
    if (Key == VK_RETURN || Key == VK_UP || Key == VK_DOWN) {
        const QString t = EditValue();
        TGridEditorProtocol::SetStoredText(*FGrid, t);
        const bool ok = TGridEditorProtocol::ValidateValue(*FGrid, t);
        Revalidated(ok);
        if (!ok) {
            FGrid->SetNoAutoAdvance(true);
            Key = 0;
            return;
        }
    }
    if (Key == VK_TAB && FGrid->WantsEditorTab()) {
        const QString t = EditValue();
        TGridEditorProtocol::SetStoredText(*FGrid, t);
        const bool ok = TGridEditorProtocol::ValidateValue(*FGrid, t);
        Revalidated(ok);
        if (!ok) {
            Key = 0;
            return;
        }
        if (FGrid->Options().Contains(goTabs)) {
            FGrid->HideInplaceEdit();
            if (FGrid->CanFocus())
                FGrid->SetFocus();
            FGrid->TabAdvance(Shift.Contains(ssShift));
            Key = 0;
            return;
        }
        FGrid->PostMessage(WM_KEYDOWN, VK_TAB, 0);
    }
    if (listLike) {
        const bool direct = FGrid->MouseActions()->DirectComboClose();
        FGrid->MouseActions()->SetDirectComboClose(false);
        FGrid->HideInplaceEdit();
        FGrid->MouseActions()->SetDirectComboClose(direct);
        if (Key == VK_LEFT || Key == VK_RIGHT) {
            if (FGrid->CanFocus())
                FGrid->SetFocus();
            TGridEditorProtocol::GridKeyDown(*FGrid, Key, Shift);
        }
        if (Key >= VK_PRIOR && Key <= VK_DOWN) {
            Key = 0;
            return;
        }
    } else if (Key == VK_END) {
        TLsgComboBox::KeyDown(Key, Shift);
        return;
    }
    FGrid->DoneInplaceEdit(Key, Shift);
    if (FGrid->Navigation()->AdvanceOnEnter() && FGrid->Navigation()->AdvanceAutoEdit() && Key == VK_RETURN)
        FGrid->ShowInplaceEdit();
    Key = 0;
}

void TGridCombo::KeyPress(QChar &Key)
{
    if (FGrid && FGrid->OnKeyPress)
        FGrid->OnKeyPress(this, Key);
    switch (Key.unicode()) {
    case 27:
        Key = QChar();
        return;
    case 13:
        if (OnReturnKey)
            OnReturnKey(this);
        Key = QChar();
        return;
    case 9:
        Key = QChar();
        return;
    default:
        break;
    }
    const int before = ItemIndex();
    if (Style() == csDropDownList && Key.unicode() >= 32) {
        TypeAhead(Key);
        Key = QChar();
    } else {
        TLsgComboBox::KeyPress(Key);
    }
    const int after = ItemIndex();
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && after != before && after >= 0) {
        FGrid->EditTextChanged(Items()->Get(after));
        FGrid->ComboSelectionChanged(after, Items()->Get(after), Items()->GetObject(after));
    }
}

// Characters typed in quick succession search as one prefix, so "12" picks
// "12" in a list of numbers instead of "1" and then "2". A lone character
// walks on to the next item starting with it (round to the start), as a
// list box does. A typed text that no item starts with puts back the item
// the typing began on: a slip of the keyboard never stores another value.
// A list opened on a cell whose text is no item shows the first item only
// because it must show one: nobody chose it, so the search starts at the
// top, and a text no item starts with leaves nothing chosen and the cell
// keeps its own text (an empty cell stays empty).
void TGridCombo::TypeAhead(QChar Key)
{
    const qint64 now = Clock().TickMs();
    if (FTyped.isEmpty() || now - FTypedAt > Type_Ahead_Interval_Ms) {
        FTyped.clear();
        const bool unchosen = FFromNothing && ItemIndex() == FOpenIndex;
        FTypedFrom = unchosen ? -1 : ItemIndex();
        FFromNothing = false;
    }
    FTypedAt = now;
    FTyped += Key;
    const int count = Items()->Count();
    if (count == 0)
        return;
    const QString typed = FTyped.toUpper();
    const int current = ItemIndex();
    int found = -1;
    if (typed.size() == 1) {
        for (int n = 1; n <= count && found < 0; ++n) {
            const int i = (std::max(FTypedFrom, -1) + n) % count;
            if (Items()->Get(i).toUpper().startsWith(typed))
                found = i;
        }
    } else {
        for (int i = 0; i < count && found < 0; ++i)
            if (Items()->Get(i).toUpper().startsWith(typed))
                found = i;
    }
    if (found < 0)
        found = FTypedFrom;
    if (found != current)
        SetItemIndex(found);
}

void TGridCombo::ResetTypeAhead(bool OnCellValue)
{
    FTyped.clear();
    FTypedAt = 0;
    FTypedFrom = -1;
    FFromNothing = !OnCellValue;
    FOpenIndex = ItemIndex();
}

// Left at the start, or Right at the end, of a free-text combo's text
// leaves the cell when the grid walks with the cursor.
bool TGridCombo::WalkOut(WORD Key, TShiftState Shift)
{
    TNavigation *nav = FGrid->Navigation();
    if ((Key != VK_LEFT && Key != VK_RIGHT) || Style() != csDropDown || !nav->CursorWalkEditor() || SelLength() > 0
        || Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        return false;
    const bool forward = Key == VK_RIGHT;
    if (SelStart() != (forward ? int(Text().size()) : 0))
        return false;
    TLoomStringGrid *grid = FGrid;
    const int col = grid->Col();
    const int row = grid->Row();
    const int next = forward ? col + grid->CellSpan(grid->RealCol(), row).X + 1 : col - 1;
    const bool nextInGrid = forward ? col < grid->ColCount() - 1 - grid->FixedRightCols() : col > grid->FixedCols();
    if (nextInGrid && grid->IsClickableCell(grid->RealColIndex(next), row)) {
        if (ValidateLeaving()) {
            grid->HideInplaceEdit();
            grid->SetCol(next);
        }
        return true;
    }
    // The grid taking the focus closes the combo and stores its text: a
    // refused value keeps the combo on its cell.
    if (!ValidateLeaving())
        return true;
    if (grid->CanFocus())
        grid->SetFocus();
    const TAdvanceDirection dir = nav->AdvanceDirection();
    nav->SetAdvanceDirection(adLeftRight);
    grid->AdvanceEditCell(col, row, true, false, forward, true, true);
    nav->SetAdvanceDirection(dir);
    if (nav->CursorWalkAlwaysEdit())
        grid->ShowEditor();
    return true;
}

void TGridCombo::KeyUp(WORD &Key, TShiftState Shift)
{
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && Visible() && WalkOut(Key, Shift)) {
        Key = 0;
        FGrid->SetNoAutoAdvance(false);
        return;
    }
    if (FGrid)
        FGrid->SetNoAutoAdvance(false);
    if (Key != VK_RETURN)
        TLsgComboBox::KeyUp(Key, Shift);
    DoChange();
}

void TGridCombo::Change()
{
    TLsgComboBox::Change();
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid) || !FGrid->EditModeActive())
        return;
    FGrid->EditTextChanged(Text());
    if (Style() == csDropDown && ItemIndex() < 0)
        FGrid->ComboEditChanged(Text());
}

void TGridCombo::Select()
{
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && FGrid->EditModeActive()) {
        const int i = ItemIndex();
        const QString s = i >= 0 ? Items()->Get(i) : Text();
        FGrid->ComboSelectionChanged(i, s, i >= 0 ? Items()->GetObject(i) : nullptr);
    }
    // The platform's selection step (OnSelect), then the change step of the
    // edit text, which here only reports the text.
    if (OnSelect)
        OnSelect(this);
    TLsgComboBox::Change();
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && FGrid->EditModeActive())
        FGrid->EditTextChanged(Text());
}

bool TGridCombo::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint &MousePos)
{
    if (!FGrid || !FGrid->EditModeActive())
        return TLsgComboBox::DoMouseWheel(Shift, WheelDelta, MousePos);
    const int count = Items()->Count();
    int i = ItemIndex();
    // Stops at the last item: a turn past it must not leave the list without
    // a selection (which would store an empty text into a list cell).
    if (WheelDelta < 0 && i < count - 1)
        ++i;
    else if (WheelDelta > 0 && i > 0)
        --i;
    if (i != ItemIndex() && i >= 0) {
        SetItemIndex(i);
        FGrid->EditTextChanged(Items()->Get(i));
        FGrid->ComboSelectionChanged(i, Items()->Get(i), Items()->GetObject(i));
    }
    return true;
}

void TGridCombo::DoExit()
{
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && !TGridEditorProtocol::ClosingEditor(*FGrid) && FGrid->EditModeActive()) {
        if (FGrid->LookupHistory() && !Text().isEmpty() && Items()->IndexOf(Text()) < 0)
            Items()->Add(Text());
        // The value leaving with the focus is asked about as Enter asks: a
        // refused one is not stored (the cell keeps its text).
        if (!ValidateLeaving())
            TGridEditorProtocol::CancelEdit(*FGrid);
        FGrid->HideInplaceEdit();
    }
    TLsgComboBox::DoExit();
}

bool TGridCombo::ValidateLeaving()
{
    const QString t = EditValue();
    TGridEditorProtocol::SetStoredText(*FGrid, t);
    const bool ok = TGridEditorProtocol::ValidateValue(*FGrid, t);
    Revalidated(ok);
    return ok;
}

void TGridCombo::ListClosedUp(const TMessage &Message)
{
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid))
        return;
    const int col = int(Message.WParam / 4);
    const int row = int(Message.LParam);
    // Only the edit the list belonged to ends with it.
    const bool ownEdit = Visible() && FGrid->EditModeActive() && FGrid->RealCol() == col && FGrid->Row() == row;
    if (ownEdit && (Message.WParam & 2)) {
        // Enter picked the item: the edit ends as Enter ends it in the
        // closed combo (validated, stored, the grid's advance).
        WORD key = VK_RETURN;
        KeyDown(key, TShiftState());
    } else if (ownEdit && (Message.WParam & 1)) {
        CloseWithList();
    }
    TGridEditorProtocol::ComboClosedUp(*FGrid, col, row);
}

// The item the list closed on is the value, asked about as Enter asks: a
// refused one keeps the edit open on the cell, as a refused Enter does.
void TGridCombo::CloseWithList()
{
    const int i = ItemIndex();
    const QString item = i >= 0 ? Items()->Get(i) : Text();
    if (i >= 0 && Style() == csDropDown)
        SetText(item);
    FGrid->ComboSelectionChanged(i, item, i >= 0 ? Items()->GetObject(i) : nullptr);
    if (!Visible() || !FGrid->EditModeActive())
        return;
    const QString t = EditValue();
    TGridEditorProtocol::SetStoredText(*FGrid, t);
    const bool ok = TGridEditorProtocol::ValidateValue(*FGrid, t);
    Revalidated(ok);
    if (!ok)
        return;
    TMouseActions *mouse = FGrid->MouseActions();
    const bool directEdit = mouse->DirectEdit();
    mouse->SetDirectEdit(false);
    FGrid->HideInplaceEdit();
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    mouse->SetDirectEdit(directEdit);
}

void TGridCombo::Dispatch(TMessage &Message)
{
    if (Message.Msg == CloseUpMessage()) {
        ListClosedUp(Message);
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        if (FGrid && FGrid->WantsEditorTab())
            Message.Result |= DLGC_WANTTAB;
        return;
    }
    TLsgComboBox::Dispatch(Message);
}

// ---- TGridCheckBox ---------------------------------------------------------------------------------

TGridCheckBox::TGridCheckBox(TLoomStringGrid *AGrid) : TCheckBox(AGrid), FGrid(AGrid) {}

void TGridCheckBox::KeyDown(WORD &Key, TShiftState Shift)
{
    if (!FGrid || TGridEditorProtocol::GridDestroying(*FGrid)) {
        TCheckBox::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_SPACE) {
        Toggle();
        Key = 0;
        return;
    }
    if (!InSet(Key, {VK_RETURN, VK_ESCAPE, VK_PRIOR, VK_NEXT, VK_END, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN})) {
        TCheckBox::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_ESCAPE)
        SetText(FGrid->CurrentCell());
    FGrid->HideInplaceEdit();
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    if (Key == VK_RETURN && FGrid->Navigation()->AdvanceOnEnter())
        FGrid->AdvanceEditCell(FGrid->Col(), FGrid->Row(), true, false, true, false, false);
    if (Key == VK_UP || Key == VK_DOWN)
        TGridEditorProtocol::GridKeyDown(*FGrid, Key, Shift);
    Key = 0;
}

void TGridCheckBox::KeyPress(QChar &Key)
{
    if (FGrid && Key == u' ')
        Key = QChar();
    TCheckBox::KeyPress(Key);
}

void TGridCheckBox::DoExit()
{
    if (FGrid && !TGridEditorProtocol::GridDestroying(*FGrid) && !TGridEditorProtocol::ClosingEditor(*FGrid) && FGrid->EditModeActive())
        FGrid->HideInplaceEdit();
    TCheckBox::DoExit();
}

void TGridCheckBox::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return;
    }
    TCheckBox::Dispatch(Message);
}
