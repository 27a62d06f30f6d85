// Change notification and the floating footer's calculation, the save range,
// the save and row hooks, and the selection API (selected cells, counters,
// selected rows, hidden-row lookup).

#include "controls/grid/loom_string_grid.h"

#include "controls/grid/core/cell_graphic.h"
#include "controls/grid/core/grid_notifier.h"
#include "controls/grid/core/grid_text.h"
#include "controls/html/html_text.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"

#include <QTextDocument>

#include <algorithm>
#include <cstdlib>

namespace {

// Selected-cell entries: row in the high 16 bits, column in the low 16 bits.
int CellKey(int ACol, int ARow) { return (ARow << 16) | (ACol & 0xFFFF); }

} // namespace

// ---- change notification ------------------------------------------------------------------

void TLoomStringGrid::CellsChanged(const TGridRect &R)
{
    // The grid's own event runs first, then the registered notifiers, then the footer, so values
    // that a handler writes into cells here are already in place when the totals are taken.
    if (OnCellsChanged)
        OnCellsChanged(this, R);
    // A notifier may unregister itself (or others) while it runs: walk a copy.
    const std::vector<TObject *> notifiers = FNotifierList;
    // The second lookup, in the live list, skips a notifier that an earlier one has just
    // unregistered and whose object may be gone. One registered during the walk is not in the copy
    // and is first told at the next change.
    for (TObject *n : notifiers)
        if (std::find(FNotifierList.begin(), FNotifierList.end(), n) != FNotifierList.end())
            static_cast<TGridChangeNotifier *>(n)->CellsChanged(R);
    CalcFooter(-1);
}

void TLoomStringGrid::RegisterNotifier(TGridChangeNotifier *ANotifier)
{
    // Null and repeated registrations are ignored, so a notifier is called once per change and a
    // single UnRegisterNotifier undoes any number of registrations.
    if (!ANotifier || std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier) != FNotifierList.end())
        return;
    FNotifierList.push_back(ANotifier);
    FreeNotification(ANotifier);
}

void TLoomStringGrid::UnRegisterNotifier(TGridChangeNotifier *ANotifier)
{
    auto it = std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier);
    if (it == FNotifierList.end())
        return;
    FNotifierList.erase(it);
    RemoveFreeNotification(ANotifier);
}

TColumnCalcType TLoomStringGrid::GetColumnCalc(int ACol) const
{
    // A column's calculation is kept in the properties of its cell in the last row, the same cell
    // that DoCalcFooter writes the result to. A cell without properties counts as acNONE.
    const TCellProperties *p = PropsAt(ACol, RowCount() - 1);
    return p ? p->CalcType() : acNONE;
}

void TLoomStringGrid::SetColumnCalc(int ACol, TColumnCalcType Value)
{
    if (ACol < 0 || ACol >= TotalColCount())
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    CellProperties(ACol, RowCount() - 1)->SetCalcType(Value);
    RecalcFooter(ACol);
}

void TLoomStringGrid::RecalcFooter(int ACol) { CalcFooter(ACol); }

void TLoomStringGrid::CalcFooter(int ACol) { DoCalcFooter(ACol); }

