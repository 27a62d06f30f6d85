#pragma once

// The main window's export steps that need no member of the window: each
// runs its export subsystem's whole step with the program's dialogs. Errors
// of the export are raised to the caller (the button handler shows them).

// PROFIBUS GSD export (type 6): its own save dialog and overwrite question.
void Create_GSD_File();

// SNMP MIB export (type 17) through the main window's MIB save dialog, with
// its own overwrite question.
void Export_MIB_File();

// The project's M_Bus.xml as the M-Bus editor reads it: raises
// EProjectValueError with the editor's message (naming the file) when the
// editor would refuse it. Update Device and the exports that read the network
// run it first. Nothing when the edition has no network file or it is missing.
void Refuse_Unreadable_MBus_Network();
