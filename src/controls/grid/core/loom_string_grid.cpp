// The string grid: creation with its owned objects and defaults, teardown,
// copying, the life-cycle steps, the update counter and the slots whose full
// behaviour arrives with the painter, input and row-operation code.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/edit/cell_editor_registry.h"

#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/control_list.h"
#include "controls/grid/windows/footer_panel.h"
#include "controls/grid/windows/search_panel.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/core/undo_redo.h"
#include "controls/grid/paint/rich_cell_cache.h"
#include "controls/style/theme_notifier.h"

#include "platform/gfx/canvas.h"
#include "platform/grid/inplace_edit.h"
#include "platform/rtl/floatconv.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QStyle>
#include <vector>

namespace {
constexpr UINT_PTR GridTimerID = 111;
constexpr int GridTimerInterval = 500;
} // namespace

TLoomStringGrid::TLoomStringGrid(TComponent *AOwner)
    : TBaseGrid(AOwner), FHiddenEntries(TCollection::ItemClass<TGridItem>())
{
    TControlStyle style = ControlStyle();
    style << csAcceptsControls;
    SetControlStyle(style);
    InstallOuterBorderPainter();
    // Cells showing images of a list that was freed are painted without them.
    FGridImages.OnFreed = [this] {
        // While the grid is being destroyed there is nothing left to repaint, and the image list
        // may be freed in that very phase.
        if (!HasState(csDestroying))
            Invalidate();
    };
    // True for a grid newly placed in a designer. While the owner is still reading or loading, the
    // grid comes from stored data and the flag stays false.
    const bool designFlag = Designing() && AOwner && !AOwner->HasState(csReading | csLoading);

    cf = std::make_unique<TFont>();
    FFocusHelper = std::make_unique<TFocusHelper>(this);
    FSearchFooter = std::make_unique<TSearchFooter>(this, designFlag);
    FSearchFooter->OnChange = [this](TObject *) { UpdateSearchFooter(); };
    FFloatingFooter = std::make_unique<TFloatingFooter>(this);
    FPrintSettings = std::make_unique<TPrintSettings>(this);
    FHTMLSettings = std::make_unique<THTMLSettings>();
    FSortSettings = std::make_unique<TSortSettings>(this);
    FDragDropSettings = std::make_unique<TDragDropSettings>(this);
    FDragScrollOptions = std::make_unique<TDragScrollOptions>(this);
    FControlLook = std::make_unique<TControlLook>(this);
    FNavigation = std::make_unique<TNavigation>();
    FNavigation->OnChange = [this](TObject *) { NavigationChanged(); };
    FColumnSize = std::make_unique<TColumnSize>(this);
    FCellNode = std::make_unique<TCellNode>(this);
    FBands = std::make_unique<TBands>();
    FBands->OnChange = [this](TObject *) { Invalidate(); };
    FSizeWhileTyping = std::make_unique<TSizeWhileTyping>();
    FMouseActions = std::make_unique<TMouseActions>(this);
    FMouseActions->OnChange = [this](TObject *) { MouseActionsChanged(); };
    FMouseActions->OnIsDesigning = [this](TObject *, bool &designing) { designing = InDesignMode(); };
    FMouseActions->OnInvalidate = [this](TObject *) { SettingsChanged(); };
    FMouseActions->OnDisableEdit = [this](TObject *) { DisableEditing(); };
    FGrouping = std::make_unique<TGrouping>();
    FColumnHeaders = std::make_unique<TStringList>();
    FColumnHeaders->OnChange = [this](TStringList &) { ColumnHeadersListChanged(); };
    FOrigColSizes = std::make_unique<TIntList>(-1, -1);
    // The font is set up before its handler is attached, so these first writes do not ask for a
    // repaint. The active cell font below follows the same order.
    FFixedFont.SetName(QStringLiteral("Tahoma"));
    FFixedFont.SetStyle(TFontStyles{fsBold});
    FFixedFont.OnChange = [this] { Invalidate(); };
    if (Designing())
        FActiveCellFont.SetName(QStringLiteral("Tahoma"));
    FActiveCellFont.SetStyle(TFontStyles{fsBold});
    FActiveCellFont.OnChange = [this] { Invalidate(); };
    FRowHeaders = std::make_unique<TStringList>();
    FRowHeaders->OnChange = [this](TStringList &) { ShowRowHeaders(); };
    Sortlist = std::make_unique<TStringList>();
    FLookupItems = std::make_unique<TStringList>();
    FRowSelect = std::make_unique<TIntList>(0, 0);
    FColSelect = std::make_unique<TIntList>(0, 0);
    FSortIndexes = std::make_unique<TSortIndexList>(0, 0);
    FSortRowXRef = std::make_unique<TIntList>(0, 0);
    FUnSortRowXRef = std::make_unique<TIntList>(0, 0);
    FMergedColumns = std::make_unique<TIntList>(0, 0);
    // The merges are rebuilt from the whole list: everything is split first, so a column taken off
    // the list loses its merge. The list raises one event per Add, so SetStrValue("1,2,3") runs
    // this three times, while Clear on its own does not run it at all.
    FMergedColumns->OnChange = [this](TObject *, int, int) {
        SplitAllColumnCells();
        MergeListedColumns();
        Invalidate();
    };
    FSelectedCells = std::make_unique<TIntList>(0, 0);
    FSelectedRows = std::make_unique<TIntList>(0, 0);
    FModifiedRows = std::make_unique<TIntList>(0, 0);
    FEnabledRows = std::make_unique<TIntList>(0, 0);
    FRowIndicator = std::make_unique<TBitmap>();
    FBackGround = std::make_unique<TBackGround>(this);
    // Resize walks this list through CellControlsUpdate, so it has to exist before a sizing step
    // that ends in Resize, such as the ones a few lines down.
    FControlList = std::make_unique<TControlList>();
    FProgressAppearance = std::make_unique<TGridProgressAppearance>();
    FProgressAppearance->OnChange = [this](TObject *) { Invalidate(); };
    FSyncGrid = std::make_unique<TSyncGrid>(this);
    SetRowCount(10);
    SetBounds(Left(), Top(), 400, 250);
    FFilter = std::make_unique<TFilter>(this);
    FBalloonSettings = std::make_unique<TBalloonSettings>();
    // The handler is attached after the settings object is built, so the balloon code starts or
    // stops only on later changes of Enable.
    FBalloonSettings->OnEnableChange = [this](TObject *) {
        if (FBalloonSettings->Enable())
            BalloonInit();
        else
            BalloonDone();
    };
    FShowModified = std::make_unique<TShowModified>();
    FShowModified->OnChange = [this](TObject *) { RepaintCol(0); };

    // The flags and the hidden count describe the same thing and must agree: all columns visible,
    // none hidden.
    FVisibleCol.fill(true);
    FNumHidden = 0;
    TBaseGrid::SetDefaultRowHeight(22);
    FFixedRowHeight = 22;
    FFooterPanel = new TFooterPanel(this);
    FFloatingFooter->SetHeight(22);
    FLoomGradTo = ColorToRGB(clBtnFace);
    FBorderColor = FIsWinXP ? 0xB99D7F : 0x808080;
    FScrollWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);

    FColumnOrder = std::make_unique<TIntList>(0, 0);
    FCellGraphic = std::make_unique<TCellGraphic>();
    FIgnoreColumns = std::make_unique<TIntList>(-1, -1);
    FFilterDropDown = std::make_unique<TFilterDropDown>();
    FFilterDropDown->OnChange = [this](TObject *) { Invalidate(); };
    FFilterList = std::make_unique<TStringList>();
    // Ignoring duplicates relies on the list being sorted, so the two settings belong together: a
    // value added twice is kept once.
    FFilterList->SetDuplicates(TDuplicates::dupIgnore);
    FFilterList->SetSorted(true);
    FOldLeftCol = LeftCol();
    FOldTopRow = TopRow();

    // Owner-form resize chain: the grid keeps the form's handler and gives it back.
    if (auto *form = dynamic_cast<TCustomForm *>(AOwner); form && !Designing()) {
        FResizeForm = form;
        // The form's handler has to be saved before it is replaced below. ResizeAssigned remembers
        // whether there was one, and the destructor uses it to decide what to put back.
        if (form->OnResize) {
            FOnResize = form->OnResize;
            ResizeAssigned = true;
        }
        form->OnResize = [this](TObject *Sender) { OwnerFormResize(Sender); };
        // The starting size from which OwnerFormResize works out how far the form has grown or
        // shrunk.
        PrevSizeX = form->Width();
        PrevSizeY = form->Height();
    }
}

