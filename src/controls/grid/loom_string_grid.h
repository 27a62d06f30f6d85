#pragma once

// TLoomStringGrid: the full table control over the cell store.
//
// Index spaces. A real column (row) index counts hidden columns (rows) too; a
// display index counts what the platform grid shows. Cells [c, r] takes a
// real column and a display row. Hidden columns keep their cells in place
// beyond ColCount; hidden rows move into the hidden-row store (TGridItem
// entries holding the row's texts and cell objects over every real column).
// TotalColCount = ColCount + NumHiddenColumns; only real columns 0..511 hide.
//
// Per-cell questions (colours, borders, alignment, editor kind, fixed,
// editable, password, check texts, filter values) are virtual: each applies
// the grid's rule, then fires its event; the column grid answers from its
// column items first.
//
// The class is declared in this one header; its members are defined in the
// folders beside it, each next to the engine it drives:
//   core/      the cell store use, base grid, dimensions and hidden rows and
//              columns, row and column operations, calculations, per-cell
//              questions, settings objects, cell graphic records, undo
//   paint/     cell painting, text painting, looks and styles, decorations,
//              check boxes and images, measuring, the overlay and glow windows
//   windows/   the small windows the grid owns: footer, search bar, buttons,
//              filter drop-downs
//   input/     keys, mouse, scrolling and window messages, column and row moves,
//              presses on controls inside cells
//   edit/      the in-place editor, edit links, rich text cells
//   data/      sorting and its keys, filtering, find and highlight, grouping,
//              node rows
//   files/     text files, CSV, fixed width, HTML and XML, the cell stream,
//              workbooks, documents, zip packages, the RTF codec, settings files
//   exchange/  clipboard, drag and drop, smart fill
//   print/     page layout, rendering, preview, print settings
// The special cell editors that wrap drop-downs and other edit controls live
// above the grid, in controls/cell_editors; the grid reaches them only through
// the set that folder registers (edit/cell_editor_registry.h).

#include "controls/grid/core/base_grid.h"
#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/core/grid_settings.h"
#include "controls/grid/core/grid_wide_form.h"
#include "controls/grid/data/grid_find.h"
#include "controls/grid/core/int_list.h"
#include "controls/grid/windows/filter_dropdown.h"

#include "controls/style/loomstyle.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/stringlist.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <QPointer>

class QPrinter;
class QMimeData;
class QPixmap;
class QPoint;

class TStream;
struct TDrawnText;
class TCellGraphic;
class TControlList;
class TLoomStringGridCheck;
class TFilterCondition;
class TImageList;
class TPopupMenu;
class TEditLink;
class TList;
class TCellEditorSet;
class TCheckBox;

// Editor and window classes the editor and painter code provides; the grid
// holds them by pointer and they stay null until that code creates them.
class TLoomRichEdit;
class TRichCellCache;
namespace gridtext {
class TLongTextFacts;
}
class QTextDocument;
class QColor;
class TGridTransEdit;
class TGridTransCombo;
class THeaderDragButton;
class THTMLHintWindow;
struct THTMLDrawResult;
class TEdit;
class TComboBox;
class TScrollControl;
class TScrollBar;
enum class TScrollCode;
class TGridFocusWindow;
class TArrowWindow;
class TFooterPanel;
class TSearchPanel;
class TBitmap;
class TPicture;
class TIcon;
class TFilePicture;
enum class TCellShape;

// Events of the string grid (argument order as each event declares it).
using TGetCellColorEvent =
    std::function<void(TObject *Sender, int ARow, int ACol, TGridDrawState AState, TBrush *ABrush, TFont *AFont)>;
using TGetCellBorderEvent =
    std::function<void(TObject *Sender, int ARow, int ACol, TPen *APen, TCellBorders &Borders)>;
using TGetCellBorderPropEvent = std::function<void(TObject *Sender, int ARow, int ACol, TPen *LeftPen, TPen *TopPen,
                                                   TPen *RightPen, TPen *BottomPen)>;
using TGetAlignmentEvent =
    std::function<void(TObject *Sender, int ARow, int ACol, TAlignment &HAlign, TVAlignment &VAlign)>;
using TGetFormatEvent =
    std::function<void(TObject *Sender, int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)>;
using TGetEditorTypeEvent = std::function<void(TObject *Sender, int ACol, int ARow, TEditorType &AEditor)>;
using TGridHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &HintStr)>;
using TGetCellCursorEvent = std::function<void(TObject *Sender, int ACol, int ARow, int X, int Y, TCursor &ACursor)>;
using TSearchFooterActionEvent =
    std::function<void(TObject *Sender, const QString &Value, int ACol, int ARow, TSearchAction Action)>;
using TExpandClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool Expanded)>;
using TRowColEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
using TGetColumnFilterEvent = std::function<void(TObject *Sender, int Column, TStringList *Filter)>;
using TDateTimeChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, double ADateTime)>;
using TEditChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;
using TCheckBoxClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool State)>;
using TRowUpdateEvent = std::function<void(TObject *Sender, int OldRow, int NewRow)>;
using TRowDisjunctSelectEvent = std::function<void(TObject *Sender, int ARow, bool AState, bool &Allow)>;
using TRowDisjunctSelectedEvent = std::function<void(TObject *Sender, int ARow)>;
using TGetEditMaskEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TUpdateColumnSizeEvent = std::function<void(TObject *Sender, int ACol, int &AWidth)>;
using TGetFloatFormatEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, bool &IsFloat, QString &FloatFormat)>;
using TFilterSelectEvent = std::function<void(TObject *Sender, int Column, int ItemIndex, const QString &FriendlyName,
                                              QString &FilterCondition)>;
using TCellsChangedEvent = std::function<void(TObject *Sender, const TGridRect &R)>;
using TEllipsClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &S)>;
using TCustomStrToDateEvent = std::function<void(TObject *Sender, const QString &Value, TDateTime &ADate)>;
using TCellChangingEvent =
    std::function<void(TObject *Sender, int OldRow, int OldCol, int NewRow, int NewCol, bool &Allow)>;
using TLoadCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, QString &Value)>;
using TUnitChangedEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &NewUnit)>;
using TCalcFooterEvent = std::function<void(TObject *Sender, int ACol, QString &Value, int ARow)>;

// row and column operations: types
#include "controls/sort_direction.h"
#include "platform/gfx/bitmap.h"
using TAutoDeleteRowEvent = std::function<void(TObject *Sender, int ARow)>;
using TClickSortEvent = std::function<void(TObject *Sender, int ACol)>;
using TCanAddRowEvent = std::function<void(TObject *Sender, bool &CanAdd)>;
using TCanInsertRowEvent = std::function<void(TObject *Sender, int ARow, bool &CanInsert)>;
using TRowChangingEvent = std::function<void(TObject *Sender, int OldRow, int NewRow, bool &Allow)>;
using TColChangingEvent = std::function<void(TObject *Sender, int OldCol, int NewCol, bool &Allow)>;
using TCanShowFixedDropDownEvent = std::function<void(TObject *Sender, int ACol, bool &CanShow)>;
using TColumnCalcEvent = std::function<void(TObject *Sender, int ACol, int FromRow, int ToRow, double &Res)>;
class TGridChangeNotifier;
class TForm;
using TPrintGetPageNumEvent =
    std::function<void(TObject *Sender, int PageNum, int PageColNum, QString &PageNumString)>;
using TScrollCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, int ScrollPosition, int ScrollMin,
                                            int ScrollMax)>;

// The one selection listener a grid may have: told the cell that becomes
// current each time the grid agrees to a cell change.
class ITLoomStringGridSelect
{
public:
    virtual ~ITLoomStringGridSelect() = default;
    virtual void CellSelected(int ACol, int ARow) = 0;
};

// keyboard, window messages and scroll bars: types
class THTMLHintWindow;
enum class TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
using enum TScrollHintType;
enum class TDragScrollDirection { dsUp, dsDown, dsLeft, dsRight };
using enum TDragScrollDirection;
using TDragScrollDirections = TGridSet<TDragScrollDirection>;
enum class TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
using enum TIntelliPan;

class TLoomStringGrid : public TBaseGrid, public ILoomStyle, public ILoomTones
{
public:
    explicit TLoomStringGrid(TComponent *AOwner);
    ~TLoomStringGrid() override;

    // Look, layout and then the cells of another string grid.
    void Assign(const TPersistent *Source) override;
    void Loaded() override;
    // Window creation steps: runs when the grid gets its parent.
    virtual void CreateWnd();
    void SetParent(TWinControl *AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;

    // ---- dimensions and fixed areas
    int ColCount() const { return TBaseGrid::ColCount(); }
    void SetColCount(int Value) override;
    int RowCount() const { return TBaseGrid::RowCount(); }
    void SetRowCount(int Value) override;
    int FixedRows() const;
    void SetFixedRows(int Value);
    int FixedCols() const;
    void SetFixedCols(int Value);
    int Col() const { return TBaseGrid::Col(); }
    void SetCol(int Value) override;
    int Row() const { return TBaseGrid::Row(); }
    void SetRow(int Value) override;
    int TopRow() const { return TBaseGrid::TopRow(); }
    void SetTopRow(int Value);
    bool FixedRowAlways() const { return FFixedRowAlways; }
    void SetFixedRowAlways(bool Value) { FFixedRowAlways = Value; }
    bool FixedColAlways() const { return FFixedColAlways; }
    void SetFixedColAlways(bool Value) { FFixedColAlways = Value; }
    int FixedFooters() const { return FFixedFooters; }
    void SetFixedFooters(int Value);
    int FixedRightCols() const { return FFixedRightCols; }
    void SetFixedRightCols(int Value);
    int DefaultRowHeight() const { return TBaseGrid::DefaultRowHeight(); }
    void SetDefaultRowHeight(int Value);
    TAlignment DefaultAlignment() const { return FDefaultAlignment; }
    void SetDefaultAlignment(TAlignment Value);
    int FixedColWidth() const { return ColWidths(0); }
    void SetFixedColWidth(int Value);
    int FixedRowHeight() const { return FFixedRowHeight; }
    void SetFixedRowHeight(int Value);
    bool WordWrap() const { return FWordWrapEx; }
    void SetWordWrap(bool Value);
    TFont *FixedFont() { return &FFixedFont; }
    void SetFixedFont(const TFont &Value);
    TFont *ActiveCellFont() { return &FActiveCellFont; }
    TStringList *ColumnHeaders() { return FColumnHeaders.get(); }
    void SetColumnHeaders(const TStrings &Value);
    TStringList *RowHeaders() { return FRowHeaders.get(); }
    void SetRowHeaders(const TStrings &Value);
    TStringList *LookupItems() { return FLookupItems.get(); }
    void SetLookupItems(const TStrings *Value);
    TIntList *MergedColumns() { return FMergedColumns.get(); }
    void ClearColumnHeaders();
    void ShowColumnHeaders();
    void ClearRowHeaders();
    void ShowRowHeaders();
    QString Version();
    int MaxRowCount() const { return FMaxRowCount; }
    int GroupColumn() const { return FGroupColumn; }
    int MaxColCount() const { return FMaxColCount; }

    // ---- hidden columns and rows, real and display indexes
    void HideColumn(int ColIndex) { HideColumns(ColIndex, ColIndex); }
    void HideColumns(int FromCol, int ToCol);
    void UnHideColumn(int ColIndex) { UnHideColumns(ColIndex, ColIndex); }
    void UnHideColumns(int FromCol, int ToCol);
    void UnHideColumnsAll();
    bool IsHiddenColumn(int Colindex) const;
    int NumHiddenColumns() const { return FNumHidden; }
    int TotalColCount() const override;
    int RealColIndex(int ACol) const;
    int DisplColIndex(int ACol) const override;
    int RealCol() const { return RealColIndex(Col()); }
    void HideRow(int Rowindex) { HideRows(Rowindex, Rowindex); }
    void HideRows(int FromRow, int ToRow);
    void HideRowsEx(int FromRow, int ToRow);
    void HideRowList(const TIntList &RowList);
    void UnHideRow(int Rowindex);
    void UnHideRows(int FromRow, int ToRow);
    void UnHideRowsAll();
    void UnHideRowList();
    bool IsHiddenRow(int Rowindex) const;
    int NumHiddenRows() const { return FHiddenEntries.Count() + FLevelRows; }
    int TotalRowCount() const { return RowCount() + NumHiddenRows(); }
    int RealRowIndex(int ARow) const;
    int DisplRowIndex(int ARow) const;
    int RealRow() const { return RealRowIndex(Row()); }
    int AllColCount() const { return TotalColCount(); }
    int AllRowCount() const { return TotalRowCount(); }
    void HideSelection();
    void UnHideSelection();
    bool SelectionHidden() const { return FSelHidden; }
    TCollection *GridItems() { return &HiddenEntries(); }
    int FilterLevel() const { return FFilterLevel; }

    // ---- accessors on the store (real column; real row for the All... ones)
    QString AllCells(int c, int r) const;
    void SetAllCells(int c, int r, const QString &Value);
    QString AllGridCells(int c, int r) const;
    void SetAllGridCells(int c, int r, const QString &Value);
    TObject *AllObjects(int c, int r) const;
    void SetAllObjects(int c, int r, TObject *Value);
    TObject *GetGridObjectEx(int c, int r) const;
    // QString is already 16-bit, so the wide accessors pass texts through;
    // a text written through them that is a whole "|\" encoding is held in
    // the wide form (see IsWideCell), any other is plain.
    QString AllWideCells(int c, int r) const { return AllCells(c, r); }
    void SetAllWideCells(int c, int r, const QString &Value);
    QString GetCellsEx(int c, int r) const { return AllCells(c, r); }
    void SetCellsEx(int c, int r, const QString &Value) { SetAllCells(c, r, Value); }
    QString GetGridCellsEx(int c, int r) const { return AllGridCells(c, r); }
    void SetGridCellsEx(int c, int r, const QString &Value) { SetAllGridCells(c, r, Value); }
    QString GetWideCellsEx(int c, int r) const { return AllWideCells(c, r); }
    void SetWideCellsEx(int c, int r, const QString &Value) { SetAllWideCells(c, r, Value); }
    TObject *GetObjectsEx(int c, int r) const { return AllObjects(c, r); }
    void SetObjectsEx(int c, int r, TObject *Value) { SetAllObjects(c, r, Value); }
    QString OriginalCells(int c, int r) const;
    void SetOriginalCells(int c, int r, const QString &Value);
    QString UnSortedCells(int c, int r) const;
    void SetUnSortedCells(int c, int r, const QString &Value);
    int SortedRowIndex(int r) const;
    int UnSortedRowIndex(int r) const;
    int AllColWidths(int c) const;
    void SetAllColWidths(int c, int Value);
    TColor Colors(int c, int r) const;
    void SetColors(int c, int r, TColor Value);
    TColor ColorsTo(int c, int r) const;
    void SetColorsTo(int c, int r, TColor Value);
    TCellGradientDirection Gradients(int c, int r) const;
    void SetGradients(int c, int r, TCellGradientDirection Value);
    TColor FontColors(int c, int r) const;
    void SetFontColors(int c, int r, TColor Value);
    TFontStyles FontStyles(int c, int r) const;
    void SetFontStyles(int c, int r, TFontStyles Value);
    int FontSizes(int c, int r) const;
    void SetFontSizes(int c, int r, int Value);
    QString FontNames(int c, int r) const;
    void SetFontNames(int c, int r, const QString &Value);
    void SetFonts(int c, int r, const TFont &Value);
    TAlignment Alignments(int c, int r) const;
    void SetAlignments(int c, int r, TAlignment Value);
    bool ReadOnly(int c, int r) const;
    void SetReadOnly(int c, int r, bool Value);
    bool WordWraps(int c, int r);
    void SetWordWraps(int c, int r, bool Value);
    void SetRowColor(int r, TColor Value);
    void SetRowColorTo(int r, TColor Value);
    void SetRowFontColor(int r, TColor Value);
    TControl *CellControls(int c, int r) const;
    void SetCellControls(int c, int r, TControl *AControl);
    int LinesInCell(int c, int r) const;
    QString StrippedCells(int c, int r) const;
    TEditorType CurrentEditor() const { return FCurrentEditor; }
    TControlList *ControlList() const { return FControlList.get(); }

    // ---- update counter
    void BeginUpdate();
    void StartUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void ResetUpdate() { FUpdateCount = 0; }
    int UpdateCount() const { return FUpdateCount; }

    // ---- typed cell access (real column; display row, real row for All...)
    int Ints(int ACol, int ARow) const;
    void SetInts(int ACol, int ARow, int Value);
    int AllInts(int ACol, int ARow) const;
    void SetAllInts(int ACol, int ARow, int Value);
    double Floats(int ACol, int ARow);
    void SetFloats(int ACol, int ARow, double Value);
    double AllFloats(int ACol, int ARow) const;
    void SetAllFloats(int ACol, int ARow, double Value);
    double Dates(int ACol, int ARow) const;
    void SetDates(int ACol, int ARow, double Value);
    double Times(int ACol, int ARow) const;
    void SetTimes(int ACol, int ARow, double Value);
    QString ControlValues(int ACol, int ARow, const QString &ID) const;
    void SetControlValues(int ACol, int ARow, const QString &ID, const QString &Value);
    int PrintColWidth(int ACol) const;
    int PrintColOffset(int ACol) const;

    // ---- cell graphics
    TCellType CellTypes(int ACol, int ARow) { return GetCellType(ACol, ARow); }
    TCellGraphic *CellGraphics(int ACol, int ARow) { return GetCellGraphic(ACol, ARow); }
    TIntList *CellImages(int ACol, int ARow);
    TCellGraphic *CreateCellGraphic(int ACol, int ARow);
    bool RemoveCellGraphic(int ACol, int ARow);
    bool RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType);
    TPoint CellGraphicSize(int ACol, int ARow) { return GetCellGraphicSize(ACol, ARow); }
    bool IsSortIndicatorCell(int ACol, int ARow);
    virtual void GetDisplText(int ACol, int ARow, QString &Value) const;

    // ---- selection, row flags and repainting
    bool RowSelect(int ARow);
    void SetRowSelect(int ARow, bool Value);
    bool ColSelect(int ACol);
    void SetColSelect(int ACol, bool Value);
    void SelectRows(int RowIndex, int RCount);
    void UnSelectRows(int RowIndex, int RCount);
    void SelectCols(int ColIndex, int CCount);
    void UnSelectCols(int ColIndex, int CCount);
    void SelectRange(int FromCol, int ToCol, int FromRow, int ToRow);
    void FocusCell(int ACol, int ARow);
    void ClearRowSelect();
    void ClearColSelect();
    int RowSelectCount();
    int ColSelectCount();
    void SelectionToRowSelect(bool All);
    void SelectionToColSelect(bool All);
    int ModifiedRowCount() const;
    bool RowModified(int ARow) const;
    void SetRowModified(int ARow, bool Value);
    bool RowEnabled(int ARow) const;
    void SetRowEnabled(int ARow, bool Value);
    void RepaintRow(int ARow);
    void RepaintCol(int ACol);
    void RepaintRect(const TGridRect &r);
    void SwapCells(TGridCoord FromCell, TGridCoord ToCell);
    bool LastRowAboveSearchFooter();
    void KeepRowsAboveSearchFooter();
    TIntList *SelectedRows() const { return FSelectedRows.get(); }

    // ---- per-cell queries callable by the application
    TFont *GetCellFont(int ACol, int ARow);

    // ---- settings objects
    TSearchFooter *SearchFooter() const { return FSearchFooter.get(); }
    TNavigation *Navigation() const { return FNavigation.get(); }
    TMouseActions *MouseActions() const { return FMouseActions.get(); }
    TSyncGrid *SyncGrid() const { return FSyncGrid.get(); }
    TBands *Bands() const { return FBands.get(); }
    TFocusHelper *FocusHelper() const { return FFocusHelper.get(); }
    void SetFocusHelper(const TFocusHelper *Value) { FFocusHelper->Assign(Value); }
    TCellNode *CellNode() const { return FCellNode.get(); }
    TSizeWhileTyping *SizeWhileTyping() const { return FSizeWhileTyping.get(); }
    TColumnSize *ColumnSize() const { return FColumnSize.get(); }
    THTMLSettings *HTMLSettings() const { return FHTMLSettings.get(); }
    TPrintSettings *PrintSettings() const { return FPrintSettings.get(); }
    TFloatingFooter *FloatingFooter() const { return FFloatingFooter.get(); }
    TSortSettings *SortSettings() const { return FSortSettings.get(); }
    TDragDropSettings *DragDropSettings() const { return FDragDropSettings.get(); }
    TDragScrollOptions *DragScrollOptions() const { return FDragScrollOptions.get(); }
    TControlLook *ControlLook() const { return FControlLook.get(); }
    TGrouping *Grouping() const { return FGrouping.get(); }
    TBalloonSettings *BalloonSettings() const { return FBalloonSettings.get(); }
    TShowModified *ShowModified() const { return FShowModified.get(); }
    TGridProgressAppearance *ProgressAppearance() const { return FProgressAppearance.get(); }
    TFilterDropDown *FilterDropDown() const { return FFilterDropDown.get(); }
    TFilter *Filter() const { return FFilter.get(); }
    TBackGround *BackGround() const { return FBackGround.get(); }
    TStringList *FilterList() const { return FFilterList.get(); }
    TIntList *SortIndexes() const { return FSortIndexes.get(); }
    TIntList *SortRowXRef() const { return FSortRowXRef.get(); }
    TIntList *ColumnOrder() const { return FColumnOrder.get(); }
    TLoomStringGridCheck *CellChecker() const { return FCellChecker; }
    void SetCellChecker(TLoomStringGridCheck *Value);
    TImageList *GridImages() const { return FGridImages; }
    void SetGridImages(TImageList *Value) { FGridImages = Value; }
    TEditLink *EditLink() const { return FEditLink; }
    void SetEditLink(TEditLink *Value) { FEditLink = Value; }
    // The combo editor and the spin editor once an edit has made them
    // (nullptr before, and always without registered cell editors).
    TComboBox *Combobox() const;
    TWinControl *SpinEdit() const;

