#pragma once

// The first-generation image of the wired M-Bus editions (types 1 and 20).
//
// Ethernet layout (BACnet/IP): bank 1 holds the general parameter block, then
// from 2048 the byte 0x20, the node-table offset (2057), the trailer offset,
// the node, variable and unit-text tables and the 6-byte meter trailer; bank 2
// holds the object records (2048, or 1024 with 32-character names) and the
// text area, for the device address 0x60000. Type 20 also gets bank 3: bank 1
// zero-filled to 0xF800, then bank 2.
//
// MS/TP layout (any other BACnet type): bank 1 alone, with the tables from 12,
// the objects at the next multiple of 4 and a 66-byte trailer, for the device
// address 0x124000.

#include "image/build/image_bytes.h"
#include "image/mbus/mbus_network.h"
#include "image/mbus/mbus_objects.h"

#include <memory>

namespace image {

class TImageBuild;

class TMBusGen1Image
{
public:
    explicit TMBusGen1Image(TImageBuild &build) : FBuild(build) {}

    void Create_Bin_MBus_Gen1();

    // ParGen.xml's BACnet_Type (0 without the file, the element or a number).
    int Read_BACnet_Type();
    void Read_ParGen_MBus();
    void Load_MBus_Network();
    void Build_MBus_MSTP();
    void Make_Bank3_Type20();

    bool MSTP_Layout = false;
    TMBusNetwork Network;
    std::unique_ptr<TMBusObjectTable> Objects;
    TBankBuffer Bank1{"M-Bus bank 1", 196609};
    TBankBuffer Bank2{"M-Bus bank 2", 196609};
    TBankBuffer Bank3{"M-Bus bank 3", 3145729};

private:
    void Make_Objects(TMBusRules rules);

    TImageBuild &FBuild;
};

} // namespace image
