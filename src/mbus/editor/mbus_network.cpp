#include "mbus/editor/mbus_network.h"

#include "app/converter_types.h"
#include "mbus/editor/mbus_lists.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

QString Flag(bool value) { return value ? kOne : kZero; }

// Stands for a missing attribute: no XML text can hold this character, so one
// look-up answers both whether the attribute is there and its text.
const QString kMissing = QStringLiteral("\x01");

// The attribute as a number; `def` when missing or not a number.
int Int_Attr(const TXmlNode &node, const char *name, int def)
{
    const QString text = node.AttributeDef(QLatin1String(name), kMissing);
    int value = 0;
    return text != kMissing && TryStrToInt(text, value) ? value : def;
}

int64_t Int64_Attr(const TXmlNode &node, const char *name, int64_t def)
{
    const QString text = node.AttributeDef(QLatin1String(name), kMissing);
    int64_t value = 0;
    return text != kMissing && TryStrToInt64(text, value) ? value : def;
}

QString Text_Attr(const TXmlNode &node, const char *name)
{
    return node.AttributeDef(QLatin1String(name), QString());
}

// A value the variable cannot do without: a missing or non-numeric text stops
// the load with the conversion error of its text.
int Required_Int(const TXmlNode &node, const char *name)
{
    return StrToInt(node.AttributeDef(QLatin1String(name), QString()));
}

bool Is_Wireless_Edition(int converterType) { return converterType == converter::Wireless_MBus; }

TNodo Read_Node(const TXmlNode &x, int converterType)
{
    TNodo n;
    n.Enable = x.AttributeDef(QStringLiteral("Enable_Node"), QString()) != kZero;
    n.Node_ID_Type = Int_Attr(x, "Node_ID_Type", 0);
    int id = 0;
    if (x.HasAttribute(QStringLiteral("ID")) && TryStrToInt(x.Attribute(QStringLiteral("ID")), id)) {
        // An older form of the file names only the address in use.
        n.Node_ID_Primary = n.Node_ID_Type == 1 ? 1 : id;
        n.Node_ID_Secondary = n.Node_ID_Type == 1 ? id : 1;
    } else {
        n.Node_ID_Primary = Int_Attr(x, "ID_Primary", 1);
        n.Node_ID_Secondary = Int_Attr(x, "ID_Secondary", 1);
    }
    n.Send_SNK = Int_Attr(x, "Send_SND_NKE", 0);
    n.Reset_App = Int_Attr(x, "Reset_App", 0);
    n.Node_State = Int_Attr(x, "Node_State", 0);
    n.Ident_Num = Int_Attr(x, "Ident_Num", 0);
    n.BCDtoINT_IN = Int_Attr(x, "BCDtoINT_IN", 0);
    n.Swap_Ident = Int_Attr(x, "Swap_IN", 0);
    n.Var_List_Type = Int_Attr(x, "Var_List_Type", 0);
    n.Cut_After = Int_Attr(x, "Cut_After", 0);
    n.NS_VarType = Int_Attr(x, "NS_VarType", 0);
    n.Description = Text_Attr(x, "Descrizione");
    n.IN_VarType = 0;
    n.MBus_Type = 1;
    if (Is_Wireless_Edition(converterType)) {
        n.MBus_Type = Int_Attr(x, "MBus_Type", 1);
        n.wMBus_ManID = Text_Attr(x, "wMBus_ManID");
        n.wMBus_Add = Text_Attr(x, "wMBus_Add");
        n.wMBus_Ver = Text_Attr(x, "wMBus_Ver");
        n.wMBus_DevType = Text_Attr(x, "wMBus_DevType");
        n.wMBus_En_Key = Int_Attr(x, "wMBus_En_Key", 0);
        for (int k = 0; k < 16; ++k)
            n.wMBus_Key[size_t(k)] = x.AttributeDef(QStringLiteral("wMBus_Key_%1").arg(k + 1), QString());
    }
    return n;
}

