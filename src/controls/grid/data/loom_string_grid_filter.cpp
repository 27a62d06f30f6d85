// The table's row filter: the test of one row against the condition list,
// applying it as one level of the hidden-row store (filtered rows keep their
// cells and come back unchanged), switching it, narrowing down, and the
// header's filter button with its two pop-up lists.

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/data/filter_match.h"
#include "controls/grid/core/grid_text.h"

#include "platform/rtl/strutils.h"

#include <QFontMetrics>
#include <cmath>

namespace {

QString FilterText(TLoomStringGrid &G, const TFilterData &f, int ARow, QString (TLoomStringGrid::*value)(int, int))
{
    const int c = f.Column();
    switch (f.Data()) {
    case fcNormal:
        return G.GridCells(c, ARow);
    case fcStripHTML:
        return G.StrippedCells(c, ARow);
    case fcCalculated:
        return (G.*value)(c, ARow);
    case fcRow: {
        QStringList lines;
        for (int k = 0; k < G.ColCount(); ++k)
            lines << G.Cells(k, ARow);
        return lines.join(QStringLiteral("\r\n"));
    }
    case fcVirtual:
    default:
        return G.Cells(c, ARow);
    }
}

// Trim's rule (every character up to a blank off both ends) on a view.
QStringView TrimView(QStringView s)
{
    while (!s.isEmpty() && s.front().unicode() <= u' ')
        s = s.mid(1);
    while (!s.isEmpty() && s.back().unicode() <= u' ')
        s.chop(1);
    return s;
}

// The friendly name and the condition of a filter list entry "name=condition".
void SplitFilterEntry(const QString &entry, QString &name, QString &condition)
{
    const qsizetype eq = entry.indexOf(u'=');
    name = eq < 0 ? entry : entry.left(eq);
    condition = eq < 0 ? entry : entry.mid(eq + 1);
}

} // namespace

bool TLoomStringGrid::RowPassesFilter(int ARow)
{
    // A filter tests every row: a plain cell's text is read where it is
    // stored and matched through one reused buffer, without a copy per row.
    static QString scratch;
    bool result = true;
    for (int i = 0; i < FFilter->Count(); ++i) {
        const TFilterData &f = *FFilter->Items(i);
        QString owned;
        QStringView text;
        if (f.Data() == fcNormal) {
            text = CellView(f.Column(), ARow);
        } else if (f.Data() == fcVirtual && DisplayTextsStored()) {
            // What the cell shows is the text stored at its base cell.
            if (const TCellProperties *p = PropsAt(f.Column(), ARow)) {
                const TPoint b = p->GetBaseCell(f.Column(), ARow);
                text = CellView(b.X, b.Y);
            } else {
                text = CellView(f.Column(), ARow);
            }
        } else {
            owned = FilterText(*this, f, ARow, &TLoomStringGrid::GetCellValue);
            text = owned;
        }
        // A cell in the wide form is tested as its characters (trimmed as
        // characters: its pairs may end in a blank); any other text as it
        // stands, whatever it reads like.
        if (f.Data() != fcRow && IsWideCell(f.Column(), ARow)) {
            owned = gridtext::DecodeWideText(text.toString());
            text = owned;
        }
        text = TrimView(text);
        bool match = false;
        if (f.Data() == fcRow) {
            match = AsciiUpperCase(text.toString()).contains(AsciiUpperCase(f.Condition()));
        } else {
            if (!f.Prefix().isEmpty() && text.startsWith(f.Prefix()))
                text = text.mid(f.Prefix().size());
            if (!f.Suffix().isEmpty() && text.endsWith(f.Suffix()))
                text.chop(f.Suffix().size());
            if (f.Condition().isEmpty())
                match = true;
            else if (f.Method() == fmLiteral)
                match = f.Condition() == text;
            else {
                try {
                    // One condition tests every row: it is read once.
                    if (FFilterCache.size() <= std::size_t(i))
                        FFilterCache.resize(std::size_t(i) + 1);
                    auto &slot = FFilterCache[std::size_t(i)];
                    if (!slot.condition || slot.text != f.Condition() || slot.caseSensitive != f.CaseSensitive()) {
                        slot.text = f.Condition();
                        slot.caseSensitive = f.CaseSensitive();
                        slot.condition = std::make_shared<TFilterCondition>(f.Condition(), f.CaseSensitive());
                    }
                    match = slot.condition->Matches(text, scratch);
                } catch (const std::exception &) {
                    match = false;
                }
            }
        }
        bool stop = false;
        switch (f.Operation()) {
        case foSHORT:
            result = match;
            stop = !match;
            break;
        case foNONE:
            result = match;
            break;
        case foAND:
            result = result && match;
            break;
        case foXOR:
            result = result != match;
            break;
        case foOR:
            result = result || match;
            break;
        }
        if (stop)
            break;
    }
    if (OnCustomFilter)
        OnCustomFilter(this, ARow, result);
    return result;
}

