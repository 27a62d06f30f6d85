#pragma once

// This folder holds the frame of every image build: the build context
// (TImageBuild) and its dispatch to the edition's builder, the little-endian
// bank buffers, the build errors, the entry points the main window calls
// (Create_Bin_Configuration, Save_Bin_Files) and the readers of the table
// files with their range rules (BACnet_BDT.xml, the BACnet and Modbus
// SetAccess tables and the edition's own table files). ParGen.xml is read
// by the project layer's one reader (app/project/pargen_file.h).

// One build of the configuration image. Everything a build reads or fills
// lives in a TImageBuild made for that build, so nothing of an earlier build
// or of another converter type can reach the image. The finished banks are
// handed out as a TBinImage; only then are files written.

#include "app/project/pargen_values.h"
#include "image/bacnet_modbus/modbus_requests.h"
#include "image/build/image_bytes.h"
#include "image/build/project_files.h"
#include "image/sections/bacnet_objects.h"
#include "image/sections/bdt_table.h"
#include "image/sections/par_records.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace image {

// Where a build takes its input from.
struct TImageSources
{
    int Converter_Type = 0;
    QString ParGen_File;
    QString BACnet_SetAccess_File;
    QString ModbusM_SetAccess_File;
    QString ModbusTCPM_SetAccess_File;
    QString BACnet_BDT_File;
    QString SNMP_Trap_File;
    QString SNMP_Manager_File;
    QString SDO_Server_CANopen_File;
    QString SDO_Client_CANopen_File;
    QString PDO_CANopen_File;
    // Tables of the field-bus editions.
    QString CAN_Rec_Frames_File;
    QString CAN_Send_Frames_File;
    QString CAN_Rec_Info_File;
    QString CAN_Send_Info_File;
    QString J1939_Rec_Frames_File;
    QString J1939_Send_Frames_File;
    QString KNX_SetAccess_File;
    QString DMX_Default_Values_File;
    // The M-Bus editions.
    QString MBus_File;
    QString MBus_Custom_RV_File;
    QString Template_Folder;

    // The converter type and project file paths of the shared program state.
    static TImageSources From_Shared_State();
};

struct TBankFile
{
    QString Name;     // file name inside the project's bin folder
    QByteArray Bytes; // the whole file
};

// A finished image: the bank files of one converter type, in writing order.
struct TBinImage
{
    int Converter_Type = -1;
    std::vector<TBankFile> Files;
};

// Device addresses of the sections.
constexpr uint32_t Bank1_Base = 0x4F800;
constexpr uint32_t Bank1_Requests = 0x10800;   // offsets in bank 1
constexpr uint32_t Bank1_Par_Block = 0x18800;
constexpr uint32_t Bank1_BDT = 0x19000;
constexpr uint32_t BDT_Device_Address = 0x68800;

// True for the converter types whose image this program builds.
bool Has_Image_Builder(int converterType);

// Builds the image of the sources' converter type in memory. Raises the
// error of the first bad row or overflowing table; a type without a builder
// gives an image without files.
TBinImage Build_Bin_Image(const TImageSources &sources);

// Writes every bank file of the image into the folder, each one whole: all
// files are first written beside their targets and only then renamed over
// them, so a failure leaves the earlier bank files as they were. Raises
// EFileError naming the file that could not be written.
void Write_Bank_Files(const QString &binFolder, const TBinImage &image);

class TImageBuild
{
public:
    explicit TImageBuild(const TImageSources &sources);

    // The builders of the BACnet/Modbus editions.
    void Create_Bin_ModbusM();    // 0: Modbus RTU master
    void Create_Bin_ModbusS();    // 2: Modbus RTU slave
    void Create_Bin_ModbusTCPM(); // 3: Modbus TCP master
    void Create_Bin_ModbusTCPS(); // 4: Modbus TCP slave

    TBinImage Result() const;

    // Readers of ParGen.xml, one per edition.
    void Read_ParGen_ModbusM();
    void Read_ParGen_ModbusS();
    void Read_ParGen_ModbusTCPM();
    void Read_ParGen_ModbusTCPS();

    const TImageSources &Sources() const { return FSources; }
    bool Desc_32_Chars = false;
    TParGenRec Par_Gen_Rec;
    TParBlock2048 Par_Block_2048;
    TBACnetObjectTable BACnet_Obj_Table;
    TBACnetObjectTable BACnet_Obj_Table_2;
    TRequestTable Req_Table;
    TBDTTable BDT_Table;

    TBankBuffer Bank1_Buf{"bank 1", 196609};
    TBankBuffer Bank2_Buf{"the K64 parameter bank", 196609};
    TBankBuffer Bank3_Buf{"the K64 table bank", 3145729};
    TBankBuffer Bank1_ESP32_Buf{"the ESP32 parameter bank", 131073};
    TBankBuffer Bank2_ESP32_Buf{"the ESP32 table bank", 131073};

    // ParGen.xml as the Set Communication dialog reads it, checked with the
    // dialog's checks (read once per build). A missing file or a value the
    // dialog would refuse raises EProjectValueError: the build stops.
    const TParGen_Values &ParGen();
    // The elements of ParGen.xml (each with its own default), for the
    // builders that read them by name; numbers by the field rules. The first
    // call refuses a file with a number that its field cannot hold, as the
    // dialog does (Check_ParGen_File_Fields), with EImageBuildError.
    TParGenFile Open_ParGen();

    // Shared steps of the edition builders.
    TProjectFiles &Files() { return FFiles; }
    // Objects of the edition's table file with their texts addressed from
    // `base`, counted per type in the general record.
    void Load_BACnet_Objects(uint32_t base = Bank1_Base, TObjectRows rows = TObjectRows::Read_And_Write);
    // Objects of one type (index in the fixed type order) the last load counted.
    uint32_t Object_Count(int typeIndex) const;
    void Load_BDT();

private:
    // The BACnet side common to the four readers; returns the BACnet type.
    int Read_BACnet_Part(const TParGen_Values &v, bool k64Copy, bool bbmdFlags);

    void Load_BACnet_Objects_Base(uint32_t base);
    void Clear_Block_Object_Counts();
    int Load_Requests(const QString &fileName, bool tcp);
    void Write_Bank1();

    TImageSources FSources;
    TProjectFiles FFiles;
    std::unique_ptr<TParGen_Values> FParGen;
    bool FParGen_Fields_Checked = false;
};

} // namespace image
