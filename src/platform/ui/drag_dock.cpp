#include "platform/ui/drag_dock.h"

#include "platform/ui/control.h"
#include "platform/ui/control_widget.h"

#include <QApplication>
#include <QWidget>

namespace {

struct TDockDragState
{
    TControl *Client = nullptr;
    TDockSite *Host = nullptr;
    TControl *Source = nullptr;
    TDockSite *Target = nullptr;
    TRect Rect;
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

void Release_Dock_Grab()
{
    if (TControl *source = Dock_Drag().Source)
        source->SetMouseCapture(false);
}

} // namespace

TDockSite *FindDockSiteAt(const TPoint &screen)
{
    if (const TDockSiteFinder &finder = Dock_Site_Finder())
        return finder(screen);
    QWidget *widget = QApplication::widgetAt(QPoint(screen.X, screen.Y));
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
    // windows) while dragging: the source keeps every move and the release.
    if (source)
        source->SetMouseCapture(true);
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
}

bool EndDockDrag(const TPoint &screen)
{
    DockDragMove(screen);
    TDockDragState d = Dock_Drag();
    Release_Dock_Grab();
    Dock_Drag() = TDockDragState();
    if (!d.Client || d.Target == d.Host)
        return false;
    if (d.Target) {
        d.Host->DockRelease(d.Client, false, screen);
        d.Target->DockDrop(d.Client);
    } else {
        d.Host->DockRelease(d.Client, true, screen);
    }
    return true;
}

void CancelDockDrag()
{
    Release_Dock_Grab();
    Dock_Drag() = TDockDragState();
}

bool DockDragging() { return Dock_Drag().Client != nullptr; }
TControl *DockDragClient() { return Dock_Drag().Client; }
TControl *DockDragSource() { return Dock_Drag().Source; }
TDockSite *DockDragTarget() { return Dock_Drag().Target; }
TRect DockDragRect() { return Dock_Drag().Rect; }
