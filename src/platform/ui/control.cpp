/*
 * Turns Qt's events into Windows-style messages and back, so that a control's behaviour can be
 * written and intercepted as message handling. A native event enters at DeliverNativeEvent,
 * becomes a TMessage, and runs through WindowProc, WndProc and Dispatch; DefaultHandler then gives
 * the widget the original event, or one built from the message when there is none or its
 * parameters were changed. FFrames links each message under way to its event. The rest keeps the
 * control's own fields (bounds, font, colour, text, visibility) in step with the widget, storing
 * the field before touching the widget so that events coming back find the new value.
 */
#include "platform/ui/control.h"

#include "platform/ui/action.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"
#include "platform/ui/menus.h"
#include "platform/ui/wincontrol.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>

// ---- free functions -----------------------------------------------------------------

QCursor CursorOf(TCursor cursor)
{
    // A cursor registered by the program wins over the standard shape, even under the number of a
    // standard cursor.
    if (Screen->HasCursor(cursor))
        return Screen->Cursors(cursor);
    return QCursor(CursorShapeOf(cursor));
}

Qt::CursorShape CursorShapeOf(TCursor cursor)
{
    // Several numbers share one Qt shape, such as crHourGlass and crSQLWait. A number not listed
    // here, crDefault among them, gives the arrow.
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crSQLWait: return Qt::WaitCursor;
    case crNo: return Qt::ForbiddenCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

QString GetShortHint(const QString &hint)
{
    // A hint holds a short and a long text around a bar: "Open|Opens a file" gives "Open" here and
    // "Opens a file" from GetLongHint. Without a bar both return the whole hint.
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

UINT RegisterWindowMessage(const QString &name)
{
    static QHash<QString, UINT> table;
    const QString key = name.toUpper(); // names are matched without case
    auto it = table.find(key);
    if (it != table.end())
        return *it;
    // The id is derived from the table's size: the first name gets WM_REGISTERED_FIRST, the second
    // the number after it. This stays unique because entries are not removed.
    const UINT id = WM_REGISTERED_FIRST + UINT(table.size());
    table.insert(key, id);
    return id;
}

TControl *FindControl(const QWidget *widget)
{
    // Climbs from an inner widget, such as the tab bar inside a page control, to the nearest
    // control. A bridge whose control is being destroyed has a null Control and is passed over.
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *bridge = dynamic_cast<TControlBridge *>(w))
            if (bridge->Control())
                return bridge->Control();
    }
    return nullptr;
}

// Unlike FindControl this looks at the handle itself and not at its parents, so a message does not
// end up at an enclosing control.
static TControl *ControlOfHandle(HWND handle)
{
    auto *bridge = dynamic_cast<TControlBridge *>(handle);
    return bridge ? bridge->Control() : nullptr;
}

// Runs the handlers before it returns. A handle that belongs to no control yields 0, which a
// handler may return as well.
LRESULT SendMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TControl *c = ControlOfHandle(handle);
    return c ? c->Perform(msg, wParam, lParam) : 0;
}

// The result says only that a control was found to post to, not that the message was handled.
bool PostMessage(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TControl *c = ControlOfHandle(handle);
    if (!c)
        return false;
    c->PostMessage(msg, wParam, lParam);
    return true;
}

bool DeliverToControl(TControl *control, QEvent *event) { return control->DeliverNativeEvent(event); }

// ---- posted messages ------------------------------------------------------------------

class TControl::TPostedMessageEvent : public QEvent
{
public:
    // Keeps a copy of the message. A pointer passed in WParam or LParam is copied as a number, so
    // what it points to must live until delivery.
    explicit TPostedMessageEvent(const TMessage &m) : QEvent(EventType()), Message(m) {}
    static QEvent::Type EventType()
    {
        // Qt hands out a new number at each registration; the static makes posting and receiving
        // agree on one.
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    TMessage Message;
};

// A press held back as the possible start of a double click is delivered by
// this queued event when no double click followed it at once.
static QEvent::Type FlushPressEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// ---- construction -------------------------------------------------------------------

TControl::TControl(TComponent *owner, TControlBridge *bridge) : TComponent(owner), FBridge(bridge)
{
    // WindowProc is the replaceable entry to message handling. Code may save it and put its own
    // function in front, as TPageControl does for Ctrl+Tab; the default leads to WndProc.
    WindowProc = [this](TMessage &m) { WndProc(m); };
    FWidget = bridge->Widget();
    bridge->FControl = this;
    // Moves arrive without a button held too, as the classic stream has them.
    FWidget->setMouseTracking(true);
    // The first font goes straight to the widget and not through FontChanged, which would count it
    // as the control's own and switch ParentFont off.
    FFont.OnChange = [this] { FontChanged(); };
    FWidget->setFont(FFont.ToQFont());
}

TControl::~TControl()
{
    // The order matters: the form is told while the parent chain still leads to it, and only then
    // does the control leave its parent.
    FDestroyingControl = true;
    if (TCustomForm *form = GetParentForm())
        form->ControlDestroying(this);
    if (FParent)
        FParent->RemoveControl(this);
    FFont.OnChange = nullptr;
    // The bridge is part of the widget, so it may be touched only while the widget exists. Cutting
    // its link keeps events raised by the deletion below from reaching a half-destroyed control.
    if (FWidget && FBridge)
        FBridge->FControl = nullptr;
    FFrames.clear();
    // FWidget turns null by itself when Qt has deleted the widget earlier, and deleting null does
    // nothing.
    delete FWidget.data();
}

// ---- messages -------------------------------------------------------------------------

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages sent this way have no frame and so no native event; if they get to DefaultHandler,
    // it falls through to SynthesizeDefault.
    TMessage m{msg, wParam, lParam, 0};
    WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage &message)
{
    Dispatch(message);
}