TVariabile Read_Variable(const TXmlNode &x)
{
    TVariabile v;
    v.Enable = x.AttributeDef(QStringLiteral("Enable"), QString()) == kOne;
    v.Description = Text_Attr(x, "Desc");
    v.VIF_ASCII = Text_Attr(x, "VIF_ASCII");
    v.Type_Of_Data = Required_Int(x, "Type");
    v.Function_Field = Required_Int(x, "Fun_Field");
    v.Dimension = Required_Int(x, "Dim");
    v.Unita = Int_Attr(x, "Unit", 0);
    v.Tariff = Int_Attr(x, "Tariff", 0);
    v.VIFE = Int_Attr(x, "VIFE", 0);
    v.Length = Int_Attr(x, "Length", 0);
    v.BACnet_DataType = Int_Attr(x, "BACnet_DataType", 0);
    v.Post_Operation = Int_Attr(x, "Post_Operation", 0);
    const int64_t storage = Int64_Attr(x, "StoNumber", 0);
    v.Storage_Number = storage >= 0 && storage <= 0xFFFFFFFFLL ? uint32_t(storage) : 0;
    v.BCDtoINT = x.AttributeDef(QStringLiteral("BCDtoINT"), QString()) == kOne;
    v.Position = Int_Attr(x, "Position", 1);
    v.BACnet_EngUnit = Int_Attr(x, "BACnet_EngUnits", Found_BACnet_EngUnits(v.Type_Of_Data, v.VIFE));
    return v;
}

TMBus_Load_Result Read_Document(const TXmlDocument &doc, const QString &source, int converterType)
{
    TMBus_Load_Result result;
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return result;
    const int nodeCount = root.ChildCount();
    for (int i = 0; i < nodeCount; ++i) {
        const TXmlNode x = root.Child(i);
        result.Nodes.push_back(Read_Node(x, converterType));
        TNodo &node = result.Nodes.back();
        const int varCount = x.ChildCount();
        for (int j = 0; j < varCount; ++j) {
            try {
                node.Var_List.push_back(Read_Variable(x.Child(j)));
            } catch (const EConvertError &e) {
                result.Error = QStringLiteral("%1\n\n%2: node %3, variable %4")
                                   .arg(e.Message(), source).arg(i + 1).arg(j + 1);
                return result;
            }
        }
    }
    return result;
}

} // namespace

QString TNodo::Tree_Text() const
{
    if (Is_Wireless())
        return QStringLiteral("wM-Bus Node - Address ") + wMBus_Add + QStringLiteral(" - ") + Description;
    return QStringLiteral("ID ") + QString::number(Address()) + QStringLiteral(" - ") + Description;
}

QString Variable_Tree_Text(const TVariabile &variable)
{
    return QStringLiteral("VAR - ") + variable.Description;
}

TMBus_Load_Result Read_MBus_Network_Bytes(const QByteArray &bytes, const QString &source, int converterType)
{
    TXmlDocument doc;
    try {
        doc.LoadFromBytes(bytes, source);
    } catch (const Exception &e) {
        TMBus_Load_Result failed;
        failed.Error = e.Message();
        return failed;
    }
    return Read_Document(doc, source, converterType);
}

TMBus_Load_Result Read_MBus_Network(const QString &fileName, int converterType)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    TXmlDocument doc;
    try {
        doc.LoadFromFile(fileName);
    } catch (const Exception &e) {
        TMBus_Load_Result failed;
        failed.Error = e.Message();
        return failed;
    }
    return Read_Document(doc, fileName, converterType);
}

