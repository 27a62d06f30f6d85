/*
 * Walks the device list of the project file, looks up each device's template and turns the
 * selected values into text lines with consecutive register ranges. One running counter spans all
 * devices, so the order in which lines are added decides their registers, and skipping an item
 * moves everything after it down. The lines are complete in memory before the export function
 * hands them to the file writer, so an exception on the way leaves the target file untouched.
 */
#include "export/profinet_map_file.h"

#include "app/converter_types.h"
#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "app/store/entry_names.h"
#include "export/export_file.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace pnmap {

namespace {

// A missing child and an empty one both read as empty text, so the comparisons below treat them
// alike.
QString Child_Text(const TXmlNode &node, const char *name)
{
    const TXmlNode child = node.FindChild(QLatin1String(name));
    return child.IsNull() ? QString() : child.Text();
}

bool Breaks_Field(const QString &text)
{
    // A separator or line break shifts the columns; a double quote makes
    // spreadsheet readers take the rest of the line as one quoted field.
    return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r'))
           || text.contains(QLatin1Char('\n'));
}

} // namespace

// An empty text becomes all zeros: "" at width 2 gives "00", and "7" at width 3 gives "007".
QString Pad_Left_Zeros(const QString &text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

QStringList PROFINET_Map_Lines(const QString &customFile, const QString &templateFolder, int converterType)
{
    // Five columns, each closed by a separator. The rows below must keep that count, as in
    // "0-3;Primary;5;Node State;Read Only;".
    QStringList lines{QStringLiteral("Registers; ID Type; ID; Description;ReadWrite;")};
    if (customFile.isEmpty() || !QFileInfo::exists(customFile))
        return lines;
    const int width = converterType == converter::MBus_Modbus_TCP ? 2 : 4;
    int counter = 0;
    // Each call hands out the next block and moves the counter on, so it may be called only for a
    // line that is really added. At width 4 the first calls give "0-3" and "4-7"; at width 2,
    // "0-1" and "2-3".
    const auto range = [&counter, width] {
        const QString r = QStringLiteral("%1-%2").arg(counter).arg(counter + width - 1);
        counter += width;
        return r;
    };

    TXmlDocument devices;
    devices.LoadFromFile(customFile);
    const TXmlNode list = devices.Root().IsNull() ? TXmlNode()
                                                  : devices.Root().FindChild(QStringLiteral("List_Devices"));
    if (list.IsNull())
        return lines;
    for (int d = 0; d < list.ChildCount(); ++d) {
        const TXmlNode device = list.Child(d);
        if (device.NodeName() != QLatin1String("Device"))
            continue;
        // The number is the position among all children of the list, counted from 1, not among the
        // "Device" nodes alone.
        const QString deviceRow = QStringLiteral("Device %1").arg(d + 1);
        const auto refuse = [&](const QString &field, const QString &reason) {
            throw EProjectValueError(Project_Value_Message(customFile, deviceRow, field, reason));
        };
        // The name is checked before it is used for the lookup in the template folder. An empty
        // name is no error; it leaves the device without a template.
        const QString templateName = Child_Text(device, "Template");
        if (!templateName.isEmpty() && !Is_Safe_Entry_Name(templateName))
            refuse(QStringLiteral("Template"), QStringLiteral("\"%1\" is not a template name").arg(templateName));
        const QString found = templateName.isEmpty()
                                  ? QString()
                                  : Find_Entry_Name(templateFolder, templateName, TEntryKind::File);
        // A device skipped here takes no registers, and its ID is not checked. The next listed
        // device continues at the same counter value.
        if (found.isEmpty())
            continue;

        const QString idType = Child_Text(device, "ID_Type") == QLatin1String("0") ? QStringLiteral("Primary")
                                                                                   : QStringLiteral("Secondary");
        const QString id = Child_Text(device, "ID_MBus");
        if (Breaks_Field(id))
            refuse(QStringLiteral("ID_MBus"), QStringLiteral("the text holds \";\", a double quote or a line break"));
        // Starts with the separator that closes the range column. Of the parts joined here only
        // the ID comes from the project file, so it is the only one tested.
        const QString head = QLatin1Char(';') + idType + QLatin1Char(';') + id + QLatin1Char(';');
        if (Child_Text(device, "Node_State") == QLatin1String("1"))
            lines << range() + head + QStringLiteral("Node State;Read Only;");
        if (Child_Text(device, "Identification_Number") == QLatin1String("1"))
            lines << range() + head + QStringLiteral("Identification Number;Read Only;");
        // These three are the device's share of every variable name below. They are padded once
        // here, to 2, 2 and 3 digits.
        const QString msb = Pad_Left_Zeros(Child_Text(device, "MSB"), 2);
        const QString sst = Pad_Left_Zeros(Child_Text(device, "SST"), 2);
        const QString third = Pad_Left_Zeros(Child_Text(device, "Third_Field"), 3);

        const QString templateFile = templateFolder + QLatin1Char('/') + found;
        TXmlDocument templ;
        templ.LoadFromFile(templateFile);
        const TXmlNode vars = templ.Root().IsNull() ? TXmlNode()
                                                    : templ.Root().FindChild(QStringLiteral("List_Variables"));
        // The state and identification lines added above stay, and so do their registers, when the
        // template lists no variables.
        if (vars.IsNull())
            continue;
        for (int v = 0; v < vars.ChildCount(); ++v) {
            const TXmlNode var = vars.Child(v);
            // Only a FrameNumber of exactly "0" drops the variable; a missing one reads as empty
            // text and keeps it.
            if (var.NodeName() != QLatin1String("Var") || Child_Text(var, "FrameNumber") == QLatin1String("0"))
                continue;
            // A missing or non-numeric type becomes 0, which is not among the three accepted
            // types, so the variable is left out instead of raising an error.
            const int objectType = StrToIntDef(Child_Text(var, "ObjectType"), 0);
            if (objectType != 2 && objectType != 13 && objectType != 23)
                continue;
            // The split texts enclose the padded device fields. With splits "A", "B", "C", "D",
            // fields "5", "12", "7" and description "Flow" the result is "A05B12C007D, Flow".
            const QString description = Child_Text(var, "ON_Split1") + msb + Child_Text(var, "ON_Split2") + sst
                                        + Child_Text(var, "ON_Split3") + third + Child_Text(var, "ON_Split4")
                                        + QStringLiteral(", ") + Child_Text(var, "Description");
            // Testing the joined text covers the device fields as well as the template's. The
            // message names the template file and variable, not the device.
            if (Breaks_Field(description))
                throw EProjectValueError(Project_Value_Message(
                    templateFile, QStringLiteral("Var %1").arg(v + 1), QStringLiteral("Description"),
                    QStringLiteral("the name \"%1\" holds \";\", a double quote or a line break").arg(description)));
            // Any value other than "1" and "3", a missing one included, is listed as read only.
            const QString options = Child_Text(var, "Options");
            const QString access = options == QLatin1String("1")   ? QStringLiteral("Read/Write")
                                   : options == QLatin1String("3") ? QStringLiteral("Read/Write*")
                                                                   : QStringLiteral("Read Only");
            lines << range() + head + description + QLatin1Char(';') + access + QLatin1Char(';');
        }
    }
    return lines;
}

} // namespace pnmap

void Export_PROFINET_Map_File(const QString &fileName)
{
    // The lines are built in full before the writer is called, so the target is not opened for a
    // map that fails.
    const QStringList lines = pnmap::PROFINET_Map_Lines(MBus_Custom_RV_File, Template_Folder, Converter_Type);
    exportfile::Write_Whole_File(fileName, exportfile::Ansi_CRLF_Bytes(lines));
}
