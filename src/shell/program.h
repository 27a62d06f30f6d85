#pragma once

// Program entry: starts the application object, creates the main window and
// runs the event loop until the main window closes.
int Loomwright_Main(int argc, char *argv[]);

// The process-wide set-up of the libraries, once the application object
// exists and before the first window: the bound under every picture reader,
// the trees' accessible objects, the table control's module state and its
// special cell editors. The program's entry calls it, and so does every
// program that must meet the grids and trees as the program does (the test
// programs, the start-up measurement). Undone by Stop_Program_Libraries.
void Start_Program_Libraries();
void Stop_Program_Libraries();

// Creates the windows the start-up needs, hidden: the main window first (its
// creation prepares folders, settings, texts and the last project before any
// dialog exists), then the one dialog whose creation leaves a mark (the
// PROFINET file-name dialog keeps the start date). Every other dialog of the
// program is created on first use through its form reference.
void Create_Application_Forms();
