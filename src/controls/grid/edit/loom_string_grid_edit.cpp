// Editing cells of the string grid: which cells may be edited and with which
// editor, the cell-change gate, validation, the special editors' show and
// hide, the end-of-edit notices, typed characters, Enter, Escape, Space on
// check cells and the TAB walk.
//
// The flags follow one edit: EditMode from the moment an editor is chosen
// until the edit ends; FEditing while the typed value still awaits its
// validation; FSpecialEditor while a combo or check-box editor is shown;
// FEditSession until the end of the edit has been told (OnEditingDone now,
// OnEditCellDone through the posted "GridEditDone" message, after the key or
// click that ended it has been handled).

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/cell_editor_registry.h"
#include "controls/grid/edit/edit_link.h"
#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/edit/loom_inplace_edit.h"
#include "controls/grid/core/undo_redo.h"
#include "controls/grid/windows/balloon_tip.h"
#include "controls/html/html_text.h"

#include "platform/services/clock_service.h"
#include "platform/ui/stdctrls.h"

#include <algorithm>
#include <vector>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>

namespace {

// Where typing into a free-text combo that just opened goes: over its whole
// text (which the first character then replaces) or at its end.
void PlaceStartCaret(TComboBox &Combo, bool SelectWhole)
{
    if (SelectWhole)
        Combo.SelectAll();
    else
        Combo.SetSelStart(int(Combo.Text().size()));
}

// The kinds the grid shows in a control of the registered cell editors;
// every other kind that opens an editor uses the text editor.
bool IsSpecialKind(const TCellEditorSet *Set, TEditorType k)
{
    return Set && (k == edComboEdit || k == edComboList || k == edCheckBox || Set->Serves(k));
}

[[maybe_unused]] bool IsCheckType(TCellType t)
{
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox || t == ctRowCheckBox
           || t == ctTriStateCheckBox;
}

UINT EditDoneMessage()
{
    static const UINT msg = RegisterWindowMessage(QStringLiteral("GridEditDone"));
    return msg;
}

} // namespace

// ---- editability ------------------------------------------------------------------------------------

bool TLoomStringGrid::IsEditable(int ACol, int ARow)
{
    const bool on = Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit() || FEditDisable;
    if (!on || ACol < 0 || ARow < 0)
        return false;
    int bc = RealColIndex(ACol);
    int br = ARow;
    FindBaseCell(bc, ARow, bc, br);
    bool canEdit = true;
    CanEditCellQuery(bc, br, canEdit);
    const int d = DisplColIndex(bc);
    return canEdit && !IsFixed(d < 0 ? ACol : d, br);
}

bool TLoomStringGrid::IsPassword(int ACol, int ARow)
{
    bool pw = false;
    DoIsPasswordCell(ACol, ARow, pw);
    return pw;
}

bool TLoomStringGrid::IsClickableCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return false;
    int bc = ACol;
    int br = ARow;
    FindBaseCell(ACol, ARow, bc, br);
    switch (GetCellType(bc, br)) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadio:
    case ctButton:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctRadioButton:
    case ctTriStateCheckBox: return true;
    default: return false;
    }
}

bool TLoomStringGrid::WantsEditorTab() const
{
    return Options().Contains(goTabs) || OnCellValidate || OnCellValidateWide;
}

// ---- the editors --------------------------------------------------------------------------------------

TInplaceEdit *TLoomStringGrid::CreateEditor() { return new TLoomInplaceEdit(this); }

TComboBox *TLoomStringGrid::EditComboBox()
{
    TCellEditorSet *set = CellEditors();
    return set ? set->Combo() : nullptr;
}

TComboBox *TLoomStringGrid::Combobox() const { return FCellEditors ? FCellEditors->ComboIfMade() : nullptr; }

TWinControl *TLoomStringGrid::SpinEdit() const
{
    return FCellEditors ? FCellEditors->Control(edSpinEdit) : nullptr;
}

TStrings *TLoomStringGrid::ComboItems()
{
    if (TComboBox *combo = EditComboBox())
        return combo->Items();
    if (!FOwnComboItems)
        FOwnComboItems = std::make_unique<TStringList>();
    return FOwnComboItems.get();
}

TCheckBox *TLoomStringGrid::EditCheckBox()
{
    TCellEditorSet *set = CellEditors();
    return set ? set->CheckBox() : nullptr;
}

void TLoomStringGrid::EditTeardown()
{
    FEditSession = false;
    EditMode = false;
    FSpecialEditor = false;
    if (auto *e = dynamic_cast<TLoomInplaceEdit *>(InplaceEditor()))
        e->Detach();
    FOpenLink = nullptr;
    const std::vector<TEditLink *> links = std::move(FLinksUsed);
    FLinksUsed.clear();
    for (TEditLink *link : links)
        link->GridGone();
    if (FCellEditors)
        FCellEditors->Teardown();
    for (TLoomRichEdit **rich : {&FInplaceRich, &FRichConverter}) {
        if (*rich) {
            (*rich)->Detach();
            delete *rich;
            *rich = nullptr;
        }
    }
    EditCtrl = nullptr;
}

TCellEditorSet *TLoomStringGrid::CellEditors()
{
    if (!FCellEditors && !Destroying())
        FCellEditors = MakeCellEditorSet(*this);
    return FCellEditors.get();
}

void TLoomStringGrid::LoadComboItems(int, int) {}

void TLoomStringGrid::QueryEditorProp(int ACol, int ARow, TEditLink *AEditLink)
{
    if (OnGetEditorProp)
        OnGetEditorProp(this, ACol, ARow, AEditLink);
}

bool TLoomStringGrid::EditRowGone() const
{
    return FOldRow < 0 || FOldCol < 0 || FOldRow >= RowCount() || FOldCol >= ColCount();
}

void TLoomStringGrid::BeginCellEdit() { BeginCellEditAt(Col(), Row()); }

void TLoomStringGrid::Click()
{
    TBaseGrid::Click();
    if (Destroying())
        return;
    FEntered = false;
    BeginCellEdit();
}

void TLoomStringGrid::BeginCellEditAt(int ACol, int ARow)
{
    FOldCol = ACol;
    FOldRow = ARow;
    const int rc = RealColIndex(ACol);
    const bool inside = rc >= 0 && ARow >= 0 && ARow < RowCount() && rc < TotalColCount();
    FOldCellText = inside ? GridCells(rc, ARow) : QString();
    FOldCellWide = inside && CellWideForm(rc, ARow);
    // Texts are UTF-16 already: the wide text is the same text.
    FOldCellTextWide = FOldCellText;
    FOldModifiedValue = FGridModified;
}

