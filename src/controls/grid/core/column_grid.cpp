#include "controls/grid/core/column_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/cell_editor_registry.h"

#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/inifile.h"
#include "platform/rtl/streams.h"
#include "platform/ui/menus.h"

// ======================= TGridColumnItem

TGridColumnItem::TGridColumnItem(TGridColumnCollection *Collection) : FOwnerCollection(Collection)
{
    FBorderPen.SetColor(clSilver);
    FPrintBorderPen.SetColor(clBlack);
    TLoomColumnGrid *grid = Collection ? Collection->Grid() : nullptr;
    if (grid == nullptr)
        return;
    FFont.Assign(*grid->Font());
    FHeaderFont.Assign(*grid->Font());
    FPrintFont.Assign(*grid->Font());
    FColor = grid->Color();
    FWidth = grid->DefaultColWidth();
    FFont.OnChange = [this] { ItemChanged(); };
    FHeaderFont.OnChange = [this] { ItemChanged(); };
    FBorderPen.OnChange = [this] { ItemChanged(); };
    FFilter.OnChange = [this](TStringList &) {
        if (TLoomColumnGrid *g = Grid())
            g->Invalidate();
    };
}

TGridColumnItem::~TGridColumnItem()
{
    FFont.OnChange = nullptr;
    FHeaderFont.OnChange = nullptr;
    FBorderPen.OnChange = nullptr;
    FFilter.OnChange = nullptr;
}

TLoomColumnGrid *TGridColumnItem::Grid() const
{
    auto *c = dynamic_cast<TGridColumnCollection *>(Collection());
    return c ? c->Grid() : nullptr;
}

void TGridColumnItem::ItemChanged() { Changed(false); }

void TGridColumnItem::CopyFrom(const TGridColumnItem &s, bool visualsOnly)
{
    FAutoMinSize = s.FAutoMinSize;
    FAutoMaxSize = s.FAutoMaxSize;
    FAlignment = s.FAlignment;
    FBorders = s.FBorders;
    FBorderPen.Assign(s.FBorderPen);
    FCheckFalse = s.FCheckFalse;
    FCheckTrue = s.FCheckTrue;
    FColumnPopup = s.FColumnPopup;
    FColumnPopupType = s.FColumnPopupType;
    FEditLength = s.FEditLength;
    FEditLink = s.FEditLink;
    FEditMask = s.FEditMask;
    FEditor = s.FEditor;
    FFilter.Assign(&s.FFilter);
    FFilterCaseSensitive = s.FFilterCaseSensitive;
    FFixed = s.FFixed;
    FFloatFormat = s.FFloatFormat;
    FHeaderAlignment = s.FHeaderAlignment;
    FMinSize = s.FMinSize;
    FMaxSize = s.FMaxSize;
    FPassword = s.FPassword;
    FPrintBorderCustom = s.FPrintBorderCustom;
    FPrintBorders = s.FPrintBorders;
    FPrintBorderPen.Assign(s.FPrintBorderPen);
    FPrintColor = s.FPrintColor;
    FPrintFontCustom = s.FPrintFontCustom;
    FPrintFont.Assign(s.FPrintFont);
    FReadOnly = s.FReadOnly;
    FShowBands = s.FShowBands;
    FSortStyle = s.FSortStyle;
    FSortPrefix = s.FSortPrefix;
    FSortSuffix = s.FSortSuffix;
    FSpinMax = s.FSpinMax;
    FSpinMin = s.FSpinMin;
    FSpinStep = s.FSpinStep;
    FDefIdx = s.FDefIdx;
    FWidth = s.Width();
    if (visualsOnly) {
        if (TLoomColumnGrid *g = Grid()) {
            FColor = g->Color();
            FFont.Assign(*g->Font());
        }
        return;
    }
    FColor = s.FColor;
    FFont.Assign(s.FFont);
    FHeader = s.FHeader;
    FName = s.FName;
    FTag = s.FTag;
    FComboItems.Assign(&s.FComboItems);
    FDropDownCount = s.FDropDownCount;
    FHeaderFont.Assign(s.FHeaderFont);
}

void TGridColumnItem::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TGridColumnItem *>(Source))
        CopyFrom(*s, false);
}

void TGridColumnItem::AssignVisuals(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TGridColumnItem *>(Source))
        CopyFrom(*s, true);
}

QString TGridColumnItem::DisplayName() const
{
    if (!FName.isEmpty())
        return QStringLiteral("Col %1: %2").arg(Index()).arg(FName);
    return QStringLiteral("Column %1").arg(Index());
}

int TGridColumnItem::Width() const
{
    TLoomColumnGrid *g = Grid();
    if (!g)
        return Collection() ? FWidth : 0;
    return g->AllColWidths(Index());
}

void TGridColumnItem::SetWidth(int Value)
{
    FWidth = Value;
    if (TLoomColumnGrid *g = Grid())
        g->SetAllColWidths(Index(), Value);
}

void TGridColumnItem::SetFont(const TFont &Value)
{
    FFont.Assign(Value); // reports through OnChange
}

void TGridColumnItem::SetBorderPen(const TPen &Value) { FBorderPen.Assign(Value); }

void TGridColumnItem::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    if (TLoomColumnGrid *g = Grid())
        g->Invalidate();
}

void TGridColumnItem::SetHeaderAlignment(TAlignment Value)
{
    FHeaderAlignment = Value;
    if (TLoomColumnGrid *g = Grid())
        g->Invalidate();
}

void TGridColumnItem::SetFloatFormat(QString Value)
{
    FFloatFormat = Value;
    if (TLoomColumnGrid *g = Grid())
        g->Invalidate();
}

void TGridColumnItem::SetEditor(TEditorType Value)
{
    const bool repaint = (FEditor == edDataCheckBox) != (Value == edDataCheckBox);
    FEditor = Value;
    if (repaint)
        if (TLoomColumnGrid *g = Grid())
            g->Invalidate();
}

