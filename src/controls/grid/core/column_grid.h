#pragma once

// TLoomColumnGrid: the table control of every table dialog. A string grid
// whose columns are described by a collection of column items (Columns).
// Item i describes REAL column i: hiding a column neither moves nor removes
// its item, and every per-column answer looks up the item of the real column,
// so a hidden column to the left never shifts another column's settings.
//
// Outside loading, the item count equals ColCount + NumHiddenColumns; writing
// ColCount adds items (each copying the look of its left neighbour) or frees
// the last ones, and adding or deleting items changes ColCount.

#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/collection.h"

class TLoomColumnGrid;
class TGridColumnCollection;
class TPopupMenu;
class TStream;

class TGridColumnItem : public TCollectionItem
{
public:
    // Inside a collection the fonts and colour start as the grid's and the
    // font, header font, border pen and filter changes report back; a
    // free-standing item (null collection) has plain ones.
    explicit TGridColumnItem(TGridColumnCollection *Collection = nullptr);
    ~TGridColumnItem() override;

    void Assign(const TPersistent *Source) override;
    // As Assign, but colour and font come from the grid, and header, name,
    // tag, combo items, drop-down count and header font are not copied.
    void AssignVisuals(const TPersistent *Source);
    QString DisplayName() const override;

    // ---- stored properties
    GRID_PROP(int, AutoMinSize, 0)
    GRID_PROP(int, AutoMaxSize, 0)
    GRID_PROP_SET(TAlignment, Alignment, taLeftJustify)
    GRID_PROP_SET(TCellBorders, Borders, TCellBorders())
    GRID_PROP(QString, CheckFalse, QStringLiteral("N"))
    GRID_PROP(QString, CheckTrue, QStringLiteral("Y"))
    GRID_PROP_SET(TColor, Color, 0)
    GRID_PROP(TPopupMenu *, ColumnPopup, nullptr)
    GRID_PROP(TColumnPopupType, ColumnPopupType, cpFixedCellsRClick)
    GRID_PROP(int, DropDownCount, 8)
    GRID_PROP(int, EditLength, 0)
    GRID_PROP(TEditLink *, EditLink, nullptr)
    GRID_PROP(QString, EditMask, QString())
    GRID_PROP_SET(TEditorType, Editor, edNormal)
    GRID_PROP(bool, FilterCaseSensitive, false)
    GRID_PROP_SET(bool, Fixed, false)
    GRID_PROP_SET(QString, FloatFormat, QString())
    GRID_PROP_SET(QString, Header, QString())
    GRID_PROP_SET(TAlignment, HeaderAlignment, taLeftJustify)
    GRID_PROP(int, MinSize, 0)
    GRID_PROP(int, MaxSize, 0)
    GRID_PROP(QString, Name, QString())
    GRID_PROP_SET(bool, Password, false)
    GRID_PROP(bool, PrintBorderCustom, true)
    GRID_PROP(TCellBorders, PrintBorders, (TCellBorders{cbTop, cbLeft, cbRight, cbBottom}))
    GRID_PROP(TColor, PrintColor, clWhite)
    GRID_PROP(bool, PrintFontCustom, true)
    GRID_PROP(bool, ReadOnly, false)
    GRID_PROP_SET(bool, ShowBands, false)
    GRID_PROP(TSortStyle, SortStyle, ssAutomatic)
    GRID_PROP(QString, SortPrefix, QString())
    GRID_PROP(QString, SortSuffix, QString())
    GRID_PROP(int, SpinMax, 0)
    GRID_PROP(int, SpinMin, 0)
    GRID_PROP(int, SpinStep, 1)
    GRID_PROP(int, Tag, 0)
    GRID_PROP(int, DefIdx, 0)

