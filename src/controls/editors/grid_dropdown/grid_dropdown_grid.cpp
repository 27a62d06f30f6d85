#include "controls/editors/grid_dropdown/grid_dropdown_grid.h"

#include "controls/editors/dropdown/dropdown_form.h"
#include "controls/editors/grid_dropdown/grid_dropdown.h"
#include "controls/editors/dropdown/list_moves.h"

#include "platform/ui/extctrls.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace griddropdown {

namespace {

// The rows a first opening leaves are written in slices of a few
// milliseconds, the first one after the opening has painted, and far enough
// apart for input to come first.
constexpr int kLoadInterval = 10;
constexpr int kLoadSlice = 4000;

} // namespace

TLoomColGrid::TLoomColGrid(TComponent *AOwner)
    : TLoomStringGrid(AOwner), FColumns(std::make_unique<TDropDownColumns>(nullptr))
{
    SetFixedRowAlways(true);
    SetFixedRows(1);
    SetFixedCols(0);
    SetOptions((Options() + goHorzLine + goRowSelect) - goRangeSelect);
    SetBorderStyle(bsNone);
    FOldRow = Row();
    FLoader = new TTimer(this);
    FLoader->SetEnabled(false);
    FLoader->SetInterval(kLoadInterval);
    FLoader->OnTimer = [this](TObject *) { LoadSlice(); };
}

TLoomColGrid::~TLoomColGrid() = default;

void TLoomColGrid::SetLineWidth(int Value)
{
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
    if (Row < FixedRows() || Row >= RowCount() || size_t(Row) >= FRowItems.size())
        return -1;
    return FRowItems[size_t(Row)];
}

void TLoomColGrid::SyncFromDropDown(TCustomLoomGridDropDown *AOwner)
{
    SetDropDown(AOwner);
    FColumns->Assign(AOwner->Columns());
    if (ColCount() < FColumns->Count())
        SetColCount(FColumns->Count());
    if (AOwner->UseItems()) {
        // The rows are about to be reloaded from the items: a narrowing left
        // from the last opening goes first (see LoadItems).
        if (Narrowed())
            RemoveAllFilters();
        SetRowCount(AOwner->Items()->Count() + 1);
    }
    for (int i = 0; i < FColumns->Count(); ++i)
        SetColWidths(i, FColumns->Items(i)->Width());
    LineColor = AOwner->LineColor();
    FixedLineColor = AOwner->FixedLineColor();
    HeaderColor = AOwner->HeaderColor();
    HeaderColorTo = AOwner->HeaderColorTo();
    HeaderHeight = AOwner->HeaderHeight();
    FHeaderFont.Assign(*AOwner->HeaderFont());
    SetHoverRow(AOwner->HoverRow());
    SetHoverRowColor(AOwner->HoverRowColor());
    SetHoverRowColorTo(AOwner->HoverRowColorTo());
    FImages = AOwner->Images();
    // Setting the default height gives every row that height again (a row
    // sized in the last opening too), and the header's own height then makes
    // a height per row: over 100,000 rows a fresh 400 KB block at every
    // opening. With the heights as the last opening left them there is
    // nothing to give back.
    if (FRowHeightsChanged || DefaultRowHeight() != AOwner->DropDownRowHeight())
        SetDefaultRowHeight(AOwner->DropDownRowHeight());
    SetRowHeights(0, HeaderHeight);
    FRowHeightsChanged = false;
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
    // Word-wrapped rows that size themselves here are sized afresh from the
    // default at the next opening (RowHeightsChanged notes them).
    AutoSizeRows();
}

TLoomColGrid::TLoadStamp TLoomColGrid::CurrentLoadStamp() const
{
    TLoadStamp s;
    s.Items = FLoomDropDown ? FLoomDropDown->Items() : nullptr;
    s.ItemsVersion = s.Items ? s.Items->Version() : 0;
    s.Cells = CellsGeneration();
    s.Cols = ColCount();
    s.Rows = RowCount();
    s.FixedRows = FixedRows();
    return s;
}

