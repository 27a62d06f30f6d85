#pragma once

// TControl: the base of every visible control.
//
// A control is a component (owner, Name, Tag, free notification) that shows
// itself through one widget, its handle (see control_widget.h). Properties
// (bounds, Align, Visible, Enabled, Font, Color, Caption, Hint, Cursor...) are
// kept here and pushed to the widget. Qt events reaching the widget become
// messages: Perform/WindowProc -> WndProc -> Dispatch -> the handler or
// DefaultHandler, where DefaultHandler is Qt's own handling of the event.
//
// A subclass takes part the classic way:
//   void Dispatch(TMessage &m) override {
//       switch (m.Msg) {
//       case CM_MOUSEENTER: ...; return;      // handled here
//       case CM_DIALOGKEY: ...; break;        // then "inherited"
//       }
//       TBase::Dispatch(m);
//   }
// and overrides the dynamic methods (Click, MouseDown, KeyDown, Paint...).
//
// Every Qt event, timer and posted message is dispatched inside a guard: an
// exception a handler raises goes to Application->HandleException and never
// into Qt's event loop. Perform itself does not catch: like a sent message it
// lets the exception reach its caller.

#include "platform/ui/control_widget.h"
#include "platform/ui/messages.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/color.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/types.h"
#include "platform/rtl/component.h"

#include <QCursor>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QEvent;
class QMouseEvent;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TAction;
class TActionLink;

using TNotifyEvent = std::function<void(TObject *Sender)>;
using TKeyEvent = std::function<void(TObject *Sender, WORD &Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject *Sender, QChar &Key)>;
using TMouseEvent = std::function<void(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject *Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject *Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool &Handled)>;
using TWndMethod = std::function<void(TMessage &Message)>;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using enum TAlign;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// Cursor numbers (negative: built-in shapes).
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
inline constexpr TCursor crSize = crSizeAll;

// How the control behaves (a set).
enum class TControlStyleFlag {
    csAcceptsControls, // may hold child controls
    csCaptureMouse,    // the mouse is captured while a button is down
    csClickEvents,     // a press and release inside the control is a Click
    csFramed,
    csSetCaption,      // the Name becomes the caption while the caption is empty
    csOpaque,          // Paint covers the whole client area: no background erase
    csDoubleClicks,    // a second click in time is a double click (else a plain click)
    csFixedWidth,
    csFixedHeight,
    csNoStdEvents,     // mouse and key events are not passed to the On... events
    csReplicatable,
};
using enum TControlStyleFlag;

class TControlStyle
{
public:
    constexpr TControlStyle() = default;
    constexpr TControlStyle(std::initializer_list<TControlStyleFlag> flags)
    {
        for (TControlStyleFlag f : flags)
            FBits |= Bit(f);
    }
    constexpr bool Contains(TControlStyleFlag f) const { return (FBits & Bit(f)) != 0; }
    constexpr TControlStyle &operator<<(TControlStyleFlag f) { FBits |= Bit(f); return *this; }
    constexpr TControlStyle &operator>>(TControlStyleFlag f) { FBits &= ~Bit(f); return *this; }
    friend constexpr bool operator==(TControlStyle, TControlStyle) = default;

private:
    static constexpr unsigned Bit(TControlStyleFlag f) { return 1u << static_cast<int>(f); }
    unsigned FBits = 0;
};

// The Qt cursor shape for a cursor number (Qt::ArrowCursor for unknown ones).
Qt::CursorShape CursorShapeOf(TCursor cursor);
// The pointer of a cursor number: a picture the program registered with the
// screen (TScreen::SetCursors), else the standard shape of the number.
QCursor CursorOf(TCursor cursor);

// The part of a hint before "|" (the short hint) and after it (the long hint).
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);

// A message number for a name, the same for every call with that name.
UINT RegisterWindowMessage(const QString &name);

// Message calls by handle. SendMessage runs the control's WindowProc now;
// PostMessage queues the message and delivers it after the current handler
// (and everything else already queued) has returned. Keyboard messages
// posted this way run the whole key path (dialog keys, KeyDown, KeyPress)
// as if typed. Both return false / 0 when the handle is no control's.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);

class TControl : public TComponent
{
public:
    ~TControl() override;

    // ---- messages
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Replaceable entry of every message; WndProc by default.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage &message);
    virtual void Dispatch(TMessage &message);
    virtual void DefaultHandler(TMessage &message);
    void PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Per-control timers: WM_TIMER with the id every `ms` milliseconds until
    // KillTimer. Setting an id again restarts it with the new interval.
    void SetTimer(UINT_PTR id, int ms);
    bool KillTimer(UINT_PTR id);
    bool TimerRunning(UINT_PTR id) const;

    // ---- the widget
    HWND Handle() const { return FWidget.data(); }
    bool HandleAllocated() const { return !FWidget.isNull(); }

    // ---- parent and geometry
    TWinControl *Parent() const { return FParent; }
    virtual void SetParent(TWinControl *parent);
    // The form this control sits on (walking parents); null when none.
    TCustomForm *GetParentForm() const;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect &r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual TRect ClientRect() const { return TRect(0, 0, FWidth, FHeight); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientWidth(int v);
    virtual void SetClientHeight(int v);
    TPoint ClientToScreen(const TPoint &p) const;
    TPoint ScreenToClient(const TPoint &p) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    // ---- state
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and on every parent up to a shown window.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // ---- look
    TFont *Font() { return &FFont; }
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont &font) { FFont.Assign(font); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    QString Caption() const { return Text(); }
    void SetCaption(const QString &caption) { SetText(caption); }
    QString Text() const { return GetText(); }
    void SetText(const QString &text);

    QString Hint() const { return FHint; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    TPopupMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu *menu);
    // The context number the application's help is asked with (0: none).
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // ---- action: the control follows the action it is given (ActionChange)
    TAction *Action() const;
    void SetAction(TAction *action);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle style);

    // ---- painting
    // Paint soon. A control that paints into a child of its widget (a scroll
    // area's viewport) asks that child too.
    virtual void Invalidate();
    virtual void Repaint(); // paint now (when showing)
    void Update();      // paint what is pending now
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    // ---- mouse
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    void SetName(const QString &name) override;

    // ---- events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    // Runs the control's dispatch for a Qt event inside the exception guard.
    // Called by the widget bridge.
    bool DeliverNativeEvent(QEvent *event);

