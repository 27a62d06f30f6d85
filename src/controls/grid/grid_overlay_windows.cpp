/*
 * Builds the small coloured windows that lie over the grid: arrow markers and a frameless focus
 * window. An arrow takes its outline once, at construction, and uses it as the window mask;
 * painting then simply fills the client rectangle and the mask gives the shape. Both constructors
 * set up the native widget only if a handle exists, and both leave the window without a visible
 * area.
 */
#include "controls/grid/grid_overlay_windows.h"

#include "platform/gfx/canvas.h"

#include <QPolygon>
#include <QRegion>
#include <QWidget>

std::array<TPoint, 7> TArrowWindow::ArrowOutline(TArrowDirection Direction)
{
    switch (Direction) {
    case arrUp:
        return {TPoint(5, 0), TPoint(10, 5), TPoint(7, 5), TPoint(7, 9), TPoint(3, 9), TPoint(3, 5), TPoint(0, 5)};
    case arrDown:
        return {TPoint(3, 0), TPoint(7, 0), TPoint(7, 4), TPoint(9, 4), TPoint(5, 8), TPoint(1, 4), TPoint(3, 4)};
    case arrLeft:
        return {TPoint(0, 3), TPoint(0, 7), TPoint(4, 7), TPoint(4, 10), TPoint(8, 5), TPoint(4, 0), TPoint(4, 3)};
    case arrRight:
    default:
        return {TPoint(0, 5), TPoint(4, 10), TPoint(4, 7), TPoint(8, 7), TPoint(8, 3), TPoint(4, 3), TPoint(4, 0)};
    }
}

TArrowWindow::TArrowWindow(TWinControl *AOwner, TArrowDirection Direction)
    : TPanel(AOwner), FDir(Direction), FArrow(ArrowOutline(Direction))
{
    SetColor(TColor(0x00FF00));
    SetBevelOuter(bvNone);
    SetShowCaption(false);
    SetVisible(false);
    if (QWidget *w = Handle()) {
        // The flags make this a top-level window despite its parent, so the arrow is not clipped
        // to the owner's area.
        w->setParent(AOwner ? AOwner->Handle() : nullptr,
                      Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        QPolygon poly;
        for (const TPoint &p : FArrow)
            poly << QPoint(p.X, p.Y);
        w->setMask(QRegion(poly, Qt::WindingFill));
        w->hide();
    }
}

void TArrowWindow::Paint()
{
    TCanvas &c = *Canvas();
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(Color());
    c.FillRect(ClientRect());
}

TGridFocusWindow::TGridFocusWindow(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(TColor(0x0000FF));
    SetBounds(0, 0, 0, 0);
    SetEnabled(false);
    if (QWidget *w = Handle()) {
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        // Showing the window must not take activation away from the window being worked in.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
}
