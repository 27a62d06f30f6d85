/*
 * Builds the column layouts of the Modbus read and write request tables and checks their rows.
 * Shapes gives the layouts for RTU or TCP. Check walks the rows of both tables, takes column
 * offsets and message numbers from Layout_Of and lets Check_Row test one row at a time; the first
 * fault ends the walk and is returned. The column order in Shapes and the offsets in Check_Row
 * must agree, because cells are addressed by number and not by attribute name.
 */
#include "tables/points/modbus_requests_table.h"

namespace modbus_tables {

namespace {

// Default of the check box columns, except OnChange, which is given none.
const QString N = QStringLiteral("N");

QStringList Read_Types()
{
    return {QStringLiteral("Coil Status"), QStringLiteral("Input Status"), QStringLiteral("Holding Register"),
            QStringLiteral("Input Register")};
}
// Inputs are read-only in Modbus, so the two input types of the read list are left out.
QStringList Write_Types() { return {QStringLiteral("Coil Status"), QStringLiteral("Holding Register")}; }
QStringList Bits() { return Number_Items(8); }
QStringList Endians() { return {QStringLiteral("Little"), QStringLiteral("Big")}; }

// Without a default the last field stays nullopt, which is distinct from a default that is an
// empty text.
TColumn_Shape Text(int title, int width, const char *attr, std::optional<QString> def = std::nullopt)
{
    return {title, {}, width, edNormal, {}, QLatin1String(attr), std::move(def)};
}
TColumn_Shape Pick(int title, int width, QStringList items, const char *attr, std::optional<QString> def = std::nullopt)
{
    return {title, {}, width, edComboList, std::move(items), QLatin1String(attr), std::move(def)};
}
TColumn_Shape Check_Box(int title, int width, const char *attr, std::optional<QString> def = std::nullopt)
{
    return {title, {}, width, edDataCheckBox, {}, QLatin1String(attr), std::move(def)};
}

} // namespace

// The text None is also the default of the Operation columns in Shapes, so the two must change
// together.
QStringList Operation_Items()
{
    return {QStringLiteral("None"),    QStringLiteral(": 10"),    QStringLiteral(": 100"),  QStringLiteral(": 1000"),
            QStringLiteral(": 10000"), QStringLiteral("x 10"),    QStringLiteral("x 100"),  QStringLiteral("x 1000"),
            QStringLiteral("x 10000"), QStringLiteral(": 256"),   QStringLiteral("x 256"),  QStringLiteral(": 0.08"),
            QStringLiteral("x 0.08"),  QStringLiteral(": 0.008"), QStringLiteral("x 0.008"), QStringLiteral(": 0.02"),
            QStringLiteral("x 0.02")};
}

std::vector<TTable_Shape> Shapes(bool tcp)
{
    const QStringList positions = Number_Items(Memory_Size);
    TTable_Shape read;
    read.Grid_Name = QStringLiteral("ACG_Modbus_Read");
    read.Sheet_Name = QStringLiteral("TS_Modbus_Read");
    read.Section = QStringLiteral("Modbus_Read");
    // The key column is Slave_ID in the RTU layout but IP_Address in the TCP layout, because a
    // different column comes first.
    read.Key_Col = 1;
    TTable_Shape write;
    write.Grid_Name = QStringLiteral("ACG_Modbus_Write");
    write.Sheet_Name = QStringLiteral("TS_Modbus_Write");
    write.Section = QStringLiteral("Modbus_Write");
    write.Key_Col = 1;
    // Columns are numbered from 1 in the order listed below. Adding or moving one before Operation
    // also means changing the offsets in Check_Row, and the Position numbers in the form's
    // Prepare_Show if it comes before that column.
    if (!tcp) {
        read.Sheet_Title = 389;
        read.N_Title = 391;
        read.Columns = {
            Text(392, 64, "Slave_ID"),
            Pick(393, 115, Read_Types(), "Type"),
            Text(394, 64, "Address"),
            Text(395, 64, "NPoint"),
            Text(396, 64, "PollTime"),
            Text(397, 64, "MaxError"),
            Pick(398, 61, positions, "Position"),
            Pick(399, 64, Bits(), "Bit"),
            Check_Box(400, 75, "Float_Conv", N),
            Pick(401, 64, Endians(), "Endian", QStringLiteral("Little")),
            Pick(402, 75, Operation_Items(), "Operation", QStringLiteral("None")),
            Check_Box(1924, 52, "Signed", N),
            Check_Box(1296, 58, "Swap_W", N),
            Text(403, 209, "Mnemonic"),
        };
        write.Sheet_Title = 390;
        write.N_Title = 404;
        write.Columns = {
            Text(405, 64, "Slave_ID"),
            Pick(406, 115, Write_Types(), "Type"),
            Text(407, 64, "Address"),
            Text(408, 64, "NPoint"),
            Text(409, 64, "PollTime"),
            Check_Box(410, 67, "OnChange"),
            Text(411, 64, "MaxError"),
            Pick(412, 64, positions, "Position"),
            Pick(413, 64, Bits(), "Bit"),
            Check_Box(414, 75, "Float_Conv", N),
            Pick(415, 64, Endians(), "Endian", QStringLiteral("Little")),
            Pick(416, 75, Operation_Items(), "Operation", QStringLiteral("None")),
            Check_Box(1925, 52, "Signed", N),
            Check_Box(1297, 58, "Swap_W", N),
            Check_Box(2314, 75, "Force_F16", N),
            Text(417, 64, "Mnemonic"),
        };
    } else {
        const QString port = QStringLiteral("502");
        read.Sheet_Title = 483;
        read.N_Title = 485;
        read.Columns = {
            Text(486, 105, "IP_Address"),
            Text(487, 45, "Port", port),
            Text(488, 60, "Slave_ID"),
            Pick(489, 100, Read_Types(), "Type"),
            Text(490, 55, "Address"),
            Text(491, 45, "NPoint"),
            Text(492, 60, "PollTime"),
            Text(493, 64, "MaxError"),
            Pick(494, 60, positions, "Position"),
            Pick(495, 60, Bits(), "Bit"),
            Check_Box(1018, 75, "Float_Conv", N),
            Pick(1019, 64, Endians(), "Endian", QStringLiteral("Little")),
            Pick(1020, 75, Operation_Items(), "Operation", QStringLiteral("None")),
            Check_Box(1922, 52, "Signed", N),
            Check_Box(1298, 58, "Swap_W", N),
            Text(496, 109, "Mnemonic"),
        };
        write.Sheet_Title = 484;
        write.N_Title = 497;
        write.Columns = {
            Text(498, 101, "IP_Address"),
            Text(499, 45, "Port", port),
            Text(500, 55, "Slave_ID"),
            Pick(501, 100, Write_Types(), "Type"),
            Text(502, 55, "Address"),
            Text(503, 45, "NPoint"),
            Text(504, 60, "PollTime"),
            Check_Box(505, 66, "OnChange"),
            Text(506, 62, "MaxError"),
            Pick(507, 55, positions, "Position"),
            Pick(508, 55, Bits(), "Bit"),
            Check_Box(1021, 75, "Float_Conv", N),
            Pick(1022, 64, Endians(), "Endian", QStringLiteral("Little")),
            Pick(1023, 75, Operation_Items(), "Operation", QStringLiteral("None")),
            Check_Box(1923, 52, "Signed", N),
            Check_Box(1299, 58, "Swap_W", N),
            Check_Box(2339, 64, "Force_F16", N),
            Text(509, 64, "Mnemonic"),
        };
    }
    // The order is a contract: the form and Check both take index 0 as the read table and index 1
    // as the write table.
    return {read, write};
}

QString Version_Comment(bool tcp)
{
    return tcp ? QStringLiteral("SW_VERSION = 1.701") : QStringLiteral("SW_VERSION = 1.805");
}

bool Check_IP_Address(const QString &text)
{
    // A missing address is reported in the same way as a malformed one.
    if (text.isEmpty())
        return true;
    QString rest = text;
    int fields[4];
    for (int i = 0; i < 3; ++i) {
        // With too few dots the middle fields come out empty: 1.2 gives 1, two empty fields and
        // then 2, and the empty ones make the address invalid.
        const int dot = rest.indexOf(QLatin1Char('.'));
        QString field;
        if (dot >= 0) {
            field = rest.left(dot);
            rest = rest.mid(dot + 1);
        } else {
            // No dot left: this field is empty and what remains stays for the next.
            field = QString();
        }
        fields[i] = Cell_Int(field, -1);
    }
    fields[3] = Cell_Int(rest, -1);
    for (int f : fields)
        if (f < 0 || f > 255)
            return true;
    return false;
}

namespace {

// Column numbers of one table, and the message texts of its checks.
struct TRequest_Layout
{
    bool Tcp = false;
    bool Write = false;
    int First = 1;           // column of Slave ID (after IP and Port in TCP)
    int Prefix = 418;        // "Error row "
    int Float_Prefix = 418;  // prefix of the Endian and Operation messages
    // Used for TCP rows only; RTU leaves them at 0, since its rows have neither cell.
    int Text_IP = 0, Text_Port = 0;
    // These have no initial value, so each of the four branches in Layout_Of must set all eleven;
    // a new message needs an entry in every branch.
    int Text_Slave, Text_Type, Text_Address, Text_NPoint, Text_Poll, Text_MaxErr, Text_Position, Text_Bit,
        Text_Span, Text_Endian, Text_Operation;
};

TRequest_Layout Layout_Of(bool tcp, bool write)
{
    TRequest_Layout l;
    l.Tcp = tcp;
    l.Write = write;
    if (!tcp) {
        l.First = 1;
        l.Prefix = l.Float_Prefix = 418;
        if (!write) {
            l.Text_Slave = 419; l.Text_Type = 420; l.Text_Address = 421; l.Text_NPoint = 422; l.Text_Poll = 423;
            l.Text_MaxErr = 424; l.Text_Position = 425; l.Text_Bit = 426; l.Text_Span = 427;
            l.Text_Endian = 428; l.Text_Operation = 429;
        } else {
            l.Text_Slave = 430; l.Text_Type = 431; l.Text_Address = 432; l.Text_NPoint = 433; l.Text_Poll = 434;
            l.Text_MaxErr = 435; l.Text_Position = 436; l.Text_Bit = 437; l.Text_Span = 438;
            l.Text_Endian = 439; l.Text_Operation = 440;
        }
    } else {
        // IP address and port take columns 1 and 2, so Slave ID moves to 3 and the later columns
        // move with it.
        l.First = 3;
        l.Prefix = 510;
        // TCP rows use prefix 510 for most messages, but the Endian and Operation messages keep
        // 418 as in RTU, which is why the layout has two prefix fields.
        l.Float_Prefix = 418;
        if (!write) {
            l.Text_IP = 511; l.Text_Port = 512;
            l.Text_Slave = 513; l.Text_Type = 514; l.Text_Address = 515; l.Text_NPoint = 516; l.Text_Poll = 517;
            l.Text_MaxErr = 518; l.Text_Position = 519; l.Text_Bit = 520; l.Text_Span = 521;
            l.Text_Endian = 1024; l.Text_Operation = 1025;
        } else {
            l.Text_IP = 522; l.Text_Port = 523;
            l.Text_Slave = 524; l.Text_Type = 525; l.Text_Address = 526; l.Text_NPoint = 527; l.Text_Poll = 528;
            l.Text_MaxErr = 529; l.Text_Position = 530; l.Text_Bit = 531; l.Text_Span = 532;
            l.Text_Endian = 1026; l.Text_Operation = 1027;
        }
    }
    return l;
}

// Tests the cells of one row and returns at the first fault; `r` is the row number for the
// message, counted from 1. The order matters: point count, position and start bit are each proved
// in range before the span is computed from them.
TRefusal Check_Row(const TRequest_Layout &l, const TTable_Row &row, int r)
{
    // A row shorter than the layout reads as if its missing cells were empty, which keeps the
    // index in bounds.
    auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
    auto refuse = [&](int text, std::optional<int> bound = std::nullopt) -> TRefusal {
        return Row_Message(l.Prefix, r, text, bound);
    };
    if (l.Tcp) {
        // True means the address is bad, so this is the refusing case.
        if (Check_IP_Address(cell(1)))
            return refuse(l.Text_IP);
        const int port = Cell_Int(cell(2), -1);
        if (port < 0 || port > 65535)
            return refuse(l.Text_Port);
    }
    // Columns from Slave ID on; the write table has On Change after Poll Time.
    const int cSlave = l.First, cType = l.First + 1, cAddress = l.First + 2, cNPoint = l.First + 3,
              cPoll = l.First + 4;
    // OnChange shifts the rest of the write table by one: in RTU, MaxError is column 6 when
    // reading and 7 when writing. The columns after it are counted from here and so follow the
    // shift.
    const int cMaxErr = l.Write ? l.First + 6 : l.First + 5;
    const int cPosition = cMaxErr + 1, cBit = cMaxErr + 2, cFloat = cMaxErr + 3, cEndian = cMaxErr + 4,
              cOperation = cMaxErr + 5;

    const int slave = Cell_Int(cell(cSlave), -1);
    // TCP accepts the whole byte range as a unit id. RTU accepts only station addresses 1 to 247,
    // so the broadcast address 0 is refused.
    if (l.Tcp ? (slave < 0 || slave > 255) : (slave < 1 || slave > 247))
        return refuse(l.Text_Slave);
    if (cell(cType).isEmpty())
        return refuse(l.Text_Type);
    const QString type = cell(cType).trimmed().toUpper();
    // Bit types count single points and the others count 16-bit registers; this choice decides the
    // point limit, the need for a start bit and the span below. Case and outer spaces do not
    // matter.
    const bool bits = type == QLatin1String("COIL STATUS") || (!l.Write && type == QLatin1String("INPUT STATUS"));
    const int address = Cell_Int(cell(cAddress), -1);
    if (address < 0 || address > 65535)
        return refuse(l.Text_Address);
    // These are the Modbus limits for a single request. The chosen maximum is also passed to the
    // message, so the user sees the figure that applies to this type.
    const int maxPoints = l.Write ? (bits ? 1968 : 123) : (bits ? 2000 : 125);
    const int nPoint = Cell_Int(cell(cNPoint), -1);
    if (nPoint < 1 || nPoint > maxPoints)
        return refuse(l.Text_NPoint, maxPoints);
    const int poll = Cell_Int(cell(cPoll), -1);
    // A poll time of 0 is accepted in the write table only; a read request needs at least 1.
    if (poll < (l.Write ? 0 : 1) || poll > 100000000)
        return refuse(l.Text_Poll);
    const int maxErr = Cell_Int(cell(cMaxErr), -1);
    if (maxErr < 0 || maxErr > 100000000)
        return refuse(l.Text_MaxErr);
    const int position = Cell_Int(cell(cPosition), -1);
    if (position < 0 || position > Memory_Size - 1)
        return refuse(l.Text_Position, Memory_Size - 1);
    int64_t last;
    // A bit request needs its Start Bit; a register request may leave it
    // empty. A Start Bit that is there must be one of 0..7 (anything else
    // comes only from a hand-edited file, and the image could not take it).
    if (bits && cell(cBit).isEmpty())
        return refuse(l.Text_Bit);
    const int bit = cell(cBit).isEmpty() ? 0 : Cell_Int(cell(cBit), -1);
    if (bit < 0 || bit > 7)
        return refuse(l.Text_Bit);
    if (bits) {
        // Counts from the start bit to the last bit and divides into bytes. Position 10, bit 6 and
        // 4 points give (6 + 4 - 1) / 8 = 1, so the last byte used is 11.
        last = int64_t(position) + (int64_t(bit) + nPoint - 1) / 8;
    } else {
        // A register takes two bytes and the start bit plays no part. From position 1430, 4
        // registers end at byte 1437 and fit, while 5 end at 1439 and are refused below.
        last = int64_t(position) + 2 * int64_t(nPoint) - 1;
    }
    if (last >= Memory_Size)
        return refuse(l.Text_Span);
    // Endian and Operation are required only with float conversion, so a row without it may leave
    // both blank.
    if (cell(cFloat).trimmed().toUpper() == QLatin1String("Y")) {
        if (cell(cEndian).trimmed().isEmpty())
            return Row_Message(l.Float_Prefix, r, l.Text_Endian);
        if (cell(cOperation).trimmed().isEmpty())
            return Row_Message(l.Float_Prefix, r, l.Text_Operation);
    }
    return std::nullopt;
}

} // namespace

// Read rows come before write rows, so the refusal returned is the first in that order. Empty or
// absent tables pass, and tables beyond the second are not looked at.
TRefusal Check(bool tcp, const std::vector<TTable_Rows> &tables)
{
    for (int t = 0; t < 2 && t < int(tables.size()); ++t) {
        const TRequest_Layout layout = Layout_Of(tcp, t == 1);
        // Messages count rows from 1, so index 0 is reported as row 1.
        for (size_t i = 0; i < tables[size_t(t)].size(); ++i)
            if (TRefusal refusal = Check_Row(layout, tables[size_t(t)][i], int(i) + 1))
                return refusal;
    }
    return std::nullopt;
}

} // namespace modbus_tables
