#pragma once

#include "platform/services/process_service.h"

#include <QString>

// Runs an external program (an updater beside the program) and waits for it:
// polls every 10 ms and gives up after 149,999 ms, leaving the program running.
// `Parameter` is the command-line text, split into arguments at blanks (double
// quotes group an argument). `tipo` 0 asks for a normal window, anything else for
// a hidden one; on this system the started program decides its own window.
// Unlike a plain fire-and-forget start, the outcome (not started with the
// reason, exit code, crash, time-out) is reported to the caller.
TWaitResult Start_Program(const QString &NomeSW, const QString &Parameter, quint8 tipo);

// Text for the user describing a failed outcome; empty for a clean exit (code 0).
QString Start_Program_Failure_Text(const QString &NomeSW, const TWaitResult &result);
