/*
 * Names the application for Qt and chooses between the program folder and the user's own folder
 * for the user's files.
 */
#include "app/store/user_data_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

void Set_Application_Identity()
{
    // No organisation: it would add a level to the folder's path.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("Loomwright"));
}

QString Standard_User_Data_Folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Resolve_User_Data_Folder(const QString &programFolder, const QString &userDataFolder)
{
    // Without the empty check, the test would look for /PROJECTS at the root of the file system.
    if (!programFolder.isEmpty() && QFileInfo(programFolder + QStringLiteral("/PROJECTS")).isDir())
        return programFolder;
    return userDataFolder;
}
