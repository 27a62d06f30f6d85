#pragma once

// The settings objects of the table control that its painting, sorting,
// filtering and printing read: floating footer, sort settings, drag and drop,
// control look, grouping, balloons, modified rows, progress bars, the filter
// drop-down and the active filter, the background, and the hidden-row store
// entry. Here they carry their values and defaults; the behaviour that reads
// them is the painting, input and row-operation code.

#include "controls/grid/core/grid_defs.h"
#include "controls/grid/core/grid_props.h"
#include "controls/grid/data/grid_sort.h"

#include "platform/gfx/bitmap.h"
#include "platform/grid/cell_store.h"
#include "platform/gfx/graphics.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/stringlist.h"

#include <functional>
#include <memory>
#include <vector>

class TLoomStringGrid;
using TAuxNotify = std::function<void(TObject *Sender)>;

enum class TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint };
using enum TFooterStyle;

class TFloatingFooter : public TPersistent
{
public:
    explicit TFloatingFooter(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;
    // Visible and FooterStyle also set the grid's FixedFooters (1 for a shown
    // footer of style fsFixedLastRow, else 0) and whether the grid paints its
    // last row among the cells.
    GRID_PROP_SET(bool, Visible, false)
    GRID_PROP_SET(TFooterStyle, FooterStyle, fsFixedLastRow)
    GRID_PROP_SET(TColor, Color, clBtnFace)
    GRID_PROP_SET(TColor, BorderColor, clNone)
    GRID_PROP(bool, EnableCalculation, true)
    GRID_PROP(bool, CalculateHiddenRows, true)
    // The panel is Height - 1 high (a positive Height only).
    GRID_PROP_SET(int, Height, 0)
    GRID_PROP_SET(int, Column, 0)
    GRID_PROP_SET(QString, CustomTemplate, QString())
    GRID_PROP_SET(bool, ShowHint, false)
    std::function<void(TObject *Sender, int ACol, QString &Value, int ARow)> OnCalcFooter;

private:
    template <class T>
    void Store(T &Field, const T &Value, void (TLoomStringGrid::*Follow)());
    TLoomStringGrid *FOwner;
};

enum class TIndexSortKey { ikShift, ikCtrl, ikAlt };
using enum TIndexSortKey;

// How the table sorts (see grid_sort.h for the comparisons) and what its
// header shows of it. The one-line text form: "u<col>" ascending, "d<col>"
// descending, "i;" followed by the sort key list for a sort by several columns.
class TSortSettings : public TPersistent
{
public:
    explicit TSortSettings(TLoomStringGrid *AOwner) : FOwner(AOwner) {}
    void Assign(const TPersistent *Source) override;
    QString SaveToString() const;
    // An empty value does nothing; a value shorter than 2 characters raises
    // "Invalid sort settings specifier"; a complete value sorts the table.
    void LoadFromString(const QString &Value);
    // No sort column, no sort keys.
    void Remove();
    void ToggleDirection();

