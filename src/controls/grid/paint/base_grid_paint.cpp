// The base cell painter: background, grid lines and the call of the inner
// painter, with merged areas painted once per pass and clipped under the
// fixed cells; plus the key and wheel moves that keep the current cell on
// the base cell of a merged area.

#include "controls/grid/core/base_grid.h"

#include "controls/style/loom_draw.h"

#include "platform/gfx/canvas.h"
#include "platform/ui/keys.h"

namespace {

// One palette for DrawSelectionGradient, with the fields in the order of that call's colour
// arguments. The constants below are initialised by position, so moving a field would recolour all
// the styles without a compile error. A mirror pair of clNone leaves the second half of the
// gradient unset, as in three of the four palettes.
struct TSelectionColours
{
    TColor Color, ColorTo, MirrorColor, MirrorColorTo, UpperLine, LowerLine, Border, InnerCorner;
};

// Focused looks of the selection styles, then the one look of every style
// while the grid has no focus.
constexpr TSelectionColours VistaFocused{0xFDF8F1, 0xFCEFD5, clNone, clNone, 0xFDFBF6, 0xFDF5E7, 0xFDDE99, 0xFCEDCB};
constexpr TSelectionColours Win7Focused{0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xFDF4EB, 0xFDEADB, 0xCEA27D, 0xE0C5AE};
constexpr TSelectionColours Office2007Focused{0xD7FFFD, 0x58D4FC, 0x58D4FC, 0xB3F1FC,
                                              0xF4FEFF, 0xCAF8FF, 0x8DD7D3, 0xC3D9DF};
constexpr TSelectionColours NotFocused{0xF8F8F8, 0xE5E5E5, clNone, clNone, 0xFBFAFA, 0xF0F0F0, 0xD9D9D9, 0xEFEFEF};

} // namespace

// The pass number goes up after the inherited paint, so every merged area stamped during this pass
// counts as unpainted in the next one. Without the step, covered cells would find their base
// already stamped and skip it on later repaints.
void TBaseGrid::Paint()
{
    TObjStringGrid::Paint();
    ++FPaintID;
}

void TBaseGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    RenderCell(Canvas(), ACol, ARow, ARect, AState, true);
}

void TBaseGrid::PaintCell(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    RenderCell(ACanvas, ACol, ARow, ARect, AState, true);
}

// The reduced form for a foreign canvas: the caller's rectangle is used as given, no paint stamp
// is set through this cell, and PaintCellInner is not called. A selected cell gets the active row
// colours here.
void TBaseGrid::PaintCellExt(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    RenderCell(ACanvas, ACol, ARow, ARect, AState, false);
}

// The sum is 0 without fixed columns. RenderCell uses it as the left edge of the area that
// scrolling cells may paint on.
int TBaseGrid::FixedColsWidth() const
{
    int w = 0;
    for (int c = 0; c < FixedCols(); ++c)
        w += ColWidths(c);
    return w;
}

int TBaseGrid::FixedRowsHeight() const
{
    int h = 0;
    for (int r = 0; r < FixedRows(); ++r)
        h += RowHeights(r);
    return h;
}

bool TBaseGrid::GridFocused() const { return IsActiveControl(); }

