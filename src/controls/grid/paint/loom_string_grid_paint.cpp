// The string grid's cell painter: the colour and font rule of a cell
// (GetVisualProperties) and the ordered steps that paint a cell's content
// after the base grid filled its background and lines: fixed-cell looks,
// row indicator, modified bar, buttons, text, borders, edges, tree lines,
// the cell graphic and the focus rectangle.

#include "controls/grid/paint/grid_cell_paint.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_cell_drawer.h"
#include "controls/grid/core/grid_text.h"
#include "controls/style/loom_draw.h"

#include "platform/gfx/canvas.h"
#include "platform/gfx/frame_draw.h"
#include "platform/grid/draw_grid.h"

#include <QPainter>

namespace {

// The drawing side of an interfaced cell, or nil for any other graphic.
IGridCellDrawer *InterfacedDrawer(const TCellGraphic *g)
{
    // A missing graphic and any kind other than ctInterface give nullptr, so callers can pass
    // P.Graphic without testing it first.
    if (!g || g->CellType() != ctInterface)
        return nullptr;
    // The object in the bitmap slot is viewed as a plain TObject and then asked for the drawer
    // interface. An object that does not implement it gives nullptr, and PaintCellContent then
    // paints no graphic for the cell.
    return dynamic_cast<IGridCellDrawer *>(static_cast<TObject *>(g->CellBitmap()));
}

// Decides whether PaintCellContent runs PaintFixedLook. Fixed cells in the remaining looks keep
// the background they already have, apart from the box that glListView draws for itself.
bool LookHasGradient(TGridLook look)
{
    return look == glLoom || look == glXP || look == glVista || look == glWin7 || look == glOffice2007;
}

} // namespace

// ---- the colour and font rule -------------------------------------------------------------------

TColor TLoomStringGrid::BlendSelectionColor(TColor ASelectionColor, TColor CellColor, bool Mixer, int Factor) const
{
    return Mixer ? BlendColors(ASelectionColor, CellColor, Factor) : ASelectionColor;
}

bool TLoomStringGrid::IsSelected(int ACol, int ARow)
{
    // The selection's corners may come in either order, so each axis is sorted before the test:
    // Left 4 and Right 2 still cover columns 2 to 4.
    const TGridRect s = Selection();
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right) && ARow >= std::min(s.Top, s.Bottom)
           && ARow <= std::max(s.Top, s.Bottom);
}

// Later sources win: the grid's defaults, then right alignment for numbers, then the cell's own
// alignment, and last the DoGetAlignment hook, which sees the result so far and may change it.
void TLoomStringGrid::GetCellAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign)
{
    HAlign = FDefaultAlignment;
    VAlign = FVAlignment;
    if (FAutoNumAlign && IsNumberCell(ACol, ARow))
        HAlign = taRightJustify;
    if (const TCellProperties *p = PropsAt(ACol, ARow)) {
        // A cell whose text starts with "=" skips its own alignment and keeps the default or, with
        // FAutoNumAlign, the number alignment.
        if (!GridCells(ACol, ARow).startsWith(u'='))
            HAlign = p->Alignment();
    }
    DoGetAlignment(ACol, ARow, HAlign, VAlign);
}