    // ---- plain settings of the grid
    QString FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString &Value) { FFloatFormat = Value; }
    QString CheckTrue() const { return FCheckTrue; }
    void SetCheckTrue(const QString &Value) { FCheckTrue = Value; }
    QString CheckFalse() const { return FCheckFalse; }
    void SetCheckFalse(const QString &Value) { FCheckFalse = Value; }
    QChar PasswordChar() const { return FPasswordChar; }
    QString XMLEncoding() const { return FXMLEncoding; }
    QString FilterDropDownClear() const { return FFilterDropDownClear; }
    void SetFilterDropDownClear(const QString &Value) { FFilterDropDownClear = Value; }
    bool FilterDropDownAuto() const { return FFilterDropDownAuto; }
    void SetFilterDropDownAuto(bool Value) { FFilterDropDownAuto = Value; }
    bool FilterIncremental() const { return FFilterIncremental; }
    void SetFilterIncremental(bool Value) { FFilterIncremental = Value; }
    int FilterCol() const { return FFilterCol; }
    void SetFilterCol(int Value) { FFilterCol = Value; }
    bool FilterActive() const { return FFilterActive; }
    bool AutoFilterUpdate() const { return FAutoFilterUpdate; }
    void SetAutoFilterUpdate(bool Value) { FAutoFilterUpdate = Value; }
    TGridLook Look() const { return FLook; }
    TColor SelectionColor() const { return FSelectionColor; }
    TColor ActiveCellColor() const { return FActiveCellColor; }
    bool ActiveCellShow() const { return FActiveCellShow; }
    void SetActiveCellShow(bool Value) { SetPaintValue(FActiveCellShow, Value); }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TEditorType DefaultEditor() const { return FDefaultEditor; }
    void SetDefaultEditor(TEditorType Value) { FDefaultEditor = Value; }
    // The longest text the free-text combo lets the user type (0: no limit).
    int MaxComboLength() const { return FMaxComboLength; }
    void SetMaxComboLength(int Value) { FMaxComboLength = std::max(Value, 0); }
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment Value) { FVAlignment = Value; }
    bool ShowNullDates() const { return FShowNullDates; }
    void SetShowNullDates(bool Value) { FShowNullDates = Value; }
    bool URLShowInText() const { return FURLShowInText; }
    void SetURLShowInText(bool Value) { FURLShowInText = Value; }
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    bool EditDisable() const { return FEditDisable; }
    int MaxEditLength() const { return FMaxEditLength; }
    void SetMaxEditLength(int Value) { FMaxEditLength = Value; }
    QString EditMask() const { return FEditMask; }
    void SetEditMask(const QString &Value) { FEditMask = Value; }
    // The grid follows its owner form's size changes (width and height by
    // the same amounts), as long as it keeps a positive size.
    bool SizeWithForm() const { return FSizeWithForm; }
    void SetSizeWithForm(bool Value);
    bool UseHTMLHints() const { return FUseHTMLHints; }
    // Sets the application's hint window class too: on, every control's hint
    // shows through the HTML hint window; off, through the platform's own.
    void SetUseHTMLHints(bool Value);
    bool IsLoaded() const { return FLoaded; }
    TScrollBarAlways ScrollBarAlways() const { return FScrollBarAlways; }
    // The bars shown even when all cells fit (their arrows then disabled).
    void SetScrollBarAlways(TScrollBarAlways Value);
    void UpdateScrollBarAlways(bool Force);
    void StretchColumn(int ACol);
    TCustomForm *FindParentForm(TControl *AControl) const;
    // The grid's timer (500 ms) runs from window creation; tests may stop it.
    bool GridTimerRunning() const { return FGridTimerID != 0; }

    // ---- look of the cells: each setter stores and repaints (on change)
    void SetSelectionColor(TColor Value) { SetPaintValue(FSelectionColor, Value); }
    TColor SelectionColorTo() const { return FSelectionColorTo; }
    void SetSelectionColorTo(TColor Value) { SetPaintValue(FSelectionColorTo, Value); }
    TColor SelectionMirrorColor() const { return FSelectionMirrorColor; }
    void SetSelectionMirrorColor(TColor Value) { SetPaintValue(FSelectionMirrorColor, Value); }
    TColor SelectionMirrorColorTo() const { return FSelectionMirrorColorTo; }
    void SetSelectionMirrorColorTo(TColor Value) { SetPaintValue(FSelectionMirrorColorTo, Value); }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor Value) { SetPaintValue(FSelectionTextColor, Value); }
    bool SelectionColorMixer() const { return FSelectionColorMixer; }
    void SetSelectionColorMixer(bool Value) { SetPaintValue(FSelectionColorMixer, Value); }
    int SelectionColorMixerFactor() const { return FSelectionColorMixerFactor; }
    // Kept in 0..100.
    void SetSelectionColorMixerFactor(int Value) { SetPaintValue(FSelectionColorMixerFactor, std::clamp(Value, 0, 100)); }
    bool SelectionRectangle() const { return FSelectionRectangle; }
    void SetSelectionRectangle(bool Value) { SetPaintValue(FSelectionRectangle, Value); }
    bool SelectionResizer() const { return FSelectionResizer; }
    void SetSelectionResizer(bool Value) { SetPaintValue(FSelectionResizer, Value); }
    TColor SelectionRectangleColor() const { return FSelectionRectangleColor; }
    void SetSelectionRectangleColor(TColor Value) { SetPaintValue(FSelectionRectangleColor, Value); }
    bool ShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool Value);
    void SetActiveCellColor(TColor Value) { SetPaintValue(FActiveCellColor, Value); }
    TColor ActiveCellColorTo() const { return FActiveCellColorTo; }
    void SetActiveCellColorTo(TColor Value) { SetPaintValue(FActiveCellColorTo, Value); }
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor Value);
    bool URLShow() const { return FURLShow; }
    void SetURLShow(bool Value) { SetPaintValue(FURLShow, Value); }
    // With URLShow a left click opens a link cell; with URLEdit a right
    // click edits its text instead.
    bool URLEdit() const { return FURLEdit; }
    void SetURLEdit(bool Value) { FURLEdit = Value; }
    bool URLFull() const { return FURLFull; }
    void SetURLFull(bool Value);
    bool URLUnderlineOnHover() const { return FURLUnderlineOnHover; }
    void SetURLUnderlineOnHover(bool Value) { SetPaintValue(FURLUnderlineOnHover, Value); }
    TColor DisabledFontColor() const { return FDisabledFontColor; }
    void SetDisabledFontColor(TColor Value) { SetPaintValue(FDisabledFontColor, Value); }
    bool UseDisabledFont() const { return FUseDisabledFont; }
    void SetUseDisabledFont(bool Value) { SetPaintValue(FUseDisabledFont, Value); }
    bool Flat() const { return FIsFlat; }
    void SetFlat(bool Value);
    // Switched on outside loading, sizes every column to its content at once
    // (a grid being loaded sizes its columns when the loading ends).
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool HideFocusRect() const { return FHideFocusRect; }
    void SetHideFocusRect(bool Value) { SetPaintValue(FHideFocusRect, Value); }
    bool EnableHTML() const { return FEnableHTML; }
    void SetEnableHTML(bool Value) { SetPaintValue(FEnableHTML, Value); }
    bool Multilinecells() const { return FMultilineCells; }
    void SetMultilinecells(bool Value) { SetPaintValue(FMultilineCells, Value); }
    bool EnhTextSize() const { return FEnhTextSize; }
    void SetEnhTextSize(bool Value) { SetPaintValue(FEnhTextSize, Value); }
    TPoint XYOffset() const { return FXYOffset; }
    void SetXYOffset(TPoint Value);
    bool XYOffsetTopLeftOnly() const { return FXYOffsetTopLeftOnly; }
    void SetXYOffsetTopLeftOnly(bool Value) { SetPaintValue(FXYOffsetTopLeftOnly, Value); }
    int ZoomFactor() const { return FZoomFactor; }
    THoverFixedCells HoverFixedCells() const { return FHoverFixedCells; }
    void SetHoverFixedCells(THoverFixedCells Value) { SetPaintValue(FHoverFixedCells, Value); }
    // The fixed cell under the mouse ((-1, -1) for none) and the mouse-held flag,
    // set by the mouse code and read by the fixed-cell looks.
    void SetHoverFixedCell(int ACol, int ARow);
    TPoint HoverFixedCell() const { return TPoint(FHoverFixedX, FHoverFixedY); }
    bool MouseDownMove() const { return FMouseDownMove; }
    void SetMouseDownMove(bool Value) { FMouseDownMove = Value; }
    void SetHoverRowIdx(int ARow);
    bool NoImageAndText() const { return FNoImageAndText; }
    void SetNoImageAndText(bool Value) { SetPaintValue(FNoImageAndText, Value); }
    bool EnableBlink() const { return FEnableBlink; }
    void SetEnableBlink(bool Value) { FEnableBlink = Value; }
    bool BlinkOn() const { return FBlinkOn; }
    bool Hovering() const { return FHovering; }
    void SetHovering(bool Value) { FHovering = Value; }
    TScrollType ScrollType() const { return FScrollType; }
    // ssMetro makes the two thin scroll indicators (once) and shows them.
    void SetScrollType(TScrollType Value);
    TScrollControl *VertScrollIndicator() const { return FScrollVert; }
    TScrollControl *HorzScrollIndicator() const { return FScrollHorz; }
    // The floating header shown while a column is dragged (made on first use, hidden).
    THeaderDragButton *HeaderDragButton();
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor Value) { FHintColor = Value; }
    const TColorTones &ColorTones() const { return FTones; }
    TLoomStyle ComponentStyle() const { return FComponentStyle; }
    // Writes the look's colour scheme (nothing when the look is unchanged).
    void SetLook(TGridLook Value);
    // Follows the desktop's Office colour theme: applies the matching style
    // when the theme differs from the last one seen.
    void UpdateOfficeTheme();
    // Applies an older-kind colour scheme (no repaint).
    void SetTheme(TXPColorScheme Scheme);
    // The fourteen colours of the fixed cells' gradients. The normal ones are
    // stored as RGB and repaint; hover and pressed are stored unchanged.
    TColor LoomGradientFrom() const { return FLoomGradFrom; }
    void SetLoomGradientFrom(TColor Value) { SetPaintValue(FLoomGradFrom, ColorToRGB(Value)); }
    TColor LoomGradientTo() const { return FLoomGradTo; }
    void SetLoomGradientTo(TColor Value) { SetPaintValue(FLoomGradTo, ColorToRGB(Value)); }
    TColor LoomGradientMirrorFrom() const { return FLoomGradMirrorFrom; }
    void SetLoomGradientMirrorFrom(TColor Value) { SetPaintValue(FLoomGradMirrorFrom, ColorToRGB(Value)); }
    TColor LoomGradientMirrorTo() const { return FLoomGradMirrorTo; }
    void SetLoomGradientMirrorTo(TColor Value) { SetPaintValue(FLoomGradMirrorTo, ColorToRGB(Value)); }
    TColor LoomGradientHoverFrom() const { return FLoomGradHover[0]; }
    TColor LoomGradientHoverTo() const { return FLoomGradHover[1]; }
    TColor LoomGradientHoverMirrorFrom() const { return FLoomGradHover[2]; }
    TColor LoomGradientHoverMirrorTo() const { return FLoomGradHover[3]; }
    TColor LoomGradientHoverBorder() const { return FLoomGradHover[4]; }
    TColor LoomGradientDownFrom() const { return FLoomGradDown[0]; }
    TColor LoomGradientDownTo() const { return FLoomGradDown[1]; }
    TColor LoomGradientDownMirrorFrom() const { return FLoomGradDown[2]; }
    TColor LoomGradientDownMirrorTo() const { return FLoomGradDown[3]; }
    TColor LoomGradientDownBorder() const { return FLoomGradDown[4]; }
    // Index 0 From, 1 To, 2 MirrorFrom, 3 MirrorTo, 4 Border.
    void SetLoomGradientHover(int Index, TColor Value) { FLoomGradHover[std::size_t(Index)] = Value; }
    void SetLoomGradientDown(int Index, TColor Value) { FLoomGradDown[std::size_t(Index)] = Value; }

    // ---- painting services
    // True when the cell lies in the current selection (display column).
    bool IsSelected(int ACol, int ARow);
    // Horizontal and vertical alignment of a cell as painted.
    void GetCellAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign);
    // Number texts align right when set (a cell's own alignment still wins).
    bool AutoNumAlign() const { return FAutoNumAlign; }
    void SetAutoNumAlign(bool Value);
    // The outer border draws two outlines (grid colour inside the parent's) when set.
    bool FitCellsInGrid() const { return FFitCellsInGrid; }
    void SetFitCellsInGrid(bool Value) { SetPaintValue(FFitCellsInGrid, Value); }
    // Spreadsheet-like editing: range selection, editing and the resizer.
    bool SpreadSheet() const { return FSpreadSheet; }
    void SetSpreadSheet(bool Value);
    // The client area beyond the last column and row, filled from BackGround.
    void PaintEmptyArea(TCanvas &C);
    // Whole-row selection: the focus mark around the selected rows.
    void Paint_Row_Focus(TCanvas &C);
    // The border around the window for the looks that draw one; runs while
    // the grid's window paints its frame.
    void PaintOuterBorder();
    // Moves the current cell (anchor too) and scrolls it into view.
    void MoveToCell(int ACol, int ARow);
    // Repaints the headers of the two cells' column and row (active-cell show).
    void RepaintFixedHeaders(int Col1, int Row1, int Col2, int Row2);
    TNotifyEvent OnPainted;
    // The menu the header drop-down button shows (not owned).
    TPopupMenu *FixedDropDownMenu() const { return FFixedDropDownMenu; }
    void SetFixedDropDownMenu(TPopupMenu *Value) { FFixedDropDownMenu = Value; }
    using TFixedDropDownClickEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, TPopupMenu *&AMenu, bool &KeepFixedCellHighlighted)>;
    TFixedDropDownClickEvent OnFixedDropDownClick;
    using TAutoAdvanceEvent =
        std::function<void(TObject *Sender, int OldRow, int OldCol, int &NewRow, int &NewCol, bool &Allow)>;
    TAutoAdvanceEvent OnAutoAdvance;
    std::function<void(TObject *Sender, int ACol)> OnAutoInsertCol;
    using TAnchorHintEvent = std::function<void(TObject *Sender, int ARow, int ACol, QString &Anchor)>;
    TAnchorHintEvent OnAnchorHint;

private:
    bool FAutoNumAlign = false;
    bool FSpreadSheet = false;
    TPopupMenu *FFixedDropDownMenu = nullptr;
    class TOuterBorderPainter;
    friend class TOuterBorderPainter;
    void HandleFixedDropDownPress(int ACol, int ARow);
    void InstallOuterBorderPainter();
    // The 11 by 11 glyph box at the top right of an expand cell.
    bool InExpandGlyph(int ACol, int ARow, int X, int Y);
    // A cell whose text (or formula value) reads as a number.
    bool IsNumberCell(int ACol, int ARow);
    // A merged area that a print page holds without its base cell.
    TPoint PrintSpanStart(int ACol, int ARow);

public:
    void GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState &AState, TFont *AFont, TBrush *ABrush,
                           bool Remap);
    // SelectionColor mixed into a cell colour by the mixer factor when the mixer is on.
    TColor BlendSelectionColor(TColor ASelectionColor, TColor CellColor, bool Mixer, int Factor) const;
    // The sizing lines drawn while a column (row) border is dragged: XOR, so a
    // second call removes the line. Kept as state and painted with the cells.
    void DrawColSizeLine(int X);
    void DrawRowSizeLine(int Y);
    int SizeLinePos() const { return FSizeLinePos; }
    // One tick of the grid's 500 ms timer (also what WM_TIMER 111 runs).
    void GridTimerTick();
    int TimerTicks() const { return FTimerTicks; }

    // ---- row operations (the row-operation code replaces these bodies)
    void RemoveRowsInternal(int ARow, int Count, bool RemoveControls);
    void InsertRowsInternal(int ARow, int Count, bool Flag);
    void HideInplaceEdit();
    void CellControlsUpdate(bool Rebuild);
    void AutoSizeCol(int ACol, int Extra = 0);
    void AutoSizeColumns(bool DoFixedCols, int Padding);
    void MoveColumn(int FromIndex, int ToIndex);
    void ResetColumnOrder();
    int ColumnPosition(int ACol) const;
    void SetColumnOrder();
    void InitOrigColSizes();
    void UpdateFooter();
    void UpdateSearchFooter();
    void SetStyle(TLoomStyle AStyle) { DoSetStyle(AStyle); }
    void SetComponentStyle(TLoomStyle AStyle) override;
    // Passes AStyle to the drop-down cell editors made so far; the others
    // are not made for it.
    void UpdateEditorStyles(TLoomStyle AStyle);
    void SetColorTones(const TColorTones &ATones) override;

    // ---- events
    TGetCellColorEvent OnGetCellColor;
    TGetCellColorEvent OnGetCellPrintColor;
    TGetCellBorderEvent OnGetCellBorder;
    TGetCellBorderEvent OnGetCellPrintBorder;
    TGetCellBorderPropEvent OnGetCellBorderProp;
    TGetAlignmentEvent OnGetAlignment;
    TGetFormatEvent OnGetFormat;
    TGetEditorTypeEvent OnGetEditorType;
    TRowColBoolEvent OnIsFixedCell;
    TRowColBoolEvent OnCanEditCell;
    TRowColBoolEvent OnIsPasswordCell;
    TColRowBoolEvent OnGetWordWrap;
    TColRowBoolEvent OnHasComboBox;
    TColRowBoolEvent OnHasSpinEdit;
    TColRowTextEvent OnGetCheckTrue;
    TColRowTextEvent OnGetCheckFalse;
    TGridHintEvent OnGridHint;
    TGridHintEvent OnGridWideHint;
    TGetCellCursorEvent OnGetCellCursor;
    TSearchFooterActionEvent OnSearchFooterAction;
    TCellEvent OnButtonClick;
    TExpandClickEvent OnExpandClick;
    TRowColEvent OnComboCloseUp;
    TRowColEvent OnComboDropDown;
    TRowColEvent OnDatePickerCloseUp;
    TRowColEvent OnDatePickerDropDown;
    TGetColumnFilterEvent OnGetColumnFilter;
    TDateTimeChangeEvent OnDateTimeChange;
    TEditChangeEvent OnEditChange;
    // The selection in the rich-text cell editor changed (the caret moved,
    // text was selected or typed over).
    TNotifyEvent OnRichEditSelectionChange;
    TCheckBoxClickEvent OnCheckBoxClick;
    TCheckBoxClickEvent OnCheckBoxChange;
    TRowUpdateEvent OnRowUpdate;
    TRowDisjunctSelectEvent OnRowDisjunctSelect;
    TRowDisjunctSelectedEvent OnRowDisjunctSelected;
    TGetEditMaskEvent OnGetEditMask;
    TUpdateColumnSizeEvent OnUpdateColumnSize;
    TGetFloatFormatEvent OnGetFloatFormat;
    TFilterSelectEvent OnFilterSelect;
    TGridNotifyEvent OnFilterDone;
    TCellsChangedEvent OnCellsChanged;
    TEllipsClickEvent OnEllipsClick;
    // The cell text as a date for the date picker, instead of the picker's
    // own reading of it.
    TCustomStrToDateEvent OnCustomStrToDate;
    TCellChangingEvent OnCellChanging;
    TLoadCellEvent OnLoadCell;
    TUnitChangedEvent OnUnitChanged;
    TCalcFooterEvent OnCalcFooter;
    TGridNotifyEvent OnGridResize;
    std::function<void(TObject *Sender, int ALeft, int ATop, int ARight, int ABottom)> OnSelectionChanged;
    TGridNotifyEvent OnEditingDone;

    // ---- grid files: binary cell stream, text grid file and text line stream,
    // delimited, fixed-width and column-aligned text, HTML and XML, column
    // layout. The formats live in grid_bin_stream, grid_text_file, grid_csv,
    // grid_html and grid_xml; these members walk the cells and place them.
    // Files are written whole (temporary file, then rename).
    // The states ExportNotification receives.
    enum TExportState { esExportStart, esExportNewRow, esExportDone, esExportSelRow, esExportFail, esExportNextRow };
    void SaveRectToBinStream(const TGridRect &Rect, TStream &Stream);
    void SaveToBinStream(TStream &Stream);
    void LoadAtPointFromBinStream(const TPoint &Point, TStream &Stream);
    void LoadFromBinStream(TStream &Stream);
    void SaveToBinFile(const QString &FileName);
    void LoadFromBinFile(const QString &FileName);
    void SaveToFile(const QString &FileName, bool Unicode = true);
    void LoadFromFile(const QString &FileName);
    void SaveToStream(TStream &Stream);
    void LoadFromStream(TStream &Stream);
    double CellToReal(int ACol, int ARow);
    void SaveToCSV(const QString &FileName, bool Unicode = true);
    void AppendToCSV(const QString &FileName, bool Unicode = true);
    void LoadFromCSV(const QString &FileName, int MaxRows = -1);
    void InsertFromCSV(const QString &FileName, int MaxRows = -1);
    void LoadFromCSVStream(TStream &AStream, int MaxRows = -1);
    void SaveToASCII(const QString &FileName, bool Unicode = true);
    void AppendToASCII(const QString &FileName, bool Unicode = true);
    void SaveToFixed(const QString &FileName, TIntList *Positions);
    void LoadFromFixed(const QString &FileName, TIntList *Positions, bool DoTrim = true, int MaxRows = -1);
    QString SaveToHTMLString(const QString &dir);
    void SaveToHTML(const QString &FileName, bool Show = false, bool Unicode = true);
    void AppendToHTML(const QString &FileName, bool Show = false, bool Unicode = true);
    void SaveToXML(const QString &FileName, const QString &ListDescr, const QString &RecordDescr,
                   const TStrings *FieldDescr, bool ExportEmptyCells = false);
    void LoadFromXML(const QString &FileName, bool LevelToRow = false, bool LoadFieldDescr = false);
    QString ColumnStatesToString();
    void StringToColumnStates(const QString &Value);
    void SaveColSizes();
    void LoadColSizes();
    void SaveVisualProps(const QString &FileName);
    void LoadVisualProps(const QString &FileName);
    void SavePrintSettings(const QString &Key, const QString &Section);
    void LoadPrintSettings(const QString &Key, const QString &Section);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar Value) { FDelimiter = Value; }
    bool AlwaysQuotes() const { return FAlwaysQuotes; }
    void SetAlwaysQuotes(bool Value) { FAlwaysQuotes = Value; }
    bool JavaCSV() const { return FJavaCSV; }
    void SetJavaCSV(bool Value) { FJavaCSV = Value; }
    bool QuoteEmptyCells() const { return FQuoteEmptyCells; }
    void SetQuoteEmptyCells(bool Value) { FQuoteEmptyCells = Value; }
    bool LoadFirstRow() const { return FLoadFirstRow; }
    void SetLoadFirstRow(bool Value) { FLoadFirstRow = Value; }
    bool OemConvert() const { return FOemConvert; }
    void SetOemConvert(bool Value) { FOemConvert = Value; }
    std::function<void(TObject *Sender, int Progress)> OnFileProgress;

