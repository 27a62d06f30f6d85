/*
 * Reads meter nodes and their variables from the XML tree, plans where their values lie in the
 * exchange memory and writes the records that describe them. The steps run in order:
 * Read_MBus_Network yields the node lists, Plan_MBus_Positions fills position lists parallel to
 * them, and Write_MBus_Tables takes both. Planner and writer each advance by Var_Size, which rests
 * on Object_Kind, so a change in either function moves later values in both. The steps for one
 * network need the same TMBusRules value, or the written positions no longer match the plan.
 */
#include "image/mbus/mbus_network.h"

#include "app/project/build_error.h"
#include "image/build/field_range.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

namespace image {

namespace {

// Attributes of one node or variable, each read on its own: a missing
// attribute or a text that is no integer takes the default, a number that
// does not fit the record's field stops the build.
class TAttrReader
{
public:
    TAttrReader(const TXmlNode &node, const TFieldPlace &place) : FNode(node), FPlace(place) {}

    bool Has(const char *name) const { return FNode.HasAttribute(QLatin1String(name)); }
    int Int(const char *name, int def) const
    {
        const QString attr = QLatin1String(name);
        return FNode.HasAttribute(attr) ? StrToIntDef(FNode.Attribute(attr), def) : def;
    }
    // A 32-bit field read as a 64-bit number whose low 32 bits are kept.
    uint32_t Low32(const char *name) const
    {
        const QString attr = QLatin1String(name);
        int64_t v = 0;
        if (!FNode.HasAttribute(attr) || !TryStrToInt64(FNode.Attribute(attr), v))
            return 0;
        // Parsing in 64 bits lets in numbers a signed 32-bit parse would refuse: 4294967295 is
        // kept as 0xFFFFFFFF, and -1 gives the same bits.
        return static_cast<uint32_t>(v);
    }
    uint8_t U8(const char *name, int def) const { return Fit_U8(Int(name, def), FPlace, QLatin1String(name)); }
    uint16_t U16(const char *name, int def) const { return Fit_U16(Int(name, def), FPlace, QLatin1String(name)); }
    QString Text(const char *name) const { return FNode.AttributeDef(QLatin1String(name), QString()); }
    const TFieldPlace &Place() const { return FPlace; }

private:
    TXmlNode FNode;
    TFieldPlace FPlace;
};

TMBus_Variabile Read_Variable(const TAttrReader &a)
{
    TMBus_Variabile v;
    v.Type_Of_Data = a.U8("Type", 0);
    v.Dimension = a.U8("Dim", 0);
    v.Unita = a.U8("Unit", 0);
    v.VIFE = a.U8("VIFE", 0);
    v.BCDtoINT = a.U8("BCDtoINT", 0);
    // The file keeps the editor's order (1 minimum, 2 maximum); the telegram's
    // function field has them the other way round.
    const uint8_t fun = a.U8("Fun_Field", 0);
    v.Function_Field = fun == 1 ? 2 : fun == 2 ? 1 : fun;
    v.Storage_Num = a.Low32("StoNumber");
    v.Tarif = a.Low32("Tariff");
    // Only type 21 carries a plain-text unit. For other types text and length stay empty, so
    // Write_MBus_Tables reserves no bytes for them. The length drives both the address sum and the
    // copy loop there, so it has to equal the size of the text; a text over 255 characters stops
    // the build.
    if (v.Type_Of_Data == 21) {
        v.VIF_ASCII = a.Text("VIF_ASCII");
        v.Len_VIF_ASCII = Fit_U8(v.VIF_ASCII.size(), a.Place(), QStringLiteral("VIF_ASCII (length)"));
    }
    // The length counts only for dimension 7, where Var_Size returns it as the size of the value.
    // It is read and range-checked for the other dimensions too, then cleared so that their
    // records carry 0.
    v.Length = a.U8("Length", 0);
    if (v.Dimension != 7)
        v.Length = 0;
    v.Position = a.U8("Position", 1);
    v.BACnet_EngUnit = a.U16("BACnet_EngUnits", 95);
    v.BACnet_DataType = a.U16("BACnet_DataType", 0);
    v.Post_Ope = a.U8("Post_Operation", 0);
    v.Desc = a.Text("Desc");
    return v;
}

void Read_Common_Node(const TAttrReader &a, TMBus_Nodo &n)
{
    n.Node_State = a.U8("Node_State", 0);
    n.Ident_Num = a.U8("Ident_Num", 0);
    n.BCDtoINT_IN = a.U8("BCDtoINT_IN", 0);
    n.Swap_IN = a.U8("Swap_IN", 0);
    n.Var_Type = a.U8("Var_List_Type", 0);
    n.Desc = a.Text("Descrizione");
}

void Read_Wired_Node(const TAttrReader &a, TMBus_Nodo &n)
{
    n.ID_Type = a.U8("Node_ID_Type", 0);
    // ID_Type must already be read here, as it decides which attribute holds the address.
    n.ID = a.Low32(n.ID_Type != 0 ? "ID_Secondary" : "ID_Primary");
    n.SND_NKE = a.U8("Send_SND_NKE", 0);
    n.Reset_App = a.U8("Reset_App", 0);
    Read_Common_Node(a, n);
    // The file holds the count minus one; without a valid count every
    // telegram the meter sends is read.
    int cut = 0;
    // A stored 0 becomes 1 and 4 becomes 5. The addition runs in 64 bits so that the largest int
    // cannot overflow before Fit_U8 checks the result.
    if (a.Has("Cut_After") && TryStrToInt(a.Text("Cut_After"), cut))
        n.Cut_After = Fit_U8(int64_t(cut) + 1, a.Place(), QStringLiteral("Cut_After"));
    else
        n.Cut_After = 250;
}

void Read_Wireless_Node(const TAttrReader &a, TMBus_Nodo &n)
{
    n.Wireless = true;
    n.wMBus_ManID = a.U16("wMBus_ManID", 0);
    n.ID = a.Low32("wMBus_Add");
    n.wMBus_Ver = a.U8("wMBus_Ver", 0);
    n.wMBus_DevType = a.U8("wMBus_DevType", 0);
    n.wMBus_En_Key = a.U8("wMBus_En_Key", 0);
    // The attributes count from 1 while the array counts from 0: k = 0 reads wMBus_Key_1 and k =
    // 15 reads wMBus_Key_16. With a flag other than 1 they are not read, so a number out of range
    // there does not stop the build.
    if (n.wMBus_En_Key == 1)
        for (int k = 0; k < 16; ++k)
            n.wMBus_Key[k] = a.U8(QByteArray("wMBus_Key_").append(QByteArray::number(k + 1)).constData(), 0);
    Read_Common_Node(a, n);
    // The record's own default is 250, the value for wired nodes without a count, so 0 has to be
    // set explicitly.
    n.Cut_After = 0;
}

} // namespace

// The index follows the order of the file, not that of the codes: 3 gives 7 (64-bit integer), 4
// gives 3 (24-bit integer), 6 gives 5 (32-bit real) and 7 gives 13 (variable length). An index
// above 7 falls back to 2, the 16-bit integer.
uint8_t Dimension_Code(uint8_t dimension)
{
    static const uint8_t codes[8] = {1, 2, 4, 7, 3, 6, 5, 13};
    return dimension < 8 ? codes[dimension] : 2;
}

// The first matching test wins: dimension 7 is a string whatever else is set, then a node with a
// nonzero Var_Type takes the kind its variable names, and only then does Type_Of_Data decide. The
// result also sets the size of the value through Var_Size, so a changed case shifts the positions
// of the values behind it.
TMBusObjectKind Object_Kind(const TMBus_Nodo &node, const TMBus_Variabile &v, TMBusRules rules)
{
    using K = TMBusObjectKind;
    if (v.Dimension == 7)
        return K::CharacterString_Value;
    if (node.Var_Type != 0) {
        switch (v.BACnet_DataType) {
        case 0: return K::Analog_Input;
        case 1: return K::DateTime_Value;
        case 2: return K::Positive_Integer_Value;
        default: return K::None;
        }
    }
    const int t = v.Type_Of_Data;
    if (t < 19)
        return K::Analog_Input;
    if (t == 19) {
        const int f = v.VIFE;
        // The second generation knows the VIFE entries up to 146.
        const int last = rules == TMBusRules::Gen2 ? 146 : 125;
        // An entry without a kind gets no object and no memory. The rules matter here: VIFE 131 is
        // an analog input under Gen2, but lies past 125 and gives None under both first-generation
        // rules.
        if (f == 0 || f > last)
            return K::None;
        if (f == 50)
            return K::DateTime_Value;
        if (f == 38 || f == 39 || (f >= 51 && f <= 69) || f == 131 || (f >= 137 && f <= 146))
            return K::Analog_Input;
        return K::Positive_Integer_Value;
    }
    if (t == 20)
        return K::DateTime_Value;
    if (t <= 25)
        return K::Positive_Integer_Value;
    return K::None;
}

uint32_t Var_Size(const TMBus_Nodo &node, const TMBus_Variabile &v, TMBusRules rules)
{
    // Strings are sized before the kind is asked, as their size belongs to the variable: Length 12
    // takes 12 bytes, Length 0 takes none.
    if (v.Dimension == 7)
        return v.Length;
    switch (Object_Kind(node, v, rules)) {
    case TMBusObjectKind::None: return 0;
    case TMBusObjectKind::DateTime_Value: return 8;
    default: return 4;
    }
}

TMBusNetwork Read_MBus_Network(const TXmlDocument *doc, const QString &fileName, TMBusRules rules, bool takeWired)
{
    TMBusNetwork net;
    if (!doc)
        return net;
    const TXmlNode root = doc->Root();
    if (root.IsNull())
        return net;
    const int nodeCount = root.ChildCount();
    for (int i = 0; i < nodeCount; ++i) {
        const TXmlNode nodeElem = root.Child(i);
        // The place counts from 1 and includes disabled nodes, so an error points to the node's
        // position in the file and not in the resulting list.
        const TAttrReader a(nodeElem, TFieldPlace{fileName, QString(), i + 1});
        if (a.Int("Enable_Node", 1) != 1)
            continue;
        // First-generation rules do not look at MBus_Type at all. Under Gen2 a missing type counts
        // as wired.
        const bool wireless = rules == TMBusRules::Gen2 && a.Int("MBus_Type", 1) != 1;
        if (!wireless && !takeWired)
            continue;

        TMBus_Nodo n;
        if (wireless)
            Read_Wireless_Node(a, n);
        else
            Read_Wired_Node(a, n);
        // This has to follow the node read, which sets Node_State. The new value 129 is what the
        // analog input pass of Make_MBus_Objects looks for; left at 1, the state becomes a
        // positive integer object.
        if (rules != TMBusRules::Gen1_MSTP && n.Node_State == 1 && a.Int("NS_VarType", 0) == 1)
            n.Node_State = 129;

        const QString list = QStringLiteral("Nodo %1").arg(i + 1);
        const int varCount = nodeElem.ChildCount();
        for (int j = 0; j < varCount; ++j) {
            const TXmlNode varElem = nodeElem.Child(j);
            // Stricter than for nodes: a node without Enable_Node is taken, while a variable needs
            // the exact text 1.
            if (varElem.AttributeDef(QStringLiteral("Enable"), QString()) != QLatin1String("1"))
                continue;
            n.Vars.push_back(Read_Variable(TAttrReader(varElem, TFieldPlace{fileName, list, j + 1})));
        }
        // A node without an enabled variable is no part of the image.
        if (n.Vars.empty())
            continue;
        (wireless ? net.wMBus_Nodes : net.MBus_Nodes).push_back(std::move(n));
    }
    return net;
}

void Plan_MBus_Positions(TMBusNetwork &net, TMBusRules rules)
{
    // The sum is kept in 64 bits because the limit is tested only after all variables of a node
    // have been added.
    uint64_t position = 0;
    // The MS/TP layout reserves the node-state and identification values only
    // for their positive-integer form.
    auto reserves = [rules](uint8_t flag) { return rules == TMBusRules::Gen1_MSTP ? flag == 1 : flag != 0; };
    auto plan = [&](std::vector<TMBus_Nodo> &nodes, std::vector<TMBus_Add_Nodo> &adds) {
        // Both lists share their index from here on: entry i of adds belongs to node i, so nodes
        // must not be added, removed or reordered after planning.
        adds.assign(nodes.size(), TMBus_Add_Nodo{});
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const TMBus_Nodo &n = nodes[i];
            // For a first node that reserves both values and has an analog input and a date-time,
            // Add_NS is 0, Add_IN 4 and Add_Start_Var 8; the variables lie at 8 and 12, and the
            // next node starts at 20. A value that is not reserved still gets a position, the same
            // one as whatever follows it.
            adds[i].Add_NS = uint32_t(position);
            if (reserves(n.Node_State))
                position += 4;
            adds[i].Add_IN = uint32_t(position);
            if (reserves(n.Ident_Num))
                position += 4;
            adds[i].Add_Start_Var = uint32_t(position);
            for (const TMBus_Variabile &v : n.Vars)
                position += Var_Size(n, v, rules);
            // The records hold 16-bit positions: a value past them would land
            // on the position of another value.
            if (position > 0x10000)
                throw EImageBuildError(
                    QStringLiteral("The M-Bus network needs %1 bytes of exchange memory; the converter addresses 65536.")
                        .arg(qulonglong(position)));
        }
    };
    plan(net.MBus_Nodes, net.MBus_Nodes_Add);
    plan(net.wMBus_Nodes, net.wMBus_Nodes_Add);
}

