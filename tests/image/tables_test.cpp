// Object, request and broadcast distribution tables of the image.

#include "image/bacnet_modbus/modbus_requests.h"
#include "image/sections/bacnet_objects.h"
#include "image/sections/bdt_table.h"
#include "image_test_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"

#include <vector>

using namespace image;
using image_test::Le32;

namespace {

// Each call parses a fresh document and hands over ownership. Tables take only the raw pointer, so
// the caller must keep the result alive until Load returns.
std::unique_ptr<TXmlDocument> Doc(const QString &xml)
{
    auto doc = std::make_unique<TXmlDocument>();
    doc->LoadFromString(xml);
    return doc;
}

// The two-argument form of arg fills both markers in one pass, so a percent sign inside the read
// rows cannot be taken for the second marker.
QString Object_File(const QString &readRows, const QString &writeRows)
{
    return QStringLiteral("<BACnet_to_Modbus><BACnet_in_Read>%1</BACnet_in_Read><BACnet_in_Write>%2</BACnet_in_Write>"
                          "</BACnet_to_Modbus>")
        .arg(readRows, writeRows);
}

// Each chained arg call fills the lowest marker still open, so the calls must follow the marker
// numbers: type, unit, position, bit, length, name. The name goes in last, so a percent sign in it
// is never replaced. It is read as UTF-8 to let tests pass characters outside Latin-1.
QString Object_Row(const char *type, const char *name, int position = 0, int unit = 95, int length = 4, const char *bit = "0")
{
    return QStringLiteral("<row Data_Type=\"%1\" Eng_Unit=\"%2\" Position=\"%3\" Bit=\"%4\" Length=\"%5\" Mnemonic=\"%6\"/>")
        .arg(QLatin1String(type))
        .arg(unit)
        .arg(position)
        .arg(QLatin1String(bit))
        .arg(length)
        .arg(QString::fromUtf8(name));
}

struct TLoaded
{
    TBACnetObjectTable Table;
    // One zeroed counter per type index, because the callback in Load increments by index without
    // a range check. Round brackets matter here: braces would make a vector of two elements.
    std::vector<int> Counts = std::vector<int>(Object_Type_Count, 0);
};

// The base is the address that name pointers in the records are built from. typeCount cuts off the
// type list: with 20 the type at index 19 is accepted, with 19 it is left out.
void Load(TLoaded &t, const QString &xml, uint32_t base = 0x4F800, bool desc32 = false, int typeCount = 20)
{
    const auto doc = Doc(xml);
    // The callback runs once for each object taken into the table and receives its type index, so
    // Counts shows which types were accepted and how often.
    t.Table.Load(doc.get(), base, desc32, typeCount, 0, [&](int type) { ++t.Counts[type]; });
}

// Writes the table at offset 0 of a bank that is exactly one section long and returns the raw
// bytes. A wrong size is reported but does not stop the test, so the byte comparison still runs.
QByteArray Section(const TBACnetObjectTable &table, bool desc32)
{
    TBankBuffer bank("test", Object_Section_Size);
    EXPECT_EQ(table.Write_Section(bank, 0, desc32, table.Text()), std::size_t(Object_Section_Size));
    return bank.To_Byte_Array();
}

} // namespace

