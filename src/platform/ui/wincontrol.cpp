/*
 * Gives a control its children, tab order, focus, alignment and keyboard handling. FControls lists
 * all children and FTabList those that are window controls themselves; InsertControl and
 * RemoveControl change both together. A native key event enters at HandleNativeEvent, which turns
 * it into a CN_ message for the parents and the form and then, if none of them claims it, a WM_
 * message for the control's own handlers and the widget. In these messages a non-zero Result means
 * that the key is used up. Alignment cuts the client area down side by side and is held off while
 * it already runs or the control is being destroyed.
 */
#include "platform/ui/wincontrol.h"

#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/form.h"
#include "platform/ui/keys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

// ---- construction -------------------------------------------------------------------

TWinControl::TWinControl(TComponent *owner) : TWinControl(owner, new TWidgetBridge<QWidget>()) {}

TWinControl::TWinControl(TComponent *owner, TControlBridge *bridge) : TControl(owner, bridge)
{
    FControlStyle << csAcceptsControls;
}

TWinControl::~TWinControl()
{
    // Set before any child goes: Realign then does nothing, and RemoveControl leaves the widgets
    // where they are.
    FDestroyingControl = true;
    // Children go with their parent, whoever owns them; the owner's list
    // forgets them as they are destroyed.
    FDestroyingChildren = true;
    // The list is read afresh on every turn, since destroying one child may take others out of it.
    while (!FControls.empty()) {
        TControl *child = FControls.back();
        delete child;
        if (!FControls.empty() && FControls.back() == child)
            FControls.pop_back(); // defensive: a child that did not unlink itself
    }
}

TControl *TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw EListError::OutOfBounds(index);
    return FControls[size_t(index)];
}

bool TWinControl::ContainsControl(const TControl *control) const
{
    // A control contains itself by this test; null is contained nowhere.
    for (const TControl *c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl *control)
{
    FControls.push_back(control);
    // The parent is set before the widget is attached, so code reached from there already finds
    // it. The new child comes last in the tab order.
    control->FParent = this;
    if (auto *win = dynamic_cast<TWinControl *>(control))
        FTabList.push_back(win);
    InsertChildWidget(control);
}

void TWinControl::RemoveControl(TControl *control)
{
    RemoveChildWidget(control);
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
    FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
    control->FParent = nullptr;
    if (QWidget *w = control->Handle()) {
        // Hidden first, because a widget without a parent is a window of its own. While either
        // side is being destroyed, its widget is left alone.
        if (!FDestroyingChildren && !control->FDestroyingControl) {
            w->hide();
            w->setParent(nullptr);
        }
    }
    // Only an aligned child leaves a gap that its siblings have to fill.
    if (!FDestroyingChildren && !FDestroyingControl && control->Align() != alNone)
        Realign();
}

void TWinControl::ReapplyChildBounds()
{
    for (TControl *c : FControls)
        c->ApplyBounds();
}

void TWinControl::InsertChildWidget(TControl *child)
{
    QWidget *w = child->Handle();
    QWidget *client = ClientWidget();
    if (w && client)
        w->setParent(client);
}

// ---- focus -----------------------------------------------------------------------------

bool TWinControl::CanFocus() const
{
    TCustomForm *form = GetParentForm();
    if (!form)
        return false;
    // Every step up to the form must be visible and enabled: an enabled button on a disabled panel
    // cannot take the focus. The form itself is tested only for Enabled, so a control can be
    // chosen before its form is shown.
    for (const TControl *c = this; c && c != form; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled())
            return false;
        // A page behind another one keeps Visible, as every page does, but
        // shows nothing: a control on it would take the keyboard unseen.
        if (const auto *sheet = dynamic_cast<const TTabSheet *>(c))
            if (const TPageControl *pages = sheet->PageControl(); pages && pages->ActivePage() != sheet)
                return false;
    }
    return form->Enabled();
}

bool TWinControl::Focused() const
{
    const QWidget *w = Handle();
    return w && QApplication::focusWidget() && FindControl(QApplication::focusWidget()) == this;
}

void TWinControl::SetFocus()
{
    TCustomForm *form = GetParentForm();
    // CanFocus is false without a form, so past this test form is not null.
    if (!CanFocus())
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    form->FocusControl(this, Qt::OtherFocusReason);
}

