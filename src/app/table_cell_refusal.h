#pragma once

// A table's cell whose text its file cannot keep (a NUL, an unpaired UTF-16
// surrogate: a text pasted from elsewhere can hold either). The file writer
// refuses the save for such a text without knowing where it came from; the
// dialogs ask first, so that the box names the row and the column and OK
// puts the cursor on the cell.

#include <QString>

#include <functional>

class TLoomStringGrid;

struct TCell_Refusal
{
    int Col = -1; // the cell's real column; -1: every cell can be kept
    int Row = -1;
    QString Text; // the box's text
};

// The first cell, row by row from row 1 to `lastRow` and in each row the real
// columns from 1 on, whose text the file cannot keep, `what` naming that text
// in the file ("value of an XML attribute", "text of an XML element"). The
// box names the table in a dialog of several (`table`; empty: the only one),
// the row's number and the column's header.
TCell_Refusal Find_Unkept_Cell(const QString &table, const TLoomStringGrid &grid, int lastRow, const QString &what);
// Brings the refused cell into view and makes it current (a hidden column's
// cell is named but not moved to).
void Select_Unkept_Cell(TLoomStringGrid *grid, const TCell_Refusal &refusal);
