/*
 * Works out how many output bytes a project needs by walking its device list and opening the
 * template named by each device. Used_Bytes_Configuration adds the bytes of the device's own flags
 * to the sum Template_Bytes makes from the template's variables. A device with Node_State "1",
 * Identification_Number "0" and three counted variables gives 4 + 0 + 12 = 16.
 */
#include "params/pargen_bytes.h"

#include "platform/rtl/strtoint.h"
#include "platform/xml/xml_document.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Child_Text(const TXmlNode &node, const char *name)
{
    // A missing child reads the same as an empty one, so callers compare text without testing
    // nodes.
    const TXmlNode child = node.FindChild(QLatin1String(name));
    return child ? child.Text() : QString();
}

// The template's path, matched without regard to letter case; empty when there
// is no such file or the name would lead out of the template folder.
QString Template_Path(const QString &folder, const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(u'/') || name.contains(u'\\'))
        return QString();
    const QString exact = folder + u'/' + name;
    if (QFileInfo(exact).isFile())
        return exact;
    // Reached only when the exact spelling is not on disk, which matters on file systems that tell
    // upper from lower case.
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + u'/' + entry;
    return QString();
}

int Template_Bytes(const QString &path)
{
    TXmlDocument doc;
    doc.LoadFromFile(path);
    const TXmlNode list = doc.Root() ? doc.Root().FindChild(QStringLiteral("List_Variables")) : TXmlNode();
    int bytes = 0;
    for (int i = 0; i < list.ChildCount(); ++i) {
        const TXmlNode variable = list.Child(i);
        // A missing or non-numeric type becomes 0, which matches none of the three types counted
        // below.
        const int objectType = StrToIntDef(Child_Text(variable, "ObjectType"), 0);
        if (Child_Text(variable, "FrameNumber") != QLatin1String("0") &&
            (objectType == 2 || objectType == 13 || objectType == 23))
            bytes += 4;
    }
    return bytes;
}

} // namespace

int Used_Bytes_Configuration(const QString &deviceFile, const QString &templateFolder)
{
    if (!QFileInfo(deviceFile).isFile())
        return 0;
    TXmlDocument doc;
    doc.LoadFromFile(deviceFile);
    const TXmlNode devices = doc.Root() ? doc.Root().FindChild(QStringLiteral("List_Devices")) : TXmlNode();
    int bytes = 0;
    for (int i = 0; i < devices.ChildCount(); ++i) {
        const TXmlNode device = devices.Child(i);
        const QString path = Template_Path(templateFolder, Child_Text(device, "Template"));
        if (path.isEmpty())
            continue;
        // Only the exact text "1" counts.
        if (Child_Text(device, "Node_State") == QLatin1String("1"))
            bytes += 4;
        if (Child_Text(device, "Identification_Number") == QLatin1String("1"))
            bytes += 4;
        bytes += Template_Bytes(path);
    }
    return bytes;
}
