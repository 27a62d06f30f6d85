#pragma once

// The parameter block of the KNX, DMX and DeviceNet slave editions: one
// 2048-byte block whose first 2044 bytes are the record's bytes and whose
// last four hold their byte sum.

#include "image/build/image_bytes.h"

#include <array>
#include <cstdint>

namespace image {

// Offsets in KNX_Par_Rec (= offsets in the block).
namespace knx {
constexpr int Bus_Baudrate = 0;
constexpr int Ser_Baudrate = 12;
constexpr int Ser_Data_Bits = 16;
constexpr int Ser_Parity = 18;
constexpr int DNetS_ID_Dev = 28;
constexpr int IP = 40;
constexpr int SM = 44;
constexpr int GAT = 48;
constexpr int IP_Port_1 = 52;
constexpr int IP_Port_2 = 54;
constexpr int IP_Port_3 = 56;
constexpr int BACnet_Port = 58;
constexpr int Field_Baudrate = 60;
constexpr int Field_Data_Bits = 64;
constexpr int Name_Station = 80;
constexpr int Interface_Code = 96;
constexpr int NB_In = 116;
constexpr int NB_Out = 120;
constexpr int Obj_Section_Base = 248;
constexpr int BACnet_Ser_MAC = 256;
constexpr int BACnet_Ser_Max_Master = 257;
constexpr int BACnet_Ser_Max_Info_Frames = 258;
constexpr int BACnet_Ser_Network = 270;
constexpr int BACnet_Dev_ID = 308;
constexpr int Counts = 312; // 18 x u32: AI, AO, AV, BI, BO, BV, LAV, DTV, PIV, CSV, IV, MSI, MSO, MSV, LSP, LSZ, AD, ACC
constexpr int MSTP_Baudrate = 400;
constexpr int MSTP_Parity = 424;
constexpr int Fixed_436 = 436; // 8 x u8
constexpr int KNX_Table_Address = 444;
constexpr int KNX_Table_Address_2 = 448;
constexpr int KNX_Rows_2 = 452;
constexpr int KNX_Rows = 456;
constexpr int KNXnet_IP_Port = 460;
constexpr int KNX_Phys_Address = 462;
constexpr int DMX_In_Channels = 476;
constexpr int DMX_Out_Channels = 478;
constexpr int DMX_Table_Address = 480;
constexpr int BACnet_Flags = 1380;
constexpr int BDT_Address = 1384;
constexpr int Num_OS = 1792;
constexpr int Check_Sum = 2044;
constexpr int Size = 2044;
} // namespace knx

class TKNXParRec
{
public:
    TKNXParRec() { Default_KNX_Par(); }

    // Zero everywhere but the defaults of the layout.
    void Default_KNX_Par();

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    // Copies the object counts that Load_BACnet_Objects left in the general
    // record (Par_Gen_Rec bytes) into the block's own order; OCTET STRING too
    // when `withOctetString`. BIT STRING VALUE has no count here.
    void Copy_Object_Counts(std::span<const uint8_t> parGenRec, bool withOctetString);

    // Writes the 2048-byte block at the position; returns the position after it.
    std::size_t Write_KNX_Par_Block(TBankBuffer &bank, std::size_t position) const;

    std::array<uint8_t, knx::Size> Bytes;
};

} // namespace image
