/*
 * Writes a semicolon-separated list of a converter's BACnet objects, with instance numbers counted
 * per object kind. Objects_Map_Kind chooses the path from the converter type: M-Bus editions load
 * nodes and variables into structs and derive the kinds from them, while the other supported
 * editions take the kinds straight from the read and write lists of a table file. Instances are
 * handed out as rows are built, so file order decides them. Texts that would break the columns
 * raise an error, and since all lines are built before writing starts, no file is written then.
 */
#include "export/objects_map_file.h"

#include "app/converter_types.h"
#include "app/project/pargen_file.h"
#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "app/validators/bacnet_unit_names.h"
#include "export/export_file.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <map>
#include <vector>

namespace objmap {

namespace {

// A kind's position here is the index of its instance counter in Build_Objects_From_Table. Entries
// have to be in capitals, because the row's Data_Type is raised to capitals before it is compared.
const char *const Table_Kinds[] = {
    "ANALOG INPUT",          "ANALOG OUT",        "BINARY INPUT",       "BINARY OUT",        "LARGE ANALOG VALUE",
    "DATETIME VALUE",        "POSITIVE INTEGER VALUE", "CHARACTERSTRING VALUE", "INTEGER VALUE", "MULTI STATE INPUT",
    "MULTI STATE OUTPUT",    "MULTI STATE VALUE", "ANALOG VALUE",       "BINARY VALUE",      "LIFE SAFETY POINT",
    "LIFE SAFETY ZONE",      "ACCESS DOOR",       "ACCUMULATOR",
};

// These texts are both what the type column shows and the keys of the instance counters in
// Build_MBus_Objects.
const QString AI = QStringLiteral("Analog Input Object");
const QString DTV = QStringLiteral("DateTime Value Object");
const QString PIV = QStringLiteral("Positive Integer Value Object");
const QString CSV = QStringLiteral("CharacterString Value Object");

bool Breaks_Field(const QString &text)
{
    // A separator or line break shifts the columns; a double quote makes
    // spreadsheet readers take the rest of the line as one quoted field.
    return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r'))
           || text.contains(QLatin1Char('\n'));
}

// Checks the text it is given, and callers pass names already cut to length: a semicolon at
// character 20 of a name limited to 16 is not an error, as it never reaches the file.
void Refuse_Field(const QString &file, const QString &row, const QString &field, const QString &text)
{
    if (Breaks_Field(text))
        throw EProjectValueError(Project_Value_Message(
            file, row, field,
            QStringLiteral("\"%1\" holds \";\", a double quote or a line break, which would shift the columns of the objects map")
                .arg(text)));
}

// ---- M-Bus editions

struct TMBus_Var
{
    // Decides the object kind when the node's Var_Type is 0.
    int Type_Of_Data = 0;
    // The value 7 makes a character string object, whatever the other fields say.
    int Dimension = 0;
    // Consulted just for Type_Of_Data 19, where it selects the kind.
    int VIFE = 0;
    int BACnet_EngUnit = 95;
    // Used in place of Type_Of_Data when the node's Var_Type is not 0; values other than 0, 1 and
    // 2 give no object.
    int BACnet_DataType = 0;
    QString Desc;
};

struct TMBus_Nod
{
    // Primary or secondary ID, as ID_Type selects.
    int64_t ID = 0;
    // 1 adds a positive integer object for the node state, 129 an analog input, other values none.
    // Ident_Num is coded the same way.
    int Node_State = 0;
    int Ident_Num = 0;
    int ID_Type = 0;
    int Var_Type = 0;
    QString Desc;
    std::vector<TMBus_Var> Vars;
};

// A missing attribute reads as empty text, which is no number, so missing and malformed values
// both give the default.
int Attr_Int_Def(const TXmlNode &node, const char *name, int defaultValue)
{
    return StrToIntDef(node.AttributeDef(QLatin1String(name), QString()), defaultValue);
}

// Keeps the enabled nodes that have at least one enabled variable, in file order. A missing file
// gives an empty list, and the map then holds just the fixed command objects.
std::vector<TMBus_Nod> Load_MBus_Nodes(const QString &mbusFile)
{
    std::vector<TMBus_Nod> nodes;
    if (mbusFile.isEmpty() || !QFileInfo::exists(mbusFile))
        return nodes;
    TXmlDocument doc;
    doc.LoadFromFile(mbusFile);
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return nodes;
    for (int n = 0; n < root.ChildCount(); ++n) {
        const TXmlNode node = root.Child(n);
        // The defaults differ: a node without Enable_Node is taken as enabled, but a variable
        // without Enable is skipped.
        if (Attr_Int_Def(node, "Enable_Node", 1) != 1)
            continue;
        bool created = false;
        for (int v = 0; v < node.ChildCount(); ++v) {
            const TXmlNode var = node.Child(v);
            if (var.AttributeDef(QStringLiteral("Enable"), QString()) != QLatin1String("1"))
                continue;
            // The node is created at its first enabled variable. One without any is left out
            // whole, including its state and identification objects.
            if (!created) {
                TMBus_Nod nod;
                // Read first, because it selects the attribute the ID comes from.
                nod.ID_Type = Attr_Int_Def(node, "Node_ID_Type", 0);
                nod.ID = StrToInt64Def(node.AttributeDef(nod.ID_Type != 0 ? QStringLiteral("ID_Secondary")
                                                                            : QStringLiteral("ID_Primary"),
                                                         QString()),
                                       0);
                nod.Node_State = Attr_Int_Def(node, "Node_State", 0);
                // Combines two attributes in one value: state 1 with NS_VarType 1 gives 1 + 128 =
                // 129. Ident_Num gets no such step and is taken as the file has it.
                if (nod.Node_State == 1 && Attr_Int_Def(node, "NS_VarType", 0) == 1)
                    nod.Node_State += 128;
                nod.Ident_Num = Attr_Int_Def(node, "Ident_Num", 0);
                nod.Var_Type = Attr_Int_Def(node, "Var_List_Type", 0);
                nod.Desc = node.AttributeDef(QStringLiteral("Descrizione"), QString());
                nodes.push_back(std::move(nod));
                created = true;
            }
            TMBus_Var x;
            x.Type_Of_Data = Attr_Int_Def(var, "Type", 0);
            x.Dimension = Attr_Int_Def(var, "Dim", 0);
            x.VIFE = Attr_Int_Def(var, "VIFE", 0);
            x.BACnet_EngUnit = Attr_Int_Def(var, "BACnet_EngUnits", 95);
            x.BACnet_DataType = Attr_Int_Def(var, "BACnet_DataType", 0);
            x.Desc = var.AttributeDef(QStringLiteral("Desc"), QString());
            nodes.back().Vars.push_back(std::move(x));
        }
    }
    return nodes;
}

// The object kind of a variable; empty when it gives no object.
QString MBus_Var_Kind(const TMBus_Nod &node, const TMBus_Var &var)
{
    // Tested first, so it wins over both ways of choosing the kind below.
    if (var.Dimension == 7)
        return CSV;
    if (node.Var_Type != 0) {
        switch (var.BACnet_DataType) {
        case 0: return AI;
        case 1: return DTV;
        case 2: return PIV;
        default: return QString();
        }
    }
    // Below 19 the kind is analog input, 20 is a date and time, 21 to 25 are positive integers,
    // and from 26 on there is no object. 19 leaves the choice to VIFE: 38 gives an analog input,
    // 50 a date and time, while 0 or 126 gives none.
    const int t = var.Type_Of_Data;
    if (t < 19)
        return AI;
    if (t == 20)
        return DTV;
    if (t >= 21 && t <= 25)
        return PIV;
    if (t != 19)
        return QString();
    const int v = var.VIFE;
    if (v >= 1 && v <= 37) return PIV;
    if (v == 38 || v == 39) return AI;
    if (v >= 40 && v <= 49) return PIV;
    if (v == 50) return DTV;
    if (v >= 51 && v <= 69) return AI;
    if (v >= 70 && v <= 125) return PIV;
    return QString();
}

std::vector<TBACnet_Obj_210> Build_MBus_Objects(const std::vector<TMBus_Nod> &nodes, const QString &mbusFile)
{
    std::vector<TBACnet_Obj_210> rows;
    std::map<QString, int> counters{{AI, 0}, {DTV, 0}, {PIV, 0}, {CSV, 0}};
    // Takes the next instance of the kind and appends the row. If a node state is an analog input
    // it gets instance 0, and the next analog variable gets 1, even when it belongs to another
    // node.
    const auto add = [&](const QString &id, const QString &name, const QString &kind, const QString &unit) {
        rows.push_back({id, name, QString::number(counters[kind]++), kind, unit, QStringLiteral("Read")});
    };
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const TMBus_Nod &node = nodes[n];
        // The number counts the loaded nodes, not their place in the file, as skipped nodes are
        // not in the list; the description helps to find the right one. It is filled in last, so a
        // "%" in it is not taken for a place marker.
        const QString row = QStringLiteral("node %1 (\"%2\")").arg(n + 1).arg(node.Desc);
        const QString id = (node.ID_Type == 0 ? QStringLiteral("Primary ID Node - ") : QStringLiteral("Secondary ID Node - "))
                           + QString::number(node.ID);
        const QString noUnits = Unit_Text(95);
        // The prefix counts towards the 16 characters, leaving 13 for the description:
        // "Heating_Building_2" becomes "NS_Heating_Build".
        const QString nsName = (QStringLiteral("NS_") + node.Desc).left(16);
        const QString inName = (QStringLiteral("IN_") + node.Desc).left(16);
        if (node.Node_State == 1 || node.Node_State == 129) {
            Refuse_Field(mbusFile, row, QStringLiteral("Descrizione"), nsName);
            add(id, nsName, node.Node_State == 1 ? PIV : AI, noUnits);
        }
        if (node.Ident_Num == 1 || node.Ident_Num == 129) {
            Refuse_Field(mbusFile, row, QStringLiteral("Descrizione"), inName);
            add(id, inName, node.Ident_Num == 1 ? PIV : AI, noUnits);
        }
        for (std::size_t v = 0; v < node.Vars.size(); ++v) {
            const TMBus_Var &var = node.Vars[v];
            const QString kind = MBus_Var_Kind(node, var);
            // A variable without a kind uses up no instance number, and its name is not checked.
            if (kind.isEmpty())
                continue;
            const QString name = var.Desc.left(16);
            Refuse_Field(mbusFile, row + QStringLiteral(", variable %1").arg(v + 1), QStringLiteral("Desc"), name);
            add(id, name, kind, Unit_Text(var.BACnet_EngUnit));
        }
    }
    // The four command objects close the list whatever the project holds. Their kind does not
    // occur among the variables, so a separate count from 0 to 3 cannot clash with the counters
    // above.
    int instance = 0;
    for (const char *name : {"AppReset_SUBCODE", "Address", "Execute_Command", "Reset_Converter"})
        rows.push_back({QString(), QLatin1String(name), QString::number(instance++),
                        QStringLiteral("Multi State Value Object"), Unit_Text(95), QStringLiteral("Write")});
    return rows;
}

// ---- table editions

std::vector<TBACnet_Obj_216> Build_Objects_From_Table(const QString &tableFile, bool takeRead, bool takeWrite,
                                                      int nameLength)
{
    std::vector<TBACnet_Obj_216> rows;
    if (tableFile.isEmpty() || !QFileInfo::exists(tableFile))
        return rows;
    TXmlDocument doc;
    doc.LoadFromFile(tableFile);
    Check_Table_Root(doc, tableFile);
    const TXmlNode root = doc.Root();
    if (root.IsNull())
        return rows;
    // Declared outside the loop over the directions, so write rows continue the numbering of the
    // read rows: after two "ANALOG VALUE" rows to read, the first one to write gets instance 2.
    int counters[std::size(Table_Kinds)] = {};
    for (const bool write : {false, true}) {
        // A direction left out does not advance the counters, so the other one starts at 0.
        if (write ? !takeWrite : !takeRead)
            continue;
        const QString listName = write ? QStringLiteral("BACnet_in_Write") : QStringLiteral("BACnet_in_Read");
        const TXmlNode list = root.FindChild(listName);
        if (list.IsNull())
            continue;
        for (int i = 0; i < list.ChildCount(); ++i) {
            const TXmlNode r = list.Child(i);
            const QString rowName = QStringLiteral("%1 row %2").arg(listName).arg(i + 1);
            TBACnet_Obj_216 o;
            o.Type_Var = r.Attribute(QStringLiteral("Data_Type"));
            const QString upper = o.Type_Var.toUpper();
            // A type that is not in the table keeps an empty instance, but its row is still listed
            // with the type as the file spells it.
            for (std::size_t k = 0; k < std::size(Table_Kinds); ++k)
                if (upper == QLatin1String(Table_Kinds[k])) {
                    o.Instance = QString::number(counters[k]++);
                    break;
                }
            // Stricter than the M-Bus path: text that is no number raises an error here instead of
            // falling back to a default.
            o.Unit_Var = Unit_Text(StrToInt(r.Attribute(QStringLiteral("Eng_Unit"))));
            o.Read_Write = write ? QStringLiteral("Write") : QStringLiteral("Read");
            o.Name_Var_BACnet = r.Attribute(QStringLiteral("Mnemonic")).left(nameLength);
            // The type is checked as well, because it is copied from the file even when it matches
            // no known kind.
            Refuse_Field(tableFile, rowName, QStringLiteral("Data_Type"), o.Type_Var);
            Refuse_Field(tableFile, rowName, QStringLiteral("Mnemonic"), o.Name_Var_BACnet);
            rows.push_back(std::move(o));
        }
    }
    return rows;
}

std::vector<TBACnet_Obj_216> Build_Objects_From_Tables(const TObjectsMapSources &s)
{
    // Without a ParGen file the names are cut at 16 characters and, except for DMX, both
    // directions are listed.
    int nameLength = 16;
    bool takeRead = true;
    bool takeWrite = true;
    const bool hasParGen = !s.ParGen_File.isEmpty() && QFileInfo::exists(s.ParGen_File);
    TXmlDocument doc;
    if (hasParGen) {
        // A file the dialog would not load is refused here in its words.
        Check_ParGen_Loads(s.ParGen_File, s.Converter_Type);
        doc.LoadFromFile(s.ParGen_File);
    }
    // Built on a null document when there is no ParGen file, so each read below tests hasParGen
    // first.
    const TParGenFile pargen(hasParGen ? &doc : nullptr, s.ParGen_File, s.Converter_Type);
    if (s.Converter_Type == converter::DMX) {
        // The DMX edition serves one direction only.
        takeRead = hasParGen && pargen.Int("DMX_DMX", 1) == 0;
        takeWrite = !takeRead;
    }
    if (hasParGen && pargen.Text_Is("BACnet_Desc_Chars_Limit", "1"))
        nameLength = 32;
    return Build_Objects_From_Table(s.Table_File, takeRead, takeWrite, nameLength);
}

} // namespace