    bool Show() const { return FShow; }
    void SetShow(bool Value);
    GRID_PROP(bool, IndexShow, false)
    GRID_PROP(bool, Full, true)
    GRID_PROP(bool, SingleColumn, false)
    GRID_PROP(bool, IgnoreBlanks, false)
    GRID_PROP(TSortBlankPosition, BlankPos, blFirst)
    GRID_PROP(bool, AutoFormat, true)
    GRID_PROP(TSortDirection, Direction, sdAscending)
    GRID_PROP(bool, NormalCellsOnly, false)
    GRID_PROP(bool, FixedCols, false)
    GRID_PROP(int, Column, -1)
    int Row() const { return FRow; }
    // Raises "Sort row should be smaller than number of fixed rows".
    void SetRow(int Value);
    GRID_PROP(bool, AutoColumnMerge, false)
    GRID_PROP(TColor, IndexColor, 0xFFFF)
    GRID_PROP(TSortDirection, InitSortDirection, sdAscending)
    GRID_PROP(bool, UndoSort, false)
    GRID_PROP(bool, AutoSortForGrouping, true)
    GRID_PROP(bool, SortOnVirtualCells, true)
    GRID_PROP(bool, IgnoreCase, false)
    TColor HeaderColor() const { return FHeaderColor; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    TColor HeaderMirrorColor() const { return FHeaderMirrorColor; }
    TColor HeaderMirrorColorTo() const { return FHeaderMirrorColorTo; }
    void SetHeaderColor(TColor Value) { SetHeaderColour(FHeaderColor, Value); }
    void SetHeaderColorTo(TColor Value) { SetHeaderColour(FHeaderColorTo, Value); }
    void SetHeaderMirrorColor(TColor Value) { SetHeaderColour(FHeaderMirrorColor, Value); }
    void SetHeaderMirrorColorTo(TColor Value) { SetHeaderColour(FHeaderMirrorColorTo, Value); }
    GRID_PROP(TIndexSortKey, IndexSortKey, ikShift)
    TBitmap *UpGlyph() { return &FAscGlyph; }
    TBitmap *DownGlyph() { return &FDescGlyph; }
    TBitmap *IndexUpGlyph() { return &FIndexAscGlyph; }
    TBitmap *IndexDownGlyph() { return &FIndexDescGlyph; }
    void SetUpGlyph(const TBitmap &Value) { FAscGlyph.Assign(Value); }
    void SetDownGlyph(const TBitmap &Value) { FDescGlyph.Assign(Value); }
    void SetIndexUpGlyph(const TBitmap &Value) { FIndexAscGlyph.Assign(Value); }
    void SetIndexDownGlyph(const TBitmap &Value) { FIndexDescGlyph.Assign(Value); }

private:
    void SetHeaderColour(TColor &Field, TColor Value);
    TLoomStringGrid *FOwner;
    bool FShow = false;
    int FRow = 0;
    TColor FHeaderColor = clNone, FHeaderColorTo = clNone, FHeaderMirrorColor = clNone,
           FHeaderMirrorColorTo = clNone;
    TBitmap FAscGlyph, FDescGlyph, FIndexAscGlyph, FIndexDescGlyph;
};

class TDragDropSettings : public TPersistent
{
public:
    explicit TDragDropSettings(TLoomStringGrid *AOwner) : FGrid(AOwner) {}
    void Assign(const TPersistent *Source) override;
    // The grid's window takes drops while this is on.
    GRID_PROP_SET(bool, OleDropTarget, false)
    // Rich text travels in drags (a switch for every grid).
    GRID_PROP_SET(bool, OleDropRTF, false)
    GRID_PROP(bool, OleDropSource, false)
    GRID_PROP(bool, OleCopyAlways, false)
    GRID_PROP(bool, OleColumnDragDrop, false)
    GRID_PROP(bool, OleColumnReorder, false)
    GRID_PROP(bool, OleColumnsOnly, false)
    GRID_PROP(bool, OleAcceptFiles, true)
    GRID_PROP(bool, OleAcceptText, true)
    GRID_PROP(bool, OleAcceptURLs, true)
    GRID_PROP(bool, OleEntireRows, false)
    GRID_PROP(bool, OleAppendRows, false)
    GRID_PROP(bool, ShowCells, true)
    GRID_PROP(bool, OleInsertRows, false)
    GRID_PROP(bool, OleRemoveRows, false)

private:
    TLoomStringGrid *FGrid;
};

class TDragScrollOptions : public TPersistent
{
public:
    explicit TDragScrollOptions(TLoomStringGrid *AOwner = nullptr) : FGrid(AOwner) {}
    void Assign(const TPersistent *Source) override;
    // While on, the grid's window hears of every drag over it, also of one
    // it does not take (it scrolls, and refuses the drop).
    GRID_PROP_SET(bool, Active, false)
    GRID_PROP(int, InitialDelay, 1000)
    GRID_PROP(int, RepeatDelay, 250)
    GRID_PROP(int, MarginTop, 50)
    GRID_PROP(int, MarginBottom, 50)
    GRID_PROP(int, MarginLeft, 50)
    GRID_PROP(int, MarginRight, 50)

private:
    TLoomStringGrid *FGrid;
};

// How check boxes and radio buttons are drawn.
enum class TGridControlStyle { csClassic, csFlat, csWinXP, csBorland, csLoom, csGlyph, csTheme };

// A setting of a look object that repaints its grid when written.
#define LOOK_PROP(Type, Name, Default)                                                                             \
public:                                                                                                            \
    Type Name() const { return F##Name; }                                                                          \
    void Set##Name(Type value)                                                                                     \
    {                                                                                                              \
        F##Name = value;                                                                                           \
        Repaint();                                                                                                 \
    }                                                                                                              \
                                                                                                                   \
private:                                                                                                           \
    Type F##Name = Default;                                                                                        \
                                                                                                                   \
public:

// The look of the controls inside cells and of the fixed cells' gradients.
// The gradient setters forward to the grid's own gradient colours (the ones
// the painter reads): From/To only when the value is not clNone, mirrors
// always, hover and pressed colours without a repaint.
class TControlLook : public TPersistent
{
public:
    explicit TControlLook(TLoomStringGrid *AOwner);
    // Copies from another control look into the storage (no forwarding, no repaint).
    void Assign(const TPersistent *Source) override;
    // Back to the constructor's colours.
    void Init();

    LOOK_PROP(int, CheckSize, 15)
    LOOK_PROP(int, RadioSize, 10)
    LOOK_PROP(TColor, Color, clBlack)
    LOOK_PROP(TGridControlStyle, ControlStyle, TGridControlStyle::csTheme)
    LOOK_PROP(TColor, CommentColor, clRed)
    LOOK_PROP(bool, FlatButton, false)
    LOOK_PROP(bool, ProgressXP, false)
    LOOK_PROP(int, ProgressMarginX, 2)
    LOOK_PROP(int, ProgressMarginY, 2)
    LOOK_PROP(bool, DropDownAlwaysVisible, false)
    LOOK_PROP(bool, SpinButtonsAlwaysVisible, false)
    LOOK_PROP(bool, NoDisabledCheckRadioLook, false)
    LOOK_PROP(bool, NoDisabledButtonLook, false)
    GRID_PROP(bool, FixedDropDownButton, false)
    GRID_PROP(bool, CheckAlwaysActive, false)
    GRID_PROP(bool, RadioAlwaysActive, false)
    GRID_PROP(int, DropDownCount, 8)
    GRID_PROP(int, HintMaxWidth, 0)
    GRID_PROP(TColor, ProgressBorderColor, clGray)

    TBitmap *CheckedGlyph() { return &FCheckedGlyph; }
    TBitmap *UnCheckedGlyph() { return &FUnCheckedGlyph; }
    TBitmap *RadioOnGlyph() { return &FRadioOnGlyph; }
    TBitmap *RadioOffGlyph() { return &FRadioOffGlyph; }
    void SetCheckedGlyph(const TBitmap &v);
    void SetUnCheckedGlyph(const TBitmap &v);
    void SetRadioOnGlyph(const TBitmap &v);
    void SetRadioOffGlyph(const TBitmap &v);

    TColor FixedGradientFrom() const { return FFixedGradientFrom; }
    void SetFixedGradientFrom(TColor v);
    TColor FixedGradientTo() const { return FFixedGradientTo; }
    void SetFixedGradientTo(TColor v);
    TColor FixedGradientMirrorFrom() const { return FFixedGradientMirrorFrom; }
    void SetFixedGradientMirrorFrom(TColor v);
    TColor FixedGradientMirrorTo() const { return FFixedGradientMirrorTo; }
    void SetFixedGradientMirrorTo(TColor v);
    // Hover (index 0..4: From, To, MirrorFrom, MirrorTo, Border) and pressed colours.
    TColor FixedGradientHoverFrom() const { return FHover[0]; }
    void SetFixedGradientHoverFrom(TColor v) { SetHover(0, v); }
    TColor FixedGradientHoverTo() const { return FHover[1]; }
    void SetFixedGradientHoverTo(TColor v) { SetHover(1, v); }
    TColor FixedGradientHoverMirrorFrom() const { return FHover[2]; }
    void SetFixedGradientHoverMirrorFrom(TColor v) { SetHover(2, v); }
    TColor FixedGradientHoverMirrorTo() const { return FHover[3]; }
    void SetFixedGradientHoverMirrorTo(TColor v) { SetHover(3, v); }
    TColor FixedGradientHoverBorder() const { return FHover[4]; }
    void SetFixedGradientHoverBorder(TColor v) { SetHover(4, v); }
    TColor FixedGradientDownFrom() const { return FDown[0]; }
    void SetFixedGradientDownFrom(TColor v) { SetDown(0, v); }
    TColor FixedGradientDownTo() const { return FDown[1]; }
    void SetFixedGradientDownTo(TColor v) { SetDown(1, v); }
    TColor FixedGradientDownMirrorFrom() const { return FDown[2]; }
    void SetFixedGradientDownMirrorFrom(TColor v) { SetDown(2, v); }
    TColor FixedGradientDownMirrorTo() const { return FDown[3]; }
    void SetFixedGradientDownMirrorTo(TColor v) { SetDown(3, v); }
    TColor FixedGradientDownBorder() const { return FDown[4]; }
    void SetFixedGradientDownBorder(TColor v) { SetDown(4, v); }

private:
    void Repaint();
    void SetHover(int i, TColor v);
    void SetDown(int i, TColor v);

    TLoomStringGrid *FOwner;
    TBitmap FCheckedGlyph, FUnCheckedGlyph, FRadioOnGlyph, FRadioOffGlyph;
    TColor FFixedGradientFrom = clNone;
    TColor FFixedGradientTo = clNone;
    TColor FFixedGradientMirrorFrom = clNone;
    TColor FFixedGradientMirrorTo = clNone;
    TColor FHover[5] = {0x808080, 0xFFFFFF, clNone, clNone, 0xC0C0C0};
    TColor FDown[5] = {0x808080, 0xC0C0C0, clNone, clNone, 0x808080};
};

class TGrouping : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, HeaderColor, clNone)
    GRID_PROP(TColor, HeaderColorTo, clNone)
    GRID_PROP(TColor, HeaderTextColor, clNone)
    GRID_PROP(TColor, SummaryColor, clNone)
    GRID_PROP(TColor, SummaryColorTo, clNone)
    GRID_PROP(TColor, SummaryTextColor, clNone)
    GRID_PROP(bool, HeaderUnderline, false)
    GRID_PROP(int, HeaderLineWidth, 2)
    GRID_PROP(TColor, HeaderLineColor, 0xFF0000)
    GRID_PROP(bool, SummaryLine, false)
    GRID_PROP(TColor, SummaryLineColor, 0xFF0000)
    GRID_PROP(int, SummaryLineWidth, 2)
    GRID_PROP(bool, ShowGroupCount, false)
    GRID_PROP(QString, GroupCountFormat, QString())
    GRID_PROP(bool, Summary, false)
    GRID_PROP(bool, MergeHeader, false)
    GRID_PROP(bool, MergeSummary, false)
    GRID_PROP(bool, AutoSelectGroup, false)
    GRID_PROP(bool, AutoCheckGroup, false)
};

class TBalloonSettings : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(TColor, TextColor, clNone)
    GRID_PROP(TColor, BackgroundColor, clNone)
    GRID_PROP(int, InitialDelay, -1)
    GRID_PROP(int, AutoHideDelay, -1)
    GRID_PROP(int, ReshowDelay, -1)
    GRID_PROP(int, Transparency, 0)
    bool Enable() const { return FEnable; }
    void SetEnable(bool value);
    std::function<void(TObject *Sender)> OnEnableChange;

private:
    bool FEnable = false;
};

