/*
 * Creates the folders, checks new project and template names, and opens projects by setting the
 * shared Project_Name and Project_Folder. Create_New_Project and Open_Project then call Set_Files
 * themselves, while Reopen_Last_Project leaves that call to the start-up code. Names are looked up
 * without regard to case, so a name differing only in case counts as taken.
 */
#include "app/store/project_store.h"

#include "app/editions.h"
#include "app/shared_state.h"
#include "app/store/entry_names.h"
#include "platform/rtl/strutils.h"

#include <QDir>
#include <QFileInfo>

namespace {

void Make_Folder(const QString &path)
{
    // mkdir makes one level only, so the parent folder must already exist.
    if (!path.isEmpty() && !QFileInfo(path).isDir())
        QDir().mkdir(path);
}

} // namespace

void Create_Program_Folders()
{
    // Has to come before the folders placed inside it, because Make_Folder creates no parents.
    if (!User_Data_Folder.isEmpty())
        QDir().mkpath(User_Data_Folder);
    Make_Folder(Master_Folder);
    Make_Folder(Projects_Folder);
    Make_Folder(Language_Folder);
    if (Is_Template_Edition(Converter_Type))
        Make_Folder(Template_Folder);
}

std::optional<int> Create_New_Project(const QString &name)
{
    // Tested first because Is_Valid_Project_Name refuses an empty name too, which would give 30
    // instead of 32.
    if (name.isEmpty())
        return 32;
    if (!Is_Valid_Project_Name(name))
        return 30;
    if (!Find_Entry_Name(Projects_Folder, name, TEntryKind::Folder).isEmpty())
        return 31;
    const QString folder = Projects_Folder + QLatin1Char('/') + name;
    // An empty path makes QDir mean the current directory, hence the check before mkdir. The
    // shared project variables are set only after this succeeds, so a refusal keeps the open
    // project.
    if (Projects_Folder.isEmpty() || !QDir(Projects_Folder).mkdir(name))
        return 30;
    // A missing "bin" folder shows up only when the image is written; that
    // writer creates it again if needed.
    QDir(folder).mkpath(QStringLiteral("bin"));
    Project_Name = name;
    Project_Folder = folder;
    Set_Files();
    return std::nullopt;
}

std::optional<int> Check_New_Template_Name(const QString &name, QString &templateName)
{
    const QString trimmed = Trim(name);
    if (trimmed.isEmpty())
        return 1607;
    if (!Is_Safe_Entry_Name(trimmed) || Template_Folder.isEmpty())
        return 1607;
    // "Board" has no extension and becomes "Board.xml"; "Board.XML" is kept as typed; "Board.v2"
    // counts as having the extension ".V2" and gives 1606.
    const int dot = trimmed.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : trimmed.mid(dot).toUpper();
    if (!extension.isEmpty() && extension != QLatin1String(".XML"))
        return 1606;
    const QString fileName = extension.isEmpty() ? trimmed + QStringLiteral(".xml") : trimmed;
    if (!Find_Entry_Name(Template_Folder, fileName, TEntryKind::File).isEmpty())
        return 1605;
    templateName = Template_Folder + QLatin1Char('/') + fileName;
    return std::nullopt;
}

QStringList Load_Existing_Configuration()
{
    if (Projects_Folder.isEmpty())
        return {};
    return QDir(Projects_Folder)
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

int Search_Open_Conf(const QStringList &list, const QString &name)
{
    const QString upper = name.toUpper();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].toUpper() == upper)
            return i;
    return -1;
}

QString Open_Project_Folder_Name()
{
    if (Project_Folder.isEmpty())
        return QString();
    const QString prefix = Projects_Folder + QLatin1Char('/');
    return Project_Folder.startsWith(prefix) ? Project_Folder.mid(prefix.size()) : QString();
}

int Open_Conf_Preselect(const QStringList &list)
{
    // With no project open the name searched for is empty, which matches no folder, so the first
    // entry is chosen.
    const int found = Search_Open_Conf(list, Open_Project_Folder_Name());
    if (found >= 0)
        return found;
    return list.isEmpty() ? -1 : 0;
}

bool Open_Project(const QString &name)
{
    // The name comes from the folder listing; anything that is not a plain
    // folder name opens nothing rather than a path outside PROJECTS.
    Project_Name = Is_Safe_Entry_Name(name) ? name : QString();
    if (Project_Name.isEmpty())
        Project_Folder.clear();
    else
        Project_Folder = Projects_Folder + QLatin1Char('/') + Project_Name;
    Set_Files();
    return !Project_Folder.isEmpty();
}

bool Reopen_Last_Project()
{
    // An empty Project_Name finds nothing here and so opens nothing. When a folder is found,
    // Project_Folder takes the spelling on disk, while Project_Name keeps the one from the
    // settings.
    const QString onDisk = Find_Entry_Name(Projects_Folder, Project_Name, TEntryKind::Folder);
    if (onDisk.isEmpty()) {
        Project_Folder.clear();
        return false;
    }
    Project_Folder = Projects_Folder + QLatin1Char('/') + onDisk;
    return true;
}
