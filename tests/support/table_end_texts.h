#pragma once

// What OK says, word for word, about a row whose empty key would end a table's
// file before rows the user typed below it. `table` is the sheet's caption in a
// dialog of several tables, empty in a dialog of one; `key` the key column's
// header.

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

// The row is empty, and a row below it holds text.
inline QString Row_Is_Empty_Text(const QString &table, int row, const QString &key)
{
    return (table.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(table))
           + QStringLiteral("Row %1 is empty: the table ends there, and the rows below it would not be saved.\n"
                            "Fill in its %2 or delete the row.")
                 .arg(row)
                 .arg(key);
}
