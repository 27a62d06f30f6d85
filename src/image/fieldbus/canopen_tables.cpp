/*
 * Turns the rows of three CANopen XML files into six tables of fixed capacity and writes them as
 * 32-byte records. For each file a loader runs twice, once per direction, and hands Load_List a
 * callback that fills one row; Load_List finds the section, claims the next row and supplies the
 * place for error messages. The tables must be cleared before loading, since claiming a row does
 * not reset it. Writing emits the full capacity, so a section's size does not depend on how many
 * rows were read.
 */
#include "image/fieldbus/canopen_tables.h"

#include "app/project/build_error.h"
#include "image/build/field_range.h"
#include "image/build/project_files.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace image {

namespace {

// One row of a CANopen file with the place its values come from.
struct TRowReader
{
    // Held by reference, so the node must outlive the reader; Load_List keeps it in a local for
    // the length of the callback.
    const TXmlNode &Row;
    TFieldPlace Place;

    // Every number passes through int before it is fitted to its field, so even U32 cannot receive
    // more than 2147483647.
    int Int(const char *name) const { return Attr_Int(Row, QLatin1String(name)); }
    uint8_t U8(const char *name) const { return Fit_U8(Int(name), Place, QLatin1String(name)); }
    uint16_t U16(const char *name) const { return Fit_U16(Int(name), Place, QLatin1String(name)); }
    uint32_t U32(const char *name) const { return Fit_U32(Int(name), Place, QLatin1String(name)); }
    bool On_Change() const
    {
        // Exact compare: "y" is not "Y"; a row without the attribute is not on change.
        return Row.HasAttribute(QStringLiteral("On_Change")) && Row.Attribute(QStringLiteral("On_Change")) == QLatin1String("Y");
    }
};

const char *const Address_Names[8] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                      "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

// SDO rows: P1..P4 unused (0), the value's bytes in P5..P8. Only the slots
// the size needs are read: 2 bytes fill P6, 4 bytes P7 and P8 as well.
void Read_SDO_Slots(TCANopen_Map_Row &e, const TRowReader &r)
{
    // Bytes must be set before this call, because it decides which addresses are read. The zeros
    // replace the 0xFFFF that a reset row holds.
    for (int k = 0; k < 4; ++k)
        e.Slots[k] = 0;
    e.Slots[4] = r.U16(Address_Names[0]);
    // With NByte 2 the slots become 0, 0, 0, 0, B1, B2, 0, 0. A size of 3 is treated like 2, and a
    // size above 4 still reads four addresses. An address the size does not need may be missing
    // from the row.
    e.Slots[5] = e.Bytes >= 2 ? r.U16(Address_Names[1]) : 0;
    e.Slots[6] = e.Bytes >= 4 ? r.U16(Address_Names[2]) : 0;
    e.Slots[7] = e.Bytes >= 4 ? r.U16(Address_Names[3]) : 0;
}

// Rows are taken by position, whatever their element names, and numbered from 1 in messages. A
// missing section is no error and leaves the table as it was. The row is claimed before it is
// parsed, so a full table is reported ahead of any bad attribute in the surplus row.
template <class ReadRow>
void Load_List(const TXmlNode &root, const QString &fileName, const char *listName, TCANopenMapTable &table,
               ReadRow &&readRow)
{
    const QString list = QLatin1String(listName);
    const TXmlNode section = root.FindChild(list);
    if (section.IsNull())
        return;
    const int rows = section.ChildCount();
    for (int i = 0; i < rows; ++i) {
        TCANopen_Map_Row &e = table.Append(fileName, list);
        const TXmlNode row = section.Child(i);
        readRow(e, TRowReader{row, TFieldPlace{fileName, list, i + 1}});
    }
}

} // namespace

void TCANopenMapTable::Clear()
{
    // Resets the rows in place and keeps their number, which is the table's capacity and fixes the
    // size of its section.
    std::fill(FRows.begin(), FRows.end(), TCANopen_Map_Row{});
    FCount = 0;
}

TCANopen_Map_Row &TCANopenMapTable::Append(const QString &fileName, const QString &listName)
{
    if (FCount >= Capacity())
        throw EImageBuildError(
            QStringLiteral("%1: the list %2 holds more rows than the configuration image can carry (%3).")
                .arg(QFileInfo(fileName).fileName(), listName)
                .arg(Capacity()));
    // The vector does not grow here, so references handed out earlier stay valid.
    return FRows[std::size_t(FCount++)];
}