private:
    void FileProgress(int &Last, int Value);
    void WriteCSV(const QString &FileName, bool Unicode, bool Append);
    void ParseCSVLines(QStringList Lines, int MaxRows, bool Insert);
    void WriteASCII(const QString &FileName, bool Unicode, bool Append);
    void WriteHTMLFile(const QString &FileName, bool Show, bool Unicode, bool Append);
    QChar FDelimiter{0};
    bool FAlwaysQuotes = false;
    bool FJavaCSV = false;
    bool FOemConvert = false;

public:
    // ---- end of grid files

    // ---- spreadsheet and document files: Office Open XML workbooks (.xlsx)
    // and documents (.docx), written and read without an office program. The
    // formats live in grid_xlsx, grid_docx and grid_zip; these members walk
    // and place the cells (loom_string_grid_office.cpp). A workbook is read
    // whole before the first cell changes, so a damaged file loads nothing.
    QStringList GetXLSSheets(const QString &FileName);
    void LoadFromXLS(const QString &Filename);
    void LoadFromXLSSheet(const QString &Filename, const QString &SheetName);
    // Without a running spreadsheet program there is no active workbook to
    // write into: the grid always goes into a new workbook's first sheet.
    void SaveToXLS(const QString &Filename, bool CreateNewSheet = true);
    void SaveToXLSSheet(const QString &Filename, const QString &SheetName);
    void SaveToDOC(const QString &Filename, bool CreateNewDocument = true);
    void AppendToDoc(const QString &Filename, const QString &Bookmark);
    // Access databases, read through Debian's mdbtools (files/grid_mdb,
    // loom_string_grid_mdb.cpp): the fields go into columns FixedCols on,
    // their names into row FixedRows - 1, the records from row FixedRows on.
    // A missing tool, a bad query or a damaged database raises EDatabaseError
    // with the tool's message; the records read before it stay in the grid.
    void LoadFromMDBTable(const QString &Filename, const QString &Table);
    void LoadFromMDBSQL(const QString &Filename, const QString &SQL);

private:
    void ReadXLS(const QString &Filename, const QString &SheetName);
    void WriteXLS(const QString &Filename, const QString &SheetName, bool CreateNewSheet);
    void WriteDOC(const QString &Filename, const QString &Bookmark, bool Append, bool CreateNewDocument);

public:
    // ---- end of spreadsheet and document files
    // painting hooks
    using TGetCellGradientEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, TColor &Color, TColor &ColorTo, TColor &ColorMirror,
                           TColor &ColorMirrorTo, TCellGradientDirection &GD)>;
    using TCustomCellDrawEvent = std::function<void(TObject *Sender, TCanvas *Canvas, int ACol, int ARow,
                                                    TGridDrawState AState, const TRect &ARect, bool Printing)>;
    TGetCellGradientEvent OnGetCellGradient;
    TCustomCellDrawEvent OnCustomCellBkgDraw;
    TCustomCellDrawEvent OnCustomCellDraw;
    // The row whose cells show the filter button, where the column has a
    // filter list (filter drop-down on, or OnGetColumnFilter gives items).
    int FilterDropDownRow() const { return FFilterDropDownRow; }
    void SetFilterDropDownRow(int Value);
    // Whether the column has a filter list, without touching the list the
    // drop-down shows.
    bool ColumnHasFilterList(int ACol);

private:
    int FFilterDropDownRow = 0;
    void PaintFilterGlyph(TCanvas &C, int RCol, const TRect &R);

public:

    // ======== virtual slots of the string grid ========
    // Store slots of the base grid.
    bool IsFixed(int ACol, int ARow) override;
    // Fixed by the fixed-cell query alone (fixed rows and columns, OnIsFixedCell),
    // without the footer rows and right fixed columns: the look a cell is painted in.
    bool IsFixedByQuery(int ACol, int ARow);
    int NodeIndentOfRow(int ARow) override;
    bool GridHasNodes() override;
    void PaintCellInner(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    void LastRowWritten() override;
    void DisplayTextHook(int ACol, int ARow, QString &Value) const override;
    // No display hook changes a text: every cell shows the stored text of
    // its merged area's base cell (its own outside merged areas), which a
    // scan over many cells may then read in place (CellView).
    bool DisplayTextsStored() const;
    void QueryNewCellProperties(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA, TVAlignment &VA,
                                bool &WW, TCellGradientDirection &GD) override;
    // Whether a new record in column ACol starts with the same values on
    // every body row (between fixed rows and footers) whose text does not
    // begin with '=': no handler and no per-row setting takes part.
    virtual bool NewCellsStartAlike(int ACol);
    void CellTextStored(int ACol, int ARow) override;
    bool HasCellBorderHandler() override;
    bool VCLStylesInUse() override;
    void GetVisualProperties(int ACol, int ARow, TGridDrawState &AState, bool Print, bool Select, bool Remap,
                             TBrush *ABrush, TColor &AColorTo, TColor &AMirrorColor, TColor &AMirrorColorTo,
                             TFont *AFont, TAlignment &HA, TVAlignment &VA, bool &WW,
                             TCellGradientDirection &GD) override;
    void ChangeScale(int M, int D) override;

    // The grid's own slots, in order.
    virtual void DoCalcFooter(int ACol);
    virtual void DoClickSort(int ACol);
    virtual void F2Pressed();
    virtual void StoreEditorText(int ACol, int ARow, const QString &Value);
    virtual void AdjustKeySelection(TGridRect &Selection);
    virtual void StoreCellValue(int ACol, int ARow, const QString &Value);
    virtual QString CurrentCell();
    virtual void SetCurrentCell(const QString &Value);
    virtual QString GetCurrentCellText();
    virtual void SetCurrentCellText(const QString &Value);
    virtual void RestoreCellCache();
    virtual void ToggleCellCheck(int ACol, int ARow, bool FromClick);
    virtual void ToggleRadioButton(int ACol, int ARow, bool FromClick);
    virtual QString GetFormattedCell(int ACol, int ARow);
    // The formatted text as the cell shows it (painted, measured, printed):
    // a cell in the wide form shows the characters it holds.
    QString ShownCellText(int ACol, int ARow);
    virtual QString GetFloatFormat(int ACol);
    // The cell's float in a format; Text when the cell holds no readable float.
    QString FormattedFloat(const QString &Fmt, int ACol, int ARow, const QString &Text);
    virtual TCellType GetCellType(int ACol, int ARow);
    virtual TCellGraphic *GetCellGraphic(int ACol, int ARow);
    virtual TPoint GetCellGraphicSize(int ACol, int ARow);
    virtual TPoint CalcCellGraphicSize(int ACol, int ARow, int ExtraHeight);
    virtual TPoint GetCellGraphicArea(int ACol, int ARow, double Scale, int AvailWidth, int AvailHeight);
    // ---- the cell painter
    virtual void PaintCellContent(TCanvas *ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState);
    virtual TCellGraphic *GetCellGraphicLayout(int ACol, int ARow, TCellVAlign &VAlign, TCellHAlign &HAlign,
                                               bool &DrawText, int &Height, int &Width);
    virtual void PaintCheckBox(TCanvas *ACanvas, TRect ARect, bool Checked, TCheckBoxState State, bool TriState,
                               TGridControlStyle Style, bool Grayed, bool Enabled);
    virtual void PaintRadioGroup(TCanvas *ACanvas, TRect ARect, bool Upward, double Scale, TGridControlStyle Style,
                                 int ARow, int ACol, bool Selected, const TStrings *Items, bool Disabled,
                                 bool Horizontal, int Index, int Count);
    virtual void PaintSortGlyph(TCanvas *ACanvas, int ACol, int Y, int X);
    virtual void DoPrintGetPageNum(int PageNum, int PageColNum, QString &PageNumString);
    virtual void QueryEditorProp(int ACol, int ARow, TEditLink *AEditLink);
    // ACol is the REAL column for every path that toggles a box: a mouse
    // click maps its display column through RealColIndex before calling, as
    // the Space key does, so handlers see one kind of index.
    virtual void NotifyCheckBoxClick(int ACol, int ARow, bool State);
    virtual void DoFixedEdit(int ACol, int ARow, bool &Allow);
    virtual void DoSelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
    virtual void InplaceEditKeyUp(const QString &Text, int CaretPos);
    virtual void DoInsertRow(int ARow);
    virtual void DoRemoveRow(int ARow);
    virtual void DoFilterDone();
    virtual void ClampColSize(int ACol, int &AWidth);
    virtual void ClampAutoColSize(int ACol, int &AWidth);
    virtual void ColumnHeadersChanged();
    virtual QString DoEllipsClick(const QString &Text);
    virtual bool RowPassesFilter(int ARow);
    virtual void BeforePaste();
    virtual void AfterPaste();
    virtual void SetRangeModified(const TGridRect &R);
    virtual QString GetCellValue(int ACol, int ARow);
    virtual QString GetSaveCellText(int ACol, int ARow);
    virtual void LoadCellText(int ACol, int ARow, const QString &Value);
    // ---- quick cell reads and writes of the file formats ------------------------------------
    // Whether GetSaveCellText gives the cells of real column ACol that have
    // no cell properties, hold no "<" and no rich text exactly their stored text: no
    // display or save hook, no number format applies. A grid overriding
    // GetSaveCellText, GetFormattedCell or Cells overrides this too.
    virtual bool SavesStoredText(int ACol);
    // GetSaveCellText of a cell of the stored row Row: read in place when
    // Stored (SavesStoredText of its column) allows, else made in Scratch.
    QStringView SaveCellView(int ACol, int ARow, const TGridCellStore::RowTexts &Row, bool Stored, QString &Scratch)
    {
        if (Stored && !Row.HasObjects()) {
            const QStringView text = Row.Text(ACol);
            // Rich text is saved plain or on one line, never as stored.
            if (!text.contains(u'<') && !text.startsWith(u"{\\"))
                return text;
        }
        Scratch = GetSaveCellText(ACol, ARow);
        return Scratch;
    }
    // Whether LoadCellText stores a text as it comes (no load hook). A grid
    // overriding LoadCellText overrides this too.
    virtual bool LoadsTextAsRead();
    // LoadCellText for one cell of a block: with AsRead (LoadsTextAsRead)
    // the text is stored without a repaint, and the loader repaints the
    // grid once at the end; otherwise through LoadCellText.
    void LoadCellView(int ACol, int ARow, QStringView Value, bool AsRead)
    {
        if (AsRead)
            StoreCellQuiet(ACol, ARow, Value);
        else
            LoadCellText(ACol, ARow, Value.toString());
    }
    virtual void RecalcFooter();
    virtual void BeginCellEdit();
    virtual void DoCanEditCell(int ACol, int ARow, bool &CanEdit);
    virtual void DoSearchFooterAction(const QString &Value, int ACol, int ARow, TSearchAction Action);
    virtual void DoButtonClick(int ACol, int ARow);
    virtual void DoExpandClick(int ACol, int ARow, bool Expanded);
    virtual void DoComboCloseUp(int ACol, int ARow);
    virtual void DoComboDropDown(int ACol, int ARow);
    virtual void DoGetCellCursor(int ACol, int ARow, int X, int Y);
    virtual void CellsChanged(const TGridRect &R);
    virtual void CellsLoaded();
    virtual void DoGridHint(int ACol, int ARow, QString &Hint, QString &WideHint);
    virtual void DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont);
    virtual void DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont);
    virtual void DoGetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders);
    virtual void DoGetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders);
    virtual void DoGetAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign);
    virtual void DoGetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix);
    virtual void DoGetEditorType(int ACol, int ARow, TEditorType &AEditor);
    virtual void GetColumnEditorType(int ACol, int ARow, TEditorType &AEditor);
    virtual bool HasNoEditor(int ACol, int ARow);
    virtual void IsFixedCell(int ACol, int ARow, bool &IsFixed);
    virtual void CanEditCellQuery(int ACol, int ARow, bool &CanEdit);
    virtual void DoIsPasswordCell(int ACol, int ARow, bool &IsPassword);
    virtual void DoGetWordWrap(int ACol, int ARow, bool &WordWrap);
    virtual bool HasComboBox(int ACol, int ARow);
    virtual bool HasSpinEdit(int ACol, int ARow);
    virtual void GetCheckTrue(int ACol, int ARow, QString &Value);
    virtual void GetCheckFalse(int ACol, int ARow, QString &Value);
    virtual bool BuildFilterList(int ACol);
    virtual TGridRect UsedCells();
    virtual void ClearAndRemoveRows(int ARow, int Count);
    virtual bool DoCanAddRow();
    virtual bool DoCanInsertRow(int ARow);
    virtual void WheelHook(int WheelDelta);
    virtual void GrowRowCount();
    virtual void SpareHook1();
    virtual void SpareHook2(bool IsFormula);
    virtual void SpareHook3();
    virtual void MouseActionsChanged();
    virtual bool InDesignMode();
    virtual void SettingsChanged();
    virtual void DisableEditing();
    virtual void InplaceEditKeyDown(WORD &Key, TShiftState Shift);
    virtual void InplaceEditWMKeyDown(WORD &Key, TShiftState Shift);
    virtual void NavigationChanged();
    virtual void HomeRow();
    virtual bool AllowFmtClipboard();
    virtual void FilterSelect(int ItemIndex);
    virtual void FilterCheckSelect(int ItemIndex);
    virtual void PaintDesignHelper();
    virtual void DesignHelperClick();
    virtual void NotifyCheckBoxChange(int ACol, int ARow, bool State);
    // A press on a rating cell asks here (OnRatingChange, which may change
    // the rate or refuse); true lets NewRate into the cell.
    virtual bool QueryRatingChange(int ACol, int ARow, double &NewRate);
    // The colour and image pickers of a cell report their choice here
    // (OnColorSelect, OnImageSelect) before the cell takes it.
    virtual void NotifyColorSelect(int ACol, int ARow, TColor AColor, const QString &AValue);
    virtual void NotifyImageSelect(int ACol, int ARow, int AIndex);
    // The inplace date editors report here, for the current cell: a picker's
    // new date and time (OnDateTimeChange), a date or time picker's new value
    // as its text (OnEditChange), and its calendar closing up
    // (OnDatePickerCloseUp; with MouseActions' DirectDateClose the edit ends
    // with it) and dropping down (OnDatePickerDropDown).
    void DateTimePickerChanged(double ADateTime);
    void DatePickerChanged(const QString &Value);
    void DatePickerCloseUp();
    void DatePickerDropDown();
    virtual bool DoCellChanging(int OldRow, int OldCol, int NewRow, int NewCol);
    virtual void DoScrollCell(int ACol, int ARow, int ScrollPosition, int ScrollMin, int ScrollMax);
    virtual bool DoCanShowFixedDropDown(int ACol, int ARow);
    virtual void DoStartBlockFocus(int ACol, int ARow);
    virtual void DoEndBlockFocus(int ACol, int ARow);
    virtual TImageList *GetCellImageList(int ACol, int ARow);
    virtual void ExportNotification(int AState, int ARow);
    virtual void ImportNotification(int AState, int ARow);
    virtual void AssignCells(const TPersistent *Source);
    virtual int GetVersionNr();
    virtual QString GetVersionString();
    virtual bool ValidateCell(const QString &NewValue);
    // Validates the characters of a cell in the wide form: OnCellValidateWide
    // hears them (OnCellValidate never does); the cell takes them encoded.
    virtual bool ValidateCellWide(const QString &NewValue);
    virtual void RemoveRowsEx(int RowIndex, int RCount);
    virtual void RemoveRows(int RowIndex, int RCount);
    virtual void InsertRows(int RowIndex, int RCount, bool UpdateCellControls = true);
    virtual void RemoveCols(int ColIndex, int CCount);
    virtual void InsertCols(int ColIndex, int CCount);
    virtual void SubGroup(int ColIndex);
    virtual void SubUnGroup(int ColIndex);
    virtual void Group(int ColIndex);
    virtual void UnGroup();
    virtual void SortSwapRows(int ARow1, int ARow2);
    virtual void ClearRect(int ACol1, int ARow1, int ACol2, int ARow2);
    virtual void TrimRect(int ACol1, int ARow1, int ACol2, int ARow2);
    virtual void SaveColPositions();
    virtual void LoadColPositions();
    virtual void DoSetStyle(TLoomStyle AStyle);
    virtual void QSort();
    virtual void QSortIndexed();
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    virtual void QUnSort();
    virtual void CalcFooter(int ACol);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;
    void Resize() override;
    // ScrollBarAlways keeps its bars shown when all cells fit.
    bool ScrollBarKept(int Bar) const override;
    void Paint() override;
    void CalcSizingState(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs,
                         TGridDrawInfo &FixedInfo) override;
    TInplaceEdit *CreateEditor() override;
    bool CanEditShow() override;
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void LayoutDirectionChanged() override;
    QString GetEditMask(int ACol, int ARow) override;
    int GetEditLimit() override;
    void ColWidthsChanged() override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    // The store is indexed by real column: a display column maps to its real
    // one, a hidden real column shows nowhere.
    int StoreCol(int ACol) const override { return RealColIndex(ACol); }
    bool WritesWideForm(int ACol, int ARow, const QString &Text) const override;
    int ShownCol(int AStoreCol) const override
    {
        return IsHiddenColumn(AStoreCol) ? -1 : DisplColIndex(AStoreCol);
    }

    // The platform grid's column count, for the row copies that must cover
    // every real column for a moment (no footer, scroll-bar or item upkeep).
    void SetPlatformColCount(int Value) { TBaseGrid::SetColCount(Value); }
    void SetPlatformRowCount(int Value) { TBaseGrid::SetRowCount(Value); }
    bool Loading() const { return HasState(csLoading); }
    bool Designing() const { return HasState(csDesigning); }
    int FixedRowsMin() const { return FFixedRowsMin; }
    int FixedColsMin() const { return FFixedColsMin; }
    void ColumnHeadersListChanged();

    // One row of every real column into a list (texts with their objects), and back.
    std::unique_ptr<TStringList> CopyRow(int ADisplRow) const;
    // A row's cells kept in a hidden row's entry as a list, in their forms.
    void KeepRowAsList(TGridItem &Entry, int ADisplRow) const;
    // The cells of a hidden row's entry kept as a list, in their forms.
    void PasteRow(int ADisplRow, const TGridItem &Entry);
    // HideRowList for the rows marked in Listed (one flag per row, ListedCount
    // of them set): the level's rows leave as one block.
    void HideListedRows(std::vector<char> &Listed, int ListedCount);
    // A row leaving for the hidden-row store goes there as its store record
    // (every real column, objects and cell properties with it; the row is
    // left empty), and comes back from it the same way.
    void KeepHiddenRow(TGridItem &Entry, int ADisplRow);
    void RestoreHiddenRow(int ADisplRow, TGridItem &Entry);
    void MoveRowData(int FromRow, int ToRow);
    void ClearRowData(int ARow);