// Made at the first call, so a grid that never meets a long text does not carry the object. The
// reference stays good for the life of the grid, as nothing here replaces the object.
gridtext::TLongTextFacts &TLoomStringGrid::LongTextFacts()
{
    if (!FLongTextFacts)
        FLongTextFacts = std::make_unique<gridtext::TLongTextFacts>();
    return *FLongTextFacts;
}

void TLoomStringGrid::LargeTextWritten(int ACol, int ARow, const QString &Text)
{
    // Whether the text holds mini-HTML tags anywhere is searched for now
    // (the write has just read it whole): its first paint then looks only
    // at what shows. The grid hands out this same string while no cell
    // changes, and the answer is kept with it.
    if (FEnableHTML)
        LongTextFacts().Kind(Text, true);
}

// Looks at the pointer directly instead of calling LongTextFacts, so asking for the count does not
// create the object; without one the answer is 0.
qint64 TLoomStringGrid::LongTextCharactersSearched() const
{
    return FLongTextFacts ? qint64(FLongTextFacts->CharactersSearched()) : 0;
}

TLoomStringGrid::~TLoomStringGrid()
{
    // Marked first, because later steps can come back into methods that test this state, such as
    // OwnerFormResize, UpdateScrollBarAlways and the image list's handler.
    SetDestroying();
    HideFocusWindow();
    if (TThemeNotifier *n = ThemeNotifierIfAny())
        n->UnRegisterWindow(this);
    EditTeardown();
    // The form's present handler is a lambda holding this grid's pointer. Left in place, it would
    // be called on a destroyed grid at the form's next resize. A form that had no handler gets an
    // empty one.
    if (!Designing() && FResizeForm)
        FResizeForm->OnResize = ResizeAssigned ? FOnResize : TNotifyEvent();
    if (FGridTimerID != 0)
        KillTimer(FGridTimerID);
    // The balloon's timers call back into the grid.
    BalloonStopTimers();
    StopBalloonTimer(FInvalidEntryTipTimer);
    FClearTextOnly = false;
    FSaveHiddenCells = false;
    UnHideColumnsAll();
    // Rows hidden at teardown keep their cell records in the store entries;
    // free those too, so nothing the grid owns outlives it.
    FreeHiddenRowStore();
    FreeAllOwnedCellProperties();
}

void TLoomStringGrid::FreeHiddenRowStore()
{
    // Walks the stored rows entry by entry, since their records are not in the cell store and
    // FreeAllOwnedCellProperties would not meet them.
    for (int i = 0; i < HiddenEntries().Count(); ++i) {
        auto *e = static_cast<TGridItem *>(HiddenEntries().Items(i));
        for (int c = 0; c < e->CellCount(); ++c) {
            if (auto *p = dynamic_cast<TCellProperties *>(e->CellObject(c))) {
                TObject *g = p->GraphicObject();
                // The exact type is asked for, not a base: an object of a class derived from
                // TCellGraphic, or of an unrelated one, is not deleted here. The null test must
                // come first, as typeid on a null pointer's target throws.
                if (g && typeid(*g) == typeid(TCellGraphic))
                    delete g;
                delete p;
                // The slot is emptied after the delete so that the Clear below finds no dangling
                // pointer.
                e->SetCellObject(c, nullptr);
            }
        }
    }
    HiddenEntries().Clear();
}

