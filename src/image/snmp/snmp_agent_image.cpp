/*
 * Builds the configuration image of the SNMP agent edition in the build's Bank1_Buf.
 * Create_Bin_SNMP_Agent resets the records, fills them from the ParGen and trap files, then writes
 * the BACnet object section, the parameter block and the two trap tables one behind the other.
 * Each trap table collects its enabled XML rows in memory and lays them out as fixed 48-byte
 * records. Loading has to finish before writing starts, because the parameter block comes ahead of
 * the tables yet carries their row counts. Upper_Is and SNMP_Row_Address also serve the manager
 * image.
 */
#include "image/snmp/snmp_agent_image.h"

#include "app/project/build_error.h"
#include "app/validators/address_checks.h"
#include "app/validators/keyword_readers.h"
#include "image/build/field_range.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/sections/par_records.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>

namespace image {

namespace {

// Device addresses, not buffer positions: 0x57800 + 0x11000 = 0x68800, and the read table's 256 *
// 48 = 0x3000 bytes bring the write table to 0x6B800. Being constants, they do not follow a change
// of the row size, the row count or an earlier section.
constexpr uint32_t Read_Trap_Address = 0x68800;
constexpr uint32_t Write_Trap_Address = 0x6B800;
constexpr int SNMP_Texts = 16; // width of the community and description fields

// A guarded integer attribute: `missing` when absent, `bad` when no integer.
int Attr_Or(const TXmlNode &row, const char *name, int missing, int bad)
{
    const QString attr = QLatin1String(name);
    return row.HasAttribute(attr) ? StrToIntDef(row.Attribute(attr), bad) : missing;
}

// Turns one XML row into its in-memory form. For a write row the three trigger bits, Time and
// IP_Address stay zero even when the XML carries those attributes.
TSNMP_Trap_Row Read_Trap_Row(const TXmlNode &row, bool readRow, const TFieldPlace &place)
{
    TSNMP_Trap_Row r;
    r.Community_Name = row.AttributeDef(QStringLiteral("Community_Name"), QString());
    if (Upper_Is(row, "Type", "INT"))
        r.Flags |= 0x08;
    if (readRow) {
        if (Upper_Is(row, "On_Change", "Y"))
            r.Flags |= 0x01;
        if (Upper_Is(row, "On_Command", "Y"))
            r.Flags |= 0x02;
        if (Upper_Is(row, "On_Timer", "Y"))
            r.Flags |= 0x04;
        r.Time = Fit_U32(Attr_Or(row, "Time", 0, 0), place, QStringLiteral("Time"));
    }
    r.Position = Fit_U16(Attr_Or(row, "Position", 0, 0), place, QStringLiteral("Position"));
    r.Bit = Fit_U16(Attr_Or(row, "Bit", 0, 0), place, QStringLiteral("Bit"));
    // Held in 64 bits so that the multiplication below cannot overflow before the range check:
    // 300000000 * 8 is already beyond an int. A string row of 20 becomes 160 bits. A value that is
    // no integer counts as 1, so a string row then gets 8 bits.
    int64_t numBits = Attr_Or(row, "NumBits", 0, 1);
    // A string row counts its size in bytes; the image holds bits.
    if (!(r.Flags & 0x08))
        numBits *= 8;
    r.NumBits = Fit_U16(numBits, place, QStringLiteral("NumBits"));
    r.Description = row.AttributeDef(QStringLiteral("Description"), QString());
    if (readRow)
        r.IP_Address = SNMP_Row_Address(row);
    if (row.HasAttribute(QStringLiteral("Conversion")))
        r.Conversion = SNMP_Trap_Conversion_Code(row.Attribute(QStringLiteral("Conversion")));
    return r;
}

void Put_Row_Text(std::span<uint8_t> area, std::size_t offset, const QString &text)
{
    // The table dialog keeps these texts to 15 characters, so the device
    // always finds a terminating zero; a longer hand-edited text is cut there.
    Put_Text(area, offset, SNMP_Texts, SNMP_Texts - 1, text);
}

} // namespace

uint32_t SNMP_Row_Address(const TXmlNode &row)
{
    uint8_t b[4] = {0, 0, 0, 0};
    IP_To_Bytes(row.AttributeDef(QStringLiteral("IP_Address"), QString()), b[0], b[1], b[2], b[3]);
    return IPv4_Value(b[0], b[1], b[2], b[3]);
}

bool Upper_Is(const TXmlNode &row, const char *name, const char *upperKeyword)
{
    const QString attr = QLatin1String(name);
    // The value is not trimmed: "y" matches the keyword "Y", " Y" does not. A keyword passed with
    // lower-case letters could not match, since only the attribute is upper-cased.
    return row.HasAttribute(attr) && AsciiUpperCase(row.Attribute(attr)) == QLatin1String(upperKeyword);
}

uint8_t SNMP_Trap_Conversion_Code(const QString &text)
{
    static const char *const codes[] = {"FLOAT", "FLOAT * 10", "FLOAT * 100", "FLOAT / 10", "FLOAT / 100"};
    const QString t = AsciiUpperCase(Trim(text));
    // The code is the list position plus one, so "FLOAT / 10" at index 3 yields 4. Reordering the
    // list would change the codes stored in the image.
    for (int i = 0; i < 5; ++i)
        if (t == QLatin1String(codes[i]))
            return static_cast<uint8_t>(i + 1);
    return 0;
}

// Appends behind the rows already held and does not reset the count, so Clear has to run before a
// new build loads its lists.
int TSNMPTrapTable::Load(const TXmlNode &list, bool readRows, const QString &fileName, const QString &listName)
{
    if (list.IsNull())
        return FCount;
    const int rows = list.ChildCount();
    for (int i = 0; i < rows; ++i) {
        const TXmlNode row = list.Child(i);
        // Only rows switched on count; a row without the switch is off.
        if (!Upper_Is(row, "Enable", "Y"))
            continue;
        // Tested before storing: 256 enabled rows fit, the 257th throws. Disabled rows were
        // skipped above and use no slot.
        if (FCount >= Trap_Table_Rows)
            throw EImageBuildError(
                QStringLiteral("%1: the list %2 holds more enabled rows than the configuration image can carry (%3).")
                    .arg(QFileInfo(fileName).fileName(), listName)
                    .arg(Trap_Table_Rows));
        // The place counts all children from 1, disabled ones included, while the slot counts
        // enabled rows only. An enabled third child behind two disabled ones is reported as row 3
        // but stored in slot 0.
        FRows[FCount++] = Read_Trap_Row(row, readRows, TFieldPlace{fileName, listName, i + 1});
    }
    return FCount;
}

std::size_t TSNMPTrapTable::Write(TBankBuffer &bank, std::size_t position) const
{
    // The section has its full 12288 bytes whatever the count, with unused rows left zero. The
    // write table's fixed address relies on this, as it starts right behind the read table.
    std::vector<uint8_t> section(std::size_t(Trap_Table_Rows) * Trap_Row_Size, 0);
    for (int i = 0; i < FCount; ++i) {
        const TSNMP_Trap_Row &r = FRows[i];
        const std::size_t o = std::size_t(i) * Trap_Row_Size;
        Put_U16(section, o + 0, r.Position);
        Put_U16(section, o + 2, r.Bit);
        Put_U16(section, o + 4, r.NumBits);
        Put_U8(section, o + 6, r.Conversion);
        Put_U8(section, o + 7, r.Flags);
        Put_U32(section, o + 8, r.Time);
        // Each text takes 16 bytes: 12 + 16 = 28 for the description, 28 + 16 = 44 for the
        // address, whose four bytes complete the 48.
        Put_Row_Text(section, o + 12, r.Community_Name);
        Put_Row_Text(section, o + 28, r.Description);
        Put_U32(section, o + 44, r.IP_Address);
    }
    return bank.Write(position, section);
}

void TSNMPAgentImage::Read_ParGen_SNMP_Agent()
{
    TSNMPParRec &r = SNMP_Par_Rec;
    // Set ahead of the file test, so the block carries these three values even when there is no
    // ParGen file; the other fields then keep their defaults.
    r.Set_U8(snmp::Interface_Code, 0x26);
    r.Set_U16(snmp::Port_Flags, 0);
    r.Set_U32(snmp::Obj_Section_Base, SNMP_Bank1_Base);

    const TParGenFile pg = FBuild.Open_ParGen();
    if (!pg.Exists())
        return;

    const int bacnetType = pg.Int("BACnet_Type", 0);
    FBuild.Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");

    const TOctets ip = pg.Octets("BACnet_IP", {192, 168, 0, 5});
    const TOctets sm = pg.Octets("BACnet_SM", {255, 255, 255, 0});
    const TOctets gat = pg.Gateway("BACnet_GAT", "BACnet_EN_GAT");
    std::copy(ip.begin(), ip.end(), r.Bytes.begin() + snmp::IP);
    std::copy(sm.begin(), sm.end(), r.Bytes.begin() + snmp::SM);
    std::copy(gat.begin(), gat.end(), r.Bytes.begin() + snmp::GAT);

    const QString defaultName = QStringLiteral("devicename1");
    // The type selects which connection fields are filled. With any value other than 0, 1 or 2,
    // none of them is written here and the defaults remain.
    if (bacnetType == 0) {
        r.Set_U16(snmp::BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Name_16(r.Bytes, snmp::Name_Station, pg.Text("BACnet_NAME_STA", defaultName));
        r.Set_U32(snmp::BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
    } else if (bacnetType == 1 || bacnetType == 2) {
        // Type 2 is the MS/TP line on the field port.
        const bool field = bacnetType == 2;
        r.Set_U32(field ? snmp::Field_Baudrate : snmp::Ser_Baudrate, MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0)));
        r.Set_U16(field ? snmp::Field_Parity : snmp::Ser_Parity, static_cast<uint16_t>(MSTP_Parity_Code(pg.U16("BACnet_Ser_Parity", 0))));
        r.Set_U8(snmp::BACnet_Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        r.Set_U32(snmp::BACnet_Ser_Dev_ID, pg.U32("BACnet_Ser_DEV_IDE", 0));
        Put_Name_16(r.Bytes, snmp::Name_Station, pg.Text("BACnet_Ser_NAME_STA", defaultName));
    }

    r.Set_U32(snmp::NB_In, 1024);
    r.Set_U32(snmp::NB_Out, 1024);
    r.Set_U32(snmp::Spare_300, 0);
    r.Set_U32(snmp::Spare_356, 0);

    Put_Text(r.Bytes, snmp::SNMP_Name, 16, 15, pg.Text("SNMP_Name_of_Station", QStringLiteral("SNMPdevice1")));
    Put_Text(r.Bytes, snmp::SNMP_Contact, 16, 16, pg.Text("SNMP_Contact", QString()));
    Put_Text(r.Bytes, snmp::SNMP_Location, 16, 16, pg.Text("SNMP_Location", QString()));

    uint32_t flags = 0;
    if (pg.Flag("SNMP_VERSION1"))
        flags |= 0x1;
    if (pg.Flag("SNMP_VERSION2"))
        flags |= 0x2;
    if (pg.Flag("SNMP_VERSION3")) {
        flags |= 0x4;
        // The dialog keeps the user to 19 characters and each password to 15,
        // so each field ends with a zero; a longer hand-edited text is cut there.
        Put_Text(r.Bytes, snmp::SNMP_User, 20, 19, pg.Text("SNMP_VER3_USER", QString()));
        // Level 1 turns on authentication (0x10), level 2 adds privacy (0x20), so privacy does not
        // occur without authentication. Each of them then gets exactly one mode bit. Versions 2
        // and 3 at level 2, with authentication mode index 1 and a privacy mode index other than
        // 1, give 0x2 + 0x4 + 0x10 + 0x20 + 0x80 + 0x100 = 0x1B6.
        const int level = SNMP_Security_Level_Index(pg.Text("SNMP_VER3_SECURITY_LEVEL", QString()));
        if (level > 0)
            flags |= 0x10;
        if (level > 1)
            flags |= 0x20;
        if (flags & 0x10) {
            Put_Text(r.Bytes, snmp::SNMP_Auth_Password, 16, 15, pg.Text("SNMP_VER3_AUTHORITY", QString()));
            flags |= SNMP_Auth_Mode_Index(pg.Text("SNMP_VER3_AUTHORITY_MODE", QString())) == 1 ? 0x80 : 0x40;
        }
        if (flags & 0x20) {
            Put_Text(r.Bytes, snmp::SNMP_Priv_Password, 16, 15, pg.Text("SNMP_VER3_PRIVACY", QString()));
            flags |= SNMP_Priv_Mode_Index(pg.Text("SNMP_VER3_PRIVACY_MODE", QString())) == 1 ? 0x200 : 0x100;
        }
    }
    r.Set_U32(snmp::SNMP_Flags, flags);
}

void TSNMPAgentImage::Clear_SNMP_Traps()
{
    Read_Trap_Table.Clear();
    Write_Trap_Table.Clear();
}

void TSNMPAgentImage::Load_SNMP_Traps()
{
    TSNMPParRec &r = SNMP_Par_Rec;
    // Zero counts and valid table addresses come first, so a trap file that cannot be opened or
    // has no root still leaves a consistent block describing two empty tables.
    r.Set_U32(snmp::Num_Trap_Read, 0);
    r.Set_U32(snmp::Num_Trap_Write, 0);
    r.Set_U32(snmp::Trap_Read_Address, Read_Trap_Address);
    r.Set_U32(snmp::Trap_Write_Address, Write_Trap_Address);

    const QString &fileName = FBuild.Sources().SNMP_Trap_File;
    const TXmlDocument *doc = FBuild.Files().Open(fileName);
    if (!doc)
        return;
    const TXmlNode root = doc->Root();
    if (root.IsNull())
        return;
    const QString readList = QStringLiteral("SNMP_Trap_Read");
    const QString writeList = QStringLiteral("SNMP_Trap_Write");
    r.Set_U32(snmp::Num_Trap_Read, Read_Trap_Table.Load(root.FindChild(readList), true, fileName, readList));
    r.Set_U32(snmp::Num_Trap_Write, Write_Trap_Table.Load(root.FindChild(writeList), false, fileName, writeList));
}

std::size_t TSNMPAgentImage::Write_SNMP_Traps(std::size_t position, TBankBuffer &bank) const
{
    // The read table goes first, matching the order of the two address constants.
    position = Read_Trap_Table.Write(bank, position);
    return Write_Trap_Table.Write(bank, position);
}

void TSNMPAgentImage::Create_Bin_SNMP_Agent()
{
    // Defaults come first because the readers below overwrite only some fields. The object counts
    // are copied once the objects are loaded.
    SNMP_Par_Rec.Default_SNMP_Par();
    FBuild.Par_Gen_Rec.Default_Par_Gen(FBuild.Sources().Converter_Type);
    FBuild.BACnet_Obj_Table.Clear();
    Clear_SNMP_Traps();

    Read_ParGen_SNMP_Agent();
    FBuild.Load_BACnet_Objects(SNMP_Bank1_Base);
    Copy_Object_Counts_SNMP(FBuild, SNMP_Par_Rec);
    Load_SNMP_Traps();

    TBankBuffer &bank = FBuild.Bank1_Buf;
    // Each write returns the position where the next section starts, so the order of these calls
    // is the layout of the image.
    std::size_t pos = FBuild.BACnet_Obj_Table.Write_Section(bank, 0, FBuild.Desc_32_Chars, FBuild.BACnet_Obj_Table.Text());
    pos = SNMP_Par_Rec.Write_SNMP_Par_Block(bank, pos);
    Write_SNMP_Traps(pos, bank);
}

} // namespace image
