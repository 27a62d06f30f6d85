#include "image/fieldbus/knx_par_block.h"

#include "image/sections/par_records.h"

namespace image {

void TKNXParRec::Default_KNX_Par()
{
    Bytes.fill(0);
    Set_U32(knx::Bus_Baudrate, 125000);
    Set_U32(knx::Ser_Baudrate, 9600);
    Set_U16(knx::Ser_Data_Bits, 8);
    const uint8_t addresses[12] = {192, 168, 0, 10, 255, 255, 255, 0, 255, 255, 255, 255};
    for (int i = 0; i < 12; ++i)
        Bytes[knx::IP + i] = addresses[i];
    Set_U16(knx::IP_Port_1, 10000);
    Set_U16(knx::IP_Port_2, 10001);
    Set_U16(knx::IP_Port_3, 10001);
    Set_U32(knx::Field_Baudrate, 9600);
    Set_U16(knx::Field_Data_Bits, 8);
    for (int i = 0; i < 8; ++i)
        Bytes[knx::Fixed_436 + i] = 8;
    Set_U16(knx::KNXnet_IP_Port, 3671);
}

void TKNXParRec::Copy_Object_Counts(std::span<const uint8_t> parGenRec, bool withOctetString)
{
    // Slot in the block of each object type of the object table's order
    // (AI, AO, BI, BO, LAV, DTV, PIV, CSV, IV, MSI, MSO, MSV, AV, BV, LSP, LSZ, AD, ACC).
    static const int slot[18] = {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 2, 5, 14, 15, 16, 17};
    for (int t = 0; t < 18; ++t) {
        const int from = t <= 8 ? rec::First_Counts + 4 * t : rec::Second_Counts + 4 * (t - 9);
        Set_U32(knx::Counts + 4 * slot[t], Get_U32(parGenRec, from));
    }
    if (withOctetString)
        Set_U32(knx::Num_OS, Get_U32(parGenRec, rec::Num_OS));
}

std::size_t TKNXParRec::Write_KNX_Par_Block(TBankBuffer &bank, std::size_t position) const
{
    std::array<uint8_t, Par_Block_Size> block{};
    std::copy(Bytes.begin(), Bytes.end(), block.begin());
    // Alignment gaps of the record: never part of the block.
    for (int gap : {1333, 1337, 1338, 1339})
        block[gap] = 0;
    Put_U32(block, knx::Check_Sum, Byte_Sum(std::span<const uint8_t>(block.data(), knx::Check_Sum)));
    return bank.Write(position, block);
}

} // namespace image
