#pragma once

// What OK says, word for word, about a row whose empty key would end a table's
// file before rows the user typed below it. `table` is the sheet's caption in a
// dialog of several tables, empty in a dialog of one; `key` the key column's
// header. A row that holds text is made current, so that the next step (its
// key typed, or Delete Row) mends the table at once.

#include <QString>

// The row holds text of its own but not its key.
inline QString Row_Lacks_Key_Text(const QString &table, int row, const QString &key)
{
    return (table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table))
           + QStringLiteral("Row %1 has no %2: the table ends there, and this row and every row below it would not "
                            "be saved.\nFill in its %2 or delete the row.")
                 .arg(row)
                 .arg(key);
}

// The row is empty, and `textRow` below it is the first row that holds text.
inline QString Row_Is_Empty_Text(const QString &table, int row, int textRow)
{
    return (table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table))
           + QStringLiteral("Row %1 is empty: the table ends there, and row %2 below it holds text that would not be "
                            "saved.\nMove that text up to row %1 or delete row %2.")
                 .arg(row)
                 .arg(textRow);
}
