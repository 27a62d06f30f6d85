// TCustomGrid: construction, counts, sizes, the current cell and the
// selection, options, invalidation and painting.

#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/inplace_edit.h"

#include "platform/ui/application.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// ---- construction -------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent *owner) : TCustomControl(owner, new TGridWidget())
{
    // The base constructor was given a new TGridWidget, which makes this downcast valid. The
    // pointer is set first because the connections below use it as their context object.
    FGridWidget = static_cast<TGridWidget *>(Handle());
    // Clicks and double clicks are the grid's own business (see MouseDown/MouseUp).
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csAcceptsControls};
    SetTabStop(true);
    SetColor(clWindow);
    // FGridWidget is the context of both connections, so Qt drops them when the widget dies and
    // the lambdas cannot run on with a stale this. The bar is captured by value because the loop
    // variable is gone by the time a signal arrives.
    for (int bar : {SB_HORZ, SB_VERT}) {
        QScrollBar *sb = Bar(bar);
        QObject::connect(sb, &QAbstractSlider::actionTriggered, FGridWidget,
                         [this, bar](int action) { ScrollBarAction(bar, action); });
        QObject::connect(sb, &QAbstractSlider::sliderReleased, FGridWidget,
                         [this, bar] { ScrollBarReleased(bar); });
    }
    Initialize();
    SetBounds(0, 0, 320, 120);
    UpdateScrollRange();
}

TCustomGrid::~TCustomGrid()
{
    // The editor goes first, while the grid is still whole: taking the focus
    // from it may hand the focus (and so a WM_SETFOCUS) to the grid.
    FDestroying = true;
    // The member is cleared before the delete, so code that runs while the editor is torn down
    // finds a null pointer and not a half-destroyed object.
    TInplaceEdit *editor = FInplaceEdit;
    FInplaceEdit = nullptr;
    delete editor;
}

void TCustomGrid::Notification(TComponent *component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // An editor that is destroyed from elsewhere is reported here. Without the reset, later tests
    // of FInplaceEdit for null, as in TopLeftChanged, would pass on a dead pointer.
    if (operation == TOperation::opRemove && component == FInplaceEdit)
        FInplaceEdit = nullptr;
}

QAbstractScrollArea *TCustomGrid::ScrollArea() const { return FGridWidget; }

QWidget *TCustomGrid::ClientWidget() const { return FGridWidget->viewport(); }