// Works in layers, each over the last: hidden last row, redirection to the base cell, clipping,
// background, grid lines, then the contents. The colour steps run from weak to strong, so the
// cell's own look gives way to the hover row, that to the active row, and that to a styled
// selection.
void TBaseGrid::RenderCell(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState,
                           bool Full)
{
    TCanvas &canvas = *ACanvas;
    // The hidden row keeps its height and is filled with the grid colour. Leaving here also keeps
    // its cells away from merging, grid lines and contents.
    if (FHideLastRow && ARow == RowCount() - 1) {
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(Color());
        canvas.Pen()->SetColor(Color());
        canvas.Rectangle(ARect);
        return;
    }
    int bc = ACol;
    int br = ARow;
    // A covered cell hands over to its base, and bc and br now name that base. With a base at 2,3
    // spanning to 3,3, drawing 3,3 paints 2,3 and stamps it; a further covered cell finds the
    // stamp equal to FPaintID and returns. The stamp is set before the call, and a base without
    // properties paints nothing.
    if (!FindBaseCell(ACol, ARow, bc, br)) {
        TCellProperties *base = PropsAt(bc, br);
        if (base && base->PaintID() != FPaintID) {
            base->SetPaintID(FPaintID);
            PaintCell(ACanvas, bc, br, ARect, AState);
        }
        return;
    }

    // A merged area painted through its base cell is not painted again for
    // its other cells in this pass.
    if (Full)
        if (TCellProperties *own = PropsAt(ACol, ARow); own && (own->CellSpanX() > 0 || own->CellSpanY() > 0))
            own->SetPaintID(FPaintID);

    // Taking gdSelected out keeps fixed cells out of the selection branch below, and gdFixed picks
    // the fixed line colour, line options and inner margins.
    if (Full && IsFixed(ACol, ARow)) {
        AState >> gdSelected;
        AState << gdFixed;
    }
    // The platform grid hands every cell its own rectangle; only a cell with
    // properties (a merged area, an embedded control) has another.
    const TRect R = Full && PropsAt(ACol, ARow) ? CellRect(ACol, ARow) : ARect;

    // A merged area scrolled under the fixed cells must not paint over them.
    const int L = ACol >= FixedCols() ? FixedColsWidth() : 0;
    const int T = ARow >= FixedRows() ? FixedRowsHeight() : 0;
    // Clipping is set up just for a rectangle that starts under the fixed area. With fixed columns
    // 50 wide and a merged area starting at 20, painting begins at 50. A cell that is itself in a
    // fixed column has L at 0 and is not cut from the left.
    const bool clip = (ACol >= FixedCols() && FixedCols() > 0 && R.Left < L)
                      || (ARow >= FixedRows() && FixedRows() > 0 && R.Top < T);
    // This Save is paired with the Restore near the end under the same condition, so a return
    // added in between would leave the clip on the canvas for later cells.
    if (clip) {
        canvas.Save();
        canvas.IntersectClipRect(TRect(L, T, Width(), Height()));
    }

    canvas.Pen()->SetWidth(1);
    canvas.SetFont(*Font());
    TColor colorTo = clNone;
    TColor mirror = clNone;
    TColor mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = TCellGradientDirection::GradientVertical;
    GetVisualProperties(ACol, ARow, AState, false, true, true, canvas.Brush(), colorTo, mirror, mirrorTo,
                        canvas.Font(), ha, va, ww, gd);
    canvas.Pen()->SetColor(canvas.Brush()->Color());

    // Selected and fixed cells take the hover colours only if FHoverRowCells contains hcSelected
    // or hcFixed. The mirror colours are cleared so that the plain two-colour gradient is used.
    if (ARow == FHoverRowIdx && FHoverRow
        && !(AState.Contains(gdSelected) && !FHoverRowCells.Contains(hcSelected))
        && !(AState.Contains(gdFixed) && !FHoverRowCells.Contains(hcFixed))) {
        canvas.Brush()->SetColor(FHoverRowColor);
        colorTo = FHoverRowColorTo;
        mirror = clNone;
        mirrorTo = clNone;
        gd = TCellGradientDirection::GradientVertical;
    }
    // The current cell itself is left out while FShowSel is on, so that it stays distinct within
    // its row. Fixed columns are left out too.
    if ((FActiveRowShow && ARow == Row() && (ACol != Col() || !FShowSel) && ACol >= FixedCols())
        || (!Full && AState.Contains(gdSelected))) {
        canvas.Brush()->SetColor(FActiveRowColor);
        colorTo = FActiveRowColorTo;
        mirror = FActiveRowMirrorColor;
        mirrorTo = FActiveRowMirrorColorTo;
        canvas.Pen()->SetColor(canvas.Brush()->Color());
    }

    const bool fixed = AState.Contains(gdFixed);
    if (AState.Contains(gdSelected) && FSelectionStyle != ssDefault && FShowSel) {
        TGridRect sel = Selection();
        int left = sel.Left;
        int right = sel.Right;
        if (left > right)
            std::swap(left, right);
        // Tells the gradient which sides of the selection this cell closes. For columns 2 to 5,
        // column 2 gives 1, column 5 gives 2, columns 3 and 4 give 3; a selection one column wide
        // stays at 0.
        int endKind = 0;
        if (ACol == left && left < right)
            endKind = 1;
        else if (ACol == right && right > left)
            endKind = 2;
        else if (ACol > left && ACol < right)
            endKind = 3;
        TRect S = R;
        // Where a grid line is switched off, the gradient runs one pixel further and covers the
        // strip that the line would have taken.
        if (!Options().Contains(goHorzLine))
            ++S.Bottom;
        if (!Options().Contains(goVertLine))
            ++S.Right;
        // The unfocused palette stands unless the grid has focus or goDrawFocusSelected is set.
        // The default case takes the styles not named, since ssDefault was excluded above.
        const TSelectionColours *c = &NotFocused;
        if (GridFocused() || Options().Contains(goDrawFocusSelected)) {
            switch (FSelectionStyle) {
            case ssVista:
                c = &VistaFocused;
                break;
            case ssWin7:
                c = &Win7Focused;
                break;
            default:
                c = &Office2007Focused;
                break;
            }
        }
        DrawSelectionGradient(canvas, c->Color, c->ColorTo, c->MirrorColor, c->MirrorColorTo, c->UpperLine,
                              c->LowerLine, c->Border, c->InnerCorner, Color(), S, endKind);
    } else if (!(VCLStylesInUse() && (fixed || AState.Contains(gdSelected)))) {
        // The start colour is kept because the brush is set back to it after the gradient, and
        // PaintCellInner then finds the cell's background colour in the brush. A mirrorTo of
        // clNone chooses the two-colour gradient.
        const TColor from = canvas.Brush()->Color();
        if (mirrorTo == clNone)
            DrawGradient(canvas, from, colorTo, 64, R, gd == TCellGradientDirection::GradientHorizontal);
        else
            FillGradientRect(canvas, R, from, colorTo, mirror, mirrorTo, true, clNone, false);
        canvas.Brush()->SetColor(from);
    }

    // Grid lines.
    const TGridOptions opts = Options();
    int o = 1;
    if (fixed) {
        canvas.Pen()->SetColor(FGridFixedLineColor);
        canvas.Pen()->SetWidth(1);
    } else {
        if (FGridLineWidth > 0)
            canvas.Pen()->SetColor(FGridLineColor);
        canvas.Pen()->SetWidth(FGridLineWidth);
        // Half the line width, rounded up, keeps a thick line inside the cell: a width of 3 gives
        // 2, so the pen centred on Bottom - 2 covers the last three pixel rows. A width of 1 gives
        // 1.
        o = (FGridLineWidth + 1) / 2;
    }
    canvas.Pen()->SetStyle(psSolid);
    const bool lineWidthOk = fixed || FGridLineWidth > 0;
    // Column 0 of a grid with nodes gets no horizontal line, while its vertical line is still
    // drawn.
    if (lineWidthOk && !(ACol == 0 && GridHasNodes())
        && ((opts.Contains(goHorzLine) && !fixed) || (opts.Contains(goFixedHorzLine) && fixed))) {
        canvas.MoveTo(R.Left - o + 1, R.Bottom - o);
        canvas.LineTo(R.Right - o + 1, R.Bottom - o);
    }
    if (lineWidthOk && ((opts.Contains(goVertLine) && !fixed) || (opts.Contains(goFixedVertLine) && fixed))) {
        canvas.MoveTo(R.Right - o, R.Bottom - o);
        canvas.LineTo(R.Right - o, R.Top - o);
    }
    canvas.Pen()->SetWidth(1);

    TRect inner = R;
    if (fixed) {
        inner.Right -= 1;
        inner.Bottom -= 2;
    } else {
        // The contents are kept off the lines on all four sides. With a line width of 1, a cell
        // from 100,20 to 180,40 leaves 101,21 to 179,39.
        inner = TRect(R.Left + FGridLineWidth, R.Top + FGridLineWidth, R.Right - FGridLineWidth,
                      R.Bottom - FGridLineWidth);
    }
    if (Full)
        PaintCellInner(ACanvas, ACol, ARow, inner, AState);

    if (clip)
        canvas.Restore();
    // The contents may have left a clear brush or another pen style, so the canvas is handed on
    // with solid ones.
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Pen()->SetStyle(psSolid);
}