// A number without a name stays visible in the map: if 9999 has none, it shows as "unknown
// (9999)".
QString Unit_Text(int unit)
{
    const QString name = BACnet_Unit_Name(unit);
    return name == QLatin1String("unknown") ? name + QStringLiteral(" (") + QString::number(unit) + QLatin1Char(')')
                                            : name;
}

// Copies the global settings, so the builders work from the struct alone. The leading :: is needed
// because the struct's members have the same names as the globals.
TObjectsMapSources TObjectsMapSources::From_Shared_State()
{
    TObjectsMapSources s;
    s.Converter_Type = ::Converter_Type;
    s.ParGen_File = ::ParGen_File;
    s.MBus_File = ::MBus_File;
    // The slave editions take their rows from the second access file, the others from the first.
    s.Table_File = Objects_Map_Kind(s.Converter_Type) == TObjectsMapKind::Slave_Tables ? ::BACnet_SetAccess_File_2
                                                                                       : ::BACnet_SetAccess_File;
    return s;
}

// Used to choose the table file, the layout of the lines and whether a file is written at all. A
// converter type missing from the cases gets None and so no map.
TObjectsMapKind Objects_Map_Kind(int t)
{
    using namespace converter;
    switch (t) {
    case MBus: case MBus_RV: case Wireless_MBus:
        return TObjectsMapKind::MBus;
    case Modbus_RTU_Slave: case Modbus_TCP_Slave:
        return TObjectsMapKind::Slave_Tables;
    case Modbus_RTU_Master: case Modbus_TCP_Master: case PROFIBUS_Slave: case CAN: case CANopen: case PROFINET:
    case EtherNetIP: case KNX: case SNMP_Agent: case DMX: case SNMP_Manager: case KNX_OEM:
    // The editions that show the step with the same object tables.
    case DeviceNet_Master: case NMEA2000: case Ethernet: case J1939:
        return TObjectsMapKind::Tables;
    default:
        return TObjectsMapKind::None;
    }
}

