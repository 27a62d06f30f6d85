#pragma once

// The M-Bus network of a project (M_Bus.xml): the nodes (meters) and their
// variables as the network editor holds them, the editor's reader and writer,
// and the reader profile of the image builders and exports, whose defaults
// differ from the editor's.
//
// The file: root "M-Bus_Network", one "Nodo" per node, one "Variabile" per
// variable, every value an attribute; the editor writes the comment
// "SW_VERSION = 1.005" (wireless edition) or "SW_VERSION = 1.608" after the
// root. Readers take every child of the root as a node and every child of a
// node as a variable, by position, and attributes by name.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TXmlDocument;

// One variable of a node. Lists are stored by item index (mbus_lists.h).
struct TVariabile
{
    bool Enable = false;
    QString Description;
    int Type_Of_Data = 0;
    int Function_Field = 0;
    int Dimension = 0;
    int Unita = 0;
    uint32_t Storage_Number = 0;
    int Tariff = 0;
    int VIFE = 0;
    bool BCDtoINT = false;
    int Length = 0;
    QString VIF_ASCII;
    int Position = 0;
    int BACnet_EngUnit = 0;
    int BACnet_DataType = 0;
    int Post_Operation = 0;

    bool operator==(const TVariabile &) const = default;
};

// One node (meter). It owns its variables.
struct TNodo
{
    bool Enable = false;
    QString Description;
    int Node_ID_Primary = 0;
    int Node_ID_Secondary = 0;
    int Send_SNK = 0;
    int Reset_App = 0;
    std::vector<TVariabile> Var_List;
    int Node_State = 0;
    int Ident_Num = 0;
    int BCDtoINT_IN = 0;
    int Swap_Ident = 0;
    int Node_ID_Type = 0;     // 0 primary address, 1 secondary address
    int Var_List_Type = 0;    // 0 by type, 1 by position
    int Cut_After = 0;        // telegrams read, minus one
    int NS_VarType = 0;
    int IN_VarType = 0;
    int MBus_Type = 1;        // 1 wired, 0 wireless
    QString wMBus_ManID;
    QString wMBus_Add;
    QString wMBus_Ver;
    QString wMBus_DevType;
    int wMBus_En_Key = 0;
    std::array<QString, 16> wMBus_Key;

    // The address the converter uses: secondary when Node_ID_Type is 1.
    int Address() const { return Node_ID_Type == 1 ? Node_ID_Secondary : Node_ID_Primary; }
    bool Is_Wireless() const { return MBus_Type == 0; }
    // "ID 5 - Boiler" or "wM-Bus Node - Address 1234 - Boiler".
    QString Tree_Text() const;

    bool operator==(const TNodo &) const = default;
};

QString Variable_Tree_Text(const TVariabile &variable);   // "VAR - " + description

// What the editor's load gives: the nodes read, and when the file could not be
// read whole, the error (naming the file) with the nodes read before it.
struct TMBus_Load_Result
{
    std::vector<TNodo> Nodes;
    QString Error;
    bool Complete() const { return Error.isEmpty(); }
};

// The editor's reader. A missing file is an empty network. `source` names the
// bytes in error messages.
TMBus_Load_Result Read_MBus_Network(const QString &fileName, int converterType);
TMBus_Load_Result Read_MBus_Network_Bytes(const QByteArray &bytes, const QString &source, int converterType);

// Import Network: `bytes` (read from `source`) replace the network file
// `target` only when the editor reads them whole; otherwise the target stays
// as it was and the editor's message (naming `source`) is returned. A write
// failure is returned too; "" when imported.
QString Import_MBus_Network(const QByteArray &bytes, const QString &source, const QString &target, int converterType);

// The editor's writer: the whole network, built from nothing, written over the
// file in one step (a failure raises and leaves the old file as it was).
void Build_MBus_Network(TXmlDocument &doc, const std::vector<TNodo> &nodes, int converterType);
void Write_MBus_Network(const QString &fileName, const std::vector<TNodo> &nodes, int converterType);

// ---- the profile of the image builders and exports -------------------------------------

struct TMBus_Image_Variable
{
    QString Desc;
    int Type = 0;
    int Function_Code = 0;   // the M-Bus function-field code (minimum 2, maximum 1)
    int Dim = 0;
    int Unit = 0;
    uint32_t StoNumber = 0;
    uint32_t Tariff = 0;
    int VIFE = 0;
    int BCDtoINT = 0;
    int Length = 0;          // only with Dim 7
    int Position = 1;
    int BACnet_EngUnits = 95;
    int BACnet_DataType = 0;
    int Post_Operation = 0;
};

struct TMBus_Image_Node
{
    QString Descrizione;
    int64_t Address = 0;
    int Node_ID_Type = 0;
    int Send_SND_NKE = 0;
    int Reset_App = 0;
    int Node_State = 0;
    int Ident_Num = 0;
    int BCDtoINT_IN = 0;
    int Swap_IN = 0;
    int Var_List_Type = 0;
    int Telegrams = 250;     // Cut_After + 1
    int NS_VarType = 0;
    int MBus_Type = 1;
    int32_t wMBus_ManID = 0;
    int32_t wMBus_Add = 0;
    int32_t wMBus_Ver = 0;
    int32_t wMBus_DevType = 0;
    int wMBus_En_Key = 0;
    std::array<int32_t, 16> wMBus_Key{};
    std::vector<TMBus_Image_Variable> Variables;   // the enabled ones, in file order
};

// The nodes an image or export takes: enabled nodes with at least one enabled
// variable. A file that cannot be read raises EXmlError; a missing one gives none.
std::vector<TMBus_Image_Node> Read_MBus_Network_For_Image(const TXmlDocument &doc);
std::vector<TMBus_Image_Node> Read_MBus_Network_For_Image(const QString &fileName);