// Routes a message to the method for it. What is not known here goes to DefaultHandler, so a
// derived Dispatch should pass on what it does not treat itself.
void TControl::Dispatch(TMessage &m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
        HandleMouseMessage(m);
        return;
    case WM_MOUSEWHEEL: {
        // The wheel position is in screen coordinates, while the other mouse messages carry client
        // coordinates.
        const TPoint pos(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        if (DoMouseWheel(KeyDataToShiftState(0), GET_WHEEL_DELTA_WPARAM(m.WParam), pos))
            m.Result = 1;
        else
            DefaultHandler(m);
        return;
    }
    case WM_SIZE:
        // The widget handles its new size first, so OnResize sees the inner layout already
        // adjusted.
        DefaultHandler(m);
        Resize();
        return;
    case CM_MOUSEENTER:
        // The events fire only when LParam is 0, as it is for the widget's own Enter and Leave.
        if (OnMouseEnter && m.LParam == 0)
            OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave && m.LParam == 0)
            OnMouseLeave(this);
        return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED:
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        return;
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        return;
    default:
        DefaultHandler(m);
        return;
    }
}

// Gives a message its native treatment, at most once for each native event. The frame is found by
// the message's address, so a handler has to pass on the same TMessage object and not a copy.
void TControl::DefaultHandler(TMessage &m)
{
    for (auto it = FFrames.rbegin(); it != FFrames.rend(); ++it) {
        if (it->Message != &m)
            continue;
        if (it->Done)
            return;
        // Marked before the call, so that a handler reached again from inside the native treatment
        // cannot run it twice.
        it->Done = true;
        if (!it->Event)
            return; // this message's native work happens elsewhere (or nowhere)
        const TMessage &o = it->Original;
        // An unchanged message gets the real Qt event. If a handler altered WM_LBUTTONDOWN's
        // LParam, say, the loop is left and a new mouse event is built for the changed position.
        if (m.WParam == o.WParam && m.LParam == o.LParam) {
            if (FBridge)
                m.Result = FBridge->CallDefault(it->Event) ? 1 : 0;
            return;
        }
        break; // parameters changed: build the native event from the message
    }
    SynthesizeDefault(m);
}

// Hands the native event to code that treats it itself, such as painting, and marks it done so
// that a later DefaultHandler does not treat it again. Null means that the message did not come
// from a Qt event.
QEvent *TControl::TakeNativeEvent(TMessage &message)
{
    for (auto it = FFrames.rbegin(); it != FFrames.rend(); ++it)
        if (it->Message == &message) {
            it->Done = true;
            return it->Event;
        }
    return nullptr;
}

LRESULT TControl::PerformNative(TMessage &message, QEvent *event)
{
    // The frame keeps the message's address to find it again and a copy to detect changed
    // parameters. Frames stack up because a handler may cause further events on the same control.
    FFrames.push_back(TNativeFrame{&message, event, message, false});
    const size_t depth = FFrames.size();
    try {
        WindowProc(message);
    } catch (...) {
        // Drops this frame and whatever was left above it. The size is tested first because the
        // stack may have been cut shorter in the meantime.
        if (FFrames.size() >= depth)
            FFrames.resize(depth - 1);
        throw;
    }
    if (FFrames.size() >= depth)
        FFrames.resize(depth - 1);
    return message.Result;
}

