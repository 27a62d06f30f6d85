/*
 * Moves one choice between the edit, the item list and the pop-up table. BeforeDropDown copies
 * settings and rows into the table and remembers the current item; row changes then arrive in
 * GridSelectCell and a final pick in GridSelect, and DoHideDropDown commits or restores. Keys take
 * two routes: in the open table they go through ControlKeyPress to DoLookup, and in the edit
 * through Dispatch, KeyDown, Change and KeyUp, where Change completes the text and KeyUp applies
 * the completed item. FItemIndex, FLookupEntry and the table's confirm flag are shared by both
 * routes, so the order in which they are set and cleared matters.
 */
#include "controls/editors/grid_dropdown/grid_dropdown.h"

#include "controls/editors/dropdown/dropdown_bars.h"
#include "controls/editors/dropdown/list_moves.h"

#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>

namespace {

bool IsNavigationKey(WORD Key)
{
    // The range covers Page Up, Page Down, End and Home. Left and Right lie between the arrow
    // codes and are left out, because they move the caret and not the row.
    return (Key >= VK_PRIOR && Key <= VK_HOME) || Key == VK_UP || Key == VK_DOWN;
}
} // namespace

TCustomLoomGridDropDown::TCustomLoomGridDropDown(TComponent *AOwner)
    : TLoomCustomDropDown(AOwner), FItems(std::make_unique<TDropDownItems>(nullptr)),
      FColumns(std::make_unique<TDropDownColumns>(nullptr)),
      FSearchFooter(std::make_unique<TSearchFooter>(nullptr, false)), FBands(std::make_unique<TBands>()),
      FNavigation(std::make_unique<TNavigation>()), FMouseActions(std::make_unique<TMouseActions>(nullptr))
{
    // The virtual setters called in this body run this class's versions, not those of a derived
    // class, because the object is still under construction.
    FNavigation->SetHomeEndKey(heFirstLastRow);
    FHeaderFont.SetColor(RGB(0x08, 0x37, 0x72));
    SetDropDownColor(clWhite);
    SetDropDownHeight(200);
    SetSelectionColorStyle(scOffice2007);
    Init();
}

TCustomLoomGridDropDown::~TCustomLoomGridDropDown()
{
    // The pop-up's table may outlive the items for a while.
    if (FGrid)
        FGrid->ForgetItems();
}

void TCustomLoomGridDropDown::SetStyle(TDropDownStyle Value)
{
    FDropStyle = Value;
    // Only dsDropDown enables the editor. In list style typed characters still reach DoLookup
    // through Dispatch.
    SetEditorEnabled(Value == dsDropDown);
}

void TCustomLoomGridDropDown::SetGridImages(TImageList *Value)
{
    FGridImages = Value;
    // A table that does not exist yet gets the images from BeforeDropDown.
    if (FGrid)
        FGrid->SetGridImages(Value);
}

// ---- the value

int TCustomLoomGridDropDown::ItemCount() const
{
    // Without UseItems the header rows are taken off: 11 rows with one fixed row make 10 items.
    // Before the table exists the count is 0.
    if (FUseItems)
        return FItems->Count();
    return FGrid ? FGrid->RowCount() - FGrid->FixedRows() : 0;
}

void TCustomLoomGridDropDown::SetItemIndex(int Value)
{
    if (FUseItems) {
        // An index past the end leaves both the choice and the text as they were, while a negative
        // one is accepted and clears both.
        if (Value >= FItems->Count())
            return;
        FItemIndex = Value;
        const TDropDownItem *it = Value >= 0 ? FItems->Items(Value) : nullptr;
        // An item without a text in the lookup column can still be chosen; the edit is then empty
        // although FItemIndex is set.
        if (it && FLookupColumn >= 0 && it->HasTextAt(FLookupColumn))
            ShowText(it->TextAt(FLookupColumn), 0, 0);
        else
            ShowText(QString(), 0, 0);
        return;
    }
    // No table means no cells to read, so only the index is kept and the edit's text stays
    // unchanged.
    if (!FGrid) {
        FItemIndex = Value;
        return;
    }
    if (Value == FItemIndex || Value >= ItemCount())
        return;
    FItemIndex = Value;
    // Item 0 is read from table row 1, below the header row.
    ShowText(Value < 0 ? QString() : FGrid->Cells(FLookupColumn, Value + 1), 0, 0);
}

