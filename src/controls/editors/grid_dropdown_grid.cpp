/*
 * Fills a table with a drop-down's items, narrows it to the rows that match a text, and reports
 * the row the user chooses. SyncFromDropDown copies columns, colours and options from the owning
 * drop-down, while LoadItems and NarrowDown decide which items are shown and pass their indices to
 * FillRows. FillRows also rebuilds FRowItems, the map from grid row to item index, and sorting or
 * moving rows must change that map in step. The input handlers share FConfirmSelection and
 * FMouseWheelSelection, which tell a key press or click from a mere wheel step.
 */
#include "controls/editors/grid_dropdown_grid.h"

#include "controls/editors/dropdown_form.h"
#include "controls/editors/grid_dropdown.h"

#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <cstdint>

namespace griddropdown {

namespace {
constexpr int kScrollBarWidth = 17;
} // namespace

TLoomColGrid::TLoomColGrid(TComponent *AOwner)
    : TLoomStringGrid(AOwner), FColumns(std::make_unique<TDropDownColumns>(nullptr))
{
    SetFixedRowAlways(true);
    SetFixedRows(1);
    SetFixedCols(0);
    // Rows are selected whole, and dropping goRangeSelect keeps the selection from spanning
    // several of them.
    SetOptions((Options() + goHorzLine + goRowSelect) - goRangeSelect);
    SetBorderStyle(bsNone);
    FOldRow = Row();
}

TLoomColGrid::~TLoomColGrid() = default;

void TLoomColGrid::SetLineWidth(int Value)
{
    // The width is kept in this class's own field, while the inherited line width is set to 0
    // whatever Value is.
    FGridLineWidth = Value;
    SetGridLineWidth(0);
    Invalidate();
}

void TLoomColGrid::Notification(TComponent *AComponent, TOperation Operation)
{
    TLoomStringGrid::Notification(AComponent, Operation);
}

int TLoomColGrid::ItemOfRowObject(int Row) const
{
    // Gives -1 for a fixed row, a row past the end, or a row the map does not reach, which can
    // happen when the row count was changed without FillRows. Callers must check for -1 before
    // they use the result as an index.
    if (Row < FixedRows() || Row >= RowCount() || size_t(Row) >= FRowItems.size())
        return -1;
    return FRowItems[size_t(Row)];
}

// The order of steps matters: the column widths and FImages must be in place before the automatic
// sizing reads them, and AutoSizeRows comes last because it wraps text to the final column widths.
void TLoomColGrid::SyncFromDropDown(TCustomLoomGridDropDown *AOwner)
{
    SetDropDown(AOwner);
    FColumns->Assign(AOwner->Columns());
    // The column count only grows here; LoadItems later makes it equal to the number of columns.
    if (ColCount() < FColumns->Count())
        SetColCount(FColumns->Count());
    // One row more than the items, for the header. This sets the count only; the texts and the row
    // map come from FillRows.
    if (AOwner->UseItems())
        SetRowCount(AOwner->Items()->Count() + 1);
    for (int i = 0; i < FColumns->Count(); ++i)
        SetColWidths(i, FColumns->Items(i)->Width());
    LineColor = AOwner->LineColor();
    FixedLineColor = AOwner->FixedLineColor();
    HeaderColor = AOwner->HeaderColor();
    HeaderColorTo = AOwner->HeaderColorTo();
    HeaderHeight = AOwner->HeaderHeight();
    FHeaderFont.Assign(*AOwner->HeaderFont());
    SetHoverRow(AOwner->HoverRow());
    FImages = AOwner->Images();
    SetDefaultRowHeight(AOwner->DropDownRowHeight());
    SetRowHeights(0, HeaderHeight);
    TGridOptions o = Options();
    auto flag = [&o](TGridOption f, bool on) { o = on ? o + f : o - f; };
    flag(goColSizing, AOwner->ColumnSizing());
    flag(goColMoving, AOwner->ColumnMoving());
    flag(goRowSizing, AOwner->RowSizing());
    flag(goRowMoving, AOwner->RowMoving());
    SetOptions(o);
    if (AOwner->AutoSizeColumns()) {
        if (AOwner->UseItems())
            AutoSizeItemColumns();
        else
            TLoomStringGrid::AutoSizeColumns(false, 4);
    }
    AutoSizeRows();
}

// Entry j of Items goes to grid row j + FixedRows(). With one fixed row, Items {4, 7} gives three
// rows and the map {-1, 4, 7}. Each entry must be a valid index into the drop-down's items, as it
// is not checked here.
void TLoomColGrid::FillRows(const std::vector<int> &Items)
{
    const TDropDownItems &items = *FLoomDropDown->Items();
    const int cols = ColCount();
    SetRowCount(FixedRows() + int(Items.size()));
    for (size_t j = 0; j < Items.size(); ++j) {
        const int row = int(j) + FixedRows();
        const TDropDownItem *it = items.Items(Items[j]);
        // A ragged item gives empty cells past its last text.
        for (int c = 0; c < cols; ++c)
            SetGridCells(c, row, it->TextAt(c));
    }
    // The map is sized after SetRowCount so that it has one entry for each row; the fixed rows
    // keep -1.
    FRowItems.assign(size_t(RowCount()), -1);
    for (size_t j = 0; j < Items.size(); ++j)
        FRowItems[j + size_t(FixedRows())] = Items[j];
    Invalidate();
}

void TLoomColGrid::LoadItems()
{
    if (!FLoomDropDown)
        return;
    if (ColCount() != FColumns->Count() && FColumns->Count() > 0)
        SetColCount(FColumns->Count());
    // Headers are written before the check for an empty list, so a table without items still shows
    // them.
    for (int i = 0; i < FColumns->Count(); ++i)
        SetGridCells(i, 0, FColumns->Items(i)->Header());
    const int n = FLoomDropDown->Items()->Count();
    if (n == 0)
        return;
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    // The filter is forgotten before all items are shown, so that the next NarrowDown searches the
    // full list and not a remembered subset.
    FNarrowed = false;
    FLastFilter.clear();
    FillRows(all);
}

void TLoomColGrid::NarrowDown(const QString &Condition, int Column)
{
    SetFixedRowAlways(true);
    if (!FLoomDropDown || !FLoomDropDown->UseItems())
        return;
    if (Condition.isEmpty()) {
        RemoveAllFilters();
        return;
    }
    const TDropDownItems &items = *FLoomDropDown->Items();
    // A longer condition can only remove rows: search the rows shown.
    std::vector<int> from;
    if (FNarrowed && Condition.startsWith(FLastFilter, Qt::CaseInsensitive)) {
        // Reading the indices through the row map keeps the order the rows have on screen; the
        // other branch starts again in item order.
        for (int r = FixedRows(); r < RowCount(); ++r)
            from.push_back(ItemOfRowObject(r));
    } else {
        from.resize(size_t(items.Count()));
        for (int i = 0; i < items.Count(); ++i)
            from[size_t(i)] = i;
    }
    const TLookupList &lookup = FLoomDropDown->LookupList();
    // The lookup list is used only if it was made for this column and has one text per item,
    // because index i must mean the same item in both lists. Otherwise the text is read from the
    // item itself.
    const bool cached = Column == FLoomDropDown->LookupColumn() && lookup.Count() == items.Count();
    std::vector<int> keep;
    keep.reserve(from.size());
    for (int i : from) {
        const QString text = cached ? lookup.Text(i) : items.Items(i)->TextAt(Column);
        if (text.contains(Condition, Qt::CaseInsensitive))
            keep.push_back(i);
    }
    FNarrowed = true;
    FLastFilter = Condition;
    FillRows(keep);
}

void TLoomColGrid::RemoveAllFilters()
{
    // Without a filter nothing is refilled, which also leaves sorted rows as they are; LoadItems
    // would put them back in item order.
    if (!FNarrowed)
        return;
    // Cleared here as well as in LoadItems, which returns before its own reset when there are no
    // items.
    FNarrowed = false;
    FLastFilter.clear();
    LoadItems();
}

int TLoomColGrid::TotalWidth()
{
    int w = 0;
    for (int c = 0; c < ColCount(); ++c)
        w += ColWidths(c);
    // If the visible rows and the fixed rows do not add up to all rows, the table scrolls and
    // needs room for the bar. With 20 rows, 1 fixed and 8 visible, 9 differs from 20 and 17 is
    // added.
    if (VisibleRowCount() + FixedRows() != RowCount())
        w += kScrollBarWidth;
    return w;
}

void TLoomColGrid::AutoSizeColumn(int Index)
{
    // Sizing happens only for a column that asks for it, and only while the grid sits in a
    // drop-down form.
    if (!FLoomDropDown || Index < 0 || Index >= FColumns->Count() || !FColumns->Items(Index)->AutoSize() ||
        !dynamic_cast<TDropDownForm *>(Parent()))
        return;
    TDropDownColumn *col = FColumns->Items(Index);
    // The one-pixel bitmap only lends a canvas for measuring text in the column's font; nothing is
    // painted on it.
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    canvas.SetFont(*col->Font());
    const TDropDownItems &items = *FLoomDropDown->Items();
    int widest = 0;
    for (int r = 1; r < RowCount(); ++r) {
        const int item = r - 1;
        if (item >= items.Count())
            break;
        const TDropDownItem *it = items.Items(item);
        const QString text = it->TextAt(Index);
        int w = 0;
        // Image and text widths add up, each with its own margin: a 16 pixel image and a 40 pixel
        // text need 16 + 4 + 40 + 6 = 66.
        if (col->ColumnType() == ctImage && it->ImageIndex() >= 0 && FImages)
            w += FImages->Width() + 4;
        if (!text.isEmpty())
            w += canvas.TextWidth(text) + 6;
        widest = std::max(widest, w);
    }
    // The width is stored in the local column copy, in the drop-down's own column and in the grid.
    // Without the second, the next SyncFromDropDown would copy the old width back.
    col->SetWidth(widest);
    if (Index < FLoomDropDown->Columns()->Count())
        FLoomDropDown->Columns()->Items(Index)->SetWidth(widest);
    SetColWidths(Index, widest);
}

void TLoomColGrid::AutoSizeItemColumns()
{
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->AutoSize())
            AutoSizeColumn(i);
}