// The calculation itself sits in the overridable slot, so that a descendant
// that takes the slot over replaces (or extends) the whole computation.
void TLoomStringGrid::DoCalcFooter(int ACol)
{
    if (!FFloatingFooter->Visible() || FFloatingFooter->FooterStyle() != fsFixedLastRow
        || !FFloatingFooter->EnableCalculation())
        return;
    const int total = TotalColCount();
    // -1 stands for all columns. Other values out of range are ignored here, whereas SetColumnCalc
    // throws for them.
    if (ACol < -1 || ACol >= total)
        return;
    const int from = ACol == -1 ? 0 : ACol;
    const int to = ACol == -1 ? total - 1 : ACol;
    const int last = RowCount() - 1;
    // With no row below the fixed ones, the last row is itself a fixed row, and a result would
    // overwrite a header. One row with one fixed gives last = 0, which is below 1, so nothing is
    // written.
    if (last < FixedRows())
        return;
    // Hidden rows widen the range only when the footer asks for them. With 10 rows, 1 fixed and 3
    // hidden, the range runs from 1 to 10 - 2 + 3 = 11; without them it ends at 8, just above the
    // footer row.
    const int h = FFloatingFooter->CalculateHiddenRows() ? NumHiddenRows() : 0;
    const int fromRow = FixedRows();
    const int toRow = RowCount() - 2 + h;
    for (int c = from; c <= to; ++c) {
        const TCellProperties *p = PropsAt(c, last);
        if (!p)
            continue;
        switch (p->CalcType()) {
        case acSUM:
            SetFloats(c, last, ColumnSum(c, fromRow, toRow));
            break;
        case acAVG:
            SetFloats(c, last, ColumnAvg(c, fromRow, toRow));
            break;
        case acMIN:
            SetFloats(c, last, ColumnMin(c, fromRow, toRow));
            break;
        case acMAX:
            SetFloats(c, last, ColumnMax(c, fromRow, toRow));
            break;
        case acDISTINCT:
            SetFloats(c, last, ColumnDistinct(c, fromRow, toRow));
            break;
        case acSTDDEV:
            SetFloats(c, last, ColumnStdDev(c, fromRow, toRow));
            break;
        case acCOUNT:
            // The count comes from row numbers alone, so empty cells count too. It matches the
            // range above: 10 - 1 - 1 + 3 = 11 rows, from 1 to 11.
            SetInts(c, last, RowCount() - FixedRows() - 1 + h);
            break;
        case acCUSTOM: {
            // The grid's event takes precedence over the footer's, and just one of them is called.
            // With neither assigned, value stays empty and the footer cell is blanked.
            QString value;
            if (OnCalcFooter)
                OnCalcFooter(this, c, value, last + h);
            else if (FFloatingFooter->OnCalcFooter)
                FFloatingFooter->OnCalcFooter(this, c, value, last + h);
            SetCells(c, last, value);
            break;
        }
        // These types leave the footer cell untouched, so text already there stays.
        case acNONE:
        case acSPREAD:
            break;
        }
    }
}

// ---- save range and used area -------------------------------------------------------------

int TLoomStringGrid::SaveStartCol() const { return FSaveFixedCells || FSaveFixedCols ? 0 : FixedCols(); }
int TLoomStringGrid::SaveStartRow() const { return FSaveFixedCells || FSaveFixedRows ? 0 : FixedRows(); }

// Either flag brings in the fixed columns on both sides. With 10 columns, 1 fixed on the left and
// 2 on the right, the range without the flags is 1 to 7, and SaveColCount gives the matching 7.
// Start, end and count must be changed together.
int TLoomStringGrid::SaveEndCol() const
{
    return FSaveFixedCells || FSaveFixedCols ? ColCount() - 1 : ColCount() - FFixedRightCols - 1;
}

int TLoomStringGrid::SaveEndRow() const
{
    // Footer rows at the bottom are treated like the fixed rows at the top: with 20 rows, 1 fixed
    // and 1 footer, the range is 1 to 18.
    return FSaveFixedCells || FSaveFixedRows ? RowCount() - 1 : RowCount() - FFixedFooters - 1;
}

int TLoomStringGrid::SaveColCount() const
{
    return FSaveFixedCells || FSaveFixedCols ? ColCount() : ColCount() - FixedCols() - FFixedRightCols;
}

int TLoomStringGrid::SaveRowCount() const
{
    return FSaveFixedCells || FSaveFixedRows ? RowCount() : RowCount() - FixedRows() - FFixedFooters;
}

