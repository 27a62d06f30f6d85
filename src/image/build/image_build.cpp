/*
 * Turns the project files of one converter type into bank images in memory and writes finished
 * images to disk. Build_Bin_Image picks the builder. A Modbus builder here first sets the records
 * to defaults, then reads ParGen.xml and loads the tables, which also counts the objects in the
 * records, and serializes into the bank buffers last, because counts and addresses go out with the
 * records. The master editions fill a second object table twice, once for the K64 and once for the
 * ESP32. Result copies the buffers out, and Write_Bank_Files stages and commits them.
 */
#include "image/build/image_build.h"

#include "app/converter_types.h"
#include "app/project/build_error.h"
#include "app/shared_state.h"
#include "image/fieldbus/canopen_image.h"
#include "image/fieldbus/fieldbus_images.h"
#include "image/mbus/mbus_images.h"
#include "image/snmp/snmp_agent_image.h"
#include "image/snmp/snmp_manager_image.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"

#include <QDir>
#include <memory>

namespace image {

namespace {

// Device addresses of the K64 and ESP32 table banks.
constexpr uint32_t K64_Base = 0x80000;
constexpr uint32_t ESP32_Base = 0x310000;
// A section's device address is the bank base plus its offset: 0x80000 + 0x10800 = 0x90800 on the
// K64 and 0x310000 + 0x10800 = 0x320800 on the ESP32. This holds only while the sections in front
// keep their size.
constexpr uint32_t Table_Bank_Requests = 0x10800; // after the object section
constexpr uint32_t Table_Bank_BDT = 0x18800;      // after the request section
constexpr uint32_t TCPM_K64_Objects = 0x8000;     // type 3 puts the requests first on the K64

// Counter of an object type in the general record.
int Par_Gen_Count_Offset(int typeIndex)
{
    // Types 0 to 8 and 9 to 17 sit in two separate runs of nine counters, so index 10 lies at
    // Second_Counts + 4. Index 18 has its own counter, and anything above it falls to Num_BSV.
    if (typeIndex <= 8)
        return rec::First_Counts + 4 * typeIndex;
    if (typeIndex <= 17)
        return rec::Second_Counts + 4 * (typeIndex - 9);
    return typeIndex == 18 ? rec::Num_OS : rec::Num_BSV;
}

// Counter of an object type in the K64/ESP32 block, whose counts follow the
// board's own order (AI, AO, AV, BI, BO, BV, LAV, DTV, PIV, CSV, IV, MSI, MSO,
// MSV, LSP, LSZ, AD, ACC), with OCTET STRING apart.
int Par_Block_Count_Offset(int typeIndex)
{
    // Slots count from 1, hence the - 1 below: index 12 has slot 3 and so the counter at
    // blk::Counts + 8. An index above 18 would read past the table, so the callers leave out the
    // last object type.
    static const int place[18] = {1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 3, 6, 15, 16, 17, 18};
    if (typeIndex == 18)
        return blk::Num_OS;
    return blk::Counts + 4 * (place[typeIndex] - 1);
}

// The count exists only in the record's bytes, so it is read, raised and stored back: FF 00 00 00
// becomes 00 01 00 00. Counts add up over repeated loads until they are zeroed.
void Increment(std::span<uint8_t> area, int offset)
{
    Put_U32(area, offset, Get_U32(area, offset) + 1);
}

} // namespace

// Takes a snapshot, so later changes of the shared state do not reach a build already set up. The
// :: is needed because the bare names would find the members of this struct.
TImageSources TImageSources::From_Shared_State()
{
    TImageSources s;
    s.Converter_Type = ::Converter_Type;
    s.ParGen_File = ::ParGen_File;
    s.BACnet_SetAccess_File = ::BACnet_SetAccess_File;
    s.ModbusM_SetAccess_File = ::ModbusM_SetAccess_File;
    s.ModbusTCPM_SetAccess_File = ::ModbusTCPM_SetAccess_File;
    s.BACnet_BDT_File = ::BACnet_BDT_File;
    s.SNMP_Trap_File = ::SNMP_Trap_File;
    s.SNMP_Manager_File = ::SNMP_Manager_File;
    s.SDO_Server_CANopen_File = ::SDO_Server_CANopen_File;
    s.SDO_Client_CANopen_File = ::SDO_Client_CANopen_File;
    s.PDO_CANopen_File = ::PDO_CANopen_File;
    s.CAN_Rec_Frames_File = ::CAN_Rec_Frames_File;
    s.CAN_Send_Frames_File = ::CAN_Send_Frames_File;
    s.CAN_Rec_Info_File = ::CAN_Rec_Info_File;
    s.CAN_Send_Info_File = ::CAN_Send_Info_File;
    s.J1939_Rec_Frames_File = ::J1939_Rec_Frames_File;
    s.J1939_Send_Frames_File = ::J1939_Send_Frames_File;
    s.KNX_SetAccess_File = ::KNX_SetAccess_File;
    s.DMX_Default_Values_File = ::DMX_Default_Values_File;
    s.MBus_File = ::MBus_File;
    s.MBus_Custom_RV_File = ::MBus_Custom_RV_File;
    s.Template_Folder = ::Template_Folder;
    return s;
}

// Build_Bin_Image asks this before it dispatches, so a type added to its switch yields no files
// until it is accepted here too.
bool Has_Image_Builder(int converterType)
{
    return Is_Modbus_Edition(converterType) || converterType == converter::CANopen || converterType == converter::SNMP_Agent
           || converterType == converter::SNMP_Manager || Find_Fieldbus_Builder(converterType) != nullptr
           || Is_MBus_Edition(converterType);
}

TImageBuild::TImageBuild(const TImageSources &sources) : FSources(sources) {}

// The callback raises the type's counter in Par_Gen_Rec, so the record must have its defaults
// before this call and go into the bank after it. Desc_32_Chars must be settled by then, because
// Write_Section is later given the same flag.
void TImageBuild::Load_BACnet_Objects(uint32_t base, TObjectRows rows)
{
    BACnet_Obj_Table.Load(FFiles.Open(FSources.BACnet_SetAccess_File), FSources.BACnet_SetAccess_File, base, Desc_32_Chars,
                          Object_Type_Count, FSources.Converter_Type,
                          [this](int t) { Increment(Par_Gen_Rec.Bytes, Par_Gen_Count_Offset(t)); }, rows);
}

uint32_t TImageBuild::Object_Count(int typeIndex) const
{
    return Par_Gen_Rec.U32(Par_Gen_Count_Offset(typeIndex));
}

// Fills the second object table for one board and stores the table's address in the parameter
// block. Both board passes share this table and block, so they must be cleared in between.
void TImageBuild::Load_BACnet_Objects_Base(uint32_t base)
{
    // The boards of the second table know no BIT STRING VALUE objects.
    Par_Block_2048.Set_U32(blk::Object_Address, base);
    BACnet_Obj_Table_2.Load(FFiles.Open(FSources.BACnet_SetAccess_File), FSources.BACnet_SetAccess_File, base, Desc_32_Chars,
                            Object_Type_Count - 1, FSources.Converter_Type,
                            [this](int t) { Increment(Par_Block_2048.Bytes, Par_Block_Count_Offset(t)); });
}

// Without this the ESP32 pass would count on top of the K64 pass, and 5 objects of a type would be
// stored as 10.
void TImageBuild::Clear_Block_Object_Counts()
{
    for (int t = 0; t < Object_Type_Count - 1; ++t)
        Par_Block_2048.Set_U32(Par_Block_Count_Offset(t), 0);
}

int TImageBuild::Load_Requests(const QString &fileName, bool tcp)
{
    return Req_Table.Load(FFiles.Open(fileName), fileName, tcp);
}

// The stored address is where the table lands in bank 1: Bank1_Base + Bank1_BDT = 0x4F800 +
// 0x19000 = 0x68800.
void TImageBuild::Load_BDT()
{
    Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);
    BDT_Table.Load(FFiles.Open(FSources.BACnet_BDT_File), FSources.BACnet_BDT_File);
}