void TLoomColGrid::AutoSizeRows()
{
    if (!FLoomDropDown || !dynamic_cast<TDropDownForm *>(Parent()))
        return;
    bool wraps = false;
    for (int c = 0; c < FColumns->Count(); ++c)
        wraps = wraps || FColumns->Items(c)->Wordwrap();
    // With no wrapping column the rows keep the heights they already have.
    if (!wraps)
        return;
    const TDropDownItems &items = *FLoomDropDown->Items();
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    for (int r = 1; r < RowCount() && r - 1 < items.Count(); ++r) {
        const TDropDownItem *it = items.Items(r - 1);
        // The least height of a measured row; images and wrapped texts can only raise it.
        int h = 24;
        for (int c = 0; c < FColumns->Count(); ++c) {
            const TDropDownColumn *col = FColumns->Items(c);
            if (!col->Wordwrap())
                continue;
            if (col->ColumnType() == ctImage && it->ImageIndex() >= 0 && FImages)
                h = std::max(h, FImages->Height() + 6);
            const QString text = it->TextAt(c);
            if (!text.isEmpty()) {
                canvas.SetFont(*col->Font());
                TRect box(0, 0, ColWidths(c), 500);
                // DT_CALCRECT draws nothing but resizes the box to the text wrapped at the column
                // width, so the initial bottom of 500 does not decide the result. A wrapped text
                // 45 pixels high gives a row of 51.
                canvas.DrawText(text, box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
                h = std::max(h, box.Height() + 6);
            }
        }
        SetRowHeights(r, h);
    }
}

void TLoomColGrid::SortSwapRows(int ARow1, int ARow2)
{
    TLoomStringGrid::SortSwapRows(ARow1, ARow2);
    // The map entries are swapped along with the rows, so ItemOfRowObject still finds the right
    // item after a sort. Rows outside the map are left alone.
    if (ARow1 >= 0 && ARow2 >= 0 && size_t(std::max(ARow1, ARow2)) < FRowItems.size())
        std::swap(FRowItems[size_t(ARow1)], FRowItems[size_t(ARow2)]);
}

void TLoomColGrid::RowMoved(int FromIndex, int ToIndex)
{
    TLoomStringGrid::RowMoved(FromIndex, ToIndex);
    if (FromIndex < 0 || ToIndex < 0 || size_t(std::max(FromIndex, ToIndex)) >= FRowItems.size())
        return;
    const int item = FRowItems[size_t(FromIndex)];
    // Erasing first and then inserting at ToIndex leaves the item at its final row: moving row 1
    // to 3 turns {-1, 0, 1, 2} into {-1, 1, 2, 0}.
    FRowItems.erase(FRowItems.begin() + FromIndex);
    FRowItems.insert(FRowItems.begin() + ToIndex, item);
}

void TLoomColGrid::QSort()
{
    // The drop-down is told before and after the sort, so both calls must stay around the
    // inherited one.
    if (FLoomDropDown)
        FLoomDropDown->BeforeGridSort();
    TLoomStringGrid::QSort();
    if (FLoomDropDown)
        FLoomDropDown->AfterGridSort();
}

void TLoomColGrid::DoSelect()
{
    if (OnSelect)
        OnSelect(this);
}

bool TLoomColGrid::SelectCell(int ACol, int ARow)
{
    const bool ok = TLoomStringGrid::SelectCell(ACol, ARow);
    // Raised for every cell selection the inherited grid accepts, whereas OnSelect reports a row
    // that was actually chosen.
    if (ok && OnRowSelect)
        OnRowSelect(ARow);
    return ok;
}

void TLoomColGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    FConfirmSelection = true;
    // Alt with Up or Down is meant for the drop-down, so it is passed on with the Alt bit set and
    // then cleared to keep the grid from moving its row.
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
        if (FLoomDropDown)
            FLoomDropDown->Perform(WM_KEYDOWN, Key, KF_ALTDOWN_BIT);
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
        // Clearing Key first hides Enter from the inherited handler, which is still called before
        // the choice is reported.
        Key = 0;
        TLoomStringGrid::KeyDown(Key, Shift);
        DoSelect();
        return;
    }
    TLoomStringGrid::KeyDown(Key, Shift);
}

void TLoomColGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FConfirmSelection = true;
    // Must be read before the inherited call, which can move the current row.
    FOldRow = Row();
    TLoomStringGrid::MouseDown(Button, Shift, X, Y);
}

void TLoomColGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLoomStringGrid::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    int c = -1, r = -1;
    MouseToCell(X, Y, c, r);
    // Only a left click on an item cell chooses. Clicks on the header, outside the cells or on a
    // check box cell do not.
    if (c < 0 || r < FixedRows() || r >= RowCount() || HasCheckBox(c, r))
        return;
    DoSelect();
}

bool TLoomColGrid::DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos)
{
    // The wheel flag holds only during the inherited call, but FConfirmSelection stays false until
    // the next key or mouse button press.
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    const bool r = TLoomStringGrid::DoMouseWheelDown(Shift, MousePos);
    FMouseWheelSelection = false;
    return r;
}

bool TLoomColGrid::DoMouseWheelUp(TShiftState Shift, const TPoint &MousePos)
{
    FMouseWheelSelection = true;
    FConfirmSelection = false;
    const bool r = TLoomStringGrid::DoMouseWheelUp(Shift, MousePos);
    FMouseWheelSelection = false;
    return r;
}

void TLoomColGrid::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) {
        FConfirmSelection = true;
        // Tab is dropped before the grid can act on it.
        if (Message.WParam == VK_TAB)
            return;
        // Enter chooses the current row and goes no further into the grid.
        if (Message.WParam == VK_RETURN && Message.Msg == WM_KEYDOWN) {
            Message.Result = 1;
            DoSelect();
            return;
        }
    }
    if (Message.Msg == WM_MOUSEWHEEL) {
        // A wheel step moves the current row without choosing it.
        FMouseWheelSelection = true;
        FConfirmSelection = false;
        TLoomStringGrid::WndProc(Message);
        FMouseWheelSelection = false;
        return;
    }
    // Enter also arrives as a character after its key message; it is swallowed so that the grid
    // does not take it as typed text.
    if (Message.Msg == WM_CHAR && Message.WParam == VK_RETURN) {
        Message.Result = 1;
        return;
    }
    // Enter and Escape belong to the table (choose, cancel), not to the
    // pop-up form's dialog keys.
    if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = 3;
        return;
    }
    TLoomStringGrid::WndProc(Message);
}

} // namespace griddropdown
