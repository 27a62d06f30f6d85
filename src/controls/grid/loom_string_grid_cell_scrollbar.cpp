// The small vertical scroll bar a cell can carry: drawn at the cell's right
// edge in the desktop style's look; its position scrolls the cell's text.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/cell_graphic.h"

#include "platform/gfx/canvas.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>

int TLoomStringGrid::PaintCellScrollBar(TCanvas &C, int RCol, int ARow, TRect &R)
{
    const int position = std::max(0, GetScrollPosition(RCol, ARow));
    const TScrollProp prop = GetScrollProp(RCol, ARow);
    QPainter *painter = C.Painter();
    QWidget *w = Handle();
    const int width = std::min(CellScrollBarWidth, std::max(0, R.Width()));
    if (painter && w && width > 0 && R.Height() > 0) {
        QStyleOptionSlider opt;
        opt.initFrom(w);
        opt.orientation = Qt::Vertical;
        opt.state |= QStyle::State_Enabled;
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        opt.subControls = QStyle::SC_All;
        opt.activeSubControls = QStyle::SC_None;
        opt.minimum = 0;
        // A page that shows the whole range leaves nothing to scroll.
        opt.maximum = prop.PageSize < prop.Range ? prop.Range - prop.PageSize : 0;
        opt.pageStep = std::max(1, prop.PageSize);
        opt.singleStep = 10;
        opt.sliderPosition = opt.sliderValue = std::clamp(position, opt.minimum, opt.maximum);
        opt.upsideDown = false;
        // The style lays a scroll bar's parts out from the option's origin:
        // the bar is drawn at (0, 0) of a painter moved to its place.
        opt.rect = QRect(0, 0, width, R.Height());
        painter->save();
        painter->translate(R.Right - width, R.Top);
        painter->setClipRect(opt.rect, Qt::IntersectClip);
        w->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, painter, w);
        painter->restore();
    }
    R.Right -= width;
    return position;
}