    int Width() const;
    void SetWidth(int Value);
    TFont *Font() { return &FFont; }
    const TFont *Font() const { return &FFont; }
    void SetFont(const TFont &Value);
    TFont *HeaderFont() { return &FHeaderFont; }
    const TFont *HeaderFont() const { return &FHeaderFont; }
    void SetHeaderFont(const TFont &Value) { FHeaderFont.Assign(Value); }
    TFont *PrintFont() { return &FPrintFont; }
    const TFont *PrintFont() const { return &FPrintFont; }
    void SetPrintFont(const TFont &Value) { FPrintFont.Assign(Value); }
    TPen *BorderPen() { return &FBorderPen; }
    void SetBorderPen(const TPen &Value);
    TPen *PrintBorderPen() { return &FPrintBorderPen; }
    void SetPrintBorderPen(const TPen &Value) { FPrintBorderPen.Assign(Value); }
    TStringList *ComboItems() { return &FComboItems; }
    const TStringList *ComboItems() const { return &FComboItems; }
    void SetComboItems(const TStrings &Value) { FComboItems.Assign(&Value); }
    TStringList *Filter() { return &FFilter; }
    const TStringList *Filter() const { return &FFilter; }
    void SetFilter(const TStrings &Value) { FFilter.Assign(&Value); }

    // ---- the column's cells by row (the item's index is the real column)
    QString Rows(int ARow) const;
    void SetRows(int ARow, const QString &Value);
    int Ints(int ARow) const;
    void SetInts(int ARow, int Value);
    double Floats(int ARow) const;
    void SetFloats(int ARow, double Value);
    double Dates(int ARow) const;
    void SetDates(int ARow, double Value);
    double Times(int ARow) const;
    void SetTimes(int ARow, double Value);

    TLoomColumnGrid *Grid() const;
    // Sets the header text without any side effect (header list rebuilds).
    void StoreHeader(const QString &Value) { FHeader = Value; }
    // Records the live width without touching the grid.
    void StoreWidth(int Value) { FWidth = Value; }

private:
    void ItemChanged();
    void CopyFrom(const TGridColumnItem &s, bool visualsOnly);

    TGridColumnCollection *FOwnerCollection;
    int FWidth = 64;
    TFont FFont;
    TFont FHeaderFont;
    TFont FPrintFont;
    TPen FBorderPen;
    TPen FPrintBorderPen;
    TStringList FComboItems;
    TStringList FFilter;
};

class TGridColumnCollection : public TCollection
{
public:
    explicit TGridColumnCollection(TLoomColumnGrid *AOwner);

    TLoomColumnGrid *Grid() const { return FOwner; }
    // Appends an item; from the second item on it takes the visuals of the
    // item before it.
    TGridColumnItem *Add();
    // A plain item at Index.
    TGridColumnItem *Insert(int Index);
    // Raises EListError "List index out of bounds (%d)" for a bad index.
    TGridColumnItem *Items(int Index) const { return static_cast<TGridColumnItem *>(TCollection::Items(Index)); }
    void SetItems(int Index, const TGridColumnItem *Value) { Items(Index)->Assign(Value); }

    bool NoRecursiveUpdate() const { return FNoRecursiveUpdate; }
    void SetNoRecursiveUpdate(bool Value) { FNoRecursiveUpdate = Value; }
    // Records every item's initial position (DefIdx := index).
    void SetOrganization();
    // Moves items back until each stands at its DefIdx.
    void ResetOrganization();

protected:
    void Update(TCollectionItem *Item) override;
    virtual TCollection::TItemFactory GetItemClass();

private:
    TLoomColumnGrid *FOwner;
    bool FNoRecursiveUpdate = false;
};

using TColumnPopupEvent = std::function<void(TObject *Sender, int ACol, int ARow, TPopupMenu *PopupMenu)>;
using TAfterColumnMoved = std::function<void(TObject *Sender, int FromIndex, int ToIndex)>;

class TLoomColumnGrid : public TLoomStringGrid
{
public:
    explicit TLoomColumnGrid(TComponent *AOwner);
    ~TLoomColumnGrid() override;

    void Loaded() override;

    // Reading gives the visible columns; writing keeps the items in step.
    void SetColCount(int Value) override;
    TGridColumnCollection *Columns() const { return FColumnCollection.get(); }
    void SetColumns(const TGridColumnCollection &Value);
    // Case-sensitive; null when no item has that name.
    TGridColumnItem *ColumnByName(const QString &AValue) const;
    bool AutoFilterDisplay() const { return FAutoFilterDisplay; }
    void SetAutoFilterDisplay(bool Value) { FAutoFilterDisplay = Value; }
    bool ColMoving() const { return FColMoving; }

