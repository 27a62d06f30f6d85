#pragma once

// TEditLink: the base of a custom cell editor (edCustom). An application or a
// column supplies a descendant that makes its own control; the grid opens the
// link over the cell (esInplace) or in a borderless pop-up form at the cell
// (esPopup), loads it with the cell's text, and stores its value back when it
// is left. The link's EditKeyDown, bound by a descendant to its control's
// key event, gives the grid the keys the editor does not keep.

#include "platform/gfx/types.h"
#include "platform/rtl/component.h"
#include "platform/ui/control.h"

#include <memory>

class TFont;
class TForm;
class TLoomStringGrid;
class TWinControl;

enum class TEditStyle { esInplace, esPopup };
using enum TEditStyle;

class TEditLink : public TComponent
{
public:
    explicit TEditLink(TComponent *AOwner);
    ~TEditLink() override;

    // The grid that opened the link (set each time a grid opens it; cleared
    // when that grid goes).
    TLoomStringGrid *Grid() const { return FGrid; }

    bool WantKeyLeftRight = false;
    bool WantKeyUpDown = false;
    bool WantKeyHomeEnd = false;
    bool WantKeyPriorNext = false;
    bool WantKeyReturn = false;
    bool WantKeyEscape = false;
    TEditStyle EditStyle = esInplace;
    int PopupWidth = 100;
    int PopupHeight = 100;
    bool ForcedExit = false;
    TPoint EditCell;
    bool AutoPopupWidth = false;
    int PopupLeft = -1;
    int PopupTop = -1;
    bool SubClassed = false;
    bool WantReturns = false;
    bool WantTabs = false;

    // The pop-up form of esPopup (made at the first pop-up edit).
    TForm *PopupForm() const { return FPopupForm.get(); }

    // ---- what a descendant supplies
    virtual void EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift);
    virtual TWinControl *GetEditControl() { return nullptr; }
    virtual void CreateEditor(TWinControl *AParent) { (void)AParent; }
    virtual void DestroyEditor() {}
    virtual void SetFocus(bool Value);
    virtual void SetRect(TRect R);
    virtual void SetVisible(bool Value);
    virtual void SetProperties() {}
    virtual void SetCellProps(TColor AColor, TFont *AFont)
    {
        (void)AColor;
        (void)AFont;
    }
    virtual QString GetEditorValue() { return QString(); }
    virtual void SetEditorValue(const QString &Value) { (void)Value; }

    // ---- the link's own steps
    // The control was left: the value goes into the cell and the edit ends.
    void EditExit(TObject *Sender);
    // The pop-up form lost the activation.
    void FormExit(TObject *Sender);
    QString GetCellValue();
    void SetCellValue(const QString &S);
    TWinControl *GetParent();
    void HideEditor();
    void RestoreWinProc();

private:
    friend class TLoomStringGrid;
    // The grid opens the link on a cell (real column).
    void Open(TLoomStringGrid *AGrid, int ACol, int ARow, QChar Start);
    // The grid goes: its editor control goes with it.
    void GridGone();
    void GiveFocusToGrid();

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:

    TLoomStringGrid *FGrid = nullptr;
    std::unique_ptr<TForm> FPopupForm;
    TWndMethod FKeptWndProc;
    TWinControl *FSubClassedCtrl = nullptr;
};
