#pragma once

// The second-generation M-Bus image of the wired editions (types 1 and 20,
// bank3.bin and the ESP32 pair) and of the wireless edition (type 21,
// bank1.bin), based at 0x4F800:
//   0x00000  object section: 2048 records (1024 with 32-character names), texts
//   0x10800  wireless M-Bus area, zero-filled to 31744 bytes
//   0x18400  32 wireless meter records of 32 bytes
//   0x18800  parameter block
//   0x19000  wired M-Bus area (addresses from 0x60000), zero-filled to 63360
//   0x28780  broadcast distribution table (types 1 and 20)

#include "image/build/image_bytes.h"
#include "image/mbus/mbus_network.h"
#include "image/mbus/mbus_objects.h"
#include "image/mbus/mbus_par_block.h"

#include <memory>

namespace image {

class TImageBuild;

constexpr int wMBus_Meter_Records = 32;
constexpr std::size_t wMBus_Area_Size = 31744;
constexpr std::size_t MBus_Area_Size = 63360;

class TMBusGen2Image
{
public:
    explicit TMBusGen2Image(TImageBuild &build) : FBuild(build) {}

    void Create_Bin_MBus_Gen2(); // types 1 and 20
    void Create_Bin_wMBus();     // type 21

    // The objects the image serves, without writing anything: what the EDE
    // export lists.
    void Make_Objects_Only();

    void Read_ParGen_MBus(bool esp32);
    // Reads the network, builds the wired area for the device address `base`
    // and the wireless area, and fills the wireless meter records.
    void Read_MBus_Nodes(uint32_t base);
    void Fill_MBus_Objects(uint32_t base);
    std::size_t Write_BACnet_Objects_Full(TBankBuffer &bank, std::size_t position) const;
    std::size_t Copy_MBus_Area(TBankBuffer &bank, std::size_t position) const;
    std::size_t Copy_wMBus_Area(TBankBuffer &bank, std::size_t position) const;
    std::size_t Write_wMBus_Meters(TBankBuffer &bank, std::size_t position) const;

    TParMBusRec Par_MBus;
    uint32_t Device_Instance = 1;
    TMBusNetwork Network;
    std::unique_ptr<TMBusObjectTable> Objects;
    TBankBuffer Wired_Area{"the wired M-Bus area", 196609};
    TBankBuffer Wireless_Area{"the wireless M-Bus area", 196609};
    std::array<std::array<uint8_t, 32>, wMBus_Meter_Records> Meters{};

    TBankBuffer Main{"the M-Bus image", 3145729};
    TBankBuffer Bank1_ESP32{"the ESP32 parameter bank", 131073};
    TBankBuffer Bank2_ESP32{"the ESP32 table bank", 131073};

private:
    uint32_t FBase = 0; // device address of the object section
    bool FNetwork_Read = false;
    TImageBuild &FBuild;
};

} // namespace image