QString TCustomLoomGridDropDown::LookupText(const QString &Text, int &Row) const
{
    // Set first, so that each early return reports no match. On success Row is an item index with
    // UseItems and a table row without.
    Row = -1;
    if (Text.isEmpty())
        return QString();
    // Without case sensitivity both sides are put in upper case before the prefix test; the text
    // returned keeps its own case.
    const QString key = FCaseSensitive ? Text : LocaleUpper(Text);
    // The list is used only when it has as many entries as there are items. Equal counts do not
    // reveal a changed text, so edits to existing items need BuildLookupList.
    if (FUseItems) {
        // The lookup list holds the same texts; build on the fly when stale.
        if (FLookupList.Count() == FItems->Count() && FLookupColumn >= 0) {
            const int i = FLookupList.FindPrefix(Text, FCaseSensitive);
            if (i >= 0)
                Row = i;
            return i >= 0 ? FLookupList.Text(i) : QString();
        }
        for (int i = 0; i < FItems->Count(); ++i) {
            const QString t = FItems->Items(i)->TextAt(FLookupColumn);
            if ((FCaseSensitive ? t : LocaleUpper(t)).startsWith(key)) {
                Row = i;
                return t;
            }
        }
        return QString();
    }
    if (!FGrid)
        return QString();
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r) {
        const QString t = FGrid->Cells(FLookupColumn, r);
        if ((FCaseSensitive ? t : LocaleUpper(t)).startsWith(key)) {
            Row = r;
            return t;
        }
    }
    return QString();
}

int TCustomLoomGridDropDown::ItemOfRow(int Row) const
{
    if (FGrid && Row < FGrid->RowCount() && Row >= FGrid->FixedRows())
        return FGrid->ItemOfRowObject(Row);
    return Row;
}

int TCustomLoomGridDropDown::RowOfItem(int Index) const
{
    // Searches the rows because sorting and filtering break any fixed offset between item and row.
    // The cost grows with the number of rows.
    if (Index < 0 || !FGrid)
        return FItemIndex;
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r)
        if (FGrid->ItemOfRowObject(r) == Index)
            return r;
    return FItemIndex;
}

