#pragma once

// The BACnet side of ParGen.xml as the field-bus editions read it: the same
// elements land in the general parameter record (CAN, PROFINET, PROFIBUS,
// EtherNet/IP, J1939) or in the KNX/DMX/DeviceNet record, at the places and
// with the defaults a layout row names.

#include "image/fieldbus/fieldbus_fields.h"

#include <array>
#include <cstdint>
#include <span>

namespace image {

// Where one record takes the BACnet elements; -1: the record has no such
// field, or the edition does not read the element.
struct TBACnetPartLayout
{
    std::array<int, 4> IP_Default;
    std::array<int, 4> GAT_Default;
    bool Missing_Gateway_Octet_Is_255; // a missing BACnet_GATn gives 255 (PROFIBUS)
    int IP, SM, GAT;                   // four octets each
    int BACnet_Port;                   // u16
    int Name_Station;                  // 16 bytes
    int BACnet_Dev_ID;                 // u32, BACnet/IP instance
    int BACnet_Flags;                  // u32, BBMD and FDR bits
    int Ser_Baudrate, MSTP_Baudrate;   // u32 each
    int Ser_Parity;                    // u16
    int MSTP_Parity;                   // u8
    int Ser_MAC, Max_Master, Max_Info_Frames; // u8 each
    int Ser_Network;                   // u16
    int Ser_Dev_ID;                    // u32, MS/TP instance
};

// The general parameter record's places (BBMD/FDR read when the layout says so).
extern const TBACnetPartLayout General_Record_BACnet;
// The same without BBMD and FDR, and with 255 for a missing gateway octet.
extern const TBACnetPartLayout PROFIBUS_BACnet;
// The general record without BBMD and FDR (EtherNet/IP).
extern const TBACnetPartLayout EtherNetIP_BACnet;
extern const TBACnetPartLayout KNX_BACnet;
extern const TBACnetPartLayout DMX_BACnet;
extern const TBACnetPartLayout DNetS_BACnet;

enum class TAddressRead
{
    Always,       // the addresses are read whatever the BACnet type
    BACnet_IP_Only // only with BACnet/IP (EtherNet/IP reads its own address otherwise)
};

// Reads BACnet_Type, BACnet_Desc_Chars_Limit, the address, mask and gateway,
// then the BACnet/IP branch (type 0) or the MS/TP branch (type 1) into the
// record. Returns the BACnet type; any other type reads neither branch.
int Read_BACnet_Part(const TParGenFile &pg, const TBACnetPartLayout &layout, std::span<uint8_t> record,
                     bool &desc32, TAddressRead addresses = TAddressRead::Always);

// Four octets <prefix>1..<prefix>4, each with its default, each checked to fit a byte.
std::array<int, 4> Read_Octets(const TParGenFile &pg, const char *prefix, std::array<int, 4> defaults);
// The gateway octets; all 255 unless the enable element is "1".
std::array<int, 4> Read_Gateway(const TParGenFile &pg, const char *prefix, const char *enable,
                                std::array<int, 4> defaults);
void Put_Octets(std::span<uint8_t> record, int offset, const std::array<int, 4> &octets);
// One octet per 32-bit cell (the second interface of the general record).
void Put_Octet_Cells(std::span<uint8_t> record, int offset, const std::array<int, 4> &octets);

} // namespace image
