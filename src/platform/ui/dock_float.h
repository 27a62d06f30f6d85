#pragma once

// The floating window an undocked client lives in: the client fills it below
// a caption of the window's own (the same with or without a window manager,
// which would otherwise own the caption and its drag). Dragging the caption
// drags the client as a docked page's tab does: let go over a dock site the
// client docks there and the window goes; let go elsewhere the window moves
// there (a frame shows where while the drag runs; Escape ends it in place).
// The caption's close box hides the window with its client in it.

#include "platform/ui/drag_dock.h"
#include "platform/ui/form.h"

class TCustomControl;

class TFloatingDockForm : public TForm, public TDockSite
{
public:
    explicit TFloatingDockForm(TComponent *owner);
    ~TFloatingDockForm() override;

    // Puts the client into a new floating window whose top-left corner is at
    // `screenAt`, shown when the client is visible.
    static TFloatingDockForm *Float(TControl *client, const TPoint &screenAt);
    // The window Float would make for the client at a screen point.
    static TRect FrameFor(const TControl *client, const TPoint &screenAt);
    static int CaptionHeight();

    TControl *Client() const { return FClient; }
    TCustomControl *CaptionBar() const { return FCaptionBar; }
    // The close box, in the caption bar's coordinates.
    TRect CloseBox() const;

    // Never a place to dock into: a floating window holds its one client.
    bool DockOver(TControl *client, TRect &dockRect) override;
    void DockDrop(TControl *client) override;
    void DockRelease(TControl *client, TDockSite *to, const TPoint &screenAt) override;
    // Dragged by the caption, the window keeps the pointer where it took the
    // caption.
    TRect FloatRect(TControl *client, const TPoint &screenAt) override;

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    friend class TFloatingDockCaption;
    void Hold(TControl *client, bool visible);
    void Begin_Caption_Drag(const TPoint &screenDown);

    TControl *FClient = nullptr;
    TCustomControl *FCaptionBar = nullptr;
    // Where the caption was taken, from the window's top-left corner.
    TPoint FGrab;
};