class TShowModified : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    TColor Color() const { return FColor; }
    void SetColor(TColor value)
    {
        FColor = value;
        if (OnChange)
            OnChange(this);
    }
    GRID_PROP(bool, Enabled, false)
    TAuxNotify OnChange;

private:
    TColor FColor = 0xFFFF;

public:
};

// A setting that stores only a different value and then fires OnChange.
#define CHANGE_PROP(Type, Name, Default)                                                                           \
public:                                                                                                            \
    Type Name() const { return F##Name; }                                                                          \
    void Set##Name(Type value)                                                                                     \
    {                                                                                                              \
        if (F##Name == value)                                                                                      \
            return;                                                                                                \
        F##Name = value;                                                                                           \
        if (OnChange)                                                                                              \
            OnChange(this);                                                                                        \
    }                                                                                                              \
                                                                                                                   \
private:                                                                                                           \
    Type F##Name = Default;                                                                                        \
                                                                                                                   \
public:

enum class TProgressStyle { psXP, psClassic };

class TGridProgressAppearance : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    CHANGE_PROP(TColor, CompleteColor, 0xFF)
    CHANGE_PROP(TColor, CompleteFontColor, 0xFF0000)
    CHANGE_PROP(TColor, UnCompleteColor, clNone)
    CHANGE_PROP(TColor, UnCompleteFontColor, clWindowText)
    CHANGE_PROP(TColor, Level0Color, 0xFF00)
    CHANGE_PROP(TColor, Level0ColorTo, 0xE1FFE1)
    CHANGE_PROP(TColor, Level1Color, 0xFFFF)
    CHANGE_PROP(TColor, Level1ColorTo, 0xCAFFFF)
    CHANGE_PROP(TColor, Level2Color, 0x53A9FF)
    CHANGE_PROP(TColor, Level2ColorTo, 0xA8D3FF)
    CHANGE_PROP(TColor, Level3Color, 0xFF)
    CHANGE_PROP(TColor, Level3ColorTo, 0xCACAFF)
    CHANGE_PROP(int, Level1Perc, 70)
    CHANGE_PROP(int, Level2Perc, 90)
    CHANGE_PROP(TColor, BorderColor, 0)
    CHANGE_PROP(bool, ShowBorder, false)
    CHANGE_PROP(bool, Stacked, false)
    CHANGE_PROP(bool, ShowPercentage, true)
    CHANGE_PROP(bool, CompletionSmooth, true)
    CHANGE_PROP(bool, ShowGradient, true)
    CHANGE_PROP(int, Steps, 11)
    CHANGE_PROP(TProgressStyle, Style, TProgressStyle::psXP)
    TAuxNotify OnChange;
};

class TFilterDropDown : public TPersistent
{
public:
    void Assign(const TPersistent *Source) override;
    TFont *Font() { return &FFont; }
    GRID_PROP(int, Width, 150)
    GRID_PROP(int, Height, 150)
    GRID_PROP(int, ColumnWidth, 0)
    GRID_PROP(TColor, Color, clWindow)
    GRID_PROP(bool, AutoSize, false)
    TBitmap *Glyph() { return &FGlyph; }
    TBitmap *GlyphActive() { return &FGlyphActive; }
    TAuxNotify OnChange;

private:
    TFont FFont;
    TBitmap FGlyph;
    TBitmap FGlyphActive;
};

enum class TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };
using enum TFilterOperation;
// Which text of a row a condition tests.
enum class TFilterCells { fcVirtual, fcNormal, fcStripHTML, fcCalculated, fcRow };
using enum TFilterCells;
enum class TFilterMethod { fmExpression, fmLiteral };
using enum TFilterMethod;

