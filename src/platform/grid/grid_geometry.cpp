// Where rows and columns lie on the screen, the top-left cell, and the
// scroll bars.

#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/inplace_edit.h"

#include "platform/rtl/int_math.h"
#include "platform/ui/application.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdint>

// ---- axes ----------------------------------------------------------------------------

int TCustomGrid::Extent(bool horz, int index) const { return horz ? ColWidths(index) : RowHeights(index); }

// Walks one axis from the fixed cells towards the edge of the client area, each cell taking its
// extent plus one grid line. FixedBoundary is where the scrolling cells start, FullVisBoundary
// where the last whole one ends, and GridBoundary where drawing ends, cut to GridExtent if the
// last cell shows only in part. EffectiveLineWidth and GridExtent must be set beforehand.
void TCustomGrid::CalcAxis(TGridAxisDrawInfo &a, bool horz) const
{
    a.FixedCellCount = horz ? FFixedCols : FFixedRows;
    a.FirstGridCell = horz ? FTopLeft.X : FTopLeft.Y;
    a.GridCellCount = horz ? FColCount : FRowCount;
    const int lw = a.EffectiveLineWidth;
    int line = 0;
    for (int i = 0; i < a.FixedCellCount; ++i)
        line += Extent(horz, i) + lw;
    a.FixedBoundary = line;
    a.GridBoundary = line;
    a.FullVisBoundary = line;
    // A grid too small to show even one scrolling cell whole still pages by one.
    a.LastFullVisibleCell = a.FirstGridCell;
    // One before the first cell, so the visible range is empty when the fixed cells leave no room
    // or there are no scrolling cells.
    a.LastVisibleCell = a.FirstGridCell - 1;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
        if (line >= a.GridExtent)
            break;
        const int end = line + Extent(horz, i) + lw;
        a.LastVisibleCell = i;
        // The line after a cell may fall outside and the cell still counts as whole. With
        // GridExtent 100, lines of 1, FixedBoundary 21 and cells of 39, the ends are 61 and 101;
        // 101 is not above 101, so the second cell is whole, and the next pass stops because 101
        // >= 100.
        if (end > a.GridExtent + lw) {
            a.GridBoundary = a.GridExtent;
            break;
        }
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = end;
        a.GridBoundary = end;
        line = end;
    }
}

// Takes the size as parameters instead of reading ClientRect, so UpdateScrollRange can try out
// sizes with and without bars before it settles on one.
void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo &di, int width, int height) const
{
    di.Horz.EffectiveLineWidth = FGridLineWidth;
    di.Vert.EffectiveLineWidth = FGridLineWidth;
    di.Horz.GridExtent = std::max(width, 0);
    di.Vert.GridExtent = std::max(height, 0);
    CalcAxis(di.Horz, true);
    CalcAxis(di.Vert, false);
}

// Computed on first use and kept until invalidated, so a change to cell sizes, counts, the
// top-left cell or the shown bars has to invalidate it. The result refers to the member itself; a
// caller that needs the old figures across a recalculation takes a copy.
const TGridDrawInfo &TCustomGrid::DrawInfo() const
{
    if (!FDrawInfoValid) {
        const TRect client = ClientRect();
        CalcDrawInfoXY(FDrawInfo, client.Width(), client.Height());
        FDrawInfoValid = true;
    }
    return FDrawInfo;
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo &drawInfo) const { drawInfo = DrawInfo(); }

// Start of a cell on the axis. Fixed cells are summed from 0, scrolling cells from FixedBoundary
// starting at FirstGridCell. A cell scrolled off before FirstGridCell gets FixedBoundary, since
// the loop doesn't run, so callers must check visibility themselves.
int TCustomGrid::LinePos(const TGridAxisDrawInfo &a, bool horz, int index) const
{
    const int lw = a.EffectiveLineWidth;
    int line = 0;
    if (index < a.FixedCellCount) {
        for (int i = 0; i < index; ++i)
            line += Extent(horz, i) + lw;
        return line;
    }
    line = a.FixedBoundary;
    for (int i = a.FirstGridCell; i < index; ++i)
        line += Extent(horz, i) + lw;
    return line;
}