void TLoomStringGrid::FreeAllOwnedCellProperties()
{
    // Cells beyond the present counts keep their records (the store outlives
    // lowered counts), so the walk covers every stored record.
    std::vector<TPoint> owned;
    // The walk only notes positions. Deleting and clearing wait for the second loop, because
    // SetGridObjects changes the very store being walked.
    ForEachStoredObject([&owned](int c, int r, TObject *o) {
        if (dynamic_cast<TCellProperties *>(o))
            owned.push_back(TPoint{c, r});
    });
    for (const TPoint &cell : owned) {
        // The record is looked up again by its position. It is there, since the first pass listed
        // only cells holding a TCellProperties and each cell is visited once.
        TCellProperties *p = PropsAt(cell.X, cell.Y);
        TObject *g = p->GraphicObject();
        if (g && typeid(*g) == typeid(TCellGraphic))
            delete g;
        delete p;
        SetGridObjects(cell.X, cell.Y, nullptr);
    }
}

// Copies settings, layout and then texts from another string grid; a source of any other type
// leaves this grid as it was. The order matters: counts come before the loops that run over them,
// defaults before single widths and heights, and cells last, when there are columns and rows to
// take them. The grid's own event handlers are not copied.
void TLoomStringGrid::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TLoomStringGrid *>(Source);
    if (s == nullptr)
        return;
    Font()->Assign(*s->Font());
    FActiveCellColor = s->FActiveCellColor;
    FActiveCellColorTo = s->FActiveCellColorTo;
    FActiveCellFont.Assign(s->FActiveCellFont);
    FActiveCellShow = s->FActiveCellShow;
    SetActiveRowShow(s->ActiveRowShow());
    SetAlign(s->Align());
    // The settings objects are copied by value into this grid's own ones, so each grid keeps its
    // objects and the handlers' captured pointer stays right.
    FFilterDropDown->Assign(s->FFilterDropDown.get());
    FAutoSize = s->FAutoSize;
    FAutoFilterUpdate = s->FAutoFilterUpdate;
    FMouseActions->Assign(s->FMouseActions.get());
    FNavigation->Assign(s->FNavigation.get());
    FGrouping->Assign(s->FGrouping.get());
    FSearchFooter->Assign(s->FSearchFooter.get());
    FPrintSettings->Assign(s->FPrintSettings.get());
    FFilter->Assign(s->FFilter.get());
    FHTMLSettings->Assign(s->FHTMLSettings.get());
    FBands->Assign(s->FBands.get());
    FCellNode->Assign(s->FCellNode.get());
    FSortSettings->Assign(s->FSortSettings.get());
    FDragScrollOptions->Assign(s->FDragScrollOptions.get());
    FDragDropSettings->Assign(s->FDragDropSettings.get());
    FProgressAppearance->Assign(s->FProgressAppearance.get());
    FColumnSize->Assign(s->FColumnSize.get());
    FSyncGrid->Assign(s->FSyncGrid.get());
    FFocusHelper->Assign(s->FFocusHelper.get());
    FFixedRowAlways = s->FFixedRowAlways;
    SetColCount(s->ColCount());
    SetRowCount(s->RowCount());
    SetFixedRows(s->FixedRows());
    SetFixedCols(s->FixedCols());
    // Defaults go before the single widths and heights below, so that setting a default cannot
    // undo a width or height already copied.
    SetDefaultColWidth(s->DefaultColWidth());
    SetDefaultRowHeight(s->DefaultRowHeight());
    SetFixedRowHeight(s->FixedRowHeight());
    SetFixedColWidth(s->FixedColWidth());
    FInvalidEntryIcon = s->FInvalidEntryIcon;
    SetOptions(s->Options());
    for (int c = 0; c < ColCount(); ++c)
        SetColWidths(c, s->ColWidths(c));
    FColumnHeaders->Assign(s->FColumnHeaders.get());
    for (int r = 0; r < RowCount(); ++r)
        SetRowHeights(r, s->RowHeights(r));
    // The scroll bar width is written to the field directly, while the two bar settings after it
    // go through their setters, which bring the bars up to date.
    FScrollWidth = s->FScrollWidth;
    SetScrollBarAlways(s->FScrollBarAlways);
    SetScrollBars(s->ScrollBars());
    FScrollColor = s->FScrollColor;
    FScrollType = s->FScrollType;
    AssignCells(Source);
}

void TLoomStringGrid::AssignCells(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TLoomStringGrid *>(Source);
    if (s == nullptr)
        return;
    // Texts of every real cell; the cell stream with properties and graphics
    // comes with the stream code.
    for (int c = 0; c < s->TotalColCount(); ++c)
        for (int r = 0; r < s->RowCount(); ++r)
            SetGridCellsInForm(c, r, s->GridCells(c, r), s->CellWideForm(c, r));
}

// Finishes a grid whose stored properties have all been read. Headers and look come first, then
// automatic sizing, and only after that are the present counts, widths and column order recorded
// as the baseline for later work.
void TLoomStringGrid::Loaded()
{
    TBaseGrid::Loaded();
    FOldCursor = Cursor();
    ShowColumnHeaders();
    ShowRowHeaders();
    // The look setter skips its colours while loading and does nothing for an
    // unchanged look, so a stored glLoom would never reach the colours.
    if (FLook == glLoom) {
        // The look is moved away from the wanted value first, so that the setter sees a real
        // change and applies the colours.
        FLook = glCustom;
        SetLook(glLoom);
    }
    if (FAutoSize)
        AutoSizeColumns(false, 4);
    // These limits are taken from the loaded values, so they must follow everything that can still
    // change the fixed counts or the default height.
    FFixedRowsMin = FixedRows();
    FFixedColsMin = FixedCols();
    FMinRowHeight = DefaultRowHeight();
    FMinColWidth = 10;
    FMaxRowCount = RowCount();
    FLoaded = true;
    // The option is turned into the navigation setting and then removed, so that from here on
    // AlwaysEdit alone carries it.
    if (Options().Contains(goAlwaysShowEditor)) {
        FNavigation->SetAlwaysEdit(true);
        SetOptions(Options() - goAlwaysShowEditor);
    }
    FSearchFooter->SetAutoThemeAdapt(false);
    UpdateSearchFooter();
    UpdateScrollBarAlways(false);
    // Comes after AutoSizeColumns so that the widths kept as the originals are the sized ones.
    InitOrigColSizes();
    SetColumnOrder();
    ApplyVCLStyle();
}

