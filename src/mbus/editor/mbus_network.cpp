/*
 * Converts the M-Bus network between its XML file and the structures of the header. Reading goes
 * from bytes or a file into a TXmlDocument, then through Read_Document, which calls Read_Node for
 * each child of the root and Read_Variable for each child of a node. Writing goes through one
 * template, Emit_MBus_Network, which drives either a document tree or a file writer, so an
 * attribute added there must also be added to the readers under the same name. The editor's
 * readers turn load and conversion errors into TMBus_Load_Result::Error, while
 * Read_MBus_Network_For_Image applies its own defaults and lets load exceptions through.
 */
#include "mbus/editor/mbus_network.h"

#include "app/converter_types.h"
#include "mbus/editor/mbus_lists.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace {

// Flags are compared as exact text with these two, not as numbers: "01" or "true" equals neither.
const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// Stands for a missing attribute: no XML text can hold this character, so one
// look-up answers both whether the attribute is there and its text.
const QString kMissing = QStringLiteral("\x01");

// The attribute as a number; `def` when missing or not a number.
int Int_Attr(const TXmlNode &node, const char *name, int def)
{
    // The marker keeps a missing attribute apart from an empty one, although both end at `def`,
    // since an empty text is no number either.
    const QString text = node.AttributeDef(QLatin1String(name), kMissing);
    int value = 0;
    return text != kMissing && TryStrToInt(text, value) ? value : def;
}

// For values that may not fit an int, such as a storage number up to 4294967295, which Int_Attr
// would reject and replace with its default.
int64_t Int64_Attr(const TXmlNode &node, const char *name, int64_t def)
{
    const QString text = node.AttributeDef(QLatin1String(name), kMissing);
    int64_t value = 0;
    return text != kMissing && TryStrToInt64(text, value) ? value : def;
}

// A missing attribute and an empty one both give an empty string; callers cannot tell them apart.
QString Text_Attr(const TXmlNode &node, const char *name)
{
    return node.AttributeDef(QLatin1String(name), QString());
}

// A value the variable cannot do without: a missing or non-numeric text stops
// the load with the conversion error of its text.
int Required_Int(const TXmlNode &node, const char *name)
{
    // A missing attribute becomes an empty text, which fails the conversion below, so missing and
    // non-numeric values share one error path.
    const QString text = node.AttributeDef(QLatin1String(name), QString());
    int value = 0;
    if (TryStrToInt(text, value))
        return value;
    // The message names the attribute: "'' is not a valid integer value"
    // alone does not say which of the variable's values is wrong.
    try {
        // The text has already failed TryStrToInt; converting it again with the raising function
        // is what produces the message to be extended.
        return StrToInt(text);
    } catch (const EConvertError &e) {
        throw EConvertError(QLatin1String(name) + QStringLiteral(": ") + e.Message());
    }
}

// Decides whether the wireless attributes of a node are read and written at all; both directions
// must ask the same question or values would be lost on a save.
bool Is_Wireless_Edition(int converterType) { return converterType == converter::Wireless_MBus; }