// Whether any part of cell `index` shows on the axis.
static bool AxisShows(const TGridAxisDrawInfo &a, int index, int start)
{
    if (index < 0 || index >= a.GridCellCount)
        return false;
    // Fixed cells don't scroll, but in a narrow grid they can start beyond the client area.
    if (index < a.FixedCellCount)
        return start < a.GridExtent;
    return index >= a.FirstGridCell && index <= a.LastVisibleCell;
}

// The rectangle leaves out the grid line after the cell and is not cut to the client area, so a
// partly visible cell gets its full size. Cells outside the grid or out of view give an empty
// rectangle. Coordinates run left to right even in a mirrored grid; MirrorRect converts them.
TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    const TGridDrawInfo &di = DrawInfo();
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        return TRect();
    // Checked before LinePos, which would give a cell scrolled off to the left the position of the
    // first scrolling cell.
    if (ACol >= FFixedCols && (ACol < di.Horz.FirstGridCell || ACol > di.Horz.LastVisibleCell))
        return TRect();
    if (ARow >= FFixedRows && (ARow < di.Vert.FirstGridCell || ARow > di.Vert.LastVisibleCell))
        return TRect();
    const int x = LinePos(di.Horz, true, ACol);
    const int y = LinePos(di.Vert, false, ARow);
    if (!AxisShows(di.Horz, ACol, x) || !AxisShows(di.Vert, ARow, y))
        return TRect();
    return TRect(x, y, x + ColWidths(ACol), y + RowHeights(ARow));
}

TRect TCustomGrid::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const
{
    // The screen area of a block of cells, cut to what shows (lines included).
    const TGridDrawInfo &di = DrawInfo();
    // Finds the extent of cells lo to hi on one axis, or returns false if none of them shows. The
    // block can lie in the fixed cells, the scrolling cells or both, and the cells between the two
    // parts may be scrolled away. -1 marks a part that is absent, as real positions start at 0.
    auto span = [&](const TGridAxisDrawInfo &a, bool horz, int lo, int hi, int &from, int &to) {
        lo = std::max(lo, 0);
        hi = std::min(hi, a.GridCellCount - 1);
        if (lo > hi)
            return false;
        // Fixed part of the block.
        int f0 = -1;
        int f1 = -1;
        if (lo < a.FixedCellCount) {
            f0 = LinePos(a, horz, lo);
            const int last = std::min(hi, a.FixedCellCount - 1);
            f1 = LinePos(a, horz, last) + Extent(horz, last) + a.EffectiveLineWidth;
        }
        // Scrolling part of the block.
        int s0 = -1;
        int s1 = -1;
        const int slo = std::max(lo, a.FirstGridCell);
        const int shi = std::min(hi, a.LastVisibleCell);
        if (slo <= shi && hi >= a.FixedCellCount) {
            s0 = LinePos(a, horz, slo);
            s1 = LinePos(a, horz, shi) + Extent(horz, shi) + a.EffectiveLineWidth;
        }
        if (f0 < 0 && s0 < 0)
            return false;
        // When both parts show, the result runs from the start of the fixed part to the end of the
        // scrolling part. With one fixed cell and cells 5 to 9 in view, block 0 to 7 ends after
        // cell 7, while block 0 to 3 has no scrolling part in view and ends after cell 0.
        from = f0 >= 0 ? f0 : s0;
        to = s0 >= 0 ? s1 : f1;
        to = std::min(to, a.GridExtent);
        return from < to;
    };
    int l = 0, r = 0, t = 0, b = 0;
    if (!span(di.Horz, true, ALeft, ARight, l, r) || !span(di.Vert, false, ATop, ABottom, t, b))
        return TRect();
    return TRect(l, t, r, b);
}

