/*
 * Edits the rows of a table grid, moves its cursor and finds where a saved table would break off
 * early. Rows shift within a fixed RowCount, so an insert drops the last row and a delete leaves
 * an empty one at the bottom. The row edits work on real columns, hidden ones included, and leave
 * row 0 and column 0 alone; the cursor moves use displayed columns. Copy and paste share
 * Copy_Row_List. The table-end check reads cells only through callbacks, and its result tells
 * Select_Table_End where to go.
 */
#include "app/table_rows.h"

#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/grid/core/column_grid.h"
#include "platform/rtl/stringlist.h"
#include "platform/services/message_box_service.h"
#include "platform/ui/form.h"

#include <QChar>

#include <algorithm>

namespace {

// Real data columns 1 .. last, hidden columns included.
int Last_Data_Col(const TLoomColumnGrid *grid)
{
    // AllColCount includes column 0, so a count of 6 means data columns 1 to 5.
    return grid->AllColCount() - 1;
}

void Copy_Row_Cells(TLoomColumnGrid *grid, int from, int to)
{
    for (int c = 1; c <= Last_Data_Col(grid); ++c)
        grid->SetAllCells(c, to, grid->AllCells(c, from));
}

void Empty_Row(TLoomColumnGrid *grid, int row)
{
    for (int c = 1; c <= Last_Data_Col(grid); ++c)
        grid->SetAllCells(c, row, QString());
}

bool Is_Check_Column(const TLoomColumnGrid *grid, int realCol)
{
    // A column without an item counts as an ordinary text column.
    const TGridColumnItem *item = grid->ItemOf(realCol);
    return item && item->Editor() == edDataCheckBox;
}

// The first row from `from` on that the file would keep if the table did not
// end before it: its key is filled or it holds text. -1 when none.
int First_Row_In_Use(int from, int rowCount, const std::function<bool(int row)> &keyEmpty,
                     const std::function<bool(int row)> &holdsText)
{
    for (int r = std::max(from, 1); r < rowCount; ++r)
        if (!keyEmpty(r) || holdsText(r))
            return r;
    return -1;
}

} // namespace

void Insert_Grid_Row(int row, TLoomColumnGrid *grid)
{
    if (row < 1 || row >= grid->RowCount())
        return;
    grid->BeginUpdate();
    // Runs from the bottom up so that no row is overwritten before it is copied. With RowCount 5
    // and row 2, row 3 goes to 4, then 2 to 3, and row 2 is emptied. The old text of row 4 is
    // lost, which is why Room_For_Insert is to be asked first.
    for (int r = grid->RowCount() - 2; r >= row; --r)
        Copy_Row_Cells(grid, r, r + 1);
    Empty_Row(grid, row);
    grid->EndUpdate();
}

bool Room_For_Insert(const QString &table, int lastRow, bool lastRowHoldsText)
{
    // Only tells whether there is room and shows the message; the caller has to skip the insert on
    // false.
    if (!lastRowHoldsText)
        return true;
    const QString where = table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table);
    Show_Error(QStringLiteral("Error!! ") + where
               + QStringLiteral("The table is full: its last row (row %1) holds text that Insert Row would push out "
                                "of the table.\nDelete a row first, then insert.")
                     .arg(lastRow));
    return false;
}

void Delete_Grid_Row(int row, TLoomColumnGrid *grid)
{
    if (row < 1 || row >= grid->RowCount())
        return;
    grid->BeginUpdate();
    // Runs from the top down, the reverse of the insert. With RowCount 5 and row 2, row 3 goes to
    // 2, then 4 to 3, and row 4 is emptied. Deleting the last row skips the loop and just empties
    // it.
    for (int r = row; r <= grid->RowCount() - 2; ++r)
        Copy_Row_Cells(grid, r + 1, r);
    Empty_Row(grid, grid->RowCount() - 1);
    grid->EndUpdate();
}

void Copy_Grid_Row(TLoomColumnGrid *grid, int row)
{
    // Column c ends up at index c - 1, and Paste_Grid_Row relies on that shift.
    Copy_Row_List->Clear();
    for (int c = 1; c <= Last_Data_Col(grid); ++c)
        Copy_Row_List->Add(grid->AllCells(c, row));
}