TGridRect TLoomStringGrid::UsedCells()
{
    // Left stays at -1 until a cell with text is found; that first cell sets all four sides and
    // later ones can only widen them. Fixed cells are scanned as well.
    TGridRect used{-1, -1, -1, -1};
    for (int r = 0; r < RowCount(); ++r) {
        for (int c = 0; c < ColCount(); ++c) {
            if (GridCells(c, r).isEmpty())
                continue;
            if (used.Left < 0) {
                used = TGridRect{c, r, c, r};
            } else {
                used.Left = std::min(used.Left, c);
                used.Top = std::min(used.Top, r);
                used.Right = std::max(used.Right, c);
                used.Bottom = std::max(used.Bottom, r);
            }
        }
    }
    // An empty grid gives the same result as one with text in the top left cell only, so a caller
    // cannot tell the two apart from the rectangle.
    return used.Left < 0 ? TGridRect{0, 0, 0, 0} : used;
}

// ---- save and row hooks -------------------------------------------------------------------

namespace {

// RTF readers ignore line breaks, except that one ends a control word: where
// a break follows a control word it becomes the blank that ends it, so
// "\par" CR LF "Next" does not turn into the unknown word "\parNext".
QString RtfOnOneLine(const QString &rtf)
{
    QString out;
    out.reserve(rtf.size());
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar ch = rtf.at(i);
        if (ch != u'\r' && ch != u'\n') {
            out += ch;
            continue;
        }
        // Step back over the ASCII letters, digits and hyphens at the end of the output, to where
        // a control word with its number, such as "\li-360", would begin.
        qsizetype k = out.size();
        while (k > 0 && (out.at(k - 1).isLetterOrNumber() || out.at(k - 1) == u'-') && out.at(k - 1).unicode() < 128)
            --k;
        // It is a control word only if a backslash stands before it and a letter comes first.
        // After two backslashes it is taken as text, since "\\" is a literal backslash. Once the
        // blank is added the output no longer ends in a word, so further breaks add nothing.
        const bool endsWord = k < out.size() && k > 0 && out.at(k - 1) == u'\\' && out.at(k).isLetter()
                              && (k < 2 || out.at(k - 2) != u'\\');
        // An odd run of backslashes means that the last one is not escaped and belongs to the
        // break: "a\" CR LF "b" becomes "a\par b". With two of them, the break is simply dropped
        // after a literal backslash.
        qsizetype slashes = 0;
        while (slashes < out.size() && out.at(out.size() - 1 - slashes) == u'\\')
            ++slashes;
        if (slashes % 2 == 1)
            out += QStringLiteral("par "); // a backslash before a break is a paragraph mark
        else if (endsWord)
            out += u' ';
        // A CR LF pair ends the word once.
        if (ch == u'\r' && i + 1 < rtf.size() && rtf.at(i + 1) == u'\n')
            ++i;
    }
    return out;
}

QString RtfPlainText(const QString &rtf)
{
    // Read whole as for an edit, up to the same bounds on its pieces and
    // characters: a document past them is saved as it stands.
    QString plain;
    if (!rtf::CellPlainText(rtf, plain))
        return rtf;
    plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return plain;
}

} // namespace


