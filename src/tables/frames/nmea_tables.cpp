/*
 * Describes the columns of two PGN tables and checks their rows. Each check walks the rows in
 * order, tests the cells from left to right and stops at the first refusal, so the user sees one
 * message at a time. Along the way it adds up the data bytes of the rows and refuses the table
 * once the sum exceeds the limit. Column numbers in the checks count from 1 in the order of the
 * shapes, so moving a column means changing both.
 */
#include "tables/frames/nmea_tables.h"

#include "app/texts/lang_table.h"
#include "tables/frames/column_colors.h"

#include <cstdint>

namespace nmea_tables {

namespace {

const QString Empty;
const QString No = QStringLiteral("N");

// Both ends belong to the range.
bool In(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// What the limit message says: the text and the limit, without a row.
QString Too_Many(int text, int limit)
{
    return Lang_Text(text) + QString::number(limit);
}

} // namespace

std::vector<TTable_Shape> Receive_Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("sga");
    s.N_Title = 886;
    s.Key_Col = 1;
    s.Key_Trimmed = false;
    s.Columns = {
        {887, {}, 80, edNormal, {}, QStringLiteral("PGN"), Empty},
        {888, {}, 95, edNormal, {}, QStringLiteral("SA"), Empty},
        {889, {}, 113, edDataCheckBox, {}, QStringLiteral("TP"), No},
        {890, {}, 73, edDataCheckBox, {}, QStringLiteral("FP"), No},
        {891, {}, 65, edNormal, {}, QStringLiteral("TP_Start"), Empty},
        {892, {}, 50, edNormal, {}, QStringLiteral("TP_NByte"), Empty},
        {893, {}, 74, edDataCheckBox, {}, QStringLiteral("Delete"), No},
        {894, {}, 195, edNormal, {}, QStringLiteral("Mnemonic"), Empty},
    };
    // Colours are keyed by the same 1-based column numbers that the row check uses: 1 is PGN, 8 is
    // Mnemonic.
    Color_Shape(s, {{1, 0xE0FAFE}, {2, 0xE0FAFE}, {3, 0xFFFFA8}, {4, 0xFFFFA8}, {5, 0xFFFFA8}, {6, 0xFFFFA8},
                    {7, 0xCAFFCA}, {8, 0xFFFFFF}});
    return {s};
}

std::vector<TTable_Shape> Transmit_Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("sga");
    s.N_Title = 910;
    // The PGN ends the table, as in the receive table.
    s.Key_Col = 2;
    s.Key_Trimmed = false;
    s.Columns = {
        {911, {}, 50, edNormal, {}, QStringLiteral("Priority"), Empty},
        {912, {}, 85, edNormal, {}, QStringLiteral("PGN"), Empty},
        {913, {}, 95, edNormal, {}, QStringLiteral("SA"), Empty},
        {914, {}, 115, edDataCheckBox, {}, QStringLiteral("TP"), No},
        {915, {}, 75, edDataCheckBox, {}, QStringLiteral("FP"), No},
        {916, {}, 65, edNormal, {}, QStringLiteral("TP_NByte"), Empty},
        {917, {}, 110, edComboList, {QStringLiteral("On Data Change"), QStringLiteral("On Timer")},
         QStringLiteral("T_Type"), Empty},
        {918, {}, 70, edNormal, {}, QStringLiteral("SendTimer"), Empty},
        {919, {}, 80, edNormal, {}, QStringLiteral("Mnemonic"), Empty},
    };
    Color_Shape(s, {{1, 0xE0FAFE}, {2, 0xE0FAFE}, {3, 0xE0FAFE}, {4, 0xFFFFA8}, {5, 0xFFFFA8}, {6, 0xFFFFA8},
                    {7, 0xCAFFCA}, {8, 0xCAFFCA}, {9, 0xFFFFFF}});
    return {s};
}

TRefusal Check_Receive(const TTable_Rows &rows, int limit)
{
    int64_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        // The fallback -1 lies below each range tested here, so a cell absent from a short row is
        // refused instead of read as 0. The 64-bit result keeps start + n from overflowing when a
        // cell holds a huge number.
        auto num = [&cell](int c) { return int64_t(Cell_Int(cell(c), -1)); };
        const int r = int(i) + 1;
        if (!In(num(1), 0, 0x1FFFF))
            return Row_Message(895, r, 896);
        if (!In(num(2), 0, 239))
            return Row_Message(895, r, 897);
        // A row with neither flag counts as 8 bytes, and its TP_Start and TP_NByte cells are not
        // looked at.
        int64_t count = 8;
        // Transport protocol first: a row with both flags follows its rule.
        const bool tp = cell(3) == QLatin1String("Y");
        if (tp || cell(4) == QLatin1String("Y")) {
            const int64_t most = tp ? 1785 : 223;
            const int64_t start = num(5), n = num(6);
            if (!In(start, 0, most))
                return Row_Message(895, r, tp ? 898 : 900);
            // The selected bytes must end inside the message. For a fast packet row, start 200
            // with 23 bytes reaches 223 and passes, while 24 bytes are refused; 0 bytes are
            // accepted.
            if (n < 0 || start + n > most)
                return Row_Message(895, r, tp ? 899 : 901);
            count = n;
        }
        total += count;
        // Reaching the limit exactly is allowed. With the default 512, 61 plain rows use 488
        // bytes, which leaves 24 for one more row; 25 would be refused.
        if (total > limit)
            return Too_Many(902, limit);
    }
    return std::nullopt;
}

TRefusal Check_Transmit(const TTable_Rows &rows, int limit)
{
    int64_t total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        auto num = [&cell](int c) { return int64_t(Cell_Int(cell(c), -1)); };
        const int r = int(i) + 1;
        if (!In(num(1), 0, 7))
            return Row_Message(920, r, 921);
        if (!In(num(2), 0, 0x1FFFF))
            return Row_Message(920, r, 922);
        if (!In(num(3), 0, 239))
            return Row_Message(920, r, 923);
        int64_t count = 8;
        if (cell(4) == QLatin1String("Y")) {
            // A transport protocol row is bounded by the table limit itself, which the message
            // then quotes. As in the receive check, this flag wins when both are set.
            count = num(6);
            if (!In(count, 0, limit))
                return Row_Message(920, r, 924, limit);
        } else if (cell(5) == QLatin1String("Y")) {
            count = num(6);
            if (!In(count, 0, 223))
                return Row_Message(920, r, 925);
        }
        total += count;
        if (total > limit)
            return Too_Many(926, limit);
        // Case and outer blanks are ignored, so "on timer" passes, but an empty cell is refused.
        const QString type = cell(7).trimmed().toUpper();
        if (type != QLatin1String("ON DATA CHANGE") && type != QLatin1String("ON TIMER"))
            return Row_Message(920, r, 927);
        // SendTimer counts for timer rows alone; a data change row may leave it empty.
        if (type == QLatin1String("ON TIMER") && !In(num(8), 1, 65535))
            return Row_Message(920, r, 928);
    }
    return std::nullopt;
}

} // namespace nmea_tables