void TLoomStringGrid::GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState &AState, TFont *AFont,
                                        TBrush *ABrush, bool Remap)
{
    // Properties and the colour hook are looked up by rc, the remapped column, while the
    // fixed-area test goes by the displayed column ACol.
    const int rc = Remap ? RCol : ACol;
    if (IsFixedByQuery(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows())
        AFont->Assign(FFixedFont);
    else
        AFont->Assign(*Font());
    if (const TCellProperties *p = PropsAt(rc, ARow)) {
        if (p->FontColor() != clNone)
            AFont->SetColor(p->FontColor());
        if (!p->FontStyle().Empty())
            AFont->SetStyle(p->FontStyle());
        if (p->FontSize() != 0)
            AFont->SetSize(p->FontSize());
        if (!p->FontName().isEmpty())
            AFont->SetName(p->FontName());
    }
    DoGetCellColor(rc, ARow, AState, ABrush, AFont);
}

// Builds the look in layers, and the order matters: base font, the cell's own properties, band or
// fixed colours, the colour hooks, selection, disabled text, and finally wrap and alignment.
// AState is both input and output: gdFixed and gdSelected may be added or removed here, and
// PaintCellContent carries on with the changed state.
void TLoomStringGrid::GetVisualProperties(int ACol, int ARow, TGridDrawState &AState, bool Print, bool Select,
                                          bool Remap, TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor,
                                          TColor &AMirrorColorTo, TFont *AFont, TAlignment &HA, TVAlignment &VA,
                                          bool &WW, TCellGradientDirection &GD)
{
    const bool fixedArea = ACol < FixedCols() || ARow < FixedRows();
    const bool useDisplay = !Print || FPrintSettings->UseDisplayFont();
    if (!fixedArea)
        AFont->Assign(useDisplay ? *Font() : *FPrintSettings->Font());
    else
        AFont->Assign(useDisplay ? FFixedFont : *FPrintSettings->FixedFont());

    const int rc = Remap ? RealColIndex(ACol) : ACol;
    const bool disjRow = FMouseActions->DisjunctRowSelect();
    const bool disjCol = FMouseActions->DisjunctColSelect();
    // Row selection is looked up by real row index when it is persistent or enabled rows are in
    // use, and by displayed row otherwise.
    const int selRow = (disjRow && FMouseActions->RowSelectPersistent()) || FUseEnabledRows ? RealRowIndex(ARow) : ARow;

    TColor brush = clNone;
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    // Set only for plain cells (ctNone, ctRotated, ctEmpty) with a brush colour. It shields the
    // cell from the fixed colours further down; the other kinds take their brush colour here but
    // still lose it in a fixed cell.
    bool ownColor = false;
    if (const TCellProperties *p = PropsAt(rc, ARow)) {
        switch (GetCellType(rc, ARow)) {
        case ctNone:
        case ctRotated:
        case ctEmpty:
            if (p->BrushColor() != clNone) {
                brush = p->BrushColor();
                ownColor = true;
            }
            break;
        default:
            brush = p->BrushColor();
            break;
        }
        if (p->FontColor() != clNone)
            AFont->SetColor(p->FontColor());
        if (!p->FontStyle().Empty())
            AFont->SetStyle(p->FontStyle());
        if (p->FontSize() != 0)
            AFont->SetSize(p->FontSize());
        if (!p->FontName().isEmpty())
            AFont->SetName(p->FontName());
        WW = p->WordWrap();
        AColorTo = p->BrushColorTo();
        GD = p->GradientDirection();
    }
    // A cell that arrives selected gets a vertical gradient in place of its own direction. The
    // OnGetCellGradient handler may still change it.
    if (AState.Contains(gdSelected))
        GD = TCellGradientDirection::GradientVertical;

    // Bands and the fixed colour fill in only where the cell has no brush colour of its own. The
    // fixed test comes second, so it wins over a band.
    if (brush == clNone) {
        brush = Color();
        const int cols = ColCount() + NumHiddenColumns();
        if (FBands->Active() && (!Print || FBands->Print()) && ACol >= FixedCols()
            && ACol < cols - FFixedRightCols && ARow >= FixedRows() && ARow < RowCount() - FFixedFooters) {
            const int total = FBands->PrimaryLength() + FBands->SecondaryLength();
            // Guards the modulo against two empty bands. With one fixed row, a primary length of 2
            // and a secondary length of 1, row 3 gives (3 - 1) % 3 = 2 and is secondary, while row
            // 4 gives 0 and starts the primary band again.
            if (total > 0)
                brush = (ARow - FixedRows()) % total < FBands->PrimaryLength() ? FBands->PrimaryColor()
                                                                               : FBands->SecondaryColor();
        }
        if (ACol < FixedCols() || ARow < FixedRows() || ACol >= ColCount() - FFixedRightCols
            || ARow >= RowCount() - FFixedFooters)
            brush = FixedColor();
    }

    const bool fixed = IsFixedByQuery(ACol, ARow) || fixedArea;
    if (fixed && !ownColor && !Print) {
        brush = FixedColor();
        // Replaces the whole font, including any cell font settings applied above. On screen a
        // fixed cell keeps those settings only when it also has its own colour.
        AFont->Assign(FFixedFont);
        AState << gdFixed;
    }
    // Compares by enum order, so a look placed before or after glClassic in TGridLook changes
    // whether its fixed cells get the gradient colours. Unlike the block above, this one applies
    // to printing too.
    if (fixed && !ownColor && FLook > glClassic) {
        brush = FLoomGradFrom;
        AColorTo = FLoomGradTo;
        AMirrorColor = FLoomGradMirrorFrom;
        AMirrorColorTo = FLoomGradMirrorTo;
    }
    ABrush->SetStyle(bsSolid);
    ABrush->SetColor(brush);
    // The hooks run before the selection step, so the colours they set are the ones that selection
    // replaces or blends with.
    if (Print)
        DoGetCellPrintColor(rc, ARow, AState, ABrush, AFont);
    else
        DoGetCellColor(rc, ARow, AState, ABrush, AFont);
    if (OnGetCellGradient) {
        TColor color = ABrush->Color();
        OnGetCellGradient(this, ARow, ACol, color, AColorTo, AMirrorColor, AMirrorColorTo, GD);
        ABrush->SetColor(color);
    }

    // Remembers the look without selection for this one cell. It is read again below and by
    // PaintCellText, so the values hold only until the next cell passes through here.
    FUnselBrush = ABrush->Color();
    FUnselFont = AFont->Color();

    auto selectionColours = [&] {
        ABrush->SetColor(FSelectionColor);
        AColorTo = FSelectionColorTo;
        AMirrorColor = FSelectionMirrorColor;
        AMirrorColorTo = FSelectionMirrorColorTo;
        if (FSelectionTextColor != clNone)
            AFont->SetColor(FSelectionTextColor);
    };
    const bool mouseDown = FMouseDownMove;
    // With the mouse up, a row shows selected exactly when RowSelect holds. During a drag, a row
    // already in the set stays selected unless it is the current row, which shows deselected; a
    // row outside the set shows selected if the incoming state says so.
    if (Select && !Print && FShowSelection && !fixed && disjRow) {
        const bool rowSel = RowSelect(selRow);
        if (((mouseDown && ARow == Row()) || !rowSel) && (!mouseDown || rowSel || !AState.Contains(gdSelected))) {
            AState >> gdSelected;
        } else {
            // Replaces the state rather than adding to it, so flags such as gdFocused are gone for
            // the steps that follow.
            AState = TGridDrawState{gdSelected};
            selectionColours();
        }
    }
    if (ARow >= FixedRows() && ACol >= FixedCols() && Select && !Print && FShowSelection && !fixed && disjCol) {
        const bool colSel = ColSelect(rc);
        // Works like the row rule, except that a column failing the test keeps the state it came
        // with instead of losing gdSelected.
        if (((!mouseDown || ACol != Col()) && colSel) || (mouseDown && !colSel && AState.Contains(gdSelected))) {
            AState = TGridDrawState{gdSelected};
            selectionColours();
        }
    }
    // The second half does not ask for Select, so a selected cell takes the selection colours
    // during a drag even when PaintCellContent calls with Select off.
    if ((Select && !Print && FShowSelection && !fixed && IsSelected(ACol, ARow) && !disjRow && !disjCol)
        || (AState.Contains(gdSelected) && mouseDown && FShowSelection)) {
        // Must be read before selectionColours() overwrites the brush. Only a cell whose colour
        // differs from the grid's own is blended; an ordinary cell takes the selection colour as
        // it is.
        const TColor cell = ABrush->Color();
        selectionColours();
        if (cell != Color())
            ABrush->SetColor(BlendSelectionColor(FSelectionColor, cell, FSelectionColorMixer,
                                                 FSelectionColorMixerFactor));
        AState << gdSelected;
    }
    if (FMouseActions->DisjunctCellSelect() && FShowSelection) {
        // Packs the row into the high 16 bits and the column into the low 16: row 3, column 5
        // gives 3 * 65536 + 5 = 196613. Entries in FSelectedCells have to be packed the same way
        // to be found.
        const int key = (ARow << 16) | (ACol & 0xFFFF);
        if (FSelectedCells->IndexOf(key) >= 0) {
            selectionColours();
            AState << gdSelected;
        } else if (ACol == Col() && ARow == Row()) {
            // The current cell is usually marked selected by the base grid; when it is not in the
            // set it goes back to the colours saved above.
            AState >> gdSelected;
            ABrush->SetColor(FUnselBrush);
            AFont->SetColor(FUnselFont);
        }
    }
    // Comes after the selection so that the disabled colour also wins over the selection's text
    // colour.
    if (FUseDisabledFont && ((FUseEnabledRows && !RowEnabled(RealRowIndex(ARow))) || !Enabled()))
        AFont->SetColor(FDisabledFontColor);
    // Selected rows other than the current one get a scaled colour, which sets the current row
    // apart. With a selection gradient this is skipped.
    if (AState.Contains(gdSelected) && ARow != Row() && disjRow && FSelectionColorTo == clNone)
        ABrush->SetColor(ScaleColor(ABrush->Color(), 7));

    DoGetWordWrap(rc, ARow, WW);
    GetCellAlignment(rc, ARow, HA, VA);
}

// ---- the content painter --------------------------------------------------------------------------

void TLoomStringGrid::PaintCellInner(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    PaintCellContent(ACanvas, ACol, ARow, ARect, AState);
}

// Carries one TCellPaint through all the steps. P.R starts as the whole cell and shrinks as the
// indicator and buttons take their room, so the text lands in what is left; after the text it is
// reset from ARect, which stays unchanged. Each step therefore depends on the ones before it.
void TLoomStringGrid::PaintCellContent(TCanvas *ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState)
{
    TCanvas &C = *ACanvas;
    TCellPaint P;
    P.DCol = ACol;
    P.RCol = RealColIndex(ACol);
    P.Row = ARow;
    P.SelRow = FMouseActions->DisjunctRowSelect() && FMouseActions->RowSelectPersistent() ? RealRowIndex(ARow) : ARow;
    P.Cell = ARect;
    P.R = ARect;
    P.State = AState;
    P.WW = FWordWrapEx;
    P.FilterGlyph = !FPrintPaint && ARow == FFilterDropDownRow && ColumnHasFilterList(P.RCol);
    // A cell's own scroll bar stands at its right edge; its position
    // scrolls the text up. Paper shows the text from its top.
    if (!FPrintPaint && HasScrollBar(P.RCol, ARow))
        P.ScrollOffset = PaintCellScrollBar(C, P.RCol, ARow, P.R);
    // Select is passed as false, so the row, column and block selection steps are skipped here;
    // PaintCellText applies those colours itself. Remap is true because ACol is a displayed
    // column.
    GetVisualProperties(ACol, ARow, P.State, FPrintPaint, false, true, C.Brush(), P.ColorTo, P.Mirror, P.MirrorTo,
                        C.Font(), P.HA, P.VA, P.WW, P.GD);
    if (FPrintPaint)
        PaintPrintBackground(C, P);

    TCellVAlign gva = vaTop;
    TCellHAlign gha = haLeft;
    P.Graphic = GetCellGraphicLayout(P.RCol, ARow, gva, gha, P.DrawText, P.GH, P.GW);
    P.GHA = gha;
    P.GVA = gva;
    if (FPrintPaint && P.Graphic && !FPrintSettings->PrintGraphics()) {
        // On paper without graphics a cell keeps its text; the kinds whose
        // text is only their data print nothing.
        const TCellType t = P.Graphic->CellType();
        if (t == ctDataCheckBox || t == ctDataImage || t == ctVirtCheckBox || t == ctRowCheckBox)
            P.DrawText = false;
        P.Graphic = nullptr;
        P.GW = 0;
        P.GH = 0;
    }

    if (P.State.Contains(gdSelected) && !P.State.Contains(gdFocused) && FSelectionColor == clNone)
        C.Brush()->SetColor(clHighlight);
    // The font was assigned afresh for this cell just above, so the zoom does not add up from cell
    // to cell.
    if (FZoomFactor != 0)
        C.Font()->SetSize(C.Font()->Size() + FZoomFactor);
    // Taken after the highlight fallback, so that colour is part of what is restored once the text
    // is painted.
    const TColor savedBrush = C.Brush()->Color();
    const TColor savedFont = C.Font()->Color();

    // When the hover row includes its fixed cells, they drop the fixed look: neither the gradient
    // nor the edges are painted for them.
    P.FixedLook = (IsFixedByQuery(ACol, ARow) || ACol < FixedCols() || ARow < FixedRows())
                  && !(ARow == FHoverRowIdx && HoverRowCells().Contains(hcFixed));

    if (P.FixedLook && LookHasGradient(FLook))
        PaintFixedLook(C, P);

    // Row indicator in the current row's fixed column.
    const bool indicator = !FPrintPaint && P.RCol == 0 && ARow == Row() && FixedCols() > 0 && !FRowIndicator->Empty()
                           && !(FFixedRowAlways && RowCount() == FixedRows());
    if (indicator) {
        const int bh = FRowIndicator->Height();
        int y = P.R.Top;
        if (FVAlignment == vtaCenter)
            y = P.R.Top + (P.R.Height() - bh) / 2;
        else if (FVAlignment == vtaBottom)
            y = P.R.Bottom - bh;
        // The transparency is set on a copy, which leaves the grid's own indicator bitmap as it
        // was.
        TBitmap bmp;
        bmp.Assign(*FRowIndicator);
        bmp.SetTransparent(true);
        C.Draw(P.R.Left + 2, y, bmp);
        // Makes room for the text: an indicator 12 pixels wide moves the left edge by 14. The
        // graphic is not shifted, since P.R is reset before it is painted.
        P.R.Left += FRowIndicator->Width() + 2;
    }

    if (FLook == glListView && !FIsFlat && P.FixedLook) {
        C.Brush()->SetColor(clBtnFace);
        C.Pen()->SetColor(clWhite);
        C.Rectangle(P.R);
        C.Brush()->SetColor(savedBrush);
    }

    // The bar covers the last four pixels at the right of the first displayed column. Modified
    // flags are asked for by real row, so hidden rows do not shift them.
    if (ACol == 0 && FShowModified->Enabled() && RowModified(RealRowIndex(ARow))) {
        const TColor bc = C.Brush()->Color();
        C.Brush()->SetColor(FShowModified->Color());
        C.FillRect(TRect(P.R.Right - 4, P.R.Top, P.R.Right, P.R.Bottom));
        C.Brush()->SetColor(bc);
    }

    if (OnCustomCellBkgDraw)
        OnCustomCellBkgDraw(this, &C, ACol, ARow, P.State, P.R, false);

    // Buttons that always show.
    const int rightEdge = P.R.Right;
    if (!FPrintPaint && !IsFixedByQuery(ACol, ARow)
        && (FControlLook->DropDownAlwaysVisible() || FControlLook->SpinButtonsAlwaysVisible())) {
        int manner = FControlLook->FlatButton() ? 2 : 1;
        // A flat grid with a background tone overrides the FlatButton choice made above.
        if (FIsFlat && FTones.Background.BrushColor != clNone)
            manner = 3;
        bool canEdit = true;
        CanEditCellQuery(P.RCol, ARow, canEdit);
        const int state = canEdit ? 0 : 3;
        if (FControlLook->DropDownAlwaysVisible() && HasComboBox(P.RCol, ARow)) {
            DrawComboButton(C, TRect(P.R.Left - 2, P.R.Top - 1, P.R.Right + 1, P.R.Bottom), manner, state, FTones);
            // Each button takes 16 pixels from the text, so a cell that has both a combo box and a
            // spin edit loses 32.
            P.R.Right -= 16;
        }
        if (FControlLook->SpinButtonsAlwaysVisible() && HasSpinEdit(P.RCol, ARow)) {
            DrawSpinButtons(C, P.R, manner, state, FTones);
            P.R.Right -= 16;
        }
    }

    P.TextWidth = 0;
    IGridCellDrawer *drawer = InterfacedDrawer(P.Graphic);
    // The drawer is called once per cell, either here beneath the text or after it in the graphic
    // step, depending on its own answer.
    const bool drawnBeneath = drawer && drawer->DrawsBeneathText();
    if (drawnBeneath)
        drawer->DrawCell(&C, TRect(P.R.Left - 1, P.R.Top - 1, P.R.Right + 1, P.R.Bottom + 1), this,
                         P.State.Contains(gdSelected), P.RCol, ARow);
    // With FNoImageAndText a cell that has a graphic skips PaintCellText as a whole. That also
    // leaves out what is painted there besides the text: selection colours, background picture,
    // filter glyph and sort glyph.
    if (!(P.Graphic && FNoImageAndText)) {
        QPainter *qp = P.ScrollOffset > 0 ? C.Painter() : nullptr;
        if (qp) {
            // The scrolled text stays inside the cell, left of its bar.
            qp->save();
            qp->setClipRect(QRect(P.R.Left, P.R.Top, P.R.Width(), P.R.Height()), Qt::IntersectClip);
        }
        PaintCellText(C, P);
        if (qp)
            qp->restore();
    }

    P.R = ARect;
    // PaintCellText changes the brush and font colours for selection and links, so the steps after
    // it need the saved ones back.
    C.Brush()->SetColor(savedBrush);
    C.Font()->SetColor(savedFont);

    // From here on P.R is one pixel larger than the cell on each side: 10 to 90 becomes 9 to 91.
    // Borders, edges, tree lines and graphics all count from this larger rectangle.
    P.R = TRect(ARect.Left - 1, ARect.Top - 1, ARect.Right + 1, ARect.Bottom + 1);
    // (Paper takes its borders from the print layout and its own hook.)
    if (!FPrintPaint && (HasCellBorderHandler() || OnGetCellBorderProp))
        PaintCellBorders(C, P.RCol, ARow, P.R);

    if (P.FixedLook && !FIsFlat)
        PaintFixedEdges(C, P);

    if (GridHasNodes() && P.RCol == 0 && ARow >= FixedRows() && FCellNode->ShowTree())
        PaintTreeLines(C, P);

    if (drawer) {
        if (!drawnBeneath)
            drawer->DrawCell(&C, P.R, this, P.State.Contains(gdSelected), P.RCol, ARow);
    } else if (P.Graphic && P.Graphic->CellType() != ctInterface) {
        // An interfaced graphic without a drawer reaches neither branch and stays unpainted. For
        // the others, PaintCellGraphic works on g, and the rectangle it leaves there is what the
        // draw handlers and the focus rectangle use.
        TRect g = P.R;
        if (P.FixedLook)
            g.Top += 1;
        PaintCellGraphic(C, P, g);
        P.R = g;
    }

    if (auto *draw = dynamic_cast<TDrawGrid *>(static_cast<TBaseGrid *>(this)); draw && draw->OnDrawCell) {
        // Takes back the one-pixel widening, so with grid lines one pixel wide the handler gets
        // the original cell unless the graphic step moved P.R.
        const TRect r(P.R.Left + 1, P.R.Top + 1, P.R.Right - GridLineWidth(), P.R.Bottom - GridLineWidth());
        draw->OnDrawCell(this, ACol, ARow, r, P.State);
    }
    if (OnCustomCellDraw)
        OnCustomCellDraw(this, &C, ACol, ARow, P.State, P.R, false);

    // Focus rectangle around the current cell (the base cell of a merged area).
    // (Asking for the focus costs more than the other tests: it comes last.)
    if (!FPrintPaint && !FHideFocusRect && !Options().Contains(goRowSelect) && Col() >= FixedCols() && Row() >= FixedRows()) {
        const TPoint b = BaseCell(ACol, ARow);
        if (b.X == Col() && b.Y == Row() && GridFocused()) {
            // With one-pixel lines g is 0 and the rectangle ends one pixel inside P.R at the right
            // and bottom; with three-pixel lines g is 2 and it grows by two on every side.
            const int g = GridLineWidth() - 1;
            TRect f(P.R.Left - g, P.R.Top - g, P.R.Right + g - 1, P.R.Bottom + g - 1);
            C.DrawFocusRect(f);
        }
    }
    (void)rightEdge;
    C.Pen()->SetColor(clBlack);
    C.Pen()->SetWidth(1);
}

// ---- fixed cells ----------------------------------------------------------------------------------------

void TLoomStringGrid::PaintFixedLook(TCanvas &C, TCellPaint &P)
{
    const int ACol = P.DCol;
    const int ARow = P.Row;
    const bool inFixedRow = ARow < FixedRows();
    const bool inFixedCol = ACol < FixedCols();
    bool covered = false;
    // Settles which fixed cells react to the mouse. A corner cell lies in both areas, so each of
    // the three settings covers it.
    switch (FHoverFixedCells) {
    case hfAll:
        covered = inFixedRow || inFixedCol;
        break;
    case hfFixedRows:
        covered = inFixedRow;
        break;
    case hfFixedColumns:
        covered = inFixedCol;
        break;
    default:
        break;
    }
    const bool moving = GridState() == gsColMoving;
    const bool hovered = covered && !Designing() && !FPrintPaint
                         && ((FHoverFixedX == ACol && FHoverFixedY == ARow && !moving));
    // Serves as the start colour of the plain gradient and is put back at the end, so the text
    // step finds the brush it expects.
    const TColor keepBrush = C.Brush()->Color();
    TRect r = P.R;
    // One of four looks is painted, and the first that fits wins: hover, active cell header,
    // sorted column, plain gradient. A flat grid has no plain gradient, so its fixed cells keep
    // their background when none of the first three applies.
    if (hovered) {
        r.Bottom += 1;
        if (!FMouseDownMove && !moving) {
            FillGradientRect(C, r, FLoomGradHover[0], FLoomGradHover[1], FLoomGradHover[2], FLoomGradHover[3], true,
                             FLoomGradHover[4], false);
        } else {
            FillGradientRect(C, r, FLoomGradDown[0], FLoomGradDown[1], FLoomGradDown[2], FLoomGradDown[3], true,
                             FLoomGradDown[4], false);
        }
        if (FControlLook->FixedDropDownButton() && DoCanShowFixedDropDown(P.RCol, ARow)) {
            C.Pen()->SetColor(FMouseDownMove ? FLoomGradDown[4] : FLoomGradHover[4]);
            C.MoveTo(r.Right - 16, r.Top);
            C.LineTo(r.Right - 16, r.Bottom);
            DrawDownTriangle(C, r.Right - 8, r.Top + 8, clBlack);
            // Keeps the header text clear of the drop-down: with a right edge of 100 the divider
            // stands at 84, the triangle at 92, and the text ends at 84.
            P.R.Right -= 16;
        }
    } else if (FActiveCellShow && ((ARow == Row() && FixedCols() == ACol + 1 && FixedCols() > 0)
                                   || (ACol == Col() && FixedRows() == ARow + 1 && FixedRows() > 0))) {
        FillGradientRect(C, r, FActiveCellColor, FActiveCellColorTo, clNone, clNone, true, clNone, false);
    } else if (FSortSettings->Column() >= 0 && FSortSettings->HeaderColor() != clNone
               && P.RCol == FSortSettings->Column() && ARow == FixedRows() - 1 && ACol >= FixedCols()) {
        FillGradientRect(C, r, FSortSettings->HeaderColor(), FSortSettings->HeaderColorTo(),
                         FSortSettings->HeaderMirrorColor(), FSortSettings->HeaderMirrorColorTo(), true, clNone,
                         true);
    } else if (!FIsFlat) {
        FillGradientRect(C, r, keepBrush, P.ColorTo, P.Mirror, P.MirrorTo, true,
                         FLook == glVista ? clWhite : clNone, true);
    }
    C.Brush()->SetColor(keepBrush);
}

// Expects P.R already widened by one pixel, as PaintCellContent leaves it after the text. The
// look's own edges are drawn on a copy; the outer lines of fixed right columns are measured from
// P.R itself.
void TLoomStringGrid::PaintFixedEdges(TCanvas &C, TCellPaint &P)
{
    TRect r = P.R;
    const bool fixedHorz = Options().Contains(goFixedHorzLine);
    const bool fixedVert = Options().Contains(goFixedVertLine);
    auto line = [&](std::initializer_list<TPoint> pts, TColor color) {
        C.Pen()->SetColor(color);
        C.Pen()->SetWidth(1);
        C.Pen()->SetStyle(psSolid);
        C.Polyline(std::vector<TPoint>(pts));
    };
    switch (FLook) {
    case glClassic:
        r.Top += 1;
        r.Bottom -= 1;
        r.Left += 1;
        DrawEdge(C, r, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
        DrawEdge(C, r, EDGE_RAISED, BF_RIGHT | BF_BOTTOM);
        line({TPoint(r.Right - 1, r.Top), TPoint(r.Right - 1, r.Bottom - 1), TPoint(r.Left - 1, r.Bottom - 1)},
             clBlack);
        break;
    case glLoom:
    case glXP:
        r.Bottom += 1;
        // In these looks the dark bottom line depends on goFixedHorzLine while the white highlight
        // is drawn regardless. In glSoft every line depends on an option.
        if (fixedHorz)
            line({TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1)}, HalveColor(FixedColor()));
        line({TPoint(r.Right - 2, r.Top + 1), TPoint(r.Left + 1, r.Top + 1), TPoint(r.Left + 1, r.Bottom - 1)},
             clWhite);
        break;
    case glSoft:
        r.Right += 1;
        r.Bottom += 1;
        if (fixedHorz) {
            line({TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1)}, HalveColor(FixedColor()));
            line({TPoint(r.Right, r.Top + 1), TPoint(r.Left + 1, r.Top + 1), TPoint(r.Left + 1, r.Bottom - 1)},
                 clWhite);
        }
        if (fixedVert) {
            line({TPoint(r.Right - 2, r.Top), TPoint(r.Right - 2, r.Bottom - 1)}, HalveColor(FixedColor()));
            line({TPoint(r.Right - 1, r.Top), TPoint(r.Right - 1, r.Bottom - 1)}, clWhite);
        }
        break;
    default:
        break;
    }
    // Fixed right columns get outer lines.
    const int total = ColCount() + NumHiddenColumns();
    if (FLook != glClassic && FFixedRightCols > 0 && P.RCol >= total - FFixedRightCols) {
        const TColor c = FIsFlat ? clGray : clBlack;
        if (fixedHorz) {
            line({TPoint(P.R.Left - 1, P.R.Top - 1), TPoint(P.R.Right + 1, P.R.Top - 1)}, c);
            line({TPoint(P.R.Left - 1, P.R.Bottom + 1), TPoint(P.R.Right + 1, P.R.Bottom + 1)}, c);
        }
        if (fixedVert) {
            line({TPoint(P.R.Left - 1, P.R.Top - 1), TPoint(P.R.Left - 1, P.R.Bottom + 1)}, c);
            line({TPoint(P.R.Right + 1, P.R.Top - 1), TPoint(P.R.Right + 1, P.R.Bottom + 1)}, c);
        }
    }
}