void TLoomStringGrid::SetParent(TWinControl *AParent)
{
    TBaseGrid::SetParent(AParent);
    // A null parent means the grid is being taken off its form, and no window work is due.
    if (AParent)
        CreateWnd();
}

void TLoomStringGrid::CreateWnd()
{
    if (Destroying() || Parent() == nullptr)
        return;
    PlaceFooterPanel();
    // CreateWnd runs again at each change of parent. The stored timer id keeps the timer from
    // being started twice, and the destructor uses it to stop the timer. A grid in the designer
    // gets none.
    if (FGridTimerID == 0 && !Designing()) {
        SetTimer(GridTimerID, GridTimerInterval);
        FGridTimerID = GridTimerID;
    }
}

void TLoomStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Fitting the height to whole rows waits while an update is open, and is left out for a row
    // height of 0, by which the remainder below could not be taken.
    if (FIntegralHeight && FUpdateCount == 0 && DefaultRowHeight() > 0) {
        const int h = GridWidth() > ClientWidth()
                          ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                          : 0;
        const int b = BorderStyle() == bsSingle ? 2 : 0;
        AHeight = AHeight + b - ((AHeight - h - b) % DefaultRowHeight());
    }
    TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TLoomStringGrid::Resize()
{
    TBaseGrid::Resize();
    // The handler runs between the base's resizing and the two updates below, so column or row
    // sizes it changes are already counted when the bars and cell controls are placed.
    if (OnGridResize)
        OnGridResize(this);
    UpdateScrollBarAlways(false);
    CellControlsUpdate(false);
}

void TLoomStringGrid::Invalidate()
{
    // The flag swallows exactly one repaint: it is reset here, and the next call paints again.
    // Whoever sets it must expect a call to follow, or a later repaint that is needed gets lost.
    if (FEditChange) {
        FEditChange = false;
        return;
    }
    TBaseGrid::Invalidate();
    // Both pointers are tested because the constructor makes the footer panel late, after steps
    // that may already ask for a repaint.
    if (FFooterPanel && FFloatingFooter && FFloatingFooter->Visible() && !Loading())
        FFooterPanel->Invalidate();
}

void TLoomStringGrid::SetSizeWithForm(bool Value)
{
    // Counted from the form's size now: the changes made while the grid did
    // not follow are not caught up at the next resize.
    if (Value && !FSizeWithForm && FResizeForm) {
        PrevSizeX = FResizeForm->Width();
        PrevSizeY = FResizeForm->Height();
    }
    FSizeWithForm = Value;
}

void TLoomStringGrid::OwnerFormResize(TObject *Sender)
{
    if (Designing() || Destroying())
        return;
    if (FSizeWithForm && FResizeForm) {
        // The change is measured from the last size the grid followed. A form going from 600 to
        // 650 makes dx 50, and a grid 400 wide becomes 450.
        const int dx = FResizeForm->Width() - PrevSizeX;
        const int dy = FResizeForm->Height() - PrevSizeY;
        // A step that would leave no width or height is skipped as a whole, and the previous size
        // is kept so that the change is not lost. With a grid 100 wide, a form shrinking from 600
        // to 480 is skipped; when it grows back to 530, dx is -70 and the grid becomes 30 wide.
        if (Width() + dx > 0 && Height() + dy > 0) {
            SetBounds(Left(), Top(), Width() + dx, Height() + dy);
            PrevSizeX = FResizeForm->Width();
            PrevSizeY = FResizeForm->Height();
        }
    }
    if (ResizeAssigned && FOnResize) {
        try {
            FOnResize(Sender);
        } catch (...) {
            // The form's own handler must not stop the grid's resizing.
        }
    }
    // Stretching comes last, as both the new bounds and the form's handler can change the room it
    // has to fill.
    if (FColumnSize->Stretch())
        StretchColumn(FColumnSize->StretchColumn());
}

void TLoomStringGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    // The component is about to go, so each pointer to it kept here is dropped: the checker, an
    // entry in the notifier list and the synchronised grid.
    if (Operation == TOperation::opRemove) {
        if (AComponent == FCellChecker)
            FCellChecker = nullptr;
        std::erase(FNotifierList, static_cast<TObject *>(AComponent));
        // FSyncGrid is tested because a notification may arrive before the constructor has made
        // it.
        if (!Destroying() && FSyncGrid && AComponent == FSyncGrid->Grid())
            FSyncGrid->SetGrid(nullptr);
    }
    TBaseGrid::Notification(AComponent, Operation);
}

void TLoomStringGrid::SetCellChecker(TLoomStringGridCheck *Value)
{
    // The old checker is released before the new one is registered. The registration is what makes
    // Notification clear FCellChecker when the checker is freed first. Setting the same checker
    // again leaves it registered.
    if (FCellChecker)
        RemoveFreeNotification(FCellChecker);
    FCellChecker = Value;
    if (FCellChecker)
        FreeNotification(FCellChecker);
}

void TLoomStringGrid::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    Invalidate();
}

TCustomForm *TLoomStringGrid::FindParentForm(TControl *AControl) const
{
    // The search starts at the control itself, so a form passed in is its own answer. A null
    // control or one outside any form gives null.
    for (TControl *c = AControl; c; c = c->Parent())
        if (auto *form = dynamic_cast<TCustomForm *>(c))
            return form;
    return nullptr;
}

// ---- update counter -------------------------------------------------------------------------

