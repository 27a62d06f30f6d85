#pragma once

// The cell store of the table control.
//
// TBaseGrid keeps one text per cell (in the platform string grid's store), an
// optional per-cell record of properties (TCellProperties, kept in the cell's
// object slot and owned by the grid), and merged areas: rectangles of cells
// shown as one, whose top-left (base) cell stands for the whole area.
//
// Merge encoding in the records: the base cell has IsBaseCell and spans
// (width - 1, height - 1); every other cell of the area has IsBaseCell false
// and its offset from the base cell in the span fields; a cell outside any
// area has spans (-1, -1) or no record at all. A base cell with spans (0, 0)
// counts as not merged.
//
// Cells [c, r] reads the base cell's text and passes it through the display
// hooks (rows below NormalRowCount only); writing stores at the base cell.

#include "controls/grid/core/grid_defs.h"

#include "platform/gfx/graphics.h"
#include "platform/grid/string_grid.h"
#include "platform/rtl/persistent.h"

#include <cstdint>

class TBaseGrid;
class TLoomGridUndoRedo;
class TControl;
class TCanvas;

class TCellProperties : public TPersistent
{
public:
    TCellProperties(TBaseGrid *AOwner, int ACol, int ARow);
    ~TCellProperties() override;

    // Copies spans, base flag, owner cell, object, alignments, border, brush
    // colour and style, font, read-only, editor, word wrap, node level and
    // control; not the graphic, gradient end, paint pass, calc type/object or
    // gradient direction.
    void Assign(const TPersistent *Source) override;
    // The base cell of the area this record's cell (c, r) belongs to.
    TPoint GetBaseCell(int c, int r) const;
    // Takes the values a new record starts with (calc type, alignments, word
    // wrap, font, brush colours, gradient direction) from Model, repainting
    // nothing.
    void TakeStartValues(const TCellProperties &Model);

    TBaseGrid *OwnerGrid() const { return FOwnerGrid; }
    bool IsBaseCell() const { return FIsBaseCell; }
    void SetIsBaseCell(bool v) { FIsBaseCell = v; }
    int CellSpanX() const { return FCellSpanX; }
    void SetCellSpanX(int v) { FCellSpanX = v; }
    int CellSpanY() const { return FCellSpanY; }
    void SetCellSpanY(int v) { FCellSpanY = v; }
    int OwnerCol() const { return FOwnerCol; }
    void SetOwnerCol(int v) { FOwnerCol = v; }
    int OwnerRow() const { return FOwnerRow; }
    void SetOwnerRow(int v) { FOwnerRow = v; }
    TAlignment Alignment() const { return TAlignment(FAlignment); }
    void SetAlignment(TAlignment v) { FAlignment = std::uint8_t(v); } // stores only
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor v); // repaints the owner cell
    TColor BrushColorTo() const { return FBrushColorTo; }
    void SetBrushColorTo(TColor v); // repaints the owner cell
    TBrushStyle BrushStyle() const { return TBrushStyle(FBrushStyle); }
    void SetBrushStyle(TBrushStyle v) { FBrushStyle = std::uint8_t(v); }
    TObject *CellObject() const { return FObject; }
    void SetCellObject(TObject *v) { FObject = v; }
    TObject *GraphicObject() const { return FGraphicObject; }
    void SetGraphicObject(TObject *v) { FGraphicObject = v; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor v) { FFontColor = v; }
    QString FontName() const { return FFontName; }
    void SetFontName(const QString &v) { FFontName = v; }
    int FontSize() const { return FFontSize; }
    void SetFontSize(int v) { FFontSize = v; }
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles v) { FFontStyle = v; }
    TEditorType Editor() const { return TEditorType(FEditor); }
    void SetEditor(TEditorType v) { FEditor = std::uint8_t(v); }
    TCellGradientDirection GradientDirection() const { return TCellGradientDirection(FGradientDirection); }
    void SetGradientDirection(TCellGradientDirection v) { FGradientDirection = std::uint8_t(v); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    TVAlignment VAlignment() const { return TVAlignment(FVAlignment); }
    void SetVAlignment(TVAlignment v); // repaints the owner cell
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v); // repaints the owner cell
    int NodeLevel() const { return FNodeLevel; }
    void SetNodeLevel(int v) { FNodeLevel = v; }
    TControl *Control() const { return FControl; }
    void SetControl(TControl *v) { FControl = v; }
    int PaintID() const { return FPaintID; }
    void SetPaintID(int v) { FPaintID = v; }
    TColumnCalcType CalcType() const { return TColumnCalcType(FCalcType); }
    void SetCalcType(TColumnCalcType v) { FCalcType = std::uint8_t(v); }
    TObject *CalcObject() const { return FCalcObject; }
    void SetCalcObject(TObject *v) { FCalcObject = v; }