QString TLoomStringGrid::GetSaveCellText(int ACol, int ARow)
{
    // With FSaveVirtCells the formatted text is saved, otherwise the text of the cell itself.
    QString text = FSaveVirtCells ? GetFormattedCell(ACol, ARow) : GridCells(ACol, ARow);
    // A check box cell with no text of its own is saved as the text for its state. In a tri-state
    // box only cbChecked counts as checked, so the undecided state is saved like an unchecked one.
    if (text.isEmpty() && PropsAt(ACol, ARow)) {
        if (TCellGraphic *g = GetCellGraphic(ACol, ARow)) {
            if (g->CellType() == ctCheckBox || g->CellType() == ctTriStateCheckBox) {
                const bool checked = g->CellType() == ctCheckBox
                                         ? g->CellBoolean()
                                         : g->CellCheckBoxState() == TCheckBoxState::cbChecked;
                if (checked)
                    GetCheckTrue(ACol, ARow, text);
                else
                    GetCheckFalse(ACol, ARow, text);
            }
        }
    }
    // A cell in the wide form is saved as its encoding, whatever its pairs
    // of characters read like.
    const int kind = IsWideCell(ACol, ARow) ? 0 : gridtext::GetCellTextKind(text, true);
    if (kind == 1 && !FSaveWithHTML)
        text = HTMLStripTags(text);
    else if (kind == 2)
        text = FSaveWithRTF ? RtfOnOneLine(text) : RtfPlainText(text);
    // The event comes last, after tags or RTF codes have been dealt with, so what the handler puts
    // in text is returned as it stands.
    if (OnSaveCell)
        OnSaveCell(this, ACol, ARow, text);
    return text;
}

// The answer holds for the whole grid, as the column is ignored. Each handler or setting tested
// here can make the saved text differ from the stored one. The float-format event matters only
// with FSaveVirtCells, because GetSaveCellText otherwise never calls GetFormattedCell. A new hook
// that alters text on saving belongs in this test.
bool TLoomStringGrid::SavesStoredText(int)
{
    // Number formats apply only through the float-format event here.
    return !OnGetDisplText && !OnGetDisplWideText && !FURLShowInText && !FGrouping->ShowGroupCount() && !OnSaveCell &&
           !(FSaveVirtCells && OnGetFloatFormat);
}

bool TLoomStringGrid::LoadsTextAsRead() { return !OnLoadCell; }

void TLoomStringGrid::DoInsertRow(int ARow)
{
    // Inside a node's span the new row joins the span.
    if (!GridHasNodes())
        InsertRows(ARow, 1);
    else if (GetParentRow(ARow) == -1)
        InsertNormalRow(RealRowIndex(ARow));
    else
        InsertChildRow(RealRowIndex(ARow), 0);
}

void TLoomStringGrid::DoRemoveRow(int ARow)
{
    // In a grid without nodes, the last ordinary row is cleared instead of removed, unless
    // FFixedRowAlways is set: 3 rows less 1 fixed and 1 footer leaves 1, so that row stays.
    if (GridHasNodes()) {
        if (GetParentRow(ARow) == -1)
            RemoveNormalRow(ARow);
        else
            RemoveChildRow(ARow);
    } else if (RowCount() - FixedRows() - FFixedFooters == 1 && !FFixedRowAlways)
        ClearRows(ARow, 1);
    else
        RemoveRowsInternal(ARow, 1);
    // The event fires after the removal, so ARow no longer refers to the removed row's contents.
    if (OnAutoDeleteRow)
        OnAutoDeleteRow(this, ARow);
}

void TLoomStringGrid::DoSelectionChanged(int ALeft, int ATop, int ARight, int ABottom)
{
    if (FLook == glVista || FLook == glWin7 || FLook == glOffice2007)
        RepaintRect(Selection());
    FSelChange = true;
    if (OnSelectionChanged)
        OnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}

// ---- event hooks ------------------------------------------------------------------------

void TLoomStringGrid::DoClickSort(int ACol)
{
    if (OnClickSort)
        OnClickSort(this, ACol);
}

bool TLoomStringGrid::DoCanAddRow()
{
    bool can = true;
    if (OnCanAddRow)
        OnCanAddRow(this, can);
    return can;
}

bool TLoomStringGrid::DoCanInsertRow(int ARow)
{
    bool can = true;
    if (OnCanInsertRow)
        OnCanInsertRow(this, ARow, can);
    return can;
}