// Turns a point into a cell, each axis on its own; an axis gives -1 for a negative position or one
// past the last cell.
TGridCoord TCustomGrid::CalcCoordFromPoint(int X, int Y, const TGridDrawInfo &di) const
{
    auto calc = [&](const TGridAxisDrawInfo &a, bool horz, int n) {
        if (n < 0)
            return -1;
        int start = 0;
        int stop = a.FixedCellCount - 1;
        int line = 0;
        // At or beyond FixedBoundary the search starts at the top-left cell, skipping those
        // scrolled away.
        if (n >= a.FixedBoundary) {
            start = a.FirstGridCell;
            stop = a.GridCellCount - 1;
            line = a.FixedBoundary;
        }
        for (int i = start; i <= stop; ++i) {
            // The grid line counts as part of the cell before it: a cell of 20 starting at 0 with
            // a line of 1 takes positions 0 to 20.
            line += Extent(horz, i) + a.EffectiveLineWidth;
            if (n < line)
                return i;
        }
        return -1;
    };
    return TGridCoord{calc(di.Horz, true, X), calc(di.Vert, false, Y)};
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const
{
    TGridCoord c = CalcCoordFromPoint(X, Y, DrawInfo());
    // A point that misses on one axis misses altogether, so callers never get half a coordinate.
    if (c.X < 0 || c.Y < 0)
        return TGridCoord{-1, -1};
    return c;
}

void TCustomGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    const TGridCoord c = MouseCoord(X, Y);
    ACol = c.X;
    ARow = c.Y;
}

// Walks back from `start` to find the earliest first cell that still leaves `start` wholly in
// view. Cells without extent are passed over. The result is never below FixedCellCount, even when
// there are no scrolling cells. It doesn't depend on the current top-left cell.
int TCustomGrid::CalcMaxCell(const TGridAxisDrawInfo &a, bool horz, int start) const
{
    int result = start;
    // The extra line width matches CalcAxis, where the last line may be cut off. With GridExtent
    // 100, lines of 1, FixedBoundary 21, cells of 39 and start 9, the room goes 101, 61, 21 and
    // then -19, so cell 7 doesn't fit and the result is 8.
    int line = a.GridExtent + a.EffectiveLineWidth;
    for (int i = start; i >= a.FixedCellCount; --i) {
        const int e = Extent(horz, i);
        if (e > 0) {
            line -= e + a.EffectiveLineWidth;
            if (line < a.FixedBoundary) {
                // `start` is hidden and the nearest cell with an extent doesn't fit whole: that
                // cell becomes the first one, since starting at `start` would leave nothing of it
                // in view.
                if (result == start && Extent(horz, start) <= 0)
                    result = i;
                break;
            }
            result = i;
        }
    }
    return std::max(result, a.FixedCellCount);
}

TGridCoord TCustomGrid::CalcMaxTopLeft(const TGridCoord &coord, const TGridDrawInfo &di) const
{
    return TGridCoord{CalcMaxCell(di.Horz, true, coord.X), CalcMaxCell(di.Vert, false, coord.Y)};
}

int TCustomGrid::VisibleColCount() const
{
    const TGridDrawInfo &di = DrawInfo();
    // Counts whole cells only, yet gives 1 when not even the first one fits, because CalcAxis
    // starts LastFullVisibleCell at the first cell.
    return std::max(di.Horz.LastFullVisibleCell - FTopLeft.X + 1, 0);
}

int TCustomGrid::VisibleRowCount() const
{
    const TGridDrawInfo &di = DrawInfo();
    return std::max(di.Vert.LastFullVisibleCell - FTopLeft.Y + 1, 0);
}

int TCustomGrid::GridWidth() const
{
    const TGridDrawInfo &di = DrawInfo();
    // GridBoundary can pass the extent by the last grid line, or by more when the fixed cells
    // alone are too wide.
    return std::min(di.Horz.GridBoundary, di.Horz.GridExtent);
}

int TCustomGrid::GridHeight() const
{
    const TGridDrawInfo &di = DrawInfo();
    return std::min(di.Vert.GridBoundary, di.Vert.GridExtent);
}

// Worked out from the control's size, the frame and the bar flags rather than read from the
// viewport, so a changed flag counts at once. The vertical bar takes width and the horizontal bar
// takes height.
TRect TCustomGrid::ClientRect() const
{
    const int fw = FrameWidth();
    const int ext = ScrollBarExtent();
    const int w = Width() - 2 * fw - (FVertBarShown ? ext : 0);
    const int h = Height() - 2 * fw - (FHorzBarShown ? ext : 0);
    return TRect(0, 0, std::max(w, 0), std::max(h, 0));
}

TPoint TCustomGrid::ClientToScreen(const TPoint &p) const
{
    return TPoint(FGridWidget->viewport()->mapToGlobal(QPoint(MirrorX(p.X), p.Y)));
}