void Build_MBus_Network(TXmlDocument &doc, const std::vector<TNodo> &nodes, int converterType)
{
    const bool wireless = Is_Wireless_Edition(converterType);
    doc.Clear();
    TXmlNode root = doc.AddRoot(QStringLiteral("M-Bus_Network"));
    doc.AddComment(wireless ? QStringLiteral("SW_VERSION = 1.005") : QStringLiteral("SW_VERSION = 1.608"));
    for (const TNodo &n : nodes) {
        TXmlNode x = root.AddChild(QStringLiteral("Nodo"));
        x.SetAttribute(QStringLiteral("Enable_Node"), Flag(n.Enable));
        x.SetAttribute(QStringLiteral("ID_Primary"), QString::number(n.Node_ID_Primary));
        x.SetAttribute(QStringLiteral("ID_Secondary"), QString::number(n.Node_ID_Secondary));
        x.SetAttribute(QStringLiteral("Descrizione"), n.Description);
        x.SetAttribute(QStringLiteral("Send_SND_NKE"), QString::number(n.Send_SNK));
        x.SetAttribute(QStringLiteral("Reset_App"), QString::number(n.Reset_App));
        x.SetAttribute(QStringLiteral("Node_State"), QString::number(n.Node_State));
        x.SetAttribute(QStringLiteral("Ident_Num"), QString::number(n.Ident_Num));
        x.SetAttribute(QStringLiteral("BCDtoINT_IN"), QString::number(n.BCDtoINT_IN));
        x.SetAttribute(QStringLiteral("Swap_IN"), QString::number(n.Swap_Ident));
        x.SetAttribute(QStringLiteral("Node_ID_Type"), QString::number(n.Node_ID_Type));
        x.SetAttribute(QStringLiteral("Var_List_Type"), QString::number(n.Var_List_Type));
        x.SetAttribute(QStringLiteral("Cut_After"), QString::number(n.Cut_After));
        x.SetAttribute(QStringLiteral("NS_VarType"), QString::number(n.NS_VarType));
        x.SetAttribute(QStringLiteral("IN_VarType"), QString::number(n.IN_VarType));
        if (wireless) {
            x.SetAttribute(QStringLiteral("MBus_Type"), QString::number(n.MBus_Type));
            x.SetAttribute(QStringLiteral("wMBus_ManID"), n.wMBus_ManID);
            x.SetAttribute(QStringLiteral("wMBus_Add"), n.wMBus_Add);
            x.SetAttribute(QStringLiteral("wMBus_Ver"), n.wMBus_Ver);
            x.SetAttribute(QStringLiteral("wMBus_DevType"), n.wMBus_DevType);
            x.SetAttribute(QStringLiteral("wMBus_En_Key"), QString::number(n.wMBus_En_Key));
            for (int k = 0; k < 16; ++k)
                x.SetAttribute(QStringLiteral("wMBus_Key_%1").arg(k + 1), n.wMBus_Key[size_t(k)]);
        }
        for (const TVariabile &v : n.Var_List) {
            TXmlNode y = x.AddChild(QStringLiteral("Variabile"));
            y.SetAttribute(QStringLiteral("Enable"), Flag(v.Enable));
            y.SetAttribute(QStringLiteral("Desc"), v.Description);
            y.SetAttribute(QStringLiteral("Type"), QString::number(v.Type_Of_Data));
            y.SetAttribute(QStringLiteral("Fun_Field"), QString::number(v.Function_Field));
            y.SetAttribute(QStringLiteral("Dim"), QString::number(v.Dimension));
            y.SetAttribute(QStringLiteral("Unit"), QString::number(v.Unita));
            y.SetAttribute(QStringLiteral("StoNumber"), QString::number(v.Storage_Number));
            y.SetAttribute(QStringLiteral("Tariff"), QString::number(v.Tariff));
            y.SetAttribute(QStringLiteral("VIFE"), QString::number(v.VIFE));
            y.SetAttribute(QStringLiteral("BCDtoINT"), Flag(v.BCDtoINT));
            y.SetAttribute(QStringLiteral("VIF_ASCII"), v.VIF_ASCII);
            y.SetAttribute(QStringLiteral("Length"), QString::number(v.Length));
            y.SetAttribute(QStringLiteral("Position"), QString::number(v.Position));
            y.SetAttribute(QStringLiteral("BACnet_EngUnits"), QString::number(v.BACnet_EngUnit));
            y.SetAttribute(QStringLiteral("BACnet_DataType"), QString::number(v.BACnet_DataType));
            y.SetAttribute(QStringLiteral("Post_Operation"), QString::number(v.Post_Operation));
        }
    }
}

void Write_MBus_Network(const QString &fileName, const std::vector<TNodo> &nodes, int converterType)
{
    TXmlDocument doc;
    Build_MBus_Network(doc, nodes, converterType);
    doc.SaveToFile(fileName);
}

// ---- the profile of the image builders and exports ---------------------------------------

