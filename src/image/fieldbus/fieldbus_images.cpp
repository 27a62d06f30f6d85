// The builder table of the field-bus editions, and the three editions that
// exchange plain input and output byte blocks and carry no table of their
// own: PROFINET, PROFIBUS DP slave and EtherNet/IP.

#include "image/fieldbus/fieldbus_images.h"

#include "app/converter_types.h"
#include "image/build/image_build.h"
#include "image/fieldbus/fieldbus_pargen.h"

#include <array>

namespace image {

namespace {

// clang-format off
const std::array<TFieldbus_Builder, 9> Fieldbus_Builders = {{
    {converter::PROFIBUS_Slave,   Create_Bin_PROFIBUS},
    {converter::CAN,        Create_Bin_CAN},
    {converter::PROFINET,   Create_Bin_PROFINET},
    {converter::DeviceNet_Slave,      Create_Bin_DNetS},
    {converter::EtherNetIP, Create_Bin_EtherNetIP},
    {converter::J1939,      Create_Bin_J1939},
    {converter::KNX,        Create_Bin_KNX},
    {converter::KNX_OEM,    Create_Bin_KNX},
    {converter::DMX,        Create_Bin_DMX},
}};
// clang-format on

void Read_ParGen_PROFINET(TImageBuild &b)
{
    TParGenRec &r = b.Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0x26);
    r.Set_U16(rec::Port_Flags, 0);
    r.Set_U16(rec::IP_Port_3, 34963);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    Read_BACnet_Part(pg, General_Record_BACnet, r.Bytes, b.Desc_32_Chars);
    // The image always carries the PROFINET port; the dialog's port is not read.
    r.Set_U16(rec::IP_Port_3, 34963);
    r.Set_U32(rec::NB_In, pg.U32("PROFINET_NB_IN", 1439));
    r.Set_U32(rec::NB_Out, pg.U32("PROFINET_NB_OUT", 1439));
    Put_Octet_Cells(r.Bytes, rec::IP2, Read_Octets(pg, "PROFINET_IP", {192, 168, 0, 10}));
    Put_Octet_Cells(r.Bytes, rec::SM2, Read_Octets(pg, "PROFINET_SM", {255, 255, 255, 0}));
    Put_Octet_Cells(r.Bytes, rec::GAT2, Read_Gateway(pg, "PROFINET_GAT", "PROFINET_EN_GAT", {192, 168, 0, 1}));
    Put_Name_16(r.Bytes, rec::PROFINET_Name, pg.Text("PROFINET_NAME_STA", QStringLiteral("devicename2")));
}

void Read_ParGen_PROFIBUS(TImageBuild &b)
{
    TParGenRec &r = b.Par_Gen_Rec;
    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    Read_BACnet_Part(pg, PROFIBUS_BACnet, r.Bytes, b.Desc_32_Chars);
    // The station address is stored as its low byte, as the device reads it.
    r.Set_U8(rec::PROFIBUS_ID, static_cast<uint32_t>(pg.Int("PROFIBUS_SLAVE_ID_DEV", 10)));
    // The slave's input is the master's output: the counts change places.
    r.Set_U32(rec::NB_Out, pg.U32("PROFIBUS_SLAVE_NB_IN", 244));
    r.Set_U32(rec::NB_In, pg.U32("PROFIBUS_SLAVE_NB_OUT", 244));
}

void Read_ParGen_EtherNetIP(TImageBuild &b)
{
    TParGenRec &r = b.Par_Gen_Rec;
    r.Set_U8(rec::Interface_Code, 0xA4);
    r.Set_U16(rec::Port_Flags, 0);

    const TParGenFile pg = b.Open_ParGen();
    if (!pg.Exists())
        return;
    const int bacnetType = Read_BACnet_Part(pg, EtherNetIP_BACnet, r.Bytes, b.Desc_32_Chars, TAddressRead::BACnet_IP_Only);
    if (bacnetType == 2) {
        r.Set_U32(rec::Field_Baudrate, MSTP_Baudrate(pg.Int("BACnet_Ser_Baudrate", 0)));
        r.Set_U16(rec::Field_Parity, MSTP_Parity_Code(pg.U16("BACnet_Ser_Parity", 0)));
        r.Set_U32(rec::BACnet_Dev_ID, pg.U32("BACnet_Ser_ID", 0));
        Put_Name_16(r.Bytes, rec::Name_Station, pg.Text("BACnet_Ser_NAME_STA", QStringLiteral("devicename1")));
    }

    // With BACnet/IP the EtherNet/IP network is the second interface; with
    // the serial BACnet sides it is the converter's only Ethernet port.
    const auto ip = Read_Octets(pg, "EtherNetIP_IP", {192, 168, 0, 11});
    const auto sm = Read_Octets(pg, "EtherNetIP_SM", {255, 255, 255, 0});
    const auto gat = Read_Gateway(pg, "EtherNetIP_GAT", "EtherNetIP_EN_GAT", {192, 168, 0, 1});
    if (bacnetType == 0) {
        Put_Octet_Cells(r.Bytes, rec::IP2, ip);
        Put_Octet_Cells(r.Bytes, rec::SM2, sm);
        Put_Octet_Cells(r.Bytes, rec::GAT2, gat);
    } else {
        Put_Octets(r.Bytes, rec::BACnet_IP, ip);
        Put_Octets(r.Bytes, rec::BACnet_SM, sm);
        Put_Octets(r.Bytes, rec::BACnet_GAT, gat);
    }
    r.Set_U16(rec::IP_Port_2, 44818);
    r.Set_U16(rec::IP_Port_3, 44818);
    r.Set_U32(rec::NB_In, pg.U32("EtherNetIP_NB_IN", 496));
    r.Set_U32(rec::NB_Out, pg.U32("EtherNetIP_NB_OUT", 500));
}

// Object section, 32768 zero bytes, general parameter block.
void Write_Bank_IO_Blocks(TImageBuild &b)
{
    std::size_t pos = b.BACnet_Obj_Table.Write_Section(b.Bank1_Buf, 0, b.Desc_32_Chars, b.BACnet_Obj_Table.Text());
    pos = b.Bank1_Buf.Write_Zeros(pos, Fieldbus_Table_Size);
    b.Par_Gen_Rec.Write_Par_Gen_Block(b.Bank1_Buf, pos);
}

} // namespace