private:
    void OwnerFormResize(TObject *Sender);
    void ApplyRowColorReset(int r, bool brushTo);
    void GrowRowList(TIntList &list, int ARow);
    bool UsesDisjunctRows() const;
    void FreeHiddenRowStore();
    void FreeAllOwnedCellProperties();
    void PropagateWidthsAfterHide(int d);
    void SyncRow(int Value);
    // OnRowUpdate for a current row other than the one last reported.
    void ReportRowUpdate(int ARow);
    TGridRect FullNormalSelection(int Top, int Bottom) const;

    template <class T>
    void SetPaintValue(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Invalidate();
    }
    // Painter steps (loom_string_grid_paint.cpp, loom_string_grid_text_paint.cpp,
    // cell_graphic_paint.cpp).
    struct TCellPaint;
    void PaintFixedLook(TCanvas &C, TCellPaint &P);
    void PaintFixedEdges(TCanvas &C, TCellPaint &P);
    void PaintTreeLines(TCanvas &C, TCellPaint &P);
    void PaintCellText(TCanvas &C, TCellPaint &P);
    void PaintCellBorders(TCanvas &C, int RCol, int ARow, TRect ARect);
    void PaintCellBackgroundGradient(TCanvas &C, const TRect &R);
    void PaintCellBackgroundBitmap(TCanvas &C, TCellPaint &P, const TRect &R);
    void PaintCellGraphic(TCanvas &C, TCellPaint &P, TRect &R);
    void PaintNode(TCanvas &C, TCellPaint &P, TRect R);
    void PaintCellButton(TCanvas &C, TCellPaint &P, TRect &R);
    bool IsSortHeaderCell(int ACol, int RCol, int ARow);

    // owned objects, in creation order
    std::unique_ptr<TFont> cf;
    std::unique_ptr<TFocusHelper> FFocusHelper;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TFloatingFooter> FFloatingFooter;
    std::unique_ptr<TPrintSettings> FPrintSettings;
    std::unique_ptr<THTMLSettings> FHTMLSettings;
    std::unique_ptr<TSortSettings> FSortSettings;
    std::unique_ptr<TDragDropSettings> FDragDropSettings;
    std::unique_ptr<TDragScrollOptions> FDragScrollOptions;
    std::unique_ptr<TControlLook> FControlLook;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TColumnSize> FColumnSize;
    std::unique_ptr<TCellNode> FCellNode;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping;
    std::unique_ptr<TMouseActions> FMouseActions;
    std::unique_ptr<TGrouping> FGrouping;
    std::unique_ptr<TStringList> FColumnHeaders;
    std::unique_ptr<TIntList> FOrigColSizes;
    TFont FFixedFont;
    TFont FActiveCellFont;
    std::unique_ptr<TStringList> FRowHeaders;
    std::unique_ptr<TStringList> Sortlist;
    std::unique_ptr<TStringList> FLookupItems;
    std::unique_ptr<TIntList> FRowSelect;
    std::unique_ptr<TIntList> FColSelect;
    std::unique_ptr<TSortIndexList> FSortIndexes;
    std::unique_ptr<TIntList> FSortRowXRef;
    std::unique_ptr<TIntList> FUnSortRowXRef;
    std::unique_ptr<TIntList> FMergedColumns;
    std::unique_ptr<TIntList> FSelectedCells;
    std::unique_ptr<TIntList> FSelectedRows;
    std::unique_ptr<TIntList> FModifiedRows;
    std::unique_ptr<TIntList> FEnabledRows;
    std::unique_ptr<TBitmap> FRowIndicator;
    std::unique_ptr<TBackGround> FBackGround;
    std::unique_ptr<TControlList> FControlList;
    std::unique_ptr<TGridProgressAppearance> FProgressAppearance;
    std::unique_ptr<TSyncGrid> FSyncGrid;
    // The hidden-row store: one entry per hidden row, in the order the rows
    // were hidden. A filter level (HideRowList) hides its rows as one block
    // instead (FHiddenLevels, newest last, always after every entry); the
    // blocks become entries as soon as anything but the filter levels' own
    // hiding and showing uses the store (HiddenEntries), so the entries read
    // as if the blocks had never been.
    struct THiddenLevel
    {
        int Level = 0;
        int Width = 0; // the row width kept (every real column)
        int Span = 0;  // the row count when the rows were hidden
        // The rows; a row's place when hidden (Rows.Place) is its index.
        TGridCellStore::TRowBlock Rows;
        // The rows' heights; empty when every row had Height.
        std::vector<int> Heights;
        int Height = 0;
        int HeightAt(int k) const { return Heights.empty() ? Height : Heights[std::size_t(k)]; }
    };
    mutable TCollection FHiddenEntries;
    mutable std::vector<THiddenLevel> FHiddenLevels;
    mutable int FLevelRows = 0;
    TCollection &HiddenEntries() const
    {
        if (!FHiddenLevels.empty())
            EntriesFromLevels();
        return FHiddenEntries;
    }
    void EntriesFromLevels() const;
    template <class F>
    void ForEachHiddenIdx(F visit) const
    {
        for (int i = 0; i < FHiddenEntries.Count(); ++i)
            visit(GridItemAt(FHiddenEntries, i)->Idx());
        for (const THiddenLevel &l : FHiddenLevels)
            for (int k = 0; k < l.Rows.Count(); ++k)
                visit(l.Rows.Place(k));
    }
    std::unique_ptr<TFilter> FFilter;
    std::unique_ptr<TBalloonSettings> FBalloonSettings;
    std::unique_ptr<TShowModified> FShowModified;
    std::vector<TObject *> FNotifierList;
    std::unique_ptr<TIntList> FColumnOrder;
    std::unique_ptr<TCellGraphic> FCellGraphic;
    std::unique_ptr<TIntList> FIgnoreColumns;
    std::unique_ptr<TFilterDropDown> FFilterDropDown;
    std::unique_ptr<TStringList> FFilterList;

    // run-time windows and editors, made by the editor and painter code
    TGridFocusWindow *FFocusWindow = nullptr;
    TArrowWindow *ArwU = nullptr, *ArwD = nullptr, *ArwL = nullptr, *ArwR = nullptr;
    TGridTransEdit *EditTrans = nullptr;
    TGridTransCombo *ComboTrans = nullptr;
    THeaderDragButton *MoveButton = nullptr;
    TFooterPanel *FFooterPanel = nullptr;
    TSearchPanel *FSearchPanel = nullptr;

    // references to other components
    TLoomStringGridCheck *FCellChecker = nullptr;
    TImageListLink FGridImages; // not owned: nil once the list is freed
    TEditLink *FEditLink = nullptr;

    // hidden columns and rows; columns past the first HideableColumns cannot hide
    static constexpr int HideableColumns = 512;
    std::array<bool, 513> FVisibleCol;
    std::array<std::int16_t, 513> FAllColWidths{};
    int FNumHidden = 0;
    int FFilterLevel = 0;
    TGridRect FOldSelection;
    bool FSelHidden = false;
    int FLastReportedRow = -1;

    // dimensions
    bool FFixedRowAlways = false;
    bool FFixedColAlways = false;
    int FFixedRowsMin = 0;
    int FFixedColsMin = 0;
    int FMaxRowCount = 0;
    int FMaxColCount = 0;
    int FFixedFooters = 0;
    int FFixedRightCols = 0;
    TAlignment FDefaultAlignment = taLeftJustify;
    int FFixedRowHeight = 22;
    bool FWordWrapEx = true;

    // defaults
    QString FFloatFormat = QStringLiteral("%.2f");
    QString FCheckTrue = QStringLiteral("Y");
    QString FCheckFalse = QStringLiteral("N");
    QChar FPasswordChar = u'*';
    QString FXMLEncoding = QStringLiteral("ISO-8859-1");
    QString FFilterDropDownClear = QStringLiteral("(All)");
    TGridLook FLook = glXP;
    TColor FSelectionColor = 0xEACAB6;
    TColor FSelectionColorTo = clNone;
    TColor FSelectionMirrorColor = clNone;
    TColor FSelectionMirrorColorTo = clNone;
    TColor FSelectionTextColor = 0;
    int FSelectionColorMixerFactor = 50;
    TColor FActiveCellColor = 0x808080;
    TColor FActiveCellColorTo = clNone;
    bool FActiveCellShow = false;
    TColor FDisabledFontColor = 0xC0C0C0;
    TColor FHintColor = clInfoBk;
    TColor FHighlightColor = clHighlight;
    TColor FHighLightTextColor = clHighlightText;
    TColor FURLColor = 0xFF0000;
    TColor FLoomGradFrom = 0xFFFFFF;
    TColor FLoomGradTo = 0;
    TColor FLoomGradMirrorFrom = clNone;
    TColor FLoomGradMirrorTo = clNone;
    TColor FBorderColor = 0xB99D7F;
    TColorTones FTones;
    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 0;
    bool FIsFlat = false;
    TEditorType FDefaultEditor = edNormal;
    int FMaxComboLength = 0;
    TVAlignment FVAlignment = vtaTop;
    TInvalidEntryIcon FInvalidEntryIcon = ieWarning;
    TOfficeTheme FOldOfficeTheme = otUnknown;
    THoverFixedCells FHoverFixedCells = hfNone;
    int FHoverFixedX = -1;
    int FHoverFixedY = -1;
    THintShowLargeTextPos FHintShowLargeTextPos = hpCell;
    TFilterDropDownColumns FFilterDropDownColumns = fdNormal;
    int FFilterCol = -1;
    bool FFilterIncremental = false;
    bool FFilterDropDownAuto = false;
    bool FFilterActive = false;
    TMouseSelectMode FMouseSelectMode = msNormal;
    int FMouseSelectStart = -1;
    TPoint FXYOffset{2, 2};
    TPoint FPushedCellButton{-1, -1};
    TPoint FClipTopLeft{-1, -1};
    TPoint FLastHintPos{-1, -1};
    int FLastTabCol = -1, FLastTabRow = -1, FHoverlink = -1, FOleDragCol = -1, FLastDesignChoice = -1;
    int FGroupColumn = -1, FOldSize = -1, FOldRowSel = -1, FComboIdx = -1, Colclicked = -1, Rowclicked = -1;
    int FPrintPageFrom = 1, FPrintPageTo = 1, FPrintPageNum = 0;
    int FMinRowHeight = 0, FMaxRowHeight = 0, FMinColWidth = 0, FMaxColWidth = 0;
    int FUpdateCount = 0;
    int FNumCellControls = 0;
    int FZoomFactor = 0, FPaintCount = 0, SearchTics = 0;
    bool FShowColNrs = true, FFitCellsInGrid = true, FFilterNormalCellsOnly = true, FLastValidation = true;
    bool FAutoFilterUpdate = true, FUseInternalHintClass = true, FShowDesignHelper = true, FEnhRowColMove = true;
    bool FUseDisabledFont = true, FEnableWheel = true, FIntelliZoom = true, FLoadFirstRow = true;
    bool FShowSelection = true, FQuoteEmptyCells = true, FEnableHTML = true, FShowNullDates = true;
    bool FSaveFixedCells = true, FSaveVirtCells = true, FSaveWithHTML = true, ColchgFlg = true;
    bool FSaveWithRTF = false;
    bool FLoaded = false, FEditDisable = false, FEditChange = false, FSelChange = false;
    bool FSaveHiddenCells = false, FClearTextOnly = false, FUseVCLStyles = false;
    bool FIntegralHeight = false, FURLShowInText = false, FUseHTMLHints = false, FSizeWithForm = false;
    bool FAutoSize = false, FUseEnabledRows = false, FIsWinXP = true, FIsWin7 = true, FIsComCtl6 = true;
    bool FIsWinVista = true;
    TScrollBarAlways FScrollBarAlways = saNone;
    int FMaxEditLength = 0;
    QString FEditMask;
    TEditorType FCurrentEditor = edNormal;
    int FOldLeftCol = 0, FOldTopRow = 0;
    std::array<int, 512> FPrintColWidth{};
    std::array<int, 512> FPrintColOffset{};
    UINT_PTR FGridTimerID = 0;
    bool FSelectionColorMixer = false, FSelectionRectangle = false, FSelectionResizer = false;
    TColor FSelectionRectangleColor = clBlack;
    bool FURLShow = false, FURLFull = false, FURLUnderlineOnHover = false, FHideFocusRect = false;
    bool FMultilineCells = false, FEnhTextSize = false, FXYOffsetTopLeftOnly = false, FNoImageAndText = false;
    bool FNoRTLOrientation = false;
    bool FMouseDownMove = false, FEnableBlink = false, FBlinkOn = false, FHovering = false;
    std::array<TColor, 5> FLoomGradHover{0x808080, 0xFFFFFF, clNone, clNone, 0xC0C0C0};
    std::array<TColor, 5> FLoomGradDown{0x808080, 0xC0C0C0, clNone, clNone, 0x808080};
    TLoomStyle FComponentStyle = tsCustom;
    int FSizeLinePos = -1;
    bool FSizeLineVert = true;
    int FTimerTicks = 0;
    TScrollControl *FScrollVert = nullptr;
    TScrollControl *FScrollHorz = nullptr;
    int FVAlignFlag = 0;
    int FPaintTextWidth = 0;
    TColor FUnselBrush = clNone, FUnselFont = clNone;
    TCursor FOldCursor = crDefault;

    // owner-form resize chain
    TNotifyEvent FOnResize;
    bool ResizeAssigned = false;
    TCustomForm *FResizeForm = nullptr;
    int PrevSizeX = 0, PrevSizeY = 0;

    // ======== row and column operations, calculations, change notification, selection ========
    // (loom_string_grid_ops.cpp, loom_string_grid_calc.cpp, loom_string_grid_select.cpp)
    // Index rule: the structural operations clip their spans to the grid (an
    // empty span after clipping does nothing); an insertion that would pass
    // the row or column limit, and a lookup of a single row or column outside
    // the grid, raise ELoomGridError.
public:
    void AddRow();
    void AddColumn();
    // Deletes display rows through the store's row moves, keeping heights,
    // hidden-row indexes, per-row lists and cell controls in step.
    virtual void RemoveRowsInternal(int RowIndex, int RCount);
    void ClearRows(int RowIndex, int RCount);
    void ClearCols(int ColIndex, int CCount);
    void ClearNormalRows(int RowIndex, int RCount);
    void ClearNormalCols(int ColIndex, int CCount);
    void ClearNormalCells();
    void Clear();
    void ClearAll();
    void ClearSelection();
    void TrimColumn(int ACol);
    void TrimRow(int ARow);
    void TrimAll();
    void ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor);
    void RemoveDuplicates(int ACol, bool CaseFlag);
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    void RemoveSelectedCols();
    void RemoveUnSelectedCols();
    void HideSelectedRows();
    void HideUnSelectedRows();
    void MergeColumnCells(int ColIndex, bool MainMerge);
    void SplitAllColumnCells();
    void MergeListedColumns();
    void MergeRowCells(int RowIndex, bool MainMerge);
    void SplitColumnCells(int ColIndex);
    void SplitRowCells(int RowIndex);
    void SplitAllCells();
    void MergeCols(int ColIndex1, int ColIndex2, const QString &Separator);
    void SwapColumns(int ACol1, int ACol2);
    void SwapRows(int ARow1, int ARow2);
    int ColumnAtPosition(int APos);
    int ColumnByHeader(const QString &AValue) const;
    bool ExcelClipboardFormat() const { return FExcelClipboardFormat; }
    void SetExcelClipboardFormat(bool Value) { FExcelClipboardFormat = Value; }
    bool IsCell(const QString &SubStr, int &ACol, int &ARow) const;
    // Whether the cell (real column; its merged area's base cell) holds its
    // text in the wide form: set so through the wide-text accessors or a
    // wide validation, and until its text is set otherwise. A text that
    // merely reads like an encoding (typed, pasted, set through Cells, read
    // from a file) is plain.
    bool IsWideCell(int ACol, int ARow) const;
    void SelectCells(int FromCol, int FromRow, int ToCol, int ToRow);
    QString SelectedText();

    // calculations and sizing
    double ColumnSum(int ACol, int FromRow, int ToRow);
    double ColumnAvg(int ACol, int FromRow, int ToRow);
    double ColumnMin(int ACol, int FromRow, int ToRow);
    double ColumnMax(int ACol, int FromRow, int ToRow);
    double ColumnStdDev(int ACol, int FromRow, int ToRow);
    double ColumnDistinct(int ACol, int FromRow, int ToRow);
    double ColumnCustomCalc(int ACol, int FromRow, int ToRow);
    double GroupCustomCalc(int ACol, int FromRow, int ToRow);
    double RowSum(int ARow, int FromCol, int ToCol);
    double RowAvg(int ARow, int FromCol, int ToCol);
    double RowMin(int ARow, int FromCol, int ToCol);
    double RowMax(int ARow, int FromCol, int ToCol);
    void AutoNumberCol(int ACol);
    void AutoNumberRow(int ARow);
    void AutoSizeRow(int ARow, int Extra = 0);
    void AutoSizeRows(bool DoFixedRows, int Extra);
    void AutoFitColumns(bool DoFixedCells);
    // Widens each column (from nothing, or from its width with SizeGrowOnly)
    // and heightens each row to the largest cell text plus graphic, extra
    // and text margin; rows never shrink.
    void AutoSizeCells(bool DoFixedCells, int ExtraX, int ExtraY);
    void SizeToCols();
    void SizeToRows();
    void SizeToCells();
    void SetRowHeightForLines(int ARow, int Lines, int Extra);
    int AutoNumberStart() const { return FAutoNumberStart; }
    void SetAutoNumberStart(int Value) { FAutoNumberStart = Value; }
    int AutoNumberOffset() const { return FAutoNumberOffset; }
    void SetAutoNumberOffset(int Value) { FAutoNumberOffset = Value; }
    TSortDirection AutoNumberDirection() const { return FAutoNumberDirection; }
    void SetAutoNumberDirection(TSortDirection Value) { FAutoNumberDirection = Value; }
    bool SizeGrowOnly() const { return FSizeGrowOnly; }
    void SetSizeGrowOnly(bool Value) { FSizeGrowOnly = Value; }
    int MinColWidth() const { return FMinColWidth; }
    void SetMinColWidth(int Value) { FMinColWidth = Value; }
    int MaxColWidth() const { return FMaxColWidth; }
    void SetMaxColWidth(int Value) { FMaxColWidth = Value; }
    int MinRowHeight() const { return FMinRowHeight; }
    void SetMinRowHeight(int Value) { FMinRowHeight = Value; }
    int MaxRowHeight() const { return FMaxRowHeight; }
    void SetMaxRowHeight(int Value) { FMaxRowHeight = Value; }
    TIntList *IgnoreColumns() const { return FIgnoreColumns.get(); }
    bool IsIgnoredColumn(int ACol) const;
    TColumnCalcEvent OnColumnCalc;
    TColumnCalcEvent OnGroupCalc;

    // change notification, floating footer and save range
    void RegisterNotifier(TGridChangeNotifier *ANotifier);
    void UnRegisterNotifier(TGridChangeNotifier *ANotifier);
    int NotifierCount() const { return int(FNotifierList.size()); }
    TColumnCalcType GetColumnCalc(int ACol) const;
    void SetColumnCalc(int ACol, TColumnCalcType Value);
    void RecalcFooter(int ACol);
    // The footer's Visible and FooterStyle settings changed.
    void FloatingFooterChanged();
    bool SaveFixedCols() const { return FSaveFixedCols; }
    void SetSaveFixedCols(bool Value) { FSaveFixedCols = Value; }
    bool SaveFixedRows() const { return FSaveFixedRows; }
    void SetSaveFixedRows(bool Value) { FSaveFixedRows = Value; }
    // ClearTextOnly: clearing keeps the cells' properties. SaveHiddenCells:
    // the columns given to clearing are display columns, mapped to the real ones.
    bool ClearTextOnly() const { return FClearTextOnly; }
    void SetClearTextOnly(bool Value) { FClearTextOnly = Value; }
    bool SaveHiddenCells() const { return FSaveHiddenCells; }
    void SetSaveHiddenCells(bool Value) { FSaveHiddenCells = Value; }
    bool SaveFixedCells() const { return FSaveFixedCells; }
    void SetSaveFixedCells(bool Value) { FSaveFixedCells = Value; }
    bool SaveWithHTML() const { return FSaveWithHTML; }
    void SetSaveWithHTML(bool Value) { FSaveWithHTML = Value; }
    bool SaveWithRTF() const { return FSaveWithRTF; }
    void SetSaveWithRTF(bool Value) { FSaveWithRTF = Value; }
    bool SaveVirtCells() const { return FSaveVirtCells; }
    void SetSaveVirtCells(bool Value) { FSaveVirtCells = Value; }
    int SaveStartCol() const;
    int SaveStartRow() const;
    int SaveEndCol() const;
    int SaveEndRow() const;
    int SaveColCount() const;
    int SaveRowCount() const;
    TAutoDeleteRowEvent OnAutoDeleteRow;
    TClickSortEvent OnClickSort;
    TCanAddRowEvent OnCanAddRow;
    TCanInsertRowEvent OnCanInsertRow;
    TRowChangingEvent OnRowChanging;
    TColChangingEvent OnColChanging;
    TCanShowFixedDropDownEvent OnCanShowFixedDropDown;
    TGridNotifyEvent OnStartBlockFocus;
    TGridNotifyEvent OnEndBlockFocus;
    TLoadCellEvent OnSaveCell;

    // selection API
    int SelectedCellsCount();
    TGridCoord GetSelectedCell(int Index) const;
    bool GetSelectedCells(int ACol, int ARow);
    void SetSelectedCells(int ACol, int ARow, bool Value);
    void ClearSelectedCells();
    void ClearModifiedRows();
    int SelectedColCount();
    int SelectedRowCount();
    int GetSelectedRow(int Index);
    void Select();
    TStrings *GetHiddenRowStrings(int Index) const;
    bool HasCellBorderEvent() const { return bool(OnGetCellBorder); }

