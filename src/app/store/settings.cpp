/*
 * Moves seven shared settings between global variables and an XML file. Load_Setting either gives
 * them all their defaults or reads each from its own element, and Save_Setting writes the same
 * element names back, so a name changed on one side must change on the other. The path is built
 * from User_Data_Folder at each call, so that folder has to be set before loading or saving.
 */
#include "app/store/settings.h"

#include "app/shared_state.h"
#include "platform/rtl/exceptions.h"
#include "platform/xml/xml_document.h"

#include <QFileInfo>

namespace {

const QString Default_IP_Address = QStringLiteral("192.168.2.205");
const QString Default_Language = QStringLiteral("English");

// Text of root/group/value, or `defaultValue` when either element is missing.
QString Read_Value(const TXmlNode &root, const char *group, const char *value, const QString &defaultValue)
{
    if (root.IsNull())
        return defaultValue;
    const TXmlNode g = root.FindChild(QLatin1String(group));
    if (g.IsNull())
        return defaultValue;
    const TXmlNode v = g.FindChild(QLatin1String(value));
    if (v.IsNull())
        return defaultValue;
    // An element that exists is taken as it is, even when its text is empty; the default stands in
    // only for a missing one.
    return v.Text();
}

// All four flags sit in the group "lastinternet", including the two that have nothing to do with
// the internet. A missing flag reads as an empty text and so as false.
bool Read_Flag(const TXmlNode &root, const char *value)
{
    return Read_Value(root, "lastinternet", value, QString()) == QLatin1String("1");
}

QString Flag_Text(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

void Set_Defaults()
{
    Project_Name.clear();
    // Cleared only on this path. After a successful read, Project_Folder is left alone until
    // Reopen_Last_Project sets or clears it.
    Project_Folder.clear();
    Last_IP_Address = Default_IP_Address;
    Language_Name = Default_Language;
    enable_internet = false;
    enable_update = false;
    enable_jump_field_tables = false;
    Double_Click_Auto_Size = false;
}

} // namespace

QString Settings_File()
{
    return User_Data_Folder + QStringLiteral("/Loomwright.xml");
}

void Load_Setting()
{
    const QString file = Settings_File();
    TXmlDocument doc;
    bool loaded = false;
    if (QFileInfo(file).isFile()) {
        try {
            doc.LoadFromFile(file);
            // Reached only when LoadFromFile did not throw, so a half-read document is never used
            // for values.
            loaded = true;
        } catch (const Exception &) {
            // A damaged or unreadable settings file must not stop the start:
            // the program starts as on its first run and writes a good file
            // when it closes.
        }
    }
    if (!loaded) {
        Set_Defaults();
        return;
    }

    const TXmlNode root = doc.Root();
    Project_Name = Read_Value(root, "lastproj", "projectname", QString());
    Last_IP_Address = Read_Value(root, "lastipadd", "ipaddress", Default_IP_Address);
    Language_Name = Read_Value(root, "lastlang", "language", Default_Language);
    enable_internet = Read_Flag(root, "enable_internet");
    enable_update = Read_Flag(root, "enable_update");
    enable_jump_field_tables = Read_Flag(root, "enable_jump_field_tables");
    Double_Click_Auto_Size = Read_Flag(root, "Double_Click_Auto_Size");
}

void Save_Setting()
{
    TXmlDocument doc;
    // Load_Setting takes whatever root the file has without checking this name; the group and
    // value names below are what it looks up.
    TXmlNode root = doc.AddRoot(QStringLiteral("Conf_Settings"));
    root.AddChild(QStringLiteral("lastproj")).AddChild(QStringLiteral("projectname"), Project_Name);
    root.AddChild(QStringLiteral("lastipadd")).AddChild(QStringLiteral("ipaddress"), Last_IP_Address);
    root.AddChild(QStringLiteral("lastlang")).AddChild(QStringLiteral("language"), Language_Name);
    TXmlNode internet = root.AddChild(QStringLiteral("lastinternet"));
    internet.AddChild(QStringLiteral("enable_internet"), Flag_Text(enable_internet));
    internet.AddChild(QStringLiteral("enable_update"), Flag_Text(enable_update));
    internet.AddChild(QStringLiteral("enable_jump_field_tables"), Flag_Text(enable_jump_field_tables));
    internet.AddChild(QStringLiteral("Double_Click_Auto_Size"), Flag_Text(Double_Click_Auto_Size));
    doc.SaveToFile(Settings_File());
}