// One condition of the row filter.
class TFilterData : public TCollectionItem
{
public:
    void Assign(const TPersistent *Source) override;
    GRID_PROP(int, Column, 0)
    GRID_PROP(QString, Condition, QString())
    GRID_PROP(bool, CaseSensitive, true)
    GRID_PROP(QString, Suffix, QString())
    GRID_PROP(QString, Prefix, QString())
    GRID_PROP(TFilterOperation, Operation, foSHORT)
    GRID_PROP(TFilterCells, Data, fcVirtual)
    GRID_PROP(TFilterMethod, Method, fmExpression)
};

// The active filter conditions.
class TFilter : public TCollection
{
public:
    explicit TFilter(TLoomStringGrid *AOwner);
    TFilterData *Items(int i) const { return static_cast<TFilterData *>(TCollection::Items(i)); }
    // The first condition gets foNONE, later ones foAND.
    TFilterData *Add();
    // A new condition at the given place; its join is set as by Add, so that
    // it never stops the test of a row early by surprise.
    TFilterData *Insert(int Index);
    // The condition of a column, added when missing.
    TFilterData *GetColFilter(int Col);
    bool HasFilter(int Col) const;
    void RemoveColumnFilter(int Col);
    TLoomStringGrid *GetOwner() const { return FGrid; }

private:
    TLoomStringGrid *FGrid;
};