protected:
    // `bridge` is the control's widget (a TWidgetBridge); the control owns it.
    TControl(TComponent *owner, TControlBridge *bridge);

    // The text as stored: by default a field; native controls keep it in the widget.
    virtual QString GetText() const { return FText; }
    virtual void SetTextBuf(const QString &text);

    // Dynamic methods, called by the message handlers.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos);
    virtual void Resize();
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    virtual void TextChanged();
    // The action changed, or was just given to the control (CheckDefaults:
    // only values still at their defaults follow it). The base takes the
    // action's caption.
    virtual void ActionChange(TObject *sender, bool checkDefaults);

    // Translates a Qt event into messages. Returns what QWidget::event would.
    // Subclasses with more native events (a scroll area's viewport...) extend it.
    virtual bool HandleNativeEvent(QEvent *event);
    // Runs `message` with `event` as its native default: DefaultHandler(message)
    // gives `event` to the widget class (once), unless the handler changed the
    // message's parameters, in which case the default is made from the message.
    LRESULT PerformNative(TMessage &message, QEvent *event);
    // The Qt event a message being dispatched came from (null when it came from
    // code); the caller takes over its native handling.
    QEvent *TakeNativeEvent(TMessage &message);
    // DefaultHandler of a message that came from code, not from a Qt event:
    // builds the Qt event (keys, mouse, text, clipboard) and hands it to the widget.
    virtual void SynthesizeDefault(TMessage &message);
    // Native clipboard work for WM_CUT/COPY/PASTE/CLEAR/UNDO (edits override).
    virtual void NativeClipboard(UINT msg) {}
    // Fills the client area with Color before Paint (WM_ERASEBKGND default).
    virtual void EraseBackground(TCanvas &canvas);
    // Paints through the control canvas (TCustomControl, TGraphicControl).
    void PaintWithCanvas(QEvent *paintEvent, const std::function<void()> &paint);
    TCanvas *ControlCanvas();

    // The palette role Color is shown with (Window for painted controls).
    virtual int ColorRole() const;
    void ApplyColor();
    void ApplyFont();
    virtual void ApplyBounds();
    virtual void ApplyVisible();

    // Called by TWinControl when the parent's font / colour changes.
    void ParentFontChanged();
    void ParentColorChanged();

    void Notification(TComponent *component, TOperation operation) override;

    TControlStyle FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    bool FDestroyingControl = false;

private:
    friend class TWinControl;
    friend class TCustomForm;
    friend class TControlActionLink;
    friend bool DeliverToControl(TControl *, QEvent *);
    struct TNativeFrame
    {
        TMessage *Message;
        QEvent *Event;
        TMessage Original;
        bool Done;
    };
    class TPostedMessageEvent;

    bool HandleMouseEvent(QMouseEvent *event);
    void MouseMessage(UINT msg, QMouseEvent *event);
    void HandleMouseMessage(TMessage &m);
    void HandleTimerEvent(QEvent *event);
    void DeliverPosted(const TMessage &message);
    void FireMouseDown(TMouseButton button, WPARAM keys, LPARAM pos, bool dbl);
    void UpdateHint();

    QPointer<QWidget> FWidget;
    TControlBridge *FBridge = nullptr;
    TWinControl *FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TFont FFont;
    bool FParentFont = true;
    bool FApplyingParentFont = false;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    QString FText;
    QString FHint;
    bool FShowHint = false;
    TCursor FCursor = crDefault;
    TPopupMenu *FPopupMenu = nullptr;
    int FHelpContext = 0;
    std::unique_ptr<TActionLink> FActionLink;
    std::unique_ptr<TCanvas> FCanvas;
    std::vector<TNativeFrame> FFrames;
    std::map<int, UINT_PTR> FTimers; // Qt timer id -> control timer id
    bool FClicked = false;                 // a left press started inside
    bool FPendingDouble = false;           // a second press held back for its double click
    bool FPaintFailureReported = false;    // set from a failed paint until one succeeds
    TMessage FPendingPress;
    qint64 FLastPressTime = -1;
    QPoint FLastPressPos;
    Qt::MouseButton FLastPressButton = Qt::NoButton;
};

// A control without a window of its own in the classic model: here a light
// child widget that never takes the focus and paints nothing but what Paint
// draws, so the parent shows through wherever it does not paint.
class TGraphicControl : public TControl
{
public:
    explicit TGraphicControl(TComponent *owner);
    TCanvas *Canvas() { return ControlCanvas(); }

protected:
    TGraphicControl(TComponent *owner, TControlBridge *bridge);
    virtual void Paint() {}
    void Dispatch(TMessage &message) override;
};
