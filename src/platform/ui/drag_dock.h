#pragma once

// Dragging a docked control from one dock site to another, or out into a
// floating window of its own.
//
// The control that holds a docked client starts the drag (BeginDockDrag)
// once the pointer has moved far enough with the button down, and feeds the
// pointer to it (DockDragMove, in screen coordinates) until the button comes
// up (EndDockDrag). While the pointer moves, the dock site under it is asked
// where the client would go; that rectangle is what the drag offers, and a
// frame on the screen shows it (over no site, the frame shows where the
// client would float). On the release the client docks into that site, or,
// over no site, leaves its host and floats where it was let go. Released
// over the host it came from, the client stays where it is. Escape ends the
// drag with the client where it was: the source holds the keyboard as well
// as the mouse while the drag runs.

#include "platform/gfx/types.h"

#include <functional>

class QWidget;
class TControl;

// A control (or floating window) that takes docked clients.
class TDockSite
{
public:
    virtual ~TDockSite() = default;
    // Whether the client may dock here just now; when it may, `dockRect` is
    // where it would go, in screen coordinates.
    virtual bool DockOver(TControl *client, TRect &dockRect) = 0;
    // The client docks here, taken from wherever it is now.
    virtual void DockDrop(TControl *client) = 0;
    // The client leaves this site: for the site `to`, whose DockDrop takes it
    // straight from its place here (it never passes through having no parent:
    // a form without one is a hidden window and would arrive hidden), or,
    // without a site, into a floating window at the screen point `screenAt`
    // (where FloatRect placed it).
    virtual void DockRelease(TControl *client, TDockSite *to, const TPoint &screenAt) = 0;
    // The screen rectangle of the floating window the client would become if
    // let go at `screenAt` outside any site: by default a new floating window
    // with its top-left corner there.
    virtual TRect FloatRect(TControl *client, const TPoint &screenAt);
};

// The dock site that the control under a screen point belongs to: the
// nearest enclosing control that is a dock site, none when there is none.
// The drag's own frame is looked through. Replaceable so that a site can be
// named where no window system answers.
using TDockSiteFinder = std::function<TDockSite *(const TPoint &screen)>;
TDockSite *FindDockSiteAt(const TPoint &screen);
void SetDockSiteFinder(TDockSiteFinder finder);   // empty: back to the window system

// The drag of `client` out of `host`. `source` is the control whose window
// tracks the pointer; it holds the mouse and the keyboard until the drag
// ends. A drag that is running already ends first, without a drop.
void BeginDockDrag(TControl *client, TDockSite *host, TControl *source);
// The pointer at a screen point: the site under it offers its rectangle.
void DockDragMove(const TPoint &screen);
// The button came up at a screen point: dock or float. Answers whether the
// client changed its place.
bool EndDockDrag(const TPoint &screen);
// Ends the drag, the client staying where it is (also what Escape does).
void CancelDockDrag();

bool DockDragging();
TControl *DockDragClient();
TControl *DockDragSource();
// The site the pointer is over (the host too), none over no site, and the
// rectangle it offers; without a site the rectangle is empty.
TDockSite *DockDragTarget();
TRect DockDragRect();
// What the frame on the screen shows: the offered rectangle, or over no site
// where the client would float; and the frame's window (none while no drag
// runs). The frame takes no input.
TRect DockDragFrame();
QWidget *DockDragFrameWindow();
