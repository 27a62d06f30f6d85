/*
 * Stores the look, merge state and attached objects of a cell in a TCellProperties record, which
 * sits in the object slot the string grid has for that cell. Records are made on demand, and a
 * cell without one is a plain, unmerged cell; the user's own object lives inside the record, not
 * in the slot. Reading and writing text, measuring and repainting first ask the record for the
 * base cell, so a merged block acts as one cell. Many virtual methods here give neutral answers
 * that a derived grid replaces. The destructor raises FDestroying before it frees the records,
 * which stops repaints on the way.
 */
#include "controls/grid/core/base_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/core/undo_redo.h"

#include "platform/gfx/canvas.h"

#include <QAbstractScrollArea>
#include <typeinfo>

// ======================= TCellProperties

TCellProperties::TCellProperties(TBaseGrid *AOwner, int ACol, int ARow)
    : FOwnerGrid(AOwner), FOwnerCol(ACol), FOwnerRow(ARow)
{
    if (FOwnerGrid) {
        FWordWrap = FOwnerGrid->WordWrap();
        // FreeCellPropsRect looks at this flag first and skips its walk over the cells while no
        // record has been made for the grid.
        FOwnerGrid->FHasCellProps = true;
    }
}

TCellProperties::~TCellProperties() = default;

void TCellProperties::RepaintOwner()
{
    // A record may have no grid; its setters then just store the value.
    if (FOwnerGrid)
        FOwnerGrid->RepaintCell(FOwnerCol, FOwnerRow);
}

void TCellProperties::SetBrushColor(TColor v)
{
    FBrushColor = v;
    RepaintOwner();
}

void TCellProperties::SetBrushColorTo(TColor v)
{
    FBrushColorTo = v;
    RepaintOwner();
}

void TCellProperties::SetVAlignment(TVAlignment v)
{
    FVAlignment = std::uint8_t(v);
    RepaintOwner();
}

void TCellProperties::SetWordWrap(bool v)
{
    FWordWrap = v;
    RepaintOwner();
}

void TCellProperties::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TCellProperties *>(Source);
    if (s == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // The merge state and the owner column and row come along with the look, but the grid pointer
    // stays the target's own. RepaintOwner therefore addresses the source's cell afterwards. The
    // user object is shared, not cloned.
    FIsBaseCell = s->FIsBaseCell;
    FCellSpanX = s->FCellSpanX;
    FCellSpanY = s->FCellSpanY;
    FOwnerRow = s->FOwnerRow;
    FOwnerCol = s->FOwnerCol;
    FObject = s->FObject;
    FAlignment = s->FAlignment;
    FBorderColor = s->FBorderColor;
    FBorderWidth = s->FBorderWidth;
    FBrushColor = s->FBrushColor;
    FBrushStyle = s->FBrushStyle;
    FFontColor = s->FFontColor;
    FFontStyle = s->FFontStyle;
    FFontName = s->FFontName;
    FFontSize = s->FFontSize;
    FReadOnly = s->FReadOnly;
    FEditor = s->FEditor;
    FVAlignment = s->FVAlignment;
    FWordWrap = s->FWordWrap;
    FNodeLevel = s->FNodeLevel;
    FControl = s->FControl;
}

void TCellProperties::TakeStartValues(const TCellProperties &Model)
{
    // Writes the fields directly, so nothing is repainted. Place, merge state and attached objects
    // are left alone, which lets one model serve many cells.
    FCalcType = Model.FCalcType;
    FAlignment = Model.FAlignment;
    FVAlignment = Model.FVAlignment;
    FWordWrap = Model.FWordWrap;
    FFontName = Model.FFontName;
    FFontSize = Model.FFontSize;
    FFontStyle = Model.FFontStyle;
    FFontColor = Model.FFontColor;
    FBrushColor = Model.FBrushColor;
    FBrushColorTo = Model.FBrushColorTo;
    FGradientDirection = Model.FGradientDirection;
}