bool TLoomStringGrid::DoCellChanging(int OldRow, int OldCol, int NewRow, int NewCol)
{
    // All three events share one flag. A diagonal move raises each of them, and a later handler
    // sees, and can reverse, the refusal of an earlier one.
    bool allow = true;
    if (NewRow != OldRow && OnRowChanging)
        OnRowChanging(this, OldRow, NewRow, allow);
    if (NewCol != OldCol && OnColChanging)
        OnColChanging(this, OldCol, NewCol, allow);
    if ((NewRow != OldRow || NewCol != OldCol) && OnCellChanging)
        OnCellChanging(this, OldRow, OldCol, NewRow, NewCol, allow);
    return allow;
}

bool TLoomStringGrid::DoCanShowFixedDropDown(int ACol, int ARow)
{
    (void)ARow;
    bool can = true;
    if (OnCanShowFixedDropDown)
        OnCanShowFixedDropDown(this, ACol, can);
    return can;
}

void TLoomStringGrid::DoStartBlockFocus(int, int)
{
    if (OnStartBlockFocus)
        OnStartBlockFocus(this);
}

void TLoomStringGrid::DoEndBlockFocus(int, int)
{
    if (OnEndBlockFocus)
        OnEndBlockFocus(this);
}

// ---- selected cells -----------------------------------------------------------------------

int TLoomStringGrid::SelectedCellsCount()
{
    if (FMouseActions->DisjunctCellSelect())
        return FSelectedCells->Count();
    // Outside disjunct mode the list is rebuilt from the selection rectangle on each call, so call
    // this before GetSelectedCell or the entries may be out of date. Cells are added column by
    // column: (1,1) to (2,2) gives (1,1), (1,2), (2,1), (2,2).
    FSelectedCells->Clear();
    const TGridRect s = Selection();
    if (s.Left == s.Right && s.Top == s.Bottom) {
        FSelectedCells->Add(CellKey(Col(), Row()));
    } else {
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r)
                FSelectedCells->Add(CellKey(c, r));
    }
    return FSelectedCells->Count();
}

TGridCoord TLoomStringGrid::GetSelectedCell(int Index) const
{
    if (Index < 0 || Index >= FSelectedCells->Count())
        throw ELoomGridError(QStringLiteral("Invalid cell index %1").arg(Index));
    // Undoes CellKey: column 3, row 5 is stored as 5 * 65536 + 3 = 327683, whose low half gives 3
    // and high half 5.
    const int v = FSelectedCells->Items(Index);
    return TGridCoord{v & 0xFFFF, (v >> 16) & 0xFFFF};
}

bool TLoomStringGrid::GetSelectedCells(int ACol, int ARow)
{
    // Negative coordinates are turned away before the key is built, as column -1 would be masked
    // to 65535 and look like a real column.
    if (FMouseActions->DisjunctCellSelect())
        return ACol >= 0 && ARow >= 0 && FSelectedCells->HasValue(CellKey(ACol, ARow));
    const TGridRect s = Selection();
    return ACol >= std::min(s.Left, s.Right) && ACol <= std::max(s.Left, s.Right)
           && ARow >= std::min(s.Top, s.Bottom) && ARow <= std::max(s.Top, s.Bottom);
}

void TLoomStringGrid::SetSelectedCells(int ACol, int ARow, bool Value)
{
    // The key holds 16 bits each: a cell beyond them could not be told apart.
    if (ACol < 0 || ACol >= ColCount() || ACol > 0xFFFF)
        throw ELoomGridError(QStringLiteral("Invalid column accessed"));
    // Rows stop at 32767 because a larger one would reach the sign bit of the key once shifted.
    if (ARow < 0 || ARow >= RowCount() || ARow > 0x7FFF)
        throw ELoomGridError(QStringLiteral("Invalid row accessed"));
    const int key = CellKey(ACol, ARow);
    const bool has = FSelectedCells->HasValue(key);
    // Leaving early keeps a cell from being listed twice, which would upset the count and leave an
    // entry behind on deselecting.
    if (Value == has)
        return;
    if (Value)
        FSelectedCells->Add(key);
    else
        FSelectedCells->DeleteValue(key);
    RepaintCell(ACol, ARow);
}