enum class TBackgroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
using enum TBackgroundDisplay;
enum class TBackgroundCells { bcNormal, bcFixed, bcAll };
using enum TBackgroundCells;

class TBackGround : public TPersistent
{
public:
    explicit TBackGround(TLoomStringGrid *AGrid) : FGrid(AGrid) {}
    void Assign(const TPersistent *Source) override;
    TBitmap *Bitmap() { return &FBitmap; }
    void SetBitmap(const TBitmap &value);
    LOOK_PROP(int, Top, 0)
    LOOK_PROP(int, Left, 0)
    LOOK_PROP(TBackgroundDisplay, Display, bdTile)
    LOOK_PROP(TBackgroundCells, Cells, bcNormal)
    LOOK_PROP(TColor, Color, clWindow)
    LOOK_PROP(TColor, ColorTo, clBtnFace)

private:
    void Repaint();
    TLoomStringGrid *FGrid;
    TBitmap FBitmap;
};

// One entry of the hidden-row store: the row's cells (texts with their cell
// objects, every real column), its height and the list-hide level.
class TGridItem : public TCollectionItem
{
public:
    TGridItem() = default;
    GRID_PROP(int, Idx, 0)
    GRID_PROP(int, Height, 0)
    GRID_PROP(int, Level, 0)
    // The row's cells as a list, one line (with its object) per column. A row
    // kept as a store record becomes a list here, on first use.
    TStringList *Items() const;
    // Takes the list over (no copy).
    void SetItems(std::unique_ptr<TStringList> value);
    // Keeps a row taken out of the grid's store as it is; Width columns of it
    // (more when the store kept cells past them) show in Items().
    void SetRecord(TGridCellStore::TRowRecord value, int Width);
    // Hands the record back for the store when the row is still one.
    bool TakeRecord(TGridCellStore::TRowRecord &value);
    // The objects of the row's cells, in either form.
    int CellCount() const { return FHasRecord ? std::max(FWidth, FRecord.ColumnExtent()) : Items()->Count(); }
    TObject *CellObject(int ACol) const;
    void SetCellObject(int ACol, TObject *AObject);
    // Whether a cell's text is in the wide form, in either form of the row
    // (the list keeps the columns that are: a list holds texts only).
    bool WideForm(int ACol) const;
    void SetWideForm(int ACol, bool Wide);

    // A large table can have tens of thousands of hidden rows made into
    // entries at once (a filter level's rows, read one by one): their entries
    // come from blocks kept for entries instead of one heap block each (see
    // grid_aux_settings.cpp).
    static void *operator new(std::size_t size);
    static void operator delete(void *block, std::size_t size) noexcept;

private:
    mutable std::unique_ptr<TStringList> FItems;
    mutable std::vector<int> FWideCols; // with FItems: the columns in the wide form
    mutable TGridCellStore::TRowRecord FRecord;
    mutable bool FHasRecord = false;
    int FWidth = 0;
};

// The hidden-row store's entry at i.
inline TGridItem *GridItemAt(const TCollection &store, int i) { return static_cast<TGridItem *>(store.Items(i)); }
