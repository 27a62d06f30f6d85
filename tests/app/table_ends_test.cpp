// Where a table's file would end before rows the user typed: the row named
// on OK. A table here is its rows' key cells and whether a row holds text.

#include "app/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct TEndCase
{
    const char *What;
    // Per row from row 1: 'K' key filled, '-' empty row, 't' no key but text.
    const char *Rows;
    int Expected;
    int Text_Row;   // the row the message names as holding text
};

// The row that ends the table early and the first row in use from it on.
std::pair<int, int> Row_Ending(const char *rows)
{
    const std::string r(rows);
    const int count = int(r.size()) + 1;   // with the header row
    const auto keyEmpty = [&r](int row) { return r[size_t(row - 1)] != 'K'; };
    const auto holdsText = [&r](int row) { return r[size_t(row - 1)] == 't'; };
    const int end = Row_Ending_Table_Early(count, keyEmpty, holdsText);
    return {end, end < 0 ? -1 : First_Row_In_Use(end, count, keyEmpty, holdsText)};
}

} // namespace

TEST(TableEnds, TheRowThatEndsTheTableBeforeTypedRowsIsNamed)
{
    const TEndCase cases[] = {
        {"every row in use", "KKK", -1, -1},
        {"rows in use, then empty rows", "KK---", -1, -1},
        {"no rows at all", "---", -1, -1},
        {"a row of text without its key, last", "KKt", 3, 3},
        {"the first row without its key", "tKK", 1, 1},
        {"an empty row before rows in use", "K-K", 2, 3},
        {"empty rows, then text far below", "K---t", 2, 5},
        {"an empty row, then a key far below", "----K", 1, 5},
        {"text without its key, then an empty row and text", "Kt-t", 2, 2},
    };
    for (const TEndCase &c : cases)
        EXPECT_EQ(Row_Ending(c.Rows), std::make_pair(c.Expected, c.Text_Row)) << c.What;
}

TEST(TableEnds, TheMessageNamesTheRowTheKeyAndTheTable)
{
    const QString typed = Incomplete_Row_Text(QStringLiteral("SNMP Write"), 4, QStringLiteral("Community Name"), 4);
    EXPECT_TRUE(typed.startsWith(QStringLiteral("[SNMP Write] Row 4 has no Community Name"))) << typed.toStdString();
    EXPECT_TRUE(typed.contains(QStringLiteral("Fill in its Community Name"))) << typed.toStdString();
    // An empty row names the row below that holds the text: deleting the
    // empty row alone would only move that text up a row.
    const QString empty = Incomplete_Row_Text(QString(), 6, QStringLiteral(" PGN "), 62);
    EXPECT_TRUE(empty.startsWith(QStringLiteral("Row 6 is empty"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("row 62 below it holds text"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("delete row 62"))) << empty.toStdString();
}
