#pragma once

// The file-name questions of the main window's CSV exports ("BACnet EDE
// File", "Objects Map", "PROFINET Map"), free of any window so the launcher
// only calls them:
//  1. the save dialog with the CSV filter, opened in the project folder;
//     Cancel ends the step;
//  2. ".csv" is appended unless the name already ends in ".csv" (any case);
//  3. an existing file asks text 21 with Yes, No and Cancel; only Yes goes on.

#include <QString>

class IFileDialogService;
class IMessageBoxService;

// The full file name to export to, or an empty text when the user stopped.
QString Choose_CSV_Export_File(IFileDialogService &dialogs, IMessageBoxService &boxes,
                               const QString &projectFolder);

// The whole "BACnet EDE File" step of an open project: the questions above,
// then Export_EDE_File with the chosen name. Returns true when a file was
// written. Errors of the export are raised to the caller.
bool Run_BACnet_EDE_Export(IFileDialogService &dialogs, IMessageBoxService &boxes);
