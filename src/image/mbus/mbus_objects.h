#pragma once

// The BACnet objects of an M-Bus network: the node-state, identification and
// variable objects of every node and the four device objects, made in five
// passes (analog input, date-time, positive integer, character string,
// multi-state value). Both M-Bus image generations and the EDE export of the
// M-Bus editions take their objects from here, so the point list names
// exactly the objects the device serves.

#include "image/mbus/mbus_network.h"
#include "image/sections/bacnet_objects.h"

#include <QString>
#include <array>
#include <vector>

namespace image {

// Places of the five groups in the fixed object type order.
constexpr int MBus_AI = 0;
constexpr int MBus_DTV = 5;
constexpr int MBus_PIV = 6;
constexpr int MBus_CSV = 7;
constexpr int MBus_MSV = 11;

// The objects one image holds: fewer with 32-character descriptions.
inline int Object_Capacity(bool desc32)
{
    return desc32 ? 1024 : 2048;
}

// The wired meters' rate by the dialog's list index (2400 outside the list).
inline uint32_t Meter_Baud_Rate(int index)
{
    return index >= 0 && index <= 7 ? 300u << index : 2400;
}

struct TMBus_Object
{
    int Type_Index = 0;      // group in Object_Type_Names
    int Instance = 0;        // place within its group, from 0
    QString Name;            // the name as the image stores it (cut)
    QString Full_Name;       // before cutting
    TBACnet_Obj_Entry Entry; // Text_Address holds the offset in the text area
    // Where the object comes from: node -1 for the device objects; slot 0 the
    // node state, 1 the identification number, 2 + n the node's variable n.
    bool Wireless = false;
    int Node = -1;
    int Slot = 0;
};

class TMBusObjectTable
{
public:
    // `capacity`: the records the image section holds.
    TMBusObjectTable(bool desc32, int capacity);

    bool Desc_32_Chars() const { return FDesc32; }
    const std::vector<TMBus_Object> &Objects() const { return FObjects; }
    const std::array<uint8_t, Object_Text_Size> &Text() const { return FText; }
    uint32_t Count(int typeIndex) const;

    // Makes the objects of the network's wired nodes, then of its wireless
    // nodes, then the four device objects with the given names.
    void Make_MBus_Objects(const TMBusNetwork &net, TMBusRules rules, const std::array<QString, 4> &deviceNames);

    // Writes `records` object records (zero beyond the last object) whose
    // texts lie at `textBase` in the device, then returns the position after them.
    std::size_t Write_Records(TBankBuffer &bank, std::size_t position, int records, uint32_t textBase) const;
    std::size_t Write_Text(TBankBuffer &bank, std::size_t position) const;

private:
    void Add(int typeIndex, uint32_t position, uint16_t unit, uint8_t length, uint8_t flags, const QString &name,
             bool wireless, int node, int slot);

    bool FDesc32;
    int FCapacity;
    int FCursor = 1; // byte 0 of the text area is the empty name
    std::vector<TMBus_Object> FObjects;
    std::array<uint32_t, Object_Type_Count> FCounts{};
    std::array<uint8_t, Object_Text_Size> FText{};
};

} // namespace image
