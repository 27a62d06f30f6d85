/*
 * Builds the BACnet / CANopen image in one pass over a shared build context. Create_Bin_CANopen
 * resets the parameter record and the tables, reads the settings, loads the objects and the
 * CANopen rows, and only then writes everything to the bank. The parameter record is the meeting
 * point: the settings, row counts and table addresses all go into it, and it is written in the
 * middle of the image, so it must be complete before writing starts. Each section begins where the
 * previous one ended, while the device addresses are constants, so section sizes, write order and
 * constants must change together.
 */
#include "image/fieldbus/canopen_image.h"

#include "image/build/project_files.h"
#include "image/build/image_build.h"

namespace image {

namespace {

// Fields of the general record that only the CANopen edition fills.
constexpr int SDO_TimeOut = 172;
// The counts fill bytes 204 to 227, directly below the node number at 228.
constexpr int Row_Counts = 204;     // 6 x u32 in table order
constexpr int Node_ID = 228;
constexpr int CANopen_Flags = 232;
// These must match the write order below: an address is 0x4F800 plus the table's offset in the
// image. For example, the SDO client read table lies at 0x19000, which gives 0x68800. The step
// from 0x64000 to 0x68800 is the 0x4000 bytes of the SDO server write table plus the 0x800 bytes
// of the parameter block.
constexpr int Table_Addresses = 264; // 6 x u32 in table order
constexpr int Start_Delay = 324;
constexpr int CAN_Protocol = 99;

// Device addresses of the six tables and the BDT in this image.
constexpr uint32_t Table_Device_Addresses[6] = {0x60000, 0x64000, 0x68800, 0x6A800, 0x6C800, 0x6D800};
constexpr uint32_t CANopen_BDT_Address = 0x6E800;

uint32_t CANopen_Baudrate(int index)
{
    static const uint32_t rates[] = {10000, 20000, 50000, 100000, 125000, 250000, 500000, 800000};
    // An index outside the list gives 1000000, and so does 8, the default that Read_ParGen_CANopen
    // passes.
    return index >= 0 && index < 8 ? rates[index] : 1000000;
}

} // namespace

// Fills the record in two stages. The fixed codes and table addresses are set first, so they hold
// even without a settings file; every other field then keeps what Default_Par_Gen gave it. That is
// why the defaults must be in place before this runs.
void TCANopenImage::Read_ParGen_CANopen()
{
    TParGenRec &r = FBuild.Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x24);
    r.Set_U8(CAN_Protocol, 2);
    r.Set_U8(rec::Serial_Code, 0);
    r.Set_U16(rec::Port_Flags, 0);
    for (int t = 0; t < 6; ++t)
        r.Set_U32(Table_Addresses + 4 * t, Table_Device_Addresses[t]);

    const TParGenFile pg = FBuild.Open_ParGen();
    if (!pg.Exists())
        return;

    const int bacnetType = pg.Int("BACnet_Type", 0);
    FBuild.Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");

    const TOctets ip = pg.Octets("BACnet_IP", {192, 168, 0, 5});
    const TOctets sm = pg.Octets("BACnet_SM", {255, 255, 255, 0});
    const TOctets gat = pg.Gateway("BACnet_GAT", "BACnet_EN_GAT");
    std::copy(ip.begin(), ip.end(), r.Bytes.begin() + rec::BACnet_IP);
    std::copy(sm.begin(), sm.end(), r.Bytes.begin() + rec::BACnet_SM);
    std::copy(gat.begin(), gat.end(), r.Bytes.begin() + rec::BACnet_GAT);

    const QString defaultName = QStringLiteral("devicename1");
    if (bacnetType == 0) {
        r.Set_U16(rec::BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Name_16(r.Bytes, rec::Name_Station, pg.Text("BACnet_NAME_STA", defaultName));
        r.Set_U32(rec::BACnet_Dev_ID, pg.U32("BACnet_DEV_IDE", 1));
        // The bits are added to the flags already in the record, so other flags survive. Bit 0
        // also decides in Create_Bin_CANopen whether the broadcast distribution table is loaded.
        uint32_t flags = r.U32(rec::BACnet_Flags);
        if (pg.Flag("BACnet_EN_BBMD"))
            flags |= 1;
        if (pg.Flag("BACnet_EN_FDR"))
            flags |= 2;
        r.Set_U32(rec::BACnet_Flags, flags);
    } else if (bacnetType == 1) {
        // The serial branch leaves BACnet_Flags alone, so bit 0 keeps its default here. A type
        // other than 0 or 1 takes neither branch.
        r.Set_U32(rec::Ser_Baudrate, MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0)));
        r.Set_U16(rec::Ser_Parity, static_cast<uint16_t>(MSTP_Parity_Code(pg.U16("BACnet_Ser_Parity", 0))));
        r.Set_U8(rec::BACnet_Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        r.Set_U8(rec::BACnet_Ser_Max_Master, pg.U8("BACnet_Ser_Max_Master", 1));
        r.Set_U8(rec::BACnet_Ser_Max_Info_Frames, pg.U8("BACnet_Ser_Max_Info_Frames", 1));
        r.Set_U32(rec::BACnet_Ser_Dev_ID, pg.U32("BACnet_Ser_DEV_IDE", 0));
        r.Set_U16(rec::BACnet_Ser_Network, pg.U16("BACnet_Ser_Network", 1));
        Put_Name_16(r.Bytes, rec::Name_Station, pg.Text("BACnet_Ser_NAME_STA", defaultName));
    }

