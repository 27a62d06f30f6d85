/*
 * Holds the rules of the BACnet read and write tables as plain functions that keep no state
 * between calls. A converter type becomes an edition record, that record and ParGen.xml give the
 * sizes, and Shapes turns edition and sizes into the columns of two grids. Check later walks the
 * entered rows with the same edition and sizes and returns the first refusal it meets. The pick
 * lists and the column order serve both the grids and the checks, so a change to either must fit
 * both. Read_Sizes has to come before Check, because the sizes bound the positions and the object
 * count.
 */
#include "tables/points/bacnet_objects_table.h"

#include "app/converter_types.h"
#include "app/texts/lang_table.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace bacnet_tables {

namespace {

// Rows are filled by position, and four bools stand side by side, so a new field must go into
// every row at the same place. In and Out apply when ParGen.xml gives no size; an empty element
// name keeps them fixed.
struct TEdition_Row
{
    int Type;
    const char *File;
    const char *Version;
    bool Swap;
    bool Editable, Rules, Octet;
    int In, Out;
    const char *Element_IN, *Element_OUT;
};

// The editions with the other object dialog.
const TEdition_Row Editions[] = {
    {converter::Modbus_RTU_Slave, "ModbusS_BACnet_SetAccess.xml", "1.301", false, false, false, false, 1439, 1439, "", ""},
    {converter::Modbus_TCP_Slave, "ModbusTCPS_BACnet_SetAccess.xml", "1.104", false, true, true, true, 1439, 1439, "", ""},
    {converter::PROFIBUS_Slave, "PROFIBUSs_BACnet_SetAccess.xml", "1.203", true, false, false, false, 244, 244, "PROFIBUS_SLAVE_NB_IN",
     "PROFIBUS_SLAVE_NB_OUT"},
    {converter::CAN, "CAN_BACnet_SetAccess.xml", "1.201", false, false, false, false, 1439, 1439, "", ""},
    {converter::CANopen, "CANopen_BACnet_SetAccess.xml", "1.002", false, false, false, false, 1439, 1439, "", ""},
    {converter::PROFINET, "PROFINET_BACnet_SetAccess.xml", "1.304", true, false, false, false, 1439, 1439, "", ""},
    {converter::DeviceNet_Master, "DeviceNetM_BACnet_SetAccess.xml", "1.000", false, false, false, false, 1439, 1439, "", ""},
    {converter::DeviceNet_Slave, "DeviceNetS_BACnet_SetAccess.xml", "1.001", false, false, false, false, 455, 455, "DNETS_NB_IN",
     "DNETS_NB_OUT"},
    {converter::EtherNetIP, "EtherNetIP_BACnet_SetAccess.xml", "1.004", false, false, false, false, 496, 500, "EtherNetIP_NB_IN",
     "EtherNetIP_NB_OUT"},
    {converter::NMEA2000, "NMEA_BACnet_SetAccess.xml", "1.000", false, false, false, false, 1439, 1439, "", ""},
    {converter::Ethernet, "Ethernet_BACnet_SetAccess.xml", "1.000", false, false, false, false, 1439, 1439, "", ""},
    {converter::J1939, "J1939_BACnet_SetAccess.xml", "1.000", false, false, false, false, 1439, 1439, "", ""},
    {converter::KNX, "KNX_BACnet_SetAccess.xml", "1.012", true, true, false, false, 1439, 1439, "", ""},
    {converter::KNX_OEM, "KNX_BACnet_SetAccess.xml", "1.012", false, true, false, false, 1439, 1439, "", ""},
    {converter::SNMP_Agent, "SNMP_BACnet_SetAccess.xml", "1.303", false, false, false, false, 1024, 1024, "", ""},
    {converter::DMX, "SNMP_BACnet_SetAccess.xml", "1.004", true, true, true, false, 512, 512, "DMX_Num_Channels",
     "DMX_Num_Channels"},
    {converter::SNMP_Manager, "SNMP_BACnet_SetAccess.xml", "1.207", true, true, true, true, 1440, 1440, "", ""},
};

// The row checks compare a type with these texts exactly, letter case included, to choose between
// the one-byte, bit-counted and byte-counted ways of finding an object's last byte.
const QString Binary_Input = QStringLiteral("Binary Input");
const QString Binary_Value = QStringLiteral("Binary Value");
const QString Binary_Out = QStringLiteral("Binary Out");
const QString Bit_String = QStringLiteral("Bit String Value");

// Min and Max are both allowed values. The two numbers after them are the refusal texts, and they
// also switch the rule on or off for each dialog.
struct TLength_Rule
{
    const char *Type;
    int Min, Max;
    int Text_Master, Text_Other;   // -1: no rule in that dialog
};

// A type that is not listed, such as Integer Value or Octet String, has no range of its own in the
// read table. It still has to end inside the exchange memory and have a Length that fits one byte.
const TLength_Rule Read_Rules[] = {
    {"Analog Input", 1, 4, 1028, 467},
    {"Positive Integer Value", 1, 4, 1029, 468},
    {"Large Analog Value", 1, 8, 1030, 469},
    {"Analog Value", 1, 4, 1031, 931},
    {"Multi State Input", 1, 4, 1032, 932},
    {"Multi State Value", 1, 4, 1033, 933},
    {"Life Safety Point", 1, 2, 1034, 934},
    {"Life Safety Zone", 1, 2, 1035, 935},
    {"Access Door", 1, 1, 1036, 936},
    {"Accumulator", 1, 4, 1037, 937},
    {"Bit String Value", 1, 120, -1, 2340},
};

// The master column is -1 throughout because the master write check takes its lengths from
// CheckLengthData and does not consult this table.
const TLength_Rule Write_Rules[] = {
    {"Analog Out", 1, 4, -1, 1288},
    {"Analog Value", 1, 4, -1, 1289},
    {"Positive Integer Value", 1, 4, -1, 1290},
    {"Large Analog Value", 1, 8, -1, 1291},
    {"Integer Value", 1, 4, -1, 1292},
    {"Multi State Output", 1, 4, -1, 1293},
    {"Multi State Value", 1, 4, -1, 1294},
    {"Access Door", 1, 1, -1, 1295},
    {"Bit String Value", 1, 120, -1, 2341},
};

// Null means either that the type is not listed or that its rule is off in this dialog: Bit String
// Value in the read rules gives null for a master edition and the 1 to 120 rule otherwise. The
// pointer leads into a static array, so it stays valid.
template <size_t N>
const TLength_Rule *Rule_Of(const TLength_Rule (&rules)[N], const QString &type, bool master)
{
    for (const TLength_Rule &rule : rules)
        if (type == QLatin1String(rule.Type))
            return (master ? rule.Text_Master : rule.Text_Other) >= 0 ? &rule : nullptr;
    return nullptr;
}

TColumn_Shape Column(int title, int width, TEditorType editor, const char *attr, std::optional<QString> def = {})
{
    return {title, {}, width, editor, {}, QLatin1String(attr), std::move(def)};
}

} // namespace

