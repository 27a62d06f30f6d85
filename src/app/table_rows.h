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
// The first row from `from` on that the file would keep if the table did not
// end before it: its key is filled or it holds text. -1 when none.
int First_Row_In_Use(int from, int rowCount, const std::function<bool(int row)> &keyEmpty,
                     const std::function<bool(int row)> &holdsText);
// What OK says about that row: its number, the key it lacks and, in a
// dialog of several tables, which table (empty `table`: the only one).
// `textRow` is the first row in use from `row` on: `row` itself when it holds
// text without its key; else the row below that holds text, which the
// message names (deleting the empty row alone would only move that text up).
QString Incomplete_Row_Text(const QString &table, int row, const QString &key, int textRow);