TPoint TCustomGrid::ScreenToClient(const TPoint &p) const
{
    const QPoint q = FGridWidget->viewport()->mapFromGlobal(QPoint(p.X, p.Y));
    return TPoint(MirrorX(q.x()), q.y());
}

// ---- right to left ---------------------------------------------------------------------

bool TCustomGrid::UseRightToLeftAlignment() const
{
    return FGridWidget && FGridWidget->layoutDirection() == Qt::RightToLeft;
}

bool TCustomGrid::UseRightToLeftOrientation() const { return UseRightToLeftAlignment(); }

int TCustomGrid::MirrorWidth() const
{
    // The cell area as it is laid out (a bar of a style of its own may make
    // it a little wider than the room the cells are given).
    return FGridWidget->viewport()->width();
}

// Its own inverse, so the same call serves both directions, to the screen and back. In a width of
// 200, X 0 becomes 199 and 199 becomes 0.
int TCustomGrid::MirrorX(int X) const { return UseRightToLeftOrientation() ? MirrorWidth() - 1 - X : X; }

TRect TCustomGrid::MirrorRect(const TRect &R) const
{
    if (!UseRightToLeftOrientation())
        return R;
    const int w = MirrorWidth();
    // Left and right swap roles. Right is exclusive, so there is no -1 as in MirrorX: in a width
    // of 200, 10 to 50 becomes 150 to 190.
    return TRect(w - R.Right, R.Top, w - R.Left, R.Bottom);
}

TRect TCustomGrid::ClientRectToScreen(const TRect &R) const
{
    // Mirrored as a whole before mapping; mapping the corners one by one through ClientToScreen
    // would swap left and right.
    const TRect m = MirrorRect(R);
    const QPoint tl = FGridWidget->viewport()->mapToGlobal(QPoint(m.Left, m.Top));
    return Bounds(tl.x(), tl.y(), m.Width(), m.Height());
}

void TCustomGrid::InvalidateClientRect(const TRect &R)
{
    if (FGridWidget->isVisible() && !R.IsEmpty())
        FGridWidget->viewport()->update(MirrorRect(R).ToQRect());
}

// FChildMirror is the width to mirror in, or 0 for left to right. With 200, a child at 10 that is
// 40 wide goes to 150.
int TCustomGrid::ChildWidgetLeft(int left, int width) const
{
    // The inplace editor and every control placed over a cell is given the
    // cell's rectangle; it shows where the cell shows.
    return FChildMirror > 0 ? FChildMirror - left - width : left;
}

void TCustomGrid::SyncChildMirror()
{
    if (!FGridWidget)
        return;
    // At least 1 when mirrored, since 0 stands for no mirroring and a viewport without width would
    // otherwise look like left to right.
    const int mirror = UseRightToLeftOrientation() ? std::max(MirrorWidth(), 1) : 0;
    if (mirror == FChildMirror)
        return;
    FChildMirror = mirror;
    ReapplyChildBounds();
}

void TCustomGrid::LayoutDirectionChanged()
{
    InvalidateDrawInfo();
    SyncChildMirror();
    InvalidateGrid();
}

// Swaps the left and right arrows in a mirrored grid, where the next column lies to the left, so
// the arrow follows what the user sees.
WORD TCustomGrid::NavigationKey(WORD key) const
{
    if (!UseRightToLeftOrientation())
        return key;
    if (key == VK_LEFT)
        return VK_RIGHT;
    if (key == VK_RIGHT)
        return VK_LEFT;
    return key;
}

// ---- the top-left cell -------------------------------------------------------------

void TCustomGrid::SetLeftCol(int value)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when there are no scrolling columns. The limit is the last column, not the
    // furthest one the scroll bar reaches.
    value = std::clamp(value, FFixedCols, std::max(FFixedCols, FColCount - 1));
    if (value != FTopLeft.X)
        MoveTopLeft(value, FTopLeft.Y);
}

void TCustomGrid::SetTopRow(int value)
{
    value = std::clamp(value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    if (value != FTopLeft.Y)
        MoveTopLeft(FTopLeft.X, value);
}

void TCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    const TGridCoord old = FTopLeft;
    FTopLeft = TGridCoord{ALeft, ATop};
    TopLeftMoved(old);
}

