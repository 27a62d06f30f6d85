/*
 * Builds the second-generation M-Bus image, for the main board and, in the Gen2 edition, for an
 * ESP32 board as well. A pass fills the parameter block from ParGen.xml, lays the network out into
 * wired and wireless areas and a meter table, makes the BACnet objects, and then writes these
 * sections to a bank one after another. Objects, areas and Par_MBus are members that the next pass
 * overwrites, so one board's banks must be written before the other board is prepared. Sections
 * are zero-filled to fixed sizes because the device addresses below are constants.
 */
#include "image/mbus/mbus_gen2_image.h"

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/mbus/mbus_objects.h"

namespace image {

namespace {

// These addresses have to agree with the section order and sizes used by the Create_Bin methods.
// The wired area starts at 0x60000 + 0x8800 = 0x68800 on the main board, and the BDT address lies
// 0xF780 above it; on the ESP32, 0x32FF80 - 0x320800 gives the same 0xF780. Resizing a section
// means moving the addresses behind it.
constexpr uint32_t Main_Base = 0x4F800;
constexpr uint32_t Wired_Base = 0x8800;      // wired area addresses count from 0x60000
constexpr uint32_t ESP32_Base = 0x310000;
constexpr uint32_t ESP32_Wired_Base = 0x320800;
constexpr uint32_t Main_BDT_Address = 0x77F80;
constexpr uint32_t ESP32_BDT_Address = 0x32FF80;

} // namespace

// Keeps the device instance, which Fill_MBus_Objects puts into the command objects' names, so this
// has to run before it.
void TMBusGen2Image::Read_ParGen_MBus(bool esp32)
{
    Device_Instance =
        Par_MBus.Read_ParGen_MBus(FBuild.Open_ParGen(), FBuild.Sources().Converter_Type, esp32, FBuild.Desc_32_Chars);
}

// Rebuilds the meter table and both areas for one board. The base is the device address of the
// wired area's first byte and goes into every address stored there, which is why the areas cannot
// be shared between boards.
void TMBusGen2Image::Read_MBus_Nodes(uint32_t base)
{
    Par_MBus.Set_U8(mbus::Num_Meters, 0);
    const int type = FBuild.Sources().Converter_Type;
    const TParGenFile pg = FBuild.Open_ParGen();
    // The wireless edition polls wired meters only when the board has the M-Bus line.
    const bool takeWired = type != converter::Wireless_MBus || (pg.Exists() && pg.Int("Sel_Dev_MBus_Present", 0) == 1);

    // The ESP32 pass lays out the same network for other addresses: it is
    // read and planned once.
    if (!FNetwork_Read) {
        // Once read, the network stays for the life of this object: a later call does not notice
        // another source file or a changed wired-meter setting.
        const QString &file = FBuild.Sources().MBus_File;
        Network = Read_MBus_Network(FBuild.Files().Open(file), file, TMBusRules::Gen2, takeWired);
        Plan_MBus_Positions(Network, TMBusRules::Gen2);
        FNetwork_Read = true;
    }

    // The meter table has 32 records and a one-byte count.
    if (Network.wMBus_Nodes.size() > std::size_t(wMBus_Meter_Records))
        throw EImageBuildError(QStringLiteral("The M-Bus network has %1 wireless meters; the converter takes at most %2.")
                                   .arg(Network.wMBus_Nodes.size())
                                   .arg(wMBus_Meter_Records));
    // Cleared first, so records beyond the last wireless meter are written as zeros.
    for (auto &m : Meters)
        m.fill(0);
    for (std::size_t i = 0; i < Network.wMBus_Nodes.size(); ++i) {
        const TMBus_Nodo &n = Network.wMBus_Nodes[i];
        auto &m = Meters[i];
        // Record layout: manufacturer at 0, ID at 2, version at 6, device type at 7, key from 8,
        // key flag at 24. The key therefore has room for 16 bytes.
        Put_U16(m, 0, n.wMBus_ManID);
        Put_U32(m, 2, n.ID);
        Put_U8(m, 6, n.wMBus_Ver);
        Put_U8(m, 7, n.wMBus_DevType);
        std::copy(n.wMBus_Key.begin(), n.wMBus_Key.end(), m.begin() + 8);
        Put_U8(m, 24, n.wMBus_En_Key);
    }
    Par_MBus.Set_U8(mbus::Num_Meters, uint32_t(Network.wMBus_Nodes.size()));

    // Wired area: header, tables, trailer.
    Wired_Area = TBankBuffer("the wired M-Bus area", 196609);
    // Byte 0 is 0x20, bytes 1 to 4 hold the table address, bytes 5 to 8 the trailer address, and
    // the last four stay zero. Unlike the first generation these are addresses, not bank offsets:
    // with base 0x8800 the tables are at 0x880D.
    uint8_t head[13] = {0x20};
    Put_U32(head, 1, base + 13);
    Wired_Area.Write(0, head);
    std::size_t pos = Write_MBus_Tables(Wired_Area, 13, 0, base, Network.MBus_Nodes, Network.MBus_Nodes_Add, TMBusRules::Gen2);
    uint8_t word[4];
    // Filled in afterwards, as the trailer's place is known only once the tables are written.
    Put_U32(word, 0, base + uint32_t(pos));
    Wired_Area.Write(5, word);
    if (pg.Exists()) {
        // Checked here because only the trailer stores this count in one byte; 256 would not fit.
        if (Network.MBus_Nodes.size() > 255)
            throw EImageBuildError(QStringLiteral("The M-Bus network has %1 wired nodes; the converter reads at most 255.")
                                       .arg(Network.MBus_Nodes.size()));
        // Ten bytes of fields and one spare byte. The delay goes in twice: cut
        // to the 16-bit field, and whole in the 32-bit one, which is where a
        // delay above 65535 ms (the dialog allows 864000) reaches the device.
        uint8_t trailer[11] = {};
        const uint32_t delay = pg.Required("Meter_Req_Delay");
        Put_U8(trailer, 0, pg.Required("Meter_Baud"));
        Put_U8(trailer, 1, pg.Required("Meter_Par"));
        // A delay of 100000 ms gives 34464 here and the full 100000 at offset 6.
        Put_U16(trailer, 2, delay & 0xFFFF);
        Put_U8(trailer, 4, pg.U8("Meter_NS_Error_Code", 255));
        Put_U8(trailer, 5, uint32_t(Network.MBus_Nodes.size()));
        Put_U32(trailer, 6, delay);
        Wired_Area.Write(pos, trailer);
    }

    // Wireless area: no header, addresses from its own start.
    Wireless_Area = TBankBuffer("the wireless M-Bus area", 196609);
    Write_MBus_Tables(Wireless_Area, 0, 0, 0, Network.wMBus_Nodes, Network.wMBus_Nodes_Add, TMBusRules::Gen2);
}

// Makes the objects from Network and enters their counts in Par_MBus, so it comes after
// Read_MBus_Nodes and before the parameter block is written. The base is kept for
// Write_BACnet_Objects_Full, which works out the text address from it.
void TMBusGen2Image::Fill_MBus_Objects(uint32_t base)
{
    FBase = base;
    const bool desc32 = FBuild.Desc_32_Chars;
    Objects = std::make_unique<TMBusObjectTable>(desc32, Object_Capacity(desc32));
    const QString n = QString::number(Device_Instance);
    // Instance 7 gives Device7_Address or, in the short form, Dev7_Addr. With a seven-digit
    // instance the longest names take 30 and 16 characters.
    const std::array<QString, 4> names =
        desc32 ? std::array<QString, 4>{QStringLiteral("Device") + n + QStringLiteral("_AppReset_SUBCODE"),
                                        QStringLiteral("Device") + n + QStringLiteral("_Address"),
                                        QStringLiteral("Device") + n + QStringLiteral("_Execute_Command"),
                                        QStringLiteral("Device") + n + QStringLiteral("_Reset_Converter")}
               : std::array<QString, 4>{QStringLiteral("Dev") + n + QStringLiteral("_ApReS"),
                                        QStringLiteral("Dev") + n + QStringLiteral("_Addr"),
                                        QStringLiteral("Dev") + n + QStringLiteral("_ExCom"),
                                        QStringLiteral("Dev") + n + QStringLiteral("_ResCo")};
    Objects->Make_MBus_Objects(Network, TMBusRules::Gen2, names);
    for (int t : {MBus_AI, MBus_DTV, MBus_PIV, MBus_CSV, MBus_MSV})
        Par_MBus.Set_U32(mbus::Counts + 4 * t, Objects->Count(t));
}

std::size_t TMBusGen2Image::Write_BACnet_Objects_Full(TBankBuffer &bank, std::size_t position) const
{
    const int records = Object_Capacity(Objects->Desc_32_Chars());
    // Text begins after the full record capacity, used or not: at 0x4F800 + 16 * 2048 = 0x57800 on
    // the main board, or 0x53800 with 1024 records. The zeros below then bring the section to its
    // fixed size.
    std::size_t pos = Objects->Write_Records(bank, position, records, FBase + 16u * uint32_t(records));
    pos = Objects->Write_Text(bank, pos);
    return bank.Write_Zeros(pos, position + Object_Section_Size - pos);
}

std::size_t TMBusGen2Image::Copy_MBus_Area(TBankBuffer &bank, std::size_t position) const
{
    // An area over its limit would be cut inside a record and leave the
    // converter reading half a table: the build stops instead.
    if (std::size_t(Wired_Area.Len()) > MBus_Area_Size)
        throw EImageBuildError(QStringLiteral("Error!!! Too many varaibles selected for M-Bus"));
    // The fill to the full size keeps the BDT section, which follows in the Gen2 image, at its
    // constant address.
    bank.Write(position, Wired_Area.Bytes());
    return bank.Write_Zeros(position + std::size_t(Wired_Area.Len()), MBus_Area_Size - std::size_t(Wired_Area.Len()));
}

std::size_t TMBusGen2Image::Copy_wMBus_Area(TBankBuffer &bank, std::size_t position) const
{
    // Same rule as for the wired area: exactly the limit still fits, one byte more stops the
    // build.
    if (std::size_t(Wireless_Area.Len()) > wMBus_Area_Size)
        throw EImageBuildError(QStringLiteral("Error!!! Too many varaibles selected for wM-Bus"));
    bank.Write(position, Wireless_Area.Bytes());
    return bank.Write_Zeros(position + std::size_t(Wireless_Area.Len()),
                            wMBus_Area_Size - std::size_t(Wireless_Area.Len()));
}

std::size_t TMBusGen2Image::Write_wMBus_Meters(TBankBuffer &bank, std::size_t position) const
{
    for (const auto &m : Meters)
        position = bank.Write(position, m);
    return position;
}

// Prepares the main board's data without writing a bank. Defaults come first because the later
// steps write into Par_MBus, and the objects come last because they need the network, the name
// length and the device instance.
void TMBusGen2Image::Make_Objects_Only()
{
    Par_MBus.Default_Par_MBus();
    Read_ParGen_MBus(false);
    Read_MBus_Nodes(Wired_Base);
    Fill_MBus_Objects(Main_Base);
}

// Writes the main bank alone, with the sections in the same order as the Gen2 image but no BDT
// section after them.
void TMBusGen2Image::Create_Bin_wMBus()
{
    Make_Objects_Only();
    std::size_t pos = Write_BACnet_Objects_Full(Main, 0);
    pos = Copy_wMBus_Area(Main, pos);
    pos = Write_wMBus_Meters(Main, pos);
    pos = Par_MBus.Write_Par_MBus_Block(Main, pos);
    Copy_MBus_Area(Main, pos);
}

void TMBusGen2Image::Create_Bin_MBus_Gen2()
{
    // Cleared even if no BDT is loaded below, so entries from an earlier build cannot reach this
    // image.
    FBuild.BDT_Table.Clear();
    Make_Objects_Only();
    // Bit 0 of the flags decides whether the BDT file is read; the flags are valid only after
    // Make_Objects_Only.
    if (Par_MBus.U32(mbus::BACnet_Flags) & 1)
        FBuild.BDT_Table.Load(FBuild.Files().Open(FBuild.Sources().BACnet_BDT_File), FBuild.Sources().BACnet_BDT_File);
    Par_MBus.Set_U32(mbus::BDT_Address, Main_BDT_Address);

    std::size_t pos = Write_BACnet_Objects_Full(Main, 0);
    pos = Copy_wMBus_Area(Main, pos);
    pos = Write_wMBus_Meters(Main, pos);
    pos = Par_MBus.Write_Par_MBus_Block(Main, pos);
    pos = Copy_MBus_Area(Main, pos);
    FBuild.BDT_Table.Write_Section(Main, pos);

    // The ESP32 board: the same network for its own addresses.
    Par_MBus.Default_Par_MBus();
    Read_ParGen_MBus(true);
    // The defaults have just replaced the main board's values, so the addresses are set anew here,
    // and the two calls below enter the meter and object counts again.
    Par_MBus.Set_U32(mbus::ESP32_Object_Address, ESP32_Base);
    Par_MBus.Set_U32(mbus::ESP32_MBus_Address, ESP32_Wired_Base);
    Par_MBus.Set_U32(mbus::BDT_Address, ESP32_BDT_Address);
    Read_MBus_Nodes(ESP32_Wired_Base);
    Fill_MBus_Objects(ESP32_Base);

    // This bank has no wireless area or meter table: the wired area follows the objects directly,
    // at 0x320800 - 0x310000 = 0x10800.
    pos = Write_BACnet_Objects_Full(Bank2_ESP32, 0);
    pos = Copy_MBus_Area(Bank2_ESP32, pos);
    FBuild.BDT_Table.Write_Section(Bank2_ESP32, pos);
    // The ESP32 parameter block gets a bank of its own, written once the counts and addresses of
    // this pass are in place.
    Par_MBus.Write_Par_MBus_Block(Bank1_ESP32, 0);
}

} // namespace image
