// Where a table's file would end before rows the user typed: the row named
// on OK. A table here is its rows' key cells and whether a row holds text.

#include "app/table_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TEndCase
{
    const char *What;
    // Per row from row 1: 'K' key filled, '-' empty row, 't' no key but text.
    const char *Rows;
    int Expected;
};

int Row_Ending(const char *rows)
{
    const std::string r(rows);
    const int count = int(r.size()) + 1;   // with the header row
    return Row_Ending_Table_Early(
        count, [&r](int row) { return r[size_t(row - 1)] != 'K'; }, [&r](int row) { return r[size_t(row - 1)] == 't'; });
}

} // namespace

TEST(TableEnds, TheRowThatEndsTheTableBeforeTypedRowsIsNamed)
{
    const TEndCase cases[] = {
        {"every row in use", "KKK", -1},
        {"rows in use, then empty rows", "KK---", -1},
        {"no rows at all", "---", -1},
        {"a row of text without its key, last", "KKt", 3},
        {"the first row without its key", "tKK", 1},
        {"an empty row before rows in use", "K-K", 2},
        {"empty rows, then text far below", "K---t", 2},
        {"an empty row, then a key far below", "----K", 1},
    };
    for (const TEndCase &c : cases)
        EXPECT_EQ(Row_Ending(c.Rows), c.Expected) << c.What;
}

TEST(TableEnds, TheMessageNamesTheRowTheKeyAndTheTable)
{
    const QString typed = Incomplete_Row_Text(QStringLiteral("SNMP Write"), 4, QStringLiteral("Community Name"), true);
    EXPECT_TRUE(typed.startsWith(QStringLiteral("[SNMP Write] Row 4 has no Community Name"))) << typed.toStdString();
    const QString empty = Incomplete_Row_Text(QString(), 2, QStringLiteral(" Data Type "), false);
    EXPECT_TRUE(empty.startsWith(QStringLiteral("Row 2 is empty"))) << empty.toStdString();
    EXPECT_TRUE(empty.contains(QStringLiteral("Fill in its Data Type"))) << empty.toStdString();
}