void TLoomStringGrid::BeginUpdate()
{
    if (!Visible())
        return;
    // Calls may be nested: each one needs its EndUpdate, and painting stays off until the
    // outermost. SetBounds also reads this counter and does not fit the height to rows meanwhile.
    ++FUpdateCount;
    ScrollArea()->setUpdatesEnabled(false);
}

void TLoomStringGrid::EndUpdate()
{
    if (!Visible())
        return;
    // An EndUpdate too many does not take the counter below 0, where the next BeginUpdate would no
    // longer hold back the work.
    if (FUpdateCount > 0)
        --FUpdateCount;
    // After two BeginUpdate calls the first EndUpdate leaves 1 and returns here; the second
    // reaches 0 and repaints once for all the changes.
    if (Destroying() || FUpdateCount > 0)
        return;
    FSelChange = false;
    ScrollArea()->setUpdatesEnabled(true);
    Invalidate();
}

// ---- store slots -------------------------------------------------------------------------------

bool TLoomStringGrid::IsFixed(int ACol, int ARow)
{
    // Footer rows and right fixed columns are fixed by the grid's layout;
    // OnIsFixedCell only decides about the cells in between.
    int bc = RealColIndex(ACol);
    int br = ARow;
    // A cell inside a merged block is judged by the block's base cell. The lookup takes a real
    // column and overwrites bc and br with the base's position.
    FindBaseCell(bc, ARow, bc, br);
    // With 10 rows and 2 fixed footers, rows 8 and 9 are fixed. The upper bound keeps rows past
    // the count, which the store may still hold, from passing as footers.
    if (FFixedFooters > 0 && br >= RowCount() - FFixedFooters && br < RowCount())
        return true;
    // Back to a display column, because the right fixed columns are counted from the end of the
    // shown ones.
    const int b = DisplColIndex(bc);
    if (FFixedRightCols > 0 && b >= ColCount() - FFixedRightCols && b < ColCount())
        return true;
    // The query gets the cell as the caller named it, not the base cell.
    return IsFixedByQuery(ACol, ARow);
}

bool TLoomStringGrid::IsFixedByQuery(int ACol, int ARow)
{
    bool fixed = false;
    IsFixedCell(ACol, ARow, fixed);
    return fixed;
}

int TLoomStringGrid::NodeIndentOfRow(int ARow)
{
    if (!GridHasNodes() || ARow < 0)
        return 0;
    // A row's level is kept in the record of its first column; a row without one has no indent.
    // Level 2 with a NodeIndent of 12 gives 24.
    const TCellProperties *p = PropsAt(0, ARow);
    return p ? p->NodeLevel() * FCellNode->NodeIndent() : 0;
}

bool TLoomStringGrid::GridHasNodes() { return FNumNodes > 0; }

void TLoomStringGrid::LastRowWritten()
{
    TBaseGrid::LastRowWritten();
    UpdateFooter();
}

void TLoomStringGrid::DisplayTextHook(int ACol, int ARow, QString &Value) const
{
    TBaseGrid::DisplayTextHook(ACol, ARow, Value);
    // GetDisplText is called here only for these two settings. Any condition added here has to be
    // added to DisplayTextsStored as well.
    if (FURLShowInText || FGrouping->ShowGroupCount())
        GetDisplText(ACol, ARow, Value);
}

bool TLoomStringGrid::DisplayTextsStored() const
{
    // True only when none of the listed handlers and settings can make the shown text differ from
    // the stored one. A caller relying on it would show stale texts if a new way of changing them
    // were left out.
    return !OnGetDisplText && !OnGetDisplWideText && !FURLShowInText && !FGrouping->ShowGroupCount();
}

void TLoomStringGrid::CellTextStored(int ACol, int ARow)
{
    // An auto-range cell scroll bar follows its text's height.
    if (GetCellType(ACol, ARow) == ctScrollBar && HasAutoRangeScrollBar(ACol, ARow))
        SetScrollProp(ACol, ARow, {RowHeights(ARow), Cells(ACol, ARow).isEmpty()
                                                          ? 0
                                                          : GetCellTextSize(ACol, ARow, false, true).cy});
}

bool TLoomStringGrid::HasCellBorderHandler()
{
    // Cells are only asked for borders when something can give them one.
    return bool(OnGetCellBorder) || FGrouping->HeaderUnderline() || FGrouping->SummaryLine();
}

bool TLoomStringGrid::VCLStylesInUse() { return FUseVCLStyles; }

void TLoomStringGrid::ChangeScale(int M, int D)
{
    TBaseGrid::ChangeScale(M, D);
    // Nothing to do for an unchanged scale, and a zero divisor is turned away before the divisions
    // below. The base has had the call by then in any case.
    if (Designing() || M == D || D == 0)
        return;
    // Halves go to the even number: size 10 scaled by 120/96 is 12.5 and becomes 12, while 11
    // gives 13.75 and becomes 14.
    FFixedFont.SetSize(int(RoundHalfEven(double(FFixedFont.Size()) * M / D)));
    FActiveCellFont.SetSize(int(RoundHalfEven(double(FActiveCellFont.Size()) * M / D)));
}

// ---- platform slots -----------------------------------------------------------------------------

void TLoomStringGrid::WndProc(TMessage &Message)
{
    // Each of the three handlers answers true when it has dealt with the message, and then neither
    // the later ones nor the base sees it. Their order is therefore part of the behaviour.
    if (EditWndProc(Message))
        return;
    // The keyboard side sees a press first: it ends middle-button panning.
    if (KeysWndProc(Message))
        return;
    if (MouseWndProc(Message))
        return;
    // The desktop's look changed: a grid following it reads it again.
    if (Message.Msg == ThemeChangeMessage) {
        if (FAutoThemeAdapt) {
            UpdateOfficeTheme();
            Invalidate();
        }
        return;
    }
    // Other timers go on to the base. The id is also tested against 0, its value while no timer
    // runs.
    if (Message.Msg == WM_TIMER && Message.WParam == FGridTimerID && FGridTimerID != 0) {
        GridTimerTick();
        return;
    }
    // Taken before the base handles the message, so that the comparison after it shows whether
    // that message moved the row.
    const int oldRow = Row();
    if (Message.Msg == CM_STYLECHANGED)
        ApplyVCLStyle();
    TBaseGrid::WndProc(Message);
    // Whatever moved the current row, a synchronised grid follows it.
    if (!Destroying() && Row() != oldRow && FSyncGrid->SelectionRow())
        SyncSelection();
}