#define ITEM_SET_CHANGED(Type, Name)                                                                               \
    void TGridColumnItem::Set##Name(Type Value)                                                                    \
    {                                                                                                              \
        F##Name = Value;                                                                                           \
        ItemChanged();                                                                                             \
    }
ITEM_SET_CHANGED(TColor, Color)
ITEM_SET_CHANGED(bool, ShowBands)
ITEM_SET_CHANGED(bool, Fixed)
ITEM_SET_CHANGED(bool, Password)
ITEM_SET_CHANGED(TCellBorders, Borders)

void TGridColumnItem::SetHeader(QString Value)
{
    FHeader = Value;
    TLoomColumnGrid *g = Grid();
    if (!g)
        return;
    if (g->FixedRows() > 0 && !g->FColMoving) {
        g->SetCells(Index(), 0, Value);
        ItemChanged();
    }
    TGridColumnCollection *c = g->Columns();
    TStringList *headers = g->ColumnHeaders();
    headers->BeginUpdate();
    headers->Clear();
    for (int i = 0; i < c->Count(); ++i)
        headers->Add(c->Items(i)->Header());
    headers->EndUpdate();
}

QString TGridColumnItem::Rows(int ARow) const { return Grid() ? Grid()->Cells(Index(), ARow) : QString(); }
void TGridColumnItem::SetRows(int ARow, const QString &Value)
{
    if (Grid())
        Grid()->SetCells(Index(), ARow, Value);
}
int TGridColumnItem::Ints(int ARow) const { return Grid() ? Grid()->Ints(Index(), ARow) : 0; }
void TGridColumnItem::SetInts(int ARow, int Value)
{
    if (Grid())
        Grid()->SetInts(Index(), ARow, Value);
}
double TGridColumnItem::Floats(int ARow) const { return Grid() ? Grid()->Floats(Index(), ARow) : 0; }
void TGridColumnItem::SetFloats(int ARow, double Value)
{
    if (Grid())
        Grid()->SetFloats(Index(), ARow, Value);
}
double TGridColumnItem::Dates(int ARow) const { return Grid() ? Grid()->Dates(Index(), ARow) : 0; }
void TGridColumnItem::SetDates(int ARow, double Value)
{
    if (Grid())
        Grid()->SetDates(Index(), ARow, Value);
}
double TGridColumnItem::Times(int ARow) const { return Grid() ? Grid()->Times(Index(), ARow) : 0; }
void TGridColumnItem::SetTimes(int ARow, double Value)
{
    if (Grid())
        Grid()->SetTimes(Index(), ARow, Value);
}

// ======================= TGridColumnCollection

TGridColumnCollection::TGridColumnCollection(TLoomColumnGrid *AOwner)
    : TCollection([this] { return std::make_unique<TGridColumnItem>(this); }), FOwner(AOwner)
{
}

TCollection::TItemFactory TGridColumnCollection::GetItemClass()
{
    return [this] { return std::make_unique<TGridColumnItem>(this); };
}

TGridColumnItem *TGridColumnCollection::Add()
{
    auto *item = static_cast<TGridColumnItem *>(TCollection::Add());
    if (Count() > 1)
        item->AssignVisuals(Items(Count() - 2));
    return item;
}

TGridColumnItem *TGridColumnCollection::Insert(int Index)
{
    return static_cast<TGridColumnItem *>(TCollection::Insert(Index));
}

void TGridColumnCollection::Update(TCollectionItem *Item)
{
    TCollection::Update(Item);
    if (UpdateCount() > 0 || FNoRecursiveUpdate || FOwner == nullptr || FOwner->HasState(csLoading))
        return;
    const int n = Count() - FOwner->NumHiddenColumns();
    if (n != FOwner->ColCount() && n > FOwner->FixedCols())
        FOwner->SetColCount(n);
    FOwner->RebuildColumnHeaders();
    FOwner->Invalidate();
}

void TGridColumnCollection::SetOrganization()
{
    if (FOwner) {
        const bool old = FNoRecursiveUpdate;
        FNoRecursiveUpdate = true;
        FOwner->SyncColumns();
        FNoRecursiveUpdate = old;
    }
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetDefIdx(i);
}

