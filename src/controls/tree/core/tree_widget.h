#pragma once

// The widget behind a tree view (used by the tree view's sources only).

#include "controls/tree/tree_view.h"

#include "platform/grid/grid_types.h"
#include "platform/ui/application.h"
#include "platform/ui/control_widget.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

// A scroll bar that repaints only when its picture changes. On a tall tree
// the thumb moves by one pixel every few hundred rows; a repaint of the bar
// (and of the frame under it) for each row scrolled cost more than painting
// the row itself.
class TTreeScrollBar : public QScrollBar
{
public:
    explicit TTreeScrollBar(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderValueChange && FPainted && ThumbRect() == FPaintedThumb &&
            AtEnd() == FPaintedAtEnd)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent *e) override
    {
        QScrollBar::paintEvent(e);
        FPainted = true;
        FPaintedThumb = ThumbRect();
        FPaintedAtEnd = AtEnd();
    }

private:
    QRect ThumbRect() const
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    }
    // A style may draw the arrows differently at either end.
    int AtEnd() const { return value() <= minimum() ? 1 : value() >= maximum() ? 2 : 0; }

    bool FPainted = false;
    QRect FPaintedThumb;
    int FPaintedAtEnd = 0;
};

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
        setVerticalScrollBar(new TTreeScrollBar(Qt::Vertical));
        setHorizontalScrollBar(new TTreeScrollBar(Qt::Horizontal));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setMouseTracking(true);
        // The tree decides itself when its hints show (see HintShow).
        viewport()->setAttribute(Qt::WA_AlwaysShowToolTips);
        viewport()->setAcceptDrops(true);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
        horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
        // The tree maps its horizontal offset onto the bar itself, right to
        // left as well; a bar Qt turned round for a right-to-left window
        // would turn it a second time.
        horizontalScrollBar()->setLayoutDirection(Qt::LeftToRight);
    }

    bool IsViewportEvent(const QEvent *e) const { return e && e == FViewportEvent; }

    bool CallDefault(QEvent *e) override
    {
        if (IsViewportEvent(e))
            return QAbstractScrollArea::viewportEvent(e);
        return QAbstractScrollArea::event(e);
    }

    // Lays the viewport and bars out now, also while hidden; `top` is the
    // strip kept free above the viewport for the header.
    void Relayout(int top = 0) { setViewportMargins(0, top, 0, 0); }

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
        case QEvent::ToolTip:
            // The tree's own hint window replaces the widget tooltip.
            if (auto *view = dynamic_cast<TNodeTreeView *>(Control())) {
                const QPoint p = static_cast<QHelpEvent *>(e)->pos();
                GuardedCall(view, [&] { view->ShowHintAt(TPoint(p.x(), p.y())); });
                return true;
            }
            break;
        case QEvent::Leave:
            // A window appearing over the tree (the hint itself) is no leave;
            // another window over it is.
            if (auto *view = dynamic_cast<TNodeTreeView *>(Control()); view && !view->PointerOverTree())
                view->CancelHint();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (auto *view = dynamic_cast<TNodeTreeView *>(Control()))
                return view->HandleDragEvent(e);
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

