#pragma once

// The general parameter record of the image and the parameter block of the
// K64 and ESP32 boards. Both are kept as byte arrays with named offsets: the
// record's bytes are what the device reads, so a field is exactly its bytes.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>

namespace image {

// Offsets in Par_Gen_Rec (680 bytes). The general block moves everything from
// 420 on down by 36 and squeezes IP2/SM2/GAT2 to one byte per cell.
namespace rec {
constexpr int CAN_Baudrate = 0;
constexpr int Ser_Baudrate = 12;
constexpr int Ser_Data_Bits = 16;
constexpr int Ser_Parity = 18;
constexpr int Ser_Stop_Bits = 20;
constexpr int Modbus_Slave_ID = 24;
constexpr int Req_TimeOut = 32;
constexpr int Req_Cyclic = 36;
constexpr int BACnet_IP = 40;
constexpr int BACnet_SM = 44;
constexpr int BACnet_GAT = 48;
constexpr int IP_Port_1 = 52;
constexpr int IP_Port_2 = 54;
constexpr int IP_Port_3 = 56;
constexpr int Port_Flags = 58;
constexpr int Field_Baudrate = 60;
constexpr int Field_Data_Bits = 64;
constexpr int Field_Parity = 66;
constexpr int Field_Stop_Bits = 68;
constexpr int Num_Requests = 72;
constexpr int Name_Station = 80;
constexpr int Name_Station_Size = 16;
constexpr int Interface_Code = 96;
constexpr int Serial_Code = 97;
constexpr int BACnet_Port = 104;
constexpr int First_Counts = 132;  // object types 0..8, u32 each
constexpr int BACnet_Dev_ID = 168;
constexpr int Second_Counts = 288; // object types 9..17, u32 each
constexpr int BACnet_Ser_Dev_ID = 328;
constexpr int BACnet_Ser_MAC = 332;
constexpr int BACnet_Ser_Max_Master = 333;
constexpr int BACnet_Ser_Max_Info_Frames = 334;
constexpr int BACnet_Ser_Network = 336;
constexpr int IP2 = 372; // 4 x u32, one octet per cell
constexpr int SM2 = 388;
constexpr int GAT2 = 404;
constexpr int BACnet_Flags = 640;
constexpr int BDT_Address = 644;
constexpr int Num_OS = 648;
constexpr int Slaves_Present_Pos = 652;
constexpr int Num_BSV = 676;
constexpr int Size = 680;
} // namespace rec

// Offsets in Par_Block_2048.
namespace blk {
constexpr int Req_TimeOut = 32;
constexpr int Req_Cyclic = 36;
constexpr int BACnet_IP = 40;
constexpr int BACnet_SM = 44;
constexpr int BACnet_GAT = 48;
constexpr int IP_Port_2 = 54;
constexpr int IP_Port_3 = 56;
constexpr int BACnet_Port = 58;
constexpr int Num_Requests = 72;
constexpr int Interface_Code = 96;
constexpr int Serial_Code = 97;
constexpr int Request_Address = 196;
constexpr int Object_Address = 248;
constexpr int BACnet_Ser_MAC = 256;
constexpr int BACnet_Ser_Max_Master = 257;
constexpr int BACnet_Ser_Max_Info_Frames = 258;
constexpr int BACnet_Ser_Network = 270;
constexpr int BACnet_Ser_Dev_ID = 300;
constexpr int BACnet_Dev_ID = 308;
constexpr int Counts = 312; // 18 x u32 in the board's own type order
constexpr int IP2 = 388;    // 4 x u8
constexpr int SM2 = 392;
constexpr int GAT2 = 396;
constexpr int MSTP_Baudrate = 408;
constexpr int Modbus_Baudrate_1 = 412;
constexpr int Modbus_Baudrate_2 = 416;
constexpr int MSTP_Parity = 426;
constexpr int Modbus_Parity_1 = 427;
constexpr int Modbus_Parity_2 = 428;
constexpr int Modbus_Stop_Bits_1 = 433;
constexpr int Modbus_Stop_Bits_2 = 434;
constexpr int BACnet_Flags = 1380;
constexpr int BDT_Address = 1388;
constexpr int Slaves_Present_Pos = 1392;
constexpr int RS232 = 1520;
constexpr int Name_Station = 1604;
constexpr int Num_OS = 1792;
constexpr int Check_Sum = 2044;
constexpr int Size = 2048;
} // namespace blk

constexpr int Par_Block_Size = 2048;

// Par_Gen_Rec.
class TParGenRec
{
public:
    TParGenRec() { Bytes.fill(0); }

    // Every field at its default; the own Modbus slave address defaults to 0
    // for the Modbus master and wired M-Bus models and to 1 for all others.
    void Default_Par_Gen(int converterType);

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    // Writes the general parameter block (2048 bytes ending with the byte sum)
    // into the bank at the position; returns the position after it.
    std::size_t Write_Par_Gen_Block(TBankBuffer &bank, std::size_t position) const;

    std::array<uint8_t, rec::Size> Bytes;
};

// Par_Block_2048: the parameter block of the K64 and ESP32 boards. The record
// in memory is the block; the check sum is stored when it is written.
class TParBlock2048
{
public:
    TParBlock2048() { Bytes.fill(0); }

    void Default_Par_Block();

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    std::size_t Write_Par_Block_2048(TBankBuffer &bank, std::size_t position);

    std::array<uint8_t, blk::Size> Bytes;
};

// BACnet MS/TP rate by the settings dialog's list index (9600 outside the list).
uint32_t MSTP_Baudrate(int index);

// The MS/TP parity code the device firmware expects: the dialog's "odd" (1)
// is stored as 2, like "even". Kept in this one place on purpose: the stored
// value is what the devices in the field have always received.
uint32_t MSTP_Parity_Code(int index);

// Stores a station name one byte per character (the low byte of each UTF-16
// unit) into a 16-byte field, zero-filled. The settings dialog keeps names to
// 15 characters; a longer hand-edited name is cut at the field's end so that
// it cannot run into the fields that follow.
void Put_Name_16(std::span<uint8_t> area, std::size_t offset, const QString &name);

} // namespace image