TPoint TCellProperties::GetBaseCell(int c, int r) const
{
    // In a covered cell the span fields hold its distance from the base cell, not a size. In a
    // block that starts at (2, 3), cell (4, 4) holds 2 and 1, which leads back to (2, 3). A -1 in
    // either field means unmerged. The place comes from the caller, not from the owner fields of
    // the record.
    if (!FIsBaseCell && FCellSpanX != -1 && FCellSpanY != -1)
        return TPoint(c - FCellSpanX, r - FCellSpanY);
    return TPoint(c, r);
}

// ======================= TBaseGrid

TBaseGrid::TBaseGrid(TComponent *AOwner) : TObjStringGrid(AOwner)
{
    SetGridLineWidth(1);
    SetDefaultDrawing(false);
}

TBaseGrid::~TBaseGrid()
{
    // Must come first: RepaintCell and SetGraphicObjects return at once while this is set.
    FDestroying = true;
    if (FUndoRedo) {
        // The undo object can outlive the grid, so its pointer back is cleared.
        FUndoRedo->SetGrid(nullptr);
        FUndoRedo = nullptr;
    }
    // Done while the base class still has its cell store, which this walk reads and clears.
    FreeAllCellProperties();
}

TCellProperties *TBaseGrid::PropsAt(int c, int r) const
{
    // The qualified call reads the raw slot. Objects of this class would give the user's object
    // from inside the record. An object of another type in the slot counts as no record.
    TObject *slot = TStringGrid::Objects(c, r);
    return slot ? dynamic_cast<TCellProperties *>(slot) : nullptr;
}

bool TBaseGrid::HasCellProperties(int ACol, int ARow) const
{
    // The range is tested before the slot is read, and against TotalColCount, which a derived grid
    // can make larger than ColCount.
    return ACol >= 0 && ACol < TotalColCount() && ARow >= 0 && ARow < RowCount()
           && TStringGrid::Objects(ACol, ARow) != nullptr;
}

void TBaseGrid::StoreText(int c, int r, const QString &Value) { TStringGrid::SetCells(c, r, Value); }

QString TBaseGrid::Cells(int c, int r) const
{
    int bc = c;
    int br = r;
    // Each cell of a merged block shows the text of its base cell, and the hooks below hear the
    // base cell's place too.
    if (const TCellProperties *p = PropsAt(c, r)) {
        const TPoint b = p->GetBaseCell(c, r);
        bc = b.X;
        br = b.Y;
    }
    QString value = TStringGrid::Cells(bc, br);
    // Rows from FNormalRowCount on give their stored text, with no hook asked. For the others the
    // plain hook runs first and the wide hook gets its result.
    if (br < FNormalRowCount) {
        DisplayTextHook(bc, br, value);
        if (OnGetDisplWideText) {
            // The hook hears a cell's characters: those of a cell in the wide
            // form, any other text as it stands.
            QString wide = CellWideForm(bc, br) ? gridtext::DecodeWideText(value) : value;
            DisplayWideTextHook(bc, br, wide);
            // The answer is encoded whichever form the text had before. Without a handler no text
            // makes this round trip.
            return gridtext::EncodeWideText(wide);
        }
    }
    return value;
}

void TBaseGrid::SetCells(int c, int r, const QString &Value)
{
    if (HasCellProperties(c, r)) {
        // A write to a covered cell lands in the base cell. The covered cell's own stored text
        // stays as it was and shows again after SplitCells.
        const TPoint b = PropsAt(c, r)->GetBaseCell(c, r);
        StoreText(b.X, b.Y, Value);
        CellTextStored(b.X, b.Y);
        // A column that is not shown has a negative index and needs no repaint. For a merged cell
        // CellRect returns the whole block, so repainting this one cell is enough.
        if (Parent() && ShownCol(c) >= 0)
            RepaintCell(ShownCol(c), r);
    } else {
        StoreText(c, r, Value);
    }
    // Tests the row the caller named, not the base cell's row.
    if (FHideLastRow && r == RowCount() - 1)
        LastRowWritten();
}

