#pragma once

// The parameter record of the SNMP agent and SNMP manager editions and its
// 2048-byte block. The record (712 bytes) is kept as bytes with named
// offsets; its first 580 bytes are the block's first 580, its last 132 bytes
// close the block just before the check sum, and the 1332 bytes between are
// zero.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>

namespace image {

class TImageBuild;

namespace snmp {
constexpr int Bus_Baudrate = 0;
constexpr int Ser_Baudrate = 12;
constexpr int Ser_Data_Bits = 16;
constexpr int Ser_Parity = 18;
constexpr int IP = 40;
constexpr int SM = 44;
constexpr int GAT = 48;
constexpr int IP_Port_1 = 52;
constexpr int IP_Port_2 = 54;
constexpr int BACnet_Port = 56;
constexpr int Port_Flags = 58;
constexpr int Field_Baudrate = 60;
constexpr int Field_Data_Bits = 64;
constexpr int Field_Parity = 66;
constexpr int Name_Station = 80;
constexpr int Interface_Code = 96;
constexpr int NB_In = 116;
constexpr int NB_Out = 120;
constexpr int Obj_Section_Base = 248;
constexpr int BACnet_Ser_MAC = 256;
constexpr int BACnet_Ser_Max_Master = 257;
constexpr int BACnet_Ser_Max_Info_Frames = 258;
constexpr int Spare_300 = 300;
constexpr int BACnet_IP = 304;
constexpr int BACnet_SM = 308;
constexpr int BACnet_GAT = 312;
constexpr int BACnet_Ser_Network = 318;
constexpr int BACnet_Dev_ID = 352;
constexpr int Spare_356 = 356;
constexpr int Num_Manager_Requests = 364;
constexpr int Manager_Table_Address = 368;
constexpr int BACnet_Ser_Dev_ID = 412;
constexpr int Num_Trap_Read = 416;
constexpr int Num_Trap_Write = 420;
constexpr int Trap_Read_Address = 424;
constexpr int Trap_Write_Address = 428;
constexpr int SNMP_Flags = 432;
constexpr int SNMP_Name = 440;
constexpr int SNMP_Contact = 456;
constexpr int SNMP_Location = 472;
constexpr int SNMP_User = 488;
constexpr int SNMP_Auth_Password = 508;
constexpr int SNMP_Priv_Password = 524;
constexpr int Num_OS = 576;
constexpr int Record_Size = 712;
constexpr int Block_Head = 580;     // record bytes 0..579 keep their offsets
constexpr int Block_Tail = 1912;    // record bytes 580..711 go here
} // namespace snmp

// SNMP_Par_Rec.
class TSNMPParRec
{
public:
    TSNMPParRec() { Bytes.fill(0); }

    // Every field at its default, all other bytes 0.
    void Default_SNMP_Par();

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    // Writes the 2048-byte block ending with the byte sum of its first 2044
    // bytes; returns the position after it.
    std::size_t Write_SNMP_Par_Block(TBankBuffer &bank, std::size_t position) const;

    std::array<uint8_t, snmp::Record_Size> Bytes;
};

// The per-type object counts of the general record, copied to the SNMP
// record (BIT STRING VALUE objects have no field there).
void Copy_Object_Counts_SNMP(const TImageBuild &build, TSNMPParRec &rec);

} // namespace image