// The master branch leaves the sizes at 1439 and the element names empty, so Read_Sizes finds
// nothing to replace them with. Inside it, a type other than Modbus_RTU_Master gets the TCP file
// and version.
TObject_Edition Edition_Of(int type)
{
    TObject_Edition e;
    e.Type = type;
    if (Is_Modbus_Master_Edition(type)) {
        e.Master = true;
        e.File_Name = type == converter::Modbus_RTU_Master ? QStringLiteral("ModbusM_BACnet_SetAccess.xml")
                                                           : QStringLiteral("ModbusTCPM_BACnet_SetAccess.xml");
        e.Comment = type == converter::Modbus_RTU_Master ? QStringLiteral("SW_VERSION = 1.805")
                                                         : QStringLiteral("SW_VERSION = 1.701");
        // The Length of a write object follows its type; the user may still type it.
        e.Write_Length_Editable = true;
        return e;
    }
    return Other_Edition_Of(type);
}

// The type is not tested for being a master edition here, so a caller can ask for the other
// dialog's tables directly. A type without a row also keeps an empty File_Name.
TObject_Edition Other_Edition_Of(int type)
{
    TObject_Edition e;
    e.Type = type;
    e.Comment = QStringLiteral("SW_VERSION = 1.301");
    // The loop runs to the end without a break. Each type has one row today; with two, the later
    // one would win.
    for (const TEdition_Row &row : Editions) {
        if (row.Type != type)
            continue;
        e.File_Name = QLatin1String(row.File);
        e.Comment = QStringLiteral("SW_VERSION = ") + QLatin1String(row.Version);
        e.Swap_Shown = row.Swap;
        e.Write_Length_Editable = row.Editable;
        e.Write_Length_Rules = row.Rules;
        e.Write_Octet_Rule = row.Octet;
        e.NByte_IN = row.In;
        e.NByte_OUT = row.Out;
        e.Element_IN = QLatin1String(row.Element_IN);
        e.Element_OUT = QLatin1String(row.Element_OUT);
    }
    return e;
}