// ---- merged areas under keys, wheel and scrolling ----------------------------------------------

void TBaseGrid::FocusBaseCell()
{
    if (!HasCellProperties(Col(), Row()))
        return;
    // The base is read once, before the first move, since SetCol changes the very cell it is
    // looked up from. Coordinates that already match are not set again.
    const TPoint b = BaseCell(Col(), Row());
    if (b.X != Col())
        SetCol(b.X);
    if (b.Y != Row())
        SetRow(b.Y);
}

void TBaseGrid::RepaintMergedFixedRows()
{
    if (FixedRows() <= 0)
        return;
    // The range includes one column past the fully visible ones, for a column cut off at the right
    // edge, and is bounded by ColCount.
    for (int c = LeftCol(); c <= LeftCol() + VisibleColCount() && c < ColCount(); ++c)
        for (int r = 0; r < FixedRows(); ++r)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
}

void TBaseGrid::RepaintMergedFixedCols()
{
    if (FixedCols() <= 0)
        return;
    for (int r = TopRow(); r <= TopRow() + VisibleRowCount() && r < RowCount(); ++r)
        for (int c = 0; c < FixedCols(); ++c)
            if (IsMergedCell(c, r))
                RepaintCell(c, r);
}

void TBaseGrid::TopLeftChanged()
{
    TObjStringGrid::TopLeftChanged();
    RepaintMergedFixedCols();
    RepaintMergedFixedRows();
}

void TBaseGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    // Remembered now because Key is passed on by reference and the inherited handler may change it
    // before the check after the call.
    const bool pageDown = Key == VK_NEXT;
    if (Key == VK_NEXT && VisibleRowCount() + TopRow() - FixedRows() + 1 == RowCount() && FHideLastRow
        && RowCount() > 1)
        SetRow(RowCount() - 2);
    if (HasCellProperties(Col(), Row())) {
        const TPoint b = BaseCell(Col(), Row());
        const TCellProperties *base = PropsAt(b.X, b.Y);
        // A negative span, or a base without properties, counts as no span, so the target cells
        // below stay at or beyond the base.
        const int spanX = base ? std::max(base->CellSpanX(), 0) : 0;
        const int spanY = base ? std::max(base->CellSpanY(), 0) : 0;
        switch (NavigationKey(Key)) {
        case VK_LEFT:
            if (b.X < Col() && Col() > FixedCols() && b.X > 0)
                SetCol(b.X - spanX);
            break;
        case VK_UP:
            if (b.Y < Row() && Row() > FixedRows() && b.Y > 0)
                SetRow(b.Y - 1);
            break;
        // The current cell first jumps to the last column of the area, and the inherited step then
        // leaves it. From base column 2 with a span of 2, it goes to 4 and the inherited move
        // continues from there to 5.
        case VK_RIGHT: {
            const int e = b.X + spanX;
            if (e >= Col() && Col() < ColCount() - 1 && b.X < ColCount() - 1 && e < ColCount())
                SetCol(e);
            break;
        }
        case VK_DOWN: {
            const int e = b.Y + spanY;
            if (e >= Row() && Row() < RowCount() - 1 && b.Y < RowCount() - 1)
                SetRow(e);
            break;
        }
        default:
            break;
        }
    }
    TObjStringGrid::KeyDown(Key, Shift);
    // The hidden last row is painted empty: a page that would end on it ends
    // on the row above, the last one the user can see.
    if (pageDown && FHideLastRow && Row() == RowCount() - 1 && RowCount() - 2 >= FixedRows())
        SetRow(RowCount() - 2);
    // The inherited move may land on a covered cell, so the current cell is brought to its base
    // last.
    FocusBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelDown(Shift, MousePos);
    if (VisibleRowCount() < Row() - TopRow() && Row() < RowCount() - 1 && FHideLastRow)
        SetTopRow(TopRow() + 1);
    // As with Page Down, the wheel never rests on the hidden last row, nor
    // scrolls it into view: it ends on the row above, the last one shown.
    if (FHideLastRow && Row() == RowCount() - 1 && RowCount() - 2 >= FixedRows()) {
        SetRow(RowCount() - 2);
        // The highest top row that still keeps the hidden row out of view. With 20 rows, 10
        // visible and 1 fixed it is 9, showing rows 9 to 18. If all rows fit, the first scrollable
        // row is used.
        const int top = std::max(FixedRows(), RowCount() - 1 - VisibleRowCount());
        if (TopRow() > top)
            SetTopRow(top);
    }
    FocusBaseCell();
    return result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos)
{
    const bool result = TObjStringGrid::DoMouseWheelUp(Shift, MousePos);
    FocusBaseCell();
    return result;
}