TEST(ObjectTable, GroupsByTypeAndNumbersInstancesByGridRow)
{
    TLoaded t;
    // Type names are spelled in different cases on purpose, since matching ignores case. The
    // analog write row must come out before the binary read row, because the table is ordered by
    // type first and by read or write second.
    Load(t, Object_File(Object_Row("ANALOG INPUT", "AI_1", 10) + Object_Row("Binary Value", "BV_1", 20),
                        Object_Row("analog input", "", 30)));
    // Has to be an ASSERT: the Entry calls below would index past the end of a shorter table.
    ASSERT_EQ(t.Table.Count(), 3);
    // AI read row 0 -> instance 1; AI write row 0 -> 2 read rows + 0 + 1; BV read row 1 -> 2.
    EXPECT_EQ(t.Table.Entry(0).Instance, 1);
    EXPECT_EQ(t.Table.Entry(0).Obj_Flags, 0);
    EXPECT_EQ(t.Table.Entry(1).Instance, 3);
    // Flag 1 marks an object from the write grid, 0 one from the read grid. It lands in byte 7 of
    // the record.
    EXPECT_EQ(t.Table.Entry(1).Obj_Flags, 1);
    EXPECT_EQ(t.Table.Entry(2).Instance, 2);
    EXPECT_EQ(t.Counts[0], 2);
    EXPECT_EQ(t.Counts[13], 1);

    const QByteArray s = Section(t.Table, false);
    image_test::TGolden g(Object_Section_Size);
    const uint32_t texts = 0x4F800 + 0x7FF0;
    // A record takes 16 bytes, low byte first: position at 0, unit at 4, length at 6, flags at 7,
    // name address at 8, instance at 12. Names start one byte into the text area, so AI_1 is at
    // texts + 1.
    g.U32(0, 10);  g.U16(4, 95); g.U8(6, 4); g.U8(7, 0); g.U32(8, texts + 1); g.U16(12, 1);
    // An empty name takes no space of its own: its address is the start of the text area, where a
    // zero byte stands.
    g.U32(16, 30); g.U16(20, 95); g.U8(22, 4); g.U8(23, 1); g.U32(24, texts); g.U16(28, 3);
    // AI_1 fills bytes 1 to 4 and its terminator byte 5, so the next name starts at 6.
    g.U32(32, 20); g.U16(36, 95); g.U8(38, 4); g.U8(39, 0); g.U32(40, texts + 6); g.U16(44, 2);
    // The text area follows record 2046; byte 0 is the empty name.
    g.Text(0x7FF0 + 1, "AI_1");
    g.Text(0x7FF0 + 6, "BV_1");
    EXPECT_TRUE(image_test::Same_Bytes(s, g.B));
}