TCellProperties *TBaseGrid::CellProperties(int c, int r)
{
    // Asking for the properties of a cell without a record creates one. Code that only wants to
    // look uses PropsAt.
    if (TCellProperties *p = PropsAt(c, r))
        return p;
    auto *props = new TCellProperties(this, c, r);
    // The record is in its slot before the query runs, so an override that asks for the same cell
    // finds it instead of making a second one.
    SetGridObjects(c, r, props);

    // These values stand for whatever an override of the query leaves untouched. The two mirror
    // colours are asked for but not kept in the record.
    TFont font;
    TBrush brush;
    TColor colorTo = clNone;
    TColor mirror = clNone;
    TColor mirrorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = GradientVertical;
    QueryNewCellProperties(c, r, &font, &brush, colorTo, mirror, mirrorTo, ha, va, ww, gd);

    props->SetCalcType(acNONE);
    props->SetAlignment(ha);
    props->SetVAlignment(va);
    props->SetWordWrap(ww);
    props->SetFontName(font.Name());
    props->SetFontSize(font.Size());
    props->SetFontStyle(font.Style());
    props->SetFontColor(font.Color());
    props->SetBrushColor(brush.Color());
    props->SetBrushColorTo(colorTo);
    props->SetGradientDirection(gd);
    return props;
}

TCellProperties *TBaseGrid::NewCellPropertiesLike(int c, int r, const TCellProperties &Model)
{
    // For a cell that has no record yet: an existing one is neither looked up nor deleted here.
    // The query for start values is skipped, as the model supplies them.
    auto *props = new TCellProperties(this, c, r);
    props->TakeStartValues(Model);
    SetGridObjects(c, r, props);
    return props;
}

void TBaseGrid::SetCellProperties(int c, int r, TCellProperties *Value)
{
    // The grid takes over Value and deletes the old record first, so Value must not be the record
    // already in the slot. Null just removes the record.
    delete PropsAt(c, r);
    SetGridObjects(c, r, Value);
}

TObject *TBaseGrid::Objects(int c, int r) const
{
    // Answers for this very cell: a covered cell gives its own object, not the base cell's.
    const TCellProperties *p = PropsAt(c, r);
    return p ? p->CellObject() : nullptr;
}

void TBaseGrid::SetObjects(int c, int r, TObject *Value)
{
    // Taking the object of a cell that has none changes nothing: no record
    // is made for it.
    if (Value == nullptr && !PropsAt(c, r))
        return;
    // The cell gets content for the moment its properties are made, so that
    // writes through the merge mapping land where they should.
    const bool wasEmpty = Cells(c, r).isEmpty();
    if (wasEmpty)
        SetCells(c, r, QStringLiteral(" "));
    CellProperties(c, r)->SetCellObject(Value);
    if (wasEmpty)
        SetCells(c, r, QString());
}

TObject *TBaseGrid::GraphicObjects(int c, int r) const
{
    const TCellProperties *p = PropsAt(c, r);
    return p ? p->GraphicObject() : nullptr;
}

void TBaseGrid::SetGraphicObjects(int c, int r, TObject *Value)
{
    // A record made during destruction could miss the walk that frees them.
    if (FDestroying)
        return;
    // The same temporary blank as in SetObjects. Here a null value also makes a record if there is
    // none.
    const bool wasEmpty = Cells(c, r).isEmpty();
    if (wasEmpty)
        SetCells(c, r, QStringLiteral(" "));
    CellProperties(c, r)->SetGraphicObject(Value);
    if (wasEmpty)
        SetCells(c, r, QString());
}

// ---- merged cells ------------------------------------------------------------------------