// Draws one row's share of the tree: a branch at mid height and one vertical per level. The rows
// join up because each looks ahead to the level of the row below. A row without properties counts
// as level 0.
void TLoomStringGrid::PaintTreeLines(TCanvas &C, TCellPaint &P)
{
    const int indent = FCellNode->NodeIndent();
    const int level = PropsAt(0, P.Row) ? PropsAt(0, P.Row)->NodeLevel() : 0;
    // The centre of the node's own indent step, two pixels to the right. With an indent of 16 and
    // a row indent of 48 in a cell starting at 0, x0 is 48 + 8 - 16 + 2 = 42, and the verticals
    // stand at 26, 10 and so on.
    const int x0 = NodeIndentOfRow(P.Row) + indent / 2 - indent + 2 + P.R.Left;
    const int mid = P.R.Top + P.R.Height() / 2;
    C.Pen()->SetColor(FCellNode->TreeColor());
    C.Pen()->SetWidth(1);
    C.Pen()->SetStyle(psSolid);
    if (level > 0) {
        C.MoveTo(x0, mid);
        C.LineTo(FCellNode->ShowTreeFull() ? P.R.Right : P.R.Left + NodeIndentOfRow(P.Row) + 4, mid);
    }
    for (int i = 1; i <= level; ++i) {
        const int x = x0 - indent * i;
        C.MoveTo(x, P.R.Top);
        const bool last = P.Row == RowCount() - 1;
        const int nextLevel = !last && PropsAt(0, P.Row + 1) ? PropsAt(0, P.Row + 1)->NodeLevel() : 0;
        // While the next row is also inside a node, each vertical runs past the bottom edge to
        // meet it. Otherwise the node ends here: the verticals stop at mid height, and all but the
        // outermost turn right by one indent to close the corner.
        if (!last && nextLevel != 0)
            C.LineTo(x, P.R.Bottom + 4);
        else if (i < level) {
            C.LineTo(x, mid);
            C.LineTo(x0 + indent - indent * i, mid);
        } else {
            C.LineTo(x, mid);
        }
    }
}