// Each section starts where the previous one ended: objects, requests, parameters. The parameter
// record is written as it stands, so all counts and addresses have to be set before this call.
void TImageBuild::Write_Bank1()
{
    std::size_t pos = BACnet_Obj_Table.Write_Section(Bank1_Buf, 0, Desc_32_Chars, BACnet_Obj_Table.Text());
    pos = Req_Table.Write_Section(Bank1_Buf, pos, false);
    Par_Gen_Rec.Write_Par_Gen_Block(Bank1_Buf, pos);
}

void TImageBuild::Create_Bin_ModbusM()
{
    Par_Gen_Rec.Default_Par_Gen(FSources.Converter_Type);
    Par_Block_2048.Default_Par_Block();
    BACnet_Obj_Table.Clear();
    BACnet_Obj_Table_2.Clear();
    Req_Table.Clear();
    BDT_Table.Clear();

    Read_ParGen_ModbusM();
    Load_BACnet_Objects();
    Load_BACnet_Objects_Base(K64_Base);

    const int n = Load_Requests(FSources.ModbusM_SetAccess_File, false);
    Par_Gen_Rec.Set_U32(rec::Num_Requests, n);
    Par_Block_2048.Set_U32(blk::Num_Requests, n);
    Par_Block_2048.Set_U32(blk::Request_Address, K64_Base + Table_Bank_Requests);

    // Bit 0 decides only whether the BDT file is read. The address is stored and the section
    // written in either case, from the cleared table when the bit is 0.
    if (Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        Load_BDT();
    Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);
    Par_Block_2048.Set_U32(blk::BDT_Address, K64_Base + Table_Bank_BDT);

    Write_Bank1();
    BDT_Table.Write_Section(Bank1_Buf, Bank1_BDT);

    // The second table's texts lie where the first table's do, so both images
    // carry the first table's text area.
    const auto &text = BACnet_Obj_Table.Text();
    // Bank2_Buf takes the parameter block and Bank3_Buf the tables. Their order, objects,
    // requests, BDT, has to match the offsets 0, 0x10800 and 0x18800 stored in the block above.
    Par_Block_2048.Write_Par_Block_2048(Bank2_Buf, 0);
    std::size_t pos = BACnet_Obj_Table_2.Write_Section(Bank3_Buf, 0, Desc_32_Chars, text);
    pos = Req_Table.Write_Section(Bank3_Buf, pos, true);
    BDT_Table.Write_Section(Bank3_Buf, pos);

    // The ESP32 pass keeps the parameters, requests and BDT and reloads only
    // the objects, whose text addresses follow the bank's base.
    BACnet_Obj_Table_2.Clear();
    Clear_Block_Object_Counts();
    Load_BACnet_Objects_Base(ESP32_Base);
    Par_Block_2048.Set_U32(blk::Request_Address, ESP32_Base + Table_Bank_Requests);
    Par_Block_2048.Set_U32(blk::BDT_Address, ESP32_Base + Table_Bank_BDT);

    Par_Block_2048.Write_Par_Block_2048(Bank1_ESP32_Buf, 0);
    pos = BACnet_Obj_Table_2.Write_Section(Bank2_ESP32_Buf, 0, Desc_32_Chars, text);
    pos = Req_Table.Write_Section(Bank2_ESP32_Buf, pos, true);
    BDT_Table.Write_Section(Bank2_ESP32_Buf, pos);
}