void TCustomGrid::Initialize()
{
    // The first scrolling cell becomes top-left, current and anchor without asking SelectCell.
    // With the default 5 columns and 1 fixed column and row, all three are (1, 1); with
    // goRowSelect the anchor becomes (4, 1), so that anchor and current cell span the row.
    FTopLeft = TGridCoord{FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    if (FOptions.Contains(goRowSelect))
        FAnchor.X = FColCount - 1;
    InvalidateDrawInfo();
}

// ---- counts ---------------------------------------------------------------------------

void TCustomGrid::SetColCount(int value)
{
    if (value == FColCount)
        return;
    value = std::max(value, 1);
    // The fixed count is lowered while the old, larger column count still holds, so the range
    // check in SetFixedCols passes. Going from 5 columns with 3 fixed to 2 columns sets 1 fixed
    // column first, which also sends the current cell back to the first scrolling cell.
    if (value <= FFixedCols)
        SetFixedCols(value - 1);
    ChangeSize(value, FRowCount);
}

void TCustomGrid::SetRowCount(int value)
{
    if (value == FRowCount)
        return;
    value = std::max(value, 1);
    if (value <= FFixedRows)
        SetFixedRows(value - 1);
    ChangeSize(FColCount, value);
}

void TCustomGrid::SetFixedCols(int value)
{
    if (value == FFixedCols)
        return;
    if (value < 0)
        throw EInvalidGridOperation::IndexOutOfRange();
    // The strict comparison leaves at least one scrolling column, which Initialize needs for its
    // current cell. Both checks come before any change, so an exception leaves the grid as it was.
    if (value >= FColCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed column count must be less than column count"));
    // The text being edited must reach its cell before Initialize moves the current cell.
    // UpdateEdit at the end then deals with the editor for the new one.
    HideEdit();
    FFixedCols = value;
    Initialize();
    InvalidateGrid();
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::SetFixedRows(int value)
{
    if (value == FFixedRows)
        return;
    if (value < 0)
        throw EInvalidGridOperation::IndexOutOfRange();
    if (value >= FRowCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    // Same order as for the fixed columns: store the edited text, change the count, reset the
    // cells, then refresh the view, the bars and the editor.
    HideEdit();
    FFixedRows = value;
    Initialize();
    InvalidateGrid();
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::ChangeSize(int newColCount, int newRowCount)
{
    const int oldColCount = FColCount;
    const int oldRowCount = FRowCount;
    FColCount = newColCount;
    FRowCount = newRowCount;
    FFixedCols = std::min(FFixedCols, FColCount - 1);
    FFixedRows = std::min(FFixedRows, FRowCount - 1);
    // An empty vector stands for default widths throughout and stays empty. A filled one must keep
    // exactly one entry per column, since ColWidths checks its index against FColCount alone;
    // added columns get the default width.
    if (!FColWidths.empty())
        FColWidths.resize(std::size_t(FColCount), FDefaultColWidth);
    if (!FRowHeights.empty())
        FRowHeights.resize(std::size_t(FRowCount), FDefaultRowHeight);
    // The cached geometry still describes the old counts. It has to go before MoveCurrent below,
    // whose invalidation reads it.
    InvalidateDrawInfo();
    // The top-left cell stays among the scrolling cells. With 1 fixed column, shrinking from 10 to
    // 5 columns takes a left column of 8 to 4.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    // This differs from the current cell only when the grid shrank past it: current row 4 in a
    // grid cut to 3 rows gives row 2, while growth leaves it alone.
    const TGridCoord coord{std::min(FCurrent.X, FColCount - 1), std::min(FCurrent.Y, FRowCount - 1)};
    if (coord != FCurrent) {
        MoveCurrent(coord.X, coord.Y, true, true);
        // A current cell that no longer exists must leave, whatever SelectCell says.
        if (FCurrent.X >= FColCount || FCurrent.Y >= FRowCount) {
            FCurrent = coord;
            FAnchor = coord;
        }
    }
    // The anchor needs its own limit, because a range selection can have it beyond the new edge
    // while the current cell is still inside. With goRowSelect it goes to the last column, so
    // growing from 5 to 8 columns takes its X from 4 to 7.
    FAnchor.X = std::min(FAnchor.X, FColCount - 1);
    FAnchor.Y = std::min(FAnchor.Y, FRowCount - 1);
    if (FOptions.Contains(goRowSelect))
        FAnchor.X = FColCount - 1;
    InvalidateGrid();
    UpdateScrollRange();
    // The hook runs last, so an override sees the final counts, current cell and scroll range, and
    // gets the old counts to compare with.
    SizeChanged(oldColCount, oldRowCount);
}

void TCustomGrid::SizeChanged(int, int) {}

// ---- sizes ------------------------------------------------------------------------------

int TCustomGrid::ColWidths(int index) const
{
    if (index < 0 || index >= FColCount || FColWidths.empty())
        return FDefaultColWidth;
    return FColWidths[std::size_t(index)];
}

void TCustomGrid::SetColWidths(int index, int value)
{
    if (index < 0 || index >= FColCount)
        throw EInvalidGridOperation::IndexOutOfRange();
    value = std::max(value, 0);
    // Individual widths are stored from the first one that differs from the default. With 5
    // columns of 64, setting column 2 to 100 creates 64, 64, 100, 64, 64; setting it to 64 would
    // have stored nothing.
    if (FColWidths.empty()) {
        if (value == FDefaultColWidth)
            return;
        FColWidths.assign(std::size_t(FColCount), FDefaultColWidth);
    }
    if (FColWidths[std::size_t(index)] == value)
        return;
    FColWidths[std::size_t(index)] = value;
    // The cached geometry is dropped before ColWidthsChanged, which works out the scroll range and
    // the editor's place from the new widths.
    InvalidateDrawInfo();
    InvalidateGrid();
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int index) const
{
    if (index < 0 || index >= FRowCount || FRowHeights.empty())
        return FDefaultRowHeight;
    return FRowHeights[std::size_t(index)];
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= FRowCount)
        throw EInvalidGridOperation::IndexOutOfRange();
    value = std::max(value, 0);
    // Heights are stored on demand like the widths: the vector is filled with the default when the
    // first differing height arrives.
    if (FRowHeights.empty()) {
        if (value == FDefaultRowHeight)
            return;
        FRowHeights.assign(std::size_t(FRowCount), FDefaultRowHeight);
    }
    if (FRowHeights[std::size_t(index)] == value)
        return;
    FRowHeights[std::size_t(index)] = value;
    InvalidateDrawInfo();
    InvalidateGrid();
    RowHeightsChanged();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    value = std::max(value, 0);
    // Clearing the individual widths is what gives the whole grid the new default. There is no
    // early return for an equal value, because columns with their own widths must still be reset.
    FColWidths.clear();
    FDefaultColWidth = value;
    InvalidateDrawInfo();
    InvalidateGrid();
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    value = std::max(value, 0);
    FRowHeights.clear();
    FDefaultRowHeight = value;
    InvalidateDrawInfo();
    InvalidateGrid();
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(int value)
{
    // The limit comes before the comparison, so a negative value on a grid without lines counts as
    // no change. At 0 the cells touch and PaintLines draws nothing.
    value = std::max(value, 0);
    if (value == FGridLineWidth)
        return;
    FGridLineWidth = value;
    InvalidateDrawInfo();
    InvalidateGrid();
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::ColWidthsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
}

void TCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    UpdateEdit();
}

// ---- look -------------------------------------------------------------------------------

void TCustomGrid::SetFixedColor(TColor value)
{
    if (value == FFixedColor)
        return;
    FFixedColor = value;
    InvalidateGrid();
}

void TCustomGrid::SetDefaultDrawing(bool value)
{
    if (value == FDefaultDrawing)
        return;
    FDefaultDrawing = value;
    InvalidateGrid();
}

void TCustomGrid::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // A frame takes its thickness from the viewport, so the number of cells that fit can change;
    // hence the new layout and scroll range below.
    FGridWidget->setFrameStyle(value == bsNone ? int(QFrame::NoFrame) : int(QFrame::WinPanel | QFrame::Sunken));
    Relayout();
    UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    UpdateScrollRange();
    InvalidateGrid();
}

// ---- current cell and selection -----------------------------------------------------

TGridRect TCustomGrid::Selection() const
{
    TGridRect r = GridRect(FAnchor, FCurrent);
    // MoveCurrent keeps the stored columns spanning the row, but SetSelection stores them as
    // given. Setting the span here makes a row selection full width in both cases.
    if (FOptions.Contains(goRowSelect)) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect &value)
{
    auto inside = [this](int c, int r) { return c >= 0 && r >= 0 && c < FColCount && r < FRowCount; };
    if (!inside(value.Left, value.Top) || !inside(value.Right, value.Bottom))
        throw EInvalidGridOperation::IndexOutOfRange();
    const TGridRect old = Selection();
    FAnchor = value.TopLeft();
    FCurrent = value.BottomRight();
    SelectionMoved(old);
}

void TCustomGrid::SetCol(int value)
{
    // Writing the present column does nothing at all: SelectCell is not asked and no click is
    // raised.
    if (value != FCurrent.X)
        FocusCell(value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(int value)
{
    if (value != FCurrent.Y)
        FocusCell(FCurrent.X, value, true);
}

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show) { MoveCurrent(ACol, ARow, MoveAnchor, Show); }

void TCustomGrid::FocusCell(int ACol, int ARow, bool MoveAnchor)
{
    // MoveCurrent returns nothing, so a veto by SelectCell is not visible here: the editor update
    // and the click follow either way.
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit();
    Click();
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    // The range check comes before SelectCell, so an override is asked only about cells that
    // exist.
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        throw EInvalidGridOperation::IndexOutOfRange();
    if (!SelectCell(ACol, ARow))
        return;
    // The text being edited reaches its cell before the current cell moves.
    if (!FOptions.Contains(goAlwaysShowEditor))
        HideEditor();
    else if (ACol != FInplaceCol || ARow != FInplaceRow)
        HideEdit();
    // Taken before the fields change, because SelectionMoved needs the old block to repaint cells
    // that lose their highlight.
    const TGridRect old = Selection();
    FCurrent = TGridCoord{ACol, ARow};
    // The anchor stays behind only when the caller asks for it and goRangeSelect is on. With the
    // anchor at (1, 1), a move to (3, 2) then selects columns 1 to 3 of rows 1 and 2; otherwise
    // the selection shrinks to the new cell.
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.Contains(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    // Row selection pins the current cell to the first scrolling column whatever column was asked
    // for. With 5 columns and 1 fixed, a move to column 3 stores X 1 for the current cell and X 4
    // for its anchor.
    if (FOptions.Contains(goRowSelect))
        FCurrent.X = FFixedCols;
    // Scrolling comes before SelectionMoved, so the blocks to repaint are located with the
    // top-left cell that will be painted.
    if (Show)
        ClampInView(FCurrent);
    SelectionMoved(old);
    if (FEditorMode && FOptions.Contains(goAlwaysShowEditor))
        UpdateEdit();
}

void TCustomGrid::MoveAnchor(const TGridCoord &newAnchor)
{
    // With range selection and no editing, only the anchor moves: the current cell stays and
    // SelectCell is not asked. This branch does not check newAnchor, so callers must pass a cell
    // inside the grid. In the other case it is an ordinary, checked move.
    if (FOptions.Contains(goRangeSelect) && !FOptions.Contains(goEditing)) {
        const TGridRect old = Selection();
        FAnchor = newAnchor;
        if (FOptions.Contains(goRowSelect))
            FAnchor.X = FColCount - 1;
        ClampInView(newAnchor);
        SelectionMoved(old);
    } else {
        MoveCurrent(newAnchor.X, newAnchor.Y, true, true);
    }
}

void TCustomGrid::SelectionMoved(const TGridRect &oldSel)
{
    // Both blocks are repainted, one for cells that lost the highlight and one for those that
    // gained it. When a selection of columns 1 to 3 shrinks to 1 to 2, column 3 is found only in
    // the old block.
    InvalidateRect(oldSel);
    InvalidateRect(Selection());
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    // Row selection rules out a permanently shown editor. The option is removed before the
    // comparison, so asking for both again on a row-selecting grid is no change.
    if (value.Contains(goRowSelect))
        value = value - goAlwaysShowEditor;
    if (value == FOptions)
        return;
    const TGridOptions old = FOptions;
    FOptions = value;
    if (!FEditorMode) {
        if (value.Contains(goAlwaysShowEditor))
            ShowEditor();
        else
            HideEditor();
    }
    // Moving to the same cell brings the stored current cell and anchor into their row-select
    // form. Show is false, so turning the option on does not scroll the grid.
    if (value.Contains(goRowSelect) && !old.Contains(goRowSelect))
        MoveCurrent(FCurrent.X, FCurrent.Y, true, false);
    // Options that only steer input (editing, Tab, thumb tracking...) change
    // nothing on the screen; the per-cell switching of goEditing must stay cheap.
    const TGridOptions look{goFixedVertLine, goFixedHorzLine, goVertLine,    goHorzLine,
                            goRangeSelect,   goDrawFocusSelected, goRowSelect};
    // The product is the intersection of two option sets, so only the options listed in look are
    // compared.
    if ((old * look) != (value * look))
        InvalidateGrid();
}

// ---- invalidation -----------------------------------------------------------------------

void TCustomGrid::InvalidateRect(const TGridRect &cells)
{
    if (!FGridWidget->isVisible())
        return;
    // Most writes of a bulk fill land outside the view: a cheap test first.
    const TGridDrawInfo &di = DrawInfo();
    // A range is skipped when it starts past the fixed cells and misses the scrolled ones. With 1
    // fixed row and rows 10 to 20 in view, rows 2 to 5 are skipped, but rows 0 to 5 are not,
    // because they touch the fixed row.
    auto outside = [](const TGridAxisDrawInfo &a, int lo, int hi) {
        return lo >= a.FixedCellCount && (hi < a.FirstGridCell || lo > a.LastVisibleCell);
    };
    if (outside(di.Vert, cells.Top, cells.Bottom) || outside(di.Horz, cells.Left, cells.Right))
        return;
    // The box is in the grid's own left-to-right coordinates; MirrorRect turns it into the place
    // where it shows before Qt is told.
    const TRect r = BoxRect(cells.Left, cells.Top, cells.Right, cells.Bottom);
    if (!r.IsEmpty())
        FGridWidget->viewport()->update(MirrorRect(r).ToQRect());
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) { InvalidateRect(GridRect(ACol, ARow, ACol, ARow)); }

void TCustomGrid::InvalidateCol(int ACol) { InvalidateRect(GridRect(ACol, 0, ACol, FRowCount - 1)); }

void TCustomGrid::InvalidateRow(int ARow) { InvalidateRect(GridRect(0, ARow, FColCount - 1, ARow)); }

void TCustomGrid::InvalidateGrid()
{
    if (FGridWidget->isVisible())
        FGridWidget->viewport()->update();
}

void TCustomGrid::Invalidate()
{
    TCustomControl::Invalidate();
    InvalidateGrid();
}

void TCustomGrid::Repaint()
{
    TCustomControl::Repaint();
    // Unlike update(), which queues a paint event, repaint() paints before it returns.
    if (FGridWidget->isVisible())
        FGridWidget->viewport()->repaint();
}

// ---- painting -------------------------------------------------------------------------

void TCustomGrid::DrawCell(int, int, const TRect &, TGridDrawState) {}

namespace {
// The region of the paint event being handled (null outside one).
const QRegion *gPaintRegion = nullptr;
} // namespace

void TCustomGrid::PaintViewport(QEvent *event)
{
    QPainter painter(FGridWidget->viewport());
    TCanvas *canvas = Canvas();
    canvas->Attach(&painter);
    // A guard does the detaching, so the canvas lets go of the painter even when DrawCell throws.
    // It is declared after the painter and therefore runs before the painter is destroyed.
    struct TDetach
    {
        TCanvas *c;
        ~TDetach() { c->Detach(); }
    } detach{canvas};
    canvas->SetFont(*Font());
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    FPaintRect = static_cast<QPaintEvent *>(event)->rect();
    // Cells outside the dirty region are left alone, also when they lie in
    // its bounding box (an edited cell and its row's indicator far apart).
    QRegion region = static_cast<QPaintEvent *>(event)->region();
    if (UseRightToLeftOrientation()) {
        // The cells are painted from the left on a canvas that mirrors them;
        // the dirty parts are taken the same way round.
        canvas->SetMirrorWidth(MirrorWidth());
        // Mirrored in a width of 320, the span from 10 to 30 becomes 290 to 310. The region is
        // mirrored rectangle by rectangle, because mirroring its bounding box would lose the gaps
        // between dirty parts.
        FPaintRect = MirrorRect(TRect(FPaintRect)).ToQRect();
        QRegion mirrored;
        for (const QRect &r : region)
            mirrored += MirrorRect(TRect(r)).ToQRect();
        region = mirrored;
    }
    // The pointer refers to a local region. The guard below is declared later, so it clears the
    // pointer before the region goes out of scope, also after an exception.
    gPaintRegion = &region;
    struct TForget
    {
        ~TForget() { gPaintRegion = nullptr; }
    } forget;
    Paint();
}

void TCustomGrid::Paint()
{
    TCanvas &canvas = *Canvas();
    // Order matters: the lines go over the cells, and the drag feedback at the end goes over both.
    PaintCells(canvas, FPaintRect);
    PaintLines(canvas);
    // What lies right of and below the cells shows the grid's colour.
    const TGridDrawInfo &di = DrawInfo();
    // The smaller value is where the cells end or where the view cuts them off. If they end at 325
    // in a view 400 wide, the strip from 325 to 400 is filled over the full height, and the strip
    // below stops at 325 so the corner is not filled twice.
    const int gridW = std::min(di.Horz.GridBoundary, di.Horz.GridExtent);
    const int gridH = std::min(di.Vert.GridBoundary, di.Vert.GridExtent);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    if (gridW < di.Horz.GridExtent)
        canvas.FillRect(TRect(gridW, 0, di.Horz.GridExtent, di.Vert.GridExtent));
    if (gridH < di.Vert.GridExtent)
        canvas.FillRect(TRect(0, gridH, gridW, di.Vert.GridExtent));
    // Feedback of a sizing or moving drag.
    canvas.Brush()->SetColor(clBlack);
    switch (FGridState) {
    case gsColSizing:
        canvas.FillRect(TRect(FSizingPos, 0, FSizingPos + 1, gridH));
        break;
    case gsRowSizing:
        canvas.FillRect(TRect(0, FSizingPos, gridW, FSizingPos + 1));
        break;
    case gsColMoving:
    case gsRowMoving: {
        const TRect r = MoveMarkRect();
        canvas.FillRect(r);
        break;
    }
    default:
        break;
    }
}

TRect TCustomGrid::MoveMarkRect() const
{
    // Where a moved column (row) would land: a 2-pixel bar on the near edge of
    // the target cell, on the side the move comes from.
    if (FMovePos < 0 || FMoveIndex < 0)
        return TRect();
    const TGridDrawInfo &di = DrawInfo();
    if (FGridState == gsColMoving) {
        const TRect cell = CellRect(FMovePos, 0);
        if (cell.IsEmpty())
            return TRect();
        // A column moved to the right lands after the target, one moved to the left lands before
        // it. Moving column 2 to 4 marks the right edge of column 4; moving 4 to 2 marks the left
        // edge of column 2.
        const int x = FMovePos > FMoveIndex ? cell.Right : cell.Left;
        return TRect(x - 1, 0, x + 1, std::min(di.Vert.GridBoundary, di.Vert.GridExtent));
    }
    const TRect cell = CellRect(0, FMovePos);
    if (cell.IsEmpty())
        return TRect();
    const int y = FMovePos > FMoveIndex ? cell.Bottom : cell.Top;
    return TRect(0, y - 1, std::min(di.Horz.GridBoundary, di.Horz.GridExtent), y + 1);
}

void TCustomGrid::PaintCells(TCanvas &canvas, const QRect &dirty)
{
    const TGridDrawInfo &di = DrawInfo();
    const bool focused = IsActiveControl();
    const TGridRect sel = Selection();
    const bool rowSelect = FOptions.Contains(goRowSelect);
    const bool drawFocusSelected = FOptions.Contains(goDrawFocusSelected);
    // The focus rectangle is left out when the derived grid does its own drawing, when the whole
    // row is highlighted, and when the options keep an editor open on the current cell.
    const bool focusRect = FDefaultDrawing && !rowSelect
                           && !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor));
    const TColor fontColor = Font()->Color();

    // The columns that show, with their left edges.
    struct TSpan
    {
        int index;
        int pos;
        int size;
    };
    // Column positions are worked out once and reused for each painted row. Fixed columns start at
    // 0; the scrolling ones start at the fixed boundary with the left column, however far the grid
    // is scrolled.
    std::vector<TSpan> cols;
    int x = 0;
    for (int c = 0; c < FFixedCols && x < di.Horz.GridExtent; ++c) {
        cols.push_back(TSpan{c, x, ColWidths(c)});
        x += ColWidths(c) + FGridLineWidth;
    }
    x = di.Horz.FixedBoundary;
    for (int c = FTopLeft.X; c <= di.Horz.LastVisibleCell; ++c) {
        cols.push_back(TSpan{c, x, ColWidths(c)});
        x += ColWidths(c) + FGridLineWidth;
    }

    auto paintRow = [&](int r, int y) {
        const int h = RowHeights(r);
        // QRect::bottom() is the last row inside the rectangle, not the one after it. A dirty area
        // of height 24 from 0 has bottom 23, so a row starting at 24 is skipped.
        if (y > dirty.bottom() || y + h < dirty.top())
            return;
        const bool fixedRow = r < FFixedRows;
        for (const TSpan &col : cols) {
            if (col.pos > dirty.right() || col.pos + col.size < dirty.left())
                continue;
            const int c = col.index;
            const TRect rect(col.pos, y, col.pos + col.size, y + h);
            // The extra pixel takes in the edge next to the cell, so a cell is also painted when
            // only that strip is dirty.
            if (gPaintRegion && !gPaintRegion->intersects(QRect(col.pos, y, col.size + 1, h + 1)))
                continue;
            TGridDrawState state;
            const bool fixed = fixedRow || c < FFixedCols;
            // A fixed cell gets gdFixed alone, even when a selection set through SetSelection
            // covers it.
            if (fixed) {
                state << gdFixed;
            } else {
                if (focused && c == FCurrent.X && r == FCurrent.Y)
                    state << gdFocused;
                if (sel.Contains(c, r))
                    state << gdSelected;
                if (rowSelect && r == FCurrent.Y)
                    state << gdRowSelected;
            }
            if (FDefaultDrawing) {
                TColor back = Color();
                TColor fore = fontColor;
                // The focused cell keeps the plain background within a selection, unless
                // goDrawFocusSelected or row selection is on. With columns 1 to 3 selected and
                // column 3 current, 1 and 2 are highlighted and 3 is plain. Without the focus
                // there is no gdFocused, so column 3 is highlighted too.
                if (fixed) {
                    back = FFixedColor;
                } else if (state.Contains(gdSelected)
                           && (!state.Contains(gdFocused) || drawFocusSelected || rowSelect)) {
                    back = clHighlight;
                    fore = clHighlightText;
                }
                canvas.Brush()->SetStyle(bsSolid);
                canvas.Brush()->SetColor(back);
                if (canvas.Font()->Color() != fore)
                    canvas.Font()->SetColor(fore);
                canvas.FillRect(rect);
            }
            // DrawCell runs after the background fill and before the focus rectangle, so its
            // drawing covers the one and lies under the other.
            DrawCell(c, r, rect, state);
            if (focusRect && state.Contains(gdFocused))
                canvas.DrawFocusRect(rect);
        }
    };

    int y = 0;
    // The height is added even when paintRow skips a row outside the dirty area; otherwise the
    // rows below would be painted too high.
    for (int r = 0; r < FFixedRows && y < di.Vert.GridExtent; ++r) {
        paintRow(r, y);
        y += RowHeights(r) + FGridLineWidth;
    }
    y = di.Vert.FixedBoundary;
    for (int r = FTopLeft.Y; r <= di.Vert.LastVisibleCell; ++r) {
        paintRow(r, y);
        y += RowHeights(r) + FGridLineWidth;
    }
}

void TCustomGrid::PaintLines(TCanvas &canvas)
{
    const int lw = FGridLineWidth;
    if (lw <= 0)
        return;
    const TGridDrawInfo &di = DrawInfo();
    const int fixedW = std::min(di.Horz.FixedBoundary, di.Horz.GridExtent);
    const int fixedH = std::min(di.Vert.FixedBoundary, di.Vert.GridExtent);
    const int gridW = std::min(di.Horz.GridBoundary, di.Horz.GridExtent);
    const int gridH = std::min(di.Vert.GridBoundary, di.Vert.GridExtent);
    const TColor normalColor = clSilver;
    const TColor fixedColor = clBlack;
    const bool fixedVert = FOptions.Contains(goFixedVertLine);
    const bool fixedHorz = FOptions.Contains(goFixedHorzLine);
    const bool vert = FOptions.Contains(goVertLine);
    const bool horz = FOptions.Contains(goHorzLine);
    canvas.Brush()->SetStyle(bsSolid);
    // A line an option switches off still takes its room; it shows the grid's colour.
    const TColor background = Color();
    // Empty spans are dropped here, so the callers need not check for a grid that ends within its
    // fixed cells.
    auto fill = [&](bool on, TColor color, int l, int t, int r, int b) {
        if (r <= l || b <= t)
            return;
        canvas.Brush()->SetColor(on ? color : background);
        canvas.FillRect(TRect(l, t, r, b));
    };
    // Vertical lines, after each column that shows.
    auto vertical = [&](int c, int end) {
        // A line after a fixed column is in the fixed style over its full height. After a
        // scrolling column it changes style at the end of the fixed rows: with one fixed row of 24
        // and a line of 1, the fixed style covers 0 to 25 and the normal style the rest.
        if (c < FFixedCols) {
            fill(fixedVert, fixedColor, end, 0, end + lw, gridH);
            return;
        }
        fill(fixedVert, fixedColor, end, 0, end + lw, fixedH);
        fill(vert, normalColor, end, fixedH, end + lw, gridH);
    };
    int x = 0;
    for (int c = 0; c < FFixedCols && x < di.Horz.GridExtent; ++c) {
        // The line starts where the column ends: a first column of 64 has its line at 64 to 65,
        // and the next column starts at 65.
        x += ColWidths(c);
        vertical(c, x);
        x += lw;
    }
    x = di.Horz.FixedBoundary;
    for (int c = FTopLeft.X; c <= di.Horz.LastVisibleCell; ++c) {
        x += ColWidths(c);
        vertical(c, x);
        x += lw;
    }
    // Horizontal lines, below each row that shows.
    auto horizontal = [&](int r, int end) {
        // The same split by fixed and scrolling part, turned sideways. The horizontal lines are
        // painted after the vertical ones, so they decide the colour where the two cross.
        if (r < FFixedRows) {
            fill(fixedHorz, fixedColor, 0, end, gridW, end + lw);
            return;
        }
        fill(fixedHorz, fixedColor, 0, end, fixedW, end + lw);
        fill(horz, normalColor, fixedW, end, gridW, end + lw);
    };
    int y = 0;
    for (int r = 0; r < FFixedRows && y < di.Vert.GridExtent; ++r) {
        y += RowHeights(r);
        horizontal(r, y);
        y += lw;
    }
    y = di.Vert.FixedBoundary;
    for (int r = FTopLeft.Y; r <= di.Vert.LastVisibleCell; ++r) {
        y += RowHeights(r);
        horizontal(r, y);
        y += lw;
    }
}

// ---- moving columns and rows ----------------------------------------------------------

static void MoveIndex(int &index, int from, int to)
{
    // Where a cell index lands when `from` moves to `to`.
    if (index == from)
        index = to;
    else if (from < to && index > from && index <= to)
        --index;
    else if (from > to && index >= to && index < from)
        ++index;
}

void TCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount)
        throw EInvalidGridOperation::IndexOutOfRange();
    if (FromIndex == ToIndex)
        return;
    const bool sized = !FColWidths.empty();
    // Only the widths between the two indexes turn by one place. With 10, 20, 30, 40, moving 0 to
    // 2 gives 20, 30, 10, 40, and moving 2 to 0 gives 30, 10, 20, 40.
    if (sized) {
        auto first = FColWidths.begin() + std::min(FromIndex, ToIndex);
        auto last = FColWidths.begin() + std::max(FromIndex, ToIndex) + 1;
        if (FromIndex < ToIndex)
            std::rotate(first, first + 1, last);
        else
            std::rotate(first, last - 1, last);
    }
    // The current cell, anchor and edited column stay with their contents, without asking
    // SelectCell. When column 1 moves to 3, a current column of 1 becomes 3 and one of 2 becomes
    // 1.
    MoveIndex(FCurrent.X, FromIndex, ToIndex);
    MoveIndex(FAnchor.X, FromIndex, ToIndex);
    if (FInplaceCol >= 0)
        MoveIndex(FInplaceCol, FromIndex, ToIndex);
    InvalidateDrawInfo();
    InvalidateGrid();
    // The hook comes before UpdateEdit, so a derived grid can move its own column data before the
    // editor turns to the current cell again.
    ColumnMoved(FromIndex, ToIndex);
    if (sized)
        ColWidthsChanged();
    UpdateEdit();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount)
        throw EInvalidGridOperation::IndexOutOfRange();
    if (FromIndex == ToIndex)
        return;
    // With no individual heights the rows are equally high, so there is nothing to rotate and
    // RowHeightsChanged is not called.
    const bool sized = !FRowHeights.empty();
    if (sized) {
        auto first = FRowHeights.begin() + std::min(FromIndex, ToIndex);
        auto last = FRowHeights.begin() + std::max(FromIndex, ToIndex) + 1;
        if (FromIndex < ToIndex)
            std::rotate(first, first + 1, last);
        else
            std::rotate(first, last - 1, last);
    }
    MoveIndex(FCurrent.Y, FromIndex, ToIndex);
    MoveIndex(FAnchor.Y, FromIndex, ToIndex);
    if (FInplaceRow >= 0)
        MoveIndex(FInplaceRow, FromIndex, ToIndex);
    InvalidateDrawInfo();
    InvalidateGrid();
    // As with columns, the derived grid hears of the move once the indexes are adjusted and before
    // the editor is updated.
    RowMoved(FromIndex, ToIndex);
    if (sized)
        RowHeightsChanged();
    UpdateEdit();
}

