#pragma once

// TWinControl: a control that can hold child controls, take the focus and
// receive keys. TCustomControl: a windowed control that paints itself.
//
// The key path of one key press on the focused control, in order:
//   1. CN_KEYDOWN (CN_SYSKEYDOWN with Alt): the dialog-key stage. The default
//      asks the parents (CM_CHILDKEY); then Tab, the arrows, Enter and Escape
//      that the control does not claim (CM_WANTSPECIALKEY, WM_GETDLGCODE) go
//      to the form as CM_DIALOGKEY (Tab order, Default and Cancel buttons).
//      A non-zero result ends the key here: no KeyDown, no character.
//   2. WM_KEYDOWN (WM_SYSKEYDOWN): the form's KeyDown first when it has
//      KeyPreview, then KeyDown/OnKeyDown. Setting Key to 0 swallows the key:
//      Qt's own handling of it is skipped.
//   3. For a key that types a character, CN_CHAR (CN_SYSCHAR): characters the
//      control does not want (DLGC_WANTCHARS), and every Alt+character, go to
//      the form as CM_DIALOGCHAR ("&" accelerators). Then WM_CHAR: KeyPress/
//      OnKeyPress with the character by reference (0 swallows it; another
//      character is typed instead). The character arrives whether or not
//      KeyDown swallowed the key in step 2, as typed characters always do.
//   4. On release: CN_KEYUP, then WM_KEYUP with KeyUp/OnKeyUp.
// Qt's native handling of the key happens as DefaultHandler of WM_CHAR for a
// key that types a character and of WM_KEYDOWN for one that does not.

#include "platform/ui/control.h"

#include <vector>

class QKeyEvent;

class TWinControl : public TControl
{
public:
    // A plain container window.
    explicit TWinControl(TComponent *owner);
    ~TWinControl() override;

    // ---- children, in creation order
    int ControlCount() const { return int(FControls.size()); }
    TControl *Controls(int index) const;
    bool ContainsControl(const TControl *control) const; // anywhere below
    // The widget child controls' widgets are placed in.
    virtual QWidget *ClientWidget() const { return Handle(); }
    // How far the client area is scrolled up: children keep their Top and are
    // drawn this many pixels higher (a form taller than the screen scrolls).
    virtual int ClientScrollY() const { return 0; }
    // The same for one child: a container may keep some children in view
    // whatever its scroll position (a dialog's button row).
    virtual int ChildScrollY(const TControl *child) const
    {
        (void)child;
        return ClientScrollY();
    }
    // Where the widget of a child placed at `left` (and `width` wide) stands
    // in the client widget: a container that lays its client area out from
    // the right edge mirrors it there.
    virtual int ChildWidgetLeft(int left, int width) const
    {
        (void)width;
        return left;
    }

    // ---- focus
    bool CanFocus() const;
    bool Focused() const;
    // Raises an error when the control cannot take the focus (hidden or disabled).
    virtual void SetFocus();
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    int TabOrder() const;
    void SetTabOrder(int order);
    // The controls below this one in Tab order (depth first).
    void GetTabOrderList(std::vector<TWinControl *> &list) const;
    TWinControl *FindNextControl(TWinControl *current, bool goForward, bool checkTabStop, bool checkParent) const;
    void SelectNext(TWinControl *current, bool goForward, bool checkTabStop);
    // Sends the message to every child until one returns non-zero.
    void Broadcast(TMessage &message);

    // ---- alignment
    void Realign();
    void DisableAlign() { ++FAlignDisabled; }
    void EnableAlign();

    // ---- events
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // Runs one key stroke through the key path above, as if typed on this
    // control. `native` (may be null) is the Qt event that Qt's own handling gets.
    void KeyStroke(WORD vk, LPARAM keyData, QChar ch, QKeyEvent *native);
    void KeyRelease(WORD vk, LPARAM keyData, QKeyEvent *native);

protected:
    TWinControl(TComponent *owner, TControlBridge *bridge);

    virtual void KeyDown(WORD &key, TShiftState shift);
    virtual void KeyPress(QChar &key);
    virtual void KeyUp(WORD &key, TShiftState shift);
    // True when the key was swallowed (by the previewing form or the control).
    bool DoKeyDown(TMessage &message);
    bool DoKeyPress(TMessage &message);
    bool DoKeyUp(TMessage &message);
    virtual void DoEnter();
    virtual void DoExit();
    // Places every child's widget again (after ChildWidgetLeft changed its mind).
    void ReapplyChildBounds();

    // Lays out the aligned children inside `rect` (the adjusted client rect).
    virtual void AlignControls(TRect &rect);
    // The part of the client area aligned children may use.
    virtual void AdjustClientRect(TRect &rect) const {}
    // Places a new child's widget; containers with an inner area override.
    virtual void InsertChildWidget(TControl *child);
    virtual void RemoveChildWidget(TControl *child) {}

    void Dispatch(TMessage &message) override;
    bool HandleNativeEvent(QEvent *event) override;
    void FontChanged() override;
    void ColorChanged() override;
    void Resize() override;

private:
    friend class TControl;
    friend class TCustomForm;
    void InsertControl(TControl *control);
    void RemoveControl(TControl *control);
    void CNKeyDown(TMessage &message);
    void CNChar(TMessage &message, bool sys);
    void HandleFocusEvent(QEvent *event, bool in);

    std::vector<TControl *> FControls;     // every child, creation order
    std::vector<TWinControl *> FTabList;   // windowed children, Tab order
    bool FTabStop = false;
    int FAlignDisabled = 0;
    bool FAligning = false;
    bool FDestroyingChildren = false;
};

// A windowed control that draws itself: Paint runs in every paint pass with
// Canvas() drawing on the control (after the background was filled with
// Color, unless the control style has csOpaque).
class TCustomControl : public TWinControl
{
public:
    explicit TCustomControl(TComponent *owner);
    TCanvas *Canvas() { return ControlCanvas(); }

protected:
    TCustomControl(TComponent *owner, TControlBridge *bridge);
    virtual void Paint() {}
    void Dispatch(TMessage &message) override;
};