// Runs like the RTU master build but without a BDT, and with the K64 tables in the opposite order.
void TImageBuild::Create_Bin_ModbusTCPM()
{
    Par_Gen_Rec.Default_Par_Gen(FSources.Converter_Type);
    Par_Block_2048.Default_Par_Block();
    BACnet_Obj_Table.Clear();
    BACnet_Obj_Table_2.Clear();
    Req_Table.Clear();

    Read_ParGen_ModbusTCPM();
    Load_BACnet_Objects();
    // The K64 objects are addressed from 0x80000 + 0x8000 = 0x88000, behind the requests at
    // 0x80000. The request section must therefore fill exactly 0x8000 bytes.
    Load_BACnet_Objects_Base(K64_Base + TCPM_K64_Objects);

    const int n = Load_Requests(FSources.ModbusTCPM_SetAccess_File, true);
    Par_Gen_Rec.Set_U32(rec::Num_Requests, n);
    Par_Block_2048.Set_U32(blk::Num_Requests, n);
    Par_Block_2048.Set_U32(blk::Request_Address, K64_Base);

    Write_Bank1();

    const auto &text = BACnet_Obj_Table.Text();
    Par_Block_2048.Write_Par_Block_2048(Bank2_Buf, 0);
    std::size_t pos = Req_Table.Write_Section(Bank3_Buf, 0, true);
    BACnet_Obj_Table_2.Write_Section(Bank3_Buf, pos, Desc_32_Chars, text);

    BACnet_Obj_Table_2.Clear();
    Clear_Block_Object_Counts();
    Load_BACnet_Objects_Base(ESP32_Base);
    Par_Block_2048.Set_U32(blk::Request_Address, ESP32_Base + Table_Bank_Requests);

    // The ESP32 bank keeps the objects first, so its requests are addressed at 0x320800 and
    // written after them.
    Par_Block_2048.Write_Par_Block_2048(Bank1_ESP32_Buf, 0);
    pos = BACnet_Obj_Table_2.Write_Section(Bank2_ESP32_Buf, 0, Desc_32_Chars, text);
    Req_Table.Write_Section(Bank2_ESP32_Buf, pos, true);
}

// Fills bank 1 alone, so neither Par_Block_2048 nor the second object table is touched.
void TImageBuild::Create_Bin_ModbusS()
{
    Par_Gen_Rec.Default_Par_Gen(FSources.Converter_Type);
    BACnet_Obj_Table.Clear();
    Req_Table.Clear();
    BDT_Table.Clear();

    Read_ParGen_ModbusS();
    Load_BACnet_Objects();
    if (Par_Gen_Rec.U32(rec::BACnet_Flags) & 1)
        Load_BDT();
    Par_Gen_Rec.Set_U32(rec::BDT_Address, BDT_Device_Address);

    // A Modbus slave polls nothing: its request section stays zero.
    Write_Bank1();
    BDT_Table.Write_Section(Bank1_Buf, Bank1_BDT);
}