bool TLoomStringGrid::CanEditShow()
{
    if (FValidating || Destroying())
        return false;
    bool r = TBaseGrid::CanEditShow();
    if (Designing())
        return r;
    const bool shown = FSpecialEditor || (InplaceEditor() && InplaceEditor()->Visible());
    const bool starting = !EditMode || !shown;
    // A kind's own editor is open: the text editor stays hidden under it.
    if (!starting && FSpecialEditor)
        return false;
    int bc = RealCol();
    int br = Row();
    FindBaseCell(RealCol(), Row(), bc, br);
    if (r && starting && IsClickableCell(bc, br))
        return false;
    if (r && starting) {
        FNoEditChange = true;
        FCellCache = CurrentCell();
        BeginCellEditAt(Col(), Row());
        EditControl = FDefaultEditor;
        GetColumnEditorType(bc, br, EditControl);
        if (EditControl == edNone || EditControl == edDataCheckBox) {
            FNoEditChange = false;
            return false;
        }
        EditMode = true;
        FEditSession = true;
        if (IsSpecialKind(CellEditors(), EditControl) || (EditControl == edCustom && EditLink())) {
            FShowEditProcess = false;
            ShowEditControl(DisplColIndex(bc), br);
            FEntered = true;
            UpdateFocusFrame();
            return false;
        }
        FShowEditProcess = true;
    }
    if (r) {
        FEntered = true;
        if (starting) {
            FEditing = true;
            UpdateFocusFrame();
        }
    }
    return r;
}

void TLoomStringGrid::ShowEditControl(int ACol, int ARow)
{
    if (Destroying())
        return;
    FEditing = true;
    FSpecialEditor = true;
    FEditActive = true;
    const TRect cell = CellRect(ACol, ARow);
    const int w = std::max(cell.Width() - 1, 1);
    const int h = std::max(cell.Height() - 1, 1);
    const int rc = RealColIndex(ACol);
    SetGridState(gsNormal);
    EditCtrl = nullptr;
    FLastValidation = true;
    const QChar start = FStartEditChar;
    FStartEditChar = QChar();
    // A custom editor and the rich editor take the cell's own text; the
    // others show the characters of a cell in the wide form (a text that
    // only starts like one is shown as it stands).
    FEditWide = EditControl != edCustom && EditControl != edRichEdit && IsWideCell(rc, ARow)
                && gridtext::IsWideText(GetEditText(ACol, ARow));
    switch (EditControl) {
    case edComboEdit:
    case edComboList: {
        if (!CellEditors())
            break;
        TCellEditorSet &set = *CellEditors();
        TComboBox *cb = set.Combo();
        LoadComboItems(rc, ARow);
        cb->SetDropDownCount(ControlLook()->DropDownCount());
        QueryEditorProp(rc, ARow, EditLink());
        const TComboBoxStyle style = EditControl == edComboEdit ? csDropDown : csDropDownList;
        if (cb->Style() != style) {
            // The edit field a list style drops is deleted later; it must not
            // take the combo's focus with it when it goes.
            if (QLineEdit *edit = cb->Widget()->lineEdit())
                edit->setFocusProxy(nullptr);
            cb->SetStyle(style);
        }
        cb->SetBounds(cell.Left, cell.Top, w, h);
        const int count = cb->Items()->Count();
        bool forced = false;
        bool onCellValue = false;
        if (EditControl == edComboEdit) {
            cb->SetMaxLength(0); // the last edit's limit must not cut this cell's text
            cb->SetText(EditorTextOf(GetEditText(ACol, ARow)));
            if (FComboIdx != -1 && cb->ItemIndex() < 0 && FComboIdx < count)
                cb->SetItemIndex(FComboIdx);
            // The limit holds for typing; a cell text already longer is
            // kept whole (the edit box would cut it, and the cut text would
            // be stored back).
            const int loaded = int(cb->Text().size());
            cb->SetMaxLength(FMaxComboLength > 0 ? std::max(FMaxComboLength, loaded) : 0);
        } else {
            int idx = cb->Items()->IndexOf(EditorTextOf(Cells(rc, ARow)));
            if (idx < 0 && FComboIdx == -1) {
                idx = cb->Items()->IndexOf(EditorTextOf(GetEditText(ACol, ARow)));
                onCellValue = idx >= 0;
                if (idx < 0)
                    idx = 0;
                forced = true;
            } else if (idx < 0) {
                idx = FComboIdx;
            } else {
                onCellValue = true;
            }
            // An empty list, or a preselection beyond it, selects nothing.
            cb->SetItemIndex(idx >= 0 && idx < count ? idx : -1);
        }
        set.ResetComboTypeAhead(onCellValue);
        const TGridLook look = Look();
        set.SetComboFlat(look != glStandard && look != glClassic && look != glCustom);
        set.SizeComboDropDown(Navigation()->AutoComboDropSize());
        EditMode = true;
        cb->SetEnabled(true);
        cb->SetVisible(true);
        cb->BringToFront();
        if (CanFocus())
            cb->SetFocus();
        if (MouseActions()->DirectComboDrop() || ControlLook()->DropDownAlwaysVisible())
            cb->SetDroppedDown(true);
        if (forced && count > 0)
            ComboSelectionChanged(0, cb->Items()->Get(0), cb->Items()->GetObject(0));
        // Filled: from here on each change is the user's, and the grid hears
        // it (OnEditChange), the first character too, as from the text editor.
        FNoEditChange = false;
        // The character that started the edit is typed into the list at
        // once, like the text editor's: posted, it could come after (or
        // without) the keys typed right behind it, and a number typed into
        // a list of numbers would lose its first digit.
        if (!start.isNull() && cb->Visible()) {
            // As in the text editor: with EditSelectAll the first character
            // replaces the cell's text, without it the character is added
            // at its end.
            if (style == csDropDown)
                PlaceStartCaret(*cb, Navigation()->EditSelectAll());
            cb->Perform(WM_CHAR, start.unicode(), 0);
        } else if (style == csDropDown && cb->Visible()) {
            // Opened without a character: by F2 (or a click) the text is
            // kept and typing goes on at its end; opened by a move (Tab,
            // Enter's advance, the arrows of AlwaysEdit) it is as the text
            // editor opens, whole for the next character with EditSelectAll.
            PlaceStartCaret(*cb, Navigation()->EditSelectAll() && !FEditByF2 && !LButFlg());
        }
        EditCtrl = cb;
        break;
    }
    case edCheckBox: {
        TCheckBox *ck = EditCheckBox();
        if (!ck)
            break;
        ck->SetText(GetEditText(ACol, ARow));
        ck->SetChecked(false);
        ck->SetBounds(cell.Left, cell.Top, w, h);
        EditMode = true;
        ck->SetEnabled(true);
        ck->SetVisible(true);
        ck->BringToFront();
        if (CanFocus())
            ck->SetFocus();
        break;
    }
    case edCustom:
        if (TEditLink *link = EditLink()) {
            FOpenLink = link;
            EditMode = true;
            link->Open(this, ACol, ARow, start);
            if (!EditCtrl) {
                FSpecialEditor = false;
                FEditActive = false;
            }
        }
        break;
    default: {
        TCellEditorSet *set = CellEditors();
        if (set && set->Serves(EditControl)) {
            QueryEditorProp(rc, ARow, EditLink());
            EditMode = true;
        }
        EditCtrl = set ? set->Show(EditControl, ACol, ARow, TRect(cell.Left, cell.Top, cell.Left + w, cell.Top + h),
                                   start)
                       : nullptr;
        // The date picker's own key for its calendar: it opens as the
        // editor does.
        if (EditCtrl && (EditControl == edDateEdit || EditControl == edDateEditUpDown)
            && MouseActions()->DirectDateDrop())
            EditCtrl->Perform(WM_KEYDOWN, VK_F4, 0);
        if (!EditCtrl) {
            FSpecialEditor = false;
            FEditActive = false;
        }
        break;
    }
    }
}

