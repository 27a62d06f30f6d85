/*
 * Describes the columns of the broadcast distribution table, gives the version text for a
 * converter type and checks the rows. The order of the columns in Shapes sets the cell numbers
 * that Check reads, from Enable as 1 to Mnemonic as 5, so both must change together.
 */
#include "tables/points/bdt_table.h"

#include "app/converter_types.h"
#include "app/validators/address_checks.h"

namespace bdt_table {

std::vector<TTable_Shape> Shapes()
{
    TTable_Shape s;
    s.Grid_Name = QStringLiteral("ACG");
    s.N_Title = 2114;
    s.Key_Col = 2;
    const QString empty;
    s.Columns = {
        {2115, {}, 50, edDataCheckBox, {}, QStringLiteral("Enable"), QStringLiteral("Y")},
        {2116, {}, 130, edNormal, {}, QStringLiteral("IP_Address"), empty},
        {2117, {}, 130, edNormal, {}, QStringLiteral("SubNet_Mask"), empty},
        {2118, {}, 100, edNormal, {}, QStringLiteral("Port"), empty},
        {2119, {}, 350, edNormal, {}, QStringLiteral("Mnemonic"), empty},
    };
    return {s};
}

QString Version_Comment(int type)
{
    struct TVersion
    {
        int Type;
        const char *Version;
    };
    static const TVersion versions[] = {
        {converter::Modbus_RTU_Master, "1.805"}, {converter::MBus, "1.608"},     {converter::Modbus_RTU_Slave, "1.301"},
        {converter::CAN, "1.201"},               {converter::CANopen, "1.002"},  {converter::PROFINET, "1.304"},
        {converter::KNX, "1.012"},               {converter::KNX_OEM, "1.012"}, {converter::MBus_BACnet_IP, "1.102"},
    };
    for (const TVersion &v : versions)
        if (v.Type == type)
            return QStringLiteral("SW_VERSION = ") + QLatin1String(v.Version);
    // An unlisted type gets an empty text, not a default version.
    return QString();
}

TRefusal Check(const TTable_Rows &rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const TTable_Row &row = rows[i];
        auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
        // Skipped rows still count, so the number in a message is the row's place in the list
        // passed in.
        const int r = int(i) + 1;
        // A row without an address counts as unused, even if it is enabled or has a bad mask or
        // port.
        if (cell(2).trimmed().isEmpty())
            continue;
        if (cell(1).toUpper() != QLatin1String("Y"))
            continue;
        uint8_t b[4] = {};
        // A result other than zero means the text was not accepted. The bytes are only scratch
        // space, reused for the mask.
        if (IP_To_Bytes(cell(2), b[0], b[1], b[2], b[3]))
            return Row_Message(2125, r, 2126);
        if (IP_To_Bytes(cell(3), b[0], b[1], b[2], b[3]))
            return Row_Message(2125, r, 2127);
        // An empty or unreadable port becomes -1 and is refused; 0 and 65535 both pass.
        const int port = Cell_Int(cell(4), -1);
        if (port < 0 || port > 65535)
            return Row_Message(2125, r, 2128);
    }
    return std::nullopt;
}

} // namespace bdt_table