int TWinControl::TabOrder() const
{
    const TWinControl *p = Parent();
    if (!p)
        return -1;
    // The place counts window controls only; siblings of other kinds are not in FTabList.
    auto it = std::find(p->FTabList.begin(), p->FTabList.end(), this);
    return it == p->FTabList.end() ? -1 : int(it - p->FTabList.begin());
}

void TWinControl::SetTabOrder(int order)
{
    TWinControl *p = Parent();
    if (!p)
        return;
    auto &list = p->FTabList;
    // The control leaves the list before the clamp, so order is its place among the others. In A,
    // B, C, giving B order 9 leaves A, C, clamps to 2 and ends as A, C, B; a negative order puts
    // it first.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    order = std::clamp(order, 0, int(list.size()));
    list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl *> &list) const
{
    // Each control comes just before its own children: a panel P holding E1 and E2, followed by a
    // button B, gives P, E1, E2, B. The list is added to, not cleared.
    for (TWinControl *c : FTabList) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl *TWinControl::FindNextControl(TWinControl *current, bool goForward, bool checkTabStop,
                                          bool checkParent) const
{
    std::vector<TWinControl *> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int n = int(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[size_t(i)] == current)
            start = i;
    // For an unknown or null current, start is set so that the first step lands on the right end.
    // With four controls, forward starts at 3 and steps to 0; backward starts at 0 and steps to 3.
    if (start < 0)
        start = goForward ? n - 1 : 0;
    int i = start;
    // At most one full round. Coming back to current ends it, so null is returned when no other
    // control qualifies.
    for (int step = 0; step < n; ++step) {
        i = goForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl *c = list[size_t(i)];
        if (c == current)
            break;
        if ((!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl *current, bool goForward, bool checkTabStop)
{
    // When tab stops are ignored, the search keeps to direct children; when they count, it also
    // goes into nested controls.
    TWinControl *next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (!next)
        return;
    if (TCustomForm *form = next->GetParentForm())
        form->FocusControl(next, goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TWinControl::Broadcast(TMessage &message)
{
    // Copy: a handler may add or remove controls.
    const std::vector<TControl *> children = FControls;
    for (TControl *c : children) {
        // A child that an earlier handler removed or destroyed is only compared by address here,
        // never called.
        if (std::find(FControls.begin(), FControls.end(), c) == FControls.end())
            continue;
        c->WindowProc(message);
        // The first child that answers ends the round; its siblings do not get the message.
        if (message.Result != 0)
            return;
    }
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

// ---- alignment -------------------------------------------------------------------------

void TWinControl::EnableAlign()
{
    // Holds are counted: with two in force, the first call only lowers the count to 1 and the
    // second realigns. A call with no hold in force does nothing.
    if (FAlignDisabled > 0 && --FAlignDisabled == 0)
        Realign();
}

void TWinControl::Realign()
{
    // FAligning turns away calls that come back here while children are being placed; the last two
    // flags keep a dying control from moving its children.
    if (FAlignDisabled > 0 || FAligning || FDestroyingChildren || FDestroyingControl)
        return;
    FAligning = true;
    try {
        TRect r = ClientRect();
        AdjustClientRect(r);
        AlignControls(r);
    } catch (...) {
        // Without this reset, one exception would leave every later Realign returning at once.
        FAligning = false;
        throw;
    }
    FAligning = false;
}

void TWinControl::AlignControls(TRect &r)
{
    // The order decides who gets the corners. In a 200 by 100 area, a top control 20 high takes
    // the full width, a left one 50 wide then gets the height from 20 to 100, and alClient is left
    // with 150 by 80.
    const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign align : order) {
        std::vector<TControl *> list;
        for (TControl *c : FControls)
            if (c->Align() == align && c->Visible())
                list.push_back(c);
        // Controls of one side keep the order of their current positions.
        auto key = [align](const TControl *c) {
            // Smaller keys are placed first, so the far sides are negated: of two bottom controls
            // ending at 100 and 80, keys -100 and -80 put the one at 100 outermost.
            switch (align) {
            case alTop: return c->Top();
            case alBottom: return -(c->Top() + c->Height());
            case alLeft: return c->Left();
            case alRight: return -(c->Left() + c->Width());
            default: return 0;
            }
        };
        // Stable, so controls at the same position, and all those of alClient, stay in the order
        // they were inserted.
        std::stable_sort(list.begin(), list.end(),
                         [&](const TControl *a, const TControl *b) { return key(a) < key(b); });
        for (TControl *c : list) {
            // Read before SetBounds, so r shrinks by the size the control had, whatever SetBounds
            // makes of it.
            const int w = c->Width();
            const int h = c->Height();
            switch (align) {
            case alTop:
                c->SetBounds(r.Left, r.Top, r.Width(), h);
                r.Top += h;
                break;
            case alBottom:
                c->SetBounds(r.Left, r.Bottom - h, r.Width(), h);
                r.Bottom -= h;
                break;
            case alLeft:
                c->SetBounds(r.Left, r.Top, w, r.Height());
                r.Left += w;
                break;
            case alRight:
                c->SetBounds(r.Right - w, r.Top, w, r.Height());
                r.Right -= w;
                break;
            case alClient:
                // The rest is not used up: several alClient controls get the same rectangle and
                // lie over each other.
                c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
                break;
            default:
                break;
            }
            // A control larger than the space left would turn the rectangle inside out. With 30
            // left, a top control 50 high moves Top 20 past Bottom; Bottom follows, and later
            // controls get a height of 0.
            if (r.Bottom < r.Top)
                r.Bottom = r.Top;
            if (r.Right < r.Left)
                r.Right = r.Left;
        }
    }
}

void TWinControl::Resize()
{
    // Children are placed before the inherited step, so whatever it calls finds them in their new
    // positions.
    Realign();
    TControl::Resize();
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
    // Unlike Broadcast, this does not stop at a non-zero Result: one child's answer must not keep
    // the change from its siblings.
    for (TControl *c : std::vector<TControl *>(FControls))
        c->WindowProc(m);
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    TMessage m{CM_PARENTCOLORCHANGED, 0, 0, 0};
    for (TControl *c : std::vector<TControl *>(FControls))
        c->WindowProc(m);
}

// ---- messages ---------------------------------------------------------------------------

void TWinControl::Dispatch(TMessage &m)
{
    // The CN_ cases decide whether parents or the form take a key; the WM_ cases hand it to this
    // control. DefaultHandler runs only when the event handlers have not used the key up.
    switch (m.Msg) {
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(m);
        return;
    case CN_CHAR:
        CNChar(m, false);
        return;
    case CN_SYSCHAR:
        CNChar(m, true);
        return;
    case CN_KEYUP:
    case CN_SYSKEYUP:
        // A key release has no dialog stage, so it always goes on to WM_KEYUP.
        m.Result = 0;
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (DoKeyDown(m))
            m.Result = 1;
        else
            DefaultHandler(m);
        return;
    case WM_CHAR:
        if (DoKeyPress(m))
            m.Result = 1;
        else
            DefaultHandler(m);
        return;
    case WM_SYSCHAR:
        // Alt+character is never typed text; the accelerator stage had its turn.
        TakeNativeEvent(m);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (DoKeyUp(m))
            m.Result = 1;
        else
            DefaultHandler(m);
        return;
    case WM_SETFOCUS: {
        // The default handling comes first, so the widget has dealt with its focus event before
        // the form reacts to the change.
        DefaultHandler(m);
        if (TCustomForm *form = GetParentForm())
            form->FocusControlChanged(this);
        return;
    }
    case WM_KILLFOCUS:
        DefaultHandler(m);
        return;
    case CM_CHILDKEY:
        // Climbs parent by parent until a class on the way answers it; at the top Result stays as
        // it came.
        if (Parent())
            Parent()->WindowProc(m);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        Broadcast(m);
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_FOCUSCHANGED:
        Broadcast(m);
        // A notice has no answer. Zero also lets a Broadcast further up go on to this control's
        // siblings.
        m.Result = 0;
        return;
    case WM_GETDLGCODE:
        // No keys are claimed by default, so the form is asked first about Tab, arrows, Return and
        // Escape. A class that needs them overrides this answer, as TTreeView does for the arrows.
        m.Result = 0;
        return;
    case CM_WANTSPECIALKEY:
        m.Result = 0;
        return;
    default:
        TControl::Dispatch(m);
        return;
    }
}

void TWinControl::CNKeyDown(TMessage &m)
{
    // Set in advance for the early returns below, where someone else took the key; only the last
    // line lets it go on to WM_KEYDOWN.
    m.Result = 1;
    if (Perform(CM_CHILDKEY, m.WParam, reinterpret_cast<LPARAM>(this)) != 0)
        return;
    // The mask is the claim that would keep this key from the form. It stays 0 for other keys,
    // such as letters, which are then not offered as CM_DIALOGKEY at all.
    LRESULT mask = 0;
    switch (WORD(m.WParam)) {
    case VK_TAB:
        mask = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        mask = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
        mask = DLGC_WANTALLKEYS;
        break;
    default:
        break;
    }
    // The form is asked only if the control makes neither claim. Down in a TTreeView has the mask
    // DLGC_WANTARROWS, which is in its answer, so the key stays with the tree.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, m.WParam, m.LParam) == 0
        && (Perform(WM_GETDLGCODE) & mask) == 0) {
        if (TCustomForm *form = GetParentForm())
            if (form->Perform(CM_DIALOGKEY, m.WParam, m.LParam) != 0)
                return;
    }
    m.Result = 0;
}

void TWinControl::CNChar(TMessage &m, bool sys)
{
    m.Result = 1;
    // Alt with a character goes to the form even if the control wants characters, so accelerators
    // work from inside such a control.
    if (sys || (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0) {
        if (TCustomForm *form = GetParentForm())
            if (form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam) != 0)
                return;
    }
    m.Result = 0;
}

bool TWinControl::DoKeyDown(TMessage &m)
{
    TCustomForm *form = GetParentForm();
    // The form sees the key first and shares m, so a key changed by its handler is what this
    // control then gets. Testing form != this keeps a form from passing the key to itself.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(m))
        return true;
    WORD key = WORD(m.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyDown(key, KeyDataToShiftState(m.LParam));
        // The handler gets key by reference. A changed value goes back into the message for the
        // default handling; 0 means used up and stops it.
        m.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage &m)
{
    TCustomForm *form = GetParentForm();
    // The same preview as for key down, on the character.
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(m))
        return true;
    QChar key(char16_t(m.WParam));
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(key);
        m.WParam = key.unicode();
        // A handler swallows the character by setting it to null.
        if (key.isNull())
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage &m)
{
    TCustomForm *form = GetParentForm();
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(m))
        return true;
    WORD key = WORD(m.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        // As in DoKeyDown, a handler may replace the key or set it to 0 to end its handling.
        KeyUp(key, KeyDataToShiftState(m.LParam));
        m.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

void TWinControl::KeyDown(WORD &key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD &key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

// ---- the key path -------------------------------------------------------------------

void TWinControl::KeyStroke(WORD vk, LPARAM keyData, QChar ch, QKeyEvent *native)
{
    // Any handler may destroy this control. The pointer becomes null with the widget, and is
    // tested after each message before a member is used again.
    QPointer<QWidget> alive(Handle());
    const TShiftState shift = KeyDataToShiftState(keyData);
    // Ctrl+Alt is left out because AltGr arrives that way on many keyboards and types ordinary
    // characters.
    const bool sys = shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    if (vk != 0) {
        TMessage cn{sys ? CN_SYSKEYDOWN : CN_KEYDOWN, vk, keyData, 0};
        WindowProc(cn);
        // A key taken at this stage gives no WM_KEYDOWN and no character either.
        if (cn.Result != 0 || !alive)
            return;
        TMessage down{sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData, 0};
        // With a character to come, the native handling belongs to WM_CHAR.
        if (ch.isNull() && !native) {
            WindowProc(down);
        } else {
            // One native event must not be handled twice: when a character follows, null is passed
            // here and the event is kept for WM_CHAR. The result of this message is not looked at,
            // so OnKeyPress still comes after an OnKeyDown that zeroed the key.
            PerformNative(down, ch.isNull() ? static_cast<QEvent *>(native) : nullptr);
        }
        if (!alive)
            return;
    }
    if (ch.isNull())
        return;
    TMessage cc{sys ? CN_SYSCHAR : CN_CHAR, ch.unicode(), keyData, 0};
    WindowProc(cc);
    if (cc.Result != 0 || !alive)
        return;
    TMessage chm{sys ? WM_SYSCHAR : WM_CHAR, ch.unicode(), keyData, 0};
    if (native)
        PerformNative(chm, native);
    else
        WindowProc(chm);
}

void TWinControl::KeyRelease(WORD vk, LPARAM keyData, QKeyEvent *native)
{
    if (vk == 0)
        return;
    QPointer<QWidget> alive(Handle());
    const TShiftState shift = KeyDataToShiftState(keyData);
    const bool sys = shift.Contains(ssAlt) && !shift.Contains(ssCtrl);
    TMessage cn{sys ? CN_SYSKEYUP : CN_KEYUP, vk, keyData, 0};
    WindowProc(cn);
    // The release follows the same two stages as the press, with the same check that the control
    // still exists.
    if (cn.Result != 0 || !alive)
        return;
    TMessage up{sys ? WM_SYSKEYUP : WM_KEYUP, vk, keyData, 0};
    if (native)
        PerformNative(up, native);
    else
        WindowProc(up);
}

bool TWinControl::HandleNativeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        NoteInputState(ke->modifiers(), QGuiApplication::mouseButtons());
        const WORD vk = QtKeyToVK(ke->key(), ke->modifiers());
        const QChar ch = KeyEventChar(*ke);
        // Neither a key code nor a character: there is nothing to put in a message, so the widget
        // handles the event alone.
        if (vk == 0 && ch.isNull())
            return FBridge->CallDefault(event);
        // A character without a key code still passes the key-down stage, under VK_PROCESSKEY.
        KeyStroke(vk != 0 ? vk : VK_PROCESSKEY, KeyDataOf(*ke, false), ch, ke);
        // Accepted whatever the handlers did, as Qt would otherwise offer the key to the parent
        // widget too and it would be handled twice.
        event->accept();
        return true;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Auto-repeat sends release/press pairs; the classic stream has only
        // repeated downs and one final up.
        if (ke->isAutoRepeat()) {
            event->accept();
            return true;
        }
        NoteInputState(ke->modifiers(), QGuiApplication::mouseButtons());
        const WORD vk = QtKeyToVK(ke->key(), ke->modifiers());
        if (vk == 0)
            return FBridge->CallDefault(event);
        KeyRelease(vk, KeyDataOf(*ke, true), ke);
        event->accept();
        return true;
    }
    case QEvent::FocusIn:
        HandleFocusEvent(event, true);
        return true;
    case QEvent::FocusOut:
        HandleFocusEvent(event, false);
        return true;
    default:
        return TControl::HandleNativeEvent(event);
    }
}

namespace {
// The widget that lost the focus last, for the WParam of the next WM_SETFOCUS.
QPointer<QWidget> gLostFocus;
}

void TWinControl::HandleFocusEvent(QEvent *event, bool in)
{
    QWidget *self = Handle();
    if (in) {
        // Qt sends the FocusOut of the old widget before the FocusIn of the new one, so the loser
        // is known here. It is null if that widget has since been destroyed.
        QWidget *previous = gLostFocus.data();
        if (previous == self)
            previous = nullptr;
        // Used once, so that a later FocusIn with no FocusOut before it does not name an old
        // widget.
        gLostFocus = nullptr;
        TMessage m{WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0, 0};
        PerformNative(m, event);
    } else {
        gLostFocus = self;
        // Qt has already made the new widget the focus widget.
        QWidget *next = QApplication::focusWidget();
        if (next == self)
            next = nullptr;
        TMessage m{WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0, 0};
        PerformNative(m, event);
    }
}

// ---- TCustomControl --------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent *owner) : TCustomControl(owner, new TWidgetBridge<QWidget>()) {}

TCustomControl::TCustomControl(TComponent *owner, TControlBridge *bridge) : TWinControl(owner, bridge)
{
    // Painted controls take the focus only when code (or Tab) gives it to them.
    Handle()->setFocusPolicy(Qt::NoFocus);
    // Qt no longer fills the background before painting, so what is painted must cover the whole
    // area.
    Handle()->setAttribute(Qt::WA_NoSystemBackground);
}

void TCustomControl::Dispatch(TMessage &m)
{
    // Painting ends here and does not reach TWinControl; all other messages take the inherited
    // way.
    if (m.Msg == WM_PAINT) {
        PaintWithCanvas(TakeNativeEvent(m), [this] { Paint(); });
        return;
    }
    TWinControl::Dispatch(m);
}
