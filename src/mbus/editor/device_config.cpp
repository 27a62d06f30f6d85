/*
 * Loads, checks and saves the list of M-Bus devices for one converter variant. Loading takes each
 * device's own fields from the configuration file and rebuilds its variables from the template it
 * names, through Read_Template_Vars, so the templates must be in their folder before the
 * configuration is read. The checks return a text or a code and change nothing; saving does not
 * run them, so the caller has to check first. For PROFINET, the bytes the list needs are compared
 * with a limit from ParGen.xml and, in automatic mode, can be written back there.
 */
#include "mbus/editor/device_config.h"

#include "app/converter_types.h"
#include "app/texts/lang_table.h"
#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct TVariantLimits
{
    const char *Suffix;
    int Heating;
    int Devices;
};

// The position in this table is the variant number saved as Type_Converter/Index, so reordering
// the rows would change the meaning of files already written. The numbers repeat the end of the
// suffix: "-3-25" allows 3 heating controllers and 25 devices.
constexpr TVariantLimits kVariants[] = {
    {"-IP-B2-1-10", 1, 10}, {"-IP-B2-3-25", 3, 25}, {"-IP-B2-15-50", 15, 50},
    {"-IP-B2-30-75", 30, 75}, {"-IP-B2-50-100", 50, 100}};

const TVariantLimits &Limits(int variant)
{
    // The bound 5 has to follow the number of rows in kVariants. Loading does not check the range
    // of the index, so a 7 from a file ends up here and gets the limits of row 0: 1 heating
    // controller and 10 devices.
    return variant >= 0 && variant < 5 ? kVariants[variant] : kVariants[0];
}

// Gives -1 for text that is not a number. That is below the lower bounds in Controllo_Dati_Device,
// so bad text and values out of range fail the same test.
int Number(const QString &text)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : -1;
}

QString Template_Path(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name; }