QStringList Objects_Map_Lines(const TObjectsMapSources &s)
{
    QStringList lines;
    switch (Objects_Map_Kind(s.Converter_Type)) {
    case TObjectsMapKind::MBus: {
        lines << QStringLiteral("M-Bus ID Node; Var Description; Istance; BACnet Data Type; BACnet Eng. Unit;; Read/Write;");
        for (const TBACnet_Obj_210 &o : Build_MBus_Objects(Load_MBus_Nodes(s.MBus_File), s.MBus_File))
            lines << o.ID_Node + QStringLiteral("; ") + o.Name_Var_BACnet + QStringLiteral("; ") + o.Instance
                         + QStringLiteral("; ") + o.Type_Var + QStringLiteral("; ") + o.Unit_Var + QStringLiteral("; ")
                         + o.Read_Write + QLatin1Char(';');
        return lines;
    }
    case TObjectsMapKind::Slave_Tables:
    case TObjectsMapKind::Tables:
    case TObjectsMapKind::None: {
        lines << QStringLiteral("Var Description; Istance; BACnet Data Type; BACnet Eng. Unit; Read/Write");
        std::vector<TBACnet_Obj_216> rows;
        // The slave editions always list both directions with names of 16 characters; their ParGen
        // file is not consulted.
        if (Objects_Map_Kind(s.Converter_Type) == TObjectsMapKind::Slave_Tables)
            rows = Build_Objects_From_Table(s.Table_File, true, true, 16);
        else if (Objects_Map_Kind(s.Converter_Type) == TObjectsMapKind::Tables)
            rows = Build_Objects_From_Tables(s);
        for (const TBACnet_Obj_216 &o : rows)
            lines << o.Name_Var_BACnet + QStringLiteral("; ") + o.Instance + QStringLiteral("; ") + o.Type_Var
                         + QStringLiteral("; ") + o.Unit_Var + QLatin1Char(';') + o.Read_Write + QLatin1Char(';');
        return lines;
    }
    }
    return lines;
}

bool Build_Objects_Map(const TObjectsMapSources &sources, const QString &fileName)
{
    // Tested before the lines are built, because for None Objects_Map_Lines would still return the
    // heading line.
    if (Objects_Map_Kind(sources.Converter_Type) == TObjectsMapKind::None)
        return false;
    exportfile::Write_Whole_File(fileName, exportfile::Ansi_CRLF_Bytes(Objects_Map_Lines(sources)));
    return true;
}

} // namespace objmap

// Entry point for callers that work on the open project; the overload with explicit sources does
// the work.
bool Build_Objects_Map(const QString &fileName)
{
    return objmap::Build_Objects_Map(objmap::TObjectsMapSources::From_Shared_State(), fileName);
}