private:
    void RepaintOwner();

    // A grid may keep a record for every cell of a column (node levels):
    // the fields are ordered without gaps and the enumerations (all small)
    // take a byte each, so that a record fits in 136 bytes.
    TBaseGrid *FOwnerGrid;
    int FOwnerCol;
    int FOwnerRow;
    TObject *FObject = nullptr;        // the user's, never freed here
    TObject *FGraphicObject = nullptr; // freed by the grid when it is a TCellGraphic
    TObject *FCalcObject = nullptr;
    TControl *FControl = nullptr; // the user's, never freed here
    QString FFontName;
    TColor FBrushColor = clNone;
    TColor FBrushColorTo = clNone;
    int FFontSize = 0;
    TColor FFontColor = clNone;
    int FCellSpanY = -1;
    int FCellSpanX = -1;
    int FBorderWidth = 0;
    TColor FBorderColor = 0;
    int FPaintID = 0;
    int FNodeLevel = 0;
    std::uint8_t FBrushStyle = std::uint8_t(bsSolid);
    std::uint8_t FAlignment = std::uint8_t(taLeftJustify);
    std::uint8_t FVAlignment = std::uint8_t(vtaTop);
    std::uint8_t FCalcType = std::uint8_t(acNONE);
    std::uint8_t FEditor = std::uint8_t(edNormal);
    std::uint8_t FGradientDirection = std::uint8_t(GradientVertical);
    TFontStyles FFontStyle;
    bool FWordWrap = true;
    bool FIsBaseCell = true;
    bool FReadOnly = false;
};

// The platform's string grid with nothing added; the cell store builds on it.
class TObjStringGrid : public TStringGrid
{
public:
    using TStringGrid::TStringGrid;
};

// Cells of a merged area, inclusive.
struct TCellArea
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TCellArea &, const TCellArea &) = default;
};

class TBaseGrid : public TObjStringGrid
{
public:
    explicit TBaseGrid(TComponent *AOwner);
    ~TBaseGrid() override;

    // ---- cells (all indexes zero-based, fixed cells included)
    QString Cells(int c, int r) const override;
    void SetCells(int c, int r, const QString &Value) override;
    // The raw text: no merge mapping, no hooks.
    QString GridCells(int c, int r) const { return TStringGrid::Cells(c, r); }
    void SetGridCells(int c, int r, const QString &Value) { TStringGrid::SetCells(c, r, Value); }
    // Created on first access; the indexes must lie inside the store.
    TCellProperties *CellProperties(int c, int r);
    // A record for (c, r), which has none yet, starting as Model did: for
    // cells whose starting values are known to be Model's, so they need not
    // be queried again.
    TCellProperties *NewCellPropertiesLike(int c, int r, const TCellProperties &Model);
    // Frees the present record (if any) and stores the given one (may be null).
    void SetCellProperties(int c, int r, TCellProperties *Value);
    // The raw object slot; writing frees nothing.
    TObject *GridObjects(int c, int r) const { return TStringGrid::Objects(c, r); }
    void SetGridObjects(int c, int r, TObject *Value) { TStringGrid::SetObjects(c, r, Value); }
    // The user object of the cell; null without properties (reading creates nothing).
    TObject *Objects(int c, int r) const;
    void SetObjects(int c, int r, TObject *Value);
    TObject *GraphicObjects(int c, int r) const;
    void SetGraphicObjects(int c, int r, TObject *Value);