void TBaseGrid::MergeCells(int c, int r, int spanx, int spany)
{
    ++FMergeCount;
    for (int i = c; i < c + spanx; ++i) {
        for (int j = r; j < r + spany; ++j) {
            // Makes the missing records, since each cell of the block has to know its role.
            // MergeCells(1, 2, 3, 2) gives base cell (1, 2) the spans 2 and 1, one less than the
            // size; the far corner (3, 3) holds 2 and 1 as well, there as its distance from the
            // base. The base flag tells the two meanings apart.
            TCellProperties *p = CellProperties(i, j);
            const bool base = i == c && j == r;
            p->SetIsBaseCell(base);
            if (base) {
                p->SetCellSpanX(spanx - 1);
                p->SetCellSpanY(spany - 1);
            } else {
                p->SetCellSpanX(i - c);
                p->SetCellSpanY(j - r);
            }
        }
    }
    // Repainting waits until the whole block is marked, because CellRect works from the span
    // fields.
    for (int i = c; i < c + spanx; ++i)
        for (int j = r; j < r + spany; ++j)
            RepaintCell(i, j);
}

void TBaseGrid::SplitCells(int c, int r)
{
    // Any cell of the block may be named; the work starts from its base cell.
    const TPoint b = CellProperties(c, r)->GetBaseCell(c, r);
    TCellProperties *base = CellProperties(b.X, b.Y);
    // Both spans are read before the loop, whose first step resets them in the base cell. The -1
    // of an unmerged cell becomes 0, which makes a block of one cell.
    const int sx = std::max(base->CellSpanX(), 0);
    const int sy = std::max(base->CellSpanY(), 0);
    for (int i = b.X; i <= b.X + sx; ++i) {
        for (int j = b.Y; j <= b.Y + sy; ++j) {
            // The records stay, with their look and objects; only the merge state goes back to
            // unmerged.
            if (TCellProperties *p = PropsAt(i, j)) {
                p->SetIsBaseCell(true);
                p->SetCellSpanX(-1);
                p->SetCellSpanY(-1);
            }
        }
    }
    for (int i = b.X; i <= b.X + sx; ++i)
        for (int j = b.Y; j <= b.Y + sy; ++j)
            RepaintCell(i, j);
    --FMergeCount;
}

TPoint TBaseGrid::BaseCell(int ACol, int ARow) const
{
    const TCellProperties *p = PropsAt(ACol, ARow);
    return p ? p->GetBaseCell(ACol, ARow) : TPoint(ACol, ARow);
}

bool TBaseGrid::IsBaseCell(int ACol, int ARow) const
{
    const TCellProperties *p = PropsAt(ACol, ARow);
    return p ? p->IsBaseCell() : true;
}

bool TBaseGrid::IsMergedCell(int ACol, int ARow) const
{
    const TCellProperties *p = PropsAt(ACol, ARow);
    // One value above 0 is enough: a block one column wide has 0 across in all its cells. A block
    // of one cell holds 0 and 0 and does not count as merged.
    return p && (p->CellSpanX() > 0 || p->CellSpanY() > 0);
}

bool TBaseGrid::IsMergedNonBaseCell(int ACol, int ARow) const
{
    return IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow);
}

bool TBaseGrid::IsXMergedCell(int ACol, int ARow)
{
    if (!PropsAt(ACol, ARow))
        return false;
    // The base cell has to be asked. In a 2 by 2 block the lower left cell holds a distance of 0
    // across, although the block spans two columns.
    const TPoint b = BaseCell(ACol, ARow);
    return CellProperties(b.X, b.Y)->CellSpanX() > 0;
}

bool TBaseGrid::IsYMergedCell(int ACol, int ARow)
{
    if (!PropsAt(ACol, ARow))
        return false;
    const TPoint b = BaseCell(ACol, ARow);
    return CellProperties(b.X, b.Y)->CellSpanY() > 0;
}