// Builds the native action from the message's numbers alone, for messages sent by code or changed
// by a handler. Messages it does not know are ignored.
void TControl::SynthesizeDefault(TMessage &m)
{
    QWidget *w = Handle();
    if (!w || !FBridge)
        return;
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool up = m.Msg == WM_KEYUP || m.Msg == WM_SYSKEYUP;
        const WORD vk = WORD(m.WParam);
        Qt::KeyboardModifiers mods = ModifiersOf(KeyDataToShiftState(m.LParam));
        // Digits and operators of the keypad share their Qt key codes with the main keys; this
        // modifier tells them apart.
        if (m.LParam & KF_KEYPAD_BIT)
            mods |= Qt::KeypadModifier;
        // Keys that type a character get their native handling with WM_CHAR.
        if (!CharForVK(vk, KeyDataToShiftState(m.LParam)).isNull() && !up)
            return;
        QKeyEvent e(up ? QEvent::KeyRelease : QEvent::KeyPress, VKToQtKey(vk), mods);
        m.Result = FBridge->CallDefault(&e) ? 0 : 1;
        return;
    }
    case WM_CHAR: {
        const QChar ch(char16_t(m.WParam));
        if (ch.isNull())
            return;
        int key = Qt::Key_unknown;
        switch (ch.unicode()) {
        case 8: key = Qt::Key_Backspace; break;
        case 9: key = Qt::Key_Tab; break;
        case 13: key = Qt::Key_Return; break;
        case 27: key = Qt::Key_Escape; break;
        default:
            // Code 3, for example, becomes Key_A + 2, which is Key_C, with the Ctrl modifier: the
            // key press for Copy.
            if (ch.unicode() >= 1 && ch.unicode() <= 26) {
                // Ctrl+letter: the native side knows it by key and modifier.
                QKeyEvent e(QEvent::KeyPress, Qt::Key_A + ch.unicode() - 1, Qt::ControlModifier);
                FBridge->CallDefault(&e);
                return;
            }
            // Qt's codes for ASCII keys equal the upper-case character, so 'a' gives 0x41, Key_A.
            // Other characters have no key code here and travel in the event's text alone.
            key = ch.toUpper().unicode() < 0x80 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
            break;
        }
        // The control codes 28 to 31 are sent without text, so that no unprintable character gets
        // into an edit field.
        const QString text = ch.unicode() >= 32 || ch.unicode() == 8 || ch.unicode() == 9 || ch.unicode() == 13
                                     || ch.unicode() == 27
                                 ? QString(ch)
                                 : QString();
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        FBridge->CallDefault(&e);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE: {
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (m.Msg) {
        case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
        case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
        case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
        case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
        case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
        case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
        case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
        case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
        case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
        default: break;
        }
        // The buttons held come from the MK_ flags, while the button that caused the event comes
        // from the message number. A move has no causing button.
        Qt::MouseButtons buttons;
        if (m.WParam & MK_LBUTTON)
            buttons |= Qt::LeftButton;
        if (m.WParam & MK_RBUTTON)
            buttons |= Qt::RightButton;
        if (m.WParam & MK_MBUTTON)
            buttons |= Qt::MiddleButton;
        Qt::KeyboardModifiers mods;
        if (m.WParam & MK_SHIFT)
            mods |= Qt::ShiftModifier;
        if (m.WParam & MK_CONTROL)
            mods |= Qt::ControlModifier;
        // The message holds client coordinates only; the global position is computed from where
        // the widget is now.
        const QPointF local(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, mods);
        FBridge->CallDefault(&e);
        return;
    }
    case WM_SETTEXT:
        // LParam points to a QString here, not to a character array as on Windows. Null leaves the
        // text as it is.
        if (m.LParam)
            SetText(*reinterpret_cast<const QString *>(m.LParam));
        m.Result = 1;
        return;
    case WM_GETTEXTLENGTH:
        m.Result = GetText().size();
        return;
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        NativeClipboard(m.Msg);
        return;
    case WM_ERASEBKGND:
        if (m.WParam) {
            // WParam carries a TCanvas pointer, as PaintWithCanvas sends it; a device context
            // handle from Windows code would not fit. Result 1 reports the background as drawn.
            EraseBackground(*reinterpret_cast<TCanvas *>(m.WParam));
            m.Result = 1;
        }
        return;
    case WM_PAINT:
        // A paint message without a paint event cannot draw. Repaint makes Qt send a real one,
        // which comes back as WM_PAINT with its event.
        Repaint();
        return;
    default:
        return;
    }
}

void TControl::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Qt owns the posted event and discards it when the widget is deleted, so a posted message
    // cannot reach a destroyed control.
    if (QWidget *w = Handle())
        QCoreApplication::postEvent(w, new TPostedMessageEvent(TMessage{msg, wParam, lParam, 0}));
}

void TControl::DeliverPosted(const TMessage &posted)
{
    const UINT msg = posted.Msg;
    // A posted key takes the same path as a typed one, with its character worked out from the key
    // code and shift state. Sending it to WindowProc alone would skip the steps around the key
    // message.
    if (auto *win = dynamic_cast<TWinControl *>(this)) {
        const TShiftState shift = KeyDataToShiftState(posted.LParam);
        switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            win->KeyStroke(WORD(posted.WParam), posted.LParam, CharForVK(WORD(posted.WParam), shift), nullptr);
            return;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            win->KeyRelease(WORD(posted.WParam), posted.LParam, nullptr);
            return;
        default:
            break;
        }
    }
    TMessage m = posted;
    WindowProc(m);
}

void TControl::SetTimer(UINT_PTR id, int ms)
{
    QWidget *w = Handle();
    if (!w)
        return;
    // A timer set again under the same id replaces the running one, so one id never ticks twice.
    KillTimer(id);
    // At least 1 ms, because Qt fires a timer of 0 on every turn of the event loop. A return of 0
    // means that no timer was started, and nothing is recorded.
    const int qtId = w->startTimer(std::max(ms, 1));
    if (qtId != 0)
        FTimers[qtId] = id;
}

bool TControl::KillTimer(UINT_PTR id)
{
    // The map goes from Qt's timer number to the control's id, which suits HandleTimerEvent;
    // looking up by id therefore needs a search.
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it) {
        if (it->second == id) {
            if (QWidget *w = Handle())
                w->killTimer(it->first);
            FTimers.erase(it);
            return true;
        }
    }
    return false;
}

bool TControl::TimerRunning(UINT_PTR id) const
{
    for (const auto &[qtId, own] : FTimers)
        if (own == id)
            return true;
    return false;
}

void TControl::HandleTimerEvent(QEvent *event)
{
    auto *te = static_cast<QTimerEvent *>(event);
    auto it = FTimers.find(te->timerId());
    // Not one of the control's timers: the widget's own, such as that of a blinking text cursor,
    // which has to get its event.
    if (it == FTimers.end()) {
        FBridge->CallDefault(event);
        return;
    }
    Perform(WM_TIMER, it->second, 0);
}

// ---- Qt events ---------------------------------------------------------------------

bool TControl::DeliverNativeEvent(QEvent *event)
{
    // The outer barrier for everything a native event sets off: exceptions stop here, since Qt's
    // event loop must not be unwound by them. An event that failed counts as handled.
    const bool paint = event->type() == QEvent::Paint;
    try {
        const bool result = HandleNativeEvent(event);
        // A paint without an error arms the report again, so a later failure is shown once more.
        if (paint)
            FPaintFailureReported = false;
        return result;
    } catch (...) {
        if (!paint) {
            Application->HandleException(this);
            return true;
        }
        // A modal error box opened inside a paint pass would run an event
        // loop in the middle of painting (and every repaint behind the box
        // would fail again). The error is reported once the paint is over,
        // and once until the control paints again without an error.
        if (!FPaintFailureReported) {
            FPaintFailureReported = true;
            Application->HandleExceptionLater(this, std::current_exception());
        }
        return true;
    }
}

