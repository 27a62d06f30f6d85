/*
 * Sets the defaults of the two parameter layouts and writes each to the bank as 2048 bytes with a
 * byte sum in the last four. The defaults belong before the ParGen readers, which overwrite single
 * fields and leave the rest.
 */
#include "image/sections/par_records.h"

#include "app/converter_types.h"

namespace image {

void TParGenRec::Default_Par_Gen(int converterType)
{
    Bytes.fill(0);
    Set_U32(rec::CAN_Baudrate, 250000);
    Set_U32(rec::Ser_Baudrate, 9600);
    Set_U16(rec::Ser_Data_Bits, 8);
    const bool masterOrWired = converterType == converter::Modbus_RTU_Master || Is_Wired_MBus_Edition(converterType);
    Set_U32(rec::Modbus_Slave_ID, masterOrWired ? 0 : 1);
    Set_U16(rec::IP_Port_1, 10000);
    Set_U16(rec::Field_Data_Bits, 8);
    Set_U8(rec::BACnet_Ser_Max_Master, 1);
    Set_U8(rec::BACnet_Ser_Max_Info_Frames, 1);
    Set_U16(rec::BACnet_Ser_Network, 1);
    Set_U32(rec::Slaves_Present_Pos, 0xFFFFFFFFu);
}

std::size_t TParGenRec::Write_Par_Gen_Block(TBankBuffer &bank, std::size_t position) const
{
    // Packing 48 bytes of cells into 12 shortens the record by 36: byte 420 goes to 384 and
    // BACnet_Flags moves from 640 to 604. Bytes 644 to 2043 stay zero.
    std::array<uint8_t, Par_Block_Size> block{};
    // Record bytes 0..371 keep their offsets.
    for (int i = 0; i < rec::IP2; ++i)
        block[i] = Bytes[i];
    // The twelve 32-bit cells of IP2, SM2 and GAT2 give one byte each.
    for (int cell = 0; cell < 12; ++cell)
        block[372 + cell] = Bytes[rec::IP2 + 4 * cell];
    // Record bytes 420..679 follow directly.
    for (int i = 420; i < rec::Size; ++i)
        block[i - 36] = Bytes[i];
    Put_U32(block, 2044, Byte_Sum(std::span<const uint8_t>(block.data(), 2044)));
    return bank.Write(position, block);
}

void TParBlock2048::Default_Par_Block()
{
    Bytes.fill(0);
    Set_U32(0, 125000);
    Set_U32(4, 125000);
    Set_U32(12, 9600);
    Set_U16(16, 8);
    // The address, mask and gateway fields lie next to each other, so one run of 12 bytes fills
    // all three.
    const uint8_t ip[12] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    for (int i = 0; i < 12; ++i)
        Bytes[blk::BACnet_IP + i] = ip[i];
    Set_U16(52, 10000);
    Set_U16(blk::IP_Port_2, 10001);
    Set_U16(blk::IP_Port_3, 10001);
    for (int i = 436; i < 444; ++i)
        Bytes[i] = 8;
}

std::size_t TParBlock2048::Write_Par_Block_2048(TBankBuffer &bank, std::size_t position)
{
    // The sum covers the bytes before it, so it must be stored after the last field change.
    Set_U32(blk::Check_Sum, Byte_Sum(std::span<const uint8_t>(Bytes.data(), blk::Check_Sum)));
    return bank.Write(position, Bytes);
}

void Put_Name_16(std::span<uint8_t> area, std::size_t offset, const QString &name)
{
    // All 16 bytes are written each time, so nothing of a longer earlier name remains.
    for (int i = 0; i < rec::Name_Station_Size; ++i)
        area[offset + i] = i < name.size() ? static_cast<uint8_t>(name.at(i).unicode() & 0xFF) : 0;
}

} // namespace image
