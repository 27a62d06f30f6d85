#pragma once

// Row operations shared by every table dialog: open an empty row, remove a
// row, copy a row to the one-row clipboard (Copy_Row_List) and paste it back,
// Enter to the next cell and the header double click that fits a column.
//
// Column 0 holds the row numbers and is never touched; the number of rows
// never changes. Every data column counts, hidden ones included (their cells
// move with their row and are copied and pasted like the others).

#include <QString>

#include <functional>

class TLoomColumnGrid;
class TLoomStringGrid;
class QChar;

// Moves the rows from `row` down by one (the last row's content is dropped)
// and empties `row`. Callers ask Room_For_Insert first.
void Insert_Grid_Row(int row, TLoomColumnGrid *grid);
// Insert Row pushes a table's last row out of it. While that row holds text
// the insert is refused: an error box says the table is full (in a dialog of
// several tables, which one), and false returns.
bool Room_For_Insert(const QString &table, int lastRow, bool lastRowHoldsText);
// Moves the rows below `row` up by one and empties the last row.
void Delete_Grid_Row(int row, TLoomColumnGrid *grid);
// Copy_Row_List := the texts of the data columns of `row`, in column order.
void Copy_Grid_Row(TLoomColumnGrid *grid, int row);
// Pastes Copy_Row_List into `row`: an error box (text 1043) when nothing was
// copied in this showing, another (text 1042) when the copied row has another
// shape; asks (text 1041) before overwriting a row that holds text outside
// its check-box columns. Returns true when the row was pasted.
bool Paste_Grid_Row(TLoomColumnGrid *grid, int row, bool copied);
// Key-press body of a table: with enable_jump_field_tables, Enter moves to the
// next cell (the next row's first data cell after the last column, row 1
// after the last row) and is swallowed.
void Grid_Enter_Next_Cell(TLoomStringGrid *grid, QChar &key);
// Cell double-click body: with Double_Click_Auto_Size, a double click on the
// header row fits that column to its content.
void Grid_DblClick_AutoSize(TLoomStringGrid *grid, int row, int col);
// A table shows its first rows and columns, and its first data cell is current.
void Grid_Home(TLoomStringGrid *grid);
// The first column of `row` that the user can type into: shown, editable
// and without a check box (the first check box when only check boxes are
// editable); -1 when none.
int First_Typed_Col(TLoomStringGrid *grid, int row);
// Where a table dialog opens: the table shows its first rows and columns, the
// first cell of the first data row that the user can type into is current
// (the first check box when only check boxes are editable), and the
// table is its form's active control. Keys typed right after the dialog opens
// then go into the table, and Enter cannot reach a button.
void Focus_First_Cell(TLoomStringGrid *grid);

// A table's file ends at its first row whose key cell is empty (the file
// format): the row that would end the table while it, or a row below it,
// holds text the user typed, which would then be lost unseen. Rows 1 to
// rowCount - 1; -1 when no such row.
int Row_Ending_Table_Early(int rowCount, const std::function<bool(int row)> &keyEmpty,
                           const std::function<bool(int row)> &holdsText);
// Where OK stops a table whose file would end before rows the user typed, and
// what its box says. The rows it names are the ones to mend: the row that
// holds text without its key; the row below an empty one that holds stray
// text without its key (deleting the empty row alone would only move that
// text up); else the empty rows themselves, since every row below them is
// whole and deleting it would delete a typed row.
struct TTable_End
{
    int Row = -1;            // the row whose empty key ends the table; -1: nothing would be lost
    int First = -1;          // the rows the box names, which OK selects
    int Last = -1;
    bool Lacks_Key = false;  // Row holds text without its key: its key cell is made current
    QString Text;            // the box's text
};
// `table` names the table in a dialog of several (empty: the only one), `key`
// is the key column's header. Rows 1 to rowCount - 1.
TTable_End Find_Table_End(const QString &table, const QString &key, int rowCount,
                          const std::function<bool(int row)> &keyEmpty, const std::function<bool(int row)> &holdsText);
// Brings the named rows into view: a row lacking its key with its key cell
// current (`keyCol`, a displayed column; not moved to when hidden), else the
// named rows selected whole with the first cell of the first current, so
// that Delete Row acts on it at once.
void Select_Table_End(TLoomStringGrid *grid, const TTable_End &end, int keyCol);