// Translates each Qt event into its message and runs it with PerformNative. The result tells the
// bridge whether the event is dealt with; events without a message go to the widget's default.
bool TControl::HandleNativeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return HandleMouseEvent(static_cast<QMouseEvent *>(event));
    case QEvent::Wheel: {
        auto *we = static_cast<QWheelEvent *>(event);
        NoteInputState(we->modifiers(), we->buttons());
        const QPoint global = we->globalPosition().toPoint();
        WPARAM keys = 0;
        if (we->buttons() & Qt::LeftButton)
            keys |= MK_LBUTTON;
        if (we->buttons() & Qt::RightButton)
            keys |= MK_RBUTTON;
        if (we->buttons() & Qt::MiddleButton)
            keys |= MK_MBUTTON;
        if (we->modifiers() & Qt::ShiftModifier)
            keys |= MK_SHIFT;
        if (we->modifiers() & Qt::ControlModifier)
            keys |= MK_CONTROL;
        // Falls back to horizontal movement when there is no vertical one, so a sideways wheel
        // also arrives as WM_MOUSEWHEEL.
        const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        // WParam packs the keys in the low word and the movement in the high word. One usual notch
        // away from the user with Ctrl held gives MK_CONTROL below and 120 above.
        TMessage m{WM_MOUSEWHEEL, MAKEWPARAM(int(keys), delta), MAKELPARAM(global.x(), global.y()), 0};
        PerformNative(m, event);
        // Result 0 leaves the event as the widget's default left it; if it is not accepted, Qt
        // offers it to the parent widget.
        if (m.Result != 0)
            event->accept();
        return event->isAccepted();
    }
    case QEvent::Enter: {
        TMessage m{CM_MOUSEENTER, 0, 0, 0};
        PerformNative(m, event);
        return true;
    }
    case QEvent::Leave: {
        TMessage m{CM_MOUSELEAVE, 0, 0, 0};
        PerformNative(m, event);
        return true;
    }
    case QEvent::Paint: {
        TMessage m{WM_PAINT, 0, 0, 0};
        PerformNative(m, event);
        return true;
    }
    case QEvent::Resize: {
        QWidget *w = Handle();
        // After SetBounds the fields already hold this size and the test fails, so WM_SIZE is not
        // sent a second time.
        if (w && (w->width() != FWidth || w->height() != FHeight)) {
            // Resized from outside (a window frame): take the size over.
            FWidth = w->width();
            FHeight = w->height();
            TMessage m{WM_SIZE, 0, MAKELPARAM(FWidth, FHeight), 0};
            PerformNative(m, event);
            return true;
        }
        return FBridge->CallDefault(event);
    }
    case QEvent::Move: {
        QWidget *w = Handle();
        // Only windows take the position over. A child widget's place includes its parent's scroll
        // offset, and copying it back would corrupt Left and Top.
        if (w && w->isWindow()) {
            // Left and Top are the frame's. The widget's own idea of its
            // frame is the one it had at the window's last move: a window
            // manager that draws or changes its frame later (a busy one, or
            // a new title bar) leaves it stale; the window's is current.
            const QWindow *window = w->windowHandle();
            const QPoint frame = window ? window->framePosition() : w->pos();
            FLeft = frame.x();
            FTop = frame.y();
        }
        return FBridge->CallDefault(event);
    }
    case QEvent::Timer:
        HandleTimerEvent(event);
        return true;
    case QEvent::ContextMenu:
        if (FPopupMenu) {
            auto *ce = static_cast<QContextMenuEvent *>(event);
            // The menu learns which control it was opened for before it appears, so its handlers
            // can ask for it.
            FPopupMenu->SetPopupComponent(this);
            FPopupMenu->Popup(ce->globalPos().x(), ce->globalPos().y());
            return true;
        }
        return FBridge->CallDefault(event);
    case QEvent::ShortcutOverride:
        // Qt's own shortcuts (button mnemonics...) never pre-empt the key path:
        // accelerators are the form's CM_DIALOGCHAR.
        event->accept();
        return true;
    case QEvent::Shortcut:
        return true;
    default:
        if (event->type() == TPostedMessageEvent::EventType()) {
            DeliverPosted(static_cast<TPostedMessageEvent *>(event)->Message);
            return true;
        }
        if (event->type() == FlushPressEventType()) {
            // If a double click, move, release or further press came first, the flag is already
            // cleared and this event does nothing.
            if (FPendingDouble) {
                // Cleared before the handlers run, since they may process events and must not find
                // the same press still waiting.
                FPendingDouble = false;
                TMessage m = FPendingPress;
                WindowProc(m);
            }
            return true;
        }
        return FBridge->CallDefault(event);
    }
}

// ---- mouse ------------------------------------------------------------------------

