#pragma once

// The image of the BACnet / CANopen edition, built for the device address
// 0x4F800 (127096 bytes, written as bank1.bin):
//   0x00000  BACnet object section (67584 bytes)
//   0x10800  SDO server read table, 0x14800 SDO server write table
//   0x18800  general parameter block (2048)
//   0x19000  SDO client read table, 0x1B000 SDO client write table
//   0x1D000  receive PDO table, 0x1E000 transmit PDO table
//   0x1F000  broadcast distribution table (120)

#include "image/fieldbus/canopen_tables.h"

namespace image {

class TImageBuild;

// One build of the CANopen image inside the build context.
class TCANopenImage
{
public:
    explicit TCANopenImage(TImageBuild &build) : FBuild(build) {}

    void Create_Bin_CANopen();
    void Read_ParGen_CANopen();
    void Load_CANopen_Tables();
    void Write_Bin_CANopen();

    TCANopenTables Tables;

private:
    TImageBuild &FBuild;
};

} // namespace image