// To be called after FTopLeft has changed. The cached layout goes first because UpdateScrollPos
// reads it, and TopLeftChanged comes last so that overrides find the bars and layout already up to
// date.
void TCustomGrid::TopLeftMoved(const TGridCoord &oldTopLeft)
{
    InvalidateDrawInfo();
    if (oldTopLeft == FTopLeft)
        return;
    UpdateScrollPos();
    // The scrolling part moved as a whole; repainting it is cheaper to get right
    // than shifting pixels, and the paint only touches the visible cells.
    InvalidateGrid();
    TopLeftChanged();
}

// Scrolls just far enough to bring a cell wholly into view, and only on the axis where it is out
// of view. A cell before the top-left one becomes the first; a cell past the end becomes the last
// whole one. Fixed coordinates never scroll. A cell too large to fit counts as in view once it is
// first, so repeated calls don't move the grid.
void TCustomGrid::ClampInView(const TGridCoord &coord)
{
    if (!Handle())
        return;
    const TGridDrawInfo di = DrawInfo();
    const bool outX = coord.X >= FFixedCols && (coord.X > di.Horz.LastFullVisibleCell || coord.X < FTopLeft.X);
    const bool outY = coord.Y >= FFixedRows && (coord.Y > di.Vert.LastFullVisibleCell || coord.Y < FTopLeft.Y);
    if (!outX && !outY)
        return;
    const TGridCoord maxTopLeft = CalcMaxTopLeft(coord, di);
    TGridCoord topLeft = FTopLeft;
    if (outX)
        topLeft.X = coord.X < FTopLeft.X ? coord.X : maxTopLeft.X;
    if (outY)
        topLeft.Y = coord.Y < FTopLeft.Y ? coord.Y : maxTopLeft.Y;
    MoveTopLeft(topLeft.X, topLeft.Y);
}

// ---- scroll bars ----------------------------------------------------------------------

QScrollBar *TCustomGrid::Bar(int bar) const
{
    return bar == SB_HORZ ? FGridWidget->horizontalScrollBar() : FGridWidget->verticalScrollBar();
}

int TCustomGrid::ScrollBarExtent() const
{
    return FGridWidget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGridWidget);
}

int TCustomGrid::FrameWidth() const { return FGridWidget->frameWidth(); }

bool TCustomGrid::ScrollBarVisible(int bar) const { return bar == SB_HORZ ? FHorzBarShown : FVertBarShown; }

void TCustomGrid::ShowScrollBar(int bar, bool show)
{
    bool &shown = bar == SB_HORZ ? FHorzBarShown : FVertBarShown;
    if (shown == show)
        return;
    // The flag is set before ApplyScrollBars, which takes the bar policies from the flags.
    shown = show;
    ApplyScrollBars();
}