bool Paste_Grid_Row(TLoomColumnGrid *grid, int row, bool copied)
{
    if (!copied) {
        Show_Error(Lang_Text(1043));
        return false;
    }
    // The list holds one text for each data column, without column 0, hence the + 1. Only the
    // number of columns is compared, not which table the row came from.
    if (grid->AllColCount() != Copy_Row_List->Count() + 1) {
        Show_Error(Lang_Text(1042));
        return false;
    }
    if (row < 1 || row >= grid->RowCount())
        return false;
    // Check-box columns and blanks do not count as content, so a row with nothing but ticked boxes
    // is overwritten without a question.
    bool used = false;
    for (int c = 1; c <= Last_Data_Col(grid) && !used; ++c)
        used = !Is_Check_Column(grid, c) && !grid->AllCells(c, row).trimmed().isEmpty();
    // Any answer other than Yes leaves the row as it was.
    if (used
        && MessageBoxes().Show(Lang_Text(1041), QStringLiteral("Confirm"), TMsgIcon::Question, TMsgButtons::YesNo)
               != mrYes)
        return false;
    grid->BeginUpdate();
    for (int c = 1; c <= Last_Data_Col(grid); ++c)
        grid->SetAllCells(c, row, Copy_Row_List->Strings(c - 1));
    grid->EndUpdate();
    return true;
}

void Grid_Enter_Next_Cell(TLoomStringGrid *grid, QChar &key)
{
    // With the option off, or for another key, the key goes back unchanged.
    if (!enable_jump_field_tables || key != QChar(13))
        return;
    const int col = grid->Col();
    const int row = grid->Row();
    // Enter moves right, then to column 1 of the next row, and from the last cell back to the
    // first. With ColCount 4 and RowCount 3, column 3 of row 1 leads to column 1 of row 2, and
    // column 3 of row 2 to column 1 of row 1.
    if (col > 0 && row > 0) {
        if (col < grid->ColCount() - 1) {
            grid->SetCol(col + 1);
        } else {
            grid->SetCol(1);
            grid->SetRow(row == grid->RowCount() - 1 ? 1 : row + 1);
        }
    }
    // Cleared even when the cursor stood in column 0 or row 0 and did not move.
    key = QChar(0);
}

void Grid_DblClick_AutoSize(TLoomStringGrid *grid, int row, int col)
{
    if (Double_Click_Auto_Size && row == 0)
        grid->AutoSizeCol(col, 0);
}

void Grid_Home(TLoomStringGrid *grid)
{
    // A grid with nothing but fixed rows or columns has no cell to go to.
    if (grid->RowCount() <= grid->FixedRows() || grid->ColCount() <= grid->FixedCols())
        return;
    // A table left scrolled or on a far cell at its last showing would open
    // there again, with its first columns out of sight.
    if (grid->Col() != grid->FixedCols() || grid->Row() != grid->FixedRows())
        grid->MoveColRow(grid->FixedCols(), grid->FixedRows(), true, false);
    // Set outside the condition, because a cursor already on the first cell does not mean that the
    // view is scrolled back to it.
    grid->SetLeftCol(grid->FixedCols());
    grid->SetTopRow(grid->FixedRows());
}

int First_Typed_Col(TLoomStringGrid *grid, int row)
{
    // A check-box cell is toggled, not typed into: typed keys go to the
    // first cell that takes text, and a row of check boxes only starts on
    // its first check box.
    int first = -1;
    if (row < grid->FixedRows() || row >= grid->RowCount())
        return first;
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
        if (grid->ColWidths(c) <= 0 || !grid->IsEditable(c, row))
            continue;
        // The first text cell ends the search at once, while a check box is only remembered.
        // Columns of check box, check box, text give the third; without the text column, the
        // first.
        if (!grid->HasCheckBox(c, row))
            return c;
        if (first < 0)
            first = c;
    }
    return first;
}

void Focus_First_Cell(TLoomStringGrid *grid)
{
    Grid_Home(grid);
    const int row = grid->FixedRows();
    const int first = First_Typed_Col(grid, row);
    // Grid_Home has already put the cursor on the first data column, so a move is needed only for
    // another one. In a grid without data rows, first is -1 and nothing moves.
    if (first >= 0 && first != grid->Col())
        grid->MoveColRow(first, row, true, false);
    TCustomForm *form = grid->GetParentForm();
    if (form && grid->CanFocus())
        form->SetActiveControl(grid);
}

