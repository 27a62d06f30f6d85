/*
 * Makes the list of BACnet objects for an M-Bus network, packs their names into one text area and
 * writes both to an image. Make_MBus_Objects walks the nodes once per object kind and passes each
 * match to Add, which numbers it within its group and stores its name. The list therefore comes
 * out grouped by type. The network must have been planned before, because the position lists are
 * read by node index.
 */
#include "image/mbus/mbus_objects.h"

#include "app/project/build_error.h"

#include <algorithm>

namespace image {

TMBusObjectTable::TMBusObjectTable(bool desc32, int capacity) : FDesc32(desc32), FCapacity(capacity) {}

uint32_t TMBusObjectTable::Count(int typeIndex) const
{
    return FCounts[std::size_t(typeIndex)];
}

void TMBusObjectTable::Add(int typeIndex, uint32_t position, uint16_t unit, uint8_t length, uint8_t flags,
                           const QString &name, bool wireless, int node, int slot)
{
    // More objects than the section holds would run into the text area.
    if (int(FObjects.size()) >= FCapacity)
        throw EImageBuildError(
            QStringLiteral("The M-Bus network gives more BACnet objects than the configuration image can carry (%1).")
                .arg(FCapacity));
    TMBus_Object o;
    o.Type_Index = typeIndex;
    // Each group counts on its own: its first object gets instance 0 and leaves the count at 1.
    o.Instance = int(FCounts[std::size_t(typeIndex)]++);
    o.Full_Name = name;
    o.Name = name.left(FDesc32 ? 32 : 16);
    o.Wireless = wireless;
    o.Node = node;
    o.Slot = slot;
    TBACnet_Obj_Entry &e = o.Entry;
    e.Position = position;
    e.Eng_Unit = unit;
    e.Length = length;
    e.Obj_Flags = flags;
    if (o.Name.isEmpty()) {
        e.Text_Address = 0;
    } else {
        // The extra byte is the closing zero: the name AB stored at offset 1 ends with a zero at
        // 3, and the next name starts at 4. The test must come before the copy, which does not
        // check the end of the area itself.
        if (FCursor + o.Name.size() + 1 > Object_Text_Size)
            throw EImageBuildError(QStringLiteral("The BACnet object names of the M-Bus network do not fit into the configuration image."));
        e.Text_Address = uint32_t(FCursor);
        // Only the low byte of a character is kept, so a name takes one byte per character, as the
        // size test assumes.
        for (QChar c : o.Name)
            FText[std::size_t(FCursor++)] = static_cast<uint8_t>(c.unicode() & 0xFF);
        FText[std::size_t(FCursor++)] = 0;
    }
    FObjects.push_back(std::move(o));
}

// Objects are appended and counts run on, so the table has to be fresh when this is called.
void TMBusObjectTable::Make_MBus_Objects(const TMBusNetwork &net, TMBusRules rules,
                                         const std::array<QString, 4> &deviceNames)
{
    using K = TMBusObjectKind;
    // One pass over every node, wired first: each pass follows the variables'
    // positions again from the node's first variable.
    auto pass = [&](int typeIndex, K kind, uint8_t nodeFlag) {
        for (int w = 0; w < 2; ++w) {
            const bool wireless = w == 1;
            const auto &nodes = wireless ? net.wMBus_Nodes : net.MBus_Nodes;
            const auto &adds = wireless ? net.wMBus_Nodes_Add : net.MBus_Nodes_Add;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                const TMBus_Nodo &n = nodes[i];
                // The flag picks the nodes whose state or identification belongs to this pass: 129
                // for analog inputs, 1 for positive integers. The other passes give 0 and add
                // variables only.
                if (nodeFlag != 0) {
                    if (n.Node_State == nodeFlag)
                        Add(typeIndex, adds[i].Add_NS, 95, 4, 0, QStringLiteral("NS_") + n.Desc, wireless, int(i), 0);
                    if (n.Ident_Num == nodeFlag)
                        Add(typeIndex, adds[i].Add_IN, 95, 4, 0, QStringLiteral("IN_") + n.Desc, wireless, int(i), 1);
                }
                uint32_t p = adds[i].Add_Start_Var;
                for (std::size_t j = 0; j < n.Vars.size(); ++j) {
                    const TMBus_Variabile &v = n.Vars[j];
                    if (Object_Kind(n, v, rules) == kind) {
                        const uint8_t length = kind == K::DateTime_Value ? 8 : kind == K::CharacterString_Value ? v.Length : 4;
                        Add(typeIndex, p, v.BACnet_EngUnit, length, 0, v.Desc, wireless, int(i), 2 + int(j));
                    }
                    // Variables of other kinds are stepped over by their size as well; otherwise
                    // the next match would get the position of an earlier value.
                    p += Var_Size(n, v, rules);
                }
            }
        }
    };
    // The passes run in rising type index, which keeps each group in one piece in the written
    // records.
    pass(MBus_AI, K::Analog_Input, 129);
    pass(MBus_DTV, K::DateTime_Value, 0);
    pass(MBus_PIV, K::Positive_Integer_Value, 1);
    pass(MBus_CSV, K::CharacterString_Value, 0);
    // Written from the BACnet side.
    for (const QString &name : deviceNames)
        Add(MBus_MSV, 0, 95, 4, 1, name, false, -1, 0);
}

std::size_t TMBusObjectTable::Write_Records(TBankBuffer &bank, std::size_t position, int records, uint32_t textBase) const
{
    std::vector<uint8_t> section(std::size_t(records) * Object_Record_Size, 0);
    // Objects beyond `records` are not written, and records beyond the last object stay zero.
    const int n = std::min<int>(records, int(FObjects.size()));
    for (int i = 0; i < n; ++i) {
        const TBACnet_Obj_Entry &e = FObjects[std::size_t(i)].Entry;
        const std::size_t o = std::size_t(i) * Object_Record_Size;
        Put_U32(section, o + 0, e.Position);
        Put_U16(section, o + 4, e.Eng_Unit);
        Put_U8(section, o + 6, e.Length);
        Put_U8(section, o + 7, e.Obj_Flags);
        // An empty name has offset 0 and so points to the zero byte at the start of the text area.
        Put_U32(section, o + 8, textBase + e.Text_Address);
        // Instance and bit stay 0: the device numbers the objects by their
        // place in their group.
    }
    return bank.Write(position, section);
}

std::size_t TMBusObjectTable::Write_Text(TBankBuffer &bank, std::size_t position) const
{
    return bank.Write(position, FText);
}

} // namespace image
