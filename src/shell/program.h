#pragma once

// Program entry: starts the application object, creates the main window and
// runs the event loop until the main window closes.
int Loomwright_Main(int argc, char *argv[]);

// Creates the windows the start-up needs, hidden: the main window first (its
// creation prepares folders, settings, texts and the last project before any
// dialog exists), then the one dialog whose creation leaves a mark (the
// PROFINET file-name dialog keeps the start date). Every other dialog of the
// program is created on first use through its form reference.
void Create_Application_Forms();