static WPARAM MouseKeys(const QMouseEvent *e)
{
    WPARAM keys = 0;
    // Qt's buttons() holds the state after the event: a press includes its own button, a release
    // no longer does.
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (b & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// Relies on the down, up and double-click messages of a button having consecutive numbers: the
// right button with 2 gives WM_RBUTTONDOWN + 2, which is WM_RBUTTONDBLCLK. Other buttons give 0,
// and the callers then leave the event to the widget.
static UINT ButtonMessage(Qt::MouseButton button, int which /*0 down 1 up 2 dbl*/)
{
    UINT base = WM_LBUTTONDOWN;
    if (button == Qt::RightButton)
        base = WM_RBUTTONDOWN;
    else if (button == Qt::MiddleButton)
        base = WM_MBUTTONDOWN;
    else if (button != Qt::LeftButton)
        return 0;
    return base + UINT(which);
}

bool TControl::HandleMouseEvent(QMouseEvent *e)
{
    NoteInputState(e->modifiers(), e->buttons());
    const QPoint pos = e->position().toPoint();
    const LPARAM lp = MAKELPARAM(pos.x(), pos.y());
    const WPARAM keys = MouseKeys(e);
    // Delivering a held press runs handlers that may destroy the control. This pointer tells, and
    // the cases below return without touching a member when it is null.
    QPointer<QWidget> alive(Handle());

    // Windows order of a double click is down, up, dblclk, up; Qt may send a
    // second press just before its double click, so a press that could start a
    // double click waits for it and is dropped when the double click comes.
    auto flushPending = [&] {
        if (FPendingDouble) {
            FPendingDouble = false;
            TMessage m = FPendingPress;
            WindowProc(m);
        }
    };

    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        flushPending();
        if (!alive)
            return true;
        const UINT msg = ButtonMessage(e->button(), 0);
        if (!msg)
            return FBridge->CallDefault(e);
        const qint64 now = qint64(e->timestamp());
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        // Same button, soon enough and near enough. With an interval of 400 ms and a distance of
        // 5, a press 300 ms later and moved by 2 and 1 pixels (sum 3) is held back; one after 400
        // ms is not.
        const bool maybeDouble = FLastPressTime >= 0 && e->button() == FLastPressButton
                                 && now - FLastPressTime < interval
                                 && (pos - FLastPressPos).manhattanLength() <= distance;
        FLastPressTime = now;
        FLastPressPos = pos;
        FLastPressButton = e->button();
        TMessage m{msg, keys, lp, 0};
        if (maybeDouble) {
            FPendingDouble = true;
            FPendingPress = m;
            // The native press still happens now, so Qt's own state stays whole.
            FBridge->CallDefault(e);
            // Queued, so a double click that follows directly gets in before it. If none comes,
            // the event delivers the held press.
            QCoreApplication::postEvent(Handle(), new QEvent(FlushPressEventType()));
            return true;
        }
        PerformNative(m, e);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        const UINT msg = ButtonMessage(e->button(), 2);
        // Qt pairs presses across windows: the first click may have gone to a
        // window that has closed since (a dialog under the pointer), and the
        // double click then comes here with no press before it (so on the X
        // server). It is a single press here; a next quick press pairs with it.
        if (msg && !FPendingDouble) {
            // The press times are kept per control, so a first click that went to another window
            // leaves no matching entry here.
            const qint64 now = qint64(e->timestamp());
            const bool sawFirst = FLastPressTime >= 0 && FLastPressButton == e->button()
                                  && now - FLastPressTime < QGuiApplication::styleHints()->mouseDoubleClickInterval()
                                  && (pos - FLastPressPos).manhattanLength()
                                         <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
            if (!sawFirst) {
                FLastPressTime = now;
                FLastPressPos = pos;
                FLastPressButton = e->button();
                TMessage m{ButtonMessage(e->button(), 0), keys, lp, 0};
                PerformNative(m, e);
                e->accept();
                return true;
            }
        }
        // Drops the held press: the double-click message takes its place.
        FPendingDouble = false;
        if (!msg)
            return FBridge->CallDefault(e);
        FLastPressTime = -1; // a third press starts afresh
        // A control without csDoubleClicks gets the button's down message instead, two numbers
        // below the double click, so fast clicking counts as separate presses.
        TMessage m{FControlStyle.Contains(csDoubleClicks) ? msg : msg - 2, keys, lp, 0};
        PerformNative(m, e);
        e->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        flushPending();
        if (!alive)
            return true;
        const UINT msg = ButtonMessage(e->button(), 1);
        if (!msg)
            return FBridge->CallDefault(e);
        TMessage m{msg, keys, lp, 0};
        PerformNative(m, e);
        e->accept();
        return true;
    }
    case QEvent::MouseMove: {
        flushPending();
        if (!alive)
            return true;
        TMessage m{WM_MOUSEMOVE, keys, lp, 0};
        PerformNative(m, e);
        // Accepted, because Qt would otherwise hand the event to the parent widget and the parent
        // control would see the same move.
        e->accept();
        return true;
    }
    default:
        return FBridge->CallDefault(e);
    }
}