void TLoomStringGrid::FilterRow(int ARow)
{
    if (ARow < FixedRows() || ARow >= RowCount() || RowPassesFilter(ARow))
        return;
    HideRow(RealRowIndex(ARow));
}

void TLoomStringGrid::ApplyFilter()
{
    FFilterFixedRows = FixedRows();
    const int last = RowCount() - FFixedFooters - 1;
    const int total = last - FixedRows() + 1;
    // One flag per row: the rows to hide, found top to bottom.
    std::vector<char> hide(static_cast<std::size_t>(std::max(RowCount(), 0)), 0);
    int hidden = 0;
    int done = 0;
    int percent = 0;
    for (int r = FixedRows(); r <= last; ++r) {
        // The rows are tested top to bottom: ask for the cells a few rows ahead.
        StorePrefetchRow(r + 8);
        // Node and summary rows head and close their groups: with normal
        // cells only they stay, while the rows inside a group are tested.
        const bool keep = FFilterNormalCellsOnly && (IsNode(r) || IsSummary(r));
        if (!keep && !RowPassesFilter(r) && std::size_t(r) < hide.size() && !hide[std::size_t(r)]) {
            hide[std::size_t(r)] = 1;
            ++hidden;
        }
        ++done;
        if (total > 0 && OnFilterProgress) {
            const int now = int(std::lround(double(done) / total * 100.0));
            if (now != percent) {
                percent = now;
                OnFilterProgress(this, percent);
            }
        }
    }
    HideListedRows(hide, hidden);
    if (OnFilterProgress)
        OnFilterProgress(this, total > 0 ? int(std::lround(double(done) / total * 100.0)) : 0);
}

void TLoomStringGrid::SetFilterActive(bool Value)
{
    if (Value != FFilterActive) {
        FFilterActive = Value;
        if (Value) {
            if (Row() >= RowCount() || Col() >= ColCount())
                FocusCell(FixedCols(), FixedRows());
            BeginUpdate();
            ApplyFilter();
            EndUpdate();
            FSelHidden = false;
        } else {
            UnHideRowList();
            // The level is gone from the store: count it out, so that a later
            // level starts afresh instead of meeting a stale number.
            if (FFilterLevel > 0)
                --FFilterLevel;
            if (FFilterFixedRows > 0 && FFilterFixedRows < RowCount())
                SetFixedRows(FFilterFixedRows);
            UnHideSelection();
        }
        if (FixedRows() < RowCount())
            SetTopRow(FixedRows());
        Invalidate();
    }
    CalcFooter(-1);
}

bool TLoomStringGrid::RemoveLastFilter()
{
    if (FFilterLevel <= 0)
        return false;
    UnHideRowList();
    if (FFilterFixedRows > 0 && FFilterFixedRows < RowCount())
        SetFixedRows(FFilterFixedRows);
    UnHideSelection();
    CalcFooter(-1);
    --FFilterLevel;
    if (FFilterLevel == 0)
        FFilterActive = false;
    Invalidate();
    return FFilterLevel >= 1;
}

