/*
 * Turns the rows of a Modbus request table into fixed-size binary records for the configuration
 * image. Load goes through the read section and then the write section, and Read_Row converts each
 * row into a TReq_Entry, with TRow supplying checked numbers and the place for messages. The
 * entries keep that order in FEntries, and Write_Section places each one by its index, so the
 * index is also the record number. Load therefore has to run before Write_Section.
 */
#include "image/bacnet_modbus/modbus_requests.h"

#include "app/project/build_error.h"
#include "app/project/project_values.h"
#include "image/build/project_files.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"
#include "platform/xml/xml_document.h"

namespace image {

namespace {

// The match ignores case but is otherwise exact; an unknown type gives 0.
uint8_t Read_Function(const QString &type)
{
    const QString t = AsciiUpperCase(type);
    if (t == QLatin1String("COIL STATUS")) return 1;
    if (t == QLatin1String("INPUT STATUS")) return 2;
    if (t == QLatin1String("HOLDING REGISTER")) return 3;
    if (t == QLatin1String("INPUT REGISTER")) return 4;
    return 0;
}

// One point selects the single-write code, any other count the multiple one: a holding register
// row gives 6 for 1 point and 16 for 2. The input types cannot be written and give 0.
uint8_t Write_Function(const QString &type, int nPoint)
{
    const QString t = AsciiUpperCase(type);
    if (t == QLatin1String("COIL STATUS")) return nPoint == 1 ? 5 : 15;
    if (t == QLatin1String("HOLDING REGISTER")) return nPoint == 1 ? 6 : 16;
    return 0;
}

uint8_t Scaling_Code(const QString &operation)
{
    // The index in this table is the code stored in the image, so entries must not be moved or
    // inserted: ": 100" is 2, "X 10" is 5 and "X 0.02" is 16.
    static const char *const codes[] = {"NONE",    ": 10",  ": 100",  ": 1000",  ": 10000", "X 10",
                                        "X 100",   "X 1000", "X 10000", ": 256",  "X 256",   ": 0.08",
                                        "X 0.08",  ": 0.008", "X 0.008", ": 0.02", "X 0.02"};
    const QString op = AsciiUpperCase(operation);
    for (int i = 0; i < int(std::size(codes)); ++i)
        if (op == QLatin1String(codes[i]))
            return static_cast<uint8_t>(i);
    // An unknown operation gets the same code as "NONE".
    return 0;
}

// One row of a request file with the place it is named by in messages.
class TRow
{
public:
    TRow(const TXmlNode &row, const QString &file, const QString &where) : Node(row), File(file), Where(where) {}
    TXmlNode Node;

    // The casts in Read_Row rely on these limits: each caller passes the range of the type it then
    // casts to, or a narrower one, so no bits are lost.
    int64_t Field(const char *name, int64_t low, int64_t high) const
    {
        const QString attr = QLatin1String(name);
        return Checked_Field(File, Where, attr, Node.Attribute(attr), low, high);
    }