void TCustomGrid::ApplyScrollBars()
{
    FGridWidget->setHorizontalScrollBarPolicy(FHorzBarShown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FGridWidget->setVerticalScrollBarPolicy(FVertBarShown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    InvalidateDrawInfo();
    Relayout();
    // A bar that comes or goes changes the client area without a resize of
    // the grid: the controls aligned in it (a footer docked at the bottom)
    // take their places in the new area, not under the bar.
    Realign();
}

void TCustomGrid::Relayout()
{
    // The widget is laid out first, as SyncChildMirror reads the viewport's new width.
    FGridWidget->Relayout();
    InvalidateDrawInfo();
    SyncChildMirror();
}

TGridScrollInfo TCustomGrid::GetScrollInfo(int bar) const { return FGridWidget->Info[bar == SB_HORZ ? 0 : 1]; }

void TCustomGrid::SetScrollInfo(int bar, const TGridScrollInfo &info)
{
    // Stored even while the thumb is held, so ScrollBarReleased can apply it afterwards.
    FGridWidget->Info[bar == SB_HORZ ? 0 : 1] = info;
    if (FTracking && Bar(bar)->isSliderDown())
        return; // the user holds the thumb; it follows the mouse, not the grid
    // While this is set, ScrollBarAction ignores the bar, so a position coming from the grid isn't
    // taken for a scroll command.
    FSyncingBars = true;
    FGridWidget->ApplyInfo(bar);
    FSyncingBars = false;
}

void TCustomGrid::SetScrollPos(int bar, int pos)
{
    TGridScrollInfo info = GetScrollInfo(bar);
    info.Pos = pos;
    SetScrollInfo(bar, info);
}

// Maps the top-left cell to a bar position from 0 to GRID_SCROLL_RANGE. With one fixed column and
// a furthest left column of 21, column 11 gives (11 - 1) / 20, half the range. SetLeftCol can go
// past that furthest column, so the result is clamped to the end.
void TCustomGrid::UpdateScrollPos()
{
    const TGridDrawInfo &di = DrawInfo();
    const TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, di);
    if (FHorzBarShown) {
        const int range = maxTopLeft.X - FFixedCols;
        SetScrollPos(SB_HORZ, std::clamp(MulDiv(FTopLeft.X - FFixedCols, GRID_SCROLL_RANGE, range), 0,
                                         GRID_SCROLL_RANGE));
    }
    if (FVertBarShown) {
        const int range = maxTopLeft.Y - FFixedRows;
        SetScrollPos(SB_VERT, std::clamp(MulDiv(FTopLeft.Y - FFixedRows, GRID_SCROLL_RANGE, range), 0,
                                         GRID_SCROLL_RANGE));
    }
}

// Decides which bars show, then pulls the top-left cell back into the range they can reach. Needed
// after a change in size, counts or cell extents.
void TCustomGrid::UpdateScrollRange()
{
    if (!FGridWidget)
        return;
    const int fw = FrameWidth();
    const int ext = ScrollBarExtent();
    const int w0 = Width() - 2 * fw;
    const int h0 = Height() - 2 * fw;
    const bool allowH = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool allowV = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool keepH = ScrollBarKept(SB_HORZ);
    const bool keepV = ScrollBarKept(SB_VERT);
    // The search starts with only the bars that are kept in any case, and adds others as the cells
    // call for them.
    bool needH = keepH;
    bool needV = keepV;
    TGridDrawInfo di;
    TGridCoord maxTopLeft;
    // A bar takes room from the other axis, which can make that axis need its
    // bar too; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        // Say the columns are too wide: the first round asks for the horizontal bar, the second
        // has less height and may ask for the vertical one, and a round that changes nothing ends
        // the loop. maxTopLeft then fits the bars chosen.
        CalcDrawInfoXY(di, w0 - (needV ? ext : 0), h0 - (needH ? ext : 0));
        maxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, di);
        const bool nh = keepH || (allowH && maxTopLeft.X > FFixedCols);
        const bool nv = keepV || (allowV && maxTopLeft.Y > FFixedRows);
        if (nh == needH && nv == needV)
            break;
        needH = nh;
        needV = nv;
    }
    if (needH != FHorzBarShown || needV != FVertBarShown) {
        FHorzBarShown = needH;
        FVertBarShown = needV;
        ApplyScrollBars();
    }
    // A bar shown while all its cells fit has nothing to scroll: its arrows
    // are disabled, and enabled again once the cells no longer fit.
    Bar(SB_HORZ)->setEnabled(maxTopLeft.X > FFixedCols);
    Bar(SB_VERT)->setEnabled(maxTopLeft.Y > FFixedRows);
    InvalidateDrawInfo();
    const TGridCoord old = FTopLeft;
    // When rows or columns went away or the grid grew, the old top-left cell could leave blank
    // space after the last cell. If the furthest column is now 8 and the left one was 12, it
    // becomes 8.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, maxTopLeft.X));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, maxTopLeft.Y));
    UpdateScrollPos();
    if (old != FTopLeft)
        TopLeftMoved(old);
}