void TCustomLoomGridDropDown::SelectFirst()
{
    // The six Select methods differ only in the move they ask for. A negative target means there
    // is nowhere to go, and the current choice is then left alone and not cleared.
    if (const int i = List_Move_Target(TListMove::First, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::SelectLast()
{
    if (const int i = List_Move_Target(TListMove::Last, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::SelectNext()
{
    if (const int i = List_Move_Target(TListMove::Next, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::SelectPrevious()
{
    if (const int i = List_Move_Target(TListMove::Previous, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::SelectNextPage()
{
    if (const int i = List_Move_Target(TListMove::NextPage, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::SelectPreviousPage()
{
    if (const int i = List_Move_Target(TListMove::PreviousPage, FItemIndex, ItemCount()); i >= 0)
        SetItemIndex(i);
}

void TCustomLoomGridDropDown::BuildLookupList()
{
    // With no items or a negative column the list keeps its former entries.
    if (FLookupColumn < 0 || FItems->Count() == 0)
        return;
    FLookupList.Build(*FItems, FLookupColumn);
}

// The item index is saved and not the row, since the sort moves the rows while the item keeps its
// number.
void TCustomLoomGridDropDown::BeforeGridSort() { FTempItemIndex = FItemIndex; }

void TCustomLoomGridDropDown::AfterGridSort()
{
    // With nothing chosen before the sort there is no row to find again. The range test below
    // keeps a result outside the data rows from being selected.
    if (!FGrid || FTempItemIndex < 0)
        return;
    const int r = RowOfItem(FTempItemIndex);
    if (r >= FGrid->FixedRows() && r < FGrid->RowCount())
        SelectRowInGrid(r);
}

// ---- looks

void TCustomLoomGridDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    // The two line colours are handed to the helper so that they can follow the selection style.
    // SetComponentStyle writes its own line colours after calling this.
    SelectionStyleLineColors(Value, FLineColor, FFixedLineColor);
    TLoomCustomDropDown::SetSelectionColorStyle(Value);
}

void TCustomLoomGridDropDown::SetComponentStyle(TLoomStyle AStyle)
{
    TLoomCustomDropDown::SetComponentStyle(AStyle);
    // One colour set per style. A style without an entry keeps the present colours of the header,
    // lines and selection text.
    struct TRow
    {
        TLoomStyle Style;
        TColor Header, HeaderTo;
        // Empty means the header font keeps the colour it has, which may come from the style set
        // before.
        std::optional<TColor> Font;
        TSelectionColorStyle Selection;
        TColor SelectionText, Line, FixedLine;
    };
    const TColor navy = RGB(0x00, 0x2D, 0x96);
    static const TRow rows[] = {
        {tsOffice2003Blue, RGB(0x59, 0x87, 0xD6), RGB(0x03, 0x38, 0x93), clWhite, scOffice2007, clBlack, navy, navy},
        {tsOffice2003Silver, RGB(0xA5, 0xA4, 0xBD), RGB(0x75, 0x74, 0x95), std::nullopt, scOffice2007, clBlack,
         RGB(0x7C, 0x7C, 0x94), RGB(0x7C, 0x7C, 0x94)},
        {tsOffice2003Olive, RGB(0xAF, 0xC0, 0x82), RGB(0x63, 0x7A, 0x44), std::nullopt, scOffice2007, clBlack,
         RGB(0x60, 0x80, 0x58), RGB(0x60, 0x80, 0x58)},
        {tsOffice2003Classic, RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80), std::nullopt, scOffice2007, clBlack,
         RGB(0x80, 0x80, 0x80), RGB(0x80, 0x80, 0x80)},
        {tsOffice2007Luna, RGB(0xE3, 0xEF, 0xFF), RGB(0xAF, 0xD2, 0xFF), RGB(0x08, 0x37, 0x72), scOffice2007,
         clBlack, RGB(0xAF, 0xD2, 0xFF), RGB(0xAF, 0xD2, 0xFF)},
        {tsOffice2007Obsidian, RGB(0xF0, 0xF1, 0xF2), RGB(0xBD, 0xC2, 0xC9), RGB(0x37, 0x3C, 0x43), scOffice2007,
         clBlack, RGB(0x4C, 0x53, 0x5C), RGB(0x4C, 0x53, 0x5C)},
        {tsWindowsXP, clBtnFace, clBtnFace, clBlack, scCustom, clHighlightText, RGB(0xC0, 0xC0, 0xC0), clBlack},
        {tsWhidbey, RGB(0xEF, 0xEE, 0xEB), RGB(0x98, 0x98, 0x7E), clWhite, scOffice2007, clBlack, navy, navy},
        {tsOffice2007Silver, RGB(0xF6, 0xF7, 0xF8), RGB(0xDB, 0xE0, 0xE8), RGB(0x15, 0x42, 0x8B), scOffice2007,
         clBlack, RGB(0x6F, 0x70, 0x74), RGB(0x6F, 0x70, 0x74)},
        {tsWindowsVista, RGB(0xF9, 0xFD, 0xFF), RGB(0xF0, 0xFA, 0xFF), clBlack, scWindowsVista, clBlack,
         RGB(0xDA, 0xF2, 0xFC), RGB(0xDA, 0xF2, 0xFC)},
        {tsWindows7, RGB(0xFA, 0xFB, 0xFD), RGB(0xEB, 0xF3, 0xFD), clBlack, scWindows7, clBlack,
         RGB(0xB8, 0xD6, 0xFB), RGB(0xB8, 0xD6, 0xFB)},
        {tsTerminal, clBtnFace, clBtnFace, clBlack, scCustom, clHighlightText, RGB(0x80, 0x80, 0x80),
         RGB(0x80, 0x80, 0x80)},
    };
    for (const TRow &r : rows) {
        if (r.Style != AStyle)
            continue;
        FHeaderColor = r.Header;
        FHeaderColorTo = r.HeaderTo;
        if (r.Font)
            FHeaderFont.SetColor(*r.Font);
        // Has to come before the line colours are stored below, because this call works on the
        // same two fields and would otherwise replace the values from the table.
        SetSelectionColorStyle(r.Selection);
        if (r.Selection == scCustom)
            SetSelectionColor(clHighlight);
        FSelectionTextColor = r.SelectionText;
        FLineColor = r.Line;
        FFixedLineColor = r.FixedLine;
        return;
    }
}

// ---- the pop-up

void TCustomLoomGridDropDown::Loaded()
{
    TLoomCustomDropDown::Loaded();
    // The list is built as soon as loading has finished, so typing can be completed before the
    // table has ever been opened.
    BuildLookupList();
    if (FGrid)
        FGrid->LoadItems();
}

void TCustomLoomGridDropDown::CreateDropDownForm()
{
    TLoomCustomDropDown::CreateDropDownForm();
    // The table is made and wired once; later calls only refresh its link, bounds, colour and key
    // setting. Both handlers capture this control.
    if (!FGrid) {
        FGrid = new griddropdown::TLoomColGrid(DropDownForm());
        FGrid->SetParent(DropDownForm());
        FGrid->OnSelect = [this](TObject *) { GridSelect(); };
        FGrid->OnRowSelect = [this](int r) { GridSelectCell(r); };
    }
    FGrid->SetDropDown(this);
    // The table starts at least as wide as the edit: a 90 wide table under a 150 wide edit becomes
    // 150.
    FGrid->SetBounds(0, 0, std::max(FGrid->Width(), Width()), 180);
    FGrid->SetColor(DropDownColor());
    FGrid->Navigation()->SetHomeEndKey(heFirstLastRow);
}

void TCustomLoomGridDropDown::BeforeDropDown()
{
    if (DropDownForm())
        DropDownForm()->CancelOnDeActivate = false;
    if (FGrid) {
        // Settings go into the table before the rows are loaded and the current row is chosen, so
        // both steps work with the present settings.
        FGrid->SyncFromDropDown(this);
        FGrid->SetColor(DropDownColor());
        FGrid->SortSettings()->SetShow(FSorting != gsNone);
        FGrid->SortSettings()->SetIndexShow(FSorting == gsMultiColumn);
        FBalloonInit = false;
        BindGridEvents();
        FGrid->SearchFooter()->Assign(FSearchFooter.get());
        FGrid->MouseActions()->Assign(FMouseActions.get());
        FGrid->Navigation()->Assign(FNavigation.get());
        FGrid->Bands()->Assign(FBands.get());
        TGridOptions o = FGrid->Options() + goThumbTracking;
        // Each option is added or removed explicitly, because the table keeps its options from the
        // last opening.
        o = FRowSelect ? o + goRowSelect : o - goRowSelect;
        o = FGridEditable ? o + goEditing : o - goEditing;
        FGrid->SetOptions(o);
        FGrid->SetGridImages(FGridImages);
    }
    if (FUseItems) {
        TLoomCustomDropDown::BeforeDropDown();
        if (FGrid) {
            // One row more than there are items, for the header: 5 items give 6 rows, with the
            // items in rows 1 to 5.
            FGrid->SetRowCount(FItems->Count() + 1);
            FGrid->SetFixedRows(1);
            FGrid->LoadItems();
            // Puts the table on the chosen item. With nothing chosen the result is -1, and the row
            // is not set.
            const int r = RowOfItem(FItemIndex);
            if (r >= FGrid->FixedRows() && r < FGrid->RowCount())
                FGrid->SetRow(r);
        }
    } else if (FGrid) {
        int r = -1;
        // The caller's own rows may have changed since the last opening, so the row is found again
        // from the edit's text. Without a match the first data row is taken, if there is one.
        LookupText(Text(), r);
        if (r >= FGrid->FixedRows())
            FGrid->SetRow(r);
        else if (FGrid->RowCount() > FGrid->FixedRows())
            FGrid->SetRow(FGrid->FixedRows());
    }
    if (FGrid && FGrid->SortSettings()->Show() && FGrid->SortSettings()->Column() >= 0)
        FGrid->QSort();
    // Saved after the row has been set and the rows sorted; DoHideDropDown returns to this item on
    // cancel.
    FOldItemIndex = FItemIndex;
    if (!FUseItems)
        TLoomCustomDropDown::BeforeDropDown();
}

void TCustomLoomGridDropDown::AdjustDropDownHeight(int &Height)
{
    int bars = 0;
    if (TDropDownForm *form = DropDownForm()) {
        // A bar counts only if it exists and is visible; the helper needs the sum to fit the
        // height to the rows.
        if (form->Header && DropDownHeader()->Visible())
            bars += form->Header->Height();
        if (form->Footer && DropDownFooter()->Visible())
            bars += form->Footer->Height();
    }
    Height = SnapDropDownHeight(Height, bars, FHeaderHeight, FDropDownRowHeight, 4);
}

void TCustomLoomGridDropDown::DoDropDown()
{
    TLoomCustomDropDown::DoDropDown();
    if (!FGrid)
        return;
    // Tables filled by the caller may have more columns than Columns describes. The missing
    // entries are added first, so that the width calculation has a width for each table column.
    if (!FUseItems)
        while (FColumns->Count() < FGrid->ColCount())
            FColumns->Add();
    if (DroppedDown())
        ColumnSizeWithDropDownWidths();
    const int visible = FGrid->VisibleRowCount();
    // Scrolling is considered only when the data rows do not all fit: 101 rows with one header and
    // 10 visible pass the test, 11 rows do not.
    if (FGrid->RowCount() > visible + FGrid->FixedRows()) {
        const int row = FGrid->Row();
        if (row > FGrid->TopRow() + visible || row < FGrid->TopRow())
            FGrid->SetTopRow(std::max(FGrid->FixedRows(), row));
    }
    FSelRow = FGrid->FixedRows();
    FGrid->SetTabStop(true);
    // Focus is taken only when the pop-up really opened. If the focus stays in the edit, Dispatch
    // passes the keys on.
    if (DroppedDown() && FGrid->CanFocus())
        FGrid->SetFocus();
}

void TCustomLoomGridDropDown::PlaceDropDownControl()
{
    // The table has to be registered before the inherited placement runs, since that places the
    // registered control.
    if (FGrid && DropDownControl() != FGrid)
        SetDropDownControl(FGrid);
    TLoomCustomDropDown::PlaceDropDownControl();
}

void TCustomLoomGridDropDown::SizeDropDown()
{
    TLoomCustomDropDown::SizeDropDown();
    TDropDownForm *form = DropDownForm();
    if (!FDropDownAutoWidth || !form || !FGrid)
        return;
    const TAlign align = FGrid->Align();
    // Alignment is taken off while the sizes are set, because an aligned control gets its bounds
    // from its parent. The form then takes the table's width plus both borders, so 240 with a
    // border of 1 gives 242, and alignment returns last.
    FGrid->SetAlign(alNone);
    FGrid->SetBounds(FGrid->Left(), FGrid->Top(), FGrid->TotalWidth(), FGrid->Height());
    form->SetBounds(form->Left(), form->Top(), FGrid->Width() + 2 * DropDownBorderWidth(), form->Height());
    FGrid->SetAlign(align == alNone ? alClient : align);
}

void TCustomLoomGridDropDown::DoHideDropDown(bool CancelChanges)
{
    TDropDownForm *form = DropDownForm();
    // Read before the inherited call hides the form. A further call on a closed pop-up therefore
    // ends early and cannot change the choice again.
    const bool open = form && form->Visible() && FGrid;
    // The base restores the text of a cancelled pop-up; the item's own text
    // is written after it.
    TLoomCustomDropDown::DoHideDropDown(CancelChanges);
    if (!open)
        return;
    // Cancel restores the saved item, and a confirmed choice takes the last reported row. Closing
    // with neither keeps what GridSelectCell has already set.
    if (CancelChanges)
        SetItemIndex(FOldItemIndex);
    else if (FGrid->ConfirmSelection())
        SetItemIndex(FUseItems ? ItemOfRow(FSelRow) : FSelRow - FGrid->FixedRows());
    FOldItemIndex = FItemIndex;
    // Cleared so that the next closing does not count as confirmed by an earlier key.
    FGrid->SetConfirmSelection(false);
}

void TCustomLoomGridDropDown::DropDownResized()
{
    TLoomCustomDropDown::DropDownResized();
    ColumnSizeWithDropDownWidths();
}

void TCustomLoomGridDropDown::ColumnSizeWithDropDownWidths()
{
    if (!FColumnSizeWithDropDown || !FGrid || FColumns->Count() == 0 || !DropDownForm())
        return;
    std::vector<int> widths;
    // The widths start from Columns and not from the table, so repeated resizing does not build on
    // already stretched values.
    for (int i = 0; i < FColumns->Count(); ++i)
        widths.push_back(FColumns->Items(i)->Width());
    int avail = DropDownForm()->Width();
    // A vertical scroll bar takes room only when some data rows are out of view: with 30 data rows
    // and 10 visible, its width is subtracted.
    if (FGrid->VisibleRowCount() < FGrid->RowCount() - FGrid->FixedRows())
        avail -= kScrollBarWidth;
    const std::vector<int> spread = SpreadColumnWidths(widths, avail);
    for (int i = 0; i < FGrid->ColCount() && i < int(spread.size()); ++i)
        FGrid->SetColWidths(i, spread[size_t(i)]);
}

// ---- choosing a row

void TCustomLoomGridDropDown::SelectRowInGrid(int Row)
{
    if (!FGrid)
        return;
    // The top row is limited so that the table does not scroll past its end. With 101 rows, one
    // fixed and 10 visible the limit is 91: row 50 becomes the top row, while row 98 is shown with
    // 91 on top.
    if (FGrid->RowCount() > FGrid->VisibleRowCount() + FGrid->FixedRows())
        FGrid->SetTopRow(std::min(Row, std::max(FGrid->FixedRows(), FGrid->RowCount() - FGrid->VisibleRowCount())));
    FGrid->SetCol(0);
    FGrid->SetRow(Row);
    FGrid->Invalidate();
}

void TCustomLoomGridDropDown::GridSelectCell(int ARow)
{
    // Recorded even while the mouse wheel moves the selection, though the edit and the chosen item
    // do not follow in that case.
    FSelRow = ARow;
    if (!FGrid || FGrid->MouseWheelSelection())
        return;
    if (FUseItems) {
        SetItemIndex(ItemOfRow(ARow));
    } else {
        ShowText(FGrid->Cells(FLookupColumn, ARow), 0, 0);
        // Header rows do not count as items: row 4 below one fixed row is item 3.
        FItemIndex = ARow - FGrid->FixedRows();
    }
}

void TCustomLoomGridDropDown::GridSelect()
{
    // The item is set before the pop-up closes, and OnSelect runs last, so its handler sees the
    // new choice. An editable table stays open here.
    if (FGrid && FGrid->ConfirmSelection())
        SetItemIndex(FUseItems ? ItemOfRow(FGrid->Row()) : FGrid->Row() - 1);
    if (!FGridEditable)
        DoHideDropDown(false);
    if (OnSelect)
        OnSelect(this);
}

// ---- keys typed in the open table

void TCustomLoomGridDropDown::ControlKeyDown(WORD &Key, TShiftState Shift)
{
    // Navigation keys without Alt are kept from the inherited handler, because the table acts on
    // them; with Alt they go to the inherited handler.
    if (!(IsNavigationKey(Key) && !Shift.Contains(ssAlt)))
        TLoomCustomDropDown::ControlKeyDown(Key, Shift);
    if (OnGridKeyDown)
        OnGridKeyDown(FGrid, Key, Shift);
}

void TCustomLoomGridDropDown::ControlKeyUp(WORD &Key, TShiftState Shift)
{
    // A move by key ends the current search, so the next character does not extend an entry that
    // belonged to another row.
    if (IsNavigationKey(Key) && !Shift.Contains(ssAlt))
        FLookupEntry.clear();
    else
        TLoomCustomDropDown::ControlKeyUp(Key, Shift);
    if (OnGridKeyUp)
        OnGridKeyUp(FGrid, Key, Shift);
}

void TCustomLoomGridDropDown::ControlKeyPress(QChar &Key)
{
    const char16_t c = Key.unicode();
    const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    if (((c == u'\r' || c == 27 || IsNavigationKey(c)) && !alt) || FGridEditable) {
        FLookupEntry.clear();
    } else if (FGrid) {
        // A search by items yields an item index, which has to become a table row, since sorting
        // may have moved it. Narrowing already yields a row.
        int r = DoLookup(Key);
        if (FLookupMethod == lmLookup && FUseItems && r >= 0)
            r = RowOfItem(r);
        if (r >= FGrid->FixedRows() && r < FGrid->RowCount())
            SelectRowInGrid(r);
        else
            FLookupEntry.clear();
    }
    if (OnGridKeyPress)
        OnGridKeyPress(FGrid, Key);
}

int TCustomLoomGridDropDown::DoLookup(QChar C)
{
    if (FLookupMethod == lmNone)
        return -1;
    QLineEdit *e = Widget();
    // Backspace removes the edit's selection if there is one, otherwise the last typed character.
    // It returns -1 because no new row is searched.
    if (C == QChar(8)) {
        if (!e->hasSelectedText()) {
            FLookupEntry.chop(1);
            ShowText(FLookupEntry, int(FLookupEntry.size()), 0);
        } else {
            QString t = e->text();
            t.remove(e->selectionStart(), int(e->selectedText().size()));
            ShowText(t, int(t.size()), 0);
        }
        return -1;
    }
    if (C != QChar(9))
        FLookupEntry += C;
    // Only the copy used for matching is trimmed. The entry keeps its spaces, so "new " followed
    // by "y" still searches for "new y".
    const QString entry = FLookupEntry.trimmed();
    if (FLookupMethod == lmNarrowDown) {
        if (!FGrid)
            return -1;
        if (!entry.isEmpty()) {
            FGrid->SetFixedRowAlways(true);
            FGrid->NarrowDown(entry, FLookupColumn);
            if (FDropStyle == dsDropDown && FGrid->RowCount() > FGrid->FixedRows()) {
                const QString t = FGrid->Cells(FLookupColumn, FGrid->FixedRows());
                // Shows the first remaining row and selects what was not typed: "ber" against
                // "Berlin" gives start 6 and length -3. The smaller size keeps the length from
                // turning positive when the entry is longer than the text.
                ShowText(t, int(t.size()), -(int(t.size()) - int(std::min(entry.size(), t.size()))));
            }
        } else {
            FGrid->RemoveAllFilters();
        }
        // Returned even if the filter left no data row; ControlKeyPress tests the range.
        return FGrid->FixedRows();
    }
    int row = -1;
    QString found = LookupText(entry, row);
    // Captures row and found by reference, so the same code serves the first search and the one
    // with a single character.
    auto take = [&](int typed) {
        FItemIndex = row;
        if (FDropStyle == dsDropDown)
            ShowText(found, int(found.size()), -(int(found.size()) - typed));
        else
            ShowText(found, 0, 0);
    };
    if (row >= 0) {
        take(int(entry.size()));
        return row;
    }
    // When the whole entry fails in list style, the last character starts a new search: "b" then
    // "c" with no text in "bc" goes to the first text in "c". If that fails too, the entry is
    // emptied.
    if (FDropStyle == dsDropDownList) {
        found = LookupText(QString(C), row);
        if (row >= 0) {
            FLookupEntry = QString(C);
            take(1);
            return row;
        }
        FLookupEntry.clear();
    }
    return -1;
}

// ---- typing in the edit

void TCustomLoomGridDropDown::DoEnter()
{
    TLoomCustomDropDown::DoEnter();
    // Filters left by narrowing are removed, so a new visit starts with all rows and an empty
    // entry.
    if (FGrid)
        FGrid->RemoveAllFilters();
    FLookupEntry.clear();
}

void TCustomLoomGridDropDown::Dispatch(TMessage &Message)
{
    // While the table is open but the focus stayed in the edit (a pop-up
    // that the window system did not activate), the keys act on the table
    // as if typed there.
    if (DroppedDown() && FGrid && !FGrid->Focused()) {
        const bool alt = KeyDataToShiftState(Message.LParam).Contains(ssAlt);
        if (Message.Msg == WM_KEYDOWN && !alt &&
            (IsNavigationKey(WORD(Message.WParam)) || Message.WParam == VK_RETURN)) {
            // The result is set and the message ends here, so the edit does not act on the same
            // key a second time.
            FGrid->Perform(WM_KEYDOWN, Message.WParam, Message.LParam);
            Message.Result = 1;
            return;
        }
        if (Message.Msg == WM_CHAR && (Message.WParam >= 32 || Message.WParam == 8)) {
            QChar key(char16_t(Message.WParam));
            ControlKeyPress(key);
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg == WM_CHAR) {
        const QChar c(char16_t(Message.WParam));
        TLoomCustomDropDown::Dispatch(Message);
        // The inherited call handles the character first; the search then runs for a closed pop-up
        // only. Control characters below 32 neither search nor open the table.
        if (!DroppedDown() && c.unicode() >= 32)
            DoLookup(c);
        if (FAutoShowDropDown && !DroppedDown() && c.unicode() >= 32)
            ShowDropDown();
        return;
    }
    if (Message.Msg != WM_KEYDOWN) {
        TLoomCustomDropDown::Dispatch(Message);
        return;
    }
    const WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    if (key == VK_RETURN && FGrid)
        FGrid->SetConfirmSelection(true);
    TLoomCustomDropDown::Dispatch(Message);
    // Asked after the inherited handling, so a key that has just opened the table does not also
    // move the choice.
    if (!Enabled() || shift.Contains(ssAlt) || DroppedDown())
        return;
    if (IsNavigationKey(key))
        FLookupEntry.clear();
    switch (key) {
    case VK_PRIOR: SelectPreviousPage(); break;
    case VK_NEXT: SelectNextPage(); break;
    case VK_END:
        // With an enabled editor, Home and End belong to the caret, so they pick an item only in
        // list style.
        if (!shift.Contains(ssShift) && FDropStyle == dsDropDownList)
            SelectLast();
        break;
    case VK_HOME:
        if (!shift.Contains(ssShift) && FDropStyle == dsDropDownList)
            SelectFirst();
        break;
    case VK_UP: SelectPrevious(); break;
    case VK_DOWN: SelectNext(); break;
    default: break;
    }
}

void TCustomLoomGridDropDown::KeyDown(WORD &Key, TShiftState Shift)
{
    // Return in an open cell editor finishes the edit and takes that row as the choice. Key
    // becomes 0 so that nothing further acts on it.
    if (FGrid && FGridEditable && FGrid->EditorMode() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        FGrid->HideInplaceEdit();
        ShowText(FGrid->Cells(FLookupColumn, FGrid->Row()), 0, 0);
        FItemIndex = FGrid->Row() - FGrid->FixedRows();
        Key = 0;
        return;
    }
    if (FLookupColumn < 0 || FItems->Count() == 0) {
        TLoomCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    // Completion is off after a deleting key or Escape, otherwise Change would fill in again what
    // was just erased. Return leaves the mode as it is.
    if (Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE)
        FWorkMode = false;
    else if (Key != VK_RETURN)
        FWorkMode = true;
    if (Key == VK_RETURN) {
        const int i = FLookupList.IndexOf(RawText(), false);
        if (i >= 0) {
            ShowText(FLookupList.Text(i), int(FLookupList.Text(i).size()), 0);
            FItemIndex = i;
            Change();
        }
        // A Tab message takes the place of Return. KeyPress and KeyUp drop the rest of the same
        // keystroke.
        if (FReturnIsTab) {
            PostMessage(WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
    }
    if (Key == VK_ESCAPE || (Key >= VK_PRIOR && Key <= VK_DOWN))
        FLookupEntry.clear();
    // A copy is kept because the inherited handler gets Key by reference and may change it. After
    // Escape the item is looked up from the text that handler leaves.
    const WORD key = Key;
    TLoomCustomDropDown::KeyDown(Key, Shift);
    if (key == VK_ESCAPE)
        SetItemIndex(FLookupList.IndexOf(RawText(), true));
}

void TCustomLoomGridDropDown::KeyPress(QChar &Key)
{
    if (FReturnIsTab && Key == QChar(u'\r')) {
        Key = QChar();
        return;
    }
    TLoomCustomDropDown::KeyPress(Key);
}

void TCustomLoomGridDropDown::KeyUp(WORD &Key, TShiftState Shift)
{
    if (!(Key == VK_RETURN && FReturnIsTab))
        TLoomCustomDropDown::KeyUp(Key, Shift);
    if (FGrid && FGridEditable && FGrid->EditorMode() && Key == VK_RETURN && !Shift.Contains(ssShift)) {
        // If Return is released while a cell editor is open, the pop-up closes for the lookup
        // column; for another column only the cell editor does.
        if (FGrid->Col() == FLookupColumn)
            DoHideDropDown(false);
        else
            FGrid->HideInplaceEdit();
    }
    if (!FItemChange)
        return;
    // Setting the item rewrites the text without a selection, so the completed part is selected
    // again: "Berlin" with 2 typed characters gives start 6 and length -4.
    SetItemIndex(FItemIdx);
    const QString text = RawText();
    ShowText(text, int(text.size()), -(int(text.size()) - FItemSel));
    FItemChange = false;
}

void TCustomLoomGridDropDown::Change()
{
    // Drops a completion still waiting for KeyUp, since it belongs to the former text.
    FItemChange = false;
    TLoomCustomDropDown::Change();
    if (FInChange || HasState(csDesigning) || !FWorkMode)
        return;
    FInChange = true;
    const QString text = RawText();
    SetModifiedFlag(!text.isEmpty());
    QLineEdit *e = Widget();
    // With a selection its start counts as the end of the typed text, because the selected part
    // may be an earlier completion: "Be" followed by a selected "rlin" gives 2.
    const int caret = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const TCompletion c = CompleteTyped(text, caret, FLookupList, FMatchCase);
    if (c.Matched) {
        FItemIndex = c.Index;
        FItemIdx = c.Index;
        FItemSel = c.TypedLength;
        FItemChange = true;
        ShowText(c.Text, int(c.Text.size()), -(int(c.Text.size()) - c.TypedLength));
    } else if (c.Changed) {
        ShowText(c.Text, int(c.Text.size()), 0);
    }
    FInChange = false;
}

// ---- the wheel

void TCustomLoomGridDropDown::WheelDown()
{
    TLoomCustomDropDown::WheelDown();
    // The wheel moves the choice one item through SelectNext, so at a point without a further
    // target nothing changes.
    SelectNext();
}

void TCustomLoomGridDropDown::WheelUp()
{
    TLoomCustomDropDown::WheelUp();
    SelectPrevious();
}