void TCustomGrid::PermuteRowHeights(int First, const std::vector<int> &Order)
{
    const std::size_t n = Order.size();
    if (FRowHeights.empty() || First < 0 || n < 2 || std::size_t(First) + n > FRowHeights.size())
        return;
    const auto from = FRowHeights.begin() + First;
    // The heights are read from a copy, because writing in place would overwrite values still
    // needed. Heights 10, 20, 30 with the order 2, 0, 1 become 30, 10, 20. The entries of Order
    // are used as indexes unchecked, so they must lie below its size.
    const std::vector<int> before(from, from + std::ptrdiff_t(n));
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const int h = before[std::size_t(Order[i])];
        changed = changed || h != before[i];
        from[std::ptrdiff_t(i)] = h;
    }
    // A sort that leaves the heights as they were causes no repaint and no RowHeightsChanged.
    if (!changed)
        return;
    InvalidateDrawInfo();
    InvalidateGrid();
    RowHeightsChanged();
}

void TCustomGrid::ShiftRowHeights(int At, int Count, int Limit, bool Insert)
{
    Limit = std::min(Limit, FRowCount);
    if (FRowHeights.empty() || Count <= 0 || At < 0 || At >= Limit)
        return;
    // Count is cut to the rows between At and Limit, which keeps the rotations below within the
    // range.
    Count = std::min(Count, Limit - At);
    auto first = FRowHeights.begin() + At;
    auto last = FRowHeights.begin() + Limit;
    // With heights 10, 20, 30, 40, a default of 24 and one row at 1, inserting gives 10, 24, 20,
    // 30 and the last height drops out. Removing gives 10, 30, 40, 24. Rows from Limit on keep
    // their heights.
    if (Insert) {
        std::rotate(first, last - Count, last);
        std::fill(first, first + Count, FDefaultRowHeight);
    } else {
        std::rotate(first, first + Count, last);
        std::fill(last - Count, last, FDefaultRowHeight);
    }
    InvalidateDrawInfo();
    InvalidateGrid();
    RowHeightsChanged();
}

void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

void TCustomGrid::TopLeftChanged()
{
    // An open editor is placed again over its cell after a scroll. An override that does not call
    // this version leaves the editor where it was.
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->UpdateLoc(CellRect(FCurrent.X, FCurrent.Y));
}
