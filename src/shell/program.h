#pragma once

// Program entry: starts the application object, creates every window and
// runs the event loop until the main window closes.
int Loomwright_Main(int argc, char *argv[]);

// Creates the 41 windows of the program, hidden, in their fixed order: the
// main window first (its creation prepares folders, settings, texts and the
// last project before any dialog exists), then every dialog.
void Create_Application_Forms();
