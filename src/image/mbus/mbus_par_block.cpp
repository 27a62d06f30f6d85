/*
 * Fills the M-Bus parameter block, an array of bytes at fixed offsets, and writes it with a
 * checksum. Default_Par_MBus comes first because it clears the array; Read_ParGen_MBus then
 * overwrites what the converter type and the project settings decide and leaves other offsets as
 * they were. Write_Par_MBus_Block pads the result to its full size and adds the sum.
 */
#include "image/mbus/mbus_par_block.h"

#include "app/converter_types.h"
#include "image/build/project_files.h"
#include "image/sections/par_records.h"

#include <algorithm>
#include <iterator>

namespace image {

void TParMBusRec::Default_Par_MBus()
{
    Bytes.fill(0);
    Set_U32(0, 125000);
    Set_U32(4, 125000);
    Set_U32(mbus::MSTP_Baudrate, 9600);
    const uint8_t addresses[12] = {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255};
    // One run of twelve bytes: address, mask and gateway. Four bytes of 255 are also what
    // Read_ParGen_MBus stores for a gateway that is switched off.
    std::copy(std::begin(addresses), std::end(addresses), Bytes.begin() + mbus::IP);
    Set_U16(52, 10000);
    Set_U16(54, 10001);
    Set_U16(56, 10001);
    Set_U8(58, 10);
    Set_U32(60, 9600);
    Set_U32(mbus::Meter_Baudrate, 2400);
    Set_U8(529, 1);
    for (int off = 532; off <= 539; ++off)
        Set_U8(off, 8);
    for (int off = 559; off <= 562; ++off)
        Set_U8(off, 1);
    Set_U8(570, 191);
    Set_U8(590, 1);
    // This is the device address of the wireless meter records: the image base 0x4F800 plus their
    // offset 0x18400.
    Set_U32(mbus::Meter_Records_Address, 0x67C00);
}

// The rates are not in rising order: index 7 gives 115200 and index 8 gives 76800. An index
// outside the list gives 9600.
uint32_t MBus_MSTP_Baudrate(int converterType, int index)
{
    if (converterType == converter::MBus) {
        static const uint32_t rates[9] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 76800};
        return index >= 0 && index < 9 ? rates[index] : 9600;
    }
    return MSTP_Baudrate(index);
}