// Reads the attributes of one node but not its variables, which Read_Document adds afterwards.
// Numbers that are missing or malformed take defaults, so no conversion error leaves this
// function.
TNodo Read_Node(const TXmlNode &x, int converterType)
{
    TNodo n;
    // A node is enabled unless the text is exactly "0", so a missing attribute enables it.
    // Variables follow the opposite rule: they need an exact "1".
    n.Enable = x.AttributeDef(QStringLiteral("Enable_Node"), QString()) != kZero;
    n.Node_ID_Type = Int_Attr(x, "Node_ID_Type", 0);
    int id = 0;
    // Node_ID_Type must be read before this point, because it decides which address a single ID
    // fills. ID 5 with type 0 gives primary 5 and secondary 1; ID 1234 with type 1 gives primary 1
    // and secondary 1234. A non-numeric ID falls through to the two separate attributes.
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
    // Not taken from the file: the value is 0 after a load, whatever the attribute holds.
    n.IN_VarType = 0;
    // Outside the wireless edition the node stays wired even if the file says otherwise, so
    // Is_Wireless() is false and Tree_Text uses the "ID" form.
    n.MBus_Type = 1;
    if (Is_Wireless_Edition(converterType)) {
        n.MBus_Type = Int_Attr(x, "MBus_Type", 1);
        n.wMBus_ManID = Text_Attr(x, "wMBus_ManID");
        n.wMBus_Add = Text_Attr(x, "wMBus_Add");
        n.wMBus_Ver = Text_Attr(x, "wMBus_Ver");
        n.wMBus_DevType = Text_Attr(x, "wMBus_DevType");
        n.wMBus_En_Key = Int_Attr(x, "wMBus_En_Key", 0);
        // The attribute names count from 1 and the array from 0: wMBus_Key_1 goes to element 0,
        // wMBus_Key_16 to element 15. The parts stay text, as the editor's fields hold them.
        for (int k = 0; k < 16; ++k)
            n.wMBus_Key[size_t(k)] = x.AttributeDef(QStringLiteral("wMBus_Key_%1").arg(k + 1), QString());
    }
    return n;
}

// Type, Fun_Field and Dim are required and raise EConvertError when they are missing or not
// numeric. The variable is returned by value, so a half-read one never reaches the node's list.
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
    // Values outside 32 unsigned bits become 0: -1 and 4294967296 both give 0, while 4294967295 is
    // kept. The check comes before the cast, which would otherwise wrap -1 to 4294967295.
    v.Storage_Number = storage >= 0 && storage <= 0xFFFFFFFFLL ? uint32_t(storage) : 0;
    v.BCDtoINT = x.AttributeDef(QStringLiteral("BCDtoINT"), QString()) == kOne;
    v.Position = Int_Attr(x, "Position", 1);
    // The default is derived from the type and the VIFE, so both must be read before this line. A
    // unit stored in the file takes precedence over the derived one.
    v.BACnet_EngUnit = Int_Attr(x, "BACnet_EngUnits", Found_BACnet_EngUnits(v.Type_Of_Data, v.VIFE));
    return v;
}

// Stops at the first variable that cannot be converted and returns what was read until then
// together with the error. `source` appears in the message and is not opened.
TMBus_Load_Result Read_Document(const TXmlDocument &doc, const QString &source, int converterType)
{
    TMBus_Load_Result result;
    const TXmlNode root = doc.Root();
    // A document without a root gives no nodes and no error, so Complete() is true for it.
    if (root.IsNull())
        return result;
    const int nodeCount = root.ChildCount();
    for (int i = 0; i < nodeCount; ++i) {
        const TXmlNode x = root.Child(i);
        result.Nodes.push_back(Read_Node(x, converterType));
        // The node is added before its variables, so a failing variable still leaves the node with
        // the variables read ahead of it. The reference stays valid because nothing is added to
        // Nodes in the inner loop.
        TNodo &node = result.Nodes.back();
        const int varCount = x.ChildCount();
        for (int j = 0; j < varCount; ++j) {
            try {
                node.Var_List.push_back(Read_Variable(x.Child(j)));
            } catch (const EConvertError &e) {
                // Positions are reported from 1: i = 2 and j = 0 read "node 3, variable 1".
                result.Error = QStringLiteral("%1\n\n%2: node %3, variable %4")
                                   .arg(e.Message(), source).arg(i + 1).arg(j + 1);
                return result;
            }
        }
    }
    return result;
}

} // namespace

// The editor builds the same text from its fields in Node_Tree_Text_From_Fields and
// PasteNode1Click; a change of wording here has to be made there too.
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
    // Loading alone needs the handler: conversion errors are already turned into a result inside
    // Read_Document.
    try {
        doc.LoadFromBytes(bytes, source);
    } catch (const Exception &e) {
        TMBus_Load_Result failed;
        failed.Error = e.Message();
        return failed;
    }
    return Read_Document(doc, source, converterType);
}