void TLoomStringGrid::Paint()
{
    TCanvas &canvas = *Canvas();
    canvas.Pen()->SetStyle(psSolid);
    canvas.Brush()->SetStyle(bsSolid);
    TBaseGrid::Paint();
    Paint_Row_Focus(canvas);
    // A frame around the cell being edited.
    if (EditorMode()) {
        const TRect r = CellRect(Col(), Row());
        const bool lines = Options().Contains(goHorzLine) || Options().Contains(goVertLine);
        // Without visible grid lines the frame takes the background colour, so it does not stand
        // out around the editor.
        canvas.Pen()->SetColor(GridLineWidth() < 1 || !lines ? Color() : GridLineColor());
        // An empty brush keeps Rectangle from filling the cell under the frame; the solid one is
        // put back for the painting that follows.
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(r);
        canvas.Brush()->SetStyle(bsSolid);
    }
    canvas.Pen()->SetColor(clBlack);
    // The sizing line of a column or row border being dragged.
    if (FSizeLinePos >= 0) {
        canvas.Pen()->SetStyle(psDot);
        // The line inverts what is under it, so it shows on any cell colour. The pen is set back
        // to copy mode, solid and black afterwards, because the later painting shares this canvas.
        canvas.Pen()->SetMode(pmXor);
        canvas.Pen()->SetColor(clWhite);
        // The line ends at the last cell's edge when that cell is in view. An empty rectangle
        // means it is scrolled out, and the line then runs across the whole grid.
        const TRect last = CellRect(ColCount() - 1, RowCount() - 1);
        if (FSizeLineVert) {
            canvas.MoveTo(FSizeLinePos, 0);
            canvas.LineTo(FSizeLinePos, last.IsEmpty() ? Height() : std::min(Height(), last.Bottom));
        } else {
            canvas.MoveTo(0, FSizeLinePos);
            canvas.LineTo(last.IsEmpty() ? Width() : std::min(Width(), last.Right), FSizeLinePos);
        }
        canvas.Pen()->SetMode(pmCopy);
        canvas.Pen()->SetStyle(psSolid);
        canvas.Pen()->SetColor(clBlack);
    }
    PaintEmptyArea(canvas);
    // Called last, so whatever the handler draws lies on top of the grid's own painting.
    if (OnPainted)
        OnPainted(this);
}

void TLoomStringGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    TBaseGrid::DrawCell(ACol, ARow, ARect, AState);
}

