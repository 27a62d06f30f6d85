// Where a table's file would end before rows the user typed: the row OK
// stops at, the rows its box names to mend and what it says. A table here is
// its rows' key cells and whether a row holds text.

#include "app/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// Per row from row 1: 'K' key filled, '-' empty row, 't' text without its key.
TTable_End End_Of(const char *rows, const QString &table = QString(), const QString &key = QStringLiteral("Key"))
{
    const std::string r(rows);
    const int count = int(r.size()) + 1;   // with the header row
    const auto keyEmpty = [&r](int row) { return r[size_t(row - 1)] != 'K'; };
    const auto holdsText = [&r](int row) { return r[size_t(row - 1)] == 't'; };
    return Find_Table_End(table, key, count, keyEmpty, holdsText);
}

} // namespace

TEST(TableEnds, TheRowsToMendAreNamedAndNeverAWholeRow)
{
    const struct
    {
        const char *What;
        const char *Rows;
        int Row, First, Last;
        bool Lacks_Key;
    } cases[] = {
        {"every row in use", "KKK", -1, -1, -1, false},
        {"rows in use, then empty rows", "KK---", -1, -1, -1, false},
        {"no rows at all", "---", -1, -1, -1, false},
        {"a row of text without its key, last", "KKt", 3, 3, 3, true},
        {"the first row without its key", "tKK", 1, 1, 1, true},
        {"text without its key, then an empty row and text", "Kt-t", 2, 2, 2, true},
        // Stray text below the gap: it is what to move up or delete.
        {"empty rows, then stray text far below", "K---t", 2, 5, 5, false},
        {"an empty row, stray text, then whole rows", "K-tK", 2, 3, 3, false},
        // Whole rows below the gap: deleting the row below would delete a
        // typed row; the empty rows are named.
        {"an empty row before whole rows", "K-KK", 2, 2, 2, false},
        {"an empty first row before a whole row", "-K", 1, 1, 1, false},
        {"two empty rows before a whole row", "K--K", 2, 2, 3, false},
        {"empty rows, then a key far below", "----K", 1, 1, 4, false},
        {"an empty row, a whole row, then stray text", "K-Kt", 2, 2, 2, false},
    };
    for (const auto &c : cases) {
        const TTable_End end = End_Of(c.Rows);
        EXPECT_EQ(std::make_tuple(end.Row, end.First, end.Last, end.Lacks_Key),
                  std::make_tuple(c.Row, c.First, c.Last, c.Lacks_Key))
            << c.What;
        EXPECT_EQ(end.Text.isEmpty(), c.Row < 0) << c.What;
    }
}

TEST(TableEnds, TheBoxSaysWhatToDoWithTheNamedRows)
{
    const struct
    {
        const char *Rows;
        const char *Table;
        const char *Key;
        const char *Text;
    } cases[] = {
        {"KKKt", "SNMP Write", "Community Name",
         "[SNMP Write] Row 4 has no Community Name: the table ends there, and this row and every row below it would "
         "not be saved.\nFill in its Community Name or delete the row."},
        {"KKKKK--t", "", " PGN ",
         "Row 6 is empty: the table ends there, and row 8 below it holds text that would not be saved.\nMove that "
         "text up to row 6 or delete row 8."},
        {"K-K", "", "Source Add",
         "Row 2 is empty: the table ends there, and the rows below it would not be saved.\nFill in row 2 or delete "
         "it."},
        {"K--K", "Modbus Read", "Slave ID",
         "[Modbus Read] Rows 2 and 3 are empty: the table ends at row 2, and the rows below them would not be "
         "saved.\nFill in these rows or delete them."},
        // A key column without a header is named by its place, in words that read.
        {"Kt", "", " ",
         "Row 2 has nothing in its first column: the table ends there, and this row and every row below it would not "
         "be saved.\nFill in its first column or delete the row."},
        {"----K", "", "Cob-Id",
         "Rows 1 to 4 are empty: the table ends at row 1, and the rows below them would not be saved.\nFill in these "
         "rows or delete them."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(End_Of(c.Rows, QLatin1String(c.Table), QLatin1String(c.Key)).Text, QLatin1String(c.Text)) << c.Rows;
}
