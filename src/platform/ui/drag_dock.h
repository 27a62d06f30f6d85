#pragma once

// Dragging a docked control from one dock site to another, or out into a
// floating window of its own.
//
// The control that holds a docked client starts the drag (BeginDockDrag)
// once the pointer has moved far enough with the button down, and feeds the
// pointer to it (DockDragMove, in screen coordinates) until the button comes
// up (EndDockDrag). While the pointer moves, the dock site under it is asked
// where the client would go; that rectangle is what the drag offers. On the
// release the client docks into that site, or, over no site, leaves its host
// and floats with its top-left corner at the release point. Released over
// the host it came from, the client stays where it is.

#include "platform/gfx/types.h"

#include <functional>

class TControl;

// A control that takes docked clients.
class TDockSite
{
public:
    virtual ~TDockSite() = default;
    // Whether the client may dock here just now; when it may, `dockRect` is
    // where it would go, in screen coordinates.
    virtual bool DockOver(TControl *client, TRect &dockRect) = 0;
    // The client, no longer held by any site, docks here.
    virtual void DockDrop(TControl *client) = 0;
    // The client leaves this site: for another site (floating false: the
    // client is handed on right away) or into a floating window whose
    // top-left corner is `screenAt`.
    virtual void DockRelease(TControl *client, bool floating, const TPoint &screenAt) = 0;
};

// The dock site that the control under a screen point belongs to: the
// nearest enclosing control that is a dock site, none when there is none.
// Replaceable so that a site can be named where no window system answers.
using TDockSiteFinder = std::function<TDockSite *(const TPoint &screen)>;
TDockSite *FindDockSiteAt(const TPoint &screen);
void SetDockSiteFinder(TDockSiteFinder finder);   // empty: back to the window system

// The drag of `client` out of `host`. `source` is the control whose window
// tracks the pointer; it holds the mouse until the drag ends. A drag that is
// running already ends first, without a drop.
void BeginDockDrag(TControl *client, TDockSite *host, TControl *source);
// The pointer at a screen point: the site under it offers its rectangle.
void DockDragMove(const TPoint &screen);
// The button came up at a screen point: dock or float. Answers whether the
// client changed its place.
bool EndDockDrag(const TPoint &screen);
// Ends the drag, the client staying where it is.
void CancelDockDrag();

bool DockDragging();
TControl *DockDragClient();
TControl *DockDragSource();
// The site the pointer is over (the host too), none over no site, and the
// rectangle it offers; without a site the rectangle is empty.
TDockSite *DockDragTarget();
TRect DockDragRect();
