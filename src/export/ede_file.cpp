/*
 * Builds the semicolon-separated EDE list of a project's BACnet objects and writes it to disk.
 * Export_EDE_File takes the sources, picks one object builder by converter type and then writes
 * the file. For the table-based types the builder first loads the parameter values, since the
 * device instance, the name limit and the row selection steer how the object rows are made. The
 * finished objects wait in EDE_Objects until EDE_Lines checks them and turns them into text, which
 * is then encoded and written in one go. Failures travel as exceptions.
 */
#include "export/ede_file.h"

#include "app/converter_types.h"
#include "app/project/project_values.h"
#include "app/shared_state.h"
#include "image/build/project_files.h"
#include "image/sections/bacnet_objects.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/atomic_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/services/clock_service.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <algorithm>

namespace ede {

namespace {

const QString Maker = QStringLiteral("Brenlo");

struct TTypeNumber
{
    // Compared exactly and with case, so an entry must match the spelling of the object table's
    // type text.
    const char *Text;
    int Number;
};

// ANSI/ASHRAE 135 object type numbers of the type texts of the object tables.
// The tables also offer "Bit String Value", which the image serves as such:
// it is listed under its own number, not as an analog input.
const TTypeNumber Type_Numbers[] = {
    {"ANALOG INPUT", 0},          {"ANALOG OUT", 1},
    {"ANALOG VALUE", 2},          {"BINARY INPUT", 3},
    {"BINARY OUT", 4},            {"BINARY VALUE", 5},
    {"MULTI STATE INPUT", 13},    {"MULTI STATE OUTPUT", 14},
    {"MULTI STATE VALUE", 19},    {"LIFE SAFETY POINT", 21},
    {"LIFE SAFETY ZONE", 22},     {"ACCUMULATOR", 23},
    {"ACCESS DOOR", 30},          {"BIT STRING VALUE", 39},
    {"CHARACTERSTRING VALUE", 40}, {"DATETIME VALUE", 44},
    {"INTEGER VALUE", 45},        {"LARGE ANALOG VALUE", 46},
    {"OCTET STRING", 47},         {"POSITIVE INTEGER VALUE", 48},
};

// The reason a field cannot stand in the file, for the refusal message.
QString Field_Break_Reason(const QString &text)
{
    // Expects a text that Breaks_EDE_Field has already refused: without a semicolon the cause is
    // taken to be a line break. A text with both is reported for its semicolon.
    const QString what = text.contains(QLatin1Char(';')) ? QStringLiteral("\";\"") : QStringLiteral("a line break");
    return QStringLiteral("the text holds %1, which would break the lines of the EDE file").arg(what);
}

// Pads to two digits for the timestamp: 7 gives "07", 12 stays "12".
QString Two(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

bool Breaks_EDE_Field(const QString &text)
{
    // The semicolon separates fields and CR LF ends lines, and the file has no quoting, so none of
    // the three can stand inside a field.
    return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The code becomes the middle part of the PROJECT_NAME line. A type without a case gives an empty
// text, which leaves two hyphens side by side there.
QString Hardware_Code_Of_Type(int converterType)
{
    switch (converterType) {
    case converter::Modbus_RTU_Master: return QStringLiteral("GT52214");
    case converter::MBus: return QStringLiteral("GT52210");
    case converter::Modbus_RTU_Slave: return QStringLiteral("GT52215");
    case converter::Modbus_TCP_Master: return QStringLiteral("GT52216");
    case converter::Modbus_TCP_Slave: return QStringLiteral("GT52217");
    case converter::PROFIBUS_Slave: return QStringLiteral("GT52218");
    case converter::CAN: return QStringLiteral("GT52219");
    case converter::CANopen: return QStringLiteral("GT52220");
    case converter::PROFINET: return QStringLiteral("GT52221");
    case converter::DeviceNet_Master: return QStringLiteral("GT52222");
    case converter::DeviceNet_Slave: return QStringLiteral("GT52223");
    case converter::EtherNetIP: return QStringLiteral("GT52224");
    case converter::NMEA2000: return QStringLiteral("GT52225");
    case converter::Ethernet: return QStringLiteral("GT52226");
    case converter::J1939: return QStringLiteral("GT52227");
    case converter::KNX: return QStringLiteral("GT52232");
    case converter::SNMP_Agent: return QStringLiteral("GT52228");
    case converter::DMX: return QStringLiteral("GT52213");
    case converter::SNMP_Manager: return QStringLiteral("GT52212");
    case converter::MBus_RV: return QStringLiteral("KRV001");
    case converter::Wireless_MBus: return QStringLiteral("GT52211");
    default: return QString();
    }
}

QString EDE_Timestamp()
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = Clock().Now();
    const QDate d = now.date();
    const QTime t = now.time();
    return Two(t.hour()) + QLatin1Char(':') + Two(t.minute()) + QLatin1Char(':') + Two(t.second())
           + QLatin1Char(' ') + Two(d.day()) + QLatin1Char('/') + Two(d.month()) + QLatin1Char('/')
           + QString::number(d.year());
}

// Searches the table from the top. An unlisted text falls back to 0, the number ANALOG INPUT has
// too, so a new type text needs its own entry.
int BACnet_Object_Type_Number(const QString &typeText)
{
    for (const TTypeNumber &t : Type_Numbers)
        if (typeText == QLatin1String(t.Text))
            return t.Number;
    return 0;
}

// False for exactly the three types that Export_EDE_File sends to the M-Bus and template builders;
// keep the two in step.
bool Has_Table_Objects(int converterType)
{
    return converterType != converter::MBus && converterType != converter::Wireless_MBus
           && converterType != converter::MBus_BACnet_IP;
}

TEDESources TEDESources::From_Shared_State()
{
    TEDESources s;
    // The leading :: is needed: inside this class the plain names would find the members of the
    // same name, not the shared variables.
    s.Converter_Type = ::Converter_Type;
    s.Project_Name = ::Project_Name;
    s.ParGen_File = ::ParGen_File;
    s.BACnet_SetAccess_File = ::BACnet_SetAccess_File_2;
    s.MBus_File = ::MBus_File;
    s.MBus_Custom_RV_File = ::MBus_Custom_RV_File;
    s.Template_Folder = ::Template_Folder;
    return s;
}

void TEDEExport::Load_EDE_ParGen()
{
    // Set back before the read, which may throw, so values of an earlier load cannot linger.
    EDE_Device_Instance.clear();
    EDE_Desc_32_Chars = false;
    EDE_Object_Rows = image::TObjectRows::Read_And_Write;
    // The values the image is built from: a missing file or a value the dialog
    // refuses stops the export as it stops the build.
    const TParGen_Values v = Read_Checked_ParGen(FSources.ParGen_File, FSources.Converter_Type);
    // The device instance of the side the converter serves BACnet on.
    const bool mstp = v.CB_BACnet_Type == 1;
    // A pointer to member picks the field once; the value is read through it below.
    QString TParGen_Values::*member = mstp ? &TParGen_Values::E_BACnet_Ser_Dev_Ide : &TParGen_Values::E_BACnet_Dev_Ide;
    // Written as the file holds it: the dialog's check has passed, so it is
    // a device instance wherever the dialog shows the edit, and the text the
    // dialog saved where it does not.
    EDE_Device_Instance = v.*member;
    EDE_Desc_32_Chars = mstp ? v.CB_BACnet_MSTP_Desc_Limit : v.CB_BACnet_IP_Desc_Limit;
    // The DMX edition serves the read rows (direction IN) or the write rows (OUT).
    if (FSources.Converter_Type == converter::DMX)
        EDE_Object_Rows = v.CB_DMX_DMX != 0 ? image::TObjectRows::Write_Only : image::TObjectRows::Read_Only;
}

// Needs Load_EDE_ParGen to have run, as it uses the device instance, name limit and row selection
// set there. It only appends to EDE_Objects.
void TEDEExport::Make_EDE_SetAccess_Rows()
{
    image::TProjectFiles files;
    // Exactly the objects of the image's first object section, listed read
    // rows first, then write rows, each in file order.
    std::vector<image::TBACnet_Object> objects =
        image::Read_BACnet_Objects(files.Open(FSources.BACnet_SetAccess_File), FSources.BACnet_SetAccess_File,
                                   EDE_Desc_32_Chars, image::Object_Type_Count, FSources.Converter_Type,
                                   EDE_Object_Rows);
    std::stable_sort(objects.begin(), objects.end(), [](const image::TBACnet_Object &a, const image::TBACnet_Object &b) {
        // When the directions differ, the unwritten object goes first; otherwise the lower row
        // does. Write row 0, read row 1, read row 0 thus become read 0, read 1, write 0.
        return a.Written != b.Written ? !a.Written : a.Row < b.Row;
    });
    const int nameLimit = EDE_Desc_32_Chars ? 32 : 16;
    EDE_Objects.reserve(objects.size());
    for (const image::TBACnet_Object &object : objects) {
        // A separator or a line break in a field would shift the columns or
        // split the line for every tool that reads the file.
        if (Breaks_EDE_Field(object.Mnemonic))
            throw EProjectValueError(Project_Value_Message(
                FSources.BACnet_SetAccess_File,
                QStringLiteral("%1 row %2")
                    .arg(object.Written ? QStringLiteral("BACnet_in_Write") : QStringLiteral("BACnet_in_Read"))
                    .arg(object.Row + 1),
                QStringLiteral("Mnemonic"), Field_Break_Reason(object.Mnemonic)));
        const QString type = QLatin1String(image::Object_Type_Names[std::size_t(object.Type_Index)]);
        TBACnet_EDE_Obj o;
        o.DevObjInstance = EDE_Device_Instance;
        // Cuts the name to the limit: a mnemonic of 20 characters keeps 16, or all 20 when the
        // limit is 32.
        o.ObjectName = object.Mnemonic.left(nameLimit);
        o.ObjectType = QString::number(BACnet_Object_Type_Number(type));
        o.ObjectInstance = QString::number(object.Entry.Instance);
        // Uses the uncut mnemonic, unlike the object name. Device instance 100, mnemonic "Temp"
        // and instance 3 give "100_Temp_3".
        o.Keyname = EDE_Device_Instance + QLatin1Char('_') + object.Mnemonic + QLatin1Char('_') + o.ObjectInstance;
        o.Description = o.ObjectName;
        o.UnitCode = object.Eng_Unit_Text;
        EDE_Objects.push_back(std::move(o));
    }
}

void TEDEExport::Build_EDE_Objects_SetAccess()
{
    // Emptied first because the row step appends; a second build would otherwise list the objects
    // twice.
    EDE_Objects.clear();
    Load_EDE_ParGen();
    Make_EDE_SetAccess_Rows();
}

// Checks the project name and every field before making the first line, so a refusal never yields
// a partial list.
QStringList TEDEExport::EDE_Lines() const
{
    if (Breaks_EDE_Field(FSources.Project_Name))
        throw EProjectValueError(QStringLiteral("The project name \"%1\" cannot be exported: %2")
                                     .arg(FSources.Project_Name, Field_Break_Reason(FSources.Project_Name)));
    for (std::size_t i = 0; i < EDE_Objects.size(); ++i) {
        const TBACnet_EDE_Obj &o = EDE_Objects[i];
        // Covers all seven columns whichever builder filled them, including the unit text, which
        // the row step does not check.
        for (const QString *field : {&o.Keyname, &o.DevObjInstance, &o.ObjectName, &o.ObjectType, &o.ObjectInstance,
                                     &o.Description, &o.UnitCode})
            if (Breaks_EDE_Field(*field))
                throw EProjectValueError(QStringLiteral("EDE object %1 (\"%2\") cannot be exported: %3")
                                             .arg(i + 1)
                                             .arg(o.ObjectName, Field_Break_Reason(*field)));
    }
    QStringList lines;
    // Seven fixed header lines plus one line per object.
    lines.reserve(7 + int(EDE_Objects.size()));
    // Each header line is padded to seven semicolons, matching the seven columns of the object
    // lines.
    lines << QStringLiteral("PROJECT_NAME; ") + Maker + QLatin1Char('-') + Hardware_Code_Of_Type(FSources.Converter_Type)
                 + QLatin1Char('-') + FSources.Project_Name + QStringLiteral(";;;;;;")
          << QStringLiteral("VERSION_OF_REFERENCEFILE;1.0;;;;;;")
          << QStringLiteral("TIMESTAMP_OF_LAST_CHANGE;") + EDE_Timestamp() + QStringLiteral(";;;;;;")
          << QStringLiteral("AUTHOR_OF_LAST_CHANGE;") + Maker + QStringLiteral(";;;;;;")
          << QStringLiteral("VERSION_OF_LAYOUT;2;;;;;;")
          << QStringLiteral("# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;")
          << QStringLiteral("# keyname;device obj.-instance;object-name;object-type;object-instance;description;unit-code;");
    const QChar sep = QLatin1Char(';');
    // The last field is closed by a separator too, so an object with an empty unit reads
    // "100_Temp_3;100;Temp;2;3;Temp;;".
    for (const TBACnet_EDE_Obj &o : EDE_Objects)
        lines << o.Keyname + sep + o.DevObjInstance + sep + o.ObjectName + sep + o.ObjectType + sep
                     + o.ObjectInstance + sep + o.Description + sep + o.UnitCode + sep;
    return lines;
}

QByteArray TEDEExport::EDE_File_Bytes() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QStringList lines = EDE_Lines();
    QString text;
    qsizetype size = 0;
    // The 2 stands for the CR LF added to each line, the last one included; the sum lets the text
    // grow without reallocating.
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += crlf;
    }
    return EncodeAnsi(text);
}

void TEDEExport::Write_EDE_File(const QString &fileName) const
{
    // The bytes are complete before the target is touched, so a refused field leaves an existing
    // file as it was.
    const QByteArray bytes = EDE_File_Bytes();
    QString reason;
    if (!WriteFileAtomically(fileName, bytes, &reason))
        throw EFileError(
            QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
}

// Each call works on a new TEDEExport, so no objects carry over between exports. The result is
// always true; failures leave as exceptions.
bool Export_EDE_File(const TEDESources &sources, const QString &fileName)
{
    TEDEExport run(sources);
    const int type = sources.Converter_Type;
    if (type == converter::MBus || type == converter::Wireless_MBus)
        run.Build_EDE_Objects_MBus();
    else if (type == converter::MBus_BACnet_IP)
        run.Build_EDE_Objects_Templates();
    else
        run.Build_EDE_Objects_SetAccess();
    run.Write_EDE_File(fileName);
    return true;
}

} // namespace ede

// Entry point for the open project: gathers the shared state at the moment of the call and hands
// it to the version that takes its sources as a parameter.
bool Export_EDE_File(const QString &fileName)
{
    return ede::Export_EDE_File(ede::TEDESources::From_Shared_State(), fileName);
}
