// The small vertical scroll bar a cell can carry: drawn at the cell's right
// edge in the desktop style's look; its position scrolls the cell's text.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/stdctrls.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>

// Draws a cell's vertical scroll bar and, for one cell at a time, lays a live TScrollBar control
// over that place. Painting and control both read position, page and range from the cell through
// GetScrollPosition and GetScrollProp. Painting cuts the bar's width off R and returns the
// position to the caller. PlaceCellScrollBar must run before the control can scroll a cell: it
// notes the cell in FScrollCol and FScrollRow, which CellScrollBarScroll uses to store the new
// position and report it through DoScrollCell.
int TLoomStringGrid::PaintCellScrollBar(TCanvas &C, int RCol, int ARow, TRect &R)
{
    const int position = std::max(0, GetScrollPosition(RCol, ARow));
    const TScrollProp prop = GetScrollProp(RCol, ARow);
    QPainter *painter = C.Painter();
    QWidget *w = Handle();
    // A cell narrower than the bar gives the bar its whole width, so R shrinks to empty but never
    // turns inside out.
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
        // With Range 100 and PageSize 30 the maximum is 70, and a stored position of 90 is drawn
        // at 70. The maximum is never below 0, as std::clamp needs.
        opt.sliderPosition = opt.sliderValue = std::clamp(position, opt.minimum, opt.maximum);
        opt.upsideDown = false;
        // The style lays a scroll bar's parts out from the option's origin:
        // the bar is drawn at (0, 0) of a painter moved to its place.
        opt.rect = QRect(0, 0, width, R.Height());
        // The shift and the clip must not leak into whatever is painted next with this painter.
        painter->save();
        painter->translate(R.Right - width, R.Top);
        painter->setClipRect(opt.rect, Qt::IntersectClip);
        w->style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, painter, w);
        painter->restore();
    }
    R.Right -= width;
    return position;
}

void TLoomStringGrid::PlaceCellScrollBar(int ACol, int ARow)
{
    if (Designing() || ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        return;
    const int rc = RealColIndex(ACol);
    if (!HasScrollBar(rc, ARow)) {
        if (FCellScrollBar && FCellScrollBar->Visible())
            FCellScrollBar->Hide();
        // With no cell noted, a late scroll event returns at once in CellScrollBarScroll.
        FScrollCol = FScrollRow = -1;
        return;
    }
    if (!FCellScrollBar) {
        FCellScrollBar = new TScrollBar(this);
        FCellScrollBar->SetParent(this);
        FCellScrollBar->SetKind(sbVertical);
        FCellScrollBar->SetTabStop(false);
        FCellScrollBar->SetVisible(false);
        FCellScrollBar->SetSmallChange(10);
        FCellScrollBar->OnScroll = [this](TObject *, TScrollCode code, int &pos) { CellScrollBarScroll(code, pos); };
    }
    // A bar already standing in this cell keeps its position and bounds on a repeated call.
    const bool placed = FScrollCol == ACol && FScrollRow == ARow && FCellScrollBar->Visible();
    FScrollCol = ACol;
    FScrollRow = ARow;
    const TScrollProp prop = GetScrollProp(rc, ARow);
    if (prop.PageSize < prop.Range && !placed) {
        const TRect R = CellRect(ACol, ARow);
        const int g = GridLineWidth();
        FCellScrollBar->SetPageSize(prop.PageSize);
        FCellScrollBar->SetParams(std::max(0, GetScrollPosition(rc, ARow)), 0, prop.Range);
        FCellScrollBar->SetBounds(R.Right - CellScrollBarWidth - g, R.Top + g, CellScrollBarWidth,
                                  R.Height() - 2 * g);
        FCellScrollBar->Show();
    }
}

void TLoomStringGrid::CellScrollBarScroll(TScrollCode Code, int &ScrollPos)
{
    if (FScrollCol < 0 || FScrollRow < 0 || !FCellScrollBar)
        return;
    const int rc = RealColIndex(FScrollCol);
    const int old = GetScrollPosition(rc, FScrollRow);
    if (old < 0)
        return;
    const int lo = FCellScrollBar->Min();
    const int hi = FCellScrollBar->Max();
    int pos = old;
    switch (Code) {
    // Steps start from the cell's stored position, not from ScrollPos: line down from 95 with hi
    // 100 stops at 100.
    case scLineUp: pos = std::max(lo, old - 10); break;
    case scLineDown: pos = std::min(hi, old + 10); break;
    case scPageUp: pos = std::max(lo, old - 100); break;
    case scPageDown: pos = std::min(hi, old + 100); break;
    case scTrack:
    case scPosition: pos = std::clamp(ScrollPos, lo, hi); break;
    default: return;
    }
    // Written back before the early return, so the caller gets the limited value even when the
    // cell does not move.
    ScrollPos = pos;
    if (pos == old)
        return;
    SetScrollPosition(rc, FScrollRow, pos);
    DoScrollCell(rc, FScrollRow, pos, lo, hi);
}