    // ---- merged cells
    virtual void MergeCells(int c, int r, int spanx, int spany);
    virtual void SplitCells(int c, int r);
    TPoint BaseCell(int ACol, int ARow) const;
    bool IsBaseCell(int ACol, int ARow) const;
    bool IsMergedCell(int ACol, int ARow) const;
    bool IsMergedNonBaseCell(int ACol, int ARow) const;
    bool IsXMergedCell(int ACol, int ARow);
    bool IsYMergedCell(int ACol, int ARow);
    TPoint CellSpan(int ACol, int ARow) const;
    TPoint CellExt(int ACol, int ARow) const;
    TCellArea FullCell(int c, int r) const;
    int MinRowSpan(int ARow) const;
    int MaxRowSpan(int ARow) const;
    bool RowSpanIdentical(int ARow1, int ARow2) const;
    bool ColSpanIdentical(int ACol1, int ACol2) const;
    int MergeCount() const { return FMergeCount; }

    // ---- geometry
    // The cell's rectangle on screen; of the whole area for a merged cell.
    TRect CellRect(int c, int r) const;
    // A cell's rectangle whether it is in view or not.
    TRect VirtualCellRect(int c, int r) const;
    TPoint CellSize(int c, int r) const;
    void RepaintCell(int c, int r);