private:
    // The one place rows leave the grid: store rows, heights, per-row lists,
    // hidden-row indexes (when ShiftHidden), cell controls, FMaxRowCount.
    void DeleteGridRows(int RowIndex, int RCount, bool ShiftHidden);
    void RestoreCurrentAfterRemoval(int OldRow, int OldTop);
    void ClearCellRange(int ACol1, int ARow1, int ACol2, int ARow2);
    bool ColumnValue(int ACol, int ARow, bool AllRows, double &Value);
    void SizeColToContent(int ACol, bool GrowOnly);
    void SizeRowToContent(int ARow, bool GrowOnly, int Extra);
    bool RowCounts(int ARow, bool AllRows) const;
    // Merges each run of two or more equal texts down column Index
    // (AlongColumn) or across row Index.
    void MergeEqualRuns(bool AlongColumn, int Index, bool MainMerge);

    int FAutoNumberStart = 0;
    int FAutoNumberOffset = 0;
    TSortDirection FAutoNumberDirection = TSortDirection::sdAscending;
    bool FSizeGrowOnly = false;
    bool FSaveFixedCols = false;
    bool FSaveFixedRows = false;
    bool FExcelClipboardFormat = false;

    // ======== selection snapshot, selection listener, look setters and small services ========
    // (loom_string_grid_services.cpp; RemoveCheckedRows in loom_string_grid_ops.cpp)
public:
    // Removes, from the last row up to the first normal one, every row whose
    // check box in CheckBoxColumn (real column) is in the given state.
    void RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked);
    // The picture of a cell range in a hidden, never-active, half-transparent
    // window owned by the grid (drag feedback); the caller shows, moves and
    // frees it. A corner outside the grid raises ELoomGridError.
    TForm *SelectionToForm(const TGridRect &ARect);
    void RegisterSelListener(ITLoomStringGridSelect *AListener) { FISelect = AListener; }
    // Clears the listener whatever listener is given.
    void UnRegisterSelListener(ITLoomStringGridSelect *AListener)
    {
        (void)AListener;
        FISelect = nullptr;
    }
    ITLoomStringGridSelect *SelListener() const { return FISelect; }
    // Tells the listener (when one is attached) that the cell became current.
    void NotifySelListener(int ACol, int ARow);
    // The cell under a screen point ((-1, -1) outside the cells).
    void ScreenToCell(const TPoint &pt, int &ACol, int &ARow);
    // True when the client point lies near a row or column border the user
    // may drag (fixed rows with goColSizing, fixed columns with goRowSizing).
    bool InSizingZone(int X, int Y);
    // Writing the selection also repaints the active-cell headers and the
    // active row when those are shown.
    void SetSelection(const TGridRect &Value);

    bool ShowDesignHelper() const { return FShowDesignHelper; }
    void SetShowDesignHelper(bool Value) { SetPaintValue(FShowDesignHelper, Value); }
    void SetShowModified(const TShowModified *Value) { FShowModified->Assign(Value); }
    void SetBalloon(const TBalloonSettings *Value) { FBalloonSettings->Assign(Value); }
    void SetProgressAppearance(const TGridProgressAppearance *Value) { FProgressAppearance->Assign(Value); }
    void SetBackGround(const TBackGround *Value);
    TBitmap *RowIndicator() const { return FRowIndicator.get(); }
    void SetRowIndicator(const TBitmap *Value);
    // The pair is also the mini-HTML renderer's highlight, shared by all grids.
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor HighlightTextColor() const { return FHighLightTextColor; }
    void SetHighlightTextColor(TColor Value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool Value);
    void SetActiveCellFont(const TFont &Value) { FActiveCellFont.Assign(Value); }
    // The colour of the four move-arrow windows.
    TColor ArrowColor() const { return FArrowColor; }
    void SetArrowColor(TColor Value);

    // Cells as wide strings: the texts are UTF-16 already, so the same text;
    // a whole "|\" encoding written here is held in the wide form (see
    // IsWideCell). A cell outside the grid raises ELoomGridError.
    QString GetWideCells(int ACol, int ARow) const;
    void SetWideCells(int ACol, int ARow, const QString &Value);

    TPrintGetPageNumEvent OnPrintGetPageNum;
    TScrollCellEvent OnScrollCell;

    // ======== printing and print preview ========
    // (loom_string_grid_print.cpp; the page layout lives in grid_print_layout,
    //  measuring and drawing in grid_print_render). Pages are laid out in
    //  0.1 mm; a rectangle outside the grid or wider than 512 columns raises.
    using TPrintStartEvent = std::function<void(TObject *Sender, int NrOfPages, int &FromPage, int &ToPage)>;
    using TPrintNewPageEvent = std::function<void(TObject *Sender, int ARow, bool &NewPage)>;
    using TPrintCancelEvent = std::function<void(TObject *Sender, int PageNr, bool &Cancel)>;
    using TPrintColumnWidthEvent = std::function<void(TObject *Sender, int ACol, int &Width)>;
    using TFitToPageEvent = std::function<void(TObject *Sender, double &ScaleFactor, bool &Allow)>;
    TPrintStartEvent OnPrintStart;
    TPrintNewPageEvent OnPrintNewPage;
    TPrintCancelEvent OnPrintCancel;
    TPrintColumnWidthEvent OnPrintSetColumnWidth;
    TFitToPageEvent OnFitToPage;
    using TPrintPageEvent =
        std::function<void(TObject *Sender, TCanvas *Canvas, int PageNr, int PageXSize, int PageYSize)>;
    using TPrintPageDoneEvent = std::function<void(TObject *Sender, TCanvas *Canvas, int LastRow, int LastRowOffset,
                                                   int LastPage, int PageXSize, int PageYSize)>;
    using TPrintRowHeightEvent = std::function<void(TObject *Sender, int ARow, int &Height)>;
    TPrintPageEvent OnPrintPage;
    TPrintPageDoneEvent OnPrintPageDone;
    TPrintRowHeightEvent OnPrintSetRowHeight;
    // Print every cell but keep only the selected rows and columns (fixed
    // ones with PrintSettings.FixedCellsAlways).
    void PrintSelectedRows();
    void PrintSelectedCols();
    void PrintPreviewSelectedRows(TCanvas *Canvas, const TRect &DisplayRect);
    void PrintPreviewSelectedCols(TCanvas *Canvas, const TRect &DisplayRect);
    // The print filter of the selected-only prints.
    bool IsRowPrinted(int ARow);
    bool IsColPrinted(int ACol);
    void Print();
    void PrintRect(const TGridRect &Rect);
    void PrintSelection();
    void PrintGridRect(const TGridRect &Rect, bool SelectedOnly);
    void PrintPreview(TCanvas *Canvas, const TRect &DisplayRect);
    void PrintPreviewRect(TCanvas *Canvas, const TRect &DisplayRect, const TGridRect &Rect);
    void PrintPreviewSelection(TCanvas *Canvas, const TRect &DisplayRect);
    void PrintDraw(TCanvas *Canvas, const TRect &ARect);
    void PrintDrawRect(TCanvas *Canvas, const TRect &ARect, const TGridRect &Rect);
    void SelectPreviewPage(int Page) { FPrintPageFrom = FPrintPageTo = Page; }
    int PrintPageCount() const { return FPrintPageNum; }
    int MapFontHeight(int PointSize) const;
    int MapFontSize(int Height) const;
    // The printer the grid prints on (the system's default printer through
    // CUPS); give it an output file name for PDF.
    QPrinter *Printer();
    // Skip counting the pages before printing (page numbers then carry no count).
    bool FFastPrint = false;

private:
    void DrawPreviewPages(TCanvas *Canvas, const TRect &DisplayRect, const TGridRect &Rect, bool SelectedOnly,
                          bool FirstPageOnly);
    std::shared_ptr<QPrinter> FPrinter;
    // ======== end of printing ========

public:
    // ======== clipboard ========
    // (loom_string_grid_clipboard.cpp; texts and payloads in grid_clipboard).
    // A copy offers plain text (tab/CR LF), an HTML table, RTF of the top-left
    // cell when it holds RTF, and with AllowFmtClipboard the binary cell
    // stream under gridclip::CellsMimeType. CopySelectionToClipboard,
    // CutSelectionToClipboard and PasteSelectionFromClipboard (keys block)
    // are defined there as well.
    enum TClipOperation { coCopy, coCut };
    // The states ImportNotification receives while pasting.
    enum TImportState { isImportStart, isImportNewRow, isImportDone, isImportSelRow };
    void CopyToClipBoard();
    void CutToClipboard();
    void CopyToClipBoardAsHTML();
    QString GetSelectionAsText();
    void SetSelectionAsText(const QString &Value);
    void PasteFromClipboard();
    // The clipboard contents for a rectangle (also what a drag carries).
    QMimeData *CellsMimeData(const TGridRect &Rect, bool Disjunct);
    // Pastes mime data at a cell; returns the number of cells pasted.
    int PasteMimeDataAt(const QMimeData *Data, int ACol, int ARow, int &Rows, int &Cols);
    int PasteTextAtCell(int ACol, int ARow, int &Rows, int &Cols, const QString &Text);
    QString SelectionToText(const TGridRect &Rect, bool Disjunct);
    virtual void BeginPaste() {}
    virtual void EndPaste() {}
    virtual void MarkModified(const TPoint &Source, const TGridRect &Target, TClipOperation Operation);

    // A selection whose corner lies in a merged area grows to the whole area.
    void ExpandSelectionToMerged();

private:
    void ClearCutCells(const TGridRect &Rect, bool Undoable);
    // The rows and columns a disjunct copy takes (none when not disjunct).
    void DisjunctFilters(bool Disjunct, std::function<bool(int)> &RowTaken, std::function<bool(int)> &ColTaken);
    // The smart fill of a selection after a paste of Count cells; true when a
    // series filled it (the paste then ends there).
    bool SmartFill(const TGridRect &Sel, int Count);
    // One field of a pasted text block through the paste events (the wide
    // ones for a field in the encoded wide form) into the cell; false when an
    // event refused it.
    bool PasteFieldWithEvents(int ACol, int ARealCol, int ARow, QString Value, bool Wide);
    TClipOperation FClipLastOp = coCopy;
    bool FPasteAll = false;
    // ======== end of clipboard ========

public:
    // ======== drag and drop ========
    // (loom_string_grid_drag.cpp; formats and payload readers in grid_drag).
    // With DragDropSettings()->OleDropTarget the grid's window takes drops of
    // text, RTF, files, URLs, grid cells and columns; StartCellDrag drags the
    // selection (text, and the cell stream with AllowFmtClipboard).
    using TOleDropEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, const QString &Data, bool &Allow)>;
    using TOleDropColEvent = std::function<void(TObject *Sender, int ARow, int ACol, int DropCol)>;
    using TOleDragOverEvent = std::function<void(TObject *Sender, int ARow, int ACol, bool &Allow)>;
    using TOleDroppedEvent = std::function<void(TObject *Sender, const TGridRect &ARect)>;
    TOleDropEvent OnOleDrop;     // text and rich text; a CSV file with row and column -1
    TOleDropEvent OnOleDropURL;  // the URL; allowed, the cell takes it
    TOleDropEvent OnOleDropFile; // one dropped file; a name with ".CSV" is loaded as delimited text
    TOleDroppedEvent OnOleDropped;
    TOleDropColEvent OnOleDropCol;
    TOleDragOverEvent OnOleDragOver;
    // Before a drag from the grid's mouse starts (data: the pressed cell's
    // text); refused, the press goes on as a range selection.
    using TOleDragEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &Data, bool &Allow)>;
    using TOleDragStartEvent = std::function<void(TObject *Sender, int ARow, int ACol)>;
    // After a drag that a target took: 1 copy, 2 move.
    using TOleDragStopEvent = std::function<void(TObject *Sender, int OLEEffect)>;
    TOleDragEvent OnOleDrag;
    TOleDragStartEvent OnOleDragStart;
    TOleDragStopEvent OnOleDragStop;
    // Hands dropped data to the cell; returns whether anything was taken.
    bool DropMimeDataAt(const QMimeData *Data, int ACol, int ARow);
    // A drag over, and a drop at, a client point of the grid's window: what
    // the window's drag events call. An error raised by a handler or a file
    // load is shown after the event, and the drag counts as refused.
    bool DragOverPoint(const QMimeData *Data, const QPoint &P);
    bool DropAtPoint(const QMimeData *Data, const QPoint &P);
    // Whether a drag over a cell may drop there; BelowRows: the point lies
    // below the last row (a row drag may append there).
    bool DragOverAllowed(const QMimeData *Data, int ACol, int ARow, bool BelowRows = false);
    // Drags the selection (blocks until the drop); returns the effect taken:
    // 0 none (cancelled), 1 copy, 2 move (the dragged cells are then emptied,
    // or with OleRemoveRows under goRowSelect the dragged rows removed).
    int StartCellDrag();
    int StartColumnDrag(int ACol);
    // Switches the window's drop target on or off (follows OleDropTarget).
    void UpdateDropTarget();
    // The arrows marking where a drag over the grid would drop: left of the
    // target row (ArwL), above and below the target header cell (ArwD, ArwU).
    // Hidden when the drag leaves or drops.
    TArrowWindow *DropArrowLeft() const { return ArwL; }
    TArrowWindow *DropArrowDown() const { return ArwD; }
    TArrowWindow *DropArrowUp() const { return ArwU; }
    void HideDropArrows();
    // Balloon hints: one tip window while BalloonSettings()->Enable() is on.
    using TCellBalloonEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, QString &ATitle, QString &AText, int &AIcon)>;
    TCellBalloonEvent OnCellBalloon;
    void BalloonInit();
    void BalloonDone();
    bool BalloonActive() const { return !FBalloonWindow.isNull(); }
    // Shows the balloon of a cell at a screen point (nothing when off).
    void ShowCellBalloon(int ACol, int ARow, const TPoint &ScreenPos);
    QWidget *BalloonWindow() const { return FBalloonWindow.data(); }

private:
    bool DropTextAt(const QString &Text, int ACol, int ARow, bool Append);
    // A press armed a drag (FSelectionClick); a move of more than 3 pixels
    // with the left button down starts it. True when the move was taken.
    bool OleMouseDragStart(int X, int Y, int ACol, int ARow);
    // The release of an armed press that did not drag.
    bool OleArmedRelease(int X, int Y, int ACol, int ARow);
    // The picture of the dragged cells that follows the pointer.
    QPixmap DragPicture(const TGridRect &Rect);
    void ShowDropArrows(int ACol, int ARow, bool Column, bool Append);
    // The cell under a point; true when the point lies below the last row.
    bool DragCell(const QPoint &P, int &ACol, int &ARow);
    QObject *FDropFilter = nullptr;
    bool FOleDragging = false; // a drag from this grid is running
    bool FDropAppend = false;  // the drag over the grid appends below the rows
    // Cleared by Qt when the grid's window takes the tip down with it.
    QPointer<QWidget> FBalloonWindow;
    // Balloon timing (see loom_string_grid_balloon.cpp). BalloonHover takes the
    // base cell under the pointer (display column, -1 for none) and the
    // pointer in client coordinates; BalloonPop takes a shown balloon down;
    // BalloonLeave also forgets the cell.
    void BalloonHover(int ACol, int ARow, int X, int Y);
    void BalloonPop();
    void BalloonLeave();
    void BalloonStopTimers();
    void StartBalloonShow(int Delay);
    void BalloonRested();
    static void StopBalloonTimer(int &Id);
    // The delays BalloonInit took: the settings' own, or the system's for -1.
    int FBalloonInitialDelay = 0;
    int FBalloonReshowDelay = 0;
    int FBalloonAutoHideDelay = 0;
    int FBalloonPendingDelay = 0; // the delay the show timer is waiting out
    int FBalloonShowTimer = 0;    // timer service ids; 0 when not running
    int FBalloonHideTimer = 0;
    TPoint FBalloonCell{-1, -1};   // the cell the pointer is on
    TPoint FBalloonPointer;        // and where, in client coordinates
    TPoint FLastBalloonPos{-1, -1}; // the cell whose balloon shows
    // ======== end of drag and drop ========

public:

private:
    ITLoomStringGridSelect *FISelect = nullptr;
    bool FAutoThemeAdapt = false;
    TColor FArrowColor = 0x00FF00; // lime, the arrows' own colour until set
    // ======== editing (loom_string_grid_edit.cpp, loom_string_grid_check.cpp) ========
public:
    using TCellValidateEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, QString &Value, bool &Valid)>;
    using TComboChangeEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, int AItemIndex, const QString &ASelection)>;
    using TComboObjectChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AItemIndex,
                                                       const QString &ASelection, TObject *AObject)>;
    using TGetEditorPropEvent = std::function<void(TObject *Sender, int ACol, int ARow, TEditLink *AEditLink)>;
    using TKeyPressGridEvent = std::function<void(TObject *Sender, QChar &Key)>;
    using TRadioButtonClickEvent = std::function<void(TObject *Sender, int ACol, int ARow)>;

    TCellValidateEvent OnCellValidate;
    TCellValidateEvent OnCellValidateWide;
    TCellEvent OnEditCellDone;
    TComboChangeEvent OnComboChange;
    TComboObjectChangeEvent OnComboObjectChange;
    TGetEditorPropEvent OnGetEditorProp;
    TRadioButtonClickEvent OnRadioButtonClick;
    std::function<void(TObject *Sender, int ARow)> OnAutoAddRow;
    // Clipboard events of the text editor; Sender is the editor.
    using TClipboardAllowEvent = std::function<void(TObject *Sender, bool &Allow)>;
    using TClipboardBeforePasteCellEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, QString &Value, bool &Allow)>;
    using TClipboardAfterPasteCellEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;
    TClipboardAllowEvent OnClipboardCopy;
    TClipboardAllowEvent OnClipboardCut;
    TClipboardAllowEvent OnClipboardPaste;
    TClipboardBeforePasteCellEvent OnClipboardBeforePasteCell;
    TClipboardAfterPasteCellEvent OnClipboardAfterPasteCell;
    // A pasted field in the encoded wide form ("|\\" ...) comes to these
    // instead, decoded; the value the first leaves is encoded again and stored.
    TClipboardBeforePasteCellEvent OnClipboardBeforePasteWideCell;
    TClipboardAfterPasteCellEvent OnClipboardAfterPasteWideCell;
    // A double click inside the text editor (row first).
    TRowColEvent OnDblClickCell;
    // The text editor grew a row while typing.
    std::function<void(TObject *Sender, int ARow)> OnEndRowSize;
    // The balloon shown on the editor after a refused validation (nothing
    // while both texts are empty).
    QString InvalidEntryTitle() const { return FInvalidEntryTitle; }
    void SetInvalidEntryTitle(const QString &Value) { FInvalidEntryTitle = Value; }
    QString InvalidEntryText() const { return FInvalidEntryText; }
    void SetInvalidEntryText(const QString &Value) { FInvalidEntryText = Value; }
    TInvalidEntryIcon InvalidEntryIcon() const { return FInvalidEntryIcon; }
    void SetInvalidEntryIcon(TInvalidEntryIcon Value) { FInvalidEntryIcon = Value; }
    // The last balloon shown (title, text), for the tests and the display suite.
    QString LastBalloon() const { return FLastBalloon; }
    // The window of that balloon (none before the first refusal).
    QWidget *InvalidEntryBalloon() const { return FInvalidEntryTip.data(); }

    // Editability and the editor of the current cell.
    bool IsEditable(int ACol, int ARow);
    bool IsPassword(int ACol, int ARow);
    bool IsClickableCell(int ACol, int ARow);
    bool WantsEditorTab() const;
    bool EditModeActive() const { return EditMode; }
    TEditorType EditControlKind() const { return EditControl; }
    bool Editing() const { return FEditing; }
    bool GridModified() const { return FGridModified; }
    void SetGridModified(bool Value) { FGridModified = Value; }
    bool AlwaysValidate() const { return FAlwaysValidate; }
    void SetAlwaysValidate(bool Value) { FAlwaysValidate = Value; }
    bool LastValidation() const { return FLastValidation; }
    QString CellCache() const { return FCellCache; }
    QChar StartEditChar() const { return FStartEditChar; }
    void ShowInplaceEdit();
    void ShowCellEdit();
    void HideCellEdit();
    void UpdateEditMode();
    void DoneInplaceEdit(WORD Key, TShiftState Shift);
    void PostEditingDone(int ACol, int ARow);
    void EditCell(int ACol, int ARow);
    void GotoCell(int ACol, int ARow);
    void AdvanceEditCell(int ACol, int ARow, bool DoEdit, bool Repeated, bool Forward, bool AutoEdit, bool Force);
    bool TabAdvance(bool Backward);
    bool TabCellSelectable(int ACol, int ARow);
    int FirstTabStopCol(int ARow);
    int LastTabStopCol(int ARow);
    int FirstNavigableCol() const;
    int VisibleFixedRightCols() const;
    bool IsLastNormalRow() const;
    void AppendRow();
    // The special editors; made on first use by the registered cell editors
    // (nullptr without them), owned by the grid.
    TComboBox *EditComboBox();
    TCheckBox *EditCheckBox();
    // The items of the combo editor; a list of the grid's own while no cell
    // editors are registered, so that the item calls still hold.
    TStrings *ComboItems();
    TWinControl *EditCtrlShown() const { return EditCtrl; }
    // The shared item list of the combo editor.
    void ClearComboString();
    void AddComboString(const QString &S);
    void AddComboStringObject(const QString &S, TObject *AObject);
    bool RemoveComboString(const QString &S);
    bool SetComboSelectionString(const QString &S);
    void SetComboSelection(int Idx) { FComboIdx = Idx; }
    int GetComboCount();
    int GetComboIndex(int ACol, int ARow);
    void SetComboIndex(int ACol, int ARow, int Value);
    // Events raised by the combo editor for the current cell.
    void ComboSelectionChanged(int AItemIndex, const QString &ASelection, TObject *AObject);
    void ComboEditChanged(const QString &Text);
    void EditTextChanged(const QString &Value);
    // The editor's text as the cell being edited: the validation pair.
    QString OldCellText() const { return FOldCellText; }
    QString NewCellText() const { return FNewCellText; }
    void SetOldCellText(const QString &Value) { FOldCellText = Value; }
    // The snapshot a click takes of the cell it lands on (BeginCellEdit).
    int OldCol() const { return FOldCol; }
    int OldRow() const { return FOldRow; }
    QString OldCellTextWide() const { return FOldCellTextWide; }
    bool OldModifiedValue() const { return FOldModifiedValue; }
    bool NoAutoAdvance() const { return FNoAutoAdvance; }
    void SetNoAutoAdvance(bool Value) { FNoAutoAdvance = Value; }
    void SetLButFlg(bool Value) { FLButFlg = Value; }
    bool LButFlg() const { return FLButFlg; }
    // An editor opening now was opened by F2 (it keeps the cell's text, the
    // caret at its end, whatever EditSelectAll says).
    bool EditOpenedByF2() const { return FEditByF2; }
    bool NoEditChange() const { return FNoEditChange; }
    // Completion of typed text from LookupItems.
    bool Lookup() const { return FLookup; }
    void SetLookup(bool Value) { FLookup = Value; }
    bool LookupCaseSensitive() const { return FLookupCaseSensitive; }
    void SetLookupCaseSensitive(bool Value) { FLookupCaseSensitive = Value; }
    bool LookupHistory() const { return FLookupHistory; }
    void SetLookupHistory(bool Value) { FLookupHistory = Value; }
    QString ValidChars() const { return FValidChars; }
    bool ExcelStyleDecimalSeparator() const { return FExcelStyleDecimalSeparator; }
    void SetExcelStyleDecimalSeparator(bool Value) { FExcelStyleDecimalSeparator = Value; }
    void SetValidChars(const QString &Value) { FValidChars = Value; }
    void SetNoEditChange(bool Value) { FNoEditChange = Value; }

    // Check boxes, radio buttons and cell images.
    void AddCheckBox(int ACol, int ARow, bool State, bool Data);
    void AddCheckBox(int ACol, int ARow, TCheckBoxState State);
    void RemoveCheckBox(int ACol, int ARow);
    void AddCheckBoxColumn(int ACol, bool DefaultState = false, bool DataCheckBox = false);
    void RemoveCheckBoxColumn(int ACol);
    bool HasCheckBox(int ACol, int ARow);
    bool HasDataCheckBox(int ACol, int ARow);
    bool IsInCheckBox(int ACol, int ARow, int XPos, int YPos);
    bool GetCheckBoxState(int ACol, int ARow, bool &State);
    bool IsChecked(int ACol, int ARow);
    bool SetCheckBoxState(int ACol, int ARow, bool State);
    bool SetCheckBoxState(int ACol, int ARow, TCheckBoxState State);
    bool ToggleCheckBox(int ACol, int ARow);
    void CheckAll(int ACol);
    void UnCheckAll(int ACol);
    void AddRadioButton(int ACol, int ARow, bool State = false);
    void RemoveRadioButton(int ACol, int ARow);
    bool HasRadioButton(int ACol, int ARow);
    bool IsRadioButtonChecked(int ACol, int ARow);
    bool SetRadioButtonState(int ACol, int ARow, bool State);
    void AddRadioButtonColumn(int ACol);
    void RemoveRadioButtonColumn(int ACol);
    void SetRadioButtonColumnIndex(int ACol, int Index);
    int GetRadioButtonColumnIndex(int ACol);
    void AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    void RemoveImageIdx(int ACol, int ARow);
    bool GetImageIdx(int ACol, int ARow, int &idx);
    void SetImageIdx(int ACol, int ARow, int Idx);
    void AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    // Dir 0 lays the images side by side, any other value stacks them.
    void AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val);
    void RemoveMultiImage(int ACol, int ARow);
    void RemoveDataImage(int ACol, int ARow);
    bool HasDataImage(int ACol, int ARow);
    bool IsDataCellType(int ACol, int ARow);
    // The checked state written with events (CheckAll, paste): ARow is a display row.
    bool SetCheckBoxStateWithEvents(int ACol, int ARow, bool State);

