/*
 * Keeps a list of lines in step with a one-line edit and a memo in the pop-up. Opening copies the
 * lines into the memo, and closing copies them back and refreshes the edit. On cancel the memo is
 * first reset from the list, so that copying back changes nothing. Text typed into the edit goes
 * to the list as well, and flags and a detached change handler keep these updates from triggering
 * each other.
 */
#include "controls/editors/edits/memo_dropdown.h"

#include "controls/editors/dropdown/dropdown_draw.h"

#include "platform/gfx/bitmap.h"
#include "platform/gfx/canvas.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls.h"

#include <QGuiApplication>
#include <QWidget>

TLoomMemoDropDown::TLoomMemoDropDown(TComponent *AOwner) : TLoomCustomDropDown(AOwner)
{
    BindList();
    Init();
}

// The handler captures this, so it is removed before the members are destroyed.
TLoomMemoDropDown::~TLoomMemoDropDown() { FMemoText.OnChange = nullptr; }

void TLoomMemoDropDown::BindList()
{
    FMemoText.OnChange = [this](TStringList &) { UpdateEditText(); };
}

void TLoomMemoDropDown::SetMemoText(const TStringList &Value)
{
    FMemoText.SetText(Value.Text());
    if (FMemo)
        FMemo->SetText(FMemoText.Text());
}

void TLoomMemoDropDown::SetMemoReadOnly(bool Value)
{
    // Kept for the next opening, when BeforeDropDown applies it; an open memo is changed at once.
    FMemoReadOnly = Value;
    if (FDroppedDown && FMemo)
        FMemo->SetReadOnly(Value);
}

void TLoomMemoDropDown::UpdateEditText()
{
    QString text;
    // An edit that can be typed in shows the full text, since Change writes whatever it holds back
    // to the lines.
    if (FMemoText.Count() == 0 || EditorEnabled()) {
        text = FMemoText.Text();
    } else {
        text = FMemoText[0];
        // The bitmap only supplies a canvas to measure with.
        TBitmap probe;
        probe.SetSize(1, 1);
        TCanvas &cv = *probe.Canvas();
        cv.Font()->Assign(*Font());
        const int available = ClientWidth() - DropDownButtonWidth() - 1;
        if (MeasureText(cv, text).X < available) {
            if (FMemoText.Count() > 1)
                text += QStringLiteral("...");
        } else {
            text = CropText(cv, text, available, true);
        }
    }
    // Keeps Change from storing the shortened text as the new lines.
    FInternalUpdate = true;
    SetPlainText(text);
    FInternalUpdate = false;
}

void TLoomMemoDropDown::Change()
{
    if (!FInternalUpdate && !FRestoring) {
        // Detached while the lines are replaced, so that typing does not rewrite the edit through
        // UpdateEditText.
        FMemoText.OnChange = nullptr;
        FMemoText.SetText(Text());
        BindList();
    }
    TLoomCustomDropDown::Change();
}

void TLoomMemoDropDown::DoEnter()
{
    TLoomCustomDropDown::DoEnter();
    if (FAutoDrop && !FDroppedDown)
        ShowDropDown();
}

void TLoomMemoDropDown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    if (!FMemo) {
        FMemo = new TMemo(this);
        FMemo->SetParent(DropDownForm());
        FMemo->SetBounds(0, 0, FMemo->Width(), 100);
        FMemo->OnChange = [this](TObject *) {
            if (OnMemoChange)
                OnMemoChange(this);
        };
    }
    SetDropDownControl(FMemo);
}

void TLoomMemoDropDown::BeforeDropDown()
{
    TLoomCustomDropDown::BeforeDropDown();
    // The pop-up's activation changes once the memo takes the keyboard, and that must not count as
    // a cancel.
    DropDownForm()->CancelOnDeActivate = false;
    if (!FMemo)
        return;
    FMemo->SetText(FMemoText.Text());
    FMemo->SetPopupMenu(FMemoPopup);
    FMemo->SetScrollBars(FMemoScrollBars);
    FMemo->SetReadOnly(FMemoReadOnly);
}

void TLoomMemoDropDown::FocusDropDownControl()
{
    TLoomCustomDropDown::FocusDropDownControl();
    // The lines are typed into the memo, not into the edit: the pop-up,
    // shown without taking the activation, takes the keyboard for it (and
    // gives it back to the edit's window when it closes).
    if (!FMemo || !FDroppedDown || !FMemo->CanFocus())
        return;
    if (QWidget *popup = DropDownForm()->Handle(); popup && !popup->isActiveWindow())
        popup->activateWindow();
    FMemo->SetFocus();
}

void TLoomMemoDropDown::DoHideDropDown(bool CancelChanges)
{
    const bool autoDrop = FAutoDrop;
    // Closing can return the focus to the edit, and DoEnter would then open the pop-up again.
    FAutoDrop = false;
    // DropDownHidden reads the memo without knowing about a cancel, so the memo must hold the old
    // lines by then.
    if (CancelChanges && FMemo)
        FMemo->SetText(FMemoText.Text());
    // The edit's own cancel puts back the last text given to SetText, which
    // knows nothing of the memo: it must not overwrite the lines, and the
    // digest is shown again afterwards.
    FRestoring = CancelChanges;
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    FRestoring = false;
    if (CancelChanges)
        UpdateEditText();
    FAutoDrop = autoDrop;
}

void TLoomMemoDropDown::DropDownHidden()
{
    TLoomCustomDropDown::DropDownHidden();
    if (FMemo) {
        FMemoText.OnChange = nullptr;
        FMemoText.SetText(FMemo->Text());
        BindList();
    }
    UpdateEditText();
    SetSelStart(0);
    SetSelLength(0);
}

namespace {
bool Forwarded(WORD Key, TShiftState Shift) { return Shift.Contains(ssAlt) || Key == VK_ESCAPE || Key == VK_F4; }
} // namespace

void TLoomMemoDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    // 65 and 97 are the codes of A and a.
    if ((Key == 65 || Key == 97) && Shift.Contains(ssCtrl) && FMemo) {
        FMemo->SelectAll();
        return;
    }
    // Other keys belong to the memo and are kept from the drop-down's own handling.
    if (Forwarded(Key, Shift))
        TLoomCustomDropDown::ControlKeyDown(Key, Shift);
}

void TLoomMemoDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    if (Forwarded(Key, Shift))
        TLoomCustomDropDown::ControlKeyUp(Key, Shift);
}

void TLoomMemoDropDown::ControlKeyPress(QChar &Key)
{
    // No shift state is passed here, so Alt is read from Qt; 27 is Escape.
    const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    if (alt || Key.unicode() == 27)
        TLoomCustomDropDown::ControlKeyPress(Key);
}