// Returns the BACnet device instance and hands the description length back through `desc32`.
// Without a settings file the instance is 1, `desc32` keeps the caller's value, and only the port
// values of the MBus type are set.
uint32_t TParMBusRec::Read_ParGen_MBus(const TParGenFile &pg, int converterType, bool esp32, bool &desc32)
{
    uint32_t deviceInstance = 1;
    if (converterType == converter::MBus) {
        Set_U8(mbus::Port_Flags, 32);
        Set_U16(54, 10001);
        Set_U16(56, 10001);
    }
    if (!pg.Exists())
        return deviceInstance;

    const int bacnetType = pg.Int("BACnet_Type", 0);
    desc32 = pg.Flag("BACnet_Desc_Chars_Limit");

    auto put = [this](int offset, const TOctets &o) { std::copy(o.begin(), o.end(), Bytes.begin() + offset); };
    const TOctets ip = pg.Octets("BACnet_IP", {192, 168, 0, 5});
    const TOctets sm = pg.Octets("BACnet_SM", {255, 255, 255, 0});
    // The ESP32 board takes the gateway as the elements give it.
    const TOctets gat = pg.Octets("BACnet_GAT", {192, 168, 0, 1});
    put(mbus::IP, ip);
    put(mbus::SM, sm);
    put(mbus::GAT, pg.Flag("BACnet_EN_GAT") ? gat : TOctets{255, 255, 255, 255});
    if (esp32) {
        put(mbus::ESP32_IP, ip);
        put(mbus::ESP32_IP + 4, sm);
        put(mbus::ESP32_IP + 8, gat);
    }

    const QString defaultName = QStringLiteral("devicename1");
    // Type 0 fills the Ethernet fields, 1 and 2 the serial ones. Another value fills neither and
    // leaves the instance at 1.
    if (bacnetType == 0) {
        Set_U16(mbus::BACnet_Port, pg.U16("BACnet_PORT", 47808));
        Put_Name_16(Bytes, mbus::Name_Station, pg.Text("BACnet_NAME_STA", defaultName));
        deviceInstance = pg.U32("BACnet_DEV_IDE", 1);
        Set_U32(mbus::BACnet_Dev_ID, deviceInstance);
        // The bit is added to the flags already there, so the other bits survive; an unset option
        // does not clear it.
        if (pg.Flag("BACnet_EN_BBMD"))
            Set_U32(mbus::BACnet_Flags, U32(mbus::BACnet_Flags) | 1);
    } else if (bacnetType == 1 || bacnetType == 2) {
        const uint32_t baud = MBus_MSTP_Baudrate(converterType, pg.Int("BACnet_Ser_Baudrate", 0));
        // Rate and parity are each stored at two offsets, which have to be kept equal.
        Set_U32(mbus::MSTP_Baudrate, baud);
        Set_U32(mbus::MSTP_Baudrate_2, baud);
        // This block takes the parity index as the dialog stores it.
        const uint8_t parity = pg.U8("BACnet_Ser_Parity", 0);
        Set_U32(mbus::MSTP_Parity, parity);
        Set_U8(mbus::MSTP_Parity_2, parity);
        Set_U8(526, 0);
        Set_U8(532, 8);
        Set_U8(mbus::BACnet_Ser_MAC, pg.U8("BACnet_Ser_ID", 0));
        Set_U8(mbus::BACnet_Ser_Max_Master, pg.U8("BACnet_Ser_Max_Master", 1));
        Set_U8(mbus::BACnet_Ser_Max_Info_Frames, pg.U8("BACnet_Ser_Max_Info_Frames", 1));
        deviceInstance = pg.U32("BACnet_Ser_DEV_IDE", 0);
        Set_U32(mbus::BACnet_Ser_Dev_ID, deviceInstance);
        Set_U16(mbus::BACnet_Ser_Network, pg.U16("BACnet_Ser_Network", 1));
        Put_Name_16(Bytes, mbus::Name_Station, pg.Text("BACnet_Ser_NAME_STA", defaultName));
        // This must stay after the general addresses above, as it replaces them at the same
        // offsets.
        if (Is_Wired_MBus_Edition(converterType)) {
            // The second Ethernet port of the MS/TP boards.
            put(mbus::IP, pg.Octets("Eth2_IP", {192, 168, 0, 5}));
            put(mbus::SM, pg.Octets("Eth2_SM", {255, 255, 255, 0}));
            put(mbus::GAT, pg.Gateway("Eth2_GAT", "Eth2_EN_GAT"));
        }
    }

    const int meterBaud = pg.Int("Meter_Baud", 0);
    // Each index doubles the rate: 0 gives 300, 3 gives 2400 and 7 gives 38400.
    Set_U32(mbus::Meter_Baudrate, meterBaud >= 0 && meterBaud <= 7 ? 300u << meterBaud : 2400);
    Set_U8(mbus::Meter_Parity, pg.U8("Meter_Par", 2));
    Set_U8(529, 0);
    Set_U8(535, 8);

    uint32_t cField = pg.Flag("Enable_Use_Fix_C_Field") ? 0x80 : 0;
    // The value is stored even when its switch, bit 0x80, is off. A missing or 0 setting gives
    // 0x5B, or 0xDB with the switch on; another setting gives 0x7B or 0xFB.
    cField |= !pg.Has("Use_Fix_C_Field_Value") || pg.Text_Is("Use_Fix_C_Field_Value", "0") ? 0x5B : 0x7B;
    Set_U32(mbus::Fix_C_Field, cField);
    Set_U32(mbus::Meter_Ext_TimeOut, pg.U32("Meter_Extention_TimeOut", 0));

    if (converterType == converter::Wireless_MBus) {
        const int mode = pg.Int("wMBus_Mode", 0);
        // The dialog index is mapped to the stored mode number; 0 and anything above 4 give 1.
        Set_U8(mbus::wMBus_Mode, mode == 1 ? 5 : mode == 2 ? 15 : mode == 3 ? 17 : mode == 4 ? 11 : 1);
        Set_U8(mbus::wMBus_Radio_Channel, pg.U8("wMBus_Radio_Channel", 0));
        Set_U8(mbus::Port_Flags, 32);
        Set_U32(504, 19200);
        Set_U8(522, 0);
        Set_U8(528, 1);
        Set_U8(534, 8);
        Set_U8(584, 3);
        Set_U8(585, 5);
        Set_U8(586, 5);
    }
    Set_U8(mbus::Reset_24H, pg.Flag("Reset_24H") ? 1 : 0);
    return deviceInstance;
}

std::size_t TParMBusRec::Write_Par_MBus_Block(TBankBuffer &bank, std::size_t position) const
{
    std::array<uint8_t, 2048> block{};
    std::copy(Bytes.begin(), Bytes.end(), block.begin());
    // The sum covers the first 2044 bytes, zero padding included, and fills the last four. It has
    // to be taken after the copy, and a later change to the block would make it wrong.
    Put_U32(block, 2044, Byte_Sum(std::span<const uint8_t>(block.data(), 2044)));
    return bank.Write(position, block);
}

} // namespace image