void TGridColumnCollection::ResetOrganization()
{
    if (!FOwner)
        return;
    for (int pass = 0; pass <= Count(); ++pass) {
        bool moved = false;
        for (int i = 0; i < Count(); ++i) {
            const int def = Items(i)->DefIdx();
            if (def < i && def >= 0) {
                FOwner->MoveColumn(FOwner->DisplColIndex(i), FOwner->DisplColIndex(def));
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

// ======================= TLoomColumnGrid

TLoomColumnGrid::TLoomColumnGrid(TComponent *AOwner) : TLoomStringGrid(AOwner)
{
    FColumnCollection = CreateColumns();
    FColumnCollection->SetNoRecursiveUpdate(true);
    SyncColumns();
    FColumnCollection->SetNoRecursiveUpdate(false);
    FColMoving = false;
    FCellGraphic = std::make_unique<TCellGraphic>();
    FSaveCol = std::make_unique<TGridColumnItem>(nullptr);
}

TLoomColumnGrid::~TLoomColumnGrid()
{
    SetDestroying();
    // The items go before the string grid's teardown shows hidden columns.
    if (FColumnCollection)
        FColumnCollection->SetNoRecursiveUpdate(true);
}

std::unique_ptr<TGridColumnCollection> TLoomColumnGrid::CreateColumns()
{
    return std::make_unique<TGridColumnCollection>(this);
}

void TLoomColumnGrid::Loaded()
{
    TLoomStringGrid::Loaded();
    SyncColumns();
    FColumnCollection->SetOrganization();
}

TGridColumnItem *TLoomColumnGrid::ItemOf(int ARealCol) const
{
    if (!FColumnCollection || ARealCol < 0 || ARealCol >= FColumnCollection->Count())
        return nullptr;
    return FColumnCollection->Items(ARealCol);
}

bool TLoomColumnGrid::IsNormalCell(int ACol, int ARow) const
{
    return ACol >= FixedCols() && ARow >= FixedRows() && ACol < TotalColCount() - FixedRightCols()
           && ARow < RowCount() - FixedFooters();
}

void TLoomColumnGrid::SyncColumns()
{
    if (!FColumnCollection)
        return;
    const int wanted = ColCount() + NumHiddenColumns();
    while (FColumnCollection->Count() < wanted)
        FColumnCollection->Add();
    while (FColumnCollection->Count() > wanted)
        delete FColumnCollection->Items(FColumnCollection->Count() - 1);
    if (Designing())
        for (int c = 0; c < ColCount(); ++c)
            SetCells(c, FixedRows(), QStringLiteral("Column %1").arg(c));
}

void TLoomColumnGrid::SetColCount(int Value)
{
    TLoomStringGrid::SetColCount(Value);
    if (!FColumnCollection)
        return;
    const bool old = FColumnCollection->NoRecursiveUpdate();
    FColumnCollection->SetNoRecursiveUpdate(true);
    SyncColumns();
    FColumnCollection->SetNoRecursiveUpdate(old);
}

void TLoomColumnGrid::SetColumns(const TGridColumnCollection &Value)
{
    FColumnCollection->BeginUpdate();
    FColumnCollection->Clear();
    for (int i = 0; i < Value.Count(); ++i)
        static_cast<TGridColumnItem *>(FColumnCollection->TCollection::Add())->Assign(Value.Items(i));
    FColumnCollection->EndUpdate();
}

TGridColumnItem *TLoomColumnGrid::ColumnByName(const QString &AValue) const
{
    for (int i = 0; i < FColumnCollection->Count(); ++i)
        if (FColumnCollection->Items(i)->Name() == AValue)
            return FColumnCollection->Items(i);
    return nullptr;
}

void TLoomColumnGrid::RebuildColumnHeaders()
{
    if (FixedRows() <= 0)
        return;
    TStringList *headers = ColumnHeaders();
    headers->BeginUpdate();
    headers->Clear();
    for (int i = 0; i < FColumnCollection->Count(); ++i) {
        TGridColumnItem *item = FColumnCollection->Items(i);
        if (item->Header().isEmpty() && !Cells(i, 0).isEmpty())
            item->StoreHeader(Cells(i, 0));
        headers->Add(item->Header());
    }
    headers->EndUpdate();
}

void TLoomColumnGrid::ColumnHeadersChanged()
{
    if (!FColumnCollection)
        return;
    TStringList *headers = ColumnHeaders();
    for (int i = 0; i < headers->Count() && i < FColumnCollection->Count(); ++i)
        FColumnCollection->Items(i)->StoreHeader(headers->Get(i));
}

void TLoomColumnGrid::CellsLoaded()
{
    TLoomStringGrid::CellsLoaded();
    const bool old = FColumnCollection->NoRecursiveUpdate();
    FColumnCollection->SetNoRecursiveUpdate(true);
    SyncColumns();
    FColumnCollection->SetNoRecursiveUpdate(old);
}

void TLoomColumnGrid::ColWidthsChanged()
{
    TLoomStringGrid::ColWidthsChanged();
    if (Loading() || Destroying() || !FColumnCollection)
        return;
    for (int c = 0; c < ColCount(); ++c)
        if (TGridColumnItem *item = ItemOf(RealColIndex(c)))
            item->StoreWidth(ColWidths(c));
}

// ---- per-column answers ----------------------------------------------------------------------

void TLoomColumnGrid::QueryNewCellProperties(int ACol, int ARow, TFont *AFont, TBrush *ABrush, TColor &AColorTo,
                                             TColor &AMirrorColor, TColor &AMirrorColorTo, TAlignment &HA,
                                             TVAlignment &VA, bool &WW, TCellGradientDirection &GD)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (!item) {
        TLoomStringGrid::QueryNewCellProperties(ACol, ARow, AFont, ABrush, AColorTo, AMirrorColor, AMirrorColorTo,
                                                HA, VA, WW, GD);
        return;
    }
    AFont->Assign(*item->Font());
    ABrush->SetColor(item->Color());
    AColorTo = clNone;
    AMirrorColor = clNone;
    AMirrorColorTo = clNone;
    HA = ARow < FixedRows() ? item->HeaderAlignment() : item->Alignment();
    VA = VAlignment();
    WW = WordWrap();
    GD = GradientVertical;
    if (IsFixed(ACol, ARow) || (Bands()->Active() && item->ShowBands())) {
        ABrush->SetColor(clNone);
        AColorTo = clNone;
    }
}

QString TLoomColumnGrid::GetFormattedCell(int ACol, int ARow)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (!item)
        return TLoomStringGrid::GetFormattedCell(ACol, ARow);
    QString fmt = item->FloatFormat();
    const QString s = Cells(ACol, ARow);
    bool isFloat = gridtext::ClassifyNumber(s) <= 1;
    if (OnGetFloatFormat)
        OnGetFloatFormat(this, ACol, ARow, isFloat, fmt);
    if (!fmt.isEmpty() && isFloat)
        return FormattedFloat(fmt, ACol, ARow, s);
    return s;
}

// A column's own number format changes how its number cells are saved.
bool TLoomColumnGrid::SavesStoredText(int ACol)
{
    const TGridColumnItem *item = ItemOf(ACol);
    return TLoomStringGrid::SavesStoredText(ACol) && !(SaveVirtCells() && item && !item->FloatFormat().isEmpty());
}

QString TLoomColumnGrid::GetFloatFormat(int ACol)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (item && !item->FloatFormat().isEmpty())
        return item->FloatFormat();
    return FloatFormat();
}

TCellType TLoomColumnGrid::GetCellType(int ACol, int ARow)
{
    const TCellType type = TLoomStringGrid::GetCellType(ACol, ARow);
    if (Destroying() || !FColumnCollection || type != ctEmpty)
        return type;
    TGridColumnItem *item = ItemOf(ACol);
    if (item && item->Editor() == edDataCheckBox && IsNormalCell(ACol, ARow))
        return ctDataCheckBox;
    return type;
}

TCellGraphic *TLoomColumnGrid::GetCellGraphic(int ACol, int ARow)
{
    TCellGraphic *graphic = TLoomStringGrid::GetCellGraphic(ACol, ARow);
    if (Destroying() || !FColumnCollection || graphic)
        return graphic;
    TGridColumnItem *item = ItemOf(ACol);
    if (item && item->Editor() == edDataCheckBox && IsNormalCell(ACol, ARow)) {
        FCellGraphic->SetCellType(ctVirtCheckBox);
        FCellGraphic->SetCellTransparent(ControlLook()->ControlStyle() == TGridControlStyle::csFlat);
        return FCellGraphic.get();
    }
    return graphic;
}

// The sizing hooks get the display column being sized; its item is the one
// of the real column shown there.
void TLoomColumnGrid::ClampColSize(int ACol, int &AWidth)
{
    if (TGridColumnItem *item = ACol >= 0 ? ItemOf(RealColIndex(ACol)) : nullptr) {
        if (item->MinSize() > 0 && AWidth < item->MinSize())
            AWidth = item->MinSize();
        if (item->MaxSize() > 0 && AWidth > item->MaxSize())
            AWidth = item->MaxSize();
    }
    TLoomStringGrid::ClampColSize(ACol, AWidth);
}

void TLoomColumnGrid::ClampAutoColSize(int ACol, int &AWidth)
{
    if (TGridColumnItem *item = ACol >= 0 ? ItemOf(RealColIndex(ACol)) : nullptr) {
        if (item->AutoMinSize() > 0 && AWidth < item->AutoMinSize())
            AWidth = item->AutoMinSize();
        if (item->AutoMaxSize() > 0 && AWidth > item->AutoMaxSize())
            AWidth = item->AutoMaxSize();
    }
    TLoomStringGrid::ClampAutoColSize(ACol, AWidth);
}

void TLoomColumnGrid::DoGetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (item && ACol >= FixedCols() && ACol < TotalColCount() - FixedRightCols()
        && ARow < RowCount() - FixedFooters()) {
        if (item->Fixed())
            ABrush->SetColor(FixedColor());
        else if (ARow >= FixedRows() && !(item->ShowBands() && Bands()->Active()))
            ABrush->SetColor(item->Color());
        AFont->Assign(ARow < FixedRows() ? *item->HeaderFont() : *item->Font());
        if (const TCellProperties *p = PropsAt(ACol, ARow)) {
            if (p->BrushColor() != clNone)
                ABrush->SetColor(p->BrushColor());
            if (p->FontColor() != clNone)
                AFont->SetColor(p->FontColor());
        }
    }
    TLoomStringGrid::DoGetCellColor(ACol, ARow, AState, ABrush, AFont);
}