protected:
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    // The message paths of editing: typed characters and the end-of-edit
    // notice. True when the message was handled.
    bool EditWndProc(TMessage &Message);
    // Before the grid goes away: editors closed without storing, then freed.
    void EditTeardown();
    // Loads the combo editor's items for an edit of the cell (the column grid
    // gives its column's items).
    virtual void LoadComboItems(int ACol, int ARow);

private:
    friend class TLoomInplaceEdit;
    void BeginCellEditAt(int ACol, int ARow);
    // A special editor's value as it leaves the cell: a cell in the wide
    // form (a whole "|\" encoding) is validated by ValidateCellWide, any
    // other by ValidateCell.
    bool ValidateSpecialEditorValue(const QString &Value);
    // A value in the cell's own form (an edit link's, the rich editor's): a
    // value in the wide form, or an emptied wide cell's, is validated as its
    // characters by ValidateCellWide and stored encoded, any other by
    // ValidateCell.
    bool ValidateCellText(const QString &Value);
    // The text editor's value as it leaves the cell: the characters of a
    // cell in the wide form are validated by ValidateCellWide.
    bool ValidateEditorValue(const QString &Value);
    // A cell in the wide form is edited as the characters it encodes: the
    // editor opens on them and gives them back, and the cell keeps
    // its form. These turn a cell's text into the open editor's and back.
    QString EditorTextOf(const QString &CellText) const;
    QString CellTextOf(const QString &EditorText) const;
    // The text a cell in the wide form takes for an edit's characters: the
    // text it had as the edit began when they are its characters (an empty
    // encoding left alone stays one), else their encoding, and no text for
    // no characters.
    QString WideCellText(const QString &Chars) const;
    // SetCells with the text held in the wide form (when it is a whole
    // encoding) or plain, whatever edit is open; SetGridCells the same.
    void SetCellsInForm(int ACol, int ARow, const QString &Value, bool Wide);
    // StoreCellValue with the text in the given form (a pasted encoded field
    // is stored wide).
    void StoreCellValueInForm(int ACol, int ARow, const QString &Value, bool Wide);
    // A cell a reader of the grid's own encoding (its files, its clipboard
    // and drags) wrote quietly with Text: marked wide when Text is a whole
    // encoding. MarkLoadedWide reads the stored text (a load hook may have
    // changed it).
    void MarkReadWide(int ACol, int ARow, QStringView Text)
    {
        if (Text.startsWith(u"|\\") && gridtext::ReadsAsWideForm(Text))
            StoreMarkWideQuiet(ACol, ARow);
    }
    void MarkLoadedWide(int ACol, int ARow) { MarkReadWide(ACol, ARow, CellView(ACol, ARow)); }
    // The text of a cell as a line of the grid's text file holds it (see
    // gridtext::OwnFormField).
    // Unicode off: the file is in the ANSI code page (see
    // gridtext::FieldInCodePage); a wide cell it cannot hold raises
    // ELoomGridError.
    QString OwnFormLineText(int ACol, int ARow, const QString &Text, bool Unicode);
    // The same for a field of a delimited file.
    QString OwnFormCSVField(int ACol, int ARow, const QString &Text, bool Unicode);
    void SetGridCellsInForm(int ACol, int ARow, const QString &Value, bool Wide);
    // Exchanges two stored cells: texts in their forms and objects.
    void SwapGridCells(int ACol1, int ARow1, int ACol2, int ARow2);
    // A value through the cell checker's Correct (or MarkError) as an edit
    // ends: the characters of a value being validated in the wide form.
    QString CheckedText(bool Correcting, int ACol, int ARow, const QString &Value);
    // The open editor's value asked about as the current cell is left; a
    // refused value (the validation's own text) goes back into the editor.
    bool ValidateLeavingEditor();
    // A press on (ACol, ARow), display indexes, -1 outside the cells, takes
    // the keyboard from an open special editor of another cell.
    bool PressLeavesSpecialEditor(int ACol, int ARow);

    // ---- special cell editors (combo, check box, spin, edit with button,
    // unit, date and time pickers, drop-downs): the set registered from above
    // makes them on first use and keeps them for the grid's life; they reach
    // the grid's edit state through TGridEditorProtocol only.
    friend struct TGridEditorProtocol;

public:
    // The grid's set of special cell editors, made on first use by the
    // registered factory; nullptr when none is registered.
    TCellEditorSet *CellEditors();

private:
    std::unique_ptr<TCellEditorSet> FCellEditors;
    std::unique_ptr<TStringList> FOwnComboItems;
    // ---- end of the special cell editors

    // ---- rich cell texts, the picker events, edit links and the editors of
    // CONTROL tags (loom_string_grid_rich.cpp, edit_link.cpp,
    // cell_control_editors.cpp)
    friend class TLoomRichEdit;
    friend class TEditLink;

public:
    using TColorSelectedEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, TColor &Color, QString &Value)>;
    using TImageSelectedEvent = std::function<void(TObject *Sender, int ACol, int ARow, int &Index)>;
    TColorSelectedEvent OnColorSelected;
    TImageSelectedEvent OnImageSelected;
    // What the picker chose, told before OnColorSelected / OnImageSelected
    // may change it (the notices of NotifyColorSelect / NotifyImageSelect).
    using TColorSelectEvent = std::function<void(TObject *Sender, int ACol, int ARow, TColor Color, const QString &Value)>;
    using TImageSelectEvent = std::function<void(TObject *Sender, int ACol, int ARow, int Index)>;
    TColorSelectEvent OnColorSelect;
    TImageSelectEvent OnImageSelect;
    // The spin editor stepped (UpDown true upwards), with its value by type.
    template <class T>
    using TSpinClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, T AValue, bool UpDown)>;
    TSpinClickEvent<int> OnSpinClick;
    TSpinClickEvent<double> OnFloatSpinClick;
    TSpinClickEvent<double> OnDateSpinClick; // the value as a TDateTime
    TSpinClickEvent<double> OnTimeSpinClick;
    // Rich cell texts (columns are real columns): the cell's RTF into a rich
    // edit, and a rich edit's content back as cell text.
    void CellToRich(int ACol, int ARow, TLoomRichEdit *RichEditor);
    QString RichToString(TLoomRichEdit *RichEditor);
    void RichToCell(int ACol, int ARow, TLoomRichEdit *RichEditor);
    // Renders the rich text of the cell (real column) into ARect.
    void PaintRichCell(int ACol, int ARow, const TRect &ARect, TCanvas &Canvas);
    // The document the rich text of the cell (real column) paints as, in its
    // own colours. A paint reads a cell's text only when no document is kept
    // for it (the grid keeps them by text, see TRichCellCache), and only up
    // to bounds a cell's few lines never need: a text beyond them paints as
    // its plain text. Its pictures are kept only as far as they show in the
    // cell. RichCellReads counts the texts read so, RichPictureDecodes the
    // pictures decoded for them, RichCellCharactersHashed the characters
    // of texts hashed to find their documents (a repaint of an unchanged
    // cell finds its document by the shared string, not by reading it; a
    // long text is hashed by its start and end), RichCellCharactersMade the
    // characters made bytes for those reads (only as far as a read goes),
    // RichCellCharactersLaidOut the characters their documents got to be
    // laid out (a read made again with more counts again).
    QTextDocument *RichCellDocument(int ACol, int ARow);
    int RichCellReads() const { return FRichCellReads; }
    qint64 RichCellCharactersHashed() const;
    int RichPictureDecodes() const { return FRichPictureDecodes; }
    qint64 RichCellCharactersMade() const { return FRichCellCharactersMade; }
    qint64 RichCellCharactersLaidOut() const { return FRichCellCharactersLaidOut; }
    // The bytes of RTF a paint reads through (pictures' data aside) for the
    // text a cell shows; what lies past them does not show. Tests lower it
    // (0 or less: back to the default) so as to pass it with small inputs.
    static qsizetype RichPaintReadBytes();
    static void SetRichPaintReadBytes(qsizetype Value);
    // The characters of plain cell texts handed to be laid out and drawn, in
    // all: a paint takes only what a cell's room can show of its text.
    qint64 PlainCellCharactersDrawn() const { return FPlainCellCharactersDrawn; }
    // The characters of long cell texts searched whole (for their kind,
    // their first line's end, a line break), in all: once a text while it
    // stays the same, however often it is painted or hovered.
    qint64 LongTextCharactersSearched() const;
    gridtext::TLongTextFacts &LongTextFacts();
    // A selected rich cell keeps its own text colours.
    bool SelectionRTFKeep() const { return FSelectionRTFKeep; }
    void SetSelectionRTFKeep(bool Value) { FSelectionRTFKeep = Value; }
    // The hidden rich edit that converts and measures rich cell texts, and
    // the rich-text editor of edRichEdit cells; made on first use.
    TLoomRichEdit *RichEdit();
    TLoomRichEdit *InplaceRichEdit();
    TLoomRichEdit *InplaceRichEditIfMade() const { return FInplaceRich; }
    // Set while an editor moves the focus itself, so that the focus change
    // is not taken as the end of an edit.
    bool InvokedFocusChange() const { return FInvokedFocusChange; }
    void SetInvokedFocusChange(bool Value) { FInvokedFocusChange = Value; }
    // Opens the editor of the next CONTROL of the cell after CtrlID, or gives
    // the focus back to the grid when there is none (ACol real column).
    void FocusNextCellControl(int ACol, int ARow, const QString &CtrlID);
    // The same walk by the display column: what Tab in a CONTROL editor and
    // Enter or F2 on a cell with controls run.
    void EditNextCellControl(int ACol, int ARow, const QString &ControlID);
    // The grid reads right to left when its window does (Qt's layout
    // direction, taken over from the form and the application); its cells
    // are then laid out from the right edge unless NoRTLOrientation is set,
    // which keeps them from the left with only their texts read right to left.
    bool NoRTLOrientation() const { return FNoRTLOrientation; }
    void SetNoRTLOrientation(bool Value);
    bool UseRightToLeftOrientation() const override;

private:
    // Opens and drives the edit link of an edCustom cell.
    void ShowEditLink(TEditLink *Link, int ACol, int ARow, QChar Start);
    bool FInvokedFocusChange = false;
    bool FSelectionRTFKeep = false;
    TEditLink *FOpenLink = nullptr;
    std::vector<TEditLink *> FLinksUsed; // links that opened here, told when the grid goes
    // ---- end of rich cell texts and edit links

    void ShowEditControl(int ACol, int ARow);
    void HideEditControl(int ACol, int ARow);
    bool WMCharStartsEdit(QChar Key);
    bool ToggleAtCell(int RCol, int ARow, bool FromClick);
    bool EditRowGone() const;
    void ShowInvalidEntryBalloon();
    // The first normal row whose text in the sort column starts with the
    // upper-cased S, or -1 (the type-ahead search of a grid without editing).
    int TypeAheadRow(const QString &S);
    TCellGraphic *CheckGraphic(int ACol, int ARow);
    TCellVAlign NewBoxVAlign() const;
    // Group checks (Grouping()->AutoCheckGroup()): the real rows of a node's
    // group below the node (TGroupRows, in loom_string_grid_check.cpp); the
    // check box of one of them, shown or hidden; a node's rows all set to one
    // state, without events; a node's three-state box set from its rows
    // (checked, unchecked, or grayed).
    struct TGroupRows;
    TGroupRows GroupRows(int ADisplNode);
    TCellGraphic *GroupRowGraphic(const TGroupRows &Rows, int ACol, int RealRow);
    bool GroupRowCheckState(const TGroupRows &Rows, int ACol, int RealRow, TCheckBoxState &State);
    void SetGroupRowCheck(const TGroupRows &Rows, int ACol, int RealRow, bool State);
    void CheckGroupRows(int ACol, int ADisplNode, bool State);
    void ShowGroupCheckState(int ACol, int ADisplNode);
    // The number of rows of a node's group below the node, hidden ones too;
    // the display row of the group's last row in sight.
    int GroupRowCount(int ADisplNode);
    int GroupLastShownRow(int ADisplNode);

    TEditorType EditControl = edNormal;
    bool EditMode = false;
    bool FEditing = false;
    bool FValidating = false;
    bool FSpecialEditor = false;
    // Set while the press that closed a special editor goes on to move the
    // current cell: that move still leaves the editor's cell.
    bool FLeftSpecialByPress = false;
    bool FEditActive = false;
    bool FEntered = false;
    bool FShowEditProcess = false;
    bool FNoEditChange = false;
    bool FBlockKill = false;
    bool FNoAutoAdvance = false;
    bool FLButFlg = false;
    bool FEditByF2 = false;
    bool FGridModified = false;
    bool FAlwaysValidate = false;
    bool FDisableChange = false;
    bool FForceSel = false;
    bool FEditSession = false;   // an edit whose end is still to be told (OnEditingDone)
    bool FCancelSpecial = false; // the special editor closes by Escape: nothing is stored
    bool FEditWide = false;      // the special editor edits the characters of a cell in the wide form
    bool FValidatingWide = false; // ValidateCellWide is validating (the checker reads characters)
    // The form the next writes of cells take: -1 the open edit's (a wide
    // cell's edit writes its characters back encoded), 0 plain, 1 wide.
    signed char FWriteForm = -1;
    bool FOldCellWide = false; // the edited cell was in the wide form as the edit began
    QString FSearchInc; // the type-ahead text
    QString FInvalidEntryTitle;
    QString FInvalidEntryText;
    QString FLastBalloon;
    QPointer<QWidget> FInvalidEntryTip; // a TBalloonTip
    int FInvalidEntryTipTimer = 0; // timer service id of its auto-hide; 0 when not running
    bool FLookup = false, FLookupCaseSensitive = false, FLookupHistory = false;
    QString FValidChars;
    bool FExcelStyleDecimalSeparator = false;
    QString FCellCache;
    QString FOldCellText;
    QString FNewCellText;
    QChar FStartEditChar;
    int FOldCol = -1, FOldRow = -1;
    QString FOldCellTextWide;
    bool FOldModifiedValue = false;
    int FAECol = -1, FAERow = -1;
    TWinControl *EditCtrl = nullptr;
    UINT FEditDoneMsg = 0;

    // ======== keyboard, window messages, scroll bars and stretching ========
    // (loom_string_grid_keys.cpp, loom_string_grid_scroll.cpp)
public:
    using TClipboardEvent = std::function<void(TObject *Sender, bool &Allow)>;
    using TScrollHintEvent = std::function<void(TObject *Sender, int ARow, QString &HintStr)>;
    using TDragScrollEvent = std::function<void(TObject *Sender, int TopRow, int LeftCol,
                                                TDragScrollDirections &DragScrollDir, bool &CanScroll)>;
    TCanInsertRowEvent OnCanDeleteRow;
    TAutoDeleteRowEvent OnAutoInsertRow;
    TScrollHintEvent OnScrollHint;

    TDragScrollEvent OnDragScroll;

    // The selection when the current key began, and the cell before it.
    TGridRect MoveSelection() const { return FMoveSelection; }
    TGridCoord LastKeyCell() const { return FLastKeyCell; }
    QString SearchInc() const { return FSearchInc; }
    void SetSearchInc(const QString &Value) { FSearchInc = Value; }
    // Repaints the selection for the looks that draw it specially, notes the
    // change and fires OnSelectionChanged.
    void SelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
    // The selection as tab-separated lines, and back from the clipboard.
    void CopySelectionToClipboard();
    void CutSelectionToClipboard();
    void PasteSelectionFromClipboard();

    // Zoom steps in pixels on every column width and row height, -10..10 in all.
    void Zoom(int x);
    bool ScrollLock() const { return FScrollLock; }
    bool BlockFocus() const { return FBlockFocus; }
    void SetBlockFocus(bool Value) { FBlockFocus = Value; }
    bool SelChange() const { return FSelChange; }

    // Scroll bars.
    TColor ScrollColor() const { return FScrollColor; }
    void SetScrollColor(TColor Value);
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value);
    bool ScrollProportional() const { return FScrollProportional; }
    void SetScrollProportional(bool Value);
    TScrollHintType ScrollHints() const { return FScrollHints; }
    void SetScrollHints(TScrollHintType Value) { FScrollHints = Value; }
    bool ScrollSynch() const { return FScrollSynch; }
    void SetScrollSynch(bool Value) { FScrollSynch = Value; }
    // The thumbs computed from the pixel extents of the rows and columns.
    void UpdateVScrollBar();
    void UpdateHScrollBar();
    // Shows or hides the flat bars by what lies out of view.
    void FlatShowScrollBars();
    bool ScrollHintShowing() const { return FScrollHintShow; }
    QString ScrollHintText() const { return FScrollHintText; }
    THTMLHintWindow *ScrollHintWindow() const { return FScrollHintWnd; }
    // Drag scrolling: the drag-over handling (State 0 enter, 1 leave, 2 move)
    // and one tick of its timer.
    void DragScrollOver(int X, int Y, int State);
    void DragScrollTick();
    bool DragScrollTimerRunning() const { return FDragScrollTimer != 0; }
    TDragScrollDirections DragScrollDirections() const { return FDragScrollDir; }

    // Panning with the middle button: started by a press, one step per timer
    // tick towards where the mouse is, stopped by any button or key.
    TIntelliPan IntelliPan() const { return FIntelliPan; }
    void SetIntelliPan(TIntelliPan Value) { FIntelliPan = Value; }
    bool Panning() const { return FWheelPan; }
    TPoint PanOrigin() const { return FWheelPanPos; }
    void StartPanning(const TPoint &Origin);
    void StopPanning();
    // One step with the mouse at client point P.
    void PanStep(const TPoint &P);

    // Stretching and proportional sizes.
    void StretchRightColumn() { StretchColumn(ColCount() - 1); }
    bool ColumnSized() const { return FColSized; }
    // The user sized column (row) Index from OldSize: the mouse code calls
    // these before the width (height) changes.
    void NoteUserColSizing(int Index, int OldSize);
    void NoteUserRowSizing(int Index, int OldSize);

