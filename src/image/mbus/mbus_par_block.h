#pragma once

// The parameter block of the second-generation M-Bus image (types 1, 20 and
// 21): a 1748-byte record, written as a 2048-byte block that ends with the
// byte sum of its first 2044 bytes.

#include "image/build/image_bytes.h"

#include <array>
#include <cstdint>

class TParGenFile;

namespace image {

namespace mbus {
constexpr int MSTP_Baudrate = 8;
constexpr int MSTP_Parity = 12;
constexpr int IP = 40;
constexpr int SM = 44;
constexpr int GAT = 48;
constexpr int Port_Flags = 59;
constexpr int BACnet_Port = 76;
constexpr int Name_Station = 344;
constexpr int MSTP_Baudrate_2 = 496;
constexpr int Meter_Baudrate = 508;
constexpr int MSTP_Parity_2 = 520;
constexpr int Meter_Parity = 523;
constexpr int Num_Meters = 564;
constexpr int wMBus_Mode = 568;
constexpr int wMBus_Radio_Channel = 582;
constexpr int Reset_24H = 594;
constexpr int Meter_Records_Address = 596;
constexpr int BACnet_Dev_ID = 636;
constexpr int Counts = 640; // 18 x u32 in the fixed object type order
constexpr int BACnet_Ser_Dev_ID = 712;
constexpr int BACnet_Ser_MAC = 716;
constexpr int BACnet_Ser_Max_Master = 717;
constexpr int BACnet_Ser_Max_Info_Frames = 718;
constexpr int BACnet_Ser_Network = 720;
constexpr int Fix_C_Field = 728;
constexpr int Meter_Ext_TimeOut = 872;
constexpr int ESP32_Object_Address = 1392;
constexpr int ESP32_MBus_Address = 1396;
constexpr int ESP32_IP = 1628;
constexpr int BACnet_Flags = 1724;
constexpr int BDT_Address = 1744;
constexpr int Size = 1748;
} // namespace mbus

class TParMBusRec
{
public:
    TParMBusRec() { Default_Par_MBus(); }

    void Default_Par_MBus();

    // Overwrites the fields ParGen.xml names (nothing when the file is
    // missing). Returns the device instance the device objects are named
    // after. Sets `desc32` from BACnet_Desc_Chars_Limit. Numbers that do not
    // fit their field stop the build naming the element.
    uint32_t Read_ParGen_MBus(const TParGenFile &pg, int converterType, bool esp32, bool &desc32);

    std::size_t Write_Par_MBus_Block(TBankBuffer &bank, std::size_t position) const;

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    std::array<uint8_t, mbus::Size> Bytes{};
};

// The BACnet MS/TP rate by the dialog's list index; the list of type 1 differs
// from that of types 20 and 21.
uint32_t MBus_MSTP_Baudrate(int converterType, int index);

} // namespace image
