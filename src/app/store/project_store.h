#pragma once

// The folders of the program and of the user, and the project store below PROJECTS: the
// checks and actions behind the new-project, template-name and open-project
// dialogs, and the reopening of the last project at start-up. Nothing here
// shows a window; errors come back as the index of the text to show.

#include <QString>
#include <QStringList>
#include <optional>

// Creates MASTER and LANGUAGE in Program_Folder, the user data folder itself
// (with its parents: a first start finds none), and PROJECTS (and TEMPLATE
// for the template editions) in it, when missing; failures ignored.
void Create_Program_Folders();

// New project (the dialog's OK in mode 0). `name` is the text as typed, not
// trimmed. On success the project folder and its "bin" folder exist, the
// project is open (Project_Name, Project_Folder, Set_Files) and the result is
// empty. Otherwise nothing changed and the result is the text to show:
//   32 empty name, 30 a name that cannot be a single folder name ("..", "a/b",
//   control characters, unpaired surrogates), that holds ";" or ends with a
//   blank, or whose folder cannot be created, 31 a project of that name
//   (in any letter case) exists.
std::optional<int> Create_New_Project(const QString &name);

// New template name (the dialog's OK in mode 1). `name` is trimmed of blanks.
// On success `templateName` is the full path in Template_Folder (".xml"
// appended when the name has no extension) and the result is empty; no file
// is created. Errors: 1607 empty or unusable name, 1606 an extension other
// than ".xml" (any case), 1605 the template exists (in any letter case).
std::optional<int> Check_New_Template_Name(const QString &name, QString &templateName);

// Names of the project folders in Projects_Folder, sorted without regard to
// case (the open dialog's list).
QStringList Load_Existing_Configuration();

// Index of `name` in `list` compared in upper case, or -1.
int Search_Open_Conf(const QStringList &list, const QString &name);

// Name of the open project as the part of Project_Folder after
// Projects_Folder; empty when none is open.
QString Open_Project_Folder_Name();

// The entry the open dialog preselects: the open project when listed (any
// letter case), else the first entry; -1 for an empty list.
int Open_Conf_Preselect(const QStringList &list);

// Opens the chosen project (the open dialog's OK): Project_Name := name; a
// non-empty name opens Projects_Folder/name, an empty one leaves no project
// open (Project_Folder cleared); then Set_Files. Returns whether a project is
// open (the main window then shows text 11 and the name, else texts 9 and 10).
bool Open_Project(const QString &name);

// Start-up: reopens the project named in the settings when its folder exists
// (in any letter case) and returns true; otherwise no project is open and
// Project_Name keeps the value read, so the settings file names it again.
bool Reopen_Last_Project();