void TLoomStringGrid::RemoveAllFilters()
{
    if (FFilterLevel > 0) {
        while (FFilterLevel > 0)
            RemoveLastFilter();
    } else {
        FFilter->Clear();
    }
    FFilterActive = false;
}

void TLoomStringGrid::KeepFixedRowsWhileFiltering()
{
    // The fixed rows stay as they are now when filtering leaves no normal
    // row (a grid made in code has not recorded them yet).
    if (!FFixedRowAlways)
        FFixedRowsMin = TBaseGrid::FixedRows();
    FFixedRowAlways = true;
}

void TLoomStringGrid::NarrowDown(const QString &ACondition, int AColumn)
{
    KeepFixedRowsWhileFiltering();
    auto build = [&](bool quote) {
        FFilter->Clear();
        TFilterData *f = FFilter->Add();
        if (AColumn == -1) {
            f->SetData(fcRow);
            f->SetCondition(ACondition);
        } else {
            f->SetData(fcNormal);
            QString c = QStringLiteral("*") + ACondition + QStringLiteral("*");
            if (quote && c.contains(u' '))
                c = QStringLiteral("\"") + c + QStringLiteral("\"");
            f->SetCondition(c);
        }
        f->SetCaseSensitive(false);
        f->SetColumn(AColumn);
        ApplyFilter();
    };
    if (ACondition.size() == FLastFilter.size() + 1 && ACondition.startsWith(FLastFilter))
        build(true);
    // Stepping back needs a level to remove: once the levels were removed
    // from outside (RemoveAllFilters), the shorter text narrows afresh
    // instead of leaving every row shown.
    else if (!ACondition.isEmpty() && FLastFilter.size() == ACondition.size() + 1 &&
             FLastFilter.startsWith(ACondition) && FFilterLevel > 0)
        RemoveLastFilter();
    else {
        RemoveAllFilters();
        if (!ACondition.isEmpty())
            build(false);
    }
    // Rows hidden by other means stay hidden: an empty text only ends the
    // narrowing levels (removed above), it does not empty the whole store.
    FLastFilter = ACondition;
}

// ---- the drop-down ----------------------------------------------------------------------------

TDropList *TLoomStringGrid::FilterDropList()
{
    if (!FDropList) {
        FDropList = std::make_unique<TDropList>(nullptr);
        FDropList->Grid = this;
        FDropList->SetParent(this);
        FDropList->Hide();
        FDropList->OnSelect = [this](TObject *, int ItemIndex) { FilterSelect(ItemIndex); };
    }
    return FDropList.get();
}

TDropCheckList *TLoomStringGrid::FilterCheckList()
{
    if (!FDropCheckList) {
        FDropCheckList = std::make_unique<TDropCheckList>(nullptr);
        FDropCheckList->Grid = this;
        FDropCheckList->SetParent(this);
        FDropCheckList->Hide();
        FDropCheckList->OnSelect = [this](TObject *, int ItemIndex) { FilterCheckSelect(ItemIndex); };
    }
    return FDropCheckList.get();
}

