#pragma once

// Where the program keeps what the user makes (the settings file, PROJECTS
// and TEMPLATE's device templates), as opposed to what ships with it (the
// updaters, MASTER, LANGUAGE), which stays in the program folder. A build
// folder is rebuilt and removed at will; the user's projects must survive it.

#include <QString>

// The application's name as the desktop knows it; it names the user data
// folder (~/.local/share/Loomwright on Linux). Set by the program entry
// before anything asks for a folder.
void Set_Application_Identity();

// The user data folder of this program: QStandardPaths' application data
// location ($XDG_DATA_HOME/Loomwright, by default ~/.local/share/Loomwright).
QString Standard_User_Data_Folder();

// The folder of what the user makes for a program in `programFolder`: the
// program folder itself when a PROJECTS folder stands in it (a portable
// install keeps all of it beside the executable), else `userDataFolder`.
QString Resolve_User_Data_Folder(const QString &programFolder, const QString &userDataFolder);