std::vector<TMBus_Image_Node> Read_MBus_Network_For_Image(const TXmlDocument &doc)
{
    std::vector<TMBus_Image_Node> nodes;
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return nodes;
    for (int i = 0; i < root.ChildCount(); ++i) {
        const TXmlNode x = root.Child(i);
        // A missing or non-numeric flag enables the node; any number but 1 skips it.
        if (Int_Attr(x, "Enable_Node", 1) != 1)
            continue;
        TMBus_Image_Node n;
        n.Descrizione = Text_Attr(x, "Descrizione");
        n.Node_ID_Type = Int_Attr(x, "Node_ID_Type", 0);
        n.Address = Int64_Attr(x, n.Node_ID_Type == 1 ? "ID_Secondary" : "ID_Primary", 0);
        n.Send_SND_NKE = Int_Attr(x, "Send_SND_NKE", 0);
        n.Reset_App = Int_Attr(x, "Reset_App", 0);
        n.Node_State = Int_Attr(x, "Node_State", 0);
        n.Ident_Num = Int_Attr(x, "Ident_Num", 0);
        n.BCDtoINT_IN = Int_Attr(x, "BCDtoINT_IN", 0);
        n.Swap_IN = Int_Attr(x, "Swap_IN", 0);
        n.Var_List_Type = Int_Attr(x, "Var_List_Type", 0);
        int cut = 0;
        n.Telegrams = x.HasAttribute(QStringLiteral("Cut_After"))
                              && TryStrToInt(x.Attribute(QStringLiteral("Cut_After")), cut) && cut < INT32_MAX
                          ? cut + 1
                          : 250;
        n.NS_VarType = Int_Attr(x, "NS_VarType", 0);
        n.MBus_Type = Int_Attr(x, "MBus_Type", 1);
        n.wMBus_ManID = Int_Attr(x, "wMBus_ManID", 0);
        n.wMBus_Add = Int_Attr(x, "wMBus_Add", 0);
        n.wMBus_Ver = Int_Attr(x, "wMBus_Ver", 0);
        n.wMBus_DevType = Int_Attr(x, "wMBus_DevType", 0);
        n.wMBus_En_Key = Int_Attr(x, "wMBus_En_Key", 0);
        if (n.wMBus_En_Key == 1)
            for (int k = 0; k < 16; ++k)
                n.wMBus_Key[size_t(k)] = Int_Attr(x, QStringLiteral("wMBus_Key_%1").arg(k + 1).toLatin1().constData(), 0);
        for (int j = 0; j < x.ChildCount(); ++j) {
            const TXmlNode y = x.Child(j);
            if (y.AttributeDef(QStringLiteral("Enable"), QString()) != kOne)
                continue;
            TMBus_Image_Variable v;
            v.Desc = Text_Attr(y, "Desc");
            v.Type = Int_Attr(y, "Type", 0);
            const int ff = Int_Attr(y, "Fun_Field", 0);
            v.Function_Code = ff == 1 ? 2 : ff == 2 ? 1 : ff;
            v.Dim = Int_Attr(y, "Dim", 0);
            v.Unit = Int_Attr(y, "Unit", 0);
            v.VIFE = Int_Attr(y, "VIFE", 0);
            v.BCDtoINT = Int_Attr(y, "BCDtoINT", 0);
            v.StoNumber = uint32_t(uint64_t(Int64_Attr(y, "StoNumber", 0)) & 0xFFFFFFFFu);
            v.Tariff = uint32_t(uint64_t(Int64_Attr(y, "Tariff", 0)) & 0xFFFFFFFFu);
            v.Length = v.Dim == mbus_lists::Dim_Variable_Length ? Int_Attr(y, "Length", 0) : 0;
            v.Position = Int_Attr(y, "Position", 1);
            v.BACnet_EngUnits = Int_Attr(y, "BACnet_EngUnits", mbus_lists::No_Units);
            v.BACnet_DataType = Int_Attr(y, "BACnet_DataType", 0);
            v.Post_Operation = Int_Attr(y, "Post_Operation", 0);
            n.Variables.push_back(v);
        }
        if (!n.Variables.empty())
            nodes.push_back(std::move(n));
    }
    return nodes;
}

std::vector<TMBus_Image_Node> Read_MBus_Network_For_Image(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return {};
    TXmlDocument doc;
    doc.LoadFromFile(fileName);
    return Read_MBus_Network_For_Image(doc);
}
