// The custom cell editor link: how the grid opens it, the steps it offers a
// descendant, and the keys it hands back to the grid.

#include "controls/grid/edit/edit_link.h"

#include "controls/grid/loom_string_grid.h"

#include "platform/ui/form.h"

TEditLink::TEditLink(TComponent *AOwner) : TComponent(AOwner) {}

TEditLink::~TEditLink()
{
    RestoreWinProc();
    if (FGrid) {
        std::erase(FGrid->FLinksUsed, this);
        if (FGrid->FOpenLink == this) {
            // The edit ends without the link: nothing of it is stored.
            FGrid->FOpenLink = nullptr;
            FGrid->EditCtrl = nullptr;
            if (!FGrid->Destroying())
                FGrid->HideInplaceEdit();
        }
        if (FGrid->EditLink() == this)
            FGrid->SetEditLink(nullptr);
    }
}

void TEditLink::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    if (AComponent == FSubClassedCtrl) {
        FSubClassedCtrl = nullptr;
        SubClassed = false;
        FKeptWndProc = nullptr;
    }
}

void TEditLink::Open(TLoomStringGrid *AGrid, int ACol, int ARow, QChar Start)
{
    if (FGrid != AGrid) {
        // A link serves one grid at a time; the grid tells it when it goes,
        // before the editor control (a child of the grid) goes with it.
        if (FGrid)
            std::erase(FGrid->FLinksUsed, this);
        FGrid = AGrid;
        FGrid->FLinksUsed.push_back(this);
    }
    EditCell = TPoint(ACol, ARow);
    const TRect cell = FGrid->CellRect(ACol, ARow);
    if (EditStyle == esPopup) {
        if (AutoPopupWidth)
            PopupWidth = cell.Width();
        if (!FPopupForm) {
            FPopupForm = std::make_unique<TForm>(nullptr);
            FPopupForm->SetName(QStringLiteral("gridform"));
            FPopupForm->OnDeactivate = [this](TObject *Sender) { FormExit(Sender); };
            FPopupForm->SetFormStyle(fsStayOnTop);
            FPopupForm->SetBorderStyle(bsNone);
        }
        const TPoint at = PopupLeft != -1 && PopupTop != -1 ? TPoint(PopupLeft, PopupTop)
                                                             : FGrid->ClientRectToScreen(cell).TopLeft();
        FPopupForm->SetBounds(at.X, at.Y, 0, 0);
        FPopupForm->Show();
        FPopupForm->SetBounds(at.X, at.Y, PopupWidth, PopupHeight);
        CreateEditor(FPopupForm.get());
        SetRect(TRect(0, 0, PopupWidth, PopupHeight));
    } else {
        CreateEditor(FGrid);
        SetRect(cell);
    }
    SetVisible(true);
    const int rc = FGrid->RealColIndex(ACol);
    const TColor color = FGrid->Colors(rc, ARow);
    SetCellProps(color == clNone ? FGrid->Color() : color, FGrid->Font());
    SetProperties();
    FGrid->QueryEditorProp(ACol, ARow, this);
    SetEditorValue(FGrid->GetEditText(ACol, ARow));
    SetFocus(true);
    if (!FGrid)
        return;
    TWinControl *ctrl = GetEditControl();
    if (ctrl && !Start.isNull())
        ctrl->Perform(WM_CHAR, Start.unicode(), 0);
    FGrid->EditCtrl = ctrl;
}

void TEditLink::GridGone()
{
    RestoreWinProc();
    DestroyEditor();
    if (FPopupForm)
        FPopupForm->Hide();
    FGrid = nullptr;
}

QString TEditLink::GetCellValue()
{
    if (!FGrid)
        return QString();
    return FGrid->Cells(FGrid->RealColIndex(FGrid->Col()), FGrid->Row());
}

void TEditLink::SetCellValue(const QString &S)
{
    // The value goes in through the grid's validation, which stores what it
    // accepts (and keeps the old text when it refuses); a wide cell's value
    // is validated as its characters, as the grid's own editors do.
    if (FGrid && FGrid->EditModeActive())
        FGrid->ValidateCellText(S);
}

TWinControl *TEditLink::GetParent()
{
    if (EditStyle == esPopup)
        return FPopupForm.get();
    return FGrid;
}

void TEditLink::SetFocus(bool Value)
{
    TWinControl *ctrl = GetEditControl();
    if (Value && ctrl) {
        ctrl->SetVisible(true);
        ctrl->SetEnabled(true);
        if (!SubClassed) {
            // In front of the control's window procedure: the keys the link
            // hands to the grid are claimed from the form (whose dialog keys
            // would take Enter and Escape first), and in place with goTabs
            // the control wants the arrows, Tab and the characters.
            FKeptWndProc = ctrl->WindowProc;
            FSubClassedCtrl = ctrl;
            ctrl->FreeNotification(this);
            ctrl->WindowProc = [this](TMessage &Message) {
                TWndMethod kept = FKeptWndProc;
                if (Message.Msg == CM_WANTSPECIALKEY
                    && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE
                        || (Message.WParam == VK_TAB && FGrid && FGrid->WantsEditorTab()))) {
                    Message.Result = 1;
                    return;
                }
                if (kept)
                    kept(Message);
                if (Message.Msg == WM_GETDLGCODE && EditStyle == esInplace && FGrid
                    && FGrid->Options().Contains(goTabs))
                    Message.Result |= 0x83;
            };
            SubClassed = true;
        }
    }
    if (Value && ctrl && ctrl->CanFocus())
        ctrl->SetFocus();
    else if (!Value && FGrid && FGrid->CanFocus())
        FGrid->SetFocus();
}

