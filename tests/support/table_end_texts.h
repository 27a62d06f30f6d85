#pragma once

// What OK says, word for word, about a row whose empty key would end a table's
// file before rows the user typed below it. `table` is the sheet's caption in a
// dialog of several tables, empty in a dialog of one; `key` the key column's
// header. The row named as the one to mend is made current, so that the next
// step (its key typed, or Delete Row) mends the table at once.

#include <QString>

// The row holds text of its own but not its key.
inline QString Row_Lacks_Key_Text(const QString &table, int row, const QString &key)
{
    const QString where = table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table);
    if (key.isEmpty())
        return where + QStringLiteral("Row %1 has nothing in its first column: the table ends there, and this row and "
                                      "every row below it would not be saved.\nFill in its first column or delete "
                                      "the row.")
                           .arg(row);
    return where + QStringLiteral("Row %1 has no %2: the table ends there, and this row and every row below it would "
                                  "not be saved.\nFill in its %2 or delete the row.")
                       .arg(row)
                       .arg(key);
}

// The row is empty, and `textRow` below it is the first row that holds text,
// stray text without its key.
inline QString Row_Is_Empty_Text(const QString &table, int row, int textRow)
{
    return (table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table))
           + QStringLiteral("Row %1 is empty: the table ends there, and row %2 below it holds text that would not be "
                            "saved.\nMove that text up to row %1 or delete row %2.")
                 .arg(row)
                 .arg(textRow);
}

// Rows `first` to `last` are empty and the row below them holds its key: the
// empty rows are what to fill or delete.
inline QString Rows_Are_Empty_Text(const QString &table, int first, int last)
{
    const QString where = table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table);
    if (first == last)
        return where + QStringLiteral("Row %1 is empty: the table ends there, and the rows below it would not be "
                                      "saved.\nFill in row %1 or delete it.")
                           .arg(first);
    return where + QStringLiteral("Rows %1 %2 %3 are empty: the table ends at row %1, and the rows below them would "
                                  "not be saved.\nFill in these rows or delete them.")
                       .arg(first)
                       .arg(last == first + 1 ? QStringLiteral("and") : QStringLiteral("to"))
                       .arg(last);
}
