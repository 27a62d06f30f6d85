/*
 * Builds the first-generation M-Bus converter image in memory banks. Create_Bin_MBus_Gen1 is the
 * entry: a non-zero BACnet_Type in ParGen.xml takes the MS/TP path, which puts everything into
 * Bank1, while zero takes the Ethernet path over Bank1 and Bank2. Both paths read the network,
 * plan its positions, write its tables and then make the BACnet objects from it. The build's
 * shared Desc_32_Chars flag has to be settled before the objects are made, because it decides how
 * many records the object table holds.
 */
#include "image/mbus/mbus_gen1_image.h"

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/mbus/mbus_objects.h"
#include "image/sections/par_records.h"

#include <algorithm>

namespace image {

namespace {

constexpr std::size_t Header = 2048;       // the parameter block comes first
// The parameter block and a nine-byte header come before the tables: 2048 + 9 = 2057. Changing the
// header's length in Load_MBus_Network means changing this too.
constexpr std::size_t Node_Table = 2057;
// Three 4-byte offsets come before the tables: node table at 0, objects at 4, trailer at 8.
constexpr std::size_t MSTP_Node_Table = 12;
constexpr uint32_t Bank2_Address = 0x60000;
constexpr uint32_t MSTP_Bank1_Address = 0x124000;
constexpr std::size_t Type20_Bank2 = 0xF800;

// Maps the parity index for the parameter record only: 0 gives 0, 1 gives 3, anything else 2. The
// meter trailers store the index unmapped.
uint32_t Meter_Parity_Code(int index)
{
    return index == 0 ? 0 : index == 1 ? 3 : 2;
}

// Stops the build above 255 nodes, since the cast would turn 256 into 0.
uint8_t Node_Count(std::size_t nodes)
{
    // The trailer counts the nodes in one byte.
    if (nodes > 255)
        throw EImageBuildError(QStringLiteral("The M-Bus network has %1 nodes; the converter reads at most 255.").arg(nodes));
    return uint8_t(nodes);
}

// The trailer's delay field holds 16 bits: a longer delay the dialog accepts
// (up to 864000 ms) is stored cut to the field, as the device expects it.
uint16_t Meter_Req_Delay_Field(const TParGenFile &pg)
{
    // 864000 is stored as 12032 (864000 - 13 * 65536); delays up to 65535 stay whole.
    return static_cast<uint16_t>(pg.Required("Meter_Req_Delay") & 0xFFFF);
}

} // namespace

int TMBusGen1Image::Read_BACnet_Type()
{
    return FBuild.Open_ParGen().Int("BACnet_Type", 0);
}

void TMBusGen1Image::Read_ParGen_MBus()
{
    TParGenRec &r = FBuild.Par_Gen_Rec;
    // Set ahead of the file check, so these values hold even when ParGen.xml is missing.
    r.Set_U8(rec::Interface_Code, 0x20);
    r.Set_U16(rec::Port_Flags, 32);
    r.Set_U16(rec::IP_Port_2, 10001);
    r.Set_U16(rec::IP_Port_3, 10001);

    const TParGenFile pg = FBuild.Open_ParGen();
    if (!pg.Exists())
        return;
    const TOctets ip = pg.Octets("BACnet_IP", {192, 168, 0, 5});
    const TOctets sm = pg.Octets("BACnet_SM", {255, 255, 255, 0});
    const TOctets gat = pg.Gateway("BACnet_GAT", "BACnet_EN_GAT");
    std::copy(ip.begin(), ip.end(), r.Bytes.begin() + rec::BACnet_IP);
    std::copy(sm.begin(), sm.end(), r.Bytes.begin() + rec::BACnet_SM);
    std::copy(gat.begin(), gat.end(), r.Bytes.begin() + rec::BACnet_GAT);
    r.Set_U16(rec::BACnet_Port, pg.U16("BACnet_PORT", 47808));
    Put_Name_16(r.Bytes, rec::Name_Station, pg.Text("BACnet_NAME_STA", QStringLiteral("devicename1")));
    r.Set_U32(rec::BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
    // Without ParGen.xml the return above leaves this flag as it was.
    FBuild.Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");
    r.Set_U32(rec::Field_Baudrate, Meter_Baud_Rate(pg.Int("Meter_Baud", 0)));
    r.Set_U16(rec::Field_Parity, Meter_Parity_Code(pg.Int("Meter_Par", 2)));
}

// Replaces the object table with one sized for the current name length. Network must be loaded and
// planned by then.
void TMBusGen1Image::Make_Objects(TMBusRules rules)
{
    Objects = std::make_unique<TMBusObjectTable>(FBuild.Desc_32_Chars, Object_Capacity(FBuild.Desc_32_Chars));
    Objects->Make_MBus_Objects(Network, rules,
                               {QStringLiteral("AppReset_SUBCODE"), QStringLiteral("Address"),
                                QStringLiteral("Execute_Command"), QStringLiteral("Reset_Converter")});
}

void TMBusGen1Image::Load_MBus_Network()
{
    const QString &file = FBuild.Sources().MBus_File;
    Network = Read_MBus_Network(FBuild.Files().Open(file), file, TMBusRules::Gen1);
    Plan_MBus_Positions(Network, TMBusRules::Gen1);

    // Byte 0 is 0x20, bytes 1 to 4 hold the table offset low byte first (2057 gives 09 08 00 00),
    // and bytes 5 to 8 stay zero until the tables' end is known.
    const uint8_t head[9] = {0x20, uint8_t(Node_Table), uint8_t(Node_Table >> 8), 0, 0, 0, 0, 0, 0};
    Bank1.Write(Header, head);
    std::size_t pos = Write_MBus_Tables(Bank1, Node_Table, 0, 0, Network.MBus_Nodes, Network.MBus_Nodes_Add, TMBusRules::Gen1);
    uint8_t trailerOffset[4];
    Put_U32(trailerOffset, 0, uint32_t(pos));
    Bank1.Write(Header + 5, trailerOffset);

    // The trailer takes the baud and parity indexes as they stand in the file, whereas the
    // parameter record gets them converted.
    const TParGenFile pg = FBuild.Open_ParGen();
    if (pg.Exists()) {
        uint8_t trailer[6];
        Put_U8(trailer, 0, pg.Required("Meter_Baud"));
        Put_U8(trailer, 1, pg.Required("Meter_Par"));
        Put_U16(trailer, 2, Meter_Req_Delay_Field(pg));
        Put_U8(trailer, 4, pg.U8("Meter_NS_Error_Code", 255));
        Put_U8(trailer, 5, Node_Count(Network.MBus_Nodes.size()));
        Bank1.Write(pos, trailer);
    }
}

void TMBusGen1Image::Build_MBus_MSTP()
{
    MSTP_Layout = true;
    const QString &file = FBuild.Sources().MBus_File;
    Network = Read_MBus_Network(FBuild.Files().Open(file), file, TMBusRules::Gen1_MSTP);
    Plan_MBus_Positions(Network, TMBusRules::Gen1_MSTP);

    uint8_t word[4];
    Put_U32(word, 0, MSTP_Node_Table);
    Bank1.Write(0, word);
    std::size_t pos = Write_MBus_Tables(Bank1, MSTP_Node_Table, 0, 0, Network.MBus_Nodes, Network.MBus_Nodes_Add,
                                        TMBusRules::Gen1_MSTP);

    const TParGenFile pg = FBuild.Open_ParGen();
    // This path does not go through Read_ParGen_MBus, so the name length is read here, before
    // Make_Objects needs it.
    FBuild.Desc_32_Chars = pg.Exists() && pg.Flag("BACnet_Desc_Chars_Limit");

    // Pads with zeros to the next multiple of 4: 1001 gets 3 bytes and becomes 1004, while 1000
    // gets none.
    pos = Bank1.Write_Zeros(pos, (4 - pos % 4) % 4);
    Put_U32(word, 0, uint32_t(pos));
    Bank1.Write(4, word);

    Make_Objects(TMBusRules::Gen1_MSTP);
    const uint32_t ai = Objects->Count(MBus_AI), dtv = Objects->Count(MBus_DTV), piv = Objects->Count(MBus_PIV),
                   csv = Objects->Count(MBus_CSV);
    // The sum leaves out MBus_MSV, and only this many records are written. The text follows them
    // at 16 bytes a record: with pos 100 and 10 records its device address is 0x124000 + 100 + 160
    // = 0x124104.
    const int count = int(ai + dtv + piv + csv);
    // The command objects are made (their names take text room) but not written.
    pos = Objects->Write_Records(Bank1, pos, count, MSTP_Bank1_Address + uint32_t(pos) + 16u * uint32_t(count));
    pos = Objects->Write_Text(Bank1, pos);
    Put_U32(word, 0, uint32_t(pos));
    Bank1.Write(8, word);

    if (!pg.Exists())
        return;
    std::array<uint8_t, 66> t{};
    Put_U8(t, 0, pg.Int("BACnet_Type", 0) == 2 ? 1 : 0);
    Put_U8(t, 1, pg.U8("BACnet_Ser_Baudrate", 3));
    Put_U8(t, 2, pg.U8("BACnet_Ser_Parity", 0));
    Put_U8(t, 3, pg.U8("BACnet_Ser_ID", 0));
    Put_U8(t, 4, pg.Required("Meter_Baud"));
    Put_U8(t, 5, pg.Required("Meter_Par"));
    Put_U16(t, 6, Meter_Req_Delay_Field(pg));
    Put_U8(t, 8, Node_Count(Network.MBus_Nodes.size()));
    Put_U8(t, 9, pg.U8("Meter_NS_Error_Code", 255));
    // The counts sit at 10 + 4 * the type's place in the object order, so DTV, place 5, lands at
    // 30. Bytes 14 to 29 belong to types this layout does not fill and stay zero.
    Put_U32(t, 10, ai);
    Put_U32(t, 30, dtv);
    Put_U32(t, 34, piv);
    Put_U32(t, 38, csv);
    // The trailer's station name has no room to be cut: a name that does not
    // fit (a hand-written file; the dialog stops at 15) leaves the field empty.
    const QString serName = pg.Text("BACnet_Ser_NAME_STA", QStringLiteral("devicename1"));
    Put_Name_16(t, 42, serName.size() > rec::Name_Station_Size ? QString() : serName);
    Put_U32(t, 58, pg.U32("BACnet_Ser_DEV_IDE", 1));
    Put_U32(t, 62, uint32_t(count));
    Bank1.Write(pos, t);
}

// Joins copies of both banks, so it has to run after the last write to either of them.
void TMBusGen1Image::Make_Bank3_Type20()
{
    // Bank 2 starts at 0xF800: a longer bank 1 would be overwritten by it.
    if (std::size_t(Bank1.Len()) > Type20_Bank2)
        throw EImageBuildError(QStringLiteral("The M-Bus tables need %1 bytes; bank 1 of this converter holds %2.")
                                   .arg(Bank1.Len())
                                   .arg(qulonglong(Type20_Bank2)));
    Bank3.Write(0, Bank1.Bytes());
    Bank3.Write_Zeros(std::size_t(Bank1.Len()), Type20_Bank2 - std::size_t(Bank1.Len()));
    Bank3.Write(Type20_Bank2, Bank2.Bytes());
}

void TMBusGen1Image::Create_Bin_MBus_Gen1()
{
    if (Read_BACnet_Type() != 0) {
        Build_MBus_MSTP();
        return;
    }
    // Defaults go in first, then the file's settings over them; the other order would lose the
    // settings.
    FBuild.Par_Gen_Rec.Default_Par_Gen(FBuild.Sources().Converter_Type);
    Read_ParGen_MBus();
    Load_MBus_Network();
    Make_Objects(TMBusRules::Gen1);

    TParGenRec &r = FBuild.Par_Gen_Rec;
    r.Set_U32(rec::First_Counts + 4 * MBus_AI, Objects->Count(MBus_AI));
    r.Set_U32(rec::First_Counts + 4 * MBus_DTV, Objects->Count(MBus_DTV));
    r.Set_U32(rec::First_Counts + 4 * MBus_PIV, Objects->Count(MBus_PIV));
    r.Set_U32(rec::First_Counts + 4 * MBus_CSV, Objects->Count(MBus_CSV));
    // The record keeps its counts in two runs, types 0 to 8 and types from 9 on, hence the 9 taken
    // off: type 11 goes to Second_Counts + 8.
    r.Set_U32(rec::Second_Counts + 4 * (MBus_MSV - 9), Objects->Count(MBus_MSV));

    // The full capacity is written, not just the objects in use, so the text area starts at a
    // fixed address: 0x68000 after 2048 records, 0x64000 after 1024.
    const int records = Object_Capacity(FBuild.Desc_32_Chars);
    const std::size_t pos = Objects->Write_Records(Bank2, 0, records, Bank2_Address + 16u * uint32_t(records));
    Objects->Write_Text(Bank2, pos);
    // Written last because the block has to carry the object counts set above.
    r.Write_Par_Gen_Block(Bank1, 0);
    if (FBuild.Sources().Converter_Type == converter::MBus_RV)
        Make_Bank3_Type20();
}

} // namespace image