const TFieldbus_Builder *Find_Fieldbus_Builder(int converterType)
{
    for (const TFieldbus_Builder &row : Fieldbus_Builders)
        if (row.Converter_Type == converterType)
            return &row;
    return nullptr;
}

void Create_Bin_PROFINET(TImageBuild &b)
{
    b.Par_Gen_Rec.Default_Par_Gen(b.Sources().Converter_Type);
    b.BACnet_Obj_Table.Clear();
    b.BDT_Table.Clear();
    Read_ParGen_PROFINET(b);
    b.Load_BACnet_Objects();
    if (b.Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        b.Load_BDT();
    b.Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);
    Write_Bank_IO_Blocks(b);
    b.BDT_Table.Write_Section(b.Bank1_Buf, Bank1_BDT);
}

void Create_Bin_PROFIBUS(TImageBuild &b)
{
    // The PROFIBUS record the device never receives is not kept: only the
    // general record reaches the bank.
    b.Par_Gen_Rec.Default_Par_Gen(b.Sources().Converter_Type);
    b.BACnet_Obj_Table.Clear();
    Read_ParGen_PROFIBUS(b);
    b.Load_BACnet_Objects();
    Write_Bank_IO_Blocks(b);
}

void Create_Bin_EtherNetIP(TImageBuild &b)
{
    b.Par_Gen_Rec.Default_Par_Gen(b.Sources().Converter_Type);
    b.BACnet_Obj_Table.Clear();
    Read_ParGen_EtherNetIP(b);
    b.Load_BACnet_Objects();
    Write_Bank_IO_Blocks(b);
}

} // namespace image