void TLoomColumnGrid::DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush *ABrush, TFont *AFont)
{
    if (TGridColumnItem *item = ItemOf(ACol)) {
        const bool fixedArea = ACol < FixedCols() || ARow < FixedRows() || ACol >= TotalColCount() - FixedRightCols()
                               || ARow >= RowCount() - FixedFooters();
        if (fixedArea) {
            AFont->Assign(*PrintSettings()->FixedFont());
        } else {
            if (item->Fixed())
                ABrush->SetColor(FixedColor());
            else if (!(item->ShowBands() && Bands()->Active() && Bands()->Print()))
                ABrush->SetColor(item->PrintColor());
            const TCellProperties *p = PropsAt(ACol, ARow);
            if (p && p->BrushColor() != clNone)
                ABrush->SetColor(p->BrushColor());
            if (item->PrintFontCustom()) {
                AFont->Assign(*item->PrintFont());
                if (p) {
                    if (p->FontColor() != clNone)
                        AFont->SetColor(p->FontColor());
                    if (!p->FontStyle().Empty())
                        AFont->SetStyle(p->FontStyle());
                    if (p->FontSize() != 0)
                        AFont->SetSize(p->FontSize());
                    if (!p->FontName().isEmpty())
                        AFont->SetName(p->FontName());
                }
            } else {
                AFont->Assign(*PrintSettings()->Font());
            }
        }
    }
    TLoomStringGrid::DoGetCellPrintColor(ACol, ARow, AState, ABrush, AFont);
}

void TLoomColumnGrid::DoGetCellBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (item && ACol >= FixedCols() && ARow >= FixedRows()) {
        Borders = item->Borders();
        APen->Assign(*item->BorderPen());
    }
    TLoomStringGrid::DoGetCellBorder(ACol, ARow, APen, Borders);
}

bool TLoomColumnGrid::HasCellBorderHandler()
{
    if (TLoomStringGrid::HasCellBorderHandler())
        return true;
    // A column with border sides of its own draws them around its cells.
    for (int i = 0; i < Columns()->Count(); ++i)
        if (!Columns()->Items(i)->Borders().Empty())
            return true;
    return false;
}

void TLoomColumnGrid::DoGetCellPrintBorder(int ACol, int ARow, TPen *APen, TCellBorders &Borders)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (item && ACol >= FixedCols() && ARow >= FixedRows() && item->PrintBorderCustom()) {
        Borders = item->PrintBorders();
        APen->Assign(*item->PrintBorderPen());
    }
    TLoomStringGrid::DoGetCellPrintBorder(ACol, ARow, APen, Borders);
}