TPoint TBaseGrid::CellSpan(int ACol, int ARow) const
{
    const TCellProperties *p = PropsAt(ACol, ARow);
    if (!p || p->CellSpanX() == -1 || p->CellSpanY() == -1)
        return TPoint(0, 0);
    // Whichever cell of the block is asked, the answer is the base cell's spans, the number of
    // further columns and rows. A single cell gives (0, 0).
    const TPoint b = p->GetBaseCell(ACol, ARow);
    const TCellProperties *base = PropsAt(b.X, b.Y);
    if (!base)
        return TPoint(0, 0);
    return TPoint(base->CellSpanX(), base->CellSpanY());
}

TPoint TBaseGrid::CellExt(int ACol, int ARow) const
{
    const TCellProperties *p = PropsAt(ACol, ARow);
    if (!p || p->CellSpanX() == -1 || p->CellSpanY() == -1)
        return TPoint(0, 0);
    const TPoint b = p->GetBaseCell(ACol, ARow);
    const TPoint span = CellSpan(ACol, ARow);
    // How many cells of the block still follow to the right and below. In a block of 3 by 2 at (1,
    // 2), cell (2, 2) gives 1 + 2 - 2 = 1 and 2 + 1 - 2 = 1.
    return TPoint(b.X + span.X - ACol, b.Y + span.Y - ARow);
}

TCellArea TBaseGrid::FullCell(int c, int r) const
{
    const TPoint b = BaseCell(c, r);
    const TPoint span = CellSpan(c, r);
    // Both corners are part of the area: a block of 3 by 2 at (1, 2) gives 1, 2, 3, 3.
    return TCellArea{b.X, b.Y, b.X + span.X, b.Y + span.Y};
}

int TBaseGrid::MinRowSpan(int ARow) const
{
    // RowCount is the answer for a row without vertical merges. Spans of 0 are passed over, so
    // spans of 0, 2 and 1 give 1.
    int result = RowCount();
    for (int c = 0; c < ColCount(); ++c) {
        const int y = CellSpan(c, ARow).Y;
        if (y > 0 && y < result)
            result = y;
    }
    return result;
}

int TBaseGrid::MaxRowSpan(int ARow) const
{
    // Here 0 is the answer for a row without vertical merges.
    int result = 0;
    for (int c = 0; c < ColCount(); ++c)
        result = std::max(result, CellSpan(c, ARow).Y);
    return result;
}

bool TBaseGrid::RowSpanIdentical(int ARow1, int ARow2) const
{
    // True when the two rows share at least one vertical block and no column puts them in
    // different ones. Columns where only one of the rows is merged do not count.
    bool found = false;
    for (int c = 0; c < ColCount(); ++c) {
        if (CellSpan(c, ARow1).Y > 0 && CellSpan(c, ARow2).Y > 0) {
            found = true;
            if (BaseCell(c, ARow1).Y != BaseCell(c, ARow2).Y)
                return false;
        }
    }
    return found;
}

bool TBaseGrid::ColSpanIdentical(int ACol1, int ACol2) const
{
    bool found = false;
    for (int r = 0; r < RowCount(); ++r) {
        const int x1 = CellSpan(ACol1, r).X;
        const int x2 = CellSpan(ACol2, r).X;
        // Stricter than RowSpanIdentical: a row in which only one of the two columns is merged
        // settles the answer as false.
        if (x1 > 0 && x2 > 0) {
            found = true;
            if (BaseCell(ACol1, r).X != BaseCell(ACol2, r).X)
                return false;
        } else if (x1 != x2) {
            return false;
        }
    }
    return found;
}

// ---- geometry ------------------------------------------------------------------------------

