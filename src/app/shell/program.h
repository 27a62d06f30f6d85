#pragma once

// Starts the application object, creates the windows and runs the event loop.
int Loomwright_Main(int argc, char *argv[]);