void TLoomColGrid::LoadItems()
{
    if (!FLoomDropDown)
        return;
    // The cells are reloaded whole: a narrowing left from the last opening
    // goes first, or its hidden rows would come back beside the new ones.
    if (Narrowed())
        RemoveAllFilters();
    if (ColCount() != FColumns->Count() && FColumns->Count() > 0)
        SetColCount(FColumns->Count());
    const TDropDownItems &items = *FLoomDropDown->Items();
    const int n = items.Count();
    // Reloading 100,000 items was most of an opening. Nothing the table
    // shows can have changed while the items, the cells (a sort, a filter,
    // an edit or a row move in the pop-up all write them) and the shape are
    // as the last load left them; the headers are cheap and always written.
    const bool current = n > 0 && FItemLevels.empty() && FRowItems.size() == size_t(FixedRows() + n) &&
                         FLoaded && *FLoaded == CurrentLoadStamp();
    for (int i = 0; i < FColumns->Count(); ++i)
        if (CellView(i, 0) != FColumns->Items(i)->Header())
            SetGridCells(i, 0, FColumns->Items(i)->Header());
    if (current) {
        FLoaded = CurrentLoadStamp();
        return;
    }
    FLoaded.reset();
    if (n == 0)
        return;
    const int cols = std::max(ColCount(), 0);
    const int first = FixedRows();
    SetRowCount(first + n);
    // Copying 100,000 items into the cells was nearly all of a first
    // opening, while the pop-up shows a dozen rows. The rows take their
    // texts when something first reads them (painting, a sort, narrowing, a
    // copy), in row order, and the rest are written in slices while the
    // program waits for input.
    FFillTexts.assign(size_t(cols), QString());
    FFillViews.assign(size_t(cols), QStringView());
    StoreDeferRows(first, n, [this, first](int row) { FillItemRow(row, first); });
    FRowItems.assign(size_t(RowCount()), -1);
    for (int j = 0; j < n; ++j)
        FRowItems[size_t(j + first)] = j;
    FItemLevels.clear();
    FLoaded = CurrentLoadStamp();
    FLoader->SetEnabled(true);
    Invalidate();
}

void TLoomColGrid::FillItemRow(int Row, int First)
{
    // Until the rows were first moved (which writes them all), row First + j
    // shows item j. Items changed in the meantime give their current texts;
    // rows past the last item stay empty.
    const TDropDownItems *items = FLoomDropDown ? FLoomDropDown->Items() : nullptr;
    const int j = Row - First;
    const TDropDownItem *it = items && j >= 0 && j < items->Count() ? items->Items(j) : nullptr;
    // A ragged item gives empty cells past its last text.
    std::size_t chars = 0;
    for (size_t c = 0; c < FFillTexts.size(); ++c) {
        FFillTexts[c] = it ? it->TextAt(int(c)) : QString();
        FFillViews[c] = FFillTexts[c];
        chars += size_t(FFillTexts[c].size());
    }
    StoreReserveRow(Row, int(FFillTexts.size()), chars);
    StoreCellsQuiet(0, Row, FFillViews.data(), FFillViews.size());
}

void TLoomColGrid::LoadSlice()
{
    StoreSettleSome(kLoadSlice);
    if (StoreDeferredRows() == 0)
        FLoader->SetEnabled(false);
}

void TLoomColGrid::ForgetItems()
{
    StoreForgetDeferred();
    FLoaded.reset();
    FLoader->SetEnabled(false);
}

namespace {

// The text inside "*text*" when it is plain ASCII letters and digits: such a
// condition holds exactly when the cell contains the text in any letter
// case (no blank to trim, no operator, no quote). Empty otherwise.
QString PlainContainsNeedle(const QString &Condition)
{
    if (Condition.size() < 3 || !Condition.startsWith(u'*') || !Condition.endsWith(u'*'))
        return QString();
    const QString needle = Condition.mid(1, Condition.size() - 2);
    for (const QChar ch : needle) {
        const char16_t u = ch.unicode();
        const bool plain = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!plain)
            return QString();
    }
    return needle;
}