void TLoomStringGrid::HideEditControl(int ACol, int ARow)
{
    if (Destroying())
        return;
    FSpecialEditor = false;
    FBlockKill = true;
    FStartEditChar = QChar();
    TWinControl *ctrl = nullptr;
    switch (EditControl) {
    case edComboEdit:
    case edComboList:
        ctrl = Combobox();
        if (ctrl && EditMode && !FCancelSpecial && ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount())
            StoreEditorText(ACol, ARow, FCellEditors->ComboValue());
        break;
    case edCheckBox: ctrl = FCellEditors ? FCellEditors->CheckBoxIfMade() : nullptr; break;
    case edCustom:
        if (TEditLink *link = FOpenLink) {
            FOpenLink = nullptr;
            ctrl = link->GetEditControl();
            if (EditMode && !FCancelSpecial)
                link->SetCellValue(link->GetEditorValue());
            link->RestoreWinProc();
            if (link->EditStyle == esPopup && link->PopupForm()) {
                // The pop-up losing the activation here is no exit of its own.
                const bool forced = link->ForcedExit;
                link->ForcedExit = true;
                if (ctrl && ctrl->Focused() && CanFocus())
                    SetFocus();
                link->PopupForm()->Hide();
                link->ForcedExit = forced;
            }
        }
        break;
    default:
        if (FCellEditors && FCellEditors->Serves(EditControl)) {
            ctrl = FCellEditors->Control(EditControl);
            if (ctrl && EditMode && !FCancelSpecial && ACol >= 0 && ARow >= 0 && ACol < ColCount()
                && ARow < RowCount()) {
                const int rc = RealColIndex(ACol);
                FCellEditors->Store(EditControl, rc, ARow);
                // The kinds that store a number or a date write its text
                // through the typed cell accessors, plain: a wide cell's
                // edit keeps the cell in its form.
                if (FEditWide && !CellWideForm(rc, ARow)) {
                    const QString stored = GridCells(rc, ARow);
                    if (!stored.isEmpty())
                        SetGridCellsInForm(rc, ARow, gridtext::EncodeWideText(stored), true);
                }
            }
        }
        break;
    }
    if (ctrl) {
        EditMode = false;
        if (ctrl->Focused() && CanFocus())
            SetFocus();
        ctrl->SetVisible(false);
        ctrl->SetEnabled(false);
    }
    if (EditControl != edNormal && FEditActive)
        PostEditingDone(RealColIndex(ACol), ARow);
    FBlockKill = false;
    FEditActive = false;
    FCancelSpecial = false;
    FEditWide = false;
    EditCtrl = nullptr;
}

void TLoomStringGrid::HideInplaceEdit()
{
    if (Destroying() || FBlockKill)
        return;
    if (!EditMode && !EditorMode() && !FSpecialEditor)
        return;
    const int c = FOldCol >= 0 ? FOldCol : Col();
    const int r = FOldRow >= 0 ? FOldRow : Row();
    if (EditorMode())
        HideEditor();
    if (FSpecialEditor)
        HideEditControl(Col(), Row());
    // The frame marks a cell being edited: an edit that ends without a
    // validation (Escape) takes it away too.
    HideFocusWindow();
    EditMode = false;
    FEditing = false;
    if (c < ColCount() && r < RowCount())
        PostEditingDone(RealColIndex(c), r);
    else
        FEditSession = false;
}

void TLoomStringGrid::ShowInplaceEdit()
{
    if (IsClickableCell(RealCol(), Row()))
        return;
    if (Row() < TopRow() && Row() >= FixedRows())
        SetTopRow(Row());
    if (Col() < LeftCol() && Col() >= FixedCols())
        SetLeftCol(Col());
    ShowEditor();
}

void TLoomStringGrid::ShowCellEdit()
{
    WORD key = VK_F2;
    KeyDown(key, TShiftState());
}

void TLoomStringGrid::HideCellEdit()
{
    if (FSpecialEditor)
        HideEditControl(Col(), Row());
}

void TLoomStringGrid::UpdateEditMode() { SelectCell(Col(), Row()); }

void TLoomStringGrid::DoneInplaceEdit(WORD Key, TShiftState Shift)
{
    FEditing = false;
    HideInplaceEdit();
    if (Navigation()->AppendOnArrowDown() && Key == VK_DOWN && IsLastNormalRow())
        AppendRow();
    if (Key == VK_TAB || (Key >= VK_LEFT && Key <= VK_DOWN)) {
        WORD k = Key;
        KeyDown(k, Shift);
    }
    const bool always = Navigation()->AlwaysEdit();
    Navigation()->SetAlwaysEdit(false);
    if (CanFocus() && !Focused())
        SetFocus();
    if (Key == VK_RETURN && !FNoAutoAdvance)
        AdvanceEditCell(Col(), Row(), false, false, true, true, false);
    Navigation()->SetAlwaysEdit(always);
}

void TLoomStringGrid::PostEditingDone(int ACol, int ARow)
{
    if (!FEditSession || Destroying())
        return;
    FEditSession = false;
    if (OnEditingDone)
        OnEditingDone(this);
    EditMode = false;
    if (!FEditDoneMsg)
        FEditDoneMsg = EditDoneMessage();
    PostMessage(FEditDoneMsg, WPARAM(ACol), LPARAM(ARow));
}

bool TLoomStringGrid::EditWndProc(TMessage &Message)
{
    if (Message.Msg == WM_CHAR)
        return WMCharStartsEdit(QChar(char16_t(Message.WParam))) && (TakeNativeEvent(Message), true);
    if (FEditDoneMsg && Message.Msg == FEditDoneMsg) {
        if (OnEditCellDone)
            OnEditCellDone(this, int(Message.WParam), int(Message.LParam));
        if (MouseActions()->EditOnDblClickOnly()) {
            HideInplaceEdit();
            EditMode = false;
            SetOptions(Options() - goEditing);
        }
        return true;
    }
    return false;
}

// ---- text exchange and validation ---------------------------------------------------------------------

void TLoomStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // The editor may outlive its row (rows removed while it was open): a cell
    // that no longer exists takes nothing.
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    // The open text editor gives the characters of a cell in the wide form.
    const bool wideEditor = !FSpecialEditor && InplaceEditor() && InplaceEditor()->Visible();
    TBaseGrid::SetEditText(ACol, ARow, wideEditor ? CellTextOf(Value) : Value);
}