protected:
    void KeyUp(WORD &Key, TShiftState Shift) override;
    void LargeTextWritten(int ACol, int ARow, const QString &Text) override;
    void TopLeftChanged() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void RowHeightsChanged() override;
    void DoEnter() override;
    void DoExit() override;
    // The key handler that runs before the platform's: true when it handled the message.
    void WMKeyDown(TMessage &Message);
    // The window messages of this area; true when the message was handled.
    bool KeysWndProc(TMessage &Message);

private:
    void WMSize(TMessage &Message);
    void WMScroll(TMessage &Message, bool Horz);
    bool HomeEndKeys(TMessage &Message, WORD Key, TShiftState Shift);
    bool SkipFixedCellKeys(WORD &Key, TShiftState Shift);
    void KeyCommands(TMessage &Message, WORD Key, TShiftState Shift);
    void ClickableCellKey(WORD Key);
    void FireKeyDown(WORD Key, TShiftState Shift);
    void ScrollOnlyKey(WORD Key);
    void ShowScrollHint(bool Horz, int Target);
    void HideScrollHint();
    void ApplyFlatBarProps();
    void CopyScrollInfoToFlat();
    void ToggleDisjunctCells(TShiftState Shift, const TGridRect &Before);

    TGridRect FMoveSelection{};
    TGridCoord FLastKeyCell{-1, -1};
    bool FScrollLock = false;
    bool FBlockFocus = false;
    bool FScrollProportional = false;
    TScrollHintType FScrollHints = shNone;
    bool FScrollSynch = false;
    bool FScrollHintShow = false;
    QString FScrollHintText;
    THTMLHintWindow *FScrollHintWnd = nullptr;
    bool FIsColChanging = false;
    bool FColSized = false;
    bool FRowSized = false;
    // Set while the grid itself resizes after a user sizing (the other
    // columns or rows in proportion, the limited width): those changes are
    // no sizing by the user.
    bool FSizingOthers = false;
    int Colclickedsize = -1;
    int Rowclickedsize = -1;
    bool FInStretch = false;
    bool FStretched = false;
    bool FDisableSize = false;
    UINT_PTR FDragScrollTimer = 0;
    TDragScrollDirections FDragScrollDir;
    bool FDragScrollWasEmpty = true;
    std::vector<int> FKnownColWidths;
    std::vector<int> FKnownRowHeights;
    TIntelliPan FIntelliPan = ipVertical;
    bool FWheelPan = false;
    TPoint FWheelPanPos;
    bool FPanHintsWere = false;
public:

    // ======== mouse input, moves and wheel ========
    // (loom_string_grid_mouse.cpp: press, release, double click, right button;
    //  loom_string_grid_mouse_move.cpp: move, cursor, sizing, hover, hints, wheel;
    //  loom_string_grid_moves.cpp: moving rows and columns, ScrollInView)
public:
    using TColRowAllowEvent = std::function<void(TObject *Sender, int Index, bool &Allow)>;
    using TIndexEvent = std::function<void(TObject *Sender, int Index)>;
    using TSizingEvent = std::function<void(TObject *Sender, int Index, int Size)>;
    using TRadioClickEvent = std::function<void(TObject *Sender, int ACol, int ARow, int AIdx)>;
    using TRatingChangeEvent = std::function<void(TObject *Sender, int ACol, int ARow, double &NewRate, bool &Allow)>;
    using TFixedEditEvent =
        std::function<void(TObject *Sender, int ACol, int ARow, TFixedCellEditor AEditor, TStrings *Values)>;

    using TAnchorClickEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, const QString &Anchor, bool &AutoHandle)>;
    using TControlClickEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &CtrlID,
                                                  const QString &CtrlType, const QString &CtrlVal)>;
    using TControlComboListEvent =
        std::function<void(TObject *Sender, int ARow, int ACol, const QString &CtrlID, const QString &CtrlType,
                           const QString &CtrlVal, TStrings *Values, bool &Edit, int &DropCount)>;
    using TControlComboSelectEvent = std::function<void(TObject *Sender, int ARow, int ACol, int ItemIndex,
                                                        const QString &CtrlID, const QString &CtrlValue)>;

    using TAnchorEvent = std::function<void(TObject *Sender, int ARow, int ACol, const QString &Anchor)>;
    TAnchorClickEvent OnAnchorClick;
    TAnchorEvent OnAnchorEnter;
    TAnchorEvent OnAnchorExit;
    TControlClickEvent OnControlClick;
    TControlClickEvent OnControlEditDone;
    TControlComboListEvent OnControlComboList;
    TControlComboSelectEvent OnControlComboSelect;
    TRowColBoolEvent OnCanClickCell; // (Sender, ARow, ACol, var Allow)
    TRowColEvent OnClickCell;
    TRowColEvent OnRightClickCell; // (OnDblClickCell: with the editor's events)
    TCheckBoxClickEvent OnCheckBoxMouseUp;
    TRadioClickEvent OnRadioMouseUp;
    TRadioClickEvent OnRadioClick;
    TColRowAllowEvent OnColumnSize;
    TColRowAllowEvent OnRowSize;
    TIndexEvent OnEndColumnSize; // (OnEndRowSize: with the editor's events)
    TSizingEvent OnColumnSizing;
    TSizingEvent OnRowSizing;
    TColRowAllowEvent OnColumnMove;
    TColRowAllowEvent OnRowMove;
    TColRowAllowEvent OnColumnMoving;
    TColRowAllowEvent OnRowMoving;
    TColRowAllowEvent OnCanSort; // (Sender, ACol, var DoSort)
    TRatingChangeEvent OnRatingChange;
    TFixedEditEvent OnFixedEdit;

    bool EnableWheel() const { return FEnableWheel; }
    void SetEnableWheel(bool Value) { FEnableWheel = Value; }
    bool IntelliZoom() const { return FIntelliZoom; }
    void SetIntelliZoom(bool Value) { FIntelliZoom = Value; }
    bool EnhRowColMove() const { return FEnhRowColMove; }
    void SetEnhRowColMove(bool Value) { FEnhRowColMove = Value; }
    bool HintShowCells() const { return FHintShowCells; }
    void SetHintShowCells(bool Value) { FHintShowCells = Value; }
    bool HintShowLargeText() const { return FHintShowLargeText; }
    void SetHintShowLargeText(bool Value) { FHintShowLargeText = Value; }
    THintShowLargeTextPos HintShowLargeTextPos() const { return FHintShowLargeTextPos; }
    void SetHintShowLargeTextPos(THintShowLargeTextPos Value) { FHintShowLargeTextPos = Value; }
    bool HintShowSizing() const { return FHintShowSizing; }
    void SetHintShowSizing(bool Value) { FHintShowSizing = Value; }
    bool HTMLHint() const { return FHTMLHint; }
    void SetHTMLHint(bool Value) { FHTMLHint = Value; }
    bool FixedAsButtons() const { return FFixedAsButtons; }
    void SetFixedAsButtons(bool Value) { FFixedAsButtons = Value; }
    // Lines per wheel notch when WheelIncrement is below 1 (the desktop's setting).
    int WheelScrollLines() const;

    // Moving rows and columns (display indexes); cell controls follow their cells.
    void MoveRow(int FromIndex, int ToIndex);
    void MoveRows(int FromIndex, int ToIndex, int Count);
    // Scrolls so that the cell shows; a cell far away ends up about in the middle.
    void ScrollInView(int ColIndex, int RowIndex);

    // The hint of the cell under a client point, as the hint request fills it.
    struct TCellHintInfo
    {
        TPoint CursorPos;      // client coordinates
        TPoint HintPos;        // screen coordinates on return
        int HintMaxWidth = 0;
        QString HintStr;
        bool HTMLWindow = false; // the hint renders its tags
        TColor Color = clInfoBk;
    };
    void FillCellHint(TCellHintInfo &Info);
    // Shows the hint of the cell under the mouse now (what the hint pause does).
    void ShowCellHint();
    void CancelCellHint();
    THTMLHintWindow *CellHintWindow() const { return FCellHintWnd; }
    THTMLHintWindow *SizeHintWindow() const { return FScrollHintWnd; }
    bool SizeHintShowing() const { return FScrollHintShow; }

    // Fixed cells edited in place (MouseActions FixedRowsEdit / FixedColsEdit).
    void ShowFixedCellEditor(int ACol, int ARow);
    TWinControl *FixedCellEditor() const;
    bool EndFixedCellEdit(bool Store);
    // The editor of an EDIT, PASSWORD, MASK or COMBO control in a cell text
    // (RealCol: the real column; CtrlRect: the control in client pixels).
    void ShowCellControlEditor(const QString &CellText, const QString &CtrlType, int ARow, int RealCol, int ACol,
                               const TRect &CtrlRect, const QString &CtrlValue, const QString &CtrlID);
    // Writes the edited value into the control's VALUE and closes the editor.
    void EndCellControlEdit();
    TWinControl *CellControlEditor() const;
    // The cell (real column) and ID of the CONTROL being edited.
    TPoint ControlEditCell() const { return FCtrlXY; }
    QString ControlEditID() const { return FCtrlID; }
    // Radio-group cells: offsets of the press from the cell's left and top.
    void RadioGroupClick(int ACol, int ARow, int XOffset, int YOffset);

    TMouseSelectMode MouseSelectMode() const { return FMouseSelectMode; }
    // The cursor the grid shows over its cells right now (crDefault: the normal one).
    TCursor MouseCursor() const { return FGridCursor; }
    TPoint ClickedCell() const { return TPoint(Colclicked, Rowclicked); }

    // Fixed columns and rows sized by dragging their borders (MouseActions
    // SizeFixedCol / SizeFixedRow): true while the pointer is over such a
    // border, and while a drag of one is running.
    bool FixedSizingHovered() const { return FSizeFixed || FSizeFixedR; }
    bool FixedSizingActive() const { return FSizingFixed || FSizingFixedR; }
    // The corner at the bottom right of the selection (SelectionResizer with
    // SelectionRectangle) that grows or shrinks the selection when dragged.
    bool InSelectionResizer(int X, int Y);
    using TSelectionResizeEvent =
        std::function<void(TObject *Sender, const TGridRect &OrigSelection, const TGridRect &NewSelection)>;
    TSelectionResizeEvent OnSelectionResize;
    TSelectionResizeEvent OnSelectionResized;
    // Which half of an always-visible spin button the last press hit; the
    // spin editor reads it when it opens on that press.
    bool SpinUpClicked() const { return FSpinUpClick; }
    bool SpinDownClicked() const { return FSpinDnClick; }
    // Chooses the next item of a radio-group cell, the first after the last
    // (RealCol: real column). FromKey: asked by a key, so the cell must be
    // editable unless ControlLook RadioAlwaysActive. The new index, -1 when
    // nothing changed.
    int CycleRadioCell(int RealCol, int ARow, bool FromKey);

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    bool EndColumnDrag(int &Origin, int &Destination, const TPoint &MousePt) override;
    bool EndRowDrag(int &Origin, int &Destination, const TPoint &MousePt) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos) override;
    bool WheelStep(bool Down, TShiftState Shift, const TPoint &MousePos);
    // The mouse messages of the grid ahead of the platform's; true when handled.
    bool MouseWndProc(TMessage &Message);

private:
    void WMLButtonDown(TMessage &Message);
    void WMLButtonUp(TMessage &Message);
    void WMLButtonDblClk(TMessage &Message);
    void WMRButtonDown(TMessage &Message);
    void WMRButtonUp(TMessage &Message);
    bool WMMouseWheel(TMessage &Message);
    void CMMouseLeave(TMessage &Message);
    void PlatformMessage(TMessage &Message);
    bool SortClick(int ACol, int ARow, int X, int Y);
    bool CellTextPress(int ACol, int ARow, int X, int Y);
    void TrackAnchor(int ACol, int ARow, int X, int Y);
    bool HitCellText(int ACol, int ARow, int X, int Y, THTMLDrawResult &Out);
    void ShowSizeHint(int X, int Y);
    void HideSizeHint();
    void UpdateHoverFixedCell(int ACol, int ARow);
    void UpdateMouseCursor(int X, int Y, int ACol, int ARow);
    void ShiftCellControls(bool Columns, int FromIndex, int ToIndex);
    TShiftState KeyShiftState() const;
    void ViewportCursorReset();

    bool FDoOnClick = false;
    bool FMouseKeepDown = false;
    bool FDblClk = false;
    bool FMouseResize = false;
    bool FSelectionClick = false;
    bool ColMoveFlg = false;
    bool ColSizeFlg = false;
    bool FFixedCellPushed = false;
    bool FSyncedMove = false;
    bool FEnhMoveEnded = false;
    bool FMoveAllowed = true;
    bool FSizingCursorShown = false;
    TCursor FGridCursor = crDefault;
    bool FHintShowCells = false;
    bool FHintShowLargeText = false;
    bool FHintShowSizing = false;
    bool FHTMLHint = false;
    bool FFixedAsButtons = false;
    int Clickposx = 0, Clickposy = 0, Clickposdx = 0, Clickposdy = 0;
    int Movecell = -1, MoveOfsX = 0, MoveOfsY = 0;
    int FMoveColInd = -1, FMoveRowInd = -1;
    int FWheelRest = 0;
    TPoint FLastMousePos{-1, -1};
    TGridRect FPressSelection;
    int FOldKeepLeftCol = 0;
    TPoint FHintCell{-1, -1};
    bool FHintArmed = false;
    UINT_PTR FHintTimerID = 0;
    THTMLHintWindow *FCellHintWnd = nullptr;
    TEdit *FFixedEdit = nullptr;
    TComboBox *FFixedCombo = nullptr;
    int FFixedColEdit = -1, FFixedRowEdit = -1;
    TLoomRichEdit *FRichConverter = nullptr;
    TLoomRichEdit *FInplaceRich = nullptr;
    std::unique_ptr<TRichCellCache> FRichCells;
    int FRichCellReads = 0;
    int FRichPictureDecodes = 0;
    qint64 FRichCellCharactersMade = 0;
    qint64 FRichCellCharactersLaidOut = 0;
    qint64 FPlainCellCharactersDrawn = 0;
    std::unique_ptr<gridtext::TLongTextFacts> FLongTextFacts;
    // The document Text paints as (see RichCellDocument), for a cell whose
    // text shows in Width x Height pixels (0 x 0: any cell), drawn by the
    // paint of the screen numbered Paint (-1: elsewhere).
    QTextDocument *RichTextDocument(const QString &Text, const QColor &Tint, int Width, int Height, int Paint);
    // The CONTROL-tag editors the cell editor set made (children of the grid).
    TEdit *FEditControl = nullptr;
    TComboBox *FComboControl = nullptr;
    TPoint FCtrlXY{-1, -1};
    QString FCtrlID, FCtrlType;
    bool FCtrlEditing = false;
    bool FCtrlDown = false;
    QString FAnchor;
    bool FOverAnchor = false;

    // Fixed-cell sizing, the selection resizer and disjunct selection by mouse.
    void FixedSizingHover(int X, int Y, bool ValidCell);
    bool StartFixedSizing(int X, int Y);
    void EndFixedSizing(int X, int Y);
    void StartSelectionResize(TMessage &Message, int X, int Y);
    void SelectionResizeMove(int X, int Y);
    bool DisjunctPress(TMessage &Message, int ACol, int ARow, TShiftState Keys);
    bool DisjunctRelease(int ACol, int ARow);
    bool DisjunctCellRelease(TShiftState Shift, int X, int Y);
    void SyncSelection();
    bool FSizeFixed = false, FSizingFixed = false, FSizeFixedR = false, FSizingFixedR = false;
    int FSizingFixedCol = -1, FSizeFixedX = 0, FSizingFixedRow = -1, FSizeFixedY = 0;
    bool FMouseDownClear = false;  // a press cleared the disjunct rows or columns
    bool FDeselectState = false;   // the release deselects the pressed row or column
    bool FSpinUpClick = false, FSpinDnClick = false;
    TGridRect FDropSelection{};
    bool FSyncing = false;         // guards two grids synchronised with each other
    bool FScrollSyncing = false;
    bool FURLEdit = false;

    // ======== floating footer panel and platform style colours ========
    // (footer_panel.cpp, loom_string_grid_footer.cpp)
public:
    using TFooterPaintEvent = std::function<void(TObject *Sender, int ACol, const TRect &ARect, TCanvas *ACanvas)>;
    // Paints a footer cell (or the whole footer, with fsCustomPaint) instead
    // of the cell painter.
    TFooterPaintEvent OnFooterPaint;
    // Fires once the footer panel is placed in the grid.
    TGridNotifyEvent OnCreatedFloatingFooter;
    TFooterPanel *FooterPanel() const { return FFooterPanel; }
    TCanvas *GetFooterCanvas();
    // The footer's Height, ShowHint or look changed: the panel follows.
    void FloatingFooterHeightChanged();
    void FloatingFooterHintChanged();
    // Takes the grid, line and text colours of the active platform style, or
    // leaves the style mode when the plain look ("Windows") is active.
    void ApplyVCLStyle();
    bool UseVCLStyles() const { return FUseVCLStyles; }

protected:
    // A click: OnClick, then the snapshot of the current cell (BeginCellEdit),
    // so that the value before an edit is known.
    void Click() override;


    // ======== typed cell graphics, comments, balloons, markers, cell buttons, radio groups ========
    // (loom_string_grid_decor.cpp; the hover note in loom_string_grid_mouse_move.cpp)
    // Columns are real columns unless said otherwise. Every add member
    // replaces whatever graphic the cell held; the create members hand back an
    // object the grid owns and frees with the graphic.
public:
    TBitmap *GetBitmap(int ACol, int ARow);
    TPicture *GetPicture(int ACol, int ARow);
    TFilePicture *GetFilePicture(int ACol, int ARow);
    bool HasBitmap(int ACol, int ARow) { return GetBitmap(ACol, ARow) != nullptr; }
    bool HasPicture(int ACol, int ARow) { return GetPicture(ACol, ARow) != nullptr; }
    void AddBitmap(int ACol, int ARow, TBitmap *ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val);
    TBitmap *CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign hal, TCellVAlign val);
    void AddPicture(int ACol, int ARow, TPicture *APicture, bool Transparent, TStretchMode StretchMode, int Padding,
                    TCellHAlign hal, TCellVAlign val);
    TPicture *CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                            TCellHAlign hal, TCellVAlign val);
    void AddFilePicture(int ACol, int ARow, TFilePicture *AFilePicture, bool Transparent, TStretchMode StretchMode,
                        int Padding, TCellHAlign hal, TCellVAlign val);
    TFilePicture *CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                                    TCellHAlign hal, TCellVAlign val);
    void AddIcon(int ACol, int ARow, TIcon *AIcon, TCellHAlign hal, TCellVAlign val);
    TIcon *CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val);
    void AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor);
    void AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor, TColor BKTextColor);
    void AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                              TColor BKTextColor, const QString &Fmt, int Min, int Max);
    void AddLoomProgress(int ACol, int ARow, int Min, int Max);
    void AddProgressPie(int ACol, int ARow, TColor Color, int Value);
    void SetProgressPie(int ACol, int ARow, int Value);
    void AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor, bool ShowValue);
    void AddShape(int ACol, int ARow, TCellShape Shape, TColor FillColor, TColor LineColor, TCellHAlign hal,
                  TCellVAlign val);
    void SetShapeColor(int ACol, int ARow, TColor FillColor);
    TColor GetShapeColor(int ACol, int ARow);
    void AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor);
    void AddScrollBar(int ACol, int ARow, bool AutoRange);
    bool HasProgress(int ACol, int ARow);
    bool HasRating(int ACol, int ARow);
    bool HasScrollBar(int ACol, int ARow);
    bool HasAutoRangeScrollBar(int ACol, int ARow);
    void SetScrollPosition(int ACol, int ARow, int Pos);
    int GetScrollPosition(int ACol, int ARow);
    struct TScrollProp
    {
        int PageSize = -1;
        int Range = -1;
    };
    void SetScrollProp(int ACol, int ARow, TScrollProp Prop);
    TScrollProp GetScrollProp(int ACol, int ARow);
    void RemoveBitmap(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctBitmap); }
    void RemovePicture(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctPicture); }
    void RemoveFilePicture(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctFilePicture); }
    void RemoveIcon(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctIcon); }
    void RemoveProgress(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctProgress); }
    void RemoveLoomProgress(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctXPProgress); }
    void RemoveProgressPie(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctProgressPie); }
    void RemoveRangeIndicator(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctRangeIndicator); }
    void RemoveShape(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctShape); }
    void RemoveRating(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctRating); }
    void RemoveScrollBar(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctScrollBar); }

    // Rotated text: the angle is brought into 0..360.
    void AddRotated(int ACol, int ARow, int AAngle, const QString &s);
    bool IsRotated(int ACol, int ARow, int &AAngle);
    void RemoveRotated(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctRotated); }
    void SetRotated(int ACol, int ARow, int AAngle);

    // The object also derives from IGridCellDrawer (grid_cell_drawer.h) to be
    // painted; it stays the caller's.
    void AddInterfacedCell(int ACol, int ARow, TObject *AObject);
    TObject *GetInterfacedCell(int ACol, int ARow);
    void RemoveInterfacedCell(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctInterface); }

    void AddComment(int ACol, int ARow, const QString &Comment);
    void AddColorComment(int ACol, int ARow, const QString &Comment, TColor Color);
    QString GetComment(int ACol, int ARow);
    void SetComment(int ACol, int ARow, const QString &Value);
    bool IsComment(int ACol, int ARow, QString &Comment);
    void RemoveComment(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctComment); }
    void RemoveAllComments();

    void AddBalloon(int ACol, int ARow, const QString &Title, const QString &Text, TBalloonIcon Icon);
    void RemoveBalloon(int ACol, int ARow);
    bool HasBalloon(int ACol, int ARow);
    bool IsBalloon(int ACol, int ARow, QString &Title, QString &Text, TBalloonIcon &Icon);

    void AddMarker(int ACol, int ARow, int ErrPos, int ErrLen);
    void RemoveMarker(int ACol, int ARow);
    void RemoveAllMarkers();
    void GetMarker(int ACol, int ARow, int &ErrPos, int &ErrLen);

    void AddButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal, TCellVAlign val);
    void AddBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TBitmap *Glyph, TCellHAlign hal,
                      TCellVAlign val);
    TBitmap *CreateBitButton(int ACol, int ARow, int bw, int bh, const QString &Caption, TCellHAlign hal,
                             TCellVAlign val);
    // These three take a display column.
    void SetButtonText(int ACol, int ARow, const QString &Caption);
    QString GetButtonText(int ACol, int ARow);
    void PushButton(int ACol, int ARow, bool Push);
    void RemoveButton(int ACol, int ARow);
    void RemoveBitButton(int ACol, int ARow) { RemoveButton(ACol, ARow); }
    void RemoveAllButtons();
    bool HasButton(int ACol, int ARow);
    // Whether client point (X, Y) lies on the button of display cell
    // (ACol, ARow), where the painter last put it.
    bool InCellButton(int ACol, int ARow, int X, int Y);

    // Tri-state check boxes and radio groups.
    static TCheckBoxState BoolToCheckBoxState(bool bChecked)
    {
        return bChecked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    }
    void AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State);
    bool GetCheckBoxState(int ACol, int ARow, TCheckBoxState &State);
    // Over the caller's list, which stays the caller's.
    void AddRadio(int ACol, int ARow, bool DirRadio, int IdxRadio, TStrings *Options);
    // Over a new list the grid owns; the caller fills it.
    TStrings *CreateRadio(int ACol, int ARow, bool DirRadio, int IdxRadio);
    bool GetRadioIdx(int ACol, int ARow, int &IdxRadio);
    bool SetRadioIdx(int ACol, int ARow, int IdxRadio);
    TStrings *GetRadioStrings(int ACol, int ARow);
    bool IsRadio(int ACol, int ARow);
    void RemoveRadio(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctRadio); }

    // The size of a cell's text as painted (real column ACol). VS leaves
    // room for a cell button, SB measures word-wrapped in the cell's width;
    // rotated cells give the box of the turned text.
    TSize GetCellTextSize(int ACol, int ARow, bool VS, bool SB);
    TSize MeasureCellText(int RCol, int DCol, bool VS, bool SB, int ARow);
    // What the paint of a cell (display column DCol) Width by Height pixels
    // draws of its texts, in the text routine's own account: the lines it
    // laid out, which it drew and where they show (see TDrawnTextLog).
    std::vector<TDrawnText> PaintedCellText(int DCol, int ARow, int Width, int Height);