void TEditLink::RestoreWinProc()
{
    if (!SubClassed || !FSubClassedCtrl)
        return;
    TWinControl *ctrl = FSubClassedCtrl;
    ctrl->WindowProc = FKeptWndProc;
    ctrl->RemoveFreeNotification(this);
    FSubClassedCtrl = nullptr;
    FKeptWndProc = nullptr;
    SubClassed = false;
    ctrl->SetVisible(false);
}

void TEditLink::SetRect(TRect R)
{
    TWinControl *ctrl = GetEditControl();
    if (!ctrl)
        return;
    const int line = FGrid ? FGrid->GridLineWidth() : 0;
    ctrl->SetBounds(R.Left, R.Top, R.Right - R.Left - line, R.Bottom - R.Top - line);
}

void TEditLink::SetVisible(bool Value)
{
    if (TWinControl *ctrl = GetEditControl())
        ctrl->SetVisible(Value);
}

void TEditLink::HideEditor()
{
    SetCellValue(GetEditorValue());
    if (FGrid)
        FGrid->HideInplaceEdit();
    RestoreWinProc();
}

void TEditLink::EditExit(TObject *)
{
    if (ForcedExit)
        return;
    HideEditor();
    if (EditStyle == esPopup && FPopupForm) {
        DestroyEditor();
        FPopupForm->Hide();
    }
}

void TEditLink::FormExit(TObject *Sender)
{
    if (!FGrid)
        return;
    if (ForcedExit) {
        SetCellValue(GetEditorValue());
        return;
    }
    // Set before the exit: storing the edit hands the focus back to the grid
    // at once, and that is the focus change the grid is to ignore (it
    // would open the editor again with AlwaysEdit).
    FGrid->SetInvokedFocusChange(true);
    EditExit(Sender);
}

void TEditLink::GiveFocusToGrid()
{
    if (!FGrid)
        return;
    ForcedExit = true;
    if (FGrid->CanFocus())
        FGrid->SetFocus();
    ForcedExit = false;
}

void TEditLink::EditKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    if (!FGrid || FGrid->Destroying())
        return;
    const WORD key = Key;
    bool gridKey = Shift.Contains(ssAlt);
    switch (key) {
    case VK_TAB: gridKey = !WantTabs; break;
    case VK_RETURN: gridKey = !WantKeyReturn; break;
    case VK_ESCAPE: gridKey = !WantKeyEscape; break;
    case VK_PRIOR:
    case VK_NEXT: gridKey = !WantKeyPriorNext; break;
    case VK_END: gridKey = !WantKeyHomeEnd; break;
    case VK_LEFT:
    case VK_RIGHT: gridKey = !WantKeyLeftRight; break;
    case VK_UP:
    case VK_DOWN: gridKey = !WantKeyUpDown; break;
    default: break;
    }
    if (!gridKey)
        return;
    TLoomStringGrid *grid = FGrid;
    auto editNextCell = [grid] {
        if (!grid->IsClickableCell(grid->RealColIndex(grid->Col()), grid->Row()))
            grid->PostMessage(WM_KEYDOWN, VK_F2, 0);
    };
    // The grid stores and hides the editor, then takes the focus (while the
    // grid takes it, leaving the control is no end of the edit of its own).
    if (key == VK_TAB && grid->Navigation()->TabToNextAtEnd()) {
        grid->HideInplaceEdit();
        GiveFocusToGrid();
        if (grid->TabAdvance(Shift.Contains(ssShift)))
            editNextCell();
        Key = 0;
        return;
    }
    if (key == VK_TAB)
        Key = 0;
    if (key == VK_ESCAPE)
        SetEditorValue(grid->CellCache());
    // Storing has hidden a pop-up already; its control is not freed here,
    // inside its own key handler.
    grid->HideInplaceEdit();
    GiveFocusToGrid();
    if (!FGrid)
        return;
    grid->EditMode = false;
    grid->SelectCell(grid->Col(), grid->Row());
    if (!grid->LastValidation()) {
        // The value was refused: the edit opens again on the same cell.
        grid->FLastValidation = true;
        grid->EditMode = true;
        grid->ShowEditControl(grid->Col(), grid->Row());
        Key = 0;
        return;
    }
    if (key == VK_RETURN) {
        if (grid->Navigation()->AdvanceOnEnter())
            grid->AdvanceEditCell(grid->Col(), grid->Row(), false, false, !Shift.Contains(ssShift), true, false);
        Key = 0;
        return;
    }
    if (key == VK_ESCAPE) {
        Key = 0;
        return;
    }
    if (key == VK_TAB || (key >= VK_LEFT && key <= VK_DOWN)) {
        WORD k = key;
        grid->KeyDown(k, Shift);
        if (TWinControl *ctrl = GetEditControl())
            ctrl->SetEnabled(false);
        GiveFocusToGrid();
        if (key == VK_TAB && grid->Options().Contains(goTabs))
            editNextCell();
        Key = 0;
    }
}
