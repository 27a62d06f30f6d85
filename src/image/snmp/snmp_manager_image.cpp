/*
 * Builds the configuration image of the SNMP manager edition in the build's Bank1_Buf.
 * Create_Bin_SNMP_Manager resets the records, reads the ParGen settings, the BACnet objects and
 * the request file, and then writes the object section, the parameter block and the request table
 * with its string pool. While loading, a request row holds only pool indexes for its texts;
 * Write_SNMP_Requests turns these into device addresses once the whole pool is known. The pool
 * must therefore stay unchanged between loading and writing.
 */
#include "image/snmp/snmp_manager_image.h"

#include "app/project/build_error.h"
#include "app/validators/keyword_readers.h"
#include "image/build/field_range.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/sections/par_records.h"
#include "image/snmp/snmp_agent_image.h"
#include "platform/rtl/strtoint.h"
#include "platform/rtl/strutils.h"

#include <QFileInfo>

namespace image {

namespace {

// A guarded integer attribute: the default when it is missing or no integer.
int Attr_Def(const TXmlNode &row, const char *name, int defaultValue)
{
    const QString attr = QLatin1String(name);
    return row.HasAttribute(attr) ? StrToIntDef(row.Attribute(attr), defaultValue) : defaultValue;
}

QString Text_Def(const TXmlNode &row, const char *name, const char *defaultValue)
{
    return row.AttributeDef(QLatin1String(name), QLatin1String(defaultValue));
}

} // namespace

// The list and the hash are kept in step: the list fixes the order in the image, the hash finds
// duplicates without a search through the list.
uint32_t TSNMPStrings::Add_SNMP_String(const QString &text)
{
    const auto found = FIndex.constFind(text);
    if (found != FIndex.constEnd())
        return found.value();
    FTexts.append(text);
    // Taken after the append, so the first text gets 1 and 0 stays free to mean no text.
    const uint32_t index = static_cast<uint32_t>(FTexts.size());
    FIndex.insert(text, index);
    return index;
}

uint8_t SNMP_Manager_Conversion_Code(const QString &text)
{
    static const char *const codes[] = {"FLOAT",        "FLOAT * 10",  "FLOAT * 100", "FLOAT / 10", "FLOAT / 100",
                                        "FLOAT * 1000", "FLOAT / 1000", "INT * 1000", "INT * 100",  "INT * 10"};
    const QString t = AsciiUpperCase(Trim(text));
    // The code is the list position plus one: "INT * 10" at index 9 yields 10. The first five
    // entries match the trap codes of the agent image; a new entry belongs at the end so that the
    // existing codes keep their values.
    for (int i = 0; i < 10; ++i)
        if (t == QLatin1String(codes[i]))
            return static_cast<uint8_t>(i + 1);
    return 0;
}

void TSNMPManagerImage::Read_ParGen_SNMP_Manager()
{
    TSNMPParRec &r = SNMP_Par_Rec;
    // Set before the file test, so they hold without a ParGen file too. Obj_Section_Base is set
    // later, in Create_Bin_SNMP_Manager.
    r.Set_U8(snmp::Interface_Code, 0x26);
    r.Set_U16(snmp::Port_Flags, 0);

    const TParGenFile pg = FBuild.Open_ParGen();
    if (!pg.Exists())
        return;

    const int bacnetType = pg.Int("BACnet_Type", 0);
    FBuild.Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");
    const QString defaultName = QStringLiteral("devicename1");

    auto put = [&r](int offset, const TOctets &octets) {
        std::copy(octets.begin(), octets.end(), r.Bytes.begin() + offset);
    };
    if (bacnetType == 0) {
        // The BACnet/IP side has its own addresses; the SNMP side's follow below.
        put(snmp::BACnet_IP, pg.Octets("BACnet_IP", {192, 168, 0, 5}));
        put(snmp::BACnet_SM, pg.Octets("BACnet_SM", {255, 255, 255, 0}));
        put(snmp::BACnet_GAT, pg.Gateway("BACnet_GAT", "BACnet_EN_GAT"));
        r.Set_U16(snmp::BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Name_16(r.Bytes, snmp::Name_Station, pg.Text("BACnet_NAME_STA", defaultName));
        r.Set_U32(snmp::BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
    } else if (bacnetType == 1) {
        // Type 1 fills the Ser_ fields and also the master, info frame and network settings; type
        // 2 below fills the Field_ pair and leaves those settings at their defaults.
        r.Set_U32(snmp::Ser_Baudrate, MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0)));
        r.Set_U16(snmp::Ser_Parity, static_cast<uint16_t>(MSTP_Parity_Code(pg.U16("BACnet_Ser_Parity", 0))));
        r.Set_U8(snmp::BACnet_Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        r.Set_U8(snmp::BACnet_Ser_Max_Master, pg.U8("BACnet_Ser_Max_Master", 1));
        r.Set_U8(snmp::BACnet_Ser_Max_Info_Frames, pg.U8("BACnet_Ser_Max_Info_Frames", 1));
        r.Set_U32(snmp::BACnet_Ser_Dev_ID, pg.U32("BACnet_Ser_DEV_IDE", 0));
        r.Set_U16(snmp::BACnet_Ser_Network, pg.U16("BACnet_Ser_Network", 1));
        Put_Name_16(r.Bytes, snmp::Name_Station, pg.Text("BACnet_Ser_NAME_STA", defaultName));
    } else if (bacnetType == 2) {
        r.Set_U32(snmp::Field_Baudrate, MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0)));
        r.Set_U16(snmp::Field_Parity, static_cast<uint16_t>(MSTP_Parity_Code(pg.U16("BACnet_Ser_Parity", 0))));
        r.Set_U8(snmp::BACnet_Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        r.Set_U32(snmp::BACnet_Ser_Dev_ID, pg.U32("BACnet_Ser_DEV_IDE", 0));
        Put_Name_16(r.Bytes, snmp::Name_Station, pg.Text("BACnet_Ser_NAME_STA", defaultName));
    }

    r.Set_U32(snmp::NB_In, 1440);
    r.Set_U32(snmp::NB_Out, 1440);
    r.Set_U32(snmp::Spare_300, 0);

    // These are the device's addresses on the SNMP side and are written for every BACnet type,
    // unlike the BACnet/IP set above.
    put(snmp::IP, pg.Octets("SNMP_Agent_IP", {192, 168, 0, 10}));
    put(snmp::SM, pg.Octets("SNMP_Agent_SM", {255, 255, 255, 0}));
    put(snmp::GAT, pg.Gateway("SNMP_Agent_GAT", "SNMP_Agent_EN_GAT"));
    r.Set_U32(snmp::Spare_356, 0);
}

void TSNMPManagerImage::Clear_SNMP_Requests()
{
    // Resets the rows and their count but not the string pool, which keeps its texts and indexes.
    SNMP_Request_Table.fill(TSNMP_Request_Row{});
    Request_Count = 0;
}

void TSNMPManagerImage::Load_SNMP_Requests()
{
    TSNMPParRec &r = SNMP_Par_Rec;
    // The count starts at zero and the address is set at once, so the block describes an empty
    // table when the request file cannot be opened or has no root.
    r.Set_U32(snmp::Num_Manager_Requests, 0);
    r.Set_U32(snmp::Manager_Table_Address, Request_Table_Address);

    const QString &fileName = FBuild.Sources().SNMP_Manager_File;
    const TXmlDocument *doc = FBuild.Files().Open(fileName);
    if (!doc)
        return;
    const TXmlNode root = doc->Root();
    if (root.IsNull())
        return;

    // The requests are direct children of the root, with no list element between as in the trap
    // file.
    const int rows = root.ChildCount();
    for (int i = 0; i < rows; ++i) {
        const TXmlNode row = root.Child(i);
        // A row without the switch is on.
        if (row.HasAttribute(QStringLiteral("Enable"))
            && AsciiUpperCase(Trim(row.Attribute(QStringLiteral("Enable")))) != QLatin1String("Y"))
            continue;
        // Tested before the slot is used: 496 enabled requests fit, the 497th stops the build.
        if (Request_Count >= Request_Table_Rows)
            throw EImageBuildError(
                QStringLiteral("%1: the file holds more enabled requests than the configuration image can carry (%2).")
                    .arg(QFileInfo(fileName).fileName())
                    .arg(Request_Table_Rows));
        const TFieldPlace place{fileName, QString(), i + 1};
        TSNMP_Request_Row &e = SNMP_Request_Table[Request_Count];
        e = TSNMP_Request_Row{};

        e.IP_Address = SNMP_Row_Address(row);
        const int version = Attr_Def(row, "Version", 1);
        // Exactly one version bit is set. A missing or non-integer version counts as 1 and gives
        // 0x10, while 3 or any other number gives 0x40 and leads to the user and password branch
        // below.
        e.Flags |= version == 1 ? 0x10 : version == 2 ? 0x20 : 0x40;
        const QString community = Text_Def(row, "Community_String", "ravine");
        e.OID_Index = SNMP_Strings.Add_SNMP_String(Text_Def(row, "OID", ""));
        if (Upper_Is(row, "Type", "INT"))
            e.Flags |= 0x8;
        const QString mode = AsciiUpperCase(Text_Def(row, "Mode", ""));
        e.Mode = mode == QLatin1String("GET") ? 0 : mode == QLatin1String("SET") ? 1 : 2;
        if (Upper_Is(row, "On_Change", "Y"))
            e.Flags |= 0x1;
        if (Upper_Is(row, "On_Command", "Y"))
            e.Flags |= 0x2;
        if (Upper_Is(row, "On_Timer", "Y"))
            e.Flags |= 0x4;
        e.Time = Fit_U32(Attr_Def(row, "Time", 1000), place, QStringLiteral("Time"));
        e.Position = Fit_U16(Attr_Def(row, "Position", 0), place, QStringLiteral("Position"));
        e.Number_Bytes = Fit_U8(Attr_Def(row, "Number_Bytes", 1), place, QStringLiteral("Number_Bytes"));
        if (row.HasAttribute(QStringLiteral("ConvertFrom")))
            e.ConvertFrom = SNMP_Manager_Conversion_Code(row.Attribute(QStringLiteral("ConvertFrom")));
        if (Upper_Is(row, "Cancel", "Y"))
            e.Flags |= 0x80;

        // Version 3 puts the user and both passwords into the pool whatever the security level.
        // The other versions store the community in the user slot and leave the other two indexes
        // at 0.
        if (e.Flags & 0x40) {
            e.User_Index = SNMP_Strings.Add_SNMP_String(Text_Def(row, "User", "admin"));
            e.Auth_Index = SNMP_Strings.Add_SNMP_String(Text_Def(row, "Auth_Pass", "Bellowstring"));
            e.Priv_Index = SNMP_Strings.Add_SNMP_String(Text_Def(row, "Priv_Pass", "Cindermantle"));
            const int level = row.HasAttribute(QStringLiteral("Security_Level"))
                                  ? SNMP_Security_Level_Flags(row.Attribute(QStringLiteral("Security_Level")))
                                  : 0;
            // The level is used as a bit mask, 1 for authentication and 2 for privacy. The test
            // for a positive value matters, as a negative number such as -1 has both low bits set.
            if (level > 0) {
                if (level & 1)
                    e.Flags |= 0x1000;
                if (level & 2)
                    e.Flags |= 0x2000;
            }
            // Each active protection gets one of two mode bits, chosen by the lowest bit of the
            // mode code. Version 3 with On_Timer, level 3, an odd authentication code and an even
            // privacy code gives 0x40 + 0x4 + 0x1000 + 0x2000 + 0x4000 + 0x20000 = 0x27044.
            if (e.Flags & 0x1000)
                e.Flags |= (SNMP_Auth_Mode_Code(Text_Def(row, "Auth_Mode", "")) & 1) ? 0x4000 : 0x8000;
            if (e.Flags & 0x2000)
                e.Flags |= (SNMP_Priv_Mode_Code(Text_Def(row, "Priv_Mode", "")) & 1) ? 0x10000 : 0x20000;
        } else {
            e.User_Index = SNMP_Strings.Add_SNMP_String(community);
        }
        // Counted only when the row is complete; a range check that throws earlier leaves the row
        // outside the count.
        ++Request_Count;
    }
    r.Set_U32(snmp::Num_Manager_Requests, static_cast<uint32_t>(Request_Count));
}

std::size_t TSNMPManagerImage::Write_SNMP_Requests(uint32_t tableAddress, std::size_t position, TBankBuffer &bank)
{
    // The single zero byte right behind the table: 0x68800 + 496 * 36 = 0x6CDC0. Every entry
    // starts with this address, and entry 0 keeps it, so a row without a text points at an empty
    // string.
    const uint32_t empty = tableAddress + Request_Table_Rows * Request_Row_Size;
    std::vector<uint32_t> addresses(std::size_t(SNMP_Strings.Count()) + 1, empty);
    std::size_t poolSize = 0;
    // First pass: works out each text's address from the lengths before it. If the pool starts
    // with "1.3.6", that text lies at 0x6CDC1 and the next one at 0x6CDC7, five characters and a
    // zero byte later.
    for (int k = 0; k < SNMP_Strings.Count(); ++k) {
        addresses[std::size_t(k) + 1] = empty + 1 + static_cast<uint32_t>(poolSize);
        poolSize += std::size_t(SNMP_Strings.Text(k).size()) + 1;
    }
    auto address_of = [&addresses](uint32_t index) { return addresses[index]; };

    std::vector<uint8_t> out(std::size_t(Request_Table_Rows) * Request_Row_Size + 1 + poolSize, 0);
    for (int i = 0; i < Request_Table_Rows; ++i) {
        TSNMP_Request_Row &e = SNMP_Request_Table[i];
        if (i >= Request_Count)
            continue; // rows without data stay zero
        // The addresses are also stored back into the rows, which is why this method is not const.
        // There is no range check on the index, so it must come from this pool.
        e.User_Address = address_of(e.User_Index);
        e.Auth_Address = address_of(e.Auth_Index);
        e.Priv_Address = address_of(e.Priv_Index);
        e.OID_Address = address_of(e.OID_Index);
        const std::size_t o = std::size_t(i) * Request_Row_Size;
        Put_U32(out, o + 0, e.Time);
        Put_U32(out, o + 4, e.IP_Address);
        Put_U32(out, o + 8, e.Flags);
        Put_U32(out, o + 12, e.User_Address);
        Put_U32(out, o + 16, e.Auth_Address);
        Put_U32(out, o + 20, e.Priv_Address);
        Put_U16(out, o + 24, e.Position);
        // The zeros here and at offset 31 are padding that keeps the following fields at multiples
        // of four.
        Put_U16(out, o + 26, 0);
        Put_U8(out, o + 28, e.ConvertFrom);
        Put_U8(out, o + 29, e.Mode);
        Put_U8(out, o + 30, e.Number_Bytes);
        Put_U8(out, o + 31, 0);
        Put_U32(out, o + 32, e.OID_Address);
    }
    // Second pass: the pool starts one byte behind the table, that byte being the empty string
    // already zeroed in the buffer.
    std::size_t p = std::size_t(Request_Table_Rows) * Request_Row_Size + 1;
    for (int k = 0; k < SNMP_Strings.Count(); ++k) {
        // One byte per UTF-16 unit, just as the first pass counted with size(). An encoding with a
        // varying number of bytes would shift the texts away from the addresses in the rows.
        for (QChar c : SNMP_Strings.Text(k))
            out[p++] = static_cast<uint8_t>(c.unicode() & 0xFF);
        out[p++] = 0;
    }
    return bank.Write(position, out);
}

void TSNMPManagerImage::Create_Bin_SNMP_Manager()
{
    // The pool belongs to this build only (a fresh TSNMPStrings per image).
    SNMP_Par_Rec.Default_SNMP_Par();
    FBuild.Par_Gen_Rec.Default_Par_Gen(FBuild.Sources().Converter_Type);
    FBuild.BACnet_Obj_Table.Clear();
    Clear_SNMP_Requests();

    Read_ParGen_SNMP_Manager();
    FBuild.Load_BACnet_Objects(SNMP_Bank1_Base);
    Copy_Object_Counts_SNMP(FBuild, SNMP_Par_Rec);
    Load_SNMP_Requests();
    // Has to happen before the block is written below; later changes to the record would not reach
    // the image.
    SNMP_Par_Rec.Set_U32(snmp::Obj_Section_Base, SNMP_Bank1_Base);

    TBankBuffer &bank = FBuild.Bank1_Buf;
    std::size_t pos = FBuild.BACnet_Obj_Table.Write_Section(bank, 0, FBuild.Desc_32_Chars, FBuild.BACnet_Obj_Table.Text());
    pos = SNMP_Par_Rec.Write_SNMP_Par_Block(bank, pos);
    // The table address comes from the record, where Load_SNMP_Requests put it. It is a device
    // address, whereas pos is an offset in the bank; both must mean the same spot (0x57800 +
    // 0x11000 = 0x68800) or the string addresses would point elsewhere.
    Write_SNMP_Requests(SNMP_Par_Rec.U32(snmp::Manager_Table_Address), pos, bank);
}

} // namespace image