void TLoomColumnGrid::DoGetAlignment(int ACol, int ARow, TAlignment &HAlign, TVAlignment &VAlign)
{
    if (TGridColumnItem *item = ItemOf(ACol)) {
        HAlign = ARow < FixedRows() ? item->HeaderAlignment() : item->Alignment();
        if (const TCellProperties *p = PropsAt(ACol, ARow))
            HAlign = p->Alignment();
    }
    TLoomStringGrid::DoGetAlignment(ACol, ARow, HAlign, VAlign);
}

void TLoomColumnGrid::DoGetFormat(int ACol, TSortStyle &AStyle, QString &aPrefix, QString &aSuffix)
{
    if (TGridColumnItem *item = ItemOf(ACol)) {
        AStyle = item->SortStyle();
        aPrefix = item->SortPrefix();
        aSuffix = item->SortSuffix();
    }
    TLoomStringGrid::DoGetFormat(ACol, AStyle, aPrefix, aSuffix);
}

void TLoomColumnGrid::GetColumnEditorType(int ACol, int ARow, TEditorType &AEditor)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (item && ACol >= FixedCols() && ARow >= FixedRows()) {
        AEditor = item->Editor();
        // The spin editor takes the column's range and step here (the combo
        // its items when it is filled); the grid's EditLink and drop-down
        // count follow the column. OnGetEditorType, asked next, may still
        // change any of them.
        if (TCellEditorSet *editors = CellEditors())
            editors->SetSpinLimits(item->SpinMin(), item->SpinMax(), item->SpinStep());
        SetEditLink(item->EditLink());
        ControlLook()->SetDropDownCount(item->DropDownCount());
    }
    // A column's float format is answered per column (GetFloatFormat); the
    // grid-wide FloatFormat is not changed by opening an editor.
    TLoomStringGrid::GetColumnEditorType(ACol, ARow, AEditor);
}

void TLoomColumnGrid::IsFixedCell(int ACol, int ARow, bool &IsFixed)
{
    const int real = RealColIndex(ACol);
    TGridColumnItem *item = ItemOf(real);
    if (item && ACol >= FixedCols() && ARow >= FixedRows())
        IsFixed = item->Fixed();
    TLoomStringGrid::IsFixedCell(ACol, ARow, IsFixed);
}

void TLoomColumnGrid::CanEditCellQuery(int ACol, int ARow, bool &CanEdit)
{
    TGridColumnItem *item = ItemOf(ACol);
    // A column whose item was deleted is a plain string grid column: it edits
    // as the grid's options and the cell's own flag say, not never.
    if (!item) {
        TLoomStringGrid::CanEditCellQuery(ACol, ARow, CanEdit);
        return;
    }
    CanEdit = false;
    if (!Loading() && ACol >= FixedCols() && ARow >= FixedRows())
        CanEdit = !(item->ReadOnly() || item->Fixed());
    int bc = ACol;
    int br = ARow;
    FindBaseCell(ACol, ARow, bc, br);
    if (CanEdit && PropsAt(ACol, ARow))
        CanEdit = !ReadOnly(ACol, ARow);
    if (OnCanEditCell)
        OnCanEditCell(this, br, bc, CanEdit);
}

void TLoomColumnGrid::DoIsPasswordCell(int ACol, int ARow, bool &IsPassword)
{
    if (TGridColumnItem *item = ItemOf(ACol))
        IsPassword = item->Password();
    TLoomStringGrid::DoIsPasswordCell(ACol, ARow, IsPassword);
}

bool TLoomColumnGrid::HasComboBox(int ACol, int ARow)
{
    TGridColumnItem *item = ItemOf(ACol);
    if (!item)
        return TLoomStringGrid::HasComboBox(ACol, ARow);
    bool has = false;
    if (IsNormalCell(ACol, ARow))
        has = item->Editor() == edComboEdit || item->Editor() == edComboList;
    if (OnHasComboBox)
        OnHasComboBox(this, ACol, ARow, has);
    return has;
}

void TLoomColumnGrid::GetCheckTrue(int ACol, int ARow, QString &Value)
{
    TLoomStringGrid::GetCheckTrue(ACol, ARow, Value);
    TGridColumnItem *item = ItemOf(ACol);
    if (item && IsNormalCell(ACol, ARow))
        Value = item->CheckTrue();
}

void TLoomColumnGrid::GetCheckFalse(int ACol, int ARow, QString &Value)
{
    TLoomStringGrid::GetCheckFalse(ACol, ARow, Value);
    TGridColumnItem *item = ItemOf(ACol);
    if (item && IsNormalCell(ACol, ARow))
        Value = item->CheckFalse();
}

bool TLoomColumnGrid::BuildFilterList(int ACol)
{
    FilterList()->SetSorted(false);
    TLoomStringGrid::BuildFilterList(ACol);
    TGridColumnItem *item = ItemOf(ACol);
    if (!item)
        return false;
    if (item->Filter()->Count() == 0)
        return false;
    FilterList()->Clear();
    for (int i = 0; i < item->Filter()->Count(); ++i) {
        const QString line = item->Filter()->Get(i);
        const qsizetype eq = line.indexOf(u'=');
        FilterList()->Add(eq < 0 ? line : line.left(eq));
    }
    return true;
}

