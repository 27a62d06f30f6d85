#pragma once

#include "mbus/scan/scan_records.h"

#include <QString>
#include <functional>
#include <vector>

// Turning a scan into the project's M-Bus network (M_Bus.xml).

struct TSaveConfXML
{
    int Append = 0;               // 1: add to the existing file
    int XML_Code_Dev = 0;         // device code selecting attribute variants
    int Mod_Start = 1;            // first Modbus register
    int Index_Baud = 0;
    int Index_Par = 0;
    int Node_ID_Type = 0;
    int SND_NKE = 0;
    int Reset_App = 0;
    int Cut_After = 3;
    int StartModnode = 0;         // 1: each node starts at its SMN_Array entry
    std::vector<int> SMN_Array;   // first register of each node, in list order
    bool En_NodeState = false;
    bool En_IdeNum = false;
    QString File_Name;
};

// What the writers need from the window: whether a record's tree node is
// ticked (a record without a node counts as ticked) and the BACnet
// engineering unit of a (type_data, Type_Data_Vife) pair.
struct TNetworkWriterHooks
{
    std::function<bool(void *node)> Is_Ticked;
    std::function<int(int typeData, int typeDataVife)> Find_BACnet_EngUnit;
};

// Each returns 1 when it wrote File_Name, 0 when its list is empty (the file
// is then left as it was). A file that cannot be read (append) or written
// raises the XML document's error; the file is never left half written.
int Save_XML_Conf_Wired(const TSlaveMBusList &slaves, const TSaveConfXML &options, bool Check_BCD,
                        const TNetworkWriterHooks &hooks = {});
int Save_XML_Conf_Wireless(const TSlaveWMBusList &slaves, const TSaveConfXML &options, bool Check_BCD,
                           const TNetworkWriterHooks &hooks = {});