void TLoomStringGrid::ShowFilterDropDown(int ACol, int ARow)
{
    const int rcol = RealColIndex(ACol);
    if (!BuildFilterList(rcol))
        return;
    SetFilterCol(rcol);
    QStringList names;
    for (int i = 0; i < FFilterList->Count(); ++i) {
        QString name, condition;
        SplitFilterEntry(FFilterList->Get(i), name, condition);
        names << name;
    }
    TListBox *list = nullptr;
    if (FFilterDropDownCheck) {
        TDropCheckList *cl = FilterCheckList();
        cl->SetItemsUnchecked(names);
        for (int i = 0; i < FFilterList->Count(); ++i) {
            QString name, condition;
            SplitFilterEntry(FFilterList->Get(i), name, condition);
            for (int k = 0; k < FFilter->Count(); ++k) {
                const TFilterData *f = FFilter->Items(k);
                if (f->Column() == rcol && f->Condition() == condition)
                    cl->SetChecked(i, true);
            }
        }
        list = cl;
    } else {
        TDropList *dl = FilterDropList();
        dl->Clear();
        for (const QString &n : names)
            dl->Items()->Add(n);
        dl->SetItemIndex(0);
        list = dl;
    }
    list->SetColor(FFilterDropDown->Color());
    list->Font()->Assign(*FFilterDropDown->Font());
    const QFontMetrics fm(list->Font()->ToQFont());
    int widest = 0;
    for (const QString &n : names)
        widest = std::max(widest, fm.horizontalAdvance(n) + 8);
    const TRect R = CellRect(ACol, ARow);
    int w = FFilterDropDown->Width();
    int h = FFilterDropDown->Height();
    if (FFilterDropDown->AutoSize()) {
        h = (fm.height() + 2) * int(names.size()) + 4;
        w = widest + 4;
    }
    int left = R.Right - 16;
    if (FFilterDropDown->ColumnWidth()) {
        left = R.Left;
        w = R.Width();
    }
    if (left + w > ClientWidth())
        left = R.Right - w;
    left = std::max(left, 0);
    list->SetBounds(left, R.Top + 16, w, h);
    list->Show();
    list->SetFocus();
}

bool TLoomStringGrid::FilterDropDownRelease(int X, int Y)
{
    int c = -1;
    int r = -1;
    MouseToCell(X, Y, c, r);
    if (c >= 0 && r == FFilterDropDownRow && r < RowCount() && RealColIndex(c) != FFilterCol) {
        const TRect R = CellRect(c, r);
        if (X > R.Right - 16 && X < R.Right - 3 && Y < R.Top + 19 && ColumnHasFilterList(RealColIndex(c))) {
            ShowFilterDropDown(c, r);
            return true;
        }
    }
    if (FDropList)
        FDropList->Hide();
    FFilterCol = -1;
    return false;
}

void TLoomStringGrid::FilterSelect(int ItemIndex)
{
    if (CanFocus())
        SetFocus();
    if (FFilterCol >= 0 && FFilterCol < TotalColCount() && ItemIndex >= 0) {
        // The entries the list showed, built again from the column.
        BuildFilterList(FFilterCol);
        if (ItemIndex < FFilterList->Count()) {
            QString name, condition;
            SplitFilterEntry(FFilterList->Get(ItemIndex), name, condition);
            if (FAutoFilterUpdate)
                SetFilterActive(false);
            if (condition == FFilterDropDownClear)
                condition.clear();
            if (OnFilterSelect)
                OnFilterSelect(this, FFilterCol, ItemIndex, name, condition);
            if (!condition.isEmpty())
                FFilter->GetColFilter(FFilterCol)->SetCondition(condition);
            else
                FFilter->RemoveColumnFilter(FFilterCol);
            if (FAutoFilterUpdate) {
                KeepFixedRowsWhileFiltering();
                SetFilterActive(true);
                if (RowCount() != FixedRows() && RowCount() != 1)
                    SetRow(FixedRows());
                DoFilterDone();
            }
        }
    }
    FFilterCol = -1;
}

void TLoomStringGrid::FilterCheckSelect(int)
{
    if (FFilterCol < 0 || FFilterCol >= TotalColCount())
        return;
    BuildFilterList(FFilterCol);
    if (FAutoFilterUpdate)
        SetFilterActive(false);
    FFilter->Clear();
    TDropCheckList *cl = FilterCheckList();
    bool first = true;
    for (int i = 0; i < cl->Count() && i < FFilterList->Count(); ++i) {
        if (!cl->Checked(i))
            continue;
        QString name, condition;
        SplitFilterEntry(FFilterList->Get(i), name, condition);
        if (condition == FFilterDropDownClear)
            condition.clear();
        if (OnFilterCheck)
            OnFilterCheck(this, FFilterCol, i, name, condition, cl->Items());
        TFilterData *f = FFilter->Add();
        f->SetColumn(FFilterCol);
        f->SetCondition(condition);
        f->SetOperation(first ? foNONE : foOR);
        first = false;
    }
    SetFilterActive(false);
    SetFilterActive(true);
    cl->Invalidate();
}