// The area holds three blocks: 23-byte node records, 24-byte variable records, then the unit
// texts. Node records point forward to the other blocks, so the addresses are worked out first and
// kept in the nodes, which is why `nodes` is not const. With the area starting at `position` and
// two nodes of 3 and 1 variables, the variable records start at base + 46 and base + 118, and the
// texts at base + 142.
std::size_t Write_MBus_Tables(TBankBuffer &bank, std::size_t position, std::size_t areaStart, uint32_t base,
                              std::vector<TMBus_Nodo> &nodes, const std::vector<TMBus_Add_Nodo> &adds,
                              TMBusRules rules)
{
    auto address = [&](std::size_t pos) { return base + uint32_t(pos - areaStart); };
    // Addresses of the variable records and of the unit texts.
    std::size_t next = position + 23 * nodes.size();
    for (TMBus_Nodo &n : nodes) {
        n.Add = address(next);
        next += 24 * n.Vars.size();
    }
    for (TMBus_Nodo &n : nodes)
        for (TMBus_Variabile &v : n.Vars) {
            // A variable without a unit text gets the address where the next text would start; its
            // length of 0 marks it as empty.
            v.Address_VIF_ASCII = address(next);
            next += v.Len_VIF_ASCII;
        }

    std::vector<uint8_t> area(next - position, 0);
    std::size_t o = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i, o += 23) {
        const TMBus_Nodo &n = nodes[i];
        Put_U8(area, o + 0, n.ID_Type);
        // The M-Bus address is stored most significant byte first.
        area[o + 1] = uint8_t(n.ID >> 24);
        area[o + 2] = uint8_t(n.ID >> 16);
        area[o + 3] = uint8_t(n.ID >> 8);
        area[o + 4] = uint8_t(n.ID);
        Put_U16(area, o + 5, uint32_t(n.Vars.size()));
        Put_U32(area, o + 7, n.Add);
        Put_U8(area, o + 11, n.SND_NKE);
        Put_U8(area, o + 12, n.Reset_App);
        Put_U8(area, o + 13, n.Node_State);
        Put_U16(area, o + 14, adds[i].Add_NS);
        Put_U8(area, o + 16, n.Ident_Num);
        Put_U16(area, o + 17, adds[i].Add_IN);
        Put_U8(area, o + 19, n.BCDtoINT_IN);
        Put_U8(area, o + 20, n.Swap_IN);
        Put_U8(area, o + 21, n.Var_Type);
        Put_U8(area, o + 22, n.Cut_After);
    }
    // The offset runs on from the node loop, so it now stands at the first address handed out
    // above. Nodes and variables have to be visited in the same order as there, or the stored
    // addresses would name other records.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const TMBus_Nodo &n = nodes[i];
        // Only the start of the node's variables is planned; each later position is found again by
        // adding sizes, exactly as Plan_MBus_Positions did.
        uint32_t p = adds[i].Add_Start_Var;
        for (const TMBus_Variabile &v : n.Vars) {
            Put_U8(area, o + 0, v.Type_Of_Data);
            Put_U8(area, o + 1, v.Function_Field);
            Put_U8(area, o + 2, Dimension_Code(v.Dimension));
            Put_U16(area, o + 3, p);
            Put_U8(area, o + 5, v.Unita);
            Put_U32(area, o + 6, v.Storage_Num);
            Put_U32(area, o + 10, v.Tarif);
            Put_U8(area, o + 14, v.VIFE);
            Put_U8(area, o + 15, v.BCDtoINT);
            Put_U8(area, o + 16, v.Length);
            Put_U8(area, o + 17, v.Len_VIF_ASCII);
            Put_U32(area, o + 18, v.Address_VIF_ASCII);
            Put_U8(area, o + 22, v.Position);
            Put_U8(area, o + 23, v.Post_Ope);
            p += Var_Size(n, v, rules);
            o += 24;
        }
    }
    // A plain-text unit travels last character first in the telegram.
    for (const TMBus_Nodo &n : nodes)
        for (const TMBus_Variabile &v : n.Vars)
            for (int k = v.Len_VIF_ASCII - 1; k >= 0; --k)
                area[o++] = uint8_t(v.VIF_ASCII.at(k).unicode() & 0xFF);
    // The area was sized from the same sums that gave the addresses, so its last byte is the last
    // character written.
    return bank.Write(position, area);
}

} // namespace image
