#include "image/snmp/snmp_par_block.h"

#include "image/build/image_build.h"
#include "image/sections/par_records.h"

#include <algorithm>

namespace image {

void TSNMPParRec::Default_SNMP_Par()
{
    Bytes.fill(0);
    Set_U32(snmp::Bus_Baudrate, 125000);
    Set_U32(snmp::Ser_Baudrate, 9600);
    Set_U16(snmp::Ser_Data_Bits, 8);
    const uint8_t addresses[12] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    for (int i = 0; i < 12; ++i)
        Bytes[snmp::IP + i] = addresses[i];
    Set_U16(snmp::IP_Port_1, 10000);
    Set_U16(snmp::IP_Port_2, 10001);
    Set_U16(snmp::BACnet_Port, 10001);
    Set_U32(snmp::Field_Baudrate, 9600);
    Set_U16(snmp::Field_Data_Bits, 8);
}

std::size_t TSNMPParRec::Write_SNMP_Par_Block(TBankBuffer &bank, std::size_t position) const
{
    std::array<uint8_t, Par_Block_Size> block{};
    std::copy(Bytes.begin(), Bytes.begin() + snmp::Block_Head, block.begin());
    std::copy(Bytes.begin() + snmp::Block_Head, Bytes.end(), block.begin() + snmp::Block_Tail);
    Put_U32(block, 2044, Byte_Sum(std::span<const uint8_t>(block.data(), 2044)));
    return bank.Write(position, block);
}

void Copy_Object_Counts_SNMP(const TImageBuild &build, TSNMPParRec &rec)
{
    // SNMP block offset of each object type, in the object table's type order
    // (AI, AO, BI, BO, LAV, DTV, PIV, CSV, IV, MSI, MSO, MSV, AV, BV, LSP, LSZ,
    // AD, ACC, OCTET STRING).
    static const int offsets[19] = {268, 272, 276, 280, 292, 296, 288, 284, 380, 384,
                                    388, 392, 372, 376, 396, 400, 404, 408, snmp::Num_OS};
    for (int t = 0; t < 19; ++t)
        rec.Set_U32(offsets[t], build.Object_Count(t));
}

} // namespace image