void TLoomColumnGrid::FilterSelect(int ItemIndex)
{
    TGridColumnItem *item = ItemOf(FilterCol());
    if (item && ItemIndex >= 0 && ItemIndex < item->Filter()->Count()) {
        const QString line = item->Filter()->Get(ItemIndex);
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        QString condition = eq < 0 ? line : line.mid(eq + 1);
        if (FAutoFilterDisplay)
            item->SetHeader(name);
        if (AutoFilterUpdate())
            SetFilterActive(false);
        if (OnFilterSelect)
            OnFilterSelect(this, FilterCol(), ItemIndex, name, condition);
        TFilterData *data = Filter()->GetColFilter(FilterCol());
        data->SetCondition(condition);
        data->SetCaseSensitive(item->FilterCaseSensitive());
        if (AutoFilterUpdate()) {
            SetFilterActive(true);
            if (!(RowCount() == FixedRows() || (RowCount() == 1 && FixedRowAlways())))
                SetRow(FixedRows());
            DoFilterDone();
        }
    }
    SetFilterCol(-1);
}

int TLoomColumnGrid::GetVersionNr() { return 50397953; }

QString TLoomColumnGrid::GetVersionString() { return Version() + QStringLiteral(" Aug, 2012"); }

void TLoomColumnGrid::RemoveCols(int ColIndex, int CCount)
{
    TLoomStringGrid::RemoveCols(ColIndex, CCount);
    for (int i = 0; i < CCount; ++i)
        if (ColIndex < FColumnCollection->Count())
            delete FColumnCollection->Items(ColIndex);
}

void TLoomColumnGrid::InsertCols(int ColIndex, int CCount)
{
    const bool old = FColumnCollection->NoRecursiveUpdate();
    FColumnCollection->SetNoRecursiveUpdate(true);
    // The string grid's insertion raises ColCount, which appends items; the
    // new items belong at ColIndex instead.
    TLoomStringGrid::InsertCols(ColIndex, CCount);
    for (int i = 0; i < CCount && FColumnCollection->Count() > 0; ++i)
        delete FColumnCollection->Items(FColumnCollection->Count() - 1);
    for (int i = 0; i < CCount; ++i)
        FColumnCollection->Insert(std::min(ColIndex, FColumnCollection->Count()));
    FColumnCollection->SetNoRecursiveUpdate(old);
}

void TLoomColumnGrid::Group(int Colindex)
{
    if (TGridColumnItem *item = ItemOf(Colindex))
        FSaveCol->Assign(item);
    TLoomStringGrid::Group(Colindex);
}

void TLoomColumnGrid::UnGroup()
{
    const int column = GroupColumn();
    TLoomStringGrid::UnGroup();
    if (column != -1)
        if (TGridColumnItem *item = ItemOf(column))
            item->Assign(FSaveCol.get());
}

void TLoomColumnGrid::SaveColPositions()
{
    if (ColumnSize()->Location() != clRegistry)
        SaveColumnPositions(ColumnSize()->Key(), ColumnSize()->Section());
    else
        TLoomStringGrid::SaveColPositions();
}

void TLoomColumnGrid::LoadColPositions()
{
    if (ColumnSize()->Location() != clRegistry)
        LoadColumnPositions(ColumnSize()->Key(), ColumnSize()->Section());
    else
        TLoomStringGrid::LoadColPositions();
}

void TLoomColumnGrid::SaveColumnPositions(const QString &Key, const QString &Section)
{
    TIniFile ini(Key);
    for (int i = 0; i < FColumnCollection->Count(); ++i)
        ini.WriteInteger(Section, QStringLiteral("CP%1").arg(i), FColumnCollection->Items(i)->DefIdx());
    ini.UpdateFile();
}

void TLoomColumnGrid::LoadColumnPositions(const QString &Key, const QString &Section)
{
    TIniFile ini(Key);
    const int n = FColumnCollection->Count();
    std::vector<int> positions(std::size_t(n), -1);
    std::vector<bool> taken(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const int p = ini.ReadInteger(Section, QStringLiteral("CP%1").arg(i), -1);
        // An incomplete or foreign section changes nothing; nor does one that
        // names a position twice (a column would be lost and another doubled).
        if (p < 0 || p >= n || taken[std::size_t(p)])
            return;
        taken[std::size_t(p)] = true;
        positions[std::size_t(i)] = p;
    }
    ResetColumnOrder();
    for (int j = 0; j < n; ++j)
        FColumnCollection->Items(positions[std::size_t(j)])->SetDefIdx(j);
    FColumnCollection->ResetOrganization();
    for (int j = 0; j < n; ++j)
        FColumnCollection->Items(j)->SetDefIdx(positions[std::size_t(j)]);
}

void TLoomColumnGrid::ChangeScale(int M, int D)
{
    TLoomStringGrid::ChangeScale(M, D);
    if (Designing() || M == D || D == 0)
        return;
    for (int i = 0; i < ColCount() && i < FColumnCollection->Count(); ++i) {
        TGridColumnItem *item = FColumnCollection->Items(i);
        item->Font()->SetSize(int(RoundHalfEven(double(item->Font()->Size()) * M / D)));
        item->HeaderFont()->SetSize(int(RoundHalfEven(double(item->HeaderFont()->Size()) * M / D)));
    }
}

void TLoomColumnGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TLoomStringGrid::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove || !FColumnCollection)
        return;
    for (int i = 0; i < FColumnCollection->Count(); ++i) {
        TGridColumnItem *item = FColumnCollection->Items(i);
        if (static_cast<TComponent *>(item->ColumnPopup()) == AComponent)
            item->SetColumnPopup(nullptr);
    }
}

void TLoomColumnGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    FColumnCollection->SetNoRecursiveUpdate(true);
    const int top = TopRow();
    const int fromReal = RealColIndex(FromIndex);
    const int toReal = RealColIndex(ToIndex);
    TLoomStringGrid::ColumnMoved(FromIndex, ToIndex);
    BeginUpdate();
    FColMoving = true;
    if (ItemOf(fromReal) && toReal >= 0 && toReal < FColumnCollection->Count()) {
        auto *copy = static_cast<TGridColumnItem *>(FColumnCollection->TCollection::Add());
        copy->Assign(FColumnCollection->Items(fromReal));
        delete FColumnCollection->Items(fromReal);
        TGridColumnItem *placed = FColumnCollection->Insert(toReal);
        placed->Assign(copy);
        delete copy;
    }
    SetTopRow(top);
    FColMoving = false;
    EndUpdate();
    FColumnCollection->SetNoRecursiveUpdate(false);
    if (OnAfterColumnMoved)
        OnAfterColumnMoved(this, fromReal, toReal);
}

void TLoomColumnGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomStringGrid::MouseDown(Button, Shift, X, Y);
    int col = -1;
    int row = -1;
    MouseToCell(X, Y, col, row);
    ColumnPopupAt(Button, col, row);
}

void TLoomColumnGrid::ColumnPopupAt(TMouseButton Button, int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return;
    // ACol is the display column; its item is the one of the real column shown.
    TGridColumnItem *item = ItemOf(RealColIndex(ACol));
    if (!item || !item->ColumnPopup())
        return;
    const TColumnPopupType type = item->ColumnPopupType();
    const bool left = Button == TMouseButton::mbLeft;
    const bool right = Button == TMouseButton::mbRight;
    const bool fixedType = left ? type == cpFixedCellsLClick : type == cpFixedCellsRClick;
    const bool normalType = left ? type == cpNormalCellsLClick : type == cpNormalCellsRClick;
    const bool allType = left ? type == cpAllCellsLClick : type == cpAllCellsRClick;
    if (!(left || right) || !(fixedType || normalType || allType))
        return;
    if (OnColumnPopup)
        OnColumnPopup(this, ACol, ARow, item->ColumnPopup());
    if ((ARow < FixedRows() && (fixedType || allType)) || (ARow >= FixedRows() && (normalType || allType))) {
        const TRect r = CellRect(ACol, ARow);
        const TRect s = ClientRectToScreen(r);
        const TPoint p(s.Left, s.Bottom);
        item->ColumnPopup()->Popup(p.X, p.Y);
    }
}

int TLoomColumnGrid::GetEditLimit()
{
    const int real = RealColIndex(Col());
    if (real < FColumnCollection->Count() && Col() >= FixedCols())
        return FColumnCollection->Items(real)->EditLength();
    return MaxEditLength();
}

QString TLoomColumnGrid::GetEditMask(int ACol, int ARow)
{
    QString mask;
    const int real = RealColIndex(ACol);
    if (real < FColumnCollection->Count() && ACol >= FixedCols())
        mask = FColumnCollection->Items(real)->EditMask();
    const QString own = TLoomStringGrid::GetEditMask(ACol, ARow);
    if (!own.isEmpty())
        mask = own;
    return mask;
}

// ---- streaming ---------------------------------------------------------------------------------------