// Unpacks a mouse message into button, shift state and position and calls the event methods. The
// widget's native handling comes first, so handlers see its result, such as a moved text cursor.
void TControl::HandleMouseMessage(TMessage &m)
{
    const int x = GET_X_LPARAM(m.LParam);
    const int y = GET_Y_LPARAM(m.LParam);
    TShiftState shift;
    if (m.WParam & MK_SHIFT)
        shift << ssShift;
    if (m.WParam & MK_CONTROL)
        shift << ssCtrl;
    if (m.WParam & MK_LBUTTON)
        shift << ssLeft;
    if (m.WParam & MK_RBUTTON)
        shift << ssRight;
    if (m.WParam & MK_MBUTTON)
        shift << ssMiddle;
    // The message's flags have no bit for Alt, so its state is asked for separately; a negative
    // value means that the key is down.
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;

    QPointer<QWidget> alive(Handle());
    DefaultHandler(m);
    // The native handling may have run code that destroyed the control; no member may be used
    // after that.
    if (!alive)
        return;

    switch (m.Msg) {
    case WM_LBUTTONDOWN:
        // A click needs the press and the release on the same control. The press is noted here,
        // and WM_LBUTTONUP completes it.
        if (FControlStyle.Contains(csClickEvents))
            FClicked = true;
        // The pressed button is added explicitly, so it is in the shift state even when a sent
        // message lacks the MK_ flag.
        MouseDown(mbLeft, shift + ssLeft, x, y);
        return;
    case WM_RBUTTONDOWN:
        MouseDown(mbRight, shift + ssRight, x, y);
        return;
    case WM_MBUTTONDOWN:
        MouseDown(mbMiddle, shift + ssMiddle, x, y);
        return;
    case WM_LBUTTONDBLCLK:
        // FClicked is not set here, so the release after a double click brings no further Click:
        // the sequence is Click, then DblClick.
        if (FControlStyle.Contains(csClickEvents))
            DblClick();
        if (alive)
            MouseDown(mbLeft, shift + ssLeft + ssDouble, x, y);
        return;
    case WM_RBUTTONDBLCLK:
        MouseDown(mbRight, shift + ssRight + ssDouble, x, y);
        return;
    case WM_MBUTTONDBLCLK:
        MouseDown(mbMiddle, shift + ssMiddle + ssDouble, x, y);
        return;
    case WM_LBUTTONUP:
        if (FClicked) {
            // Cleared before Click, because a handler that opens a dialog runs an event loop, and
            // another release must not click again.
            FClicked = false;
            // Letting go outside the client area cancels the click; MouseUp still follows.
            if (ClientRect().Contains(TPoint(x, y)))
                Click();
        }
        // Click runs before MouseUp and its handler may destroy the control.
        if (alive)
            MouseUp(mbLeft, shift, x, y);
        return;
    case WM_RBUTTONUP:
        MouseUp(mbRight, shift, x, y);
        return;
    case WM_MBUTTONUP:
        MouseUp(mbMiddle, shift, x, y);
        return;
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        return;
    default:
        return;
    }
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The csNoStdEvents style silences the handlers for down, move and up; Click and DblClick do
    // not look at it.
    if (OnMouseDown && !FControlStyle.Contains(csNoStdEvents))
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove && !FControlStyle.Contains(csNoStdEvents))
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp && !FControlStyle.Contains(csNoStdEvents))
        OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, const TPoint &mousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

bool TControl::MouseCapture() const
{
    return Handle() && QWidget::mouseGrabber() == Handle();
}

void TControl::SetMouseCapture(bool value)
{
    QWidget *w = Handle();
    if (!w)
        return;
    // Releases the mouse only when this control holds it, so a grab by another widget stays in
    // place.
    if (value)
        w->grabMouse();
    else if (QWidget::mouseGrabber() == w)
        w->releaseMouse();
}

// ---- parent and geometry -------------------------------------------------------------

void TControl::SetParent(TWinControl *parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    // The control leaves its old parent before it enters the new one. FParent is not written here;
    // the code after this reads what RemoveControl and InsertControl left in it.
    if (FParent)
        FParent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
    if (FParent) {
        // Font and colour were not inherited while there was no parent, and a plain control is not
        // shown without one, so all of it is caught up on here.
        if (FParentFont)
            ParentFontChanged();
        if (FParentColor)
            ParentColorChanged();
        ApplyBounds();
        ApplyVisible();
        if (FAlign != alNone)
            FParent->Realign();
    }
}

