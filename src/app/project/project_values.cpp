/*
 * Reads project files and turns a value the program will not accept into an exception that names
 * file, row and field. The ParGen functions load the file into a fresh TParGen_Values; they differ
 * in whether they look at the notes of the load, at the result of Validate_ParGen or at both, and
 * in what a missing file means. The table functions compare the root element of a document with
 * the one expected for its path. That path is looked up among the globals Set_Files fills, so
 * Set_Files has to run before a table is checked.
 */
#include "app/project/project_values.h"

#include "app/project/pargen_check.h"
#include "app/project/pargen_fields.h"
#include "app/shared_state.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

QString Project_Value_Message(const QString &path, const QString &row, const QString &field, const QString &reason)
{
    // All four texts go into one arg call, which replaces the placeholders in a single pass. With
    // chained calls, a "%3" inside a row or field text would itself be taken for a placeholder.
    return QStringLiteral("%1, %2, %3: %4").arg(QFileInfo(path).fileName(), row, field, reason);
}

QString Table_Root_Message(const QString &path, const QString &found, const QString &expected)
{
    return QStringLiteral("%1: not a table file of this dialog (root element \"%2\", expected \"%3\")")
        .arg(QFileInfo(path).fileName(), found, expected);
}

QString Expected_Table_Root(const QString &path)
{
    // The rows hold the addresses of the path globals, not their texts, so each call compares with
    // the paths as they are now. Some paths share a root name.
    const struct
    {
        const QString *File;
        const char *Root;
    } tables[] = {
        {&BACnet_SetAccess_File, "BACnet_to_Modbus"},
        {&BACnet_SetAccess_File_2, "BACnet_to_Modbus"},
        {&ModbusM_SetAccess_File, "BACnet_to_Modbus"},
        {&ModbusTCPM_SetAccess_File, "BACnet_to_Modbus"},
        {&BACnet_BDT_File, "BACnet_BDT"},
        {&KNX_SetAccess_File, "BACnet_to_KNX"},
        {&DMX_Default_Values_File, "DMX_Default_Values"},
        {&SNMP_Manager_File, "SNMP_Agent_Access"},
        {&SNMP_Trap_File, "SNMP_Trap"},
        {&CAN_Rec_Frames_File, "PROFINET_to_Receive_CAN"},
        {&CAN_Send_Frames_File, "PROFINET_to_Send_CAN"},
        {&CAN_Rec_Info_File, "Receive_Frames_Info"},
        {&CAN_Send_Info_File, "Send_Frames_Info"},
        {&SDO_Server_CANopen_File, "EtherNetIP_to_SDO_CANopen"},
        {&SDO_Client_CANopen_File, "EtherNetIP_to_SDO_CANopen"},
        {&PDO_CANopen_File, "EtherNetIP_to_SDO_CANopen"},
        {&DNETM_Net_File, "DNET_Net"},
        {&NMEA_Rec_Frames_File, "Receive_NMEA_2000"},
        {&NMEA_Send_Frames_File, "Receive_NMEA_2000"},
        {&J1939_Rec_Frames_File, "Receive_J1939"},
    };
    if (path.isEmpty())
        return QString();
    // An unused path is empty and is skipped, because Qt leaves the comparison of empty QFileInfo
    // objects undefined; the test on path above has the same reason. QFileInfo compares file
    // locations rather than spelling, so the same file written another way can still match.
    for (const auto &t : tables)
        if (!t.File->isEmpty() && QFileInfo(*t.File) == QFileInfo(path))
            return QLatin1String(t.Root);
    // An empty result means that no root is prescribed, and Check_Table_Root then accepts the
    // document.
    return QString();
}

QString ParGen_Element_Of(QString TParGen_Values::*member)
{
    // Members are compared as pointers to members, so no TParGen_Values object is needed for the
    // lookup.
    for (const TParGen_Element &e : ParGen_Elements())
        if (e.Text == member)
            return QString::fromUtf16(e.Element);
    return QString();
}

