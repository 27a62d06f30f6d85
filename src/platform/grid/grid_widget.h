#pragma once

// The widget behind a grid: a scroll area whose viewport is the grid's client
// area. The viewport's paint, mouse and wheel events go to the grid control
// (in viewport coordinates, which are the grid's client coordinates); the
// scroll area itself carries the border, the two scroll bars and the focus.
// Used by the grid sources only.

#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_scroll_bar.h"

#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>
#include <optional>

class TCustomGrid::TGridWidget : public TWidgetBridge<QAbstractScrollArea>
{
public:
    TGridWidget()
    {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setHorizontalScrollBar(new TGridScrollBar(Qt::Horizontal));
        setVerticalScrollBar(new TGridScrollBar(Qt::Vertical));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
        for (int bar = 0; bar < 2; ++bar) {
            Info[bar] = TGridScrollInfo{0, GRID_SCROLL_RANGE, 0, 0};
            ApplyInfo(bar);
        }
        horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    }

    // The Qt event being handled belongs to the viewport.
    bool IsViewportEvent(const QEvent *e) const { return e && e == FViewportEvent; }

    bool CallDefault(QEvent *e) override
    {
        if (IsViewportEvent(e))
            return QAbstractScrollArea::viewportEvent(e);
        return QAbstractScrollArea::event(e);
    }

    // Lays the viewport and bars out now, also while hidden (Qt would wait
    // for the first show), so that geometry and pictures of hidden grids hold.
    void Relayout() { setViewportMargins(0, 0, 0, 0); }

    // The classic scroll state of each bar (0: horizontal, 1: vertical).
    TGridScrollInfo Info[2];

    // The Qt value for the position of a bar's classic state.
    int QtValue(int bar) const { return Info[bar].Pos; }

    void ApplyInfo(int bar)
    {
        const TGridScrollInfo &i = Info[bar];
        QScrollBar *sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
        const int page = std::max(i.Page, 0);
        const int qmax = std::max(i.Min, page > 0 ? i.Max - page + 1 : i.Max);
        sb->setRange(i.Min, qmax);
        sb->setPageStep(std::max(page, 1));
        sb->setSingleStep(1);
        sb->setValue(std::clamp(i.Pos, i.Min, qmax));
    }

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
        case QEvent::ContextMenu:
            if (TControl *c = Control()) {
                // Right to left the grid hears the mouse where its cells are
                // laid out from the left.
                std::optional<QMouseEvent> mirrored;
                if (e->type() != QEvent::Paint && e->type() != QEvent::Wheel && e->type() != QEvent::ContextMenu) {
                    const auto *grid = static_cast<const TCustomGrid *>(c);
                    if (grid->UseRightToLeftOrientation()) {
                        const auto *me = static_cast<const QMouseEvent *>(e);
                        const double x = me->position().x();
                        const double pixel = std::floor(x);
                        mirrored.emplace(me->type(), QPointF(grid->MirrorX(int(pixel)) + (x - pixel), me->position().y()),
                                         me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                                         me->modifiers(), me->pointingDevice());
                        mirrored->setTimestamp(me->timestamp());
                    }
                }
                QEvent *delivered = mirrored ? static_cast<QEvent *>(&*mirrored) : e;
                const QEvent *saved = FViewportEvent;
                FViewportEvent = delivered;
                const bool result = DeliverToControl(c, delivered);
                FViewportEvent = saved;
                // Handled here: an event Qt's default left ignored must not
                // travel on to the scroll area as a second message.
                if (e->type() != QEvent::Paint)
                    e->accept();
                return result;
            }
            break;
        case QEvent::Resize:
            // Children mirrored in the cell area's width move with its edge.
            if (auto *grid = static_cast<TCustomGrid *>(Control()); grid && grid->FGridWidget == this) {
                const bool result = QAbstractScrollArea::viewportEvent(e);
                grid->SyncChildMirror();
                return result;
            }
            break;
        default:
            break;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    // The grid scrolls by whole cells through its own handlers.
    void scrollContentsBy(int, int) override {}

    void changeEvent(QEvent *e) override
    {
        QAbstractScrollArea::changeEvent(e);
        if (e->type() == QEvent::LayoutDirectionChange)
            if (auto *grid = static_cast<TCustomGrid *>(Control()); grid && grid->FGridWidget == this)
                grid->LayoutDirectionChanged();
    }

private:
    const QEvent *FViewportEvent = nullptr;
};
