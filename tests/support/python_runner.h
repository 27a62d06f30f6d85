#pragma once

// Python scripts that read what the program wrote, run in one interpreter the
// test program keeps for its whole run. Each script runs as `python3 -c SCRIPT
// ARGS...` would run it (its own globals, sys.argv, standard output and error
// as bytes, the exit code of sys.exit or 1 after an exception), but Python's
// start and its imports (openpyxl: about a third of a CPU-second) are paid
// once per test program instead of once per script.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct TPythonRun {
    bool Ran = false;  // the interpreter answered before the time-out
    int ExitCode = -1; // as `python3 -c` exits
    QByteArray Out;    // what the script wrote to its standard output
    QByteArray Err;    // and to its standard error (a traceback)
};

// Debian's interpreter, which sees the modules of Debian's packages
// (openpyxl); another python3 first on the PATH may not.
QString PythonProgram();

// Runs one script. An interpreter that does not answer within timeoutMs is
// ended (the next script starts another) and the run has Ran false.
TPythonRun RunPythonScript(const QString &script, const QStringList &args, int timeoutMs = 120000);

} // namespace testsupport
