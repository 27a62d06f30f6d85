#include "platform/ui/drag_dock.h"

#include "platform/ui/control.h"
#include "platform/ui/control_widget.h"
#include "platform/ui/dock_float.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace {

// The frame's line width.
constexpr int Dock_Frame_Width = 3;

// The frame around where the dragged client would go: a window above every
// other, shaped to the frame's lines alone so the sites below stay in view,
// and taking no input, so that the window system looks through it when it
// names the window under the pointer.
class TDockFrameWindow : public QWidget
{
public:
    TDockFrameWindow()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                               | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("dock-drag-frame"));
    }

    void Place(const TRect &r)
    {
        if (r.IsEmpty()) {
            hide();
            return;
        }
        const QRect g(r.Left, r.Top, r.Width(), r.Height());
        if (g != geometry() || !isVisible()) {
            setGeometry(g);
            const QRect inner = rect().adjusted(Dock_Frame_Width, Dock_Frame_Width, -Dock_Frame_Width,
                                                -Dock_Frame_Width);
            setMask(QRegion(rect()).subtracted(QRegion(inner)));
        }
        if (!isVisible())
            show();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Black and white in a fine checker: seen on any background.
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

// Escape while a drag runs ends it in place. The source holds the keyboard,
// so the key comes to the application even where the pointer is elsewhere.
class TDockDragKeys : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
            && DockDragging()) {
            CancelDockDrag();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

struct TDockDragState
{
    TControl *Client = nullptr;
    TDockSite *Host = nullptr;
    TControl *Source = nullptr;
    TDockSite *Target = nullptr;
    TRect Rect;
    TRect Frame;
};

TDockDragState &Dock_Drag()
{
    static TDockDragState state;
    return state;
}

TDockSiteFinder &Dock_Site_Finder()
{
    static TDockSiteFinder finder;
    return finder;
}

QPointer<TDockFrameWindow> &Dock_Frame()
{
    static QPointer<TDockFrameWindow> frame;
    return frame;
}

TDockDragKeys *Dock_Drag_Keys()
{
    // Lives as long as the program: installed and removed with each drag.
    static TDockDragKeys *keys = new TDockDragKeys;
    return keys;
}

// The mouse, the keyboard and the frame go back when the drag ends.
void Stop_Dock_Drag()
{
    if (TControl *source = Dock_Drag().Source) {
        source->SetMouseCapture(false);
        QWidget *w = source->Handle();
        if (w && QWidget::keyboardGrabber() == w)
            w->releaseKeyboard();
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(Dock_Drag_Keys());
    delete Dock_Frame().data();
    Dock_Drag() = TDockDragState();
}

// The widget under a screen point, looking through the drag's frame. The
// window system already does (the frame takes no input, and Qt shoots a hole
// in a window that lets the mouse through); where it cannot (no window
// shapes), the windows are searched as the platform searches them, the frame
// left out.
QWidget *Widget_Below_Frame(const QPoint &p)
{
    QWidget *widget = QApplication::widgetAt(p);
    const QWidget *frame = Dock_Frame().data();
    if (!frame || !frame->isVisible() || !frame->geometry().contains(p) || (widget && widget->window() != frame))
        return widget;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QWindow *window = *it;
        if (window == frame->windowHandle() || !window->isVisible() || !window->geometry().contains(p))
            continue;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) {
                QWidget *child = top->childAt(top->mapFromGlobal(p));
                return child ? child : top;
            }
    }
    return nullptr;
}

} // namespace

TRect TDockSite::FloatRect(TControl *client, const TPoint &screenAt)
{
    return TFloatingDockForm::FrameFor(client, screenAt);
}

TDockSite *FindDockSiteAt(const TPoint &screen)
{
    if (const TDockSiteFinder &finder = Dock_Site_Finder())
        return finder(screen);
    QWidget *widget = Widget_Below_Frame(QPoint(screen.X, screen.Y));
    // The dragged client never offers itself (nor a site inside it) as the
    // place to go: the search starts above it.
    const TControl *client = Dock_Drag().Client;
    TControl *found = widget ? FindControl(widget) : nullptr;
    for (TControl *c = found; c; c = c->Parent())
        if (c == client)
            found = c->Parent();
    for (TControl *c = found; c; c = c->Parent())
        if (auto *site = dynamic_cast<TDockSite *>(c))
            return site;
    return nullptr;
}

void SetDockSiteFinder(TDockSiteFinder finder) { Dock_Site_Finder() = std::move(finder); }

void BeginDockDrag(TControl *client, TDockSite *host, TControl *source)
{
    CancelDockDrag();
    if (!client || !host)
        return;
    TDockDragState &d = Dock_Drag();
    d.Client = client;
    d.Host = host;
    d.Source = source;
    // The pointer may leave the source's window (and the application's
    // windows) while dragging: the source keeps every move and the release,
    // and every key, so that Escape reaches the drag wherever the pointer is.
    if (source) {
        source->SetMouseCapture(true);
        if (QWidget *w = source->Handle())
            w->grabKeyboard();
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(Dock_Drag_Keys());
}

void DockDragMove(const TPoint &screen)
{
    TDockDragState &d = Dock_Drag();
    if (!d.Client)
        return;
    d.Target = nullptr;
    d.Rect = TRect();
    TRect rect;
    if (TDockSite *site = FindDockSiteAt(screen); site && site->DockOver(d.Client, rect)) {
        d.Target = site;
        d.Rect = rect;
    }
    d.Frame = d.Target ? d.Rect : d.Host->FloatRect(d.Client, screen);
    if (!Dock_Frame())
        Dock_Frame() = new TDockFrameWindow;
    Dock_Frame()->Place(d.Frame);
}

bool EndDockDrag(const TPoint &screen)
{
    DockDragMove(screen);
    const TDockDragState d = Dock_Drag();
    Stop_Dock_Drag();
    if (!d.Client || d.Target == d.Host)
        return false;
    d.Host->DockRelease(d.Client, d.Target, screen);
    return true;
}

void CancelDockDrag() { Stop_Dock_Drag(); }

bool DockDragging() { return Dock_Drag().Client != nullptr; }
TControl *DockDragClient() { return Dock_Drag().Client; }
TControl *DockDragSource() { return Dock_Drag().Source; }
TDockSite *DockDragTarget() { return Dock_Drag().Target; }
TRect DockDragRect() { return Dock_Drag().Rect; }
TRect DockDragFrame() { return Dock_Drag().Frame; }
QWidget *DockDragFrameWindow() { return Dock_Frame().data(); }