void TLoomStringGrid::ClearSelectedCells()
{
    // The rectangle shrinks to the first cell that is not fixed, as there is always some
    // selection. The list is emptied afterwards, so it ends empty whatever the move did to it.
    SetSelection(GridRect(FixedCols(), FixedRows(), FixedCols(), FixedRows()));
    FSelectedCells->Clear();
    Invalidate();
}

void TLoomStringGrid::ClearModifiedRows()
{
    FModifiedRows->Clear();
    Invalidate();
}

int TLoomStringGrid::SelectedColCount()
{
    if (FMouseActions->DisjunctColSelect())
        return ColSelectCount();
    const TGridRect s = Selection();
    // A span counts the columns beyond the first, hence the + 1. If the top left cell is merged
    // over columns 2 to 4 (X = 2) and the selection covers 2 to 3, the result is 3, the full width
    // of the merged cell.
    const TPoint spanLT = CellSpan(s.Left, s.Top);
    if (IsMergedCell(s.Left, s.Top) && spanLT.X > 0 && s.Right < s.Left + spanLT.X)
        return spanLT.X + 1;
    // A merged cell at the right edge adds the columns it reaches beyond the selection: 1 to 3
    // with X = 1 at column 3 gives 2 + 1 + 1 = 4. Only the top row of the selection is looked at.
    const TPoint spanRT = CellSpan(s.Right, s.Top);
    if (IsMergedCell(s.Right, s.Top) && spanRT.X > 0)
        return std::abs(s.Left - s.Right) + spanRT.X + 1;
    return std::abs(s.Left - s.Right) + 1;
}

int TLoomStringGrid::SelectedRowCount()
{
    if (FMouseActions->DisjunctRowSelect())
        return FSelectedRows->Count();
    const TGridRect s = Selection();
    // Footer rows are not counted: with 10 rows and 1 footer, a selection down to row 9 is cut off
    // at row 8.
    const int bottom = std::min(s.Bottom, RowCount() - FFixedFooters - 1);
    const TPoint spanLT = CellSpan(s.Left, s.Top);
    if (IsMergedCell(s.Left, s.Top) && spanLT.Y > 0)
        return bottom < s.Top + spanLT.Y ? spanLT.Y + 1 : std::abs(s.Top - bottom) + 1;
    const TPoint spanLB = CellSpan(s.Left, bottom);
    if (IsMergedCell(s.Left, bottom) && spanLB.Y > 0)
        return std::abs(s.Top - bottom) + spanLB.Y + 1;
    return std::abs(s.Top - bottom) + 1;
}

int TLoomStringGrid::GetSelectedRow(int Index)
{
    // In disjunct mode Index follows the order of the list, not that of the rows. Otherwise it
    // counts down from the upper edge, so rows 4 to 7 answer to 0 to 3. Any other index gives -1
    // in both modes.
    if (FMouseActions->DisjunctRowSelect())
        return Index >= 0 && Index < FSelectedRows->Count() ? FSelectedRows->Items(Index) : -1;
    const TGridRect s = Selection();
    const int lo = std::min(s.Top, s.Bottom);
    const int hi = std::max(s.Top, s.Bottom);
    if (Index < 0 || Index > hi - lo)
        return -1;
    return lo + Index;
}

void TLoomStringGrid::Select() { SelectCell(Col(), Row()); }

TStrings *TLoomStringGrid::GetHiddenRowStrings(int Index) const
{
    // Index is compared with the number stored in each hidden entry, not with its position in the
    // list, and null is returned when no hidden row carries it.
    for (int i = 0; i < HiddenEntries().Count(); ++i)
        if (GridItemAt(HiddenEntries(), i)->Idx() == Index)
            return GridItemAt(HiddenEntries(), i)->Items();
    return nullptr;
}