// Turns a scroll code into a new first cell on one axis, limited to the range from the first
// scrolling cell to the furthest one that still fills the view. The other axis stays as it is.
void TCustomGrid::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft)
{
    (void)UseRightToLeft;
    // Using a bar gives the grid the focus, unless the inplace editor has it; taking it from there
    // would disturb the edit.
    if (Visible() && TabStop() && CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused()))
        SetFocus();
    const TGridDrawInfo di = DrawInfo();
    const TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord{FColCount - 1, FRowCount - 1}, di);
    const bool horz = ScrollBar == SB_HORZ;
    const int fixeds = horz ? FFixedCols : FFixedRows;
    const int maxTop = std::max(horz ? maxTopLeft.X : maxTopLeft.Y, fixeds);
    const int oldTop = horz ? FTopLeft.X : FTopLeft.Y;
    // One less than the number of whole cells, so the last whole cell becomes the first after
    // paging down: from 5 with 9 the last whole one, the page is 4 and the new first cell is 9. At
    // least 1, so paging always tries to move.
    const int page = std::max((horz ? di.Horz.LastFullVisibleCell : di.Vert.LastFullVisibleCell) - oldTop, 1);
    int result = oldTop;
    switch (ScrollCode) {
    case SB_LINEUP: result = oldTop - 1; break;
    case SB_LINEDOWN: result = oldTop + 1; break;
    case SB_PAGEUP: result = oldTop - page; break;
    case SB_PAGEDOWN: result = oldTop + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Without goThumbTracking a drag leaves the result at oldTop, and the grid moves only when
        // the release sends SB_THUMBPOSITION. The formula reverses UpdateScrollPos: with fixeds 1
        // and maxTop 21, half the range gives cell 11.
        if (FOptions.Contains(goThumbTracking) || ScrollCode == SB_THUMBPOSITION)
            result = fixeds + MulDiv(std::clamp(Pos, 0, GRID_SCROLL_RANGE), maxTop - fixeds, GRID_SCROLL_RANGE);
        break;
    case SB_TOP: result = fixeds; break;
    case SB_BOTTOM: result = maxTop; break;
    // Puts the bar back on the exact position of the first cell, since a thumb can stop between
    // two cells.
    case SB_ENDSCROLL: UpdateScrollPos(); return;
    default: break;
    }
    result = std::clamp(result, fixeds, maxTop);
    if (result == oldTop)
        return;
    if (horz)
        MoveTopLeft(result, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, result);
}

void TCustomGrid::HandleScrollMessage(TMessage &m, int bar)
{
    // Messages from a scroll bar control of a derived grid carry its handle;
    // only the grid's own bars (LParam 0) scroll the grid here.
    if (m.LParam != 0)
        return;
    ModifyScrollBar(bar, m.WParamLo(), m.WParamHi(), false);
}

// Turns a Qt slider action into the matching scroll message. It goes through Perform rather than
// straight to ModifyScrollBar, so message handlers of derived grids take part.
void TCustomGrid::ScrollBarAction(int bar, int action)
{
    if (FSyncingBars)
        return;
    QScrollBar *sb = Bar(bar);
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    // A move without the thumb held is a finished jump, so it scrolls even without
    // goThumbTracking.
    case QAbstractSlider::SliderMove: code = sb->isSliderDown() ? SB_THUMBTRACK : SB_THUMBPOSITION; break;
    default: return;
    }
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const int pos = sb->sliderPosition();
    // From here until the release, SetScrollInfo leaves the thumb alone, so the grid's rounding to
    // whole cells doesn't pull it from under the mouse.
    if (code == SB_THUMBTRACK)
        FTracking = true;
    GuardedCall(this, [&] {
        Perform(msg, MAKEWPARAM(code, pos), 0);
        if (code != SB_THUMBTRACK)
            Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
    // What Qt applies after this signal is the slider position: make it the grid's.
    if (code != SB_THUMBTRACK)
        sb->setSliderPosition(FGridWidget->QtValue(bar));
}

// Ends a drag: sends the final position, which is what moves a grid without goThumbTracking, and
// then the end of the scroll. The position is read first, because handling the messages can move
// the slider.
void TCustomGrid::ScrollBarReleased(int bar)
{
    QScrollBar *sb = Bar(bar);
    const UINT msg = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    const int pos = sb->sliderPosition();
    FTracking = false;
    GuardedCall(this, [&] {
        Perform(msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
        Perform(msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    });
    FSyncingBars = true;
    // Applied even if the first cell didn't change, so the thumb snaps from where it was dropped
    // to the position the grid has stored.
    FGridWidget->ApplyInfo(bar);
    FSyncingBars = false;
}