// Whether the ASCII text contains the needle in any letter case; the needle
// is given in lower case and holds only letters and digits.
bool ContainsAsciiFolded(QStringView text, QStringView lowerNeedle)
{
    const qsizetype n = text.size();
    const qsizetype m = lowerNeedle.size();
    if (m == 0)
        return true;
    const char16_t *t = text.utf16();
    const char16_t *k = lowerNeedle.utf16();
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (fold(t[i]) != k[0])
            continue;
        qsizetype j = 1;
        while (j < m && fold(t[i + j]) == k[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

bool TLoomColGrid::PlainNarrowTest(int ARow, bool &Passed)
{
    if (OnCustomFilter || Filter()->Count() != 1)
        return false;
    const TFilterData *f = Filter()->Items(0);
    // While a narrowing pass runs, the filter's shape is read at its first
    // row only: every row of the pass meets the same filter.
    if (!FPlainArmed || f != FPlainFilter) {
        FPlainArmed = false;
        FPlainColumn = -1;
        if (f->Data() != fcNormal || f->CaseSensitive() || f->Method() != fmExpression || !f->Prefix().isEmpty() ||
            !f->Suffix().isEmpty() || f->Column() < 0)
            return false;
        const QString condition = f->Condition();
        if (condition != FPlainCondition) {
            FPlainCondition = condition;
            FPlainNeedle = PlainContainsNeedle(condition).toLower();
        }
        if (FPlainNeedle.isEmpty())
            return false;
        FPlainColumn = f->Column();
        FPlainFilter = FRecording ? f : nullptr;
        FPlainArmed = FRecording;
    }
    if (FPlainColumn < 0)
        return false;
    const QStringView cell = CellView(FPlainColumn, ARow);
    // Letter case beyond ASCII and wide-text cells follow the general rules.
    char16_t outside = 0;
    for (const QChar ch : cell)
        outside |= char16_t((ch.unicode() & 0xFF80) | (ch == u'|' ? 1 : 0));
    if (outside)
        return false;
    Passed = ContainsAsciiFolded(cell, FPlainNeedle);
    return true;
}

bool TLoomColGrid::RowPassesFilter(int ARow)
{
    bool passed = false;
    if (!PlainNarrowTest(ARow, passed))
        passed = TLoomStringGrid::RowPassesFilter(ARow);
    if (FRecording && ARow >= 0) {
        if (size_t(ARow) >= FPassed.size())
            FPassed.resize(size_t(ARow) + 1, 1);
        FPassed[size_t(ARow)] = passed ? 1 : 0;
        FTested = true;
    }
    return passed;
}

void TLoomColGrid::NarrowDown(const QString &Condition, int Column)
{
    const int before = FilterLevel();
    FPassed.clear();
    FPassed.reserve(size_t(std::max(RowCount(), 0)));
    FTested = false;
    FRecording = true;
    FPlainArmed = false;
    // The current row moves while rows leave and come back; the drop-down
    // learns of it only when the row items are right again.
    auto onRow = std::exchange(OnRowSelect, nullptr);
    try {
        TLoomStringGrid::NarrowDown(Condition, Column);
    } catch (...) {
        FRecording = false;
        FPlainArmed = false;
        OnRowSelect = std::move(onRow);
        FollowFilterLevels(before);
        throw;
    }
    FRecording = false;
    FPlainArmed = false;
    OnRowSelect = std::move(onRow);
    FollowFilterLevels(before);
    // Now that each row's item is known again, the drop-down learns which
    // row is current.
    if (OnRowSelect && Row() >= FixedRows() && Row() < RowCount())
        OnRowSelect(Row());
}

void TLoomColGrid::RemoveAllFilters()
{
    const int before = FilterLevel();
    auto onRow = std::exchange(OnRowSelect, nullptr);
    TLoomStringGrid::RemoveAllFilters();
    OnRowSelect = std::move(onRow);
    FollowFilterLevels(before);
}

void TLoomColGrid::FollowFilterLevels(int Before)
{
    const int after = FilterLevel();
    // A call removes levels and then applies at most one new one. A new
    // level over rows that were all tested shows in FTested; one over no
    // data rows at all shows only as a level more than before.
    const bool pushed = FTested || after == Before + 1;
    const int pops = Before - after + (pushed ? 1 : 0);
    for (int i = 0; i < pops; ++i)
        PopItemLevel();
    if (pushed)
        PushItemLevel();
    FTested = false;
    FPassed.clear();
    // Rows the table holds that the list does not know have no item.
    FRowItems.resize(size_t(std::max(RowCount(), 0)), -1);
}

void TLoomColGrid::PushItemLevel()
{
    // The rows that stay close up in place; the hidden ones go to the level.
    const size_t tested = std::min(FPassed.size(), FRowItems.size());
    const size_t first = size_t(std::max(FixedRows(), 0));
    size_t count = 0;
    for (size_t r = first; r < tested; ++r)
        count += FPassed[r] ? 0 : 1;
    std::vector<std::pair<int, int>> hidden;
    hidden.reserve(count);
    size_t stay = 0;
    for (size_t r = 0; r < FRowItems.size(); ++r) {
        if (r >= first && r < tested && !FPassed[r])
            hidden.emplace_back(int(r), FRowItems[r]);
        else
            FRowItems[stay++] = FRowItems[r];
    }
    FRowItems.resize(stay);
    FItemLevels.push_back(std::move(hidden));
}

void TLoomColGrid::PopItemLevel()
{
    if (FItemLevels.empty())
        return;
    const std::vector<std::pair<int, int>> hidden = std::move(FItemLevels.back());
    FItemLevels.pop_back();
    // The hidden rows return to the places they left; the rows shown keep
    // their order in the places between.
    std::vector<int> rows(FRowItems.size() + hidden.size(), -1);
    std::vector<char> taken(rows.size(), 0);
    for (const auto &[row, item] : hidden)
        if (row >= 0 && size_t(row) < rows.size()) {
            rows[size_t(row)] = item;
            taken[size_t(row)] = 1;
        }
    size_t next = 0;
    for (size_t r = 0; r < rows.size() && next < FRowItems.size(); ++r)
        if (!taken[r])
            rows[r] = FRowItems[next++];
    FRowItems = std::move(rows);
}

int TLoomColGrid::TotalWidth() { return TableTotalWidth(*this); }

void TLoomColGrid::AutoSizeColumn(int Index)
{
    if (!FLoomDropDown || Index < 0 || Index >= FColumns->Count() || !FColumns->Items(Index)->AutoSize() ||
        !dynamic_cast<TDropDownForm *>(Parent()))
        return;
    TDropDownColumn *col = FColumns->Items(Index);
    // The items the table's rows show (one row an item below the header).
    const int widest = ItemColumnWidth(*col, Index, *FLoomDropDown->Items(), RowCount() - 1, FImages);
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
    if (!FLoomDropDown || !dynamic_cast<TDropDownForm *>(Parent()) || !AnyWordwrapColumn(*FColumns))
        return;
    const TDropDownItems &items = *FLoomDropDown->Items();
    TBitmap scratch(1, 1);
    TCanvas &canvas = *scratch.Canvas();
    const auto width = [this](int c) { return ColWidths(c); };
    for (int r = 1; r < RowCount() && r - 1 < items.Count(); ++r)
        SetRowHeights(r, ItemRowHeight(*items.Items(r - 1), *FColumns, FImages, canvas, width, 0));
}

void TLoomColGrid::SortSwapRows(int ARow1, int ARow2)
{
    TLoomStringGrid::SortSwapRows(ARow1, ARow2);
    if (ARow1 >= 0 && ARow2 >= 0 && size_t(std::max(ARow1, ARow2)) < FRowItems.size())
        std::swap(FRowItems[size_t(ARow1)], FRowItems[size_t(ARow2)]);
}

void TLoomColGrid::RowMoved(int FromIndex, int ToIndex)
{
    TLoomStringGrid::RowMoved(FromIndex, ToIndex);
    if (FromIndex < 0 || ToIndex < 0 || size_t(std::max(FromIndex, ToIndex)) >= FRowItems.size())
        return;
    const int item = FRowItems[size_t(FromIndex)];
    FRowItems.erase(FRowItems.begin() + FromIndex);
    FRowItems.insert(FRowItems.begin() + ToIndex, item);
}

void TLoomColGrid::RowHeightsChanged()
{
    TLoomStringGrid::RowHeightsChanged();
    FRowHeightsChanged = true;
}

void TLoomColGrid::QSort()
{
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
    if (ok && OnRowSelect)
        OnRowSelect(ARow);
    return ok;
}

void TLoomColGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    FConfirmSelection = true;
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
        if (FLoomDropDown)
            FLoomDropDown->Perform(WM_KEYDOWN, Key, KF_ALTDOWN_BIT);
        Key = 0;
        return;
    }
    if (Key == VK_RETURN) {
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
    if (c < 0 || r < FixedRows() || r >= RowCount() || HasCheckBox(c, r))
        return;
    DoSelect();
}

bool TLoomColGrid::DoMouseWheelDown(TShiftState Shift, const TPoint &MousePos)
{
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