// A template is named by its file name alone: a name that leads out of the
// template folder (separators, "..") names no template.
bool Is_Plain_Name(const QString &name)
{
    // The empty name and the two dot names need their own tests: joined to the folder they give a
    // path to a directory, for which QFileInfo::exists is true as well.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QStringList Converter_Variants(int converterType)
{
    // A type other than these two gets the GT52229 code. The list keeps the order of kVariants, so
    // a position in it can serve as Variant: for PROFINET, position 1 is "GT52231-IP-B2-3-25".
    const char *code = converterType == converter::MBus_PROFINET    ? "GT52231"
                       : converterType == converter::MBus_Modbus_TCP ? "GT52230"
                                                                     : "GT52229";
    QStringList list;
    for (const TVariantLimits &v : kVariants)
        list << QLatin1String(code) + QLatin1String(v.Suffix);
    return list;
}

int Max_Heating_Controllers(int variant) { return Limits(variant).Heating; }
int Max_Devices(int variant) { return Limits(variant).Devices; }

int Used_Bytes(const std::vector<TDevice_RV> &devices)
{
    int bytes = 0;
    // Enable plays no part in the count. A device with Node_State set, Ide_Number clear and
    // variables of object types 2, 13 and 5 takes 4 + 0 + 8 = 12 bytes.
    for (const TDevice_RV &d : devices) {
        bytes += d.Node_State ? 4 : 0;
        bytes += d.Ide_Number ? 4 : 0;
        for (const TVar_Dev &v : d.Vars_List)
            if (v.Object_Type == 2 || v.Object_Type == 13 || v.Object_Type == 23)
                bytes += 4;
    }
    return bytes;
}

QString Check_Configuration(const TMBus_Configuration &config, int converterType, int numByteMax)
{
    int heating = 0;
    for (const TDevice_RV &d : config.Devices)
        heating += d.Is_Heating_Controller() ? 1 : 0;
    // The two variant limits are inclusive, and the first test that fails decides the message.
    if (heating > Max_Heating_Controllers(config.Variant))
        return Lang_Text(1280);
    if (int(config.Devices.size()) > Max_Devices(config.Variant))
        return Lang_Text(1281);
    // Reaching the limit already refuses the list. The count grows in steps of 4, so against 1439
    // a list of 1436 bytes passes and one of 1440 does not.
    if (converterType == converter::MBus_PROFINET && Used_Bytes(config.Devices) >= numByteMax)
        return Lang_Text(1927) + QString::number(numByteMax);
    return QString();
}

int Controllo_Dati_Device(const QString &templateName, int idType, const QString &idMBus, const QString &msb,
                          const QString &sst, const QString &third)
{
    if (templateName.trimmed().isEmpty())
        return 1215;
    const int id = Number(idMBus);
    // The range depends on the address type: 300 is refused as a primary address but accepted as a
    // secondary one, which may have up to eight digits.
    if (idType == 0 && (id < 0 || id > 255))
        return 1216;
    if (idType != 0 && (id < 0 || id > 99999999))
        return 1217;
    // The upper bounds fit the zero padding in Read_Template_Vars: two digits for MSB and SST,
    // three for the third field.
    const int m = Number(msb), s = Number(sst), t = Number(third);
    if (m < 0 || m > 99)
        return 1218;
    if (s < 0 || s > 99)
        return 1219;
    if (t < 0 || t > 999)
        return 1220;
    return 0;
}

void Apply_Template(TDevice_RV &device, const QString &templateFolder)
{
    const QString path = Template_Path(templateFolder, device.Template_File);
    // Cleared before the template is looked up, so the device also ends up without variables, not
    // with old ones, when reading raises an exception.
    device.Vars_List.clear();
    device.Device_Type = 0;
    if (!Is_Plain_Name(device.Template_File) || !QFileInfo::exists(path))
        return;
    TTemplate_Vars t = Read_Template_Vars(path, device.MSB, device.SST, device.Third_Field);
    device.Device_Type = t.Device_Type;
    device.Vars_List = std::move(t.Vars);
}

void Reapply_Template(TDevice_RV &device, const QString &templateFolder)
{
    const QString path = Template_Path(templateFolder, device.Template_File);
    // Without a template the device keeps its present variables and type, unlike in
    // Apply_Template. A read error changes nothing either, because the template is read in full
    // before the device is touched.
    if (!Is_Plain_Name(device.Template_File) || !QFileInfo::exists(path))
        return;
    const TTemplate_Vars t = Read_Template_Vars(path, device.MSB, device.SST, device.Third_Field);
    device.Device_Type = t.Device_Type;
    // Variables are matched by position alone. If the template gains a new first variable, that
    // one takes over the Enable of the former first variable, and the others shift likewise.
    for (size_t k = 0; k < t.Vars.size(); ++k) {
        if (k < device.Vars_List.size()) {
            const bool enable = device.Vars_List[k].Enable;
            device.Vars_List[k] = t.Vars[k];
            device.Vars_List[k].Enable = enable;
        } else {
            device.Vars_List.push_back(t.Vars[k]);
        }
    }
    // This can only shrink the list, as the loop has already filled every template position: 5 old
    // variables and a template with 3 leave 3.
    device.Vars_List.resize(t.Vars.size());
}

QStringList Load_Template(const QString &templateFolder)
{
    QStringList names;
    // QDir takes an empty path as the current directory, so without this return its files would be
    // listed as templates.
    if (templateFolder.isEmpty())
        return names;
    const QFileInfoList files = QDir(templateFolder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : files)
        if (f.isFile() && f.isWritable())
            names << f.fileName();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

TMBus_Configuration Load_Configuration(const QString &fileName, const QString &templateFolder)
{
    TMBus_Configuration config;
    if (!QFileInfo::exists(fileName))
        return config;
    TXmlDocument doc;
    doc.LoadFromFile(fileName);
    const TXmlNode root = doc.Root();
    config.Variant = StrToIntDef(root.FindChild(QStringLiteral("Type_Converter")).FindChild(QStringLiteral("Index")).Text(), 0);
    const TXmlNode list = root.FindChild(QStringLiteral("List_Devices"));
    for (int i = 0; i < list.ChildCount(); ++i) {
        const TXmlNode x = list.Child(i);
        auto text = [&x](const char *name) { return x.FindChild(QLatin1String(name)).Text(); };
        TDevice_RV d;
        d.Template_File = text("Template");
        // Apply_Template makes the same test, but there the device would stay in the list without
        // variables. Here it is dropped, so a file saved from this result no longer contains it.
        if (!Is_Plain_Name(d.Template_File) || !QFileInfo::exists(Template_Path(templateFolder, d.Template_File)))
            continue;
        d.Description = text("Description");
        d.ID_Type = StrToIntDef(text("ID_Type"), 0);
        d.ID_MBus = text("ID_MBus");
        d.Node_State = text("Node_State") == QLatin1String("1");
        d.Ide_Number = text("Identification_Number") == QLatin1String("1");
        d.MSB = text("MSB");
        d.SST = text("SST");
        d.Third_Field = text("Third_Field");
        // Must follow the reading of MSB, SST and Third_Field, which go into the object names. A
        // template that exists but cannot be read raises an exception that ends the whole load,
        // not just this device.
        Apply_Template(d, templateFolder);
        config.Devices.push_back(std::move(d));
    }
    return config;
}

void Build_Configuration(TXmlDocument &doc, const TMBus_Configuration &config)
{
    doc.Clear();
    TXmlNode root = doc.AddRoot(QStringLiteral("Configuration_MBus_BACnet"));
    doc.AddComment(QStringLiteral("SW_VERSION = 2.001"));
    root.AddChild(QStringLiteral("Type_Converter")).AddChild(QStringLiteral("Index"), QString::number(config.Variant));
    TXmlNode list = root.AddChild(QStringLiteral("List_Devices"));
    for (const TDevice_RV &d : config.Devices) {
        TXmlNode x = list.AddChild(QStringLiteral("Device"));
        x.AddChild(QStringLiteral("Template"), d.Template_File);
        x.AddChild(QStringLiteral("Description"), d.Description);
        x.AddChild(QStringLiteral("ID_Type"), QString::number(d.ID_Type));
        x.AddChild(QStringLiteral("ID_MBus"), d.ID_MBus);
        // Load_Configuration takes only the exact text "1" as set, so both flags have to be
        // written in this form.
        x.AddChild(QStringLiteral("Node_State"), d.Node_State ? QStringLiteral("1") : QStringLiteral("0"));
        x.AddChild(QStringLiteral("Identification_Number"), d.Ide_Number ? QStringLiteral("1") : QStringLiteral("0"));
        x.AddChild(QStringLiteral("MSB"), d.MSB);
        x.AddChild(QStringLiteral("SST"), d.SST);
        x.AddChild(QStringLiteral("Third_Field"), d.Third_Field);
        x.AddChild(QStringLiteral("Num_Variables"), QString::number(d.Vars_List.size()));
        TXmlNode vars = x.AddChild(QStringLiteral("List_Vars"));
        for (const TVar_Dev &v : d.Vars_List)
            vars.AddChild(QStringLiteral("Var")).AddChild(QStringLiteral("Enable"),
                                                           v.Enable ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

void Save_Configuration(const QString &fileName, const TMBus_Configuration &config)
{
    TXmlDocument doc;
    Build_Configuration(doc, config);
    doc.SaveToFile(fileName);
}

TPROFINET_Bytes Load_Num_Byte_ParGen(const QString &parGenFile)
{
    TPROFINET_Bytes bytes;
    if (parGenFile.isEmpty() || !QFileInfo::exists(parGenFile))
        return bytes;
    TXmlDocument doc;
    doc.LoadFromFile(parGenFile);
    const TXmlNode root = doc.Root();
    bytes.Num_Byte_Max = StrToIntDef(root.FindChild(QStringLiteral("PROFINET_NB_OUT")).Text(), 1439);
    if (root.FindChild(QStringLiteral("PROFINET_NB_OUT")).IsNull())
        bytes.Num_Byte_Max = 1439;
    bytes.Auto_Calc_Byte = root.FindChild(QStringLiteral("PROFINET_AUTO_CALC_BYTE_USED")).Text() == QLatin1String("1");
    // In automatic mode PROFINET_NB_OUT holds the count written by Save_Num_Byte_ParGen, not a
    // limit. Taken as one, a saved 40 would make Check_Configuration refuse the same 40-byte list
    // next time.
    if (bytes.Auto_Calc_Byte)
        bytes.Num_Byte_Max = 1439;
    return bytes;
}

void Save_Num_Byte_ParGen(const QString &parGenFile, const TPROFINET_Bytes &bytes, int usedBytes)
{
    // Outside automatic mode the element holds the limit that Load_Num_Byte_ParGen reads, so it
    // must not be replaced by the bytes used.
    if (!bytes.Auto_Calc_Byte || parGenFile.isEmpty() || !QFileInfo::exists(parGenFile))
        return;
    TXmlDocument doc;
    doc.LoadFromFile(parGenFile);
    TXmlNode root = doc.Root();
    if (root.IsNull())
        return;
    // The existing element is reused, so repeated saves do not pile up copies of it.
    TXmlNode element = root.FindChild(QStringLiteral("PROFINET_NB_OUT"));
    if (element.IsNull())
        element = root.AddChild(QStringLiteral("PROFINET_NB_OUT"));
    element.SetText(QString::number(usedBytes));
    doc.SaveToFile(parGenFile);
}