    r.Set_U32(Node_ID, pg.U32("CANopen_IDDev", 1));
    r.Set_U32(rec::CAN_Baudrate, CANopen_Baudrate(pg.Int("CANopen_BAUDRATE", 8)));
    uint32_t canFlags = 0;
    if (pg.Flag("CANopen_Set_Operational"))
        canFlags |= 1;
    if (pg.Flag("CANopen_Network_Start"))
        canFlags |= 2;
    r.Set_U32(CANopen_Flags, canFlags);
    // The delay is set in seconds and stored in milliseconds.
    r.Set_U32(Start_Delay, pg.U32("CANopen_Delay", 10) * 1000u);
    r.Set_U32(SDO_TimeOut, pg.U32("CANopen_SDO_TimeOut", 10000));
}

void TCANopenImage::Load_CANopen_Tables()
{
    const TImageSources &s = FBuild.Sources();
    Tables.Load_CANopen_Tables(TCANopenSources{s.SDO_Server_CANopen_File, s.SDO_Client_CANopen_File, s.PDO_CANopen_File},
                               [this](const QString &fileName) { return FBuild.Files().Open(fileName); });
    // The order must be that of Table_Addresses, since count t and address t describe the same
    // table: t = 4 puts the receive PDO count at 204 + 16 = 220.
    const TCANopenMapTable *tables[6] = {&Tables.SDO_Server_Read_Table, &Tables.SDO_Server_Write_Table,
                                         &Tables.SDO_Client_Read_Table, &Tables.SDO_Client_Write_Table,
                                         &Tables.Receive_PDO_Table,     &Tables.Transmit_PDO_Table};
    for (int t = 0; t < 6; ++t)
        FBuild.Par_Gen_Rec.Set_U32(Row_Counts + 4 * t, static_cast<uint32_t>(tables[t]->Count()));
}

void TCANopenImage::Write_Bin_CANopen()
{
    TBankBuffer &bank = FBuild.Bank1_Buf;
    std::size_t pos = FBuild.BACnet_Obj_Table.Write_Section(bank, 0, FBuild.Desc_32_Chars, FBuild.BACnet_Obj_Table.Text());
    pos = Tables.SDO_Server_Read_Table.Write(bank, pos);
    pos = Tables.SDO_Server_Write_Table.Write(bank, pos);
    // The parameter block sits between the server and the client tables, so the row counts and the
    // BDT address must already be in the record.
    pos = FBuild.Par_Gen_Rec.Write_Par_Gen_Block(bank, pos);
    pos = Tables.SDO_Client_Read_Table.Write(bank, pos);
    pos = Tables.SDO_Client_Write_Table.Write(bank, pos);
    pos = Tables.Receive_PDO_Table.Write(bank, pos);
    pos = Tables.Transmit_PDO_Table.Write(bank, pos);
    FBuild.BDT_Table.Write_Section(bank, pos);
}

void TCANopenImage::Create_Bin_CANopen()
{
    FBuild.Par_Gen_Rec.Default_Par_Gen(FBuild.Sources().Converter_Type);
    FBuild.BACnet_Obj_Table.Clear();
    Tables.Clear_CANopen_Tables();
    FBuild.BDT_Table.Clear();

    // Must follow the resets above, which would otherwise wipe what it stores, and precede the
    // test of BACnet_Flags.
    Read_ParGen_CANopen();
    FBuild.Load_BACnet_Objects(Bank1_Base);
    Load_CANopen_Tables();
    if (FBuild.Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        FBuild.Load_BDT();
    // Set whether or not the table was loaded, because its section is written in both cases.
    FBuild.Par_Gen_Rec.Set_U32(rec::BDT_Address, CANopen_BDT_Address);
    Write_Bin_CANopen();
}

} // namespace image