TCustomForm *TControl::GetParentForm() const
{
    // The search starts with the control itself, so a form returns itself.
    const TControl *c = this;
    while (c) {
        if (auto *form = dynamic_cast<const TCustomForm *>(c))
            return const_cast<TCustomForm *>(form);
        c = c->FParent;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Unchanged bounds end here, without WM_SIZE and without making the parent align its controls
    // again.
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    const bool sized = width != FWidth || height != FHeight;
    // Stored before the widget is resized: HandleNativeEvent compares the widget's size with these
    // fields to recognise a change from outside.
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    ApplyBounds();
    if (sized)
        Perform(WM_SIZE, 0, MAKELPARAM(FWidth, FHeight));
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

void TControl::ApplyBounds()
{
    // The fields hold the logical place and the widget gets the scrolled one. With Top 100 and a
    // vertical scroll of 30 the widget sits at 70, and Top still reads 100.
    if (QWidget *w = Handle())
        w->setGeometry(FParent ? FParent->ChildWidgetLeft(FLeft, FWidth) : FLeft,
                       FTop - (FParent ? FParent->ChildScrollY(this) : 0), FWidth, FHeight);
}

// Keeps the difference between outer and client size. With Width 200 and a client width of 196,
// asking for 300 sets Width to 304.
void TControl::SetClientWidth(int v) { SetWidth(v + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(int v) { SetHeight(v + (FHeight - ClientHeight())); }

TPoint TControl::ClientToScreen(const TPoint &p) const
{
    const QWidget *w = Handle();
    // Without a widget there is nothing to map against, and the point comes back unchanged.
    return w ? TPoint(w->mapToGlobal(QPoint(p.X, p.Y))) : p;
}

TPoint TControl::ScreenToClient(const TPoint &p) const
{
    const QWidget *w = Handle();
    return w ? TPoint(w->mapFromGlobal(QPoint(p.X, p.Y))) : p;
}

void TControl::SetAlign(TAlign align)
{
    if (align == FAlign)
        return;
    FAlign = align;
    if (FParent)
        FParent->Realign();
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// ---- state ---------------------------------------------------------------------------

namespace {

// Window kinds a control is given on purpose; a control still waiting for its
// parent is a plain widget or window and must not pop up on its own.
bool Stands_Alone(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::ToolTip:
    case Qt::Popup:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

} // namespace

void TControl::SetVisible(bool visible)
{
    if (visible == FVisible) {
        // A window standing alone may still be unmapped while its flag says
        // visible (a control is created visible, and making it a window of its
        // own hides it): asking again maps it.
        QWidget *w = Handle();
        if (w && !w->parentWidget() && Stands_Alone(w) && w->isVisible() != visible)
            w->setVisible(visible);
        return;
    }
    // The widget is switched before VisibleChanged and the message, so code reacting to them finds
    // it in its new state.
    FVisible = visible;
    ApplyVisible();
    VisibleChanged();
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
    if (FParent && FAlign != alNone)
        FParent->Realign();
}

void TControl::ApplyVisible()
{
    QWidget *w = Handle();
    if (!w)
        return;
    // A widget without a parent would become a window of its own; controls
    // only show once they sit on a parent. A control that was made a window
    // of a kind that stands alone (a hint, a pop-up, a tool window) is shown
    // as one: such windows have no parent by design.
    if (!w->isWindow() || w->parentWidget() || Stands_Alone(w))
        w->setVisible(FVisible);
}

void TControl::VisibleChanged() {}

bool TControl::Showing() const
{
    const QWidget *w = Handle();
    return w && w->isVisible();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled)
        return;
    FEnabled = enabled;
    if (QWidget *w = Handle())
        w->setEnabled(enabled);
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
}

void TControl::EnabledChanged() {}

// ---- look ----------------------------------------------------------------------------

void TControl::FontChanged()
{
    // A font change that does not come from the parent makes the font the control's own and ends
    // the following of the parent's font.
    if (!FApplyingParentFont)
        FParentFont = false;
    ApplyFont();
    Perform(CM_FONTCHANGED);
}

void TControl::ApplyFont()
{
    if (QWidget *w = Handle()) {
        w->setFont(FFont.ToQFont());
        QPalette pal = w->palette();
        const QColor text = TColorToQColor(FFont.Color());
        // Enabled looks only: a disabled control keeps the greyed look of
        // the style, so that a locked field does not pass for an open one.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::WindowText, text);
            pal.setColor(group, QPalette::Text, text);
            pal.setColor(group, QPalette::ButtonText, text);
        }
        w->setPalette(pal);
    }
}

void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    // Assign triggers OnChange and with it FontChanged. The flag tells that this change comes from
    // the parent; it is also reset on an exception, or later changes by the program would pass for
    // inherited ones.
    FApplyingParentFont = true;
    try {
        FFont.Assign(*FParent->Font());
    } catch (...) {
        FApplyingParentFont = false;
        throw;
    }
    FApplyingParentFont = false;
    FParentFont = true;
}

void TControl::SetColor(TColor color)
{
    // Setting the colour the control already shows still goes on when it was inherited, because
    // the call also detaches the control from its parent's colour.
    if (color == FColor && !FParentColor)
        return;
    FColor = color;
    FParentColor = false;
    ColorChanged();
}

void TControl::ColorChanged()
{
    ApplyColor();
    Perform(CM_COLORCHANGED);
}

// The palette role that Color is written to, as an int. A control whose background is painted from
// another role returns that one instead.
int TControl::ColorRole() const { return QPalette::Window; }

void TControl::ApplyColor()
{
    QWidget *w = Handle();
    // These two values stand for no colour of the control's own, so the palette stays as the style
    // made it.
    if (!w || FColor == clNone || FColor == clDefault)
        return;
    QPalette pal = w->palette();
    const QPalette::ColorRole role = QPalette::ColorRole(ColorRole());
    pal.setColor(QPalette::Active, role, TColorToQColor(FColor));
    pal.setColor(QPalette::Inactive, role, TColorToQColor(FColor));
    // The window colour is also what a disabled control stands on; a
    // field's own background (Base) goes grey with the style when disabled.
    if (role != QPalette::Base)
        pal.setColor(QPalette::Disabled, role, TColorToQColor(FColor));
    w->setPalette(pal);
}

void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    if (value && FParent)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (!FParentColor || !FParent)
        return;
    // Written directly, because SetColor would clear FParentColor and the control would follow
    // only once.
    FColor = FParent->Color();
    ColorChanged();
}

void TControl::SetText(const QString &text)
{
    // The same text again causes no message and no repaint, which also ends the round when a
    // handler writes back the text it just got.
    if (GetText() == text)
        return;
    // The order is store, then hook, then message. SetTextBuf is where a derived control passes
    // the text to its widget, so both later steps can read the new text.
    SetTextBuf(text);
    TextChanged();
    Perform(CM_TEXTCHANGED);
}

void TControl::SetTextBuf(const QString &text) { FText = text; }

void TControl::TextChanged() {}

void TControl::SetName(const QString &name)
{
    // Has to be decided before the name changes. A caption still equal to the old name follows:
    // "Button1" renamed to "OkButton" shows "OkButton", while a caption "Save" stays.
    const bool setCaption = FControlStyle.Contains(csSetCaption) && GetText() == Name();
    TComponent::SetName(name);
    if (setCaption)
        SetText(name);
}

void TControl::SetHint(const QString &hint)
{
    FHint = hint;
    UpdateHint();
}

void TControl::SetShowHint(bool value)
{
    FShowHint = value;
    UpdateHint();
}

void TControl::UpdateHint()
{
    // The tooltip shows the part before the bar only. With ShowHint off an empty text is set, and
    // Qt then shows none.
    if (QWidget *w = Handle())
        w->setToolTip(FShowHint ? GetShortHint(FHint) : QString());
}

void TControl::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    FCursor = cursor;
    if (QWidget *w = Handle()) {
        // Unsetting lets the widget take its parent's cursor; setting an arrow would override it.
        if (cursor == crDefault)
            w->unsetCursor();
        else
            w->setCursor(CursorOf(cursor));
    }
    Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu *menu)
{
    // The old menu's notification is withdrawn first, as this control no longer depends on it. The
    // new menu reports its destruction to Notification, which clears the pointer.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::Notification(TComponent *component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::SetControlStyle(TControlStyle style) { FControlStyle = style; }

// ---- action ---------------------------------------------------------------------------

// A control's link to its action: the caption follows while it still equals
// the action's, and every change of the action reaches ActionChange.
class TControlActionLink : public TActionLink
{
public:
    explicit TControlActionLink(TControl *client) : FClient(client) {}
    // The caption counts as linked while the two texts are equal, so a caption the program set
    // itself is not overwritten through SetCaption. The test is only meaningful before the action
    // takes its new text.
    bool IsCaptionLinked() const override { return Action() && FClient->Caption() == Action()->Caption(); }
    bool IsCheckedLinked() const override { return false; }
    bool IsGroupIndexLinked() const override { return false; }
    void SetCaption(const QString &value) override { FClient->SetCaption(value); }
    void Change() override
    {
        if (TAction *action = Action())
            FClient->ActionChange(action, false);
    }

private:
    TControl *FClient;
};

TAction *TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TControl::SetAction(TAction *action)
{
    if (!action) {
        // Dropping the link ends the connection; the caption taken over from the action stays.
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TControlActionLink>(this);
    FActionLink->SetAction(action);
    // While the action is still loading, only an empty caption is filled, so a text already given
    // to the control is kept.
    ActionChange(action, action->HasState(csLoading));
}

void TControl::ActionChange(TObject *sender, bool checkDefaults)
{
    // With checkDefaults true the action's caption fills an empty one only; with false it replaces
    // whatever is there.
    if (auto *action = dynamic_cast<TAction *>(sender))
        if (!checkDefaults || Caption().isEmpty())
            SetCaption(action->Caption());
}

// ---- painting ------------------------------------------------------------------------

void TControl::Invalidate()
{
    // Only asks for a paint: Qt joins several requests and paints later from the event loop.
    // Repaint draws before it returns.
    if (QWidget *w = Handle())
        w->update();
}

void TControl::Repaint()
{
    if (QWidget *w = Handle())
        w->repaint();
}

void TControl::Update()
{
    // Delivers the window's waiting update request now, which paints what Invalidate had marked.
    // If nothing is waiting, nothing is drawn.
    if (QWidget *w = Handle())
        if (w->isVisible())
            QCoreApplication::sendPostedEvents(w->window(), QEvent::UpdateRequest);
}

void TControl::BringToFront()
{
    if (QWidget *w = Handle())
        w->raise();
}

void TControl::SendToBack()
{
    if (QWidget *w = Handle())
        w->lower();
}

TCanvas *TControl::ControlCanvas()
{
    // Made at the first use and then kept. It has a painter to draw with only while
    // PaintWithCanvas runs.
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>();
    return FCanvas.get();
}

void TControl::EraseBackground(TCanvas &canvas)
{
    // With clNone the control has no background of its own, and what lies beneath stays visible.
    if (FColor == clNone)
        return;
    canvas.Brush()->SetColor(FColor);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(ClientRect());
}

void TControl::PaintWithCanvas(QEvent *paintEvent, const std::function<void()> &paint)
{
    QWidget *w = Handle();
    if (!w || !paintEvent || paintEvent->type() != QEvent::Paint) {
        // A paint asked for by code outside a paint pass: let Qt schedule one now.
        Repaint();
        return;
    }
    TCanvas *canvas = ControlCanvas();
    // Qt allows a painter on a widget only during its paint event, which is why the other cases
    // were sent away above.
    QPainter painter(w);
    canvas->Attach(&painter);
    canvas->SetFont(FFont);
    canvas->Brush()->SetColor(FColor);
    // Declared after the painter and so destroyed before it: the canvas lets go of the painter
    // while that still exists, also when paint throws.
    struct TDetach
    {
        TCanvas *c;
        ~TDetach() { c->Detach(); }
    } detach{canvas};
    // Sent as a message, so a handler can draw another background or none. Left alone, it comes
    // back through SynthesizeDefault to EraseBackground with this canvas.
    if (!FControlStyle.Contains(csOpaque))
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas), 0);
    paint();
}

// ---- TGraphicControl -----------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent *owner) : TGraphicControl(owner, new TWidgetBridge<QWidget>()) {}

TGraphicControl::TGraphicControl(TComponent *owner, TControlBridge *bridge) : TControl(owner, bridge)
{
    QWidget *w = Handle();
    // The control cannot take the keyboard, and Qt does not fill its area before painting.
    w->setFocusPolicy(Qt::NoFocus);
    w->setAttribute(Qt::WA_NoSystemBackground);
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // Graphic controls draw on their parent's background: no erase.
    FControlStyle << csOpaque;
}

void TGraphicControl::Dispatch(TMessage &m)
{
    if (m.Msg == WM_PAINT) {
        // A WM_PAINT that was sent by code has no native event. PaintWithCanvas then asks for a
        // repaint, and Paint runs when the message returns with a real one.
        PaintWithCanvas(TakeNativeEvent(m), [this] { Paint(); });
        return;
    }
    TControl::Dispatch(m);
}
