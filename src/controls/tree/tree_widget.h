#pragma once

// The widget behind a tree view (used by the tree view's sources only).

#include "controls/tree/tree_view.h"

#include "platform/grid/grid_types.h"
#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

// The widget behind a tree: a scroll area whose viewport is the client area.
// The viewport's paint, mouse and wheel events go to the tree control in
// viewport (= client) coordinates; the scroll area carries the border and the
// two scroll bars, whose user actions come back as WM_HSCROLL / WM_VSCROLL.
class TNodeTreeView::TTreeWidget : public TWidgetBridge<QAbstractScrollArea>
{
public:
    TTreeWidget()
    {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
        horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    }

    bool IsViewportEvent(const QEvent *e) const { return e && e == FViewportEvent; }

    bool CallDefault(QEvent *e) override
    {
        if (IsViewportEvent(e))
            return QAbstractScrollArea::viewportEvent(e);
        return QAbstractScrollArea::event(e);
    }

    // Lays the viewport and bars out now, also while hidden.
    void Relayout() { setViewportMargins(0, 0, 0, 0); }

protected:
    bool viewportEvent(QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::Paint:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (TControl *c = Control()) {
                const QEvent *saved = FViewportEvent;
                FViewportEvent = e;
                const bool result = DeliverToControl(c, e);
                FViewportEvent = saved;
                if (e->type() != QEvent::Paint)
                    e->accept();
                return result;
            }
            break;
        default:
            break;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    // The tree scrolls through its own offsets.
    void scrollContentsBy(int, int) override {}

private:
    const QEvent *FViewportEvent = nullptr;
};

