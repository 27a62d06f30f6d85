/*
 * Builds the GSDML device description for two PROFINET editions as XML lines and leads the user
 * through saving it. Load_Sizes takes the data lengths and the station name from a ParGen file or
 * falls back to defaults, GSDML_Lines puts them into an otherwise fixed tree, and GSDML_File_Bytes
 * turns the lines into the bytes to write. The tree is written strictly from top to bottom through
 * TXmlLines, whose depth counter gives the indentation. Its parts refer to one another by
 * identifiers, so an ID or TextId changed in one place has to be changed wherever it is named.
 * Create_GSDML_File picks the edition from the shared Converter_Type.
 */
#include "export/gsdml_file.h"

#include "app/project/project_values.h"

#include "app/converter_types.h"
#include "app/project/pargen_file.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "export/export_file.h"
#include "export/maker_identity.h"
#include "platform/services/file_dialog_service.h"
#include "platform/services/message_box_service.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>

namespace gsdml {

namespace {

using TAttrs = std::initializer_list<std::pair<const char *, QString>>;

// Text as an XML attribute value or element text: the markup characters as
// entities and everything outside ASCII as a character reference.
QString Xml_Text(const QString &text)
{
    // The input is read once and the result goes to a separate string, so the ampersand of an
    // inserted entity is not escaped again. Text that is already escaped must not be passed in:
    // "&amp;" would come out as "&amp;amp;". The reserved size is only a starting point, since
    // entities make the text longer.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default:
            // Space is the lowest character kept as it is, and 0x7F is already outside the kept
            // range.
            if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

// Writes the lines of the tree, one tab per level.
class TXmlLines
{
public:
    // The result, open to the caller: GSDML_Lines adds the XML declaration here directly, as it is
    // no element, and returns this list at the end.
    QStringList Lines;

    // The start tag is written at the present depth and only then does the depth grow, so the
    // children stand one tab further in. Each Open needs a later Close with the same name; the
    // class keeps no list of open names, so the pairing is up to the caller.
    void Open(const char *name, TAttrs attrs = {})
    {
        Lines << Indent() + QLatin1Char('<') + QLatin1String(name) + Attributes(attrs) + QLatin1Char('>');
        ++FDepth;
    }
    // The depth drops before the line is written, which puts the end tag in the column of its
    // start tag.
    void Close(const char *name)
    {
        --FDepth;
        Lines << Indent() + QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>');
    }
    // Leaves the depth alone, so it needs no Close.
    void Empty(const char *name, TAttrs attrs) { Lines << Indent() + Empty_Tag(name, attrs); }
    // Only the content is escaped; tag names go out as given and have to be valid XML names.
    void Text(const char *name, const QString &text)
    {
        Lines << Indent() + QLatin1Char('<') + QLatin1String(name) + QLatin1Char('>') + Xml_Text(text)
                     + QStringLiteral("</") + QLatin1String(name) + QLatin1Char('>');
    }
    // An element holding one empty element, on one line.
    void Wrapped(const char *outer, const char *inner, TAttrs attrs)
    {
        // The end tag is part of the same line, so the depth does not change and the outer element
        // must not be closed again.
        Lines << Indent() + QLatin1Char('<') + QLatin1String(outer) + QLatin1Char('>') + Empty_Tag(inner, attrs)
                     + QStringLiteral("</") + QLatin1String(outer) + QLatin1Char('>');
    }
    // The text goes out unescaped, because entities have no meaning inside an XML comment. It must
    // not contain two hyphens in a row, which XML forbids there. Blanks at its ends are the
    // caller's to supply.
    void Comment(const char *text) { Lines << Indent() + QStringLiteral("<!--") + QLatin1String(text) + QStringLiteral("-->"); }

private:
    // Writes the pairs in the order of the list, each with a blank in front, so an empty list adds
    // nothing after the tag name. The list only refers to its elements, which live until the end
    // of the calling expression; it is therefore used at once and must not be stored.
    static QString Attributes(TAttrs attrs)
    {
        QString s;
        for (const auto &[name, value] : attrs)
            s += QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + Xml_Text(value) + QLatin1Char('"');
        return s;
    }
    static QString Empty_Tag(const char *name, TAttrs attrs)
    {
        return QLatin1Char('<') + QLatin1String(name) + Attributes(attrs) + QStringLiteral("/>");
    }
    QString Indent() const { return QString(FDepth, QLatin1Char('\t')); }
    // The number of elements now open. It is 0 for the root element and back at 0 after the root's
    // Close.
    int FDepth = 0;
};

// One text of the external text list: its value for type 9 and, where it
// differs, for type 1002 (nullptr: the same).
struct TExternalText
{
    // The name by which the TextId attributes of the tree refer to this text.
    const char *Text_Id;
    // Also the fallback for the other edition, so it must not be null.
    const char *Value_9;
    // A null here means that Value_9 serves both editions.
    const char *Value_1002;
};

// IDT_INFO_Device comes first, with the vendor's name.
const TExternalText External_Texts[] = {
    {"IDT_NAME_DAP1", "BACdev", "MBmaster"},
    {"IDT_INFO_DAP1", "Profinet BACNET Adapter", "Profinet MBUS master Adapter"},
    {"IDT_SUBSLOT_1", "Subslot 1", nullptr},
    {"IDT_SUBSLOT_Interface", "Interface", nullptr},
    {"IDT_SUBSLOT_Port1", "Port 1", nullptr},
    {"IDT_SUBSLOT_Port2", "Port 2", nullptr},
    {"IDT_RECORD_NAME_Head", "Parameters of head module", nullptr},
    {"IDT_REF_Power", "Percent power", nullptr},
    {"IDT_NAME_VS1", "Submodule V1", nullptr},
    {"IDT_INFO_VS1", "Description of submodule V1", nullptr},
    {"IDT_NAME_IS", "I", nullptr},
    {"IDT_NAME_PS1", "P1", nullptr},
    {"IDT_NAME_PS2", "P2", nullptr},
    {"IDT_NAME_M1", "Module", nullptr},
    {"IDT_INFO_M1", "device BACNET", "dispositivo MBUS"},
    {"IDT_NAME_FAP", "FAP for BACNET", "FAP for MBUS"},
    {"IDT_INFO_FAP", "Description of FAP for BACNET", "Description of FAP for MBUS"},
    {"IDT_RECORD_NAME_SlotCluster", "Parameters of the FAP", nullptr},
    {"IDT_REF_SlotClusterBegin", "Beginning of slot cluster", nullptr},
    {"IDT_NAME_M_PB1", "BACNET", "MBUS master "},
    {"IDT_INFO_M_PB1", "Description of BACNET", "Description of MBUS master"},
    {"IDT_NAME_S_PB1", "Module of a BACNET", "Module of a MBUS master"},
    {"IDT_INFO_S_PB1", "Description of module of a BACNET", "Description of module of a MBUS master"},
    {"IDT_PB_Input", "Digital input BACNET", "Digital input MBUS master"},
    {"IDT_PB_InputBit0", "Digital input bit BACNET", "Digital input bit MBUS master"},
    {"IDT_NAME_S1", "Submodule 1", nullptr},
    {"IDT_INFO_S1", "Description of submodule 1", nullptr},
    {"IDT_Input_1", "Input byte", nullptr},
    {"IDT_Output_1", "Output word", nullptr},
    {"IDT_CATEGORY_DI", "Digital Input", nullptr},
    {"IDT_INFO_DI", "Description of digital input", nullptr},
    {"IDT_CATEGORY_DO", "Digital output", nullptr},
    {"IDT_INFO_DO", "Description of digital output", nullptr},
    {"IDT_NAME_M1_IDT_REF_channel", "Canale x", nullptr},
    {"IDT_REF_reaction_to_cpu_stop", "Reaction to CPU STOP", nullptr},
    {"IDT_NAME_M1_Base_Parameters", "Base Parameters", nullptr},
    // The last three carry Value before TextId.
    {"IDT_ASSIGN_do_set_substitude_values", "Output substitute value", nullptr},
    {"IDT_ASSIGN_do_values_will_hold", "Keep last value", nullptr},
    {"IDT_ASSIGN_do_continue_counting", "Continue operation", nullptr},
};
// Counts entries from the end of the table. A new text belongs in front of these last three;
// appended after them, it would push the first of the three out of the group.
constexpr int Value_First_Texts = 3;

// The flag selects the default station name, the converter type used for checking and reading, and
// the source of the input length. The defaults are in place before the file is looked at, so every
// way out returns a usable name.
TPROFINET_Sizes Load_Sizes(const QString &parGenFile, bool mbus)
{
    TPROFINET_Sizes s;
    const QString defaultName = mbus ? QStringLiteral("dispvarentola") : QStringLiteral("DNSLAVE");
    s.Station_Name = defaultName;
    // Without a file the export still goes on, with the default name and the lengths that
    // TPROFINET_Sizes starts with.
    if (parGenFile.isEmpty() || !QFileInfo::exists(parGenFile))
        return s;
    // A file the dialog would not load is refused here in its words.
    Check_ParGen_Loads(parGenFile, mbus ? converter::MBus_PROFINET : converter::PROFINET);
    // The reader below keeps a pointer to this document, so the document has to be declared first
    // and outlive it.
    TXmlDocument doc;
    doc.LoadFromFile(parGenFile);
    const TParGenFile pargen(&doc, parGenFile, mbus ? converter::MBus_PROFINET : converter::PROFINET);
    // The lengths the image holds, by the same field rules.
    s.Out_Length = static_cast<int>(pargen.U32("PROFINET_NB_OUT", 1439));
    // With the flag set, both directions get the output length and PROFINET_NB_IN is not read: 200
    // bytes out give 200 in, whatever that field says. Otherwise it is read on its own, with 1439
    // as the fallback.
    s.In_Length = mbus ? s.Out_Length : static_cast<int>(pargen.U32("PROFINET_NB_IN", 1439));
    const QString name = pargen.Text("PROFINET_NAME_STA", QString());
    // Trimming serves only the test for a blank name. A name made of spaces gives the default,
    // while any other is kept exactly as stored, with the blanks around it.
    s.Station_Name = name.trimmed().isEmpty() ? defaultName : name;
    return s;
}

} // namespace

TPROFINET_Sizes Load_PROFINET_Sizes(const QString &parGenFile)
{
    return Load_Sizes(parGenFile, false);
}

TPROFINET_Sizes Load_PROFINET_Sizes_MBus(const QString &parGenFile)
{
    return Load_Sizes(parGenFile, true);
}

// Only MBus_PROFINET selects the second set of identifiers and texts; every other type gets the
// first. The sizes are written as they come, without a range check, so they have to be valid
// before this call.
QStringList GSDML_Lines(int converterType, const TPROFINET_Sizes &sizes)
{
    const bool mbus = converterType == converter::MBus_PROFINET;
    const QString vendor = QLatin1String(maker::Name);
    // Used twice below: as the default namespace and as the first half of schemaLocation, which
    // pairs a namespace with the place of its schema, separated by a blank.
    const QString ns = QStringLiteral("http://www.profibus.com/GSDML/2003/11/DeviceProfile");
    TXmlLines x;
    x.Lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>")
            << QStringLiteral("<!-- A fieldbus integration example. -->");
    // The root stays open until the last Close of this method, and everything between is its
    // content.
    x.Open("ISO15745Profile", {{"xmlns", ns},
                               {"xmlns:xsi", QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
                               {"xsi:schemaLocation", ns + QStringLiteral(" ..\\xsd\\GSDML-DeviceProfile-v2.31.xsd")}});
    x.Open("ProfileHeader");
    x.Text("ProfileIdentification", QStringLiteral("PROFINET Device Profile"));
    x.Text("ProfileRevision", QStringLiteral("1.00"));
    x.Text("ProfileName", QStringLiteral("Device Profile for PROFINET Devices"));
    x.Text("ProfileSource", QStringLiteral("PROFIBUS Nutzerorganisation e. V. (PNO)"));
    x.Text("ProfileClassID", QStringLiteral("Device"));
    x.Open("ISO15745Reference");
    x.Text("ISO15745Part", QStringLiteral("4"));
    x.Text("ISO15745Edition", QStringLiteral("1"));
    x.Text("ProfileTechnology", QStringLiteral("GSDML"));
    x.Close("ISO15745Reference");
    x.Close("ProfileHeader");

    x.Open("ProfileBody");
    // The vendor number is padded to four hexadecimal digits. The device number has to differ
    // between the editions, because an engineering tool tells devices of one vendor apart by it.
    x.Open("DeviceIdentity",
           {{"VendorID", QStringLiteral("0x") + QString::number(maker::PROFINET_Vendor_ID, 16).toUpper().rightJustified(4, QLatin1Char('0'))},
            {"DeviceID", mbus ? QStringLiteral("0xF0AD") : QStringLiteral("0x008C")}});
    // This text is not in the External_Texts table; it is written separately at the head of the
    // text list below, because its value includes the vendor's name.
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_Device")}});
    x.Empty("VendorName", {{"Value", vendor}});
    x.Close("DeviceIdentity");
    x.Open("DeviceFunction");
    x.Empty("Family", {{"MainFamily", QStringLiteral("Gateway")},
                       {"ProductFamily", mbus ? QStringLiteral("GT52231") : QStringLiteral("GT52221")}});
    x.Close("DeviceFunction");

    x.Open("ApplicationProcess");
    x.Open("DeviceAccessPointList");
    // The station name fills both ImplementationType and DNS_CompatibleName. The head module
    // itself is fixed in slot 0, which leaves slots 1 to 4 of the physical range for modules.
    x.Open("DeviceAccessPointItem", {{"PNIO_Version", QStringLiteral("V2.3")},
                                     {"RequiredSchemaVersion", QStringLiteral("V2.25")},
                                     {"ID", QStringLiteral("IDD_1")},
                                     {"PhysicalSlots", QStringLiteral("0..4")},
                                     {"ModuleIdentNumber", QStringLiteral("0x00000001")},
                                     {"MinDeviceInterval", QStringLiteral("64")},
                                     {"ImplementationType", sizes.Station_Name},
                                     {"DNS_CompatibleName", sizes.Station_Name},
                                     {"FixedInSlots", QStringLiteral("0")},
                                     {"ObjectUUID_LocalIndex", QStringLiteral("1")},
                                     {"MultipleWriteSupported", QStringLiteral("true")},
                                     {"MaxSupportedRecordSize", QStringLiteral("8192")},
                                     {"ParameterizationSpeedupSupported", QStringLiteral("true")},
                                     {"PowerOnToCommReady", QStringLiteral("350")},
                                     {"DeviceAccessSupported", QStringLiteral("true")},
                                     {"SharedDeviceSupported", QStringLiteral("true")},
                                     {"CheckDeviceID_Allowed", QStringLiteral("false")},
                                     {"NameOfStationNotTransferable", QStringLiteral("true")}});
    x.Open("ModuleInfo");
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_DAP1")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_DAP1")}});
    x.Empty("VendorName", {{"Value", vendor}});
    x.Empty("OrderNumber", {{"Value", mbus ? QStringLiteral("GT52231-B2") : QStringLiteral("GT52221-A1")}});
    x.Close("ModuleInfo");
    x.Open("SubslotList");
    // The numbers 32768 to 32770 are 0x8000 to 0x8002 and have to match the SubslotNumber of the
    // interface and the two ports further down. Naming std::pair in each entry lets the compiler
    // deduce the type of the list.
    for (const auto &[number, text] : {std::pair{"0", "IDT_SUBSLOT_1"}, std::pair{"32768", "IDT_SUBSLOT_Interface"},
                                       std::pair{"32769", "IDT_SUBSLOT_Port1"}, std::pair{"32770", "IDT_SUBSLOT_Port2"}})
        x.Empty("SubslotItem", {{"SubslotNumber", QLatin1String(number)}, {"TextId", QLatin1String(text)}});
    x.Close("SubslotList");
    // These limits are constants, with 2880 = 1440 + 1440, and do not follow the project's sizes.
    // The configured lengths appear only in the data items of the module below.
    x.Empty("IOConfigData", {{"MaxInputLength", QStringLiteral("1440")},
                             {"MaxOutputLength", QStringLiteral("1440")},
                             {"MaxDataLength", QStringLiteral("2880")}});
    x.Open("UseableModules");
    // The target has to be the ID of the ModuleItem in the module list. Fixing it in slot 1 means
    // the module is always present there and the user does not place it.
    x.Empty("ModuleItemRef", {{"ModuleItemTarget", QStringLiteral("IDM_1")}, {"FixedInSlots", QStringLiteral("1")}});
    x.Close("UseableModules");
    x.Open("VirtualSubmoduleList");
    x.Open("VirtualSubmoduleItem", {{"ID", QStringLiteral("IDS_V1")}, {"SubmoduleIdentNumber", QStringLiteral("0x00000000")}});
    // There is no Input or Output inside, so this submodule of the head module carries no process
    // data, only the one-byte provider and consumer states.
    x.Empty("IOData", {{"IOPS_Length", QStringLiteral("1")}, {"IOCS_Length", QStringLiteral("1")}});
    x.Open("ModuleInfo");
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_VS1")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_VS1")}});
    x.Close("ModuleInfo");
    x.Close("VirtualSubmoduleItem");
    x.Close("VirtualSubmoduleList");
    x.Open("SystemDefinedSubmoduleList");
    // Its subslot is 32768, the one announced as the interface in the subslot list.
    x.Open("InterfaceSubmoduleItem", {{"ID", QStringLiteral("IDS_I")},
                                      {"SubmoduleIdentNumber", QStringLiteral("0x00000001")},
                                      {"SubslotNumber", QStringLiteral("32768")},
                                      {"TextId", QStringLiteral("IDT_NAME_IS")},
                                      {"SupportedRT_Classes", QStringLiteral("RT_CLASS_1")},
                                      {"SupportedProtocols", QStringLiteral("SNMP;LLDP")},
                                      {"SupportedMibs", QStringLiteral("MIB2")}});
    x.Open("ApplicationRelations");
    // The send clock counts in units of 31.25 microseconds, so 32 is 1 ms. The reduction ratios
    // multiply it, which gives update times from 1 ms up to 512 ms.
    x.Empty("TimingProperties", {{"SendClock", QStringLiteral("32")},
                                 {"ReductionRatio", QStringLiteral("1 2 4 8 16 32 64 128 256 512")}});
    x.Close("ApplicationRelations");
    x.Close("InterfaceSubmoduleItem");
    // Both ports are the same kind of submodule and share one ident number; only the ID, the
    // subslot and the text set them apart.
    for (const auto &[id, slot, text] : {std::tuple{"IDS_P1", "32769", "IDT_NAME_PS1"},
                                         std::tuple{"IDS_P2", "32770", "IDT_NAME_PS2"}})
        x.Empty("PortSubmoduleItem", {{"ID", QLatin1String(id)},
                                      {"SubmoduleIdentNumber", QStringLiteral("0x00000002")},
                                      {"SubslotNumber", QLatin1String(slot)},
                                      {"TextId", QLatin1String(text)},
                                      {"MaxPortRxDelay", QStringLiteral("350")},
                                      {"MaxPortTxDelay", QStringLiteral("160")}});
    x.Close("SystemDefinedSubmoduleList");
    // Both notes are XML comments, so a reader of the file skips them and the slot range in the
    // second one sets nothing.
    x.Comment(" This element tells the engineering tool that the DAP supports fieldbus integration (slot clusters). ");
    x.Comment(" FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/");
    x.Close("DeviceAccessPointItem");
    x.Close("DeviceAccessPointList");

    x.Open("ModuleList");
    x.Comment(" The \"normal\" module carrying the FAP. ");
    // The ID is what the head module's ModuleItemRef points to; without a match the module could
    // not be used in the device.
    x.Open("ModuleItem", {{"ID", QStringLiteral("IDM_1")}, {"ModuleIdentNumber", QStringLiteral("0x00000001")}});
    x.Open("ModuleInfo");
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_M1")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_M1")}});
    x.Empty("OrderNumber", {{"Value", QStringLiteral("12345-0040-M")}});
    x.Close("ModuleInfo");
    x.Open("VirtualSubmoduleList");
    x.Open("VirtualSubmoduleItem", {{"ID", QStringLiteral("IDM_1")}, {"SubmoduleIdentNumber", QStringLiteral("0x00000001")}});
    x.Open("IOData", {{"IOPS_Length", QStringLiteral("1")}, {"IOCS_Length", QStringLiteral("1")}});
    // Directions are those of the controller: the bytes the converter sends are the controller's
    // input. So Out_Length goes under Input and In_Length under Output, and sizes of 200 out and
    // 100 in give an input of 200 and an output of 100 bytes.
    x.Wrapped("Input", "DataItem", {{"DataType", QStringLiteral("OctetString")},
                                    {"Length", QString::number(sizes.Out_Length)},
                                    {"TextId", QStringLiteral("IDT_Input_1")}});
    x.Wrapped("Output", "DataItem", {{"DataType", QStringLiteral("OctetString")},
                                     {"Length", QString::number(sizes.In_Length)},
                                     {"TextId", QStringLiteral("IDT_Output_1")}});
    x.Close("IOData");
    x.Open("RecordDataList");
    // A start-up record of two bytes. The Const element presets both to zero, and the Ref element
    // then lays one setting over the lowest two bits of byte 0. With the default value 2 the
    // record is 0x02,0x00.
    x.Open("ParameterRecordDataItem", {{"Index", QStringLiteral("128")}, {"Length", QStringLiteral("2")}});
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_M1_IDT_REF_channel")}});
    x.Empty("Const", {{"ByteOffset", QStringLiteral("0")}, {"Data", QStringLiteral("0x00,0x00")}});
    // ValueItemTarget has to name the ValueItem below, which supplies a text for each of the
    // permitted values 0 to 2. The ID is in turn what the ParameterRef of the menu points to.
    x.Empty("Ref", {{"TextId", QStringLiteral("IDT_REF_reaction_to_cpu_stop")},
                    {"Visible", QStringLiteral("true")},
                    {"DataType", QStringLiteral("BitArea")},
                    {"ByteOffset", QStringLiteral("0")},
                    {"BitOffset", QStringLiteral("0")},
                    {"BitLength", QStringLiteral("2")},
                    {"DefaultValue", QStringLiteral("2")},
                    {"AllowedValues", QStringLiteral("0..2")},
                    {"ValueItemTarget", QStringLiteral("IDV_reaction_to_cpu_stop")},
                    {"ID", QStringLiteral("IDT_REF_reaction_to_cpu_stop")}});
    // The menu has two levels: the first item leads to the second through MenuRef, and the second
    // shows the setting. The IDs repeat the names of the texts but are identifiers of their own,
    // so renaming a text does not require renaming them.
    x.Open("MenuList");
    x.Open("MenuItem", {{"ID", QStringLiteral("IDT_NAME_M1_IDT_REF_channel")}});
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_M1_IDT_REF_channel")}});
    x.Empty("MenuRef", {{"MenuTarget", QStringLiteral("IDT_NAME_M1_Base_Parameters")}});
    x.Close("MenuItem");
    x.Open("MenuItem", {{"ID", QStringLiteral("IDT_NAME_M1_Base_Parameters")}});
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_M1_Base_Parameters")}});
    x.Empty("ParameterRef", {{"ParameterTarget", QStringLiteral("IDT_REF_reaction_to_cpu_stop")}});
    x.Close("MenuItem");
    x.Close("MenuList");
    x.Close("ParameterRecordDataItem");
    x.Close("RecordDataList");
    x.Open("ModuleInfo");
    x.Empty("Name", {{"TextId", QStringLiteral("IDT_NAME_M1")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_M1")}});
    x.Close("ModuleInfo");
    x.Close("VirtualSubmoduleItem");
    x.Close("VirtualSubmoduleList");
    x.Close("ModuleItem");
    x.Close("ModuleList");

    x.Open("ValueList");
    x.Open("ValueItem", {{"ID", QStringLiteral("IDV_reaction_to_cpu_stop")}});
    x.Open("Assignments");
    // The contents 0, 1 and 2 cover the AllowedValues of the parameter above exactly. Its default
    // of 2 is therefore shown as "Continue operation".
    for (const auto &[text, content] : {std::pair{"IDT_ASSIGN_do_set_substitude_values", "0"},
                                        std::pair{"IDT_ASSIGN_do_values_will_hold", "1"},
                                        std::pair{"IDT_ASSIGN_do_continue_counting", "2"}})
        x.Empty("Assign", {{"TextId", QLatin1String(text)}, {"Content", QLatin1String(content)}});
    x.Close("Assignments");
    x.Close("ValueItem");
    x.Close("ValueList");

    x.Open("CategoryList");
    x.Open("CategoryItem", {{"ID", QStringLiteral("IDC_DI")}, {"TextId", QStringLiteral("IDT_CATEGORY_DI")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_DI")}});
    x.Close("CategoryItem");
    x.Open("CategoryItem", {{"ID", QStringLiteral("IDC_DO")}, {"TextId", QStringLiteral("IDT_CATEGORY_DO")}});
    x.Empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_DO")}});
    x.Close("CategoryItem");
    x.Close("CategoryList");

    x.Open("ExternalTextList");
    x.Open("PrimaryLanguage");
    // Composed here because the vendor's name comes from the maker constants, which the table of
    // literals does not hold.
    x.Empty("Text", {{"TextId", QStringLiteral("IDT_INFO_Device")}, {"Value", vendor + QStringLiteral(" Gateways")}});
    const int count = int(std::size(External_Texts));
    for (int i = 0; i < count; ++i) {
        const TExternalText &t = External_Texts[i];
        // The second edition takes its own text where there is one and the common text otherwise:
        // IDT_INFO_DAP1 differs between the two, while IDT_NAME_M1 is "Module" in both.
        const QString value = QLatin1String(mbus && t.Value_1002 ? t.Value_1002 : t.Value_9);
        // The order of attributes has no meaning in XML, so this branch changes only the look of
        // the last three lines, not what a reader gets from them.
        if (i >= count - Value_First_Texts)
            x.Empty("Text", {{"Value", value}, {"TextId", QLatin1String(t.Text_Id)}});
        else
            x.Empty("Text", {{"TextId", QLatin1String(t.Text_Id)}, {"Value", value}});
    }
    // The remaining elements are closed from the inside out, which takes the depth back to 0.
    x.Close("PrimaryLanguage");
    x.Close("ExternalTextList");
    x.Close("ApplicationProcess");
    x.Close("ProfileBody");
    x.Close("ISO15745Profile");
    return x.Lines;
}

// The byte order mark goes in front of the XML declaration as raw bytes, so it is not part of the
// lines that GSDML_Lines returns.
QByteArray GSDML_File_Bytes(int converterType, const TPROFINET_Sizes &sizes)
{
    return QByteArray("\xEF\xBB\xBF") + exportfile::CRLF_Text(GSDML_Lines(converterType, sizes)).toUtf8();
}

// The sizes are loaded and the bytes are complete before the write begins, so an error in the
// project file leaves an existing target untouched.
void Write_GSDML_File(const QString &parGenFile, const QString &fileName)
{
    exportfile::Write_Whole_File(fileName, GSDML_File_Bytes(converter::PROFINET, Load_PROFINET_Sizes(parGenFile)));
}

// Loading and building have to use the same edition, since the loader sets the default name and
// the equal lengths while the builder picks the identifiers.
void Write_GSDML_File_MBus(const QString &parGenFile, const QString &fileName)
{
    exportfile::Write_Whole_File(fileName,
                                 GSDML_File_Bytes(converter::MBus_PROFINET, Load_PROFINET_Sizes_MBus(parGenFile)));
}

// Returns true only after a write, and false when the name is refused, the dialog is cancelled or
// replacing is declined. Errors from reading or writing pass through. The name is checked before
// the dialog opens, so the user does not pick a folder for a name that cannot be used.
bool Create_GSDML_File(IFileDialogService &dialogs, IMessageBoxService &boxes, const QString &composedName)
{
    // The user part is typed freely: a separator would put the file in
    // another folder, a control character cannot stand in a file name.
    for (const QChar c : composedName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F) {
            boxes.Show(QStringLiteral("The file name \"%1\" cannot be used: it holds \"/\", \"\\\" or a control "
                                      "character. Please change the user part.")
                           .arg(composedName),
                       QStringLiteral("Error"), TMsgIcon::Error, TMsgButtons::OK);
            return false;
        }
    TFileDialogOptions options;
    options.InitialDir = Project_Folder;
    // The composed name itself is the filter pattern, so the dialog lists just an earlier export
    // of the same name.
    options.Filter = QStringLiteral("PROFINET XML (*.xml)|") + composedName;
    options.FileName = composedName;
    const TFileDialogResult chosen = dialogs.Save(options);
    if (!chosen.Accepted || chosen.FileName.isEmpty())
        return false;
    // Only the folder of the choice counts; the file keeps the composed name.
    const QString fileName = QFileInfo(chosen.FileName).absolutePath() + QLatin1Char('/') + composedName;
    if (!exportfile::May_Write(boxes, fileName, Lang_Text(790)))
        return false;
    // A missing project file does not stop this export, as Load_Sizes then answers with its
    // defaults.
    if (Converter_Type == converter::MBus_PROFINET)
        Write_GSDML_File_MBus(ParGen_File, fileName);
    else
        Write_GSDML_File(ParGen_File, fileName);
    return true;
}

} // namespace gsdml
