// Device templates and the device file of the special M-Bus editions, and the
// text form of templates. The first input byte picks the reader:
//  0: a template file as the device configuration reads it (Read_Template_Vars);
//  1: M_Bus_Custom_RV.xml as the device configuration loads it, with one
//     template "T.xml" beside it;
//  2: the text form of templates.
// Invariants: the XML readers either read or raise EXmlError naming the file;
// a device variable never comes from a frame-0 Var; the object names hold the
// padded numbers; a loaded configuration saves and loads to the same devices;
// every text template found has at least one variable.

#include "mbus/editor/device_config.h"
#include "mbus/editor/device_template.h"
#include "mbus/editor/text_template.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"
#include "fuzz_target.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace mbus_templates_fuzz {

namespace {

[[noreturn]] void Fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "mbus_templates invariant failed: %s %s\n", what, qPrintable(detail));
    std::abort();
}

QTemporaryDir &Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        Fail("cannot write the input file", path);
}

} // namespace

extern "C" int LW_FUZZ_TEST(mbus_templates)(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        TXmlDocument doc;
        try {
            doc.LoadFromBytes(bytes, QStringLiteral("T.xml"));
        } catch (const EXmlError &e) {
            if (!e.Message().contains(QStringLiteral("T.xml")))
                Fail("the error does not name the template", e.Message());
            return 0;
        }
        const TTemplate_Vars vars = Read_Template_Vars(doc, QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("42"));
        for (const TVar_Dev &v : vars.Vars) {
            if (!v.Frame.isEmpty() && v.Frame.size() % 3 != 0)
                Fail("a frame byte is not two digits and a blank", v.Frame);
            if (!v.ObjectName.contains(QStringLiteral("05")) || !v.ObjectName.contains(QStringLiteral("042")))
                Fail("an object name lost the device's numbers", v.ObjectName);
        }
        break;
    }
    case 1: {
        const QString folder = Folder().path();
        std::vector<TStruct_BACnet> objects(3);
        objects[2].FrameNumber = 1;
        Create_Template_XML_File(folder + QStringLiteral("/T.xml"), objects, {});
        const QString file = folder + QStringLiteral("/M_Bus_Custom_RV.xml");
        Write(file, bytes);
        TMBus_Configuration config;
        try {
            config = Load_Configuration(file, folder);
        } catch (const EXmlError &e) {
            if (!e.Message().contains(QStringLiteral("M_Bus_Custom_RV.xml")))
                Fail("the error does not name the device file", e.Message());
            return 0;
        }
        for (const TDevice_RV &d : config.Devices)
            if (d.Template_File != QLatin1String("T.xml") || d.Vars_List.size() != 1)
                Fail("a device without its template was kept", d.Template_File);
        Save_Configuration(file, config);
        const TMBus_Configuration again = Load_Configuration(file, folder);
        if (again.Devices.size() != config.Devices.size() || again.Variant != config.Variant)
            Fail("a save and a load change the configuration");
        for (size_t i = 0; i < config.Devices.size(); ++i)
            if (again.Devices[i].ID_MBus != config.Devices[i].ID_MBus
                || again.Devices[i].Description != config.Devices[i].Description
                || again.Devices[i].Node_State != config.Devices[i].Node_State)
                Fail("a save and a load change a device");
        break;
    }
    default: {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        for (const TDevice_MBus &t : Parse_Devices_Template(lines))
            if (t.MBusVars.empty())
                Fail("a template without variables was kept", t.fDescription);
        break;
    }
    }
    return 0;
}

} // namespace mbus_templates_fuzz
