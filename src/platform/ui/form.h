#pragma once

// TCustomForm / TForm: a top-level window.
//
// Life cycle. A form class builds its controls in its constructor; FormCreate
// (DoCreate: OnCreate) runs right after construction, through
// Application->CreateForm or CreateNewForm<T>(owner), or at the latest
// before the form is first shown. OnShow runs each time the window is shown
// (after it is placed per Position), OnHide when it is hidden.
//
// Closing. Close(): inside ShowModal it only sets ModalResult to mrCancel;
// otherwise OnCloseQuery may veto, then OnClose chooses the action (caHide by
// default; caFree destroys the form soon after; caNone keeps it open); closing
// the main form terminates the application. The window's close box runs Close.
//
// ShowModal shows the form through the modal runner service and waits until
// ModalResult becomes non-zero (a button with a ModalResult sets it after its
// OnClick ran). Then OnCloseQuery and OnClose run; a veto (or caNone) sets
// ModalResult back to 0 and the form stays open. The form is hidden and the
// result returned.
//
// Dialog keys. CM_DIALOGKEY reaching the form: Tab / Shift+Tab move the focus
// in Tab order, the arrows to the next/previous control of the same parent;
// every other key is broadcast to the controls (the Default button takes
// Enter, the Cancel button Escape). Escape that no control takes closes every
// form but the main form, as its close box would (Close: OnCloseQuery may
// still keep it open). CM_DIALOGCHAR is broadcast ("&" captions).
//
// Screen. A window never opens larger than the available area of its screen:
// Width/Height and the children's places stay as the program set them, the
// window shows the part that fits and a vertical scroll bar moves the client
// (the focused control is kept in view). Every form but the main form is
// shown as a transient of the main form while the main form is on screen.

#include "platform/ui/wincontrol.h"

#include "platform/services/modal_result.h"

#include <QPointer>
#include <QSize>

class QScrollBar;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TFormBorderStyle;
using TBorderStyle = TFormBorderStyle; // controls with a border use bsNone / bsSingle

enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
using enum TPosition;

enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
using enum TFormStyle;

enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using enum TBorderIcon;

class TBorderIcons
{
public:
    constexpr TBorderIcons() = default;
    constexpr TBorderIcons(std::initializer_list<TBorderIcon> icons)
    {
        for (TBorderIcon i : icons)
            FBits |= 1u << static_cast<int>(i);
    }
    constexpr bool Contains(TBorderIcon i) const { return (FBits & (1u << static_cast<int>(i))) != 0; }
    friend constexpr bool operator==(TBorderIcons, TBorderIcons) = default;

private:
    unsigned FBits = 0;
};

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;
using TCloseQueryEvent = std::function<void(TObject *Sender, bool &CanClose)>;

class TCustomForm : public TWinControl
{
public:
    explicit TCustomForm(TComponent *owner);
    ~TCustomForm() override;

    // Runs FormCreate (DoCreate) once; CreateForm and CreateNewForm call it.
    void AfterConstruction();

    // ---- showing
    void SetVisible(bool visible) override;
    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult result) { FModalResult = result; }
    bool InModal() const { return FInModal; }
    void Close();
    bool CloseQuery();
    // Destroys the form once the current message is done.
    void Release();

    // ---- look and placement
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition position) { FPosition = position; }
    void SetBounds(int left, int top, int width, int height) override;
    // The size of the window on screen: Width x Height, cut to the screen's
    // available area (plus the scroll bar's width when the height is cut).
    QSize WindowSize() const;
    // The client's scroll position (0 while the whole form fits).
    int ClientScrollY() const override { return FScrollY; }
    void SetClientScrollY(int y);
    // The bottom `height` pixels of the client area (a dialog's OK and Cancel
    // row) stay in view while the form is cut to the screen; the rest scrolls
    // above them. 0 (the default): the whole client area scrolls.
    void SetScrollFooter(int height);
    int ScrollFooter() const { return FFooter; }
    int ChildScrollY(const TControl *child) const override;

    // ---- focus
    TWinControl *ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl *control);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    // Gives the focus to `control` (made the active control when the form is
    // not showing yet).
    void FocusControl(TWinControl *control, Qt::FocusReason reason = Qt::OtherFocusReason);
    // Focuses the first control in Tab order.
    void SelectFirst();
    bool Active() const;

    // ---- events
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

protected:
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction &action);
    virtual void DoActivate();
    virtual void DoDeactivate();

    void Dispatch(TMessage &message) override;
    bool HandleNativeEvent(QEvent *event) override;
    void SetTextBuf(const QString &text) override;
    void ApplyBounds() override;

private:
    friend class TControl;
    friend class TWinControl;
    void ApplyWindowFlags();
    void PlaceWindow();
    void LinkToMainForm();
    void UpdateClientScroll();
    void ScrollIntoView(TWinControl *control);
    // Placed and cut again once the window manager's frame is known.
    void FitToScreen(bool onActivation = false);
    // The footer's height while the form is cut, else 0.
    int ShownFooter() const;
    bool InFooter(const TControl *control) const;
    void CMDialogKey(TMessage &message);
    void FocusControlChanged(TWinControl *control);
    // The window coming back gives the keyboard to the control that had it,
    // or, when that one went meanwhile, to the nearest container of it that
    // takes the keyboard.
    void KeyboardBackOnActivation();
    void ControlDestroying(TControl *control);
    TModalResult PollModal();
    void CloseModal();

    TModalResult FModalResult = mrNone;
    bool FInModal = false;
    bool FCreated = false;
    bool FShowing = false;
    bool FReleasing = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWinControl *FActiveControl = nullptr;   // has (or will get) the focus
    TWinControl *FFocusedControl = nullptr;  // last one entered (OnEnter ran)
    bool FKeyPreview = false;
    QScrollBar *FScrollBar = nullptr;   // owned by the window widget
    int FScrollY = 0;
    int FFooter = 0;
    QWidget *FFooterStrip = nullptr;    // owned by the window widget; hides what scrolls below the footer
    int FFits = 0;                      // re-fits since the form was shown
    QSize FFitFrame;                    // the frame the window was last placed with
};

class TForm : public TCustomForm
{
public:
    explicit TForm(TComponent *owner) : TCustomForm(owner) {}
};

// Creates a form of class T and runs its FormCreate, as CreateForm does, but
// without making it an application form.
template <class T, class... Args>
T *CreateNewForm(Args &&...args)
{
    T *form = new T(std::forward<Args>(args)...);
    form->AfterConstruction();
    return form;
}