int Row_Ending_Table_Early(int rowCount, const std::function<bool(int row)> &keyEmpty,
                           const std::function<bool(int row)> &holdsText)
{
    // Holds the first row with an empty key, but that row is returned only once something in use
    // turns up in it or below. With keys in rows 1 and 4 only, the result is 2; with a key in row
    // 1 only and no other text, it is -1, since empty rows at the end lose nothing.
    int end = -1;
    for (int r = 1; r < rowCount; ++r) {
        if (end < 0) {
            if (!keyEmpty(r))
                continue;
            end = r;
        }
        if (!keyEmpty(r) || holdsText(r))
            return end;
    }
    return -1;
}

TTable_End Find_Table_End(const QString &table, const QString &key, int rowCount,
                          const std::function<bool(int row)> &keyEmpty, const std::function<bool(int row)> &holdsText)
{
    TTable_End end;
    end.Row = Row_Ending_Table_Early(rowCount, keyEmpty, holdsText);
    if (end.Row < 0)
        return end;
    const int row = end.Row;
    // Cannot be -1 here: Row_Ending_Table_Early reports a row only when that row or a later one is
    // in use. Where this row lies decides which of the three messages fits.
    const int textRow = First_Row_In_Use(row, rowCount, keyEmpty, holdsText);
    const QString where = table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table);
    if (textRow == row) {
        end.First = end.Last = row;
        end.Lacks_Key = true;
        if (key.trimmed().isEmpty())
            // A key column without a header is named by its place.
            end.Text = where + QStringLiteral("Row %1 has nothing in its first column: the table ends there, and this "
                                              "row and every row below it would not be saved.\nFill in its first "
                                              "column or delete the row.")
                                   .arg(row);
        else
            end.Text = where + QStringLiteral("Row %1 has no %2: the table ends there, and this row and every row "
                                              "below it would not be saved.\nFill in its %2 or delete the row.")
                                   .arg(row)
                                   .arg(key.trimmed());
    } else if (keyEmpty(textRow)) {
        // Stray text without its key: it is what to move up or delete.
        end.First = end.Last = textRow;
        // For example, row 3 is wholly empty and row 5 holds text without a key: the message names
        // rows 3 and 5, and the selection goes to row 5.
        end.Text = where + QStringLiteral("Row %1 is empty: the table ends there, and row %2 below it holds text "
                                          "that would not be saved.\nMove that text up to row %1 or delete row %2.")
                               .arg(row)
                               .arg(textRow);
    } else {
        // The row below is whole: the empty rows above it are what to mend.
        end.First = row;
        // With rows 3 and 4 empty and a key in row 5, First is 3 and Last is 4, giving "Rows 3 and
        // 4"; with the key in row 6 it reads "Rows 3 to 5".
        end.Last = textRow - 1;
        if (end.First == end.Last)
            end.Text = where + QStringLiteral("Row %1 is empty: the table ends there, and the rows below it would not "
                                              "be saved.\nFill in row %1 or delete it.")
                                   .arg(row);
        else
            end.Text = where + QStringLiteral("Rows %1 %2 %3 are empty: the table ends at row %1, and the rows below "
                                              "them would not be saved.\nFill in these rows or delete them.")
                                   .arg(end.First)
                                   .arg(end.Last == end.First + 1 ? QStringLiteral("and") : QStringLiteral("to"))
                                   .arg(end.Last);
    }
    return end;
}

void Select_Table_End(TLoomStringGrid *grid, const TTable_End &end, int keyCol)
{
    // A Row of -1 means that the table does not end early, so there is nothing to select.
    if (end.Row < 0 || end.First < grid->FixedRows() || end.Last >= grid->RowCount())
        return;
    if (end.Lacks_Key) {
        // keyCol is a displayed column; when it is hidden or out of range, the cursor stays where
        // it is.
        if (keyCol >= grid->FixedCols() && keyCol < grid->ColCount() && grid->ColWidths(keyCol) > 0)
            grid->MoveColRow(keyCol, end.Row, true, true);
        return;
    }
    // From the last cell of the last row back to the first cell of the first,
    // which is current and on show.
    grid->MoveColRow(grid->ColCount() - 1, end.Last, true, false);
    grid->MoveColRow(grid->FixedCols(), end.First, false, true);
}
