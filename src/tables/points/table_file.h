#pragma once

// The point table files and their tables without any window: what a table
// looks like (its columns, the attribute and load default of each), reading a
// file into rows of cell texts and writing rows back, and the row message of
// every check. The dialogs put these rows into their grids and take them back.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "controls/grid/core/grid_defs.h"
#include "platform/gfx/color.h"

// One data column of a table (column 0, the row number, is not described).
struct TColumn_Shape
{
    int Title = -1;                      // header text index; -1: Fixed_Title
    QString Fixed_Title;
    int Width = 64;
    TEditorType Editor = edNormal;
    QStringList Items;                   // pick list (edComboList)
    QString Attribute;                   // attribute of the "row" element
    std::optional<QString> Default;      // text when the attribute is missing; none: required
    TColor Color = clNone;               // background of the column's cells (clNone: the grid's)
};

struct TTable_Shape
{
    QString Grid_Name;                   // ACG_...
    QString Sheet_Name;                  // TS_... (empty: the table has no tab sheet)
    int Sheet_Title = -1;                // tab caption text index
    int N_Title = -1;                    // header of column 0 (-1: "N")
    QString Section;                     // section element (empty: rows directly under the root)
    // Sections written empty just before this table's section (a table the
    // dialog does not edit, whose section readers still expect).
    QStringList Empty_Sections;
    QString Row_Name = QStringLiteral("row"); // element of one row (readers take any name)
    // The table ends at the first row whose key, trimmed, is empty; 0: the
    // table has no key and every row is in use.
    int Key_Col = 1;
    std::vector<TColumn_Shape> Columns;   // data columns 1..n
    // Whether the key is trimmed before the empty test. Tables whose key may
    // not start with a blank take the cell as it is: a key of blanks then
    // counts as a row (and is refused by the check) instead of silently
    // ending the table.
    bool Key_Trimmed = true;
    int N_Width = 40;                    // width of column 0, the row number
    // A file whose root lacks the section is damaged (reported and kept)
    // rather than read as an empty table.
    bool Section_Required = false;
};

// Cells of one row: index = grid column (index 0, the row number, stays empty).
using TTable_Row = QStringList;
using TTable_Rows = std::vector<TTable_Row>;

// The result of reading a table file.
struct TTable_Load
{
    std::vector<TTable_Rows> Tables;     // one per shape, rows in file order
    // Empty when the file was read whole. Otherwise what went wrong, naming the
    // file: the rows read until then are kept in Tables.
    QString Error;
};

// Reads `path`: the root must be named `root`; each table's rows come from its
// section (or the root's children when the shape has no section). A missing
// attribute takes its column's default, a required one stops the load there.
// More rows than `capacity` stop the load too (the rows beyond the table would
// be lost by the next save). A file that cannot be parsed or has another root
// gives no rows. A file that does not exist gives empty tables and no error.
TTable_Load Read_Table_File(const QString &path, const QString &root, const std::vector<TTable_Shape> &shapes,
                            int capacity);
// The same from bytes, as a file that held them would be read (`source` names it).
TTable_Load Read_Table_Bytes(const QByteArray &bytes, const QString &source, const QString &root,
                             const std::vector<TTable_Shape> &shapes, int capacity);

// Writes the whole file: the root, each table's section with one "row" per
// row (attributes in column order, texts as they are), then the comment.
// Raises EFileError when the file cannot be written.
void Write_Table_File(const QString &path, const QString &root, const QString &comment,
                      const std::vector<TTable_Shape> &shapes, const std::vector<TTable_Rows> &tables);
QByteArray Table_File_Bytes(const QString &root, const QString &comment, const std::vector<TTable_Shape> &shapes,
                            const std::vector<TTable_Rows> &tables);

// The rows in use: from the first, up to the first whose key cell (trimmed
// unless `trimmed` is false) is empty.
TTable_Rows Used_Rows(const TTable_Rows &rows, int keyCol, bool trimmed = true);
// The same with the key rule of a table's shape.
TTable_Rows Used_Rows(const TTable_Rows &rows, const TTable_Shape &shape);

// Message of a refused row: prefix text + row number + sentence text (+ bound
// when given), joined with nothing between them.
QString Row_Message(int prefix, int row, int sentence, std::optional<int> bound = std::nullopt);

// A numeric cell as the checks read it: the whole text an integer, else `substitute`.
int Cell_Int(const QString &text, int substitute);

// The "0", "1", ... "n - 1" of a Position pick list.
QStringList Number_Items(int n);

// A refused check: the message to show.
using TRefusal = std::optional<QString>;