QString Import_MBus_Network(const QByteArray &bytes, const QString &source, const QString &target, int converterType)
{
    // A file the editor would refuse (not XML, or a node it cannot read) would
    // replace a good network with one nobody can use.
    const TMBus_Load_Result probe = Read_MBus_Network_Bytes(bytes, source, converterType);
    if (!probe.Complete())
        return probe.Error;
    QString reason;
    // The bytes are written as they came, not rebuilt from the nodes read, so attributes the
    // editor does not know survive an import.
    if (!WriteFileAtomically(target, bytes, &reason))
        return QStringLiteral("Cannot write \"%1\": %2").arg(target, reason);
    return QString();
}

TMBus_Load_Result Read_MBus_Network(const QString &fileName, int converterType)
{
    // An empty name is treated like a missing file: no nodes and an empty error, so a project
    // without a network opens as a complete, empty one.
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

namespace {

// Builds the network as a document tree, with the element and attribute
// calls of the file writer: one description of the file serves both.
class TDocument_Sink
{
public:
    explicit TDocument_Sink(TXmlDocument &doc) : FDoc(doc) {}
    // The first element opened becomes the root; later ones become children of the innermost open
    // element. Each call needs a matching EndElement, and attributes may be set only while an
    // element is open, because they go to FOpen.back().
    void StartElement(const QString &name)
    {
        FOpen.push_back(FOpen.empty() ? FDoc.AddRoot(name) : FOpen.back().AddChild(name));
    }
    void Attribute(const QString &name, QStringView value) { FOpen.back().SetAttribute(name, value.toString()); }
    void Attribute(const QString &name, long long value) { FOpen.back().SetAttribute(name, QString::number(value)); }
    // Drops the handle of the closed element, so the next StartElement adds a sibling under its
    // parent.
    void EndElement() { FOpen.pop_back(); }
    // Goes to the document and not to an open element, which lets the version comment follow the
    // closed root.
    void Comment(const QString &text) { FDoc.AddComment(text); }

private:
    // Held by reference: the document must outlive the sink.
    TXmlDocument &FDoc;
    // The open elements, outermost first; empty before the root is opened and after it is closed.
    std::vector<TXmlNode> FOpen;
};

long long Flag_Value(bool value) { return value ? 1 : 0; }

// TSink needs StartElement, EndElement, Comment, and Attribute for both text and long long. Some
// attribute names differ from the fields: Send_SNK is stored as "Send_SND_NKE" and Swap_Ident as
// "Swap_IN", the names Read_Node looks for.
template <class TSink>
void Emit_MBus_Network(TSink &out, const std::vector<TNodo> &nodes, int converterType)
{
    const bool wireless = Is_Wireless_Edition(converterType);
    out.StartElement(QStringLiteral("M-Bus_Network"));
    for (const TNodo &n : nodes) {
        out.StartElement(QStringLiteral("Nodo"));
        out.Attribute(QStringLiteral("Enable_Node"), Flag_Value(n.Enable));
        // Both addresses are written, and the single "ID" attribute is not, so a file in the older
        // form takes the newer one at its first save.
        out.Attribute(QStringLiteral("ID_Primary"), (long long)n.Node_ID_Primary);
        out.Attribute(QStringLiteral("ID_Secondary"), (long long)n.Node_ID_Secondary);
        out.Attribute(QStringLiteral("Descrizione"), QStringView(n.Description));
        out.Attribute(QStringLiteral("Send_SND_NKE"), (long long)n.Send_SNK);
        out.Attribute(QStringLiteral("Reset_App"), (long long)n.Reset_App);
        out.Attribute(QStringLiteral("Node_State"), (long long)n.Node_State);
        out.Attribute(QStringLiteral("Ident_Num"), (long long)n.Ident_Num);
        out.Attribute(QStringLiteral("BCDtoINT_IN"), (long long)n.BCDtoINT_IN);
        out.Attribute(QStringLiteral("Swap_IN"), (long long)n.Swap_Ident);
        out.Attribute(QStringLiteral("Node_ID_Type"), (long long)n.Node_ID_Type);
        out.Attribute(QStringLiteral("Var_List_Type"), (long long)n.Var_List_Type);
        out.Attribute(QStringLiteral("Cut_After"), (long long)n.Cut_After);
        out.Attribute(QStringLiteral("NS_VarType"), (long long)n.NS_VarType);
        out.Attribute(QStringLiteral("IN_VarType"), (long long)n.IN_VarType);
        // Other editions leave these attributes out, so saving a wireless network there drops them
        // from the file.
        if (wireless) {
            out.Attribute(QStringLiteral("MBus_Type"), (long long)n.MBus_Type);
            out.Attribute(QStringLiteral("wMBus_ManID"), QStringView(n.wMBus_ManID));
            out.Attribute(QStringLiteral("wMBus_Add"), QStringView(n.wMBus_Add));
            out.Attribute(QStringLiteral("wMBus_Ver"), QStringView(n.wMBus_Ver));
            out.Attribute(QStringLiteral("wMBus_DevType"), QStringView(n.wMBus_DevType));
            out.Attribute(QStringLiteral("wMBus_En_Key"), (long long)n.wMBus_En_Key);
            for (int k = 0; k < 16; ++k)
                out.Attribute(QStringLiteral("wMBus_Key_%1").arg(k + 1), QStringView(n.wMBus_Key[size_t(k)]));
        }
        for (const TVariabile &v : n.Var_List) {
            out.StartElement(QStringLiteral("Variabile"));
            out.Attribute(QStringLiteral("Enable"), Flag_Value(v.Enable));
            out.Attribute(QStringLiteral("Desc"), QStringView(v.Description));
            out.Attribute(QStringLiteral("Type"), (long long)v.Type_Of_Data);
            out.Attribute(QStringLiteral("Fun_Field"), (long long)v.Function_Field);
            out.Attribute(QStringLiteral("Dim"), (long long)v.Dimension);
            out.Attribute(QStringLiteral("Unit"), (long long)v.Unita);
            out.Attribute(QStringLiteral("StoNumber"), (long long)v.Storage_Number);
            out.Attribute(QStringLiteral("Tariff"), (long long)v.Tariff);
            out.Attribute(QStringLiteral("VIFE"), (long long)v.VIFE);
            out.Attribute(QStringLiteral("BCDtoINT"), Flag_Value(v.BCDtoINT));
            out.Attribute(QStringLiteral("VIF_ASCII"), QStringView(v.VIF_ASCII));
            out.Attribute(QStringLiteral("Length"), (long long)v.Length);
            out.Attribute(QStringLiteral("Position"), (long long)v.Position);
            out.Attribute(QStringLiteral("BACnet_EngUnits"), (long long)v.BACnet_EngUnit);
            out.Attribute(QStringLiteral("BACnet_DataType"), (long long)v.BACnet_DataType);
            out.Attribute(QStringLiteral("Post_Operation"), (long long)v.Post_Operation);
            out.EndElement();
        }
        out.EndElement();
    }
    out.EndElement();
    out.Comment(wireless ? QStringLiteral("SW_VERSION = 1.005") : QStringLiteral("SW_VERSION = 1.608"));
}

} // namespace

void Build_MBus_Network(TXmlDocument &doc, const std::vector<TNodo> &nodes, int converterType)
{
    // The sink adds a root of its own, so whatever the document held must go first.
    doc.Clear();
    TDocument_Sink sink(doc);
    Emit_MBus_Network(sink, nodes, converterType);
}

void Write_MBus_Network(const QString &fileName, const std::vector<TNodo> &nodes, int converterType)
{
    // Straight to the file, element by element: a network of thousands of
    // variables needs no document tree in between.
    TXmlFileWriter writer(fileName);
    Emit_MBus_Network(writer, nodes, converterType);
    // Reached only when the whole network was emitted; an exception on the way skips it, and the
    // old file stays in place.
    writer.Commit();
}

// ---- the profile of the image builders and exports ---------------------------------------

std::vector<TMBus_Image_Node> Read_MBus_Network_For_Image(const TXmlDocument &doc)
{
    // More lenient than the editor with damaged numbers: a missing Type, Fun_Field or Dim counts
    // as 0 here instead of stopping the read.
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
        // Takes only the address in use, in 64 bits, with 0 when it is missing, where the editor's
        // reader would take 1. Node_ID_Type has to be read first.
        n.Address = Int64_Attr(x, n.Node_ID_Type == 1 ? "ID_Secondary" : "ID_Primary", 0);
        n.Send_SND_NKE = Int_Attr(x, "Send_SND_NKE", 0);
        n.Reset_App = Int_Attr(x, "Reset_App", 0);
        n.Node_State = Int_Attr(x, "Node_State", 0);
        n.Ident_Num = Int_Attr(x, "Ident_Num", 0);
        n.BCDtoINT_IN = Int_Attr(x, "BCDtoINT_IN", 0);
        n.Swap_IN = Int_Attr(x, "Swap_IN", 0);
        n.Var_List_Type = Int_Attr(x, "Var_List_Type", 0);
        int cut = 0;
        // The file holds the number of telegrams minus one: "0" gives 1 and "9" gives 10. A
        // missing or non-numeric value gives 250, and so does 2147483647, because adding one to it
        // would overflow.
        n.Telegrams = x.HasAttribute(QStringLiteral("Cut_After"))
                              && TryStrToInt(x.Attribute(QStringLiteral("Cut_After")), cut) && cut < INT32_MAX
                          ? cut + 1
                          : 250;
        n.NS_VarType = Int_Attr(x, "NS_VarType", 0);
        n.MBus_Type = Int_Attr(x, "MBus_Type", 1);
        // The editor keeps these wireless values as text; here they are numbers, and a text that
        // is no number becomes 0.
        n.wMBus_ManID = Int_Attr(x, "wMBus_ManID", 0);
        n.wMBus_Add = Int_Attr(x, "wMBus_Add", 0);
        n.wMBus_Ver = Int_Attr(x, "wMBus_Ver", 0);
        n.wMBus_DevType = Int_Attr(x, "wMBus_DevType", 0);
        n.wMBus_En_Key = Int_Attr(x, "wMBus_En_Key", 0);
        // Without encryption the key stays all zeros from the structure's initialiser, even if the
        // file holds key parts.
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
            // Swaps list positions 1 and 2 into the codes described in the header: 1 becomes 2, 2
            // becomes 1, and other values pass unchanged.
            v.Function_Code = ff == 1 ? 2 : ff == 2 ? 1 : ff;
            v.Dim = Int_Attr(y, "Dim", 0);
            v.Unit = Int_Attr(y, "Unit", 0);
            v.VIFE = Int_Attr(y, "VIFE", 0);
            v.BCDtoINT = Int_Attr(y, "BCDtoINT", 0);
            // Keeps the low 32 bits, where the editor's reader replaces an out-of-range value with
            // 0: -1 becomes 4294967295 here.
            v.StoNumber = uint32_t(uint64_t(Int64_Attr(y, "StoNumber", 0)) & 0xFFFFFFFFu);
            v.Tariff = uint32_t(uint64_t(Int64_Attr(y, "Tariff", 0)) & 0xFFFFFFFFu);
            // Dim must be read before this line: a length stored with another dimension is
            // ignored.
            v.Length = v.Dim == mbus_lists::Dim_Variable_Length ? Int_Attr(y, "Length", 0) : 0;
            v.Position = Int_Attr(y, "Position", 1);
            // A missing unit is not derived from type and VIFE here, as the editor's reader does.
            v.BACnet_EngUnits = Int_Attr(y, "BACnet_EngUnits", mbus_lists::No_Units);
            v.BACnet_DataType = Int_Attr(y, "BACnet_DataType", 0);
            v.Post_Operation = Int_Attr(y, "Post_Operation", 0);
            n.Variables.push_back(v);
        }
        // A node without enabled variables is dropped, so a position in the result need not match
        // the node's position in the file.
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
    // Load errors are not caught here; they reach the caller as exceptions.
    doc.LoadFromFile(fileName);
    return Read_MBus_Network_For_Image(doc);
}