    void SyncColumns();
    void RebuildColumnHeaders();
    // The item of a real column, null outside the collection.
    TGridColumnItem *ItemOf(int ARealCol) const;

    void SaveColumnsToStream(TStream &st);
    void LoadColumnsFromStream(TStream &st);
    void SaveColumnPositions(const QString &Key, const QString &Section);
    void LoadColumnPositions(const QString &Key, const QString &Section);

    TColumnPopupEvent OnColumnPopup;
    TAfterColumnMoved OnAfterColumnMoved;

    // ---- per-column answers
    void QueryNewCellProperties(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA, TVAlignment &VA,
                                bool &WW, TCellGradientDirection &GD) override;
    bool NewCellsStartAlike(int) override { return false; } // columns bring their own hooks
    QString GetFormattedCell(int ACol, int ARow) override;
    bool SavesStoredText(int ACol) override;
    QString GetFloatFormat(int ACol) override;
    TCellType GetCellType(int ACol, int ARow) override;
    TCellGraphic *GetCellGraphic(int ACol, int ARow) override;
    void ClampColSize(int ACol, int &AWidth) override;
    void ClampAutoColSize(int ACol, int &AWidth) override;
    void ColumnHeadersChanged() override;
    void CellsLoaded() override;
    void DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont) override;
    void DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont) override;
    void DoGetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders) override;
    bool HasCellBorderHandler() override;
    void DoGetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders) override;
    void DoGetAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign) override;
    void DoGetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix) override;
    void GetColumnEditorType(int ACol, int ARow, TEditorType &AEditor) override;
    // editing: the combo editor takes the column's items (column_grid_edit.cpp)
    void LoadComboItems(int ACol, int ARow) override;
    void IsFixedCell(int ACol, int ARow, bool &IsFixed) override;
    void CanEditCellQuery(int ACol, int ARow, bool &CanEdit) override;
    void DoIsPasswordCell(int ACol, int ARow, bool &IsPassword) override;
    bool HasComboBox(int ACol, int ARow) override;
    void GetCheckTrue(int ACol, int ARow, QString &Value) override;
    void GetCheckFalse(int ACol, int ARow, QString &Value) override;
    bool BuildFilterList(int ACol) override;
    void FilterSelect(int ItemIndex) override;
    int GetVersionNr() override;
    QString GetVersionString() override;
    void RemoveCols(int ColIndex, int CCount) override;
    void InsertCols(int ColIndex, int CCount) override;
    void Group(int Colindex) override;
    void UnGroup() override;
    void SaveColPositions() override;
    void LoadColPositions() override;
    void ChangeScale(int M, int D) override;
    virtual std::unique_ptr<TGridColumnCollection> CreateColumns();

    // The mouse-down handling of the column pop-up menu (display cell).
    void ColumnPopupAt(TMouseButton Button, int ACol, int ARow);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void ColWidthsChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    int GetEditLimit() override;
    QString GetEditMask(int ACol, int ARow) override;

private:
    friend class TGridColumnItem;
    friend class TGridColumnCollection;
    // A normal cell of the column's item: right of the fixed columns, below the
    // fixed rows, left of the fixed right columns and above the footer rows.
    bool IsNormalCell(int ACol, int ARow) const;

    std::unique_ptr<TGridColumnCollection> FColumnCollection;
    std::unique_ptr<TGridColumnItem> FSaveCol;
    bool FColMoving = false;
    std::unique_ptr<TCellGraphic> FCellGraphic;
    bool FAutoFilterDisplay = false;
};

// Holds a column set while it is streamed.
class TLoomColumnGridIO : public TComponent
{
public:
    // The items belong to the given grid's column set; the holder itself is
    // owned by whoever makes it.
    explicit TLoomColumnGridIO(TLoomColumnGrid *AGrid);
    ~TLoomColumnGridIO() override;
    TGridColumnCollection *Items() const { return FItems.get(); }

private:
    std::unique_ptr<TGridColumnCollection> FItems;
};