// Lays out all rows at a fixed stride: the slots take bytes 12 to 27, the size and mode bytes 28
// and 29, and two zero bytes complete the 32. A table of 512 rows thus takes 16384 bytes even when
// empty, which keeps the later sections at their fixed addresses. The result is the position for
// the next section.
std::size_t TCANopenMapTable::Write(TBankBuffer &bank, std::size_t position) const
{
    std::vector<uint8_t> section(FRows.size() * CANopen_Row_Size, 0);
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        const TCANopen_Map_Row &e = FRows[i];
        const std::size_t o = i * CANopen_Row_Size;
        Put_U32(section, o + 0, e.COB_ID);
        Put_U16(section, o + 4, e.Index);
        Put_U8(section, o + 6, e.SubIndex);
        Put_U8(section, o + 7, e.Device_ID);
        Put_U32(section, o + 8, e.Time);
        for (int k = 0; k < 8; ++k)
            Put_U16(section, o + 12 + 2 * k, e.Slots[k]);
        Put_U8(section, o + 28, e.Bytes);
        Put_U8(section, o + 29, e.Mode);
        Put_U16(section, o + 30, 0);
    }
    return bank.Write(position, section);
}

void TCANopenTables::Clear_CANopen_Tables()
{
    for (TCANopenMapTable *t : {&SDO_Server_Read_Table, &SDO_Server_Write_Table, &SDO_Client_Read_Table,
                                &SDO_Client_Write_Table, &Receive_PDO_Table, &Transmit_PDO_Table})
        t->Clear();
}

void TCANopenTables::Load_SDO_Server(const TXmlDocument *doc, const QString &fileName)
{
    // A file that does not exist arrives as nullptr and is treated like an empty document: both
    // tables stay cleared.
    const TXmlNode root = doc ? doc->Root() : TXmlNode();
    if (root.IsNull())
        return;
    for (const bool write : {false, true}) {
        Load_List(root, fileName, write ? "SDO_Write" : "SDO_Read",
                  write ? SDO_Server_Write_Table : SDO_Server_Read_Table,
                  [write](TCANopen_Map_Row &e, const TRowReader &r) {
                      e.COB_ID = 0;
                      e.Index = r.U16("Index");
                      e.SubIndex = r.U8("SubIndex");
                      e.Device_ID = 0;
                      e.Time = 0;
                      // Must come before Read_SDO_Slots, which looks at Bytes.
                      e.Bytes = r.U8("NByte");
                      Read_SDO_Slots(e, r);
                      e.Mode = write ? 1 : 0;
                  });
    }
}

void TCANopenTables::Load_SDO_Client(const TXmlDocument *doc, const QString &fileName)
{
    const TXmlNode root = doc ? doc->Root() : TXmlNode();
    if (root.IsNull())
        return;
    for (const bool write : {false, true}) {
        Load_List(root, fileName, write ? "SDO_Write" : "SDO_Read",
                  write ? SDO_Client_Write_Table : SDO_Client_Read_Table,
                  [write](TCANopen_Map_Row &e, const TRowReader &r) {
                      e.COB_ID = 0;
                      e.Index = r.U16("Index");
                      e.SubIndex = r.U8("SubIndex");
                      e.Device_ID = r.U8("Device_ID");
                      e.Time = r.U32("Poll_Time");
                      e.Bytes = r.U8("NByte");
                      Read_SDO_Slots(e, r);
                      // On_Change is looked at only for write rows. The value 3 is the write bit 1
                      // with bit 2 added.
                      e.Mode = write ? (r.On_Change() ? 3 : 1) : 0;
                  });
    }
}

void TCANopenTables::Load_PDO(const TXmlDocument *doc, const QString &fileName)
{
    const TXmlNode root = doc ? doc->Root() : TXmlNode();
    if (root.IsNull())
        return;
    for (const bool transmit : {false, true}) {
        Load_List(root, fileName, transmit ? "Transmit_PDO" : "Receive_PDO",
                  transmit ? Transmit_PDO_Table : Receive_PDO_Table,
                  [transmit](TCANopen_Map_Row &e, const TRowReader &r) {
                      e.COB_ID = r.U32("COB-ID");
                      e.Index = 0;
                      e.SubIndex = 0;
                      e.Device_ID = 0;
                      e.Time = r.U32(transmit ? "Send_Time" : "TimeOut");
                      e.Bytes = r.U8("Dimension");
                      // The first address is required whatever the Dimension. With Dimension 3,
                      // slots 0 to 2 are read and slots 3 to 7 become 0; only rows that were never
                      // filled keep 0xFFFF.
                      e.Slots[0] = r.U16(Address_Names[0]);
                      for (int k = 2; k <= 8; ++k)
                          e.Slots[k - 1] = e.Bytes >= k ? r.U16(Address_Names[k - 1]) : 0;
                      e.Mode = transmit ? (r.On_Change() ? 3 : 1) : 0;
                  });
    }
}

} // namespace image