TEST(ObjectTable, NamesAreCutAndStoredAsLowBytes)
{
    TLoaded t;
    // The first name has 20 letters and is cut to 16. The second begins with U+0142, of which only
    // the low byte 0x42 is stored, followed by 0x78 for the x.
    Load(t, Object_File(Object_Row("Analog Input", "ABCDEFGHIJKLMNOPQRST") + Object_Row("Analog Input", "\xC5\x82x"), ""));
    const QByteArray s = Section(t.Table, false);
    // The explicit length 18 is needed because the expected text starts with a zero byte. It
    // covers that byte, 16 letters and the terminator.
    EXPECT_EQ(s.mid(0x7FF0, 1 + 17 + 3), QByteArray("\0ABCDEFGHIJKLMNOP\0", 18) + QByteArray::fromHex("427800"));
    // The second record starts at 16 and its name address is 8 bytes in. The name follows the
    // leading zero and the 17 bytes of the first, hence 18.
    EXPECT_EQ(Le32(s, 16 + 8), 0x4F800u + 0x7FF0 + 18);

    TLoaded wide;
    // With desc32 set, names keep 32 characters instead of 16, so this one of 36 ends after the
    // digit 5.
    Load(wide, Object_File(Object_Row("Analog Input", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), ""), 0x80000, true);
    const QByteArray w = Section(wide.Table, true);
    // 1023 records, the text area 0x3FF0 bytes after the base, the section still 67584 bytes.
    EXPECT_EQ(Le32(w, 8), 0x80000u + 0x3FF0 + 1);
    // The literal spells 33 bytes and the 34th is its own closing zero, so the terminator of the
    // stored name is compared here too. The next check covers the byte after it.
    EXPECT_EQ(w.mid(0x3FF0, 34), QByteArray("\0ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 34));
    EXPECT_EQ(w.mid(0x3FF0 + 34, 1), QByteArray(1, '\0'));
}

TEST(ObjectTable, SecondTableLeavesBitStringsOut)
{
    const QString xml = Object_File(Object_Row("Bit String Value", "BS") + Object_Row("Octet String", "OS"), "");
    TLoaded first, second;
    Load(first, xml);
    // A type count of 19 stops just before index 19, the bit string type, while index 18, the
    // octet string, is still taken.
    Load(second, xml, 0x80000, false, 19);
    EXPECT_EQ(first.Table.Count(), 2);
    EXPECT_EQ(first.Counts[19], 1);
    EXPECT_EQ(second.Table.Count(), 1);
    // The bit string row is left out but keeps its place in the numbering: the octet string is in
    // row 1 and so gets instance 2, the same as in the first table.
    EXPECT_EQ(second.Table.Entry(0).Instance, 2);
    EXPECT_EQ(second.Counts[18], 1);
}

TEST(ObjectTable, RowsOfOtherTypesStillCountInTheReadNumbering)
{
    TLoaded t;
    // The unknown row yields no object but still occupies read row 0. The analog input in row 1
    // gets instance 2, and write row 0 gets 2 read rows + 0 + 1 = 3.
    Load(t, Object_File(Object_Row("Unknown Type", "x") + Object_Row("Analog Input", "a"), Object_Row("Analog Out", "b")));
    ASSERT_EQ(t.Table.Count(), 2);
    EXPECT_EQ(t.Table.Entry(0).Instance, 2);
    EXPECT_EQ(t.Table.Entry(1).Instance, 3);
}

TEST(ObjectTable, BadRowsStopTheLoad)
{
    // convert selects the expected exception: false for a missing attribute, which raises
    // EXmlError, true for one that is present but not a number, which raises EConvertError. A
    // trailing space or an empty text counts as the latter.
    struct Case { const char *row; bool convert; };
    const Case cases[] = {
        {"<row Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"a\"/>", false},       // no Data_Type
        {"<row Data_Type=\"Analog Input\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"a\"/>", false},
        {"<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" Length=\"4\" Mnemonic=\"a\"/>", false},
        {"<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"4\"/>", false},
        {"<row Data_Type=\"Analog Input\" Eng_Unit=\"x\" Position=\"0\" Bit=\"0\" Length=\"4\" Mnemonic=\"a\"/>", true},
        {"<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"1 \" Bit=\"0\" Length=\"4\" Mnemonic=\"a\"/>", true},
        {"<row Data_Type=\"Analog Input\" Eng_Unit=\"95\" Position=\"0\" Bit=\"0\" Length=\"\" Mnemonic=\"a\"/>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        TLoaded t;
        if (c.convert)
            EXPECT_THROW(Load(t, Object_File(QLatin1String(c.row), "")), EConvertError);
        else
            EXPECT_THROW(Load(t, Object_File(QLatin1String(c.row), "")), EXmlError);
    }
    // A bit that is no number is 0; a row of a type not matched is never read further.
    TLoaded t;
    // The second row has no attribute besides its type, which would raise EXmlError if the type
    // were known. Loading without an exception shows that the type is checked first.
    Load(t, Object_File(Object_Row("Analog Input", "a", 0, 95, 4, "x") + "<row Data_Type=\"Nothing\"/>", ""));
    EXPECT_EQ(t.Table.Entry(0).Bit, 0);
}

TEST(ObjectTable, MoreObjectsThanTheSectionCarriesStopTheLoad)
{
    for (bool desc32 : {false, true}) {
        const int limit = Object_Record_Count(desc32);
        QString rows;
        // Names are longer than the cut, so each one uses its full space. With 2047 records the
        // texts take 1 + 2047 * 17 = 34800 bytes after 0x7FF0, ending at 67552 of 67584.
        for (int i = 0; i < limit; ++i)
            rows += Object_Row("Analog Value", desc32 ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" : "ABCDEFGHIJKLMNOPQRS");
        TLoaded full;
        Load(full, Object_File(rows, ""), 0x4F800, desc32);
        EXPECT_EQ(full.Table.Count(), limit);
        // Every full-length name fits the text area.
        EXPECT_NO_THROW(Section(full.Table, desc32));

        TLoaded over;
        // The extra object is a write row of another type, so the limit holds for the whole table
        // and not per grid or type.
        EXPECT_THROW(Load(over, Object_File(rows, Object_Row("Binary Value", "x")), 0x4F800, desc32), EImageBuildError);
    }
}

// ---------------------------------------------------------------------------

namespace {

QString Request_File(const QString &readRows, const QString &writeRows)
{
    return QStringLiteral("<BACnet_to_Modbus><Modbus_Read>%1</Modbus_Read><Modbus_Write>%2</Modbus_Write></BACnet_to_Modbus>")
        .arg(readRows, writeRows);
}

// Writes the whole section and cuts out one 32-byte record. An index past the loaded requests is
// allowed and gives the bytes of an unused record.
QByteArray Record(const TRequestTable &t, int index, bool swapped)
{
    TBankBuffer bank("test", Request_Section_Size);
    t.Write_Section(bank, 0, swapped);
    return bank.To_Byte_Array().mid(index * 32, 32);
}

// Attributes shared by the request rows, without Type and NPoint, which each test adds itself. A
// write row also needs OnChange, or Load raises EXmlError.
const char *const Read_Base = "Slave_ID=\"7\" Address=\"100\" PollTime=\"1000\" MaxError=\"3\" Position=\"12\" Bit=\"1\"";
const char *const Write_Base = "Slave_ID=\"7\" Address=\"100\" PollTime=\"1000\" OnChange=\"N\" MaxError=\"3\" Position=\"12\" Bit=\"1\"";

} // namespace

TEST(RequestTable, RecordLayout)
{
    TRequestTable t;
    const auto doc = Doc(Request_File(
        QStringLiteral("<row Slave_ID=\"1\" Type=\"Holding Register\" Address=\"$100\" NPoint=\"10\" PollTime=\"4000000000\" "
                       "MaxError=\"3\" Position=\"1439\" Bit=\"2\" Float_Conv=\"Y\" Endian=\"Little\" Operation=\": 10\" "
                       "Signed=\"N\" Swap_W=\"Y\" Mnemonic=\"m\"/>"),
        QStringLiteral("<row Slave_ID=\"2\" Type=\"Coil Status\" Address=\"5\" NPoint=\"1\" PollTime=\"0\" OnChange=\"y\" "
                       "MaxError=\"0\" Position=\"1500\" Bit=\"7\" Float_Conv=\"N\" Endian=\"Little\" Operation=\"x 10\" "
                       "Signed=\"Y\" Swap_W=\"N\" Force_F16=\"Y\" Mnemonic=\"\"/>")));
    // Load returns the number of read and write requests together. Read requests come first, so
    // the write row below is record 1.
    EXPECT_EQ(t.Load(doc.get(), false), 2);
    // The poll time fills all 32 bits of its field (0xEE6B2800).
    EXPECT_EQ(Record(t, 0, false), QByteArray::fromHex("9f050200" "00286bee" "0103" "0001" "0a00" "0000" "00000000"
                                                       "00000000" "03000000" "01" "03" "14" "08"));
    // swapped exchanges bytes 28 and 29, the operation and the options: 01 03 becomes 03 01.
    EXPECT_EQ(Record(t, 0, true).mid(28, 2), QByteArray::fromHex("0301"));
    // Function 0x0f comes from Force_F16, as a single coil would otherwise be written with 5. The
    // operation stays 0 without Float_Conv, options 4 means signed, and the last byte 1 comes from
    // OnChange.
    EXPECT_EQ(Record(t, 1, false), QByteArray::fromHex("dc050700" "00000000" "020f" "0500" "0100" "0000" "00000000"
                                                       "00000000" "00000000" "00" "04" "00" "01"));
    EXPECT_EQ(Record(t, 2, false), QByteArray(32, '\0'));
}

TEST(RequestTable, FunctionCodesAndDataBytes)
{
    // dataBytes is the size of the expected reply data. Coils and inputs are packed eight to a
    // byte and rounded up, so 10 points give 2. Others take two bytes per point, so 127 give 254,
    // the largest even number the one-byte field holds. Writes give 0.
    struct Case { bool write; const char *type; int nPoint; const char *extra; int function; int dataBytes; };
    const Case cases[] = {
        {false, "Coil Status", 10, "", 1, 2},
        {false, "input status", 8, "", 2, 1},
        {false, "Holding Register", 10, "", 3, 20},
        {false, "Input Register", 127, "", 4, 254},
        {false, "Something", 3, "", 0, 6},
        {true, "Coil Status", 1, "", 5, 0},
        {true, "Coil Status", 4, "", 15, 0},
        {true, "Holding Register", 1, "", 6, 0},
        {true, "Holding Register", 1, "Force_F16=\"Y\"", 16, 0},
        {true, "Holding Register", 3, "Force_F16=\"N\"", 16, 0},
        {true, "Input Register", 1, "Force_F16=\"Y\"", 0, 0},
    };
    // An unknown type does not stop the load, nor does writing an input register: the request is
    // kept with function 0. For writes, one point selects 5 or 6, while several points or
    // Force_F16 select 15 or 16.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.write ? " write" : " read"));
        const QString row = QStringLiteral("<row %1 Type=\"%2\" NPoint=\"%3\" %4/>")
                                .arg(QLatin1String(c.write ? Write_Base : Read_Base), QLatin1String(c.type))
                                .arg(c.nPoint)
                                .arg(QLatin1String(c.extra));
        TRequestTable t;
        const auto doc = Doc(c.write ? Request_File("", row) : Request_File(row, ""));
        ASSERT_EQ(t.Load(doc.get(), false), 1);
        EXPECT_EQ(t.Entry(0).Function, c.function);
        EXPECT_EQ(t.Entry(0).Data_Bytes, c.dataBytes);
    }
}

TEST(RequestTable, ConversionOptions)
{
    // Options add up from 1 for little endian, 2 for float conversion and 4 for signed, so Y with
    // Little gives 3. Swap_W is kept apart, as 8 in the flags. All these attributes may be missing
    // without an exception.
    struct Case { const char *attrs; int operation; int options; int flags; };
    const Case cases[] = {
        {"Float_Conv=\"Y\" Endian=\"Little\" Operation=\": 10\"", 1, 3, 0},
        {"Float_Conv=\"y\" Endian=\"big\" Operation=\"x 0.02\"", 16, 2, 0},
        {"Float_Conv=\"Y\" Endian=\"Little\"", 0, 3, 0},                      // Operation missing: "NONE"
        {"Float_Conv=\"Y\" Operation=\"X 256\"", 10, 0, 0},                   // Endian missing: options cleared
        {"Float_Conv=\"Y\" Operation=\"X 256\" Signed=\"Y\"", 10, 4, 0},      // signed still counts after that
        {"Float_Conv=\"N\" Endian=\"Little\" Operation=\"X 10\"", 0, 0, 0},   // no float: neither is read
        {"Operation=\"X 10\" Swap_W=\"Y\" Signed=\"y\"", 0, 4, 8},
        {"Float_Conv=\"Y\" Endian=\"Little\" Operation=\"/ 10\"", 0, 3, 0},   // unknown scaling: 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attrs);
        TRequestTable t;
        const auto doc = Doc(Request_File(QStringLiteral("<row %1 Type=\"Input Register\" NPoint=\"2\" %2/>")
                                              .arg(QLatin1String(Read_Base), QLatin1String(c.attrs)),
                                          ""));
        t.Load(doc.get(), false);
        EXPECT_EQ(t.Entry(0).Operation, c.operation);
        EXPECT_EQ(t.Entry(0).Options, c.options);
        EXPECT_EQ(t.Entry(0).Req_Flags, c.flags);
    }
}

TEST(RequestTable, TcpRowsCarryTheSlaveAddressAndPort)
{
    TRequestTable t;
    // Both rows share one marker, and a single arg call replaces every occurrence of it.
    const auto doc = Doc(Request_File(
        QStringLiteral("<row IP_Address=\"192.168.0.6\" %1 Type=\"Input Register\" NPoint=\"1\"/>"
                       "<row IP_Address=\"10.0.0.1\" Port=\"1502\" %1 Type=\"Input Register\" NPoint=\"1\"/>")
            .arg(QLatin1String(Read_Base)),
        ""));
    ASSERT_EQ(t.Load(doc.get(), true), 2);
    // Port and address are stored low byte first at offsets 14 and 16. Without a Port attribute
    // 502 is used, 0x01F6, written as f6 01.
    EXPECT_EQ(Record(t, 0, false).mid(14, 6), QByteArray::fromHex("f601" "0600a8c0"));
    EXPECT_EQ(Record(t, 1, false).mid(14, 6), QByteArray::fromHex("de05" "0100000a"));

    // The RTU master ignores both attributes.
    TRequestTable rtu;
    rtu.Load(doc.get(), false);
    EXPECT_EQ(Record(rtu, 0, false).mid(14, 6), QByteArray(6, '\0'));
}

TEST(RequestTable, BadRowsStopTheLoad)
{
    // As for objects, convert tells a malformed value from a missing attribute. IP_Address is
    // required only when tcp is set, and must have four numeric parts. The write case differs from
    // a valid read row only by lacking OnChange.
    struct Case { bool tcp; bool write; const char *row; bool convert; };
    const Case cases[] = {
        {false, false, "<row Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", false},
        {false, false, "<row Slave_ID=\"1\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", false},
        {false, false, "<row Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"abc\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", true},
        {false, false, "<row Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"x\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", true},
        {false, true, "<row Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", false},
        {true, false, "<row Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", false},
        {true, false, "<row IP_Address=\"192.168.0\" Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", true},
        {true, false, "<row IP_Address=\"192.168.a.1\" Slave_ID=\"1\" Type=\"Coil Status\" NPoint=\"1\" Address=\"1\" PollTime=\"1\" MaxError=\"1\" Position=\"1\" Bit=\"0\"/>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        TRequestTable t;
        const auto doc = Doc(c.write ? Request_File("", QLatin1String(c.row)) : Request_File(QLatin1String(c.row), ""));
        if (c.convert)
            EXPECT_THROW(t.Load(doc.get(), c.tcp), EConvertError);
        else
            EXPECT_THROW(t.Load(doc.get(), c.tcp), EXmlError);
    }
}

TEST(RequestTable, MoreThan1024RequestsStopTheLoad)
{
    const QString row = QStringLiteral("<row %1 Type=\"Coil Status\" NPoint=\"1\"/>").arg(QLatin1String(Read_Base));
    const QString writeRow = QStringLiteral("<row %1 Type=\"Coil Status\" NPoint=\"1\"/>").arg(QLatin1String(Write_Base));
    QString reads, writes;
    // 512 rows in each grid make exactly 1024, so the limit is shown to cover reads and writes
    // together.
    for (int i = 0; i < 512; ++i) {
        reads += row;
        writes += writeRow;
    }
    TRequestTable full;
    // The temporary document lives until the end of the full expression, so the raw pointer stays
    // valid throughout Load.
    EXPECT_EQ(full.Load(Doc(Request_File(reads, writes)).get(), false), 1024);
    TRequestTable over;
    EXPECT_THROW(over.Load(Doc(Request_File(reads + row, writes)).get(), false), EImageBuildError);
}

// ---------------------------------------------------------------------------

TEST(BroadcastTable, EntriesFromTheFile)
{
    TBDTTable t;
    // Unlike the other tables, this one does not throw on malformed or missing values. They become
    // 0 and the row keeps its slot.
    const auto doc = Doc(QStringLiteral(
        "<BACnet_BDT>"
        "<row Enable=\"Y\" IP_Address=\"192.168.1.10\" SubNet_Mask=\"255.255.255.0\" Port=\"47808\" Mnemonic=\"a\"/>"
        "<row Enable=\"N\" IP_Address=\"300.1.1.1\" SubNet_Mask=\"255.255.0.0\" Port=\"abc\"/>"
        "<row Enable=\"y\" IP_Address=\"\" Port=\"$BAC1\"/>"
        "<row IP_Address=\"10.0.0.1\"/>"
        "</BACnet_BDT>"));
    t.Load(doc.get());
    TBankBuffer bank("test", 1000);
    EXPECT_EQ(t.Write_Section(bank, 0), std::size_t(BDT_Section_Size));
    image_test::TGolden g(BDT_Section_Size);
    // An entry takes 12 bytes: enable at 0, port at 2, address at 4, mask at 8, each low byte
    // first. Port 47808 is 0xBAC0, written as C0 BA.
    g.Bytes(0, {0x01, 0x00, 0xC0, 0xBA, 0x0A, 0x01, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF});
    // Disabled, bad address kept at 0, bad port 0, mask still stored.
    g.Bytes(12, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF});
    // A dollar sign marks a hexadecimal port, so $BAC1 gives C1 BA. The empty address and the
    // missing mask stay 0, yet the entry is enabled.
    g.Bytes(24, {0x01, 0x00, 0xC1, 0xBA});
    // A row without Enable counts as disabled, but its address is stored all the same.
    g.Bytes(36, {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0A});
    EXPECT_TRUE(image_test::Same_Bytes(bank.To_Byte_Array(), g.B));
}

TEST(BroadcastTable, MoreThanTenPeersStopTheLoad)
{
    QString rows;
    for (int i = 0; i < 10; ++i)
        rows += QStringLiteral("<row Enable=\"Y\" IP_Address=\"10.0.0.%1\" SubNet_Mask=\"255.0.0.0\" Port=\"47808\"/>").arg(i);
    TBDTTable ten;
    EXPECT_NO_THROW(ten.Load(Doc("<BACnet_BDT>" + rows + "</BACnet_BDT>").get()));
    EXPECT_EQ(ten.Entry(9).IP_Address, 0x0A000009u);
    TBDTTable eleven;
    // The eleventh row is disabled and has no address, and still stops the load: rows are counted,
    // not active peers.
    EXPECT_THROW(eleven.Load(Doc("<BACnet_BDT>" + rows + "<row Enable=\"N\"/></BACnet_BDT>").get()), EImageBuildError);
}
