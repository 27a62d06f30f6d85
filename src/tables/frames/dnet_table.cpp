/*
 * Describes the columns of the DeviceNet network grid and checks its rows. The order of the
 * columns in Shapes fixes the cell numbers Check reads: 1 is the ID, 2 the input bytes and 3 the
 * output bytes.
 */
#include "tables/frames/dnet_table.h"

#include "app/shell_look.h"
#include "tables/frames/column_colors.h"

namespace dnet_table {

std::vector<TTable_Shape> Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("LSG");
    s.N_Title = 821;
    s.N_Width = 45;
    s.Key_Col = 1;
    // An ID of blanks is a slave with a bad ID, not the end of the table.
    s.Key_Trimmed = false;
    s.Columns = {
        {822, {}, 85, edNormal, {}, QStringLiteral("ID"), std::nullopt},
        {823, {}, 85, edNormal, {}, QStringLiteral("NB_IN"), std::nullopt},
        {824, {}, 85, edNormal, {}, QStringLiteral("NB_OUT"), std::nullopt},
        {825, {}, 255, edNormal, {}, QStringLiteral("Mnemonic"), std::nullopt},
    };
    Color_Shape(s, {{1, 0xCEFFCE}, {2, 0xFFFFD5}, {3, 0xFFFFD5}});
    // The mnemonic has the window's colour.
    s.Columns[3].Color = TColor(Shell_Form_Color);
    return {s};
}

// Cell_Int gets -1 as its fallback, which lies below each range, so a missing or unreadable cell
// that yields it is refused by the same test as a negative number. Row numbers in messages count
// from 1.
TRefusal Check(const TTable_Rows &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto num = [&row](int c) { return Cell_Int(c < row.size() ? row[c] : QString(), -1); };
        const int r = int(i) + 1;
        const int id = num(1);
        if (id < 0 || id > 63)
            return Row_Message(826, r, 827);
        const int in = num(2);
        if (in < 0 || in > 65535)
            return Row_Message(826, r, 828);
        const int out = num(3);
        if (out < 0 || out > 65535)
            return Row_Message(826, r, 829);
    }
    return std::nullopt;
}

} // namespace dnet_table
