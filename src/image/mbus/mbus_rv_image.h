#pragma once

// The banks of the special M-Bus editions (types 1001 BACnet/IP, 1002
// PROFINET, 1003 Modbus TCP slave), built from the devices of
// M_Bus_Custom_RV.xml and their templates.
//
// bank3.bin, loaded at 0x50800: the 2048-byte parameter block, then at
// 0x51000 the device nodes (34 bytes each), the wired variables (10), the
// write variables (24), the request steps (33) and, for type 1001, the object
// records (24) grouped by the 15 counted types and the broadcast distribution
// table. bank4.bin (type 1001): 64-byte name and 64-byte description of every
// object.

#include "image/build/image_bytes.h"
#include "image/sections/bdt_table.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TParGenFile;
class TXmlNode;

namespace image {

class TImageBuild;

// Par_RV_Rec.
namespace rv {
constexpr int IP = 40;
constexpr int SM = 44;
constexpr int GAT = 48;
constexpr int IP_Port_1 = 52;
constexpr int IP_Port_2 = 54;
constexpr int IP_Port_3 = 56;
constexpr int Port_Flags = 58;
constexpr int Field_Baudrate = 60;
constexpr int Field_Data_Bits = 64;
constexpr int Field_Parity = 66;
constexpr int Name_Station = 80;
constexpr int Interface_Code = 96;
constexpr int BACnet_Port = 104;
constexpr int NB_In = 116;
constexpr int NB_Out = 120;
constexpr int Counts = 132; // 15 x u32
constexpr int BACnet_Dev_ID = 192;
constexpr int Node_Table_Address = 248;
constexpr int Object_Table_Address = 252;
constexpr int Cyclic_Delay = 256;
constexpr int RV_Aux_260 = 260;
constexpr int Num_Devices = 264;
constexpr int Wait_Answer_ms = 268;
constexpr int Idle_Time_ms = 272;
constexpr int BACnet_Flags = 276;
constexpr int BDT_Address = 280;
constexpr int Size = 284;
} // namespace rv

// The BACnet object types the block counts, in the order of its counts.
extern const std::array<int, 15> RV_Counted_Types;
// Place of a BACnet object type among the counts; -1 when it is not counted.
int RV_Count_Index(int objectType);

class TParRVRec
{
public:
    TParRVRec() { Default_Parameters_RV(); }
    void Default_Parameters_RV();
    // The reader of the converter type: 1002 PROFINET, 1003 Modbus TCP, any other BACnet.
    void Read_ParGen_RV(const TParGenFile &pg, int converterType);
    std::size_t Write_Parameters_RV(TBankBuffer &bank, std::size_t position) const;

    void Set_U8(int offset, uint32_t v) { Put_U8(Bytes, offset, v); }
    void Set_U16(int offset, uint32_t v) { Put_U16(Bytes, offset, v); }
    void Set_U32(int offset, uint32_t v) { Put_U32(Bytes, offset, v); }
    uint32_t U32(int offset) const { return Get_U32(Bytes, offset); }

    std::array<uint8_t, rv::Size> Bytes{};
};

struct TVars_MBus
{
    uint8_t FrameNum = 0, Pos_Frame = 0, Dimension = 1, MoreVars = 0;
    uint32_t Pos_Array = 0;
    uint8_t ObjType = 0, PostOpe = 0;
};

struct TVars_W_MBus
{
    uint8_t FrameNum = 0, Pos_Frame = 0, LenFrame = 0, ObjType = 0;
    std::array<uint8_t, 12> Frame{};
    uint32_t ObjInstance = 0;
    uint32_t Pos_Array = 0;
    uint8_t PostOpe = 0, Dimension = 0;
};

struct TReqs_MBus
{
    uint8_t Step = 1, FrameNum = 0, LenFrame = 0;
    std::array<uint8_t, 26> Frame{};
    uint8_t ByteToChange = 0, Reply = 0, NextStep = 0, VarForFrame = 0;
};

struct TDevice_Reqs
{
    QString Nome_File_Xml;
    std::vector<TReqs_MBus> List_Reqs_MBus;
};

struct TNodo_Bank
{
    uint16_t Dev_Type = 0;
    uint8_t ID_Type = 0;
    uint32_t ID_MBus = 0;
    uint16_t Num_Vars = 0;
    uint32_t Add_Vars = 0;
    uint16_t Num_W_Vars = 0;
    uint32_t Add_W_Vars = 0;
    uint8_t Num_Reqs = 0;
    uint32_t Add_Reqs = 0;
    uint8_t Node_State = 0;
    uint32_t Add_NS = 0;
    uint8_t Ide_Number = 0;
    uint32_t Add_IN = 0;
    int NoBank_ID_Req = 0;
    std::vector<TVars_MBus> List_Vars_MBus;
    std::vector<TVars_W_MBus> List_Vars_W_MBus;
};

struct TVar_BACnet
{
    uint8_t FrameNum = 0, Pos_Frame = 0;
    uint32_t Pos_Array = 0;
    uint16_t Units = 95;
    uint8_t Dimension = 4;
    uint8_t Option = 0;
    uint32_t PointerObjName = 0, PointerDesc = 0;
    uint8_t NoBank_ObjType = 0;
    QString ObjectName;  // whole; the bank keeps its first 64 characters
    QString Description;
    // For the point list: the device's key ("" for the converter reset
    // object) and the object's instance, its place among the objects of its type.
    QString Node_Key;
    int Instance = 0;
};

class TRVImage
{
public:
    explicit TRVImage(TImageBuild &build) : FBuild(build) {}

    // Builds bank 3 (and bank 4) in memory.
    void Build_Banks_RV();
    // Reads the devices only: the objects the device serves, for the point list.
    void Read_Objects_Only();

    TParRVRec Par_RV_Rec;
    std::vector<TNodo_Bank> Nodes_RV_List;
    std::vector<TVar_BACnet> Objects_RV_List;
    std::vector<TDevice_Reqs> Reqs_RV_List;
    TBDTTable BDT_RV_Table;
    TBankBuffer Bank3_RV_Buf{"bank 3", 2 * 1024 * 1024};
    TBankBuffer Bank4_RV_Buf{"bank 4", 4 * 1024 * 1024};

    int Find_Device_Reqs(const QString &fileName) const;

private:
    void Read_ParGen();
    void Read_Devices_RV();
    void Read_Device(const TXmlNode &device, int index);
    void Compute_Addresses_RV();
    void Count_BACnet_Objects();
    std::size_t Write_Tables_RV(std::size_t position);
    std::size_t Write_Names_RV(std::size_t position);

    uint32_t FPosition = 0;
    std::array<int, 15> FCounters{};
    TImageBuild &FBuild;
};

} // namespace image
