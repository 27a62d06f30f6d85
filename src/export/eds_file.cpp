/*
 * Builds a CANopen electronic data sheet (EDS) as text lines from two XML tables, one of PDOs and
 * one of SDO server objects, and writes it out. Loading fills the PDO lists and a list of objects
 * with merged sub-indexes; sorting then puts the sub-indexes of an object in ascending order, and
 * only after that can the lines be made, because they take the first and last sub-index as
 * smallest and largest. A PDO is known by its position in its list: that position gives its object
 * numbers, its names and its place in the object lists. Table errors are raised while loading,
 * before the output file is touched.
 */
#include "export/eds_file.h"

#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "export/export_file.h"
#include "export/maker_identity.h"
#include "image/build/field_range.h"
#include "platform/rtl/strtoint.h"
#include "platform/services/clock_service.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <algorithm>

namespace eds {

namespace {

// Name prefixes of the receive PDO data bytes, picked by the PDO's position in its list and
// followed by the entry number: entry 3 of the first PDO is "b3", of the tenth "i3". The order is
// not alphabetical, so sorting the table would rename the variables in the sheet.
const char *const RPDO_Names[PDOs_Per_List] = {"b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",
                                               "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "al",
                                               "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// The same for the transmit PDOs. No prefix occurs in both tables, so a receive and a transmit
// variable never share a name.
const char *const TPDO_Names[PDOs_Per_List] = {"l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",
                                               "ca", "cb", "cc", "cd", "ce", "cf", "cg", "ch", "ci", "cl",
                                               "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

// Written twice into the sheet, as the description of the file and as the product name of the
// device.
const QString Product = QStringLiteral("Converter BACnet / CANopen");

// The largest number of mapping entries a PDO mapping object holds.
constexpr int Max_PDO_Dimension = 64;
// The objects of the SDO server rows: the manufacturer-specific range.
constexpr uint16_t First_Manufacturer_Object = 0x2000;
// The upper limit also keeps table rows away from 0x7000 and 0x7050 on, where the sheet places the
// data objects of the PDOs.
constexpr uint16_t Last_Manufacturer_Object = 0x5FFF;

// Upper-case hexadecimal without "0x", padded with zeros on the left. The digits are a minimum,
// not a limit: a longer value is written in full and not cut.
QString Hex(uint32_t v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}
QString Hex4(uint32_t v) { return Hex(v, 4); }
QString Hex2(uint32_t v) { return Hex(v, 2); }
QString Hex8(uint32_t v) { return Hex(v, 8); }
QString Dec(int64_t v) { return QString::number(v); }

// A section name "[IIIIsubS]": the sub-index in hexadecimal, as readers take it.
QString Sub_Section(uint32_t index, uint32_t sub)
{
    // The sub-index is not padded: entry 10 of object 0x1600 gives "[1600subA]" and entry 16 gives
    // "[1600sub10]".
    return QLatin1Char('[') + Hex4(index) + QStringLiteral("sub") + QString::number(sub, 16).toUpper()
           + QLatin1Char(']');
}

// The values of one section. Callers fill it with brace lists by position, so a change in the
// order of the fields would silently move values to other keys.
struct TObjectValues
{
    // An empty field means that the section has no such line. Object heads use this to leave out
    // data type, access and default.
    QString SubNumber, ParameterName, ObjectType, DataType, AccessType, DefaultValue, PDOMapping;
};

// "[name]" and the lines that have a value, in their fixed order.
void Add_Section(QStringList &lines, const QString &head, const TObjectValues &v, bool blankAfter = true)
{
    lines << head;
    // Holds pointers to the caller's fields, so nothing is copied. The order here is the order of
    // the lines in the section.
    const std::pair<const char *, const QString *> keys[] = {
        {"SubNumber=", &v.SubNumber},   {"ParameterName=", &v.ParameterName}, {"ObjectType=", &v.ObjectType},
        {"DataType=", &v.DataType},     {"AccessType=", &v.AccessType},       {"DefaultValue=", &v.DefaultValue},
        {"PDOMapping=", &v.PDOMapping},
    };
    for (const auto &[key, value] : keys)
        if (!value->isEmpty())
            lines << QLatin1String(key) + *value;
    // The blank line separates this section from the next one; a caller that passes false gets the
    // next section directly below.
    if (blankAfter)
        lines << QString();
}

// One section whose text does not depend on the tables, kept as plain C strings so that the whole
// list can be a constant table.
struct TFixedSection
{
    // The section name without its brackets, which are added when the lines are made.
    const char *Name;
    const char *SubNumber, *ParameterName, *ObjectType, *DataType, *AccessType, *DefaultValue, *PDOMapping;
};

// Written in this order. SubNumber counts sub-index 0 too: 1016 has sub0 to sub2 and therefore 3.
// An empty text drops the line, so 1018sub1 has no DefaultValue line. An object added or removed
// here must also be changed in the mandatory or optional object list of EDS_Lines, where the names
// and counts are written separately.
const TFixedSection Fixed_Sections[] = {
    {"1000", "", "Device Type", "0x07", "0x0007", "const", "0x000101A4", "0"},
    {"1001", "", "Error Register", "0x07", "0x0005", "ro", "0x00", "0"},
    {"1005", "", "COB-ID SYNC", "0x07", "0x0007", "rw", "0x80000080", "0"},
    {"1006", "", "Communication Cycle Period", "0x07", "0x0007", "rw", "0x00000000", "0"},
    {"1008", "", "Manufacturer Device Name", "0x07", "0x0009", "const", "s1", "0"},
    {"1014", "", "COB-ID EMCY", "0x07", "0x0007", "ro", "$NODEID+0x80", "0"},
    {"1016", "3", "Heartbeat Consumer Entries", "0x08", "", "", "", ""},
    {"1016sub0", "", "Number of Entries", "0x07", "0x0005", "ro", "0x02", "0"},
    {"1016sub1", "", "Consumer Heartbeat Time 1", "0x07", "0x0007", "rw", "0x00000000", "0"},
    {"1016sub2", "", "Consumer Heartbeat Time 2", "0x07", "0x0007", "rw", "0x00000000", "0"},
    {"1017", "", "Producer Heartbeat Time", "0x07", "0x0006", "rw", "0x000003E8", "0"},
    {"1018", "5", "Identity Object", "0x09", "", "", "", ""},
    {"1018sub0", "", "number of entries", "0x07", "0x0005", "ro", "0x4", "0"},
    {"1018sub1", "", "Vendor Id", "0x07", "0x0007", "ro", "", "0"},
    {"1018sub2", "", "Product Code", "0x07", "0x0007", "ro", "", "0"},
    {"1018sub3", "", "Revision number", "0x07", "0x0007", "ro", "", "0"},
    {"1018sub4", "", "Serial number", "0x07", "0x0007", "ro", "", "0"},
    {"1029", "2", "Error Behaviour", "0x08", "", "", "", ""},
    {"1029sub0", "", "Number of Entries", "0x07", "0x0005", "ro", "1", "0"},
    {"1029sub1", "", "Communication Error", "0x07", "0x0005", "rw", "0x0", "0"},
    {"1280", "4", "Client SDO Parameter 1", "0x09", "", "", "", ""},
    {"1280sub0", "", "Number of Entries", "0x07", "0x0005", "ro", "0x03", "0"},
    {"1280sub1", "", "COB-ID Client -> Server", "0x07", "0x0007", "rw", "", "0"},
    {"1280sub2", "", "COB-ID Server -> Client", "0x07", "0x0007", "rw", "", "0"},
    {"1280sub3", "", "Node ID of the SDO Server", "0x07", "0x0005", "rw", "", "0"},
};

// 1 for one byte, 2 for two, 4 for any other size: the data type the size gives.
int Size_Class(uint8_t quantity)
{
    // Sizes such as 0, 3 or 8 fall into the class of 4, matching the default branch that writes
    // the 32-bit data type.
    return quantity == 1 || quantity == 2 ? quantity : 4;
}

// A PDO value: an integer, or the default when the text is none. A row
// without the attribute raises EXmlError.
int32_t PDO_Value(const TXmlNode &row, const char *name, int32_t defaultValue)
{
    const QString text = row.Attribute(QLatin1String(name));
    int value = 0;
    // The default stands in only for text that is no integer. A number is passed on as it is,
    // whatever its size, so range checks are left to the caller.
    return TryStrToInt(text, value) ? value : defaultValue;
}

// Appends the rows of one direction to pdos in file order. The caller empties the list beforehand.
void Load_PDO_List(const TXmlNode &root, const QString &fileName, const char *listName,
                   std::vector<TEDSExport::TPDO> &pdos)
{
    const TXmlNode list = root.FindChild(QLatin1String(listName));
    // A table without this list simply has no PDOs in that direction.
    if (list.IsNull())
        return;
    // The count is checked before a row is read. The name tables are later indexed by PDO position
    // without another check, so this limit keeps that index within them.
    const int rows = list.ChildCount();
    // The sheet names 30 PDOs per direction (the PDO table holds as many).
    if (rows > PDOs_Per_List)
        throw EProjectValueError(Project_Value_Message(
            fileName, QLatin1String(listName), QStringLiteral("row %1").arg(PDOs_Per_List + 1),
            QStringLiteral("more than %1 PDOs; the data sheet describes at most %1 per direction").arg(PDOs_Per_List)));
    for (int i = 0; i < rows; ++i) {
        const TXmlNode row = list.Child(i);
        TEDSExport::TPDO pdo;
        pdo.COB_ID = PDO_Value(row, "COB-ID", 0);
        // A Dimension that is no integer becomes 8 entries, one mapped byte each.
        pdo.Dimension = PDO_Value(row, "Dimension", 8);
        // The dimension drives the loops that write one section per entry and is printed as a
        // two-digit count, so negative values and values from 65 up stop here. 0 passes and gives
        // a PDO with sub-index 0 only.
        if (pdo.Dimension < 0 || pdo.Dimension > Max_PDO_Dimension)
            throw EProjectValueError(Project_Value_Message(
                fileName, QStringLiteral("%1 row %2").arg(QLatin1String(listName)).arg(i + 1),
                QStringLiteral("Dimension"),
                QStringLiteral("%1 is not a number of mapping entries (0 to %2)").arg(pdo.Dimension).arg(Max_PDO_Dimension)));
        // The position taken here is final: the third receive PDO becomes the objects 0x1402,
        // 0x1602 and 0x7002.
        pdos.push_back(pdo);
    }
}

} // namespace

// Month, day, year with dashes: 5 March 2024 gives "03-05-2024".
QString EDS_Date(const QDate &date)
{
    return QString::number(date.month()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(date.day()).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-')
           + QString::number(date.year());
}

// Twelve-hour time with the suffix directly after the minutes: 09:07 gives "09:07AM" and 13:05
// gives "01:05PM".
QString EDS_Time(const QTime &time)
{
    int hour = time.hour();
    const int minute = time.minute();
    QString suffix = QStringLiteral("AM");
    if (hour > 12) {
        suffix = QStringLiteral("PM");
        hour -= 12;
    } else if (hour == 12 && minute > 0) {
        suffix = QStringLiteral("PM");
        hour = 0;
    }
    return QString::number(hour).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
           + QString::number(minute).rightJustified(2, QLatin1Char('0')) + suffix;
}

// Replaces both PDO lists with the content of the file. An empty path or a missing file is no
// error: the lists stay empty and the sheet is made without PDOs.
void TEDSExport::Load_PDO_Table(const QString &pdoFile)
{
    // Emptied before the file check, so that a second load without a file does not keep the PDOs
    // of the first.
    Receive_PDOs.clear();
    Transmit_PDOs.clear();
    if (pdoFile.isEmpty() || !QFileInfo::exists(pdoFile))
        return;
    TXmlDocument doc;
    doc.LoadFromFile(pdoFile);
    Check_Table_Root(doc, pdoFile);
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return;
    Load_PDO_List(root, pdoFile, "Receive_PDO", Receive_PDOs);
    Load_PDO_List(root, pdoFile, "Transmit_PDO", Transmit_PDOs);
}

// Position of the object in SDO_Indexes, or -1 when it is not there yet. Add_SDO appends only on
// -1, so an object number occurs once in the list.
int TEDSExport::Find_SDO_Index(uint16_t index) const
{
    for (std::size_t i = 0; i < SDO_Indexes.size(); ++i)
        if (SDO_Indexes[i].Index == index)
            return int(i);
    return -1;
}

// Adds one table row to the object list, joining rows that name the same object and sub-index. A
// read row with 2 bytes and a write row with 4 bytes for the same sub-index become one 4-byte
// sub-index with read and write access.
void TEDSExport::Add_SDO(uint16_t index, uint8_t sub, uint8_t quantity, bool readonly)
{
    SDO_Sub_Type s;
    s.Sub = sub;
    s.Quantity = quantity;
    s.Readonly = readonly;
    const int at = Find_SDO_Index(index);
    if (at < 0) {
        // A new object starts with this sub-index, so no object in the list is without one.
        // EDS_Lines relies on that when it takes the first and last sub-index.
        SDO_Indexes.push_back(SDO_Index{index, {s}});
        return;
    }
    // One section per sub-index: a sub named again takes the access of every
    // row that names it and the largest size.
    for (SDO_Sub_Type &known : SDO_Indexes[std::size_t(at)].Sub_Indexs)
        if (known.Sub == sub) {
            // Stays read-only only while every row so far was a read row; a single write row makes
            // it writable for good.
            known.Readonly = known.Readonly && readonly;
            // Compares the classes and not the byte counts: a size of 0 is written as 32 bits and
            // so wins over 2, although the number is smaller. Within one class the first size
            // stays, which gives the same data type.
            if (Size_Class(quantity) > Size_Class(known.Quantity))
                known.Quantity = quantity;
            return;
        }
    SDO_Indexes[std::size_t(at)].Sub_Indexs.push_back(s);
}

// Replaces the object list with the rows of SDO_Read and SDO_Write. As with the PDO table, an
// empty path, a missing file or a missing list gives no objects instead of an error.
void TEDSExport::Load_SDO_Server_Table(const QString &sdoFile)
{
    SDO_Indexes.clear();
    if (sdoFile.isEmpty() || !QFileInfo::exists(sdoFile))
        return;
    TXmlDocument doc;
    doc.LoadFromFile(sdoFile);
    Check_Table_Root(doc, sdoFile);
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return;
    // Read rows come first, so objects keep the order in which they first appear: those of the
    // read list, then those found only in the write list.
    for (const bool write : {false, true}) {
        const QString listName = write ? QStringLiteral("SDO_Write") : QStringLiteral("SDO_Read");
        const TXmlNode list = root.FindChild(listName);
        if (list.IsNull())
            continue;
        for (int i = 0; i < list.ChildCount(); ++i) {
            const TXmlNode row = list.Child(i);
            // Names the row in messages, counted from 1.
            const image::TFieldPlace place{sdoFile, listName, i + 1};
            // Unlike the PDO values, these fields have no default to fall back on. The value is
            // narrowed to 16 bits first, and the object range is checked on the result.
            const uint16_t index = image::Fit_U16(StrToInt(row.Attribute(QStringLiteral("Index"))), place,
                                                  QStringLiteral("Index"));
            // The sheet writes the communication objects (0x1000 on) itself: an
            // object outside the manufacturer range, which the dialog refuses,
            // would give a second section of the same object.
            if (index < First_Manufacturer_Object || index > Last_Manufacturer_Object)
                throw EProjectValueError(Project_Value_Message(
                    sdoFile, QStringLiteral("%1 row %2").arg(listName).arg(i + 1), QStringLiteral("Index"),
                    QStringLiteral("%1 (0x%2) is no manufacturer object (0x2000 to 0x5FFF)")
                        .arg(index)
                        .arg(Hex4(index))));
            const uint8_t sub = image::Fit_U8(StrToInt(row.Attribute(QStringLiteral("SubIndex"))), place,
                                              QStringLiteral("SubIndex"));
            const uint8_t bytes = image::Fit_U8(StrToInt(row.Attribute(QStringLiteral("NByte"))), place,
                                                QStringLiteral("NByte"));
            // Rows of the read list count as read-only, rows of the write list as writable;
            // Add_SDO settles sub-indexes found in both.
            Add_SDO(index, sub, bytes, !write);
        }
    }
}

// Must run after the last row is added and before EDS_Lines, which reads the first sub-index as
// the smallest and the last as the largest. Rows in the order 3, 0, 1 become 0, 1, 3. The objects
// themselves keep their order.
void TEDSExport::Sort_SDO_SubIndexes()
{
    for (SDO_Index &index : SDO_Indexes)
        std::stable_sort(index.Sub_Indexs.begin(), index.Sub_Indexs.end(),
                         [](const SDO_Sub_Type &a, const SDO_Sub_Type &b) { return a.Sub < b.Sub; });
}

// Makes the whole sheet from the loaded lists without changing them. The time comes in as a
// parameter and serves both the creation and the modification stamps, so these are equal.
QStringList TEDSExport::EDS_Lines(const QDateTime &now) const
{
    const QString date = EDS_Date(now.date());
    const QString time = EDS_Time(now.time());
    // The two counts go into the device information and the optional object list, while the
    // sections further down loop over the same lists; this keeps announced and written objects in
    // step.
    const int rx = int(Receive_PDOs.size());
    const int tx = int(Transmit_PDOs.size());
    const QString vendor = QLatin1String(maker::Name);

    QStringList lines;
    lines << QStringLiteral("[FileInfo]") << QStringLiteral("FileName=BACnet_CANopen.eds")
          << QStringLiteral("FileVersion=1") << QStringLiteral("FileRevision=0") << QStringLiteral("EDSVersion=4.0")
          << QStringLiteral("Description=") + Product << QStringLiteral("CreationTime=") + time
          << QStringLiteral("CreationDate=") + date << QStringLiteral("CreatedBy=") + vendor
          << QStringLiteral("ModificationTime=") + time << QStringLiteral("ModificationDate=") + date
          << QStringLiteral("ModifiedBy=") + vendor << QString();
    lines << QStringLiteral("[DeviceInfo]") << QStringLiteral("VendorName=") + vendor
          << QStringLiteral("VendorNumber=0x00") << QStringLiteral("ProductName=") + Product
          << QStringLiteral("ProductNumber=220") << QStringLiteral("RevisionNumber=0x0")
          << QStringLiteral("OrderCode=GT52220");
    for (const char *rate : {"10=1", "20=1", "50=1", "125=1", "250=1", "500=1", "800=0", "1000=1"})
        lines << QStringLiteral("BaudRate_") + QLatin1String(rate);
    lines << QStringLiteral("DynamicChannelsSupported=0") << QStringLiteral("GroupMessaging=0")
          << QStringLiteral("LSS_Supported=0") << QStringLiteral("Granularity=0")
          << QStringLiteral("SimpleBootUpSlave=1") << QStringLiteral("SimpleBootUpMaster=0")
          << QStringLiteral("NrOfRXPDO=") + Dec(rx) << QStringLiteral("NrOfTXPDO=") + Dec(tx) << QString();
    lines << QStringLiteral("[Comments]") << QStringLiteral("Lines=0") << QString();
    lines << QStringLiteral("[DummyUsage]");
    for (int i = 1; i <= 7; ++i)
        lines << QStringLiteral("Dummy000%1=0").arg(i);
    lines << QString();
    lines << QStringLiteral("[MandatoryObjects]") << QStringLiteral("SupportedObjects=3") << QStringLiteral("1=0x1000")
          << QStringLiteral("2=0x1001") << QStringLiteral("3=0x1018") << QString();

    // Eight fixed objects plus three per PDO: communication, mapping and data. With 2 receive PDOs
    // and 1 transmit PDO this is 3 * 2 + 3 * 1 + 8 = 17, which must equal the last number the
    // loops below give out.
    lines << QStringLiteral("[OptionalObjects]") << QStringLiteral("SupportedObjects=") + Dec(3 * rx + 3 * tx + 8);
    int number = 0;
    for (const char *object : {"0x1005", "0x1006", "0x1008", "0x1014", "0x1016", "0x1017", "0x1029", "0x1280"})
        lines << Dec(++number) + QLatin1Char('=') + QLatin1String(object);
    // First object and count of each PDO group. In the example of 2 and 1, numbers 9 and 10 are
    // 0x1400 and 0x1401, and 17 is 0x7050. The bases must match those passed to the section
    // writers below.
    const std::pair<uint32_t, int> groups[] = {{0x1400, rx}, {0x1600, rx}, {0x1800, tx},
                                               {0x1A00, tx}, {0x7000, rx}, {0x7050, tx}};
    for (const auto &[base, count] : groups)
        for (int n = 0; n < count; ++n)
            lines << Dec(++number) + QStringLiteral("=0x") + Hex4(base + uint32_t(n));
    lines << QString();

    lines << QStringLiteral("[ManufacturerObjects]") << QStringLiteral("SupportedObjects=") + Dec(int(SDO_Indexes.size()));
    // Numbered from 1 in list order, the order in which the sections of these objects follow at
    // the end of the sheet.
    for (std::size_t j = 0; j < SDO_Indexes.size(); ++j)
        lines << Dec(int(j) + 1) + QStringLiteral("=0x") + Hex4(SDO_Indexes[j].Index);
    lines << QString();

    for (const TFixedSection &f : Fixed_Sections) {
        // The last fixed section is written without a blank line after it. It is found by name, so
        // a section added behind it in the table would need this name changed.
        const bool last = QLatin1String(f.Name) == QLatin1String("1280sub3");
        Add_Section(lines, QLatin1Char('[') + QLatin1String(f.Name) + QLatin1Char(']'),
                    {QLatin1String(f.SubNumber), QLatin1String(f.ParameterName), QLatin1String(f.ObjectType),
                     QLatin1String(f.DataType), QLatin1String(f.AccessType), QLatin1String(f.DefaultValue),
                     QLatin1String(f.PDOMapping)},
                    !last);
    }

    const auto head = [](uint32_t object) { return QLatin1Char('[') + Hex4(object) + QLatin1Char(']'); };
    // G1, G3: PDO communication parameters.
    const auto communication = [&](const std::vector<TPDO> &pdos, uint32_t base, const char *name) {
        // Four sections per PDO: the object and its sub-indexes 0 to 3. SubNumber is therefore 4,
        // while sub-index 0 holds 3, the highest sub-index.
        for (std::size_t n = 0; n < pdos.size(); ++n) {
            const uint32_t I = base + uint32_t(n);
            Add_Section(lines, head(I), {QStringLiteral("4"), QLatin1String(name) + Dec(int(n) + 1), QStringLiteral("0x09"),
                                         {}, {}, {}, {}});
            Add_Section(lines, Sub_Section(I, 0), {{}, QStringLiteral("Number of Entries"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0005"), QStringLiteral("ro"), QStringLiteral("0x03"),
                                                   QStringLiteral("0")});
            // The signed value is printed as its 32-bit pattern: 385 gives 0x00000181, and a
            // negative number shows its two's complement.
            Add_Section(lines, Sub_Section(I, 1), {{}, QStringLiteral("COB-ID"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0007"), QStringLiteral("rw"),
                                                   QStringLiteral("0x") + Hex8(uint32_t(pdos[n].COB_ID)), QStringLiteral("0")});
            Add_Section(lines, Sub_Section(I, 2), {{}, QStringLiteral("Transmission Type"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0005"), QStringLiteral("rw"), QStringLiteral("0xFE"),
                                                   QStringLiteral("0")});
            Add_Section(lines, Sub_Section(I, 3), {{}, QStringLiteral("Inhibit Time"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0006"), QStringLiteral("rw"), QStringLiteral("0x0"),
                                                   QStringLiteral("0")});
        }
    };
    // G2, G4: PDO mapping parameters.
    const auto mapping = [&](const std::vector<TPDO> &pdos, uint32_t base, uint32_t dataBase, bool numbered,
                             const char *name) {
        for (std::size_t n = 0; n < pdos.size(); ++n) {
            const uint32_t M = base + uint32_t(n);
            const int d = pdos[n].Dimension;
            // SubNumber is one more than the dimension because sub-index 0 counts as well. Only
            // the transmit names carry the PDO number.
            Add_Section(lines, head(M), {Dec(d + 1), QLatin1String(name) + (numbered ? Dec(int(n) + 1) : QString()),
                                         QStringLiteral("0x09"), {}, {}, {}, {}});
            Add_Section(lines, Sub_Section(M, 0), {{}, QStringLiteral("Number of Entries"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0005"), QStringLiteral("ro"),
                                                   QStringLiteral("0x") + Hex2(uint32_t(d)), QStringLiteral("0")});
            // An entry packs object, sub-index and length in bits (08, one byte) into 32 bits:
            // entry 3 of the second transmit PDO is 0x70510308. dataBase must be the base given to
            // the data writer, or the mapping would point at objects the sheet does not describe.
            for (int k = 1; k <= d; ++k)
                Add_Section(lines, Sub_Section(M, uint32_t(k)),
                            {{}, QStringLiteral("Mapping Entry ") + Dec(k), QStringLiteral("0x07"), QStringLiteral("0x0007"),
                             QStringLiteral("ro"),
                             QStringLiteral("0x") + Hex4(dataBase + uint32_t(n)) + Hex2(uint32_t(k)) + QStringLiteral("08"),
                             QStringLiteral("0")});
        }
    };
    // G5, G6: the PDOs' data objects.
    const auto data = [&](const std::vector<TPDO> &pdos, uint32_t base, const char *name, const char *subAccess,
                          const char *entryAccess, const char *const *names) {
        // Writes the objects the mapping entries refer to, with the same numbers: PDO n at base +
        // n and one sub-index per mapped byte.
        for (std::size_t n = 0; n < pdos.size(); ++n) {
            const uint32_t D = base + uint32_t(n);
            const int d = pdos[n].Dimension;
            Add_Section(lines, head(D), {Dec(d + 1), QLatin1String(name) + Dec(int(n) + 1), QStringLiteral("0x08"), {}, {},
                                         {}, {}});
            Add_Section(lines, Sub_Section(D, 0), {{}, QStringLiteral("Number of Entries"), QStringLiteral("0x07"),
                                                   QStringLiteral("0x0005"), QLatin1String(subAccess),
                                                   QStringLiteral("0x") + Hex2(uint32_t(d)), QStringLiteral("0")});
            // The entries are single bytes, matching the length in the mapping, and are marked as
            // mappable with PDOMapping 1. Their names join the PDO's prefix and the entry number.
            for (int k = 1; k <= d; ++k)
                Add_Section(lines, Sub_Section(D, uint32_t(k)),
                            {{}, QLatin1String(names[n]) + Dec(k), QStringLiteral("0x07"), QStringLiteral("0x0005"),
                             QLatin1String(entryAccess), QStringLiteral("0x00"), QStringLiteral("1")});
        }
    };
    // The calls append in this order, which sets the order of the sections: receive parameters,
    // transmit parameters, then the data objects of both.
    communication(Receive_PDOs, 0x1400, "Receive PDO Communication Parameter ");
    mapping(Receive_PDOs, 0x1600, 0x7000, false, "Receive PDO Mapping Parameter");
    communication(Transmit_PDOs, 0x1800, "Transmit PDO Communication Parameter ");
    mapping(Transmit_PDOs, 0x1A00, 0x7050, true, "Transmit PDO Mapping Parameter ");
    data(Receive_PDOs, 0x7000, "RPDO", "ro", "rww", RPDO_Names);
    data(Transmit_PDOs, 0x7050, "TPDO", "rw", "rwr", TPDO_Names);

    // G7: the objects served as SDO server.
    for (const SDO_Index &index : SDO_Indexes) {
        const std::vector<SDO_Sub_Type> &subs = index.Sub_Indexs;
        // When the table names no sub-index 0, one is made up to tell the largest sub-index.
        // Sub-indexes 1, 2 and 5 give SubNumber 4 and a sub-index 0 with the default 0x05. When
        // the table has its own sub-index 0, that one is written like any other variable and
        // nothing is added.
        const bool makeSub0 = subs.front().Sub != 0;
        lines << head(index.Index) << QStringLiteral("SubNumber=") + Dec(int(subs.size()) + (makeSub0 ? 1 : 0))
              << QStringLiteral("ParameterName=App Vars") << QStringLiteral("ObjectType=0x9") << QString();
        if (makeSub0)
            lines << Sub_Section(index.Index, 0) << QStringLiteral("ParameterName=Largest Sub-Index supported")
                  << QStringLiteral("ObjectType=0x7") << QStringLiteral("DataType=0x0005")
                  << QStringLiteral("AccessType=ro") << QStringLiteral("DefaultValue=0x") + Hex2(subs.back().Sub)
                  << QStringLiteral("PDOMapping=0") << QString();
        for (const SDO_Sub_Type &s : subs) {
            lines << Sub_Section(index.Index, s.Sub) << QStringLiteral("ParameterName=Application Variable")
                  << QStringLiteral("ObjectType=0x7");
            // Data type and limits follow the size, with the same split as Size_Class: whatever is
            // neither 1 nor 2 is written as a 32-bit value.
            switch (s.Quantity) {
            case 1:
                lines << QStringLiteral("DataType=0x0005") << QStringLiteral("LowLimit=0x00")
                      << QStringLiteral("HighLimit=0xFF") << QStringLiteral("DefaultValue=0x00");
                break;
            case 2:
                lines << QStringLiteral("DataType=0x0006") << QStringLiteral("LowLimit=0x0000")
                      << QStringLiteral("HighLimit=0xFFFF") << QStringLiteral("DefaultValue=0x0000");
                break;
            default:
                lines << QStringLiteral("DataType=0x0007") << QStringLiteral("LowLimit=0x00000000")
                      << QStringLiteral("HighLimit=0xFFFFFFFF") << QStringLiteral("DefaultValue=0x00000000");
                break;
            }
            lines << (s.Readonly ? QStringLiteral("AccessType=ro") : QStringLiteral("AccessType=rw"))
                  << QStringLiteral("PDOMapping=0") << QString();
        }
    }
    lines << QString();
    return lines;
}

// One complete run: load both tables, sort, make the lines, write. The order matters, since the
// sort needs all rows and the lines need the sort. An error raised while loading leaves through
// here before the write starts.
void Write_EDS_File(const QString &pdoFile, const QString &sdoFile, const QString &fileName)
{
    TEDSExport run;
    run.Load_PDO_Table(pdoFile);
    run.Load_SDO_Server_Table(sdoFile);
    run.Sort_SDO_SubIndexes();
    // The clock is read once, so a sheet carries a single moment.
    const QStringList lines = run.EDS_Lines(Clock().Now());
    exportfile::Write_Whole_File(fileName, exportfile::Ansi_CRLF_Bytes(lines));
}

} // namespace eds

// Entry for callers that only know the target: the two table paths come from the program's
// globals, and the work is done by the function of the same name in eds.
void Write_EDS_File(const QString &fileName)
{
    eds::Write_EDS_File(PDO_CANopen_File, SDO_Server_CANopen_File, fileName);
}
