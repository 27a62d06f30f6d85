#pragma once

// The header bar above and the footer bar below a drop-down pop-up, and
// their buttons. A bar copies its drop-down edit's header (footer) settings,
// paints a gradient or solid background, a border, an image and a
// mini-HTML caption, and carries one TLoomButton per button item of the
// settings. A click on a button raises the edit's
// OnDropDownHeaderButtonClick (OnDropDownFooterButtonClick) with the item's
// index; a footer button with a closing modal result closes the pop-up
// (cancelling for cancel, abort, ignore, no and no-to-all). The footer draws
// a size grip when the settings and the edit allow resizing.

#include "controls/editors/dropdown/dropdown_appearance.h"

#include "platform/rtl/list.h"
#include "platform/services/modal_result.h"
#include "platform/ui/wincontrol.h"

#include <memory>

class TLoomCustomDropDown;
class TImageList;

// A list that names the bad index of a read or a write.
class TDbgList : public TList
{
public:
    void AssignList(const TList &Source);
    // Raise EListError "Index out of bounds in list read access" ("write
    // access") for an index at or above the count.
    void *GetItemsEx(int Index) const;
    void SetItemsEx(int Index, void *Value);
};

enum class TLoomButtonStyle { tasButton, tasCheck };
using enum TLoomButtonStyle;
enum class TLoomButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
using enum TLoomButtonState;

class TLoomButton : public TCustomControl
{
public:
    explicit TLoomButton(TComponent *AOwner);
    ~TLoomButton() override;

    QString Caption;
    int GroupIndex = 0;
    bool AllowAllUp = false;
    TLoomButtonStyle Style = tasButton;
    TLoomButtonAppearance *Appearance = nullptr;   // shared, not owned
    TImageList *Images = nullptr;
    int ImageIndex = -1;
    TModalResult ModalResult = mrNone;
    TLoomCustomDropDown *DropDown = nullptr;        // footer buttons close it
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    TLoomButtonState State() const { return FState; }
    bool Hot() const { return FMouseInControl; }

    void Click() override;
    // Caption width + 8 and height + 4 in the appearance's font (at least the image's size).
    void AutoSizeButton();
    // A sibling of the same group went down.
    void GroupPressed(TLoomButton *Sender);

    TNotifyEvent OnMouseEnterButton;
    TNotifyEvent OnMouseLeaveButton;

protected:
    void Paint() override;
    virtual void DrawButton();
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void Dispatch(TMessage &Message) override;

private:
    void UnHotTick();
    bool FDown = false;
    TLoomButtonState FState = absUp;
    bool FMouseInControl = false;
    bool FMouseDownInControl = false;
    bool FDragging = false;
    bool FInternalClick = false;
    int FUnHotTimer = 0;
};

// What the header and the footer bar share.
class TLoomBar : public TCustomControl
{
public:
    ~TLoomBar() override;
    TLoomCustomDropDown *DropDown() const { return FDropDown; }
    // Binds the bar to its edit: its images and a copy of its settings.
    virtual void SetDropDown(TLoomCustomDropDown *Value) = 0;
    TBarAppearance *Appearance() const { return FAppearance.get(); }
    TImageList *Images = nullptr;
    int ButtonCount() const { return FButtonList.Count(); }
    TLoomButton *Buttons(int Index) const { return static_cast<TLoomButton *>(FButtonList.GetItemsEx(Index)); }
    void UpdateBar() { CreateButtons(); }
    // The area the buttons are laid out in.
    virtual TRect ButtonRect() const = 0;

    std::function<void(TObject *Sender, TCanvas *ACanvas, const TRect &ARect)> OnDrawBackGround;
    std::function<void(TObject *Sender, QString &Text)> OnGetText;

    virtual void CreateButtons();
    virtual void ClearButtons();
    virtual void ArrangeButtons();
    virtual void UpdateButtons();

protected:
    TLoomBar(TComponent *AOwner, std::unique_ptr<TBarAppearance> AAppearance);
    virtual bool IsFooter() const = 0;
    void Paint() override;
    void Resize() override;
    void ButtonClicked(TObject *Sender);
    // Paints background, border, image and caption; the footer adds its grip.
    void PaintBar(TCanvas &Canvas);

    std::unique_ptr<TBarAppearance> FAppearance;
    TLoomCustomDropDown *FDropDown = nullptr;
    TDbgList FButtonList;
};

class TLoomHeader : public TLoomBar
{
public:
    explicit TLoomHeader(TComponent *AOwner);
    THeaderAppearance *Appearance() const { return static_cast<THeaderAppearance *>(FAppearance.get()); }
    void SetDropDown(TLoomCustomDropDown *Value) override;
    TRect ButtonRect() const override;

protected:
    bool IsFooter() const override { return false; }
};

class TLoomFooter : public TLoomBar
{
public:
    explicit TLoomFooter(TComponent *AOwner);
    TFooterAppearance *Appearance() const { return static_cast<TFooterAppearance *>(FAppearance.get()); }
    void SetDropDown(TLoomCustomDropDown *Value) override;
    TRect ButtonRect() const override;
    // The settings and the edit both allow resizing.
    bool ShowsSizeGrip() const;

protected:
    bool IsFooter() const override { return true; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
};