    // ---- painting
    // The full cell (background, lines, content) on any canvas.
    void PaintCell(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    // Background and lines only, in the given rectangle.
    void PaintCellExt(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    int FixedColsWidth() const;
    int FixedRowsHeight() const;
    // Moves the current cell onto the base cell of its merged area.
    void FocusBaseCell();
    void RepaintMergedFixedRows();
    void RepaintMergedFixedCols();
    // The grid (or its editor) has the keyboard focus.
    bool GridFocused() const;

    // ---- properties
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor Value);
    TColor GridFixedLineColor() const { return FGridFixedLineColor; }
    void SetGridFixedLineColor(TColor Value);
    bool ActiveRowShow() const { return FActiveRowShow; }
    void SetActiveRowShow(bool Value);
    TColor ActiveRowColor() const { return FActiveRowColor; }
    void SetActiveRowColor(TColor Value);
    TColor ActiveRowColorTo() const { return FActiveRowColorTo; }
    void SetActiveRowColorTo(TColor Value);
    TColor ActiveRowMirrorColor() const { return FActiveRowMirrorColor; }
    void SetActiveRowMirrorColor(TColor Value);
    TColor ActiveRowMirrorColorTo() const { return FActiveRowMirrorColorTo; }
    void SetActiveRowMirrorColorTo(TColor Value);
    TGridSelectionStyle SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TGridSelectionStyle Value);
    bool HoverRow() const { return FHoverRow; }
    void SetHoverRow(bool Value) { FHoverRow = Value; }
    TColor HoverRowColor() const { return FHoverRowColor; }
    void SetHoverRowColor(TColor Value) { FHoverRowColor = Value; }
    TColor HoverRowColorTo() const { return FHoverRowColorTo; }
    void SetHoverRowColorTo(TColor Value) { FHoverRowColorTo = Value; }
    THoverRowCells HoverRowCells() const { return FHoverRowCells; }
    void SetHoverRowCells(THoverRowCells Value) { FHoverRowCells = Value; }
    int HoverRowIdx() const { return FHoverRowIdx; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    bool HideLastRow() const { return FHideLastRow; }
    void SetHideLastRow(bool Value) { FHideLastRow = Value; }
    bool ShowSel() const { return FShowSel; }
    void SetShowSel(bool Value) { FShowSel = Value; }
    int NormalRowCount() const { return FNormalRowCount; }
    bool HasCellProps() const { return FHasCellProps; }
    int PaintID() const { return FPaintID; }
    TLoomGridUndoRedo *UndoRedo() const { return FUndoRedo; }
    void SetUndoRedo(TLoomGridUndoRedo *Value);

    TGetDisplTextEvent OnGetDisplText;
    TGetDisplWideTextEvent OnGetDisplWideText;

    // ---- virtual slots of the cell store
    virtual bool IsFixed(int ACol, int ARow);
    virtual int NodeIndentOfRow(int ARow);
    virtual bool GridHasNodes();
    virtual void PaintCellInner(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
    virtual void LastRowWritten();
    virtual void DisplayTextHook(int ACol, int ARow, QString &Value) const;
    virtual void DisplayWideTextHook(int ACol, int ARow, QString &Value) const;
    virtual void QueryNewCellProperties(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                        TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA,
                                        TVAlignment &VA, bool &WW, TCellGradientDirection &GD);
    virtual void CellTextStored(int ACol, int ARow);
    virtual bool HasCellBorderHandler();
    virtual bool VCLStylesInUse();
    virtual void GetVisualProperties(int ACol, int ARow, TGridDrawState &AState, bool Print, bool Select,
                                     bool Remap, TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor,
                                     TColor &AMirrorColorTo, TFont *AFont, TAlignment &HA, TVAlignment &VA,
                                     bool &WW, TCellGradientDirection &GD);
    virtual int DisplColIndex(int ACol) const;
    virtual int TotalColCount() const;
    // Scales the grid (the platform does nothing here; derived grids scale fonts).
    virtual void ChangeScale(int M, int D);

    // ---- store internals the row and column operations use
    bool HasCellProperties(int ACol, int ARow) const;
    // True when the cell has no properties or is its own base; else false
    // with the base cell in the out values.
    bool FindBaseCell(int ACol, int ARow, int &BaseCol, int &BaseRow) const;
    void ResetColCells(int ACol);
    void ResetRowCells(int ARow);
    void ResetCell(int ACol, int ARow);
    void FreeCellPropsRect(int FromCol, int FromRow, int ToCol, int ToRow);
    void FreeCellObject(int ACol, int ARow);
    void FreeAllCellProperties();

protected:
    // The record of a cell when it has one (no creation, no range test).
    TCellProperties *PropsAt(int c, int r) const;
    void SetNormalRowCount(int Value) { FNormalRowCount = Value; }
    void ClearHasCellProps() { FHasCellProps = false; }
    void IncPaintID() { ++FPaintID; }
    bool Destroying() const { return FDestroying; }
    void SetDestroying() { FDestroying = true; }

    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Paint() override;
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void TopLeftChanged() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;

    int FHoverRowIdx = -1;

private:
    friend class TCellProperties;
    void StoreText(int c, int r, const QString &Value);
    void RenderCell(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState, bool Full);

    bool FDefaultDrawing = false;
    int FGridLineWidth = 1;
    TColor FGridLineColor = 0xC0C0C0;
    TColor FGridFixedLineColor = 0x808080;
    int FPaintID = 1;
    bool FHideLastRow = false;
    int FNormalRowCount = 0;
    TLoomGridUndoRedo *FUndoRedo = nullptr;
    bool FWordWrap = true;
    bool FActiveRowShow = false;
    TColor FActiveRowColor = clInfoBk;
    TColor FActiveRowColorTo = clNone;
    TColor FActiveRowMirrorColor = clNone;
    TColor FActiveRowMirrorColorTo = clNone;
    TGridSelectionStyle FSelectionStyle = ssDefault;
    bool FHoverRow = false;
    THoverRowCells FHoverRowCells{hcNormal, hcSelected};
    TColor FHoverRowColor = clInfoBk;
    TColor FHoverRowColorTo = clNone;
    bool FShowSel = true;
    bool FHasCellProps = false;
    int FMergeCount = 0;
    bool FDestroying = false;
};
