#include "tables/frames/pdo_table.h"

#include "tables/frames/column_colors.h"

namespace pdo_table {

namespace {

// Columns: COB-ID, Dimension, eight addresses, then the time column(s) and the mnemonic.
TTable_Shape Shape(bool transmit)
{
    TTable_Shape s;
    s.Grid_Name = transmit ? QStringLiteral("sgb") : QStringLiteral("sga");
    s.Sheet_Name = transmit ? QStringLiteral("TS_Transmit_PDO") : QStringLiteral("TS_Receive_PDO");
    s.Sheet_Title = transmit ? 637 : 636;
    const int t = transmit ? 651 : 638;
    s.N_Title = t;
    s.Section = transmit ? QStringLiteral("Transmit_PDO") : QStringLiteral("Receive_PDO");
    s.Key_Col = 1;
    // A file without one of the two sections is damaged, not an empty table.
    s.Section_Required = true;
    // Every attribute is required: a row without one ends the load there.
    s.Columns.push_back({t + 1, {}, 65, edNormal, {}, QStringLiteral("COB-ID"), std::nullopt});
    s.Columns.push_back({t + 2, {}, 65, edNormal, {}, QStringLiteral("Dimension"), std::nullopt});
    for (int k = 1; k <= 8; ++k)
        s.Columns.push_back({t + 2 + k, {}, 45, edNormal, {}, QStringLiteral("Address_B%1").arg(k), std::nullopt});
    if (transmit) {
        s.Columns.push_back({662, {}, 65, edNormal, {}, QStringLiteral("Send_Time"), std::nullopt});
        s.Columns.push_back({663, {}, 68, edDataCheckBox, {}, QStringLiteral("On_Change"), std::nullopt});
        s.Columns.push_back({664, {}, 105, edNormal, {}, QStringLiteral("Mnemonic"), std::nullopt});
    } else {
        s.Columns.push_back({649, {}, 65, edNormal, {}, QStringLiteral("TimeOut"), std::nullopt});
        s.Columns.push_back({650, {}, 173, edNormal, {}, QStringLiteral("Mnemonic"), std::nullopt});
    }
    Color_Shape(s, {{1, 0xE0FAFE}, {2, 0xE0FAFE}, {11, 0xA8FFA8}, {12, transmit ? 0xA8FFA8u : 0xFFFFFFu}, {13, 0xFFFFFF}});
    for (int c = 3; c <= 10; ++c)
        Color_Shape(s, {{c, 0xFCD6F4}});
    return s;
}

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

TRefusal Check_Table(const TTable_Rows &rows, bool transmit, int memory)
{
    // Texts of the receive rules start at 666, those of the transmit rules at 677,
    // each in the order COB-ID, Dimension, Address Byte1..8, time.
    const int base = transmit ? 677 : 666;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto num = [&row](int c) { return Cell_Int(c < row.size() ? row[c] : QString(), -1); };
        const int r = int(i) + 1;
        if (!In(num(1), 0, 0x7FF))
            return Row_Message(665, r, base);
        const int dimension = num(2);
        if (!In(dimension, 1, 8))
            return Row_Message(665, r, base + 1);
        for (int k = 1; k <= dimension; ++k)
            if (!In(num(2 + k), 0, memory - 1))
                return Row_Message(665, r, base + 1 + k, memory - 1);
        if (transmit ? !In(num(11), 1, 100000000) : !In(num(11), 0, 65535))
            return Row_Message(665, r, base + 10);
    }
    return std::nullopt;
}

} // namespace

std::vector<TTable_Shape> Shapes()
{
    return {Shape(false), Shape(true)};
}

TRefusal Check(const std::vector<TTable_Rows> &tables, int nIn, int nOut)
{
    for (size_t t = 0; t < tables.size() && t < 2; ++t)
        if (TRefusal refusal = Check_Table(tables[t], t == 1, t == 1 ? nOut : nIn))
            return refusal;
    return std::nullopt;
}

} // namespace pdo_table
