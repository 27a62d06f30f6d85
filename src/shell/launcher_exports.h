#pragma once

// The main window's export steps that need no member of the window: each
// runs its export subsystem's whole step with the program's dialogs. Errors
// of the export are raised to the caller (the button handler shows them).

// PROFIBUS GSD export (type 6): its own save dialog and overwrite question.
void Create_GSD_File();

// SNMP MIB export (type 17) through the main window's MIB save dialog, with
// its own overwrite question.
void Export_MIB_File();