// Differs from the RTU slave build in its ParGen reader and in having no BDT section.
void TImageBuild::Create_Bin_ModbusTCPS()
{
    Par_Gen_Rec.Default_Par_Gen(FSources.Converter_Type);
    BACnet_Obj_Table.Clear();
    Req_Table.Clear();

    Read_ParGen_ModbusTCPS();
    Load_BACnet_Objects();
    Write_Bank1();
}

TBinImage TImageBuild::Result() const
{
    TBinImage img;
    img.Converter_Type = FSources.Converter_Type;
    img.Files.push_back({QStringLiteral("bank1.bin"), Bank1_Buf.To_Byte_Array()});
    // File names and buffer names are shifted against each other: Bank2_Buf becomes bank1_K64.bin
    // and Bank3_Buf becomes bank2_K64.bin. Only the master builders fill these four buffers.
    if (Is_Modbus_Master_Edition(FSources.Converter_Type)) {
        img.Files.push_back({QStringLiteral("bank1_K64.bin"), Bank2_Buf.To_Byte_Array()});
        img.Files.push_back({QStringLiteral("bank2_K64.bin"), Bank3_Buf.To_Byte_Array()});
        img.Files.push_back({QStringLiteral("bank1_ESP32.bin"), Bank1_ESP32_Buf.To_Byte_Array()});
        img.Files.push_back({QStringLiteral("bank2_ESP32.bin"), Bank2_ESP32_Buf.To_Byte_Array()});
    }
    return img;
}

TBinImage Build_Bin_Image(const TImageSources &sources)
{
    if (!Has_Image_Builder(sources.Converter_Type)) {
        TBinImage none;
        none.Converter_Type = sources.Converter_Type;
        return none;
    }
    // A fresh context per build: the 32-character option starts cleared and
    // every table and record starts empty.
    auto build = std::make_unique<TImageBuild>(sources);
    if (Is_MBus_Edition(sources.Converter_Type))
        return Build_MBus_Image(*build);
    // Field-bus types share the common Result, while the M-Bus builder above returns an image of
    // its own.
    if (const TFieldbus_Builder *fieldbus = Find_Fieldbus_Builder(sources.Converter_Type)) {
        fieldbus->Build(*build);
        return build->Result();
    }
    switch (sources.Converter_Type) {
    case converter::Modbus_RTU_Master: build->Create_Bin_ModbusM(); break;
    case converter::Modbus_RTU_Slave: build->Create_Bin_ModbusS(); break;
    case converter::Modbus_TCP_Master: build->Create_Bin_ModbusTCPM(); break;
    case converter::Modbus_TCP_Slave: build->Create_Bin_ModbusTCPS(); break;
    case converter::CANopen: TCANopenImage{*build}.Create_Bin_CANopen(); break;
    case converter::SNMP_Agent: TSNMPAgentImage{*build}.Create_Bin_SNMP_Agent(); break;
    case converter::SNMP_Manager: TSNMPManagerImage{*build}.Create_Bin_SNMP_Manager(); break;
    }
    return build->Result();
}

void Write_Bank_Files(const QString &binFolder, const TBinImage &image)
{
    // An image of a type without a builder ends here, before the folder is created.
    if (image.Files.empty())
        return;
    if (!QDir().mkpath(binFolder))
        throw EFileError(QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(binFolder)));

    // Stage every file first; the targets are replaced only when all of them
    // have been written completely and are on the disk.
    const auto failed = [](const TAtomicFileWriter &out) {
        return EFileError(QStringLiteral("Cannot write the bank file %1: %2")
                              .arg(QDir::toNativeSeparators(out.FileName()), out.Reason()));
    };
    // The writers stay alive here until their commit. An exception while staging destroys them
    // before any target has been replaced.
    std::vector<std::unique_ptr<TAtomicFileWriter>> staged;
    for (const TBankFile &file : image.Files) {
        auto out = std::make_unique<TAtomicFileWriter>(QDir(binFolder).filePath(file.Name));
        if (!out->Write(file.Bytes) || !out->Finish())
            throw failed(*out);
        staged.push_back(std::move(out));
    }
    // Reached only after every Finish has succeeded; targets are then replaced one by one in image
    // order.
    for (auto &out : staged)
        if (!out->Commit())
            throw failed(*out);
}

} // namespace image