// This list is both what the grid offers and what Check accepts, so a type removed here makes
// existing rows that use it fail. CharacterString Value is added for KNX but not for KNX_OEM.
QStringList Read_Types(const TObject_Edition &e)
{
    QStringList items = {QStringLiteral("Analog Input"),      QStringLiteral("Analog Value"),
                         QStringLiteral("Binary Input"),      QStringLiteral("Binary Value"),
                         QStringLiteral("Positive Integer Value"), QStringLiteral("Large Analog Value"),
                         QStringLiteral("Integer Value"),     QStringLiteral("Multi State Input"),
                         QStringLiteral("Multi State Value"), QStringLiteral("Life Safety Point"),
                         QStringLiteral("Life Safety Zone"),  QStringLiteral("Access Door"),
                         QStringLiteral("Accumulator"),       QStringLiteral("Octet String")};
    if (!e.Master && e.Type == converter::KNX)
        items << QStringLiteral("CharacterString Value");
    items << Bit_String;
    return items;
}

// Differs from the read list in its output types: Analog Out, Binary Out and Multi State Output
// replace the inputs, and the life safety types and Accumulator are absent. Check uses it for the
// write table in the same way.
QStringList Write_Types(const TObject_Edition &e)
{
    QStringList items = {QStringLiteral("Analog Out"),        QStringLiteral("Analog Value"),
                         QStringLiteral("Binary Out"),        QStringLiteral("Binary Value"),
                         QStringLiteral("Positive Integer Value"), QStringLiteral("Large Analog Value"),
                         QStringLiteral("Integer Value"),     QStringLiteral("Multi State Output"),
                         QStringLiteral("Multi State Value"), QStringLiteral("Access Door"),
                         QStringLiteral("Octet String")};
    if (!e.Master && e.Type == converter::KNX)
        items << QStringLiteral("CharacterString Value");
    items << Bit_String;
    return items;
}