// ---- sizing lines, timer ----------------------------------------------------------------------------

void TLoomStringGrid::DrawColSizeLine(int X)
{
    // A second call on the same position removes the line, as an XOR line would.
    if (FSizeLinePos == X && FSizeLineVert)
        FSizeLinePos = -1;
    else
        FSizeLinePos = X;
    // Set after the comparison above, which needs the previous direction: a row line at the same
    // number must not count as this column line.
    FSizeLineVert = true;
    TBaseGrid::Invalidate();
}

void TLoomStringGrid::DrawRowSizeLine(int Y)
{
    // A position of -1 means no line. Two calls with 120 leave 120 and then -1, unless a column
    // line was set in between.
    if (FSizeLinePos == Y && !FSizeLineVert)
        FSizeLinePos = -1;
    else
        FSizeLinePos = Y;
    FSizeLineVert = false;
    TBaseGrid::Invalidate();
}

// ---- focus of whole-row selection ---------------------------------------------------------------

void TLoomStringGrid::Paint_Row_Focus(TCanvas &C)
{
    // With whole rows selected no cell draws its own focus rectangle, and the
    // selected rows look the same with the keyboard elsewhere: a list that
    // holds the keys would show it nowhere. The selected rows, as far as they
    // show, carry one rectangle instead.
    if (FHideFocusRect || !Options().Contains(goRowSelect) || !GridFocused())
        return;
    const TGridRect sel = Selection();
    // A selection that reaches into the fixed rows or past the last row gets no rectangle.
    if (sel.Top < FixedRows() || sel.Bottom >= RowCount())
        return;
    TRect mark;
    bool any = false;
    for (int r = std::max(sel.Top, TopRow()); r <= sel.Bottom; ++r) {
        bool rowShows = false;
        for (int c = std::max(FixedCols(), LeftCol()); c < ColCount(); ++c) {
            const TRect cell = CellRect(c, r);
            // Empty cells ahead of the first one that shows are passed over; after one has shown,
            // an empty cell ends the row.
            if (cell.IsEmpty()) {
                if (rowShows)
                    break;
                continue;
            }
            rowShows = true;
            mark = any ? TRect(std::min(mark.Left, cell.Left), std::min(mark.Top, cell.Top),
                               std::max(mark.Right, cell.Right), std::max(mark.Bottom, cell.Bottom))
                       : cell;
            any = true;
        }
        // Once some row has shown, the first row that does not ends the scan, so a long selection
        // costs little more than the rows on screen.
        if (!rowShows && any)
            break;
    }
    if (!any)
        return;
    C.Pen()->SetColor(clBlack);
    C.DrawFocusRect(mark);
}