namespace {

// The dialog's refusal of the values, raised with its message, the element
// and the field as the dialog names it.
void Refuse_What_The_Dialog_Refuses(const QString &path, const TParGen_Values &values, int type)
{
    if (const std::optional<TParGen_Refusal> refusal = Validate_ParGen(values, type)) {
        const TParGen_Element *e = Find_ParGen_Element_By_Control(refusal->Control);
        // The refusal names a control. When no element belongs to that control, its own name
        // stands in as the row, so the message keeps all its parts.
        const QString row = e ? QString::fromUtf16(e->Element) : refusal->Control;
        throw EProjectValueError(
            Project_Value_Message(path, row, ParGen_Field_Name(refusal->Control), refusal->Message));
    }
}

} // namespace

TParGen_Values Read_Checked_ParGen(const QString &path, int type)
{
    // isFile is false for a folder too, so a folder at this path counts as a missing file. An
    // empty path has no name to report, so the message falls back to ParGen.xml.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EProjectValueError(
            QStringLiteral("%1: the file is missing. Open Set Communication and confirm the parameters with OK first.")
                .arg(path.isEmpty() ? QStringLiteral("ParGen.xml") : path));
    TParGen_Values values;
    std::vector<TParGen_Note> notes;
    values.Load_ParGen(path, type, {}, &notes);
    // The dialog would show another item than the file names: nothing is
    // built from a value the user has not seen.
    if (!notes.empty())
        throw EProjectValueError(ParGen_Note_Message(path, notes.front()));
    // This runs after the test of the notes, so a file with both a note and a refused value is
    // reported by its first note.
    Refuse_What_The_Dialog_Refuses(path, values, type);
    return values;
}

void Check_ParGen_Accepted(const QString &path, int type)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    TParGen_Values values;
    // No list of notes is passed, so a value loaded as another item goes unreported and the check
    // below judges the values as loaded.
    values.Load_ParGen(path, type);
    Refuse_What_The_Dialog_Refuses(path, values, type);
}

bool Dialog_Refuses_ParGen(const QString &path, int type)
{
    // A load that raises an Exception counts as a refusal, so the caller gets true and not an
    // exception.
    try {
        TParGen_Values values;
        values.Load_ParGen(path, type);
        return Validate_ParGen(values, type).has_value();
    } catch (const Exception &) {
        return true;
    }
}

void Check_Table_Root(const TXmlDocument &doc, const QString &path)
{
    const QString expected = Expected_Table_Root(path);
    const TXmlNode root = doc.Root();
    // A document without a root is refused as well, with an empty text as the root found.
    if (!expected.isEmpty() && (!root || root.NodeName() != expected))
        throw EProjectValueError(Table_Root_Message(path, root ? root.NodeName() : QString(), expected));
}

void Check_ParGen_Loads(const QString &path, int type)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    TParGen_Values values;
    std::vector<TParGen_Note> notes;
    // Validate_ParGen is not called here, so a file that loads without notes passes even if it
    // holds a value the check on OK refuses.
    values.Load_ParGen(path, type, {}, &notes);
    if (!notes.empty())
        throw EProjectValueError(ParGen_Note_Message(path, notes.front()));
}

int64_t Checked_Field(const QString &path, const QString &row, const QString &field, const QString &text,
                      int64_t low, int64_t high)
{
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(
            Project_Value_Message(path, row, field, QStringLiteral("'%1' is not a valid integer value").arg(text)));
    // Both limits are allowed values. The comparison is made in 64 bits, before a caller narrows
    // the result: with limits 0 and 255, "255" is returned and "300" raises, where a plain cast to
    // a byte would give 44.
    if (value < low || value > high)
        throw EProjectValueError(Project_Value_Message(
            path, row, field, QStringLiteral("the value %1 is out of range (%2 to %3)").arg(text).arg(low).arg(high)));
    return value;
}