void TLoomStringGrid::EditTextChanged(const QString &Value)
{
    if (FNoEditChange || !OnEditChange)
        return;
    OnEditChange(this, Col(), Row(), Value);
}

bool TLoomStringGrid::ValidateCell(const QString &NewValue)
{
    if (!FEditing || FValidating)
        return true;
    FEditing = false;
    FNewCellText = NewValue;
    if (EditRowGone())
        return true;
    FValidating = true;
    bool valid = true;
    const int ACol = RealColIndex(FOldCol);
    const int ARow = FOldRow;
    struct TDone
    {
        TLoomStringGrid *g;
        ~TDone()
        {
            g->BeginCellEditAt(g->Col(), g->Row());
            g->FValidating = false;
        }
    } done{this};
    if (NewValue == FOldCellText && !FAlwaysValidate) {
        HideFocusWindow();
        return true;
    }
    const bool changed = NewValue != FOldCellText;
    const bool advance = Navigation()->AdvanceOnEnter();
    Navigation()->SetAdvanceOnEnter(false);
    QString Value = NewValue;
    try {
        if (CellChecker() && CellChecker()->AutoCorrect())
            Value = CheckedText(true, ACol, ARow, Value);
        if (OnCellValidate)
            OnCellValidate(this, ACol, ARow, Value, valid);
    } catch (...) {
        Navigation()->SetAdvanceOnEnter(advance);
        throw;
    }
    // A refused value leaves neither the grid nor the row marked modified.
    if (valid && Value != FOldCellText) {
        FGridModified = true;
        if (FixedCols() > 0) {
            SetRowModified(RealRowIndex(ARow), true);
            if (ShowModified()->Enabled())
                RepaintCell(0, ARow);
        }
    }
    if (valid)
        CalcFooter(ACol);
    if (CellChecker() && CellChecker()->AutoMarkError())
        Value = CheckedText(false, ACol, ARow, Value);
    if (valid && UndoRedo())
        UndoRedo()->RegisterChange(ACol, ARow, FOldCellText, Value);
    if (valid && changed)
        CellsChanged(TGridRect{ACol, ARow, ACol, ARow});
    Navigation()->SetAdvanceOnEnter(advance);
    FNewCellText = Value;
    if (valid) {
        // A wide validation stores the characters in the wide form; any
        // other stores a plain text, whatever it reads like.
        SetCellsInForm(ACol, ARow, Value, FValidatingWide);
        int bc = ACol;
        int br = ARow;
        if (FindBaseCell(ACol, ARow, bc, br) && (bc != ACol || br != ARow))
            SetCellsInForm(bc, br, Value, FValidatingWide);
    } else {
        // The editor stays open on the cell with the handler's value; the
        // cell keeps the text it had (the typed text reached it while typing).
        FLastValidation = false;
        SetCellsInForm(ACol, ARow, FOldCellText, FOldCellWide);
        FEditing = true;
        ShowInvalidEntryBalloon();
    }
    if (valid)
        HideFocusWindow();
    return valid;
}