// The order of the push_back calls fixes the cell numbers the checks use: Data Type 1, Eng. Unit
// 2, Position 3, Bit 4, Length 5. After that the shapes part: Mnemonic is column 6 in a master
// edition and 7 elsewhere, behind Swap.
std::vector<TTable_Shape> Shapes(const TObject_Edition &e, int nIn, int nOut)
{
    std::vector<TTable_Shape> shapes;
    for (int t = 0; t < 2; ++t) {
        const bool write = t == 1;
        TTable_Shape s;
        s.Grid_Name = write ? QStringLiteral("ACG_BACnet_in_Write") : QStringLiteral("ACG_BACnet_in_Read");
        s.Sheet_Name = write ? QStringLiteral("TS_BACnet_in_Write") : QStringLiteral("TS_BACnet_in_Read");
        s.Section = write ? QStringLiteral("BACnet_in_Write") : QStringLiteral("BACnet_in_Read");
        s.Key_Col = 1;
        // Header texts: the read table's, or the write table's (7 further on).
        const int base = e.Master ? (write ? 366 : 359) : (write ? 457 : 450);
        // Column titles count up from this number: the Length title of the master write table is
        // 366 + 5 = 371, that of the other read table 450 + 5 = 455.
        s.N_Title = base;
        s.Sheet_Title = e.Master ? (write ? 358 : 357) : (write ? 449 : 448);
        auto combo = [](TColumn_Shape c, QStringList items) {
            c.Items = std::move(items);
            return c;
        };
        s.Columns.push_back(combo(Column(base + 1, 150, edComboList, "Data_Type"), write ? Write_Types(e) : Read_Types(e)));
        s.Columns.push_back(Column(base + 2, 100, edNormal, "Eng_Unit"));
        s.Columns.push_back(combo(Column(base + 3, 64, edComboList, "Position"), Number_Items(write ? nOut : nIn)));
        s.Columns.push_back(combo(Column(base + 4, 64, edComboList, "Bit"), Number_Items(8)));
        s.Columns.push_back(Column(base + 5, 64, edNormal, "Length"));
        if (!e.Master) {
            // Swap takes a fixed title in place of a text number, so Mnemonic stays at base + 6 in
            // both shapes. The column is made even when Swap_Shown is false, which keeps the cell
            // numbers equal among the non-master editions.
            TColumn_Shape swap = Column(-1, 40, edDataCheckBox, "Swap", QStringLiteral("N"));
            swap.Fixed_Title = QStringLiteral("Swap");
            s.Columns.push_back(swap);
        }
        s.Columns.push_back(Column(base + 6, 250, edNormal, "Mnemonic"));
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// A positive result is the exact Length required, while -1 and 0 are markers and must not be used
// as lengths. Spaces around the type and its letter case do not matter. Bit String Value yields 0,
// so the master write check handles it separately.
int CheckLengthData(const QString &type)
{
    const QString t = type.trimmed().toUpper();
    static const char *const fours[] = {"ANALOG OUT", "ANALOG VALUE", "POSITIVE INTEGER VALUE", "INTEGER VALUE",
                                        "MULTI STATE OUTPUT", "MULTI STATE VALUE"};
    for (const char *f : fours)
        if (t == QLatin1String(f))
            return 4;
    if (t == QLatin1String("LARGE ANALOG VALUE"))
        return 8;
    if (t == QLatin1String("BINARY OUT") || t == QLatin1String("BINARY VALUE") || t == QLatin1String("ACCESS DOOR"))
        return 1;
    if (t == QLatin1String("OCTET STRING"))
        return -1;
    return 0;
}

// For a type with a fixed length the preset has to equal what CheckLengthData returns, or a master
// row would be refused straight after the pick. Octet String has no fixed length and gets 1, the
// low end of its 1 to 50.
std::optional<QString> Length_Preset(const TObject_Edition &e, const QString &pick)
{
    const QString t = pick.toUpper();
    static const char *const fours[] = {"ANALOG OUT", "ANALOG VALUE", "POSITIVE INTEGER VALUE", "INTEGER VALUE",
                                        "MULTI STATE OUTPUT", "MULTI STATE VALUE"};
    for (const char *f : fours)
        if (t == QLatin1String(f))
            return QStringLiteral("4");
    if (t == QLatin1String("LARGE ANALOG VALUE"))
        return QStringLiteral("8");
    if (t == QLatin1String("BINARY OUT") || t == QLatin1String("BINARY VALUE") || t == QLatin1String("ACCESS DOOR")
        || t == QLatin1String("OCTET STRING"))
        return QStringLiteral("1");
    // In a master edition these picks fall through to no preset, so the Length already in the row
    // stays.
    if (!e.Master && (t == QLatin1String("CHARACTERSTRING VALUE") || t == QLatin1String("BIT STRING VALUE")))
        return QStringLiteral("1");
    return std::nullopt;
}

// Starts from the edition's own sizes, so each early return hands back a complete result: those
// sizes, 2000-row mode and DMX_Direction 1.
TObject_Sizes Read_Sizes(const TObject_Edition &e, const QString &parGenPath)
{
    TObject_Sizes sizes;
    sizes.NByte_IN = e.NByte_IN;
    sizes.NByte_OUT = e.NByte_OUT;
    if (parGenPath.isEmpty() || !QFileInfo::exists(parGenPath))
        return sizes;
    TXmlDocument doc;
    try {
        doc.LoadFromFile(parGenPath);
    } catch (const Exception &) {
        return sizes;   // an unreadable ParGen.xml counts as none
    }
    const TXmlNode root = doc.Root();
    // An empty name counts as a missing element. That is how editions with fixed sizes, whose
    // element names are empty, pass through the same code.
    auto element = [&root](const QString &name) -> std::optional<QString> {
        if (!root || name.isEmpty())
            return std::nullopt;
        const TXmlNode node = root.FindChild(name);
        if (!node)
            return std::nullopt;
        return node.Text();
    };
    auto number = [&](const QString &name, int def) {
        const std::optional<QString> text = element(name);
        return text ? Cell_Int(*text, def) : def;
    };
    // A PROFIBUS slave reads PROFIBUS_SLAVE_NB_IN and falls back to 244; a Modbus RTU slave names
    // no element and keeps 1439.
    sizes.NByte_IN = number(e.Element_IN, e.NByte_IN);
    sizes.NByte_OUT = number(e.Element_OUT, e.NByte_OUT);
    // A missing element is an empty optional, which never equals a string, so the flag is then
    // false.
    sizes.Desc_Lenght = element(QStringLiteral("BACnet_Desc_Chars_Limit")) == QStringLiteral("1");
    sizes.DMX_Direction = number(QStringLiteral("DMX_DMX"), 1);
    return sizes;
}

namespace {

// These numbers must follow the column order built in Shapes. Only columns that sit at the same
// place in both shapes are listed.
struct TColumns
{
    int Type = 1, Unit = 2, Position = 3, Bit = 4, Length = 5;
};

// The configuration image keeps every object's Length as one byte read as a
// whole number, binary objects included: a row whose Length is anything else
// would pass here and stop Update Device later, so it is refused here.
bool Length_Fits_Image(const QString &text)
{
    int64_t length = 0;
    // An empty cell does not parse as a number and is refused. 0 and 255 pass, 256 does not.
    return TryStrToInt64(text, length) && length >= 0 && length <= 255;
}

TRefusal Length_Refusal(int prefix, int r, bool write)
{
    return Lang_Text(prefix) + QString::number(r)
           + (write ? QStringLiteral("!! [BACnet in Write] Length must be a whole number between 0 and 255")
                    : QStringLiteral("!! [BACnet in Read] Length must be a whole number between 0 and 255"));
}

// Tests run in the order unit, position, bit or length, end of memory, length byte. The first
// failure decides the message, so moving a test changes what the user is told about a row with
// several errors.
TRefusal Check_Read_Row(const TObject_Edition &e, const TObject_Sizes &s, const TTable_Row &row, int r)
{
    auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
    const int prefix = e.Master ? 373 : 464;
    auto refuse = [&](int text, std::optional<int> bound = std::nullopt) -> TRefusal {
        return Row_Message(prefix, r, text, bound);
    };
    const TColumns c;
    // The fallback -1 lies outside the range, so an empty or unreadable unit gets the same refusal
    // as one out of range. Position uses the same device.
    const int unit = Cell_Int(cell(c.Unit), -1);
    if (unit < 0 || unit > 65535)
        return refuse(e.Master ? 374 : 465);
    const int position = Cell_Int(cell(c.Position), -1);
    // top is a byte count, so the highest position is one less: with 1439 bytes, 0 to 1438. Master
    // editions use the constant and ignore the sizes passed in.
    const int top = e.Master ? 1439 : s.NByte_IN;
    if (position < 0 || position > top - 1)
        return refuse(e.Master ? 375 : 466, top - 1);
    const QString type = cell(c.Type);
    // Held in 64 bits because a type without a rule can still carry a huge Length here, and adding
    // it to the position could overflow an int.
    int64_t last = position;
    // A binary object takes a single byte, so last stays at its position, and the bit within that
    // byte must be given.
    if (type == Binary_Input || type == Binary_Value) {
        if (cell(c.Bit).isEmpty())
            return refuse(e.Master ? 376 : 470);
    } else {
        const int length = Cell_Int(cell(c.Length), 0);
        if (const TLength_Rule *rule = Rule_Of(Read_Rules, type, e.Master))
            if (length < rule->Min || length > rule->Max)
                return refuse(e.Master ? rule->Text_Master : rule->Text_Other);
        // Here a bit string's Length counts bits and is rounded up to whole bytes: 12 bits give
        // (12 + 7) / 8 = 2 bytes, so from position 100 the last byte is 101.
        const int64_t bytes = !e.Master && type == Bit_String ? (int64_t(length) + 7) / 8 : length;
        last = position + bytes - 1;
    }
    // last is an index and must stay below the count. With 1439 bytes, a 4-byte object at 1435
    // ends at 1438 and passes; at 1436 it ends at 1439 and is refused.
    if (last >= top)
        return refuse(e.Master ? 377 : 471);
    // Needed even after the range rules: an unreadable Length counted as 0 above, and a negative
    // one only moved last backwards, so neither was stopped for a type without a rule.
    if (!Length_Fits_Image(cell(c.Length)))
        return Length_Refusal(prefix, r, false);
    return std::nullopt;
}

// Follows the order of the read check, but lengths are judged in two ways: a master edition wants
// the exact value from CheckLengthData, the others apply ranges only where their edition flags ask
// for them.
TRefusal Check_Write_Row(const TObject_Edition &e, const TObject_Sizes &s, const TTable_Row &row, int r)
{
    auto cell = [&row](int c) { return c < row.size() ? row[c] : QString(); };
    const int prefix = e.Master ? 373 : 464;
    auto refuse = [&](int text, std::optional<int> bound = std::nullopt) -> TRefusal {
        return Row_Message(prefix, r, text, bound);
    };
    const TColumns c;
    const int unit = Cell_Int(cell(c.Unit), -1);
    if (unit < 0 || unit > 65535)
        return refuse(e.Master ? 378 : 472);
    const int position = Cell_Int(cell(c.Position), -1);
    const int top = e.Master ? 1439 : s.NByte_OUT;
    if (position < 0 || position > top - 1)
        return refuse(e.Master ? 379 : 473, top - 1);
    const QString type = cell(c.Type);
    const bool binary = type == Binary_Out || type == Binary_Value;
    bool bitString = false;

    // This block covers binary types too, so a master Binary Out needs Length 1 before its Bit is
    // looked at.
    if (e.Master) {
        // The fallback is -1 and not 0, because 0 is the accepted Length for a type without a
        // fixed one, and an unreadable cell must not pass as that.
        const int length = Cell_Int(cell(c.Length), -1);
        const int fixed = CheckLengthData(type);
        if (fixed > 0) {
            if (length != fixed)
                return refuse(1931, fixed);
        } else if (fixed < 0) {
            if (type.trimmed() == QLatin1String("Octet String") && (length < 1 || length > 50))
                return refuse(1932);
        } else if (type.trimmed().toUpper() == QLatin1String("BIT STRING VALUE")) {
            // The pick list offers Bit String Value; its Length counts bits.
            if (length < 1 || length > 120)
                return refuse(2341);
            bitString = true;
        } else if (length != 0) {
            // Only a type outside the write list gets this far. With Length 0 it goes on, and
            // Check then refuses it for its Data Type.
            return refuse(1931, 0);
        }
    }
    int64_t last = position;
    if (binary) {
        if (cell(c.Bit).isEmpty())
            return refuse(e.Master ? 380 : 474);
    } else {
        const int length = Cell_Int(cell(c.Length), 0);
        if (!e.Master) {
            // This flag switches on two things together: the ranges of Write_Rules and the
            // counting of a bit string's Length in bits.
            if (e.Write_Length_Rules) {
                if (const TLength_Rule *rule = Rule_Of(Write_Rules, type, false))
                    if (length < rule->Min || length > rule->Max)
                        return refuse(rule->Text_Other);
                bitString = type == Bit_String;
            }
            if (e.Write_Octet_Rule && type == QLatin1String("Octet String") && (length < 1 || length > 50))
                return refuse(1943);
        }
        // The longest bit string, 120 bits, takes (120 + 7) / 8 = 15 bytes, and 9 bits take 2.
        const int64_t bytes = bitString ? (int64_t(length) + 7) / 8 : length;
        last = position + bytes - 1;
    }
    if (last >= top)
        return refuse(e.Master ? 381 : 475);
    if (!Length_Fits_Image(cell(c.Length)))
        return Length_Refusal(prefix, r, true);
    return std::nullopt;
}

} // namespace

// Reads all rows of the read table before the write table, and counts the objects only once every
// row has passed. Row numbers in messages start at 1 in each table. A missing table is skipped,
// and tables after the second are ignored.
TRefusal Check(const TObject_Edition &e, const TObject_Sizes &s, const std::vector<TTable_Rows> &tables)
{
    size_t objects = 0;
    for (int t = 0; t < 2 && t < int(tables.size()); ++t) {
        const TTable_Rows &rows = tables[size_t(t)];
        objects += rows.size();
        for (size_t i = 0; i < rows.size(); ++i) {
            TRefusal refusal = t == 0 ? Check_Read_Row(e, s, rows[i], int(i) + 1)
                                      : Check_Write_Row(e, s, rows[i], int(i) + 1);
            if (refusal)
                return refusal;
            const QString tableName = t == 1 ? QStringLiteral("!! [BACnet in Write] ") : QStringLiteral("!! [BACnet in Read] ");
            // The image and the exports know the listed object types only
            // (in any letter case, as the image reads them).
            const QString type = rows[i].size() > 1 ? rows[i][1] : QString();
            if (!(t == 1 ? Write_Types(e) : Read_Types(e)).contains(type, Qt::CaseInsensitive))
                return Lang_Text(e.Master ? 373 : 464) + QString::number(i + 1) + tableName
                       + QStringLiteral("Data Type must be one of its list");
            // A Start Bit of any object, when it is a number, is one of the
            // pick list's 0..7 (the image takes it also for other types).
            int64_t bit = 0;
            if (rows[i].size() > 4 && TryStrToInt64(rows[i][4], bit) && (bit < 0 || bit > 7))
                return Lang_Text(e.Master ? 373 : 464) + QString::number(i + 1) + tableName
                       + QStringLiteral("Bit must be between 0 and 7");
            // The object's name goes into the exported object lists, whose
            // columns a separator, a double quote or a line break would shift.
            const QString mnemonic = rows[i].isEmpty() ? QString() : rows[i].last();
            if (mnemonic.contains(u';') || mnemonic.contains(u'"') || mnemonic.contains(u'\r')
                || mnemonic.contains(u'\n'))
                return Lang_Text(e.Master ? 373 : 464) + QString::number(i + 1) + tableName
                       + QStringLiteral("Mnemonic cannot hold \";\", a double quote or a line break");
        }
    }
    // The limit holds for both tables together: 1200 read and 801 write objects make 2001 and are
    // refused at 2000.
    const int limit = Data_Rows(s.Desc_Lenght);
    if (objects > size_t(limit))
        return Lang_Text(1154) + QString::number(limit);
    return std::nullopt;
}

} // namespace bacnet_tables