namespace {

QString FontText(const TFont &f)
{
    return QStringLiteral("%1|%2|%3|%4").arg(f.Name()).arg(f.Height()).arg(f.Style().Bits()).arg(f.Color());
}

void FontFromText(TFont &f, const QString &s)
{
    const QStringList p = s.split(u'|');
    if (p.size() != 4)
        return;
    f.SetName(p[0]);
    f.SetHeight(p[1].toInt());
    TFontStyles styles;
    const int bits = p[2].toInt();
    for (TFontStyle st : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (bits & (1 << int(st)))
            styles << st;
    f.SetStyle(styles);
    f.SetColor(p[3].toInt());
}

QString PenText(TPen &p) { return QStringLiteral("%1|%2|%3").arg(p.Color()).arg(p.Width()).arg(int(p.Style())); }

void PenFromText(TPen &pen, const QString &s)
{
    const QStringList p = s.split(u'|');
    if (p.size() != 3)
        return;
    pen.SetColor(p[0].toInt());
    pen.SetWidth(p[1].toInt());
    pen.SetStyle(TPenStyle(p[2].toInt()));
}

// One item as escaped name=value lines.
void SaveItem(TGridColumnItem &i, TStringList &out)
{
    auto put = [&out](const char *key, const QString &value) {
        QString v = value;
        v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        out.Add(QString::fromLatin1(key) + u'=' + v);
    };
    auto num = [&](const char *key, long long v) { put(key, QString::number(v)); };
    out.Add(QStringLiteral("[Item]"));
    num("AutoMinSize", i.AutoMinSize());
    num("AutoMaxSize", i.AutoMaxSize());
    num("Alignment", int(i.Alignment()));
    num("Borders", i.Borders().Bits());
    put("BorderPen", PenText(*i.BorderPen()));
    put("CheckFalse", i.CheckFalse());
    put("CheckTrue", i.CheckTrue());
    num("Color", i.Color());
    num("ColumnPopupType", int(i.ColumnPopupType()));
    put("ComboItems", i.ComboItems()->Text());
    num("DropDownCount", i.DropDownCount());
    num("EditLength", i.EditLength());
    put("EditMask", i.EditMask());
    num("Editor", int(i.Editor()));
    put("Filter", i.Filter()->Text());
    num("FilterCaseSensitive", i.FilterCaseSensitive());
    num("Fixed", i.Fixed());
    put("FloatFormat", i.FloatFormat());
    put("Font", FontText(*i.Font()));
    put("Header", i.Header());
    num("HeaderAlignment", int(i.HeaderAlignment()));
    put("HeaderFont", FontText(*i.HeaderFont()));
    num("MinSize", i.MinSize());
    num("MaxSize", i.MaxSize());
    put("Name", i.Name());
    num("Password", i.Password());
    num("PrintBorderCustom", i.PrintBorderCustom());
    num("PrintBorders", i.PrintBorders().Bits());
    put("PrintBorderPen", PenText(*i.PrintBorderPen()));
    num("PrintColor", i.PrintColor());
    num("PrintFontCustom", i.PrintFontCustom());
    put("PrintFont", FontText(*i.PrintFont()));
    num("ReadOnly", i.ReadOnly());
    num("ShowBands", i.ShowBands());
    num("SortStyle", int(i.SortStyle()));
    put("SortPrefix", i.SortPrefix());
    put("SortSuffix", i.SortSuffix());
    num("SpinMax", i.SpinMax());
    num("SpinMin", i.SpinMin());
    num("SpinStep", i.SpinStep());
    num("Tag", i.Tag());
    num("Width", i.Width());
    num("DefIdx", i.DefIdx());
}

template <class E>
TGridSet<E> SetFromBits(unsigned bits, int count)
{
    TGridSet<E> s;
    for (int k = 0; k < count; ++k)
        if (bits & (1u << k))
            s << E(k);
    return s;
}

void LoadItemValue(TGridColumnItem &i, const QString &key, const QString &raw)
{
    QString v;
    for (qsizetype k = 0; k < raw.size(); ++k) {
        if (raw[k] == u'\\' && k + 1 < raw.size()) {
            const QChar n = raw[++k];
            v += n == u'r' ? QChar(u'\r') : n == u'n' ? QChar(u'\n') : n;
        } else {
            v += raw[k];
        }
    }
    const int n = v.toInt();
    if (key == u"AutoMinSize") i.SetAutoMinSize(n);
    else if (key == u"AutoMaxSize") i.SetAutoMaxSize(n);
    else if (key == u"Alignment") i.SetAlignment(TAlignment(n));
    else if (key == u"Borders") i.SetBorders(SetFromBits<TCellBorder>(unsigned(n), 4));
    else if (key == u"BorderPen") PenFromText(*i.BorderPen(), v);
    else if (key == u"CheckFalse") i.SetCheckFalse(v);
    else if (key == u"CheckTrue") i.SetCheckTrue(v);
    else if (key == u"Color") i.SetColor(n);
    else if (key == u"ColumnPopupType") i.SetColumnPopupType(TColumnPopupType(n));
    else if (key == u"ComboItems") i.ComboItems()->SetText(v);
    else if (key == u"DropDownCount") i.SetDropDownCount(n);
    else if (key == u"EditLength") i.SetEditLength(n);
    else if (key == u"EditMask") i.SetEditMask(v);
    else if (key == u"Editor") i.SetEditor(TEditorType(n));
    else if (key == u"Filter") i.Filter()->SetText(v);
    else if (key == u"FilterCaseSensitive") i.SetFilterCaseSensitive(n != 0);
    else if (key == u"Fixed") i.SetFixed(n != 0);
    else if (key == u"FloatFormat") i.SetFloatFormat(v);
    else if (key == u"Font") FontFromText(*i.Font(), v);
    else if (key == u"Header") i.StoreHeader(v);
    else if (key == u"HeaderAlignment") i.SetHeaderAlignment(TAlignment(n));
    else if (key == u"HeaderFont") FontFromText(*i.HeaderFont(), v);
    else if (key == u"MinSize") i.SetMinSize(n);
    else if (key == u"MaxSize") i.SetMaxSize(n);
    else if (key == u"Name") i.SetName(v);
    else if (key == u"Password") i.SetPassword(n != 0);
    else if (key == u"PrintBorderCustom") i.SetPrintBorderCustom(n != 0);
    else if (key == u"PrintBorders") i.SetPrintBorders(SetFromBits<TCellBorder>(unsigned(n), 4));
    else if (key == u"PrintBorderPen") PenFromText(*i.PrintBorderPen(), v);
    else if (key == u"PrintColor") i.SetPrintColor(n);
    else if (key == u"PrintFontCustom") i.SetPrintFontCustom(n != 0);
    else if (key == u"PrintFont") FontFromText(*i.PrintFont(), v);
    else if (key == u"ReadOnly") i.SetReadOnly(n != 0);
    else if (key == u"ShowBands") i.SetShowBands(n != 0);
    else if (key == u"SortStyle") i.SetSortStyle(TSortStyle(n));
    else if (key == u"SortPrefix") i.SetSortPrefix(v);
    else if (key == u"SortSuffix") i.SetSortSuffix(v);
    else if (key == u"SpinMax") i.SetSpinMax(n);
    else if (key == u"SpinMin") i.SetSpinMin(n);
    else if (key == u"SpinStep") i.SetSpinStep(n);
    else if (key == u"Tag") i.SetTag(n);
    else if (key == u"Width") i.SetWidth(n);
    else if (key == u"DefIdx") i.SetDefIdx(n);
}

} // namespace

void TLoomColumnGrid::SaveColumnsToStream(TStream &st)
{
    TStringList lines;
    for (int i = 0; i < FColumnCollection->Count(); ++i)
        SaveItem(*FColumnCollection->Items(i), lines);
    lines.SaveToStream(st);
}

void TLoomColumnGrid::LoadColumnsFromStream(TStream &st)
{
    TStringList lines;
    lines.LoadFromStream(st);
    FColumnCollection->SetNoRecursiveUpdate(true);
    int index = -1;
    for (int k = 0; k < lines.Count(); ++k) {
        const QString line = lines.Get(k);
        if (line == QStringLiteral("[Item]")) {
            ++index;
            if (index >= FColumnCollection->Count())
                FColumnCollection->Add();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (index < 0 || eq < 0)
            continue;
        LoadItemValue(*FColumnCollection->Items(index), line.left(eq), line.mid(eq + 1));
    }
    FColumnCollection->SetNoRecursiveUpdate(false);
    Invalidate();
}

// ======================= TLoomColumnGridIO

TLoomColumnGridIO::TLoomColumnGridIO(TLoomColumnGrid *AGrid)
    : TComponent(nullptr), FItems(std::make_unique<TGridColumnCollection>(AGrid))
{
}

TLoomColumnGridIO::~TLoomColumnGridIO() = default;