TRect TBaseGrid::CellRect(int c, int r) const
{
    const TCellProperties *p = PropsAt(c, r);
    if (p && (p->CellSpanX() != -1 || p->CellSpanY() != -1)) {
        const TPoint b = p->GetBaseCell(c, r);
        const TCellProperties *base = PropsAt(b.X, b.Y);
        const int sx = base ? std::max(base->CellSpanX(), 0) : 0;
        const int sy = base ? std::max(base->CellSpanY(), 0) : 0;
        // The block's rectangle is spanned between its first and last cell. VirtualCellRect places
        // cells by their sizes, so a corner that is scrolled out of view still has its true
        // position, if need be a negative one.
        TRect r1 = VirtualCellRect(b.X, b.Y);
        if (r1.IsEmpty())
            r1.Right = r1.Left + std::max(r1.Width(), 1);
        TRect r2 = VirtualCellRect(b.X + sx, b.Y + sy);
        if (r2.IsEmpty())
            r2.Left = r2.Right - std::max(r2.Width(), 1);
        return TRect(std::min(r1.Left, r2.Left), std::min(r1.Top, r2.Top), std::max(r1.Right, r2.Right),
                     std::max(r1.Bottom, r2.Bottom));
    }
    if (p && p->Control())
        return VirtualCellRect(c, r);
    // For a plain cell only the corner comes from the platform; the size is that of its column and
    // row.
    const TRect pr = TCustomGrid::CellRect(c, r);
    return TRect(pr.Left, pr.Top, pr.Left + ColWidths(c), pr.Top + RowHeights(r));
}

TRect TBaseGrid::VirtualCellRect(int c, int r) const
{
    // Adds up the sizes of everything before the cell, so the cost grows with the column and row
    // number.
    int x = 0;
    for (int i = 0; i < c; ++i)
        x += ColWidths(i);
    int y = 0;
    for (int j = 0; j < r; ++j)
        y += RowHeights(j);
    TRect R(x, y, x + ColWidths(c), y + RowHeights(r));
    // Scrolling cells lose the width of all columns before LeftCol, then gain the place where
    // LeftCol is shown. With a fixed column of 20, others of 50 and LeftCol 3, column 4 starts at
    // 170 - 120 + 20 = 70, and the hidden column 1 at 20 - 120 + 20 = -80.
    if (c >= FixedCols()) {
        int shift = 0;
        for (int i = 0; i < LeftCol(); ++i)
            shift += ColWidths(i);
        R.Left -= shift;
        R.Right -= shift;
    }
    if (r >= FixedRows()) {
        int shift = 0;
        for (int j = 0; j < TopRow(); ++j)
            shift += RowHeights(j);
        R.Top -= shift;
        R.Bottom -= shift;
    }
    // The platform's own CellRect is called by name, since the one of this class comes back here
    // for merged cells. Fixed cells already stand in client coordinates and get no offset.
    const TRect tl = TCustomGrid::CellRect(LeftCol(), TopRow());
    const int dx = c < FixedCols() ? 0 : tl.Left;
    const int dy = r < FixedRows() ? 0 : tl.Top;
    OffsetRect(R, dx, dy);
    return R;
}

TPoint TBaseGrid::CellSize(int c, int r) const
{
    if (IsMergedCell(c, r)) {
        // X and Y of the result are a width and a height. Every cell of a block gives the size of
        // the whole block.
        const TCellArea a = FullCell(c, r);
        const TRect r1 = VirtualCellRect(a.Left, a.Top);
        const TRect r2 = VirtualCellRect(a.Right, a.Bottom);
        return TPoint(std::max(r1.Right, r2.Right) - std::min(r1.Left, r2.Left),
                      std::max(r1.Bottom, r2.Bottom) - std::min(r1.Top, r2.Top));
    }
    const TRect R = VirtualCellRect(c, r);
    return TPoint(R.Width(), R.Height());
}

void TBaseGrid::RepaintCell(int c, int r)
{
    // Also keeps CellRect from walking the columns and rows when there is nothing to see.
    if (FDestroying || !Showing())
        return;
    InvalidateClientRect(CellRect(c, r));
}

// ---- properties ------------------------------------------------------------------------------

void TBaseGrid::SetDefaultDrawing(bool Value)
{
    FDefaultDrawing = Value;
    // The wish is only stored; the platform is told false in either case, because the grid paints
    // its cells itself.
    TCustomGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = Value;
    // The platform gets 0 whatever the value, so it leaves no gaps between cells and
    // VirtualCellRect can add up bare widths and heights.
    TCustomGrid::SetGridLineWidth(0);
    Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor Value)
{
    FGridLineColor = Value;
    Invalidate();
}