private:
    TPoint FHoverButton{-1, -1};

public:

    // The display cell whose button is under the mouse, (-1, -1) for none;
    // the move over the grid keeps it and repaints the cells it leaves and enters.
    TPoint HoverButton() const { return FHoverButton; }
    void UpdateHoverButton(int ACol, int ARow, int X, int Y);

    // The note a hover over the cell shows: its comment, or its balloon's
    // title and text; long notes are cut to a size a hint window can show.
    QString CellNoteHint(int ACol, int ARow);

private:
    friend class TFooterPanel;
    void PlaceFooterPanel();
    // The footer row is no cell to move to; the current row stays above
    // the footer panel.
    bool FooterSelectCell(int ARow, bool &Allow);
    // ==== Sorting and row filtering ========================================================    // The comparisons and the quicksort live in grid_sort.h, the filter
    // conditions in filter_match.h; these members connect them to the cells,
    // the current row, the hidden-row store and the header's filter button.
public:
    void Sort(int Column, TSortDirection Direction);
    void SortByColumn(int Col);
    // Rows Left..Right by one column or by the sort keys, without the frame of QSort.
    void QuickSort(int Col, int Left, int Right);
    void QuickSortIndexed(int Left, int Right);
    // Compares the two rows' cells of Col (cascading over the next columns on
    // a tie); swaps them and answers true when the result equals SortDir.
    bool SortLine(int Col, int ARow1, int ARow2);
    void InitSortXRef();
    // -1, 0 or 1 by the column's sort style (Descending places blanks).
    int CompareCells(int ACol, int ARow1, int ARow2, bool Descending);
    TSortIndexList *SortIndexList() const { return FSortIndexes.get(); }
    long Compares() const { return FCompares; }
    long Swaps() const { return FSwaps; }
    int SortDir() const { return FSortDir; }
    int SortTime() const { return FSortTime; }

    void SetFilterActive(bool Value);
    // Hides the row (display index) when it does not pass the filter.
    void FilterRow(int ARow);
    // Hides every normal row that does not pass, as one level of the hidden-row store.
    void ApplyFilter();
    bool RemoveLastFilter();
    void RemoveAllFilters();
    void NarrowDown(const QString &ACondition, int AColumn);
    bool FilterDropDownCheck() const { return FFilterDropDownCheck; }
    void SetFilterDropDownCheck(bool Value) { FFilterDropDownCheck = Value; }
    bool FilterNormalCellsOnly() const { return FFilterNormalCellsOnly; }
    void SetFilterNormalCellsOnly(bool Value) { FFilterNormalCellsOnly = Value; }
    // The two pop-up lists of the header's filter button (made on first use).
    TDropList *FilterDropList();
    TDropCheckList *FilterCheckList();
    // Opens the filter list of display column ACol under its header cell in row ARow.
    void ShowFilterDropDown(int ACol, int ARow);

    std::function<void(TObject *Sender, const QString &Str1, const QString &Str2, int &Res)> OnCustomCompare;
    std::function<void(TObject *Sender, int ACol, int Row1, int Row2, int &Res)> OnRawCompare;
    std::function<void(TObject *Sender, int ARow, bool &Allow)> OnCustomFilter;
    std::function<void(TObject *Sender, int Progress)> OnFilterProgress;
    std::function<void(TObject *Sender, int Column, int ItemIndex, const QString &FriendlyName,
                       QString &FilterCondition, TStrings *CheckList)>
        OnFilterCheck;

private:
    class TGridSortRows;
    friend class TGridSortRows;
    // The common frame of QSort, QSortIndexed and the group sorts: column 0
    // aside, update lock, hidden columns, current row, restores (also when
    // the sort raises). Run sorts between FixedRows and the last normal row.
    void SortFrame(bool Indexed, bool Groups);
    // A sort may leave the rows in place and move each one once at the end
    // when an exchange does nothing beyond what MoveSortedRows does: no
    // derived grid replaces SortSwapRows, no compare event sees row numbers,
    // whole rows move (not SingleColumn) and the cross reference covers the
    // rows First..Last or none of them.
    bool CanDeferSortSwaps(int First, int Last) const;
    bool SortSwapRowsOverridden() const;
    // What SortSwapRows does for each of `Swaps` exchanges, done once for
    // rows First .. First + Order.size() - 1: row First + i receives the row
    // that was at First + Order[i] (cells, cell properties, height, the
    // selection and modified flags, the cross reference, the followed row).
    void MoveSortedRows(int First, const std::vector<int> &Order, long Swaps);
    // Sorts inside every deepest node group.
    void SortGroups(bool Indexed);
    TSortOptions SortOptions() const;
    // A sort click on the header of real column RCol: direction rules, undo, sort keys.
    void HeaderSortClick(int RCol);
    // The release on a header's filter button opens its list; any other release closes it.
    bool FilterDropDownRelease(int X, int Y);
    void KeepFixedRowsWhileFiltering();
    std::unique_ptr<TDropList> FDropList;
    std::unique_ptr<TDropCheckList> FDropCheckList;
    long FCompares = 0;
    long FSwaps = 0;
    int FSortDir = 1;
    int FSortRow = -1;
    int FSortTime = 0;
    int FFilterFixedRows = 0;
    bool FFilterDropDownCheck = false;
    QString FLastFilter;
    struct TFilterCacheEntry
    {
        QString text;
        bool caseSensitive = true;
        std::shared_ptr<TFilterCondition> condition;
    };
    std::vector<TFilterCacheEntry> FFilterCache;
    // ==== end of sorting and row filtering =========================================================

    // ======== find and replace, highlighting and marking, cell checking, fills ========
    // (grid_find.cpp holds the engine; loom_string_grid_find.cpp and
    //  loom_string_grid_hilight.cpp the grid's side)
public:
    // The first cell after StartCell ((-1, -1): from the beginning, or the
    // end with fnBackward) whose text matches S; (-1, -1) when none.
    TPoint Find(TPoint StartCell, const QString &S, TFindParameters FindParams);
    TPoint FindWide(TPoint StartCell, const QString &S, TFindParameters FindParams);
    TPoint FindFirst(const QString &S, TFindParameters FindParams);
    TPoint FindNext();
    // Replaces OrigStr by NewStr in every matching cell; the number of cells changed.
    int Replace(const QString &OrigStr, const QString &NewStr, TFindParameters FindParams);
    // Type-ahead: the first normal row whose sort column starts with S (upper case); -1 when none.
    int Search(const QString &S);
    TPoint SearchCell() const { return FSearchCell; }
    void SetSearchCell(TPoint Value) { FSearchCell = Value; }
    QString SearchCache() const { return FSearchCache; }
    TFindParameters FindParams() const { return FFindParams; }
    int FindCol() const { return FFindCol; }
    void SetFindCol(int Value) { FFindCol = Value; }
    int FindRow() const { return FFindRow; }
    void SetFindRow(int Value) { FFindRow = Value; }
    // Decides fnMatchRegular conditions; without one, the filter's conditions.
    TFindConditionMatch FindConditionMatch;

    QString HilightText(bool DoCase, const QString &S, const QString &Text) const;
    QString MarkText(bool DoCase, const QString &S, const QString &Text) const;
    QString UnHilightText(const QString &S) const;
    QString UnMarkText(const QString &S) const;
    void HilightInCell(bool DoCase, int Col, int Row, const QString &HiText);
    void MarkInCell(bool DoCase, int Col, int Row, const QString &HiText);
    void UnHilightInCell(int Col, int Row);
    void UnMarkInCell(int Col, int Row);
    void HilightInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText);
    void MarkInCol(bool DoFixed, bool DoCase, int Col, const QString &HiText);
    void UnHilightInCol(bool DoFixed, int Col);
    void UnMarkInCol(bool DoFixed, int Col);
    void HilightInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText);
    void MarkInRow(bool DoFixed, bool DoCase, int Row, const QString &HiText);
    void UnHilightInRow(bool DoFixed, int Row);
    void UnMarkInRow(bool DoFixed, int Row);
    void HilightInGrid(bool DoFixed, bool DoCase, const QString &HiText);
    void MarkInGrid(bool DoFixed, bool DoCase, const QString &HiText);
    void UnHilightInGrid(bool DoFixed);
    void UnMarkInGrid(bool DoFixed);

    bool CheckCell(int Col, int Row);
    bool CheckCells(int FromCol, int FromRow, int ToCol, int ToRow);
    bool CheckCol(bool DoFixed, int Col);
    bool CheckRow(bool DoFixed, int Row);
    bool CheckGrid(bool DoFixed);

    void TextFill(bool DoFixed, const QString &Txt);
    void FormatFill(bool DoFixed, const QString &Fmt);
    void RandomFill(bool DoFixed, int Rnd);
    void LinearFill(bool DoFixed);

private:
    TPoint DoFind(TPoint StartCell, const QString &S, TFindParameters FindParams);
    // The contracted node whose hidden rows hold a real row (display row; -1 when none).
    int FindNodeOfRealRow(int ARow);
    // Wraps (Tag set) or unwraps (Tag empty handled by Remove) the matches in a rectangle.
    void TagMatchesInRect(int FromCol, int FromRow, int ToCol, int ToRow, bool DoCase, const QString &HiText,
                          const QString &Tag);
    void RemoveTagInRect(int FromCol, int FromRow, int ToCol, int ToRow, const QString &Tag);
    QString TaggingText(int ACol, int ARow) const;
    template <class F> void FillNormalOrAll(bool DoFixed, F Fill);
    TPoint FSearchCell{-1, -1};
    QString FSearchCache;
    TFindParameters FFindParams;
    int FFindCol = -1, FFindRow = -1;
    // The texts of the column searched last, for searching it again.
    TFindColumnCopy FFindColumnCopy;
    // ======== end of find, highlighting, checking and fills ========

    // ======== node rows, summary rows and grouping ========
    // (loom_string_grid_nodes.cpp, loom_string_grid_group.cpp; grid_group.* the run finder)
public:
    using TNodeAllowEvent = std::function<void(TObject *Sender, int ARow, int ARowReal, bool &Allow)>;
    using TNodeEvent = std::function<void(TObject *Sender, int ARow, int ARowReal)>;
    TNodeAllowEvent OnBeforeExpandNode, OnBeforeContractNode;
    TNodeEvent OnExpandNode, OnContractNode;

    // Real rows: AddNode .. InsertChildRow; display rows: the queries.
    void AddNode(int ARow, int Span);
    void RemoveNode(int ARow);
    void RemoveAllNodes();
    bool IsNode(int ARow);
    bool IsSummary(int ARow);
    bool GetNodeState(int ARow);
    void SetNodeState(int ARow, bool Value);
    int GetNodeLevel(int ARow);
    int GetNodeSpan(int ARow);
    void SetNodeSpan(int ARow, int Span);
    void UpdateNodeSpan(int ARow, int Delta);
    int GetSubNodeCount(int ARow);
    void UpdateSubNodeCount(int ARow, int Delta);
    void ExpandNode(int ARow);
    void ContractNode(int ARow);
    void ExpandAll();
    void ContractAll();
    int GetParentRow(int ARow);
    int GetNodeSpanType(int ARow);
    bool InNodeGlyph(int ARow, int X);
    void InsertNormalRow(int ARow);
    void RemoveNormalRow(int ARow);
    void InsertChildRow(int ARow, int InsertAt);
    void RemoveChildRow(int ARow);
    void SetSummaryRow(int ARow);
    int NumNodes() const { return FNumNodes; }

    // Expand cells: a cell whose row switches between two heights.
    void AddExpand(int ACol, int ARow, int ExpandedHeight);
    void RemoveExpand(int ACol, int ARow);
    bool HasExpand(int ACol, int ARow);
    bool ToggleExpand(int ACol, int ARow);
    bool GetExpandState(int ACol, int ARow);
    int GetExpandHeight(int ACol, int ARow, bool Expanded);

    void SetGroupColumn(int Value);
    void GroupCalc(int Colindex, int Method);
    // These five also give the column of a visible floating footer the
    // matching calculation.
    void GroupSum(int Colindex) { GroupCalcWithFooter(Colindex, 1, acSUM); }
    void GroupAvg(int Colindex) { GroupCalcWithFooter(Colindex, 2, acAVG); }
    void GroupMin(int Colindex) { GroupCalcWithFooter(Colindex, 3, acMIN); }
    void GroupMax(int Colindex) { GroupCalcWithFooter(Colindex, 4, acMAX); }
    void GroupCount(int Colindex) { GroupCalcWithFooter(Colindex, 5, acCOUNT); }
    void GroupCustomCalc(int Colindex) { GroupCalc(Colindex, 6); }
    void GroupDistinct(int Colindex) { GroupCalc(Colindex, 7); }
    void GroupStdDev(int Colindex) { GroupCalc(Colindex, 8); }
    bool IsGrouping() const { return FIsGrouping; }

private:
    void GroupCalcWithFooter(int Colindex, int Method, TColumnCalcType FooterCalc);
    TCellGraphic *NodeGraphic(int ADisplRow) const;
    // Grouping()->ShowGroupCount(): the number of a node row's data rows
    // after its text in column 1.
    void AppendGroupCount(int ARow, QString &Value) const;
    // The hidden row whose text the display hook is reading (AllCells), null
    // while it reads a shown row.
    mutable const TGridItem *FHookHiddenEntry = nullptr;
    // The last display row of a node's span below it (a span of 0 or less
    // reaches to the row before the next node row).
    int NodeSpanEnd(int ADisplRow);
    // A press on a node glyph in column 0: expands or contracts; true when handled.
    bool NodeGlyphPress(int ACol, int ARow, int X);
    // Grouping()->AutoSelectGroup(): the node row and its group's rows become
    // the selection (with disjunct row selection, the group's rows are added).
    void SelectGroup(int ANode);
    void ColourGroupRow(int ARow, bool Header);
    void ResetGroupRowColours(int ARow, bool Header);
    void OrderRowsForGrouping(int Colindex);
    // Whole-table moves for ExpandAll / ContractAll: every hidden row back in
    // place at once, or the listed rows (none hidden yet) out at once.
    void ShowAllHiddenRowsInPlace();
    void HideShownRowsAtOnce(const std::vector<int> &Rows);
    int FNumNodes = 0;
    bool FIsGrouping = false;
    QString FGroupCaption, FGroupFooter;
    int FGroupWidth = 0;
    // ======== end of node rows, summary rows and grouping ========

    // ======== the search panel at the footer ========
    // (search_panel.cpp: the panel; loom_string_grid_search.cpp: the grid's handlers)
public:
    using TSearchEditChangeEvent = std::function<void(TObject *Sender, const QString &Value, bool &DoSearch)>;
    TSearchEditChangeEvent OnSearchEditChange;
    TNotifyEvent OnSearchFooterClose;
    TGridNotifyEvent OnCreatedSearchFooter;
    // The panel; made when the search footer is first shown.
    TSearchPanel *SearchPanel() const { return FSearchPanel; }
    void SearchEditChanged(TObject *Sender);
    void SearchForwardClick(TObject *Sender);
    void SearchBackwardClick(TObject *Sender);
    void SearchExitClick(TObject *Sender);
    void SearchHighlightClick(TObject *Sender);

private:
    // The find flags the panel's settings choose.
    TFindParameters SearchPanelParams(bool WithFixedAndHidden);
    void SearchPanelHilight(const QString &Text);
    void SearchPanelUnHilight();
    void SetSearchEditColor(TColor Value);
    QString FSearchFooterText; // the text the last find-next/previous ran with
    // ======== end of the search panel ========

    // ======== the focus frame and the move arrows over the grid ========
    // (loom_string_grid_overlays.cpp)
public:
    // The glowing frame around the client rectangle R of a cell.
    void ShowFocusWindow(const TRect &R);
    // Hides the frame; when this grid's frame is the tracked one, the
    // program forgets it.
    void HideFocusWindow();
    // Puts the frame around the current cell again.
    void MoveFocusWindow();
    TGridFocusWindow *FocusWindow() const { return FFocusWindow; }
    // The grid whose focus frame is shown, at most one in the program.
    static TLoomStringGrid *FocusFrameGrid();
    // The arrow windows shown at the target of a column or row move; null
    // until a move first shows them.
    TArrowWindow *ArrowWindow(int Direction) const;

private:
    // Shows the frame around the cell being edited when the focus helper
    // is on, and tracks this grid.
    void UpdateFocusFrame();
    // The arrows at the target of the column or row move under the mouse.
    void ShowMoveArrows(int ACol, int ARow);
    void HideMoveArrows();
    TArrowWindow *MakeArrow(TArrowWindow *&Arrow, int Direction);
    // ======== end of the focus frame and the move arrows ========

    // ======== the scroll bar of a cell (loom_string_grid_cell_scrollbar.cpp) ========
private:
    static constexpr int CellScrollBarWidth = 17;
    // Draws the scroll bar of a cell at the right edge of R, takes its
    // width off R and returns the scroll position (the text's offset).
    int PaintCellScrollBar(TCanvas &C, int RCol, int ARow, TRect &R);

public:
    // The live scroll bar placed over the cell under the mouse when that
    // cell has a scroll bar of its own; null until first needed.
    TScrollBar *CellScrollBar() const { return FCellScrollBar; }

private:
    // Over a cell with a scroll bar the live bar takes its place; over any
    // other valid cell it hides.
    void PlaceCellScrollBar(int ACol, int ARow);
    // The live bar's scrolling moves the cell's position.
    void CellScrollBarScroll(TScrollCode Code, int &ScrollPos);
    TScrollBar *FCellScrollBar = nullptr;
    int FScrollCol = -1, FScrollRow = -1;
    // ======== end of the scroll bar of a cell ========

    // ======== cells on paper (loom_string_grid_print.cpp) ========
public:
    // Paints a cell as the screen does, for paper: print colours and fonts,
    // no selection, focus, hover or cell buttons, cell graphics only with
    // PrintSettings.PrintGraphics. ARect is in screen pixels; the caller's
    // canvas maps them onto the paper.
    void PaintCellForPrint(TCanvas *ACanvas, int ACol, int ARow, const TRect &ARect);

private:
    // The background of a cell on paper, as the screen fills it: the print
    // colours, a gradient of up to 64 steps where the cell has one.
    void PaintPrintBackground(TCanvas &C, TCellPaint &P);
    bool FPrintPaint = false; // the cell painter draws for paper
    // ======== end of cells on paper ========
};
