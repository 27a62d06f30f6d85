#pragma once

// The M-Bus network of M_Bus.xml as the M-Bus images take it: node and
// variable records with their places in the converter's exchange memory, and
// the node/variable/unit-text area the converter reads them from.
//
// The first-generation image (types 1 and 20) and the second-generation image
// (types 1, 20 and 21) read the file with slightly different rules; both are
// here, chosen by TMBusRules.

#include "image/build/image_bytes.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TXmlDocument;

namespace image {

// TMBus_Variabile.
struct TMBus_Variabile
{
    uint8_t Type_Of_Data = 0;
    uint8_t Function_Field = 0;
    uint8_t Dimension = 0;
    uint8_t Unita = 0;
    uint32_t Storage_Num = 0;
    uint32_t Tarif = 0;
    uint8_t VIFE = 0;
    uint8_t BCDtoINT = 0;
    uint8_t Length = 0;
    uint8_t Len_VIF_ASCII = 0;
    uint32_t Address_VIF_ASCII = 0;
    QString VIF_ASCII;
    uint8_t Position = 1;
    uint16_t BACnet_EngUnit = 95;
    uint16_t BACnet_DataType = 0;
    uint8_t Post_Ope = 0;
    QString Desc;
};

// TMBus_Nodo, with the wireless meter's identity for wireless nodes.
struct TMBus_Nodo
{
    uint32_t ID = 0;
    uint8_t SND_NKE = 0;
    uint8_t Reset_App = 0;
    uint32_t Add = 0;
    uint8_t Node_State = 0; // 0 none, 1 positive integer, 129 analog input
    uint8_t Ident_Num = 0;
    uint8_t BCDtoINT_IN = 0;
    uint8_t Swap_IN = 0;
    uint8_t ID_Type = 0;
    uint8_t Var_Type = 0;
    uint8_t Cut_After = 250;
    std::vector<TMBus_Variabile> Vars;
    QString Desc;

    bool Wireless = false;
    uint16_t wMBus_ManID = 0;
    uint8_t wMBus_Ver = 0;
    uint8_t wMBus_DevType = 0;
    uint8_t wMBus_En_Key = 0;
    std::array<uint8_t, 16> wMBus_Key{};
};

// TMBus_Add_Nodo: exchange-memory positions of one node.
struct TMBus_Add_Nodo
{
    uint32_t Add_NS = 0;
    uint32_t Add_IN = 0;
    uint32_t Add_Start_Var = 0;
};

enum class TMBusRules
{
    Gen1,      // first generation, Ethernet layout
    Gen1_MSTP, // first generation, MS/TP layout
    Gen2       // second generation (wired and wireless)
};

// The BACnet object a variable becomes.
enum class TMBusObjectKind
{
    None,
    Analog_Input,
    DateTime_Value,
    Positive_Integer_Value,
    CharacterString_Value
};

// Bytes the variable's value takes in the exchange memory (0: none).
uint32_t Var_Size(const TMBus_Nodo &node, const TMBus_Variabile &v, TMBusRules rules);
TMBusObjectKind Object_Kind(const TMBus_Nodo &node, const TMBus_Variabile &v, TMBusRules rules);

// The DIF data-field code of a size index (EN 13757-3).
uint8_t Dimension_Code(uint8_t dimension);

// The nodes read from M_Bus.xml with their plan.
struct TMBusNetwork
{
    std::vector<TMBus_Nodo> MBus_Nodes;      // wired nodes in file order
    std::vector<TMBus_Add_Nodo> MBus_Nodes_Add;
    std::vector<TMBus_Nodo> wMBus_Nodes;     // wireless nodes in file order
    std::vector<TMBus_Add_Nodo> wMBus_Nodes_Add;
};

// Reads the network (nullptr: no file, no nodes). Only nodes with at least
// one enabled variable are taken. Gen1 rules take every node as wired; Gen2
// rules split them by MBus_Type and take wired nodes only when `takeWired`.
// Numbers that do not fit their field of the image stop the build with
// EImageBuildError naming the node and attribute; `fileName` names the file.
TMBusNetwork Read_MBus_Network(const TXmlDocument *doc, const QString &fileName, TMBusRules rules, bool takeWired = true);

// Fills the exchange-memory plan: one running position over the wired nodes,
// then the wireless ones. Positions the 16-bit fields of the records cannot
// hold stop the build.
void Plan_MBus_Positions(TMBusNetwork &net, TMBusRules rules);

// Writes node records, variable records and unit texts of `nodes` into the
// bank from `position`. Record addresses are `base` + their offset from the
// start of the area, which lies at `areaStart` in the bank. Returns the
// position after the texts.
std::size_t Write_MBus_Tables(TBankBuffer &bank, std::size_t position, std::size_t areaStart, uint32_t base,
                              std::vector<TMBus_Nodo> &nodes, const std::vector<TMBus_Add_Nodo> &adds,
                              TMBusRules rules);

} // namespace image