void TBaseGrid::SetGridFixedLineColor(TColor Value)
{
    FGridFixedLineColor = Value;
    Invalidate();
}

// Setting the value already held returns early and spares a repaint of the whole grid.
#define BASE_SET_ON_CHANGE(Type, Name)                                                                             \
    void TBaseGrid::Set##Name(Type Value)                                                                          \
    {                                                                                                              \
        if (F##Name == Value)                                                                                      \
            return;                                                                                                \
        F##Name = Value;                                                                                           \
        Invalidate();                                                                                              \
    }
BASE_SET_ON_CHANGE(bool, ActiveRowShow)
BASE_SET_ON_CHANGE(TColor, ActiveRowColor)
BASE_SET_ON_CHANGE(TColor, ActiveRowColorTo)
BASE_SET_ON_CHANGE(TColor, ActiveRowMirrorColor)
BASE_SET_ON_CHANGE(TColor, ActiveRowMirrorColorTo)
BASE_SET_ON_CHANGE(TGridSelectionStyle, SelectionStyle)

void TBaseGrid::SetUndoRedo(TLoomGridUndoRedo *Value)
{
    if (FUndoRedo == Value)
        return;
    if (FUndoRedo) {
        RemoveFreeNotification(FUndoRedo);
        // The old undo object is released only if it still points to this grid; it may serve
        // another one by now.
        if (FUndoRedo->Grid() == this)
            FUndoRedo->SetGrid(nullptr);
    }
    FUndoRedo = Value;
    if (FUndoRedo) {
        // Asks to be told when the undo object is destroyed, so that Notification can drop the
        // pointer.
        FreeNotification(FUndoRedo);
        FUndoRedo->SetGrid(this);
    }
}

// ---- virtual slots ---------------------------------------------------------------------------

bool TBaseGrid::IsFixed(int, int) { return false; }

// Together with GridHasNodes, the answer of a grid without nodes.
int TBaseGrid::NodeIndentOfRow(int) { return 0; }

bool TBaseGrid::GridHasNodes() { return false; }

void TBaseGrid::PaintCellInner(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState)
{
    // Single line, centred both ways; the full cell painter replaces this.
    ACanvas->TextRect(ARect, ARect.Left, ARect.Top, Cells(ACol, ARow));
}

// Called by SetCells after a write to the last row while FHideLastRow is set. Does nothing here.
void TBaseGrid::LastRowWritten() {}

void TBaseGrid::DisplayTextHook(int ACol, int ARow, QString &Value) const
{
    // The handler takes a grid that is not const, although reading a cell is const; hence the
    // cast.
    if (OnGetDisplText)
        OnGetDisplText(const_cast<TBaseGrid *>(this), ACol, ARow, Value);
}

void TBaseGrid::DisplayWideTextHook(int ACol, int ARow, QString &Value) const
{
    if (OnGetDisplWideText)
        OnGetDisplWideText(const_cast<TBaseGrid *>(this), ACol, ARow, Value);
}

void TBaseGrid::QueryNewCellProperties(int, int, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                       TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA,
                                       TVAlignment &VA, bool &WW, TCellGradientDirection &GD)
{
    // The start look of a new record is the grid's own font, colour and word wrap. An override can
    // answer differently for each cell.
    AFont->Assign(*Font());
    ABrush->SetColor(Color());
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    HA = taLeftJustify;
    VA = vtaTop;
    WW = FWordWrap;
    GD = GradientVertical;
}

// SetCells calls this after storing text in a cell that has a record, with the place of the base
// cell.
void TBaseGrid::CellTextStored(int, int) {}

bool TBaseGrid::HasCellBorderHandler() { return false; }

bool TBaseGrid::VCLStylesInUse() { return false; }

void TBaseGrid::GetVisualProperties(int, int, TGridDrawState &, bool, bool, bool, TBrush *, TColor &, TColor &,
                                    TColor &, TFont *, TAlignment &, TVAlignment &, bool &, TCellGradientDirection &)
{
}

int TBaseGrid::DisplColIndex(int ACol) const { return ACol; }

// HasCellProperties and ResetRowCells count with this, so an override widens both.
int TBaseGrid::TotalColCount() const { return ColCount(); }

void TBaseGrid::ChangeScale(int, int) {}

// ---- store internals ---------------------------------------------------------------------------

bool TBaseGrid::FindBaseCell(int ACol, int ARow, int &BaseCol, int &BaseRow) const
{
    // Both results are set in any case. The return value tells whether the cell asked about is
    // itself the base.
    BaseCol = ACol;
    BaseRow = ARow;
    const TCellProperties *p = PropsAt(ACol, ARow);
    if (!p || p->IsBaseCell())
        return true;
    const TPoint b = p->GetBaseCell(ACol, ARow);
    BaseCol = b.X;
    BaseRow = b.Y;
    return false;
}

void TBaseGrid::ResetColCells(int ACol)
{
    for (int r = 0; r < RowCount(); ++r)
        ResetCell(ACol, r);
}

void TBaseGrid::ResetRowCells(int ARow)
{
    for (int c = 0; c < TotalColCount(); ++c)
        ResetCell(c, ARow);
}

void TBaseGrid::ResetCell(int ACol, int ARow)
{
    // The slot is emptied before the text: with the record still in it, SetCells would send the
    // empty text to the base cell of a merged block. The record itself is not deleted here.
    SetGridObjects(ACol, ARow, nullptr);
    SetCells(ACol, ARow, QString());
}

void TBaseGrid::FreeCellPropsRect(int FromCol, int FromRow, int ToCol, int ToRow)
{
    if (!FHasCellProps)
        return;
    // The end column and row are included.
    for (int c = FromCol; c <= ToCol; ++c) {
        for (int r = FromRow; r <= ToRow; ++r) {
            TCellProperties *p = PropsAt(c, r);
            if (!p)
                continue;
            // Only the grid's own graphic records die with the cell; any other
            // graphic object, the user object and the control stay the user's.
            TObject *graphic = p->GraphicObject();
            // Compares the exact type, so an object of a class derived from TCellGraphic is left
            // to the user too.
            if (graphic && typeid(*graphic) == typeid(TCellGraphic))
                delete graphic;
            delete p;
            // The slot must not keep the address of the deleted record, since PropsAt would
            // examine it at the next access.
            SetGridObjects(c, r, nullptr);
        }
    }
}

void TBaseGrid::FreeCellObject(int ACol, int ARow)
{
    if (TCellProperties *p = PropsAt(ACol, ARow)) {
        // Only the record goes. Unlike FreeCellPropsRect, this leaves a graphic object of the
        // grid's own type alive.
        delete p;
        SetGridObjects(ACol, ARow, nullptr);
    }
}

void TBaseGrid::FreeAllCellProperties() { FreeCellPropsRect(0, 0, ColCount() - 1, RowCount() - 1); }

// ---- platform overrides (painting, keys and wheel: base_grid_paint.cpp) -------------------------

void TBaseGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    // The undo object is being destroyed, so the pointer is just dropped, with no call back into
    // it.
    if (Operation == TOperation::opRemove && AComponent == FUndoRedo)
        FUndoRedo = nullptr;
    TObjStringGrid::Notification(AComponent, Operation);
}

bool TBaseGrid::SelectCell(int ACol, int ARow)
{
    const bool result = TObjStringGrid::SelectCell(ACol, ARow);
    // Right to left a move repaints the whole grid.
    if (UseRightToLeftAlignment())
        InvalidateGrid();
    return result;
}

QString TBaseGrid::GetEditText(int ACol, int ARow) { return TObjStringGrid::GetEditText(ACol, ARow); }

void TBaseGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    TObjStringGrid::SetEditText(ACol, ARow, Value);
}
