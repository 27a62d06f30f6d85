/*
 * Writes a list of meters as an XML network file, with a Nodo element per slave and Variabile
 * children for its variables, in a wired and a wireless form. Both forms take the parent element
 * from Open_Network and then walk the slaves with one running register counter that begins at
 * Mod_Start. Start_Node, Node_Registers and Write_Variable share that counter by reference, so the
 * order of these calls decides the register numbers in the file. XML_Code_Dev selects which
 * attributes a node gets and whether the nodes sit under a Group. The document is built in memory
 * and saved once at the end; an empty list returns 0 before any file is touched.
 */
#include "mbus/scan/network_writer.h"

#include "platform/xml/xml_document.h"

namespace {

// What a dimension code becomes in the file: the value of the Dim attribute and how many registers
// the variable takes up.
struct TDimRow
{
    int Dim;
    int Registers; // -1: by nbyte
};

// Only the low four bits select the row, so the index stays within the 16 entries for any input.
// Dimension 4 gives Dim 2 and two registers; 13 is the row whose size Write_Variable has to work
// out from nbyte.
TDimRow Dim_Of(int dimension)
{
    static const TDimRow kRows[16] = {
        {255, 0}, {0, 1}, {1, 1}, {4, 2}, {2, 2}, {6, 2}, {5, 3}, {3, 4},
        {255, 0}, {0, 1}, {1, 1}, {4, 2}, {2, 2}, {7, -1}, {5, 3}, {255, 0}};
    return kRows[dimension & 15];
}

// Tells whether the node itself takes registers ahead of its variables. This needs both per-node
// register starts (StartModnode 1) and one of the listed device codes.
bool Has_Node_Registers(const TSaveConfXML &o)
{
    const int c = o.XML_Code_Dev;
    return o.StartModnode == 1 && (c == 0 || c == 1 || c == 9 || c == 13 || c == 14);
}

bool Code_In(int code, std::initializer_list<int> codes)
{
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

// Loads the existing file (append) or starts a new network, and returns the
// element the nodes go under.
TXmlNode Open_Network(TXmlDocument &doc, const TSaveConfXML &o)
{
    TXmlNode root;
    if (o.Append == 1) {
        doc.LoadFromFile(o.File_Name);
        root = doc.Root();
        if (root.IsNull())
            root = doc.AddRoot(QStringLiteral("M-Bus_Network"));
    } else {
        root = doc.AddRoot(QStringLiteral("M-Bus_Network"));
    }
    // Each save adds a Group of its own, also when appending, so the nodes of one save share one
    // baud rate and parity entry.
    if (o.XML_Code_Dev == 4 || o.XML_Code_Dev == 7) {
        TXmlNode group = root.AddChild(QStringLiteral("Group"));
        group.SetAttribute(QStringLiteral("Baudrate"), QString::number(o.Index_Baud));
        group.SetAttribute(QStringLiteral("Parity"), QString::number(o.Index_Par));
        return group;
    }
    return root;
}

// On entry counter is the first register of this variable; on return it is the first one free for
// the next. enabled only fills the Enable attribute, while selected decides whether registers are
// used up.
void Write_Variable(TXmlNode nodo, const TVariable_MBus &v, int position, bool enabled, bool selected,
                    const TSaveConfXML &o, bool checkBcd, int &counter, const TNetworkWriterHooks &hooks)
{
    TXmlNode x = nodo.AddChild(QStringLiteral("Variabile"));
    const bool code12 = o.XML_Code_Dev == 12;
    x.SetAttribute(QStringLiteral("Enable"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
    x.SetAttribute(QStringLiteral("Position"), QString::number(position));
    x.SetAttribute(QStringLiteral("Desc"), v.Desc_Type_Data
                                               + QStringLiteral(" (U%1S%2T%3)").arg(v.device).arg(v.storage_number).arg(v.tarif));
    x.SetAttribute(QStringLiteral("Type"), QString::number(v.type_data));
    x.SetAttribute(QStringLiteral("VIF_ASCII"), v.type_data == 21 ? v.VIF_ASCII : QString());
    // The file numbers function fields 1 and 2 the other way round; other values pass unchanged.
    const int fun = v.function_fild == 1 ? 2 : v.function_fild == 2 ? 1 : v.function_fild;
    x.SetAttribute(QStringLiteral("Fun_Field"), QString::number(fun));
    x.SetAttribute(QStringLiteral("Length"), QString::number(v.dimension == 13 ? v.nbyte : 0));
    const TDimRow dim = Dim_Of(v.dimension);
    // This must come before the counter moves on, so that ModReg names the variable's first
    // register. Code 12 gets no ModReg, yet its counter advances all the same.
    if (!code12)
        x.SetAttribute(QStringLiteral("ModReg"), QString::number(counter));
    // Bytes are rounded up to whole two-byte registers: nbyte 5 gives (5 + 1) / 2 = 3, nbyte 4
    // gives 2. A negative nbyte counts as 0 and takes none.
    const int registers = dim.Registers >= 0 ? dim.Registers : (std::max(v.nbyte, 0) + 1) / 2;
    // With StartModnode 1 an unselected variable takes no room: if it is written at 10, the next
    // one is written at 10 too. In the other modes a two-register variable moves the next to 12
    // whether selected or not.
    if (o.StartModnode != 1 || selected)
        counter += registers;
    x.SetAttribute(QStringLiteral("Dim"), QString::number(dim.Dim));
    x.SetAttribute(QStringLiteral("Unit"), QString::number(v.device));
    x.SetAttribute(QStringLiteral("StoNumber"), QString::number(v.storage_number));
    x.SetAttribute(QStringLiteral("Tariff"), QString::number(v.tarif));
    x.SetAttribute(QStringLiteral("VIFE"), QString::number(v.Type_Data_Vife));
    if (code12) {
        const int unit = hooks.Find_BACnet_EngUnit ? hooks.Find_BACnet_EngUnit(v.type_data, v.Type_Data_Vife) : 95;
        x.SetAttribute(QStringLiteral("BACnet_EngUnits"), QString::number(unit));
        x.SetAttribute(QStringLiteral("BACnet_DataType"), QStringLiteral("0"));
        x.SetAttribute(QStringLiteral("Post_Operation"), QStringLiteral("0"));
    } else {
        x.SetAttribute(QStringLiteral("ModScale"), QStringLiteral("0"));
    }
    x.SetAttribute(QStringLiteral("BCDtoINT"), v.Is_BCD && checkBcd ? QStringLiteral("1") : QStringLiteral("0"));
    x.SetAttribute(QStringLiteral("SWAP"), QStringLiteral("0"));
}

// The node-start register: the node's own entry, or the running counter when
// the table has none for it (a short table never reads past its end).
void Start_Node(const TSaveConfXML &o, size_t index, int &counter)
{
    if (o.StartModnode == 1 && index < o.SMN_Array.size())
        counter = o.SMN_Array[index];
}

// An enabled entry records the current counter and then moves it by its step; a disabled one is
// written as 0 and takes nothing. From 100 with steps 1 and 2, both enabled give Node_State 100,
// Ident_Num 101 and variables from 103. With the state disabled, Ident_Num is 100 and the
// variables start at 102.
void Node_Registers(TXmlNode nodo, const TSaveConfXML &o, int &counter, int stateStep, int identStep)
{
    if (o.En_NodeState) {
        nodo.SetAttribute(QStringLiteral("Node_State"), QString::number(counter));
        counter += stateStep;
    } else {
        nodo.SetAttribute(QStringLiteral("Node_State"), QStringLiteral("0"));
    }
    if (o.En_IdeNum) {
        nodo.SetAttribute(QStringLiteral("Ident_Num"), QString::number(counter));
        counter += identStep;
    } else {
        nodo.SetAttribute(QStringLiteral("Ident_Num"), QStringLiteral("0"));
    }
}

// Has_Node_Registers excludes code 12, so Node_State and Ident_Num get their fixed 0 here and do
// not collide with Node_Registers.
void Code12_Block(TXmlNode nodo)
{
    for (const char *name : {"Node_State", "Ident_Num", "BCDtoINT_IN", "Swap_IN", "Var_List_Type", "NS_VarType", "IN_VarType"})
        nodo.SetAttribute(QLatin1String(name), QStringLiteral("0"));
}

} // namespace

int Save_XML_Conf_Wired(const TSlaveMBusList &slaves, const TSaveConfXML &o, bool Check_BCD,
                        const TNetworkWriterHooks &hooks)
{
    if (slaves.empty())
        return 0;
    // A record without a tree node, or a caller that sets no Is_Ticked hook, counts as ticked.
    auto ticked = [&hooks](void *node) { return node == nullptr || !hooks.Is_Ticked || hooks.Is_Ticked(node); };
    TXmlDocument doc;
    TXmlNode parent = Open_Network(doc, o);
    int counter = o.Mod_Start;
    for (size_t i = 0; i < slaves.size(); ++i) {
        const TSlave_MBus &s = *slaves[i];
        // Has to run before anything of this node is numbered, since it may replace the counter
        // left by the previous node.
        Start_Node(o, i, counter);
        TXmlNode nodo = parent.AddChild(QStringLiteral("Nodo"));
        nodo.SetAttribute(QStringLiteral("Enable_Node"), ticked(s.Node) ? QStringLiteral("1") : QStringLiteral("0"));
        if (Code_In(o.XML_Code_Dev, {2, 4, 5, 7, 8, 10}))
            nodo.SetAttribute(QStringLiteral("ID"), QString::number(s.Primary_Addresss));
        if (Code_In(o.XML_Code_Dev, {4, 7}))
            nodo.SetAttribute(QStringLiteral("Secondary_address"), s.Secondary_Addresss);
        nodo.SetAttribute(QStringLiteral("ID_Primary"), QString::number(s.Primary_Addresss));
        nodo.SetAttribute(QStringLiteral("ID_Secondary"), s.Secondary_Addresss);
        nodo.SetAttribute(QStringLiteral("Node_ID_Type"), QString::number(o.Node_ID_Type));
        nodo.SetAttribute(QStringLiteral("Descrizione"), s.descManufacture);
        nodo.SetAttribute(QStringLiteral("Send_SND_NKE"), o.SND_NKE == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("Reset_App"), o.Reset_App == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("Cut_After"), QString::number(o.Cut_After));
        if (o.XML_Code_Dev == 12) {
            nodo.SetAttribute(QStringLiteral("MBus_Type"), QStringLiteral("1"));
            Code12_Block(nodo);
        } else if (o.XML_Code_Dev == 13 || o.XML_Code_Dev == 14) {
            nodo.SetAttribute(QStringLiteral("MBus_Type"), QStringLiteral("1"));
        }
        // The node's own registers come first; its variables continue from where these end.
        if (Has_Node_Registers(o))
            Node_Registers(nodo, o, counter, 1, 2);
        for (size_t k = 0; k < s.List_Var.size(); ++k) {
            const TVariable_MBus &v = *s.List_Var[k];
            // The variable's own tick serves as both enabled and selected; the tick of its slave
            // is not consulted.
            const bool on = ticked(v.Node);
            Write_Variable(nodo, v, int(k) + 1, on, on, o, Check_BCD, counter, hooks);
        }
    }
    doc.SaveToFile(o.File_Name);
    return 1;
}

// Works like the wired form, but takes the enable states from the records instead of the tick hook
// and writes fixed values for the wired addressing attributes. The meter is identified by the
// wMBus attributes instead.
int Save_XML_Conf_Wireless(const TSlaveWMBusList &slaves, const TSaveConfXML &o, bool Check_BCD,
                           const TNetworkWriterHooks &hooks)
{
    if (slaves.empty())
        return 0;
    TXmlDocument doc;
    TXmlNode parent = Open_Network(doc, o);
    int counter = o.Mod_Start;
    for (size_t i = 0; i < slaves.size(); ++i) {
        const TSlave_wMBus &s = *slaves[i];
        Start_Node(o, i, counter);
        TXmlNode nodo = parent.AddChild(QStringLiteral("Nodo"));
        nodo.SetAttribute(QStringLiteral("Enable_Node"), s.Enable ? QStringLiteral("1") : QStringLiteral("0"));
        if (Code_In(o.XML_Code_Dev, {2, 4, 5, 7, 8, 10}))
            nodo.SetAttribute(QStringLiteral("ID"), QStringLiteral("1"));
        if (Code_In(o.XML_Code_Dev, {4, 7}))
            nodo.SetAttribute(QStringLiteral("Secondary_address"), QStringLiteral("1"));
        nodo.SetAttribute(QStringLiteral("ID_Primary"), QStringLiteral("1"));
        nodo.SetAttribute(QStringLiteral("ID_Secondary"), QStringLiteral("1"));
        nodo.SetAttribute(QStringLiteral("Node_ID_Type"), QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("Descrizione"), s.ALA_Manu_str);
        nodo.SetAttribute(QStringLiteral("Send_SND_NKE"), QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("Reset_App"), QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("Cut_After"), QStringLiteral("3"));
        if (o.XML_Code_Dev == 12)
            Code12_Block(nodo);
        else if (Has_Node_Registers(o))
            Node_Registers(nodo, o, counter, 1, 2); // one node-state, two identification registers
        nodo.SetAttribute(QStringLiteral("MBus_Type"), QStringLiteral("0"));
        nodo.SetAttribute(QStringLiteral("wMBus_ManID"), QString::number(s.ALA_Manufacturer));
        nodo.SetAttribute(QStringLiteral("wMBus_Add"), QString::number(s.ALA_Address));
        nodo.SetAttribute(QStringLiteral("wMBus_Ver"), QString::number(s.ALA_Version));
        nodo.SetAttribute(QStringLiteral("wMBus_DevType"), QString::number(s.ALA_DeviceType));
        nodo.SetAttribute(QStringLiteral("wMBus_En_Key"), s.Enable_Key ? QStringLiteral("1") : QStringLiteral("0"));
        // The attribute names count from 1 and the values are decimal: a first byte of 31 becomes
        // wMBus_Key_1 = 31. The bytes are written whatever wMBus_En_Key says.
        for (int k = 0; k < 16; ++k)
            nodo.SetAttribute(QStringLiteral("wMBus_Key_%1").arg(k + 1), QString::number(s.Key[size_t(k)]));
        for (size_t k = 0; k < s.List_Var.size(); ++k) {
            const TVariable_MBus &v = *s.List_Var[k];
            // A skipped variable takes no registers but keeps its place in the numbering: with the
            // second of three skipped, the file holds Position 1 and 3.
            if (!v.Real_Wireless_Var)
                continue;
            Write_Variable(nodo, v, int(k) + 1, v.Enable, v.Enable, o, Check_BCD, counter, hooks);
        }
    }
    doc.SaveToFile(o.File_Name);
    return 1;
}