QString TLoomStringGrid::GetEditMask(int ACol, int ARow)
{
    QString value = FEditMask;
    // The handler receives the grid-wide mask and may replace it for this cell.
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

int TLoomStringGrid::GetEditLimit() { return FMaxEditLength; }


// ---- the grid's own slots ---------------------------------------------------------------------------

void TLoomStringGrid::F2Pressed() {}

void TLoomStringGrid::StoreEditorText(int ACol, int ARow, const QString &Value)
{
    const QString text = CellTextOf(Value);
    // The editor's text goes back in the form of the cell it edits, also as
    // the editor closes and its edit is no longer open: a wide cell's
    // characters are stored encoded, and the cell stays wide.
    struct TForm
    {
        // Holds a reference to the grid's write form and the value it had. The destructor puts the
        // value back on every way out, also when one of the writes below throws.
        signed char &Form;
        const signed char Was;
        ~TForm() { Form = Was; }
    } const form{FWriteForm, FWriteForm};
    FWriteForm = FEditWide ? 1 : 0;
    // The edit text takes the display column as it came, while SetCells wants the real one, hence
    // the conversion in the next call.
    TBaseGrid::SetEditText(ACol, ARow, text);
    SetCells(RealColIndex(ACol), ARow, text);
}

void TLoomStringGrid::AdjustKeySelection(TGridRect &) {}

void TLoomStringGrid::StoreCellValue(int ACol, int ARow, const QString &Value)
{
    // Registered before the write, because the old text is read from the cell at this point. After
    // SetCells it would be gone and undo would have nothing to return to.
    if (UndoRedo())
        UndoRedo()->RegisterChange(ACol, ARow, Cells(ACol, ARow), Value);
    // A check box takes the value as its state: checked for CheckTrue.
    if (HasCheckBox(ACol, ARow))
        SetCheckBoxState(ACol, ARow, Value == CheckTrue());
    else
        SetCells(ACol, ARow, Value);
}

QString TLoomStringGrid::CurrentCell()
{
    // Within a merged block the text belongs to the base cell, so the four current-cell methods
    // all go to that one. Reading a covered cell directly would miss the block's text.
    const TPoint b = BaseCell(RealCol(), Row());
    return GridCells(b.X, b.Y);
}

void TLoomStringGrid::SetCurrentCell(const QString &Value)
{
    const TPoint b = BaseCell(RealCol(), Row());
    SetCells(b.X, b.Y, Value);
}

QString TLoomStringGrid::GetCurrentCellText()
{
    const TPoint b = BaseCell(RealCol(), Row());
    return Cells(b.X, b.Y);
}

void TLoomStringGrid::SetCurrentCellText(const QString &Value)
{
    if (IsBaseCell(RealCol(), Row())) {
        TBaseGrid::SetEditText(Col(), Row(), Value);
    } else {
        const TPoint b = BaseCell(RealCol(), Row());
        // BaseCell works with real columns and SetEditText with display columns, so the column is
        // converted back.
        TBaseGrid::SetEditText(DisplColIndex(b.X), b.Y, Value);
    }
}

QString TLoomStringGrid::GetFormattedCell(int ACol, int ARow)
{
    QString s = Cells(ACol, ARow);
    QString fmt = GetFloatFormat(ACol);
    // The classification is only a proposal: the handler below can change isFloat and thereby
    // allow or refuse the formatting.
    bool isFloat = gridtext::ClassifyNumber(s) <= 1;
    // Formatting takes place only with a handler assigned. It starts from the grid's own format,
    // which it may replace or empty; an empty format gives the cell's text as it is.
    if (OnGetFloatFormat) {
        OnGetFloatFormat(this, ACol, ARow, isFloat, fmt);
        if (isFloat && !fmt.isEmpty())
            return FormattedFloat(fmt, ACol, ARow, s);
    }
    return s;
}

QString TLoomStringGrid::ShownCellText(int ACol, int ARow)
{
    const QString text = GetFormattedCell(ACol, ARow);
    // Decoding comes after formatting, so a caller gets the characters a wide cell shows, not its
    // encoding.
    return IsWideCell(ACol, ARow) ? gridtext::DecodeWideText(text) : text;
}

QString TLoomStringGrid::GetFloatFormat(int) { return FFloatFormat; }

QString TLoomStringGrid::FormattedFloat(const QString &Fmt, int ACol, int ARow, const QString &Text)
{
    // Number characters without a place value (a superscript, a fraction)
    // make a text a number that no conversion reads: it is shown as it is
    // rather than failing the painting of the cell.
    try {
        // Floats raises for a text it cannot convert. Only the grid's own error type is caught, so
        // a failure of another kind still reaches the caller.
        return Format(Fmt, Floats(ACol, ARow));
    } catch (const ELoomGridError &) {
        return Text;
    }
}


void TLoomStringGrid::NotifyCheckBoxClick(int ACol, int ARow, bool State)
{
    if (OnCheckBoxClick)
        OnCheckBoxClick(this, ACol, ARow, State);
}

void TLoomStringGrid::DoFixedEdit(int, int, bool &) {}

void TLoomStringGrid::InplaceEditKeyUp(const QString &, int) {}
void TLoomStringGrid::DoFilterDone()
{
    if (OnFilterDone)
        OnFilterDone(this);
}

void TLoomStringGrid::ClampColSize(int ACol, int &AWidth)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

void TLoomStringGrid::ClampAutoColSize(int ACol, int &AWidth)
{
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

void TLoomStringGrid::ColumnHeadersChanged() {}

QString TLoomStringGrid::DoEllipsClick(const QString &Text)
{
    QString s = Text;
    // The handler edits the copy in place. Without a handler, the caller gets its own text back.
    if (OnEllipsClick)
        OnEllipsClick(this, RealCol(), Row(), s);
    return s;
}

void TLoomStringGrid::BeforePaste() {}
void TLoomStringGrid::AfterPaste() {}

void TLoomStringGrid::SetRangeModified(const TGridRect &R)
{
    if (!FShowModified->Enabled())
        return;
    // Bottom is part of the range: rows 2 to 4 mark three rows, and an empty range with Bottom
    // below Top marks none.
    for (int r = R.Top; r <= R.Bottom; ++r)
        SetRowModified(r, true);
}

QString TLoomStringGrid::GetCellValue(int ACol, int ARow) { return Cells(ACol, ARow); }
void TLoomStringGrid::LoadCellText(int ACol, int ARow, const QString &Value)
{
    QString v = Value;
    // The handler sees the loaded text before it is stored and may change it; what it leaves in v
    // is what the cell gets.
    if (OnLoadCell)
        OnLoadCell(this, ACol, ARow, v);
    SetGridCells(ACol, ARow, v);
}

void TLoomStringGrid::RecalcFooter() { CalcFooter(-1); }

void TLoomStringGrid::CellsLoaded() { CalcFooter(-1); }

void TLoomStringGrid::ClearAndRemoveRows(int ARow, int Count)
{
    // The cells are emptied through SetCells before their rows go. The loop stops at the last row,
    // so a Count reaching past the end clears only what exists, and TotalColCount takes the real
    // columns beyond the shown ones along.
    for (int r = ARow; r < ARow + Count && r < RowCount(); ++r)
        for (int c = 0; c < TotalColCount(); ++c)
            SetCells(c, r, QString());
    RemoveRowsInternal(ARow, Count, true);
}

void TLoomStringGrid::WheelHook(int) {}
void TLoomStringGrid::GrowRowCount() { SetRowCount(RowCount() + 1); }
void TLoomStringGrid::SpareHook1() {}
void TLoomStringGrid::SpareHook2(bool) {}
void TLoomStringGrid::SpareHook3() {}
void TLoomStringGrid::MouseActionsChanged() {}
bool TLoomStringGrid::InDesignMode() { return Designing(); }
void TLoomStringGrid::SettingsChanged() { Invalidate(); }
void TLoomStringGrid::DisableEditing() { SetOptions(Options() - goEditing); }
void TLoomStringGrid::InplaceEditKeyDown(WORD &, TShiftState) {}
void TLoomStringGrid::InplaceEditWMKeyDown(WORD &, TShiftState) {}
void TLoomStringGrid::NavigationChanged() {}
void TLoomStringGrid::HomeRow() { SetRow(FixedRows()); }
bool TLoomStringGrid::AllowFmtClipboard() { return FNavigation->AllowFmtClipboard(); }
void TLoomStringGrid::PaintDesignHelper() {}
void TLoomStringGrid::DesignHelperClick() {}

void TLoomStringGrid::NotifyCheckBoxChange(int ACol, int ARow, bool State)
{
    if (OnCheckBoxChange)
        OnCheckBoxChange(this, ACol, ARow, State);
}

bool TLoomStringGrid::QueryRatingChange(int ACol, int ARow, double &NewRate)
{
    bool allow = true;
    // Without a handler the change is allowed. NewRate is passed by reference, so the handler can
    // correct the rate as well as refuse it.
    if (OnRatingChange)
        OnRatingChange(this, ACol, ARow, NewRate, allow);
    return allow;
}

void TLoomStringGrid::NotifyColorSelect(int ACol, int ARow, TColor AColor, const QString &AValue)
{
    if (OnColorSelect)
        OnColorSelect(this, ACol, ARow, AColor, AValue);
}

void TLoomStringGrid::NotifyImageSelect(int ACol, int ARow, int AIndex)
{
    if (OnImageSelect)
        OnImageSelect(this, ACol, ARow, AIndex);
}

bool TLoomStringGrid::UseRightToLeftOrientation() const
{
    // The flag overrides only the orientation; LayoutDirectionChanged still asks
    // UseRightToLeftAlignment for the search panel.
    return !FNoRTLOrientation && UseRightToLeftAlignment();
}

void TLoomStringGrid::LayoutDirectionChanged()
{
    TBaseGrid::LayoutDirectionChanged();
    // The bars along the bottom follow the reading direction too.
    if (FSearchPanel && FSearchPanel->Visible())
        FSearchPanel->LayoutControls(UseRightToLeftAlignment());
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}

void TLoomStringGrid::SetNoRTLOrientation(bool Value)
{
    // An unchanged value is left alone, which saves a full new layout.
    if (Value == FNoRTLOrientation)
        return;
    FNoRTLOrientation = Value;
    LayoutDirectionChanged();
}

void TLoomStringGrid::ExportNotification(int, int) {}
void TLoomStringGrid::ImportNotification(int, int) {}
// 6.2.1.3 (the column grid has its own stamp).
int TLoomStringGrid::GetVersionNr() { return 100794627; }
QString TLoomStringGrid::GetVersionString() { return Version() + QStringLiteral(" Sep, 2012"); }




// ---- services of the painter and row-operation code (simple versions) -------------------------

void TLoomStringGrid::CellControlsUpdate(bool)
{
    for (int i = 0; i < FControlList->Count(); ++i) {
        TControlItem *item = FControlList->Control(i);
        // An entry may have no control attached; there is nothing to place for it.
        if (!item->FObject)
            continue;
        // Items remember real rows, while rectangles are asked for by display row. A hidden row
        // has no rectangle of its own, so it is tested before one is taken.
        const int d = DisplRowIndex(item->FY);
        if (IsHiddenRow(item->FY) || d >= RowCount()) {
            item->FObject->Hide();
            continue;
        }
        const TRect R = CellRect(item->FX, d);
        // The control starts one pixel further left and up and is one pixel larger, so its right
        // and bottom edges stay in place: a cell at 50 and 64 wide gives a control at 49 and 65
        // wide, both ending at 114.
        item->FObject->SetBounds(R.Left - 1, R.Top - 1, R.Width() + 1, R.Height() + 1);
    }
}

void TLoomStringGrid::ResetColumnOrder()
{
    // Hidden columns come back first, since the order list and the positions below are matched
    // over the full set of columns.
    UnHideColumnsAll();
    if (FColumnOrder->Count() == 0) {
        SetColumnOrder();
        return;
    }
    for (int pos = 0; pos < FColumnOrder->Count() && pos < ColCount(); ++pos) {
        // FColumnOrder holds the original column at each position. Places before pos are already
        // settled, so column pos can only stand at pos or to its right. From {2, 0, 1}, moving
        // position 1 to 0 gives {0, 2, 1}, and moving 2 to 1 gives {0, 1, 2}. This needs
        // MoveColumn to keep the list in step. A missing column gives -1 and is passed over.
        const int at = FColumnOrder->IndexOf(pos);
        if (at > pos)
            MoveColumn(at, pos);
    }
}

int TLoomStringGrid::ColumnPosition(int ACol) const
{
    int p = ACol;
    if (FColumnOrder->Count() > 0)
        p = FColumnOrder->IndexOf(ACol);
    // From the group column on, positions count one less: with no reordering and group column 1,
    // column 3 stands at 2. The test on p keeps 0, and the -1 of a column not in the list,
    // unchanged.
    if (FGroupColumn != -1 && ACol >= FGroupColumn && p > 0)
        --p;
    return p;
}

void TLoomStringGrid::SetColumnOrder()
{
    // Records the present arrangement as the original one: three columns give 0, 1, 2. Calling it
    // after columns have moved makes ResetColumnOrder forget the earlier order.
    FColumnOrder->Clear();
    for (int c = 0; c < ColCount(); ++c)
        FColumnOrder->Add(c);
}

void TLoomStringGrid::InitOrigColSizes()
{
    FOrigColSizes->Clear();
    for (int c = 0; c < ColCount(); ++c)
        FOrigColSizes->Add(ColWidths(c));
    // Kept together with the widths, as both describe the grid at the same moment.
    FOldSize = Width();
}

bool TLoomStringGrid::ScrollBarKept(int Bar) const
{
    if (Bar == SB_VERT)
        return FScrollBarAlways == saVert || FScrollBarAlways == saBoth;
    // Any value other than SB_VERT is taken as the horizontal bar.
    return FScrollBarAlways == saHorz || FScrollBarAlways == saBoth;
}

void TLoomStringGrid::SetScrollBarAlways(TScrollBarAlways Value)
{
    if (Value == FScrollBarAlways)
        return;
    // Stored before the update, because the platform grid asks ScrollBarKept during it and has to
    // get the new answer.
    FScrollBarAlways = Value;
    // A bar no longer kept goes at once when its cells all fit.
    UpdateScrollBarAlways(true);
}

void TLoomStringGrid::UpdateScrollBarAlways(bool)
{
    // The platform grid decides the bars each time its sizes change (a
    // resize, a count, a row height or column width), asking ScrollBarKept:
    // a kept bar shows when its cells all fit, with its arrows disabled, and
    // a bar not kept goes when they fit, forced or not.
    if (!Destroying())
        UpdateScrollRange();
}

