#include "export/ede_file.h"

#include "app/shared_state.h"
#include "image/bacnet_objects.h"
#include "image/project_files.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/services/clock_service.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <QSaveFile>

namespace ede {

namespace {

const QString Maker = QStringLiteral("Brenlo");

struct TTypeNumber
{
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

QString Two(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString Hardware_Code_Of_Type(int converterType)
{
    switch (converterType) {
    case 0: return QStringLiteral("GT52214");
    case 1: return QStringLiteral("GT52210");
    case 2: return QStringLiteral("GT52215");
    case 3: return QStringLiteral("GT52216");
    case 4: return QStringLiteral("GT52217");
    case 6: return QStringLiteral("GT52218");
    case 7: return QStringLiteral("GT52219");
    case 8: return QStringLiteral("GT52220");
    case 9: return QStringLiteral("GT52221");
    case 10: return QStringLiteral("GT52222");
    case 11: return QStringLiteral("GT52223");
    case 12: return QStringLiteral("GT52224");
    case 13: return QStringLiteral("GT52225");
    case 14: return QStringLiteral("GT52226");
    case 15: return QStringLiteral("GT52227");
    case 16: return QStringLiteral("GT52232");
    case 17: return QStringLiteral("GT52228");
    case 18: return QStringLiteral("GT52213");
    case 19: return QStringLiteral("GT52212");
    case 20: return QStringLiteral("KRV001");
    case 21: return QStringLiteral("GT52211");
    default: return QString();
    }
}

QString EDE_Timestamp()
{
    const QDateTime now = Clock().Now();
    const QDate d = now.date();
    const QTime t = now.time();
    return Two(t.hour()) + QLatin1Char(':') + Two(t.minute()) + QLatin1Char(':') + Two(t.second())
           + QLatin1Char(' ') + Two(d.day()) + QLatin1Char('/') + Two(d.month()) + QLatin1Char('/')
           + QString::number(d.year());
}

int BACnet_Object_Type_Number(const QString &typeText)
{
    for (const TTypeNumber &t : Type_Numbers)
        if (typeText == QLatin1String(t.Text))
            return t.Number;
    return 0;
}

bool Has_Table_Objects(int converterType)
{
    return converterType != 1 && converterType != 21 && converterType != 1001;
}

TEDESources TEDESources::From_Shared_State()
{
    TEDESources s;
    s.Converter_Type = ::Converter_Type;
    s.Project_Name = ::Project_Name;
    s.ParGen_File = ::ParGen_File;
    s.BACnet_SetAccess_File = ::BACnet_SetAccess_File_2;
    return s;
}

void TEDEExport::Load_EDE_ParGen()
{
    EDE_Device_Instance.clear();
    EDE_Desc_32_Chars = false;
    image::TProjectFiles files;
    const image::TParGenFile pg(files.Open(FSources.ParGen_File));
    if (!pg.Exists())
        return;
    // The device instance of the side the converter serves BACnet on.
    const char *element = pg.Int("BACnet_Type", 0) == 1 ? "BACnet_Ser_DEV_IDE" : "BACnet_DEV_IDE";
    EDE_Device_Instance = pg.Text(element, QString());
    EDE_Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");
}

void TEDEExport::Make_EDE_SetAccess_Rows()
{
    image::TProjectFiles files;
    const TXmlDocument *doc = files.Open(FSources.BACnet_SetAccess_File);
    if (!doc)
        return;
    const TXmlNode root = doc->Root();
    // A table without one of its sections counts as having no rows there, as
    // the image builder reads it.
    const auto section = [&root](const char *name) {
        return root.IsNull() ? TXmlNode() : root.FindChild(QLatin1String(name));
    };
    const TXmlNode readRows = section("BACnet_in_Read");
    const TXmlNode writeRows = section("BACnet_in_Write");
    const int readCount = readRows.IsNull() ? 0 : readRows.ChildCount();
    const int writeCount = writeRows.IsNull() ? 0 : writeRows.ChildCount();
    const int nameLimit = EDE_Desc_32_Chars ? 32 : 16;
    EDE_Objects.reserve(std::size_t(readCount) + std::size_t(writeCount));

    const auto addRow = [&](const TXmlNode &row, bool writeRow, int index) {
        const int type = BACnet_Object_Type_Number(AsciiUpperCase(Trim(row.Attribute(QStringLiteral("Data_Type")))));
        const QString mnemonic = row.Attribute(QStringLiteral("Mnemonic"));
        // The instance the image gives the object of this row, so the list
        // names the objects the device actually serves.
        const int instance = image::Object_Instance_Of_Row(writeRow, index, readCount);
        TBACnet_EDE_Obj o;
        o.DevObjInstance = EDE_Device_Instance;
        o.ObjectName = mnemonic.left(nameLimit);
        o.ObjectType = QString::number(type);
        o.ObjectInstance = QString::number(instance);
        o.Keyname = EDE_Device_Instance + QLatin1Char('_') + mnemonic + QLatin1Char('_') + o.ObjectInstance;
        o.Description = o.ObjectName;
        o.UnitCode = row.Attribute(QStringLiteral("Eng_Unit"));
        EDE_Objects.push_back(std::move(o));
    };
    for (int r = 0; r < readCount; ++r)
        addRow(readRows.Child(r), false, r);
    for (int w = 0; w < writeCount; ++w)
        addRow(writeRows.Child(w), true, w);
}

void TEDEExport::Build_EDE_Objects_SetAccess()
{
    EDE_Objects.clear();
    Load_EDE_ParGen();
    Make_EDE_SetAccess_Rows();
}

QStringList TEDEExport::EDE_Lines() const
{
    QStringList lines;
    lines.reserve(7 + int(EDE_Objects.size()));
    lines << QStringLiteral("PROJECT_NAME; ") + Maker + QLatin1Char('-') + Hardware_Code_Of_Type(FSources.Converter_Type)
                 + QLatin1Char('-') + FSources.Project_Name + QStringLiteral(";;;;;;")
          << QStringLiteral("VERSION_OF_REFERENCEFILE;1.0;;;;;;")
          << QStringLiteral("TIMESTAMP_OF_LAST_CHANGE;") + EDE_Timestamp() + QStringLiteral(";;;;;;")
          << QStringLiteral("AUTHOR_OF_LAST_CHANGE;") + Maker + QStringLiteral(";;;;;;")
          << QStringLiteral("VERSION_OF_LAYOUT;2;;;;;;")
          << QStringLiteral("# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;")
          << QStringLiteral("# keyname;device obj.-instance;object-name;object-type;object-instance;description;unit-code;");
    const QChar sep = QLatin1Char(';');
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
    const QByteArray bytes = EDE_File_Bytes();
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EFileError(QStringLiteral("Cannot write the file %1: %2")
                             .arg(QDir::toNativeSeparators(fileName), out.errorString()));
}

bool Export_EDE_File(const TEDESources &sources, const QString &fileName)
{
    if (!Has_Table_Objects(sources.Converter_Type))
        return false;
    TEDEExport run(sources);
    run.Build_EDE_Objects_SetAccess();
    run.Write_EDE_File(fileName);
    return true;
}

} // namespace ede

bool Export_EDE_File(const QString &fileName)
{
    return ede::Export_EDE_File(ede::TEDESources::From_Shared_State(), fileName);
}