    // The slave's dotted address: the first three parts end at a dot, the
    // fourth is the rest. Every part must be an octet (a missing part is an
    // empty text, which is none).
    uint32_t IPv4(const char *name) const
    {
        const QString attr = QLatin1String(name);
        QString rest = Node.Attribute(attr);
        uint32_t octet[4];
        for (int i = 0; i < 4; ++i) {
            // The last part is never split, so a surplus dot stays in it: "1.2.3.4.5" leaves
            // "4.5", which is not an octet. With "1.2.3" the third part takes "3" and the fourth
            // is empty.
            const qsizetype dot = i == 3 ? -1 : rest.indexOf(QLatin1Char('.'));
            const QString part = dot < 0 ? rest : rest.left(dot);
            rest = dot < 0 ? QString() : rest.mid(dot + 1);
            octet[i] = static_cast<uint32_t>(Checked_Field(File, Where, attr, part, 0, 255));
        }
        return IPv4_Value(octet[0], octet[1], octet[2], octet[3]);
    }

private:
    QString File;
    QString Where;
};

// Order matters here: the function code depends on the type and, for writes, on the point count,
// and later steps change codes and flags set earlier.
TReq_Entry Read_Row(const TRow &r, bool tcp, bool write)
{
    const TXmlNode &row = r.Node;
    TReq_Entry e;
    if (tcp) {
        e.IP_Address = r.IPv4("IP_Address");
        // Only a missing Port takes 502, the standard Modbus TCP port; one that is present goes
        // through the range check.
        e.Port = static_cast<uint16_t>(row.HasAttribute(QStringLiteral("Port")) ? r.Field("Port", 0, 0xFFFF) : 502);
    }
    e.Slave_ID = static_cast<uint8_t>(r.Field("Slave_ID", 0, 0xFF));
    int nPoint;
    if (!write) {
        // The function comes first because it selects the limit for NPoint. An unknown type, code
        // 0, is treated as registers.
        e.Function = Read_Function(row.Attribute(QStringLiteral("Type")));
        // The data byte count is one byte of the record: at most 255 bytes of
        // answer (2040 bits or 127 registers).
        const bool bits = e.Function == 1 || e.Function == 2;
        nPoint = static_cast<int>(r.Field("NPoint", 0, bits ? 2040 : 127));
        // Bits are rounded up to whole bytes: 10 coils need (10 + 7) / 8 = 2 bytes, 10 registers
        // need 20. The limits above give at most 255 and 254, which fit the byte.
        e.Data_Bytes = static_cast<uint8_t>(bits ? (nPoint + 7) / 8 : nPoint * 2);
    } else {
        // For writes the count is read first, since it decides between the single and multiple
        // function codes.
        nPoint = static_cast<int>(r.Field("NPoint", 0, 0xFFFF));
        e.Function = Write_Function(row.Attribute(QStringLiteral("Type")), nPoint);
    }
    e.NPoint = static_cast<uint16_t>(nPoint);
    e.Address = static_cast<uint16_t>(r.Field("Address", 0, 0xFFFF));
    e.Poll_Time = static_cast<uint32_t>(r.Field("PollTime", 0, 0xFFFFFFFFll));
    e.MaxError = static_cast<uint32_t>(r.Field("MaxError", 0, 0xFFFFFFFFll));
    if (write)
        e.Req_Flags = AsciiUpperCase(row.Attribute(QStringLiteral("OnChange"))) == QLatin1String("Y") ? 1 : 0;
    e.Position = static_cast<uint16_t>(r.Field("Position", 0, 0xFFFF));
    // A register request has no start bit: the table leaves it empty, and
    // its checks read an empty one as 0, so the image does the same.
    e.Bit = !row.HasAttribute(QStringLiteral("Bit")) || !row.Attribute(QStringLiteral("Bit")).isEmpty()
                ? static_cast<uint16_t>(r.Field("Bit", 0, 0xFFFF))
                : 0;

    e.Options = 0;
    // Options collects bits: 1 little endian, 2 float conversion, 4 signed. A signed little-endian
    // float row gives 2 + 1 + 4 = 7. The Operation attribute counts only with Float_Conv set.
    if (Attr_Is(row, QStringLiteral("Float_Conv"), QStringLiteral("Y"))) {
        e.Options |= 2;
        e.Operation = Scaling_Code(row.AttributeDef(QStringLiteral("Operation"), QStringLiteral("NONE")));
        // A float row without its byte order loses its conversion flags; the
        // scaling code already taken stays.
        if (!row.HasAttribute(QStringLiteral("Endian")))
            e.Options = 0;
        else if (AsciiUpperCase(row.Attribute(QStringLiteral("Endian"))) == QLatin1String("LITTLE"))
            e.Options |= 1;
    }
    // This has to follow the float block, whose reset to 0 would otherwise drop the signed bit as
    // well.
    if (Attr_Is(row, QStringLiteral("Signed"), QStringLiteral("Y")))
        e.Options |= 4;
    // Added to the flags, so it has to come after the OnChange assignment, which overwrites them.
    // A write row with both gets 1 + 8 = 9.
    if (Attr_Is(row, QStringLiteral("Swap_W"), QStringLiteral("Y")))
        e.Req_Flags |= 8;
    // Replaces the single-write codes by their multiple-write forms, 5 by 15 and 6 by 16, for a
    // single point too. Other codes stay.
    if (write && Attr_Is(row, QStringLiteral("Force_F16"), QStringLiteral("Y"))) {
        if (e.Function == 5) e.Function = 15;
        if (e.Function == 6) e.Function = 16;
    }
    return e;
}

} // namespace

int TRequestTable::Load(const TXmlDocument *doc, const QString &fileName, bool tcp)
{
    // Without a document or a root nothing is loaded and the result is 0, even if the table
    // already holds entries.
    if (!doc)
        return 0;
    const TXmlNode root = doc->Root();
    if (root.IsNull())
        return 0;
    const QString file = fileName.isEmpty() ? QStringLiteral("Modbus request table") : fileName;
    // Reads come before writes, and this order fixes the record numbers in the image. A missing
    // section is simply skipped.
    for (bool write : {false, true}) {
        const TXmlNode section = root.FindChild(write ? QStringLiteral("Modbus_Write") : QStringLiteral("Modbus_Read"));
        if (section.IsNull())
            continue;
        const int rows = section.ChildCount();
        for (int i = 0; i < rows; ++i) {
            // The limit applies to both sections together. It is tested before each row is added,
            // so a table of exactly that size still loads.
            if (Count() >= Request_Table_Entries)
                throw EImageBuildError(
                    QStringLiteral("The Modbus request tables hold more requests than the configuration image can carry (%1).")
                        .arg(Request_Table_Entries));
            const QString where = QStringLiteral("%1 row %2").arg(section.NodeName()).arg(i + 1);
            FEntries.push_back(Read_Row(TRow(section.Child(i), file, where), tcp, write));
        }
    }
    // This is the total held, including entries from an earlier call, since new rows are appended.
    return Count();
}

std::size_t TRequestTable::Write_Section(TBankBuffer &bank, std::size_t position, bool swap28and29) const
{
    // The section is always written at full size; records beyond the last entry stay zero.
    std::vector<uint8_t> section(Request_Section_Size, 0);
    for (int i = 0; i < Count(); ++i) {
        const TReq_Entry &e = FEntries[i];
        // Entry 0 starts at the section's first byte, entry 2 at twice the record size. The fields
        // reach byte 31, so a record needs at least 32 bytes to keep its neighbour intact.
        const std::size_t o = std::size_t(i) * Request_Record_Size;
        Put_U16(section, o + 0, e.Position);
        Put_U16(section, o + 2, e.Bit);
        Put_U32(section, o + 4, e.Poll_Time);
        Put_U8(section, o + 8, e.Slave_ID);
        Put_U8(section, o + 9, e.Function);
        Put_U16(section, o + 10, e.Address);
        Put_U16(section, o + 12, e.NPoint);
        Put_U16(section, o + 14, e.Port);
        Put_U32(section, o + 16, e.IP_Address);
        // 20..23 reserved, zero
        Put_U32(section, o + 24, e.MaxError);
        // The flag exchanges only these two bytes. With Operation 5 and Options 7 they are 5, 7
        // normally and 7, 5 when swapped.
        Put_U8(section, o + 28, swap28and29 ? e.Options : e.Operation);
        Put_U8(section, o + 29, swap28and29 ? e.Operation : e.Options);
        Put_U8(section, o + 30, e.Data_Bytes);
        Put_U8(section, o + 31, e.Req_Flags);
    }
    return bank.Write(position, section);
}

} // namespace image
