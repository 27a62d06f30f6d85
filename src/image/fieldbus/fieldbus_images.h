#pragma once

// This folder builds the images of the field-bus editions (CAN, CANopen,
// PROFINET, PROFIBUS DP slave, EtherNet/IP, J1939, KNX, DMX and DeviceNet
// slave) from ParGen.xml and each edition's own files: the CAN and J1939
// frame tables, the CANopen SDO and PDO tables, KNX_SetAccess.xml and
// DMX_Default_Values.xml.

// The configuration images of the field-bus editions: CAN, PROFINET,
// PROFIBUS DP slave, EtherNet/IP, J1939, KNX, DMX and DeviceNet slave. Each
// builder runs inside the one build context (TImageBuild) and finishes its
// bank in memory; the context writes it only when the whole build succeeded.

#include <cstdint>

namespace image {

class TImageBuild;

// Fields of the general parameter record that only these editions fill.
namespace rec {
constexpr int J1939_Device_ID = 28;
constexpr int CAN_Protocol = 99;
constexpr int Num_CAN_Frames = 112;
constexpr int NB_In = 116;
constexpr int NB_Out = 120;
constexpr int Num_J1939_Rx = 192;
constexpr int Num_J1939_Tx = 196;
constexpr int J1939_Flags = 200;
constexpr int CAN_Table_Address = 240;
constexpr int J1939_Rx_Address = 244;
constexpr int J1939_Tx_Address = 248;
constexpr int PROFINET_Name = 624;
constexpr int PROFIBUS_ID = 656;
} // namespace rec

// One row per converter type with a field-bus builder.
struct TFieldbus_Builder
{
    int Converter_Type;
    void (*Build)(TImageBuild &build);
};

// The builder of the converter type; nullptr when it is no field-bus edition.
const TFieldbus_Builder *Find_Fieldbus_Builder(int converterType);

void Create_Bin_CAN(TImageBuild &b);
void Create_Bin_PROFINET(TImageBuild &b);
void Create_Bin_PROFIBUS(TImageBuild &b);
void Create_Bin_EtherNetIP(TImageBuild &b);
void Create_Bin_J1939(TImageBuild &b);
void Create_Bin_KNX(TImageBuild &b);
void Create_Bin_DMX(TImageBuild &b);
void Create_Bin_DNetS(TImageBuild &b);

// Device addresses shared by the bank-1 layouts of these editions.
constexpr uint32_t Fieldbus_Table_Address = 0x60000; // file offset 0x10800 of a bank based at 0x4F800
constexpr uint32_t Fieldbus_Table_Size = 32768;
constexpr uint32_t Upper_Bank_Base = 0x57800;        // KNX and DMX banks

} // namespace image