void TLoomStringGrid::ShowInvalidEntryBalloon()
{
    if (FInvalidEntryTitle.isEmpty() && FInvalidEntryText.isEmpty())
        return;
    TWinControl *target = FSpecialEditor && EditCtrl ? EditCtrl : InplaceEditor();
    if (!target || !target->Visible())
        target = this;
    FLastBalloon = FInvalidEntryTitle + u'\n' + FInvalidEntryText;
    if (!FInvalidEntryTip)
        FInvalidEntryTip = new TBalloonTip(Handle());
    auto *tip = static_cast<TBalloonTip *>(FInvalidEntryTip.data());
    TBalloonTipIcon icon = TBalloonTipIcon::None;
    switch (FInvalidEntryIcon) {
    case ieInfo: icon = TBalloonTipIcon::Info; break;
    case ieWarning: icon = TBalloonTipIcon::Warning; break;
    case ieError: icon = TBalloonTipIcon::Error; break;
    case ieNone: break;
    }
    tip->SetContent(FInvalidEntryTitle, FInvalidEntryText, icon);
    // It points at the editor from below, and goes with the next key or
    // press there, or when the editor goes; else after the system's time.
    QWidget *w = target->Handle();
    tip->move(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
    tip->HideWith(w);
    tip->show();
    tip->raise();
    StopBalloonTimer(FInvalidEntryTipTimer);
    const int autoHide = QGuiApplication::styleHints()->mouseDoubleClickInterval() * 10;
    FInvalidEntryTipTimer = Timers().Start(autoHide, false, [this] {
        FInvalidEntryTipTimer = 0;
        if (FInvalidEntryTip)
            FInvalidEntryTip->hide();
    });
}

QString TLoomStringGrid::CheckedText(bool Correcting, int ACol, int ARow, const QString &Value)
{
    TLoomStringGridCheck &checker = *CellChecker();
    auto check = [&](const QString &s) {
        return Correcting ? checker.Correct(ACol, ARow, s) : checker.MarkError(ACol, ARow, s);
    };
    // The checker reads words: a wide cell's characters, not their pairs
    // (an upper-cased pair is another character, a trimmed one breaks the
    // form).
    if (!FValidatingWide)
        return check(Value);
    return gridtext::EncodeWideCell(check(gridtext::DecodeWideText(Value)));
}

bool TLoomStringGrid::ValidateCellWide(const QString &NewValue)
{
    // What the cell holds stays encoded: the validation compares, stores and
    // registers for undo the encoded text, and only the handler and the cell
    // checker see the characters (what they give back is encoded again). A
    // wide cell is the wide handler's alone: without one it is taken unasked,
    // as the plain handler is never told of a wide cell's text.
    TCellValidateEvent plain = std::move(OnCellValidate);
    FValidatingWide = true;
    struct TBack
    {
        TLoomStringGrid *g;
        TCellValidateEvent &plain;
        ~TBack()
        {
            g->OnCellValidate = std::move(plain);
            g->FValidatingWide = false;
        }
    } back{this, plain};
    if (OnCellValidateWide) {
        const TCellValidateEvent &handler = OnCellValidateWide;
        OnCellValidate = [&handler](TObject *Sender, int ACol, int ARow, QString &Value, bool &Valid) {
            QString wide = gridtext::DecodeWideText(Value);
            handler(Sender, ACol, ARow, wide, Valid);
            Value = gridtext::EncodeWideCell(wide);
        };
    }
    const bool validating = FEditing && !FValidating;
    const bool valid = ValidateCell(WideCellText(NewValue));
    // The text the editor goes on with is the characters again.
    if (validating)
        FNewCellText = gridtext::DecodeWideText(FNewCellText);
    return valid;
}

bool TLoomStringGrid::ValidateEditorValue(const QString &Value)
{
    return FEditWide ? ValidateCellWide(Value) : ValidateCell(Value);
}

bool TLoomStringGrid::ValidateSpecialEditorValue(const QString &Value)
{
    // An editor holding a text its kind cannot store has no value to ask
    // the handlers about: it is refused as they refuse one, and the cell and
    // the editor keep the cell's text. A text the cell gave the editor
    // unchanged stores nothing new and is let through.
    if (!FValidating && FCellEditors && FCellEditors->Serves(EditControl) && !FCellEditors->HoldsValue(EditControl)
        && Value != EditorTextOf(FOldCellText)) {
        FNewCellText = EditorTextOf(FOldCellText);
        if (!EditRowGone())
            SetCellsInForm(RealColIndex(FOldCol), FOldRow, FOldCellText, FOldCellWide);
        FLastValidation = false;
        FEditing = true;
        return false;
    }
    // The kinds that show a wide cell's characters know from the cell as
    // the edit began whether it is wide: a text typed into a plain cell is
    // plain, whatever it looks like (the combo writes it into the cell
    // before it is asked about).
    if (FEditWide)
        return ValidateEditorValue(Value);
    if (EditControl != edCustom && EditControl != edRichEdit)
        return ValidateCell(Value);
    return ValidateCellText(Value);
}

bool TLoomStringGrid::ValidateCellText(const QString &Value)
{
    // An editor that gives the cell's text in the cell's own form (an edit
    // link, the rich editor): for a cell that was in the wide form as the
    // edit began, an encoding or no text is the wide cell's and takes the
    // wide validation as the grid's own editors do (the characters are
    // validated, the answer is stored encoded, no characters leave the cell
    // empty); any other value, and any value of a plain cell, is a plain
    // text, validated as it stands.
    const bool wide = FOldCellWide && (gridtext::IsWideText(Value) || Value.isEmpty());
    if (!wide)
        return ValidateCell(Value);
    const bool validating = FEditing && !FValidating;
    const bool valid = ValidateCellWide(gridtext::DecodeWideText(Value));
    // Such an editor goes on with the text in the cell's form.
    if (validating)
        FNewCellText = gridtext::EncodeWideCell(FNewCellText);
    return valid;
}

QString TLoomStringGrid::EditorTextOf(const QString &CellText) const
{
    return FEditWide ? gridtext::DecodeWideText(CellText) : CellText;
}

QString TLoomStringGrid::CellTextOf(const QString &EditorText) const
{
    return FEditWide ? WideCellText(EditorText) : EditorText;
}

QString TLoomStringGrid::WideCellText(const QString &Chars) const
{
    if (FOldCellWide && FOldCellText.size() == 2 + 2 * Chars.size() && gridtext::DecodeWideText(FOldCellText) == Chars)
        return FOldCellText;
    return gridtext::EncodeWideCell(Chars);
}

namespace {

// The form the grid's writes take while it lives.
class TWriteForm
{
public:
    TWriteForm(signed char &form, bool wide) : FForm(form), FWas(form) { FForm = wide ? 1 : 0; }
    ~TWriteForm() { FForm = FWas; }
    TWriteForm(const TWriteForm &) = delete;
    TWriteForm &operator=(const TWriteForm &) = delete;

private:
    signed char &FForm;
    signed char FWas;
};

} // namespace

void TLoomStringGrid::SetCellsInForm(int ACol, int ARow, const QString &Value, bool Wide)
{
    const TWriteForm form(FWriteForm, Wide);
    SetCells(ACol, ARow, Value);
}

void TLoomStringGrid::StoreCellValueInForm(int ACol, int ARow, const QString &Value, bool Wide)
{
    const TWriteForm form(FWriteForm, Wide);
    StoreCellValue(ACol, ARow, Value);
}

void TLoomStringGrid::SetGridCellsInForm(int ACol, int ARow, const QString &Value, bool Wide)
{
    const TWriteForm form(FWriteForm, Wide);
    SetGridCells(ACol, ARow, Value);
}

void TLoomStringGrid::SwapGridCells(int ACol1, int ARow1, int ACol2, int ARow2)
{
    const QString t = GridCells(ACol1, ARow1);
    const bool w = CellWideForm(ACol1, ARow1);
    TObject *o = GridObjects(ACol1, ARow1);
    SetGridCellsInForm(ACol1, ARow1, GridCells(ACol2, ARow2), CellWideForm(ACol2, ARow2));
    SetGridObjects(ACol1, ARow1, GridObjects(ACol2, ARow2));
    SetGridCellsInForm(ACol2, ARow2, t, w);
    SetGridObjects(ACol2, ARow2, o);
}

bool TLoomStringGrid::WritesWideForm(int ACol, int ARow, const QString &Text) const
{
    if (FWriteForm >= 0)
        return FWriteForm == 1 && gridtext::IsWideText(Text);
    // An open edit of a cell in the wide form writes the characters typed
    // back into the cell (and its merged area's base cell) encoded.
    if (!FEditWide || !FOldCellWide || !gridtext::IsWideText(Text))
        return false;
    const bool open = FSpecialEditor ? FEditActive : InplaceEditor() && InplaceEditor()->Visible();
    if (!open)
        return false;
    const int rc = RealColIndex(FOldCol);
    if (ACol == rc && ARow == FOldRow)
        return true;
    const TPoint b = BaseCell(rc, FOldRow);
    return ACol == b.X && ARow == b.Y;
}

void TLoomStringGrid::RestoreCellCache()
{
    // The text the cell had as the edit began, in the form it had.
    SetCellsInForm(RealCol(), Row(), FCellCache, FOldCellWide);
    SetCellsInForm(RealCol(), Row(), Cells(RealCol(), Row()), FOldCellWide);
}

// ---- the cell-change gate ----------------------------------------------------------------------------

bool TLoomStringGrid::ValidateLeavingEditor()
{
    // The value the special editor holds is what leaving stores, so it is
    // what is validated (the cell's text only for an editor of none of the
    // registered kinds). An edit link's value is validated, and stored, here:
    // the validation is not asked again as the link closes.
    TComboBox *combo = Combobox();
    const bool inCombo = FSpecialEditor && EditCtrl && EditCtrl == combo;
    const bool kindEditor = FSpecialEditor && !inCombo && FCellEditors && FCellEditors->Control(EditControl);
    TEditLink *link = FSpecialEditor && !inCombo && !kindEditor && EditControl == edCustom ? FOpenLink : nullptr;
    QString t;
    if (FSpecialEditor)
        t = inCombo      ? FCellEditors->ComboValue()
            : kindEditor ? FCellEditors->Value(EditControl)
            : link       ? link->GetEditorValue()
                         : CurrentCell();
    else if (InplaceEditor())
        t = InplaceEditor()->Text();
    // Whether this asks at all (an edit already validated is not asked again).
    const bool asked = FEditing && !FValidating;
    if (!(FSpecialEditor ? ValidateSpecialEditorValue(t) : ValidateEditorValue(t))) {
        FNoEditChange = true;
        if (inCombo)
            combo->SetText(FNewCellText);
        else if (kindEditor)
            FCellEditors->Reload(EditControl, FNewCellText);
        else if (!link && InplaceEditor())
            InplaceEditor()->SetText(FNewCellText);
        FNoEditChange = false;
        return false;
    }
    // An accepted value is what the validation left (a handler may have
    // corrected it): the editor stores what it holds as it closes, so it
    // takes that text first.
    if (!FSpecialEditor && InplaceEditor()) {
        InplaceEditor()->SetText(FNewCellText);
    } else if (asked && FNewCellText != t && (inCombo || kindEditor)) {
        FNoEditChange = true;
        if (inCombo)
            combo->SetText(FNewCellText);
        else
            FCellEditors->Reload(EditControl, FNewCellText);
        FNoEditChange = false;
    }
    return true;
}

bool TLoomStringGrid::PressLeavesSpecialEditor(int ACol, int ARow)
{
    if (!FSpecialEditor || !FEditing || !EditMode || !EditCtrl || !EditCtrl->Visible())
        return false;
    if (ACol >= 0 && ARow >= 0 && ACol < ColCount() && ARow < RowCount()) {
        const TPoint pressed = BaseCell(RealColIndex(ACol), ARow);
        const TPoint edited = BaseCell(RealCol(), Row());
        if (pressed.X == edited.X && pressed.Y == edited.Y)
            return false;
    }
    return true;
}

bool TLoomStringGrid::SelectCell(int ACol, int ARow)
{
    if (FForceSel)
        return true;
    if (!Parent())
        return TBaseGrid::SelectCell(ACol, ARow);
    if (bool allow = true; FooterSelectCell(ARow, allow) && !allow)
        return false;
    if (ACol < 0 || ARow < 0)
        return false;
    const int RCol = RealColIndex(ACol);
    const bool moving = ACol != Col() || ARow != Row();
    const bool inplaceOpen = EditorMode() && InplaceEditor() && InplaceEditor()->Visible();
    const bool leavingSpecial = moving && (FSpecialEditor || FLeftSpecialByPress);
    if (moving && (inplaceOpen || FSpecialEditor)) {
        // Leaving a cell validates what was typed into it; a refused value
        // keeps the current cell and its editor.
        if (FEditing && !ValidateLeavingEditor())
            return false;
        HideInplaceEdit();
    }
    // Editing switched on or off for the new cell.
    if (IsClickableCell(RCol, ARow)) {
        bool canEdit = true;
        CanEditCellQuery(RCol, ARow, canEdit);
        if (!FEditDisable && !canEdit && (Options().Contains(goEditing) || MouseActions()->RangeSelectAndEdit()))
            FEditDisable = true;
        if (!Options().Contains(goEditing) && !Options().Contains(goRowSelect) && canEdit) {
            FEditChange = true;
            SetOptions(Options() + goEditing);
        }
    } else {
        bool canEdit = Options().Contains(goEditing) || FEditDisable;
        CanEditCellQuery(RCol, ARow, canEdit);
        if (MouseActions()->EditOnDblClickOnly())
            canEdit = false;
        if (canEdit) {
            FEditDisable = false;
            if (!Options().Contains(goEditing)) {
                FEditChange = true;
                TGridOptions o = Options();
                if (o.Contains(goRowSelect) && MouseActions()->RangeSelectAndEdit())
                    o = o - goRowSelect;
                SetOptions(o + goEditing);
            }
        } else if (Options().Contains(goEditing)) {
            EditMode = false;
            FEditDisable = true;
            FEditChange = true;
            SetOptions(Options() - goEditing);
            if (EditorMode())
                SetEditorMode(false);
        }
    }
    // The flag spares the repaint that switching goEditing would cause; the
    // switch repaints nothing here, and a flag left set would swallow the
    // next repaint asked for (a look changed on the shown grid).
    FEditChange = false;
    const bool allow = !moving || DoCellChanging(Row(), Col(), ARow, ACol);
    // A refused move keeps the cell: what its special editor held is taken
    // back, and the cell shows the text kept as the edit began.
    if (!allow && leavingSpecial)
        RestoreCellCache();
    bool result;
    if (IsFixed(ACol, ARow) || !allow)
        result = (allow && Options().Contains(goRowSelect))
                 || (FixedRowAlways() && RowCount() <= FixedRows());
    else
        result = TBaseGrid::SelectCell(ACol, ARow);
    NotifySelListener(ACol, ARow);
    if (result) {
        ReportRowUpdate(ARow);
        FCellCache = Cells(RCol, ARow);
    }
    return result;
}

int TLoomStringGrid::TypeAheadRow(const QString &S)
{
    if (RowCount() < 2)
        return -1;
    const int col = !SortSettings()->Show() ? FixedCols() : SortSettings()->Column();
    if (col < 0 || col >= TotalColCount())
        return -1;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (HTMLStripTags(Cells(col, r)).left(S.size()).toUpper() == S)
            return r;
    return -1;
}

// ---- keys and the mouse ------------------------------------------------------------------------------

bool TLoomStringGrid::WMCharStartsEdit(QChar Key)
{
    const char16_t ch = Key.unicode();
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    const int rc = RealCol();
    if (rc < 0 || Row() < 0 || Row() >= RowCount())
        return false;
    if (Cells(rc, Row()).toUpper().contains(QStringLiteral("<CONTROL")))
        return true;
    if (MouseActions()->EditOnDblClickOnly()) {
        bool canEdit = true;
        CanEditCellQuery(rc, Row(), canEdit);
        if (canEdit)
            SetOptions(Options() + goEditing);
    }
    if (Navigation()->AllowClipboardShortCuts() && ctrl && (ch == 3 || ch == 22 || ch == 24))
        return true;
    const bool clickable = IsClickableCell(rc, Row());
    if (clickable && ch == 13 && Navigation()->AdvanceOnEnter())
        return false;
    // Every printable character starts an edit, Unicode letters beyond
    // Latin-1 included; Backspace starts one with an empty text.
    if (Options().Contains(goEditing) && ch != 9 && (ch == 8 || (ch >= 32 && ch != 127)) && !EditorMode()) {
        QChar c = Key;
        if (OnKeyPress)
            OnKeyPress(this, c);
        if (c.isNull())
            return true;
        if (clickable)
            return ch == 32; // Space toggles through KeyDown; nothing to type
        FStartEditChar = c;
        ShowEditorChar(c);
        return true;
    }
    return false;
}

void TLoomStringGrid::KeyPress(QChar &Key)
{
    const char16_t ch = Key.unicode();
    if (ch == 27) {
        if (Options().Contains(goEditing) && FSpecialEditor)
            RestoreCellCache();
        if (OnKeyPress)
            OnKeyPress(this, Key);
        Key = QChar();
        return;
    }
    if (ch == 13) {
        if (!Navigation()->AdvanceOnEnter() && !IsEditable(Col(), Row()) && !EditMode && !EditorMode()) {
            if (OnKeyPress)
                OnKeyPress(this, Key);
            Key = QChar();
            return;
        }
        const bool clickable = IsClickableCell(RealCol(), Row());
        if (!Focused() || clickable) {
            AdvanceEditCell(Col(), Row(), EditMode, false, true, false, false);
            if (!Navigation()->AdvanceAutoEdit()) {
                if (OnKeyPress)
                    OnKeyPress(this, Key);
                Key = QChar();
                return;
            }
            if (IsClickableCell(RealCol(), Row())) {
                if (OnKeyPress)
                    OnKeyPress(this, Key);
                if (Navigation()->AdvanceOnEnter())
                    ShowInplaceEdit();
                Key = QChar();
                return;
            }
        }
    }
    if (!Options().Contains(goEditing) && Navigation()->AutoGotoWhenSorted() && !Key.isNull() && ch != 13) {
        if (Navigation()->AutoGotoIncremental()) {
            if (ch == 8)
                FSearchInc.chop(1);
            else
                FSearchInc += Key;
            SearchTics = 0;
        } else {
            FSearchInc = Key;
        }
        const int r = FSearchInc.isEmpty() ? -1 : TypeAheadRow(FSearchInc.toUpper());
        if (r < 0)
            FSearchInc.clear();
        else
            SetRow(r);
    }
    TCustomControl::KeyPress(Key);
    if (Key.unicode() == 13 && !Options().Contains(goAlwaysShowEditor)) {
        if (EditorMode() || EditMode)
            HideInplaceEdit();
        else
            ShowEditor();
        Key = QChar();
    }
}

// KeyDown: see loom_string_grid_keys.cpp.

// ---- cursor operations, advancing and the TAB walk ----------------------------------------------------

void TLoomStringGrid::GotoCell(int ACol, int ARow)
{
    SetRow(ARow);
    SetCol(ACol);
}

void TLoomStringGrid::EditCell(int ACol, int ARow)
{
    if (CanFocus())
        SetFocus();
    GotoCell(ACol, ARow);
    ShowInplaceEdit();
}

int TLoomStringGrid::FirstNavigableCol() const { return FixedCols() == 0 && const_cast<TLoomStringGrid *>(this)->GridHasNodes() ? 1 : FixedCols(); }

int TLoomStringGrid::VisibleFixedRightCols() const { return FixedRightCols(); }

bool TLoomStringGrid::IsLastNormalRow() const { return Row() >= RowCount() - FixedFooters() - 1; }

void TLoomStringGrid::AdvanceEditCell(int ACol, int ARow, bool DoEdit, bool Repeated, bool Forward, bool AutoEdit,
                                      bool Force)
{
    TNavigation *nav = Navigation();
    if (!nav->AdvanceOnEnter() && !Force)
        return;
    if (!Repeated) {
        FAECol = ACol;
        FAERow = ARow;
    }
    FStartEditChar = QChar();
    const TAdvanceDirection dir = nav->AdvanceDirection();
    // One step from (c, r); false when the walk ends there.
    auto step = [&](int &c, int &r) -> bool {
        const int lastCol = ColCount() - FixedRightCols() - 1;
        const int lastRow = RowCount() - FixedFooters() - 1;
        if (dir == adLeftRight || dir == adLeftRightInRow) {
            if (Forward) {
                if (c < lastCol) {
                    ++c;
                } else if (dir == adLeftRightInRow) {
                    if (!nav->AdvanceOnEnterLoop())
                        return false;
                    c = FirstNavigableCol();
                } else if (r < lastRow) {
                    c = FirstNavigableCol();
                    ++r;
                } else if (nav->AdvanceInsert()) {
                    if (!DoCanAddRow())
                        return false;
                    SetRowCount(RowCount() + 1);
                    c = FirstNavigableCol();
                    r = RowCount() - FixedFooters() - 1;
                    if (OnAutoAddRow)
                        OnAutoAddRow(this, r);
                } else if (nav->AdvanceOnEnterLoop()) {
                    c = FirstNavigableCol();
                    r = FixedRows();
                } else {
                    return false;
                }
            } else if (dir == adLeftRight) {
                if (c > FirstNavigableCol()) {
                    --c;
                } else {
                    c = lastCol;
                    r = r > FixedRows() ? r - 1 : lastRow;
                }
            } else {
                return false;
            }
        } else if (Forward) {
            if (r < lastRow) {
                ++r;
            } else if (dir == adTopBottomInCol) {
                r = FixedRows();
            } else {
                r = FixedRows();
                if (c < lastCol) {
                    ++c;
                } else if (nav->AdvanceInsert()) {
                    SetColCount(ColCount() + 1);
                    c = ColCount() - FixedRightCols() - 1;
                    if (OnAutoInsertCol)
                        OnAutoInsertCol(this, c);
                } else {
                    c = FirstNavigableCol();
                }
            }
        } else if (dir == adTopBottom) {
            if (r > FixedRows()) {
                --r;
            } else {
                r = lastRow;
                c = c > FirstNavigableCol() ? c - 1 : lastCol;
            }
        } else {
            return false;
        }
        return true;
    };
    int c = ACol;
    int r = ARow;
    if (!step(c, r) || (c == ACol && r == ARow))
        return;
    if (nav->AdvanceSkipReadOnlyCells()) {
        // Read-only cells are passed over; the walk stops when it comes round
        // to where it started (a grid without an editable cell).
        const long long limit = static_cast<long long>(ColCount()) * RowCount();
        for (long long n = 0; n < limit; ++n) {
            bool canEdit = true;
            CanEditCellQuery(RealColIndex(c), r, canEdit);
            if (canEdit)
                break;
            if (!step(c, r) || (c == FAECol && r == FAERow))
                return;
        }
    }
    // The handler may send the move elsewhere or refuse it.
    bool allow = true;
    if (OnAutoAdvance)
        OnAutoAdvance(this, FAERow, FAECol, r, c, allow);
    c = std::clamp(c, 0, ColCount() - 1);
    r = std::clamp(r, 0, RowCount() - 1);
    if (allow)
        allow = DoCellChanging(FAERow, FAECol, r, c);
    FDisableChange = true;
    if (allow) {
        SetCol(c);
        SetRow(r);
    }
    FDisableChange = false;
    if (DoEdit && ((AutoEdit && nav->AdvanceAutoEdit()) || IsClickableCell(RealColIndex(c), r))
        && IsEditable(Col(), Row()) && !IsClickableCell(RealCol(), Row()))
        ShowInplaceEdit();
}

bool TLoomStringGrid::TabCellSelectable(int ACol, int ARow)
{
    bool can = Options().Contains(goEditing) ? IsEditable(ACol, ARow) : !IsFixed(ACol, ARow);
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

int TLoomStringGrid::FirstTabStopCol(int ARow)
{
    for (int c = 0; c < ColCount(); ++c)
        if (TabCellSelectable(c, ARow))
            return c;
    return -1;
}

int TLoomStringGrid::LastTabStopCol(int ARow)
{
    for (int c = ColCount() - 1; c >= 0; --c)
        if (TabCellSelectable(c, ARow))
            return c;
    return -1;
}

bool TLoomStringGrid::TabAdvance(bool Backward)
{
    if (OnKeyDown) {
        WORD key = VK_TAB;
        OnKeyDown(this, key, Backward ? TShiftState{ssShift} : TShiftState());
        if (key != VK_TAB)
            return true;
    }
    const int lastCol = ColCount() - VisibleFixedRightCols() - 1;
    const int lastRow = RowCount() - FixedFooters() - 1;
    if (lastRow < FixedRows() || lastCol < FirstNavigableCol())
        return true;
    bool result = true;
    // Every cell of the walk is looked at once at most, so a grid without a
    // selectable cell ends the walk where it started.
    const int cells = (lastCol - FirstNavigableCol() + 1) * (lastRow - FixedRows() + 1);
    int c = Col();
    int r = Row();
    bool wrapped = false;
    const bool rowWalk = Navigation()->TabAdvanceDirection() == adLeftRight;
    for (int step = 0; step < cells; ++step) {
        if (rowWalk) {
            if (!Backward) {
                if (c < lastCol) {
                    ++c;
                } else if (r < lastRow) {
                    c = FirstNavigableCol();
                    ++r;
                } else if (Navigation()->AdvanceInsert() && !Navigation()->TabToNextAtEnd()) {
                    const bool canAdd = DoCanAddRow();
                    if (canAdd) {
                        SetRowCount(RowCount() + 1);
                        r = RowCount() - FixedFooters() - 1;
                        if (OnAutoAddRow)
                            OnAutoAddRow(this, r);
                    } else {
                        r = FixedRows();
                    }
                    c = FirstNavigableCol();
                    wrapped = true;
                } else {
                    c = FirstNavigableCol();
                    r = FixedRows();
                    wrapped = true;
                }
            } else if (c > FirstNavigableCol()) {
                --c;
            } else {
                c = lastCol;
                r = r > FixedRows() ? r - 1 : lastRow;
            }
        } else if (!Backward) {
            if (r < lastRow) {
                ++r;
            } else {
                r = FixedRows();
                if (c < lastCol) {
                    ++c;
                } else {
                    c = FirstNavigableCol();
                    wrapped = true;
                }
            }
        } else if (r > FixedRows()) {
            --r;
        } else {
            r = lastRow;
            c = c > FirstNavigableCol() ? c - 1 : lastCol;
        }
        if (TabCellSelectable(c, r) && IsBaseCell(RealColIndex(c), r))
            break;
    }
    if (wrapped && Navigation()->TabToNextAtEnd() && Parent()) {
        Parent()->PostMessage(WM_KEYDOWN, VK_TAB, 0);
        result = false;
    }
    if (c != Col() || r != Row()) {
        if (r != Row()) {
            bool allow = true;
            if (OnCellChanging)
                OnCellChanging(this, Row(), Col(), r, c, allow);
            if (!allow)
                return result;
        }
        TBaseGrid::FocusCell(c, r, true);
    }
    FLastTabCol = -1;
    FLastTabRow = -1;
    if (Navigation()->AdvanceAutoEdit() && result && !IsClickableCell(RealCol(), Row()) && IsEditable(Col(), Row()))
        ShowInplaceEdit();
    if (Navigation()->AlwaysEdit() && CanFocus())
        SetFocus();
    return result;
}

void TLoomStringGrid::AppendRow()
{
    // DoCanAddRow asks OnCanAddRow: the handler is asked once.
    if (!DoCanAddRow())
        return;
    const bool floating = FFloatingFooter->Visible();
    if (floating) {
        // The footer stays the last row: its texts move down into the new
        // last row, and the row it leaves becomes the new empty row above
        // it, hidden columns included.
        const int footer = RowCount() - 1;
        std::vector<QString> kept;
        kept.reserve(std::size_t(std::max(0, TotalColCount())));
        for (int c = 0; c < TotalColCount(); ++c)
            kept.push_back(AllCells(c, footer));
        SetRowCount(RowCount() + 1);
        const int last = RowCount() - 1;
        for (int c = 0; c < TotalColCount(); ++c) {
            SetAllCells(c, last - 1, QString());
            SetAllObjects(c, last - 1, nullptr);
        }
        for (int c = 0; c < int(kept.size()); ++c)
            SetAllCells(c, last, kept[std::size_t(c)]);
    } else {
        SetRowCount(RowCount() + 1);
        const int last = RowCount() - 1;
        for (int c = 0; c < TotalColCount(); ++c)
            SetAllCells(c, last, QString());
    }
    if (floating || FixedFooters() > 0)
        SetRow(Row() + 1);
    if (floating)
        RecalcFooter();
    if (OnAutoAddRow)
        OnAutoAddRow(this, RowCount() - FixedFooters() - 1);
}

// ---- the combo's item list and its notices -----------------------------------------------------------

void TLoomStringGrid::ClearComboString() { ComboItems()->Clear(); }

void TLoomStringGrid::AddComboString(const QString &S) { ComboItems()->Add(S); }

void TLoomStringGrid::AddComboStringObject(const QString &S, TObject *AObject)
{
    ComboItems()->AddObject(S, AObject);
}

bool TLoomStringGrid::RemoveComboString(const QString &S)
{
    const int i = ComboItems()->IndexOf(S);
    if (i < 0)
        return false;
    ComboItems()->Delete(i);
    return true;
}

bool TLoomStringGrid::SetComboSelectionString(const QString &S)
{
    const int i = ComboItems()->IndexOf(S);
    if (i < 0)
        return false;
    FComboIdx = i;
    return true;
}

int TLoomStringGrid::GetComboCount() { return ComboItems()->Count(); }

int TLoomStringGrid::GetComboIndex(int ACol, int ARow)
{
    QueryEditorProp(ACol, ARow, nullptr);
    return ComboItems()->IndexOf(Cells(ACol, ARow));
}

void TLoomStringGrid::SetComboIndex(int ACol, int ARow, int Value)
{
    QueryEditorProp(ACol, ARow, nullptr);
    TStrings *items = ComboItems();
    if (Value >= 0 && Value < items->Count())
        SetCells(ACol, ARow, items->Get(Value));
}

void TLoomStringGrid::ComboSelectionChanged(int AItemIndex, const QString &ASelection, TObject *AObject)
{
    if (!EditMode)
        return;
    const int rc = RealCol();
    if (OnComboChange)
        OnComboChange(this, rc, Row(), AItemIndex, ASelection);
    if (OnComboObjectChange)
        OnComboObjectChange(this, rc, Row(), AItemIndex, ASelection, AItemIndex >= 0 ? AObject : nullptr);
}

void TLoomStringGrid::ComboEditChanged(const QString &Text)
{
    // Typed text of a free-text combo is told twice per change: once as the
    // combo's change, with the real column and the object event, and once
    // as an edit change reaching the grid, with the column as shown.
    ComboSelectionChanged(-1, Text, nullptr);
    if (OnComboChange)
        OnComboChange(this, Col(), Row(), -1, Text);
}
